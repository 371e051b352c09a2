# The plug-in's binary interface as built by g++, clang++ and the device's
# cross compiler: six exports, platform functions undefined, no data or
# constructors of its own.
set -euo pipefail
source .ci/lib.sh
need_packages cmake ninja-build g++ clang binutils g++-powerpc-linux-gnu binutils-powerpc-linux-gnu
scripts/check-abi.sh default clang powerpc
