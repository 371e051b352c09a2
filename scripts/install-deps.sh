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
#   packages  build the Debian package (with the programs' manual pages) and
#             the device's archive and check them (the deb and
#             device-archive presets, lintian, a cross consumer)
#   all       everything the whole suite needs, every preset: the default
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

# Each job's list is whole on a root that has only Debian's "required"
# packages (a fresh Debian 12 root): it names every package that the job's
# commands run, even one that most machines have.
#
# CMake with Ninja, the native compilers, the JSON library of the host
# programs, libarchive with the compression libraries that its static
# library is linked with (the viewer's archives and compressed files),
# pkg-config that finds it, GoogleTest, and the zone files that the programs'
# --tz and TZ name (tzdata; UTC and rules need none).
host=(cmake ninja-build gcc g++ nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev
  libbz2-dev nettle-dev pkgconf libgtest-dev libgmock-dev tzdata)
# The device's cross compiler and binutils, GoogleTest's sources (built for
# the device), qemu-user to run the device's programs, and the zone files
# for them.
device=(cmake ninja-build nlohmann-json3-dev gcc-powerpc-linux-gnu g++-powerpc-linux-gnu
  binutils-powerpc-linux-gnu googletest qemu-user tzdata)
# The Debian package and the device's archive, built and checked as
# .ci/steps/90-packages.sh does: the native and cross compilers, libarchive
# and its compression libraries, CPack's tools for the Debian package
# (dpkg-shlibdeps, file), lintian, and pkg-config and qemu-user for the cross
# consumer of the unpacked archive.
packages=(cmake ninja-build gcc g++ nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev
  nettle-dev gcc-powerpc-linux-gnu g++-powerpc-linux-gnu
  binutils-powerpc-linux-gnu dpkg-dev file lintian pkgconf qemu-user)
# Besides host and device: clang, Google Benchmark and simdjson (the floor
# of the viewer's benchmark), pkg-config for the test
# of the installed package, and what the suite's tests of the manual pages,
# the completion, the TextFSM template, CSV and SQLite run: man,
# bash-completion, Python with TextFSM, sqlite3; and headless Chromium for
# the checks of --html's page in a browser (skipped without it).
all=("${host[@]}" "${device[@]}" clang libbenchmark-dev libsimdjson-dev pkgconf
  man-db bash-completion python3 python3-textfsm sqlite3 chromium)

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
