# Valgrind memcheck of the unit tests, the hardening tests and the shell
# stand-in on its built-in log; memory errors and definite leaks are fatal.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build g++ valgrind libgtest-dev libgmock-dev googletest nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev nettle-dev pkgconf
scripts/run-memcheck.sh
