// The line balances of the voucher entry window without the window: the
// month opening (the set's opening in its start month, the previous month's
// closing later) and the balance before the voucher, on the normal side of
// the account, with quantities and prices.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "vouchers/PzSrBalances.h"

using namespace pzsr;

class TstPzSrBalances : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"chart.sql", "pzsrbalances.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void balances_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("side");
    QTest::addColumn<QList<double>>("values");  // opening q, p, a; before q, p, a
    using V = QList<double>;
    QTest::newRow("credit side, start month") << 4 << 3 << "2202" << 0 << 1 << V{0, 0, 1000, 0, 0, 800};
    QTest::newRow("credit side, first voucher") << 4 << 1 << "2202" << 0 << 1 << V{0, 0, 1000, 0, 0, 1000};
    QTest::newRow("cash goes negative") << 4 << 3 << "1001" << 0 << 0 << V{0, 0, 100, 0, 0, -200};
    QTest::newRow("goods with quantity") << 4 << 3 << "1405" << 6 << 0 << V{15, 10, 150, 25, 10, 250};
    QTest::newRow("goods without the item") << 4 << 3 << "1405" << 0 << 0 << V{0, 0, 0, 0, 0, 0};
    QTest::newRow("later month: last month's closing")
        << 5 << 1 << "2202" << 0 << 1 << V{0, 0, 750, 0, 0, 750};
    QTest::newRow("later month, cash") << 5 << 4 << "1001" << 0 << 0 << V{0, 0, -250, 0, 0, -250};
    QTest::newRow("no balance row") << 4 << 3 << "100201" << 0 << 0 << V{0, 0, 0, 0, 0, 0};
  }
  void balances() {
    QFETCH(int, month);
    QFETCH(int, number);
    QFETCH(QString, code);
    QFETCH(int, item);
    QFETCH(int, side);
    QFETCH(QList<double>, values);
    ScriptedResponder r;
    auto check = [&](bool fromFirstVoucher) {
      DbQuery opening, earlier;
      // Moving on from the month's first voucher keeps the month opening.
      if (fromFirstVoucher) QVERIFY(OpenBalanceSources(opening, earlier, db(), 2024, 4, 2024, month, 1));
      QVERIFY(OpenBalanceSources(opening, earlier, db(), 2024, 4, 2024, month, number, !fromFirstVoucher));
      const LineBalances b = ComputeLineBalances(*opening, *earlier, month == 4, code, item, side);
      QCOMPARE((QList<double>{b.openQuantity, b.openPrice, b.openAmount, b.beforeQuantity, b.beforePrice,
                              b.beforeAmount}),
               values);
    };
    check(false);
    check(true);
    QVERIFY(r.shown().isEmpty());
  }

  void prices_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::newRow("thirds") << 100.0 << 3.0 << 33.3333;
    QTest::newRow("no quantity") << 100.0 << 0.0 << 0.0;
    QTest::newRow("negative") << -10.0 << 4.0 << -2.5;
  }
  void prices() {
    QFETCH(double, amount);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QCOMPARE(UnitPrice(amount, quantity), price);
  }

  void keyNamesTheVoucher() {
    QVERIFY(BalanceSourcesKey("cw1.mdb", 2024, 4, 3) != BalanceSourcesKey("cw1.mdb", 2024, 4, 4));
    QVERIFY(BalanceSourcesKey("cw1.mdb", 2024, 4, 3) != BalanceSourcesKey("cw2.mdb", 2024, 4, 3));
    QCOMPARE(BalanceSourcesKey("cw1.mdb", 2024, 4, 3), BalanceSourcesKey("cw1.mdb", 2024, 4, 3));
    QVERIFY(BalanceSourcesKey("cw1.mdb", 2024, 4, 3).startsWith(BalanceMonthKey("cw1.mdb", 2024, 4) + '|'));
    QVERIFY(!BalanceSourcesKey("cw1.mdb", 2024, 4, 3).startsWith(BalanceMonthKey("cw1.mdb", 2024, 1) + '|'));
  }
};

QTEST_GUILESS_MAIN(TstPzSrBalances)
#include "tst_pzsrbalances.moc"
