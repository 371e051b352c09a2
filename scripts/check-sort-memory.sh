#!/usr/bin/env bash
# The peak memory of --sort time over a large input: N generated JSON Lines
# entries whose times come in a scrambled order (default 1 000 000, about
# 400 MB of JSON, far past the 16 MiB that the sort holds before it writes
# runs), listed with --json --sort time to a file. Checks that every entry
# is listed, in time order, that the most memory resident (GNU time) is at
# most 64 MB, and that the sort's temporary files are gone from TMPDIR at
# the end. Prints the figures; exit status 0 when all hold, 1 when one does
# not, 2 for a usage error or a run that failed.
#
#   scripts/check-sort-memory.sh [--entries N] [--viewer PATH]
#
#   --entries  the number of entries (at least 2)
#   --viewer   the program to check; default: exceptionlog-view as the
#              default preset builds it, built first in BUILD_DIR (default:
#              build/default)
#
# Needs GNU time (Debian package time). The generated files go to a
# directory under TMPDIR, which is also the sort's, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "check-sort-memory.sh: $*" >&2
  echo "Usage: scripts/check-sort-memory.sh [--entries N] [--viewer PATH]" >&2
  exit 2
}

entries=1000000
viewer=""
while [ $# -gt 0 ]; do
  case $1 in
    --entries) [ $# -ge 2 ] || usage "--entries needs a number"; entries=$2; shift ;;
    --viewer) [ $# -ge 2 ] || usage "--viewer needs a program"; viewer=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) usage "unknown argument '$1'" ;;
  esac
  shift
done
[[ $entries =~ ^[1-9][0-9]*$ && $entries -ge 2 ]] || usage "--entries: '$entries' is not a number of entries, 2 or more"
command -v /usr/bin/time >/dev/null || usage "needs /usr/bin/time (Debian package time)"

if [ -z "$viewer" ]; then
  dir=${BUILD_DIR:-build/default}
  cmake --preset default -B "$dir" >/dev/null
  cmake --build "$dir" --target exceptionlog-view >&2
  viewer=$dir/exceptionlog-view
fi
[ -x "$viewer" ] || usage "no program $viewer"

work=$(mktemp -d "${TMPDIR:-/tmp}/check-sort-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/sort"
export TZ=UTC

# Entry i has the time of the (i * 7919 mod N)-th second: every second once,
# out of order (7919 is a prime that divides no N that is not its multiple).
step=7919
[ $((entries % step)) -ne 0 ] || step=7907
awk -v n="$entries" -v step="$step" 'BEGIN {
  for (i = 0; i < n; i++) {
    t = 1748736000 + (i * step) % n
    printf "{\"data_type\":\"log\",\"stamp\":{\"sec\":%d,\"usec\":%d},\"record\":{" \
      "\"syserr_code\":\"0x40030005\",\"dev_id\":%d,\"errtype\":%d,\"dev_err_code\":\"0x00020402\"," \
      "\"phy_port_layer\":3,\"port_bit_map\":[8,%d],\"uuid\":%d," \
      "\"description\":\"Port %d flapping: %d transitions in 10 s\\n\",\"in_use\":1," \
      "\"time_sec\":%d,\"time_usec\":%d}}\n",
      t, i % 1000000, 16 * (1 + i % 6), i % 4 + 1, 9 + i % 55, i, 9 + i % 55, i % 97, t, i % 1000000
  }
}' >"$work/entries.jsonl"

start=$(date +%s%N)
if ! TMPDIR=$work/sort /usr/bin/time -f %M -o "$work/rss" "$viewer" --json --sort time "$work/entries.jsonl" \
  >"$work/sorted.jsonl" 2>"$work/stderr"; then
  echo "check-sort-memory.sh: the viewer failed: $(grep -v '^Command exited' "$work/stderr" | head -n 3)" >&2
  exit 2
fi
end=$(date +%s%N)
kib=$(tail -n 1 "$work/rss")

failed=0
check() {
  local met=$1 text=$2
  if [ "$met" = 1 ]; then printf '  %-64s ok\n' "$text"; else printf '  %-64s FAILED\n' "$text"; failed=1; fi
}
listed=$(wc -l <"$work/sorted.jsonl")
in_order=$(sed 's/.*"stamp":{"sec":\([-0-9]*\).*/\1/' "$work/sorted.jsonl" |
  awk 'NR > 1 && $1 < last { bad = 1 } { last = $1 } END { print bad ? 0 : 1 }')
left=$(find "$work/sort" -type f | wc -l)
printf 'Viewer: %s; %d entries, %d MB of JSON; %.1f s\n' "$viewer" "$entries" \
  $(($(stat -c %s "$work/entries.jsonl") / 1000000)) "$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')"
check $((listed == entries)) "entries listed: $listed of $entries"
check "$in_order" "in time order"
check $((kib * 1024 <= 64000000)) "peak memory: $(awk -v k="$kib" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }') MB (at most 64 MB)"
check $((left == 0)) "temporary files left in TMPDIR: $left"
exit "$failed"
