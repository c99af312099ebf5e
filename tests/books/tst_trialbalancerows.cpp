// The trial balance without its window, on the books' set: each category's
// rows of a month against the rows worked out by hand, the column totals,
// the attribute tables with their 小计 rows, the text filter and the pick
// list, and every export layout written, saved, read back and recalculated.
// With LEDGERLY_KEEP_TRIAL naming a folder the written workbooks are kept
// there (scripts/check_libreoffice.sh opens them in LibreOffice).

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "books/TrialBalanceRows.h"
#include "books/widgets/TrialBalanceExport.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/widgets/SheetPrinter.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/InkSpan.h"

namespace {

// The grid as the lines of an expected file: the item and quantity columns
// only where the category shows them.
QStringList AsLines(const QList<QStringList>& grid, TrialCategory category) {
  // Only the item category keeps every column; the others drop the item column and every column
  // from TrialQuantityFrom on, so each line has the same fields as the hand-worked files of that
  // category.
  const bool items = category == TrialCategory::Item;
  auto pick = [&](const QStringList& row) {
    QStringList cells;
    for (int c = 0; c < TrialColumns; ++c)
      if (items || (c != TrialItem && c < TrialQuantityFrom)) cells << row.value(c);
    return cells.join(QLatin1Char(','));
  };
  // The titles go through the same pick, so the first line matches the expected file's header
  // line.
  QStringList out{pick(TrialGridTitles())};
  for (const QStringList& row : grid) out << pick(row);
  return out;
}

// Spaces are dropped and letters upper-cased, so "=sum(I6: I15)" and "=SUM(I6:I15)" compare equal.
QString Normalized(QString formula) { return formula.remove(QLatin1Char(' ')).toUpper(); }

// Reads the letters of a cell name as a base-26 number with A as 1 and ignores the digits: "AB11"
// gives 1*26+2 = 28, "I16" gives 9. Letters are read as upper case A to Z.
int ColumnOf(const QString& cell) {
  int col = 0;
  for (QChar ch : cell)
    if (ch.isLetter()) col = col * 26 + (ch.toLatin1() - 'A' + 1);
  return col;
}
// Collects the digits in order and ignores the letters: "AB11" gives 11. A name with no digits
// gives 0, as toInt does on an empty string.
int RowOf(const QString& cell) {
  QString digits;
  for (QChar ch : cell)
    if (ch.isDigit()) digits += ch;
  return digits.toInt();
}

}  // namespace

// All slots share one set, made in initTestCase and dropped in cleanupTestCase. Each slot reads
// its rows afresh through rows(), so no slot depends on another's state.
class TstTrialBalanceRows : public TemplateSetTest {
  Q_OBJECT

