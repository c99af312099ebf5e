#!/usr/bin/env bash
# Installs what is missing, builds the two programs and the installation image
# (not the tests), lays down an installation folder through SetUp's own
# lay-down (SetUpLayDown: installed, or upgraded when it holds account sets)
# and starts ledgerly from it. An existing installation keeps its data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target ledgerly SetUp SetUpLayDown ledgerly_image
INSTALL_DIR=${LEDGERLY_HOME:-$PWD/out/ledgerly}
"$BUILD_DIR/setup/SetUpLayDown" "$INSTALL_DIR"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$INSTALL_DIR/ledgerly"
fi
exec "$INSTALL_DIR/ledgerly"
