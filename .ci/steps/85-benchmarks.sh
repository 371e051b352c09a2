# The benchmarks build and run, briefly: no time is asserted, but every
# floor must print what the plug-in prints, or its benchmark fails.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build g++ libbenchmark-dev util-linux
BUILD_DIR="${BUILD_ROOT:-build}/bench" scripts/run-benchmarks.sh --benchmark_min_time=0.01
