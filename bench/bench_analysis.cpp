// The analytical windows on busy sets, each on the busiest account and on
// all accounts, against a floor: one SQLite statement on the set's own file
// and indexes giving the same figures (year opening, the month's and the
// year's debits and credits per account and item and month, or the detail
// ledger's rows: openings, voucher entries with their running balance, month
// and year totals). The look-up's figures are compared with its floor's, row
// for row, before it is timed. The goal: at most twice the floor at
// 2,000,000 lines. The wall-clock seconds a user waits are shown beside.
//   build/bench/bench_analysis [--only=TEXT] [lines ...]   (default 200000 2000000)
// --only runs just the comparisons whose name holds TEXT.
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Measured on the shared development machine (processor seconds, ratio to the
// floor, wall seconds a user waits; load 12 to 20 on 8 cores):
//   200,000 lines: cross table 0.14 (0.9x, 0.22 s); 12 months of every
//   account 0.41 (2.5x, 0.76 s); items of the busiest leaf 0.02 (0.7-1.3x);
//   the look-up of the busiest leaf 0.04-0.09 (2.1-3.5x, 0.05-0.15 s, most of
//   it opening the window and its lists), of every leaf 0.50-0.86 (0.5-0.8x,
//   0.5-1.4 s); the ledger query it stepped before, texts alone, 1.5-2.8
//   (1.6-2.2x).
//   2,000,000 lines: cross table 0.72 (0.4x, 0.73 s); 12 months of every
//   account 0.84 (0.5x, 0.89 s); items of the busiest leaf 0.02 (0.1x); the
//   look-up of the busiest leaf 0.07-0.10 (0.2-0.4x, 0.07-0.18 s), of every
//   leaf, 1,986,912 grid rows, 24.1 (1.6x, 25 s; 18.7 s and 1.8x in a
//   quieter run before it held one account's lines at a time); the ledger
//   query stepped year by year before, texts alone without the grid,
//   22.9-31.4 (1.3-2.5x, 23-50 s).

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
#include "BenchFloor.h"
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
// The detail ledger of every leaf (?2 NULL) or of one leaf: each leaf's
// opening, its lines summed per voucher, day, attachments and text with the
// running balance on the leaf's side, the month's totals and the totals from
// the year's start, grouped per attribute as the ledger groups them, in the
// ledger's order. The look-up shows exactly these figures.
const char* const kLedgerFloor =
    "with lines as (select kjdm, kjsx, month, day, pzh, fjs, zy, sum(jfJE) as jf, sum(dfJE) as df from pzGL"
    "  where year = ?1 and (?2 is null or kjdm = ?2) group by kjdm, kjsx, month, day, pzh, fjs, zy),"
    " openings as (select kjdm, kjsx, month, sum(JE) as je, sum(jfjeLJ) as jl, sum(dfjeLJ) as dl from yeGL"
    "  where year = ?1 and (?2 is null or kjdm = ?2) group by kjdm, kjsx, month),"
    " months as (select kjdm, kjsx, month, round(sum(jf), 2) as jf, round(sum(df), 2) as df from lines"
    "  group by kjdm, kjsx, month),"
    " totals as (select kjdm, kjsx, month, sum(jf) as jf, sum(df) as df from ("
    "  select kjdm, kjsx, month, jl as jf, dl as df from openings"
    "  union all select kjdm, kjsx, month, jf, df from months) group by kjdm, kjsx, month),"
    " ledger as (select kjdm, month, iif(month = 1, 0, 1) as flag, 0 as pzh,"
    "  iif(month = 1, '上年结转', '上月结转') as zy, 0 as jf, 0 as df, je as v from openings"
    "  union all select l.kjdm, l.month, 3, l.pzh, l.zy, l.jf, l.df, iif(k.fx = 0, l.jf - l.df, l.df - l.jf)"
    "  from lines as l left join kjkmGL as k on k.dm = l.kjdm)"
    " select kjdm, month, flag, pzh, zy, jf, df,"
    "  sum(v) over (partition by kjdm order by month, pzh, zy groups unbounded preceding) from ledger"
    " union all select kjdm, month, 8, 0, '月    计', jf, df, null from months"
    " union all select kjdm, month, 9, 0, '累    计', sum(jf) over w, sum(df) over w, null from totals"
    "  window w as (partition by kjdm order by month range unbounded preceding)"
    " order by kjdm, month, flag, pzh, zy";

// One ledger row's figures as text: code, month, voucher, text, debit,
// credit and balance in cents (a total row has no balance).
QString figureLine(const QString& code, const QString& month, const QString& pzh, const QString& zy,
                   double debit, double credit, const QString& balance) {
  return QStringList{
      code,   month, pzh, zy, QString::number(AmountUnits(debit)), QString::number(AmountUnits(credit)),
      balance}
      .join(QLatin1Char('|'));
}

// The floor's figures, every row; sorted, so that rows the ledger's order
// leaves equal compare whatever their order.
QStringList floorFigures(sqlite3* h, const QByteArray& code) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, kLedgerFloor, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  if (!code.isEmpty()) sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
  QStringList out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto text = [&](int c) {
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                               sqlite3_column_bytes(st, c));
    };
    const int flag = sqlite3_column_int(st, 2);
    out << figureLine(text(0), text(1), flag == 3 ? text(3) : QString(), text(4),
                      sqlite3_column_double(st, 5), sqlite3_column_double(st, 6),
                      flag < 8 ? QString::number(AmountUnits(sqlite3_column_double(st, 7))) : QString());
  }
  sqlite3_finalize(st);
  out.sort();
  return out;
}

