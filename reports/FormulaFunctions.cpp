// The names of the formula language and the dispatcher that calls them.

#include <QHash>
#include <cmath>
#include <optional>

#include "platform/db/JetError.h"
#include "reports/MyFuns_AnyFlow.h"
#include "reports/MyFuns_Calc.h"
#include "reports/MyFuns_CashFlow.h"
#include "reports/MyFuns_Cw.h"
#include "reports/MyFuns_CwText.h"
#include "reports/MyFuns_Fz.h"
#include "reports/MyFuns_Kj.h"

namespace {

// The arguments of a call; position 1 is the first, a missing one is empty.
class Arguments {
 public:
  // Holds the argument texts as CallFormulaFunction split them at commas, with quotes already
  // removed; the list is empty when the call had no parentheses.
  explicit Arguments(QStringList values) : m_values(std::move(values)) {}
  // QStringList::value gives an empty string for a position outside the list, so position 0 or one
  // past the last argument reads as empty rather than failing: for cw(1001,6), position 3 gives
  // "".
  QString operator()(int position) const { return m_values.value(position - 1); }
  // An amount bound: not given when empty.
  std::optional<QString> given(int position) const {
    // An argument that is present but empty, as the fourth in cw(1001,6,1,,5), counts as not
    // given, the same as a missing one; a text of spaces is not empty and counts as given.
    const QString v = (*this)(position);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
  }
  // The whole list, for the cash-flow handlers, which pass every argument on instead of chosen
  // positions.
  const QStringList& all() const { return m_values; }

