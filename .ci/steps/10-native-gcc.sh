# The whole suite, native, with g++: the README's test command.
set -euo pipefail
cmake --workflow --preset default --fresh
