# The whole suite, native, with clang++.
set -euo pipefail
source .ci/lib.sh
# What the tests of the manual pages, the bash completion and the TextFSM
# template run.
need_packages man-db bash-completion python3-textfsm
# The SQLite shell of the support guide's many-devices section, and Python
# for the test that reads CSV back.
need_packages sqlite3 python3
cmake --workflow --preset clang --fresh
