// The stock and purchase-sales-stock table on busy sets, every goods account
// and income account ticked, yearly and monthly for December, against a
// floor: one SQLite statement on the set's own file and indexes giving the
// same sums per goods item (opening, received, issued, closing, sales): only
// the goods accounts' lines, through the (year, account) index, summed per
// account and item in index order before the items are summed; then a plain
// pass for the prices, the margin, the total row and the balance marks.
// Before any timing, every figure of every goods row and of the total row
// (quantity, price and amount of each block, the mark) is compared with the
// floor's, quantities and prices to four decimals, amounts to the cent; a
// difference names its row and column and ends the run with status 1.
// The window's side is 确定 pressed on the open window (its reads and the
// table), the work the floor's figures stand for.
// The goal: at most twice the floor. The wall-clock seconds a user waits are
// shown beside.
//   build/bench/bench_stock [lines ...]   (default 200000 2000000)
// The generated books carry no goods items; before measuring, the lines of
// the quantity accounts get goods of their own and the income leaves their
// category, by plain statements on the file. Their goods accounts lie
// scattered over the chart; the table reads them all with one statement.
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Measured on the shared development machine (processor seconds, ratio to the
// floor; three runs at load 11 to 22), 500 goods rows:
//   200,000 lines: yearly 0.036-0.044 s (1.9-2.1x), monthly 0.032-0.037 s
//   (1.5-1.9x).
//   2,000,000 lines: yearly 0.078-0.086 s (1.1-1.2x), monthly 0.085-0.095 s
//   (1.1-1.2x).

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchWindows.h"
#include "analysis/MyScJxc.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;
constexpr int kMonth = 12;
constexpr int kGoods = 500;

// Goods items on the quantity accounts' lines and openings; the income
// leaves in the income category.
void addGoods(const QString& path) {
  sqlite3* h = OpenFloorConnection(path);
  ExecOrAbort(h, "begin");
  sqlite3_stmt* item = nullptr;
  check(sqlite3_prepare_v2(h, "INSERT INTO fzkmGL (ID, bh, mc, dwmc) VALUES (?, 3, ?, '件')", -1, &item,
                           nullptr),
        h);
  for (int i = 0; i < kGoods; ++i) {
    const QByteArray mc = QStringLiteral("商品%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    sqlite3_bind_int(item, 1, 1001 + i);
    sqlite3_bind_text(item, 2, mc.constData(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(item), h);
    sqlite3_reset(item);
  }
  sqlite3_finalize(item);
  ExecOrAbort(h, "update kjkmGL set lb = 3 where dm like '60%'");
  ExecOrAbort(
      h, "update pzGL set fzdm1 = 1001 + ((pzh * 7 + XhinPzh * 13 + month * 31 + day) % 500) where kjsx = 4");
  ExecOrAbort(
      h,
      "update yeGL set fzdm1 = 1001 + (cast(kjdm as integer) % 500) where kjdm in (select dm from kjkmGL "
      "where "
      "sx = 4)");
  ExecOrAbort(h, "commit");
  sqlite3_close_v2(h);
}

// Per goods item: its name and unit, then the opening, received, issued and
// closing stock of the stock accounts and the income accounts' credits, for
// the year up to the month (yearly) or the month alone (monthly: the opening
// is the year's opening and the movements before the month).
const char* const kFloor =
    "select t.fzdm1, b.mc, b.dwmc,"
    " sum(case when k.lb = 0 then t.osl end), sum(case when k.lb = 0 then t.oje end),"
    " sum(case when k.lb = 0 then t.isl end), sum(case when k.lb = 0 then t.ije end),"
    " sum(case when k.lb = 0 then t.dsl end), sum(case when k.lb = 0 then t.dje end),"
    " sum(case when k.lb = 0 then t.csl end), sum(case when k.lb = 0 then t.cje end),"
    " sum(case when k.lb = 3 then t.dsl end), sum(case when k.lb = 3 then t.dje end)"
    " from (select kjdm, fzdm1,"
    " sum(ifnull(ncSL, 0) + case when ?3 and month < ?2 then ifnull(jfslLJ, 0) - ifnull(dfslLJ, 0) else 0 "
    "end) as osl,"
    " sum(ifnull(ncJE, 0) + case when ?3 and month < ?2 then ifnull(jfjeLJ, 0) - ifnull(dfjeLJ, 0) else 0 "
    "end) as oje,"
    " sum(case when not ?3 or month = ?2 then jfslLJ end) as isl,"
    " sum(case when not ?3 or month = ?2 then jfjeLJ end) as ije,"
    " sum(case when not ?3 or month = ?2 then dfslLJ end) as dsl,"
    " sum(case when not ?3 or month = ?2 then dfjeLJ end) as dje,"
    " sum(ifnull(ncSL, 0) + ifnull(jfslLJ, 0) - ifnull(dfslLJ, 0)) as csl,"
    " sum(ifnull(ncJE, 0) + ifnull(jfjeLJ, 0) - ifnull(dfjeLJ, 0)) as cje"
    " from yeGL where year = ?1 and kjdm in (select dm from kjkmGL where sx = 4 and (lb = 0 or lb = 3))"
    " and month <= ?2 group by kjdm, fzdm1"
    " union all select kjdm, fzdm1,"
    " sum(case when ?3 and month < ?2 then ifnull(jfSL, 0) - ifnull(dfSL, 0) else 0 end),"
    " sum(case when ?3 and month < ?2 then ifnull(jfJE, 0) - ifnull(dfJE, 0) else 0 end),"
    " sum(case when not ?3 or month = ?2 then jfSL end), sum(case when not ?3 or month = ?2 then jfJE end),"
    " sum(case when not ?3 or month = ?2 then dfSL end), sum(case when not ?3 or month = ?2 then dfJE end),"
    " sum(ifnull(jfSL, 0) - ifnull(dfSL, 0)), sum(ifnull(jfJE, 0) - ifnull(dfJE, 0))"
    " from pzGL where year = ?1 and kjdm in (select dm from kjkmGL where sx = 4 and (lb = 0 or lb = 3))"
    " and month <= ?2 group by kjdm, fzdm1) as t"
    " join kjkmGL as k on k.dm = t.kjdm join fzkmGL as b on b.id = t.fzdm1"
    " where k.sx = 4 and (k.lb = 0 or k.lb = 3) group by t.fzdm1, b.mc order by b.mc";

// The quantity and amount columns of each block, in the statement's order
// (opening, received, issued, closing, sales).
constexpr int kFloorBlocks[] = {StockOpenCol, StockInCol, StockOutCol, StockCloseCol, StockSaleCol};
// The columns a total row sums; the first column of every block.
constexpr int kSummed[] = {3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20};
constexpr int kBlockFirst[] = {StockOpenCol, StockInCol,     StockOutCol,
                               StockSaleCol, StockMarginCol, StockCloseCol};

bool isAmountColumn(int col) { return col % 3 == 2; }

// One row of the table as whole units: quantities and prices in
// ten-thousandths, amounts in cents, by grid column (3 to 20 used).
struct Figures {
  QString id, name, unit, mark;
  qint64 cell[StockColumns] = {};
};

struct FloorTable {
  QList<Figures> rows;
  Figures total;
};

// a / b rounded half away from zero (b != 0).
qint64 ratioRounded(__int128 a, __int128 b) {
  const bool negative = (a < 0) != (b < 0);
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  const __int128 q = (a + b / 2) / b;
  return qint64(negative ? -q : q);
}

// A price rounded to four decimals; none without an amount or a quantity.
qint64 priceOf(qint64 cents, qint64 quantity) {
  return cents == 0 || quantity == 0 ? 0 : ratioRounded(__int128(cents) * 1000000, quantity);
}

QString markOf(const Figures& f) {
  const qint64 diff =
      f.cell[StockOpenCol + 2] + f.cell[StockInCol + 2] - f.cell[StockOutCol + 2] - f.cell[StockCloseCol + 2];
  return diff >= -10 && diff <= 10 ? QStringLiteral("√") : QStringLiteral("×");
}

// The statement, then a plain pass for the prices, the margin, the total
// row and the balance marks.
FloorTable runFloor(sqlite3* h, bool monthly) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, kFloor, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  sqlite3_bind_int(st, 2, kMonth);
  sqlite3_bind_int(st, 3, monthly ? 1 : 0);
  FloorTable out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Figures f;
    auto text = [st](int c) {
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).trimmed();
    };
    f.id = text(0);
    f.name = text(1);
    f.unit = text(2);
    for (size_t b = 0; b < std::size(kFloorBlocks); ++b) {
      const int first = kFloorBlocks[b];
      f.cell[first] = std::llround(sqlite3_column_double(st, 3 + 2 * int(b)) * 10000.0);
      f.cell[first + 2] = std::llround(sqlite3_column_double(st, 4 + 2 * int(b)) * 100.0);
      f.cell[first + 1] = priceOf(f.cell[first + 2], f.cell[first]);
    }
    // The margin: the quantity sold at the sales price less the issue price.
    const qint64 sold = f.cell[StockSaleCol];
    if (sold != 0) {
      const qint64 diff = f.cell[StockSaleCol + 1] - f.cell[StockOutCol + 1];
      f.cell[StockMarginCol] = sold;
      f.cell[StockMarginCol + 1] = diff;
      f.cell[StockMarginCol + 2] = ratioRounded(__int128(sold) * diff, 1000000);
    }
    f.mark = markOf(f);
    for (int c : kSummed) out.total.cell[c] += f.cell[c];
    out.rows << f;
  }
  if (rc != SQLITE_DONE) check(rc, h);
  sqlite3_finalize(st);
  out.total.name = QStringLiteral("合计");
  for (int first : kBlockFirst)
    out.total.cell[first + 1] =
        out.total.cell[first] == 0 ? 0 : priceOf(out.total.cell[first + 2], out.total.cell[first]);
  out.total.mark = markOf(out.total);
  return out;
}

