// An existing workbook edited in place: what the program changes changes,
// everything else of the file stays as it was.

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "ZipFixture.h"
#include "platform/sheets/Workbook.h"

using namespace sheets;

namespace {

// The content types list an Override for every XML part the fixture has, including calcChain and
// the drawing, plus Defaults for png, rels and xml.
const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="png" ContentType="image/png"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/><Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/><Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/><Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>)";

// The package root relationships point to the workbook and to both docProps parts.
const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The docProps parts are never modelled. An untouched save must reproduce them byte for byte.
const char* kApp =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>Microsoft Excel</Application></Properties>)";

const char* kCore =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>会计</dc:creator></cp:coreProperties>)";

// Two sheets: 报表 (rId1) and 其他 (rId2). There is a print-titles name local to sheet 0 covering rows
// 1 to 3, and a global name 税率 pointing at B2. calcPr has no fullCalcOnLoad; tests expect it to
// appear after edits.
const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><fileVersion appName="xl" lastEdited="7" lowestEdited="7" rupBuild="27328"/><workbookPr defaultThemeVersion="164011"/><bookViews><workbookView xWindow="0" yWindow="0" windowWidth="20490" windowHeight="7530"/></bookViews><sheets><sheet name="报表" sheetId="1" r:id="rId1"/><sheet name="其他" sheetId="2" r:id="rId2"/></sheets><definedNames><definedName name="_xlnm.Print_Titles" localSheetId="0">报表!$1:$3</definedName><definedName name="税率">报表!$B$2</definedName></definedNames><calcPr calcId="171027"/></workbook>)";

// The relationship ids are not in order. The damage test renames rId2, the id through which the
// workbook finds sheet2.xml.
const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/><Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// Styles: 0 plain, 1 bold title, 2 "#,##0.00" with thin borders; a dxf for
// the conditional format.
const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"><fonts count="2" x14ac:knownFonts="1"><font><sz val="11"/><color theme="1"/><name val="宋体"/><family val="2"/><charset val="134"/><scheme val="minor"/></font><font><b/><sz val="16"/><color theme="1"/><name val="宋体"/><family val="3"/><charset val="134"/><scheme val="minor"/></font></fonts><fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill></fills><borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"><color indexed="64"/></left><right style="thin"><color indexed="64"/></right><top style="thin"><color indexed="64"/></top><bottom style="thin"><color indexed="64"/></bottom><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment vertical="center"/></xf></cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"><alignment vertical="center"/></xf><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"><alignment vertical="center"/></xf><xf numFmtId="4" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"><alignment vertical="center"/></xf><xf numFmtId="0" fontId="0" fillId="2" borderId="0" xfId="0" applyFill="1"><alignment vertical="center"/></xf></cellXfs><cellStyles count="1"><cellStyle name="常规" xfId="0" builtinId="0"/></cellStyles><dxfs count="1"><dxf><font><color rgb="FF9C0006"/></font></dxf></dxfs><tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/></styleSheet>)";

// Four strings: 0 the title; 1 two rich runs that read back joined as "项目（注）"; 2 a string with
// phonetic properties; 3 a string whose leading and trailing spaces are kept through
// xml:space="preserve". A string added by an edit must get index 4.
const char* kStrings =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4"><si><t>资产负债表</t></si><si><r><rPr><b/><sz val="11"/><color theme="1"/><rFont val="宋体"/><family val="3"/><charset val="134"/><scheme val="minor"/></rPr><t>项目</t></r><r><rPr><sz val="11"/><color rgb="FFFF0000"/><rFont val="宋体"/><family val="3"/><charset val="134"/><scheme val="minor"/></rPr><t>（注）</t></r></si><si><t>货币资金</t><phoneticPr fontId="1" type="noConversion"/></si><si><t xml:space="preserve"> 合计 </t></si></sst>)";

// A1 title (merged A1:D1), A2 rich header, B2 tax rate, rows 4-6 figures,
// C4:C6 a shared formula, B7 a total; a picture, a validation and a
// conditional format the engine does not model.
const char* kSheet1 =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"><sheetPr><tabColor rgb="FF00B050"/><pageSetUpPr fitToPage="0"/></sheetPr><dimension ref="A1:D7"/><sheetViews><sheetView tabSelected="1" zoomScale="85" workbookViewId="0"><selection activeCell="B5" sqref="B5"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight="13.5" x14ac:dyDescent="0.15"/><cols><col min="1" max="1" width="20.625" customWidth="1"/><col min="2" max="3" width="12.75" style="2" customWidth="1"/></cols><sheetData><row r="1" spans="1:4" ht="28.5" customHeight="1" x14ac:dyDescent="0.15"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" s="1"/><c r="C1" s="1"/><c r="D1" s="1"/></row><row r="2" spans="1:4" x14ac:dyDescent="0.15"><c r="A2" t="s"><v>1</v></c><c r="B2" s="3"><v>0.13</v></c></row><row r="4" spans="1:4" x14ac:dyDescent="0.15"><c r="A4" t="s"><v>2</v></c><c r="B4" s="2"><v>100</v></c><c r="C4" s="2"><f t="shared" ref="C4:C6" si="0">B4*(1+$B$2)</f><v>113</v></c></row><row r="5" spans="1:4" x14ac:dyDescent="0.15"><c r="B5" s="2"><v>200</v></c><c r="C5" s="2"><f t="shared" si="0"/><v>226</v></c></row><row r="6" spans="1:4" x14ac:dyDescent="0.15"><c r="B6" s="2"><v>300</v></c><c r="C6" s="2"><f t="shared" si="0"/><v>339</v></c></row><row r="7" spans="1:4" x14ac:dyDescent="0.15"><c r="A7" t="s"><v>3</v></c><c r="B7" s="2"><f>SUM(B4:B6)</f><v>600</v></c><c r="D7" t="inlineStr"><is><r><rPr><i/></rPr><t>备注</t></r></is></c></row></sheetData><mergeCells count="1"><mergeCell ref="A1:D1"/></mergeCells><conditionalFormatting sqref="B4:B6"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>250</formula></cfRule></conditionalFormatting><dataValidations count="1"><dataValidation type="decimal" allowBlank="1" showInputMessage="1" showErrorMessage="1" sqref="B2"><formula1>0</formula1><formula2>1</formula2></dataValidation></dataValidations><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/><pageSetup paperSize="9" orientation="portrait" horizontalDpi="600" verticalDpi="600"/><headerFooter><oddFooter>&amp;C第 &amp;P 页，共 &amp;N 页</oddFooter></headerFooter><drawing r:id="rId1"/></worksheet>)";

