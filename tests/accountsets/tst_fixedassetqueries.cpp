// The template's fixed-asset inventory and asset ledger queries, on the set
// of tests/fixtures/accountsets/chart.sql and assets.sql: assets opened in
// April 2024, a computer bought in May, depreciation in May and June.

#include <QTest>
#include <algorithm>

#include "tests/accountsets/TemplateSetFixture.h"

class TstFixedAssetQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "assets.sql"})); }
  void cleanupTestCase() { dropSet(); }

  // Per asset, by name: quantity, unit price, cost, accumulated
  // depreciation and net value up to the month plus the months ahead.
  void inventory_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("May") << QStringList({"2024", "5", "0"})
                         << QStringList({"13|报废机|台|1|1000.1|1000.1|0|1000.1|0",
                                         "7|车床|台|2|10000|20000|0|3300|16700",
                                         "11|电脑|台|3|3333.3333|10000|0|0|10000"});
    QTest::newRow("a month ahead") << QStringList({"2024", "5", "1"})
                                   << QStringList({"13|报废机|台|1|1000.1|1000.1|0|1000.1|0",
                                                   "7|车床|台|2|10000|20000|0|3300|16700",
                                                   "11|电脑|台|3|3333.3333|10000|0|100|9900"});
    QTest::newRow("start month") << QStringList({"2024", "4", "0"})
                                 << QStringList({"13|报废机|台|1|1000.1|1000.1|0|1000.1|0",
                                                 "7|车床|台|2|10000|20000|0|3000|17000"});
    QTest::newRow("before the start month") << QStringList({"2024", "3", "0"}) << QStringList();
  }
  void inventory() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from gdzc_pcb"),
                       Columns("id mc dwmc gdzcSL gdzcDJ gdzcJE ljzjSL ljzjJE netValue"), params),
             rows);
  }

  // The asset pop-up's statement: assets that still have a value, with
  // their settings.
  void assetsWithValue() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from gdzc_pcb where (gdzcJE>0) and (netValue>0)"),
                       Columns("id f_y1 f_m1 f_per_per f_resi_v f_kjdm netValue"), {"2024", "6", "0"}),
             QStringList({"7|0|0|0|0|-|16700", "11|2024|6|100|50|5001|9900"}));
  }

  // The asset ledger: the item ledger rows of the cost and depreciation
  // accounts, by asset (the two accounts of one asset in either order).
  void assetLedger() {
    const QStringList params{"1601", "1602z", "2024"};
    const QStringList keys =
        QueryRows(db(), QStringLiteral("select * from gdzc_mx1 where (month>=4) and (month<=5)"),
                  Columns("fzdm1 year month flag"), params);
    QStringList sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
      const QStringList x = a.split(QLatin1Char('|')), y = b.split(QLatin1Char('|'));
      for (int i = 0; i < x.size(); ++i)
        if (x[i].toInt() != y[i].toInt()) return x[i].toInt() < y[i].toInt();
      return false;
    });
    QCOMPARE(keys, sorted);
    QCOMPARE(QueryRows(db(),
                       QStringLiteral(
                           "select * from gdzc_mx1 where (month>=4) and (month<=5) order by fzdm1, year, "
                           "month, flag, pzh, XhinPzh, kjdm"),
                       Columns("kjdm fzdm1 flag month zy jfje dfje yeje"), params),
             QStringList({"1601|7|1|4|上月结转|0|0|20000", "1602|7|1|4|上月结转|0|0|3000",
                          "1601|7|9|4|累    计|0|0|0", "1602|7|9|4|累    计|0|0|0",
                          "1602|7|3|5|折旧|0|300|3300", "1602|7|8|5|月    计|0|300|0",
                          "1602|7|9|5|累    计|0|300|0", "1601|11|3|5|购电脑|10000|0|10000",
                          "1601|11|8|5|月    计|10000|0|0", "1601|11|9|5|累    计|10000|0|0",
                          "1601|13|1|4|上月结转|0|0|1000.1", "1602|13|1|4|上月结转|0|0|1000.1",
                          "1601|13|9|4|累    计|0|0|0", "1602|13|9|4|累    计|0|0|0",
                          "1601|14|1|4|上月结转|0|0|0", "1601|14|9|4|累    计|0|0|0"}));
  }
};

QTEST_MAIN(TstFixedAssetQueries)
#include "tst_fixedassetqueries.moc"
