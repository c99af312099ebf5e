// The wizard's pieces without a set: goods names, the entry-text template,
// the sheet copy and its size rule, header titles and the mapping, the
// rows under a header, the pairing lists, and hostile workbooks.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ImportXlsCore.h"
#include "tests/spreadsheetio/ImportFixture.h"

using namespace importxls;
using importtest::u;

namespace {

// Builds a copy with 15 blank rows added below the data and 20 columns, the same row padding that
// read() gives a workbook (three used rows read back as 3 + 15 in sheetSize).
SheetCopy Copy(const QList<QStringList>& rows) {
  SheetCopy s;
  s.setRows(rows, int(rows.size()) + 15, 20);
  return s;
}

}  // namespace

// Each slot tests one piece of the import core without a database; the workbooks written here live
// in m_dir, which exists as long as the test object does.
class TstImportXls : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

 private Q_SLOTS:
  // Trims the name and the spec, drops a leading starred category such as *纸制品*, and joins a spec
  // with an underscore, its stars turned to x: "*日用杂品*保温杯" with "A4*70g" gives "保温杯_A4x70g". A
  // blank name gives an empty result even with a spec, and so does a name that is nothing but its
  // category.
  void parseGoodsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("category and spec with a star")
        << u("*日用杂品*保温杯") << u("A4*70g") << u("保温杯_A4x70g");
    QTest::newRow("category, no spec") << u(" *纸制品*打印纸 ") << QString() << u("打印纸");
    QTest::newRow("plain name") << u("打印纸") << QString() << u("打印纸");
    QTest::newRow("plain name and spec") << u("打印纸") << u(" 500张 ") << u("打印纸_500张");
    QTest::newRow("empty name with spec") << u("  ") << u("500ml") << QString();
    QTest::newRow("star at the end") << u("*纸制品*") << QString() << QString();
  }
  void parseGoodsName() {
    QFETCH(QString, name);
    QFETCH(QString, spec);
    QFETCH(QString, parsed);
    QCOMPARE(ParseGoodsName(name, spec), parsed);
  }

  // {{备用}} takes the whole spare value, and {{备用(n)}} takes its first n bytes, its last n for
  // negative n, or nothing for zero. These CJK characters count as two bytes each, so the first 4
  // bytes of "发票12345" are "发票", and 3 bytes of "发票" keep only "发" because a character cut in half
  // is dropped. The first counted placeholder is expanded wherever it occurs, and ones with other
  // counts stay as typed.
  void expandSpareField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spare");
    QTest::addColumn<QString>("expanded");
    QTest::newRow("whole") << u("收{{备用}}款") << u("A001") << u("收A001款");
    QTest::newRow("first 4 bytes") << u("{{备用(4)}}") << u("发票12345") << u("发票");
    QTest::newRow("last 4 bytes") << u("{{备用(-4)}}") << u("发票12345") << u("2345");
    QTest::newRow("zero removes") << u("a{{备用(0)}}b") << u("xyz") << u("ab");
    QTest::newRow("more than the value") << u("{{备用(4)}}") << u("abc") << u("abc");
    QTest::newRow("a half character left out") << u("{{备用(3)}}") << u("发票") << u("发");
    QTest::newRow("every occurrence of the first") << u("{{备用(2)}}-{{备用(2)}}") << u("abcd") << u("ab-ab");
    QTest::newRow("other numbers stay") << u("{{备用(2)}}{{备用(-1)}}") << u("abcd") << u("ab{{备用(-1)}}");
    QTest::newRow("none") << u("销货") << u("abcd") << u("销货");
  }
  void expandSpareField() {
    QFETCH(QString, text);
    QFETCH(QString, spare);
    QFETCH(QString, expanded);
    QCOMPARE(ExpandSpareField(text, spare), expanded);
  }

  // The date placeholder keeps only the first ten characters, dropping the time, and the unit name
  // is trimmed. Once hasRq, hasGoods and hasBz are cleared, their placeholders expand to nothing
  // while summary and unit name still appear.
  void entryText() {
    EntryValues v;
    v.rq = u("2026-01-05 10:30:00");
    v.zy = u("收货款");
    v.dfmc = u(" 甲公司 ");
    v.goods = u("保温杯");
    v.bz = u("A001");
    const QString t = u("{{日期}}{{摘要}}{{单位名称}}{{商品名称}}{{备用}}");
    QCOMPARE(ExpandEntryText(t, v), u("2026-01-05收货款甲公司保温杯A001"));
    v.hasRq = v.hasGoods = v.hasBz = false;
    QCOMPARE(ExpandEntryText(t, v), u("收货款甲公司"));
    // A blank inside the braces is no placeholder.
    QCOMPARE(ExpandEntryText(u("{{ 日期}}"), v), u("{{ 日期}}"));
  }

  // Category 11 has 9 fields and 31 has 8. Field 4 is required for 31 but not for 12. CategoryCode
  // maps the position 4 to 31 and an unused position (5) to 0, and CategoryIndex maps 21 back to
  // 3.
  void fields() {
    QCOMPARE(Fields(11).size(), 9);
    QCOMPARE(Fields(21).at(1).caption, u("销方名称"));
    QCOMPARE(Fields(31).size(), 8);
    QCOMPARE(Fields(31).at(4).required, true);
    QCOMPARE(Fields(12).at(4).required, false);
    QCOMPARE(GroupCaptions(31), (QStringList{u("日期"), u("对方名称"), u("摘要")}));
    QCOMPARE(CategoryCode(4), 31);
    QCOMPARE(CategoryIndex(21), 3);
    QCOMPARE(CategoryCode(5), 0);
    QCOMPARE(FindCategory(13)->defaultEntry, u("{{日期}}销{{商品名称}}，普票"));
  }

  // The header row has 101 columns with 金额 at columns 3 and 7, placed in copy row 2 under a title
  // row. Rows 0 and 18 yield no titles, and row 17 still counts as a header row in this 20-row
  // copy.
  void titlesAndMapping() {
    QStringList header;
    for (int c = 1; c <= 101; ++c) header << (c == 3 || c == 7 ? u("金额") : u("列") + QString::number(c));
    SheetCopy s;
    s.setRows({{u("标题")}, header, {u("x")}}, 20, 102);
    QVERIFY(HeaderTitles(s, 0).isEmpty());
    QVERIFY(HeaderTitles(s, 18).isEmpty());
    QVERIFY(HeaderRowInRange(s, 17));
    const QList<Title> titles = HeaderTitles(s, 2);
    // Only columns 1 to 99 are offered.
    QCOMPARE(titles.size(), 99);
    QCOMPARE(titles.last().column, 99);
    // EmptyMapping starts every field with column 0. Mapping by title picks the right-most column
    // carrying that title, and mapping an empty title puts the field back to column 0 with no
    // title.
    QList<Mapping> m = EmptyMapping(11);
    MapField(m, 2, u("金额"), titles);
    QCOMPARE(m.at(2).column, 7);  // the right-most of two equal titles
    QCOMPARE(m.at(2).title, u("金额"));
    MapField(m, 2, QString(), titles);
    QCOMPARE(m.at(2).column, 0);
    QVERIFY(m.at(2).title.isEmpty());
  }

  void rowsUnderHeader() {
    // Data rows end at the first row whose columns A to E are empty, even
    // when a mapped column further right holds a value.
    const SheetCopy s = Copy({{u("日期"), u("名称"), u("金额"), u("税额"), u("商品"), u("备注")},
                              {u("1日"), u("甲"), u("10"), u("1"), u("杯"), u("r1")},
                              {QString(), QString(), QString(), QString(), QString(), u("右侧有值")},
                              {u("3日"), u("乙"), u("30"), u("3"), u("纸"), u("r3")}});
    // The titles are in field order. The empty entries leave fields 5 to 7 unmapped, and the last
    // entry maps the spare field to 备注.
    QList<Mapping> m = EmptyMapping(11);
    const QList<Title> titles = HeaderTitles(s, 1);
    const QStringList t{u("日期"), u("名称"), u("金额"), u("税额"), u("商品"),
                        QString(), QString(), QString(), u("备注")};
    for (int i = 0; i < m.size(); ++i) MapField(m, i, t.at(i), titles);
    // Reading starts below header row 1. Sheet row 3 is blank in A to E, so it ends the data and
    // row 4 is never reached.
    const QList<Row> rows = RowsFromSheet(s, 1, m);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).value(u("dfmc")), u("甲"));
    QCOMPARE(rows.at(0).value(u("bz")), u("r1"));
    QVERIFY(!rows.at(0).values.contains(u("sp_gg")));  // not mapped
  }

  // Counterparts are deduplicated by trimmed name, so " 甲 " merges into 甲, and a row without a
  // name adds nothing. Goods are keyed by parsed name and spec, so the third row repeats the first
  // and its unit 箱 is ignored, while the last row's empty name parses to nothing. ItemIndex keys
  // pair an item number with a parse name: counterparts resolve under 7 and goods under 3, and an
  // unmatched pairing gets itemId 0. An empty or non-numeric factor counts as 1.0.
  void pairingLists() {
    auto row = [](const QString& dfmc, const QString& mc, const QString& gg, const QString& unit) {
      Row r;
      r.values = {{u("dfmc"), dfmc}, {u("sp_mc"), mc}, {u("sp_gg"), gg}, {u("sp_unit"), unit}};
      return r;
    };
    const QList<Row> rows{
        row(u("甲"), u("*类*杯"), u("大"), u("个")), row(u("乙"), u("*类*杯"), u("小"), u("只")),
        row(u(" 甲 "), u("*类*杯"), u("大"), u("箱")), row(QString(), QString(), u("x"), QString())};
    const QList<Pairing> cps = CounterpartList(rows);
    QCOMPARE(cps.size(), 2);
    QCOMPARE(cps.at(0).parseName, u("甲"));
    const QList<Pairing> goods = GoodsList(rows);
    QCOMPARE(goods.size(), 2);            // same name, two models (规格)
    QCOMPARE(goods.at(0).unit, u("个"));  // the first row's unit
    QCOMPARE(goods.at(1).parseName, u("杯_小"));
    ItemIndex items{{ItemIndexKey(7, u("甲")), 41}, {ItemIndexKey(3, u("杯_小")), 42}};
    QList<Pairing> c2 = cps, g2 = goods;
    ResolvePairingIds(c2, items);
    ResolvePairingIds(g2, items);
    QCOMPARE(c2.at(0).itemId, 41);
    QCOMPARE(c2.at(1).itemId, 0);
    QCOMPARE(g2.at(1).itemId, 42);
    Pairing p;
    QCOMPARE(PairingFactor(p), 1.0);
    p.factor = u("0.5");
    QCOMPARE(PairingFactor(p), 0.5);
    p.factor = u("很多");
    QCOMPARE(PairingFactor(p), 1.0);
  }

  // The read width follows the last used column plus ten (105 reads 115 and 110 reads 120). Past
  // 110 used columns only 100 are read, so a cell at column 111 comes back empty. columnCount is
  // one more than the columns read, since cells are addressed from 1.
  void sheetSize_data() {
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<int>("readColumns");
    QTest::newRow("105 used, 115 read") << 105 << 115;
    QTest::newRow("110 used, 120 read") << 110 << 120;
    QTest::newRow("111 used, 100 read") << 111 << 100;
  }
  void sheetSize() {
    QFETCH(int, lastColumn);
    QFETCH(int, readColumns);
    const QString path = m_dir.filePath(QStringLiteral("wide.xlsx"));
    sheets::Workbook book(1);
    QVERIFY(book.sheet(0)->setText(1, 1, u("a")));
    QVERIFY(book.sheet(0)->setText(3, lastColumn, u("z")));
    QVERIFY(book.saveAs(path));
    SheetCopy s;
    QString error;
    QVERIFY2(s.read(path, &error), qPrintable(error));
    QCOMPARE(s.columnCount(), readColumns + 1);
    QCOMPARE(s.rowCount(), 3 + 15);
    QCOMPARE(s.text(1, 1), u("a"));
    QCOMPARE(s.text(3, lastColumn), lastColumn <= readColumns ? u("z") : QString());
  }

  // A cell-less workbook still reads as 15 blank rows with no titles and no data rows. A sheet
  // whose used range reaches the last row and column is refused with a size message. A file that
  // only starts like a zip archive fails with an error text. Neither failed read changes the
  // previous copy.
  void hostileWorkbooks() {
    QString error;
    // No cells at all: an empty copy with no titles.
    const QString empty = m_dir.filePath(QStringLiteral("empty.xlsx"));
    {
      sheets::Workbook book(1);
      QVERIFY(book.saveAs(empty));
    }
    SheetCopy s;
    QVERIFY2(s.read(empty, &error), qPrintable(error));
    QCOMPARE(s.rowCount(), 15);
    QVERIFY(HeaderTitles(s, 1).isEmpty());
    QVERIFY(RowsFromSheet(s, 1, EmptyMapping(31)).isEmpty());

    // A cell at the sheet's far corner: refused by its size, nothing read.
    const QString huge = m_dir.filePath(QStringLiteral("huge.xlsx"));
    {
      sheets::Workbook book(1);
      QVERIFY(book.sheet(0)->setText(1, 1, u("日期")));
      QVERIFY(book.sheet(0)->setText(1048576, 16384, u("x")));
      QVERIFY(book.saveAs(huge));
    }
    SheetCopy previous = Copy({{u("旧")}});
    QVERIFY(!previous.read(huge, &error));
    QVERIFY2(error.contains(u("超过")), qPrintable(error));
    QCOMPARE(previous.text(1, 1), u("旧"));  // left as it was

    // A damaged file with a workbook's name.
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.xlsx"));
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only the zip local-header signature is genuine, so the failure comes from the workbook
    // reader rather than from the file's name or its first bytes.
    f.write("PK\x03\x04 this is no workbook");
    f.close();
    error.clear();
    QVERIFY(!previous.read(damaged, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(previous.text(1, 1), u("旧"));
  }
};

QTEST_MAIN(TstImportXls)
#include "tst_importxls.moc"
