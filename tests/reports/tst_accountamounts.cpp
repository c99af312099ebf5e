// The account amount functions on the set of
// tests/fixtures/accountsets/formulas.sql, figures worked out by hand from
// its rows. The set starts in April 2023; the months used:
//   2024-05 (most rows): 1001 opens the year at 1400; January +200, February
//     -150.5, March -7, April +1000 -400, May +99.99 (June +50 comes later).
//     So 1001 stands at 1449.5 after February, 1442.5 after March, 2042.5
//     after April and 2142.49 after May. 100201 opens at 2900: January -200,
//     March +1100, May -500 (3300); 100202 goes to -80 in March.
//   2023: 1001's opening row of April holds 1000 for the year's opening,
//     300 debits and 100 credits before April, 1200 at April's opening;
//     April +500, July -300.

#include <QTest>

#include "reports/MyFuns_Cw.h"
#include "tests/reports/FormulaFixture.h"

// Data-driven checks of cw and its month functions against the formula set. initTestCase builds
// the set once before any row runs. Each _data slot supplies year, month, formula and expected
// text, and cleanupTestCase drops the set after the last one.
class TstAccountAmounts : public FormulaSetTest {
  Q_OBJECT
 private Q_SLOTS:
  // A failing QVERIFY here stops every test of the class, because no row can be read without the
  // set.
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  void amounts_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    // Every fetch code below 100 in May 2024 (quarter from April).
    row("1 year opening", 2024, 5, "cw(1001,1)", "1400");
    row("2 month debits", 2024, 5, "cw(1001,2)", "99.99");
    row("2 parent", 2024, 5, "cw(6601,2)", "500");
    row("3 month credits", 2024, 5, "cw(100201,3)", "500");
    // 1299.99 is January's 200 plus April's 1000 plus May's 99.99. Code 5 below adds February's
    // 150.5, March's 7 and April's 400. 1400 + 1299.99 - 557.5 then gives code 6's 2142.49.
    row("4 debits to date", 2024, 5, "cw(1001,4)", "1299.99");
    row("5 credits to date", 2024, 5, "cw(1001,5)", "557.5");
    row("6 balance", 2024, 5, "cw(1001,6)", "2142.49");
    // 1002 sums its leaves 100201 at 3300 and 100202 at -80, so the leaf in credit lowers the
    // parent to 3220.
    row("6 parent with a leaf in credit", 2024, 5, "cw(1002,6)", "3220");
    row("6 items summed", 2024, 5, "cw(1122,6)", "500.01");
    row("6 two levels down", 2024, 5, "cw(66,6)", "1130.5");
    row("7 last year's opening", 2024, 5, "cw(1122,7)", "600");
    row("8 last year's month debits", 2024, 5, "cw(1122,8)", "1000");
    row("9 last year's month credits", 2024, 5, "cw(1405,9)", "60");
    row("10 last year's debits to date", 2024, 5, "cw(1001,10)", "800");
    row("11 last year's credits to date", 2024, 5, "cw(100201,11)", "2500");
    // Last year's figures are those of May 2023. 1200 at April's opening plus April's 500 makes
    // 1700. Debits to date are the 300 before April plus 500, so 800, while code 38 counts only
    // the 500 of the vouchers.
    row("12 last year's balance", 2024, 5, "cw(1001,12)", "1700");
    row("13 month opening", 2024, 5, "cw(1001,13)", "2042.5");
    row("14 last month's debits", 2024, 5, "cw(1001,14)", "1000");
    row("15 last month's credits", 2024, 5, "cw(1001,15)", "400");
    row("16 last year's debits", 2024, 5, "cw(1001,16)", "800");
    row("17 last year's credits", 2024, 5, "cw(6001,17)", "1000");
    // The quarter runs from April, so its opening is the balance after March, 1442.5, and its
    // debits are 1000 + 99.99.
    row("31 quarter opening", 2024, 5, "cw(1001,31)", "1442.5");
    row("32 quarter debits", 2024, 5, "cw(1001,32)", "1099.99");
    row("33 quarter credits", 2024, 5, "cw(100201,33)", "500");
    row("34 range debits", 2024, 5, "cw(1001,34)", "1299.99");
    row("35 range credits", 2024, 5, "cw(1001,35)", "557.5");
    row("38 last year's range debits", 2024, 5, "cw(1001,38)", "500");
    row("39 last year's range credits", 2024, 5, "cw(100201,39)", "500");
    row("41 opening of the first month", 2024, 5, "cw(1001,41)", "1400");
    // Codes 42 to 46 read January, the first month: debits 200 and a balance of 1400 + 200 = 1600.
    row("42", 2024, 5, "cw(1001,42)", "200");
    row("43", 2024, 5, "cw(100201,43)", "200");
    row("44", 2024, 5, "cw(1001,44)", "200");
    row("45", 2024, 5, "cw(100201,45)", "200");
    row("46", 2024, 5, "cw(1001,46)", "1600");
    row("51 opening of the last month", 2024, 5, "cw(1001,51)", "2042.5");
    row("52", 2024, 5, "cw(1001,52)", "99.99");
    row("53", 2024, 5, "cw(100201,53)", "500");
    row("54", 2024, 5, "cw(1001,54)", "1299.99");
    row("55", 2024, 5, "cw(1001,55)", "557.5");
    row("56", 2024, 5, "cw(1001,56)", "2142.49");
    row("61 last year's quarter opening in the start month", 2024, 5, "cw(1001,61)", "1200");
    row("62 last year's quarter debits", 2024, 5, "cw(1001,62)", "500");
    row("63 last year's quarter credits", 2024, 5, "cw(1405,63)", "60");

