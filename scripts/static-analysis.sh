#!/usr/bin/env bash
# clang-tidy (.clang-tidy) and cppcheck (.cppcheck-suppressions) over the
# plug-in (cli/, display/) and the host side (host/: the codec, the stand-in and the programs),
# their tests left out. Both must be clean.
#
#   scripts/static-analysis.sh [clang-tidy] [cppcheck]     (default: both)
#
# Environment: BUILD_ROOT (default: build) holds the build directory,
# analysis, configured with the preset clang and its compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."

tools=("$@")
[ ${#tools[@]} -gt 0 ] || tools=(clang-tidy cppcheck)
dir=${BUILD_ROOT:-build}/analysis
dirs=(cli display host)

cmake --preset clang -B "$dir" --fresh -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

mapfile -t sources < <(git ls-files -- "${dirs[@]/%//*.cpp}" | grep -v '/tests/')
status=0
for tool in "${tools[@]}"; do
  case $tool in
    clang-tidy)
      printf '\n== clang-tidy over %d sources\n' "${#sources[@]}"
      # Its findings go to standard output; standard error only counts them.
      printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$dir" --quiet \
        2> >(grep -v -E '^[0-9]+ warnings? generated\.$' >&2) \
        || { echo "FAIL: clang-tidy"; status=1; }
      ;;
    cppcheck)
      printf '\n== cppcheck\n'
      # The tests, named as the compile commands name them: relative to here
      # when the build directory is inside the tree, else absolute.
      ignored=()
      mapfile -t test_dirs < <(git ls-files -- "${dirs[@]}" | grep -o '^.*/tests/' | sort -u)
      for d in tests/ "${test_dirs[@]}"; do ignored+=("-i$d" "-i$PWD/$d"); done
      cppcheck --project="$dir/compile_commands.json" "${ignored[@]}" --std=c++20 \
        --enable=warning,style,performance,portability --inline-suppr \
        --suppressions-list=.cppcheck-suppressions --error-exitcode=1 -j "$(nproc)" --quiet \
        || { echo "FAIL: cppcheck"; status=1; }
      ;;
    *) echo "unknown tool $tool" >&2; exit 2 ;;
  esac
done
[ $status -eq 0 ] && printf '\n%s: clean\n' "${tools[*]}"
exit $status
