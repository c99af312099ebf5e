// The sequence expanders on the set of tests/fixtures/accountsets/formulas.sql,
// worked out by hand. The chart holds 19 accounts from 1001 to 67110101. In
// May 2024 the level-1 balances are 1001 2142.49, 1002 3220 (100201 3300,
// 100202 -80), 1122 500.01 (甲公司 500, 甲乙公司 -200, 乙公司 200.01), 1405
// 200 (2024-1 30 for 3 units, 商品A 170 for 15), 2202 780 (乙公司), 4001
// 6000, 6001 1300, 6401 120, 6601 1050.5, 6602 80, 6711 0; April's debits
// are 1001 1000 and 660101 400. Items used in 2023 and 2024: the units
// 甲公司, 甲乙公司, 乙公司 (class 7, under 1122; 乙公司 also under 2202) and
// the goods 2024-1, 商品A (class 3, under 1405); by pinyin code 2024-1 comes
// before 商品A.

#include <QTest>

#include "tests/reports/FormulaFixture.h"

namespace {

// Picks which of the three expanders expand() calls; a row stores it as an int in the kind column,
// and sequences() casts it back.
enum Expander { Accounts, Items, Items2 };

}  // namespace

// Data-driven test of the sequence expanders. initTestCase builds the formula set once, every row
// runs against it, and cleanupTestCase drops it at the end.
class TstSequences : public FormulaSetTest {
  Q_OBJECT

  bool expand(Expander kind, int year, int month, const QString& formula, int maxCount, QStringList& values,
              int& count, QString& error, const SequenceProgress& progress = {}) {
    // Each call opens its own context for the row's year and month, so rows set to 2025 or 2026
    // see the same set from a later period.
    OpenContext ctx(year, month);
    switch (kind) {
      case Accounts:
        return ExpandAccountSequence(*ctx, formula, values, maxCount, count, error, progress);
      case Items:
        return ExpandAuxSequence(*ctx, formula, values, maxCount, count, error, progress);
      case Items2:
        // Items2 leaves the switch and reaches the return after it, so every path returns a value,
        // even an int outside the enum.
        break;
    }
    return ExpandAuxSequence2(*ctx, formula, values, maxCount, count, error, progress);
  }

