// Books laid out on pages as data, from ledger rows made by hand: the kind of
// each book with its title and columns, the texts of every printed line (row
// numbers per page, blanks, directions, month balances of a general ledger of
// totals, the cumulative rows up to December), which row lands on which page,
// the heads over the columns and the pixel rows.

#include <QTest>

#include "books/print/BookLayout.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

BookRow row(int flag, int month, int day, int pzh, const char* zy, double jf, double df, double ye,
            int kjfx = 0) {
  BookRow r;
  r.flag = flag;
  r.kjfx = kjfx;
  r.year = 2025;
  r.month = month;
  r.day = day;
  r.pzh = pzh;
  r.zy = QString::fromUtf8(zy);
  r.jfje = jf;
  r.dfje = df;
  r.yeje = ye;
  return r;
}

// A month of one line: the line, its month total and its cumulative total.
void addMonth(QList<BookRow>& rows, int month, double jf, double& cumJf, double& balance) {
  balance += jf;
  cumJf += jf;
  rows << row(3, month, 10, 1, "收款", jf, 0, balance) << row(8, month, 0, 0, "月    计", jf, 0, 0)
       << row(9, month, 0, 0, "累    计", cumJf, 0, 0);
}

QString cells(const BookLine& l) { return l.cells.join(QLatin1Char('|')); }

QStringList pageCells(const BookData& b, const BookPrintConfig& c, int page) {
  QStringList out;
  for (const BookLine& l : BookPageLines(b, c, page)) out << cells(l);
  return out;
}

BookPrintConfig config(int source = 2, int m1 = 1, int m2 = 12) {
  BookPrintConfig c;
  c.source = source;
  c.year = 2025;
  c.m1 = m1;
  c.m2 = m2;
  return c;
}

}  // namespace

