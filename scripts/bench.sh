#!/usr/bin/env bash
# Builds and runs the query benchmark: the engine against one plain SQLite
# aggregate, and hledger and ledger on the same postings.
#   scripts/bench.sh [lines ...]     default: 20000 200000 2000000
# The two peers are benchmark-only tools: installed here, never by deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

missing=()
for p in hledger ledger; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash scripts/deps.sh
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DLEDGERLY_BENCH=ON >/dev/null
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDGERLY_BENCH=ON >/dev/null
fi
cmake --build "$BUILD_DIR" --parallel 4 --target bench_queries
if [ $# -eq 0 ]; then set -- 20000 200000 2000000; fi
"$BUILD_DIR/bench/bench_queries" "$@"
