// Workbooks from elsewhere built to hurt: what they make the engine hold
// follows what they contain, reading them takes time in step with their size,
// and damage never crashes it.

#include <malloc.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "ZipFixture.h"
#include "platform/sheets/Workbook.h"

using namespace sheets;

namespace {

// Bytes the heap holds now.
size_t heapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

// Reserving piece.size() * times up front lets the loop append without regrowing the buffer; times
// of zero or less leaves the result empty.
QByteArray repeat(const QByteArray& piece, int times) {
  QByteArray out;
  out.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Cells of one row each, from row 1 down, made by cell(i).
template <typename F>
QByteArray rowsOf(int count, F cell) {
  // Each row gets an explicit r attribute counting from 1, and cell(i) receives that same row
  // number; for example rowsOf(2, f) yields <row r="1">f(1)</row><row r="2">f(2)</row>.
  QByteArray out;
  for (int i = 1; i <= count; ++i) out += "<row r=\"" + QByteArray::number(i) + "\">" + cell(i) + "</row>";
  return out;
}

// Two cell formats: index 0 is plain and index 1 uses built-in number format 4. The fixtures below
// refer to these as s="1", and a shared font carries text with non-ASCII characters.
const QByteArray kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="宋体"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border/></borders><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="4" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>)";

// Takes the parts by value and returns the changed copy. It adds a styles relationship to the
// workbook's relationship part by replacing its closing tag, then appends xl/styles.xml. If that
// part has no closing tag, the replace does nothing and the styles part is added without any
// relationship pointing to it.
ZipParts withStyles(ZipParts parts, const QByteArray& styles) {
  for (auto& p : parts) {
    if (p.first == u"xl/_rels/workbook.xml.rels")
      p.second.replace(
          "</Relationships>",
          R"(<Relationship Id="rId98" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)");
  }
  parts.append({QStringLiteral("xl/styles.xml"), styles});
  return parts;
}

}  // namespace

