#!/usr/bin/env bash
# The viewer with --jobs over many inputs: FILES generated JSON Lines files
# of ENTRIES log records each (scripts/bench-entries.awk, the entries of
# bench-viewer.sh), listed through the plug-in (text) and as --json, output
# to /dev/null, with --jobs 1 and with the default number of jobs (one per
# processor that the program may run on). Prints the least wall time of a
# few runs of each, taking turns, and the most memory resident of all the
# viewer's processes together (parent and workers, each counted, sampled
# from /proc every 10 ms in a run of its own), then checks the goals:
#
#   - wall time with the default jobs at most 1 / (0.6 x min(FILES,
#     processors)) of that with --jobs 1;
#   - memory of all the processes together at most 64 MB;
#   - the output of both byte for byte the same (checked once, to files).
#
#   scripts/bench-jobs.sh [--small] [--files N] [--entries N] [--rounds N]
#                         [--viewer PATH]
#
#   --small    the CI size (4 files of 10 000 entries): the memory goal and
#              the output are checked, the time goal only shown (a shared
#              machine of 2 processors measures the machine)
#   --files    the number of files (default 8)
#   --entries  the entries of each (default 40 000)
#   --rounds   runs of each (default 3)
#   --viewer   the program to measure; default: exceptionlog-view as the
#              bench preset builds it (Release, -O2), built first in
#              BUILD_DIR (default: build/bench)
#
# Needs GNU time (Debian package time). The generated files go to a
# directory under TMPDIR, removed at the end. Exit status 0 when every goal
# is met, 1 when one is missed, 2 for a usage error or a run that failed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "bench-jobs.sh: $*" >&2
  echo "Usage: scripts/bench-jobs.sh [--small] [--files N] [--entries N] [--rounds N] [--viewer PATH]" >&2
  exit 2
}

