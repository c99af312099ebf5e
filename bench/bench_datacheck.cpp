// The whole data check of one set (every stage, renumbering ticked, one
// user-defined rule that no line breaks, so its walk covers every line) on
// the generated books of BenchBooks.h, for the year 2024, months 1 to 12,
// against a yardstick run on the same file: one plain statement reading
// every checked line once (the columns the stages look at) and adding its
// amounts up, which is the least a check of every line must do. The ratio
// of the two at each size tells whether the check grows faster than the
// lines; the processor seconds of each of the 18 stages in the median run
// follow, per size, so that a stage that grows faster shows.
//   build/bench/bench_datacheck [lines ...]     (default 200000 2000000)
// A first check, listed apart, repairs what the generated set lacks after
// copying it; the rounds check the repaired set. LEDGERLY_BENCH_MEMO=1 lists
// the memo; LEDGERLY_BENCH_PLANS=1 lists, per stage, the statements that took
// at least 2% of the stage's time in SQLite in the first round (SQLite's own
// times, wall-clock), each with SQLite's query plan on the set's file.
// Times are processor seconds of this process, the median of three
// interleaved runs of each side, with wall seconds beside them.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "periodend/DataCheckRunSet.h"
#include "platform/db/JetFunctions.h"

namespace {

constexpr int kYear = 2024;

// Reads every line of the year once, as a check of each must at least.
double Floor(sqlite3* h, qint64* rows) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h,
                           "SELECT id, [month], pzh, zy, kjdm, fzdm1, jfJE, dfJE, IsAuto FROM pzGL "
                           "WHERE [year]=2024 AND [month]>=1 AND [month]<=12 ORDER BY [month], pzh",
                           -1, &st, nullptr),
        h);
  double sum = 0;
  *rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++*rows;
    // Touch the texts as a check reading them would.
    sum += double(sqlite3_column_bytes(st, 3) + sqlite3_column_bytes(st, 4));
    sum += sqlite3_column_double(st, 6) - sqlite3_column_double(st, 7);
  }
  sqlite3_finalize(st);
  return sum;
}

// The statements each stage ran, by their text, with SQLite's own times.
struct StatementUse {
  qint64 nanoseconds = 0;
  int runs = 0;
};
QString g_stage;
bool g_tracing = false;
std::map<QString, QHash<QString, StatementUse>> g_statements;

int Profiled(unsigned, void*, void* statement, void* nanoseconds) {
  if (!g_tracing) return 0;
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  StatementUse& u = g_statements[g_stage][QString::fromUtf8(sql ? sql : "")];
  u.nanoseconds += *static_cast<qint64*>(nanoseconds);
  ++u.runs;
  return 0;
}

int TraceConnection(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, Profiled, nullptr);
  return SQLITE_OK;
}

// SQLite's plan of a statement on the set's file, one step a line.
QString PlanOf(sqlite3* h, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr) !=
      SQLITE_OK)
    return QStringLiteral("      (no plan here: %1)").arg(QString::fromUtf8(sqlite3_errmsg(h)));
  QStringList lines;
  while (sqlite3_step(st) == SQLITE_ROW)
    lines << QStringLiteral("      ") +
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  return lines.join(QLatin1Char('\n'));
}

