// The template's per-account base and balance queries, on the set of
// tests/fixtures/accountsets/chart.sql and balances.sql: a set that starts in
// April 2024, with April and May vouchers and a 2025 voucher.

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

namespace {

// The column order of every expected row below. balancesPerAccountAndItem puts year and month in
// front of each row.
const char* const kBalanceColumns =
    "kjdm fzdm1 ncSL ncJE SL JE jfslYJ jfjeYJ dfslYJ dfjeYJ jfslLJ jfjeLJ dfslLJ dfjeLJ kjlb kjfx kjsx kjhb "
    "slYE jeYE";

// Keys with an opening row only: no movement before the start month.
const QStringList kOpeningOnly{
    "1001|0|0|1000|0|1200|-|-|-|-|-|-|-|-|0|0|2|True|0|1000",
    "100201|0|0|5000|0|3000|-|-|-|-|-|-|-|-|0|0|2|True|0|5000",
    "11220101|1|0|800|0|1000|-|-|-|-|-|-|-|-|0|0|7|False|0|800",
    "11220101|2|0|200.25|0|200.25|-|-|-|-|-|-|-|-|0|0|7|False|0|200.25",
    "112202|0|0|150|0|100|-|-|-|-|-|-|-|-|0|1|0|False|0|150",
    "1405|6|10|100|15|150|-|-|-|-|-|-|-|-|0|0|4|False|10|100",
    "2202|0|0|600|0|550|-|-|-|-|-|-|-|-|1|1|0|False|0|600",
    "9999|0|0|10|0|10|-|-|-|-|-|-|-|-|-|-|-|-|0|10",
};

// April, the start month: the opening rows' cumulative columns count, the
// two identical lines of 11220101 both count.
const QStringList kApril{
    "1001|0|0|1000|0|1200|0|500|0|0|0|800|0|100|0|0|2|True|0|1700",
    "100201|0|0|5000|0|3000|0|0|0|500|0|0|0|2500|0|0|2|True|0|2500",
    "11220101|1|0|800|0|1000|0|200|0|0|0|400|0|0|0|0|7|False|0|1200",
    "11220101|2|0|200.25|0|200.25|-|-|-|-|0|0|0|0|0|0|7|False|0|200.25",
    "112202|0|0|150|0|100|0|0|0|200|0|50|0|200|0|1|0|False|0|300",
    "1405|6|10|100|15|150|2|20|0|0|7|70|0|0|0|0|4|False|17|170",
    "2202|0|0|600|0|550|0|0|0|20|0|100|0|70|1|1|0|False|0|570",
    "9999|0|0|10|0|10|-|-|-|-|0|0|0|0|-|-|-|-|0|10",
};

// The year to date after May; the code missing from the chart (8888) is
// balanced as a credit-side account. %1 to %5 stand for May's movements.
const QStringList kAfterMay{
    "1001|0|0|1000|0|1200|%1|0|810|0|157.5|0|0|2|True|0|1652.5",
    "100201|0|0|5000|0|3000|%2|0|0|0|2500|0|0|2|True|0|2500",
    "11220101|1|0|800|0|1000|%2|0|400|0|0|0|0|7|False|0|1200",
    "11220101|2|0|200.25|0|200.25|%2|0|0|0|0|0|0|7|False|0|200.25",
    "112202|0|0|150|0|100|%2|0|50|0|200|0|1|0|False|0|300",
    "1405|6|10|100|15|150|%3|7|70|1|10|0|0|4|False|16|160",
    "2202|0|0|600|0|550|%2|0|100|0|70|1|1|0|False|0|570",
    "500101010101010101|0|-|-|-|-|%4|0|50.5|0|0|4|0|5|False|0|50.5",
    "8888|0|-|-|-|-|%5|0|7|0|0|-|-|-|-|0|-7",
    "9999|0|0|10|0|10|%2|0|0|0|0|-|-|-|-|0|10",
};

// Fills %1…%5 in kAfterMay with May's month columns (jfslYJ jfjeYJ dfslYJ dfjeYJ), or with
// "-|-|-|-" everywhere when mayColumns is false. For example, row 1001 gets "0|10|0|57.5" with May
// and "-|-|-|-" for month 13. The placeholders stop at %5, so "%1" never matches part of a longer
// one.
QStringList AfterMay(bool mayColumns) {
  const QString none = QStringLiteral("-|-|-|-");
  const QStringList may{QStringLiteral("0|10|0|57.5"), none, QStringLiteral("0|0|1|10"),
                        QStringLiteral("0|50.5|0|0"), QStringLiteral("0|7|0|0")};
  QStringList out;
  for (QString row : kAfterMay) {
    for (int i = 0; i < may.size(); ++i)
      row.replace(QLatin1Char('%') + QString::number(i + 1), mayColumns ? may[i] : none);
    out << row;
  }
  return out;
}

// The four query parameters in order: from-code, to-code, year, month. The range "0"–"z" takes
// every code, and "1001"–"1001z" takes 1001 with its sub-accounts.
QStringList Params(const char* from, const char* to, int year, int month) {
  return {QString::fromUtf8(from), QString::fromUtf8(to), QString::number(year), QString::number(month)};
}

}  // namespace

