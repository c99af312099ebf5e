// The period-end run of one month (December 2024, the month's automatic
// vouchers, renumbering and next year's openings, in one transaction; the
// report workbook is bench_reportfill's) on the generated books of
// BenchBooks.h, against a yardstick of the plain statements that month's
// work needs, run on the set's own file and indexes with SQLite alone: the
// month's automatic lines deleted, its last voucher number read, the year's
// lines summed per account and item in one statement the balance index
// serves (they are December's balances and the year's movements alike), the
// openings and the chart read, the closing balances added up in a plain pass
// and written as next year's openings, in one transaction. Every opening the run writes is
// compared with the yardstick's to the cent (quantities to 0.0001).
//   build/bench/bench_periodend [lines ...]     (default 200000 2000000)
// Times are processor seconds of this process, the median of three
// interleaved runs of each side, with wall seconds beside them.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "periodend/PzQmRun.h"
#include "platform/db/JetFunctions.h"

namespace {

constexpr int kYear = 2024, kMonth = 12;

struct Closing {
  qint64 cents = 0;
  qint64 quantity = 0;  // ten-thousandths
};
using Closings = QHash<QString, Closing>;  // "kjdm|fzdm1"

void exec(sqlite3* h, const char* sql) { check(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), h); }

// The yardstick: what the month's work needs, by hand, in its tightest
// form: one grouped statement over the year's lines that the lines' balance
// index serves (December's balances and the year's movements are the same
// sums), the year's openings and the chart read plainly, the closing
// balances added up in a plain pass and written as next year's openings.
Closings RunFloor(sqlite3* h) {
  exec(h, "BEGIN IMMEDIATE");
  exec(h, "DELETE FROM pzGL WHERE IsAuto<>0 AND [year]=2024 AND [month]=12");
  exec(h, "SELECT max(pzh) FROM pzGL WHERE IsAuto=0 AND [year]=2024 AND [month]=12");
  struct Sums {
    QString kjdm;
    int fz = 0;
    double je = 0, sl = 0;  // debit side minus credit side
  };
  QHash<QString, Sums> sums;
  const auto read = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString kjdm = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      const int fz = sqlite3_column_int(st, 1);
      Sums& x = sums[kjdm + QLatin1Char('|') + QString::number(fz)];
      x.kjdm = kjdm;
      x.fz = fz;
      x.je += sqlite3_column_double(st, 2);
      x.sl += sqlite3_column_double(st, 3);
    }
    sqlite3_finalize(st);
  };
  read(
      "SELECT kjdm, fzdm1, sum(jfJE)-sum(dfJE), sum(jfSL)-sum(dfSL) FROM pzGL WHERE [year]=2024 "
      "GROUP BY kjdm, fzdm1");
  QHash<QString, std::pair<int, int>> chart;  // fx, sx
  {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT dm, fx, sx FROM kjkmGL", -1, &st, nullptr), h);
    while (sqlite3_step(st) == SQLITE_ROW)
      chart.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                   {sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
    sqlite3_finalize(st);
  }
  {
    // The recorded openings on the normal side, turned to the debit side.
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT kjdm, fzdm1, JE, SL FROM yeGL WHERE [year]=2024", -1, &st, nullptr),
          h);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString kjdm = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      const int fz = sqlite3_column_int(st, 1);
      const int sign = chart.value(kjdm).first == 0 ? 1 : -1;
      Sums& x = sums[kjdm + QLatin1Char('|') + QString::number(fz)];
      x.kjdm = kjdm;
      x.fz = fz;
      x.je += sign * sqlite3_column_double(st, 2);
      x.sl += sign * sqlite3_column_double(st, 3);
    }
    sqlite3_finalize(st);
  }
  exec(h, "DELETE FROM yeGL WHERE [year]=2025");
  sqlite3_stmt* put = nullptr;
  check(sqlite3_prepare_v2(h,
                           "INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,JE,ncSL,SL) "
                           "VALUES (2025,1,?,?,?,0,?,?,?,?)",
                           -1, &put, nullptr),
        h);
  Closings closing;
  for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
    const auto [fx, sx] = chart.value(it->kjdm);
    const int sign = fx == 0 ? 1 : -1;
    const double je = std::round(sign * it->je * 100) / 100;
    const double sl = std::round(sign * it->sl * 10000) / 10000;
    if (je == 0 && sl == 0) continue;
    closing[it.key()] = {std::llround(je * 100), std::llround(sl * 10000)};
    const QByteArray dm = it->kjdm.toUtf8();
    sqlite3_bind_text(put, 1, dm.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(put, 2, it->fz);
    sqlite3_bind_int(put, 3, sx);
    sqlite3_bind_double(put, 4, je);
    sqlite3_bind_double(put, 5, je);
    sqlite3_bind_double(put, 6, sl);
    sqlite3_bind_double(put, 7, sl);
    check(sqlite3_step(put), h);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  exec(h, "COMMIT");
  return closing;
}

