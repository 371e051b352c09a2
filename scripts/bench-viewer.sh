#!/usr/bin/env bash
# The viewer over large inputs: generated JSON Lines of real log records,
# 10 000, 100 000 and 1 000 000 entries, each decoded through the plug-in
# (text) and as --json, output to /dev/null, beside `jq -c .` over the same
# file in the same run. Prints the time per entry, the most memory resident
# (/usr/bin/time) and the ratios, then checks the goals:
#
#   - time per entry flat: at each size within 10 % of that at the first;
#   - peak memory at the last size at most 64 MB, and at most 16 MB above
#     that at the first;
#   - throughput (entries per second) at least twice that of jq.
#
# The time per entry leaves out the start of the program: it is the time
# over N entries less the time over one, divided by N - 1, each the least
# of a few runs (5 up to 10 000 entries, 3 beyond), the three programs
# taking turns. Exit status 0 when every goal is met, 1
# when one is missed, 2 for a usage error or a run that failed (a program
# that exits non-zero, or a listing of the wrong number of entries).
#
#   scripts/bench-viewer.sh [--small] [--sizes "N N..."] [--form lines|array]
#                           [--viewer PATH]
#
#   --small    the CI size, 1 000 to 100 000 entries: the memory goals and
#              every run are checked, the time goals only shown (short runs
#              on a shared machine measure the machine as much as the code)
#   --sizes    the numbers of entries, smallest first
#   --form     lines (JSON Lines, the default) or array (one JSON array of
#              the same entries)
#   --generate N  only write N of the entries (in the form of --form) to
#              standard output, for the other benchmarks
#   --viewer   the program to measure; default: exceptionlog-view as the
#              bench preset builds it (Release, -O2), built first in
#              BUILD_DIR (default: build/bench)
#
# Needs jq and GNU time (Debian packages jq and time). The generated files
# go to a directory under TMPDIR, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "bench-viewer.sh: $*" >&2
  echo "Usage: scripts/bench-viewer.sh [--small] [--sizes \"N N...\"] [--form lines|array] [--viewer PATH]" >&2
  exit 2
}

sizes="10000 100000 1000000"
generate_only=""
small=0
form=lines
viewer=""
while [ $# -gt 0 ]; do
  case $1 in
    --small) small=1 sizes="1000 10000 100000" ;;
    --sizes) [ $# -ge 2 ] || usage "--sizes needs its numbers"; sizes=$2; shift ;;
    --form) [ $# -ge 2 ] || usage "--form needs lines or array"; form=$2; shift ;;
    --viewer) [ $# -ge 2 ] || usage "--viewer needs a program"; viewer=$2; shift ;;
    --generate) [ $# -ge 2 ] || usage "--generate needs a number"; generate_only=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) usage "unknown argument '$1'" ;;
  esac
  shift
done
case $form in lines | array) ;; *) usage "--form: lines or array, not '$form'" ;; esac
read -r -a sizes <<<"$sizes"
[ ${#sizes[@]} -ge 2 ] || usage "--sizes needs two sizes or more"
for n in "${sizes[@]}"; do
  [[ $n =~ ^[1-9][0-9]*$ && $n -ge 2 ]] || usage "--sizes: '$n' is not a number of entries, 2 or more"
done
[ -z "$generate_only" ] || [[ $generate_only =~ ^[1-9][0-9]*$ ]] ||
  usage "--generate: '$generate_only' is not a number of entries"
for tool in jq /usr/bin/time; do
  [ -n "$generate_only" ] || command -v "$tool" >/dev/null || usage "needs $tool (Debian packages jq and time)"
done

if [ -z "$viewer" ] && [ -z "$generate_only" ]; then
  dir=${BUILD_DIR:-build/bench}
  cmake --preset bench -B "$dir" >/dev/null
  cmake --build "$dir" --target exceptionlog-view >&2
  viewer=$dir/exceptionlog-view
fi
[ -n "$generate_only" ] || [ -x "$viewer" ] || usage "no program $viewer"

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-viewer.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC

# N log records as JSON Lines or as an array: the devices, codes, ports,
# stamps and descriptions vary from entry to entry.
generate() {
  awk -v n="$1" -v form="$form" -f scripts/bench-entries.awk
}

if [ -n "$generate_only" ]; then
  generate "$generate_only"
  exit 0
fi

# Runs a command once with its output to /dev/null: sets ns to its wall
# time, kib to the most memory that it held resident.
run_once() {
  local what=$1 start end
  shift
  start=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr"; then
    echo "bench-viewer.sh: $what failed: $(grep -v '^Command exited' "$work/stderr" | head -n 3)" >&2
    exit 2
  fi
  end=$(date +%s%N)
  ns=$((end - start))
  kib=$(tail -n 1 "$work/rss")
}

# The three programs over one file, in rounds that take turns, so that the
# machine's ups and downs fall on all three alike: best[P] is the least wall
# time of program P, most[P] the most memory resident of its runs.
declare -A best most
measure_all() {
  local file=$1 n=$2 rounds=$3 r p
  for p in jq text json; do best[$p]="" most[$p]=0; done
  for ((r = 0; r < rounds; ++r)); do
    for p in jq text json; do
      case $p in
        jq) run_once "jq -c . over $n entries" jq -c . "$file" ;;
        text) run_once "the viewer over $n entries" "$viewer" "$file" ;;
        json) run_once "the viewer --json over $n entries" "$viewer" --json "$file" ;;
      esac
      [ -n "${best[$p]}" ] && [ "$ns" -ge "${best[$p]}" ] || best[$p]=$ns
      [ "$kib" -le "${most[$p]}" ] || most[$p]=$kib
    done
  done
}

