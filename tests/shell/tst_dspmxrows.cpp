// What the balance popup, the voucher view and the ledger drill-down compute
// without a window: number texts and the two roundings, the drill-down's
// month balances, grid texts, export name and sources, the voucher view's
// line order, origin mark, budget lines and totals, the popup's query and
// second column.

#include <QTest>
#include <cmath>

#include "foundation/AmountText.h"
#include "shell/DspMxRows.h"
#include "shell/DspPzLines.h"
#include "shell/DspYESums.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

LedgerRow row(int flag, const char* month, const char* zy, double jf, double df, double ye) {
  LedgerRow r;
  r.year = QStringLiteral("2025");
  r.month = QString::fromLatin1(month);
  r.flag = flag;
  r.zy = s(zy);
  r.jfje = jf;
  r.dfje = df;
  r.yeje = ye;
  if (flag == FlagLine) {
    r.day = QStringLiteral("6");
    r.pzh = QStringLiteral("12");
    r.fjs = QStringLiteral("2");
  }
  return r;
}

}  // namespace

class TstDspMxRows : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << 1234567.891 << 2 << 12 << QStringLiteral("1,234,567.89");
    QTest::newRow("padded") << 1500.25 << 2 << 12 << QStringLiteral("    1,500.25");
    QTest::newRow("half away from zero") << 2.675 << 2 << 0 << QStringLiteral("2.68");
    QTest::newRow("negative") << -1234.5 << 2 << 0 << QStringLiteral("-1,234.50");
    QTest::newRow("negative half") << -0.005 << 2 << 0 << QStringLiteral("-0.01");
    QTest::newRow("zero") << 0.0 << 2 << 0 << QStringLiteral("0.00");
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << 0 << QStringLiteral("0.00");
    QTest::newRow("four decimals") << 13.33333 << 4 << 14 << QStringLiteral("       13.3333");
    QTest::newRow("wider than width") << 123456789012.0 << 2 << 12 << QStringLiteral("123,456,789,012.00");
  }
  void numberText() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, width);
    QFETCH(QString, text);
    QCOMPARE(FormatAmount(value, decimals, width), text);
  }

  void numberCellText() {
    QCOMPARE(FormatAmountText(QStringLiteral("1234.5"), 2, 0), QStringLiteral("1,234.50"));
    QCOMPARE(FormatAmountText(QString(), 2, 12), QString());
    QCOMPARE(FormatAmountText(s("行号"), 2, 12), s("行号"));
  }

  void roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::newRow("half down to even") << 20.005 << 2 << 20.0;
    QTest::newRow("half up to even") << 20.015 << 2 << 20.02;
    QTest::newRow("not a half") << 20.0051 << 2 << 20.01;
    QTest::newRow("four decimals half") << 13.33335 << 4 << 13.3334;
    QTest::newRow("four decimals half even") << 13.33325 << 4 << 13.3332;
    QTest::newRow("negative half") << -0.00005 << 4 << 0.0;
    QTest::newRow("binary tail") << 0.1 + 0.2 << 2 << 0.3;
  }
  void roundHalfEven() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    QCOMPARE(RoundHalfEven(value, decimals), rounded);
    QVERIFY(!std::signbit(RoundHalfEven(value, decimals)) || rounded < 0);
  }

  // The balance of each month comes from the row before its month total,
  // whether a line or the carried-forward row; a month without a total has none.
  void monthBalances() {
    const QList<LedgerRow> rows = {
        row(FlagFromLastYear, "1", "上年结转", 0, 0, 500),
        row(FlagLine, "1", "提现", 100, 0, 600),
        row(FlagLine, "1", "报销", 0, 30.5, 569.5),
        row(FlagMonthTotal, "1", "月    计", 100, 30.5, 0),
        row(FlagCumulative, "1", "累    计", 100, 30.5, 0),
        row(FlagFromLastMonth, "2", "上月结转", 0, 0, 569.5),
        row(FlagMonthTotal, "2", "月    计", 0, 0, 0),
        row(FlagCumulative, "2", "累    计", 100, 30.5, 0),
        row(FlagLine, "3", "收款", 40, 0, 609.5),
    };
    QStringList expected(12);
    expected[0] = QStringLiteral("569.5");
    expected[1] = QStringLiteral("569.5");
    QCOMPARE(MonthBalances(rows), expected);
    QCOMPARE(MonthBalances({}), QStringList(12));
    // A month total as the first row has no row before it.
    QCOMPARE(MonthBalances({row(FlagMonthTotal, "1", "月    计", 0, 0, 0)}), QStringList(12));
  }

  void rowTexts_data() {
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("totalsOnly");
    QTest::addColumn<QStringList>("texts");
    const QString y = QStringLiteral("2025"), m = QStringLiteral("1");
    auto pad = [](QStringList t) {
      while (t.size() < kDspMxCols) t << QString();
      return t;
    };
    QTest::newRow("line") << int(FlagLine) << 1 << false
                          << pad({QStringLiteral("3"), y, m, QStringLiteral("6"), QStringLiteral("12"),
                                  QStringLiteral("2"), s("摘要"), QStringLiteral("100.5"), QString(),
                                  QStringLiteral("600.25")});
    QTest::newRow("carried forward") << int(FlagFromLastYear) << 0 << false
                                     << pad({QStringLiteral("3"),
                                             y,
                                             m,
                                             {},
                                             {},
                                             {},
                                             s("摘要"),
                                             QStringLiteral("100.5"),
                                             {},
                                             QStringLiteral("600.25")});
    QTest::newRow("month total")
        << int(FlagMonthTotal) << 1 << false
        << pad({QStringLiteral("3"), y, m, {}, {}, {}, s("摘要"), QStringLiteral("100.5")});
    QTest::newRow("month total, totals only") << int(FlagMonthTotal) << 1 << true
                                              << pad({QStringLiteral("3"),
                                                      y,
                                                      m,
                                                      {},
                                                      {},
                                                      {},
                                                      s("摘要"),
                                                      QStringLiteral("100.5"),
                                                      {},
                                                      QStringLiteral("777")});
    QTest::newRow("cumulative, totals only")
        << int(FlagCumulative) << 0 << true
        << pad({QStringLiteral("3"), y, m, {}, {}, {}, s("摘要"), QStringLiteral("100.5")});
    QTest::newRow("item line") << int(FlagLine) << 2 << false
                               << QStringList{QStringLiteral("3"),
                                              y,
                                              m,
                                              QStringLiteral("6"),
                                              QStringLiteral("12"),
                                              QStringLiteral("2"),
                                              s("摘要"),
                                              QStringLiteral("100.5"),
                                              QString(),
                                              QStringLiteral("600.25"),
                                              QStringLiteral("1.5"),
                                              QStringLiteral("13.3334"),
                                              QString(),
                                              QString(),
                                              QStringLiteral("45"),
                                              QStringLiteral("13.3332")};
    QTest::newRow("item month total, totals only") << int(FlagMonthTotal) << 2 << true
                                                   << pad({QStringLiteral("3"),
                                                           y,
                                                           m,
                                                           {},
                                                           {},
                                                           {},
                                                           s("摘要"),
                                                           QStringLiteral("100.5"),
                                                           {},
                                                           {},
                                                           QStringLiteral("1.5"),
                                                           QStringLiteral("13.3334")});
  }
  void rowTexts() {
    QFETCH(int, flag);
    QFETCH(int, kind);
    QFETCH(bool, totalsOnly);
    QFETCH(QStringList, texts);
    LedgerRow r = row(flag, "1", "摘要", 100.5, 0, 600.25);
    r.day = QStringLiteral("6");
    r.pzh = QStringLiteral("12");
    r.fjs = QStringLiteral("2");
    r.jfsl = 1.5;
    r.jfdj = 13.33335;  // a half goes to the even neighbour
    r.dfsl = 9;         // no credit amount: no credit quantity
    r.yesl = 45.00005;
    r.yedj = 13.33325;
    QStringList balances(12);
    balances[0] = QStringLiteral("777");
    QCOMPARE(LedgerRowTexts(r, 3, kind, totalsOnly, balances), texts);
  }

  void quantityHeads() {
    QCOMPARE(QuantityHeads(4, 0).first(), s("借方数量"));
    QCOMPARE(QuantityHeads(14, 1).last(), s("余额单价"));
    QCOMPARE(QuantityHeads(0, 1).value(3), s("贷方汇率"));
    QVERIFY(QuantityHeads(7, 0).isEmpty());
    QVERIFY(ShowsQuantityColumns(14, 0));
    QVERIFY(ShowsQuantityColumns(0, 1));
    QVERIFY(!ShowsQuantityColumns(2, 0));
  }

  void exportName() {
    QCOMPARE(LedgerExportName(s("1122 应收账款 －－ 甲 公司"), QStringLiteral("2025")),
             s("1122应收账款－－甲公司_2025年.xlsx"));
  }

  void sources() {
    const LedgerSource all = LedgerSourceFor(0, QStringLiteral("1002"), {});
    QCOMPARE(all.sql, QStringLiteral("select * from zbzz13"));
    QCOMPARE(all.codeTo, QStringLiteral("1002z"));
    const LedgerSource one = LedgerSourceFor(1, QStringLiteral("100201"), {});
    QCOMPARE(one.sql, QStringLiteral("select * from zbmxA13"));
    QCOMPARE(one.codeFrom + one.codeTo, QStringLiteral("100201100201"));
    QCOMPARE(LedgerSourceFor(2, QStringLiteral("1405"), QStringLiteral("6")).sql,
             QStringLiteral("select * from zbmf14 where (fzdm1 = 6)"));
    // An item id that is not a number never reaches the statement.
    QVERIFY(LedgerSourceFor(2, QStringLiteral("1405"), QStringLiteral("6) or (1=1")).sql.isEmpty());
    QVERIFY(LedgerSourceFor(3, QStringLiteral("1405"), {}).sql.isEmpty());
  }

  void lineOrder() {
    QCOMPARE(VoucherLineOrder(QStringLiteral("0")), QStringLiteral(" order by XhInPzh "));
    QCOMPARE(VoucherLineOrder(QStringLiteral("1")), QStringLiteral(" order by     dfje ,    jfje "));
  }

  void origin_data() {
    QTest::addColumn<QString>("bz");
    QTest::addColumn<bool>("isAuto");
    QTest::addColumn<int>("origin");
    QTest::newRow("typed") << QString() << false << int(VoucherOrigin::Typed);
    QTest::newRow("imported") << QStringLiteral("import_fp") << false << int(VoucherOrigin::Imported);
    QTest::newRow("imported, upper case")
        << QStringLiteral("IMPORT_ls") << false << int(VoucherOrigin::Imported);
    QTest::newRow("import inside") << QStringLiteral("x_import_") << false << int(VoucherOrigin::Typed);
    QTest::newRow("generated") << QStringLiteral("ys_auto") << true << int(VoucherOrigin::Generated);
    QTest::newRow("both: generated wins")
        << QStringLiteral("import_fp") << true << int(VoucherOrigin::Generated);
  }
  void origin() {
    QFETCH(QString, bz);
    QFETCH(bool, isAuto);
    QFETCH(int, origin);
    QCOMPARE(int(VoucherOriginOf(bz, isAuto)), origin);
  }

  void budgetCategory() {
    for (const char* lb : {"12", "13", "15"}) QVERIFY(IsBudgetCategory(QString::fromLatin1(lb)));
    for (const char* lb : {"1", "0", "3", "21", "112", ""})
      QVERIFY(!IsBudgetCategory(QString::fromLatin1(lb)));
  }

  // Each running sum is rounded, halves to the even cent.
  void totals() {
    double t = 0;
    t = AddToTotal(t, 20.005);
    QCOMPARE(t, 20.0);
    t = AddToTotal(t, 0.015);
    QCOMPARE(t, 20.02);
    t = AddToTotal(t, 0.1);
    QCOMPARE(t, 20.12);
  }

  void popupQuery() {
    QCOMPARE(DspYESql(QStringLiteral("0")), QStringLiteral("select * from JDY_YM_kmfz5 "));
    QCOMPARE(DspYESql(QString()), QStringLiteral("select * from JDY_YM_kmfz5 "));
    QCOMPARE(DspYESql(QStringLiteral("12")), QStringLiteral("select * from JDY_YM_kmfz5 where (fzdm1 = 12)"));
    QVERIFY(DspYESql(QStringLiteral("1 or 1=1")).isEmpty());
    QVERIFY(!DspYEOneItem(QStringLiteral("0")));
    QVERIFY(!DspYEOneItem(QString()));
    QVERIFY(DspYEOneItem(QStringLiteral("3")));
  }

  void popupSecondColumn_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("auxAttribute");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title");
    QTest::newRow("goods with quantity") << QStringLiteral("4") << QStringLiteral("0") << true << s("数量");
    QTest::newRow("fixed asset") << QStringLiteral("14") << QString() << true << s("数量");
    QTest::newRow("foreign item") << QStringLiteral("1") << QStringLiteral("1") << true << s("外币");
    QTest::newRow("plain") << QStringLiteral("7") << QStringLiteral("0") << false << QString();
  }
  void popupSecondColumn() {
    QFETCH(QString, attribute);
    QFETCH(QString, auxAttribute);
    QFETCH(bool, shown);
    QFETCH(QString, title);
    QCOMPARE(DspYEShowsQuantities(attribute, auxAttribute), shown);
    QCOMPARE(DspYEQuantityTitle(attribute, auxAttribute), title);
  }
};

QTEST_GUILESS_MAIN(TstDspMxRows)
#include "tst_dspmxrows.moc"
