# Stack budget of the plug-in, built for the host and for the device: no
# frame of its own functions, and no chain of them from an exported one,
# above 2 KiB. Prints every frame and the deepest chains.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build g++ binutils g++-powerpc-linux-gnu
scripts/check-stack.sh default powerpc
