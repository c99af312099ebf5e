#!/usr/bin/env bash
# Builds the libFuzzer targets in their own folder and runs each for a number
# of inputs: scripts/fuzz.sh [runs per target, default 1000000] [targets…]
# Targets: formula numberformat xlsx xls xls_answer reportformula amounttext importsheet. Findings (crash-*, leak-*, timeout-*)
# land in $FUZZ_DIR/findings/<target>/; the exit status is non-zero on any.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-1000000}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(formula numberformat xlsx xls xls_answer reportformula amounttext importsheet)
FUZZ_DIR="${FUZZ_DIR:-build-fuzz}"

bash scripts/deps.sh
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
command -v clang++ >/dev/null || $SUDO apt-get install -y --no-install-recommends clang
ver="$(clang++ -dumpversion | cut -d. -f1)"
if ! compgen -G "/usr/lib/llvm-$ver/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  $SUDO apt-get install -y --no-install-recommends "libclang-rt-$ver-dev"
fi

CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDGERLY_FUZZ=ON
cmake --build "$FUZZ_DIR" --parallel "${JOBS:-4}" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${TARGETS[@]}"; do
  work="$FUZZ_DIR/corpus/$t"
  findings="$FUZZ_DIR/findings/$t"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$t: $RUNS inputs"
  # New inputs go to the build folder's corpus; the committed seeds stay small.
  if ! "$FUZZ_DIR/fuzz/fuzz_$t" -runs="$RUNS" -max_len=8192 -rss_limit_mb=2048 -timeout=20 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "tests/fuzz/corpus/$t"; then
    status=1
  fi
done
exit $status
