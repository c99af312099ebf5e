// Vouchers laid out on sheets as data: the column sets, the parts of long
// vouchers and the slots they take, the rows of their lines, the totals under
// the last part, the number, date and signature texts with and without the
// form, the amount texts, the fitting of long texts and the pixel rows.

#include <QTest>

#include "books/print/VoucherLayout.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// A voucher of n lines, numbered pzh, with debit amounts 1..n-1 and one
// credit line taking their sum.
void addVoucher(VoucherRun& run, int pzh, int n) {
  VoucherTotal t;
  t.year = 2024;
  t.month = 6;
  t.pzh = pzh;
  t.rows = n;
  for (int i = 1; i <= n; ++i) {
    VoucherLine l;
    l.year = 2024;
    l.month = 6;
    l.day = pzh + 1;
    l.pzh = pzh;
    l.fjs = QString::number(pzh);
    l.zgRen = s("赵六");
    l.jzRen = s("王五");
    l.shRen = s("李四");
    l.zdRen = s("张三");
    l.zy = s("摘要") + QString::number(pzh) + QLatin1Char('-') + QString::number(i);
    l.kjdm = QStringLiteral("1001");
    l.kjkmmc = s("库存现金");
    if (i < n || n == 1) {
      l.jfje = 1000.5 * i;
      t.debit += l.jfje;
    } else {
      l.dfje = t.debit;
      t.credit = l.dfje;
    }
    run.lines << l;
  }
  run.totals << t;
}

VoucherRun runOf(const QList<int>& sizes, const VoucherPrintConfig& c) {
  VoucherRun run;
  for (int i = 0; i < sizes.size(); ++i) addVoucher(run, i + 1, sizes[i]);
  CountVoucherParts(run, c);
  return run;
}

// "page/slot:pzh(part/parts)lines*" for every slot of every page; * marks a
// part that ends its voucher.
QStringList plan(const VoucherRun& run, const VoucherPrintConfig& c) {
  QStringList out;
  for (int page = 1; page <= run.pages; ++page)
    for (const VoucherPart& p : LayOutVoucherSheet(run, c, s("记  账  凭  证"), page))
      out << QStringLiteral("%1/%2:%3(%4/%5)%6%7")
                 .arg(p.page)
                 .arg(p.slot)
                 .arg(p.pzh)
                 .arg(p.part)
                 .arg(p.parts)
                 .arg(p.lines.size())
                 .arg(p.endsVoucher ? QStringLiteral("*") : QString());
  return out;
}

}  // namespace

