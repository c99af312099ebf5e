// The analytical windows on one account holding 10,000 goods: the generated
// books with 1405's leaves given 10,000 goods items, each with an opening and
// the account's lines spread over them.
// The twelve-month table of December, every level with the items (and the
// items of 1405's leaves alone), against a floor: one SQLite statement on the
// set's own file and indexes giving each account's and item's openings and
// each month's debits and credits, and the chart, then a plain pass working
// out the twelve months of every row the table shows. Before any timing,
// every quantity and amount of every row and of the total row is compared
// with the floor's; a difference names its row and column and ends the run
// with status 1. The window's side is 确定 pressed on the open window.
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared. The goal: at most twice the floor.
// Beside it, the other analytical windows on the same set, each timed once
// unmeasured and then three times: none may hold a user more than 5 s. The
// cross table's balance rows are first compared field by field with the
// set's own query's (JDY_YM_Kmfz6).
//   build/bench/bench_items [lines ...]   (default 200000 2000000)
// LEDGERLY_BENCH_ONLY=text runs only the rows whose name holds it.
// Measured on the shared development machine (processor seconds, ratio to the
// floor; load 1 to 2 on 8 cores) at 2,000,000 lines: all levels with items,
// 51,662 rows 1.06 (1.03x); the items of 1405's leaves, 10,000 rows 1.16
// (1.08x). The other windows 0.15 to 1.36 s of processor time, their waits
// the same (the cross table with goods as rows 1.36 s, a group switched
// 1.02 s, goods as columns 0.88 s, the summary 0.81 s, the T-accounts 1.27 s).

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchWindows.h"
#include "analysis/AnalysisRows.h"
#include "analysis/MySc12M.h"
#include "analysis/MyScAllMxz.h"
#include "analysis/MyScCrossTab.h"
#include "analysis/MyScJxc.h"
#include "analysis/MyScT_show.h"
#include "analysis/MyScTotal.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;
constexpr int kGoods = 10000;
constexpr int kFirstGoods = 100001;
constexpr double kGoal = 2.0;
constexpr double kLongestWait = 5.0;

