# The release artifacts, built as CONTRIBUTING.md says: the Debian package of the
# host tools, checked by lintian and run from its unpacked tree, and the
# device's archive, unpacked as a root of the device's toolchain and found
# there by a consumer project.
set -euo pipefail
source .ci/lib.sh
# What scripts/install-deps.sh packages installs.
need_packages cmake ninja-build gcc g++ nlohmann-json3-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev nettle-dev dpkg-dev file lintian pkgconf \
  gcc-powerpc-linux-gnu g++-powerpc-linux-gnu binutils-powerpc-linux-gnu qemu-user

rm -f build/deb/*.deb build/device-archive/*.tar.gz
cmake --workflow --preset deb --fresh
cmake --workflow --preset device-archive --fresh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$(ls build/deb/exceptionlog_*_"$(dpkg --print-architecture)".deb)
echo "== $deb"
dpkg-deb --info "$deb"
lintian --fail-on error "$deb" || fail "lintian found errors in $deb"
# The manual pages of both programs and of the ABI, and what the package
# recommends: the zone files of --tz, and the loader of the completion.
contents=$(dpkg-deb --contents "$deb")
for page in man1/exceptionlog-shell.1 man1/exceptionlog-view.1 man3/exceptionlog.3; do
  grep -q "/usr/share/man/$page\.gz\$" <<<"$contents" || fail "the Debian package lacks the manual page $page"
done
[ "$(dpkg-deb --field "$deb" Recommends)" = "tzdata, bash-completion" ] \
  || fail "the Debian package recommends '$(dpkg-deb --field "$deb" Recommends)', not tzdata and bash-completion"

# The programs of the unpacked package, each finding the plug-in beside it
# (usr/lib/<multiarch>) on its own.
root=$work/deb
dpkg -x "$deb" "$root"
examples=$root/usr/share/doc/exceptionlog/examples
TZ=UTC "$root/usr/bin/exceptionlog-view" "$examples/log_record.json" >"$work/view.out" \
  || fail "exceptionlog-view on log_record.json exited $?"
diff -u host/viewer/tests/expected/log_record.txt "$work/view.out" || fail "exceptionlog-view: other output"
TZ=UTC "$root/usr/bin/exceptionlog-view" --type log --stamp 2025-06-30T23:59:59Z --usec 5 \
  "$examples/log_record.hexdump" >"$work/view-hex.out" || fail "exceptionlog-view on log_record.hexdump exited $?"
diff -u host/viewer/tests/expected/log_record.txt "$work/view-hex.out" || fail "exceptionlog-view: other output of the hex dump"
TZ=UTC "$root/usr/bin/exceptionlog-shell" --log "$examples/log.json" >"$work/shell.out" \
  || fail "exceptionlog-shell --log log.json exited $?"
diff -u host/shell/tests/golden/json-log.out "$work/shell.out" || fail "exceptionlog-shell: other output"

# Stripped, every ELF file of both artifacts.
archive=$(ls build/device-archive/exceptionlog-*-powerpc.tar.gz)
echo "== $archive"
tar -tzvf "$archive"
mkdir "$work/device"
tar -xzf "$archive" -C "$work/device" --strip-components=1
while IFS= read -r -d '' f; do
  info=$(file -b "$f")
  case $info in
    ELF*) case $info in *", stripped"*) ;; *) fail "not stripped: ${f#"$work"/}" ;; esac ;;
  esac
done < <(find "$root" "$work/device" -type f -print0)
for f in lib/libexceptionlog.so include/exceptionlog.h include/exceptionlog/platform/mts.h \
    lib/cmake/exceptionlog/exceptionlogConfig.cmake lib/pkgconfig/exceptionlog.pc; do
  [ -f "$work/device/$f" ] || fail "the device archive lacks $f"
done
file -b "$work/device/lib/libexceptionlog.so" | grep -q 'ELF 32-bit MSB.*PowerPC' \
  || fail "the device archive's plug-in is not for the device"

# A cross consumer finds the unpacked archive as one more root of the
# toolchain's search, with no exceptionlog_DIR.
PKG_CONFIG_PATH=$work/device/lib/pkgconfig cmake -S host/shell/tests/package-plugin-alone -B "$work/consumer" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/powerpc-linux-gnu.cmake" -DCMAKE_FIND_ROOT_PATH="$work/device" >/dev/null \
  && cmake --build "$work/consumer" >/dev/null \
  && TZ=UTC qemu-ppc -L /usr/powerpc-linux-gnu "$work/consumer/own_platform" | grep -qx 'Device Name       : device 7' \
  || fail "a cross consumer of the device archive"

if [ "$failures" -ne 0 ]; then
  printf '\n%d package check(s) failed\n' "$failures"
  exit 1
fi
printf '\npackage checks passed\n'
