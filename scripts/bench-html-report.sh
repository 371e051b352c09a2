#!/usr/bin/env bash
# The viewer's --html over a large input: 1 000 000 log records (the
# entries of scripts/bench-viewer.sh, split into 8 JSON Lines files, one a
# lane), made into one page. Prints the time, the most memory resident
# (/usr/bin/time), the page's size and the time that headless Chromium
# takes to load it, then checks the goals:
#
#   - the page at most 10 MB;
#   - the viewer's peak memory at most 64 MB;
#   - the page loaded in a browser within 5 s, with its 8 lanes, its table
#     of the first and last rows of each, no console error and no request.
#
# Exit status 0 when every goal is met, 1 when one is missed, 2 for a usage
# error or a run that failed.
#
#   scripts/bench-html-report.sh [--entries N] [--viewer PATH]
#
#   --entries  the number of entries (default 1 000 000)
#   --viewer   the program to measure; default: exceptionlog-view as the
#              bench preset builds it, built first in BUILD_DIR (default:
#              build/bench)
#
# Needs GNU time (Debian package time) and, for the load, Chromium (Debian
# package chromium; without it that goal is shown as not measured). The
# files go to a directory under TMPDIR, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "bench-html-report.sh: $*" >&2
  echo "Usage: scripts/bench-html-report.sh [--entries N] [--viewer PATH]" >&2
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
[[ $entries =~ ^[1-9][0-9]*$ ]] || usage "--entries: '$entries' is not a number of entries"
command -v /usr/bin/time >/dev/null || usage "needs /usr/bin/time (Debian package time)"
if [ -z "$viewer" ]; then
  dir=${BUILD_DIR:-build/bench}
  cmake --preset bench -B "$dir" >/dev/null
  cmake --build "$dir" --target exceptionlog-view >&2
  viewer=$dir/exceptionlog-view
fi
[ -x "$viewer" ] || usage "no program $viewer"

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-html-report.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC
lanes=8
bash scripts/bench-viewer.sh --generate "$entries" |
  awk -v dir="$work" -v lanes=$lanes '{ print > (dir "/device-" (NR % lanes) ".jsonl") }'

start=$(date +%s%N)
if ! /usr/bin/time -f %M -o "$work/rss" "$viewer" --html "$work/report.html" "$work"/device-*.jsonl \
  >"$work/stdout" 2>"$work/stderr"; then
  echo "bench-html-report.sh: the viewer failed: $(grep -v '^Command exited' "$work/stderr" | head -n 3)" >&2
  exit 2
fi
end=$(date +%s%N)
kib=$(tail -n 1 "$work/rss")
bytes=$(stat -c %s "$work/report.html")
printf 'Viewer: %s, %s entries in %s files\n' "$viewer" "$entries" "$lanes"
printf '  time %.2f s (%.3f µs per entry), peak memory %.1f MB, page %.2f MB\n' \
  "$(awk -v n=$((end - start)) 'BEGIN { print n / 1e9 }')" \
  "$(awk -v n=$((end - start)) -v e="$entries" 'BEGIN { print n / 1e3 / e }')" \
  "$(awk -v k="$kib" 'BEGIN { print k * 1024 / 1e6 }')" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"

missed=0
goal() {
  local met=$1 text=$2
  if [ "$met" = 1 ]; then printf '  %-64s ok\n' "$text"; else printf '  %-64s MISSED\n' "$text"; missed=1; fi
}
echo "Goals:"
goal $((bytes <= 10 * 1000000)) "page at most 10 MB"
goal $((kib * 1024 <= 64 * 1000000)) "viewer's peak memory at most 64 MB"
if [ -x /usr/bin/chromium ]; then
  rows=$(grep -c '<tr class="rec"' "$work/report.html" || true)
  if /usr/bin/python3 host/viewer/tests/browser/check_page.py --chromium /usr/bin/chromium \
    --page "$work/report.html" --lanes $lanes --rows "$rows" --load-seconds 5; then
    goal 1 "page loaded in Chromium within 5 s, without error ($rows rows)"
  else
    goal 0 "page loaded in Chromium within 5 s, without error ($rows rows)"
  fi
else
  printf '  %-64s not measured (no /usr/bin/chromium)\n' "page loaded in a browser within 5 s"
fi
if [ "$missed" = 1 ]; then
  echo "bench-html-report.sh: a goal was missed" >&2
  exit 1
fi