// Every fixture is written into m_dir, a temporary directory that is removed together with the
// test object.
class TstXlsxHostile : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  // Returns an empty path when the zip cannot be written, so callers can tell a failed fixture
  // from a failed open.
  QString write(const QString& name, const ZipParts& parts) {
    const QString path = m_dir.filePath(name);
    if (!writeZip(path, parts)) return {};
    return path;
  }

 private Q_SLOTS:
  // Each fixture packs far more than it holds. What the open workbook keeps
  // stays within a small multiple of the unpacked sheet and string parts
  // (earlier, a file of empty cells took over ten times that, shared strings
  // seventeen times, a shared formula its text once per cell).
  void memoryFollowsTheContents_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("strings");
    // The probe names a cell and the text it must read as. The text after '=' may be empty, which
    // means the cell must read as empty.
    QTest::addColumn<QString>("probe");  // "row,column=value text"

    // 2,000 rows of 100 formatted empty cells each. The probe checks the very last cell, which
    // must still be empty.
    QTest::newRow("formatted empty cells")
        << sheetXml(rowsOf(2000, [](int) -> QByteArray { return repeat("<c s=\"1\"/>", 100); }))
        << QByteArray() << QStringLiteral("2000,100=");
    // 200 cells per row with neither a reference nor a style. Only the first cell is probed.
    QTest::newRow("empty cells without a format")
        << sheetXml(rowsOf(2000, [](int) -> QByteArray { return repeat("<c/>", 200); })) << QByteArray()
        << QStringLiteral("1,1=");
    // 400,000 rows with no row number and no cells. Row 9 must exist and be empty.
    QTest::newRow("bare rows") << sheetXml(repeat("<row/>", 400000)) << QByteArray()
                               << QStringLiteral("9,1=");
    {
      QByteArray sst = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
      // 200,000 entries repeat only 1,000 distinct texts (i % 1000). Cell A1 below points at index
      // 199999, and 199999 % 1000 = 999, so it must read "999".
      for (int i = 0; i < 200000; ++i) sst += "<si><t>" + QByteArray::number(i % 1000) + "</t></si>";
      sst += "</sst>";
      QTest::newRow("many shared strings")
          << sheetXml(R"(<row r="1"><c r="A1" t="s"><v>199999</v></c></row>)") << sst
          << QStringLiteral("1,1=999");
    }
    {
      // one long formula shared by every cell of a column
      QByteArray master = "A1";
      // The master text is "A1" followed by 400 copies of "+A1": 401 terms. With A1 = 1, the
      // cached result of B1 is 401.
      for (int i = 0; i < 400; ++i) master += "+A1";
      QByteArray rows =
          R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B20000" si="0">)" + master +
          "</f><v>401</v></c></row>";
      // Rows 2 to 20,000 name only the group (si="0") and carry no formula text. The reader must
      // derive each cell's formula from the master instead of holding a copy per cell.
      for (int i = 2; i <= 20000; ++i)
        rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"B" + QByteArray::number(i) +
                "\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>";
      QTest::newRow("a long shared formula") << sheetXml(rows) << QByteArray() << QStringLiteral("1,2=401");
    }
    // 1,000 <col> elements, each spanning all 16,384 columns with a style.
    QTest::newRow("columns spanning the sheet")
        << sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                    "<cols>" +
                        repeat(R"(<col min="1" max="16384" width="9" style="1" customWidth="1"/>)", 1000) +
                        "</cols>")
        << QByteArray() << QStringLiteral("1,1=1");
  }
  void memoryFollowsTheContents() {
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, strings);
    QFETCH(QString, probe);
    const QString path =
        write(QStringLiteral("memory.xlsx"), withStyles(bookParts({sheet}, strings), kStyles));
    QVERIFY(!path.isEmpty());
    // The baseline is taken before the Workbook exists, so everything it allocates while opening
    // counts toward held.
    const size_t before = heapInUse();
    auto wb = std::make_unique<Workbook>(1);
    QVERIFY2(wb->open(path), qPrintable(wb->errorString()));
    // Parsing "2000,100=": comma is 4 and eq is 8, so row = 2000, col = mid(5, 3) = 100, and the
    // expected text is empty.
    const int comma = int(probe.indexOf(u',')), eq = int(probe.indexOf(u'='));
    const int row = probe.left(comma).toInt(), col = probe.mid(comma + 1, eq - comma - 1).toInt();
    QCOMPARE(wb->sheet(0)->valueText(row, col), probe.mid(eq + 1));
    // Subtracting min(before, now) keeps held at 0 when the heap shrank, instead of wrapping
    // around as an unsigned value.
    const size_t held = heapInUse() - std::min(before, heapInUse());
    // Only the unpacked sheet and shared-string XML count. The styles part is left out of the
    // budget.
    const size_t parts = size_t(sheet.size() + strings.size());
    qDebug("%s: %zu bytes held for %zu bytes of parts", QTest::currentDataTag(), held, parts);
    // A factor of four over the unpacked XML is the ceiling each fixture must stay under.
    QVERIFY2(held < 4 * parts,
             qPrintable(QStringLiteral("%1 bytes held for %2 bytes of parts").arg(held).arg(parts)));
  }

  // Every part of the reader takes time in step with the file. Each fixture
  // would keep a reader that works per element over the whole sheet (or
  // per format over a whole font) busy far beyond the test's time limit.
  void readingIsLinear_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("styles");
    // a flood of <col> elements, each over every column: 100,000 × 16,384
    QTest::newRow("columns") << sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)",
                                         "<cols>" +
                                             repeat(R"(<col min="1" max="16384" width="20"/>)", 100000) +
                                             "</cols>")
                             << kStyles;
    // formats sharing one font of 200,000 elements
    {
      // A single font and a single border, each padded with 200,000 unknown <x/> elements, and
      // 20,000 formats that all point at font 0 and border 0. A reader that rescans the font or
      // border for each format would do 20,000 × 200,000 steps.
      QByteArray styles =
          R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font>)" +
          repeat("<x/>", 200000) +
          R"(<sz val="11"/><name val="宋体"/></font></fonts><borders count="1"><border>)" +
          repeat("<x/>", 200000) + R"(<left style="thin"/></border></borders><cellXfs>)" +
          repeat(R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)", 20000) +
          "</cellXfs></styleSheet>";
      // Row i uses format i − 1, so each of the 20,000 formats is used exactly once.
      QTest::newRow("formats") << sheetXml(rowsOf(20000, [](int i) -> QByteArray {
        return "<c s=\"" + QByteArray::number(i - 1) + "\"><v>1</v></c>";
      })) << styles;
    }
    {
      // The ranges are A2:B2, A4:B4 and so on up to A200000:B200000: 100,000 merges that never
      // overlap, so all of them must be kept.
      QByteArray merges = "<mergeCells>";
      for (int i = 1; i <= 100000; ++i)
        merges +=
            "<mergeCell ref=\"A" + QByteArray::number(i * 2) + ":B" + QByteArray::number(i * 2) + "\"/>";
      merges += "</mergeCells>";
      QTest::newRow("merges") << sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)", {}, merges)
                              << kStyles;
    }
    // 100,000 hyperlinks that all sit on the same cell, A1.
    QTest::newRow("hyperlinks") << sheetXml(
                                       R"(<row r="1"><c r="A1"><v>1</v></c></row>)", {},
                                       "<hyperlinks>" +
                                           repeat(R"(<hyperlink ref="A1" location="'S'!A1" display="x"/>)",
                                                  100000) +
                                           "</hyperlinks>")
                                << kStyles;
    {
      // Row 1 fills all 16,384 columns with cells that carry no reference. The 200,000 rows after
      // it have no row numbers, so they take rows 2 to 200,001 by position.
      QByteArray rows = "<row r=\"1\">";
      for (int i = 1; i <= 16384; ++i) rows += "<c><v>" + QByteArray::number(i) + "</v></c>";
      rows += "</row>" + repeat("<row><c><v>1</v></c></row>", 200000);
      QTest::newRow("cells of a row") << sheetXml(rows) << kStyles;
    }
  }
  void readingIsLinear() {
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, styles);
    const QString path = write(QStringLiteral("linear.xlsx"), withStyles(bookParts({sheet}), styles));
    Workbook wb;
    QVERIFY2(wb.open(path), qPrintable(wb.errorString()));
    Worksheet* ws = wb.sheet(0);
    QCOMPARE(ws->valueText(1, 1), QStringLiteral("1"));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == u"columns") {
      // The last column has the same pixel width as the first, which shows that the span of the
      // <col> elements reached column 16,384.
      QCOMPARE(ws->columnPixelWidth(16384), ws->columnPixelWidth(1));
      // The width is 20, so a column in the middle, such as 9,000, must read above 19.
      QVERIFY(ws->columnWidth(9000) > 19);
    } else if (tag == u"formats") {
      // Every row's format must still resolve to the thin left border, despite the padding inside
      // the border element.
      for (int r = 1; r <= 20000; ++r) QCOMPARE(ws->cellStyle(r, 1).left.style, LineStyle::Thin);
    } else if (tag == u"merges") {
      QCOMPARE(ws->mergedRanges().size(), 100000);
    } else if (tag == u"cells of a row") {
      QCOMPARE(ws->valueText(1, 16384), QStringLiteral("16384"));
      QCOMPARE(ws->usedRange().bottom, 200001);
    }
    // An edit followed by a save also runs the writer over the same hostile content, so the
    // writing side must stay linear too.
    ws->setText(1, 2, QStringLiteral("x"));
    QVERIFY2(wb.saveAs(m_dir.filePath(QStringLiteral("linear-out.xlsx"))), qPrintable(wb.errorString()));
  }

  // Damaged sheet and string parts: opening either works or says why; it
  // never crashes and never hangs.
  void damageNeverCrashes() {
    // A small sheet that covers many kinds of cell: shared string, formula, inline rich text with
    // a phonetic run, boolean, shared and array formulas, error. It also has column widths, a
    // merge and page margins, so random edits land in many different code paths.
    const QByteArray sheet = sheetXml(
        R"(<row r="1" ht="20" customHeight="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><f>SUM(C1:C3)</f><v>6</v></c><c r="C1" t="inlineStr"><is><r><t>a&amp;b</t></r><rPh><t>x</t></rPh></is></c></row>)"
        R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2"><f t="shared" ref="B2:B3" si="0">A2*2</f><v>2</v></c><c r="C2" t="e"><v>#N/A</v></c></row>)"
        R"(<row r="3"><c r="B3"><f t="shared" si="0"/><v>0</v></c><c r="C3"><f t="array" ref="C3:D3">A1:B1</f><v>1</v></c></row>)",
        R"(<cols><col min="1" max="3" width="12" customWidth="1"/></cols>)",
        R"(<mergeCells count="1"><mergeCell ref="A5:B6"/></mergeCells><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)");
    const QByteArray sst =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>名称</t></si><si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r></si></sst>)";
    // sizeof noise - 1 leaves out the terminating NUL, so only the listed characters are inserted.
    const char noise[] = "<>&;\"'/=!?[]-x#0 \n";
    // The fixed seed makes every run apply the same 400 damages, so a failure can be reproduced.
    QRandomGenerator rng(15);
    const QString path = m_dir.filePath(QStringLiteral("fuzz.xlsx"));
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
      QByteArray s = sheet, t = sst;
      // Every fourth round damages the shared strings; the other rounds damage the sheet.
      QByteArray& target = round % 4 == 3 ? t : s;
      const int edits = 1 + int(rng.bounded(4));
      // The loop stops early once a truncation has emptied the target, because bounded(0) would
      // leave no position to pick.
      for (int k = 0; k < edits && !target.isEmpty(); ++k) {
        const int at = int(rng.bounded(quint32(target.size())));
        switch (rng.bounded(4)) {
          case 0:
            target[at] = noise[rng.bounded(quint32(sizeof noise - 1))];
            break;
          case 1:
            // Removes 1 to 8 bytes; remove clips the count at the end of the array.
            target.remove(at, int(rng.bounded(8)) + 1);
            break;
          case 2:
            target.insert(at, noise[rng.bounded(quint32(sizeof noise - 1))]);
            break;
          default:
            target.truncate(at);
            break;
        }
      }
      QVERIFY(writeZip(path, withStyles(bookParts({s}, t), kStyles)));
      Workbook wb;
      if (!wb.open(path)) {
        // A refused file must say why; an empty message counts as a failure.
        QVERIFY(!wb.errorString().isEmpty());
        continue;
      }
      ++opened;
      Worksheet* ws = wb.sheet(0);
      // Reads every cell of A1:D3, where the fixture had content. The results are ignored: these
      // calls only must not crash.
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
          ws->displayText(r, c);
          ws->formula(r, c);
        }
      // Whatever opened must also save, and the saved file must open again.
      ws->setNumber(2, 1, 5);
      QVERIFY2(wb.saveAs(m_dir.filePath(QStringLiteral("fuzz-out.xlsx"))), qPrintable(wb.errorString()));
      Workbook again;
      QVERIFY2(again.open(m_dir.filePath(QStringLiteral("fuzz-out.xlsx"))), qPrintable(again.errorString()));
    }
    QVERIFY(opened > 0);  // some damage leaves a readable sheet
  }
};

QTEST_GUILESS_MAIN(TstXlsxHostile)
#include "tst_xlsxhostile.moc"