// 10,000 goods on 1405's leaves: an opening each, and 1405's lines spread
// over them with quantities.
void addGoods(const QString& path) {
  sqlite3* h = OpenFloorConnection(path);
  ExecOrAbort(h, "begin");
  sqlite3_stmt* item = nullptr;
  check(sqlite3_prepare_v2(h, "INSERT INTO fzkmGL (ID, bh, mc, dwmc) VALUES (?, 3, ?, '件')", -1, &item,
                           nullptr),
        h);
  for (int i = 0; i < kGoods; ++i) {
    const QByteArray mc = QStringLiteral("商品%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    sqlite3_bind_int(item, 1, kFirstGoods + i);
    sqlite3_bind_text(item, 2, mc.constData(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(item), h);
    sqlite3_reset(item);
  }
  sqlite3_finalize(item);
  ExecOrAbort(h, "update kjkmGL set sx = 4 where dm like '1405%' and mj <> 0");
  ExecOrAbort(
      h,
      "update pzGL set kjsx = 4, fzdm1 = 100001 + ((pzh * 7 + XhinPzh * 13 + month * 31 + day * 101) % "
      "10000),"
      " jfSL = case when jfJE <> 0 then 1 + pzh % 9 else 0 end,"
      " dfSL = case when dfJE <> 0 then 1 + pzh % 7 else 0 end where kjdm like '1405%'");
  ExecOrAbort(h, "delete from yeGL where kjdm like '1405%'");
  sqlite3_stmt* ye = nullptr;
  check(sqlite3_prepare_v2(h,
                           "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncSL, ncJE, SL, JE) "
                           "VALUES (2024, 1, ?, ?, 4, ?, ?, ?, ?)",
                           -1, &ye, nullptr),
        h);
  for (int i = 0; i < kGoods; ++i) {
    const QByteArray leaf = QStringLiteral("1405%1%2")
                                .arg(1 + i % 3, 3, 10, QLatin1Char('0'))
                                .arg(1 + i / 3 % 3, 3, 10, QLatin1Char('0'))
                                .toUtf8();
    const double quantity = 1 + i % 50, amount = double(i % 997) * 10 + 0.37;
    sqlite3_bind_text(ye, 1, leaf.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ye, 2, kFirstGoods + i);
    sqlite3_bind_double(ye, 3, quantity);
    sqlite3_bind_double(ye, 4, amount);
    sqlite3_bind_double(ye, 5, quantity);
    sqlite3_bind_double(ye, 6, amount);
    check(sqlite3_step(ye), h);
    sqlite3_reset(ye);
  }
  sqlite3_finalize(ye);
  ExecOrAbort(h, "commit");
  sqlite3_close_v2(h);
}

// Each account's and item's openings and month sums, the openings' and the
// lines' apart (the table rounds each to the cent on its own).
const char* const kFloor =
    "select 0, kjdm, fzdm1, month, sum(ncSL), sum(ncJE), sum(jfslLJ), sum(jfjeLJ), sum(dfslLJ), sum(dfjeLJ)"
    " from yeGL where year = ?1 group by kjdm, fzdm1, month"
    " union all select 1, kjdm, fzdm1, month, 0, 0, sum(jfSL), sum(jfJE), sum(dfSL), sum(dfJE)"
    " from pzGL where year = ?1 group by kjdm, fzdm1, month";

// A row's figures: for each month, the quantity and amount of opening,
// debits, credits and closing, in ten-thousandths and cents.
using Figures = std::array<qint64, 12 * 8>;

struct Chart {
  int fx = 0, jc = 1;
  bool leaf = true;
};

// The floor's table: rows by "code|item" (item "0" for an account's row,
// code empty in the items-only table), and the total row.
struct FloorTable {
  QHash<QString, Figures> rows;
  Figures total{};
};

FloorTable runFloor(sqlite3* h, bool itemsOnly, const QSet<QString>& ticked) {
  QHash<QString, Chart> chart;
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, "select dm, fx, jc, mj from kjkmGL", -1, &st, nullptr), h);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Chart c;
    c.fx = sqlite3_column_type(st, 1) == SQLITE_NULL ? -1 : sqlite3_column_int(st, 1);
    c.jc = sqlite3_column_int(st, 2);
    c.leaf = sqlite3_column_int(st, 3) != 0;
    chart.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).trimmed(), c);
  }
  sqlite3_finalize(st);

  // Per account and item: the opening and each month's debits and credits.
  struct Entry {
    qint64 nq = 0, na = 0;
    qint64 moves[13][4] = {};
  };
  QHash<QPair<QString, QString>, Entry> entries;
  check(sqlite3_prepare_v2(h, kFloor, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto text = [st](int c) {
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).trimmed();
    };
    QString item = text(2);
    if (item.isEmpty()) item = QStringLiteral("0");
    Entry& e = entries[qMakePair(text(1), item)];
    const int month = std::clamp(sqlite3_column_int(st, 3), 0, 12);
    e.nq += QuantityUnits(sqlite3_column_double(st, 4));
    e.na += AmountUnits(sqlite3_column_double(st, 5));
    for (int k = 0; k < 4; ++k) {
      const double v = sqlite3_column_double(st, 6 + k);
      e.moves[month][k] += k % 2 == 0 ? QuantityUnits(v) : AmountUnits(v);
    }
  }
  if (rc != SQLITE_DONE) check(rc, h);
  sqlite3_finalize(st);

  FloorTable out;
  QSet<QString> shownItems;
  if (itemsOnly)
    for (auto e = entries.cbegin(); e != entries.cend(); ++e)
      if (ticked.contains(e.key().first) && e.key().second != QLatin1String("0"))
        shownItems.insert(e.key().second);
  auto addTo = [&](const QString& key, const Entry& e, int sign, int side, bool amountsOnly) {
    Figures& f = out.rows[key];
    qint64 cumulative[4] = {};
    for (int m = 0; m <= 12; ++m) {
      for (int k = 0; k < 4; ++k) cumulative[k] += e.moves[m][k];
      if (m == 0) continue;
      const qint64 figures[8] = {e.nq * sign,
                                 e.na * sign,
                                 cumulative[0],
                                 cumulative[1],
                                 cumulative[2],
                                 cumulative[3],
                                 (e.nq + side * (cumulative[0] - cumulative[2])) * sign,
                                 (e.na + side * (cumulative[1] - cumulative[3])) * sign};
      for (int k = 0; k < 8; ++k) f[size_t((m - 1) * 8 + k)] += amountsOnly && k % 2 == 0 ? 0 : figures[k];
    }
  };
  for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
    const QString& code = e.key().first;
    const QString& item = e.key().second;
    const Chart own = chart.value(code);
    const int side = own.fx == 0 ? 1 : -1;
    if (itemsOnly) {
      if (shownItems.contains(item)) addTo(QStringLiteral("|") + item, *e, 1, side, false);
      continue;
    }
    // Every account whose code begins the line's code, on its own side.
    for (int n = 1; n <= code.size(); ++n) {
      const auto a = chart.constFind(code.left(n));
      if (a == chart.cend()) continue;
      const int sign = (a->fx == 0) != (own.fx == 0) ? -1 : 1;
      addTo(code.left(n) + QStringLiteral("|0"), *e, sign, side, true);
      if (a->leaf && item != QLatin1String("0"))
        addTo(code.left(n) + QLatin1Char('|') + item, *e, sign, side, false);
    }
  }
  for (const Figures& f : std::as_const(out.rows))
    for (size_t k = 0; k < f.size(); ++k) out.total[k] += f[k];
  return out;
}