class TstVoucherLayout : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void columnSets_data() {
    QTest::addColumn<bool>("kjdm");
    QTest::addColumn<bool>("fzkm");
    QTest::addColumn<bool>("slwb");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("titles");
    QTest::newRow("none") << false << false << false << "1010011" << s("摘    要|会计科目|借  方|贷  方");
    QTest::newRow("code") << true << false << false << "1110011"
                          << s("摘    要|科目代码|会计科目|借  方|贷  方");
    QTest::newRow("item") << false << true << false << "1011011"
                          << s("摘    要|会计科目|辅助科目|借  方|贷  方");
    QTest::newRow("quantity") << false << false << true << "1010111"
                              << s("摘    要|会计科目|数量或外币|借  方|贷  方");
    QTest::newRow("code+item") << true << true << false << "1111011"
                               << s("摘    要|科目代码|会计科目|辅助科目|借  方|贷  方");
    QTest::newRow("code+quantity") << true << false << true << "1110111"
                                   << s("摘    要|科目代码|会计科目|数量或外币|借  方|贷  方");
    QTest::newRow("item+quantity") << false << true << true << "1011111"
                                   << s("摘    要|会计科目|辅助科目|数量或外币|借  方|贷  方");
    QTest::newRow("all") << true << true << true << "1111111"
                         << s("摘    要|科目代码|会计科目|辅助科目|数量或外币|借  方|贷  方");
  }
  void columnSets() {
    QFETCH(bool, kjdm);
    QFETCH(bool, fzkm);
    QFETCH(bool, slwb);
    QFETCH(QString, mask);
    QFETCH(QString, titles);
    QCOMPARE(VoucherColumnMask(kjdm, fzkm, slwb), mask);
    VoucherPrintConfig c;
    c.kjdm = kjdm;
    c.fzkm = fzkm;
    c.slwb = slwb;
    QStringList got;
    for (const VoucherColumn& col : ChooseVoucherColumns(c)) got << col.title;
    QCOMPARE(got.join(QLatin1Char('|')), titles);
  }

  void columnWidthsAndBlankTitles() {
    VoucherPrintConfig c;
    c.kjdm = c.fzkm = c.slwb = true;
    c.colWidthZY = 21;  // half, cut: 10 cells
    c.gridLine = false;
    const QList<VoucherColumn> cols = ChooseVoucherColumns(c);
    QList<int> cells;
    QStringList titles;
    for (const VoucherColumn& col : cols) {
      cells << col.cells;
      titles << col.title;
    }
    QCOMPARE(cells, (QList<int>{10, 8, 11, 9, 8, 8, 8}));
    QCOMPARE(titles, (QStringList{QString(8, u' '), QString(8, u' '), QString(8, u' '), QString(8, u' '),
                                  QString(10, u' '), QString(6, u' '), QString(6, u' ')}));
    QCOMPARE(cols[4].align, AlignRight);
    QCOMPARE(cols[0].align, AlignLeft);
  }

  // Which voucher part lands in which slot of which page.
  void partsOnSheets_data() {
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("1 line") << QList<int>{1} << 1 << 5 << QStringList{"1/1:1(1/1)1*"};
    QTest::newRow("5 lines, exactly one form") << QList<int>{5} << 1 << 5 << QStringList{"1/1:1(1/1)5*"};
    QTest::newRow("30 lines") << QList<int>{30} << 1 << 5
                              << QStringList{"1/1:1(1/6)5", "2/1:1(2/6)5", "3/1:1(3/6)5",
                                             "4/1:1(4/6)5", "5/1:1(5/6)5", "6/1:1(6/6)5*"};
    QTest::newRow("30 lines, two per sheet")
        << QList<int>{30} << 2 << 5 << QStringList{"1/1:1(1/6)5", "1/2:1(2/6)5", "2/1:1(3/6)5",
                                                   "2/2:1(4/6)5", "3/1:1(5/6)5", "3/2:1(6/6)5*"};
    QTest::newRow("30 lines, 50 a form") << QList<int>{30} << 1 << 50 << QStringList{"1/1:1(1/1)30*"};
    QTest::newRow("3, 7 and 5 lines, two per sheet")
        << QList<int>{3, 7, 5} << 2 << 5
        << QStringList{"1/1:1(1/1)3*", "1/2:2(1/2)5", "2/1:2(2/2)2*", "2/2:3(1/1)5*"};
    QTest::newRow("1, 5 and 30 lines, three per sheet")
        << QList<int>{1, 5, 30} << 3 << 5
        << QStringList{"1/1:1(1/1)1*", "1/2:2(1/1)5*", "1/3:3(1/6)5", "2/1:3(2/6)5",
                       "2/2:3(3/6)5",  "2/3:3(4/6)5",  "3/1:3(5/6)5", "3/2:3(6/6)5*"};
  }
  void partsOnSheets() {
    QFETCH(QList<int>, sizes);
    QFETCH(int, sheets);
    QFETCH(int, lines);
    QFETCH(QStringList, expected);
    VoucherPrintConfig c;
    c.shtsPerPg = sheets;
    c.lnsPerSht = lines;
    const VoucherRun run = runOf(sizes, c);
    QCOMPARE(plan(run, c), expected);
  }

  // Merged lines that differ in day or signers are more lines than the
  // totals counted: every line still prints, on as many parts as it takes.
  void partsFromTheLines() {
    VoucherPrintConfig c;
    c.shtsPerPg = 1;
    c.lnsPerSht = 2;
    VoucherRun run;
    addVoucher(run, 1, 3);
    addVoucher(run, 2, 1);
    run.totals[0].rows = 2;
    CountVoucherParts(run, c);
    QCOMPARE(plan(run, c), (QStringList{"1/1:1(1/2)2", "2/1:1(2/2)1*", "3/1:2(1/1)1*"}));
  }

  // The rows a part's lines take and the texts of its cells.
  void linesAndRows() {
    VoucherPrintConfig c;
    c.kjdm = true;
    c.fzkm = false;
    const VoucherRun run = runOf({1, 5, 30}, c);
    // Voucher 3 part 4: its lines 16 to 20.
    const VoucherPart p = LocateVoucherPart(run, c, QString(), 6, 1);
    QCOMPARE(p.pzh, 3);
    QCOMPARE(p.part, 4);
    QCOMPARE(p.lines.size(), 5);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(p.lines[i].lineNo, i + 1);
      QCOMPARE(p.lines[i].row, 2 * (i + 1) + 8);
      QCOMPARE(p.lines[i].lineIndex, 6 + 15 + i);
    }
    QCOMPARE(p.lines[0].cells, (QStringList{s("摘要3-16"), "1001", s("库存现金"), "16,008.00", " "}));
    // The last part: line 30 is the credit line with the sum of 1..29 × 1000.5.
    const VoucherPart last = LocateVoucherPart(run, c, QString(), 8, 1);
    QCOMPARE(last.part, 6);
    QCOMPARE(last.lines.last().cells, (QStringList{s("摘要3-30"), "1001", s("库存现金"), " ", "435,217.50"}));
    QVERIFY(last.endsVoucher);
    QCOMPARE(last.debitTotal, QStringLiteral("435,217.50"));
    QCOMPARE(last.creditTotal, QStringLiteral("435,217.50"));
    QCOMPARE(TotalsRow(c), 20);
    QCOMPARE(SignatureRow(c), 22);
  }

  void headerTexts_data() {
    QTest::addColumn<bool>("form");
    QTest::addColumn<int>("setKind");
    QTest::addColumn<bool>("pzh2");
    QTest::addColumn<QString>("budget");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("attachments");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("signatures");
    QTest::addColumn<QString>("totalsLabel");
    const QString sig = s("主管：赵六|记账：王五|审核：李四|制单：张三");
    QTest::newRow("form") << true << 0 << false << "7" << s("凭证号：2(1/1)") << s("2024年6月3日")
                          << s("附件数：2") << s("单位名称：") << sig << s("合    计");
    QTest::newRow("budget number") << true << 1 << true << "7" << s("凭证号：2[预7](1/1)")
                                   << s("2024年6月3日") << s("附件数：2") << s("单位名称：") << sig
                                   << s("合    计");
    QTest::newRow("budget 0 prints none")
        << true << 1 << true << "0" << s("凭证号：2(1/1)") << s("2024年6月3日") << s("附件数：2")
        << s("单位名称：") << sig << s("合    计");
    QTest::newRow("budget empty prints none")
        << true << 1 << true << "" << s("凭证号：2(1/1)") << s("2024年6月3日") << s("附件数：2")
        << s("单位名称：") << sig << s("合    计");
    QTest::newRow("budget off") << true << 1 << false << "7" << s("凭证号：2(1/1)") << s("2024年6月3日")
                                << s("附件数：2") << s("单位名称：") << sig << s("合    计");
    QTest::newRow("not a government set")
        << true << 0 << true << "7" << s("凭证号：2(1/1)") << s("2024年6月3日") << s("附件数：2")
        << s("单位名称：") << sig << s("合    计");
    QTest::newRow("values only") << false << 0 << false << "7" << QString(8, u' ') + "2(1/1)"
                                 << "2024  6  3  " << QString(8, u' ') + "2" << QString(10, u' ')
                                 << s("      赵六|      王五|      李四|      张三") << QString();
  }
  void headerTexts() {
    QFETCH(bool, form);
    QFETCH(int, setKind);
    QFETCH(bool, pzh2);
    QFETCH(QString, budget);
    VoucherPrintConfig c;
    c.gridLine = form;
    c.setKind = setKind;
    c.pzh2 = pzh2;
    c.unitName = s("澄川市第一商贸有限公司");
    VoucherRun run = runOf({1, 1}, c);
    for (VoucherLine& l : run.lines) l.pzh2 = budget;
    const VoucherPart p = LocateVoucherPart(run, c, s("记  账  凭  证"), 2, 1);
    QTEST(p.numberText, "number");
    QCOMPARE(p.budgetShift, p.numberText.contains(s("[预")));
    QTEST(p.dateText, "date");
    QTEST(p.attachmentsText, "attachments");
    QTEST(p.unitLabel, "unit");
    QCOMPARE(p.unitName, s("澄川市第一商贸有限公司"));
    QTEST(p.signatures.join(QLatin1Char('|')), "signatures");
    QTEST(p.totalsLabel, "totalsLabel");
    QCOMPARE(p.title, s("记  账  凭  证"));
  }

  void amountTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("amount");
    QTest::newRow("zero is a blank") << 0.0 << " ";
    QTest::newRow("small") << 5.0 << "5.00";
    QTest::newRow("thousands") << 1234567.891 << "1,234,567.89";
    QTest::newRow("half away from zero") << 2.675 << "2.68";
    QTest::newRow("negative") << -1234.5 << "-1,234.50";
    QTest::newRow("hundreds of billions") << 123456789012.34 << "123,456,789,012.34";
  }
  void amountTexts() {
    QFETCH(double, value);
    QTEST(VoucherAmountText(value), "amount");
  }

  void quantityTexts_data() {
    QTest::addColumn<double>("jfsl");
    QTest::addColumn<double>("dfsl");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << 0.0 << 2 << " ";
    QTest::newRow("debit") << 1234.5 << 0.0 << 2 << "1,234.50";
    QTest::newRow("credit wins") << 3.0 << 4.25 << 2 << "4.25";
    QTest::newRow("no decimals") << 12.5 << 0.0 << 0 << "13";
    QTest::newRow("four decimals") << 0.12345 << 0.0 << 4 << "0.1235";
  }
  void quantityTexts() {
    QFETCH(double, jfsl);
    QFETCH(double, dfsl);
    QFETCH(int, decimals);
    QTEST(VoucherQuantityText(jfsl, dfsl, decimals), "text");
  }

  // Ten pixels a character at the size, the small size two below.
  void fitting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("split");
    QTest::newRow("fits") << "abcde" << 50 << 0 << 9 << 0;
    QTest::newRow("small size fits") << "abcdef" << 50 << 0 << 7 << 0;
    QTest::newRow("splits into two lines") << "abcdefghijkl" << 50 << 0 << 7 << 6;
    QTest::newRow("split on exact width") << "abcdefghijklmn" << 70 << 0 << 7 << 9;
    QTest::newRow("an amount never splits") << "123,456,789.00" << 50 << 1 << 7 << 0;
    QTest::newRow("centred never splits") << "abcdefghijkl" << 50 << 2 << 7 << 0;
  }
  void fitting() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, align);
    auto widthAt = [](const QString& t, int size) { return int(t.size()) * size * 10 / 9; };
    const FittedText f = FitText(text, width, 9, PrintAlign(align), widthAt);
    QTEST(f.size, "size");
    QTEST(f.splitAt, "split");
  }

  void smallSizes() {
    QCOMPARE(SmallFontSize(9), 7);
    QCOMPARE(SmallFontSize(11), 9);
    QCOMPARE(SmallFontSize(12), 9);
    QCOMPARE(SmallFontSize(17), 14);
  }

  void metricsAndRows() {
    VoucherPrintConfig c;
    c.shtsPerPg = 2;
    c.lnsPerSht = 5;
    c.rowHeightEnlarge = 50;
    const QList<VoucherColumn> cols = ChooseVoucherColumns(c);  // 10, 11, 9, 8, 8 cells
    VoucherMetrics m = ComputeVoucherMetrics(c, cols, 10, 20, 2000, 3000, 100, 60);
    QCOMPARE(m.rh, 30);
    QCOMPARE(m.slotHeight, 1500);
    QCOMPARE(m.blockHeight, 23 * 30);
    QCOMPARE(m.tw, (10 + 11 + 9 + 8 + 8) * 10 + 5 * 10);
    QCOMPARE(m.x, (QList<int>{100, 210, 330, 430, 520}));
    QCOMPARE(m.numberX, 100 + 510 - 80);
    QCOMPARE(m.dateX, 100 + (510 - 70) / 2);
    QCOMPARE(m.signatureX[3], 100 + 3 * (510 / 4));
    // Row 1 of slot 2 and line 1 of slot 1 (row 10), half a row up.
    QCOMPARE(VoucherRowY(m, 2, 1, false, true), 1500 + 60);
    QCOMPARE(VoucherRowY(m, 1, 1, true, false), 60 + 9 * 30 - 15);
    c.centerW = c.centerH = true;
    m = ComputeVoucherMetrics(c, cols, 10, 20, 2000, 3000, 100, 60);
    QCOMPARE(m.left, (2000 - 510) / 2);
    QCOMPARE(m.top, (1500 - 690) / 2);
    QCOMPARE(m.x.first(), m.left);
  }
};

QTEST_GUILESS_MAIN(TstVoucherLayout)
#include "tst_voucherlayout.moc"