// A figure as the grid holds it, in units of 10^-decimals: an optional
// sign, digits and at most `decimals` decimals; an empty cell is 0.
bool parseFigure(const QString& text, int decimals, qint64* units) {
  *units = 0;
  if (text.isEmpty()) return true;
  int i = 0;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) ++i;
  qint64 whole = 0, fraction = 0;
  int digits = 0, places = -1;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('.') && places < 0) {
      places = 0;
      continue;
    }
    if (!c.isDigit() || digits > 15) return false;
    ++digits;
    if (places < 0) {
      whole = whole * 10 + c.digitValue();
    } else {
      if (++places > decimals) return false;
      fraction = fraction * 10 + c.digitValue();
    }
  }
  if (digits == 0) return false;
  for (int p = std::max(places, 0); p < decimals; ++p) fraction *= 10;
  qint64 scale = 1;
  for (int p = 0; p < decimals; ++p) scale *= 10;
  *units = (whole * scale + fraction) * (negative ? -1 : 1);
  return true;
}

QString unitsText(qint64 units, int decimals) {
  qint64 scale = 1;
  for (int p = 0; p < decimals; ++p) scale *= 10;
  const qint64 a = units < 0 ? -units : units;
  return QStringLiteral("%1%2.%3")
      .arg(units < 0 ? QStringLiteral("-") : QString())
      .arg(a / scale)
      .arg(a % scale, decimals, 10, QLatin1Char('0'));
}

