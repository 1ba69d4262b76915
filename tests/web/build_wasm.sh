#!/usr/bin/env bash
# Builds the page and its WebAssembly engine from the same sources:
#   build_wasm.sh SOURCE_DIR BUILD_DIR
# Exit 77 (a skip) when emscripten is not installed.
set -euo pipefail
src=$1
out=$2
if ! command -v emcmake >/dev/null; then
  echo "skipped: emscripten is not installed (apt-get install emscripten, or bash .ci/setup)"
  exit 77
fi
# Debian's emscripten runs its JavaScript tools with node, which must find
# Debian's own node modules (the acorn parser) when node is not Debian's.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi
emcmake cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DVOK_TESTS=OFF >/dev/null
cmake --build "$out" -j2
