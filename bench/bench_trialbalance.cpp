// The trial balance on busy sets: the window opened as a user opens it (the
// only set chosen at once, by item with quantities), then by leaf and by
// level-1 account (a click on the category, a click on the set), against
// the bare queries it runs for the same month (the same statements through
// the same data layer, every value of every row read). The goal: the
// window's own work adds at most 30% to its queries.
// Then the export of a 2,000-row trial balance in 格式九 (every column, the
// price formulas and totals, saved), in cells per second, against writing
// the same texts into as many plain cells and saving them.
//   build/bench/bench_trialbalance [lines ...]   (scripts/bench.sh trialbalance; default 200000 2000000)
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved and taking turns at
// going first, and the medians are compared.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchWindows.h"
#include "books/TrialBalanceRows.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/TrialBalanceExport.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;

void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
  QCoreApplication::processEvents();
}

void clickSet(QListWidget* list) {
  const QRect r = list->visualItemRect(list->item(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QCoreApplication::processEvents();
}

// Runs both sides once unmeasured, then three times interleaved; the medians.
void compare(const char* what, int lines, const std::function<int()>& window,
             const std::function<void()>& bare) {
  window();
  bare();
  std::vector<double> tw, tb;
  int rows = 0;
  for (int run = 0; run < 3; ++run) {
    auto w = [&] {
      const double start = processorSeconds();
      rows = window();
      tw.push_back(processorSeconds() - start);
    };
    auto b = [&] {
      const double start = processorSeconds();
      bare();
      tb.push_back(processorSeconds() - start);
    };
    if (run % 2 == 0) {
      w();
      b();
    } else {
      b();
      w();
    }
  }
  const double w = median(tw), b = median(tb);
  std::printf("%-9d %-34s %6d %10.3f %10.3f %6.2fx\n", lines, what, rows, w, b, w / b);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallAppStyle();  // as the program paints
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  ScriptedResponder quiet;
  std::printf("%-9s %-34s %6s %10s %10s %7s\n", "lines", "what", "rows", "window s", "floor s", "ratio");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    LayDownBenchSet(install, kYear, lines, &db);

    const QStringList params{QStringLiteral("0"), QStringLiteral("z"), QString::number(kYear),
                             QStringLiteral("12")};
    const QList<Statement> statements{
        {QStringLiteral("cwSys.mdb"),
         QStringLiteral("select * from ztGL where (not IsSelect) order by xh,id"),
         {}},
        {db, TrialQuerySql(TrialCategory::Item, false), params},
        {db, TrialQuerySql(TrialCategory::Leaf, false), params},
        {db, TrialQuerySql(TrialCategory::Level1, false), params}};
    compare(
        "trial balance, every category", lines,
        [] {
          auto w = std::make_unique<TfrmScJdy2>();
          w->show();
          QCoreApplication::processEvents();
          int rows = w->StringGrid1->rowCount() - 1;
          click(w->rdoMX);
          clickSet(w->lstZT);
          rows += w->StringGrid1->rowCount() - 1;
          click(w->rdoZZ);
          clickSet(w->lstZT);
          rows += w->StringGrid1->rowCount() - 1;
          return rows;
        },
        [&] { runBare(statements); });
  }

  // The export: 2,000 rows of 17 texts in 格式九.
  QList<QStringList> grid;
  for (int i = 0; i < 2000; ++i) {
    QStringList row{QString::number(i + 1), QStringLiteral("1122%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("应收账款  单位往来"), QStringLiteral("客户%1").arg(i),
                    i % 3 == 0 ? QStringLiteral("贷") : QStringLiteral("借")};
    for (int c = 0; c < 12; ++c) row << QString::number((i * 37 + c * 11) % 9973 + 0.25 * (c % 4), 'f', 2);
    grid << row;
  }
  QTemporaryDir dir;
  TrialExportOptions o;
  o.format = 9;
  o.auxMode = true;
  o.year = QString::number(kYear);
  o.month = QStringLiteral("12");
  const int cells = 2000 * 27;  // B to AB of every row
  double exportSeconds = 0;
  compare(
      "export, 2,000 rows in 格式九", 2000,
      [&] {
        const double start = processorSeconds();
        sheets::Workbook book;
        if (!WriteTrialBalanceWorkbook(book.activeSheet(), grid, o) || !book.saveAs(dir.filePath("f9.xlsx")))
          std::abort();
        exportSeconds = processorSeconds() - start;
        return int(grid.size());
      },
      [&] {
        sheets::Workbook book;
        sheets::Worksheet* ws = book.activeSheet();
        for (int r = 0; r < grid.size(); ++r)
          for (int c = 0; c < 27; ++c) ws->setText(r + 6, c + 2, grid[r].value(c % 17));
        if (!book.saveAs(dir.filePath("plain.xlsx"))) std::abort();
      });
  std::printf("%-9d %-34s %.0f cells per second\n", 2000, "export", double(cells) / exportSeconds);
  return 0;
}
