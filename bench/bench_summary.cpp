// The universal summary by two items (month, then account) over a year of
// voucher lines, against a floor: one SQLite statement on the set's own file
// and indexes giving the same groups and figures (line count, debit and
// credit quantities and amounts). The goal: at most 1.5 times the floor at
// 200,000 and 2,000,000 lines. The wall-clock seconds a user waits are shown beside.
//   build/bench/bench_summary [lines ...]   (default 200000 2000000)
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Before timing, every group of the window's grid (code, name, line count,
// quantities, amounts, average prices) and its total row are checked against
// the floor's rows; a difference stops the run.
// Measured on the shared development machine (load about 9 on 8 cores;
// processor seconds, ratio to the floor, wall seconds a user waits), 4,320
// and 480 groups:
//   2,000,000 lines: month, leaf account: window 0.53 (1.28x, 0.53 s), its
//   statement alone 0.47 (1.09x); month, level-1 account: window 0.47
//   (1.13x, 0.46 s), its statement alone 0.46 (1.05x).
//   200,000 lines: month, leaf account: window 0.084 (1.80x), its statement
//   alone 0.065 (1.33x); month, level-1 account: window 0.067 (1.43x), its
//   statement alone 0.059 (1.07x).
// Above the goal only at 200,000 lines by leaf account, by what does not
// grow with the lines: opening, filling and closing the window (about
// 0.02 s) and reading and sorting 4,320 named groups.

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchWindows.h"
#include "analysis/AnalysisRows.h"
#include "analysis/MyScTotal.h"
#include "analysis/SummaryRows.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;

// One group of a summary: month, account code and name, line count, debit
// and credit quantities (ten-thousandths) and amounts (cents).
struct Group {
  int month = 0;
  QString code, name;
  qint64 lines = 0;
  Units jsl = 0, jje = 0, dsl = 0, dje = 0;
};

// Runs a floor statement reading every value; with groups, keeps its rows.
int runNative(sqlite3* h, const char* sql, QList<Group>* groups = nullptr) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
  sqlite3_bind_int(st, 1, kYear);
  const int n = sqlite3_column_count(st);
  int rows = 0;
  qint64 values = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < n; ++c) values += sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : 1;
    if (groups)
      *groups << Group{sqlite3_column_int(st, 0),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))),
                       sqlite3_column_int64(st, 3),
                       QuantityUnits(sqlite3_column_double(st, 4)),
                       AmountUnits(sqlite3_column_double(st, 5)),
                       QuantityUnits(sqlite3_column_double(st, 6)),
                       AmountUnits(sqlite3_column_double(st, 7))};
  }
  sqlite3_finalize(st);
  return values >= 0 ? rows : 0;
}

// Month, then leaf account with its name: the lines grouped by code first,
// then named.
const char* const kLeafFloor =
    "select p.month, p.kjdm, k.mc, p.n, p.jsl, p.jje, p.dsl, p.dje from ("
    " select month, kjdm, count(*) as n, sum(jfSL) as jsl, sum(jfJE) as jje, sum(dfSL) as dsl,"
    " sum(dfJE) as dje from pzGL where year = ?1 group by month, kjdm) p"
    " left join kjkmGL k on k.dm = p.kjdm order by p.month, k.mc";
// Month, then the level-1 account a line's code begins with: the lines
// grouped by leaf first, then each leaf cut to the level-1 codes' lengths
// and looked up in the codes' index.
const char* const kTopFloor =
    "select p.month, b.dm, b.mc, sum(p.n), sum(p.jsl), sum(p.jje), sum(p.dsl), sum(p.dje) from ("
    " select month, kjdm, count(*) as n, sum(jfSL) as jsl, sum(jfJE) as jje, sum(dfSL) as dsl,"
    " sum(dfJE) as dje from pzGL where year = ?1 group by month, kjdm) p"
    " cross join (select distinct length(dm) as n from kjkmGL where jc = 1) l"
    " cross join kjkmGL b on b.dm = substr(p.kjdm, 1, l.n) and length(b.dm) = l.n and b.jc = 1"
    " group by p.month, b.dm, b.mc order by p.month, b.mc";

