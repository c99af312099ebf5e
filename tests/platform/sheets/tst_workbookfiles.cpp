// New workbooks written and read back; formats told by content; .xls read.

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "BiffFixture.h"
#include "ZipFixture.h"
#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/XlsReader.h"

using namespace sheets;

class TstWorkbookFiles : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  // Writes the bytes built by biff::xlsFile to the given name in the temporary folder and returns
  // the full path, or an empty string when the file can't be opened. The extension is up to the
  // caller, so formatComesFromContent can give BIFF content a .xlsx name.
  QString writeXls(const QString& name, const QList<biff::Sheet>& sheets) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(biff::xlsFile(sheets));
    return path;
  }

 private Q_SLOTS:
  // Every .xls opened here is read by the reader helper, which is looked for in the folder set
  // here; tst_xlsreader shows the helper is expected there as ledgerly-xlsreader.
  void initTestCase() { setXlsReaderFolder(QStringLiteral(LEDGERLY_IMAGE_DIR)); }

  void newWorkbookHasThreeSheets() {
    Workbook wb;
    QCOMPARE(wb.sheetCount(), 3);
    QCOMPARE(wb.sheet(0)->name(), QStringLiteral("Sheet1"));
    QCOMPARE(wb.sheet(2)->name(), QStringLiteral("Sheet3"));
    QCOMPARE(wb.activeSheetIndex(), 0);
    QVERIFY(wb.fileName().isEmpty());
    // A workbook that was never saved has no file name, so save() without one must fail rather
    // than write anywhere.
    QVERIFY(!wb.save());
    // A sheet added the spreadsheet way goes in front of the active one.
    wb.setActiveSheet(1);
    // Sheet2 is active at index 1, so the new sheet takes index 1 and becomes active, and Sheet2
    // moves to 2.
    Worksheet* s4 = wb.addSheet();
    QCOMPARE(s4->name(), QStringLiteral("Sheet4"));
    QCOMPARE(s4->index(), 1);
    QCOMPARE(wb.activeSheet(), s4);
    // Now s4 is active at 1, so s5 goes to 1 in front of it and s4 moves down to 2.
    Worksheet* s5 = wb.addSheet();
    QCOMPARE(s5->index(), 1);
    QCOMPARE(wb.sheet(2), s4);
    // The sheet inserted at the front is named by the next number after Sheet5; the lookup below
    // then finds Sheet5 by a lowercase name.
    QCOMPARE(wb.insertSheet(0)->name(), QStringLiteral("Sheet6"));
    QCOMPARE(wb.sheet(QStringLiteral("sheet5")), s5);
  }

  void everythingWrittenReadsBack() {
    const QString path = m_dir.filePath(QStringLiteral("formats.xlsx"));
    {
      Workbook wb;
      Worksheet* ws = wb.sheet(0);
      // Rows and columns count from 1, so (1, 6) is F1 and (5, 2) is B5.
      ws->setText(1, 6, QStringLiteral("总分类账"));
      ws->setFontSize(CellRange::rows(1, 1), 16);
      ws->setBold(CellRange::rows(1, 1), true);
      ws->setText(4, 2, QStringLiteral("摘要"));
      // Text that reads as a number is stored as the number 1234.5, which the reread checks as a
      // number and shows as 1,234.50 under the format set below.
      ws->setText(5, 2, QStringLiteral("1234.5"));
      // A leading apostrophe keeps "001" as text: after the reread the value is 001 without the
      // apostrophe, and the cell's quotePrefix is set instead.
      ws->setText(6, 2, QStringLiteral("'001"));
      // The lowercase formula comes back upper-cased. Its result, 1,234.50, shows that the text
      // "001" in B6 adds nothing to the sum.
      ws->setFormula(7, 2, QStringLiteral("=sum(B5:B6)"));
      ws->setNumberFormat(CellRange::fromString(QStringLiteral("B5:B7")), QStringLiteral("#,##0.00"));
      // BorderAll gives every cell of B4:C7 all four edges, so even the inner cell B5 reads back
      // Thin on each side.
      ws->setBorder(CellRange::fromString(QStringLiteral("B4:C7")), BorderAll, {LineStyle::Thin, {}});
      // Only B8's bottom edge is set. Its top reads back None although B7 above has a thin bottom,
      // so edges are kept per cell.
      ws->setBorder(CellRange::fromString(QStringLiteral("B8")), BorderBottom,
                    {LineStyle::Double, QColor(255, 0, 0)});
      // A format for whole columns: the check reads the font of E30, a cell that is never written,
      // so the column format itself must survive the round trip.
      ws->setFontName(CellRange::columns(1, 8), QStringLiteral("宋体"));
      ws->setFontColor(CellRange::rows(4, 4), QColor(0, 0, 255));
      ws->setHorizontalAlignment(CellRange::fromString(QStringLiteral("B4:C4")), HAlign::Center);
      ws->setVerticalAlignment(CellRange::fromString(QStringLiteral("A1:C7")), VAlign::Center);
      // CellRange(row, col) is the single cell C4.
      ws->setWrapText(CellRange(4, 3), true);
      ws->merge(CellRange::fromString(QStringLiteral("B2:C3")));
      ws->setColumnWidth(1, 1.5);
      ws->setColumnWidth(7, 22.5);
      // Sets columns 8 to 16 to 11.25. Column 16 is checked, and column 17, just past the range,
      // must fall back to the standard width.
      ws->setColumnWidth(8, 16, 11.25);
      ws->setColumnWidth(4, 0.35);
      // A width of zero reads back as a hidden column, and the row height of zero below reads back
      // as a hidden row.
      ws->setColumnWidth(5, 0);
      ws->setRowHeight(1, 28);
      ws->setRowHeight(2, 3, 14.5);
      ws->setRowHeight(9, 0);
      // Title rows 1 to 4 are saved as the _xlnm.Print_Titles name 'Sheet1'!$1:$4, which the
      // checks at the end of this test look for.
      QVERIFY(ws->setPrintTitleRows(1, 4));
      QVERIFY(ws->setPaperSize(PaperA3));
      ws->setOrientation(Orientation::Landscape);
      QVERIFY(ws->setZoom(80));
      // A zoom of 5 is refused and leaves the accepted 80 in place, which the reread confirms.
      QVERIFY(!ws->setZoom(5));
      ws->setMargins({0.5, 0.5, 0, 0, 0.3, 0.3});
      ws->setCenterHorizontally(true);
      ws->setCenterVertically(true);
      // A manual break at row 6 is written to the sheet part as brk id="5", as the rowBreaks check
      // below spells out.
      ws->setPageBreak(6, true);
      // saveAs records the absolute path as the file name and clears the modified flag.
      QVERIFY(wb.saveAs(path));
      QCOMPARE(wb.fileName(), QFileInfo(path).absoluteFilePath());
      QVERIFY(!wb.isModified());
    }
    // A second Workbook reads the file fresh, so every check below comes from what was written.
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    QCOMPARE(wb.sheetCount(), 3);
    Worksheet* ws = wb.sheet(0);
    QCOMPARE(ws->valueText(1, 6), QStringLiteral("总分类账"));
    QCOMPARE(ws->cellStyle(1, 6).font.size, 16.0);
    QVERIFY(ws->cellStyle(1, 6).font.bold);
    // Column 20 of row 1 holds nothing, yet it is bold, because the bold set on row 1 is kept as
    // the row's own format.
    QVERIFY(ws->cellStyle(1, 20).font.bold);  // the row's own format
    QCOMPARE(ws->value(5, 2).toNumber(), 1234.5);
    QCOMPARE(ws->displayText(5, 2), QStringLiteral("1,234.50"));
    QCOMPARE(ws->valueText(6, 2), QStringLiteral("001"));
    QVERIFY(ws->cellStyle(6, 2).quotePrefix);
    QCOMPARE(ws->formula(7, 2), QStringLiteral("=SUM(B5:B6)"));
    QCOMPARE(ws->displayText(7, 2), QStringLiteral("1,234.50"));
    const CellStyle inner = ws->cellStyle(5, 2);
    QCOMPARE(inner.left.style, LineStyle::Thin);
    QCOMPARE(inner.right.style, LineStyle::Thin);
    QCOMPARE(inner.top.style, LineStyle::Thin);
    QCOMPARE(inner.bottom.style, LineStyle::Thin);
    QCOMPARE(ws->cellStyle(8, 2).bottom.style, LineStyle::Double);
    QCOMPARE(ws->cellStyle(8, 2).bottom.color, QColor(255, 0, 0));
    QCOMPARE(ws->cellStyle(8, 2).top.style, LineStyle::None);
    QCOMPARE(ws->cellStyle(4, 2).font.color, QColor(0, 0, 255));
    QCOMPARE(ws->cellStyle(4, 2).horizontal, HAlign::Center);
    QCOMPARE(ws->cellStyle(6, 3).vertical, VAlign::Center);
    QVERIFY(ws->cellStyle(4, 3).wrapText);
    QCOMPARE(ws->cellStyle(30, 5).font.name, QStringLiteral("宋体"));
    QCOMPARE(ws->mergedRangeAt(3, 3).toString(), QStringLiteral("B2:C3"));
    QCOMPARE(ws->columnWidth(1), 1.5);
    QCOMPARE(ws->columnWidth(7), 22.5);
    QCOMPARE(ws->columnWidth(16), 11.25);
    QCOMPARE(ws->columnWidth(4), 0.35);
    QCOMPARE(ws->columnWidth(5), 0.0);
    QVERIFY(ws->isColumnHidden(5));
    QCOMPARE(ws->columnWidth(17), ws->standardColumnWidth());
    QCOMPARE(ws->rowHeight(1), 28.0);
    QCOMPARE(ws->rowHeight(3), 14.5);
    QCOMPARE(ws->rowHeight(9), 0.0);
    QVERIFY(ws->isRowHidden(9));
    QCOMPARE(ws->printTitleRows(), std::make_pair(1, 4));
    const PageSetup ps = ws->pageSetup();
    QCOMPARE(ps.paperSize, int(PaperA3));
    QCOMPARE(ps.orientation, Orientation::Landscape);
    QCOMPARE(ps.zoom, 80);
    QCOMPARE(ps.margins, (PageMargins{0.5, 0.5, 0, 0, 0.3, 0.3}));
    QVERIFY(ps.centerHorizontally);
    QVERIFY(ps.centerVertically);
    QCOMPARE(ws->pageBreaks(), QList<int>{6});
    // Only written values count toward the used range: F1 and B4:B7 give B1:F7. The border on B8
    // and the row and column formats don't widen it.
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("B1:F7"));

    // Parts as a spreadsheet program expects them.
    const ZipParts parts = readZip(path);
    // The content types part must be the first entry of the zip.
    QCOMPARE(parts.first().first, QStringLiteral("[Content_Types].xml"));
    const QString sheet = QString::fromUtf8(partOf(parts, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(
        sheet.contains(QStringLiteral("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"5\" "
                                      "max=\"16383\" man=\"1\"/></rowBreaks>")));
    // The sheet part's elements must come in this order: mergeCells before printOptions, and
    // pageSetup before rowBreaks.
    QVERIFY(sheet.indexOf(QStringLiteral("<mergeCells")) < sheet.indexOf(QStringLiteral("<printOptions")));
    QVERIFY(sheet.indexOf(QStringLiteral("<pageSetup")) < sheet.indexOf(QStringLiteral("<rowBreaks")));
    const QString book = QString::fromUtf8(partOf(parts, QStringLiteral("xl/workbook.xml")));
    QVERIFY(book.contains(QStringLiteral(
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Sheet1'!$1:$4</definedName>")));
  }

  // Print titles stay with their sheets while sheets go in front of them,
  // in a new workbook and again in the one read back.
  void printTitlesFollowTheirSheets() {
    const QString path = m_dir.filePath(QStringLiteral("titles.xlsx"));
    // Each sheet's print title rows by name; (0, 0): none.
    QMap<QString, std::pair<int, int>> expected;
    // Compares the sheet count and each sheet's title rows with expected. The lookup is by name,
    // so moving sheets doesn't change what is expected of them.
    auto checkBook = [&](const Workbook& wb) {
      QCOMPARE(wb.sheetCount(), int(expected.size()));
      for (int i = 0; i < wb.sheetCount(); ++i)
        QCOMPARE(wb.sheet(i)->printTitleRows(), expected.value(wb.sheet(i)->name()));
    };
    // The saved names: each local name's sheet number is the place of the
    // sheet its reference names.
    auto checkFile = [&](const Workbook& wb) {
      // Reads workbook.xml from disk on each call, so it checks whatever the last save wrote.
      const QString book = QString::fromUtf8(partOf(readZip(path), QStringLiteral("xl/workbook.xml")));
      static const QRegularExpression name(
          QStringLiteral("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"(\\d+)\">'([^']+)'!"));
      int found = 0;
      // found counts every Print_Titles name. Each name's localSheetId must be the index of the
      // sheet whose name its reference quotes.
      for (auto m = name.globalMatch(book); m.hasNext(); ++found) {
        const QRegularExpressionMatch hit = m.next();
        QCOMPARE(wb.sheet(hit.captured(1).toInt())->name(), hit.captured(2));
      }
      // Exactly one name per sheet whose expected rows start above 0. Sheets without titles must
      // write none.
      QCOMPARE(found,
               int(std::count_if(expected.cbegin(), expected.cend(), [](auto t) { return t.first > 0; })));
    };
    {
      // Starts from a single sheet, Sheet1, active at index 0.
      Workbook wb(1);
      QVERIFY(wb.sheet(0)->setPrintTitleRows(1, 2));
      expected[QStringLiteral("Sheet1")] = {1, 2};
      // Each addSheet goes in front of the active sheet and becomes active. The order ends Sheet5,
      // Sheet4, Sheet3, Sheet2, Sheet1, with titles 1-6, 1-5, 1-4, 1-3 and 1-2.
      for (int k = 2; k <= 5; ++k) {  // each in front of the one before
        Worksheet* ws = wb.addSheet();
        QVERIFY(ws->setPrintTitleRows(1, k + 1));
        expected[ws->name()] = {1, k + 1};
      }
      // Index 2 is Sheet3, so Sheet6 lands at index 2 and Sheet3 moves to 3.
      wb.setActiveSheet(2);
      expected[wb.addSheet()->name()] = {0, 0};  // in the middle, without titles
      // Clearing Sheet3 leaves Sheet1, Sheet2, Sheet4 and Sheet5 as the four sheets whose names
      // checkFile must find.
      wb.sheet(QStringLiteral("Sheet3"))->clearPrintTitleRows();
      expected[QStringLiteral("Sheet3")] = {0, 0};
      QVERIFY(wb.sheet(QStringLiteral("Sheet4"))->setPrintTitleRows(2, 3));  // changed after the inserts
      expected[QStringLiteral("Sheet4")] = {2, 3};
      QCOMPARE(wb.sheet(0)->name(), QStringLiteral("Sheet5"));
      QCOMPARE(wb.sheet(2)->name(), QStringLiteral("Sheet6"));
      checkBook(wb);
      QVERIFY(wb.saveAs(path));
      checkFile(wb);
    }
    {
      Workbook wb;
      QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
      checkBook(wb);
      // Two sheets go to the front, the second with row 4 as its title, and one goes to index 5,
      // between Sheet6 and Sheet3. This shifts every saved sheet's place, and the next save's
      // local names must follow.
      expected[wb.insertSheet(0)->name()] = {0, 0};
      Worksheet* front = wb.insertSheet(0);
      QVERIFY(front->setPrintTitleRows(4, 4));
      expected[front->name()] = {4, 4};
      expected[wb.insertSheet(5)->name()] = {0, 0};
      QVERIFY(wb.sheet(QStringLiteral("Sheet3"))->setPrintTitleRows(1, 1));  // titles again
      expected[QStringLiteral("Sheet3")] = {1, 1};
      checkBook(wb);
      // save() writes back to the path that was opened.
      QVERIFY(wb.save());
      checkFile(wb);
      // Added after a save: a part and a relationship of their own.
      Worksheet* late = wb.addSheet();
      late->setText(1, 1, QStringLiteral("后加"));
      expected[late->name()] = {0, 0};
      QVERIFY(wb.save());
      checkFile(wb);
    }
    Workbook again;
    QVERIFY(again.open(path));
    checkBook(again);
    // addSheet made the late sheet active, so the reopened book's active sheet is the one that
    // holds 后加.
    QCOMPARE(again.activeSheet()->valueText(1, 1), QStringLiteral("后加"));
  }

  // Sheets are found by name whatever the letter case, by their new name
  // once renamed; a name in use is refused.
  void sheetsAreFoundByTheirNames() {
    Workbook wb;
    // Index 1 is Sheet2, renamed to Ledger.
    QVERIFY(wb.renameSheet(1, QStringLiteral("Ledger")));
    QCOMPARE(wb.sheet(QStringLiteral("LEDGER")), wb.sheet(1));
    QCOMPARE(wb.sheet(QStringLiteral("Sheet2")), nullptr);
    // "ledger" differs from Ledger only in letter case, so it counts as taken and the rename is
    // refused.
    QVERIFY(!wb.renameSheet(0, QStringLiteral("ledger")));
    QVERIFY(!wb.renameSheet(0, QStringLiteral("a:b")));
    QCOMPARE(wb.sheet(0)->name(), QStringLiteral("Sheet1"));
    // Index 3 is the end of three sheets. "sheet2" is free now that Sheet2 is renamed, and it
    // keeps its lowercase letter.
    QCOMPARE(wb.insertSheet(3, QStringLiteral("sheet2"))->name(), QStringLiteral("sheet2"));
    // LEDGER is taken regardless of case, so insertSheet falls back to a generated name, here
    // Sheet5.
    QCOMPARE(wb.insertSheet(0, QStringLiteral("LEDGER"))->name(), QStringLiteral("Sheet5"));  // taken
    // The insert at the front moved sheet2 from index 3 to 4.
    QCOMPARE(wb.sheet(QStringLiteral("SHEET2")), wb.sheet(4));
    // The order is Sheet5, Sheet1, Ledger, Sheet3, sheet2, so index 2 is Ledger. After the rename,
    // its old name finds nothing.
    QVERIFY(wb.renameSheet(2, QStringLiteral("总账")));
    QCOMPARE(wb.sheet(QStringLiteral("总账")), wb.sheet(2));
    QCOMPARE(wb.sheet(QStringLiteral("ledger")), nullptr);
  }

  // Sheets packed away to save memory come back whole, before and after saving.
  void manySheetsUnderATightMemoryLimit() {
    const QString path = m_dir.filePath(QStringLiteral("many.xlsx"));
    Workbook wb;
    // The small limit is set before six sheets of 201 cells each are written, so sheets are packed
    // away while others are filled.
    wb.setCellMemoryLimit(500);
    for (int s = 0; s < 6; ++s) {
      Worksheet* ws = wb.addSheet();
      for (int r = 1; r <= 100; ++r) {
        ws->setText(r, 1, QStringLiteral("第%1表").arg(s));
        ws->setNumber(r, 2, r * (s + 1));
      }
      ws->setFormula(101, 2, QStringLiteral("=SUM(B1:B100)"));
      ws->setBold(CellRange(101, 2), true);
    }
    // Three starting sheets plus six added.
    QCOMPARE(wb.sheetCount(), 9);
    // the sheets were added in front of each other: the last one first
    Worksheet* first = wb.sheet(0);
    QCOMPARE(first->valueText(1, 1), QStringLiteral("第5表"));
    // Sheet s = 0 went to the front first, and the five added after it pushed it down to index 5.
    Worksheet* oldest = wb.sheet(5);
    QCOMPARE(oldest->valueText(100, 1), QStringLiteral("第0表"));
    // The sum of r × 1 for r = 1 to 100 is 5050.
    QCOMPARE(oldest->valueText(101, 2), QStringLiteral("5050"));
    oldest->setFormula(102, 2, QStringLiteral("=B101+'%1'!B101").arg(first->name()));
    // The first sheet's B101 is 5050 × 6 = 30300; adding this sheet's 5050 gives 35350. The
    // reference reads another sheet that may be packed away.
    QCOMPARE(oldest->valueText(102, 2), QStringLiteral("35350"));
    QVERIFY(wb.saveAs(path));
    // An edit made after saveAs, together with the change of active sheet, must reach the file
    // through the plain save().
    first->setText(1, 3, QStringLiteral("改"));
    // Index 8 is the last of the nine sheets.
    wb.setActiveSheet(8);
    QVERIFY(wb.save());

    Workbook again;
    QVERIFY(again.open(path));
    // The reopened book also gets a tight limit, so reading its sheets in turn packs and unpacks
    // them again.
    again.setCellMemoryLimit(300);
    QCOMPARE(again.activeSheetIndex(), 8);
    for (int s = 0; s < 6; ++s) {
      // Sheet s sits at index 5 - s, and its B101 sum is 5050 × (s + 1).
      Worksheet* ws = again.sheet(5 - s);
      QCOMPARE(ws->valueText(50, 1), QStringLiteral("第%1表").arg(s));
      QCOMPARE(ws->valueText(101, 2), QString::number(5050 * (s + 1)));
      QVERIFY(ws->cellStyle(101, 2).font.bold);
    }
    QCOMPARE(again.sheet(0)->valueText(1, 3), QStringLiteral("改"));
    QCOMPARE(again.sheet(5)->valueText(102, 2), QStringLiteral("35350"));
    // one sheet alone carries the selection mark
    const ZipParts parts = readZip(path);
    int marked = 0;
    for (const auto& [name, data] : parts)
      if (name.startsWith(QStringLiteral("xl/worksheets/")) && data.contains("tabSelected=\"1\"")) ++marked;
    QCOMPARE(marked, 1);
  }

  void lockFilesOfDesktopPrograms() {
    // The workbook file itself is never created; only the lock files beside it decide the answer.
    const QString path = m_dir.filePath(QStringLiteral("报表_帐套1_202408.xlsx"));
    QVERIFY(!Workbook::isOpenElsewhere(path));
    // Two lock name forms: ".~lock.<name>#" and "~$<name>", in the same folder. Each alone must be
    // enough, and each is removed before the next is tried.
    for (const QString& lock :
         {QStringLiteral(".~lock.报表_帐套1_202408.xlsx#"), QStringLiteral("~$报表_帐套1_202408.xlsx")}) {
      QFile f(m_dir.filePath(lock));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.close();
      QVERIFY(Workbook::isOpenElsewhere(path));
      QVERIFY(f.remove());
    }
  }

  void xlsNamesBecomeXlsx() {
    QCOMPARE(Workbook::writableFileName(QStringLiteral("/a/导出.xls")), QStringLiteral("/a/导出.xlsx"));
    // The extension keeps its letter case and gets an x appended, so .XLS becomes .XLSx.
    QCOMPARE(Workbook::writableFileName(QStringLiteral("/a/b.XLS")), QStringLiteral("/a/b.XLSx"));
    QCOMPARE(Workbook::writableFileName(QStringLiteral("/a/b.xlsx")), QStringLiteral("/a/b.xlsx"));
    Workbook wb;
    wb.sheet(0)->setText(1, 1, QStringLiteral("x"));
    // Saving under a .xls name writes the .xlsx name instead, and no .xls file appears.
    QVERIFY(wb.saveAs(m_dir.filePath(QStringLiteral("old.xls"))));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("old.xls"))));
    QVERIFY(wb.fileName().endsWith(QStringLiteral("old.xlsx")));
    QCOMPARE(Workbook::detectFormat(wb.fileName()), FileFormat::Xlsx);
  }

  void formatComesFromContent() {
    // BIFF bytes under a .xlsx name: the format is detected from the bytes, not the extension.
    const QString biff = writeXls(QStringLiteral("copied.xlsx"), {{QStringLiteral("S"), {{0, 0, 1.0}}}});
    QCOMPARE(Workbook::detectFormat(biff), FileFormat::Xls);
    Workbook wb;
    QVERIFY2(wb.open(biff), qPrintable(wb.errorString()));
    QCOMPARE(wb.sourceFormat(), FileFormat::Xls);
    QCOMPARE(wb.sheet(0)->valueText(1, 1), QStringLiteral("1"));

    const QString text = m_dir.filePath(QStringLiteral("notes.xlsx"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("just some text\n");
    f.close();
    QCOMPARE(Workbook::detectFormat(text), FileFormat::None);
    Workbook other;
    other.sheet(0)->setText(1, 1, QStringLiteral("kept"));
    // A failed open sets an error text and leaves the workbook's earlier content in place.
    QVERIFY(!other.open(text));
    QVERIFY(!other.errorString().isEmpty());
    QCOMPARE(other.sheet(0)->valueText(1, 1), QStringLiteral("kept"));
    QVERIFY(!other.open(m_dir.filePath(QStringLiteral("absent.xlsx"))));

    const QString zipNoBook = m_dir.filePath(QStringLiteral("archive.xlsx"));
    QVERIFY(writeZip(zipNoBook, {{QStringLiteral("readme.txt"), "hello"}}));
    // Any zip counts as Xlsx by content, but a zip without a workbook part still fails to open.
    QCOMPARE(Workbook::detectFormat(zipNoBook), FileFormat::Xlsx);
    QVERIFY(!other.open(zipNoBook));
  }

  // Another program may write "inf" or "nan" as a cell's number; under a
  // scientific format they show as #NUM!, and a save writes that error.
  void infAndNanCellsShowAnError() {
    const QString path = m_dir.filePath(QStringLiteral("odd.xlsx"));
    {
      Workbook wb;
      Worksheet* ws = wb.sheet(0);
      ws->setNumber(1, 1, 1.5);
      ws->setNumber(2, 1, 2.5);
      ws->setNumber(3, 1, 3.5);
      // The scientific format covers A1:A3, the three cells whose saved numbers are replaced
      // below.
      ws->setNumberFormat(CellRange(1, 1, 3, 1), QStringLiteral("0.00E+00"));
      QVERIFY(wb.saveAs(path));
    }
    ZipParts parts = readZip(path);
    // The three values in the sheet part are rewritten as inf, -inf and nan, and the zip is
    // written back with every other part unchanged.
    for (auto& [name, data] : parts)
      if (name == u"xl/worksheets/sheet1.xml") {
        QVERIFY(data.contains("<v>1.5</v>") && data.contains("<v>2.5</v>") && data.contains("<v>3.5</v>"));
        data.replace("<v>1.5</v>", "<v>inf</v>")
            .replace("<v>2.5</v>", "<v>-inf</v>")
            .replace("<v>3.5</v>", "<v>nan</v>");
      }
    QVERIFY(writeZip(path, parts));
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    for (int r = 1; r <= 3; ++r) QCOMPARE(wb.sheet(0)->displayText(r, 1), QStringLiteral("#NUM!"));
    // After an edit to A4, save() rewrites the sheet, and the file must hold each of the three odd
    // cells as an error cell with #NUM!.
    wb.sheet(0)->setText(4, 1, QStringLiteral("x"));
    QVERIFY(wb.save());
    const QByteArray sheet = partOf(readZip(path), QStringLiteral("xl/worksheets/sheet1.xml"));
    QCOMPARE(sheet.count("t=\"e\"><v>#NUM!</v>"), 3);
  }

  void xlsValuesAndSheetNames() {
    // The date cell gets the true flag that follows its value, the flag the reader tests call a
    // date format, so it reads back as 2024-08-01 rather than a number.
    const double serial = dateToSerial(QDate(2024, 8, 1));
    // BIFF rows and columns count from 0, so {3, 3} is D4 and the used range is A1:D4.
    const QString path =
        writeXls(QStringLiteral("old.xls"), {{QStringLiteral("凭证"),
                                              {{0, 0, QStringLiteral("日期")},
                                               {0, 1, QStringLiteral("金额")},
                                               {1, 0, serial, true},
                                               {1, 1, 1234.5},
                                               {2, 1, -0.25},
                                               {3, 3, QStringLiteral("备注")}}},
                                             {QStringLiteral("Second"), {{0, 0, QStringLiteral("日期")}}}});
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    QCOMPARE(wb.sheetCount(), 2);
    QCOMPARE(wb.sheet(0)->name(), QStringLiteral("凭证"));
    QCOMPARE(wb.sheet(1)->name(), QStringLiteral("Second"));
    Worksheet* ws = wb.sheet(0);
    QCOMPARE(ws->valueText(1, 1), QStringLiteral("日期"));
    QCOMPARE(ws->valueText(2, 1), QStringLiteral("2024-08-01"));
    QCOMPARE(ws->valueText(2, 2), QStringLiteral("1234.5"));
    QCOMPARE(ws->valueText(3, 2), QStringLiteral("-0.25"));
    QCOMPARE(ws->valueText(4, 4), QStringLiteral("备注"));
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("A1:D4"));
    QCOMPARE(wb.sheet(1)->valueText(1, 1), QStringLiteral("日期"));

    // Saving writes the .xlsx name, never the binary file.
    const QByteArray before = [&] {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }();
    ws->setText(5, 1, QStringLiteral("√"));
    QVERIFY(wb.save());
    // A workbook opened from .xls saves to the same path with x appended, and the .xls bytes stay
    // as they were.
    QCOMPARE(wb.fileName(), path + u'x');
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    Workbook again;
    QVERIFY(again.open(path + u'x'));
    QCOMPARE(again.sheet(0)->valueText(5, 1), QStringLiteral("√"));
    QCOMPARE(again.sheet(0)->valueText(2, 1), QStringLiteral("2024-08-01"));
  }
};

QTEST_MAIN(TstWorkbookFiles)
#include "tst_workbookfiles.moc"