    // Codes from 100: each account and item row filtered, then summed.
    row("101", 2024, 5, "cw(1122,101)", "1600");
    // For 1122, code 6's 500.01 equals 106's 700.01 plus 206's -200, and 306 gives that -200 as
    // 200. The same split shows for 1002 as 3300 and -80.
    row("201", 2024, 5, "cw(1122,201)", "-200");
    row("301", 2024, 5, "cw(1122,301)", "200");
    row("106", 2024, 5, "cw(1122,106)", "700.01");
    row("206", 2024, 5, "cw(1122,206)", "-200");
    row("306", 2024, 5, "cw(1122,306)", "200");
    row("106 leaves", 2024, 5, "cw(1002,106)", "3300");
    row("206 leaves", 2024, 5, "cw(1002,206)", "-80");
    // 107 and 207 split last year's opening the same way: 800 - 200 is code 7's 600.
    row("107", 2024, 5, "cw(1122,107)", "800");
    row("207", 2024, 5, "cw(1122,207)", "-200");
    row("112", 2024, 5, "cw(1122,112)", "2000");
    row("312", 2024, 5, "cw(1122,312)", "200");
    row("113", 2024, 5, "cw(1122,113)", "800");
    row("213", 2024, 5, "cw(1122,213)", "-200");
    row("106 in March", 2024, 3, "cw(1122,106)", "800");
    row("306 in March", 2024, 3, "cw(1122,306)", "200");
    row("306 leaves in March", 2024, 3, "cw(1002,306)", "80");

    // Month arguments.
    row("last month", 2024, 5, "cw(1001,2,-1)", "1000");
    row("a month of this year", 2024, 5, "cw(100201,2,3)", "1100");
    row("a later month", 2024, 5, "cw(1001,2,6)", "0");
    row("month 13", 2024, 5, "cw(1001,2,13)", "0");
    row("back into last year", 2024, 5, "cw(1001,6,-5)", "1400");
    // A month below -11 yields 1700, the figure code 12 gives for last May.
    row("below -11", 2024, 5, "cw(1001,6,-20)", "1700");
    row("to date in March", 2024, 5, "cw(1001,4,-2)", "200");
    row("credits to February", 2024, 5, "cw(1001,5,2)", "150.5");
    row("code 1 ignores the month", 2024, 5, "cw(1001,1,3)", "1400");
    // Code 1 ignores an earlier month but yields 0 for one after May, as code 7 does.
    row("code 1 after the month", 2024, 5, "cw(1001,1,6)", "0");
    row("code 7 after the month", 2024, 5, "cw(1001,7,6)", "0");
    // From January 2024, -1 reaches December 2023, where 100201 has 400 of debits.
    row("January back to December", 2024, 1, "cw(100201,2,-1)", "400");