// The same figures read back from the look-up's rows (cell(column, row),
// rows from 1 to rows).
QStringList lookUpFigures(int rows, const std::function<QString(int, int)>& cell) {
  QStringList out;
  for (int r = 1; r <= rows; ++r) {
    const QString balance = cell(12, r);
    out << figureLine(cell(1, r), cell(5, r), cell(7, r), cell(9, r), cell(10, r).toDouble(),
                      cell(11, r).toDouble(),
                      balance.isEmpty() ? QString() : QString::number(AmountUnits(balance.toDouble())));
  }
  out.sort();
  return out;
}

// Stops the run when the window's figures are not the floor's.
void sameFigures(const char* what, const QStringList& window, const QStringList& floor) {
  if (window == floor) return;
  for (qsizetype i = 0; i < std::max(window.size(), floor.size()); ++i)
    if (window.value(i) != floor.value(i)) {
      std::fprintf(stderr,
                   "%s: figures unlike the floor's (%lld and %lld rows), first at %lld:\n  %s\n  %s\n", what,
                   qlonglong(window.size()), qlonglong(floor.size()), qlonglong(i),
                   qPrintable(window.value(i)), qPrintable(floor.value(i)));
      break;
    }
  std::abort();
}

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
    sqlite3* h = OpenFloorConnection(books.path);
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

    // The detail ledger of one leaf or of every leaf, its figures compared
    // with the floor's before it is timed.
    auto years = [](int mode, const QString& code, QStringList* figures = nullptr) {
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
      const StringGrid* g = w->StringGrid1;
      if (figures) *figures = lookUpFigures(g->rowCount() - 1, [g](int c, int r) { return g->cell(c, r); });
      return g->rowCount() - 1;
    };
    auto checked = [&](const char* what, int mode, const QString& code) {
      if (!onlyWhat.isEmpty() && !QString::fromUtf8(what).contains(onlyWhat)) return;
      QStringList figures;
      years(mode, code, &figures);
      sameFigures(what, figures, floorFigures(h, code.toUtf8()));
    };
    checked("multi-year look-up, the busiest leaf", 1, books.detailLeaf);
    compare(
        "multi-year look-up, the busiest leaf", lines, [&] { return years(1, books.detailLeaf); },
        [&] { runNative(h, kLedgerFloor, leaf); });
    checked("multi-year look-up, every leaf", 0, {});
    compare(
        "multi-year look-up, every leaf", lines, [&] { return years(0, {}); },
        [&] { runNative(h, kLedgerFloor); });
    // The road the look-up took before: the saved ledger query stepped into
    // the grid's texts (without the grid).
    auto queried = [&](QList<QStringList>* texts) {
      (void)StreamAllMxzTexts(db, AllMxzSql(1, AllMxzYears(kYear, 1, kYear, 12).value(0), -1),
                              {QStringLiteral("0"), QStringLiteral("z"), QString::number(kYear)}, 1, *texts);
    };
    if (onlyWhat.isEmpty() || QStringLiteral("the ledger query, every leaf").contains(onlyWhat)) {
      QList<QStringList> texts;
      queried(&texts);
      sameFigures("the ledger query",
                  lookUpFigures(int(texts.size()), [&](int c, int r) { return texts[r - 1][c]; }),
                  floorFigures(h, {}));
    }
    compare(
        "the ledger query, every leaf", lines,
        [&] {
          QList<QStringList> texts;
          queried(&texts);
          return int(texts.size());
        },
        [&] { runNative(h, kLedgerFloor); });
    sqlite3_close_v2(h);
  }
  return 0;
}
