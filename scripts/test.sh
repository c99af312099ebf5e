#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds with warnings as errors
# (and line tables only for debug information),
# checks the layers, runs every test headless, then builds the fuzz targets
# with clang and runs each a few seconds (scripts/fuzz.sh). BUILD_DIR picks the build
# folder (build/ by default); arguments go to the configure step, e.g.
#   BUILD_DIR=build-asan bash scripts/test.sh -DLEDGERLY_SANITIZE=ON
# JOBS caps the parallel compile and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
bash scripts/deps.sh
bash scripts/check_format.sh
bash scripts/build.sh -DLEDGERLY_WERROR=ON -DLEDGERLY_LINE_TABLES=ON "$@"
bash scripts/check_layers.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600
# The fuzz targets keep building and running.
FUZZ_SECONDS="${FUZZ_SECONDS:-3}" bash scripts/fuzz.sh