    // Low and high amounts.
    row("below the low", 2024, 5, "cw(1001,2,0,100)", "0");
    row("at the low", 2024, 5, "cw(1001,2,0,99.99)", "99.99");
    row("within low and high", 2024, 5, "cw(1001,4,0,1000,2000)", "1299.99");
    row("outside low and high", 2024, 5, "cw(1001,4,0,1300,2000)", "0");
    // 299.99 is 1299.99 without April's 1000 debit. A high written as the same text as the low, or
    // as 1.11, gives that figure too, while 1000 against 1000.0 gives the whole sum.
    row("low above high", 2024, 5, "cw(1001,4,0,1000,1)", "299.99");
    row("the same text twice", 2024, 5, "cw(1001,4,0,1000,1000)", "299.99");
    row("the same amount two ways", 2024, 5, "cw(1001,4,0,1000,1000.0)", "1299.99");
    row("only a high", 2024, 5, "cw(1001,4,0,,1300)", "1299.99");
    row("only a high, above it", 2024, 5, "cw(1001,4,0,,1000)", "0");
    // With no low, 100202's -80 stays under a high of 100, but a low of 1.11 drops it.
    row("no low is no bound", 2024, 5, "cw(100202,6,0,,100)", "-80");
    row("1.11 as a low", 2024, 5, "cw(100202,6,0,1.11)", "0");
    row("1.11 as a high", 2024, 5, "cw(1001,4,0,1000,1.11)", "299.99");
    // A bound that is not a number makes the whole formula yield the error text, as an unknown
    // fetch code or a missing one does below.
    row("a bound that is no number", 2024, 5, "cw(1001,4,0,abc)", "函数计算出错！");

    // Codes and lists.
    row("list", 2024, 5, "cw(1001或1002,6)", "5362.49");
    row("list counts a leaf once", 2024, 5, "cw(1002或100201,6)", "3220");
    row("list of leaves", 2024, 5, "cw(660101或660102,4)", "1050.5");
    row("list with blanks", 2024, 5, "cw(1001 或 1002,6)", "5362.49");
    row("list with an empty place", 2024, 5, "cw(1001或,6)", "2142.49");
    row("trailing star", 2024, 5, "cw(1001*,6)", "2142.49");
    row("star in a list", 2024, 5, "cw(1001或*,6)", "2142.49");
    row("empty code", 2024, 5, "cw(,6)", "0");
    // 8888 has rows but no chart line, and its -7 and debits of 7 are still read.
    row("code missing from the chart", 2024, 5, "cw(8888,6)", "-7");
    row("its debits", 2024, 5, "cw(8888,4)", "7");
    row("no such account", 2024, 5, "cw(12345,6)", "0");
    row("code 20", 2024, 5, "cw(1001,20)", "函数计算出错！");
    row("code 108", 2024, 5, "cw(1001,108)", "函数计算出错！");
    row("no code", 2024, 5, "cw(1001)", "函数计算出错！");
    row("code that is no number", 2024, 5, "cw(1001,abc)", "函数计算出错！");
    // Each alias reads the same 2142.49, so the sum is three times it.
    row("aliases", 2024, 5, "计算(1001,6)+财务(1001,6)+LEDGERLY(1001,6)", "6427.47");

