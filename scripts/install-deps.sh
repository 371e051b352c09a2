#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that a job needs and this
# machine lacks; does nothing when all are there. As root, or through sudo.
#
#   scripts/install-deps.sh [job ...]
#
#   host      build and run the host tools (the default preset; its
#             configuration also finds GoogleTest for the tests)
#   device    build the plug-in for the device and run its tests under qemu
#             (the powerpc preset)
#   packages  build the Debian package and the device's archive and check
#             them (the deb and device-archive presets, lintian)
#   all       everything the whole suite needs, every preset: the default
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

# CMake with Ninja, the native compilers, the JSON library of the host
# programs, and GoogleTest.
host=(cmake ninja-build gcc g++ nlohmann-json3-dev libgtest-dev libgmock-dev)
# The device's cross compiler and binutils, GoogleTest's sources (built for
# the device), and qemu-user to run the device's programs.
device=(cmake ninja-build nlohmann-json3-dev gcc-powerpc-linux-gnu g++-powerpc-linux-gnu
  binutils-powerpc-linux-gnu googletest qemu-user)
# CPack's tools for the Debian package (dpkg-shlibdeps, file) and lintian.
packages=(cmake ninja-build gcc g++ nlohmann-json3-dev gcc-powerpc-linux-gnu g++-powerpc-linux-gnu
  binutils-powerpc-linux-gnu dpkg-dev file lintian)
# Besides host and device: clang, Google Benchmark, pkg-config for the test
# of the installed package, and what the suite's tests of the manual pages,
# the completion, the TextFSM template, CSV and SQLite run: help2man, man,
# bash-completion, Python with TextFSM, sqlite3.
all=("${host[@]}" "${device[@]}" clang libbenchmark-dev pkgconf
  help2man man-db bash-completion python3 python3-textfsm sqlite3)

jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(all)
wanted=()
for job in "${jobs[@]}"; do
  case $job in
    host) wanted+=("${host[@]}") ;;
    device) wanted+=("${device[@]}") ;;
    packages) wanted+=("${packages[@]}") ;;
    all) wanted+=("${all[@]}") ;;
    *)
      echo "install-deps.sh: unknown job '$job' (host, device, packages or all)" >&2
      exit 2
      ;;
  esac
done
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
need_packages "${wanted[@]}"