// Next year's openings as the file holds them.
Closings Openings(sqlite3* h) {
  Closings rows;
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, "SELECT kjdm, fzdm1, ncJE, JE, ncSL, SL FROM yeGL WHERE [year]=2025", -1, &st,
                           nullptr),
        h);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) +
                        QLatin1Char('|') + QString::number(sqlite3_column_int(st, 1));
    if (sqlite3_column_double(st, 2) != sqlite3_column_double(st, 3) ||
        sqlite3_column_double(st, 4) != sqlite3_column_double(st, 5))
      rows[key + QStringLiteral("|year and month openings differ")] = {};
    rows[key] = {std::llround(sqlite3_column_double(st, 3) * 100),
                 std::llround(sqlite3_column_double(st, 5) * 10000)};
  }
  sqlite3_finalize(st);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
  if (sizes.empty()) sizes = {200000, 2000000};

  std::printf(
      "period end of %d-%02d (automatic vouchers, renumbering, next year's openings); "
      "medians of three interleaved runs\n",
      kYear, kMonth);
  std::printf("%-9s %-40s %9s %9s %8s  %s\n", "lines", "side", "cpu s", "wall s", "÷ floor", "figures");
  for (const int lines : sizes) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::fprintf(stderr, "generating %d lines...\n", lines);
    const Books books = generate(dir.path(), lines);
    ReportDir = dir.path() + QLatin1Char('/');
    SysDataDir = dir.path() + QLatin1Char('/');

    PeriodEndContext set;
    set.dbName = books.path;
    set.setId = 1;
    set.setName = QStringLiteral("基准");
    set.beginYear = kYear;
    set.beginMonth = 1;
    PeriodEndOptions options;
    options.renumber = true;
    options.noReports = true;
    QStringList memo;
    PeriodEndSinks sinks;
    sinks.memo = [&memo](const QString& line) { memo << line; };

    sqlite3* h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(books.path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
    check(jetdb::registerJetFunctions(h, nullptr), h);
    Closings floorRows, runRows;
    bool ran = true;
    std::vector<double> floorCpu, floorWall, runCpu, runWall;
    for (int round = 0; round < 3; ++round) {
      const Spent f = spent([&] { floorRows = RunFloor(h); });
      floorCpu.push_back(f.cpu);
      floorWall.push_back(f.wall);
      const Spent r = spent([&] {
        PeriodEndRun run(set, {kYear, kMonth, kYear, kMonth, false}, options, sinks);
        ran = run.Open() && run.ProcessPeriodEndMonth(kYear, kMonth) && ran;
      });
      runCpu.push_back(r.cpu);
      runWall.push_back(r.wall);
      runRows = Openings(h);
    }
    sqlite3_close_v2(h);
    if (!ran) {
      std::fprintf(stderr, "the run failed:\n%s\n", qPrintable(memo.join(QLatin1Char('\n'))));
      return 1;
    }
    int differ = 0;
    for (auto it = floorRows.begin(); it != floorRows.end(); ++it) {
      const Closing got = runRows.value(it.key(), {-1, -1});
      if (got.cents == it->cents && got.quantity == it->quantity) continue;
      ++differ;
      std::fprintf(stderr, "%s: %lld cents %lld, floor %lld cents %lld\n", qPrintable(it.key()),
                   static_cast<long long>(got.cents), static_cast<long long>(got.quantity),
                   static_cast<long long>(it->cents), static_cast<long long>(it->quantity));
    }
    differ += int(runRows.size()) - int(floorRows.size()) > 0 ? int(runRows.size() - floorRows.size()) : 0;

    const double floor = median(floorCpu);
    std::printf("%-9d %-40s %9.3f %9.3f %7.2fx  %d openings\n", lines,
                "floor: the month's statements by hand", floor, median(floorWall), 1.0,
                int(floorRows.size()));
    std::printf("%-9d %-40s %9.3f %9.3f %7.2fx  %s\n", lines, "period end: one month, one transaction",
                median(runCpu), median(runWall), median(runCpu) / floor,
                differ == 0 ? "every opening equal to the floor's" : "DIFFER");
    if (differ) return 1;
  }
  return 0;
}