    // The other months of the fixture.
    row("13 in March", 2024, 3, "cw(1001,13)", "1449.5");
    row("31 in the first quarter", 2024, 3, "cw(1001,31)", "1400");
    row("32 in the first quarter", 2024, 3, "cw(1001,32)", "200");
    row("33 in the first quarter", 2024, 3, "cw(1001,33)", "157.5");
    // March 2024's quarter a year back lies before April 2023, where the set begins, so code 61 is
    // 0.
    row("61 before the start month", 2024, 3, "cw(1001,61)", "0");
    row("14 in January", 2024, 1, "cw(100201,14)", "400");
    row("15 in January", 2024, 1, "cw(1122,15)", "400");
    row("13 in January", 2024, 1, "cw(1001,13)", "1400");
    row("113 in January", 2024, 1, "cw(1122,113)", "1600");
    row("213 in January", 2024, 1, "cw(1122,213)", "-200");
    // In the start month the opening is the 1200 held in the opening row. Code 4 adds the 300 of
    // debits before April to April's 500, and code 6 is 1200 + 500.
    row("start month: 13", 2023, 4, "cw(1001,13)", "1200");
    row("start month: 6", 2023, 4, "cw(1001,6)", "1700");
    row("start month: 4 with the debits before it", 2023, 4, "cw(1001,4)", "800");
    row("start month: 31", 2023, 4, "cw(1001,31)", "1200");
    row("start month: 113", 2023, 4, "cw(1122,113)", "1000");
    row("start year: 4", 2023, 5, "cw(1001,4)", "800");
    row("start year: 34 has the vouchers only", 2023, 5, "cw(1001,34)", "500");
    row("start year: 13", 2023, 5, "cw(1001,13)", "1700");
    row("start year: 31 in the start month's quarter", 2023, 5, "cw(1001,31)", "1200");
    row("start year: 7 before the start", 2023, 5, "cw(1001,7)", "0");
    row("start year: 61 before the start", 2023, 5, "cw(1001,61)", "0");
    // Before the start month, January's figures and March's balance fall back to the year's
    // opening 1000.
    row("start year: 41", 2023, 5, "cw(1001,41)", "1000");
    row("start year: 46 before the start month", 2023, 5, "cw(1001,46)", "1000");
    row("start year: a month before the start", 2023, 5, "cw(1001,6,-2)", "1000");
    row("start year: 113", 2023, 5, "cw(1122,113)", "1000");
    // July's quarter opens on June's balance 1700, and July's credits are 300. A quarter wholly
    // before April yields 0, though code 6 in February still gives the opening 1000.
    row("start year: 31 in a later quarter", 2023, 7, "cw(1001,31)", "1700");
    row("start year: 33 in a later quarter", 2023, 7, "cw(1001,33)", "300");
    row("start year: 31 in a quarter before the start", 2023, 2, "cw(1001,31)", "0");
    row("start year: 6 before the start month", 2023, 2, "cw(1001,6)", "1000");

