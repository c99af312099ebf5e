// The sales-cost, depreciation, amortisation and tax classes of the
// automatic vouchers against hand-worked vouchers, and the arithmetic of the
// tax entries.

#include <QtTest>

#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherGen.h"
#include "tests/periodend/AutoVoucherFixture.h"
#include "tests/support/InstallFixture.h"

using autofix::s;

class TestAutoVoucherCosts : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void calcModes_data();
  void calcModes();
  void roundingAndConditions();
  void salesCostDepreciationAndAmortisation();
  void salesCostOnSubAccounts_data();
  void salesCostOnSubAccounts();
  void amortisationRefusalNamesItsItems();
  void taxEntries();
  void classesWithNothingToBook();
};

// Each row gives a mode, the base amount x, three parameters p and four rates r, with the result
// worked by hand. Mode 0 takes 2000 at 50% = 1000. Mode 1 takes 2000 less 500 = 1500 at a rate of
// 100. Mode 3 takes 7% of 15000 = 1050.
void TestAutoVoucherCosts::calcModes_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<double>("x");
  QTest::addColumn<QList<double>>("p");
  QTest::addColumn<QList<double>>("r");
  QTest::addColumn<double>("expected");
  QTest::newRow("0 amount at its rate")
      << 0 << 2000.0 << QList<double>{0, 0, 0} << QList<double>{50, 0, 0, 0} << 1000.0;
  QTest::newRow("1 less m a month") << 1 << 2000.0 << QList<double>{500, 0, 0} << QList<double>{100, 0, 0, 0}
                                    << 1500.0;
  QTest::newRow("3 m percent") << 3 << 15000.0 << QList<double>{7, 0, 0} << QList<double>{100, 0, 0, 0}
                               << 1050.0;
  QTest::newRow("4 less m, n percent")
      << 4 << 2000.0 << QList<double>{500, 10, 0} << QList<double>{100, 0, 0, 0} << 150.0;
  QTest::newRow("6 m percent less n")
      << 6 << 2000.0 << QList<double>{10, 50, 0} << QList<double>{50, 0, 0, 0} << 75.0;
  // With 300 as the boundary and rates of 10 and 20, an amount of 100 stays below it: 100 × 10% =
  // 10. In the next row 500 crosses it: 300 × 10% + 200 × 20% = 30 + 40 = 70.
  QTest::newRow("11 below the boundary")
      << 11 << 100.0 << QList<double>{300, 0, 0} << QList<double>{10, 20, 0, 0} << 10.0;
  QTest::newRow("11 above the boundary")
      << 11 << 500.0 << QList<double>{300, 0, 0} << QList<double>{10, 20, 0, 0} << 70.0;
  // Boundaries 300 and 600 split 1000 into 300 at 10%, 300 at 20% and 400 at 30%.
  QTest::newRow("12 third segment") << 12 << 1000.0 << QList<double>{300, 600, 0}
                                    << QList<double>{10, 20, 30, 0} << 30.0 + 60.0 + 120.0;
  // A third boundary, 800, adds a fourth segment. 1000 splits into 300 at 10%, 300 at 20%, 200 at
  // 30% and 200 at 40%, giving 230.
  QTest::newRow("13 fourth segment") << 13 << 1000.0 << QList<double>{300, 600, 800}
                                     << QList<double>{10, 20, 30, 40} << 30.0 + 60.0 + 60.0 + 80.0;
  // Mode 8 is expected to give 0 even though every parameter is non-zero.
  QTest::newRow("8 reserved") << 8 << 1000.0 << QList<double>{1, 1, 1} << QList<double>{100, 0, 0, 0} << 0.0;
}