// The set is built once in initTestCase. The cases only read it, so their order does not matter.
class TstBalanceQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql"})); }
  void cleanupTestCase() { dropSet(); }

  // These queries take three parameters (codes and year). kjfx is "-" for 8888 because that code
  // has no chart row.
  void linesOfYearAndRange_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("one account and its sub-accounts")
        << QStringList({"1001", "1001z", "2024"})
        << QStringList({"2024|4|1|1001|0", "2024|5|1|1001|0", "2024|5|2|1001|0", "2024|5|3|1001|0"});
    QTest::newRow("code missing from the chart")
        << QStringList({"8", "8z", "2024"}) << QStringList({"2024|5|2|8888|-"});
    QTest::newRow("other year") << QStringList({"0", "z", "2025"})
                                << QStringList({"2025|1|1|1001|0", "2025|1|1|100201|0"});
  }
  void linesOfYearAndRange() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from _1km1yx_pzGL order by year, month, pzh, XhinPzh"),
                       Columns("year month pzh kjdm kjfx"), params),
             rows);
    // For the same parameters, the grouped query returns one row for each row the detailed query
    // gives.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from _1km1y_pzGL"), Columns("kjdm"), params).size(),
             rows.size());
  }

  // In May, 1405 was only credited (1 unit, 10). Its year-to-date is April's 7|70 in debits plus
  // that credit.
  void monthMovementsAndYearToDate() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmfz1"),
                       Columns("year kjdm fzdm1 jfslYJ jfjeYJ dfslYJ dfjeYJ"), Params("0", "z", 2024, 5)),
             QStringList({"2024|1001|0|0|10|0|57.5", "2024|1405|6|0|0|1|10",
                          "2024|500101010101010101|0|0|50.5|0|0", "2024|8888|0|0|7|0|0"}));
    // This is the cumulative step for one account, checked apart from the final balance.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmfz2 where kjdm='1405'"),
                       Columns("year kjdm fzdm1 jfslLJ jfjeLJ dfslLJ dfjeLJ"), Params("0", "z", 2024, 5)),
             QStringList({"2024|1405|6|7|70|1|10"}));
    // Lines and opening rows up to the month, duplicates kept.
    QCOMPARE(
        QueryRows(db(),
                  QStringLiteral("select * from JDY_YM_Kmfz2_1 where kjdm='11220101' order by fzdm1, jfje"),
                  Columns("kjdm fzdm1 jfje"), Params("0", "z", 2024, 4)),
        QStringList({"11220101|1|100", "11220101|1|100", "11220101|1|200", "11220101|2|0"}));
  }

  // Month 0 and months before the April start give only opening rows. Month 13 keeps the
  // year-to-date but has no month columns. mid(2, 3) picks the three 1122 rows, and mid(1, 1) only
  // 100201, since 100202 has no rows.
  void balancesPerAccountAndItem_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("before the start month") << Params("0", "z", 2024, 2) << kOpeningOnly;
    QTest::newRow("month 0") << Params("0", "z", 2024, 0) << kOpeningOnly;
    QTest::newRow("the start month") << Params("0", "z", 2024, 4) << kApril;
    QTest::newRow("after the start month") << Params("0", "z", 2024, 5) << AfterMay(true);
    QTest::newRow("month above 12") << Params("0", "z", 2024, 13) << AfterMay(false);
    QTest::newRow("one account and its sub-accounts") << Params("1122", "1122z", 2024, 4) << kApril.mid(2, 3);
    QTest::newRow("no sibling") << Params("1002", "1002z", 2024, 4) << kApril.mid(1, 1);
    QTest::newRow("a year without rows") << Params("0", "z", 2023, 12) << QStringList();
  }
  void balancesPerAccountAndItem() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QStringList expected;
    // params[2] and params[3] are the year and month strings. The query returns them as columns,
    // so they are put in front of each expected row.
    for (const QString& r : rows) expected << params[2] + QLatin1Char('|') + params[3] + QLatin1Char('|') + r;
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmfz5 order by kjdm, fzdm1"),
                       QStringList({"year", "month"}) + Columns(kBalanceColumns), params),
             expected);
  }

  // The callers' own statements over the chain.
  void callersStatements() {
    // A caller's join onto fzkmGL. Rows with fzdm1 0 find no item and show "-" for the name.
    QCOMPARE(
        QueryRows(db(),
                  QStringLiteral(" SELECT c.*, d.mc AS fzkmmc  FROM JDY_YM_Kmfz5 AS c LEFT JOIN fzkmGL AS d "
                                 "ON c.fzdm1=d.id  where c.kjdm like '1%' order by c.kjdm, c.fzdm1"),
                  Columns("kjdm fzdm1 fzkmmc jeYE"), Params("0", "z", 2024, 4)),
        QStringList({"1001|0|-|1700", "100201|0|-|2500", "11220101|1|甲公司|1200", "11220101|2|乙公司|200.25",
                     "112202|0|-|300", "1405|6|商品A|170"}));
    // A lower-case view name and a numeric comparison on fzdm1. Only 1405's item 6 matches, with
    // the May balance 16|160.
    QCOMPARE(
        QueryRows(db(),
                  QStringLiteral("select year,month,kjdm,fzdm1,slYE,jeYE from jdy_ym_kmfz5 where fzdm1 = 6"),
                  Columns("year month kjdm fzdm1 slYE jeYE"), Params("0", "z", 2024, 5)),
        QStringList({"2024|5|1405|6|16|160"}));
  }

  // Item rows are summed per account. For 11220101 the opening is 800 + 200.25 = 1000.25, and the
  // balance is 1200 + 200.25 = 1400.25.
  void balancesPerAccount_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("April") << Params("0", "z", 2024, 4)
                           << QStringList({
                                  "2024|1001|0|0|2|4|1000|500|0|800|100|1700|1200",
                                  "2024|100201|0|0|2|4|5000|0|500|0|2500|2500|3000",
                                  "2024|11220101|0|0|7|4|1000.25|200|0|400|0|1400.25|1200.25",
                                  "2024|112202|0|1|0|4|150|0|200|50|200|300|100",
                                  "2024|1405|0|0|4|4|100|20|0|70|0|170|150",
                                  "2024|2202|1|1|0|4|600|0|20|100|70|570|550",
                                  "2024|9999|-|-|-|4|10|-|-|0|0|10|10",
                              });
    // Only the 18-digit leaf under 5001 has rows, and only in May. Its opening columns are null.
    QTest::newRow("May, one account")
        << Params("5001", "5001z", 2024, 5)
        << QStringList({"2024|500101010101010101|4|0|5|5|-|50.5|0|50.5|0|50.5|-"});
  }
  void balancesPerAccount() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmmx1 order by kjdm"),
                       Columns("year kjdm kjlb kjfx kjsx month ncYE0 jfYJ dfYJ jfLJ dfLJ YE ncYE1"), params),
             rows);
  }

  // Year and month come back as numbers, so callers can compare them.
  void yearAndMonthAreNumbers() {
    // With month 4 requested, month >= 5 finds nothing while month = 4 finds 2202. This holds only
    // if month compares as a number.
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmfz5 where (year = 2024) and (month >= 5)"),
                  Columns("kjdm"), Params("0", "z", 2024, 4)),
        QStringList());
    QCOMPARE(QueryRows(db(),
                       QStringLiteral("select * from JDY_YM_Kmfz5 where (year = 2024) and (month = 4) and "
                                      "(kjdm = '2202')"),
                       Columns("kjdm"), Params("0", "z", 2024, 4)),
             QStringList({"2202"}));
  }
};

QTEST_MAIN(TstBalanceQueries)
#include "tst_balancequeries.moc"
