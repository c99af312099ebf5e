// Sheets on paper and on screen: pages, titles, breaks, painting, viewer.

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ZipFixture.h"
#include "platform/sheets/SheetPrinter.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/WorkbookViewer.h"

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
