// The template's trial-balance queries, on the set of
// tests/fixtures/accountsets/chart.sql, balances.sql and foreign.sql: a set
// that starts in April 2024, a dollar holder, a unit deleted after booking,
// and a 2026 with an opening balance and no voucher.

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

namespace {

QStringList Params(int year, int month) {
  return {QStringLiteral("0"), QStringLiteral("z"), QString::number(year), QString::number(month)};
}

const char* const kTenColumns =
    "年 科目代码 科目名称 余额方向 年初余额 借方月计 贷方月计 借方累计 贷方累计 余额";

}  // namespace

class TstTrialBalanceQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql", "foreign.sql"})); }
  void cleanupTestCase() { dropSet(); }

  // Per account and item with names, in the trial balance's own order.
  void perAccountAndItem_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("start month, goods and dollars")
        << Params(2024, 4) << "kjdm in ('100202','1405')"
        << QStringList({"100202|5|银行存款  建行|美元户|-|1|1|100|700|-|-|0|0|100|700",
                        "1405|6|库存商品|商品A|件|3|0|10|100|2|20|7|70|17|170"});
    QTest::newRow("after the start month")
        << Params(2024, 5) << "kjdm in ('100202','1405')"
        << QStringList({"100202|5|银行存款  建行|美元户|-|1|1|100|700|10|71|10|71|110|771",
                        "1405|6|库存商品|商品A|件|3|0|10|100|0|0|7|70|16|160"});
    // Item 12 was deleted after booking; the row stays without a name.
    QTest::newRow("deleted item, unnamed account")
        << Params(2024, 5) << "kjdm in ('2202','8888','500101010101010101')"
        << QStringList({"2202|0|应付账款|-|-|-|-|0|600|0|0|0|100|0|641",
                        "2202|12|应付账款|-|-|-|-|-|-|0|0|0|0|0|30",
                        "500101010101010101|0|生产成本  基本  车间  甲  乙  丙  丁  "
                        "戊|-|-|-|-|-|-|0|50.5|0|50.5|0|50.5",
                        "8888|0|-|-|-|-|-|-|-|0|7|0|7|0|-7"});
    // Nothing booked in the month: every key with an opening row or an
    // earlier line, month columns null.
    QTest::newRow("a month without vouchers")
        << Params(2024, 6) << "kjdm like '11%'"
        << QStringList({"11220101|1|应收账款    甲公司|甲公司|-|7|0|0|800|-|-|0|400|0|1200",
                        "11220101|2|应收账款    甲公司|乙公司|-|7|0|0|200.25|-|-|0|0|0|200.25",
                        "112202|0|应收账款  预收冲抵|-|-|-|-|0|150|-|-|0|50|0|300"});
    QTest::newRow("opening and no movement")
        << Params(2026, 7) << "1=1" << QStringList({"1405|6|库存商品|商品A|件|3|0|16|160|-|-|0|0|16|160"});
    QTest::newRow("a year without rows") << Params(2023, 12) << "1=1" << QStringList();
  }
  void perAccountAndItem() {
    QFETCH(QStringList, params);
    QFETCH(QString, where);
    QFETCH(QStringList, rows);
    QCOMPARE(
        QueryRows(db(),
                  QStringLiteral("select * from JDY_YM_Kmfz6 where ") + where +
                      QStringLiteral(" order by kjdm,fzkmmc"),
                  Columns("kjdm fzdm1 kjkmmc fzkmmc fzkmdwmc fzkmbh fzkmsx ncSL ncJE jfslYJ jfjeYJ jfslLJ "
                          "jfjeLJ slYE jeYE"),
                  params),
        rows);
  }

  // The other order of the trial balance: items by name in GBK order, rows
  // without an item first.
  void perItemNameOrder() {
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmfz6 where fzdm1 > 0 order by fzkmmc,kjdm"),
                  Columns("fzkmmc kjdm"), Params(2024, 4)),
        QStringList({"甲公司|11220101", "美元户|100202", "商品A|1405", "乙公司|11220101"}));
  }

  // The Chinese presentation of the same rows, quantities or foreign amounts
  // last.
  void presentationWithChineseNames() {
    QCOMPARE(
        QueryRows(
            db(), QStringLiteral("select * from JDY_YM_Kmfz7"),
            Columns("年 科目代码 科目名称 辅助代码 辅助科目名称 余额方向 年初余额 借方月计 贷方月计 借方累计 "
                    "贷方累计 余额 年初数量或外币余额 借方数量或外币月计 贷方数量或外币月计 "
                    "借方数量或外币累计 贷方数量或外币累计 数量或外币余额"),
            Params(2024, 5))
            .mid(2, 1),
        QStringList({"2024|100202|银行存款  建行|5|美元户|0|700|71|0|71|0|771|100|10|0|10|0|110"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmfz7"), Columns("科目代码 辅助代码"),
                       Params(2024, 4)),
             QStringList({"1001|0", "100201|0", "100202|5", "11220101|1", "11220101|2", "112202|0", "1405|6",
                          "2202|0", "9999|0"}));
  }

  // Per leaf account: items summed, full names, codes outside the chart
  // unnamed.
  void perLeafAccount_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("start month") << Params(2024, 4)
                                 << QStringList({
                                        "2024|1001|库存现金|0|1000|500|0|800|100|1700",
                                        "2024|100201|银行存款  工行|0|5000|0|500|0|2500|2500",
                                        "2024|100202|银行存款  建行|0|700|-|-|0|0|700",
                                        "2024|11220101|应收账款    甲公司|0|1000.25|200|0|400|0|1400.25",
                                        "2024|112202|应收账款  预收冲抵|1|150|0|200|50|200|300",
                                        "2024|1405|库存商品|0|100|20|0|70|0|170",
                                        "2024|2202|应付账款|1|600|0|20|100|70|570",
                                        "2024|9999|-|-|10|-|-|0|0|10",
                                    });
    QTest::newRow("after the start month")
        << Params(2024, 5)
        << QStringList({
               "2024|1001|库存现金|0|1000|10|57.5|810|157.5|1652.5",
               "2024|100201|银行存款  工行|0|5000|-|-|0|2500|2500",
               "2024|100202|银行存款  建行|0|700|71|0|71|0|771",
               "2024|11220101|应收账款    甲公司|0|1000.25|-|-|400|0|1400.25",
               "2024|112202|应收账款  预收冲抵|1|150|-|-|50|200|300",
               "2024|1405|库存商品|0|100|0|10|70|10|160",
               "2024|2202|应付账款|1|600|0|101|100|171|671",
               "2024|500101010101010101|生产成本  基本  车间  甲  乙  丙  丁  "
               "戊|0|-|50.5|0|50.5|0|50.5",
               "2024|8888|-|-|-|7|0|7|0|-7",
               "2024|9999|-|-|10|-|-|0|0|10",
           });
  }
  void perLeafAccount() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmmx2 order by 科目代码"),
                       Columns(kTenColumns), params),
             rows);
  }

  // Per level-1 account: leaves summed on their own normal side, one row per
  // side; codes under no level-1 account left out.
  void perLevelOneAccount_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("before the start month") << Params(2024, 2)
                                            << QStringList({
                                                   "2024|1001|库存现金|0|2|1000|-|-|-|-|1000|1200",
                                                   "2024|1002|银行存款|0|2|5700|-|-|-|-|5700|3700",
                                                   "2024|1122|应收账款|0|2|1000.25|-|-|-|-|1000.25|1200.25",
                                                   "2024|1122|应收账款|1|2|150|-|-|-|-|150|100",
                                                   "2024|1405|库存商品|0|2|100|-|-|-|-|100|150",
                                                   "2024|2202|应付账款|1|2|600|-|-|-|-|600|550",
                                               });
    QTest::newRow("start month") << Params(2024, 4)
                                 << QStringList({
                                        "2024|1001|库存现金|0|4|1000|500|0|800|100|1700|1200",
                                        "2024|1002|银行存款|0|4|5700|0|500|0|2500|3200|3700",
                                        "2024|1122|应收账款|0|4|1000.25|200|0|400|0|1400.25|1200.25",
                                        "2024|1122|应收账款|1|4|150|0|200|50|200|300|100",
                                        "2024|1405|库存商品|0|4|100|20|0|70|0|170|150",
                                        "2024|2202|应付账款|1|4|600|0|20|100|70|570|550",
                                    });
    QTest::newRow("after the start month") << Params(2024, 5)
                                           << QStringList({
                                                  "2024|1001|库存现金|0|5|1000|10|57.5|810|157.5|1652.5|1200",
                                                  "2024|1002|银行存款|0|5|5700|71|0|71|2500|3271|3700",
                                                  "2024|1122|应收账款|0|5|1000.25|-|-|400|0|1400.25|1200.25",
                                                  "2024|1122|应收账款|1|5|150|-|-|50|200|300|100",
                                                  "2024|1405|库存商品|0|5|100|0|10|70|10|160|150",
                                                  "2024|2202|应付账款|1|5|600|0|101|100|171|671|550",
                                                  "2024|5001|生产成本|0|5|-|50.5|0|50.5|0|50.5|-",
                                              });
    QTest::newRow("opening and no movement")
        << Params(2026, 3) << QStringList({"2026|1405|库存商品|0|3|160|-|-|0|0|160|160"});
  }
  void perLevelOneAccount() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmzz1 order by kjdm, kjfx"),
                       Columns("year kjdm mc kjfx month ncYE0 jfYJ dfYJ jfLJ dfLJ YE ncYE1"), params),
             rows);
    // The presentation: the same rows under the ten Chinese names.
    QStringList shown;
    for (const QString& r : rows) {
      QStringList f = r.split(QLatin1Char('|'));
      f.removeAt(4);
      f.removeLast();
      shown << f.join(QLatin1Char('|'));
    }
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmzz2 order by 科目代码, 余额方向"),
                       Columns(kTenColumns), params),
             shown);
  }

  // The presentation keeps the order of level-1 rows without an order of
  // its own.
  void levelOneOrderKept() {
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmzz2"), Columns("科目代码"), Params(2024, 5)),
        QStringList({"1001", "1002", "1122", "1122", "1405", "2202", "5001"}));
  }
};

QTEST_MAIN(TstTrialBalanceQueries)
#include "tst_trialbalancequeries.moc"
