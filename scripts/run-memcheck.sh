#!/usr/bin/env bash
# Valgrind memcheck of the native g++ build: the unit tests, the hardening
# tests and the shell stand-in on its built-in log. Any memory error and any
# definite leak fails the run.
#
#   scripts/run-memcheck.sh
#
# Environment: BUILD_ROOT (default: build) holds the build directory,
# memcheck.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${BUILD_ROOT:-build}/memcheck
cmake --preset default -B "$dir" --fresh >/dev/null
cmake --build "$dir"

memcheck=(valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --track-fds=no)

programs=("$dir/tests/unit_tests")
while IFS= read -r -d '' exe; do
  programs+=("$exe")
done < <(find "$dir/tests/hardening" -maxdepth 1 -type f -executable -print0 2>/dev/null | sort -z)

status=0
for program in "${programs[@]}"; do
  printf '\n== memcheck %s\n' "$program"
  TZ=UTC "${memcheck[@]}" "$program" --gtest_brief=1 || { echo "FAIL: $program"; status=1; }
done

shell="$dir/exceptionlog-shell"
if [ -x "$shell" ]; then
  printf '\n== memcheck %s on its built-in log\n' "$shell"
  TZ=UTC "${memcheck[@]}" "$shell" >/dev/null || { echo "FAIL: $shell"; status=1; }
fi
exit $status
