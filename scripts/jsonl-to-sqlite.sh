#!/bin/sh
# Loads the JSON Lines of exceptionlog-view --json, from the captures of any
# number of devices, into one SQLite database: each line is a row of the
# table `lines`, and the view `entries` gives the members of each; then
# counts the entries by device and device error across every capture, with
# the number of devices that logged each: the devices named by "device"
# (a capture's prompt, --device, a bundle's path), and each file whose
# entries name none taken for one device. Then it lists the entries
# without a dev_id (not decoded, or of a data type without fields). A
# database that exists already keeps its lines: more captures can be added
# to it.
#
#   scripts/jsonl-to-sqlite.sh DATABASE FILE.jsonl...
set -eu
db=$1
shift
sqlite3 -batch "$db" <<'SQL'
CREATE TABLE IF NOT EXISTS lines (line TEXT NOT NULL);
DROP VIEW IF EXISTS entries;
CREATE VIEW entries AS SELECT
  line ->> '$.source' AS source, line ->> '$.entry' AS entry, line ->> '$.device' AS device,
  line ->> '$.data_type' AS data_type, line ->> '$.stamp.sec' AS stamp_sec,
  line ->> '$.record.dev_id' AS dev_id, line ->> '$.record.dev_name' AS dev_name,
  line ->> '$.record.dev_err_code' AS dev_err_code,
  line ->> '$.record.dev_err_name' AS dev_err_name,
  line ->> '$.skipped' AS skipped, line AS json
FROM lines;
SQL
# One line a row: JSON text holds no byte 0x1F, the column separator.
for file in "$@"; do
  sqlite3 -batch "$db" -cmd '.mode ascii' -cmd '.separator "\037" "\n"' \
    '.import /dev/stdin lines' <"$file"
done
sqlite3 -batch "$db" <<'SQL'
.headers on
.mode markdown --wrap 0
SELECT dev_id, dev_name, data_type, dev_err_code, dev_err_name,
  count(*) AS entries, count(DISTINCT coalesce(device, source)) AS devices,
  strftime('%Y-%m-%dT%H:%M:%SZ', min(stamp_sec), 'unixepoch') AS first,
  strftime('%Y-%m-%dT%H:%M:%SZ', max(stamp_sec), 'unixepoch') AS last
FROM entries WHERE dev_id IS NOT NULL
GROUP BY dev_id, data_type, dev_err_code ORDER BY dev_id, data_type, dev_err_code;
.print
SELECT source, entry,
  coalesce(skipped, 'data type ' || data_type || ', no fields') AS without_device
FROM entries WHERE dev_id IS NULL ORDER BY source, entry;
SQL