Units cellUnits(const QString& text, bool amount) {
  const double v = text.trimmed().toDouble();
  return amount ? AmountUnits(v) : QuantityUnits(v);
}

// Every figure of the window's grid against the floor's groups: each group
// once with its code, name (a leaf's full name ends in its own name), line
// count, quantities and amounts, its average prices from those sums to the
// cent, and the total row. Stops the run on the first difference.
void compareGrid(const StringGrid& g, const QList<Group>& floor, bool level1, const char* what) {
  auto fail = [&](int row, const QString& why) {
    std::fprintf(stderr, "%s: grid row %d differs from the floor: %s\n", what, row, qPrintable(why));
    std::abort();
  };
  const int dataRows = g.rowCount() - 2;
  if (dataRows != floor.size())
    fail(0, QStringLiteral("%1 rows, the floor %2").arg(dataRows).arg(floor.size()));
  QHash<QString, Group> byKey;
  Group total;
  for (const Group& f : floor) {
    byKey.insert(QString::number(f.month) + u'|' + f.code, f);
    total.lines += f.lines;
    total.jsl += f.jsl;
    total.jje += f.jje;
    total.dsl += f.dsl;
    total.dje += f.dje;
  }
  auto price = [](Units cents, Units qty) {
    return qty == 0 ? 0.0 : (double(cents) / 100.0) / (double(qty) / 10000.0);
  };
  auto figures = [&](int r, const Group& f) {
    if (g.cell(4, r).trimmed().toLongLong() != f.lines) fail(r, QStringLiteral("line count"));
    if (cellUnits(g.cell(5, r), false) != f.jsl || cellUnits(g.cell(6, r), true) != f.jje ||
        cellUnits(g.cell(8, r), false) != f.dsl || cellUnits(g.cell(9, r), true) != f.dje)
      fail(r, QStringLiteral("quantities or amounts"));
    // Rounded to the cent; a price that lies on a half may round either way.
    if (std::abs(g.cell(7, r).trimmed().toDouble() - price(f.jje, f.jsl)) > 0.0051 ||
        std::abs(g.cell(10, r).trimmed().toDouble() - price(f.dje, f.dsl)) > 0.0051)
      fail(r, QStringLiteral("average prices %1 %2 against %3 %4")
                  .arg(g.cell(7, r), g.cell(10, r))
                  .arg(price(f.jje, f.jsl))
                  .arg(price(f.dje, f.dsl)));
  };
  for (int r = 1; r <= dataRows; ++r) {
    const QString key = g.cell(1, r).trimmed() + u'|' + g.cell(2, r).trimmed();
    if (!byKey.contains(key)) fail(r, QStringLiteral("no such group ") + key);
    const Group f = byKey.take(key);
    const QString name = g.cell(3, r);
    if (level1 ? name != f.name : !name.endsWith(f.name)) fail(r, QStringLiteral("name ") + name);
    figures(r, f);
  }
  if (g.cell(1, dataRows + 1) != QStringLiteral("合计")) fail(dataRows + 1, QStringLiteral("no total row"));
  figures(dataRows + 1, total);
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
    LayDownBenchSet(install, kYear, lines, &db);
    sqlite3* h = OpenFloorConnection(DbFilePath(db));
    // The window as a user runs it: the year, the months, two ticks, 确定;
    // with floor, its grid is compared with that statement's groups first.
    auto window = [&](bool level1, const char* floor = nullptr) {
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
      if (floor) {
        QList<Group> groups;
        runNative(h, floor, &groups);
        compareGrid(*w->StringGrid1, groups, level1, level1 ? "level-1 account" : "leaf account");
      }
      return w->StringGrid1->rowCount() - 2;
    };
    window(false, kLeafFloor);
    window(true, kTopFloor);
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