class TstBookLayout : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void kinds_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("columns");
    QTest::newRow("general ledger") << 1 << 0 << 0 << 1 << s("   总分类账   ") << 9;
    QTest::newRow("detail ledger") << 2 << 2 << 0 << 2 << s("  明细分类账  ") << 9;
    QTest::newRow("holder item") << 3 << 1 << 0 << 3 << s("日记账「Ⅰ式」") << 9;
    QTest::newRow("journal item in the auxiliary ledger") << 3 << 2 << 0 << 3 << s("日记账「Ⅰ式」") << 9;
    QTest::newRow("unit") << 3 << 7 << 0 << 4 << s("  明细分类账  ") << 9;
    QTest::newRow("fixed asset") << 3 << 13 << 0 << 4 << s("  明细分类账  ") << 9;
    QTest::newRow("foreign holder") << 3 << 2 << 1 << 5 << s("日记账「外币」") << 15;
    QTest::newRow("goods with quantity") << 3 << 4 << 0 << 6 << s("  数量明细账  ") << 15;
    QTest::newRow("asset cost, flag set") << 3 << 14 << 1 << 6 << s("  数量明细账  ") << 15;
    QTest::newRow("project in foreign currency") << 3 << 5 << 1 << 7 << s("  外币明细账  ") << 15;
    QTest::newRow("journal, holder") << 4 << 1 << 0 << 3 << s("日记账「Ⅰ式」") << 9;
    QTest::newRow("journal, foreign") << 4 << 2 << 1 << 5 << s("日记账「外币」") << 15;
    QTest::newRow("journal Ⅱ") << 4 << 2 << 0 << 8 << s("日记账「Ⅱ式」") << 12;
    // Attributes no kind names get one of their own source.
    QTest::newRow("amortisation item") << 3 << 9 << 0 << 4 << s("  明细分类账  ") << 9;
    QTest::newRow("amortisation item, flag set") << 3 << 9 << 1 << 7 << s("  外币明细账  ") << 15;
    QTest::newRow("account without attribute") << 3 << 0 << 0 << 4 << s("  明细分类账  ") << 9;
    QTest::newRow("journal of a unit") << 4 << 7 << 0 << 3 << s("日记账「Ⅰ式」") << 9;
    QTest::newRow("journal, holder, flag 2") << 4 << 1 << 2 << 5 << s("日记账「外币」") << 15;
  }
  void kinds() {
    QFETCH(int, source);
    QFETCH(int, attribute);
    QFETCH(int, flag);
    QFETCH(int, kind);
    QCOMPARE(BookKindOf(source, attribute, flag), kind);
    QTEST(BookKindTitle(kind), "title");
    QTEST(BookColumnCount(kind), "columns");
    QCOMPARE(BookColumnCells(kind, config()).size(), BookColumnCount(kind));
  }

  void columnCells() {
    BookPrintConfig c = config();
    c.colWidthZY = 30;
    c.colWidthSLWB = 13;
    c.colWidthJE = 18;
    QCOMPARE(BookColumnCells(2, c), (QList<int>{1, 1, 1, 2, 15, 9, 9, 1, 9}));
    QCOMPARE(BookColumnCells(6, c), (QList<int>{1, 1, 1, 2, 15, 6, 6, 9, 6, 6, 9, 1, 6, 6, 9}));
    QCOMPARE(BookColumnCells(8, c), (QList<int>{1, 1, 1, 2, 15, 10, 5, 5, 9, 9, 1, 9}));
  }

  // An opening row, one line and the month's totals: blanks where a row is
  // no voucher line, no balance on total rows, the text centred on them.
  void shortBook() {
    const BookPrintConfig c = config(2, 4, 6);
    const QList<BookRow> rows{
        row(1, 4, 0, 0, "上月结转", 0, 0, 1200), row(3, 4, 5, 1, "提取现金", 500, 0, 1700),
        row(8, 4, 0, 0, "月    计", 500, 0, 0), row(9, 4, 0, 0, "累    计", 800, 100, 0)};
    const BookData b = PrepareBookData(c, 2, rows, s("科目：1001   库存现金"), QString());
    QCOMPARE(b.dataRows, 4);
    QCOMPARE(b.fillerRows, 0);
    QCOMPARE(b.pages, 1);
    QCOMPARE(
        pageCells(b, c, 1),
        (QStringList{s(" 1| 4|||上月结转|||借|1,200.00"), s(" 2| 4| 5|   1|提取现金|500.00||借|1,700.00"),
                     s(" 3| 4|||月    计|500.00||借|"), s(" 4| 4|||累    计|800.00|100.00|借|")}));
    const QList<BookLine> lines = BookPageLines(b, c, 1);
    QCOMPARE(lines[0].aligns[4], AlignCentre);
    QCOMPARE(lines[1].aligns[4], AlignLeft);
    QCOMPARE(lines[1].aligns[5], AlignRight);
    QCOMPARE(lines[1].aligns[7], AlignCentre);
    QCOMPARE(BookBandsOnPage(b, c, 1), 4);
  }

  // Thirty lines at 25 a page: two pages, the second numbered from 1 again
  // and ruled for its five lines.
  void breaksOverPages() {
    BookPrintConfig c = config(2, 5, 5);
    QList<BookRow> rows;
    double balance = 0;
    for (int i = 1; i <= 30; ++i) {
      balance += i;
      rows << row(3, 5, i % 28 + 1, i, "收款", i, 0, balance);
    }
    const BookData b = PrepareBookData(c, 2, rows, QString(), QString());
    QCOMPARE(b.totalRows, 30);
    QCOMPARE(b.pages, 2);
    QCOMPARE(BookPageCounter(1, b.pages), s("第1/2页"));
    QCOMPARE(BookPageCounter(2, b.pages), s("第2/2页"));
    QCOMPARE(BookBandsOnPage(b, c, 1), 25);
    QCOMPARE(BookBandsOnPage(b, c, 2), 5);
    const QList<BookLine> second = BookPageLines(b, c, 2);
    QCOMPARE(second.size(), 5);
    QCOMPARE(second.first().row, 26);
    QCOMPARE(second.first().line, 1);
    QCOMPARE(second.first().page, 2);
    QCOMPARE(cells(second.first()), s(" 1| 5|27|  26|收款|26.00||借|351.00"));
    QCOMPARE(second.last().line, 5);
    QCOMPARE(BookPageLines(b, c, 1).last().line, 25);
    // 25 exactly: one page, fully ruled.
    rows.resize(25);
    const BookData full = PrepareBookData(c, 2, rows, QString(), QString());
    QCOMPARE(full.pages, 1);
    QCOMPARE(BookBandsOnPage(full, c, 1), 25);
  }

  // The cumulative rows up to December: after the last month of data, one a
  // month with the last cumulative totals and the balance of the last line.
  void cumulativeRows_data() {
    QTest::addColumn<QList<int>>("months");
    QTest::addColumn<int>("m2");
    QTest::addColumn<bool>("addTo12");
    QTest::addColumn<QStringList>("fillers");
    QTest::newRow("every month") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 12 << true
                                 << QStringList();
    QTest::newRow("a gap, up to May")
        << QList<int>{1, 2, 5} << 12 << true
        << QStringList{
               s(" 1| 6|||累    计|80.00|0.00|借|1,080.00"), s(" 2| 7|||累    计|80.00|0.00|借|1,080.00"),
               s(" 3| 8|||累    计|80.00|0.00|借|1,080.00"), s(" 4| 9|||累    计|80.00|0.00|借|1,080.00"),
               s(" 5|10|||累    计|80.00|0.00|借|1,080.00"), s(" 6|11|||累    计|80.00|0.00|借|1,080.00"),
               s(" 7|12|||累    计|80.00|0.00|借|1,080.00")};
    QTest::newRow("range ending in September") << QList<int>{1, 2, 5} << 9 << true << QStringList();
    QTest::newRow("not asked for") << QList<int>{1, 2, 5} << 12 << false << QStringList();
  }
  void cumulativeRows() {
    QFETCH(QList<int>, months);
    QFETCH(int, m2);
    QFETCH(bool, addTo12);
    QFETCH(QStringList, fillers);
    BookPrintConfig c = config(2, 1, m2);
    c.addTo12LJ = addTo12;
    QList<BookRow> rows{row(0, 1, 0, 0, "上年结转", 0, 0, 1000)};
    double cum = 0, balance = 1000;
    for (int m : months) addMonth(rows, m, m * 10, cum, balance);
    const BookData b = PrepareBookData(c, 2, rows, QString(), QString());
    QCOMPARE(b.dataRows, int(rows.size()));
    QCOMPARE(b.fillerRows, int(fillers.size()));
    QCOMPARE(b.lastMonth, months.last());
    // As many lines a page as data rows: the cumulative rows fill page 2.
    c.lnsPerPg = b.dataRows;
    const BookData paged = PrepareBookData(c, 2, rows, QString(), QString());
    QCOMPARE(paged.pages, fillers.isEmpty() ? 1 : 2);
    QCOMPARE(pageCells(paged, c, 2), fillers);
    for (const BookLine& l : BookPageLines(paged, c, 2)) QVERIFY(l.filler);
  }

  // A general ledger of totals: no voucher lines; a month total shows the
  // balance of its month's last line, a month without lines carries the one
  // before.
  void generalLedgerTotals() {
    BookPrintConfig c = config(1, 1, 12);
    c.addTo12LJ = false;
    const QList<BookRow> rows{
        row(0, 1, 0, 0, "上年结转", 0, 0, 5000),    row(3, 1, 5, 1, "提取现金", 0, 500, 4500),
        row(8, 1, 0, 0, "月    计", 0, 500, 0),     row(9, 1, 0, 0, "累    计", 0, 500, 0),
        row(3, 3, 15, 2, "存入银行", 800, 0, 5300), row(8, 3, 0, 0, "月    计", 800, 0, 0),
        row(9, 3, 0, 0, "累    计", 800, 500, 0)};
    const BookData b = PrepareBookData(c, 1, rows, QString(), QString());
    QCOMPARE(b.dataRows, 5);
    QCOMPARE(pageCells(b, c, 1),
             (QStringList{s(" 1| 1|||上年结转|||借|5,000.00"), s(" 2| 1|||月    计||500.00|借|4,500.00"),
                          s(" 3| 1|||累    计||500.00|借|"), s(" 4| 3|||月    计|800.00||借|5,300.00"),
                          s(" 5| 3|||累    计|800.00|500.00|借|")}));
    QCOMPARE(b.monthBalances[1].trimmed(), s("4,500.00"));
    QCOMPARE(b.monthBalances[2].trimmed(), s("4,500.00"));
    QCOMPARE(b.monthBalances[3].trimmed(), s("5,300.00"));
    QCOMPARE(b.monthBalances[12].trimmed(), s("5,300.00"));
    // With the voucher lines the month totals show no balance.
    c.zzHz = false;
    const BookData all = PrepareBookData(c, 1, rows, QString(), QString());
    QCOMPARE(all.dataRows, 7);
    QCOMPARE(cells(BookLineOf(all, c, 3)), s(" 3| 1|||月    计||500.00|借|"));
  }

  // The direction: 平 for a zero balance of a line, 贷 on the credit side and
  // for an account missing from the chart; the carried direction of the
  // cumulative rows.
  void directions() {
    const BookPrintConfig c = config(2, 1, 12);
    const QList<BookRow> rows{row(3, 1, 2, 1, "冲平", 0, 100, 0, 1), row(3, 1, 3, 2, "贷方", 0, 71, 71, 1),
                              row(3, 1, 4, 3, "缺科目", 7, 0, -7, -1),
                              row(9, 11, 0, 0, "累    计", 7, 171, 0, 1)};
    const BookData b = PrepareBookData(c, 2, rows, QString(), QString());
    QCOMPARE(cells(BookLineOf(b, c, 1)), s(" 1| 1| 2|   1|冲平||100.00|平|0.00"));
    QCOMPARE(cells(BookLineOf(b, c, 2)), s(" 2| 1| 3|   2|贷方||71.00|贷|71.00"));
    QCOMPARE(cells(BookLineOf(b, c, 3)), s(" 3| 1| 4|   3|缺科目|7.00||贷|-7.00"));
    QCOMPARE(b.fillerRows, 1);
    QCOMPARE(cells(BookLineOf(b, c, 5)), s(" 5|12|||累    计|7.00|171.00|贷|-7.00"));
  }

  // Quantities and prices (数量明细账) with their decimals, on the lines and
  // on the cumulative rows; the unit of measure.
  void quantities() {
    BookPrintConfig c = config(3, 1, 12);
    c.dotSL = 3;
    c.dotDJ = 2;
    BookRow open = row(0, 1, 0, 0, "上年结转", 0, 0, 150);
    open.yesl = 15;
    open.yedj = 10;
    BookRow line = row(3, 1, 12, 2, "购商品", 20, 0, 170);
    line.jfsl = 2;
    line.jfdj = 10;
    line.yesl = 17;
    line.yedj = 10;
    BookRow cum = row(9, 10, 0, 0, "累    计", 20, 0, 0);
    cum.jfsl = 2;
    cum.jfdj = 10;
    const BookData b = PrepareBookData(c, 6, {open, line, cum}, s("科目：1405   库存商品   商品A"), s("件"));
    QCOMPARE(cells(BookLineOf(b, c, 1)), s(" 1| 1|||上年结转|||||||借|15.000|10.00|150.00"));
    QCOMPARE(cells(BookLineOf(b, c, 2)),
             s(" 2| 1|12|   2|购商品|2.000|10.00|20.00||||借|17.000|10.00|170.00"));
    QCOMPARE(cells(BookLineOf(b, c, 3)), s(" 3|10|||累    计|2.000|10.00|20.00||||借|||"));
    QCOMPARE(cells(BookLineOf(b, c, 4)),
             s(" 4|11|||累    计|2.000|10.00|20.00|0.000|0.00|0.00|借|17.000|10.00|170.00"));
    QCOMPARE(b.unitOfMeasure, s("件"));
  }

  // A journal 「Ⅱ式」: counterpart, bill type and bill number of its lines.
  void journalBills() {
    const BookPrintConfig c = config(4, 2, 2);
    BookRow line = row(3, 2, 15, 2, "存入银行", 800, 0, 5300);
    line.fzkmmc2 = s("甲公司");
    line.qtxx1 = s("进账单");
    line.qtxx2 = QStringLiteral("JZ0215");
    BookRow total = row(8, 2, 0, 0, "月    计", 800, 0, 0);
    total.qtxx1 = total.qtxx2 = QStringLiteral(" ");
    const BookData b = PrepareBookData(c, 8, {line, total}, QString(), QString());
    QCOMPARE(cells(BookLineOf(b, c, 1)),
             s(" 1| 2|15|   2|存入银行|甲公司|进账单|JZ0215|800.00||借|5,300.00"));
    QCOMPARE(cells(BookLineOf(b, c, 2)), s(" 2| 2|||月    计||||800.00||借|"));
    QCOMPARE(BookLineOf(b, c, 1).aligns[5], AlignLeft);
  }

  void emptyBook() {
    const BookData b = PrepareBookData(config(), 2, {}, s("科目：112202   预收冲抵"), QString());
    QCOMPARE(b.totalRows, 0);
    QCOMPARE(b.pages, 0);
    QVERIFY(BookPageLines(b, config(), 1).isEmpty());
  }

  // The heads of each layout, as "row:first-last:text".
  void heads_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("heads");
    const QStringList common{"7:0-0:行", "9:0-0:号",   "7:1-2:2025年", "9:1-1:月",
                             "9:2-2:日", "7:3-3:凭证", "9:3-3:号",     "8:4-4:摘    要"};
    QTest::newRow("9 columns") << 2 << common + QStringList{"8:5-5:借  方", "8:6-6:贷  方", "8:8-8:余  额",
                                                            "7:7-7:借",     "8:7-7:或",     "9:7-7:贷"};
    QTest::newRow("quantities") << 6
                                << common +
                                       QStringList{"7:5-7:借    方", "7:8-10:贷    方", "7:12-14:余    额",
                                                   "9:5-5:数量",     "9:6-6:单价",      "9:7-7:金额",
                                                   "9:8-8:数量",     "9:9-9:单价",      "9:10-10:金额",
                                                   "9:12-12:数量",   "9:13-13:单价",    "9:14-14:金额",
                                                   "7:11-11:借",     "8:11-11:或",      "9:11-11:贷"};
    QTest::newRow("foreign currency")
        << 5
        << common + QStringList{"7:5-7:借    方", "7:8-10:贷    方", "7:12-14:余    额", "9:5-5:外币",
                                "9:6-6:汇率",     "9:7-7:人民币",    "9:8-8:外币",       "9:9-9:汇率",
                                "9:10-10:人民币", "9:12-12:外币",    "9:13-13:汇率",     "9:14-14:人民币",
                                "7:11-11:借",     "8:11-11:或",      "9:11-11:贷"};
    QTest::newRow("journal Ⅱ") << 8
                               << common + QStringList{"8:5-5:对方单位", "8:6-6:票据类型", "8:7-7:票据号码",
                                                       "8:8-8:借  方",   "8:9-9:贷  方",   "8:11-11:余  额",
                                                       "7:10-10:借",     "8:10-10:或",     "9:10-10:贷"};
  }
  void heads() {
    QFETCH(int, kind);
    QStringList out;
    for (const BookHeadText& h : BookHeadTexts(kind, 2025))
      out << QStringLiteral("%1:%2-%3:%4").arg(h.row).arg(h.first).arg(h.last).arg(h.text);
    QTEST(out, "heads");
  }

  void rules() {
    QCOMPARE(BookShortColumnLines(2), QList<int>{2});
    QCOMPARE(BookShortColumnLines(7), (QList<int>{2, 6, 7, 9, 10, 13, 14}));
    QCOMPARE(BookHeadRules(8), (QList<std::pair<int, int>>{{1, 3}}));
    QCOMPARE(BookHeadRules(5), (QList<std::pair<int, int>>{{1, 3}, {5, 11}, {12, -1}}));
  }

  void metricsAndRows() {
    BookPrintConfig c = config();
    c.rowHeightEnlarge = 50;
    c.lnsPerPg = 10;
    const QList<int> cells = BookColumnCells(2, c);  // 1 1 1 2 10 8 8 1 8
    BookMetrics m = ComputeBookMetrics(c, cells, 10, 20, 1000, 2000, 60, 70);
    QCOMPARE(m.rh, 30);
    QCOMPARE(m.tw, (1 + 1 + 1 + 2 + 10 + 8 + 8 + 1 + 8) * 10 + 9 * 10);
    QCOMPARE(m.left, (1000 - m.tw) / 2);  // centred across by default
    QCOMPARE(m.top, 70);
    QCOMPARE(m.blockHeight, 31 * 30);
    QCOMPARE(m.x.first(), m.left);
    QCOMPARE(m.x[4], m.left + (1 + 1 + 1 + 2) * 10 + 4 * 10);
    QCOMPARE(BookRowY(m, 1, true, false), 70 + 10 * 30 - 15);  // line 1 in row 11
    QCOMPARE(BookRowY(m, 6, false, true), 70 + 5 * 30);
    c.centerW = false;
    c.centerH = true;
    m = ComputeBookMetrics(c, cells, 10, 20, 1000, 2000, 60, 70);
    QCOMPARE(m.left, 60);
    QCOMPARE(m.top, (2000 - 31 * 30) / 2);
  }
};

QTEST_APPLESS_MAIN(TstBookLayout)
#include "tst_booklayout.moc"
