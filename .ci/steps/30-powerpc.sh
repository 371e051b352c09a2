# The whole suite built for the device (powerpc-linux-gnu) and run under qemu-ppc.
set -euo pipefail
cmake --workflow --preset powerpc --fresh
