#!/usr/bin/env bash
# Builds and runs the query benchmark: the engine against one plain SQLite
# aggregate, and hledger and ledger on the same postings.
#   scripts/bench.sh [lines ...]     default: 20000 200000 2000000
# The two peers are benchmark-only tools: only this script asks deps.sh for them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

bash scripts/deps.sh hledger ledger
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DLEDGERLY_BENCH=ON >/dev/null
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDGERLY_BENCH=ON >/dev/null
fi
cmake --build "$BUILD_DIR" --parallel 4 --target bench_queries
if [ $# -eq 0 ]; then set -- 20000 200000 2000000; fi
"$BUILD_DIR/bench/bench_queries" "$@"
