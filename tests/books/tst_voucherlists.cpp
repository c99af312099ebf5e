// The voucher list, the voucher statistics and the account summary without
// their windows, on a set spanning a year end: each search condition against
// the lines it must list, typed text found as it stands, refused fields, a
// failing statement leaving no rows; the seven statistics; the summary's
// levels, sums and voucher counts agreeing with the month sums; its workbook
// read back.

#include <QTemporaryDir>

#include "books/ScJd2Rows.h"
#include "books/ScPz2Rows.h"
#include "books/ScPz4Rows.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/VoucherListThroughA5.h"

namespace {

// "year.month.pzh kjdm" of every listed line.
QStringList listed(const QList<QStringList>& rows) {
  QStringList out;
  for (const QStringList& r : rows)
    out << r[VlYear] + QLatin1Char('.') + r[VlMonth] + QLatin1Char('.') + r[VlPzh] + QLatin1Char(' ') +
               r[VlKjdm];
  return out;
}

QStringList joined(const QList<QStringList>& rows, int from, int to) {
  QStringList out;
  for (const QStringList& r : rows) out << r.mid(from, to - from + 1).join(QLatin1Char('|'));
  return out;
}

const QStringList kNov{"2024.11.1 1001", "2024.11.1 100201", "2024.11.2 100201", "2024.11.2 1122"};
const QStringList kDec{"2024.12.1 1405", "2024.12.1 2202", "2024.12.2 660202",
                       "2024.12.2 1001", "2024.12.5 1122", "2024.12.5 6001"};
const QStringList kJan{"2025.1.0 6001", "2025.1.0 1001", "2025.1.1 660201",
                       "2025.1.1 1001", "2025.1.2 1122", "2025.1.2 6001"};
const QStringList kFeb{"2025.2.1 100201", "2025.2.1 8001"};

}  // namespace

Q_DECLARE_METATYPE(VoucherListPeriod)
Q_DECLARE_METATYPE(VoucherListFilter)

class TstVoucherLists : public TemplateSetTest {
  Q_OBJECT

