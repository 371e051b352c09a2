#!/usr/bin/env bash
# The viewer over large inputs, each path against what it is measured by:
#
#   path                                   against                       goal
#   the listing of JSON Lines              jq -c . over the same file    at least 6 times jq's throughput
#   the listing of JSON Lines              its floor (below)             at most 1.3 times its time
#   --json of JSON Lines                   jq -c . over the same file    at least 2 times jq's throughput
#   --csv                                  --json of the same file       at most 1.2 times its time
#   --summary                              --json of the same file       at most 1.2
#   --json of a console capture            --json of the same records    at most 1.5
#                                          as JSON Lines
#   a whole log as an xxd dump             the same log as binary        at most 2
#   (--type slots, 30 000 records)
#
# and, at every size, the time per entry flat (within 10 % of that at the
# first size) and the memory bounded (the most resident at the last size at
# most 64 MB and at most 16 MB above the first; every other path at most
# 64 MB). The floor of the listing (bench/listing_floor.cpp, built where
# Debian's libsimdjson-dev is installed) walks every value of each line
# with simdjson and prints each record through the plug-in, and must print
# what the viewer prints.
#
# The inputs are generated: JSON Lines of real log records (10 000, 100 000
# and 1 000 000 entries by default); the ratios of --csv, --summary and the
# capture at 100 000 entries (or the largest size below it); the capture is
# the viewer's own listing of those entries, the log the same records as
# 330-byte slots (host/shell/tests/make_raw_log) and as `xxd` made it.
#
# Every run is held to one processor (--cpu), the same for all: on a shared
# machine a process that moves between processors, or lands on one whose
# sibling thread is busy or idle, takes up to twice the CPU time for the
# same work, and short runs and long ones would not move alike.
# Every figure comes from paired rounds: each round runs the two programs
# of each comparison one right after the other (A B, then B A in the next
# round), and each ratio is the median of the rounds' ratios, so that the
# machine's ups and downs fall on both sides alike. Times are CPU times
# (user and system) of the child, output to /dev/null; the time per entry
# leaves out the start of the program (the least of three runs over one
# entry, right before), and the flatness is each size against the first,
# paired the same way.
# Exit status 0 when every goal is met, 1 when one is missed, 2 for a usage
# error or a run that failed (a program that exits non-zero, a listing of
# the wrong number of entries, a floor that prints another text).
#
#   scripts/bench-viewer.sh [--small] [--sizes "N N..."] [--form lines|array]
#                           [--rounds N] [--cpu N|any] [--viewer PATH]
#
#   --small    the CI size, 1 000 to 100 000 entries, 3 rounds: the memory
#              goals and every run are checked, the time goals only shown
#              (short runs on a shared machine measure the machine as much
#              as the code)
#   --sizes    the numbers of entries, smallest first
#   --form     lines (JSON Lines, the default) or array (one JSON array of
#              the same entries) for the listing, --json and jq
#   --rounds   the number of paired rounds (default 7; 3 with --small)
#   --cpu      the processor that every run is held to (default: the
#              last one that the script may use); any: not held
#   --generate N  only write N of the entries (in the form of --form) to
#              standard output, for the other benchmarks
#   --viewer   the program to measure; default: exceptionlog-view as the
#              bench preset builds it (Release, -O2), built first in
#              BUILD_DIR (default: build/bench), with make_raw_log and the
#              floor
#
# Prints the machine, a table of each size and a table of each path in the
# form of docs/performance.md, then each goal with ok, MISSED or shown.
# Needs jq, python3 (for the child's CPU time), GNU time (for its memory)
# and xxd (Debian packages jq, python3, time and xxd). The generated files go to a directory
# under TMPDIR, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "bench-viewer.sh: $*" >&2
  echo "Usage: scripts/bench-viewer.sh [--small] [--sizes \"N N...\"] [--form lines|array] [--rounds N] [--cpu N|any] [--viewer PATH]" >&2
  exit 2
}

