#!/usr/bin/env bash
# Checks every #include of the libraries against the layers (see
# scripts/check_layers.py). Reads the libraries from <build folder>/layers.txt,
# which CMake writes.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
layers="$BUILD_DIR/layers.txt"
if [ ! -f "$layers" ]; then
  echo "check_layers: $layers is missing; configure the build first" >&2
  exit 2
fi
python3 scripts/check_layers.py "$layers" .
