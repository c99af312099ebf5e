// The period-end run of one month, June and December 2026, on a set of system
// 51 made as the wizard makes one, with its shipped definitions (automatic
// vouchers, report definition bbdy_zd51.xlsx) and the report fill's
// generated vouchers (BenchReportSet.h): the month's automatic vouchers,
// renumbering, next year's openings after December and the month's report
// workbook (on by default), in one transaction. Against a floor made of the
// month's own statements and the fill's yardstick, run on the set's own file
// and indexes with SQLite alone on a connection of its own: the month's
// automatic lines deleted, its last voucher number read, the year's lines
// summed per account and item in one statement the balance index serves
// (the month's balances and the year's movements alike), the chart and the
// openings read, the income and expense accounts carried to the profit
// account in one statement, and after December the closing balances added up
// in a plain pass and written as next year's openings, all in one
// transaction; then the fill's yardstick for the month (bench_reportfill).
// After the runs the workbook the period end wrote is compared with the
// yardstick on the books as the run left them (every balance-sheet and
// cash-flow figure to the cent, the cash-flow statement ending on the money
// balance), and
// December's openings with the closing balances of the year's lines.
//   build/bench/bench_periodend [lines ...]     (default 200000 2000000)
// Times are processor seconds of this process, the median of three
// interleaved runs of each side, with wall seconds beside them; the run's
// line says whether it meets its goal (twice the floor), whether any ▲
// fired in the last run (the generated set balances, so none should) and
// the process's peak memory.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchReportSet.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "periodend/PzQmRun.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetFunctions.h"
#include "reports/ReportWorkbook.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

constexpr int kYear = 2026;
// The run's processor time at most this many times the floor's.
constexpr double kGoal = 2.0;

struct Closing {
  qint64 cents = 0;
  qint64 quantity = 0;  // ten-thousandths
};
using Closings = QHash<QString, Closing>;  // "kjdm|fzdm1"

void exec(sqlite3* h, const QByteArray& sql) {
  check(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), h);
}

// The text with %1 the year, %2 the month and %3 the next year.
QByteArray sql(const char* text, int month) {
  return QString::fromUtf8(text)
      .replace(QLatin1String("%1"), QString::number(kYear))
      .replace(QLatin1String("%2"), QString::number(month))
      .replace(QLatin1String("%3"), QString::number(kYear + 1))
      .toUtf8();
}

// The closing balance of each account and item at the year's end: the
// year's lines and the recorded openings, on the account's normal side.
Closings ClosingsOf(sqlite3* h) {
  struct Sums {
    QString kjdm;
    int fz = 0;
    double je = 0, sl = 0;  // debit side minus credit side
  };
  QHash<QString, Sums> sums;
  QHash<QString, std::pair<int, int>> chart;  // fx, sx
  auto read = [&](const QByteArray& text, auto row) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr), h);
    while (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  };
  auto code = [](sqlite3_stmt* st, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
  };
  read("SELECT dm, fx, sx FROM kjkmGL", [&](sqlite3_stmt* st) {
    chart.insert(code(st, 0), {sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
  });
  read(sql("SELECT kjdm, fzdm1, sum(jfJE)-sum(dfJE), sum(jfSL)-sum(dfSL) FROM pzGL WHERE [year]=%1 "
           "GROUP BY kjdm, fzdm1",
           12),
       [&](sqlite3_stmt* st) {
         Sums& x = sums[code(st, 0) + QLatin1Char('|') + QString::number(sqlite3_column_int(st, 1))];
         x.kjdm = code(st, 0);
         x.fz = sqlite3_column_int(st, 1);
         x.je += sqlite3_column_double(st, 2);
         x.sl += sqlite3_column_double(st, 3);
       });
  // The recorded openings on the normal side, turned to the debit side.
  read(sql("SELECT kjdm, fzdm1, JE, SL FROM yeGL WHERE [year]=%1", 12), [&](sqlite3_stmt* st) {
    const int sign = chart.value(code(st, 0)).first == 0 ? 1 : -1;
    Sums& x = sums[code(st, 0) + QLatin1Char('|') + QString::number(sqlite3_column_int(st, 1))];
    x.kjdm = code(st, 0);
    x.fz = sqlite3_column_int(st, 1);
    x.je += sign * sqlite3_column_double(st, 2);
    x.sl += sign * sqlite3_column_double(st, 3);
  });
  Closings closing;
  for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
    const int sign = chart.value(it->kjdm).first == 0 ? 1 : -1;
    const double je = std::round(sign * it->je * 100) / 100;
    const double sl = std::round(sign * it->sl * 10000) / 10000;
    if (je == 0 && sl == 0) continue;
    closing[it.key()] = {std::llround(je * 100), std::llround(sl * 10000)};
  }
  return closing;
}