void TestAutoVoucherCosts::calcModes() {
  QFETCH(int, mode);
  QFETCH(double, x);
  QFETCH(QList<double>, p);
  QFETCH(QList<double>, r);
  QFETCH(double, expected);
  // ApplyCalcMode reads five-element arrays, so the three parameters and four rates are padded
  // with zeros. The result is rounded to cents before the exact comparison, so floating error
  // cannot fail an amount that is equal.
  const double pp[5] = {p[0], p[1], p[2], 0, 0};
  const double rr[5] = {r[0], r[1], r[2], r[3], 0};
  QCOMPARE(RoundToDecimals(ApplyCalcMode(mode, x, pp, rr), 2), expected);
}

void TestAutoVoucherCosts::roundingAndConditions() {
  const struct {
    int roundTo;
    double expected;
  } rounding[] = {{2, 1234.56}, {1, 1234.6}, {0, 1234}, {-1, 1235}, {-2, 1230}, {-3, 1200}, {-4, 1234.56}};
  for (const auto& c : rounding) QCOMPARE(RoundToDecimals(RoundTaxAmount(1234.56, c.roundTo), 2), c.expected);
  // At 0 a negative amount also loses its cents toward zero, so it becomes -1234 and not -1235.
  QCOMPARE(RoundTaxAmount(-1234.56, 0), -1234.0);

  // On the same amount exactly one of "<= 0", "0 < and <= 30000" and
  // "> 30000" holds.
  for (double a : {-5.0, 0.0, 15000.0, 30000.0, 30000.01}) {
    // Each condition counts as 0 or 1, and the sum must be exactly 1 for every sample. The samples
    // include both boundaries, 0 and 30000, and one cent above 30000.
    const int holding = int(TaxConditionHolds(0, a, 0, 0)) + int(TaxConditionHolds(4, a, 30000, 0)) +
                        int(TaxConditionHolds(3, a, 30000, 0));
    QVERIFY2(holding == 1, qPrintable(QString::number(a)));
  }
  // Mode 5 with bounds 300 and 600 holds for 500 but not for 300 itself, so its lower bound is
  // exclusive. Mode 6 is false on the same 300.
  QVERIFY(TaxConditionHolds(5, 500, 300, 600));
  QVERIFY(!TaxConditionHolds(5, 300, 300, 600));
  QVERIFY(!TaxConditionHolds(6, 300, 300, 600));
}

