# The whole suite, native, with g++: the README's test command.
set -euo pipefail
source .ci/lib.sh
# What the tests of the manual pages, the bash completion and the TextFSM
# template run.
need_packages help2man man-db bash-completion python3-textfsm
cmake --workflow --preset default --fresh
