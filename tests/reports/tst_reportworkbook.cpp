// Report workbooks: which cells are formulas, the scan area, and the fill of
// a small designed workbook read back cell by cell: single values, "0" as an
// empty cell, failures, texts, period dates written as spreadsheet formulas
// with their results, totals calculated again, sequences down and across,
// and everything else of the file as it was (styles, merges, sizes, page
// set-up, print titles, a picture, a defined name, a part the engine does not
// know). The copy is written in one piece and never over the workbook read.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sheets/Workbook.h"
#include "reports/FormulaLedger.h"
#include "reports/ReportWorkbook.h"
#include "tests/platform/sheets/ZipFixture.h"

using sheets::CellRange;
using sheets::Workbook;
using sheets::Worksheet;

namespace {

// Two accounts with balances, a customer with an item; the chart names them.
class SmallLedger final : public LedgerSource {
 public:
  explicit SmallLedger(bool balancesReadable = true) : m_balancesReadable(balancesReadable) {}
  bool accountBalances(int year, int month, std::vector<AccountBalance>& rows) override {
    if (!m_balancesReadable) return false;
    if (year != 2024 || month != 5) return true;
    rows = {{QStringLiteral("1001"), 100, 10, 5, 40, 20, 120.5, 100},
            {QStringLiteral("1002"), 200, 0, 0, 300, 0, 500, 200},
            {QStringLiteral("1122"), 0, 0, 0, 0, 0, 0, 0}};
    return true;
  }
  bool accountMonthSums(int, int, std::vector<AccountMonthSum>&) override { return true; }
  bool itemBalances(int, int, std::vector<ItemBalance>&) override { return true; }
  bool itemMonthSums(int, int, std::vector<ItemMonthSum>&) override { return true; }
  bool chart(std::vector<ChartAccount>& rows) override {
    rows = {{QStringLiteral("1001"), QStringLiteral("库存现金"), 1},
            {QStringLiteral("1002"), QStringLiteral("银行存款"), 1}};
    return true;
  }
  bool moneyAccounts(QStringList&) override { return true; }
  bool voucherAccountSums(int, int, bool, std::vector<VoucherAccountSum>&) override { return true; }
  bool auxItems(std::vector<AuxItem>&) override { return true; }
  bool itemUses(int, int, std::vector<ItemUse>&) override { return true; }

 private:
  bool m_balancesReadable;
};

FormulaSettings May2024() {
  FormulaSettings s;
  s.year = 2024;
  s.month = 5;
  s.rangeTo = 5;
  s.beginYear = 2024;
  s.beginMonth = 1;
  s.unitName = QStringLiteral("澄川商贸有限公司");
  return s;
}

class OpenLedger {
 public:
  explicit OpenLedger(bool balancesReadable = true) : m_ctx(std::make_unique<SmallLedger>(balancesReadable)) {
    m_ctx.SetContext(May2024());
    m_ctx.OpenCwCache();
    m_ctx.OpenAuxItemCache();
  }
  FormulaContext& operator*() { return m_ctx; }