  // The width of the ink in row 1 of the columns, painted as on paper at
  // eight pixels a point (576 dots an inch).
  static int inkWidth(const sheets::Worksheet& ws, const QList<int>& columns, double points) {
    // At eight pixels to the point, a half-point difference is four pixels. That is the slack
    // titleWhole allows.
    constexpr double k = 8;
    // Four spare pixels on each axis keep ink at the very edge inside the image.
    QImage img(int(points * k) + 4, int(ws.rowHeight(1) * k) + 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Only row 1 of the given columns is painted, from the origin, at k pixels a point.
    sheets::paintCells(p, &img, ws, {1}, columns, QPointF(0, 0), k, false);
    p.end();
    const auto [left, right] = InkSpan(img);
    // A negative right end means no pixel was inked, counted as width 0. Otherwise both ends
    // count, hence the +1.
    return right < 0 ? 0 : right - left + 1;
  }
  // Runs the trial query for year 2025 and the given month with the bounds "0" and "z". A query
  // that fails to open yields no rows, so the comparisons fail instead of reading a closed query.
  QList<TrialRow> rows(TrialCategory category, int month, bool itemFirst = false) {
    DbQuery q;
    QList<TrialRow> out;
    if (!OpenQuery(q, db(), TrialQuerySql(category, itemFirst), false, QStringLiteral("0"),
                   QStringLiteral("z"), QStringLiteral("2025"), QString::number(month)))
      return out;
    out = ReadTrialRows(*q, category);
    // The query is closed only after ReadTrialRows has copied the rows out.
    CloseQuery(q, true);
    return out;
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"ledgerbooks.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void months_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("file");
    QTest::newRow("level-1, May") << int(TrialCategory::Level1) << 5 << "jdy_zz_2025_5.csv";
    QTest::newRow("level-1, June: a code on both sides")
        << int(TrialCategory::Level1) << 6 << "jdy_zz_2025_6.csv";
    QTest::newRow("leaves, May") << int(TrialCategory::Leaf) << 5 << "jdy_mx_2025_5.csv";
    QTest::newRow("items with quantities, May") << int(TrialCategory::Item) << 5 << "jdy_fz_2025_5.csv";
  }
  // Each category's rows, in the same order every time, to the cent; a month
  // that booked nothing on an account still lists it with its balances.
  void months() {
    // The category comes in as an int because the data column is declared int; it is cast back
    // below.
    QFETCH(int, category);
    QFETCH(int, month);
    QFETCH(QString, file);
    const auto cat = TrialCategory(category);
    const QList<TrialRow> r = rows(cat, month);
    // The grid texts are cut to the category's columns before the whole file is compared line by
    // line.
    QCOMPARE(AsLines(TrialGridTexts(r), cat), ExpectedLedger(file));
    // What the rows give: the month's debits equal its credits, and the
    // month-end sides follow from the opening and the cumulative figures.
    const TrialTotals t = ComputeTrialTotals(r);
    // Both sides are compared in whole cents through qRound64, so binary fractions in the doubles
    // cannot upset the equality.
    QCOMPARE(qRound64(t.total[2] * 100), qRound64(t.total[3] * 100));
    // total[0] and [1] are the opening debits and credits, [4] and [5] the cumulative ones, [6]
    // and [7] the month-end ones. With the leaf figures of May from columnSums:
    // 7800.25-600+1796.5-3296.5 = 5700.25, and 6470.25-770 = 5700.25.
    QCOMPARE(qRound64((t.total[6] - t.total[7]) * 100),
             qRound64((t.total[0] - t.total[1] + t.total[4] - t.total[5]) * 100));
  }

  // A year with nothing in it has no rows.
  void emptyYear() {
    DbQuery q;
    // The query must still open for a year with no bookings. Only the row list is empty.
    QVERIFY(OpenQuery(q, db(), TrialQuerySql(TrialCategory::Item, false), false, QStringLiteral("0"),
                      QStringLiteral("z"), QStringLiteral("2019"), QStringLiteral("5")));
    QVERIFY(ReadTrialRows(*q, TrialCategory::Item).isEmpty());
    CloseQuery(q, true);
  }

  void columnSums_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // The balance columns report each side on its own line. The month and cumulative columns give
    // one sum, and a text or quantity column gives an empty string.
    QTest::newRow("year-opening") << 5 << "本列借方合计=7800.25\n本列贷方合计=600";
    QTest::newRow("month debits") << 6 << "本列合计=241";
    QTest::newRow("month credits") << 7 << "本列合计=241";
    QTest::newRow("cumulative debits") << 8 << "本列合计=1796.5";
    QTest::newRow("cumulative credits") << 9 << "本列合计=3296.5";
    QTest::newRow("month-end") << 10 << "本列借方合计=6470.25\n本列贷方合计=770";
    QTest::newRow("the name") << 2 << "";
    QTest::newRow("a quantity") << 11 << "";
  }
  void columnSums() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE(TrialColumnSumText(ComputeTrialTotals(rows(TrialCategory::Leaf, 5)), column), text);
  }

  // The totals of one account in the item category.
  void totalsOfOneAccount() {
    // The code limits the totals to the two items under 112201. The openings are 800 and 200.25,
    // giving 1000.25, and the month-ends are 1200 and 50.25, giving 1250.25. These are the 小计
    // figures of attributeTables.
    const TrialTotals t = ComputeTrialTotals(rows(TrialCategory::Item, 5), QStringLiteral("112201"));
    QCOMPARE(t.total[0], 1000.25);
    QCOMPARE(t.total[1], 0.0);
    QCOMPARE(t.total[3], 150.0);
    QCOMPARE(t.total[6], 1250.25);
  }

  void attributeTables_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("itemFirst");
    // The expected lines leave out grid column 0. They keep the ten columns after it, as sliced
    // below.
    QTest::addColumn<QStringList>("lines");  // code, name, item, side, six amounts
    QTest::newRow("receivables: two items and their 小计")
        << 2 << false
        << QStringList{"112201,应收账款  单位往来,甲公司,借,800,,,400,,1200",
                       "112201,应收账款  单位往来,乙公司,借,200.25,,150,,150,50.25",
                       ",小计,,借,1000.25,0,150,400,150,1250.25"};
    QTest::newRow("goods: a table of one row has no 小计")
        << 6 << false << QStringList{"1405,库存商品,商品A,借,100,,20,70,20,150"};
    QTest::newRow("sorted by item: no 小计")
        << 2 << true
        << QStringList{"112201,应收账款  单位往来,甲公司,借,800,,,400,,1200",
                       "112201,应收账款  单位往来,乙公司,借,200.25,,150,,150,50.25"};
    QTest::newRow("fixed assets: none") << 7 << false << QStringList{};
  }
  void attributeTables() {
    QFETCH(int, position);
    QFETCH(bool, itemFirst);
    QFETCH(QStringList, lines);
    TrialAttributeTable table;
    // The position is a menu position. attributeMenu shows 0, 8 and 9 refused.
    QVERIFY(TrialAttributeTableAt(position, &table));
    const QList<TrialRow> shown =
        RowsWithAttributes(rows(TrialCategory::Item, 5, itemFirst), table.attributes);
    // The data rows show when a 小计 line is appended: only for a table of more than one row, and
    // not when sorted by item first.
    const QList<QStringList> grid = WithSubtotals(TrialGridTexts(shown), shown, itemFirst);
    QStringList got;
    // mid(1, 10) skips grid column 0 and keeps the ten columns the expected lines list.
    for (const QStringList& g : grid) got << g.mid(1, 10).join(QLatin1Char(','));
    QCOMPARE(got, lines);
  }

  void attributeMenu() {
    TrialAttributeTable table;
    QVERIFY(!TrialAttributeTableAt(0, &table));
    QVERIFY(!TrialAttributeTableAt(8, &table));
    QVERIFY(!TrialAttributeTableAt(9, &table));
    QVERIFY(TrialAttributeTableAt(5, &table));
    // Position 5 opens the table captioned "4." in the menu.
    QCOMPARE(table.caption, QStringLiteral("4.摊销或预提项目表"));
    // The no-rows message names the table's label.
    QVERIFY(TrialNoAttributeRowsMessage(table.label)
                .contains(QStringLiteral("没有对某些会计科目设置 [摊销或预提] 属性；")));
  }

  void textFilter_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("by code") << int(TrialCategory::Leaf) << "1002" << QStringList{"100201", "100202"};
    QTest::newRow("by name") << int(TrialCategory::Leaf) << "费" << QStringList{"660201", "660202"};
    QTest::newRow("by item") << int(TrialCategory::Item) << "甲" << QStringList{"112201"};
    // At leaf level an item name matches nothing, even though 甲 matches at item level.
    QTest::newRow("items not searched at leaf level") << int(TrialCategory::Leaf) << "甲" << QStringList{};
    // "%" is matched literally, and no code holds "10%1".
    QTest::newRow("a wildcard is a plain character") << int(TrialCategory::Leaf) << "10%1" << QStringList{};
    // A filter of spaces alone keeps every row.
    QTest::newRow("blank: every row") << int(TrialCategory::Level1) << "  "
                                      << QStringList{"1001", "1002", "1122", "1405", "2202", "6001", "6602"};
  }
  void textFilter() {
    QFETCH(int, category);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    QStringList got;
    for (const TrialRow& r : RowsMatching(rows(TrialCategory(category), 5), text, TrialCategory(category)))
      got << r.code;
    QCOMPARE(got, codes);
  }

  // One entry per account; the ticked ones filter; too long a condition is refused.
  void pickList() {
    const QList<TrialRow> r = rows(TrialCategory::Item, 5);
    const QStringList entries = TrialPickEntries(r);
    // One entry per account, not per item row.
    QCOMPARE(entries.size(), 9);
    // The entry is the code padded with spaces, then the name.
    QCOMPARE(entries.at(3), QStringLiteral("112201              应收账款  单位往来"));
    QSet<QString> codes;
    // Ticking 112201 and the next entry selects every item row of those accounts. This gives both
    // items of 112201 and the one of 1405.
    QVERIFY(TrialPickCodes({entries.at(3), entries.at(4)}, TrialCategory::Item, &codes));
    QStringList got;
    for (const TrialRow& row : RowsOfCodes(r, codes)) got << row.code + row.item;
    QCOMPARE(got, (QStringList{"112201甲公司", "112201乙公司", "1405商品A"}));

    // "(kjdm = '100000')" joined by " or ": 38 codes make 794 characters, 39 make 815.
    QStringList many;
    for (int i = 0; i < 38; ++i) many << QString::number(100000 + i);
    // The codes need not occur in the rows. Only the length of the condition they make is checked
    // here.
    QVERIFY(TrialPickCodes(many, TrialCategory::Item, &codes));
    QCOMPARE(codes.size(), 38);
    many << QStringLiteral("100038");
    // 39 codes pass the length the condition may take, so the call fails.
    QVERIFY(!TrialPickCodes(many, TrialCategory::Item, &codes));
    QCOMPARE(codes.size(), 38);  // left as it was
  }

  // ---- exports

  void formatList_data() {
    QTest::addColumn<bool>("aux");
    QTest::addColumn<bool>("qty");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("chosen");
    QTest::newRow("level-1 or leaves") << false << false << 3 << 2;
    QTest::newRow("items") << true << false << 6 << 5;
    QTest::newRow("items with quantities") << true << true << 10 << 8;
  }
  void formatList() {
    QFETCH(bool, aux);
    QFETCH(bool, qty);
    QFETCH(int, count);
    QFETCH(int, chosen);
    // level-1 or leaf exports offer 3 layouts, item exports 6, and item exports with quantities
    // 10.
    QCOMPARE(TrialFormatList(aux, qty).size(), count);
    // The default is a position in that list: 2, 5 and 8 in the three cases.
    QCOMPARE(TrialDefaultFormat(aux, qty), chosen);
  }

  void monthOpening_data() {
    QTest::addColumn<QString>("side");
    QTest::addColumn<double>("amount");
    QTest::newRow("debit side") << "借" << 80.0;
    QTest::newRow("credit side") << "贷" << 120.0;
  }
  // The month opening is worked back from the month-end in column 10 through the month's debits in
  // column 6 and credits in column 7. On the debit side it is 100-30+10 = 80, and on the credit
  // side 100+30-10 = 120.
  void monthOpening() {
    QFETCH(QString, side);
    QFETCH(double, amount);
    QStringList row(TrialColumns);
    row[TrialSide] = side;
    row[6] = QStringLiteral("30");
    row[7] = QStringLiteral("10");
    row[10] = QStringLiteral("100");
    row[12] = QStringLiteral("bad");  // unreadable counts 0
    row[16] = QStringLiteral("2.5");
    // The side text alone decides which way the month's figures are backed out.
    QCOMPARE(TrialMonthOpening(row, false), amount);
    // With true the quantity form is taken, and this row comes to 2.5.
    QCOMPARE(TrialMonthOpening(row, true), 2.5);
  }

  void layouts_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>(
        "cells");  // "H4=年初余额", "I16==SUM(I6:I15)" (formula), "H6:1624.5" (value)
    QTest::addColumn<QStringList>("hidden");  // hidden columns
    QTest::addColumn<QStringList>("merged");
    // The item trial balance of May: 10 rows in sheet rows 6 to 15, totals in 16.
    QTest::newRow("格式一") << 1 << QStringList{"B4=行号",          "D4=科目代码",
                                                "H4=年初余额",      "I4=借方累计",
                                                "K4=月末余额",      "G1=借贷余一览表",
                                                "G2=2025年5月.",    "B3=单位名称：澄川市测试公司",
                                                "D6=1001",          "E7=银行存款  工行",
                                                "H6:1000",          "K6:1644.5",
                                                "I16==SUM(I6:I15)", "I16:1796.5",
                                                "J16:3296.5",       "E16=　　合　　计"}
                            << QStringList{"C", "F", "L", "AB"} << QStringList{"B4:B5", "G4:G5"};
    QTest::newRow("格式二") << 2 << QStringList{"H4=月初余额", "H6:1624.5", "H12:570",
                                                "H11:170",     "I16:241",   "J16:241"}
                            << QStringList{"C", "F", "L"} << QStringList{};
    QTest::newRow("格式三") << 3 << QStringList{"H1=借贷余一览表", "I4=月初余额",      "N4=月末余额",
                                                "I6:1624.5",       "J16:241",          "K16:241",
                                                "L16:1796.5",      "M16==SUM(M6:M15)", "M16:3296.5"}
                            << QStringList{"C", "F", "O", "AB"} << QStringList{};
    QTest::newRow("格式四") << 4 << QStringList{"F7=工行基本户", "F4=辅助科目", "I16:1796.5"}
                            << QStringList{"C", "L"} << QStringList{};
    QTest::newRow("格式五") << 5 << QStringList{"H6:1624.5", "J16:241"} << QStringList{"C"} << QStringList{};
    QTest::newRow("格式六") << 6 << QStringList{"I6:1624.5", "M16:3296.5"} << QStringList{"C", "O"}
                            << QStringList{};
    QTest::newRow("格式七") << 7
                            << QStringList{"H4=年初余额",
                                           "H5=数量",
                                           "I5=单价",
                                           "J5=金额",
                                           "I1=借贷余一览表",
                                           "H8:100",
                                           "J8:700",
                                           "I8==IF(H8<>0,J8/H8,0)",
                                           "I8:7",
                                           "I6:0",
                                           "Q11:15.5",
                                           "R11:9.6774193548",
                                           "M16==SUM(M6:M15)",
                                           "M16:1796.5",
                                           "P16:3296.5"}
                            << QStringList{"C", "T", "AB"} << QStringList{"H4:J4", "Q4:S4"};
    QTest::newRow("格式八") << 8
                            << QStringList{"H4=月初余额", "H8:100", "J8:700", "I8:7",    "H11:17",  "J11:170",
                                           "I11:10",      "K8:10",  "M8:71",  "N11:1.5", "M16:241", "P16:241"}
                            << QStringList{"C", "T"} << QStringList{"K4:M4"};
    QTest::newRow("格式九") << 9 << QStringList{"L1=借贷余一览表", "Z4=月末余额", "AA8==IF(Z8<>0,AB8/Z8,0)",
                                                "AA8:7.009",       "K11:17",      "M11:170",
                                                "P16:241",         "S16:241",     "V16:1796.5",
                                                "Y16:3296.5"}
                            << QStringList{"C"} << QStringList{"Z4:AB4", "K4:M4"};
    QTest::newRow("import") << 10
                            << QStringList{"B1=行号", "D1=会计科目代码", "S1=月初余额", "Q1=月初数量余额",
                                           "D2=1001", "F3=工行基本户",   "H4:100",      "J4:700",
                                           "M4:71",   "Q4:110",          "S4:771",      "S8:570",
                                           "K7:7",    "N7:1.5",          "P7:20"}
                            << QStringList{} << QStringList{};
  }
  // Each layout written through the engine, saved, read back: headings,
  // codes kept as text, figures, formulas and what they come to, hidden
  // columns and merged headings.
  void layouts() {
    QFETCH(int, format);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, merged);
    TrialExportOptions o;
    o.format = format;
    // auxMode is set for every layout above 3.
    o.auxMode = format > 3;
    o.unitName = QStringLiteral("澄川市测试公司");
    o.year = QStringLiteral("2025");
    o.month = QStringLiteral("5");
    // The same ten item rows of May feed every layout. Sheet rows 6 to 15 and the total row 16 in
    // the data are counted from them.
    const QList<QStringList> grid = TrialGridTexts(rows(TrialCategory::Item, 5));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f%1.xlsx").arg(format));
    {
      sheets::Workbook book;
      QVERIFY(WriteTrialBalanceWorkbook(book.activeSheet(), grid, o));
      QVERIFY(book.saveAs(path));
    }
    const QString keep = qEnvironmentVariable("LEDGERLY_KEEP_TRIAL");
    if (!keep.isEmpty()) {
      QDir().mkpath(keep);
      // The old copy is removed first because QFile::copy does not overwrite an existing file.
      QFile::remove(keep + QStringLiteral("/trial_f%1.xlsx").arg(format));
      QVERIFY(QFile::copy(path, keep + QStringLiteral("/trial_f%1.xlsx").arg(format)));
    }
    sheets::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorString()));
    const sheets::Worksheet* ws = book.activeSheet();
    for (const QString& c : cells) {
      // The spec is cut at its first "=" or ":". So "I16==SUM(I6:I15)" splits into "I16" and
      // "=SUM(I6:I15)", and the ":" inside the formula is never reached.
      const int cut = c.indexOf(QRegularExpression(QStringLiteral("[=:]")));
      const QString at = c.left(cut), want = c.mid(cut + 1);
      const int r = RowOf(at), col = ColumnOf(at);
      // A ":" spec compares the computed value only up to the expected text's length. So
      // "9.6774193548" matches the longer repeating decimal.
      if (c.at(cut) == QLatin1Char(':')) {
        bool readable = false;
        // The cell name is put in front of both sides so a failing comparison shows which cell
        // differs.
        QCOMPARE(QString(at + QLatin1Char(' ') + ws->valueText(r, col, &readable).left(want.size())),
                 QString(at + QLatin1Char(' ') + want));
        // valueText reports through its flag whether it could read a value at that cell. A missing
        // or unevaluated figure fails here.
        QVERIFY(readable);
      } else if (want.startsWith(QLatin1Char('='))) {
        // "=" followed by "=" is a formula and is compared in normalized form.
        QCOMPARE(QString(at + QLatin1Char(' ') + Normalized(ws->formula(r, col))),
                 QString(at + QLatin1Char(' ') + Normalized(want)));
      } else {
        // A single "=" is text and is compared exactly. Codes such as "1001" must therefore come
        // back as text.
        QCOMPARE(QString(at + QLatin1Char(' ') + ws->value(r, col).textValue()),
                 QString(at + QLatin1Char(' ') + want));
      }
    }
    // A hidden column is one whose width reads back as 0.
    for (const QString& h : hidden) QVERIFY2(ws->columnWidth(ColumnOf(h)) == 0, qPrintable(h));
    // Column E holds the names in every layout, so it must stay visible. This rules out a sheet
    // that simply zeroed every width.
    QVERIFY(ws->columnWidth(ColumnOf(QStringLiteral("E"))) > 0);
    for (const QString& m : merged) {
      const QStringList ends = m.split(QLatin1Char(':'));
      // The merge found at the first corner must span exactly to the second corner.
      QCOMPARE(ws->mergedRangeAt(RowOf(ends[0]), ColumnOf(ends[0])),
               sheets::CellRange(RowOf(ends[0]), ColumnOf(ends[0]), RowOf(ends[1]), ColumnOf(ends[1])));
    }
    // Layouts 1 to 6 have a single heading row, so row 5 has height 0. Format 7 writes 数量, 单价 and
    // 金额 there under merged headings.
    if (format <= 6) QCOMPARE(ws->rowHeight(5), 0.0);
    // The import layout writes its ten rows in sheet rows 2 to 11. Row 12, where a total would go,
    // stays empty.
    if (format == 10) QVERIFY(ws->valueText(12, 5).isEmpty());  // no total row
  }

  // With 小计 rows every total formula halves its sum; with zero cells
  // blanked a zero quantity's price shows nothing.
  void subtotalsAndZeros() {
    TrialAttributeTable table;
    QVERIFY(TrialAttributeTableAt(2, &table));
    const QList<TrialRow> shown = RowsWithAttributes(rows(TrialCategory::Item, 5), table.attributes);
    const QList<QStringList> grid = WithSubtotals(TrialGridTexts(shown), shown, false);
    // The two receivable items plus their 小计.
    QCOMPARE(grid.size(), 3);
    TrialExportOptions o;
    o.format = 7;
    o.auxMode = true;
    o.zeroBlank = true;
    sheets::Workbook book;
    sheets::Worksheet* ws = book.activeSheet();
    QVERIFY(WriteTrialBalanceWorkbook(ws, grid, o));
    // rows 6 to 8, totals in 9
    QCOMPARE(Normalized(ws->formula(9, ColumnOf(QStringLiteral("M")))), QStringLiteral("=SUM(M6:M8)/2"));
    QCOMPARE(ws->valueText(9, ColumnOf(QStringLiteral("M"))), QStringLiteral("400"));
    QCOMPARE(ws->valueText(9, ColumnOf(QStringLiteral("P"))), QStringLiteral("150"));
    // With zeroBlank the first item's zero quantity leaves its price cell empty, with no formula,
    // while its amount 800 is still written.
    QVERIFY(!ws->hasFormula(6, ColumnOf(QStringLiteral("I"))));
    QCOMPARE(ws->valueText(6, ColumnOf(QStringLiteral("I"))), QString());
    QCOMPARE(ws->valueText(6, ColumnOf(QStringLiteral("J"))), QStringLiteral("800"));
  }

  // The printed title is whole on its page, for every layout, paper and
  // title length: the ink of row 1 as the sheet printer paints the page is
  // as wide as the same title's on a cell wide enough for anything, and the
  // usual title keeps its 16 points.
  void titleWhole_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("paper");  // paper size code of the workbook format
    QTest::addColumn<QString>("title");
    const QString usual = QStringLiteral("借贷余一览表");
    const QString long30 = QStringLiteral("澄川市第一商贸有限公司二〇二五年五月科目余额及发生额一览表");
    const QString mixed = QStringLiteral("澄川市第一商贸有限公司 2025年5月 Trial Balance（借贷余一览表）");
    const QList<std::pair<int, const char*>> papers{
        {9, "A4"}, {8, "A3"}, {11, "A5"}, {13, "B5"}, {1, "Letter"}};
    const QList<std::pair<QString, const char*>> titles{{usual, "usual"}, {long30, "30"}, {mixed, "mixed"}};
    // Four layouts, five papers and three titles make 60 rows.
    for (int format : {1, 3, 6, 9})
      for (const auto& [paper, name] : papers)
        for (const auto& [title, length] : titles)
          QTest::addRow("format %d, %s, %s", format, name, length) << format << paper << title;
  }
  void titleWhole() {
    QFETCH(int, format);
    QFETCH(int, paper);
    QFETCH(QString, title);
    TrialExportOptions o;
    o.format = format;
    o.auxMode = format > 3;
    o.title = title;
    o.year = QStringLiteral("2025");
    o.month = QStringLiteral("5");
    sheets::Workbook book;
    sheets::Worksheet* ws = book.activeSheet();
    // The paper is set before the sheet is written, so the writer can fit the title to it.
    QVERIFY(ws->setPaperSize(paper));
    QVERIFY(WriteTrialBalanceWorkbook(ws, TrialGridTexts(rows(TrialCategory::Item, 5)), o));
    // For the layouts used here the title sits in column G (7) for format 1, L (12) for format 9,
    // and H (8) for formats 3 and 6.
    const int titleColumn = format <= 2 || format == 4 || format == 5 ? 7 : format == 9 ? 12 : 8;
    QCOMPARE(ws->value(1, titleColumn).textValue(), title);
    const sheets::FontSpec font = ws->cellStyle(1, titleColumn).font;
    // Only a title of at most six characters on a layout below 9 must keep 16 points. Longer
    // titles may be written at another size.
    if (title.size() <= 6 && format < 9) QCOMPARE(font.size, 16.0);
    const sheets::PrintPlan plan = sheets::planPrint(*ws);
    QList<int> columns;
    // The first page holding both row 1 and the title column is the one whose ink is measured.
    for (const sheets::SheetPage& page : plan.pages)
      if (page.columns.contains(titleColumn) && page.rows.contains(1)) {
        columns = page.columns;
        break;
      }
    QVERIFY(!columns.isEmpty());
    double width = 0;
    for (int c : columns) width += sheets::columnPoints(*ws, c);
    // The page's columns, summed in points, must fit the printable width once the print scale is
    // undone. Half a point is allowed for rounding.
    QVERIFY(width <= plan.content.width() / plan.scale + 0.5);  // the columns are on the paper
    const int printed = inkWidth(*ws, columns, width);

    sheets::Workbook wide;
    sheets::Worksheet* w = wide.activeSheet();
    // A 255-wide column in a sheet of its own is the reference on which the title cannot be cut.
    w->setColumnWidth(1, 255);
    // The reference row gets the same height and font, centred both ways, so the two ink widths
    // differ only if the page cuts the title.
    w->setRowHeight(1, ws->rowHeight(1));
    w->setText(1, 1, title);
    const sheets::CellRange a1(1, 1);
    w->setFontName(a1, font.name);
    w->setFontSize(a1, font.size);
    w->setBold(a1, font.bold);
    w->setHorizontalAlignment(a1, sheets::HAlign::Center);
    w->setVerticalAlignment(a1, sheets::VAlign::Center);
    const int whole = inkWidth(*w, {1}, sheets::columnPoints(*w, 1));
    QVERIFY(whole > 0);
    // Four pixels is half a point at eight pixels a point.
    QVERIFY2(
        printed >= whole - 4,
        qPrintable(QStringLiteral("%1 of %2 pixels at %3 points").arg(printed).arg(whole).arg(font.size)));
  }

  void exportName() {
    // The "/" in the unit name becomes "_" once the name passes through SafeFileName.
    QCOMPARE(
        SafeFileName(TrialExportName(QStringLiteral("甲/乙"), QStringLiteral("2025"), QStringLiteral("5"))),
        QStringLiteral("甲_乙_2025年5月_借贷余一览表.xlsx"));
  }

  void sketch() {
    QVERIFY(
        TrialFormatSketch(1, false, false)
            .contains(QStringLiteral("│行号│科目代码│科目名称│方向│年初余额│借方累计│贷方累计│月末余额│")));
    QVERIFY(TrialFormatSketch(5, true, false)
                .contains(QStringLiteral("│行号│辅助科目│科目代码│科目名称│方向│月初余额│")));
    // Format 9 with the currency flag repeats the 外币, 汇率 and 金额 heading seven times.
    QCOMPARE(TrialFormatSketch(9, false, true).count(QStringLiteral("外币│汇率│金额│")), 7);
    // Format 7 repeats 数量, 单价 and 金额 four times.
    QCOMPARE(TrialFormatSketch(7, false, false).count(QStringLiteral("数量│单价│金额│")), 4);
    // The import layout, 10, has no sketch.
    QVERIFY(TrialFormatSketch(10, false, false).isEmpty());
  }
};

QTEST_MAIN(TstTrialBalanceRows)
#include "tst_trialbalancerows.moc"
