#!/usr/bin/env bash
# Installs what is missing, builds, lays down an installation folder as SetUp
# would and starts ledgerly from it. An existing installation keeps its data:
# only the program and missing shipped files are refreshed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
INSTALL_DIR=${LEDGERLY_HOME:-$PWD/out/ledgerly}
mkdir -p "$INSTALL_DIR"
cp -rn build/image/. "$INSTALL_DIR/"
cp -f build/image/ledgerly "$INSTALL_DIR/ledgerly"
cp -f build/image/ledgerly-xlsreader "$INSTALL_DIR/ledgerly-xlsreader"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$INSTALL_DIR/ledgerly"
fi
exec "$INSTALL_DIR/ledgerly"