// Loads costs51.sql into a fresh set and generates January 2026. Each expected line gives the
// voucher and line number, the account with an optional #item, D or C with the amount and, for
// goods, the quantity and unit price.
void TestAutoVoucherCosts::salesCostDepreciationAndAmortisation() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("periodend"), QStringLiteral("costs51.sql")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  // The memo is joined into the failure text so that a refused run shows its reasons.
  QVERIFY2(r.ok, qPrintable(r.memo.join(QLatin1Char('\n'))));
  // Voucher 5 debits 523.40 + 1200.00 + 120.00 = 1843.40 to 5401, against one credit per item: 10
  // × 52.34, 12 × 100 and 3 × 40. Depreciation debits 300 + 320 = 620 and credits 300 + 200 + 120
  // = 620.
  const QStringList expected{
      // Sales cost: 甲 sold out at its month-end value, 乙 at the month-end
      // price, 丙 at its last purchase price; one total on 主营业务成本.
      QStringLiteral("5/0 5401 D1843.40"), QStringLiteral("5/1 1405#31 C523.40 q10@52.34"),
      QStringLiteral("5/1 1405#32 C1200.00 q12@100"), QStringLiteral("5/1 1405#33 C120.00 q3@40"),
      // Depreciation: 货车 only its remaining 120; the last expense line
      // takes the rest of the credits.
      QStringLiteral("6/1 5601003 D300.00"), QStringLiteral("6/2 5602003 D320.00"),
      QStringLiteral("6/3 1602#43 C300.00"), QStringLiteral("6/4 1602#42 C200.00"),
      QStringLiteral("6/5 1602#41 C120.00"),
      // One voucher per account and kind.
      QStringLiteral("7/1 5602011 D200.00"), QStringLiteral("7/2 1801#51 C200.00"),
      QStringLiteral("8/1 5603001 D100.00"), QStringLiteral("8/2 2241#52 C100.00")};
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1), expected);
  // Vouchers 7 and 8 carry summaries fixed by their class: one for the amortised 1801 item and one
  // for the 2241 accrual.
  QCOMPARE(autofix::Rows(set.db, QStringLiteral(
                                     "select distinct pzh, zy from pzGL where (IsAuto = True) and (pzh >= 7) "
                                     "order by pzh")),
           (QStringList{s("7|期末自动摊销长期待摊费用项目"), s("8|期末自动预提其他应付款项目")}));
  // Selling more than the stock is booked and told.
  for (const char* item : {"商品乙", "商品丙"})
    QVERIFY(r.memo.contains(s("　　[") + s(item) + s("] 的销售数量大于库存，本处仍予以自动结转销售成本；")));
  // 甲 sold exactly what it held and ends at 0|0, so no over-sale line is written for it.
  QVERIFY(!r.memo.contains(s("　　[商品甲] 的销售数量大于库存，本处仍予以自动结转销售成本；")));
  // A definition whose cost account is missing or has the wrong attribute is only reported in the
  // memo, while voucher 5 still costs the other sales. 乙 ends at -2 and -200 (100 a unit) and 丙
  // ends at -3 and -120 (40 a unit).
  QVERIFY(r.memo.contains(s("　　[没有成本科目]所需的成本科目不存在或属性有误，无法结转商品销售成本！")));
  // Afterwards 甲 and 丙 have no stock and no value left.
  QCOMPARE(
      autofix::Rows(
          set.db, QStringLiteral("select fzdm1, slYE, jeYE from JDY_YM_Kmfz5 order by fzdm1"),
          {QStringLiteral("1405"), QStringLiteral("1405"), QStringLiteral("2026"), QStringLiteral("1")}),
      (QStringList{QStringLiteral("31|0|0"), QStringLiteral("32|-2|-200"), QStringLiteral("33|-3|-120")}));

  // A cost account that carries goods with quantities takes each item's
  // cost with its quantity; without an accumulated-depreciation account or
  // an amortisation account the classes say so.
  QVERIFY(ExecSqlBatch(set.db,
                       {QStringLiteral("UPDATE kjkmGL SET sx=4 WHERE dm='5401'"),
                        QStringLiteral("UPDATE kjkmGL SET sx=0 WHERE (dm='1602') or (dm='1801')")},
                       {}, QStringLiteral("failed")));
  // Running the same month again leaves only this run's lines in January. Vouchers 6 to 8 are
  // gone, and with sx 4 on 5401 the debit splits per item, matching each 1405 credit.
  const autofix::MonthResult again = set.runMonth(2026, 1);
  QVERIFY(again.ok);
  QCOMPARE(
      autofix::AutoLines(set.db, 2026, 1),
      (QStringList{
          QStringLiteral("5/0 5401#31 D523.40 q10@52.34"), QStringLiteral("5/0 5401#32 D1200.00 q12@100"),
          QStringLiteral("5/0 5401#33 D120.00 q3@40"), QStringLiteral("5/1 1405#31 C523.40 q10@52.34"),
          QStringLiteral("5/1 1405#32 C1200.00 q12@100"), QStringLiteral("5/1 1405#33 C120.00 q3@40")}));
  // Setting sx to 0 on 1602 makes the depreciation class refuse as a whole.
  QVERIFY(
      again.memo.contains(s("　▲[期末自动计提固定资产折旧]无法生成，因为会计科目属性的设置不符合要求！")));
  // With sx 0 on 1801 no account carries the amortisation attribute, so that class reports this
  // instead of booking.
  QVERIFY(again.memo.contains(s("　▲[期末自动摊销或预提]无法生成，因为会计科目中不存在属性 [摊销或预提]。")));
}