sizes="10000 100000 1000000"
generate_only=""
small=0
form=lines
rounds=""
held_to=""
viewer=""
while [ $# -gt 0 ]; do
  case $1 in
    --small) small=1 sizes="1000 10000 100000" ;;
    --sizes) [ $# -ge 2 ] || usage "--sizes needs its numbers"; sizes=$2; shift ;;
    --form) [ $# -ge 2 ] || usage "--form needs lines or array"; form=$2; shift ;;
    --rounds) [ $# -ge 2 ] || usage "--rounds needs a number"; rounds=$2; shift ;;
    --viewer) [ $# -ge 2 ] || usage "--viewer needs a program"; viewer=$2; shift ;;
    --cpu) [ $# -ge 2 ] || usage "--cpu needs a processor's number or any"; held_to=$2; shift ;;
    --generate) [ $# -ge 2 ] || usage "--generate needs a number"; generate_only=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) usage "unknown argument '$1'" ;;
  esac
  shift
done
case $form in lines | array) ;; *) usage "--form: lines or array, not '$form'" ;; esac
[ -n "$rounds" ] || rounds=$((small ? 3 : 7))
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage "--rounds: '$rounds' is not a number of rounds"
read -r -a sizes <<<"$sizes"
[ ${#sizes[@]} -ge 2 ] || usage "--sizes needs two sizes or more"
for n in "${sizes[@]}"; do
  [[ $n =~ ^[1-9][0-9]*$ && $n -ge 2 ]] || usage "--sizes: '$n' is not a number of entries, 2 or more"
done
[ -n "$generate_only" ] || allowed=$(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))')
[ -n "$generate_only" ] || [ -n "$held_to" ] || held_to=${allowed##* }
[ -n "$generate_only" ] || [ "$held_to" = any ] || [[ " $allowed " == *" $held_to "* ]] ||
  usage "--cpu: '$held_to' is not a processor that the script may use ($allowed), nor any"
[ -z "$generate_only" ] || [[ $generate_only =~ ^[1-9][0-9]*$ ]] ||
  usage "--generate: '$generate_only' is not a number of entries"
for tool in jq python3 xxd /usr/bin/time; do
  [ -n "$generate_only" ] || command -v "$tool" >/dev/null || usage "needs $tool (Debian packages jq, python3, xxd and time)"
done

# N log records: as JSON Lines or an array of entries (form lines, array),
# or as an array of the records alone (form slots, for make_raw_log). The
# devices, codes, ports, stamps and descriptions vary from entry to entry;
# each stamp is its record's own time.
generate() {
  awk -v n="$1" -v form="$2" -f scripts/bench-entries.awk
}

if [ -n "$generate_only" ]; then
  generate "$generate_only" "$form"
  exit 0
fi

dir=${BUILD_DIR:-build/bench}
cmake --preset bench -B "$dir" >/dev/null
targets=(make_raw_log)
[ -n "$viewer" ] || targets+=(exceptionlog-view)
cmake --build "$dir" --target "${targets[@]}" >&2
# The floor is built where simdjson is found.
cmake --build "$dir" --target exceptionlog-listing-floor >/dev/null 2>&1 || true
[ -n "$viewer" ] || viewer=$dir/exceptionlog-view
[ -x "$viewer" ] || usage "no program $viewer"
make_raw_log=$dir/host/shell/tests/make_raw_log
floor=$dir/exceptionlog-listing-floor
[ -x "$floor" ] || floor=""

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-viewer.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC

# Runs a command with its output to /dev/null and prints the child's CPU
# time (user and system) in µs, its most memory resident in KiB and its
# exit status. GNU time, which is small, starts it and gives its memory:
# the memory of a process forked from Python would count Python's. The
# child is held to the processor of --cpu ("any": not held).
cat >"$work/run.py" <<'END'
import os, subprocess, sys
rss = sys.argv[1] + ".rss"
cpu = sys.argv[2]
hold = None if cpu == "any" else (lambda: os.sched_setaffinity(0, {int(cpu)}))
with open(os.devnull, "wb") as out, open(sys.argv[1], "wb") as err:
    child = subprocess.Popen(["/usr/bin/time", "-q", "-f", "%M", "-o", rss] + sys.argv[3:], stdout=out, stderr=err,
                             preexec_fn=hold)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
with open(rss) as f:
    kib = f.read().split()[-1]
print(round((usage.ru_utime + usage.ru_stime) * 1e6), kib, child.returncode)
END



# The inputs of n entries: JSON (in the form asked for), JSON Lines, the
# records as slots, their xxd dump and the viewer's listing as a capture.
make_inputs() {
  local n=$1 base=$work/$1
  generate "$n" "$form" >"$base.json"
  [ "$form" = lines ] || generate "$n" lines >"$base.jsonl"
  [ "$form" != lines ] || ln -sf "$base.json" "$base.jsonl"
}
make_raw() {
  local n=$1 base=$work/$1
  generate "$n" slots >"$base.slots.json"
  "$make_raw_log" "$base.slots.json" "$base.raw" || { echo "bench-viewer.sh: make_raw_log failed" >&2; exit 2; }
  rm -f "$base.slots.json"
}
make_xxd() {
  xxd "$work/$1.raw" >"$work/$1.xxd"
}
make_capture() {
  "$viewer" "$work/$1.jsonl" >"$work/$1.capture.txt" || { echo "bench-viewer.sh: the viewer's listing failed" >&2; exit 2; }
}

# Sets cmd to the command of program P over the inputs of n entries. The
# viewer runs as one process (--jobs 1): its paths are measured by their CPU
# time against single programs; scripts/bench-jobs.sh measures --jobs.
command_of() {
  local p=$1 base=$work/$2
  case $p in
    jq) cmd=(jq -c . "$base.json") ;;
    text) cmd=("$viewer" --jobs 1 "$base.json") ;;
    json) cmd=("$viewer" --jobs 1 --json "$base.json") ;;
    floor) cmd=("$floor" "$base.jsonl" "$base.raw") ;;
    jsonl) cmd=("$viewer" --jobs 1 --json "$base.jsonl") ;;
    csv) cmd=("$viewer" --jobs 1 --csv "$base.jsonl") ;;
    summary) cmd=("$viewer" --jobs 1 --summary "$base.jsonl") ;;
    capture) cmd=("$viewer" --jobs 1 --json "$base.capture.txt") ;;
    xxd) cmd=("$viewer" --jobs 1 --type slots "$base.xxd") ;;
    binary) cmd=("$viewer" --jobs 1 --type slots "$base.raw") ;;
  esac
}
describe() {
  case $1 in
    jq) echo "jq -c ." ;; text) echo "the listing" ;; json | jsonl) echo "the viewer --json" ;;
    floor) echo "the floor of the listing" ;; csv) echo "the viewer --csv" ;; summary) echo "the viewer --summary" ;;
    capture) echo "the viewer --json of a capture" ;; xxd) echo "the viewer over an xxd dump" ;;
    binary) echo "the viewer over a binary log" ;;
  esac
}