// Compares one grid row with the floor's row: its identity, every figure
// and the mark. Each difference is printed, naming the row and column.
int compareRow(const StringGrid* g, int r, const Figures& want, const QList<QStringList>& heading,
               const char* what) {
  int wrong = 0;
  const QString rowName = QStringLiteral("row %1 (%2)").arg(r).arg(want.name);
  auto differs = [&](const QString& column, const QString& shown, const QString& floor) {
    std::fprintf(stderr, "%s, %s, column %s: the table shows \"%s\", the floor gives \"%s\"\n", what,
                 qPrintable(rowName), qPrintable(column), qPrintable(shown), qPrintable(floor));
    ++wrong;
  };
  const bool totalRow = want.id.isEmpty();
  if (!totalRow && g->cell(StockItemIdCol, r).trimmed() != want.id)
    differs(QStringLiteral("22 辅助 id"), g->cell(StockItemIdCol, r), want.id);
  if (g->cell(1, r).trimmed() != want.name) differs(QStringLiteral("1 名称"), g->cell(1, r), want.name);
  if (!totalRow && g->cell(2, r).trimmed() != want.unit)
    differs(QStringLiteral("2 单位"), g->cell(2, r), want.unit);
  for (int c = StockOpenCol; c <= StockCloseCol + 2; ++c) {
    const int decimals = isAmountColumn(c) ? 2 : 4;
    const QString shown = g->cell(c, r).trimmed();
    qint64 units = 0;
    const int first = c - (c - StockOpenCol) % 3;
    const QString column = QStringLiteral("%1 %2 %3").arg(c).arg(heading[1][first + 1], heading[2][c]);
    if (!parseFigure(shown, decimals, &units) || units != want.cell[c])
      differs(column, shown, want.cell[c] == 0 ? QString() : unitsText(want.cell[c], decimals));
  }
  if (g->cell(StockMarkCol, r) != want.mark)
    differs(QStringLiteral("21 是否平衡"), g->cell(StockMarkCol, r), want.mark);
  return wrong;
}

