#!/usr/bin/env bash
# Configures and builds the tree into ${BUILD_DIR:-build}. Extra arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
# Line tables and function names only (-g1): enough for backtraces, and it keeps a build tree
# and its links several times smaller than full debug information. DEBUG_FLAGS=-g for more.
if [ ! -f "$build/build.ninja" ]; then
  flags="-O2 ${DEBUG_FLAGS:--g1} -DNDEBUG"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "$@"
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}"