// The month's own statements in their tightest form, in one transaction.
void MonthStatements(sqlite3* h, int month) {
  exec(h, "BEGIN IMMEDIATE");
  exec(h, sql("DELETE FROM pzGL WHERE IsAuto<>0 AND [year]=%1 AND [month]=%2", month));
  exec(h, sql("SELECT max(pzh) FROM pzGL WHERE [year]=%1 AND [month]=%2", month));
  // The carry-forward of the income and expense accounts: their balances to
  // the month, moved to the profit account; only their lines are read (the
  // index on the code finds them), not every line of the year.
  exec(h, sql("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto) "
              "SELECT %1, %2, 28, 9999, 1, '结转', kjdm, sum(dfJE), sum(jfJE), -1 FROM pzGL WHERE "
              "[year]=%1 AND [month]<=%2 AND kjdm IN (SELECT dm FROM kjkmGL WHERE lb IN (3,5)) GROUP BY kjdm",
              month));
  if (month == 12) {
    const Closings closing = ClosingsOf(h);
    exec(h, sql("DELETE FROM yeGL WHERE [year]=%3", month));
    sqlite3_stmt* put = nullptr;
    check(sqlite3_prepare_v2(h,
                             sql("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,JE,ncSL,SL) "
                                 "VALUES (%3,1,?,?,0,0,?,?,?,?)",
                                 month)
                                 .constData(),
                             -1, &put, nullptr),
          h);
    for (auto it = closing.cbegin(); it != closing.cend(); ++it) {
      const QStringList key = it.key().split(QLatin1Char('|'));
      const QByteArray dm = key[0].toUtf8();
      sqlite3_bind_text(put, 1, dm.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(put, 2, key[1].toInt());
      sqlite3_bind_double(put, 3, double(it->cents) / 100);
      sqlite3_bind_double(put, 4, double(it->cents) / 100);
      sqlite3_bind_double(put, 5, double(it->quantity) / 10000);
      sqlite3_bind_double(put, 6, double(it->quantity) / 10000);
      check(sqlite3_step(put), h);
      sqlite3_reset(put);
    }
    sqlite3_finalize(put);
  }
  exec(h, "COMMIT");
}

// Next year's openings as the file holds them.
Closings Openings(sqlite3* h) {
  Closings rows;
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql("SELECT kjdm, fzdm1, ncJE, JE, ncSL, SL FROM yeGL WHERE [year]=%3", 12), -1,
                           &st, nullptr),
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

PeriodEndContext SetOf(const QString& db) {
  DbQuery q;
  PeriodEndContext pe;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select * from ztGL where dbname=") + SqlQuoted(db)))
    return pe;
  pe = PeriodEndSetFromRow(*q, nullptr, nullptr);
  CloseQuery(q, true);
  return pe;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScriptedResponder responder;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
  if (sizes.empty()) sizes = {200000, 2000000};
  TemplateSource source;
  if (!ReadTemplateSource(source)) return 1;

  std::printf(
      "period end of %d-06 and %d-12 (shipped automatic vouchers, renumbering, next year's openings after "
      "December, the report workbook); medians of three interleaved runs\n",
      kYear, kYear);
  std::printf("%-9s %-5s %-44s %9s %9s %8s  %s\n", "lines", "month", "side", "cpu s", "wall s", "÷ floor",
              "figures");
  for (const int lines : sizes) {
    InstallFixture install;
    if (!install.isValid()) return 1;
    StartOnInstallation(install);
    const QString reports = install.path(QStringLiteral("报表"));
    if (!QDir().mkpath(reports)) return 1;
    ReportDir = reports + QLatin1Char('/');
    NewAccountSet input = SeedSetInput(QStringLiteral("基准"));
    input.templateFile = QStringLiteral("bbdy_zd51.xlsx");
    const CreateResult created = CreateAccountSet(input);
    if (created.outcome != CreateOutcome::Created) return 1;
    const QString path = SysDataDir + created.dbname;
    std::fprintf(stderr, "generating %d lines...\n", lines);
    Generate(path, lines);
    const PeriodEndContext set = SetOf(created.dbname);
    PeriodEndOptions options;
    options.renumber = true;
    QStringList memo;
    PeriodEndSinks sinks;
    sinks.memo = [&memo](const QString& line) { memo << line; };

    sqlite3* h = OpenFloorConnection(path);
    for (const int month : {6, 12}) {
      bool ran = true;
      std::vector<double> floorCpu, floorWall, runCpu, runWall;
      // The floor warm before its first measured round, as the run's pooled
      // connection is after its first.
      MonthStatements(h, month);
      FloorStatements(source, RunFloor(h, kYear, month), RunCashFloor(h, kYear, month));
      for (int round = 0; round < 3; ++round) {
        const Spent f = spent([&] {
          MonthStatements(h, month);
          FloorStatements(source, RunFloor(h, kYear, month), RunCashFloor(h, kYear, month));
        });
        floorCpu.push_back(f.cpu);
        floorWall.push_back(f.wall);
        memo.clear();
        const Spent r = spent([&] {
          PeriodEndRun run(set, {kYear, month, kYear, month, false}, options, sinks);
          ran = run.Open() && run.ProcessPeriodEndMonth(kYear, month) && ran;
        });
        runCpu.push_back(r.cpu);
        runWall.push_back(r.wall);
      }
      if (!ran) {
        std::fprintf(stderr, "the run failed:\n%s\n", qPrintable(memo.join(QLatin1Char('\n'))));
        return 1;
      }
      // A generated set is sound: any ▲ of the last run (a statement that
      // does not balance, a closing account left) is a fault of the set or
      // of the run, and is shown.
      int marks = 0;
      for (const QString& line : std::as_const(memo))
        if (line.contains(QChar(0x25B2))) ++marks;
      if (marks > 0) std::fprintf(stderr, "%s\n", qPrintable(memo.join(QLatin1Char('\n'))));
      const QString told = marks == 0 ? QStringLiteral("no ▲") : QStringLiteral("%1 ▲ FIRED").arg(marks);
      // The workbook against the yardstick on the books as the run left them.
      int figures = 0;
      QString cash;
      const bool same =
          SameFigures(ReportDir + MonthReportFileName(set.setId, kYear, month), source,
                      RunFloor(h, kYear, month), RunCashFloor(h, kYear, month), false, &figures, &cash);
      QString openings;
      if (month == 12) {
        const Closings want = ClosingsOf(h), got = Openings(h);
        int differ = 0;
        for (auto it = want.begin(); it != want.end(); ++it) {
          const Closing g = got.value(it.key(), {-1, -1});
          if (g.cents == it->cents && g.quantity == it->quantity) continue;
          if (++differ <= 10)
            std::fprintf(stderr, "%s: %lld cents, the lines give %lld\n", qPrintable(it.key()),
                         static_cast<long long>(g.cents), static_cast<long long>(it->cents));
        }
        for (auto it = got.begin(); it != got.end(); ++it)
          if (!want.contains(it.key())) ++differ;
        openings = differ == 0 ? QStringLiteral("; %1 openings equal to the year's closings").arg(want.size())
                               : QStringLiteral("; openings DIFFER");
      }
      const double floor = median(floorCpu);
      std::printf("%-9d %-5d %-44s %9.3f %9.3f %7.2fx  %d figures\n", lines, month,
                  "floor: the month's statements, fill yardstick", floor, median(floorWall), 1.0, figures);
      const double ratio = median(runCpu) / floor;
      std::printf("%-9d %-5d %-44s %9.3f %9.3f %7.2fx  goal %.1fx %s; %s; cash flow %s%s; %s; peak %.0f MB\n",
                  lines, month, "period end: one month with its workbook", median(runCpu), median(runWall),
                  ratio, kGoal, goalMet(ratio, kGoal),
                  same ? "balance sheet and cash flows equal to the floor's" : "DIFFER", qPrintable(cash),
                  qPrintable(openings), qPrintable(told), peakMegabytes());
      std::fflush(stdout);
    }
    sqlite3_close_v2(h);
  }
  return 0;
}
