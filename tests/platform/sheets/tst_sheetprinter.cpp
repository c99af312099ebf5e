// Sheets on paper and on screen: pages, titles, breaks, painting, viewer.

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "ZipFixture.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/widgets/SheetPrinter.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "tests/support/InkSpan.h"

using namespace sheets;

namespace {

// rows 1..n with a text in column B, each row 20 points high
void fillRows(Worksheet* ws, int n, int columns = 2) {
  for (int r = 1; r <= n; ++r)
    for (int c = 2; c <= columns; ++c) ws->setText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
  ws->setRowHeight(1, n, 20);
}

int countPdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = f.readAll();
  return int(pdf.count("/Type /Page\n")) + int(pdf.count("/Type /Page\r")) + int(pdf.count("/Type /Page ")) +
         int(pdf.count("/Type /Page>"));
}

}  // namespace

class TstSheetPrinter : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void paperSizes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QSizeF>("millimetres");
    const auto inches = [](double w, double h) { return QSizeF(w * 25.4, h * 25.4); };
    QTest::newRow("Letter") << 1 << inches(8.5, 11);
    QTest::newRow("Ledger lies across") << 4 << inches(17, 11);
    QTest::newRow("Executive") << 7 << inches(7.25, 10.5);
    QTest::newRow("A3") << 8 << QSizeF(297, 420);
    QTest::newRow("A4") << 9 << QSizeF(210, 297);
    QTest::newRow("A5") << 11 << QSizeF(148, 210);
    QTest::newRow("B4 is JIS") << 12 << QSizeF(257, 364);
    QTest::newRow("B5 is JIS") << 13 << QSizeF(182, 257);
    QTest::newRow("Folio") << 14 << inches(8.5, 13);
    QTest::newRow("Quarto") << 15 << QSizeF(215, 275);
    QTest::newRow("envelope #9") << 19 << inches(3.875, 8.875);
    QTest::newRow("envelope B5") << 34 << QSizeF(176, 250);
    QTest::newRow("B4 ISO") << 42 << QSizeF(250, 353);
    QTest::newRow("A2") << 66 << QSizeF(420, 594);
    QTest::newRow("A3 extra transverse") << 68 << QSizeF(322, 445);
    QTest::newRow("unset") << 0 << QSizeF(210, 297);
    QTest::newRow("reserved") << 48 << QSizeF(210, 297);
    QTest::newRow("not in the format") << 119 << QSizeF(210, 297);
  }
  void paperSizes() {
    QFETCH(int, code);
    QFETCH(QSizeF, millimetres);
    const QSizeF size = pageSizeForPaper(code).size(QPageSize::Millimeter);
    // Qt keeps millimetres of sizes given in inches to a tenth
    QVERIFY2(
        qAbs(size.width() - millimetres.width()) < 0.25 && qAbs(size.height() - millimetres.height()) < 0.25,
        qPrintable(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height())));
  }

  // A sheet read from a file: its paper code and a merged area over the
  // whole sheet (which once made the plan exhaust memory).
  void fileWithWholeSheetMergePlansItsContent() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merged.xlsx"));
    {
      Workbook wb;
      Worksheet* ws = wb.sheet(0);
      ws->setText(1, 1, QStringLiteral("标题"));
      ws->setNumber(2, 3, 5);
      ws->setPaperSize(PaperB5);
      QVERIFY(wb.saveAs(path));
    }
    ZipParts parts = readZip(path);
    for (auto& [name, data] : parts)
      if (name == u"xl/worksheets/sheet1.xml") {
        QVERIFY(data.contains("</sheetData>"));
        data.replace("</sheetData>",
                     "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:XFD1048576\"/></mergeCells>");
      }
    QVERIFY(writeZip(path, parts));
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    const Worksheet& ws = *wb.sheet(0);
    QCOMPARE(ws.mergedRanges().size(), 1);
    QCOMPARE(ws.printRange().toString(), QStringLiteral("A1:C2"));
    const PrintPlan plan = planPrint(ws);
    QCOMPARE(plan.pages.size(), 1);
    QCOMPARE(plan.pages[0].rows, (QList<int>{1, 2}));
    QCOMPARE(plan.pages[0].columns, (QList<int>{1, 2, 3}));
    QCOMPARE(plan.paper.toSize(), QSize(516, 729));  // 182 × 257 mm
  }

  void mergedAreasWidenThePrintOverHeldCells() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setText(1, 1, QStringLiteral("标题"));
    ws->setNumber(2, 2, 1);
    ws->setBorder(CellRange(1, 1, 1, 5), BorderBottom, {LineStyle::None, {}});  // cells A1:E1, nothing drawn
    ws->merge(CellRange(1, 1, 1, 5));
    QCOMPARE(ws->printRange().toString(), QStringLiteral("A1:E2"));
    ws->merge(CellRange(1, 1, 3, 9));  // beyond the cells the sheet holds
    QCOMPARE(ws->printRange().toString(), QStringLiteral("A1:E2"));
  }

  void emptySheetHasNoPages() {
    Workbook wb;
    QVERIFY(planPrint(*wb.sheet(0)).pages.isEmpty());
    wb.sheet(0)->setBorder(CellRange(3, 3), BorderBottom, {LineStyle::Thin, {}});
    QCOMPARE(planPrint(*wb.sheet(0)).pages.size(), 1);  // a border alone prints
  }

  // A merged area over (nearly) the whole sheet with cells in opposite corners would
  // show on tens of millions of pages: the plan stops at its cap, plans
  // nothing and printing refuses the sheet.
  void wholeSheetMergeBetweenCornersIsRefused() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setText(1, 1, QStringLiteral("左上"));
    QVERIFY(ws->merge(CellRange(2, 2, kMaxRows - 1, kMaxColumns - 1)));  // files may hold whole-sheet ones
    ws->setBorder(CellRange(kMaxRows, kMaxColumns), BorderLeft, {LineStyle::Thin, {}});
    QCOMPARE(ws->printRange(), CellRange(1, 1, kMaxRows, kMaxColumns));
    QCOMPARE(ws->mergedRanges().size(), 1);
    const PrintPlan plan = planPrint(*ws);
    QCOMPARE(plan.pages.size(), 0);
    QVERIFY(plan.tooManyPages);
    QVERIFY(plan.pages.isEmpty());
  }

  // Two cells in opposite corners span the whole grid of pages: only the two
  // pages showing them are planned (every cell of the range was once looked at).
  void farApartCellsPlanOnlyTheirPages() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setText(1, 1, QStringLiteral("左上"));
    ws->setNumber(kMaxRows, kMaxColumns, 7);
    QCOMPARE(ws->printRange(), CellRange(1, 1, kMaxRows, kMaxColumns));
    PrintPlan plan = planPrint(*ws);
    QCOMPARE(plan.pages.size(), 2);
    QCOMPARE(plan.pages[0].rows.first(), 1);
    QCOMPARE(plan.pages[0].columns.first(), 1);
    QCOMPARE(plan.pages[1].rows.last(), kMaxRows);
    QCOMPARE(plan.pages[1].columns.last(), kMaxColumns);

    // a border, a merged area and a formatted row and column add the pages
    // they fall on, and no others
    ws->setBorder(CellRange(kMaxRows, 1), BorderLeft, {LineStyle::Thin, {}});
    ws->merge(CellRange(1, kMaxColumns - 1, 2, kMaxColumns));
    ws->setBorder(CellRange::rows(1000, 1000), BorderBottom, {LineStyle::Thin, {}});
    ws->setBorder(CellRange::columns(5, 5), BorderLeft, {LineStyle::Thin, {}});
    plan = planPrint(*ws);
    const auto on = [](const SheetPage& p, int r, int c) {
      return r >= p.rows.first() && r <= p.rows.last() && c >= p.columns.first() && c <= p.columns.last();
    };
    QSet<std::pair<int, int>> corners;
    int row1000 = 0, columnE = 0;
    for (const SheetPage& p : plan.pages) {
      corners.insert({p.rows.first(), p.columns.first()});
      const bool inRow = p.rows.first() <= 1000 && p.rows.last() >= 1000;
      const bool inColumn = p.columns.first() <= 5 && p.columns.last() >= 5;
      row1000 += inRow;
      columnE += inColumn;
      QVERIFY2(inRow || inColumn || on(p, 1, 1) || on(p, kMaxRows, 1) || on(p, kMaxRows, kMaxColumns) ||
                   on(p, 1, kMaxColumns - 1) || on(p, 1, kMaxColumns),
               qPrintable(QStringLiteral("%1:%2").arg(p.rows.first()).arg(p.columns.first())));
    }
    QCOMPARE(corners.size(), plan.pages.size());
    QVERIFY(std::any_of(plan.pages.begin(), plan.pages.end(), [&](auto& p) { return on(p, kMaxRows, 1); }));
    QVERIFY(
        std::any_of(plan.pages.begin(), plan.pages.end(), [&](auto& p) { return on(p, 1, kMaxColumns); }));
    // row 1000 across the whole width and column E down the whole length
    // (rows and columns all of one size)
    const int down = int(plan.pages[0].rows.size()), across = int(plan.pages[0].columns.size());
    const int rowBands = (kMaxRows + down - 1) / down, columnBands = (kMaxColumns + across - 1) / across;
    QCOMPARE(row1000, columnBands);
    QCOMPARE(columnE, rowBands);
    // (one page lies on both), the far corner and the merged area
    QCOMPARE(plan.pages.size(), columnBands + rowBands - 1 + 2);
    QCOMPARE(plan.pages.last().rows.last(), kMaxRows);
    QCOMPARE(plan.pages.last().columns.last(), kMaxColumns);
  }

  // Mixed sheets: each planned page shows something of its own, and every
  // cell that shows something lies on a planned page, as found cell by cell.
  void pagesAreThoseShowingSomething_data() {
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 6; ++seed) QTest::newRow(qPrintable(QString::number(seed))) << seed;
  }
  void pagesAreThoseShowingSomething() {
    QFETCH(int, seed);
    QRandomGenerator rng{quint32(seed)};
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    const BorderLine thin{LineStyle::Thin, {}}, none{LineStyle::None, {}};
    const int rows = 400, cols = 40;
    for (int i = 0; i < 40; ++i) ws->setNumber(rng.bounded(1, rows + 1), rng.bounded(1, cols + 1), i);
    for (int i = 0; i < 10; ++i)
      ws->setBorder(CellRange(rng.bounded(1, rows + 1), rng.bounded(1, cols + 1)), BorderTop, thin);
    for (int i = 0; i < 3; ++i) {
      const int r = rng.bounded(1, rows + 1);
      ws->setBorder(CellRange::rows(r, r), BorderBottom, thin);
      const int c = rng.bounded(1, cols + 1);
      ws->setBorder(CellRange::columns(c, c), BorderLeft, thin);
    }
    // held cells that draw nothing, over whole bands of formatted rows and columns
    ws->setBorder(CellRange::rows(150, 150), BorderBottom, thin);
    ws->setBorder(CellRange::columns(20, 20), BorderLeft, thin);
    ws->setBorder(CellRange(100, 1, 299, cols), BorderAll, none);
    for (int i = 0; i < 4; ++i) {
      const int r = rng.bounded(1, rows - 60), c = rng.bounded(1, cols - 12);
      ws->setBorder(CellRange(r, c, r + rng.bounded(1, 60), c + rng.bounded(1, 12)), BorderAll, none);
    }
    for (int i = 0; i < 3; ++i) {
      const int r = rng.bounded(1, rows - 50), c = rng.bounded(1, cols - 10);
      ws->merge(CellRange(r, c, r + rng.bounded(0, 50), c + rng.bounded(1, 10)));
    }
    ws->setRowHidden(rng.bounded(1, rows + 1), rng.bounded(1, rows + 1), true);
    ws->setColumnHidden(rng.bounded(1, cols + 1), rng.bounded(1, cols + 1), true);
    ws->setPageBreak(rng.bounded(2, rows + 1), true);
    if (seed % 2) QVERIFY(ws->setPrintTitleRows(1, 2));
    ws->setNumber(rows, cols, 1);

    const PrintPlan plan = planPrint(*ws);
    const auto shows = [&](int r, int c) {
      if (!ws->value(r, c).isEmpty() || ws->mergedRangeAt(r, c).isValid()) return true;
      const CellStyle s = ws->cellStyle(r, c);
      return s.fill.isValid() || s.left.style != LineStyle::None || s.right.style != LineStyle::None ||
             s.top.style != LineStyle::None || s.bottom.style != LineStyle::None;
    };
    QSet<std::pair<int, int>> planned;
    for (const SheetPage& p : plan.pages) {
      bool any = false;
      for (int r : p.rows.mid(p.titleRows))
        for (int c : p.columns) {
          QVERIFY(!planned.contains({r, c}));
          planned.insert({r, c});
          any = any || shows(r, c);
        }
      QVERIFY2(any, qPrintable(QStringLiteral("page at %1:%2").arg(p.rows.first()).arg(p.columns.first())));
    }
    const CellRange range = ws->printRange();
    for (int r = range.top; r <= range.bottom; ++r)
      for (int c = range.left; c <= range.right; ++c)
        if (!ws->isRowHidden(r) && !ws->isColumnHidden(c) && shows(r, c))
          QVERIFY2(planned.contains({r, c}), qPrintable(cellName(r, c)));
  }

  void rowsSplitIntoPagesWithTitles() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    fillRows(ws, 100);
    // A4 portrait, top and bottom margins 0.75": 841.9 - 108 = 733.9 points, 36 rows of 20
    PrintPlan plan = planPrint(*ws);
    QCOMPARE(plan.pages.size(), 3);
    QCOMPARE(plan.pages[0].rows.size(), 36);
    QCOMPARE(plan.pages[0].rows.first(), 1);
    QCOMPARE(plan.pages[1].rows.first(), 37);
    QCOMPARE(plan.pages[2].rows.last(), 100);

    QVERIFY(ws->setPrintTitleRows(1, 4));
    plan = planPrint(*ws);
    QCOMPARE(plan.pages[0].titleRows, 0);  // the titles are the first page's own rows
    QCOMPARE(plan.pages[1].titleRows, 4);
    QCOMPARE(plan.pages[1].rows.mid(0, 5), (QList<int>{1, 2, 3, 4, 37}));
    QCOMPARE(plan.pages[1].rows.size(), 36);
    QCOMPARE(plan.pages.size(), 3);

    ws->setPageBreak(10, true);  // row 10 starts a page
    ws->setRowHeight(5, 0);      // hidden rows take no room
    plan = planPrint(*ws);
    QCOMPARE(plan.pages[0].rows, (QList<int>{1, 2, 3, 4, 6, 7, 8, 9}));
    QCOMPARE(plan.pages[1].rows.mid(4, 1), QList<int>{10});

    QVERIFY(ws->setZoom(50));
    plan = planPrint(*ws);
    QCOMPARE(plan.scale, 0.5);
    QCOMPARE(plan.pages[1].rows.size(), 4 + 69);  // twice the rows of 20 points
    QCOMPARE(plan.pages.size(), 3);
  }

  void wideSheetsGoDownThenAcross() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    fillRows(ws, 60, 12);
    ws->setColumnWidth(1, 12, 20);
    const PrintPlan plan = planPrint(*ws);
    QVERIFY(plan.pages.size() >= 4);
    QCOMPARE(plan.pages[0].columns, plan.pages[1].columns);
    QVERIFY(plan.pages[1].rows.first() > plan.pages[0].rows.last());
    const int across = int(plan.pages.size()) / 2;
    QVERIFY(plan.pages[across].columns.first() > plan.pages[0].columns.last());

    ws->setOrientation(Orientation::Landscape);
    ws->setPaperSize(PaperA3);
    const PrintPlan wide = planPrint(*ws);
    QCOMPARE(wide.paper.toSize(), QSize(1191, 842));
    QVERIFY(wide.pages.size() < plan.pages.size());
  }

  void headerAndFooterCodes() {
    const HeaderText t =
        expandHeaderFooter(QStringLiteral("&L&A&C第 &P 页，共 &N 页&R&F && &\"宋体,加粗\"&12X"), 2, 5,
                           QStringLiteral("总账"), QStringLiteral("/data/账簿.xlsx"));
    QCOMPARE(t.left, QStringLiteral("总账"));
    QCOMPARE(t.center, QStringLiteral("第 2 页，共 5 页"));
    QCOMPARE(t.right, QStringLiteral("账簿.xlsx & X"));
  }

  void printsToPdf() {
    QTemporaryDir dir;
    Workbook wb;
    fillRows(wb.sheet(0), 100);
    wb.sheet(0)->setPrintTitleRows(1, 2);
    fillRows(wb.sheet(2), 3);
    wb.sheet(2)->setOrientation(Orientation::Landscape);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    printer.setOutputFileName(pdf);
    QCOMPARE(printWorkbook(wb, printer, -1), 4);  // three pages, an empty sheet, one page
    QCOMPARE(countPdfPages(pdf), 4);
    QPrinter one(QPrinter::HighResolution);
    one.setOutputFormat(QPrinter::PdfFormat);
    one.setOutputFileName(dir.filePath(QStringLiteral("one.pdf")));
    QCOMPARE(printWorkbook(wb, one, 1), 0);
  }

  void paintsFillsBordersAndMerges() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setColumnWidth(1, 3, 10);
    ws->setRowHeight(1, 3, 30);
    ws->setBorder(CellRange::fromString(QStringLiteral("A1:C3")), BorderAll,
                  {LineStyle::Thick, QColor(255, 0, 0)});
    ws->merge(CellRange::fromString(QStringLiteral("A1:B1")));
    ws->setText(2, 2, QStringLiteral("12345678901234"));
    ws->setNumberFormat(CellRange(2, 2), QStringLiteral("#,##0.00"));
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const double k = img.logicalDpiY() / 72.0;
    paintCells(p, &img, *ws, {1, 2, 3}, {1, 2, 3}, QPointF(0, 0), k, false);
    p.end();
    const double colPx = columnPoints(*ws, 1) * k, rowPx = 30 * k;
    // the border between A2 and B2 is drawn, the one inside the merged A1:B1 is not
    QCOMPARE(img.pixelColor(int(colPx), int(rowPx * 1.5)), QColor(255, 0, 0));
    QCOMPARE(img.pixelColor(int(colPx), int(rowPx * 0.5)), QColor(Qt::white));
    // a number too wide for its cell shows as #
    int dark = 0;
    for (int x = int(colPx) + 4; x < int(2 * colPx) - 4; ++x)
      for (int y = int(rowPx) + 4; y < int(2 * rowPx) - 4; ++y)
        if (qGray(img.pixel(x, y)) < 128) ++dark;
    QVERIFY(dark > 0);
  }

  // A centred text wider than its cell stays centred on it and runs on into
  // the empty cells on both sides, however wide the ones to its right are;
  // a left- or right-aligned one runs on to its own side only.
  void textRunsOnIntoEmptyNeighbours_data() {
    QTest::addColumn<int>("align");  // 0 centred, 1 left, 2 right
    QTest::addColumn<double>("rightWidth");
    QTest::newRow("centred, narrow right") << 0 << 8.0;
    QTest::newRow("centred, wide right") << 0 << 40.0;
    QTest::newRow("left") << 1 << 40.0;
    QTest::newRow("right") << 2 << 6.0;
  }
  void textRunsOnIntoEmptyNeighbours() {
    QFETCH(int, align);
    QFETCH(double, rightWidth);
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setColumnWidth(1, 2, 40);
    ws->setColumnWidth(3, 4);
    ws->setColumnWidth(4, 5, rightWidth);
    ws->setRowHeight(1, 30);
    const QString text = QStringLiteral("借贷余一览表借贷余");
    ws->setText(1, 3, text);
    const CellRange c1(1, 3);
    ws->setFontSize(c1, 16);
    ws->setBold(c1, true);
    ws->setHorizontalAlignment(c1, align == 0 ? HAlign::Center : align == 1 ? HAlign::Left : HAlign::Right);
    const QList<int> cols{1, 2, 3, 4, 5};
    double width = 0;
    for (int c : cols) width += columnPoints(*ws, c);
    const double k = 2;
    QImage img(int(width * k) + 2, 70, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintCells(p, &img, *ws, {1}, cols, QPointF(0, 0), k, false);
    p.end();
    const auto [left, right] = InkSpan(img);
    QVERIFY(right > left);
    const double cellLeft = (columnPoints(*ws, 1) + columnPoints(*ws, 2)) * k;
    const double cellRight = cellLeft + columnPoints(*ws, 3) * k;
    const double inkWidth = right - left + 1;
    QVERIFY(inkWidth > 3 * (cellRight - cellLeft));  // the text is far wider than its cell
    if (align == 0) {
      const double mid = (cellLeft + cellRight) / 2;
      QVERIFY2(std::abs((mid - left) - (right - mid)) <= 4,
               qPrintable(QStringLiteral("%1 .. %2 about %3").arg(left).arg(right).arg(mid)));
    } else if (align == 1) {
      QVERIFY(left >= cellLeft && left <= cellLeft + 8);
    } else {
      QVERIFY(right <= cellRight && right >= cellRight - 8);
    }
  }

  void viewerShowsEverySheet() {
    auto wb = std::make_shared<Workbook>();
    fillRows(wb->sheet(1), 10);
    wb->setActiveSheet(1);
    WorkbookViewer viewer(wb);
    QCOMPARE(viewer.tabs()->count(), 3);
    QCOMPARE(viewer.tabs()->currentIndex(), 1);
    QCOMPARE(viewer.tabs()->tabText(2), QStringLiteral("Sheet3"));
    auto* view = qobject_cast<SheetView*>(viewer.tabs()->currentWidget());
    QVERIFY(view);
    QVERIFY(view->rowCount() >= 10);
    viewer.show();
    QVERIFY(!view->grab().isNull());
    // without a file there is nothing to hand to another program
    QVERIFY(!viewer.findChild<QPushButton*>(QStringLiteral("btnOpenInProgram"))->isEnabled());
  }
};

QTEST_MAIN(TstSheetPrinter)
#include "tst_sheetprinter.moc"