 private:
  QStringList m_values;
};

using Handler = FormulaValue (*)(FormulaContext&, const Arguments&);

// One row of kFunctions: NameTable binds every alias in names to the same handler.
struct FunctionEntry {
  const char* names;  // the names of the function, separated by "|"
  Handler call;
};

// Wrappers that keep the table's lambdas short; every handler returns one of these two kinds.
FormulaValue Text(const QString& t) { return FormulaValue::ofText(t); }
FormulaValue Number(double v) { return FormulaValue::ofNumber(v); }

// The year, month and day as bare numbers (flag "1") take part in
// arithmetic; with their word they are texts.
FormulaValue Counted(const QString& t, const QString& flag) {
  return flag.trimmed() == QLatin1String("1") ? Number(t.toDouble()) : Text(t);
}

// The period-date functions read a blank format as "1".
QString DateFormat(const Arguments& a) { return a(1).trimmed().isEmpty() ? QStringLiteral("1") : a(1); }

// The cash and account flows take their period code from their name.
template <int Code>
FormulaValue CashIn(FormulaContext& c, const Arguments& a) {
  // In the table, codes 1x sit under THIS names and 2x under LAST names; the unit digit follows
  // the span in the name: 1 the month (YM), 2 the M1M2 range, 3 from January (Y1M), 4 the quarter,
  // 5 the whole year (LAST_Y), 6 the month before (YM0).
  return Number(CashInflow(c, Code, a.all()));
}
template <int Code>
FormulaValue CashOut(FormulaContext& c, const Arguments& a) {
  // Takes the same codes as CashIn, and every argument goes to the callee, so how many arguments
  // it reads is decided there.
  return Number(CashOutflow(c, Code, a.all()));
}
template <int Code>
FormulaValue Flow(FormulaContext& c, const Arguments& a) {
  // Only the first two arguments reach AccountFlow; any further ones are dropped here without an
  // error.
  return Number(AccountFlow(c, Code, a(1), a(2)));
}
template <int Code>
FormulaValue ProfitLoss(FormulaContext& c, const Arguments& a) {
  // Shares the period codes of the cash flows; as with Flow, arguments past the second are
  // ignored.
  return Number(ProfitLossNet(c, Code, a(1), a(2)));
}

// The elements of the sequences: argument 1 is the row's account code or
// item id, the others the parameters the expanders wrote.
template <AccountTextKind Kind>
FormulaValue AccountElement(FormulaContext& c, const Arguments& a) {
  // Kind picks code, name or side, so three table rows share this one template; only argument 1 is
  // read here.
  return Text(AccountText(c, a(1), Kind));
}
template <AuxTextKind Kind>
FormulaValue AuxTextElement(FormulaContext& c, const Arguments& a) {
  // The plain, horizontal and 2 variants of a text sequence all map here, so each of them reads
  // only argument 1, the item id.
  return Text(AuxItemText(c, a(1), Kind));
}
template <AuxKind Kind>
FormulaValue AuxAmountElement(FormulaContext& c, const Arguments& a) {
  // Arguments 2 and 3 are the parameters the expander wrote into the element.
  return Number(AuxSequenceAmount(c, a(1), a(2), a(3), Kind));
}
template <AuxKind Kind>
FormulaValue AuxAmount2Element(FormulaContext& c, const Arguments& a) {
  // The 2 variants carry one parameter more than AuxAmountElement, four arguments in all.
  return Number(AuxSequence2Amount(c, a(1), a(2), a(3), a(4), Kind));
}

// Names are matched after upper-casing, so CW, cw and Cw reach the same entry, while the Chinese
// names are left unchanged by toUpper. Because QHash::insert replaces, a name listed in two
// entries would keep the later one.
const FunctionEntry kFunctions[] = {
    {"DWMC|单位|单位名称", [](FormulaContext& c, const Arguments&) { return Text(c.settings().unitName); }},
    {"DWMC2|单位2|单位名称2",
     [](FormulaContext& c, const Arguments&) {
       // The label is added in front of the unit name even when that name is empty.
       return Text(QStringLiteral("编制单位：") + c.settings().unitName);
     }},
    {"DWZG|主管|单位主管", [](FormulaContext& c, const Arguments&) { return Text(c.settings().unitHead); }},
    {"DWKJ|会计主管|会计|单位会计",
     [](FormulaContext& c, const Arguments&) { return Text(c.settings().unitAccountant); }},
    {"DWTID|税号",
     [](FormulaContext& c, const Arguments&) { return Text(QLatin1Char('\'') + c.settings().taxNumber); }},
    {"YEAR|年",
     [](FormulaContext& c, const Arguments& a) { return Counted(YearText(c.settings(), a(1)), a(1)); }},
    {"MONTH|月",
     [](FormulaContext& c, const Arguments& a) { return Counted(MonthText(c.settings(), a(1)), a(1)); }},
    {"DAY|日",
     [](FormulaContext& c, const Arguments& a) { return Counted(DayText(c.settings(), a(1)), a(1)); }},
    {"YM|年月",
     [](FormulaContext& c, const Arguments& a) { return Text(YearMonthText(c.settings(), a(1), a(2))); }},
    {"YMD|年月日", [](FormulaContext& c, const Arguments&) { return Text(YearMonthDayText(c.settings())); }},
    {"YM1M2|起止月", [](FormulaContext& c, const Arguments&) { return Text(MonthRangeText(c.settings())); }},
    {"YQ|季度", [](FormulaContext& c, const Arguments&) { return Text(QuarterText(c.settings())); }},
    {"本月首日",
     [](FormulaContext& c, const Arguments& a) {
       // DateFormat turns a blank or all-space first argument into "1"; any other text is passed
       // on untrimmed.
       return Text(PeriodDateFormula(c.settings(), PeriodDay::MonthFirst, DateFormat(a)));
     }},
    {"本月尾日",
     [](FormulaContext& c, const Arguments& a) {
       return Text(PeriodDateFormula(c.settings(), PeriodDay::MonthLast, DateFormat(a)));
     }},
    {"本季首日",
     [](FormulaContext& c, const Arguments& a) {
       return Text(PeriodDateFormula(c.settings(), PeriodDay::QuarterFirst, DateFormat(a)));
     }},
    {"本季尾日",
     [](FormulaContext& c, const Arguments& a) {
       return Text(PeriodDateFormula(c.settings(), PeriodDay::QuarterLast, DateFormat(a)));
     }},
    {"本年首日",
     [](FormulaContext& c, const Arguments& a) {
       return Text(PeriodDateFormula(c.settings(), PeriodDay::YearFirst, DateFormat(a)));
     }},
    {"本年尾日",
     [](FormulaContext& c, const Arguments& a) {
       return Text(PeriodDateFormula(c.settings(), PeriodDay::YearLast, DateFormat(a)));
     }},
    {"KM|KJKM|科目|会计科目",
     [](FormulaContext& c, const Arguments& a) { return Text(AccountNamePath(c, a(1), a(2))); }},
    {"CW|LEDGERLY|计算|财务",
     [](FormulaContext& c, const Arguments& a) {
       // Arguments 4 and 5 are optional amount bounds: an empty or missing one arrives as nullopt,
       // so cw(1001,6,1,,) and cw(1001,6,1) call CwAmount alike.
       return Number(CwAmount(c, a(1), a(2), a(3), a.given(4), a.given(5)));
     }},
    {"JF1|指定月借方",
     [](FormulaContext& c, const Arguments& a) {
       // The four month debit and credit functions differ only in MonthKind and Side; both
       // arguments pass through as text.
       return Number(MonthDebitCredit(c, MonthKind::Absolute, Side::Debit, a(1), a(2)));
     }},
    {"JF2|移动月借方",
     [](FormulaContext& c, const Arguments& a) {
       return Number(MonthDebitCredit(c, MonthKind::Relative, Side::Debit, a(1), a(2)));
     }},
    {"DF1|指定月贷方",
     [](FormulaContext& c, const Arguments& a) {
       return Number(MonthDebitCredit(c, MonthKind::Absolute, Side::Credit, a(1), a(2)));
     }},
    {"DF2|移动月贷方",
     [](FormulaContext& c, const Arguments& a) {
       return Number(MonthDebitCredit(c, MonthKind::Relative, Side::Credit, a(1), a(2)));
     }},
    {"YE1|指定月余额",
     [](FormulaContext& c, const Arguments& a) {
       // As with the debits and credits, the absolute and relative forms differ only in MonthKind.
       return Number(MonthBalance(c, MonthKind::Absolute, a(1), a(2)));
     }},
    {"YE2|移动月余额",
     [](FormulaContext& c, const Arguments& a) {
       return Number(MonthBalance(c, MonthKind::Relative, a(1), a(2)));
     }},
    {"辅助金额",
     [](FormulaContext& c, const Arguments& a) {
       // The three auxiliary functions take the same five arguments and differ only in AuxKind.
       return Number(AuxItemAmount(c, a(1), a(2), a(3), a(4), a(5), AuxKind::Amount));
     }},
    {"辅助数量",
     [](FormulaContext& c, const Arguments& a) {
       return Number(AuxItemAmount(c, a(1), a(2), a(3), a(4), a(5), AuxKind::Quantity));
     }},
    {"辅助单价",
     [](FormulaContext& c, const Arguments& a) {
       return Number(AuxItemAmount(c, a(1), a(2), a(3), a(4), a(5), AuxKind::Price));
     }},
    {"CASHIN_THIS_YM|本年本月流入|本年本月现金流入", CashIn<11>},
    {"CASHOUT_THIS_YM|本年本月流出|本年本月现金流出", CashOut<11>},
    {"CASHIN|CASHIN_THIS_YM1M2|流入|现金流入|本年起止月流入|本年起止月现金流入", CashIn<12>},
    {"CASHOUT|CASHOUT_THIS_YM1M2|流出|现金流出|本年起止月流出|本年起止月现金流出", CashOut<12>},
    {"CASHIN_THIS_Y1M|本年累计现金流入|本年一月至本月流入|本年一月至本月现金流入", CashIn<13>},
    {"CASHOUT_THIS_Y1M|本年累计现金流出|本年一月至本月流出|本年一月至本月现金流出", CashOut<13>},
    {"本年本季流入|本年本季度流入|本年本季现金流入|本年本季度现金流入", CashIn<14>},
    {"本年本季流出|本年本季度流出|本年本季现金流出|本年本季度现金流出", CashOut<14>},
    {"CASHIN_THIS_YM0|本年上月流入|本年上月现金流入", CashIn<16>},
    {"CASHOUT_THIS_YM0|本年上月流出|本年上月现金流出", CashOut<16>},
    {"CASHIN_LAST_YM|上年本月流入|上年本月现金流入", CashIn<21>},
    {"CASHOUT_LAST_YM|上年本月流出|上年本月现金流出", CashOut<21>},
    {"CASHIN_LAST_YM1M2|上年同期流入|上年同期现金流入|上年起止月流入|上年起止月现金流入", CashIn<22>},
    {"CASHOUT_LAST_YM1M2|上年同期流出|上年同期现金流出|上年起止月流出|上年起止月现金流出", CashOut<22>},
    {"上年一月至本月流入|上年一月至本月现金流入", CashIn<23>},
    {"上年一月至本月流出|上年一月至本月现金流出", CashOut<23>},
    {"上年本季流入|上年本季度流入|上年本季现金流入|上年本季度现金流入", CashIn<24>},
    {"上年本季流出|上年本季度流出|上年本季现金流出|上年本季度现金流出", CashOut<24>},
    {"CASHIN_LAST_Y|上年全年流入|上年全年现金流入", CashIn<25>},
    {"CASHOUT_LAST_Y|上年全年流出|上年全年现金流出", CashOut<25>},
    {"FLOW_THIS_YM|本月科目流动|本年本月科目流动", Flow<11>},
    {"FLOW_THIS_YM1M2|科目流动|本年起止月科目流动", Flow<12>},
    {"FLOW_THIS_Y1M|本年累计科目流动|本年一月至本月科目流动", Flow<13>},
    {"本年本季科目流动|本年本季度科目流动", Flow<14>},
    {"FLOW_LAST_YM|上年本月科目流动", Flow<21>},
    {"FLOW_LAST_YM1M2|上年同期科目流动|上年起止月科目流动", Flow<22>},
    {"上年一月至本月科目流动", Flow<23>},
    {"上年本季科目流动|上年本季度科目流动", Flow<24>},
    {"FLOW_LAST_Y|上年全年科目流动", Flow<25>},
    {"PL_THIS_YM|本月损益净额|本年本月损益净额", ProfitLoss<11>},
    {"PL_THIS_YM1M2|损益净额|本年起止月损益净额", ProfitLoss<12>},
    {"PL_THIS_Y1M|本年累计损益净额|本年一月至本月损益净额", ProfitLoss<13>},
    {"本年本季损益净额|本年本季度损益净额", ProfitLoss<14>},
    {"PL_LAST_YM|上年本月损益净额", ProfitLoss<21>},
    {"PL_LAST_YM1M2|上年同期损益净额|上年起止月损益净额", ProfitLoss<22>},
    {"上年一月至本月损益净额", ProfitLoss<23>},
    {"上年本季损益净额|上年本季度损益净额", ProfitLoss<24>},
    {"PL_LAST_Y|上年全年损益净额", ProfitLoss<25>},
    {"会计科目代码序列", AccountElement<AccountTextKind::Code>},
    {"会计科目名称序列", AccountElement<AccountTextKind::Name>},
    {"会计科目方向序列", AccountElement<AccountTextKind::Side>},
    {"会计科目金额序列",
     [](FormulaContext& c, const Arguments& a) {
       // Only arguments 1, 3 and 5 are passed on; this element never reads positions 2 and 4.
       return Number(AccountSequenceAmount(c, a(1), a(3), a(5)));
     }},
    {"辅助科目名称序列|辅助科目名称横向序列|辅助科目名称序列2|辅助科目名称横向序列2",
     AuxTextElement<AuxTextKind::Name>},
    {"辅助科目备注序列|辅助科目备注横向序列|辅助科目备注序列2|辅助科目备注横向序列2",
     AuxTextElement<AuxTextKind::Note>},
    {"辅助科目计量单位序列|辅助科目计量单位横向序列|辅助科目计量单位序列2|辅助科目计量单位横向序列2",
     AuxTextElement<AuxTextKind::Unit>},
    {"辅助科目金额序列|辅助科目金额横向序列", AuxAmountElement<AuxKind::Amount>},
    {"辅助科目数量序列|辅助科目数量横向序列", AuxAmountElement<AuxKind::Quantity>},
    {"辅助科目单价序列|辅助科目单价横向序列", AuxAmountElement<AuxKind::Price>},
    {"辅助科目金额序列2|辅助科目金额横向序列2", AuxAmount2Element<AuxKind::Amount>},
    {"辅助科目数量序列2|辅助科目数量横向序列2", AuxAmount2Element<AuxKind::Quantity>},
    {"辅助科目单价序列2|辅助科目单价横向序列2", AuxAmount2Element<AuxKind::Price>},
    // IN, OUT, 本年累计流入, 本年累计流出, 上年累计流入, 上年累计现金流入,
    // 上年累计流出 and 上年累计现金流出 are known names without a function:
    // like any unknown name they give nothing.
};

// Every name, upper-cased, to its function.
const QHash<QString, Handler>& NameTable() {
  // A function-local static, so it is built on the first call under the language's thread-safe
  // initialization, and every later call returns the same table.
  static const QHash<QString, Handler> table = [] {
    QHash<QString, Handler> t;
    // Each entry's text is split at '|' and each part upper-cased; "CW|LEDGERLY|计算|财务" gives four
    // keys bound to one handler.
    for (const FunctionEntry& e : kFunctions)
      for (const QString& name : QString::fromUtf8(e.names).split(QLatin1Char('|')))
        t.insert(name.toUpper(), e.call);
    return t;
  }();
  return table;
}

}  // namespace