void ListPlans(sqlite3* h) {
  for (const auto& [stage, statements] : g_statements) {
    qint64 total = 0;
    for (const StatementUse& u : statements) total += u.nanoseconds;
    std::fprintf(stderr, "%s: %.3f s in SQLite\n", qPrintable(stage), double(total) / 1e9);
    QList<QPair<qint64, QString>> order;
    for (auto it = statements.begin(); it != statements.end(); ++it)
      order.append({it->nanoseconds, it.key()});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [ns, sql] : order) {
      if (ns * 50 < total) break;
      std::fprintf(stderr, "  %.3f s, %d runs: %s\n%s\n", double(ns) / 1e9, statements[sql].runs,
                   qPrintable(sql.left(600)), qPrintable(PlanOf(h, sql)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool plans = qEnvironmentVariableIsSet("LEDGERLY_BENCH_PLANS");
  if (plans) sqlite3_auto_extension(reinterpret_cast<void (*)()>(TraceConnection));
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
  if (sizes.empty()) sizes = {200000, 2000000};

  std::printf("data check of %d, months 1-12, all stages; medians of three interleaved runs\n", kYear);
  std::printf("%-9s %-36s %9s %9s %8s %11s  %s\n", "lines", "side", "cpu s", "wall s", "÷ floor", "µs / line",
              "memo");
  for (const int lines : sizes) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::fprintf(stderr, "generating %d lines...\n", lines);
    const Books books = generate(dir.path(), lines);
    SysDataDir = dir.path() + QLatin1Char('/');
    ReportDir = dir.path() + QLatin1Char('/');

    sqlite3* h = OpenFloorConnection(books.path);
    check(sqlite3_exec(
              h,
              "INSERT INTO pzCheckGL (xh, kjdm, op_limitMode, op_memo) VALUES (1, '1122', 3, '贷方不许为负')",
              nullptr, nullptr, nullptr),
          h);

    QStringList memo;
    // Processor seconds of each stage, by its label, of each run.
    QList<QPair<QString, double>> stages;
    std::vector<QList<QPair<QString, double>>> runStages;
    qint64 floorRows = 0;
    std::vector<double> floorCpu, floorWall, runCpu, runWall;
    // The first check repairs what the generated set lacks (search codes of
    // the chart and the items) after copying the set; it is listed apart, and
    // the rounds check the repaired set.
    Spent first;
    for (int round = -1; round < 3; ++round) {
      if (round >= 0) {
        const Spent f = spent([&] { Floor(h, &floorRows); });
        floorCpu.push_back(f.cpu);
        floorWall.push_back(f.wall);
      }
      const Spent r = spent([&] {
        memo.clear();
        DataCheckRun run;
        run.set.id = 1;
        run.set.dbName = books.path;
        run.set.kjgs = QStringLiteral("433");
        run.set.mc = QStringLiteral("基准");
        run.set.beginYear = kYear;
        run.set.beginMonth = 1;
        run.set.jzYear = kYear;
        run.set.jzMonth = 12;
        run.Y = kYear;
        run.M1 = 1;
        run.M2 = 12;
        run.sortPzh = true;
        run.memo = [&memo](const QString& line) { memo << line; };
        stages.clear();
        g_tracing = plans && round == 0;
        run.stageLabel = [&stages](const QString& label) {
          g_stage = QStringLiteral("%1 %2").arg(stages.size() + 1, 2).arg(label);
          const double now = processorSeconds();
          if (!stages.isEmpty()) stages.last().second = now - stages.last().second;
          stages.append({label, now});
        };
        RunDataCheckSet(run);
        g_tracing = false;
        if (!stages.isEmpty()) stages.last().second = processorSeconds() - stages.last().second;
      });
      if (round < 0) {
        first = r;
        continue;
      }
      runStages.push_back(stages);
      runCpu.push_back(r.cpu);
      runWall.push_back(r.wall);
    }
    if (plans) ListPlans(h);
    g_statements.clear();
    sqlite3_close_v2(h);
    if (floorRows < lines) {
      std::fprintf(stderr, "the floor read %lld lines of %d\n", static_cast<long long>(floorRows), lines);
      return 1;
    }
    const double floor = median(floorCpu), run = median(runCpu);
    std::printf("%-9d %-36s %9.3f %9.3f %7.2fx %11.3f  %s\n", lines, "floor: every line read once", floor,
                median(floorWall), 1.0, floor * 1e6 / lines, "-");
    std::printf("%-9d %-36s %9.3f %9.3f %8s %11s  %s\n", lines, "first check: copy and repairs", first.cpu,
                first.wall, "", "", "-");
    std::printf("%-9d %-36s %9.3f %9.3f %7.2fx %11.3f  %d lines\n", lines, "data check: one set, 18 stages",
                run, median(runWall), run / floor, run * 1e6 / lines, int(memo.size()));
    // The stages of the median run.
    const size_t middle = size_t(std::find(runCpu.begin(), runCpu.end(), run) - runCpu.begin());
    int ran = 0;
    for (const auto& [label, cpu] : runStages[middle < runStages.size() ? middle : 0]) {
      if (label == QStringLiteral("　完成")) continue;
      ++ran;
      std::printf("%-9d   %-34s %9.3f %9s %8s %11.3f\n", lines, qPrintable(label), cpu, "", "",
                  cpu * 1e6 / lines);
    }
    std::fflush(stdout);
    if (ran != 18) {
      std::fprintf(stderr, "%d stages ran, not 18\n", ran);
      return 1;
    }
    if (qEnvironmentVariableIsSet("LEDGERLY_BENCH_MEMO"))
      std::fprintf(stderr, "%s\n", qPrintable(memo.join(QLatin1Char('\n'))));
  }
  return 0;
}