# Runs program P over n entries once: sets cpu (µs) and kib.
run_once() {
  local p=$1 n=$2 status
  local -a cmd
  command_of "$p" "$n"
  read -r cpu kib status < <(python3 "$work/run.py" "$work/stderr" "$held_to" "${cmd[@]}")
  if [ "$status" != 0 ]; then
    echo "bench-viewer.sh: $(describe "$p") over $n entries failed (status $status): $(head -n 3 "$work/stderr")" >&2
    exit 2
  fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Runs program P over n entries once: sets t to its time per entry (µs),
# the start left out, and keeps the most memory resident in peak[P@N]. The
# start is the least of three runs over one entry right before, so that
# it is taken on the machine as it is.
declare -A per peak
per_entry() {
  local p=$1 n=$2 start="" i
  for ((i = 0; i < 3; ++i)); do
    run_once "$p" 1
    [ -n "$start" ] && [ "$cpu" -ge "$start" ] || start=$cpu
  done
  run_once "$p" "$n"
  [ "$kib" -le "${peak[$p@$n]:-0}" ] || peak[$p@$n]=$kib
  t=$(awk -v t="$cpu" -v s="$start" -v n="$n" 'BEGIN { printf "%.6f", (t - s) / (n - 1) }')
}

# Paired rounds of pairs "A:B" of programs, each "P@N": in each round each
# pair runs once, one after the other, A first in every other round. Leaves
# in per[P@N] the median time per entry (µs) of all runs of P@N, in
# peak[P@N] the most memory resident (KiB), and in $work/rounds one word
# "A:B=ratio" a pair and round, for ratio().
paired_rounds() {
  local r pair a b ta tb item
  : >"$work/rounds"
  : >"$work/times"
  for pair in "$@"; do peak[${pair%:*}]=0 peak[${pair#*:}]=0; done
  for ((r = 0; r < rounds; ++r)); do
    for pair in "$@"; do
      a=${pair%:*} b=${pair#*:}
      if ((r % 2 == 0)); then
        per_entry "${a%@*}" "${a#*@}" && ta=$t
        per_entry "${b%@*}" "${b#*@}" && tb=$t
      else
        per_entry "${b%@*}" "${b#*@}" && tb=$t
        per_entry "${a%@*}" "${a#*@}" && ta=$t
      fi
      echo "$a=$ta $b=$tb" >>"$work/times"
      awk -v p="$pair" -v a="$ta" -v b="$tb" 'BEGIN { if (b > 0) print p "=" a / b }' >>"$work/rounds"
    done
  done
  for pair in "$@"; do
    for item in "${pair%:*}" "${pair#*:}"; do
      per[$item]=$(tr ' ' '\n' <"$work/times" | sed -n "s/^$item=//p" | median)
    done
  done
}

# The median over the rounds of A's time per entry over B's.
ratio() {
  sed -n "s/^$1:$2=//p" "$work/rounds" | median
}

cpu_info() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
printf 'Machine: %s, %s CPUs, %s %s\n' "$(cpu_info 'Model name')" "$(nproc)" "$(uname -s)" "$(uname -r)"
printf 'Viewer: %s; %s; %s form; %s paired rounds; CPU time of the child, %s\n' "$viewer" "$(jq --version)" "$form" \
  "$rounds" "$([ "$held_to" = any ] && echo "on any processor" || echo "held to processor $held_to")"
[ -n "$floor" ] || echo "The floor of the listing is not measured: no simdjson (Debian package libsimdjson-dev) at the build"
echo

first=${sizes[0]}
last=${sizes[${#sizes[@]} - 1]}
# The size of the ratios of the other paths: 100 000, or the largest size
# below it.
at=$first
for n in "${sizes[@]}"; do [ "$n" -gt 100000 ] || at=$n; done
log_records=30000

make_inputs 1
make_raw 1
make_xxd 1
make_capture 1

# The listing is whole: one --json line per entry, and the floor prints
# what the listing prints.
check_listing() {
  local n=$1 listed
  listed=$("$viewer" --json "$work/$n.json" 2>"$work/stderr" | wc -l) || true
  if [ "$listed" -ne "$n" ]; then
    echo "bench-viewer.sh: the viewer listed $listed of $n entries: $(head -n 3 "$work/stderr")" >&2
    exit 2
  fi
  if [ -n "$floor" ] && ! cmp -s <("$viewer" "$work/$n.jsonl") <("$floor" "$work/$n.jsonl" "$work/$n.raw"); then
    echo "bench-viewer.sh: the floor of the listing prints another text than the viewer over $n entries" >&2
    exit 2
  fi
}

# 100 000 as "100 000".
spaced() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/ &/;ta'; }

declare -A flat jq_ratio floor_ratio mb
echo "| entries | form | listing | \`--json\` | jq -c . | floor | memory (viewer / jq) | jq against the listing / \`--json\` | listing against the floor |"
echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|"
for n in "${sizes[@]}"; do
  make_inputs "$n"
  [ -z "$floor" ] || make_raw "$n"
  [ "$n" != "$first" ] || check_listing "$n"
  pairs=("jq@$n:text@$n" "jq@$n:json@$n")
  [ -z "$floor" ] || pairs+=("text@$n:floor@$n")
  # Each size after the first against the first.
  [ "$n" = "$first" ] || pairs+=("text@$n:text@$first" "json@$n:json@$first")
  paired_rounds "${pairs[@]}"
  for p in text json; do
    [ "$n" = "$first" ] || flat[$p,$n]=$(ratio "$p@$n" "$p@$first")
    jq_ratio[$p,$n]=$(ratio "jq@$n" "$p@$n")
    mb[$p,$n]=$(awk -v k="${peak[$p@$n]}" 'BEGIN { printf "%.1f", k / 1024 }')
  done
  mb[jq,$n]=$(awk -v k="${peak[jq@$n]}" 'BEGIN { printf "%.1f", k / 1024 }')
  floor_shown="-" against_floor="-"
  if [ -n "$floor" ]; then
    floor_ratio[$n]=$(ratio "text@$n" "floor@$n")
    floor_shown=$(printf '%.2f' "${per[floor@$n]}")
    against_floor=$(printf '%.2f' "${floor_ratio[$n]}")
  fi
  printf '| %s | %s | %.2f | %.2f | %.2f | %s | %s / %s | %.2f / %.2f | %s |\n' \
    "$(spaced "$n")" "$form" "${per[text@$n]}" "${per[json@$n]}" "${per[jq@$n]}" "$floor_shown" \
    "${mb[text,$n]}" "${mb[jq,$n]}" "${jq_ratio[text,$n]}" "${jq_ratio[json,$n]}" "$against_floor"
  [ "$n" = "$at" ] || [ "$n" = "$first" ] || rm -f "$work/$n".*
done

# The other paths, each against its own in the same rounds.
make_capture "$at"
[ "$(wc -l < <("$viewer" --json "$work/$at.capture.txt" 2>/dev/null))" -eq "$at" ] || {
  echo "bench-viewer.sh: the capture of $at entries does not read back as $at records" >&2
  exit 2
}
paired_rounds "csv@$at:jsonl@$at" "summary@$at:jsonl@$at" "capture@$at:jsonl@$at"
declare -A path_ratio path_mb
for p in csv summary capture; do
  path_ratio[$p]=$(ratio "$p@$at" "jsonl@$at")
  path_mb[$p]=$(awk -v k="${peak[$p@$at]}" 'BEGIN { printf "%.1f", k / 1024 }')
done
rm -f "$work/$at".*
make_raw "$log_records"
make_xxd "$log_records"
if ! cmp -s <("$viewer" --type slots "$work/$log_records.xxd") <("$viewer" --type slots "$work/$log_records.raw"); then
  echo "bench-viewer.sh: the xxd dump of the log is listed otherwise than the log" >&2
  exit 2
fi
paired_rounds "xxd@$log_records:binary@$log_records"
path_ratio[xxd]=$(ratio "xxd@$log_records" "binary@$log_records")
path_mb[xxd]=$(awk -v k="${peak[xxd@$log_records]}" 'BEGIN { printf "%.1f", k / 1024 }')

shown_at=$(spaced "$at")
echo
echo "| path | against | µs per entry | ratio | goal | memory |"
echo "|---|---|---:|---:|---|---:|"
printf '| listing of JSON Lines | `jq -c .` | %.2f / %.2f | %.2f times the throughput | at least 6 | %s MB |\n' \
  "${per[text@$last]}" "${per[jq@$last]}" "${jq_ratio[text,$last]}" "${mb[text,$last]}"
if [ -n "$floor" ]; then
  printf '| listing of JSON Lines | its floor | %.2f / %.2f | %.2f | at most 1.3 | |\n' \
    "${per[text@$last]}" "${per[floor@$last]}" "${floor_ratio[$last]}"
fi
printf '| `--csv`, %s entries | `--json` | %.2f / %.2f | %.2f | at most 1.2 | %s MB |\n' \
  "$shown_at" "${per[csv@$at]}" "${per[jsonl@$at]}" "${path_ratio[csv]}" "${path_mb[csv]}"
printf '| `--summary`, %s entries | `--json` | %.2f / %.2f | %.2f | at most 1.2 | %s MB |\n' \
  "$shown_at" "${per[summary@$at]}" "${per[jsonl@$at]}" "${path_ratio[summary]}" "${path_mb[summary]}"
printf '| `--json` of a console capture, %s records | `--json` of the same as JSON Lines | %.2f / %.2f | %.2f | at most 1.5 | %s MB |\n' \
  "$shown_at" "${per[capture@$at]}" "${per[jsonl@$at]}" "${path_ratio[capture]}" "${path_mb[capture]}"
printf '| a whole log as an `xxd` dump, 30 000 records | the same log as binary | %.2f / %.2f | %.2f | at most 2 | %s MB |\n' \
  "${per[xxd@$log_records]}" "${per[binary@$log_records]}" "${path_ratio[xxd]}" "${path_mb[xxd]}"

# Each goal: a line with its figures and ok, missed or shown.
missed=0
goal() {
  local met=$1 timed=$2 text=$3 verdict
  if [ "$met" = 1 ]; then verdict=ok; elif [ "$small" = 1 ] && [ "$timed" = 1 ]; then verdict="missed (shown only, at this size)"; else verdict=MISSED; fi
  [ "$verdict" != MISSED ] || missed=1
  printf '  %-80s %s\n' "$text" "$verdict"
}
# Whether a is at least (ge) or at most (le) b.
holds() { awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN { print ((op == "ge" ? a >= b : a <= b) ? 1 : 0) }'; }
mb_of() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }

echo
echo "Goals:"
for p in text json; do
  name=$([ $p = text ] && echo listing || echo --json)
  for n in "${sizes[@]:1}"; do
    change=$(awk -v r="${flat[$p,$n]}" 'BEGIN { printf "%+.1f", (r - 1) * 100 }')
    goal "$(awk -v c="$change" 'BEGIN { print ((c >= -10 && c <= 10) ? 1 : 0) }')" 1 \
      "$name: time per entry at $n against $first: $change % (within 10 %)"
  done
  goal "$(holds "$(mb_of "${peak[$p@$last]}")" le 64)" 0 "$name: peak memory at $last: $(mb_of "${peak[$p@$last]}") MB (at most 64 MB)"
  growth=$((peak[$p@$last] - peak[$p@$first]))
  goal "$(holds "$(mb_of $growth)" le 16)" 0 "$name: memory at $last above $first: $(mb_of $growth) MB (at most 16 MB)"
  least=$([ $p = text ] && echo 6 || echo 2)
  for n in "${sizes[@]}"; do
    ratio=$(printf '%.2f' "${jq_ratio[$p,$n]}")
    goal "$(holds "$ratio" ge "$least")" 1 "$name: throughput at $n against jq -c .: $ratio times (at least $least)"
  done
done
if [ -n "$floor" ]; then
  for n in "${sizes[@]}"; do
    ratio=$(printf '%.2f' "${floor_ratio[$n]}")
    goal "$(holds "$ratio" le 1.3)" 1 "listing: time at $n against its floor: $ratio (at most 1.3)"
  done
else
  echo "  listing against its floor: not measured (no libsimdjson-dev at the build)"
fi
for row in "csv|--csv against --json|1.2" "summary|--summary against --json|1.2" \
  "capture|--json of a capture against --json of JSON Lines|1.5" "xxd|an xxd dump of a log against the binary log|2"; do
  IFS='|' read -r p text most <<<"$row"
  ratio=$(printf '%.2f' "${path_ratio[$p]}")
  goal "$(holds "$ratio" le "$most")" 1 "$text: $ratio (at most $most)"
  peak_of=${peak[$p@$([ $p = xxd ] && echo $log_records || echo "$at")]}
  goal "$(holds "$(mb_of "$peak_of")" le 64)" 0 "$text: peak memory $(mb_of "$peak_of") MB (at most 64 MB)"
done
if [ "$missed" = 1 ]; then
  echo "bench-viewer.sh: a goal was missed" >&2
  exit 1
fi