namespace {

// Builds a kjkmGL insert for a level-2 leaf account (mj True) with the given lb, fx and sx and hb
// False. The name goes through s, so Chinese names survive.
QString account(const char* code, const char* name, int lb, int fx, int sx) {
  return s("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES ('%1', '%2', 2, True, %3, %4, %5, "
           "False)")
      .arg(QLatin1String(code), s(name))
      .arg(lb)
      .arg(fx)
      .arg(sx);
}
// Builds a credit line in voucher 1 of 10 January 2026 on the income account. The item is on fzdm1
// at a fixed unit price of 100, and the amount is quantity × 100. xh orders the lines within the
// voucher.
QString sale(int xh, const char* code, int item, int quantity) {
  return s("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, dfSL, dfDJ, dfJE) "
           "VALUES (2026, 1, 10, 1, %1, '销售', '%2', 4, %3, %4, 100, %5)")
      .arg(xh)
      .arg(QLatin1String(code))
      .arg(item)
      .arg(quantity)
      .arg(quantity * 100);
}
// Builds a January 2026 yeGL balance for an item with kjsx 4. The opening and current amounts are
// equal, and so are the two quantities, so the unit cost is amount / quantity, for example 500 /
// 10 = 50.
QString held(const char* code, int item, int quantity, int amount) {
  return s("INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) VALUES "
           "(2026, 1, '%1', %2, 4, %3, %3, %4, %4)")
      .arg(QLatin1String(code))
      .arg(item)
      .arg(amount)
      .arg(quantity);
}
// Builds a sales-cost definition (LB '1') whose xh equals its bh, with the goods and income
// accounts given, the cost account fixed at 5401 and km_dj 0.
QString costHead(int bh, const char* name, const char* goods, const char* income) {
  return s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, km_sp, km_sr, km_cb, km_dj) VALUES (%1, %1, '1', '%2', "
           "'%3', '%4', '5401', 0)")
      .arg(bh)
      .arg(s(name), QLatin1String(goods), QLatin1String(income));
}

}  // namespace

