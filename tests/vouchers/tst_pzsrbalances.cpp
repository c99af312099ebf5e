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
    // What was open before: nothing, the month's first voucher on the same
    // account, the same voucher on another account, another month.
    const QList<QPair<int, QString>> before{{0, QString()}, {1, code}, {number, QStringLiteral("1001")}};
    for (const auto& [from, fromCode] : before) {
      DbQuery opening, earlier;
      QString key;
      if (from > 0) {
        QVERIFY(OpenBalanceSources(opening, earlier, key, db(), 2024, 4, 2024, month, from, fromCode));
        QVERIFY(!key.isEmpty());
      }
      QVERIFY(OpenBalanceSources(opening, earlier, key, db(), 2024, 4, 2024, month, number, code));
      const LineBalances b = ComputeLineBalances(*opening, *earlier, month == 4, code, item, side);
      QCOMPARE((QList<double>{b.openQuantity, b.openPrice, b.openAmount, b.beforeQuantity, b.beforePrice,
                              b.beforeAmount}),
               values);
    }
    QVERIFY(r.shown().isEmpty());
  }

  // The month opening read for the line's account alone gives every account
  // and item what the whole chart's balances give it.
  void oneAccountAsTheWholeChart() {
    ScriptedResponder r;
    for (int month = 4; month <= 6; ++month) {
      DbQuery chart, opening, earlier;
      QVERIFY(OpenQuery(chart, db(), QStringLiteral("SELECT kjdm,fzdm1,SL,JE,slYE,jeYE FROM jdy_ym_kmfz5"),
                        false, QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2024"),
                        QString::number(month == 4 ? 4 : month - 1)));
      QList<QPair<QString, qlonglong>> keys{{QStringLiteral("100201"), 0}, {QStringLiteral("1405"), 0}};
      for (chart->first(); !chart->eof(); chart->next())
        keys.append({chart->fieldByName(QStringLiteral("kjdm")).asString(),
                     chart->fieldByName(QStringLiteral("fzdm1")).asInteger()});
      QVERIFY(keys.size() > 3);
      for (int number = 1; number <= 4; ++number) {
        for (const auto& [code, item] : keys) {
          QString key;
          QVERIFY(OpenBalanceSources(opening, earlier, key, db(), 2024, 4, 2024, month, number, code));
          for (int side = 0; side <= 1; ++side) {
            const LineBalances mine = ComputeLineBalances(*opening, *earlier, month == 4, code, item, side);
            const LineBalances all = ComputeLineBalances(*chart, *earlier, month == 4, code, item, side);
            QCOMPARE(
                (QList<double>{mine.openQuantity, mine.openAmount, mine.beforeQuantity, mine.beforeAmount}),
                (QList<double>{all.openQuantity, all.openAmount, all.beforeQuantity, all.beforeAmount}));
          }
        }
      }
    }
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
};

QTEST_GUILESS_MAIN(TstPzSrBalances)
#include "tst_pzsrbalances.moc"