 private:
  FormulaContext m_ctx;
};

QByteArray cell(const char* ref, const QString& text, int style = 0) {
  QByteArray c = QByteArray("<c r=\"") + ref + '"';
  if (style) c += " s=\"" + QByteArray::number(style) + '"';
  return c + " t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

// The designed workbook: sheet 报表 with a merged title, formula cells of
// every kind among plain texts, a total, column widths, a row height, page
// set-up, print titles and a picture; sheet 附表 with one formula. The
// workbook carries a defined name and a part of its own.
ZipParts designedParts() {
  const QByteArray types =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="png" ContentType="image/png"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/></Types>)";
  const QByteArray rootRels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
  const QByteArray workbook =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="报表" sheetId="1" r:id="rId1"/><sheet name="附表" sheetId="2" r:id="rId2"/></sheets><definedNames><definedName name="_xlnm.Print_Titles" localSheetId="0">报表!$1:$3</definedName><definedName name="期末数">报表!$B$4:$B$8</definedName></definedNames><calcPr calcId="171027"/></workbook>)";
  const QByteArray workbookRels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
  // 0 plain, 1 bold title, 2 "#,##0.00" with borders and a fill
  const QByteArray styles =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="宋体"/></font><font><b/><sz val="16"/><name val="宋体"/></font></fonts><fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill></fills><borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"><alignment horizontal="center"/></xf><xf numFmtId="4" fontId="0" fillId="2" borderId="1" xfId="0" applyNumberFormat="1" applyFill="1" applyBorder="1"/></cellXfs><cellStyles count="1"><cellStyle name="常规" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";
  const QByteArray rows =
      "<row r=\"1\" ht=\"30\" customHeight=\"1\">" + cell("A1", QStringLiteral("资产负债表"), 1) +
      "<c r=\"B1\" s=\"1\"/><c r=\"C1\" s=\"1\"/></row>"
      "<row r=\"2\">" +
      cell("A2", QStringLiteral("?单位2()")) + cell("C2", QStringLiteral("?年月()")) + "</row><row r=\"3\">" +
      cell("A3", QStringLiteral("项目")) + cell("B3", QStringLiteral("期末")) +
      cell("C3", QStringLiteral("年初")) + "</row><row r=\"4\">" + cell("A4", QStringLiteral("货币资金")) +
      cell("B4", QStringLiteral("?cw(1001,6)+cw(1002,6)"), 2) +
      cell("C4", QStringLiteral("  ?cw(100,1) "), 2) + "</row><row r=\"5\">" +
      cell("A5", QStringLiteral("应收账款")) + cell("B5", QStringLiteral("？cw(1001,6)"), 2) +
      cell("C5", QStringLiteral("??cw(1001,1)"), 2) + "</row><row r=\"6\">" +
      cell("A6", QStringLiteral("零")) + cell("B6", QStringLiteral("?cw(1122,6)"), 2) +
      cell("C6", QStringLiteral("???cw(1002,2)"), 2) + "</row><row r=\"7\">" +
      cell("A7", QStringLiteral("错")) + cell("B7", QStringLiteral("?cw(1001,6"), 2) +
      cell("C7", QStringLiteral("?km(1002)")) + "</row><row r=\"8\">" + cell("A8", QStringLiteral("合计")) +
      "<c r=\"B8\" s=\"2\"><f>SUM(B4:B7)</f><v>0</v></c>" + cell("C8", QStringLiteral("?本月尾日(1)")) +
      "</row><row r=\"9\">" + cell("A9", QStringLiteral("问号在中间 ?cw(1001,6)")) + "</row>";
  const QByteArray sheet1 =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><dimension ref="A1:C9"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="13.5"/><cols><col min="1" max="1" width="24.625" customWidth="1"/><col min="2" max="3" width="16.75" customWidth="1"/></cols><sheetData>)" +
      rows +
      R"(</sheetData><mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells><printOptions horizontalCentered="1"/><pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/><pageSetup paperSize="9" orientation="landscape" fitToHeight="0"/><headerFooter><oddFooter>&amp;C第 &amp;P 页</oddFooter></headerFooter><rowBreaks count="1" manualBreakCount="1"><brk id="6" max="16383" man="1"/></rowBreaks><drawing r:id="rId1"/></worksheet>)";
  const QByteArray sheet1Rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>)";
  const QByteArray drawing =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:oneCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="952500" cy="952500"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="公章"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:embed="rId1"/></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>)";
  const QByteArray drawingRels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/></Relationships>)";
  const QByteArray sheet2 =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)" +
      cell("A1", QStringLiteral("?cw(1002,6)")) + "</row></sheetData></worksheet>";
  return {
      {QStringLiteral("[Content_Types].xml"), types},
      {QStringLiteral("_rels/.rels"), rootRels},
      {QStringLiteral("xl/workbook.xml"), workbook},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
      {QStringLiteral("xl/styles.xml"), styles},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet1},
      {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), sheet1Rels},
      {QStringLiteral("xl/worksheets/sheet2.xml"), sheet2},
      {QStringLiteral("xl/drawings/drawing1.xml"), drawing},
      {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"), drawingRels},
      {QStringLiteral("xl/media/image1.png"), QByteArray("\x89PNG\r\n\x1a\n-not-drawn-", 19)},
      {QStringLiteral("customXml/item1.xml"), QByteArray("<ledger note=\"kept\"/>")},
  };
}

// The text of a cell of a saved part's XML, as the engine reads it back.
QString valueText(const Workbook& book, int sheet, const char* ref) {
  const CellRange at = CellRange::fromString(QString::fromLatin1(ref));
  return book.sheet(sheet)->valueText(at.top, at.left);
}