  // The summary or statistic rows of a statement, or "error".
  template <typename Read>
  bool open(const QString& sql, const QStringList& values, Read read) {
    std::unique_ptr<jetdb::Dataset> q;
    if (!OpenBoundQuery(q, db(), sql, values)) return false;
    read(*q);
    return true;
  }
  QList<QStringList> statRows(VoucherStat s, int year, int m1, int m2) {
    const VoucherStatStatement st = VoucherStatQuery(s, year, m1, m2);
    QList<QStringList> rows;
    if (!open(st.sql, st.values, [&](jetdb::Dataset& q) { rows = VoucherStatRows(q, s); }))
      rows << QStringList{QStringLiteral("error")};
    return rows;
  }
  // Runs statements on the set's file.
  bool exec(const QStringList& sql) {
    DbConnection c;
    if (!OpenDbConnection(c, db())) return false;
    for (const QString& s : sql) c->execute(s);
    CloseDbConnection(c, true);
    return true;
  }
  QList<AccountSummaryRow> summary(SummaryLevel level, int year, int m1, int m2) {
    const SummaryStatement st = AccountSummaryQuery(level, year, m1, m2);
    QList<AccountSummaryRow> rows;
    if (!open(st.sql, st.values, [&](jetdb::Dataset& q) { rows = ReadAccountSummary(q, level); })) {
      AccountSummaryRow bad;
      bad.kjdm = QStringLiteral("error");
      rows << bad;
    }
    return rows;
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"voucherlists.sql"})); }
  void cleanupTestCase() { dropSet(); }
  void init() { m_set->responder().clear(); }

  void conditions_data() {
    QTest::addColumn<VoucherListPeriod>("period");
    QTest::addColumn<VoucherListFilter>("filter");
    QTest::addColumn<QStringList>("lines");
    const VoucherListPeriod all{2024, 11, 2025, 2};
    const auto f = [](auto set) {
      VoucherListFilter v;
      set(v);
      return v;
    };
    const VoucherListFilter none;
    QTest::newRow("months of one year") << VoucherListPeriod{2024, 11, 2024, 11} << none << kNov;
    QTest::newRow("across the year end") << VoucherListPeriod{2024, 12, 2025, 1} << none << kDec + kJan;
    QTest::newRow("a year without lines at the end")
        << VoucherListPeriod{2024, 11, 2026, 3} << none << kNov + kDec + kJan + kFeb;
    QTest::newRow("first month of the last year")
        << VoucherListPeriod{2024, 12, 2025, 1} << none << kDec + kJan;
    QTest::newRow("numbers 1 to 1") << all << f([](auto& v) {
      v.pzh1 = v.pzh2 = "1";
    }) << QStringList{"2024.11.1 1001",  "2024.11.1 100201", "2024.12.1 1405",  "2024.12.1 2202",
                      "2025.1.1 660201", "2025.1.1 1001",    "2025.2.1 100201", "2025.2.1 8001"};
    QTest::newRow("numbers from 2") << VoucherListPeriod{2024, 12, 2024, 12}
                                    << f([](auto& v) { v.pzh1 = " 2 "; }) << kDec.mid(2);
    QTest::newRow("numbers up to 0") << all << f([](auto& v) { v.pzh2 = "0"; }) << kJan.mid(0, 2);
    QTest::newRow("entry text") << all << f([](auto& v) {
      v.zy = "甲公司";
    }) << QStringList{"2024.11.2 100201", "2024.11.2 1122", "2025.1.2 1122", "2025.1.2 6001"};
    QTest::newRow("a percent sign is no wildcard")
        << all << f([](auto& v) { v.zy = "%"; }) << QStringList{"2024.12.2 660202"};
    QTest::newRow("an underscore is no wildcard")
        << all << f([](auto& v) { v.zy = "差旅费_"; }) << QStringList{"2024.12.2 660202"};
    QTest::newRow("a single quote") << all << f([](auto& v) { v.zy = "王'会"; })
                                    << QStringList{"2025.1.1 660201"};
    QTest::newRow("a bracket is no pattern") << all << f([](auto& v) { v.zy = "[办]"; }) << QStringList{};
    QTest::newRow("account's full name, upper level")
        << all << f([](auto& v) { v.km = "银行存款"; })
        << QStringList{"2024.11.1 100201", "2024.11.2 100201", "2025.2.1 100201"};
    QTest::newRow("account's own name")
        << all << f([](auto& v) { v.km = "费"; }) << QStringList{"2024.12.2 660202", "2025.1.1 660201"};
    QTest::newRow("item name") << all << f([](auto& v) { v.fz = "公司"; })
                               << QStringList{"2024.11.2 1122", "2024.12.5 1122", "2025.1.2 1122"};
    QTest::newRow("one item") << all << f([](auto& v) { v.fz = "乙"; }) << QStringList{"2024.12.5 1122"};
    QTest::newRow("debit range") << all << f([](auto& v) {
      v.jf1 = "100";
      v.jf2 = "1000";
    })
                                 << QStringList{"2024.11.1 1001", "2024.11.2 100201", "2024.12.1 1405",
                                                "2025.1.2 1122", "2025.2.1 100201"};
    QTest::newRow("credit of cents") << all << f([](auto& v) { v.df1 = v.df2 = "299.99"; })
                                     << QStringList{"2025.1.2 6001"};
    QTest::newRow("credit typed with separators")
        << all << f([](auto& v) { v.df1 = "1,000"; }) << QStringList{"2024.11.2 1122", "2024.12.5 6001"};
    QTest::newRow("text and amount together") << all << f([](auto& v) {
      v.zy = "公司";
      v.jf1 = "1";
    }) << QStringList{"2024.11.2 100201", "2024.12.5 1122", "2025.1.2 1122"};
    QTest::newRow("budget entries only") << all << f([](auto& v) {
      v.government = true;
      v.entries = 2;
    }) << QStringList{"2025.2.1 8001"};
    QTest::newRow("financial entries only") << VoucherListPeriod{2025, 2, 2025, 2} << f([](auto& v) {
      v.government = true;
      v.entries = 1;
    }) << QStringList{"2025.2.1 100201"};
    QTest::newRow("entries of a set under other rules")
        << VoucherListPeriod{2025, 2, 2025, 2} << f([](auto& v) { v.entries = 2; }) << kFeb;
  }
  void conditions() {
    QFETCH(VoucherListPeriod, period);
    QFETCH(VoucherListFilter, filter);
    QFETCH(QStringList, lines);
    VoucherListConditions c;
    QVERIFY(ParseVoucherListFilter(filter, &c));
    QList<QStringList> rows;
    QVERIFY(ReadVoucherList(db(), VoucherListStatements(period, c, QStringLiteral("0")), &rows));
    QCOMPARE(listed(rows), lines);
    for (int r = 0; r < rows.size(); ++r) QCOMPARE(rows[r][VlRowNo], QString::number(r + 1));
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  void statementsPerYear() {
    const QList<VoucherListStatement> s =
        VoucherListStatements({2024, 11, 2026, 2}, VoucherListConditions(), QStringLiteral("0")).statements;
    QCOMPARE(s.size(), 3);
    QVERIFY(s[0].sql.contains(QStringLiteral("(month >= 11) and (month <= 12)")));
    QVERIFY(s[1].sql.contains(QStringLiteral("(month >= 1) and (month <= 12)")));
    QVERIFY(s[2].sql.contains(QStringLiteral("(month >= 1) and (month <= 2)")));
    QCOMPARE(s[2].values, (QStringList{"2026"}));
  }

  // The list read from the lines and the chart gives the rows of the line
  // query, column for column: also for lines of an account above the leaves
  // (no name), of a code missing from the chart or beyond the code range
  // (not listed), of a code typed in other letter case, of an item that is
  // gone, and without entry text.
  void sameRowsAsTheLineQuery_data() {
    QTest::addColumn<VoucherListFilter>("filter");
    QTest::addColumn<QString>("order");
    const auto f = [](auto set) {
      VoucherListFilter v;
      set(v);
      return v;
    };
    QTest::newRow("every line") << VoucherListFilter() << "0";
    QTest::newRow("debits first") << VoucherListFilter() << "1";
    QTest::newRow("entry text") << f([](auto& v) { v.zy = "现金"; }) << "0";
    QTest::newRow("account name") << f([](auto& v) { v.km = "存款"; }) << "0";
    QTest::newRow("account name in other case") << f([](auto& v) { v.km = "abc"; }) << "0";
    QTest::newRow("item name") << f([](auto& v) { v.fz = "公司"; }) << "0";
    QTest::newRow("numbers and amounts") << f([](auto& v) {
      v.pzh1 = "1";
      v.pzh2 = "2";
      v.jf1 = "10";
      v.df2 = "600";
    }) << "0";
    QTest::newRow("budget entries") << f([](auto& v) {
      v.government = true;
      v.entries = 2;
    }) << "0";
    QTest::newRow("financial entries") << f([](auto& v) {
      v.government = true;
      v.entries = 1;
    }) << "1";
    QTest::newRow("names and text together") << f([](auto& v) {
      v.zy = "公司";
      v.km = "应收";
      v.fz = "甲";
    }) << "0";
  }
  void sameRowsAsTheLineQuery() {
    QFETCH(VoucherListFilter, filter);
    QFETCH(QString, order);
    const QStringList odd{
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES ('A01', 'ABC往来', 1, -1, 1, 1, 0)",
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES ('~9', '范围外', 1, -1, 0, 0, 0)",
        "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
        "(2023, 6, 1, 1, 1, 0, '收回现金', '1002', 0, 20, 0)",
        "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
        "(2023, 6, 1, 1, 2, 0, '收回现金', '9999', 0, 0, 20)",
        "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
        "(2023, 6, 2, 2, 1, 1, '甲公司往来', 'a01', 99, 30, 0)",
        "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
        "(2023, 6, 2, 2, 2, 1, '甲公司往来', '~9', 1, 0, 30)",
        "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, kjdm, fzdm1, jfJE, dfJE) VALUES "
        "(2023, 7, 3, 1, 1, 0, '1122', 1, 5, 0)",
        "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, fzdm1, jfJE, dfJE) VALUES "
        "(2023, 7, 3, 1, 2, 0, '收回现金', 0, 0, 5)"};
    const QStringList undo{"DELETE FROM pzGL WHERE [year] = 2023",
                           "DELETE FROM kjkmGL WHERE dm IN ('A01', '~9')"};
    QVERIFY(exec(odd));
    const VoucherListPeriod all{2023, 1, 2025, 12};
    QList<QStringList> expected, rows;
    const bool read = VoucherListThroughA5(db(), all, filter, order, &expected);
    VoucherListConditions c;
    const bool parsed = ParseVoucherListFilter(filter, &c);
    const bool listed = parsed && ReadVoucherList(db(), VoucherListStatements(all, c, order), &rows);
    QVERIFY(exec(undo));
    QVERIFY(read && listed);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(rows, expected);
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  void debitsFirst() {
    QList<QStringList> rows;
    QVERIFY(ReadVoucherList(db(), VoucherListStatements({2025, 1, 2025, 1}, {}, QStringLiteral("1")), &rows));
    QCOMPARE(listed(rows).mid(0, 2), (QStringList{"2025.1.0 1001", "2025.1.0 6001"}));
  }

  void rowTexts() {
    QList<QStringList> rows;
    VoucherListFilter f;
    f.zy = QStringLiteral("购商品");
    VoucherListConditions c;
    QVERIFY(ParseVoucherListFilter(f, &c));
    QVERIFY(
        ReadVoucherList(db(), VoucherListStatements({2024, 12, 2024, 12}, c, QStringLiteral("0")), &rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0],
             (QStringList{"1",   "2024", "12",   "5", "1", "0",  "3", "购商品", "1405", "库存商品", "商品A",
                          "200", "",     "张三", "",  "4", "50", "",  "",       "4",    "6",        "0"}));
    QCOMPARE(rows[1][VlKjkmMc], QStringLiteral("应付账款"));
    QCOMPARE(rows[1][VlJfJe], QString());
    QCOMPARE(rows[1][VlDfJe], QStringLiteral("200"));
    QCOMPARE(rows[1][VlFzMc], QString());
    QList<QStringList> bank;
    f.zy = QStringLiteral("提取");
    QVERIFY(ParseVoucherListFilter(f, &c));
    QVERIFY(
        ReadVoucherList(db(), VoucherListStatements({2024, 11, 2024, 11}, c, QStringLiteral("0")), &bank));
    QCOMPARE(bank[1][VlKjkmMc], QStringLiteral("银行存款  工行"));
    QCOMPARE(bank[1][VlShRen], QStringLiteral("赵审"));
  }

  void refusedFields_data() {
    QTest::addColumn<VoucherListFilter>("filter");
    QTest::addColumn<QString>("message");
    const auto f = [](auto set) {
      VoucherListFilter v;
      set(v);
      return v;
    };
    QTest::newRow("lone minus as a number")
        << f([](auto& v) { v.pzh1 = "-"; }) << "起止凭证号为非法数值,请检查!";
    QTest::newRow("a number with decimals")
        << f([](auto& v) { v.pzh2 = "1.5"; }) << "起止凭证号为非法数值,请检查!";
    QTest::newRow("lone point as a debit")
        << f([](auto& v) { v.jf1 = "."; }) << "起止借方金额为非法数值,请检查!";
    QTest::newRow("lone minus as a credit")
        << f([](auto& v) { v.df2 = "-"; }) << "起止贷方金额为非法数值,请检查!";
    QTest::newRow("text in an amount")
        << f([](auto& v) { v.df1 = "1) or (1=1"; }) << "起止贷方金额为非法数值,请检查!";
  }
  void refusedFields() {
    QFETCH(VoucherListFilter, filter);
    QFETCH(QString, message);
    VoucherListConditions c;
    QVERIFY(!ParseVoucherListFilter(filter, &c));
    QCOMPARE(m_set->responder().shown(), QStringList{message});
  }

  // A statement that cannot run leaves no rows of the statements before it.
  // A chart that breaks its coding rule (a level-one code beginning others
  // of the same level) still lists each line once, named after the account
  // whose code is the longest that begins the line's.
  void aLineIsListedOnce() {
    QVERIFY(exec({"INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES ('10', '十', 1, 0, 0, 0, 0)"}));
    QList<QStringList> rows;
    const bool read = ReadVoucherList(db(), VoucherListStatements({2024, 11, 2024, 11}, {}, "0"), &rows);
    QVERIFY(exec({"DELETE FROM kjkmGL WHERE dm = '10'"}));
    QVERIFY(read);
    QCOMPARE(listed(rows), kNov);
    QCOMPARE(rows[0][VlKjkmMc], QStringLiteral("库存现金"));
    QCOMPARE(rows[1][VlKjkmMc], QStringLiteral("银行存款  工行"));
  }

  void failedStatementLeavesNothing() {
    VoucherListQuery s = VoucherListStatements({2024, 11, 2025, 2}, {}, QStringLiteral("0"));
    s.statements[1].sql.replace(QStringLiteral("from pzGL"), QStringLiteral("from pzGL_missing"));
    QList<QStringList> rows{{QStringLiteral("stale")}};
    QVERIFY(!ReadVoucherList(db(), s, &rows));
    QVERIFY(rows.isEmpty());
    QCOMPARE(m_set->responder().shown().size(), 1);
  }

  void exportName() {
    QCOMPARE(VoucherListExportName("测试账套", "2024", "11", "2025", "2"),
             QStringLiteral("测试账套_2024年11月至2025年2月_凭证.xlsx"));
  }

  // ---------------------------------------------------------- statistics

  void statistics_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("counts: a gap in the numbers")
        << 1 << 2024 << 11 << 12 << QStringList{"2024|11|2|2|0", "2024|12|5|3|0"};
    QTest::newRow("counts: a budget number") << 1 << 2025 << 2 << 2 << QStringList{"2025|2|1|1|1"};
    QTest::newRow("numbers with their lines")
        << 2 << 2024 << 12 << 12 << QStringList{"2024|12|1|2|0", "2024|12|2|2|0", "2024|12|5|2|0"};
    QTest::newRow("illegal numbers once per line")
        << 3 << 2025 << 1 << 2 << QStringList{"2025|1|0", "2025|1|0"};
    QTest::newRow("no illegal numbers") << 3 << 2024 << 11 << 12 << QStringList{};
    QTest::newRow("month sums with budget sums")
        << 4 << 2025 << 1 << 2 << QStringList{"2025|1|355.5|355.49||", "2025|2|500|500|0|500"};
    QTest::newRow("unbalanced months") << 5 << 2025 << 1 << 2 << QStringList{"2025|1|355.5|355.49"};
    QTest::newRow("every month balances") << 5 << 2024 << 11 << 12 << QStringList{};
    QTest::newRow("voucher sums") << 6 << 2025 << 1 << 1
                                  << QStringList{"2025|1|0|10|10||", "2025|1|1|45.5|45.5||",
                                                 "2025|1|2|300|299.99||"};
    QTest::newRow("unbalanced vouchers") << 7 << 2025 << 1 << 2 << QStringList{"2025|1|2|300|299.99"};
  }
  void statistics() {
    QFETCH(int, kind);
    QFETCH(int, year);
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(QStringList, rows);
    const VoucherStat s = VoucherStat(kind);
    const QList<QStringList> got = statRows(s, year, m1, m2);
    QCOMPARE(joined(got, 1, 2 + int(VoucherStatColumns(s).size())), rows);
  }

  // ---------------------------------------------------------- account summary

  void summaryLevels_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("level-one accounts")
        << 0 << QStringList{"2024|11|1001|库存现金||500|||",     "2024|12|1001|库存现金|||88.8||",
                            "2024|11|1002|银行存款||1000|500||", "2024|11|1122|应收账款|||1000||",
                            "2024|12|1122|应收账款||1200|||",    "2024|12|1405|库存商品||200|||",
                            "2024|12|2202|应付账款|||200||",     "2024|12|6001|主营业务收入|||1200||",
                            "2024|12|6602|管理费用||88.8|||"};
    QTest::newRow("leaf accounts") << 1
                                   << QStringList{"2024|11|1001|库存现金||500|||",
                                                  "2024|12|1001|库存现金|||88.8||",
                                                  "2024|11|100201|银行存款  工行||1000|500||",
                                                  "2024|11|1122|应收账款|||1000||",
                                                  "2024|12|1122|应收账款||1200|||",
                                                  "2024|12|1405|库存商品||200|||",
                                                  "2024|12|2202|应付账款|||200||",
                                                  "2024|12|6001|主营业务收入|||1200||",
                                                  "2024|12|660202|管理费用  差旅费||88.8|||"};
    // Items in the order of their names' GBK codes, with the goods' quantity.
    QTest::newRow("leaves with their items") << 2
                                             << QStringList{"2024|11|1001|库存现金||500|||",
                                                            "2024|12|1001|库存现金|||88.8||",
                                                            "2024|11|100201|银行存款  工行||1000|500||",
                                                            "2024|11|1122|应收账款|甲公司||1000||",
                                                            "2024|12|1122|应收账款|乙公司|1200|||",
                                                            "2024|12|1405|库存商品|商品A|200||4|",
                                                            "2024|12|2202|应付账款|||200||",
                                                            "2024|12|6001|主营业务收入|||1200||",
                                                            "2024|12|660202|管理费用  差旅费||88.8|||"};
  }
  void summaryLevels() {
    QFETCH(int, level);
    QFETCH(QStringList, rows);
    QCOMPARE(joined(AccountSummaryGrid(summary(SummaryLevel(level), 2024, 11, 12)), 1, 9), rows);
  }

  // Each level's sums are the months' sums of the statistics.
  void summaryAgreesWithMonthSums_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::newRow("2024") << 2024 << 11 << 12;
    QTest::newRow("2025") << 2025 << 1 << 2;
  }
  void summaryAgreesWithMonthSums() {
    QFETCH(int, year);
    QFETCH(int, m1);
    QFETCH(int, m2);
    long long jf = 0, df = 0;
    for (const QStringList& r : statRows(VoucherStat::MonthSums, year, m1, m2)) {
      jf += std::llround(r[3].toDouble() * 100);
      df += std::llround(r[4].toDouble() * 100);
    }
    for (SummaryLevel level : {SummaryLevel::LevelOne, SummaryLevel::Leaf, SummaryLevel::Item}) {
      const SummarySums sums = AccountSummarySums(summary(level, year, m1, m2));
      QCOMPARE(sums.debit, QString::number(double(jf) / 100));
      QCOMPARE(sums.credit, QString::number(double(df) / 100));
    }
  }

  // A voucher counts once, with its attachments once, whatever its lines carry.
  void voucherCounts_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<QString>("counts");
    QTest::newRow("lines with different attachments") << 2024 << 11 << 12 << "5|7";
    QTest::newRow("one month") << 2024 << 12 << 12 << "3|4";
    QTest::newRow("a voucher numbered 0") << 2025 << 1 << 1 << "3|1";
    QTest::newRow("no vouchers") << 2025 << 5 << 6 << "0|-";
  }
  void voucherCounts() {
    QFETCH(int, year);
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(QString, counts);
    QCOMPARE(QueryRows(db(), VoucherCountSql(year, m1, m2), Columns("pzhSum fjsSum")), QStringList{counts});
  }

  void summaryWorkbook() {
    QList<QStringList> grid{AccountSummaryTitles()};
    grid += AccountSummaryGrid(summary(SummaryLevel::Item, 2024, 11, 12));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.xlsx"));
    {
      sheets::Workbook book;
      WriteAccountSummarySheet(book.activeSheet(), grid, SummaryLevel::Item, true,
                               QStringLiteral("澄川市测试公司"),
                               SummaryPeriodText("2024", "11", "12", {"5", "7"}));
      QVERIFY(book.saveAs(file));
    }
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    const int n = int(grid.size()) + 4;
    QCOMPARE(ws->valueText(1, 7), QStringLiteral("科目汇总表"));
    QCOMPARE(ws->valueText(2, 6), QStringLiteral("2024年11月－－12月；凭证数：5；附件数：7"));
    QCOMPARE(ws->valueText(3, 2), QStringLiteral("单位名称：澄川市测试公司"));
    QCOMPARE(ws->valueText(4, 8), QStringLiteral("借方合计"));
    QCOMPARE(ws->valueText(5, 2), QStringLiteral("1"));
    QCOMPARE(ws->valueText(5, 5), QStringLiteral("1001"));
    QCOMPARE(ws->valueText(n, 6), QStringLiteral("　　合　　计"));
    QCOMPARE(ws->formula(n, 8), QStringLiteral("=SUM(H5:H%1)").arg(n - 1));
    QCOMPARE(ws->valueText(n, 8), QStringLiteral("2988.8"));
    QCOMPARE(ws->valueText(n, 9), QStringLiteral("2988.8"));
    QCOMPARE(ws->valueText(n, 10), QStringLiteral("4"));
    QVERIFY(ws->columnPixelWidth(7) > 0);
    QVERIFY(ws->columnPixelWidth(10) > 0);
    QCOMPARE(ws->printTitleRows(), (std::pair<int, int>(1, 4)));
  }

  void summaryWorkbookHidesColumns() {
    QList<QStringList> grid{AccountSummaryTitles()};
    grid += AccountSummaryGrid(summary(SummaryLevel::LevelOne, 2024, 11, 12));
    sheets::Workbook book;
    sheets::Worksheet* ws = book.activeSheet();
    WriteAccountSummarySheet(ws, grid, SummaryLevel::LevelOne, true, {}, {});
    QCOMPARE(ws->valueText(1, 6), QStringLiteral("科目汇总表"));
    QCOMPARE(ws->columnPixelWidth(7), 0);
    QCOMPARE(ws->columnPixelWidth(10), 0);
    QCOMPARE(ws->columnPixelWidth(11), 0);
    QCOMPARE(ws->valueText(6, 5), QStringLiteral("1001"));
  }
};

QTEST_MAIN(TstVoucherLists)
#include "tst_voucherlists.moc"
