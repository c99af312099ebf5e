// The template's saved queries over the chart of accounts and the auxiliary
// items, on the chart of tests/fixtures/accountsets/chart.sql (rule 42222222).

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

// The chart uses code rule 42222222: four digits for level 1 and two more per level after it.
// Level 8 is therefore 4 + 7 × 2 = 18 digits, as in 500101010101010101.
class TstChartQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  // Only the chart is loaded. attributeNames and classCaptions change a row and put it back,
  // because every case shares this set.
  void initTestCase() { QVERIFY(makeSet(QStringList{QStringLiteral("chart.sql")})); }
  void cleanupTestCase() { dropSet(); }

  // Accounts with children (1002, 1122, 5001 and its chain) are left out; only leaves appear.
  void leafAccountsInCodeOrder() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from km0j"), Columns("dm")),
             QStringList({"1001", "100201", "100202", "11220101", "112202", "1405", "2202",
                          "500101010101010101", "990101"}));
  }

  void accountsOfOneLevel_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("1") << 1 << QStringList({"1001", "1002", "1122", "1405", "2202", "5001"});
    // 990101 is at level 2 although no level-1 account 9901 is listed among the level-1 codes.
    QTest::newRow("2") << 2 << QStringList({"100201", "100202", "112202", "500101", "990101"});
    QTest::newRow("3") << 3 << QStringList({"11220101", "50010101"});
    QTest::newRow("8") << 8 << QStringList({"500101010101010101"});
  }
  void accountsOfOneLevel() {
    QFETCH(int, level);
    QFETCH(QStringList, codes);
    // Each level has its own saved query, km1j to km8j, selected here by number.
    QCOMPARE(QueryRows(db(), QStringLiteral("select dm from km%1j order by dm").arg(level), Columns("dm")),
             codes);
  }

  // Full names join every level's name with two blanks; a missing level adds
  // only its two blanks; the codes of all levels run together.
  void leafAccountsWithFullNames() {
    // 11220101 has no level-2 parent 112201. Its name is therefore "应收账款", two blanks, an empty
    // level and two more blanks before "甲公司".
    const QStringList expected{
        "1001|库存现金|kcxj|ydjw|1|0|0|2|True|现金",
        "100201|银行存款  工行|yhckgh|qtdpat|2|0|0|2|True|-",
        "100202|银行存款  建行|yhckjh|qtdpvt|2|0|0|1|True|-",
        "11220101|应收账款    甲公司|yszkjgs|yxbflwn|3|0|0|7|False|-",
        "112202|应收账款  预收冲抵|yszkyscd|yxbfccuq|2|0|1|0|False|-",
        "1405|库存商品|kcsp|ydum|1|0|0|4|False|-",
        "2202|应付账款|yfzk|ywbf|1|1|1|0|False|-",
        "500101010101010101|生产成本  基本  车间  甲  乙  丙  丁  "
        "戊|sccbjbcjjybdw|tudddslulngsd|8|4|0|5|False|-",
        "990101|孤儿|ge|bq|2|5|0|6|False|-",
    };
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from kjkmEndALL order by dm"),
                       Columns("dm mc py wb jc lb fx sx hb bz")),
             expected);
  }

  // KJKMENDALL names the same saved query as kjkmEndALL.
  void savedQueryNamesIgnoreLetterCase() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select dm from KJKMENDALL where dm='1001'"), Columns("dm")),
             QStringList({"1001"}));
  }

  void pickerListShowsTheAttributeName() {
    const QStringList expected{
        "1001|库存现金|日记账",
        "100201|银行存款  工行|日记账",
        "100202|银行存款  建行|户头",
        "11220101|应收账款    甲公司|单位",
        "112202|应收账款  预收冲抵|",
        "1405|库存商品|实物加数量",
        "2202|应付账款|",
        "500101010101010101|生产成本  基本  车间  甲  乙  丙  丁  戊|项目",
        "990101|孤儿|部门",
    };
    // The picker reads the rows in the query's own order.
    QCOMPARE(QueryRows(db(), QStringLiteral("SELECT * FROM kjkmEndALL_sx "), Columns("dm mc sx1")), expected);
    // No leaf has sx 9, so the filtered query returns no rows.
    QCOMPARE(QueryRows(db(), QStringLiteral("SELECT * FROM kjkmEndALL_sx  Where (sx=9)"), Columns("dm")),
             QStringList());
  }

  // Attribute codes without a name, 8 here, give an empty text rather than null.
  void attributeNames_data() {
    QTest::addColumn<int>("sx");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("holder") << 1 << "户头";
    QTest::newRow("journal") << 2 << "日记账";
    QTest::newRow("goods") << 3 << "实物";
    QTest::newRow("goods with quantity") << 4 << "实物加数量";
    QTest::newRow("project") << 5 << "项目";
    QTest::newRow("department") << 6 << "部门";
    QTest::newRow("unit") << 7 << "单位";
    QTest::newRow("amortisation") << 9 << "摊销或预提";
    QTest::newRow("depreciation") << 13 << "固定资产折旧";
    QTest::newRow("cost") << 14 << "固定资产原值";
    QTest::newRow("other") << 8 << "";
  }
  void attributeNames() {
    QFETCH(int, sx);
    QFETCH(QString, name);
    // The change is made on 990101 and sx is put back to 6 afterwards, so the other cases see the
    // chart as it was loaded.
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE kjkmGL SET sx=%1 WHERE dm='990101'").arg(sx)));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from kjkmEndALL_sx where dm='990101'"), Columns("sx1")),
             QStringList({name}));
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE kjkmGL SET sx=6 WHERE dm='990101'")));
  }

  // The union of every step of the chain: one row per leaf and step.
  void unionOfAllSteps() {
    // 9 leaves × 8 steps gives 72 rows. The query must already return them in sorted order.
    const QStringList rows = QueryRows(db(), QStringLiteral("select * from kjkmEndALL_B"), Columns("dm"));
    QCOMPARE(rows.size(), 9 * 8);
    QStringList sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(rows, sorted);
  }

  // Items of a class that are free (flMc null or empty) or reserved to the
  // account, in GBK order of their names (丙 丁 甲 乙).
  void itemsAllowedForAnAccount_data() {
    QTest::addColumn<QString>("bh");
    QTest::addColumn<QString>("kjdm");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("reserved to it") << "7"
                                    << "11220101"
                                    << QStringList({"丙公司|单位|7|3", "甲公司|单位|7|1", "乙公司|单位|7|2"});
    QTest::newRow("another account") << "7"
                                     << "1123"
                                     << QStringList(
                                            {"丁公司|单位|7|4", "甲公司|单位|7|1", "乙公司|单位|7|2"});
    QTest::newRow("holder") << "1"
                            << "100202" << QStringList({"美元户|户头[或日记账]|1|5"});
    QTest::newRow("goods") << "3"
                           << "1405" << QStringList({"商品A|实物[或加数量]|3|6"});
    QTest::newRow("no such class") << "4"
                                   << "1405" << QStringList();
  }
  void itemsAllowedForAnAccount() {
    QFETCH(QString, bh);
    QFETCH(QString, kjdm);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from fzkmGL_sx_1bh1kj"), Columns("mc bh1 bh id"),
                       {bh, kjdm}),
             rows);
  }

  // flMC shows both cases: "-" is null (甲公司) and "" is empty text (乙公司).
  void allItemsByClassAndName() {
    const QStringList expected{
        "美元户|户头[或日记账]|1|5|1|-", "商品A|实物[或加数量]|3|6|0|-", "工程一|项目|5|9|0|-",
        "财务部|部门|6|10|0|-",          "丙公司|单位|7|3|0|11220101",   "丁公司|单位|7|4|0|1123",
        "甲公司|单位|7|1|0|-",           "乙公司|单位|7|2|0|",           "房租摊销|摊销或预提|9|8|0|-",
        "车床|固定资产|13|7|0|-",
    };
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from fzkmGL_sx_all"), Columns("mc bh1 bh id sx flMC")),
             expected);
  }

  // Codes 1 and 2, 3 and 4, and 13 and 14 share a caption. Other codes, such as 8 and 0, give
  // empty text.
  void classCaptions_data() {
    QTest::addColumn<int>("bh");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1") << 1 << "户头[或日记账]";
    QTest::newRow("2") << 2 << "户头[或日记账]";
    QTest::newRow("3") << 3 << "实物[或加数量]";
    QTest::newRow("4") << 4 << "实物[或加数量]";
    QTest::newRow("5") << 5 << "项目";
    QTest::newRow("6") << 6 << "部门";
    QTest::newRow("7") << 7 << "单位";
    QTest::newRow("9") << 9 << "摊销或预提";
    QTest::newRow("13") << 13 << "固定资产";
    QTest::newRow("14") << 14 << "固定资产";
    QTest::newRow("8") << 8 << "";
    QTest::newRow("0") << 0 << "";
  }
  void classCaptions() {
    QFETCH(int, bh);
    QFETCH(QString, caption);
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE fzkmGL SET bh=%1 WHERE ID=10").arg(bh)));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from fzkmGL_sx_all where id=10"), Columns("bh1")),
             QStringList({caption}));
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE fzkmGL SET bh=6 WHERE ID=10")));
  }
};

QTEST_MAIN(TstChartQueries)
#include "tst_chartqueries.moc"