    // The opening of the first month the books hold in the period: the start
    // month's in the start year, as codes 1, 7 and 31 elsewhere.
    row("18 in a later year", 2024, 5, "cw(1001,18)", "1400");
    row("start year: 18", 2023, 5, "cw(1001,18)", "1200");
    row("start year: 18 in a later quarter", 2023, 7, "cw(1001,18)", "1200");
    row("19 when last year was the start year", 2024, 5, "cw(1001,19)", "1200");
    row("start year: 19 before the start", 2023, 5, "cw(1001,19)", "0");
    row("36 in a later year", 2024, 5, "cw(1001,36)", "1442.5");
    row("start year: 36 in the start month's quarter", 2023, 5, "cw(1001,36)", "1200");
    row("start year: 36 in a later quarter", 2023, 7, "cw(1001,36)", "1700");
    // February 2023's quarter begins before April, so code 36 gives the start month's 1200 where
    // code 31 gave 0.
    row("start year: 36 in a quarter begun before the start", 2023, 2, "cw(1001,36)", "1200");
  }
  void amounts() { compareFormulaRow(); }

  // An account argument of "*" alone or nothing (as the automatic vouchers
  // pass it; in a formula "(*" is a forbidden pair) yields 0.
  void starAlone() {
    // The context opens the set at May 2024, and the account text goes straight to CwAmount with
    // no formula around it.
    OpenContext ctx(2024, 5);
    QCOMPARE(CwAmount(*ctx, QStringLiteral("*"), QStringLiteral("6"), QStringLiteral("0")), 0.0);
    QCOMPARE(CwAmount(*ctx, QString(), QStringLiteral("6"), QStringLiteral("0")), 0.0);
    // A trailing star still reads 1001 alone, as cw(1001*,6) does in the rows above.
    QCOMPARE(CwAmount(*ctx, QStringLiteral("1001*"), QStringLiteral("6"), QStringLiteral("0")), 2142.49);
  }

  // The openings come from the year's opening rows alone: read after
  // another month's balances they are the same as read on their own.
  void openingsAfterOtherMonths_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    row("start year: 18", 2023, 5, "cw(1001,18)", "1200");
    row("start year: 18 of an account with items", 2023, 7, "cw(1122,18)", "800");  // 1000 - 200
    row("year opening", 2024, 5, "cw(1001,1)", "1400");
    row("18 in a later year", 2024, 5, "cw(1001,18)", "1400");
    row("19 when last year was the start year", 2024, 5, "cw(1001,19)", "1200");
  }
  void openingsAfterOtherMonths() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, formula);
    QFETCH(QString, value);
    OpenContext ctx(year, month);
    // this month's and last month's balances, and last year's
    QVERIFY(!Evaluated(*ctx, QStringLiteral("cw(1001,6)+cw(1001,13)+cw(1001,12)")).startsWith(u'e'));
    // The opening, read in a context that has already read other balances, must equal the expected
    // text. valueIn for the same year and month must give it as well.
    QCOMPARE(Evaluated(*ctx, formula), value);
    QCOMPARE(valueIn(year, month, formula), value);
  }

  void monthFunctions_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    // JF1 takes a month of this year: 0 is May and 4 is April's 1000. A negative month, or one
    // after May, gives 0.
    row("JF1 this month", 2024, 5, "JF1(1001,0)", "99.99");
    row("JF1 April", 2024, 5, "JF1(1001,4)", "1000");
    row("JF1 a later month", 2024, 5, "JF1(1001,6)", "0");
    row("JF1 a negative month", 2024, 5, "JF1(1001,-1)", "0");
    row("JF1 month 13", 2024, 5, "JF1(1001,13)", "0");
    // In March 1001 had only a credit, so the list's debits are 100201's 1100.
    row("JF1 list", 2024, 5, "指定月借方(1001或100201,3)", "1100");
    row("JF2 last month", 2024, 5, "JF2(1001,-1)", "1000");
    // JF2 counts back from May, so -5 is December 2023's 400.
    row("JF2 into last year", 2024, 5, "移动月借方(100201,-5)", "400");
    row("JF2 January back to December", 2024, 1, "JF2(100201,-1)", "400");
    row("DF1", 2024, 5, "DF1(100201,5)", "500");
    // -4 from May is January, whose credit on 100201 is 200.
    row("DF2", 2024, 5, "DF2(100201,-4)", "200");
    row("YE1 this month as code 6", 2024, 5, "YE1(1001,0)", "2142.49");
    row("YE1 February", 2024, 5, "指定月余额(1001,2)", "1449.5");
    // For YE1 a negative month gives the year's opening 1400, while YE2 counts back, so -1 gives
    // April's 2042.5.
    row("YE1 negative gives the year opening", 2024, 5, "YE1(1001,-3)", "1400");
    row("YE1 parent", 2024, 5, "YE1(1002,0)", "3220");
    row("YE2 last month", 2024, 5, "YE2(1001,-1)", "2042.5");
    row("YE2 into last year", 2024, 5, "移动月余额(1001,-5)", "1400");
    // Month 8 from May goes past December, giving the year's end: 2142.49 plus June's 50.
    row("YE2 past December is the year's end", 2024, 5, "YE2(1001,8)", "2192.49");
    // -16 from May 2024 is January 2023, before the books begin.
    row("YE2 before the start", 2024, 5, "YE2(1001,-16)", "0");
    // YE1 takes a single account, so a list yields the error text.
    row("YE1 takes no list", 2024, 5, "YE1(1001或1002,0)", "函数计算出错！");
    row("YE1 before the start month", 2023, 5, "YE1(1001,2)", "0");
    row("YE1 the start month", 2023, 5, "YE1(1001,4)", "1700");
    // In the start year a negative month gives 0 rather than the 1000 opening, and February lies
    // before the start.
    row("YE1 negative in the start year", 2023, 5, "YE1(1001,-3)", "0");
  }
  void monthFunctions() { compareFormulaRow(); }
};

// QTEST_GUILESS_MAIN runs the class without a GUI application.
QTEST_GUILESS_MAIN(TstAccountAmounts)
#include "tst_accountamounts.moc"
