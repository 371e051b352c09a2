# The benchmarks build and run, briefly: no time is asserted, but every
# floor must print what the plug-in prints, or its benchmark fails. Then
# the viewer over generated JSON Lines at a small size beside jq and the
# floor of its listing (simdjson), its other paths, and --jobs against
# --jobs 1 over several files: every run, the output and the memory goals
# are checked, the time goals only shown; and the page of --html.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build g++ libbenchmark-dev util-linux jq time python3 xxd libsimdjson-dev nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev nettle-dev pkgconf
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/run-benchmarks.sh --benchmark_min_time=0.01
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/bench-viewer.sh --small
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/bench-jobs.sh --small
# --sort time past its bound of memory: the peak resident, the order, and
# no temporary file left.
scripts/check-sort-memory.sh --entries 200000 --viewer "${BUILD_ROOT:-build}/bench/exceptionlog-view"
# --html's page over 100 000 entries: its size, the viewer's memory, and
# its load in Chromium.
need_packages chromium
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/bench-html-report.sh --entries 100000