// Income and goods accounts with sub-accounts the definitions do not all
// name: which definition costs a sale, which goods account is credited,
// and what cannot be told.
void TestAutoVoucherCosts::salesCostOnSubAccounts_data() {
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QString>("refusal");  // the memo line naming the sale not costed
  // The shared rows add items 31 and 32, turn 5001 into a parent (mj False, sx 4) and give it
  // three leaf sub-accounts. Each row then adds only its definitions, balances and sales.
  const QStringList goods{
      s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc) VALUES (31, 3, '商品甲', 0, 'spj', 'umlh', '件')"),
      s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc) VALUES (32, 3, '商品乙', 0, 'spy', 'umnn', '件')"),
      QStringLiteral("UPDATE kjkmGL SET mj=False, sx=4 WHERE dm='5001'"),
      account("5001001", "甲产品", 3, 1, 4),
      account("5001002", "乙产品", 3, 1, 4),
      account("5001003", "丙产品", 3, 1, 4)};
  // The definition names 5001001, yet the sale on its sibling 5001003 is costed too: 2 × (500 /
  // 10) = 100 and 3 × (1000 / 10) = 300, posted as one 400 debit.
  QTest::newRow("one definition on a first sub-account reads its siblings")
      << goods + QStringList{costHead(1, "成本", "1405", "5001001"), held("1405", 31, 10, 500),
                             held("1405", 32, 10, 1000), sale(1, "5001001", 31, 2), sale(2, "5001003", 32, 3)}
      << QStringList{"2/0 5401 D400.00", "2/1 1405#31 C100.00 q2@50", "2/1 1405#32 C300.00 q3@100"}
      << QString();
  // The parent definition costs the 5001001 sale, and 5001002 goes to the definition that names
  // it. The result is two vouchers, one of 100 and one of 300.
  QTest::newRow("a definition on the parent leaves another's sub-account to it")
      << goods + QStringList{costHead(1, "成本", "1405", "5001"), costHead(2, "乙成本", "1405", "5001002"),
                             held("1405", 31, 10, 500),           held("1405", 32, 10, 1000),
                             sale(1, "5001001", 31, 2),           sale(2, "5001002", 32, 3)}
      << QStringList{"2/0 5401 D100.00", "2/1 1405#31 C100.00 q2@50", "3/0 5401 D300.00",
                     "3/1 1405#32 C300.00 q3@100"}
      << QString();
  // 5001003 is a sibling of both named sub-accounts, so its sale of 甲 is refused. The sale on
  // 5001002, which names its own definition, is costed at 3 × 100 = 300.
  QTest::newRow("a sub-account two definitions are equally near")
      << goods + QStringList{costHead(1, "甲成本", "1405", "5001001"),
                             costHead(2, "乙成本", "1405", "5001002"),
                             held("1405", 31, 10, 500),
                             held("1405", 32, 10, 1000),
                             sale(1, "5001002", 32, 3),
                             sale(2, "5001003", 31, 2)}
      << QStringList{"2/0 5401 D300.00", "2/1 1405#32 C300.00 q3@100"}
      << s("　　5001003 丙产品 上销售的 商品甲：收入科目同样接近它的销售成本定义有 [甲成本]、[乙成本]，"
           "无法确定由哪一个结转；");
  // 甲 has stock on both 1405001 and 1405002, so the sale cannot choose one, and no line is booked.
  QTest::newRow("goods held on two goods sub-accounts")
      << goods + QStringList{QStringLiteral("UPDATE kjkmGL SET mj=False WHERE dm='1405'"),
                             account("1405001", "一类商品", 0, 0, 4),
                             account("1405002", "二类商品", 0, 0, 4),
                             costHead(1, "成本", "1405001", "5001001"),
                             held("1405001", 31, 10, 500),
                             held("1405002", 31, 4, 200),
                             sale(1, "5001002", 31, 2)}
      << QStringList()
      << s("　　5001002 乙产品 上销售的 商品甲（数量 2）：它记在 1405001 一类商品、1405002 二类商品 "
           "中，无法确定从哪个科目结转；");
  // 乙 has neither a balance nor a purchase, so no price is found and the only sale is refused.
  QTest::newRow("goods never held nor bought")
      << goods + QStringList{costHead(1, "成本", "1405", "5001001"), sale(1, "5001002", 32, 3)}
      << QStringList()
      << s("　　5001002 乙产品 上销售的 商品乙（数量 3）：1405 库存商品 "
           "中没有它的库存，也没有它的购进单价；");
}

void TestAutoVoucherCosts::salesCostOnSubAccounts() {
  QFETCH(QStringList, rows);
  QFETCH(QStringList, expected);
  QFETCH(QString, refusal);
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(ExecSqlBatch(set.db, rows, {}, QStringLiteral("failed")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1), expected);
  // A row with a refusal expects exactly one problem, and a row without one expects none.
  QCOMPARE(r.problems, refusal.isEmpty() ? 0 : 1);
  if (refusal.isEmpty()) return;
  QVERIFY2(r.memo.contains(refusal), qPrintable(r.memo.join(QLatin1Char('\n'))));
  const qsizetype at = r.memo.indexOf(refusal);
  // The refusal must come directly under the heading for the definition that produced no voucher.
  QVERIFY(r.memo.value(at - 1).endsWith(s("] 没有生成凭证，因为以下销售无法结转成本：")));
}

