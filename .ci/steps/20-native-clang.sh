# The whole suite, native, with clang++.
set -euo pipefail
cmake --workflow --preset clang --fresh