  // The column order must match the order in which row() and failing() stream their values.
  static void columns() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("error");
  }
  // A row that expects the expander to return true with no error text; by default it runs in May
  // 2024 with room for 3000 values.
  static void row(const char* name, Expander kind, const char* formula, const char* values,
                  int maxCount = 3000, int year = 2024, int month = 5) {
    // The formulas and expected values are Chinese literals, so both are read as UTF-8.
    QTest::newRow(name) << int(kind) << year << month << maxCount << QString::fromUtf8(formula) << true
                        << QString::fromUtf8(values) << QString();
  }
  // An expansion that ends with an error text (ok tells whether it returns
  // true) and no values.
  static void failing(const char* name, Expander kind, const char* formula, bool ok, const char* error,
                      int maxCount = 3000) {
    // Failing rows always run in May 2024, and the values column stays empty.
    QTest::newRow(name) << int(kind) << 2024 << 5 << maxCount << QString::fromUtf8(formula) << ok << QString()
                        << QString::fromUtf8(error);
  }

 private Q_SLOTS:
  // QVERIFY aborts the whole run if the set cannot be built, because every row depends on it.
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  void sequences_data() {
    columns();
    // Accounts.
    row("every code", Accounts, "会计科目代码序列()",
        "1001|1002|100201|100202|1122|1405|2202|4001|6001|6401|6601|660101|660102|660103|6602|660201|"
        "66020101|"
        "6711|67110101");
    row("every name, indented by level", Accounts, "会计科目名称序列()",
        "库存现金|银行存款|  工行|  "
        "建行|应收账款|库存商品|应付账款|实收资本|主营业务收入|主营业务成本|销售费用|"
        "  工资|  广告费|  2024-1|管理费用|  办公费|    文具|营业外支出|    罚款");
    row("below an account down to a level", Accounts, "会计科目名称序列(过滤科目=6602,取数级别=2)",
        "  办公费");
    row("full-width signs", Accounts, "会计科目名称序列（过滤科目＝6602，取数级别＝2）", "  办公费");
    row("科目代码 for the filter", Accounts, "会计科目名称序列(科目代码=1002)", "  工行|  建行");
    row("sides of level 1", Accounts, "会计科目方向序列(取数级别=1)",
        "借方|借方|借方|借方|贷方|贷方|贷方|借方|借方|借方|借方");
    row("balances", Accounts, "会计科目金额序列(过滤科目=1002)", "3300|-80");
    // The call after the sequence applies to each value: 3300 - 2142.49 = 1157.51 and -80 -
    // 2142.49 = -2222.49.
    row("with another call", Accounts, "会计科目金额序列(过滤科目=1002)-cw(1001,6)", "1157.51|-2222.49");
    // With 106, 100201 keeps its 3300 and 100202's -80 becomes 0; with 206 only the -80 is kept,
    // and 306 gives it as 80.
    row("106 of each leaf", Accounts, "会计科目金额序列(过滤科目=1002,取数代号=106)", "3300|0");
    row("206", Accounts, "会计科目金额序列(过滤科目=1002,取数代号=206)", "0|-80");
    row("306", Accounts, "会计科目金额序列(过滤科目=1002,取数代号=306)", "0|80");
    row("106 of each account's total", Accounts, "会计科目金额序列(取数级别=1,取数代号=106)",
        "2142.49|3220|500.01|200|780|6000|1300|120|1050.5|80|0");
    // Month -1 means April: 1000 for 1001 and 400 for both 6601 and its child 660101.
    row("last month's debits", Accounts, "会计科目金额序列(取数代号=2,取数月份=-1)",
        "1000|0|0|0|0|0|0|0|0|0|400|400|0|0|0|0|0|0|0");
    row("a month after this one", Accounts, "会计科目金额序列(过滤科目=1002,取数代号=2,取数月份=6)", "0|0");
    // An unsupported fetch code does not fail the expansion; each row carries the error text
    // instead, as a division by zero does below.
    row("a code the sequences do not offer", Accounts, "会计科目金额序列(过滤科目=1002,取数代号=61)",
        "函数计算出错！|函数计算出错！");
    row("a division by zero in a row", Accounts, "会计科目金额序列(过滤科目=1002)/0",
        "四则运算出现错误|四则运算出现错误");
    row("no account below", Accounts, "会计科目代码序列(过滤科目=9999)", "");
    // With maxCount 2 the expander still returns three codes.
    row("at most maxCount + 1", Accounts, "会计科目代码序列()", "1001|1002|100201", 2);
    failing("maxCount below 0", Accounts, "会计科目代码序列()", false, "（传入错误！）", -1);
    failing("brackets", Accounts, "会计科目代码序列(过滤科目=1002", false, "括号不匹配");
    failing("arithmetic before", Accounts, "会计科目代码序列()+1/0", false, "（四则运算出现错误）");
    failing("an exponent", Accounts, "会计科目金额序列()*1e2", false, "（四则运算出现错误）");
    failing("a division sign", Items, "辅助科目金额序列(1122,6)*10÷2", false, "（四则运算出现错误）");
    failing("a filter that is no code", Accounts, "会计科目代码序列(过滤科目=10#2)", false,
            "函数计算出现错误");
    // Auxiliary items.
    row("units", Items, "辅助科目名称序列(单位)", "甲公司|甲乙公司|乙公司");
    row("across", Items, "辅助科目名称横向序列(单位)", "甲公司|甲乙公司|乙公司");
    row("two rows", Items, "辅助科目名称序列(单位,2)", "甲公司|甲乙公司");
    row("rows that are no number", Items, "辅助科目名称序列(单位,abc)", "甲公司|甲乙公司|乙公司");
    row("under an account", Items, "辅助科目名称序列(单位,0,2202)", "乙公司");
    row("under two accounts", Items, "辅助科目名称序列(单位,10,1122,2202)", "甲公司|甲乙公司|乙公司");
    row("goods by pinyin", Items, "辅助科目名称序列(实物)", "2024-1|商品A");
    row("units of goods", Items, "辅助科目计量单位序列(实物)", "箱|件");
    row("notes", Items, "辅助科目备注序列(单位)", "老客户||也是供应商");
    row("a class without items", Items, "辅助科目名称序列(项目)", "");
    row("an unknown class", Items, "辅助科目名称序列(客户)", "");
    row("balances", Items, "辅助科目金额序列(1122,6)", "500|-200|200.01");
    row("balances with rows and accounts", Items, "辅助科目金额序列(1122,6,300,1122)", "500|-200|200.01");
    // Every unit of the class is listed; only 乙公司 has a balance under 2202.
    row("the class of a credit account", Items, "辅助科目金额序列(2202,6)", "0|0|780");
    row("quantities", Items, "辅助科目数量序列(1405,6)", "3|15");
    // Price is amount over quantity: 30/3 = 10 and 170/15 = 11.3333, rounded to four places.
    row("prices", Items, "辅助科目单价序列(1405,6)", "10|11.3333");
    row("106", Items, "辅助科目金额序列(1122,106)", "500|0|200.01");
    row("a code the sequences do not offer", Items, "辅助科目金额序列(2202,31)",
        "函数计算出错！|函数计算出错！|函数计算出错！");
    row("an account without items", Items, "辅助科目金额序列(4001,6)", "");
    // maxCount 1 gives two names, again one more than the limit.
    row("at most maxCount + 1", Items, "辅助科目名称序列(单位)", "甲公司|甲乙公司", 1);
    // Items used in 2023 or 2024 are still offered in January 2025 but not in January 2026.
    row("used in the years before", Items, "辅助科目名称序列(单位)", "甲公司|甲乙公司|乙公司", 3000, 2025, 1);
    row("used two years before", Items, "辅助科目名称序列(单位)", "", 3000, 2026, 1);
    failing("no class word", Items, "辅助科目名称序列()", true, "参数太少");
    failing("no fetch code", Items, "辅助科目金额序列(1122)", true, "参数太少");
    failing("an account that is no code", Items, "辅助科目名称序列(单位,10,11#22)", false,
            "函数计算出现错误");
    // Auxiliary items over filtered accounts.
    row("every item used", Items2, "辅助科目名称序列2()", "2024-1|商品A|甲公司|甲乙公司|乙公司");
    row("under two accounts", Items2, "辅助科目名称序列2(过滤科目=1122或2202)", "甲公司|甲乙公司|乙公司");
    row("under one", Items2, "辅助科目名称序列2(过滤科目=2202)", "乙公司");
    row("two rows", Items2, "辅助科目名称序列2(过滤行数=2)", "2024-1|商品A");
    row("this year", Items2, "辅助科目名称序列2(过滤年份=1)", "", 3000, 2025, 1);
    row("this year and last", Items2, "辅助科目名称序列2(过滤年份=2)", "2024-1|商品A|甲公司|甲乙公司|乙公司",
        3000, 2025, 1);
    row("no year", Items2, "辅助科目名称序列2(过滤年份=0)", "");
    row("debits of January", Items2, "辅助科目金额序列2(过滤科目=1122,取数科目=1122,取数代号=2,取数月份=-4)",
        "0|0|300");
    // 乙公司's 980.01 is its 200.01 under 1122 plus its 780 under 2202.
    row("every account", Items2, "辅助科目金额序列2(取数代号=6)", "30|170|500|-200|980.01");
    row("prices", Items2, "辅助科目单价序列2(过滤科目=1405,取数科目=1405)", "10|11.3333");
    row("units out in March", Items2,
        "辅助科目数量序列2(过滤科目=1405,取数科目代码=1405,取数代号=3,取数月份=-2)", "0|6");
    // Sixteen accounts joined by 或 make the expansion fail.
    failing("sixteen filter accounts", Items2,
            "辅助科目名称序列2(过滤科目=1或2或3或4或5或6或7或8或9或10或11或12或13或14或15或16)", false,
            "函数计算出现错误");
    failing("a filter that is no code", Items2, "辅助科目名称序列2(过滤科目=11#22)", false,
            "函数计算出现错误");
  }
  void sequences() {
    QFETCH(int, kind);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, maxCount);
    QFETCH(QString, formula);
    QFETCH(bool, ok);
    QFETCH(QString, values);
    QFETCH(QString, error);
    // The sentinels prove the expander clears the list and sets both the count and the error text,
    // even on failure.
    QStringList results{QStringLiteral("left over")};
    int count = -1;
    QString errorText = QStringLiteral("left over");
    QCOMPARE(expand(Expander(kind), year, month, formula, maxCount, results, count, errorText), ok);
    QCOMPARE(errorText, error);
    QCOMPARE(results.join(QLatin1Char('|')), values);
    // The count must always equal the number of values returned.
    QCOMPARE(count, int(results.size()));
    // An item expander that finds nothing returns one empty string, which joins to an empty text;
    // the account expander returns none, as in "no account below".
    if (error.isEmpty() && values.isEmpty() && kind != Accounts) QCOMPARE(count, 1);  // one empty value
  }

  // The callback runs once before the first of 1002's two children and once after each, with a
  // total of 2. The label shows the formula without its surrounding spaces.
  void progress() {
    QStringList values, labels;
    QList<int> done;
    int count = 0;
    QString error;
    QVERIFY(expand(Accounts, 2024, 5, QStringLiteral(" 会计科目代码序列(过滤科目=1002) "), 3000, values,
                   count, error, [&](const QString& label, int n, int total) {
                     labels << label;
                     done << n;
                     QCOMPARE(total, 2);
                   }));
    QCOMPARE(done, (QList<int>{0, 1, 2}));
    QCOMPARE(labels.first(), QStringLiteral("↑　正在提取：会计科目代码序列(过滤科目=1002)"));
  }

  // An element is a function of the language like any other.
  void elementsAsCalls_data() {
    FormulaColumns();
    // A local alias, so the rows below read like the rows in sequences_data.
    const auto row = FormulaRow;
    row("an account's name", 2024, 5, "会计科目名称序列(66020101)", "    文具");
    row("an account's side", 2024, 5, "会计科目方向序列(2202)", "贷方");
    row("an account not in the chart", 2024, 5, "会计科目代码序列(8888)", "");
    row("an item's name", 2024, 5, "辅助科目名称序列(5)", "2024-1");
    row("an unknown item", 2024, 5, "辅助科目名称序列(99)", "");
    // Called with explicit arguments, a sequence function returns a single element; here it gives
    // 乙公司's balance under 1122.
    row("an item's balance", 2024, 5, "辅助科目金额序列(3,1122,6)", "200.01");
    // 980.01 is the same combined balance that "every account" gives for 乙公司.
    row("over every account", 2024, 5, "辅助科目金额序列2(3,z,6,0)", "980.01");
    row("with a month", 2024, 5, "辅助科目金额序列2(3,1122,2,-4)", "300");
  }
  void elementsAsCalls() { compareFormulaRow(); }
};

// Runs without a GUI. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TstSequences)
#include "tst_sequences.moc"