// Links sheet 1's <drawing r:id="rId1"/> to the drawing part.
const char* kSheet1Rels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>)";

// A single picture anchored to one cell through rId1. Its position is stored as zero-based column
// 5, row 1.
const char* kDrawing =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:oneCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="952500" cy="952500"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="图片 1"/><xdr:cNvPicPr><a:picLocks noChangeAspect="1"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill><a:blip xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>)";

// Links the picture's r:embed="rId1" to the PNG in xl/media.
const char* kDrawingRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/></Relationships>)";

// Sheet 其他 holds a single value, A1 = 42. The checksum damage case finds these bytes in the
// archive.
const char* kSheet2 =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="13.5"/><sheetData><row r="1"><c r="A1"><v>42</v></c></row></sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

// The chain lists the four formula cells C4, C5, C6 and B7. A save that changes formulas must drop
// it.
const char* kCalcChain =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="C4" i="1"/><c r="C5"/><c r="C6"/><c r="B7"/></calcChain>)";

const char* kTheme =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office 主题"><a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1></a:clrScheme></a:themeElements></a:theme>)";

// An 8×8 red PNG encoded in memory. The sheet-adding test calls it again and expects the saved
// image to equal a fresh encoding byte for byte.
QByteArray pngBytes() {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return out;
}

// The order of this list is the order of entries in the zip. The patch test checks that order
// survives a save, and the sheet-loss test inserts a part at index 8, between sheet1's
// relationships (index 7) and sheet2.xml.
ZipParts fixtureParts() {
  return {
      {QStringLiteral("[Content_Types].xml"), kContentTypes},
      {QStringLiteral("_rels/.rels"), kRootRels},
      {QStringLiteral("docProps/app.xml"), kApp},
      {QStringLiteral("docProps/core.xml"), kCore},
      {QStringLiteral("xl/workbook.xml"), kWorkbook},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
      {QStringLiteral("xl/worksheets/sheet1.xml"), kSheet1},
      {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), kSheet1Rels},
      {QStringLiteral("xl/worksheets/sheet2.xml"), kSheet2},
      {QStringLiteral("xl/drawings/drawing1.xml"), kDrawing},
      {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"), kDrawingRels},
      {QStringLiteral("xl/media/image1.png"), pngBytes()},
      {QStringLiteral("xl/theme/theme1.xml"), kTheme},
      {QStringLiteral("xl/styles.xml"), kStyles},
      {QStringLiteral("xl/sharedStrings.xml"), kStrings},
      {QStringLiteral("xl/calcChain.xml"), kCalcChain},
  };
}

// Names of the parts whose bytes differ (or that one side lacks).
QStringList changedParts(const ZipParts& a, const ZipParts& b) {
  // Lists every part of a that is missing from b or differs from it, then every part found only in
  // b. Sorting makes the result independent of entry order, so two archives with the same parts
  // give an empty list.
  QStringList out;
  for (const auto& [name, data] : a)
    if (!hasPart(b, name) || partOf(b, name) != data) out << name;
  for (const auto& [name, data] : b)
    if (!hasPart(a, name)) out << name;
  out.sort();
  return out;
}

}  // namespace

