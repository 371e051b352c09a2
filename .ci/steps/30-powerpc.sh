# The whole suite built for the device (powerpc-linux-gnu) and run under qemu-ppc.
set -euo pipefail
source .ci/lib.sh
# What the tests of the manual pages, the bash completion and the TextFSM
# template run.
need_packages help2man man-db bash-completion python3-textfsm
cmake --workflow --preset powerpc --fresh
