// The template's saved queries over the chart and the items that no window
// names: leaf and parent accounts, accounts and items used or not used, and
// the accounts of a code range, on tests/fixtures/accountsets/chart.sql with
// the voucher lines and opening rows of chartuse.sql.

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

class TstChartUseQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    // Both fixtures go into one set shared by every test, and a failed build stops the test case
    // before any query runs.
    QVERIFY(makeSet(QStringList{QStringLiteral("chart.sql"), QStringLiteral("chartuse.sql")}));
  }
  void cleanupTestCase() { dropSet(); }

  void accounts_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("codes");
    // The leaves and parents lists split the chart's eighteen codes between them. 1002 is a parent
    // because 100201 and 100202 extend it, while 100202, 1001 and 990101 have no longer code below
    // them.
    QTest::newRow("leaves") << "kjkmEnd" << QStringList{"1001",   "100201", "100202", "11220101",
                                                        "112202", "1405",   "2202",   "500101010101010101",
                                                        "990101"};
    QTest::newRow("parents") << "kjkmEndNot"
                             << QStringList{"1002",         "1122",           "5001",
                                            "500101",       "50010101",       "5001010101",
                                            "500101010101", "50010101010101", "5001010101010101"};
    // Only the code itself counts, a parent's rows included.
    QTest::newRow("used") << "kjkmIsUse" << QStringList{"1001", "100201", "11220101", "1405", "5001"};
    // A line without an account does not hide every account.
    QTest::newRow("not used") << "kjkmNotUse"
                              << QStringList{"1002",
                                             "100202",
                                             "1122",
                                             "112202",
                                             "2202",
                                             "500101",
                                             "50010101",
                                             "5001010101",
                                             "500101010101",
                                             "50010101010101",
                                             "5001010101010101",
                                             "500101010101010101",
                                             "990101"};
  }
  // Used and not used also split all eighteen codes, five against thirteen: 5001 is used through
  // its own rows while every code below it is not.
  void accounts() {
    QFETCH(QString, query);
    QFETCH(QStringList, codes);
    // The query's own order.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from ") + query, Columns("dm")), codes);
  }

  void items_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    // As a line's item, as its counterpart's, in an opening row; by class, then name.
    QTest::newRow("used") << "fzkmIsUse" << QStringList{"3|商品A", "7|甲公司", "7|乙公司"};
    // Each expected row is the class number and the name joined by '|', in the order that
    // Columns("bh mc") names them.
    QTest::newRow("not used") << "fzkmNotUse" << QStringList{"1|美元户", "5|工程一",   "6|财务部", "7|丙公司",
                                                             "7|丁公司", "9|房租摊销", "13|车床"};
  }
  void items() {
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from ") + query, Columns("bh mc")), names);
  }

  void codeRange_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("codes");
    // Both bounds are inclusive string comparisons. 100201 and 100202 sort between 1002 and 1122,
    // while 1001 sorts before 1002 and 11220101 after 1122, so neither of those two is returned.
    QTest::newRow("one level-1 account and what lies between")
        << "1002"
        << "1122" << QStringList{"1002", "100201", "100202", "1122"};
    // A z after 1122 as the upper bound takes every code that starts with 1122, because digits
    // sort below z.
    QTest::newRow("a prefix range") << "1122"
                                    << "1122z" << QStringList{"1122", "11220101", "112202"};
    QTest::newRow("everything") << "0"
                                << "z"
                                << QStringList{"1001",
                                               "1002",
                                               "100201",
                                               "100202",
                                               "1122",
                                               "11220101",
                                               "112202",
                                               "1405",
                                               "2202",
                                               "5001",
                                               "500101",
                                               "50010101",
                                               "5001010101",
                                               "500101010101",
                                               "50010101010101",
                                               "5001010101010101",
                                               "500101010101010101",
                                               "990101"};
    // No code begins with 3, so the range from 3 to 4 yields no rows.
    QTest::newRow("empty") << "3"
                           << "4" << QStringList();
  }
  void codeRange() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, codes);
    // from and to are passed as the query's two parameters in that order.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from _1km_kjkmGL"), Columns("dm"), {from, to}), codes);
  }
};

QTEST_MAIN(TstChartUseQueries)
#include "tst_chartusequeries.moc"
