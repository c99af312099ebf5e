#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja, ccache), or into
# BUILD_DIR. Extra arguments go to the configure step, e.g.
#   BUILD_DIR=build-asan bash scripts/build.sh -DLEDGERLY_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
