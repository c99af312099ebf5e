// The universal summary by two items (month, then account) over a year of
// voucher lines, against a floor: one SQLite statement on the set's own file
// and indexes giving the same groups and figures (line count, debit and
// credit quantities and amounts). The goal: at most 1.5 times the floor at
// 2,000,000 lines. The wall-clock seconds a user waits are shown beside.
//   build/bench/bench_summary [lines ...]   (default 200000 2000000)
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Measured on the shared development machine (processor seconds, ratio to the
// floor, wall seconds a user waits), 2,000,000 lines, 4,320 and 480 groups:
//   month, leaf account: window 6.3 (1.7x, 6.6 s), its statement alone 3.7
//   (1.2x); month, level-1 account: window 4.4 (5.1x, 4.5 s), its statement
//   alone 2.4 (4.1x). Above the goal: the statement names every line through
//   the set's saved queries (A3's full account names, A3_1j's prefix join to
//   the level-1 accounts) before grouping, where the floor groups the codes
//   first; the window's run costs about 2 s more than its statement alone at
//   this size and little at 200,000 lines.
//   200,000 lines: month, leaf account 0.43 (1.5x); level-1 0.26.

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchWindows.h"
#include "analysis/MyScTotal.h"
#include "analysis/SummaryRows.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;

int runNative(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  const int n = sqlite3_column_count(st);
  int rows = 0;
  qint64 values = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < n; ++c) values += sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : 1;
  }
  sqlite3_finalize(st);
  return values >= 0 ? rows : 0;
}

// Month, then leaf account with its name.
const char* const kLeafFloor =
    "select p.month, p.kjdm, k.mc, count(*), sum(p.jfSL), sum(p.jfJE), sum(p.dfSL), sum(p.dfJE)"
    " from pzGL p left join kjkmGL k on k.dm = p.kjdm where p.year = ?1"
    " group by p.month, p.kjdm, k.mc order by p.month, k.mc";
// Month, then the level-1 account a line's code begins with: the lines
// grouped by leaf first, then rolled up.
const char* const kTopFloor =
    "select p.month, b.dm, b.mc, sum(p.n), sum(p.jsl), sum(p.jje), sum(p.dsl), sum(p.dje) from ("
    " select month, kjdm, count(*) as n, sum(jfSL) as jsl, sum(jfJE) as jje, sum(dfSL) as dsl,"
    " sum(dfJE) as dje from pzGL where year = ?1 group by month, kjdm) p"
    " join kjkmGL b on b.jc = 1 and substr(p.kjdm, 1, length(b.dm)) = b.dm"
    " group by p.month, b.dm, b.mc order by p.month, b.mc";

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallAppStyle();
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  ScriptedResponder quiet;
  std::printf("%-9s %-40s %7s %9s %9s %7s %9s\n", "lines", "what", "rows", "window s", "floor s", "ratio",
              "wait s");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    LayDownBenchSet(install, kYear, lines, &db);
    sqlite3* h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(DbFilePath(db)).constData(), &h, SQLITE_OPEN_READONLY, nullptr),
          h);
    check(jetdb::registerJetFunctions(h, nullptr), h);

    // The window as a user runs it: the year, the months, two ticks, 确定.
    auto window = [](bool level1) {
      auto w = std::make_unique<TfrmScTotal>();
      w->show();
      QCoreApplication::processEvents();
      w->edtY1->setText(QString::number(kYear));
      w->edtM1->setText(QStringLiteral("1"));
      w->edtM2->setText(QStringLiteral("12"));
      w->chkItem[1]->click();
      w->chkItem[5]->click();
      if (w->chkItem5_1j->isChecked() != level1) w->chkItem5_1j->click();
      w->btnConfirmClick();
      return w->StringGrid1->rowCount() - 2;
    };
    CompareWindowWithFloor(
        "month, leaf account", lines, [&] { return window(false); }, [&] { runNative(h, kLeafFloor); });
    CompareWindowWithFloor(
        "month, level-1 account", lines, [&] { return window(true); }, [&] { runNative(h, kTopFloor); });

    // The statement alone, through the data layer.
    auto statement = [&](bool level1) {
      SummaryChoice c;
      c.items = {1, 5};
      c.level1 = level1;
      c.year = QString::number(kYear);
      c.firstMonth = QStringLiteral("1");
      c.lastMonth = QStringLiteral("12");
      ScTotalStatement st;
      QString message;
      SummaryResult r;
      if (!BuildSummaryStatement(c, 1, &st, &message) || !OpenSummary(db, st, &r)) std::abort();
      return int(r.rows.size());
    };
    CompareWindowWithFloor(
        "its statement alone, leaf account", lines, [&] { return statement(false); },
        [&] { runNative(h, kLeafFloor); });
    CompareWindowWithFloor(
        "its statement alone, level-1 account", lines, [&] { return statement(true); },
        [&] { runNative(h, kTopFloor); });
    sqlite3_close_v2(h);
  }
  return 0;
}
