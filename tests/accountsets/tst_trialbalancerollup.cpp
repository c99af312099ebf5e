// The trial balance per level-1 account (JDY_YM_Kmzz1) at the edges of its
// roll-up, on the set of tests/fixtures/accountsets/chart.sql and
// trialrollup.sql: figures worked by hand, and every month and range against
// the month balances (JDY_YM_Kmfz5) rolled up by one grouping statement.

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

namespace {

QStringList Params(int year, int month, const QString& from = QStringLiteral("0"),
                   const QString& to = QStringLiteral("z")) {
  return {from, to, QString::number(year), QString::number(month)};
}

const char* const kFigures = "kjdm kjfx ncYE0 jfYJ dfYJ jfLJ dfLJ YE ncYE1";
const char* const kEvery = "year kjdm mc kjfx month ncYE0 jfYJ dfYJ jfLJ dfLJ YE ncYE1";

// The month balances rolled up to the level-1 accounts by SQL, each grouping's
// sums rounded to the cent as the queries round them, a leaf with any side
// but debit (or none) on the credit side's row.
const char* const kRolledUp =
    "SELECT a.[year], left(a.kjdm,len(b.dm)) AS kjdm, b.mc, iif(a.kjfx=0,0,1) AS kjfx, a.[month], "
    "round(sum(a.ncje),2) AS "
    "ncYE0, round(sum(a.jfjeYJ),2) AS jfYJ, round(sum(a.dfjeYJ),2) AS dfYJ, round(sum(a.jfjeLJ),2) AS jfLJ, "
    "round(sum(a.dfjeLJ),2) AS dfLJ, round(sum(a.jeYE),2) AS YE, round(sum(a.je),2) AS ncYE1 FROM "
    "JDY_YM_Kmfz5 AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY a.[year], "
    "a.[month], left(a.kjdm,len(b.dm)), b.mc, iif(a.kjfx=0,0,1) ORDER BY a.[year], a.[month], "
    "left(a.kjdm,len(b.dm)), "
    "kjfx";

}  // namespace

class TstTrialBalanceRollup : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "trialrollup.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void byHand_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    // Each leaf's figures are rounded to the cent before they are summed:
    // 0.125 on 100201 and on 100202 are 0.12 each (half to even), 0.24 for
    // 1002. 11220101 item 1: 30.375 in April is 30.38, with its opening
    // 20 to April 50.375, 50.38; item 2 has no opening row and no April
    // line. 2202: the line without a debit figure leaves the month's debit
    // empty, its credit 12.345 is 12.34 (half to even), with the opening's
    // 50 it is 62.345, 62.34. 1405 has only its opening row. 660101 counts
    // under 66 and under 6601, 6602 under 66 and itself. 6602 has no side:
    // its balance is a credit one, 5 - 2, on the credit side's row.
    QTest::newRow("April") << Params(2025, 4)
                           << QStringList({
                                  "1002|0|-|0.24|0|0.24|0|0.24|-",
                                  "1122|0|100|30.38|0|55.38|0|155.38|120",
                                  "1122|1|-|0|7.5|0|7.5|7.5|-",
                                  "1405|0|40.5|-|-|10|4.5|46|46",
                                  "2202|1|300|-|12.34|0|62.34|362.34|350",
                                  "66|0|-|8|0|8|0|8|-",
                                  "66|1|5|-|-|2|0|3|5",
                                  "6601|0|-|8|0|8|0|8|-",
                                  "6602|1|5|-|-|2|0|3|5",
                              });
    // Before the first month of the set: the opening rows stand with their
    // openings alone, their cumulative columns not yet counted.
    QTest::newRow("a month before any line") << Params(2025, 2)
                                             << QStringList({
                                                    "1122|0|100|-|-|-|-|100|120",
                                                    "1405|0|40.5|-|-|-|-|40.5|46",
                                                    "2202|1|300|-|-|-|-|300|350",
                                                    "66|1|5|-|-|-|-|5|5",
                                                    "6602|1|5|-|-|-|-|5|5",
                                                });
    QTest::newRow("the start month") << Params(2025, 3)
                                     << QStringList({
                                            "1122|0|100|5|0|25|0|125|120",
                                            "1405|0|40.5|-|-|10|4.5|46|46",
                                            "2202|1|300|-|-|0|50|350|350",
                                            "66|1|5|2|0|2|0|3|5",
                                            "6602|1|5|2|0|2|0|3|5",
                                        });
    QTest::newRow("a range of codes") << Params(2025, 4, QStringLiteral("1100"), QStringLiteral("1999"))
                                      << QStringList({
                                             "1122|0|100|30.38|0|55.38|0|155.38|120",
                                             "1122|1|-|0|7.5|0|7.5|7.5|-",
                                             "1405|0|40.5|-|-|10|4.5|46|46",
                                         });
    QTest::newRow("a year without rows") << Params(2026, 4) << QStringList();
  }
  void byHand() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmzz1"), Columns(kFigures), params), rows);
  }

  // Every month of the years with rows, whole and by range, with rows the
  // program does not write itself (2027): the same rows, in the same order,
  // as the month balances rolled up.
  void sameAsTheMonthBalances_data() {
    QTest::addColumn<QStringList>("params");
    for (int year : {2025, 2027})
      for (int month = 0; month <= 13; ++month) QTest::addRow("%d-%02d", year, month) << Params(year, month);
    QTest::newRow("2027 from 1001 to 1405")
        << Params(2027, 3, QStringLiteral("1001"), QStringLiteral("1405"));
    QTest::newRow("2027 an empty range") << Params(2027, 3, QStringLiteral("3"), QStringLiteral("2"));
  }
  void sameAsTheMonthBalances() {
    QFETCH(QStringList, params);
    const QStringList want = QueryRows(db(), QString::fromLatin1(kRolledUp), Columns(kEvery), params);
    QVERIFY(want.isEmpty() || !want.first().startsWith(QLatin1String("error")));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmzz1"), Columns(kEvery), params), want);
  }
};

QTEST_MAIN(TstTrialBalanceRollup)
#include "tst_trialbalancerollup.moc"