// An amortisation or accrual line on an account that is no leaf names the
// items whose entries make it, and the side.
void TestAutoVoucherCosts::amortisationRefusalNamesItsItems() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  // In this template %1 fills both ID and f_fzdm0, and %3 fills both f_no and f_tmp. %4 is the
  // kind, %5 is f_resi_v and %6 is f_kjdm.
  const QString item =
      s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, f_no, f_lb, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, "
        "f_fzdm1, "
        "f_tmp, f_fzdm0) VALUES (%1, 9, '%2', 0, 'x', 'x', '%3', '%4', 2026, 1, 100, %5, '%6', 0, '%3', %1)");
  const QString balance =
      s("INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2026, 1, '%1', %2, 9, %3, "
        "%3)");
  // Two amortisation items on 1801 charge 5602, and an accrual on 2221 charges 5603001. The memo
  // lines show that 5602 and 2221 are not leaves here. The two 1801 items are named together on
  // one debit-side line.
  QVERIFY(ExecSqlBatch(
      set.db,
      {item.arg(51).arg(s("装修费"), QStringLiteral("1801"), s("摊销类")).arg(0).arg(QStringLiteral("5602")),
       item.arg(53).arg(s("广告费"), QStringLiteral("1801"), s("摊销类")).arg(0).arg(QStringLiteral("5602")),
       item.arg(52)
           .arg(s("借款利息"), QStringLiteral("2221"), s("预提类"))
           .arg(1200)
           .arg(QStringLiteral("5603001")),
       balance.arg(QStringLiteral("1801")).arg(51).arg(2400),
       balance.arg(QStringLiteral("1801")).arg(53).arg(600),
       balance.arg(QStringLiteral("2221")).arg(52).arg(0),
       QStringLiteral("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0) VALUES (1, 1, '5', '摊销')")},
      {}, QStringLiteral("failed")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  QVERIFY(autofix::AutoLines(set.db, 2026, 1).isEmpty());
  for (const QString& line :
       {s("　　科目 5602 不是末级科目，不能在其上记账（摊销或预提项目 装修费、广告费 的借方科目）；"),
        s("　　科目 2221 不是末级科目，不能在其上记账（摊销或预提项目 借款利息 的贷方科目）；")})
    QVERIFY2(r.memo.contains(line), qPrintable(r.memo.join(QLatin1Char('\n'))));
  // Problems are counted per refused account and side, not per item: three items give two
  // problems.
  QCOMPARE(r.problems, 2);
}

void TestAutoVoucherCosts::taxEntries() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  // One placeholder takes the whole value list of an entry, so each row below is written in column
  // order.
  const QString entry = QStringLiteral(
      "INSERT INTO pzAutoMcGL2_1 (bh, xh, zy1, condi_if, condi_kjdmStr, condi_fetchMode, condi_calcMode, "
      "condi_p1, "
      "num_kjdmStr, num_fetchMode, num_neg_is_0, num_calcMode, num_p1, num_r1, num_roundTo, jf_Kjdm, "
      "df_Kjdm) VALUES "
      "(%1)");
  // The month's income is 10000 credited to 5001 plus 5000 credited to 5051, which is 15000.
  QVERIFY(ExecSqlBatch(
      set.db,
      {QStringLiteral(
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, jfJE, dfJE) VALUES (2026, 1, 9, 1, "
           "1, '1002', 15000, 0)"),
       QStringLiteral(
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, jfJE, dfJE) VALUES (2026, 1, 9, 1, "
           "2, '5001', 0, 10000)"),
       QStringLiteral(
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, jfJE, dfJE) VALUES (2026, 1, 9, 1, "
           "3, '5051', 0, 5000)"),
       QStringLiteral("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0) VALUES (1, 1, '6', '计提税费')"),
       // 7% of the month's income (credits less debits of 5001 and 5051).
       entry.arg(s("1, 1, '城建税', 0, '', 0, 0, 0, '5001,5051,', 5, 0, 3, 7, 100, 2, '5403002', '2221015'")),
       // Conditions on the same income: only "0 < and <= 30000" holds.
       entry.arg(s("1, 2, '条件一', 1, '5001,5051,', 5, 0, 0, '5001,5051,', 5, 0, 3, 3, 100, 2, '5403009', "
                   "'2221020'")),
       entry.arg(
           s("1, 3, '条件二', 1, '5001,5051,', 5, 4, 30000, '5001,5051,', 5, 0, 3, 3, 100, 2, '5403009', "
             "'2221020'")),
       entry.arg(
           s("1, 4, '条件三', 1, '5001,5051,', 5, 3, 30000, '5001,5051,', 5, 0, 3, 3, 100, 2, '5403009', "
             "'2221020'")),
       // A negative amount becomes 0: no lines.
       entry.arg(s("1, 5, '负数', 0, '', 0, 0, 0, '5001,', 4, 0, 0, 0, 100, 2, '5403010', '2221021'")),
       // A code no account has refuses the whole definition.
       QStringLiteral("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0) VALUES (2, 2, '6', '坏代码')"),
       entry.arg(s("2, 1, '城建税', 0, '', 0, 0, 0, '5001,5051,', 5, 0, 3, 7, 100, 2, '5403002', '2221015'")),
       entry.arg(s("2, 2, '坏', 0, '', 0, 0, 0, '50-01,', 5, 0, 3, 7, 100, 2, '5403002', '2221015'"))},
      {}, QStringLiteral("failed")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  // Only definition 1 books. 城建税 is 15000 × 7% = 1050, and 条件二 is 15000 × 3% = 450, since 15000
  // lies in (0, 30000]. Definition 2 books nothing, not even its valid first entry.
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("2/1 5403002 D1050.00"), QStringLiteral("2/1 2221015 C1050.00"),
                        QStringLiteral("2/3 5403009 D450.00"), QStringLiteral("2/3 2221020 C450.00")}));
  // Each line takes its entry's zy1 as summary, so the definition's zy0 never appears.
  QCOMPARE(autofix::Rows(set.db, QStringLiteral("select zy from pzGL where (IsAuto = True) order by id")),
           (QStringList{s("城建税"), s("城建税"), s("条件二"), s("条件二")}));
  const int at = r.memo.indexOf(s("　　[坏代码] 没有自动生成，因为："));
  // at must be above 0 because an error heading has to come before the refusal.
  QVERIFY2(at > 0, qPrintable(r.memo.join(QLatin1Char('\n'))));
  QCOMPARE(r.memo.value(at - 1), s("　▲错误："));
  QCOMPARE(r.memo.value(at + 1), s("　　科目 50-01 在会计科目中不存在；"));
}

