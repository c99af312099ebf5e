// The stock and purchase-sales-stock table on busy sets, every goods account
// and income account ticked, yearly and monthly for December, against a
// floor: one SQLite statement on the set's own file and indexes giving the
// same figures per goods item (opening, received, issued, closing, sales).
// The goal: at most twice the floor. The wall-clock seconds a user waits are
// shown beside, and the table's total closing stock is checked against the
// floor's.
//   build/bench/bench_stock [lines ...]   (default 200000 2000000)
// The generated books carry no goods items; before measuring, the lines of
// the quantity accounts get goods of their own and the income leaves their
// category, by plain statements on the file.
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Measured on the shared development machine (processor seconds, ratio to the
// floor, wall seconds a user waits), 500 goods rows:
//   200,000 lines: yearly 0.25 (1.05x, 0.26 s); monthly 0.46 (1.89x, 0.51 s),
//   which reads its month and the month before.
//   2,000,000 lines: yearly 0.77 (0.52x, 0.81 s); monthly 1.47 (1.02x, 1.57 s).

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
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

void exec(sqlite3* h, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    std::abort();
  }
}

// Goods items on the quantity accounts' lines and openings; the income
// leaves in the income category.
void addGoods(const QString& path) {
  sqlite3* h = nullptr;
  check(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
  check(jetdb::registerJetFunctions(h, nullptr), h);
  exec(h, "begin");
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
  exec(h, "update kjkmGL set lb = 3 where dm like '60%'");
  exec(h,
       "update pzGL set fzdm1 = 1001 + ((pzh * 7 + XhinPzh * 13 + month * 31 + day) % 500) where kjsx = 4");
  exec(h,
       "update yeGL set fzdm1 = 1001 + (cast(kjdm as integer) % 500) where kjdm in (select dm from kjkmGL "
       "where "
       "sx = 4)");
  exec(h, "commit");
  sqlite3_close_v2(h);
}

// Per goods item: opening, received, issued and closing of the stock
// accounts and the income accounts' credits, for the year up to the month
// (yearly) or the month alone (monthly: the opening is the year's opening
// and the movements before the month).
const char* const kFloor =
    "select b.mc, t.fzdm1,"
    " sum(case when k.lb = 0 then t.ncsl + case when ?3 and t.month < ?2 then t.jfsl - t.dfsl else 0 end "
    "end),"
    " sum(case when k.lb = 0 then t.ncje + case when ?3 and t.month < ?2 then t.jfje - t.dfje else 0 end "
    "end),"
    " sum(case when k.lb = 0 and (not ?3 or t.month = ?2) then t.jfsl end),"
    " sum(case when k.lb = 0 and (not ?3 or t.month = ?2) then t.jfje end),"
    " sum(case when k.lb = 0 and (not ?3 or t.month = ?2) then t.dfsl end),"
    " sum(case when k.lb = 0 and (not ?3 or t.month = ?2) then t.dfje end),"
    " sum(case when k.lb = 0 then t.ncsl + t.jfsl - t.dfsl end),"
    " round(sum(case when k.lb = 0 then t.ncje + t.jfje - t.dfje end), 2),"
    " sum(case when k.lb = 3 and (not ?3 or t.month = ?2) then t.dfsl end),"
    " sum(case when k.lb = 3 and (not ?3 or t.month = ?2) then t.dfje end)"
    " from (select kjdm, fzdm1, month, ifnull(ncSL, 0) as ncsl, ifnull(ncJE, 0) as ncje, ifnull(jfslLJ, 0) "
    "as "
    "jfsl, ifnull(jfjeLJ, 0) as jfje, ifnull(dfslLJ, 0) as dfsl, ifnull(dfjeLJ, 0) as dfje"
    " from yeGL where year = ?1 and month <= ?2"
    " union all select kjdm, fzdm1, month, 0, 0, ifnull(jfSL, 0), ifnull(jfJE, 0), ifnull(dfSL, 0),"
    " ifnull(dfJE, 0) from pzGL where year = ?1 and month <= ?2) as t"
    " join kjkmGL as k on k.dm = t.kjdm join fzkmGL as b on b.id = t.fzdm1"
    " where k.sx = 4 and (k.lb = 0 or k.lb = 3) group by t.fzdm1, b.mc order by b.mc";

// Every value of every row; *closing the sum of the closing amounts in cents.
int runFloor(sqlite3* h, bool monthly, qint64* closing) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, kFloor, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  sqlite3_bind_int(st, 2, kMonth);
  sqlite3_bind_int(st, 3, monthly ? 1 : 0);
  const int n = sqlite3_column_count(st);
  int rows = 0;
  qint64 values = 0, cents = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < n; ++c) values += sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : 1;
    cents += AmountUnits(sqlite3_column_double(st, 9));
  }
  sqlite3_finalize(st);
  if (closing) *closing = cents;
  return values >= 0 ? rows : 0;
}

// The window's run; *closing its total row's closing amount in cents.
int runWindow(bool monthly, qint64* closing) {
  auto w = std::make_unique<TfrmScJxc>();
  w->show();
  QCoreApplication::processEvents();
  w->rdoGrpY_M->button(monthly ? 1 : 0)->click();
  for (QListWidget* list : {w->chkLstKm_sp, w->chkLstKm_sr})
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
  w->btnYesClick();
  const StringGrid* g = w->StringGrid1;
  if (closing) *closing = AmountUnits(g->cell(StockCloseCol + 2, g->rowCount() - 1).toDouble());
  return g->rowCount() - StockHeadingRows - 1;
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
    sqlite3* h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(books.path).constData(), &h, SQLITE_OPEN_READONLY, nullptr), h);
    // The text columns' collation, as the set's file declares it.
    check(jetdb::registerJetFunctions(h, nullptr), h);

    for (bool monthly : {false, true}) {
      qint64 shown = 0, floor = 0;
      runWindow(monthly, &shown);
      runFloor(h, monthly, &floor);
      if (shown != floor) {
        std::fprintf(stderr, "the table's closing stock %lld differs from the floor's %lld\n", shown, floor);
        return 1;
      }
      CompareWindowWithFloor(
          monthly ? "stock table, December, monthly" : "stock table, December, yearly", lines,
          [monthly] { return runWindow(monthly, nullptr); }, [&] { runFloor(h, monthly, nullptr); });
    }
    sqlite3_close_v2(h);
  }
  return 0;
}