// The window's run; its item rows.
int runWindow(TfrmScJxc* w, bool monthly) {
  w->rdoGrpY_M->button(monthly ? 1 : 0)->click();
  for (QListWidget* list : {w->chkLstKm_sp, w->chkLstKm_sr})
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
  w->btnYesClick();
  return w->StringGrid1->rowCount() - StockHeadingRows - 1;
}

// Every figure of every row of the window's table against the floor's;
// the number of differences.
int compareWithFloor(sqlite3* h, bool monthly, const char* what) {
  auto w = std::make_unique<TfrmScJxc>();
  w->show();
  QCoreApplication::processEvents();
  const int rows = runWindow(w.get(), monthly);
  const FloorTable floor = runFloor(h, monthly);
  const StringGrid* g = w->StringGrid1;
  // Without sales the margin would go unchecked.
  if (rows != floor.rows.size() || rows == 0 || floor.total.cell[StockMarginCol + 2] == 0) {
    std::fprintf(stderr, "%s: the table shows %d goods rows, the floor gives %d, margin %lld cents\n", what,
                 rows, int(floor.rows.size()), floor.total.cell[StockMarginCol + 2]);
    return 1;
  }
  const QList<QStringList> heading = StockHeader(monthly);
  int wrong = 0;
  for (int i = 0; i < rows && wrong < 20; ++i)
    wrong += compareRow(g, StockHeadingRows + i, floor.rows[i], heading, what);
  wrong += compareRow(g, g->rowCount() - 1, floor.total, heading, what);
  return wrong;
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
  std::printf("%-9s %-40s %7s %9s %9s %7s %9s\n", "lines", "what", "rows", "window s", "floor s", "ratio",
              "wait s");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    const Books books = LayDownBenchSet(install, kYear, lines, &db);
    addGoods(books.path);
    sqlite3* h = OpenFloorConnection(books.path);

    for (bool monthly : {false, true}) {
      const char* what = monthly ? "stock table, December, monthly" : "stock table, December, yearly";
      if (const int wrong = compareWithFloor(h, monthly, what)) {
        std::fprintf(stderr, "%d lines, %s: %d figures differ from the floor's\n", lines, what, wrong);
        return 1;
      }
      // 确定 pressed again on an open window: the table's own work, as the
      // floor's.
      auto w = std::make_unique<TfrmScJxc>();
      w->show();
      QCoreApplication::processEvents();
      CompareWindowWithFloor(
          what, lines, [&] { return runWindow(w.get(), monthly); }, [&] { runFloor(h, monthly); });
    }
    sqlite3_close_v2(h);
  }
  return 0;
}