rounds_for() {
  if [ "$1" -le 10000 ]; then echo 5; else echo 3; fi
}

cpu() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
printf 'Machine: %s, %s CPUs, %s %s\n' "$(cpu 'Model name')" "$(nproc)" "$(uname -s)" "$(uname -r)"
printf 'Viewer: %s; %s; %s form\n\n' "$viewer" "$(jq --version)" "$form"

generate 1 >"$work/one.json"
measure_all "$work/one.json" 1 5
declare -A base per_entry peak
for p in jq text json; do base[$p]=${best[$p]}; done

printf '%10s  %6s  %12s  %8s  %12s  %8s  %9s\n' entries output "µs/entry" "peak MB" "jq µs/entry" "jq MB" "jq/viewer"
for n in "${sizes[@]}"; do
  file=$work/entries-$n.json
  generate "$n" >"$file"
  # The listing is whole: one --json line per entry.
  if [ "$n" = "${sizes[0]}" ]; then
    listed=$("$viewer" --json "$file" 2>"$work/stderr" | wc -l) || true
    if [ "$listed" -ne "$n" ]; then
      echo "bench-viewer.sh: the viewer listed $listed of $n entries: $(head -n 3 "$work/stderr")" >&2
      exit 2
    fi
  fi
  measure_all "$file" "$n" "$(rounds_for "$n")"
  for p in jq text json; do
    per_entry[$p,$n]=$(awk -v t="${best[$p]}" -v b="${base[$p]}" -v n="$n" 'BEGIN { printf "%.4f", (t - b) / (n - 1) / 1000 }')
    peak[$p,$n]=${most[$p]}
  done
  for output in text json; do
    printf '%10s  %6s  %12.3f  %8.1f  %12.3f  %8.1f  %9.2f\n' "$n" "$output" "${per_entry[$output,$n]}" \
      "$(awk -v k="${peak[$output,$n]}" 'BEGIN { print k / 1024 }')" "${per_entry[jq,$n]}" \
      "$(awk -v k="${peak[jq,$n]}" 'BEGIN { print k / 1024 }')" \
      "$(awk -v j="${per_entry[jq,$n]}" -v v="${per_entry[$output,$n]}" 'BEGIN { print (v > 0 ? j / v : 0) }')"
  done
  rm -f "$file"
done

# Each goal: a line with its figures and ok, missed or shown.
missed=0
goal() {
  local met=$1 timed=$2 text=$3 verdict
  if [ "$met" = 1 ]; then verdict=ok; elif [ "$small" = 1 ] && [ "$timed" = 1 ]; then verdict="missed (shown only, at this size)"; else verdict=MISSED; fi
  [ "$verdict" != MISSED ] || missed=1
  printf '  %-72s %s\n' "$text" "$verdict"
}
first=${sizes[0]}
last=${sizes[${#sizes[@]} - 1]}
mb=1000000
echo
echo "Goals:"
for output in text json; do
  for n in "${sizes[@]:1}"; do
    change=$(awk -v a="${per_entry[$output,$first]}" -v b="${per_entry[$output,$n]}" 'BEGIN { printf "%+.1f", (a > 0 ? (b / a - 1) * 100 : 0) }')
    met=$(awk -v c="$change" 'BEGIN { print ((c >= -10 && c <= 10) ? 1 : 0) }')
    goal "$met" 1 "$output: time per entry at $n against $first: $change % (within 10 %)"
  done
  bytes=$((peak[$output,$last] * 1024))
  goal $((bytes <= 64 * mb)) 0 "$output: peak memory at $last: $(awk -v b=$bytes 'BEGIN { printf "%.1f", b / 1e6 }') MB (at most 64 MB)"
  growth=$(((peak[$output,$last] - peak[$output,$first]) * 1024))
  goal $((growth <= 16 * mb)) 0 "$output: memory at $last above $first: $(awk -v b=$growth 'BEGIN { printf "%.1f", b / 1e6 }') MB (at most 16 MB)"
  for n in "${sizes[@]}"; do
    ratio=$(awk -v j="${per_entry[jq,$n]}" -v v="${per_entry[$output,$n]}" 'BEGIN { printf "%.2f", (v > 0 ? j / v : 0) }')
    met=$(awk -v r="$ratio" 'BEGIN { print (r >= 2 ? 1 : 0) }')
    goal "$met" 1 "$output: throughput at $n against jq -c .: $ratio times (at least 2)"
  done
done
if [ "$missed" = 1 ]; then
  echo "bench-viewer.sh: a goal was missed" >&2
  exit 1
fi
