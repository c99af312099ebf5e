// The template's voucher line and voucher sum queries, on the set of
// tests/fixtures/accountsets/chart.sql, balances.sql, foreign.sql and
// budget.sql: April 2024 balanced, May with a line on a code outside the
// chart and a one-sided voucher, June with budget lines and a line on a
// parent account.

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

namespace {

const QStringList kYear2024{QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2024")};

}  // namespace

class TstVoucherQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql", "foreign.sql", "budget.sql"}));
  }
  void cleanupTestCase() { dropSet(); }

  // Each line query as the windows open it: the year by parameter, the
  // months in their own condition.
  void lineQueries_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("A1 flags and order")
        << "select * from A1 where month = 6"
        << "pzh pzh2 XhinPzh fjs zy kjdm fzdm2 qtxx1 qtxx2 jfJE dfJE IsAuto1 IsCheck1 IsJZ1 zdRen shRen bz"
        << QStringList({"1|1|1|2|拨款|1002|3|支票|0001|300|0|是|是|否|张三|李四|-",
                        "1|1|2|2|拨款|6001|0|-|-|0|300|否|否|否|张三|-|-",
                        "1|1|3|2|预算|8001|0|-|-|300|0|否|否|否|-|-|ys_auto",
                        "1|1|4|2|预算|8101|0|-|-|0|300|否|否|否|-|-|ys_auto",
                        "2|0|1|0|报销|1001|0|-|-|40|0|否|否|否|-|-|-",
                        "2|0|2|0|报销|100201|0|-|-|0|40|否|否|否|-|-|-"});
    // A parent code and a code outside the chart keep their rows unnamed.
    QTest::newRow("A4 names")
        << "select * from A4 where (month >= 5) and (pzh in (2, 4, 5)) or (kjdm = '1002')"
        << "month pzh XhinPzh kjdm kjkmMc fzdm1 fzkmmc1 fzkmFLMC fzdm2 fzkmmc2"
        << QStringList({"5|2|1|8888|-|0|-|-|0|-", "5|2|2|1001|库存现金|0|-|-|0|-",
                        "5|4|1|100202|银行存款  建行|5|美元户|-|0|-", "5|4|2|2202|应付账款|0|-|-|0|-",
                        "5|5|1|2202|应付账款|12|-|-|0|-", "6|1|1|1002|-|0|-|-|3|丙公司",
                        "6|2|1|1001|库存现金|0|-|-|0|-", "6|2|2|100201|银行存款  工行|0|-|-|0|-"});
    QTest::newRow("A3 reserved item") << "select * from A3 where fzdm1 = 1"
                                      << "month pzh XhinPzh kjdm fzkmmc1 fzkmFLMC"
                                      << QStringList({"4|3|1|11220101|甲公司|-", "4|3|2|11220101|甲公司|-"});
    QTest::newRow("A5 only accounts of the chart")
        << "select * from A5 where month = 5 order by pzh, XhinPzh"
        << "pzh XhinPzh kjdm lb fx sx hb"
        << QStringList({"1|1|500101010101010101|4|0|5|False", "1|2|1001|0|0|2|True", "2|2|1001|0|0|2|True",
                        "3|1|1001|0|0|2|True", "3|2|1405|0|0|4|False", "4|1|100202|0|0|1|True",
                        "4|2|2202|1|1|0|False", "5|1|2202|1|1|0|False"});
    QTest::newRow("A3_1j level-1 names")
        << "select * from A3_1j where month = 5 order by pzh, XhinPzh"
        << "pzh XhinPzh kjdm kjdm_1j kjkmMc fzkmmc1"
        << QStringList({"1|1|500101010101010101|5001|生产成本|-", "1|2|1001|1001|库存现金|-",
                        "2|2|1001|1001|库存现金|-", "3|1|1001|1001|库存现金|-",
                        "3|2|1405|1405|库存商品|商品A", "4|1|100202|1002|银行存款|美元户",
                        "4|2|2202|2202|应付账款|-", "5|1|2202|2202|应付账款|-"});
    QTest::newRow("A2_1j parent line") << "select * from A2_1j where month = 6 and pzh = 1"
                                       << "XhinPzh kjdm kjdm_1j kjkmMc"
                                       << QStringList({"1|1002|1002|银行存款", "2|6001|6001|财政拨款收入",
                                                       "3|8001|8001|行政支出", "4|8101|8101|资金结存"});
  }
  void lineQueries() {
    QFETCH(QString, sql);
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);
    const QByteArray cols = columns.toUtf8();
    QCOMPARE(QueryRows(db(), sql, Columns(cols.constData()), kYear2024), rows);
  }

  // The statistics' sums: per month with the budget lines beside them, per
  // voucher, and the unbalanced ones.
  void sumQueries_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("JD_YM0") << "select * from JD_YM0 where (month >= 4) and (month <= 6)"
                            << "year month jfjeHJ dfjeHJ jfjeHJ_ys dfjeHJ_ys"
                            << QStringList({"2024|4|720|720|-|-", "2024|5|138.5|168.5|-|-",
                                            "2024|6|640|640|300|300"});
    QTest::newRow("JD_YM2") << "select * from JD_YM2"
                            << "year month jfjeHJ_ys dfjeHJ_ys" << QStringList({"2024|6|300|300"});
    QTest::newRow("JD_YM_Not") << "select * from JD_YM_Not"
                               << "year month jfjeHJ dfjeHJ" << QStringList({"2024|5|138.5|168.5"});
    QTest::newRow("JD_YM_pzh0") << "select * from JD_YM_pzh0 where month >= 5"
                                << "month pzh jfjeHJ dfjeHJ jfjeHJ_ys dfjeHJ_ys"
                                << QStringList({"5|1|50.5|50.5|-|-", "5|2|7|7|-|-", "5|3|10|10|-|-",
                                                "5|4|71|71|-|-", "5|5|0|30|-|-", "6|1|600|600|300|300",
                                                "6|2|40|40|-|-"});
    QTest::newRow("JD_YM_pzh2") << "select * from JD_YM_pzh2"
                                << "year month pzh pzh2 jfjeHJ_ys dfjeHJ_ys"
                                << QStringList({"2024|6|1|1|300|300"});
    QTest::newRow("JD_YM_Pzh_Not") << "select * from JD_YM_Pzh_Not"
                                   << "year month pzh jfjeHJ dfjeHJ" << QStringList({"2024|5|5|0|30"});
    // A code outside the chart counts in the per-account sums only.
    QTest::newRow("JD_YM_Kmzz") << "select * from JD_YM_Kmzz where month = 5"
                                << "year month kjdm mc jfjeHJ dfjeHJ"
                                << QStringList({"2024|5|1001|库存现金|10|57.5", "2024|5|1002|银行存款|71|0",
                                                "2024|5|1405|库存商品|0|10", "2024|5|2202|应付账款|0|101",
                                                "2024|5|5001|生产成本|50.5|0"});
    QTest::newRow("JD_YM_Kmmx1")
        << "select * from JD_YM_Kmmx1 where month = 5"
        << "year month kjdm jfjeHJ dfjeHJ mc"
        << QStringList({"2024|5|1001|10|57.5|库存现金", "2024|5|100202|71|0|银行存款  建行",
                        "2024|5|1405|0|10|库存商品", "2024|5|2202|0|101|应付账款",
                        "2024|5|500101010101010101|50.5|0|生产成本  基本  车间  甲  乙  丙  丁  戊",
                        "2024|5|8888|7|0|-"});
    QTest::newRow("JD_YM_Kmfz1")
        << "select * from JD_YM_Kmfz1 where (month = 5) and (fzdm1 <> 0)"
        << "kjdm fzdm1 jfslHJ jfjeHJ dfslHJ dfjeHJ kjkmmc fzkmmc fzkmdwmc fzkmbh fzkmsx"
        << QStringList({"100202|5|10|71|0|0|银行存款  建行|美元户|-|1|1",
                        "1405|6|0|0|1|10|库存商品|商品A|件|3|0", "2202|12|0|0|0|30|应付账款|-|-|-|-"});
    QTest::newRow("JD_Y_Kmzz") << "select * from JD_Y_Kmzz"
                               << "year kjdm mc jfjeHJ dfjeHJ"
                               << QStringList({"2024|1001|库存现金|550|57.5", "2024|1002|银行存款|371|540",
                                               "2024|1122|应收账款|200|200", "2024|1405|库存商品|20|10",
                                               "2024|2202|应付账款|0|121", "2024|5001|生产成本|50.5|0",
                                               "2024|6001|财政拨款收入|0|300", "2024|8001|行政支出|300|0",
                                               "2024|8101|资金结存|0|300"});
    QTest::newRow("JD_Y_Kmmx1") << "select * from JD_Y_Kmmx1 where kjdm like '1002%' or kjdm = '8888'"
                                << "year kjdm jfjeHJ dfjeHJ mc"
                                << QStringList({"2024|1002|300|0|-", "2024|100201|0|540|银行存款  工行",
                                                "2024|100202|71|0|银行存款  建行", "2024|8888|7|0|-"});
    QTest::newRow("JD_Y_Kmfz1") << "select * from JD_Y_Kmfz1 where kjdm in ('1405', '11220101')"
                                << "year kjdm fzdm1 jfslHJ jfjeHJ dfslHJ dfjeHJ kjkmmc fzkmmc"
                                << QStringList({"2024|11220101|1|0|200|0|0|应收账款    甲公司|甲公司",
                                                "2024|1405|6|2|20|1|10|库存商品|商品A"});
  }
  void sumQueries() {
    QFETCH(QString, sql);
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);
    const QByteArray cols = columns.toUtf8();
    QCOMPARE(QueryRows(db(), sql, Columns(cols.constData()), kYear2024), rows);
  }

  // The account range narrows to an account and what lies below it, the
  // year to its lines.
  void narrowedByParameters() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from A2"), Columns("year"),
                       {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2023")}),
             QStringList());
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JD_YM_Kmmx0"), Columns("month kjdm jfjeHJ dfjeHJ"),
                       {QStringLiteral("1002"), QStringLiteral("1002z"), QStringLiteral("2024")}),
             QStringList({"4|100201|0|500", "5|100202|71|0", "6|1002|300|0", "6|100201|0|40"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from JD_YM"), Columns("year month jfjeHJ dfjeHJ"),
                       {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2025")}),
             QStringList({"2025|1|1|1"}));
  }
};

QTEST_MAIN(TstVoucherQueries)
#include "tst_voucherqueries.moc"
