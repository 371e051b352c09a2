# Every libFuzzer target for a short, bounded time from its seed corpus.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build clang libclang-rt-dev nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev nettle-dev pkgconf
scripts/run-fuzzers.sh -t "${FUZZ_SECONDS:-20}"