// An expander giving fixed values.
SequenceExpander Gives(const QStringList& values, const QString& error = {}) {
  return [values, error](FormulaContext&, const QString&, int, QStringList& out, QString& errorText) {
    out = values;
    errorText = error;
    return true;
  };
}

}  // namespace

class TstReportWorkbook : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  QString path(const QString& name) const { return m_dir.filePath(name); }

 private Q_SLOTS:
  void formulaCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFormula");
    QTest::addColumn<QString>("formula");
    QTest::newRow("plain") << "?cw(1001,6)" << true << "cw(1001,6)";
    QTest::newRow("blanks around") << "  ?cw(1001,6)  " << true << "cw(1001,6)";
    QTest::newRow("full-width mark") << "？cw(1001,6)" << true << "cw(1001,6)";
    QTest::newRow("two marks switch it off") << "??cw(1001,6)" << false << "";
    QTest::newRow("full-width pair too") << "？？cw(1001,6)" << false << "";
    QTest::newRow("three marks") << "???cw(1001,6)" << true << "cw(1001,6)";
    QTest::newRow("text before") << "余额数：?cw(1002,6)" << false << "";
    QTest::newRow("mark alone") << "?" << true << "";
    QTest::newRow("a question") << "为什么？" << false << "";
    QTest::newRow("long: never cut") << "?" + QString(1200, QLatin1Char('1')) << true
                                     << QString(1200, QLatin1Char('1'));
  }
  void formulaCells() {
    QFETCH(QString, text);
    QFETCH(bool, isFormula);
    QFETCH(QString, formula);
    QString got;
    QCOMPARE(ReportCellFormula(text, &got), isFormula);
    if (isFormula) QCOMPARE(got, formula);
  }

  // The area runs 15 rows and 10 columns past the used range's last row and
  // column, however far from A1 the used range begins.
  void scanArea_data() {
    QTest::addColumn<QString>("used");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("40 rows, 8 columns from A1") << "A1:H40" << 55 << 18;
    QTest::newRow("starting far down and right") << "E30:L69" << 84 << 22;
    QTest::newRow("wide: at most 200 columns") << "A1:GP3" << 18 << 200;
    QTest::newRow("empty sheet") << "" << 16 << 11;
  }
  void scanArea() {
    QFETCH(QString, used);
    QFETCH(int, rows);
    QFETCH(int, columns);
    Workbook book(1);
    if (!used.isEmpty()) {
      const CellRange r = CellRange::fromString(used);
      book.sheet(0)->setText(r.top, r.left, QStringLiteral("x"));
      book.sheet(0)->setText(r.bottom, r.right, QStringLiteral("y"));
    }
    const ReportScanArea a = ScanArea(*book.sheet(0));
    QCOMPARE(a.rows, rows);
    QCOMPARE(a.columns, columns);
  }

  void fillsDesignedWorkbook_data() {
    QTest::addColumn<bool>("allSheets");
    QTest::newRow("period end: every sheet") << true;
    QTest::newRow("quick report: the first sheet") << false;
  }
  void fillsDesignedWorkbook() {
    QFETCH(bool, allSheets);
    const QString source = path(QStringLiteral("定义.xlsx")), target = path(QStringLiteral("报表.xlsx"));
    const ZipParts parts = designedParts();
    QVERIFY(writeZip(source, parts));
    OpenLedger ctx;
    const ReportFillResult r =
        FillReportWorkbook(*ctx, source, target, allSheets ? ReportSheets::All : ReportSheets::First);
    QVERIFY2(r.filled(), qPrintable(r.error));
    QCOMPARE(r.savedPath, QFileInfo(target).absoluteFilePath());
    QVERIFY(!r.blank);
    QCOMPARE(r.counts.formulas, allSheets ? 11 : 10);
    QCOMPARE(r.counts.failed, 1);
    QCOMPARE(readZip(source), parts);  // the workbook read stays as it was

    Workbook book;
    QVERIFY(book.open(target));
    const struct {
      const char* ref;
      const char* text;
    } expected[] = {
        {"A1", "资产负债表"}, {"A2", "编制单位：澄川商贸有限公司"},
        {"C2", "2024年5月."}, {"B3", "期末"},
        {"B4", "620.5"},      {"C4", "300"},
        {"B5", "120.5"},      {"C5", "??cw(1001,1)"},  // switched off, kept
        {"B6", ""},                                    // "0" empties the cell
        {"C6", ""},                                    // three marks: a formula, here 0
        {"B7", "(公式错误)"}, {"C7", "银行存款"},
        {"B8", ""},  // the total over a failed cell: an error, not the others' 741
        {"C8", "2024-05-31"}, {"A9", "问号在中间 ?cw(1001,6)"},
    };
    for (const auto& e : expected) QCOMPARE(valueText(book, 0, e.ref), QString::fromUtf8(e.text));
    QCOMPARE(valueText(book, 1, "A1"), allSheets ? QStringLiteral("500") : QStringLiteral("?cw(1002,6)"));
    // The period date is a spreadsheet formula, saved with its result.
    QCOMPARE(book.sheet(0)->formula(8, 3), QStringLiteral("=TEXT(DATE(2024,5,31),\"yyyy-mm-dd\")"));
    const QByteArray xml = partOf(readZip(target), QStringLiteral("xl/worksheets/sheet1.xml"));
    // The file keeps the total's error itself: its reader calculates again.
    QVERIFY(xml.contains("<c r=\"B8\" s=\"2\" t=\"e\"><v>#VALUE!</v></c>"));
    QCOMPARE(book.sheet(0)->value(8, 2).textValue(), QStringLiteral("#VALUE!"));
    QVERIFY(xml.contains("yyyy-mm-dd&quot;)</f><v>2024-05-31</v>") ||
            xml.contains("yyyy-mm-dd\")</f><v>2024-05-31</v>"));

    // Formats, merges, sizes and page set-up as designed.
    Worksheet* s = book.sheet(0);
    QCOMPARE(s->cellStyle(4, 2).numberFormat, QStringLiteral("#,##0.00"));
    QVERIFY(s->cellStyle(6, 2).fill.isValid());  // the emptied cell keeps its format
    QVERIFY(s->cellStyle(1, 1).font.bold);
    QCOMPARE(s->mergedRanges(), QList<CellRange>{CellRange::fromString(u"A1:C1")});
    QVERIFY(qAbs(s->rowHeight(1) - 30) < 0.01);
    QCOMPARE(s->pageSetup().orientation, sheets::Orientation::Landscape);
    QVERIFY(s->pageSetup().centerHorizontally);
    QCOMPARE(s->printTitleRows(), std::make_pair(1, 3));
    QCOMPARE(s->pageBreaks(), QList<int>{7});
    // Parts the fill has no business with are the bytes they were.
    const ZipParts after = readZip(target);
    for (const char* part :
         {"xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels", "xl/media/image1.png",
          "customXml/item1.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/styles.xml"})
      QCOMPARE(partOf(after, QString::fromLatin1(part)), partOf(parts, QString::fromLatin1(part)));
    // The workbook part asks readers to calculate again; its names stay.
    const QString names = QString::fromUtf8(partOf(after, QStringLiteral("xl/workbook.xml")));
    QVERIFY(names.contains(QStringLiteral("<definedName name=\"期末数\">报表!$B$4:$B$8</definedName>")));
    QVERIFY(names.contains(QStringLiteral("fullCalcOnLoad=\"1\"")));
    QVERIFY(xml.contains("<drawing r:id=\"rId1\"/>"));
    QVERIFY(xml.contains("<col min=\"1\" max=\"1\" width=\"24.625\" customWidth=\"1\"/>"));
  }

  // Sequences write down from their cell (or across with 横向), the cells
  // they write are visited like any other, and a sequence that reaches the
  // end of the scan ends the column.
  void sequences() {
    Workbook book(1);
    Worksheet* s = book.sheet(0);
    s->setText(2, 1, QStringLiteral("?会计科目名称序列()"));
    s->setText(5, 1, QStringLiteral("?cw(1001,6)"));  // below the three names: overwritten, then visited
    s->setText(6, 1, QStringLiteral("?cw(1002,6)"));
    s->setText(2, 3, QStringLiteral("?辅助科目名称横向序列(户头)"));
    s->setText(2, 195, QStringLiteral("?辅助科目金额横向序列(1122,6)"));
    s->setText(3, 3, QStringLiteral("?辅助科目名称序列2(过滤科目=1122)"));
    s->setText(8, 3, QStringLiteral("?辅助科目名称序列(坏)"));
    s->setText(10, 4, QStringLiteral("?会计科目代码序列()"));
    s->setText(11, 4, QStringLiteral("?cw(1002,6)"));
    ReportSequences seq;
    seq.accounts = [](FormulaContext&, const QString& f, int maxCount, QStringList& out, QString&) {
      if (maxCount != kMaxSequenceValues) return false;
      out = f.contains(QStringLiteral("名称"))
                ? QStringList{QStringLiteral("库存现金"), QStringLiteral("银行存款"),
                              QStringLiteral("?cw(1001,6)")}
                : QStringList(20, QStringLiteral("?cw(1002,6)"));
      return true;
    };
    seq.auxItems = [](FormulaContext&, const QString& f, int, QStringList& out, QString& error) {
      if (f.contains(QStringLiteral("坏"))) {
        error = QStringLiteral("参数太少");
        return true;
      }
      out = QStringList(10, QStringLiteral("7"));
      return true;
    };
    seq.auxItems2 = Gives({QStringLiteral("甲"), QStringLiteral("乙")});
    OpenLedger ctx;
    ReportFillCounts counts;
    FillReportSheet(*ctx, *s, seq, {}, &counts);
    QCOMPARE(s->valueText(2, 1), QStringLiteral("库存现金"));
    QCOMPARE(s->valueText(3, 1), QStringLiteral("银行存款"));
    QCOMPARE(s->valueText(4, 1), QStringLiteral("120.5"));  // a written formula, visited
    QCOMPARE(s->valueText(5, 1), QStringLiteral("120.5"));
    QCOMPARE(s->valueText(6, 1), QStringLiteral("500"));
    // Across: columns 3 … 12; from column 195 only up to 200.
    QCOMPARE(s->valueText(2, 12), QStringLiteral("7"));
    QCOMPARE(s->valueText(2, 13), QString());
    QCOMPARE(s->valueText(2, 200), QStringLiteral("7"));
    QCOMPARE(s->valueText(2, 201), QString());
    QCOMPARE(s->valueText(3, 3), QStringLiteral("甲"));
    QCOMPARE(s->valueText(3, 4), QString());  // the second kind writes down
    QCOMPARE(s->valueText(4, 3), QStringLiteral("乙"));
    QCOMPARE(s->valueText(8, 3), QStringLiteral("(公式错误)"));
    // A sequence of twenty from row 10 passes the scan's last row (26): the
    // rest of column D is not visited.
    QCOMPARE(s->valueText(11, 4), QStringLiteral("?cw(1002,6)"));
    QCOMPARE(s->valueText(29, 4), QStringLiteral("?cw(1002,6)"));
    QCOMPARE(counts.failed, 1);
  }

  // A failed cell shows why and is counted; a spreadsheet total over it is
  // an error, in the workbook and in the file, never the sum of the others.
  // A formula of 1000 characters is worked out, one of 1001 refused.
  void failedCellsFailTheirTotals() {
    Workbook book(1);
    Worksheet* s = book.sheet(0);
    s->setText(1, 2, QStringLiteral("?cw(1001,6)"));
    s->setText(2, 2, QStringLiteral("?cw(1001,99)"));  // no such fetch code: the call fails
    s->setText(3, 2, QStringLiteral("?10÷4"));
    s->setText(4, 2, QStringLiteral("?100") + QString(499, QChar(0)).replace(QChar(0), QStringLiteral("+0")));
    s->setText(5, 2, QStringLiteral("?10") + QString(499, QChar(0)).replace(QChar(0), QStringLiteral("+0")));
    s->setFormula(6, 2, QStringLiteral("=SUM(B1:B5)"));
    s->setFormula(7, 2, QStringLiteral("=B1+B5"));
    s->setFormula(8, 2, QStringLiteral("=ROUND(B2,2)"));
    s->setFormula(9, 2, QStringLiteral("=SUM(B6,B7)"));
    QCOMPARE(s->valueText(4, 2).size(), 1002);  // "?" and 1001 characters
    QCOMPARE(s->valueText(5, 2).size(), 1001);
    const QString source = path(QStringLiteral("失败.xlsx")), target = path(QStringLiteral("失败_填.xlsx"));
    QVERIFY(book.saveAs(source));
    OpenLedger ctx;
    const ReportFillResult r = FillReportWorkbook(*ctx, source, target, ReportSheets::First);
    QVERIFY(r.filled());
    QCOMPARE(r.counts.formulas, 5);
    QCOMPARE(r.counts.failed, 3);

    Workbook filled;
    QVERIFY(filled.open(target));
    const Worksheet* f = filled.sheet(0);
    QCOMPARE(f->valueText(1, 2), QStringLiteral("120.5"));
    QCOMPARE(f->valueText(2, 2), QStringLiteral("函数计算出错！"));
    QCOMPARE(f->valueText(3, 2), QStringLiteral("(公式错误)"));
    QCOMPARE(f->valueText(4, 2), QStringLiteral("(公式错误)"));
    QCOMPARE(f->valueText(5, 2), QStringLiteral("10"));
    const QString failed = QStringLiteral("#VALUE!");
    QCOMPARE(f->value(6, 2).textValue(), failed);
    QCOMPARE(f->valueText(7, 2), QStringLiteral("130.5"));
    QCOMPARE(f->value(8, 2).textValue(), failed);
    QCOMPARE(f->value(9, 2).textValue(), failed);
  }

  // A ledger table that cannot be read fails the cells that read it, as an
  // uncalculable formula does, and their total with them.
  void unreadableLedgerFailsItsCells() {
    Workbook book(1);
    Worksheet* s = book.sheet(0);
    s->setText(1, 1, QStringLiteral("?单位()"));
    s->setText(2, 1, QStringLiteral("?cw(1001,6)"));
    s->setText(3, 1, QStringLiteral("?cw(1002,6)"));
    s->setFormula(4, 1, QStringLiteral("=SUM(A2:A3)"));
    OpenLedger ctx(false);
    ReportFillCounts counts;
    FillReportSheet(*ctx, *s, StandardSequences(), {}, &counts);
    QCOMPARE(counts.formulas, 3);
    QCOMPARE(counts.failed, 2);
    QCOMPARE(s->valueText(1, 1), QStringLiteral("澄川商贸有限公司"));
    QCOMPARE(s->valueText(2, 1), QStringLiteral("函数计算出错！"));
    QVERIFY(s->isFailed(2, 1));
    QVERIFY(s->isFailed(3, 1));
    QVERIFY(!s->isFailed(1, 1));
    QCOMPARE(s->value(4, 1).textValue(), QStringLiteral("#VALUE!"));
  }

  // Sequence values that failed are marked and counted once per formula.
  void failedSequenceValues() {
    Workbook book(1);
    Worksheet* s = book.sheet(0);
    s->setText(1, 1, QStringLiteral("?会计科目金额序列()"));
    s->setFormula(5, 2, QStringLiteral("=SUM(A1:A3)"));
    ReportSequences seq;
    seq.accounts =
        Gives({QStringLiteral("5"), QStringLiteral("函数计算出错！"), QStringLiteral("四则运算出现错误")});
    OpenLedger ctx;
    ReportFillCounts counts;
    FillReportSheet(*ctx, *s, seq, {}, &counts);
    QCOMPARE(counts.failed, 1);
    QCOMPARE(s->valueText(1, 1), QStringLiteral("5"));
    QVERIFY(!s->isFailed(1, 1));
    QVERIFY(s->isFailed(2, 1));
    QVERIFY(s->isFailed(3, 1));
    QCOMPARE(s->value(5, 2).textValue(), QStringLiteral("#VALUE!"));
  }

  void sequenceError() {
    Workbook book(1);
    Worksheet* s = book.sheet(0);
    s->setText(1, 1, QStringLiteral("?辅助科目金额序列(1122)"));
    s->setText(2, 1, QStringLiteral("下一行"));
    ReportSequences seq;
    seq.auxItems = Gives({QStringLiteral("1")}, QStringLiteral("参数太少"));
    OpenLedger ctx;
    ReportFillCounts counts;
    FillReportSheet(*ctx, *s, seq, {}, &counts);
    QCOMPARE(s->valueText(1, 1), QStringLiteral("(公式错误)"));
    QCOMPARE(s->valueText(2, 1), QStringLiteral("下一行"));
    QCOMPARE(counts.failed, 1);
  }

  // The last formula of a used range that begins far from A1 is filled.
  void scansWholeUsedRange() {
    Workbook book(1);
    Worksheet* s = book.sheet(0);
    s->setText(30, 5, QStringLiteral("标题"));
    s->setText(69, 12, QStringLiteral("?cw(1001,6)"));
    const QString source = path(QStringLiteral("远.xlsx")), target = path(QStringLiteral("远_填.xlsx"));
    QVERIFY(book.saveAs(source));
    OpenLedger ctx;
    QVERIFY(FillReportWorkbook(*ctx, source, target, ReportSheets::First).filled());
    Workbook filled;
    QVERIFY(filled.open(target));
    QCOMPARE(filled.sheet(0)->valueText(69, 12), QStringLiteral("120.5"));
  }

  void blankDefinition_data() {
    QTest::addColumn<QString>("last");  // the cell that ends the used range
    QTest::addColumn<bool>("blank");
    QTest::newRow("two rows") << "C2" << true;
    QTest::newRow("two columns") << "B9" << true;
    QTest::newRow("three by three") << "C3" << false;
  }
  void blankDefinition() {
    QFETCH(QString, last);
    QFETCH(bool, blank);
    Workbook book(2);
    book.sheet(1)->setText(1, 1, QStringLiteral("?cw(1001,6)"));
    const CellRange at = CellRange::fromString(last);
    book.sheet(1)->setText(at.top, at.left, QStringLiteral("x"));
    const QString source = path(QStringLiteral("空.xlsx")), target = path(QStringLiteral("空_填.xlsx"));
    QVERIFY(book.saveAs(source));
    OpenLedger ctx;
    const ReportFillResult r = FillReportWorkbook(*ctx, source, target, ReportSheets::All);
    QVERIFY(r.filled());
    QCOMPARE(r.blank, blank);
    Workbook filled;
    QVERIFY(filled.open(target));
    QCOMPARE(filled.sheet(1)->valueText(1, 1), QStringLiteral("120.5"));  // filled all the same
  }

  // What is not written: the workbook read itself, a target a spreadsheet
  // program holds open, a source that is no workbook; a failed write leaves
  // the old copy.
  void refusals() {
    Workbook book(1);
    book.sheet(0)->setText(1, 1, QStringLiteral("?cw(1001,6)"));
    const QString source = path(QStringLiteral("快捷表_甲.xlsx"));
    QVERIFY(book.saveAs(source));
    OpenLedger ctx;

    ReportFillResult r = FillReportWorkbook(*ctx, source, source, ReportSheets::First);
    QCOMPARE(r.outcome, ReportFillResult::Outcome::SameFile);
    Workbook again;
    QVERIFY(again.open(source));
    QCOMPARE(again.sheet(0)->valueText(1, 1), QStringLiteral("?cw(1001,6)"));

    QDir().mkpath(path(QStringLiteral("报表")));
    const QString target = path(QStringLiteral("报表/快捷表_甲.xlsx"));
    QFile lock(path(QStringLiteral("报表/.~lock.快捷表_甲.xlsx#")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    r = FillReportWorkbook(*ctx, source, target, ReportSheets::First);
    QCOMPARE(r.outcome, ReportFillResult::Outcome::TargetInUse);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(lock.remove());

    QFile junk(path(QStringLiteral("坏.xlsx")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a workbook");
    junk.close();
    r = FillReportWorkbook(*ctx, junk.fileName(), target, ReportSheets::First);
    QCOMPARE(r.outcome, ReportFillResult::Outcome::SourceUnreadable);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!QFileInfo::exists(target));

    // A target named ".xls" is written as ".xlsx".
    r = FillReportWorkbook(*ctx, source, path(QStringLiteral("报表/旧.xls")), ReportSheets::First);
    QVERIFY(r.filled());
    QCOMPARE(QFileInfo(r.savedPath).fileName(), QStringLiteral("旧.xlsx"));

    // A folder that is not there: nothing written, nothing left behind.
    r = FillReportWorkbook(*ctx, source, path(QStringLiteral("没有的文件夹/报表.xlsx")), ReportSheets::First);
    QCOMPARE(r.outcome, ReportFillResult::Outcome::SaveFailed);
    QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Hidden | QDir::Files).isEmpty());
  }

  void fileNames() {
    QCOMPARE(ReportDefinitionFileName(12), QStringLiteral("报表定义_帐套12.xlsx"));
    QCOMPARE(MonthReportFileName(3, 2024, 5), QStringLiteral("报表_帐套3_202405.xlsx"));
    QCOMPARE(MonthReportFileName(3, 2024, 11), QStringLiteral("报表_帐套3_202411.xlsx"));
  }
};

QTEST_GUILESS_MAIN(TstReportWorkbook)
#include "tst_reportworkbook.moc"
