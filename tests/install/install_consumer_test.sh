#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds and runs a C and a
# C++ program against the installed copy, once through find_package(Cilt)
# and once through pkg-config, with no LD_LIBRARY_PATH.
# Usage: install_consumer_test.sh BUILD_DIR CONSUMER_SOURCE_DIR
# Environment: CC and CXX (default cc, c++); CONSUMER_FLAGS, compile and link
# flags the consumers need (the sanitizers, when the build has them);
# CONSUMER_LINK, link flags (the sanitizers' C++ runtime, for the C program).
set -euo pipefail
build="$1"
consumer="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset LD_LIBRARY_PATH
cc="${CC:-cc}"
cxx="${CXX:-c++}"
flags="${CONSUMER_FLAGS:-}"
link="${CONSUMER_LINK:-}"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
expected="common: 3 5"
check() {  # program
  local got
  got="$(cd "$work" && "$1" 2>/dev/null | grep '^common:')"
  [[ "$got" == "$expected" ]] || { echo "$1 printed '$got', expected '$expected'"; exit 1; }
  echo "ok: $1"
}

# find_package
cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags $link" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
check "$work/cmake-build/rice_consumer"
check "$work/cmake-build/vbyte_consumer"

# pkg-config
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig:$(ls -d "$work"/prefix/lib/*/pkgconfig 2>/dev/null | tr '\n' ':')"
"$cc" $flags "$consumer/rice_consumer.c" -o "$work/rice_pc" $(pkg-config --cflags --libs cilt-il_rice) $link
"$cxx" $flags "$consumer/vbyte_consumer.cpp" -o "$work/vbyte_pc" $(pkg-config --cflags --libs cilt-il_vbyte_lzma) $link
check "$work/rice_pc"
check "$work/vbyte_pc"

# The installed program finds its libraries too.
"$work/prefix/bin/cilt" --help >/dev/null
echo "ok: installed cilt runs"
