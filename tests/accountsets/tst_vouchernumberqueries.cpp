// The template's voucher-number queries, on
// tests/fixtures/accountsets/vouchers.sql: December 2023 numbered 1, 2; June
// 2024 numbered 1, 2, 5 with budget numbers; July 2024 with 1, 0 and -1.

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

class TstVoucherNumberQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{QStringLiteral("vouchers.sql")})); }
  void cleanupTestCase() { dropSet(); }

  // One row per voucher, in year, month and number order whatever the order
  // of the lines.
  void everyVoucher() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Pzh_YMPzhALL"), Columns("year month pzh")),
             QStringList({"2023|12|1", "2023|12|2", "2024|6|1", "2024|6|2", "2024|6|5", "2024|7|-1",
                          "2024|7|0", "2024|7|1"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Pzh_YMPzhALL2"), Columns("year month pzh pzh2")),
             QStringList({"2023|12|1|0", "2023|12|2|0", "2024|6|1|1", "2024|6|2|0", "2024|6|5|2",
                          "2024|7|-1|0", "2024|7|0|0", "2024|7|1|0"}));
  }

  void numbersOfOneMonth_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("gaps") << 2024 << 6 << QStringList({"1", "2", "5"});
    QTest::newRow("year end") << 2023 << 12 << QStringList({"1", "2"});
    QTest::newRow("no voucher") << 2024 << 5 << QStringList();
  }
  void numbersOfOneMonth() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QStringList, numbers);
    const QString sql =
        QStringLiteral("select * from Pzh_YMPzhALL where (year = %1) and (month = %2)").arg(year).arg(month);
    QCOMPARE(QueryRows(db(), sql, Columns("pzh")), numbers);
  }

  // Every line numbered 0 or below, once per line.
  void illegalNumbers() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Pzh_YMPzhIllegal"), Columns("year month pzh")),
             QStringList({"2024|7|-1", "2024|7|0", "2024|7|0"}));
  }

  // The highest numbers and the count of distinct numbers per month: 1, 2, 5
  // gives 5 and 3.
  void highestAndCountPerMonth() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Pzh_YMPzhSum"),
                       Columns("year month pzhMax pzh2Max pzhSum")),
             QStringList({"2023|12|2|0|2", "2024|6|5|2|3", "2024|7|1|0|3"}));
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select * from pzh_YMPzhSum_1"), Columns("year month pzhMax pzh2Max")),
        QStringList({"2023|12|2|0", "2024|6|5|2", "2024|7|1|0"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from pzh_YMPzhSum_2 order by year, month"),
                       Columns("year month pzhSum")),
             QStringList({"2023|12|2", "2024|6|3", "2024|7|3"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Pzh_YMPzhSum where (year = 2024) and (month = 8)"),
                       Columns("pzhMax")),
             QStringList());
  }
};

QTEST_MAIN(TstVoucherNumberQueries)
#include "tst_vouchernumberqueries.moc"
