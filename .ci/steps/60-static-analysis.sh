# clang-tidy and cppcheck over the plug-in and the host side: the codec, the
# stand-in and the host programs.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build clang clang-tidy cppcheck libgtest-dev libgmock-dev googletest \
  libbenchmark-dev nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev nettle-dev pkgconf
scripts/static-analysis.sh