files=8
entries=40000
rounds=3
small=0
viewer=""
while [ $# -gt 0 ]; do
  case $1 in
    --small) small=1 files=4 entries=10000 ;;
    --files) [ $# -ge 2 ] || usage "--files needs a number"; files=$2; shift ;;
    --entries) [ $# -ge 2 ] || usage "--entries needs a number"; entries=$2; shift ;;
    --rounds) [ $# -ge 2 ] || usage "--rounds needs a number"; rounds=$2; shift ;;
    --viewer) [ $# -ge 2 ] || usage "--viewer needs a program"; viewer=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) usage "unknown argument '$1'" ;;
  esac
  shift
done
for n in "$files" "$entries" "$rounds"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || usage "'$n' is not a number, 1 or more"
done
command -v /usr/bin/time >/dev/null || usage "needs /usr/bin/time (Debian package time)"

if [ -z "$viewer" ]; then
  dir=${BUILD_DIR:-build/bench}
  cmake --preset bench -B "$dir" >/dev/null
  cmake --build "$dir" --target exceptionlog-view >&2
  viewer=$dir/exceptionlog-view
fi
[ -x "$viewer" ] || usage "no program $viewer"

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC

inputs=()
for ((i = 1; i <= files; ++i)); do
  awk -v n="$entries" -v form=lines -f scripts/bench-entries.awk >"$work/entries-$i.json"
  inputs+=("$work/entries-$i.json")
done

# Runs the viewer once with its output to /dev/null: sets ns to its wall
# time.
run_once() {
  local what=$1 start end
  shift
  start=$(date +%s%N)
  if ! "$viewer" "$@" >/dev/null 2>"$work/stderr"; then
    echo "bench-jobs.sh: $what failed: $(head -n 3 "$work/stderr")" >&2
    exit 2
  fi
  end=$(date +%s%N)
  ns=$((end - start))
}

# Runs it once more, apart from the timed runs: sets kib to the most memory
# that its processes held resident together, one awk reading the status
# of each every 10 ms.
measure_memory() {
  local pid now
  "$viewer" "$@" >/dev/null 2>"$work/stderr" &
  pid=$!
  kib=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null | awk -v pid="$pid" '{ for (i = 1; i <= NF; ++i) children = children " /proc/" $i "/status" }
      END { print "/proc/" pid "/status" children }' | xargs awk '/^VmRSS:/ { sum += $2 } END { print sum + 0 }' 2>/dev/null || echo 0)
    [ "$now" -le "$kib" ] || kib=$now
    sleep 0.01
  done
  wait "$pid" || { echo "bench-jobs.sh: the viewer $*: failed" >&2; exit 2; }
}

cpu() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
processors=$(nproc)
printf 'Machine: %s, %s CPUs, %s %s\n' "$(cpu 'Model name')" "$processors" "$(uname -s)" "$(uname -r)"
printf 'Viewer: %s; %s files of %s entries\n\n' "$viewer" "$files" "$entries"

declare -A best most
for output in text json; do
  for jobs in 1 default; do
    best[$output,$jobs]="" most[$output,$jobs]=0
  done
done
for ((r = 0; r < rounds; ++r)); do
  for output in text json; do
    for jobs in 1 default; do
      args=()
      [ "$output" = text ] || args+=(--json)
      [ "$jobs" = default ] || args+=(--jobs "$jobs")
      run_once "the viewer $output --jobs $jobs" "${args[@]}" "${inputs[@]}"
      [ -n "${best[$output,$jobs]}" ] && [ "$ns" -ge "${best[$output,$jobs]}" ] || best[$output,$jobs]=$ns
      if [ "$r" = 0 ]; then
        measure_memory "${args[@]}" "${inputs[@]}"
        most[$output,$jobs]=$kib
      fi
    done
  done
done

printf '%6s  %8s  %10s  %10s\n' output jobs "wall s" "peak MB"
for output in text json; do
  for jobs in 1 default; do
    printf '%6s  %8s  %10.3f  %10.1f\n' "$output" "$jobs" \
      "$(awk -v t="${best[$output,$jobs]}" 'BEGIN { print t / 1e9 }')" \
      "$(awk -v k="${most[$output,$jobs]}" 'BEGIN { print k * 1024 / 1e6 }')"
  done
done

missed=0
goal() {
  local met=$1 timed=$2 text=$3 verdict
  if [ "$met" = 1 ]; then verdict=ok; elif [ "$small" = 1 ] && [ "$timed" = 1 ]; then verdict="missed (shown only, at this size)"; else verdict=MISSED; fi
  [ "$verdict" != MISSED ] || missed=1
  printf '  %-72s %s\n' "$text" "$verdict"
}
echo
echo "Goals:"
ways=$((files < processors ? files : processors))
for output in text json; do
  ratio=$(awk -v a="${best[$output,1]}" -v b="${best[$output,default]}" 'BEGIN { printf "%.2f", a / b }')
  met=$(awk -v r="$ratio" -v w="$ways" 'BEGIN { print (r >= 0.6 * w ? 1 : 0) }')
  goal "$met" 1 "$output: --jobs 1 over the default: $ratio times (at least 0.6 x $ways)"
  bytes=$((most[$output,default] * 1024))
  goal $((bytes <= 64000000)) 0 "$output: all processes at most: $(awk -v b=$bytes 'BEGIN { printf "%.1f", b / 1e6 }') MB (at most 64 MB)"
done
for output in text json; do
  args=()
  [ "$output" = text ] || args+=(--json)
  "$viewer" "${args[@]}" --jobs 1 "${inputs[@]}" >"$work/one.out"
  "$viewer" "${args[@]}" "${inputs[@]}" >"$work/all.out"
  same=0
  cmp -s "$work/one.out" "$work/all.out" && same=1
  goal "$same" 0 "$output: the output of the default the same as --jobs 1's"
  rm -f "$work/one.out" "$work/all.out"
done
if [ "$missed" = 1 ]; then
  echo "bench-jobs.sh: a goal was missed" >&2
  exit 1
fi
