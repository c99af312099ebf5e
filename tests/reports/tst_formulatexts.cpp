// Texts of the formula language: the unit, the period in words, the
// period's days as spreadsheet date formulas and account names (chart of
// tests/fixtures/accountsets/formulas.sql).

#include <QTest>

#include "tests/reports/FormulaFixture.h"

class TstFormulaTexts : public FormulaSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  void texts_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    row("unit", 2024, 5, "单位()", "澄川商贸有限公司");
    row("unit by its code", 2024, 5, "DWMC()", "澄川商贸有限公司");
    row("unit with caption", 2024, 5, "单位名称2()", "编制单位：澄川商贸有限公司");
    row("head", 2024, 5, "主管()", "张三");
    row("accountant", 2024, 5, "会计主管()", "李四");
    row("accountant, short", 2024, 5, "DWKJ()", "李四");
    row("tax number kept as text", 2024, 5, "税号()", "'91330100123456789X");
    row("year", 2007, 7, "年()", "2007年");
    row("year without its word", 2007, 7, "年(1)", "2007");
    row("month", 2007, 7, "月(1)", "7");
    row("month with its word", 2007, 7, "Month()", "7月");
    row("days", 2024, 5, "日()", "31日");
    row("days of a leap February", 2024, 2, "日()", "29日");
    row("days without the word", 2023, 2, "DAY(1)", "28");
    row("year and month", 2007, 5, "年月()", "2007年5月.");
    row("last month", 2007, 5, "年月(-1)", "2007年4月.");
    row("last month without the year", 2007, 5, "年月(-1,1)", "4月.");
    row("this month without the year", 2007, 5, "YM(0,1)", "5月.");
    row("back into last year", 2007, 3, "年月(-5)", "2006年10月.");
    row("back into last year whatever the flag", 2007, 3, "年月(-5,1)", "2006年10月.");
    row("forward counts as none", 2007, 5, "年月(3)", "2007年5月.");
    row("below -11", 2007, 5, "年月(-20)", "2006年6月.");
    row("year, month and day", 2007, 5, "年月日()", "2007年5月31日.");
    row("month range", 2007, 5, "起止月()", "2007年1月至5月");
    row("quarter", 2007, 5, "季度()", "2007年第2季度");
    row("first day, format 1 by default", 2024, 8, "本月首日()", "=TEXT(DATE(2024,8,1),\"yyyy-mm-dd\")");
    row("last day", 2024, 8, "本月尾日(2)", "=TEXT(DATE(2024,8,31),\"yyyy-m-d\")");
    row("quarter's first day", 2024, 8, "本季首日(3)", "=TEXT(DATE(2024,7,1),\"yyyy.mm.dd\")");
    row("quarter's last day", 2024, 8, "本季尾日(2)", "=TEXT(DATE(2024,9,30),\"yyyy-m-d\")");
    row("year's first day", 2024, 8, "本年首日(4)", "=TEXT(DATE(2024,1,1),\"yyyy.m.d\")");
    row("year's last day, no format", 2024, 8, "本年尾日(0)", "=TEXT(DATE(2024,12,31),\"\")");
    row("a format beyond 4", 2024, 8, "本年尾日(7)", "=TEXT(DATE(2024,12,31),\"yyyy-mm-dd\")");
    row("a format that is no number", 2024, 8, "本月首日(x)", "函数计算出错！");
    row("own name", 2024, 5, "km(66020101)", "文具");
    row("first level", 2024, 5, "KM(66020101,1)", "管理费用");
    row("parent", 2024, 5, "科目(66020101,2)", "办公费");
    row("every level", 2024, 5, "会计科目(66020101,3)", "管理费用－办公费－文具");
    row("second level, every level", 2024, 5, "KJKM(660101,3)", "销售费用－工资");
    row("a first-level account whatever the mode", 2024, 5, "km(6602,3)", "管理费用");
    row("missing level", 2024, 5, "km(67110101,3)", "营业外支出－－罚款");
    row("missing parent", 2024, 5, "km(67110101,2)", "");
    row("unknown mode", 2024, 5, "km(66020101,4)", "");
    row("unknown code", 2024, 5, "km(9999)", "");
    row("no code", 2024, 5, "km()", "");
    row("a name that looks like arithmetic", 2024, 5, "km(660103)", "2024-1");
  }
  void texts() { compareFormulaRow(); }
};

QTEST_GUILESS_MAIN(TstFormulaTexts)
#include "tst_formulatexts.moc"
