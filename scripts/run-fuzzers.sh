#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for a given time, each from
# its committed seed corpus, and prints per target the executions, the
# coverage reached and the findings.
#
#   scripts/run-fuzzers.sh [-b BUILD_DIR] [-t SECONDS] [-j PARALLEL] [TARGET...]
#
# BUILD_DIR (default build/fuzz) is configured with the preset fuzz and built
# when it has no fuzz targets yet. Each target runs SECONDS (default 60),
# PARALLEL targets at a time (default half the cores, at most 6). What a run
# finds and the inputs it adds stay under BUILD_DIR/fuzz/runs/TARGET; the
# committed corpus in fuzz/corpus/TARGET is only read. The exit status is 0
# only when every target ran its time without a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
seconds=60
cores=$(nproc)
parallel=$(( cores / 2 > 6 ? 6 : (cores / 2 < 1 ? 1 : cores / 2) ))
while getopts "b:t:j:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if [ ! -f "$build/fuzz/fuzz_targets.txt" ]; then
  cmake --preset fuzz -B "$build" -DEXCEPTIONLOG_BUILD_TESTS=OFF
fi
cmake --build "$build" --target fuzz_targets

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz/fuzz_targets.txt"
fi

# Halt on the first error; a smaller quarantine keeps several runs side by
# side within memory while a read after free is still caught at once.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_one() {
  local target=$1
  local dir="$build/fuzz/runs/$target"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  "$build/fuzz/$target" "$dir/corpus" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/" > "$dir/log" 2>&1
}

summary() {
  local target=$1 status=$2
  local dir="$build/fuzz/runs/$target"
  local execs cov edges ft findings
  edges=$(grep -a -o '[0-9]* inline 8-bit counters' "$dir/log" | head -1 | cut -d' ' -f1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  cov=$(grep -a -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -a -o 'ft: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  printf '%-24s %12s execs  cov %4s of %4s  ft %6s  corpus %5s  findings %s  exit %s\n' "$target" \
    "${execs:-?}" "${cov:-?}" "${edges:-?}" "${ft:-?}" "$(find "$dir/corpus" "fuzz/corpus/$target" -type f | wc -l)" "$findings" "$status"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    echo "---- $target: last lines of $dir/log"
    tail -40 "$dir/log"
    return 1
  fi
}

declare -A pids=()
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "no fuzz target $target in $build/fuzz" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$target" &
  pids[$target]=$!
done

failed=0
echo "fuzzing ${#targets[@]} targets for $seconds s each, $parallel at a time"
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  summary "$target" "$status" || failed=1
done
exit $failed
