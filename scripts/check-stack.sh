#!/usr/bin/env bash
# Stack budget of the plug-in: builds its sources with the shipped flags of
# a preset plus -fstack-usage and -fcallgraph-info=su, in a build directory
# of its own, and checks that no own function's frame, and no chain of own
# functions from an exported one, passes the budget.
#
#   scripts/check-stack.sh [preset ...]     presets: default (host), powerpc (the device)
#
# Environment: BUILD_ROOT (default: build) holds the build directories,
# stack-<preset>; STACK_BUDGET (default: 2048) is the budget in bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

build_root=${BUILD_ROOT:-build}
budget=${STACK_BUDGET:-2048}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default powerpc)

# The exported functions: the global names of the linker version script.
exported=$(sed -n '/global:/,/local:/{/global:\|local:/d;s/[[:space:];]//g;/./p}' exports.map | tr '\n' ' ')

status=0
for preset in "${presets[@]}"; do
  dir="$build_root/stack-$preset"
  printf '\n== stack budget, preset %s (%s)\n' "$preset" "$dir"
  cmake --preset "$preset" -B "$dir" --fresh -DEXCEPTIONLOG_BUILD_TESTS=OFF -DEXCEPTIONLOG_BUILD_HOST=OFF \
    -DCMAKE_CXX_FLAGS="-fstack-usage -fcallgraph-info=su" >/dev/null
  cmake --build "$dir" --target exceptionlog --clean-first >/dev/null
  mapfile -t graphs < <(find "$dir/CMakeFiles/exceptionlog_objects.dir" -name '*.ci' | sort)
  if [ ${#graphs[@]} -eq 0 ]; then
    echo "no call graph files in $dir" >&2
    status=1
    continue
  fi
  awk -v budget="$budget" -v exported="$exported" -f scripts/stack-budget.awk "${graphs[@]}" \
    | c++filt || status=1
done
exit $status