void TestAutoVoucherCosts::classesWithNothingToBook() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  // The trading month depreciates by hand (voucher 11), has no asset or
  // amortisation settings and sells without goods items.
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  // Adds one definition each of classes 1, 3 and 5 to the trading set, so each class runs and
  // finds nothing to book.
  QVERIFY(ExecSqlBatch(
      set.db,
      {s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, km_sp, km_sr, km_cb) VALUES (1, 1, '1', '成本', "
         "'1405', '5001', '5401')"),
       s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0) VALUES (2, 2, '3', '折旧')"),
       s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0) VALUES (3, 3, '5', '摊销')")},
      {}, QStringLiteral("failed")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  QVERIFY(autofix::AutoLines(set.db, 2026, 1).isEmpty());
  // The memo must match exactly, blank lines included. The manual-depreciation notice names
  // voucher 11. The sales-cost definition books nothing and adds no memo line.
  QCOMPARE(r.memo,
           (QStringList{QString(), s("　△提示：2026年1月存在手工计提的折旧！凭证号：11"), QString(),
                        s("　△提示：生成的折旧为 0 ，原因请见："), QString(),
                        s("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"), QString(),
                        QString(), s("　△提示：生成的摊销或预提为 0 ，原因请见："), QString(),
                        s("　　[基础设置]－[会计科目设置]－[其他快捷]－[录入摊销或预提基本信息]"),
                        s("　　数据不完整，或者待摊销科目尚未发生数据。"), QString()}));
}

QTEST_MAIN(TestAutoVoucherCosts)
#include "tst_autovouchercosts.moc"