// initTestCase writes m_fixture once. Every test reads it and writes its own output under a
// distinct name, and failedSaveLeavesTheTargetAlone checks that the fixture still matches
// fixtureParts().
class TstXlsxInPlace : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_fixture;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_fixture = m_dir.filePath(QStringLiteral("fixture.xlsx"));
    QVERIFY(writeZip(m_fixture, fixtureParts()));
  }

  void readsWhatTheFileHolds() {
    Workbook wb;
    QVERIFY2(wb.open(m_fixture), qPrintable(wb.errorString()));
    QCOMPARE(wb.sourceFormat(), FileFormat::Xlsx);
    QCOMPARE(wb.sheetCount(), 2);
    QCOMPARE(wb.sheet(0)->name(), QStringLiteral("报表"));
    QCOMPARE(wb.sheet(QStringLiteral("其他"))->valueText(1, 1), QStringLiteral("42"));
    Worksheet* ws = wb.sheet(0);
    QCOMPARE(ws->valueText(1, 1), QStringLiteral("资产负债表"));
    // The two rich runs of string 1 read as one text, with their formatting left out.
    QCOMPARE(ws->valueText(2, 1), QStringLiteral("项目（注）"));
    QCOMPARE(ws->valueText(7, 1), QStringLiteral(" 合计 "));
    QCOMPARE(ws->valueText(7, 4), QStringLiteral("备注"));
    // C5 shares C4's master "B4*(1+$B$2)". Moving down one row turns the relative B4 into B5,
    // while the absolute $B$2 stays as it is.
    QCOMPARE(ws->formula(5, 3), QStringLiteral("=B5*(1+$B$2)"));
    // The cached value is taken from the file: 300 × 1.13 = 339.
    QCOMPARE(ws->valueText(6, 3), QStringLiteral("339"));
    // B7 uses format 2, number format "#,##0.00", so the cached 600 displays as "600.00".
    QCOMPARE(ws->displayText(7, 2), QStringLiteral("600.00"));
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("A1:D7"));
    QCOMPARE(ws->mergedRanges(), QList<CellRange>{CellRange::fromString(QStringLiteral("A1:D1"))});
    QCOMPARE(ws->columnWidth(1), 20.0);
    QCOMPARE(ws->rowHeight(1), 28.5);
    // Row 2 has no ht attribute, so it takes the sheet's defaultRowHeight of 13.5.
    QCOMPARE(ws->rowHeight(2), 13.5);
    QVERIFY(ws->cellStyle(1, 1).font.bold);
    // Style 1 points at font 1, which is bold and of size 16.
    QCOMPARE(ws->cellStyle(1, 1).font.size, 16.0);
    QCOMPARE(ws->cellStyle(4, 2).bottom.style, LineStyle::Thin);
    // Style 3 uses fill 2, whose foreground color is FFFFFF00: alpha FF, then red 255, green 255,
    // blue 0.
    QCOMPARE(ws->cellStyle(2, 2).fill, QColor(255, 255, 0));
    // Print_Titles reads "报表!$1:$3", so the rows are 1 to 3.
    QCOMPARE(ws->printTitleRows(), std::make_pair(1, 3));
    QCOMPARE(ws->pageSetup().paperSize, int(PaperA4));
    // The footer reads back with &amp; decoded to a plain &.
    QCOMPARE(ws->pageSetup().footer, QStringLiteral("&C第 &P 页，共 &N 页"));
  }

  void untouchedSaveKeepsEveryPart() {
    Workbook wb;
    QVERIFY(wb.open(m_fixture));
    wb.sheet(0)->valueText(5, 3);  // reading changes nothing
    const QString out = m_dir.filePath(QStringLiteral("same.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    // With no edits, every part, including docProps, the theme, the drawing and calcChain, must
    // come back byte-identical.
    QCOMPARE(changedParts(readZip(m_fixture), readZip(out)), QStringList());
  }

  void patchChangesOnlyWhatWasWritten() {
    Workbook wb;
    QVERIFY(wb.open(m_fixture));
    Worksheet* ws = wb.sheet(0);
    // Changing B5 from 200 to 250 makes C5 = 250 × 1.13 = 282.5, which the saved file must carry
    // as C5's cached result.
    ws->setText(5, 2, QStringLiteral("250"));   // a figure the shared formula reads
    // A8 is a new text. It becomes shared string index 4, after the existing 0 to 3.
    ws->setText(8, 1, QStringLiteral("新行"));  // a new text
    const QString out = m_dir.filePath(QStringLiteral("patched.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const ZipParts before = readZip(m_fixture), after = readZip(out);
    // Exactly three parts may change: sharedStrings (a string appended), workbook (fullCalcOnLoad
    // set) and sheet1 (the edited cells). Styles, calcChain and content types stay untouched.
    QCOMPARE(changedParts(before, after),
             (QStringList{QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/workbook.xml"),
                          QStringLiteral("xl/worksheets/sheet1.xml")}));
    // Part order is kept.
    QStringList namesBefore, namesAfter;
    // The two name lists are built in entry order, so the comparison also checks the sequence of
    // parts.
    for (const auto& p : before) namesBefore << p.first;
    for (const auto& p : after) namesAfter << p.first;
    QCOMPARE(namesAfter, namesBefore);

    const QString sheet = QString::fromUtf8(partOf(after, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Unmodelled parts of the sheet survive, in their places.
    for (
        const char* kept :
        {R"(<sheetPr><tabColor rgb="FF00B050"/><pageSetUpPr fitToPage="0"/></sheetPr>)",
         R"(<selection activeCell="B5" sqref="B5"/>)", R"(x14ac:dyDescent="0.15")",
         R"(<conditionalFormatting sqref="B4:B6"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>250</formula></cfRule></conditionalFormatting>)",
         R"(<formula1>0</formula1><formula2>1</formula2></dataValidation></dataValidations>)",
         R"(horizontalDpi="600")", R"(<drawing r:id="rId1"/>)",
         R"(<c r="C4" s="2"><f t="shared" ref="C4:C6" si="0">B4*(1+$B$2)</f>)",
         R"(<c r="D7" t="inlineStr"><is><r><rPr><i/></rPr><t>备注</t></r></is></c>)",
         R"(<c r="B5" s="2"><v>250</v></c>)", R"(<mergeCell ref="A1:D1"/>)"})
      QVERIFY2(sheet.contains(QString::fromUtf8(kept)), kept);
    // Markup the engine keeps without modelling must stay in schema order around the elements it
    // does rewrite: merges before conditional formats, header and footer before the drawing.
    QVERIFY(sheet.indexOf(QStringLiteral("<mergeCells")) <
            sheet.indexOf(QStringLiteral("<conditionalFormatting")));
    QVERIFY(sheet.indexOf(QStringLiteral("<headerFooter")) < sheet.indexOf(QStringLiteral("<drawing")));
    // The shared formula now reads 250: its cached result follows.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C5\" s=\"2\"><f t=\"shared\" si=\"0\"/><v>282.5</v></c>")));
    // Earlier strings keep their index and markup; the new one is appended.
    const QString sst = QString::fromUtf8(partOf(after, QStringLiteral("xl/sharedStrings.xml")));
    // Run properties and phonetic settings of the existing strings survive, so the shared-string
    // part is patched rather than regenerated.
    QVERIFY(sst.contains(QStringLiteral("<rFont val=\"宋体\"/>")));
    QVERIFY(sst.contains(QStringLiteral("<phoneticPr fontId=\"1\" type=\"noConversion\"/>")));
    QVERIFY(sst.indexOf(QStringLiteral("合计")) < sst.indexOf(QStringLiteral("新行")));
    // The new A8 cell refers to the appended string by index 4.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A8\" t=\"s\"><v>4</v></c>")));
    const QString book = QString::fromUtf8(partOf(after, QStringLiteral("xl/workbook.xml")));
    QVERIFY(book.contains(QStringLiteral("<definedName name=\"税率\">报表!$B$2</definedName>")));
    // fullCalcOnLoad makes spreadsheet programs recalculate when they open the file.
    QVERIFY(book.contains(QStringLiteral("fullCalcOnLoad=\"1\"")));

    // Reading back checks the patched output: the recalculated C5, the new text and an untouched
    // rich string.
    Workbook again;
    QVERIFY(again.open(out));
    QCOMPARE(again.sheet(0)->valueText(5, 3), QStringLiteral("282.5"));
    QCOMPARE(again.sheet(0)->valueText(8, 1), QStringLiteral("新行"));
    QCOMPARE(again.sheet(0)->valueText(2, 1), QStringLiteral("项目（注）"));
  }

  void changedFormulasDropTheCalculationChain() {
    Workbook wb;
    QVERIFY(wb.open(m_fixture));
    Worksheet* ws = wb.sheet(0);
    // Overwriting C6, a member of the shared group C4:C6, breaks the group. The remaining members
    // must be written with their own formulas, and C5's formula is translated to B5.
    ws->setText(6, 3, QStringLiteral("1"));  // breaks the shared formula group
    // The formula is given in lower case and is saved as B7*2. B8 = 600 × 2 = 1200.
    ws->setFormula(8, 2, QStringLiteral("=b7*2"));
    // Bolding B8 needs a format that does not exist yet, so a fifth cellXf is appended and the
    // count goes from 4 to 5.
    ws->setBold(CellRange(8, 2), true);
    const QString out = m_dir.filePath(QStringLiteral("formulas.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const ZipParts after = readZip(out);
    // The calculation chain still lists C6, which now holds a plain number, so the part is removed
    // together with its content-type override and its relationship.
    QVERIFY(!hasPart(after, QStringLiteral("xl/calcChain.xml")));
    QVERIFY(!partOf(after, QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    QVERIFY(!partOf(after, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    const QString sheet = QString::fromUtf8(partOf(after, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The rest of the group is written out cell by cell.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C4\" s=\"2\"><f>B4*(1+$B$2)</f><v>")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C5\" s=\"2\"><f>B5*(1+$B$2)</f><v>")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C6\" s=\"2\"><v>1</v></c>")));
    QVERIFY(sheet.contains(QStringLiteral("<f>B7*2</f><v>1200</v>")));
    // The changed style is appended; the old ones stay where they were.
    const QString styles = QString::fromUtf8(partOf(after, QStringLiteral("xl/styles.xml")));
    QVERIFY(styles.contains(QStringLiteral("<cellXfs count=\"5\">")));
    // The differential formats used by the conditional format stay exactly as they were.
    QVERIFY(styles.contains(
        QStringLiteral("<dxfs count=\"1\"><dxf><font><color rgb=\"FF9C0006\"/></font></dxf></dxfs>")));
    Workbook again;
    QVERIFY(again.open(out));
    QVERIFY(again.sheet(0)->cellStyle(8, 2).font.bold);
    // B8 lies in column B, whose <col> carries style 2, so the new format combines that number
    // format with bold.
    QCOMPARE(again.sheet(0)->cellStyle(8, 2).numberFormat,
             QStringLiteral("#,##0.00"));  // the column's format
    QCOMPARE(again.sheet(0)->valueText(8, 2), QStringLiteral("1200"));
  }

  void addedSheetMovesSheetLocalNames() {
    Workbook wb;
    QVERIFY(wb.open(m_fixture));
    // Inserting at index 0 puts the new sheet first, and the test expects it to be called Sheet3
    // and to become the active sheet.
    Worksheet* added = wb.insertSheet(0);
    QCOMPARE(added->name(), QStringLiteral("Sheet3"));
    QCOMPARE(wb.activeSheetIndex(), 0);
    added->setText(1, 1, QStringLiteral("索引"));
    // The print-titles name was local to index 0. After the insert, it must follow 报表 to index 1.
    QCOMPARE(wb.sheet(1)->printTitleRows(), std::make_pair(1, 3));
    const QString out = m_dir.filePath(QStringLiteral("added.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    Workbook again;
    QVERIFY(again.open(out));
    QCOMPARE(again.sheetCount(), 3);
    QCOMPARE(again.sheet(0)->name(), QStringLiteral("Sheet3"));
    QCOMPARE(again.activeSheetIndex(), 0);
    QCOMPARE(again.sheet(1)->printTitleRows(), std::make_pair(1, 3));
    // The new sheet has no print titles, which reads as (0, 0).
    QCOMPARE(again.sheet(0)->printTitleRows(), std::make_pair(0, 0));
    const ZipParts after = readZip(out);
    // Only the newly selected sheet carries the selection mark.
    QVERIFY(!partOf(after, QStringLiteral("xl/worksheets/sheet1.xml")).contains("tabSelected"));
    QVERIFY(partOf(after, QStringLiteral("xl/worksheets/sheet3.xml")).contains("tabSelected=\"1\""));
    // The picture's bytes are copied unchanged.
    QCOMPARE(partOf(after, QStringLiteral("xl/media/image1.png")), pngBytes());
  }

  // Names local to a sheet follow it whatever their kind; a name past the
  // last sheet stays past it; a name of a sheet that did not move keeps its text.
  void sheetLocalNamesKeepTheirSheets() {
    ZipParts parts = fixtureParts();
    // Adds two local names: a print area on sheet 1 (其他) and a name 旧 whose localSheetId of 4 lies
    // past the last of the two sheets.
    for (auto& [name, data] : parts)
      if (name == QStringLiteral("xl/workbook.xml"))
        data.replace("</definedNames>",
                     "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">其他!$A$1:$B$2</definedName>"
                     "<definedName name=\"旧\" localSheetId=\"4\">0</definedName></definedNames>");
    const QString in = m_dir.filePath(QStringLiteral("local.xlsx"));
    QVERIFY(writeZip(in, parts));
    Workbook wb;
    QVERIFY2(wb.open(in), qPrintable(wb.errorString()));
    // Inserting at 1 leaves 报表 at 0, moves 其他 from 1 to 2 and shifts 旧 from 4 to 5. Print_Titles
    // stays at 0 with its text unchanged.
    wb.insertSheet(1)->setText(1, 1, QStringLiteral("插入"));
    const QString out = m_dir.filePath(QStringLiteral("local-out.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const QString book = QString::fromUtf8(partOf(readZip(out), QStringLiteral("xl/workbook.xml")));
    for (const char* name :
         {R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">报表!$1:$3</definedName>)",
          R"(<definedName name="_xlnm.Print_Area" localSheetId="2">其他!$A$1:$B$2</definedName>)",
          R"(<definedName name="旧" localSheetId="5">0</definedName>)"})
      QVERIFY2(book.contains(QString::fromUtf8(name)), name);
    Workbook again;
    QVERIFY(again.open(out));
    QCOMPARE(again.sheet(0)->printTitleRows(), std::make_pair(1, 3));
    QCOMPARE(again.sheet(2)->name(), QStringLiteral("其他"));
  }

  void saveOverTheOpenFileLeavesNoTemporaryFile() {
    const QString path = m_dir.filePath(QStringLiteral("own.xlsx"));
    QVERIFY(writeZip(path, fixtureParts()));
    Workbook wb;
    QVERIFY(wb.open(path));
    wb.sheet(0)->setNumber(2, 2, 0.17);
    // The first save replaces the file that the workbook was opened from.
    QVERIFY(wb.save());
    // The second save has to read the unchanged parts from the file written by the first save.
    wb.sheet(0)->setNumber(2, 2, 0.09);  // again, from the file just written
    QVERIFY(wb.save());
    // After both saves, no hidden file matching ".~*" may remain in the directory.
    QCOMPARE(QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".~*")}, QDir::Hidden | QDir::Files),
             QStringList());
    Workbook again;
    QVERIFY(again.open(path));
    QCOMPARE(again.sheet(0)->valueText(2, 2), QStringLiteral("0.09"));
    // C4 = 100 × (1 + 0.09) = 109, recalculated from the last rate that was written.
    QCOMPARE(again.sheet(0)->valueText(4, 3), QStringLiteral("109"));
    // No part is added or dropped, because only a number changed and no formula did.
    QVERIFY(readZip(path).size() == fixtureParts().size());
  }

  // A sheet that cannot be read never opens as an empty sheet that would
  // swallow what is written into it.
  void damagedSheetRefusesToOpen_data() {
    // Each damage hits only 其他 (sheet2.xml) or the relationship that leads to it.
    QTest::addColumn<QString>("damage");
    QTest::newRow("part missing") << "missing";
    QTest::newRow("malformed") << "malformed";
    QTest::newRow("no worksheet") << "other root";
    QTest::newRow("checksum wrong") << "checksum";
    QTest::newRow("no relationship") << "no relationship";
  }
  void damagedSheetRefusesToOpen() {
    QFETCH(QString, damage);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet2.xml");
    ZipParts parts;
    for (const auto& p : fixtureParts()) {
      if (p.first == sheetPart) {
        if (damage == u"missing") continue;
        if (damage == u"malformed") {
          // Cutting the part just before the first </row> leaves XML with unclosed elements.
          parts.append({p.first, p.second.left(p.second.indexOf("</row>"))});
          continue;
        }
        if (damage == u"other root") {
          // A well-formed part whose root is not a worksheet.
          parts.append({p.first, QByteArray("<chartsheet/>")});
          continue;
        }
      }
      if (p.first == u"xl/_rels/workbook.xml.rels" && damage == u"no relationship") {
        QByteArray rels = p.second;
        // After this rename, the workbook's r:id="rId2" names no relationship, so sheet 其他 has no
        // part.
        rels.replace("Id=\"rId2\"", "Id=\"rId9\"");
        parts.append({p.first, rels});
        continue;
      }
      parts.append(p);
    }
    const QString path = m_dir.filePath(QStringLiteral("damaged.xlsx"));
    // The checksum case below searches the raw archive for "<v>42</v>", so it depends on that text
    // appearing unpacked in the written file.
    QVERIFY(writeZip(path, parts, sheetPart));
    if (damage == u"checksum") {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QByteArray bytes = f.readAll();
      const qsizetype at = bytes.indexOf("<v>42</v>");
      QVERIFY(at > 0);
      // at + 3 is the '4' of "<v>42</v>". Turning it into '7' changes the entry's bytes so that
      // they no longer match its CRC-32.
      bytes[at + 3] = '7';
      f.seek(0);
      f.write(bytes);
    }
    Workbook wb;
    QVERIFY(!wb.open(path));
    QVERIFY2(wb.errorString().contains(path), qPrintable(wb.errorString()));
    // The message must name the file and quote the sheet that failed.
    QVERIFY2(wb.errorString().contains(QStringLiteral("\"其他\"")), qPrintable(wb.errorString()));
    // The workbook is left as it was: new and empty.
    QCOMPARE(wb.sheetCount(), 3);
    QVERIFY(wb.fileName().isEmpty());
  }

  // A sheet packed away that cannot be read back makes the save fail.
  void sheetLostAfterOpeningFailsTheSave() {
    const QString path = m_dir.filePath(QStringLiteral("vanishing.xlsx"));
    ZipParts parts = fixtureParts();
    // a large part between the sheets keeps the second out of any read buffer
    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // Index 8 places the noise between sheet1's relationships and sheet2.xml.
    parts.insert(8, {QStringLiteral("xl/media/noise.bin"), noise});
    QVERIFY(writeZip(path, parts));
    Workbook wb;
    // With a limit of 1, each sheet other than the one in use must be read back from the file when
    // it is needed again.
    wb.setCellMemoryLimit(1);  // every sheet but the one in use is packed away
    QVERIFY(wb.open(path));
    wb.sheet(0)->setNumber(2, 2, 0.2);
    {
      // the file is overwritten under the open workbook
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      // Zeros of the same length replace the whole file while the workbook still depends on it.
      f.write(QByteArray(f.size(), '\0'));
    }
    // Touching sheet 1 requires its contents, which can now no longer be read from the file.
    wb.sheet(1)->setNumber(1, 1, 7);
    const QString out = m_dir.filePath(QStringLiteral("vanishing-out.xlsx"));
    QVERIFY(!wb.saveAs(out));
    QVERIFY2(wb.errorString().contains(QStringLiteral("\"其他\"")), qPrintable(wb.errorString()));
    // A failed save must neither report success nor leave a partial output file.
    QVERIFY(!QFile::exists(out));
  }

  // Formulas the engine does not calculate: functions it lacks, a defined
  // name, an array formula; a sum over them; a sheet that reads the first.
  static ZipParts calculationParts() {
    // Cached results: B1 SUMIF of A1:A3 over 1 is 2 + 3 = 5; the array C1:C3 holds 2, 4, 6; D1
    // uses the defined name, 0.13 × 1; B2 VLOOKUP finds 2; B3 = 5 + 2 = 7; D3 = 3 × 2 = 6; C4 = 4
    // + 6 = 10.
    const QByteArray data = sheetXml(
        R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>SUMIF(A1:A3,"&gt;1")</f><v>5</v></c><c r="C1"><f t="array" ref="C1:C3">A1:A3*2</f><v>2</v></c><c r="D1"><f>税率*A1</f><v>0.13</v></c></row>)"
        R"(<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f>VLOOKUP(2,A1:A3,1,FALSE)</f><v>2</v></c><c r="C2"><v>4</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f>SUM(B1:B2)</f><v>7</v></c><c r="C3"><v>6</v></c><c r="D3"><f>A3*2</f><v>6</v></c></row>)"
        R"(<row r="4"><c r="C4"><f>SUM(C2:C3)</f><v>10</v></c></row>)");
    // On sheet 汇总, A1 = 数据!A1 × 10 = 10 reads the first sheet across sheets.
    const QByteArray other =
        sheetXml(R"(<row r="1"><c r="A1"><f>数据!A1*10</f><v>10</v></c><c r="B1"><v>1</v></c></row>)");
    ZipParts parts = bookParts({data, other}, {}, {QStringLiteral("数据"), QStringLiteral("汇总")});
    // The defined name 税率 = 0.13 is added after </sheets>, so D1 has a name to refer to.
    for (auto& p : parts)
      if (p.first == u"xl/workbook.xml")
        p.second.replace(
            "</sheets>",
            "</sheets><definedNames><definedName name=\"税率\">0.13</definedName></definedNames>");
    return parts;
  }

  // An array formula keeps its formula, range and result, and the results
  // the engine does not calculate are written back as the file had them
  // while no cell they may read changed.
  void resultsTheEngineDoesNotCalculateStand() {
    const QString path = m_dir.filePath(QStringLiteral("calc.xlsx"));
    QVERIFY(writeZip(path, calculationParts()));
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    Worksheet* ws = wb.sheet(0);
    QCOMPARE(ws->formula(1, 3), QStringLiteral("=A1:A3*2"));
    // The array's cells outside its anchor, such as C2 = 4, take their values from the file.
    QCOMPARE(ws->value(1, 3), Value::number(2));
    QCOMPARE(ws->value(2, 3), Value::number(4));
    QCOMPARE(ws->value(1, 2), Value::number(5));
    QCOMPARE(ws->value(1, 4), Value::number(0.13));
    QCOMPARE(ws->value(3, 2), Value::number(7));
    // Bolding A5 moves no figure, so every cached result must be written back unchanged.
    ws->setBold(CellRange(5, 1), true);  // a change that moves no figure
    const QString out = m_dir.filePath(QStringLiteral("calc-styled.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const QString sheet = QString::fromUtf8(partOf(readZip(out), QStringLiteral("xl/worksheets/sheet1.xml")));
    for (const char* kept : {R"(<c r="B1"><f>SUMIF(A1:A3,"&gt;1")</f><v>5</v></c>)",
                             R"(<c r="C1"><f t="array" ref="C1:C3">A1:A3*2</f><v>2</v></c>)",
                             R"(<c r="C2"><v>4</v></c>)", R"(<c r="D1"><f>税率*A1</f><v>0.13</v></c>)",
                             R"(<c r="B2"><f>VLOOKUP(2,A1:A3,1,FALSE)</f><v>2</v></c>)",
                             R"(<c r="B3"><f>SUM(B1:B2)</f><v>7</v></c>)"})
      QVERIFY2(sheet.contains(QString::fromUtf8(kept)), kept);
    // No result may be replaced by an error cell.
    QVERIFY(!sheet.contains(QStringLiteral("t=\"e\"")));
    // the other sheet was not touched
    QCOMPARE(partOf(readZip(out), QStringLiteral("xl/worksheets/sheet2.xml")),
             partOf(calculationParts(), QStringLiteral("xl/worksheets/sheet2.xml")));
  }

  // A result the engine cannot calculate stays as the file has it while no
  // cell its formula reads was written, directly or through the formulas of
  // the cells it reads, on its sheet or another; one that reads a written
  // cell, or cells its text does not name (INDIRECT), is saved without.
  // Either way spreadsheet programs calculate on opening, and the engine
  // reads a kept result back as known.
  void resultsOfUnchangedInputsStand_data() {
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("cell");
    // B1 reads A2, which is A1 × 2, so B1 depends on A1 through a formula. C1 reads 账!A1:A3. D1
    // uses INDIRECT, so its result is never kept.
    QTest::addColumn<QStringList>("kept");  // of B1 (through A2), C1 (on 账), D1 (INDIRECT)
    // E5 is read by nothing, so B1 and C1 keep their results.
    QTest::newRow("a cell nothing reads") << 0 << "E5" << QStringList{"B1", "C1"};
    // A1 feeds A2, and A2 feeds B1, so only C1 keeps its result.
    QTest::newRow("read through a formula") << 0 << "A1" << QStringList{"C1"};
    // 账!A2 lies inside C1's range, so only B1 keeps its result.
    QTest::newRow("on the other sheet") << 1 << "A2" << QStringList{"B1"};
    // 账!B2 lies outside A1:A3, so both results stay.
    QTest::newRow("beside the other sheet's range") << 1 << "B2" << QStringList{"B1", "C1"};
  }
  void resultsOfUnchangedInputsStand() {
    QFETCH(int, sheet);
    QFETCH(QString, cell);
    QFETCH(QStringList, kept);
    const QByteArray data = sheetXml(
        R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>VLOOKUP(2,A2:A2,1,FALSE)</f><v>2</v></c>)"
        R"(<c r="C1"><f>MAX(账!A1:A3)</f><v>5</v></c><c r="D1"><f>INDIRECT("A1")</f><v>1</v></c></row>)"
        R"(<row r="2"><c r="A2"><f>A1*2</f><v>2</v></c></row>)");
    const QByteArray other = sheetXml(R"(<row r="1"><c r="A1"><v>5</v></c></row>)");
    const QString path = m_dir.filePath(QStringLiteral("inputs.xlsx"));
    QVERIFY(writeZip(path, bookParts({data, other}, {}, {QStringLiteral("数据"), QStringLiteral("账")})));
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    // The cell name is parsed once for its row (top) and once for its column (left).
    QVERIFY(wb.sheet(sheet)->setNumber(CellRange::fromString(cell).top, CellRange::fromString(cell).left, 3));
    const QString out = m_dir.filePath(QStringLiteral("inputs-saved.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const ZipParts after = readZip(out);
    // Recalculation on load is requested in every case, whichever results were kept.
    QVERIFY(partOf(after, QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));
    const QString xml = QString::fromUtf8(partOf(after, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The cell's element as written.
    auto element = [&](const QString& at) {
      const qsizetype from = xml.indexOf(QStringLiteral("<c r=\"%1\"").arg(at));
      return from < 0 ? QString() : xml.mid(from, xml.indexOf(QStringLiteral("</c>"), from) - from);
    };
    Workbook again;
    QVERIFY(again.open(out));
    for (const QString& at : {QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("D1")}) {
      const bool keep = kept.contains(at);
      QVERIFY2(element(at).contains(QStringLiteral("<f>")), qPrintable(xml));
      QVERIFY2(element(at).contains(QStringLiteral("<v>")) == keep, qPrintable(element(at)));
      const CellRange c = CellRange::fromString(at);
      // A kept result reads back as calculated; a dropped one does not.
      QCOMPARE(again.sheet(0)->isCalculated(c.top, c.left), keep);
    }
    // With its result kept, B1 reads as 2; without it, B1 reads as the not-known value #N/A.
    QCOMPARE(again.sheet(0)->value(1, 2),
             kept.contains(QStringLiteral("B1")) ? Value::number(2) : Value::error(QStringLiteral("#N/A")));
  }

  // Once a cell changes, a result the engine cannot calculate may be out of
  // date: it is saved without one (readers calculate it on loading), as is
  // every result calculated from it; the engine's own results follow the
  // change on every sheet.
  void staleResultsAreSavedWithoutThem() {
    const QString path = m_dir.filePath(QStringLiteral("calc2.xlsx"));
    QVERIFY(writeZip(path, calculationParts()));
    Workbook wb;
    QVERIFY(wb.open(path));
    // Changing A1 from 1 to 10 makes every result that depends on A1:A3 or on A1 stale.
    wb.sheet(0)->setNumber(1, 1, 10);
    const QString out = m_dir.filePath(QStringLiteral("calc-changed.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const ZipParts after = readZip(out);
    const QString sheet = QString::fromUtf8(partOf(after, QStringLiteral("xl/worksheets/sheet1.xml")));
    // B1, B2 and B3 (which sums them), the array C1:C3 with its other cells left empty, D1 and C4
    // lose their <v>. D3 = A3 × 2 is the engine's own result and A3 did not change, so it keeps 6.
    for (const char* left :
         {R"(<c r="B1"><f>SUMIF(A1:A3,"&gt;1")</f></c>)", R"(<c r="B2"><f>VLOOKUP(2,A1:A3,1,FALSE)</f></c>)",
          R"(<c r="B3"><f>SUM(B1:B2)</f></c>)", R"(<c r="C1"><f t="array" ref="C1:C3">A1:A3*2</f></c>)",
          R"(<c r="C2"/>)", R"(<c r="C3"/>)", R"(<c r="D1"><f>税率*A1</f></c>)",
          R"(<c r="D3"><f>A3*2</f><v>6</v></c>)", R"(<c r="A1"><v>10</v></c>)",
          R"(<c r="C4"><f>SUM(C2:C3)</f></c>)"})
      QVERIFY2(sheet.contains(QString::fromUtf8(left)), left);
    QVERIFY(!sheet.contains(QStringLiteral("t=\"e\"")));
    const QString other = QString::fromUtf8(partOf(after, QStringLiteral("xl/worksheets/sheet2.xml")));
    // The engine recalculates the cross-sheet formula itself: 10 × 10 = 100.
    QVERIFY2(other.contains(QStringLiteral("<c r=\"A1\"><f>数据!A1*10</f><v>100</v></c>")),
             qPrintable(other));
    QVERIFY(partOf(after, QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));

    // read back, the formulas are all there; a later save keeps them so
    Workbook again;
    QVERIFY(again.open(out));
    QCOMPARE(again.sheet(0)->formula(1, 3), QStringLiteral("=A1:A3*2"));
    QCOMPARE(again.sheet(0)->value(3, 4), Value::number(6));
    QCOMPARE(again.sheet(1)->value(1, 1), Value::number(100));
  }

  // Without the file's results, what the engine cannot calculate (a function
  // it lacks, a defined name, an array formula) is not known, and neither is
  // what is calculated from it, on this sheet or another: no figure is made
  // up from an empty cell. What needs none of them is calculated.
  void resultsNeitherSideKnowsAreNoFigures() {
    // The same formulas without cached results, plus D4 = D1 + 1, which depends on the defined
    // name.
    const QByteArray data = sheetXml(
        R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>SUMIF(A1:A3,"&gt;1")</f></c><c r="C1"><f t="array" ref="C1:C3">A1:A3*2</f></c><c r="D1"><f>税率*A1</f></c></row>)"
        R"(<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f>VLOOKUP(2,A1:A3,1,FALSE)</f></c></row>)"
        R"(<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f>SUM(B1:B2)</f></c><c r="D3"><f>A3*2</f></c></row>)"
        R"(<row r="4"><c r="C4"><f>SUM(C2:C3)</f></c><c r="D4"><f>D1+1</f></c></row>)");
    // 汇总!A1 reads 数据!B1, the SUMIF, so it is unknown as well.
    const QByteArray other = sheetXml(R"(<row r="1"><c r="A1"><f>数据!B1*10</f></c></row>)");
    ZipParts parts = bookParts({data, other}, {}, {QStringLiteral("数据"), QStringLiteral("汇总")});
    for (auto& p : parts)
      if (p.first == u"xl/workbook.xml")
        p.second.replace(
            "</sheets>",
            "</sheets><definedNames><definedName name=\"税率\">0.13</definedName></definedNames>");
    const QString path = m_dir.filePath(QStringLiteral("uncached.xlsx"));
    QVERIFY(writeZip(path, parts));
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    Worksheet* ws = wb.sheet(0);
    // #N/A is the value that each unknown cell must read as.
    const Value notKnown = Value::error(QStringLiteral("#N/A"));
    const struct {
      // The unknown cells are B1, B2, D1, the array C1:C3, B3 and C4 (sums over unknowns), D4, and
      // A1 of the second sheet.
      int sheet, row, col;
    } unknown[] = {{0, 1, 2}, {0, 2, 2}, {0, 1, 4}, {0, 1, 3}, {0, 2, 3},
                   {0, 3, 3}, {0, 3, 2}, {0, 4, 3}, {0, 4, 4}, {1, 1, 1}};
    for (const auto& u : unknown) {
      Worksheet* w = wb.sheet(u.sheet);
      QCOMPARE(w->value(u.row, u.col), notKnown);
      QVERIFY(!w->isCalculated(u.row, u.col));
      bool readable = true;
      // An unknown cell reads as empty text and sets the flag to false.
      QCOMPARE(w->valueText(u.row, u.col, &readable), QString());
      QVERIFY(!readable);
    }
    // D3 = A3 × 2 = 6 needs no unknown input, so the engine calculates it.
    QCOMPARE(ws->value(3, 4), Value::number(6));
    QVERIFY(ws->isCalculated(3, 4));
    // Saved, none of them carries a result: the reader calculates them.
    const QString out = m_dir.filePath(QStringLiteral("uncached-saved.xlsx"));
    // Bolding A5 makes the save rewrite sheet1, which lets the test check that the unknown cells
    // are written without results.
    ws->setBold(CellRange(5, 1), true);
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    const QString sheet = QString::fromUtf8(partOf(readZip(out), QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(sheet.contains(QStringLiteral(R"(<c r="B3"><f>SUM(B1:B2)</f></c>)")));
    QVERIFY(!sheet.contains(QStringLiteral("t=\"e\"")));
  }

  // Once a cell changes, a result the engine cannot calculate may be out of
  // date: it reads as not known, with all that is calculated from it.
  void resultsOutOfDateAreNoFigures() {
    const QString path = m_dir.filePath(QStringLiteral("stale.xlsx"));
    QVERIFY(writeZip(path, calculationParts()));
    Workbook wb;
    QVERIFY(wb.open(path));
    Worksheet* ws = wb.sheet(0);
    // Before any change, B3 reads the 7 from the file.
    QCOMPARE(ws->value(3, 2), Value::number(7));  // from the file's results, while nothing changed
    // Changing A1 to 10 makes B1 and everything computed from it unknown.
    ws->setNumber(1, 1, 10);
    QVERIFY(!ws->isCalculated(1, 2));
    QVERIFY(!ws->isCalculated(3, 2));                        // the sum over them
    // The engine recalculates this cell itself: 10 × 10 = 100.
    QCOMPARE(wb.sheet(1)->value(1, 1), Value::number(100));  // the engine's own result follows
    // D3 reads A3, not A1, so it stays 6.
    QCOMPARE(ws->value(3, 4), Value::number(6));
  }

  // The cells of an array formula over several cells take no value of their
  // own (the array's next calculation would drop it): writing one is refused
  // and nothing changes; emptying the whole range is allowed.
  void arrayCellsRefuseValues() {
    const QString path = m_dir.filePath(QStringLiteral("array.xlsx"));
    QVERIFY(writeZip(path, calculationParts()));
    Workbook wb;
    QVERIFY(wb.open(path));
    Worksheet* ws = wb.sheet(0);
    // Each attempt below touches part of C1:C3: a number in C2, text in C3, a formula in the
    // anchor C1, a value in C2, clearing C2 alone, and clearing C2:D9, which covers only part of
    // the array. Each one must be refused.
    QVERIFY(!ws->setNumber(2, 3, 5));
    QVERIFY(!ws->setText(3, 3, QStringLiteral("7")));
    QVERIFY(!ws->setFormula(1, 3, QStringLiteral("=A1")));
    QVERIFY(!ws->setValue(2, 3, Value::text(QStringLiteral("x"))));
    QVERIFY(!ws->clearContents(CellRange(2, 3)));
    QVERIFY(!ws->clearContents(CellRange::fromString(u"C2:D9")));
    // The refused writes leave no trace: the workbook is not modified.
    QVERIFY(!wb.isModified());
    QCOMPARE(ws->value(2, 3), Value::number(4));
    QCOMPARE(ws->formula(1, 3), QStringLiteral("=A1:A3*2"));
    // A2 lies outside the array, so it accepts a value.
    QVERIFY(ws->setNumber(2, 1, 9));  // next to it: no array
    // Clearing exactly C1:C3 removes the array, and after that C2 accepts a value.
    QVERIFY(ws->clearContents(CellRange::fromString(u"C1:C3")));
    QVERIFY(ws->setNumber(2, 3, 5));
    const QString out = m_dir.filePath(QStringLiteral("array-saved.xlsx"));
    QVERIFY2(wb.saveAs(out), qPrintable(wb.errorString()));
    Workbook again;
    QVERIFY(again.open(out));
    QCOMPARE(again.sheet(0)->value(2, 3), Value::number(5));
    QCOMPARE(again.sheet(0)->formula(1, 3), QString());
  }

  void failedSaveLeavesTheTargetAlone() {
    Workbook wb;
    QVERIFY(wb.open(m_fixture));
    wb.sheet(0)->setNumber(2, 2, 1);
    // The folder does not exist, so the save must fail with a message.
    QVERIFY(!wb.saveAs(m_dir.filePath(QStringLiteral("missing/folder/x.xlsx"))));
    QVERIFY(!wb.errorString().isEmpty());
    // The fixture still matches a freshly built set of parts, which shows the failed save wrote
    // nothing over it.
    QCOMPARE(changedParts(readZip(m_fixture), fixtureParts()), QStringList());
  }
};

QTEST_MAIN(TstXlsxInPlace)
#include "tst_xlsxinplace.moc"