// Every quantity and amount of the window's rows against the floor's; the
// number of differences (each printed).
int compareWithFloor(const StringGrid* g, const FloorTable& floor, bool itemsOnly, const char* what) {
  const int rows = g->rowCount() - 5;
  if (rows != floor.rows.size() || rows == 0) {
    std::fprintf(stderr, "%s: the table shows %d rows, the floor gives %d\n", what, rows,
                 int(floor.rows.size()));
    return 1;
  }
  int wrong = 0;
  auto compareRow = [&](int r, const Figures& want, const QString& name) {
    for (int b = 1; b <= 12 && wrong < 20; ++b)
      for (int k = 0; k < 8 && wrong < 20; ++k) {
        const int col = 12 * b - 8 + 3 * (k / 2) + (k % 2 == 0 ? 0 : 2);
        const QString shown = g->cell(col, r).trimmed();
        const qint64 units = shown.isEmpty() ? 0
                             : k % 2 == 0    ? QuantityUnits(shown.toDouble())
                                             : AmountUnits(shown.toDouble());
        if (units == want[size_t((b - 1) * 8 + k)]) continue;
        std::fprintf(stderr, "%s, row %d (%s), column %d: the table shows \"%s\", the floor gives %lld\n",
                     what, r, qPrintable(name), col, qPrintable(shown), want[size_t((b - 1) * 8 + k)]);
        ++wrong;
      }
  };
  for (int r = 4; r < g->rowCount() - 1; ++r) {
    const QString key =
        (itemsOnly ? QString() : g->cell(TwelveCodeCol, r)) + QLatin1Char('|') + g->cell(TwelveItemIdCol, r);
    const auto want = floor.rows.constFind(key);
    if (want == floor.rows.cend()) {
      std::fprintf(stderr, "%s, row %d: %s is no row of the floor's\n", what, r, qPrintable(key));
      return wrong + 1;
    }
    compareRow(r, *want, key);
  }
  compareRow(g->rowCount() - 1, floor.total, QStringLiteral("合计"));
  return wrong;
}

// The twelve-month table of December on the open window: kind 3 every level,
// or kind 2 with 1405's leaves ticked; its data rows.
int runTwelve(TfrmSc12M* w, bool itemsOnly) {
  w->rdoGrpKj_Fz->button(itemsOnly ? 1 : 2)->click();
  for (int i = 0; i < w->chkLstKjkm1->count(); ++i)
    w->chkLstKjkm1->item(i)->setCheckState(
        itemsOnly && w->chkLstKjkm1->item(i)->text().startsWith(QLatin1String("1405")) ? Qt::Checked
                                                                                       : Qt::Unchecked);
  w->btnYesClick();
  return w->StringGrid1->rowCount() - 5;
}

