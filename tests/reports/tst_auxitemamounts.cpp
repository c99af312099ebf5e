// Amounts, quantities and prices of one auxiliary item on the set of
// tests/fixtures/accountsets/formulas.sql, worked out by hand. Under 1122
// in May 2024: 甲公司 opens at 1600 and is paid 1100 in March (500);
// 甲乙公司 stands at -200 all year; 乙公司 buys 300 in January and pays
// 99.99 in May (200.01). 乙公司 is also a supplier under 2202 (780, credit).
// Under 1405: 商品A opens at 90 for 11 units, gets 10 units for 200 in
// February and gives 6 for 120 in March (170 for 15); the item named
// "2024-1" gets 3 units for 30 in February.

#include <QTest>

#include "tests/reports/FormulaFixture.h"

class TstAuxItemAmounts : public FormulaSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  void items_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    row("balance", 2024, 5, "辅助金额(1122,甲公司,6)", "500");
    row("names beginning with", 2024, 5, "辅助金额(1122,甲,6,0,1)", "300");
    row("only under the account", 2024, 5, "辅助金额(1122,乙公司,6)", "200.01");
    row("under a credit-side account", 2024, 5, "辅助金额(2202,乙公司,6)", "780");
    row("account as a prefix", 2024, 5, "辅助金额(1,乙公司,6)", "200.01");
    row("quantity", 2024, 5, "辅助数量(1405,商品A,6)", "15");
    row("price", 2024, 5, "辅助单价(1405,商品A,6)", "11.3333");
    row("an item named 2024-1", 2024, 5, "辅助金额(1405,2024-1,6)", "30");
    row("its quantity", 2024, 5, "辅助数量(1405,2024-1,6)", "3");
    row("its price", 2024, 5, "辅助单价(1405,2024-1,6)", "10");
    row("opening quantity", 2024, 5, "辅助数量(1405,商品A,1)", "11");
    row("opening price", 2024, 5, "辅助单价(1405,商品A,1)", "8.1818");
    row("price without units", 2024, 5, "辅助单价(1122,甲公司,6)", "0");
    row("credits of March", 2024, 5, "辅助金额(1405,商品A,3,-2)", "120");
    row("units out in March", 2024, 5, "辅助数量(1405,商品A,3,-2)", "6");
    row("units in in February", 2024, 5, "辅助数量(1405,商品A,2,-3)", "10");
    row("units at February's end", 2024, 5, "辅助数量(1405,商品A,6,-3)", "21");
    row("price at February's end", 2024, 5, "辅助单价(1405,商品A,6,-3)", "13.8095");
    row("balance of April", 2024, 5, "辅助金额(1122,乙公司,6,-1)", "300");
    row("debits of January", 2024, 5, "辅助金额(1122,乙公司,2,-4)", "300");
    row("a later month", 2024, 5, "辅助金额(1122,乙公司,6,6)", "0");
    row("7 last year's opening", 2024, 5, "辅助金额(1122,甲公司,7)", "800");
    row("12 last year's balance", 2024, 5, "辅助金额(1122,甲公司,12)", "2000");
    row("13 month opening", 2024, 5, "辅助金额(1122,甲公司,13)", "500");
    row("3 month credits", 2024, 5, "辅助金额(1122,乙公司,3)", "99.99");
    row("31 quarter opening", 2024, 5, "辅助金额(1122,甲公司,31)", "500");
    row("33 quarter credits", 2024, 5, "辅助金额(1122,乙公司,33)", "99.99");
    row("34 range debits", 2024, 5, "辅助金额(1122,乙公司,34)", "300");
    row("34 range units", 2024, 5, "辅助数量(1405,商品A,34)", "10");
    row("38 last year's range", 2024, 5, "辅助金额(1122,甲公司,38)", "1000");
    row("39 last year's range units", 2024, 5, "辅助数量(1405,商品A,39)", "4");
    row("61 is not offered", 2024, 5, "辅助金额(1122,甲公司,61)", "函数计算出错！");
    row("106 filters the total", 2024, 5, "辅助金额(1122,甲,106,0,1)", "300");
    row("106 of a credit balance", 2024, 5, "辅助金额(1122,甲乙公司,106)", "0");
    row("206", 2024, 5, "辅助金额(1122,甲乙公司,206)", "-200");
    row("306", 2024, 5, "辅助金额(1122,甲乙公司,306)", "200");
    row("another class", 2024, 5, "辅助金额(1405,甲公司,6)", "0");
    row("no list", 2024, 5, "辅助金额(1122或2202,乙公司,6)", "函数计算出错！");
    row("no account", 2024, 5, "辅助金额(,乙公司,6)", "0");
    row("January back to December", 2024, 1, "辅助金额(1122,甲公司,3,-1)", "400");
    row("start month opening", 2023, 4, "辅助金额(1122,甲公司,13)", "1000");
    row("start month opening units", 2023, 4, "辅助数量(1405,商品A,13)", "15");
    row("quarter opening in the start month", 2023, 5, "辅助数量(1405,商品A,31)", "15");
    row("quarter opening before the start", 2023, 2, "辅助数量(1405,商品A,31)", "0");
    row("price through the script", 2024, 5, "辅助单价(1405,商品A,6)*辅助数量(1405,商品A,6)", "169.9995");
  }
  void items() { compareFormulaRow(); }
};

QTEST_GUILESS_MAIN(TstAuxItemAmounts)
#include "tst_auxitemamounts.moc"
