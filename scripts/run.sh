#!/usr/bin/env bash
# Installs what is missing, builds the two programs and the installation image
# (not the tests), lays down an installation folder as SetUp would and starts
# ledgerly from it. An existing installation keeps its data: only the program
# and missing shipped files are refreshed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target ledgerly SetUp ledgerly_image
INSTALL_DIR=${LEDGERLY_HOME:-$PWD/out/ledgerly}
mkdir -p "$INSTALL_DIR"
cp -rn "$BUILD_DIR/image/." "$INSTALL_DIR/"
cp -f "$BUILD_DIR/image/ledgerly" "$INSTALL_DIR/ledgerly"
cp -f "$BUILD_DIR/image/ledgerly-xlsreader" "$INSTALL_DIR/ledgerly-xlsreader"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$INSTALL_DIR/ledgerly"
fi
exec "$INSTALL_DIR/ledgerly"