// The month's balance rows the cross table reads (worked out from one pass
// over the year) against the set's own query's, every field: the number of
// rows that differ (each printed).
int compareBalanceRows(const QString& db) {
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from JDY_YM_Kmfz6"), false, QStringLiteral("0"),
                 QStringLiteral("z"), QString::number(kYear), QStringLiteral("12"), true))
    return 1;
  QList<BalanceRow> want = ReadBalanceRows(*q), got;
  CloseQuery(q, true);
  if (!ReadMonthBalanceRows(db, kYear, 12, &got)) return 1;
  auto text = [](const BalanceRow& r) {
    QStringList f{r.kjdm,   r.fzdm1,  QString::number(r.kjfx),  QString::number(r.kjsx),
                  r.kjkmmc, r.fzkmmc, QString::number(r.fzkmbh)};
    for (Units u : {r.ncSL, r.ncJE, r.SL, r.JE, r.jfslYJ, r.jfjeYJ, r.dfslYJ, r.dfjeYJ, r.jfslLJ, r.jfjeLJ,
                    r.dfslLJ, r.dfjeLJ, r.slYE, r.jeYE})
      f << QString::number(u);
    return f.join(QLatin1Char('|'));
  };
  QStringList a, b;
  for (const BalanceRow& r : want) a << text(r);
  for (const BalanceRow& r : got) b << text(r);
  a.sort();
  b.sort();
  if (a == b) return 0;
  std::fprintf(stderr, "the query gives %lld balance rows, the year's pass %lld\n", qlonglong(a.size()),
               qlonglong(b.size()));
  int wrong = 0;
  for (qsizetype i = 0; i < std::min(a.size(), b.size()) && wrong < 10; ++i)
    if (a[i] != b[i]) {
      std::fprintf(stderr, "query %s\npass  %s\n", qPrintable(a[i]), qPrintable(b[i]));
      ++wrong;
    }
  return std::max(wrong, 1);
}

// Whether LEDGERLY_BENCH_ONLY lets a row run.
bool chosen(const char* what) {
  static const QString only = qEnvironmentVariable("LEDGERLY_BENCH_ONLY");
  return only.isEmpty() || QString::fromUtf8(what).contains(only);
}

