# The whole suite built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; the first error stops the test that met it.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build clang libclang-rt-dev libgtest-dev libgmock-dev googletest nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev nettle-dev pkgconf
need_packages man-db bash-completion python3-textfsm
# The SQLite shell of the support guide's many-devices section, and Python
# for the test that reads CSV back.
need_packages sqlite3 python3
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
cmake --workflow --preset asan --fresh
