// The formula engine: normalising, the syntax check, the arithmetic passes,
// the call scanner, substitution (negative values, text values, failures),
// the conditional form with its comparisons, the script route and its
// fallback, and the limits that keep a hostile formula bounded. Figures on
// the set of tests/fixtures/accountsets/formulas.sql in May 2024, where
// 1001 stands at 2142.49, 1002 at 3220 (100201 3300, 100202 -80) and
// 660102 at 150.5, with May's debits of 1001 at 99.99.

#include <QRandomGenerator>
#include <QTest>
#include <bit>
#include <cmath>
#include <optional>

#include "foundation/MyStrUtils.h"
#include "platform/script/ScriptSandbox.h"
#include "reports/FormulaLedger.h"
#include "reports/MyCalcExp_Script.h"
#include "reports/MyFuns_Calc.h"
#include "tests/reports/FormulaFixture.h"

namespace {

// One account with a balance near the largest a double holds.
class HugeBalance final : public LedgerSource {
 public:
  // Whatever period is asked, returns one row for account "1" whose seventh value is 1e300.
  // limits() reads that value back as 1E300 through cw(1,6).
  bool accountBalances(int, int, std::vector<AccountBalance>& rows) override {
    rows = {{QStringLiteral("1"), 0, 0, 0, 0, 0, 1e300, 0}};
    return true;
  }
  // Every other dataset is read successfully with no rows, so the one huge balance is the only
  // figure any formula can reach and no call fails for want of data.
  bool accountMonthSums(int, int, std::vector<AccountMonthSum>&) override { return true; }
  bool itemBalances(int, int, std::vector<ItemBalance>&) override { return true; }
  bool itemMonthSums(int, int, std::vector<ItemMonthSum>&) override { return true; }
  bool chart(std::vector<ChartAccount>&) override { return true; }
  bool moneyAccounts(QStringList&) override { return true; }
  bool voucherAccountSums(int, int, bool, std::vector<VoucherAccountSum>&) override { return true; }
  bool auxItems(std::vector<AuxItem>&) override { return true; }
  bool itemUses(int, int, std::vector<ItemUse>&) override { return true; }
};

// What the script route gives an expression: its number rounded as the
// route rounds it, or nothing when the script fails or gives no finite
// number; asked of the sandbox itself.
std::optional<double> ScriptValue(const QString& expression) {
  // The character set handed to the sandbox: digits, the point, the four operators, brackets and
  // the comparison signs, nothing else.
  script::SandboxLimits limits;
  limits.allowedCharacters = QStringLiteral("0123456789.+-*/()<>=!");
  const script::SandboxResult r = script::evaluateSandboxed(expression, limits);
  // Gives nothing when the sandbox fails, returns a non-number, or returns an infinity or NaN; so
  // "1/0" and "0/0" give nothing here. The number comes back unrounded, and the 8-decimal rounding
  // of the route is applied where ScriptEvalNumber is compared.
  if (!r.ok || r.kind != script::ResultKind::Number || !std::isfinite(r.number)) return std::nullopt;
  return r.number;
}

// Arithmetic as the substituted formulas make it: numbers as the calls'
// values are written (negatives in brackets), signs, brackets.
QString RandomArithmetic(QRandomGenerator& g, int depth) {
  // The literals cover awkward forms on purpose: bracketed negatives as substituted values are
  // written, "1e0" with an exponent, "7." and ".5" point forms, and long or near-tie decimals such
  // as "1.005".
  auto number = [&g] {
    static const char* const kNumbers[] = {"0",
                                           "1",
                                           "2",
                                           "3",
                                           "10",
                                           "0.1",
                                           "0.2",
                                           "0.3",
                                           "2142.49",
                                           "99.99",
                                           "1299.99",
                                           "(80)",
                                           "(0.01)",
                                           "1e0",
                                           "123456789.12",
                                           "(557.5)",
                                           "1.005",
                                           "0.1234567",
                                           "999999999999.99",
                                           "7.",
                                           ".5",
                                           "(3300)"};
    return QString::fromLatin1(kNumbers[g.bounded(int(std::size(kNumbers)))]);
  };
  // Recursion ends at depth zero, or by chance one time in three, so RandomArithmetic(g, 3) nests
  // at most three levels of sub-expressions.
  if (depth <= 0 || g.bounded(3) == 0) return number();
  static const char kOps[] = "+-*/";
  QString s;
  // Joins two to four terms with random operators. One term in six gets its own sign, so an
  // operator followed by a sign can produce "--" or "++"; plainArithmeticGenerated therefore
  // allows a refusal only when such a pair or "e0" appears.
  const int terms = 2 + g.bounded(3);
  for (int i = 0; i < terms; ++i) {
    if (i) s += QLatin1Char(kOps[g.bounded(4)]);
    if (g.bounded(6) == 0) s += QLatin1Char(g.bounded(2) ? '-' : '+');
    const QString t = RandomArithmetic(g, depth - 1);
    // One sub-term in three is wrapped in brackets, e.g. "(2142.49-(80))", giving the nested
    // shapes the plain evaluator must read exactly as the script does.
    s += g.bounded(3) == 0 ? QLatin1Char('(') + t + QLatin1Char(')') : t;
  }
  return s;
}

// A formula as its pieces, each in its half-width and full-width form.
struct Piece {
  // half is the ASCII writing of the piece and wide its full-width twin; isOperator and isNumber
  // mark the only pieces fullWidthTwinsAndForeignOperators may replace or extend.
  QString half;
  QString wide;
  bool isOperator = false;
  bool isNumber = false;
};

// Maps each ASCII digit to its full-width form by offset from U+FF10, e.g. '7' becomes U+FF17; the
// point and every other character stay as they are, so "2.5" keeps a half-width point.
QString FullWidthDigits(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QChar(char16_t(0xFF10 + (c.unicode() - u'0')));
  return s;
}

// Calls, numbers, the four operations and brackets, as a user writes them.
void RandomFormula(QRandomGenerator& g, int depth, std::vector<Piece>& out) {
  // Each call with a full-width twin that also varies letter case, e.g. "Ｃｗ" for "cw"; the item
  // call keeps its name and writes 2024-1 with full-width digits and a full-width minus.
  static const struct {
    const char* half;
    const char* wide;
  } kCalls[] = {{"cw(1001,6)", "ｃｗ（１００１，６）"},
                {"CW(100202,6)", "ＣＷ（１００２０２，６）"},
                {"cw(1002,6)", "Ｃｗ（１００２，６）"},
                {"JF1(1001,5)", "ＪＦ１（１００１，５）"},
                {"辅助金额(1405,2024-1,6)", "辅助金额（１４０５，２０２４－１，６）"}};
  static const char* const kNumbers[] = {"1", "2.5", "10", "0.1", "99.99", "3"};
  static const char kOps[] = "+-*/";
  // Index-aligned with kOps: full-width plus, full-width minus, the multiplication sign, and a
  // plain slash, because the full-width slash is refused as an operator (see the "full-width
  // slash" row of evaluates).
  static const char16_t kWideOps[] = {0xFF0B, 0xFF0D, 0x00D7, u'/'};
  // At least two terms at every level, so each generated formula holds at least one operator
  // piece; the foreign-operator step relies on operators never being empty.
  const int terms = 2 + g.bounded(3);
  for (int i = 0; i < terms; ++i) {
    if (i) {
      const int op = g.bounded(4);
      out.push_back({QString(QLatin1Char(kOps[op])), QString(QChar(kWideOps[op])), true, false});
    }
    // While depth remains, one term in four is a bracketed sub-formula; bracket pieces are neither
    // operator nor number, so they are never mutated.
    if (depth > 0 && g.bounded(4) == 0) {
      out.push_back({QStringLiteral("("), QStringLiteral("（")});
      RandomFormula(g, depth - 1, out);
      out.push_back({QStringLiteral(")"), QStringLiteral("）")});
    } else if (g.bounded(2) == 0) {
      const auto& c = kCalls[g.bounded(int(std::size(kCalls)))];
      out.push_back({QString::fromUtf8(c.half), QString::fromUtf8(c.wide)});
    } else {
      const QString n = QString::fromLatin1(kNumbers[g.bounded(int(std::size(kNumbers)))]);
      out.push_back({n, FullWidthDigits(n), false, true});
    }
  }
}

// The expected message for a forbidden operator pair: a prefix, a carriage return, then every
// refused pair separated by blanks. checksSyntax expects it bare; evaluates expects it behind
// "error: ".
const QString kPairs =
    QStringLiteral("非法字串：\r(*  (/  *)  /)  +)  -)  +*  +/  -*  -/  *+  *-  */  /+  /-  /*");

}  // namespace