// A window's run timed once unmeasured, then three times: the medians of
// processor and wall seconds, against the longest wait allowed.
void timeWindow(const char* what, int lines, const std::function<int()>& run) {
  if (!chosen(what)) return;
  int rows = run();
  std::vector<double> cpu, wall;
  for (int i = 0; i < 3; ++i) {
    const Spent s = spent([&] { rows = run(); });
    cpu.push_back(s.cpu);
    wall.push_back(s.wall);
  }
  const double w = median(wall);
  std::printf("%-9d %-44s %7d %9.3f %9s %7s %9.3f  %s (<= %.0f s)\n", lines, what, rows, median(cpu), "-",
              "-", w, w <= kLongestWait ? "met" : "NOT MET", kLongestWait);
  std::fflush(stdout);
}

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
  std::printf("%-9s %-44s %7s %9s %9s %7s %9s\n", "lines", "what", "rows", "window s", "floor s", "ratio",
              "wait s");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    const Books books = LayDownBenchSet(install, kYear, lines, &db);
    addGoods(books.path);
    sqlite3* h = OpenFloorConnection(books.path);
    QSet<QString> ticked;
    for (const Account& a : books.leaves)
      if (a.dm.startsWith(QLatin1String("1405"))) ticked.insert(a.dm);

    for (bool itemsOnly : {false, true}) {
      const char* what = itemsOnly ? "12 months, items of 1405's leaves" : "12 months, all levels with items";
      if (!chosen(what)) continue;
      auto w = std::make_unique<TfrmSc12M>();
      w->show();
      QCoreApplication::processEvents();
      runTwelve(w.get(), itemsOnly);
      if (const int wrong =
              compareWithFloor(w->StringGrid1, runFloor(h, itemsOnly, ticked), itemsOnly, what)) {
        std::fprintf(stderr, "%d lines, %s: %d figures differ from the floor's\n", lines, what, wrong);
        return 1;
      }
      int rows = 0;
      std::vector<Spent> sw, sb;
      Interleaved([&] { rows = runTwelve(w.get(), itemsOnly); }, [&] { runFloor(h, itemsOnly, ticked); }, &sw,
                  &sb);
      std::vector<double> tw, tb, wall;
      for (const Spent& s : sw) tw.push_back(s.cpu), wall.push_back(s.wall);
      for (const Spent& s : sb) tb.push_back(s.cpu);
      const double ratio = median(tw) / median(tb);
      std::printf("%-9d %-44s %7d %9.3f %9.3f %6.2fx %9.3f  %s (<= %.1fx)\n", lines, what, rows, median(tw),
                  median(tb), ratio, median(wall), ratio <= kGoal ? "met" : "NOT MET", kGoal);
      std::fflush(stdout);
    }

    // The other analytical windows on the same goods, December; the cross
    // table's rows first compared with the set's own query's.
    if (chosen("cross table"))
      if (const int wrong = compareBalanceRows(db)) {
        std::fprintf(stderr, "%d lines: %d balance rows differ from the query's\n", lines, wrong);
        return 1;
      }
    timeWindow("cross table, goods as rows", lines, [] {
      auto w = std::make_unique<TfrmScCrossTab>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpKJ_FZ->button(1)->click();
      w->rdoGrpSX->button(1)->click();
      return w->StringGrid1->rowCount() - 3;
    });
    timeWindow("cross table, goods as rows, a group switched", lines, [] {
      auto w = std::make_unique<TfrmScCrossTab>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpKJ_FZ->button(1)->click();
      w->rdoGrpSX->button(1)->click();
      for (int col = 2; col + 2 < w->StringGrid1->columnCount(); col += 3)
        w->SwitchColumnGroup(col, int(CrossFigure::YearDebit));
      return w->StringGrid1->rowCount() - 3;
    });
    timeWindow("cross table, goods as columns", lines, [] {
      auto w = std::make_unique<TfrmScCrossTab>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpSX->button(1)->click();
      return w->StringGrid1->columnCount() - 2;
    });
    timeWindow("stock table, December, yearly", lines, [] {
      auto w = std::make_unique<TfrmScJxc>();
      w->show();
      QCoreApplication::processEvents();
      for (QListWidget* list : {w->chkLstKm_sp, w->chkLstKm_sr})
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
      w->btnYesClick();
      return w->StringGrid1->rowCount() - StockHeadingRows - 1;
    });
    timeWindow("summary by account and item, the year", lines, [] {
      auto w = std::make_unique<TfrmScTotal>();
      w->show();
      QCoreApplication::processEvents();
      w->edtY1->setText(QString::number(kYear));
      w->edtM1->setText(QStringLiteral("1"));
      w->edtM2->setText(QStringLiteral("12"));
      w->chkItem[5]->click();
      w->chkItem[6]->click();
      w->btnConfirmClick();
      return w->StringGrid1->rowCount() - 2;
    });
    timeWindow("T-accounts, December", lines, [] {
      auto w = std::make_unique<TfrmScT_show>();
      w->show();
      QCoreApplication::processEvents();
      w->btnOKClick();
      return int(w->TAccounts().size());
    });
    timeWindow("look-up, a goods leaf's items listed", lines, [] {
      auto w = std::make_unique<TfrmScAllMxz>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpAll_One->button(1)->click();
      w->rdoGrpZbLb->button(2)->click();
      for (int i = 0; i < w->cmbMxkm->count(); ++i)
        if (w->cmbMxkm->itemText(i).startsWith(QLatin1String("1405001001 "))) {
          w->cmbMxkm->setCurrentIndex(i);
          Q_EMIT w->cmbMxkm->activated(i);
        }
      return w->cmbFzkm->count();
    });
    timeWindow("look-up, a goods leaf's detail ledger", lines, [] {
      auto w = std::make_unique<TfrmScAllMxz>();
      w->show();
      QCoreApplication::processEvents();
      w->rdoGrpAll_One->button(1)->click();
      w->rdoGrpZbLb->button(1)->click();
      for (int i = 0; i < w->cmbMxkm->count(); ++i)
        if (w->cmbMxkm->itemText(i).startsWith(QLatin1String("1405001001 "))) {
          w->cmbMxkm->setCurrentIndex(i);
          Q_EMIT w->cmbMxkm->activated(i);
        }
      w->btnConfirmClick();
      return w->StringGrid1->rowCount() - 1;
    });
    sqlite3_close_v2(h);
  }
  return 0;
}
