#!/usr/bin/env bash
# The plug-in's binary interface, as the shell loads it: builds
# libexceptionlog.so with the shipped flags of each preset, in a build
# directory of its own, and checks that it
#   - exports exactly the functions of exports.map, as functions, at the
#     default version of its version node, under the SONAME that the
#     device's shell loads (libexceptionlog.so);
#   - leaves every platform function (platform/*.h) undefined, for the
#     process that loads it to provide;
#   - defines no mutable data of its own: no data or bss symbol, and no
#     byte of .data, .bss or thread-local storage, beyond what the
#     toolchain puts into every shared library (a reference library of
#     one empty function, linked by the same compiler, shows how much);
#   - registers no static constructor or destructor of its own: .init_array,
#     .fini_array and .ctors no larger than the reference's, no
#     _GLOBAL__sub_I_ function, no __cxa_atexit or guarded static;
#   - imports nothing that allocates from the heap or throws.
#
#   scripts/check-abi.sh [preset ...]     presets: default, clang, powerpc
#
# Environment: BUILD_ROOT (default: build) holds the build directories,
# abi-<preset>.
set -euo pipefail
cd "$(dirname "$0")/.."

build_root=${BUILD_ROOT:-build}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default clang powerpc)

exported=$(sed -n '/global:/,/local:/{/global:\|local:/d;s/[[:space:];]//g;/./p}' exports.map | sort)
node=$(sed -nE 's/^[[:space:]]*([A-Za-z_][A-Za-z0-9_.]*)[[:space:]]*\{.*/\1/p' exports.map)
platform=$(sed -nE 's/^[a-z_0-9 ]+[ *]([a-z_0-9]+)\(.*/\1/p' platform/*.h | sort)
[ -n "$exported" ] && [ -n "$node" ] && [ -n "$platform" ] || { echo "cannot read exports.map or platform/*.h" >&2; exit 2; }

# Imports that would mean heap allocation, exceptions or guarded statics.
forbidden='^(malloc|calloc|realloc|free|strdup|strndup|aligned_alloc|posix_memalign|valloc|_Zn[wa].*|_Zd[la].*|__cxa_throw|__cxa_allocate_exception|__cxa_begin_catch|__cxa_rethrow|__gxx_personality_v0|_Unwind_Resume|__cxa_atexit|atexit|__cxa_guard_acquire|__cxa_thread_atexit.*)$'

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The C++ compiler that a configured build directory uses.
build_compiler() { sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake; }

# Size in bytes of a section, 0 when there is none.
section_size() {
  local hex
  hex=$("$readelf" -SW "$1" | awk -v name="$2" '
    { for (i = 1; i <= NF; ++i) if ($i == name) { print $(i + 4); exit } }')
  echo $((16#${hex:-0}))
}

# Data and bss symbols of the symbol table, with the section each is in.
data_symbols() {
  "$readelf" -sW "$1" | awk '$4 == "OBJECT" || $4 == "NOTYPE" || $4 == "TLS" { print $7, $8 }' \
    | while read -r index name; do
        case $index in UND | ABS | COM) continue ;; esac
        section=$("$readelf" -SW "$1" | sed -nE "s/^ *\[ *$index\] +([^ ]+) .*/\1/p")
        case $section in .data | .data.* | .bss | .bss.* | .tdata | .tbss | .sdata | .sbss) ;; *) continue ;; esac
        [ "$section" = .data.rel.ro ] && continue # read-only once relocated
        echo "$name $section"
      done | sort -u
}

for preset in "${presets[@]}"; do
  dir="$build_root/abi-$preset"
  printf '\n== ABI, preset %s (%s)\n' "$preset" "$dir"
  cmake --preset "$preset" -B "$dir" --fresh -DEXCEPTIONLOG_BUILD_TESTS=OFF >/dev/null
  cmake --build "$dir" --target exceptionlog >/dev/null
  lib="$dir/libexceptionlog.so"
  cxx=$(build_compiler "$dir")
  # GNU binutils of the target: the cross ones beside a cross compiler.
  prefix=""
  case $(basename "$cxx") in *-g++) prefix=$(basename "$cxx"); prefix=${prefix%g++} ;; esac
  nm=${prefix}nm
  readelf=${prefix}readelf

  # The toolchain's own share of a shared library.
  ref="$dir/abi-reference.so"
  printf 'extern "C" int exceptionlog_abi_reference() { return 0; }\n' > "$dir/abi-reference.cpp"
  "$cxx" -shared -fPIC -O2 -o "$ref" "$dir/abi-reference.cpp"

  # The version node shows as an absolute symbol of its own name.
  symbols=$("$nm" -D --defined-only "$lib" | awk -v node="$node" '!($2 == "A" && $3 == node) { print $2, $3 }')
  grep -qE "^A $node\$" <("$nm" -D --defined-only "$lib" | awk '{ print $2, $3 }') \
    || fail "defines no version node $node"
  defined=$(awk '{ sub(/@.*/, "", $2); print $2 }' <<<"$symbols" | sort)
  [ "$defined" = "$exported" ] || fail "exports differ from exports.map: $(echo $defined)"
  not_functions=$(awk '$1 != "T" { print $2 }' <<<"$symbols")
  [ -z "$not_functions" ] || fail "exported, but not as functions: $(echo $not_functions)"
  unversioned=$(awk -v v="@@$node" 'substr($2, length($2) - length(v) + 1) != v { print $2 }' <<<"$symbols")
  [ -z "$unversioned" ] || fail "exported, but not at the default version $node: $(echo $unversioned)"
  soname=$("$readelf" -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = libexceptionlog.so ] || fail "SONAME is '$soname', not libexceptionlog.so"

  undefined=$("$nm" -D --undefined-only "$lib" | awk '{ sub(/@.*/, "", $2); print $2 }' | sort)
  for f in $platform; do
    grep -qx "$f" <<<"$undefined" || fail "platform function $f is not left undefined"
  done
  bad_imports=$(grep -E "$forbidden" <<<"$undefined" || true)
  [ -z "$bad_imports" ] || fail "imports heap, exception or static-guard functions: $(echo $bad_imports)"

  own_data=$(comm -23 <(data_symbols "$lib") <(data_symbols "$ref"))
  [ -z "$own_data" ] || fail "mutable data of its own: $(echo $own_data)"
  for section in .data .bss .tdata .tbss .sdata .sbss .init_array .fini_array .ctors .dtors; do
    ours=$(section_size "$lib" "$section")
    theirs=$(section_size "$ref" "$section")
    [ "$ours" -le "$theirs" ] || fail "$section holds $ours bytes, the toolchain's share is $theirs"
  done
  ctors=$("$nm" "$lib" | awk '$3 ~ /^_GLOBAL__(sub_)?[ID]_/ { print $3 }')
  [ -z "$ctors" ] || fail "static constructors or destructors: $(echo $ctors)"

  echo "exports at $node: $(echo $defined); SONAME $soname"
  echo "data, bss, init_array: $(section_size "$lib" .data), $(section_size "$lib" .bss), $(section_size "$lib" .init_array) bytes (toolchain's share: $(section_size "$ref" .data), $(section_size "$ref" .bss), $(section_size "$ref" .init_array))"
done

if [ "$failures" -ne 0 ]; then
  printf '\n%d ABI check(s) failed\n' "$failures"
  exit 1
fi
printf '\nABI checks passed\n'