// Parses one call text "NAME(arg,...)", looks NAME up and runs its handler. It returns false for a
// failed call and true with an empty value for an unknown name.
bool CallFormulaFunction(FormulaContext& ctx, const QString& callText, FormulaValue& value) {
  // The value is reset first, so every early return leaves it empty instead of holding an earlier
  // result.
  value = {};
  const qsizetype open = callText.indexOf(QLatin1Char('('));
  // Without '(' the whole text is the name, so "YMD" is a call with no arguments.
  const QString name = (open < 0 ? callText : callText.left(open)).toUpper();
  QStringList arguments;
  if (open >= 0) {
    // The list ends at the first ')' after '(', or at the end of the text when none follows, so
    // "cw(1001,6" reads as if it were closed.
    const qsizetype close = callText.indexOf(QLatin1Char(')'), open + 1);
    QString inner = callText.mid(open + 1, close < 0 ? -1 : close - open - 1);
    // Quotes of both kinds are removed anywhere in the list, so 'abc', "abc" and abc are the same
    // argument, and a comma inside quotes still splits.
    inner.remove(QLatin1Char('\''));
    inner.remove(QLatin1Char('"'));
    // Splitting keeps empty parts: "f()" gives one empty argument, "f(a,,b)" three.
    arguments = inner.split(QLatin1Char(','));
    // Too many arguments fail the call before the name is even looked up.
    if (arguments.size() > kMaxCallArguments) return false;
  }
  const auto it = NameTable().find(name);
  if (it == NameTable().end()) return true;  // an unknown name: nothing, and no failure
  try {
    // Handlers signal a failed read or a bad argument by throwing. FormulaCallError and
    // jetdb::Error both become false here, and any other exception passes on to the caller.
    value = (*it)(ctx, Arguments(arguments));
  } catch (const FormulaCallError&) {
    return false;
  } catch (const jetdb::Error&) {
    return false;
  }
  // A sum beyond what a double holds (a damaged file) is no figure.
  return value.kind != FormulaValue::Kind::Number || std::isfinite(value.number);
}
