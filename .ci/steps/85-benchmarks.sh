# The benchmarks build and run, briefly: no time is asserted, but every
# floor must print what the plug-in prints, or its benchmark fails. Then
# the viewer over generated JSON Lines at a small size beside jq and the
# floor of its listing (simdjson), and its other paths: every run and the
# memory goals are checked, the time goals only shown.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build g++ libbenchmark-dev util-linux jq time python3 xxd libsimdjson-dev nlohmann-json3-dev
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/run-benchmarks.sh --benchmark_min_time=0.01
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/bench-viewer.sh --small
