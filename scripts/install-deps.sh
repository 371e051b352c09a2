#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the build and the whole
# suite need and this machine lacks; does nothing when all are there.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

# The native compilers, CMake with Ninja, GoogleTest (also its sources,
# built for the device), Google Benchmark, the JSON library of the host
# programs, the device's cross compiler and binutils, and qemu-user to run
# the device's programs.
need_packages cmake ninja-build gcc g++ clang libgtest-dev libgmock-dev googletest \
  libbenchmark-dev nlohmann-json3-dev gcc-powerpc-linux-gnu g++-powerpc-linux-gnu \
  binutils-powerpc-linux-gnu qemu-user
