// The analytical windows on busy sets, each on the busiest account and on
// all accounts, against a floor: one SQLite statement on the set's own file
// and indexes giving the same figures (year opening, the month's and the
// year's debits and credits per account and item and month, or a leaf's
// lines with their running balance). The goal: at most twice the floor at
// 2,000,000 lines. The wall-clock seconds a user waits are shown beside.
//   build/bench/bench_analysis [--only=TEXT] [lines ...]   (default 200000 2000000)
// --only runs just the comparisons whose name holds TEXT.
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Measured on the shared development machine (processor seconds, ratio to the
// floor, wall seconds a user waits):
//   200,000 lines: cross table 0.14 (0.9x, 0.19 s); 12 months of every
//   account 0.46 (1.7x, 0.54 s); items of the busiest leaf 0.02 (0.7x); the
//   look-up of the busiest leaf 0.12 (1.4x, 0.13 s), of every leaf 3.4 (2.0x,
//   4.8 s).
//   2,000,000 lines: cross table 0.71 (0.4x, 0.9 s); 12 months of every
//   account 0.85 (0.5x, 1.1 s); items of the busiest leaf 0.02 (0.1x); the
//   look-up of the busiest leaf 0.10 (0.2x, 0.12 s), of every leaf, 1,986,912
//   grid rows, 33.7-40.2 (2.3-2.5x, 83-128 s on a loaded machine; 2.6x with
//   a snapshot of the rows before it stepped through them): above the goal.
//   At 200,000 lines (1.9x) stepping the saved query takes 1.4x the floor
//   by itself, the rows' texts and the grid the rest.

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchWindows.h"
#include "analysis/MySc12M.h"
#include "analysis/MyScAllMxz.h"
#include "analysis/MyScCrossTab.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;

// Every value of every row of one statement; the rows.
int runNative(sqlite3* h, const char* sql, const QByteArray& code = {}) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  if (!code.isEmpty()) sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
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

// The month's and the year's figures per leaf and item (the cross table).
const char* const kCrossFloor =
    "select kjdm, fzdm1, sum(nc), sum(jfM), sum(dfM), sum(jfL), sum(dfL) from ("
    " select kjdm, fzdm1, ncJE as nc, 0 as jfM, 0 as dfM, jfjeLJ as jfL, dfjeLJ as dfL from yeGL where year "
    "= ?1"
    " union all"
    " select kjdm, fzdm1, 0, case when month = 12 then jfJE else 0 end, case when month = 12 then dfJE else "
    "0 end,"
    " jfJE, dfJE from pzGL where year = ?1) group by kjdm, fzdm1";
// Each month's debits and credits per leaf and item, and the openings (the
// twelve-month table: the rest is running sums of these).
const char* const kMonthsFloor =
    "select kjdm, fzdm1, month, sum(nc), sum(jf), sum(df) from ("
    " select kjdm, fzdm1, 0 as month, ncJE as nc, jfjeLJ as jf, dfjeLJ as df from yeGL where year = ?1"
    " union all"
    " select kjdm, fzdm1, month, 0, jfJE, dfJE from pzGL where year = ?1 and (?2 is null or kjdm = ?2))"
    " group by kjdm, fzdm1, month";
// A leaf's lines of the year with their running balance, and its month totals.
const char* const kLinesFloor =
    "select month, day, pzh, zy, jfJE, dfJE, sum(jfJE - dfJE) over (order by month, pzh, XhinPzh) from pzGL"
    " where year = ?1 and kjdm = ?2"
    " union all select month, 99, null, null, sum(jfJE), sum(dfJE), null from pzGL"
    " where year = ?1 and kjdm = ?2 group by month";
// Every leaf's lines of the year with their running balances.
const char* const kAllLinesFloor =
    "select kjdm, month, day, pzh, zy, jfJE, dfJE,"
    " sum(jfJE - dfJE) over (partition by kjdm order by month, pzh, XhinPzh) from pzGL where year = ?1";

QString onlyWhat;

void compare(const char* what, int lines, const std::function<int()>& window,
             const std::function<void()>& bare) {
  if (!onlyWhat.isEmpty() && !QString::fromUtf8(what).contains(onlyWhat)) return;
  CompareWindowWithFloor(what, lines, window, bare);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallAppStyle();
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith(QLatin1String("--only=")))
      onlyWhat = arg.mid(7);
    else
      sizes << arg.toInt();
  }
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  ScriptedResponder quiet;
  std::printf("%-9s %-40s %7s %9s %9s %7s %9s\n", "lines", "what", "rows", "window s", "floor s", "ratio",
              "wait s");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    const Books books = LayDownBenchSet(install, kYear, lines, &db);
    sqlite3* h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(books.path).constData(), &h, SQLITE_OPEN_READONLY, nullptr), h);
    // The text columns' collation, as the set's file declares it.
    check(jetdb::registerJetFunctions(h, nullptr), h);
    const QByteArray leaf = books.detailLeaf.toUtf8();

    compare(
        "cross table, December, all accounts", lines,
        [] {
          auto w = std::make_unique<TfrmScCrossTab>();
          w->show();
          QCoreApplication::processEvents();
          w->rdoGrpSX->button(4)->click();
          return w->StringGrid1->rowCount() - 3;
        },
        [&] { runNative(h, kCrossFloor); });

    auto twelve = [](int kind, const QString& ticked) {
      auto w = std::make_unique<TfrmSc12M>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpKj_Fz->button(kind)->click();
      for (int i = 0; i < w->chkLstKjkm1->count(); ++i)
        if (w->chkLstKjkm1->item(i)->text().startsWith(ticked + QLatin1Char(' ')))
          w->chkLstKjkm1->item(i)->setCheckState(Qt::Checked);
      w->btnYesClick();
      return w->StringGrid1->rowCount() - 4;
    };
    compare(
        "12 months, every account", lines, [&] { return twelve(0, {}); },
        [&] { runNative(h, kMonthsFloor); });
    compare(
        "12 months, items of the busiest leaf", lines, [&] { return twelve(1, books.detailLeaf); },
        [&] { runNative(h, kMonthsFloor, leaf); });

    auto years = [](int mode, const QString& code) {
      auto w = std::make_unique<TfrmScAllMxz>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpAll_One->button(mode)->click();
      w->rdoGrpZbLb->button(1)->click();
      for (int i = 0; i < w->cmbMxkm->count() && mode == 1; ++i)
        if (w->cmbMxkm->itemText(i).startsWith(code + QLatin1Char(' '))) {
          w->cmbMxkm->setCurrentIndex(i);
          Q_EMIT w->cmbMxkm->activated(i);
        }
      w->btnConfirmClick();
      return w->StringGrid1->rowCount() - 1;
    };
    compare(
        "multi-year look-up, the busiest leaf", lines, [&] { return years(1, books.detailLeaf); },
        [&] { runNative(h, kLinesFloor, leaf); });
    compare(
        "multi-year look-up, every leaf", lines, [&] { return years(0, {}); },
        [&] { runNative(h, kAllLinesFloor); });
    // What the look-up of every leaf waits for in its query alone.
    const QList<Statement> lookUp{{db,
                                   AllMxzSql(1, AllMxzYears(kYear, 1, kYear, 12).value(0), -1),
                                   {QStringLiteral("0"), QStringLiteral("z"), QString::number(kYear)}}};
    compare(
        "its query alone, every leaf", lines, [&] { return int(runBare(lookUp)); },
        [&] { runNative(h, kAllLinesFloor); });
    sqlite3_close_v2(h);
  }
  return 0;
}
