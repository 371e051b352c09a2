#!/usr/bin/env bash
# Builds the benchmarks with the bench preset (Release, g++) and runs them.
# The report names the machine, gives every benchmark, and ends with the
# figures of the budgets: each renderer and the show command against its
# floor, and the show command's cost per record in a large answer against
# a small one.
#
#   scripts/run-benchmarks.sh [options of the benchmark program]
#   e.g. scripts/run-benchmarks.sh --benchmark_filter=show_command
#
# Environment: BUILD_DIR (default: build/bench) is the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${BUILD_DIR:-build/bench}
cmake --preset bench -B "$dir" >/dev/null
cmake --build "$dir" --target exceptionlog_bench >&2

cpu() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
printf 'Machine: %s (family %s, model %s), %s CPUs%s, %s %s\n' "$(cpu 'Model name')" "$(cpu 'CPU family')" \
  "$(cpu Model)" "$(nproc)" "$(hv=$(cpu 'Hypervisor vendor'); [ -z "$hv" ] || echo ", under $hv")" \
  "$(uname -s)" "$(uname -r)"
printf 'Compiler: %s\n\n' "$(g++ --version | head -n 1)"
exec "$dir/bench/exceptionlog_bench" "$@"
