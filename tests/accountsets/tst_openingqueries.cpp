// The template's opening-balance queries, on the set of
// tests/fixtures/accountsets/: chart.sql and the April 2024 opening rows of
// balances.sql (and one January 2025 row that 2024 must not see).

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

namespace {
const QStringList kAll2024{"0", "z", "2024"};
}

class TstOpeningQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql"})); }
  void cleanupTestCase() { dropSet(); }

  // The rows of one year and code range, with the account's side.
  void rowsOfYearAndRange_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all of 2024") << kAll2024
                                 << QStringList({"1001|0|0", "100201|0|0", "11220101|1|0", "11220101|2|0",
                                                 "112202|0|1", "1405|6|0", "2202|0|1", "9999|0|-"});
    QTest::newRow("an account and its sub-accounts")
        << QStringList({"1122", "1122z", "2024"})
        << QStringList({"11220101|1|0", "11220101|2|0", "112202|0|1"});
    QTest::newRow("no sibling") << QStringList({"1001", "1001z", "2024"}) << QStringList({"1001|0|0"});
    QTest::newRow("2025") << QStringList({"0", "z", "2025"}) << QStringList({"1001|0|0"});
    QTest::newRow("no year") << QStringList({"0", "z", "2023"}) << QStringList();
  }
  void rowsOfYearAndRange() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from _1km1yx_yeGL order by kjdm, fzdm1"),
                       Columns("kjdm fzdm1 kjfx"), params),
             rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from _1km1y_yeGL order by kjdm, fzdm1"),
                       Columns("kjdm"), params)
                 .size(),
             rows.size());
  }

  // 总帐科目: summed per level-1 account and side; a row whose account has no
  // level-1 parent in the chart (9999) is left out.
  void summaryByLevelOneAccount() {
    const QStringList expected{
        "2024|4|1001|库存现金|0|1000|300|100|1200",     "2024|4|1002|银行存款|0|5000|0|2000|3000",
        "2024|4|1122|应收账款|0|1000.25|200|0|1200.25", "2024|4|1122|应收账款|1|150|50|0|100",
        "2024|4|1405|库存商品|0|100|50|0|150",          "2024|4|2202|应付账款|1|600|100|50|550",
    };
    // Sides of 1122 tie on the query's order; the caller's order breaks the tie.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from YE_NC_kmzz1 order by year, month, dm, kjfx"),
                       Columns("year month dm mc kjfx ncje1 jfjelj1 dfjelj1 je1"), kAll2024),
             expected);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from YE_NC_kmzz1"), Columns("dm"), kAll2024),
             QStringList({"1001", "1002", "1122", "1122", "1405", "2202"}));
  }

  // 明细科目: per account with its full name, in code order as the query gives it.
  void summaryByAccount() {
    const QStringList expected{
        "2024|4|1001|库存现金|0|1000|300|100|1200",
        "2024|4|100201|银行存款  工行|0|5000|0|2000|3000",
        "2024|4|11220101|应收账款    甲公司|0|1000.25|200|0|1200.25",
        "2024|4|112202|应收账款  预收冲抵|1|150|50|0|100",
        "2024|4|1405|库存商品|0|100|50|0|150",
        "2024|4|2202|应付账款|1|600|100|50|550",
        "2024|4|9999|-|-|10|0|0|10",
    };
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from YE_NC_kmmx1"),
                       Columns("year month dm mc kjfx ncje1 jfjelj1 dfjelj1 je1"), kAll2024),
             expected);
  }

  // 辅助科目: every row with account and item names, items of one account in
  // GBK order of their names (甲 before 乙).
  void summaryByAccountAndItem() {
    const QStringList expected{
        "1001|0|0|库存现金|-|-|1000|1200",
        "100201|0|0|银行存款  工行|-|-|5000|3000",
        "11220101|1|0|应收账款    甲公司|甲公司|-|800|1000",
        "11220101|2|0|应收账款    甲公司|乙公司|-|200.25|200.25",
        "112202|0|1|应收账款  预收冲抵|-|-|150|100",
        "1405|6|0|库存商品|商品A|件|100|150",
        "2202|0|1|应付账款|-|-|600|550",
        "9999|0|-|-|-|-|10|10",
    };
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from YE_NC_kmfz1"),
                       Columns("kjdm fzdm1 kjfx kjkmmc fzkmmc fzkmdwmc ncJE JE"), kAll2024),
             expected);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from YE_NC_Kmfz1_1 where kjdm='1405'"),
                       Columns("kjdm kjkmmc ncSL jfslLJ SL"), kAll2024),
             QStringList({"1405|库存商品|10|5|15"}));
  }

  // Debit-side and credit-side openings; a row whose account is missing
  // (side null) counts on the credit side.
  void sidesSplit() {
    QCOMPARE(
        QueryRows(db(),
                  QStringLiteral("select * from yeGL2x where kjdm in ('1001','2202','9999') order by kjdm"),
                  Columns("kjdm jfje1 dfje1 ncjfje1 ncdfje1 jfjeLJ dfjeLJ"), kAll2024),
        QStringList({"1001|1200|0|1000|0|300|100", "2202|0|550|0|600|100|50", "9999|0|10|0|10|0|0"}));
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select * from yeGL3s where kjdm='1405'"),
                  Columns("kjdm fzdm1 kjsx ncjfje jfjeLJ1 jfje ncjfsl ncdfsl jfslLJ1 jfsl dfsl"), kAll2024),
        QStringList({"1405|6|4|100|50|150|10|0|5|15|0"}));
  }

  void totalsPerMonth() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from YE_NC_YM"),
                       Columns("year month ncjfYE ncdfYE jfLJ dfLJ jfYE dfYE"), kAll2024),
             QStringList({"2024|4|7100.25|760|700|2150|5550.25|660"}));
  }

  // Every opening row of every year with the account's side, no parameters.
  void allRowsWithSide() {
    QCOMPARE(
        QueryRows(db(),
                  QStringLiteral("select * from yeGL1x where kjdm in ('1001','9999') order by year, kjdm"),
                  Columns("year kjdm ncJE kjfx")),
        QStringList({"2024|1001|1000|0", "2024|9999|10|-", "2025|1001|999|0"}));
  }
};

QTEST_MAIN(TstOpeningQueries)
#include "tst_openingqueries.moc"
