#!/usr/bin/env bash
# Builds and runs a benchmark.
#   scripts/bench.sh [lines ...]        the queries: the engine against the floor (the
#                                       tightest statement on the set's own file and
#                                       indexes, and a plain pass in C over the index),
#                                       against one plain aggregate over plain copies,
#                                       and hledger and ledger on the same postings
#                                       (default 20000 200000 2000000)
#   scripts/bench.sh vouchers [lines]   voucher entry: save, open a month, next
#                                       voucher, against the same statements by hand
#                                       (default 200000)
#   scripts/bench.sh formulas [lines]   the report formulas of a balance sheet and an
#                                       income statement against one statement
#                                       (default 200000 2000000)
#   scripts/bench.sh ledgers [lines]    the ledger windows against the queries they run
#                                       (default 200000 2000000)
#   scripts/bench.sh reportfill [lines] filling the small-enterprise report definition
#                                       against the same kind of statements: the balances'
#                                       and the cash flows', with plain sums; goal 1.5 times
#                                       the yardstick (default 200000)
#   scripts/bench.sh voucherlist [lines] the voucher list's text and amount search against
#                                       the floor: one statement on the set's own file and
#                                       indexes (default 200000 2000000)
#   scripts/bench.sh trialbalance [lines] the trial balance against its queries, and its
#                                       export (default 200000 2000000)
#   scripts/bench.sh periodend [lines]  June's and December's period end of a set with the
#                                       shipped definitions (automatic vouchers, renumbering,
#                                       next year's openings, the report workbook) against the
#                                       month's plain statements and the report fill's
#                                       yardstick; goal twice the floor (default 200000 2000000)
#   scripts/bench.sh datacheck [lines]  the whole data check (all 18 stages, each stage's
#                                       time listed; the first check, with the set's copy and
#                                       its repairs, apart) against one plain read of every
#                                       line (default 200000 2000000)
#   scripts/bench.sh export [lines]     the full export of one set against the same statements
#                                       and as many cells written (default 200000)
#   scripts/bench.sh analysis [lines]   the analytical windows on the busiest account and on
#                                       all accounts against one statement (default 200000 2000000)
#   scripts/bench.sh stock [lines]      the stock and purchase-sales-stock table, yearly and
#                                       monthly, against one statement (default 200000 2000000)
#   scripts/bench.sh summary [lines]    the universal summary by month and account against one
#                                       statement giving the same groups (default 200000 2000000)
#   scripts/bench.sh aging [lines]      the aging analysis of the busiest receivable account by
#                                       band against one statement (default 200000 2000000)
#   scripts/bench.sh items [lines]      the twelve-month table on an account of 10,000 goods
#                                       against one statement, and the other analytical windows'
#                                       waits on it (default 200000 2000000)
# Every floor runs warm on a connection of its own, apart from the plain copies'.
# The two peers are benchmark-only tools: only this script asks deps.sh for them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

target=bench_queries
if [ "${1:-}" = vouchers ] || [ "${1:-}" = formulas ] || [ "${1:-}" = ledgers ] || [ "${1:-}" = reportfill ] ||
  [ "${1:-}" = voucherlist ] || [ "${1:-}" = trialbalance ] || [ "${1:-}" = periodend ] ||
  [ "${1:-}" = datacheck ] || [ "${1:-}" = export ] || [ "${1:-}" = analysis ] ||
  [ "${1:-}" = stock ] || [ "${1:-}" = summary ] || [ "${1:-}" = aging ] || [ "${1:-}" = items ]; then
  target=bench_$1
  shift
else
  bash scripts/deps.sh hledger ledger
fi
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DLEDGERLY_BENCH=ON >/dev/null
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDGERLY_BENCH=ON >/dev/null
fi
cmake --build "$BUILD_DIR" --parallel 4 --target "$target"
if [ "$target" != bench_queries ]; then
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD_DIR/bench/$target" "$@"
  exit
fi
if [ $# -eq 0 ]; then set -- 20000 200000 2000000; fi
"$BUILD_DIR/bench/bench_queries" "$@"