class TstFormulaEngine : public FormulaSetTest {
  Q_OBJECT
 private Q_SLOTS:
  // Builds the fixture set once for every test of this class; cleanupTestCase drops it after the
  // last one.
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  // Blanks, including the ideographic space U+3000, and control characters are removed; full-width
  // forms, square and curly brackets become ASCII round ones; sign runs collapse ("5--3" to "5+3",
  // "1+-2" to "1-2"); doubled "**" and "//" become single operators.
  void normalizes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("blanks") << " cw( 1001 ,\u30006 ) "
                            << "cw(1001,6)";
    QTest::newRow("full-width") << "（１＋２）×３－４"
                                << "(1+2)*3-4";
    QTest::newRow("square and curly brackets") << "[1]+{2}"
                                               << "(1)+(2)";
    QTest::newRow("comma and quotes") << "km(“1001”，‘1’)"
                                      << "km(\"1001\",'1')";
    QTest::newRow("comparisons") << "cwif(a＞＝b＜＞c＝d,1,2)"
                                 << "cwif(a>=b<>c=d,1,2)";
    QTest::newRow("two minus signs make a plus") << "5--3"
                                                 << "5+3";
    QTest::newRow("signs") << "1+-2-+3++4"
                           << "1-2-3+4";
    QTest::newRow("doubled operators") << "2**3//4"
                                       << "2*3/4";
    QTest::newRow("line breaks and controls") << "cw(1001,\n6)\t+1\r"
                                              << "cw(1001,6)+1";
    QTest::newRow("noncharacters") << QStringLiteral("1\uFDD0+2") << "1+2";
    QTest::newRow("full-width letters of names") << "ｃｗ（１００１，６）＋ＣＷ（１００２，６）"
                                                 << "cw(1001,6)+CW(1002,6)";
    // An item may be named in full-width letters: arguments keep them.
    QTest::newRow("full-width letters of an argument") << "辅助金额（１１２２，ＡＢ公司，６）"
                                                       << "辅助金额(1122,ＡＢ公司,6)";
  }
  void normalizes() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(NormalizeFormula(text), normalized);
  }

  // An empty error marks a formula the check accepts; otherwise the column holds the exact
  // message, e.g. "(1+2)3" is refused with the offending ")3" after the prefix.
  void checksSyntax_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unbalanced") << "cw(1001,6"
                                << "括号不匹配";
    QTest::newRow("operator pair") << "3*-2" << kPairs;
    QTest::newRow("after a bracket") << "(1+2)3"
                                     << "非法字串：\r)3";
    QTest::newRow("comma after a call") << "cw(1001,6),1"
                                        << "";
    QTest::newRow("comparison after a call") << "cw(1001,6)>=cw(1002,6)"
                                             << "";
    QTest::newRow("equal sign after a call") << "cw(1001,6)=0"
                                             << "";
  }
  void checksSyntax() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString got;
    // The check returns true exactly when it reports no message, so accepted rows also verify that
    // got stays empty.
    QCOMPARE(CheckFormulaSyntax(text, got), error.isEmpty());
    QCOMPARE(got, error);
  }

  // The arithmetic passes work out numbers and leave calls, and their
  // arguments, as they are.
  void arithmetic_data() {
    // The expected result is the text left after the arithmetic passes: numbers are folded, calls
    // and their arguments stay, e.g. "cw(1001,6)+1+2" becomes "cw(1001,6)+3".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("brackets") << "(1+2)*3"
                              << "9";
    QTest::newRow("division") << "10/4"
                              << "2.5";
    QTest::newRow("mixed") << "2*(3+4)-5"
                           << "9";
    QTest::newRow("negative") << "3*(0-2)"
                              << "-6";
    QTest::newRow("a negative value subtracted") << "2142.49-(-80)"
                                                 << "2222.49";
    QTest::newRow("a negative value multiplied") << "(-80)*2"
                                                 << "-160";
    QTest::newRow("numbers beside a call") << "cw(1001,6)+1+2"
                                           << "cw(1001,6)+3";
    QTest::newRow("a bracket before a call") << "(1+2)*cw(1001,6)"
                                             << "3*cw(1001,6)";
    QTest::newRow("arguments untouched") << "辅助金额(1405,5*2,6)+辅助金额(1405,2024-1,6)"
                                         << "辅助金额(1405,5*2,6)+辅助金额(1405,2024-1,6)";
    // A call alone in brackets is left unfolded, "(cw(1001,6))*2" unchanged, since the passes
    // cannot know its value yet.
    QTest::newRow("a call in brackets") << "(cw(1001,6))*2"
                                        << "(cw(1001,6))*2";
    QTest::newRow("division by zero") << "1/0"
                                      << "error";
  }
  void arithmetic() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    QString got;
    // A failing pass, such as "1/0", returns false; the row expects the word "error" in its place.
    if (!EvalFormulaArithmetic(text, got)) got = QStringLiteral("error");
    QCOMPARE(got, result);
  }

  void scansCalls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("skipComparisons");
    QTest::addColumn<QStringList>("calls");
    // With skipComparisons true a trailing ">=0" is not reported; with it false the comparison run
    // counts as a call. A name without brackets ("abc") is still a call, and "km((1001),1)" is cut
    // at the first closing bracket into two pieces.
    QTest::newRow("two calls") << "cw(1001,6)+km(1002)" << true << QStringList{"cw(1001,6)", "km(1002)"};
    QTest::newRow("comparison") << "cw(1,6)>=0" << true << QStringList{"cw(1,6)"};
    QTest::newRow("comparison as a call") << "cw(1,6)>=0" << false << QStringList{"cw(1,6)", ">=0"};
    QTest::newRow("no bracket") << "3+abc" << true << QStringList{"abc"};
    QTest::newRow("cut at the first bracket") << "km((1001),1)" << true << QStringList{"km((1001)", ",1)"};
    QTest::newRow("numbers only") << "(1.5+2)*3" << true << QStringList{};
  }
  void scansCalls() {
    QFETCH(QString, text);
    QFETCH(bool, skipComparisons);
    QFETCH(QStringList, calls);
    QStringList got;
    // Each FormulaCall holds an offset and length into text; mid turns them back into the called
    // text for comparison.
    for (const FormulaCall& c : ScanFormulaCalls(text, skipComparisons)) got << text.mid(c.start, c.length);
    QCOMPARE(got, calls);
  }

  // Whole formulas in May 2024, through the script route where the formula
  // names an account function, and without it.
  void evaluates_data() {
    // Call failures give "函数计算出错！" with no prefix, while arithmetic and syntax failures start with
    // "error: ". Worked figures: 2142.49-(-80) = 2222.49, 2142.49/(-80) = -26.781125,
    // (2142.49+3220)*2 = 10724.98.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "  \u3000 "
                            << "";
    QTest::newRow("brackets") << "(1+2)*3"
                              << "9";
    QTest::newRow("division") << "10/4"
                              << "2.5";
    QTest::newRow("mixed") << "2*(3+4)-5"
                           << "9";
    QTest::newRow("forbidden pair") << "3*-2" << QString(QStringLiteral("error: ") + kPairs);
    QTest::newRow("bracketed negative") << "3*(0-2)"
                                        << "-6";
    QTest::newRow("division by zero") << "10/0"
                                      << "error: 四则运算出现错误";
    QTest::newRow("call plus a number") << "cw(1001,6)+5"
                                        << "2147.49";
    QTest::newRow("minus a negative balance") << "cw(1001,6)-cw(100202,6)"
                                              << "2222.49";
    QTest::newRow("negated negative balance") << "-cw(100202,6)"
                                              << "80";
    QTest::newRow("negative balance times") << "cw(100202,6)*2"
                                            << "-160";
    QTest::newRow("two negatives") << "cw(100202,6)*cw(100202,6)"
                                   << "6400";
    QTest::newRow("divided by a negative") << "cw(1001,6)/cw(100202,6)"
                                           << "-26.781125";
    QTest::newRow("divided by nothing") << "cw(1001,6)/cw(3,6)"
                                        << "error: 四则运算出现错误";
    // 250.49 is 99.99 plus 660102's 150.5, which must come out to the cent without a binary
    // residue.
    QTest::newRow("cents add up") << "cw(1001,2)+cw(660102,6)"
                                  << "250.49";
    QTest::newRow("a sum in brackets") << "(cw(1001,6)+cw(1002,6))*2"
                                       << "10724.98";
    QTest::newRow("the same call twice") << "cw(1001,6)+CW(1001,6)"
                                         << "4284.98";
    QTest::newRow("unknown name") << "abc(1)"
                                  << "";
    // An unknown call adds nothing: "abc(1)" alone gives an empty value and "abc(1)+1" gives 1.
    QTest::newRow("unknown name and a number") << "abc(1)+1"
                                               << "1";
    QTest::newRow("IN") << "IN(1001)"
                        << "";
    QTest::newRow("month lower case") << "month(1)"
                                      << "5";
    QTest::newRow("month upper case") << "MONTH(1)"
                                      << "5";
    QTest::newRow("month in Chinese") << "月(1)"
                                      << "5";
    // "年(1)" yields the bare year 2024, so arithmetic applies: 2024-1 = 2023; "年()" yields the
    // text "2024年" instead.
    QTest::newRow("year without its word takes arithmetic") << "年(1)-1"
                                                            << "2023";
    QTest::newRow("a call failing") << "cw(1001,99)+1"
                                    << "函数计算出错！";
    QTest::newRow("a later call failing") << "cw(1001,6)+cw(1001,99)"
                                          << "函数计算出错！";
    QTest::newRow("argument with a bracket") << "cw((1001),6)"
                                             << "函数计算出错！";
    // Text values never go through arithmetic.
    QTest::newRow("account named 2024-1") << "km(660103)"
                                          << "2024-1";
    // A text value such as "2024-1" is substituted but not computed, so "+1" stays beside it as
    // text.
    QTest::newRow("text beside arithmetic") << "km(660103)+1"
                                            << "2024-1+1";
    QTest::newRow("item named 2024-1") << "辅助金额(1405,2024-1,6)"
                                       << "30";
    QTest::newRow("year with its word") << "年()"
                                        << "2024年";
    QTest::newRow("date formula") << "本季尾日(2)"
                                  << "=TEXT(DATE(2024,6,30),\"yyyy-m-d\")";
    // Codes from a formula are checked; they never reach a statement.
    QTest::newRow("quote in a code") << "cw(1'or'1'='1,6)"
                                     << "函数计算出错！";
    QTest::newRow("percent in a code") << "ye1(1001%,0)"
                                       << "函数计算出错！";
    QTest::newRow("semicolon in a code") << "cw(10;01,6)"
                                         << "函数计算出错！";
    // Letters in a code are not refused like quotes, percent or semicolons; the call runs and
    // finds nothing, giving 0.
    QTest::newRow("letters in a code") << "ye1(1001z,0)"
                                       << "0";
    // Full-width forms read as their half-width ones.
    QTest::newRow("full-width call") << "ｃｗ（１００１，６）＋５"
                                     << "2147.49";
    // 2142.49-3220 = -1077.51, the same as the half-width formula would give.
    QTest::newRow("full-width capitals") << "ＣＷ（１００１，６）－ｃｗ（１００２，６）"
                                         << "-1077.51";
    QTest::newRow("full-width comma and plus") << "cw(1001，6)＋cw(1002，6)"
                                               << "5362.49";
    // What the language has no operator for is refused, never read as
    // another number.
    QTest::newRow("division sign") << "10÷4"
                                   << "error: 四则运算出现错误";
    QTest::newRow("full-width slash") << "10／4"
                                      << "error: 四则运算出现错误";
    QTest::newRow("division sign after a call") << "cw(1001,6)÷2"
                                                << "error: 非法字串：\r)÷";
    QTest::newRow("division sign first") << "÷2+cw(1001,6)"
                                         << "error: 四则运算出现错误";
    QTest::newRow("exponent") << "1e3"
                              << "error: 四则运算出现错误";
    QTest::newRow("exponent with a sign") << "cw(1001,6)*1.5E-2"
                                          << "error: 四则运算出现错误";
    QTest::newRow("caret") << "2^3"
                           << "error: 四则运算出现错误";
    QTest::newRow("caret in a name") << "cw(1001,6)+a^2"
                                     << "error: 四则运算出现错误";
    QTest::newRow("script's power") << "2**3"
                                    << "error: 四则运算出现错误";
    QTest::newRow("script's power, blanks between") << "cw(1001,6)* *2"
                                                    << "error: 四则运算出现错误";
    QTest::newRow("two multiplication signs") << "2××3"
                                              << "error: 四则运算出现错误";
    QTest::newRow("percent") << "cw(1001,6)*5%"
                             << "error: 四则运算出现错误";
    QTest::newRow("a thousands separator") << "1,000+cw(1001,6)"
                                           << "error: 四则运算出现错误";
    QTest::newRow("a number run into a call") << "2cw(1001,6)"
                                              << "error: 四则运算出现错误";
    QTest::newRow("overflow") << "1e308*10"
                              << "error: 四则运算出现错误";
    // A 309-digit number times ten exceeds the largest double, so the overflow is refused like
    // "1e308*10" rather than giving an infinity.
    QTest::newRow("overflow in digits") << "1" + QString(308, QLatin1Char('0')) + "*10"
                                        << "error: 四则运算出现错误";
    QTest::newRow("overflow beside a call")
        << "cw(1001,6)*1" + QString(306, QLatin1Char('0')) << "error: 四则运算出现错误";
    QTest::newRow("a number beyond doubles")
        << "1" + QString(400, QLatin1Char('0')) << "error: 四则运算出现错误";
    // Inside a call's arguments such characters are the argument's.
    QTest::newRow("division sign in an item name") << "辅助金额(1405,甲÷乙,6)+1"
                                                   << "1";
  }
  // Every row is evaluated twice, once with the script route on and once with it off; both routes
  // must give the same text.
  void evaluates() {
    QFETCH(QString, formula);
    QFETCH(QString, value);
    OpenContext ctx(2024, 5);
    QCOMPARE(Evaluated(*ctx, formula), value);
    ctx->scriptRoute = false;
    QCOMPARE(Evaluated(*ctx, formula), value);
  }

  // The conditional form: every documented comparison, both branches,
  // negative values, and amounts that compare to the cent.
  void conditional_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value");
    // 1002 stands at 3220, so the condition holds and the true branch gives 3220*0.1 = 322; for
    // 100202 at -80 the false branch gives 2142.49.
    QTest::newRow("true branch") << "cwif(cw(1002,6)>=0,cw(1002,6)*0.1,cw(1001,6))"
                                 << "322";
    QTest::newRow("false branch") << "cwif(cw(100202,6)>=0,cw(100202,6)*0.1,cw(1001,6))"
                                  << "2142.49";
    QTest::newRow(">") << "cwif(cw(1001,6)>2142.49,1,2)"
                       << "2";
    QTest::newRow(">=") << "cwif(cw(1001,6)>=2142.49,1,2)"
                        << "1";
    QTest::newRow("<") << "cwif(cw(1001,6)<2142.49,1,2)"
                       << "2";
    QTest::newRow("<=") << "cwif(cw(1001,6)<=2142.49,1,2)"
                        << "1";
    QTest::newRow("<>") << "cwif(cw(1001,6)<>2142.49,1,2)"
                        << "2";
    QTest::newRow("=") << "cwif(cw(1001,6)=2142.49,1,2)"
                       << "1";
    QTest::newRow("==") << "cwif(cw(1001,6)==2142.49,1,2)"
                        << "1";
    QTest::newRow("full-width") << "CWIF（cw(1001,6)＜＞0，1，2）"
                                << "1";
    QTest::newRow("sums compare to the cent") << "cwif(cw(1001,2)+cw(660102,6)=250.49,1,2)"
                                              << "1";
    QTest::newRow("negative on the left") << "cwif(cw(100202,6)<0,0-cw(100202,6),0)"
                                          << "80";
    QTest::newRow("brackets in the condition") << "cwif((cw(1001,6)+cw(1002,6))>5000,1,2)"
                                               << "1";
    QTest::newRow("a text branch") << "cwif(cw(1001,6)>0,km(660103),km(1001))"
                                   << "2024-1";
    // A conditional needs exactly three arguments; one or three commas give an empty value rather
    // than an error.
    QTest::newRow("one comma") << "cwif(cw(1001,6)>0,1)"
                               << "";
    QTest::newRow("three commas") << "cwif(cw(1001,6)>0,1,2,3)"
                                  << "";
    QTest::newRow("division by zero") << "cwif(1/cw(3,6)>1,1,2)"
                                      << "error: 函数计算出现错误";
    QTest::newRow("text in the condition") << "cwif(km(660103)=2023,1,2)"
                                           << "error: 函数计算出现错误";
    // "=<" is not a comparison the form accepts, so the whole conditional fails.
    QTest::newRow("no comparison") << "cwif(cw(1001,6)=<1,1,2)"
                                   << "error: 函数计算出现错误";
    // The conditional form is accepted only as the whole formula; nested inside arithmetic it
    // fails.
    QTest::newRow("not the whole formula") << "1+cwif(cw(1001,6)>0,1,2)"
                                           << "error: 函数计算出现错误";
  }
  void conditional() {
    QFETCH(QString, formula);
    QFETCH(QString, value);
    OpenContext ctx(2024, 5);
    QCOMPARE(Evaluated(*ctx, formula), value);
  }

  // A formula naming an account function is finished by the script (in
  // doubles, rounded to 8 decimals); one without, and every formula when the
  // script route is off, by the own evaluator (15 significant digits at each
  // step). Without the script every conditional formula fails.
  void theRouteTaken() {
    // With a call present the script computes in doubles, where 1/3*3 is exactly 1; the own
    // evaluator rounds 1/3 to 0.333333333333333 and then times 3 gives 0.999999999999999.
    OpenContext ctx(2024, 5);
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cw(1001,6)*0+1/3*3")), QStringLiteral("1"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("1/3*3")), QStringLiteral("0.999999999999999"));
    ctx->scriptRoute = false;
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cw(1001,6)*0+1/3*3")), QStringLiteral("0.999999999999999"));
    // With the script route off, every conditional formula fails, even one whose condition is
    // plainly true.
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cwif(cw(1002,6)>=0,1,2)")),
             QStringLiteral("error: 函数计算出现错误"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cw(1001,6)+5")), QStringLiteral("2147.49"));
  }

  // Plain arithmetic left after substitution is worked out without starting
  // a script engine; each value must be the script's own to the bit, and
  // every shape the script reads another way must be left to it.
  void plainArithmeticAsTheScript_data() {
    QTest::addColumn<QString>("expression");
    // known is true when PlainArithmeticNumber answers without the script; every other shape must
    // be left to it.
    QTest::addColumn<bool>("known");  // worked out without the script
    QTest::newRow("sum of balances") << "2142.49+3220-(80)" << true;
    QTest::newRow("precedence") << "1+2*3-4/8" << true;
    QTest::newRow("thirds") << "1/3*3" << true;
    QTest::newRow("tenths") << "0.1+0.2" << true;
    QTest::newRow("exponent") << "1e0" << false;
    QTest::newRow("nested brackets") << "((1.5+(2))*(3-(0.25)))/(7)" << true;
    QTest::newRow("signs before numbers and brackets") << "-(80)*+2-+(3)" << true;
    QTest::newRow("sign after an operator") << "3*-2+4/-8-+1" << true;
    QTest::newRow("negated bracket") << "-(2142.49-(80))" << true;
    QTest::newRow("negative zero") << "-0*5" << true;
    QTest::newRow("point forms") << "7.+.5" << true;
    QTest::newRow("cents to rounding") << "1.005*1000-1005" << true;
    // Known although beyond 15 digits: the bitwise match below holds only if this path computes in
    // full doubles, not with the own evaluator's rounding.
    QTest::newRow("beyond 15 digits") << "123456789012345678+0.123456789" << true;
    // The plain path answers with an infinity or NaN, and the sandbox answers nothing, which the
    // finiteness check below requires.
    QTest::newRow("division by zero") << "1/0" << true;
    QTest::newRow("zero by zero") << "0/0" << true;
    QTest::newRow("overflow") << "1" + QString(300, QLatin1Char('0')) + "*1" + QString(300, QLatin1Char('0'))
                              << true;
    // 1 followed by 400 zeros is beyond doubles and is left to the script, unlike the overflowing
    // product of two 301-digit numbers.
    QTest::newRow("literal beyond doubles") << "1" + QString(400, QLatin1Char('0')) << false;
    QTest::newRow("long literal") << "0.1000000000000000055511151231257827" << true;
    // Shapes the script reads another way, or refuses.
    QTest::newRow("decrement") << "5--3" << false;
    QTest::newRow("increment") << "5++3" << false;
    QTest::newRow("power") << "2**3" << false;
    QTest::newRow("line comment") << "2//3" << false;
    QTest::newRow("block comment") << "2/*3*/" << false;
    // A leading zero, two points and the other shapes below parse differently in the script, or
    // not at all, so the plain path must refuse them.
    QTest::newRow("leading zero") << "010+1" << false;
    QTest::newRow("leading zeros before a point") << "00.5" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("number called") << "2(3)" << false;
    QTest::newRow("brackets called") << "(2)(3)" << false;
    QTest::newRow("empty brackets") << "()" << false;
    QTest::newRow("unclosed") << "(1+2" << false;
    QTest::newRow("closed too often") << "1+2)" << false;
    QTest::newRow("operator at the end") << "1+" << false;
    QTest::newRow("comparison") << "1<2" << false;
    QTest::newRow("blank") << "1 + 2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("deep brackets") << QString(100, QLatin1Char('(')) + "1" + QString(100, QLatin1Char(')'))
                                   << false;
  }
  void plainArithmeticAsTheScript() {
    QFETCH(QString, expression);
    QFETCH(bool, known);
    const std::optional<double> mine = PlainArithmeticNumber(expression);
    // The plain path must answer exactly for the rows marked known, no more and no fewer.
    QCOMPARE(mine.has_value(), known);
    const std::optional<double> script = ScriptValue(expression);
    if (mine) {
      QCOMPARE(std::isfinite(*mine), script.has_value());
      // Zero is mapped to +0 on both sides before comparing bits, so "-0*5" matches whichever zero
      // the script returns; any other value must agree to the last bit.
      if (script)
        QCOMPARE(std::bit_cast<quint64>(*mine == 0 ? 0.0 : *mine),
                 std::bit_cast<quint64>(*script == 0 ? 0.0 : *script));
    }
    // The route's answer is the script's either way.
    double value = 0;
    // ScriptEvalNumber succeeds exactly when the sandbox gives a finite number, and its value is
    // that number rounded to 8 decimals.
    QCOMPARE(ScriptEvalNumber(expression, value), script.has_value());
    if (script) QCOMPARE(value, RoundToDecimals(*script, 8));
  }

  // Generated arithmetic of the substituted shape, against the script.
  void plainArithmeticGenerated() {
    // A fixed seed makes the thousand generated expressions the same on every run, and each
    // failure prints the expression that caused it.
    QRandomGenerator g(20241213);
    for (int i = 0; i < 1000; ++i) {
      const QString e = RandomArithmetic(g, 3);
      const std::optional<double> mine = PlainArithmeticNumber(e);
      const std::optional<double> script = ScriptValue(e);
      // A refusal is allowed only for shapes left to the script: an "e0" exponent or a doubled
      // sign; any other refusal fails the test.
      if (!mine) {
        QVERIFY2(e.contains(QLatin1String("e0")) || e.contains(QLatin1String("--")) ||
                     e.contains(QLatin1String("++")),
                 qPrintable(e));
        continue;
      }
      QVERIFY2(std::isfinite(*mine) == script.has_value(), qPrintable(e));
      // Seventeen significant digits print enough to tell any two different doubles apart in the
      // failure message.
      if (script)
        QVERIFY2(std::bit_cast<quint64>(*mine == 0 ? 0.0 : *mine) ==
                     std::bit_cast<quint64>(*script == 0 ? 0.0 : *script),
                 qPrintable(QStringLiteral("%1: %2 against the script's %3")
                                .arg(e)
                                .arg(*mine, 0, 'g', 17)
                                .arg(*script, 0, 'g', 17)));
    }
  }

  // Generated formulas: written in full-width forms each gives what its
  // half-width twin gives; with one operator the language lacks put in, or
  // an exponent after a number, each is refused.
  void fullWidthTwinsAndForeignOperators() {
    QRandomGenerator g(20261214);
    OpenContext ctx(2024, 5);
    // Operators the formula language lacks: the division sign, the full-width slash, the caret,
    // its full-width form, and the script's power.
    static const char* const kForeign[] = {"÷", "／", "^", "**", "＾"};
    int values = 0;
    for (int i = 0; i < 300; ++i) {
      std::vector<Piece> pieces;
      RandomFormula(g, 2, pieces);
      QString half, wide;
      for (const Piece& p : pieces) {
        half += p.half;
        wide += p.wide;
      }
      const QString value = Evaluated(*ctx, half);
      // Each generated formula must give something, a value or an "error: " message; values counts
      // those that gave a value.
      QVERIFY2(!value.isEmpty(), qPrintable(half));
      if (!value.startsWith(QLatin1String("error: "))) ++values;
      // The full-width writing must give exactly the text its half-width twin gives, errors
      // included.
      QVERIFY2(Evaluated(*ctx, wide) == value, qPrintable(wide));

      std::vector<size_t> operators, numbers;
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].isOperator) operators.push_back(k);
        if (pieces[k].isNumber) numbers.push_back(k);
      }
      std::vector<Piece> foreign = pieces;
      // Either one operator is replaced by a foreign one, or "e2" is appended to a number, e.g.
      // "2.5" becomes "2.5e2". Only the half-width forms are changed, and the result must be
      // refused.
      if (numbers.empty() || g.bounded(2) == 0)
        foreign[operators[g.bounded(int(operators.size()))]].half =
            QString::fromUtf8(kForeign[g.bounded(int(std::size(kForeign)))]);
      else
        foreign[numbers[g.bounded(int(numbers.size()))]].half += QStringLiteral("e2");
      QString refused;
      for (const Piece& p : foreign) refused += p.half;
      QVERIFY2(Evaluated(*ctx, refused).startsWith(QLatin1String("error: ")), qPrintable(refused));
    }
    // Guards against a generator that gives errors for most formulas, which would make the twin
    // comparison weak; 300 formulas are generated.
    QVERIFY(values > 150);  // most generated formulas have a value to compare
  }

  // A unit name that looks like arithmetic stays a name.
  void unitNameStaysText() {
    FormulaContext ctx;
    FormulaSettings s = FixtureSettings(2024, 5);
    // "12-3" would read as 9 if computed; the unit functions must return it unchanged, the second
    // one behind its label.
    s.unitName = QStringLiteral("12-3");
    ctx.SetContext(s);
    QCOMPARE(Evaluated(ctx, QStringLiteral("单位()")), QStringLiteral("12-3"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("单位2()")), QStringLiteral("编制单位：12-3"));
  }

  // The bounds: too long, too many calls, too many arguments.
  void limits() {
    // One character beyond kMaxFormulaLength is refused with the length message, whatever the
    // characters are.
    OpenContext ctx(2024, 5);
    QCOMPARE(Evaluated(*ctx, QString(kMaxFormulaLength + 1, QLatin1Char('1'))),
             QStringLiteral("error: 公式太长"));
    QStringList calls;
    // kMaxFormulaCalls+1 calls fail as a whole; at exactly the limit each 年(1) gives 2024, and
    // 1012000 is 2024 times 500 calls.
    for (int i = 0; i <= kMaxFormulaCalls; ++i) calls << QStringLiteral("年(1)");
    QCOMPARE(Evaluated(*ctx, calls.join(QLatin1Char('+'))), QStringLiteral("error: 函数计算出现错误"));
    calls.removeLast();
    QCOMPARE(Evaluated(*ctx, calls.join(QLatin1Char('+'))), QStringLiteral("1012000"));
    // One argument over kMaxCallArguments fails as a call failure, without the "error: " prefix;
    // at the limit 年 ignores the extra arguments and gives 2024.
    QStringList arguments(kMaxCallArguments + 1, QStringLiteral("1"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("年(") + arguments.join(QLatin1Char(',')) + QLatin1Char(')')),
             QStringLiteral("函数计算出错！"));
    arguments.removeLast();
    QCOMPARE(Evaluated(*ctx, QStringLiteral("年(") + arguments.join(QLatin1Char(',')) + QLatin1Char(')')),
             QStringLiteral("2024"));

    // Values that would make the text too long for the arithmetic passes.
    FormulaContext huge(std::make_unique<HugeBalance>());
    huge.SetContext(FixtureSettings(2024, 5));
    huge.OpenCwCache();
    // The huge balance is written in exponent form, 1E300.
    QCOMPARE(Evaluated(huge, QStringLiteral("cw(1,6)")), QStringLiteral("1E300"));
    // Seventy huge values joined by minus signs fail with the generic message, both as plain
    // arithmetic and as a conditional's condition.
    const QString many = QStringList(70, QStringLiteral("cw(1,6)")).join(QLatin1Char('-'));
    QCOMPARE(Evaluated(huge, many), QStringLiteral("error: 函数计算出现错误"));
    QCOMPARE(Evaluated(huge, QStringLiteral("cwif(") + many + QStringLiteral(">0,1,2)")),
             QStringLiteral("error: 函数计算出现错误"));
  }
};

// Builds a main that runs the tests without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstFormulaEngine)
#include "tst_formulaengine.moc"
