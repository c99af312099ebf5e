#!/usr/bin/env bash
# Builds the libFuzzer targets in their own folder with clang (Debian's
# clang-14 will do) and runs each for a number of inputs:
#   scripts/fuzz.sh [runs per target, default 1000000] [targets…]
# Targets: formula numberformat xlsx xls xls_answer reportformula amounttext importsheet.
# FUZZ_SECONDS=n runs each target for n seconds instead, from its committed
# seeds alone (the test command's short run). Findings (crash-*, leak-*,
# timeout-*) land in $FUZZ_DIR/findings/<target>/; the exit status is
# non-zero on any.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-1000000}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(formula numberformat xlsx xls xls_answer reportformula amounttext importsheet)
FUZZ_DIR="${FUZZ_DIR:-build-fuzz}"

# clang and its fuzzer runtime come with the build's packages.
bash scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDGERLY_FUZZ=ON
cmake --build "$FUZZ_DIR" --parallel "${JOBS:-$(nproc)}" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
status=0
short=""
if [ -n "${FUZZ_SECONDS:-}" ]; then
  short="$(mktemp -d)"
  trap 'rm -rf "$short"' EXIT
fi
for t in "${TARGETS[@]}"; do
  findings="$FUZZ_DIR/findings/$t"
  if [ -n "$short" ]; then
    # A corpus of its own, so the run's length does not grow with the build folder's.
    work="$short/$t"
    limit=(-max_total_time="$FUZZ_SECONDS")
    echo "== fuzz_$t: $FUZZ_SECONDS s"
  else
    # New inputs go to the build folder's corpus; the committed seeds stay small.
    work="$FUZZ_DIR/corpus/$t"
    limit=(-runs="$RUNS")
    echo "== fuzz_$t: $RUNS inputs"
  fi
  mkdir -p "$work" "$findings"
  if ! "$FUZZ_DIR/fuzz/fuzz_$t" "${limit[@]}" -max_len=8192 -rss_limit_mb=2048 -timeout=20 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "tests/fuzz/corpus/$t"; then
    status=1
  fi
done
exit $status
