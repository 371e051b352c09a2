#!/bin/sh
# The support guide's section on many devices, run as it is written: the
# viewer's --json lines of several captures loaded into SQLite by
# scripts/jsonl-to-sqlite.sh, whose counts must be the expected ones; and
# the guide (PAGE) must show the script and those counts verbatim.
#
#   check_sqlite.sh VIEWER EMULATOR INPUTS WORK SCRIPT PAGE EXPECTED DEVICE:CAPTURE...
#
# EMULATOR runs target programs (empty for a native build); the captures
# are read in INPUTS, so that their entries name them as the guide does,
# each with --device DEVICE, so that the counts are of devices.
set -eu
viewer=$1 emulator=$2 inputs=$3 work=$4 script=$5 page=$6 expected=$7
shift 7
if ! command -v sqlite3 >/dev/null; then
  echo "SKIP: no sqlite3 (Debian package sqlite3)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
lines=""
for item; do
  device=${item%%:*} capture=${item#*:}
  status=0
  # shellcheck disable=SC2086 # the emulator is a command and its arguments
  (cd "$inputs" && TZ=UTC $emulator "$viewer" --json --device "$device" "$capture") >"$work/${capture%.json}.jsonl" \
    2>"$work/${capture%.json}.err" || status=$?
  # 1: the capture has entries that are not decoded, which the listing names.
  [ "$status" -le 1 ] || { echo "exceptionlog-view --json $capture exited $status"; exit 1; }
  lines="$lines $work/${capture%.json}.jsonl"
done
# shellcheck disable=SC2086 # file names without blanks
sh "$script" "$work/captures.db" $lines >"$work/counts.md"
diff -u "$expected" "$work/counts.md"

here=$(dirname "$0")
sh "$here/readme_shows.sh" "$script" "$page"
sh "$here/readme_shows.sh" "$expected" "$page"
echo "$(basename "$page")'s SQLite counts over $# captures: as expected"
