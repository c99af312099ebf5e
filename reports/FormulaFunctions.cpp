// The names of the formula language and the dispatcher that calls them.

#include <QHash>
#include <cmath>
#include <optional>

#include "platform/db/JetError.h"
#include "reports/MyFuns_1Fz.h"
#include "reports/MyFuns_Calc.h"
#include "reports/MyFuns_Cw.h"
#include "reports/MyFuns_CwText.h"

namespace {

// The arguments of a call; position 1 is the first, a missing one is empty.
class Arguments {
 public:
  explicit Arguments(QStringList values) : m_values(std::move(values)) {}
  QString operator()(int position) const { return m_values.value(position - 1); }
  // An amount bound: not given when empty.
  std::optional<QString> given(int position) const {
    const QString v = (*this)(position);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
  }

 private:
  QStringList m_values;
};

using Handler = FormulaValue (*)(FormulaContext&, const Arguments&);

struct FunctionEntry {
  const char* names;  // the names of the function, separated by "|"
  Handler call;
};

FormulaValue Text(const QString& t) { return FormulaValue::ofText(t); }
FormulaValue Number(double v) { return FormulaValue::ofNumber(v); }

// The year, month and day as bare numbers (flag "1") take part in
// arithmetic; with their word they are texts.
FormulaValue Counted(const QString& t, const QString& flag) {
  return flag.trimmed() == QLatin1String("1") ? Number(t.toDouble()) : Text(t);
}

// The period-date functions read a blank format as "1".
QString DateFormat(const Arguments& a) { return a(1).trimmed().isEmpty() ? QStringLiteral("1") : a(1); }

const FunctionEntry kFunctions[] = {
    {"DWMC|单位|单位名称", [](FormulaContext& c, const Arguments&) { return Text(c.settings().unitName); }},
    {"DWMC2|单位2|单位名称2",
     [](FormulaContext& c, const Arguments&) {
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
       return Number(CwAmount(c, a(1), a(2), a(3), a.given(4), a.given(5)));
     }},
    {"JF1|指定月借方",
     [](FormulaContext& c, const Arguments& a) {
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
       return Number(MonthBalance(c, MonthKind::Absolute, a(1), a(2)));
     }},
    {"YE2|移动月余额",
     [](FormulaContext& c, const Arguments& a) {
       return Number(MonthBalance(c, MonthKind::Relative, a(1), a(2)));
     }},
    {"辅助金额",
     [](FormulaContext& c, const Arguments& a) {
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
};

// Every name, upper-cased, to its function.
const QHash<QString, Handler>& NameTable() {
  static const QHash<QString, Handler> table = [] {
    QHash<QString, Handler> t;
    for (const FunctionEntry& e : kFunctions)
      for (const QString& name : QString::fromUtf8(e.names).split(QLatin1Char('|')))
        t.insert(name.toUpper(), e.call);
    return t;
  }();
  return table;
}

}  // namespace

bool CallFormulaFunction(FormulaContext& ctx, const QString& callText, FormulaValue& value) {
  value = {};
  const qsizetype open = callText.indexOf(QLatin1Char('('));
  const QString name = (open < 0 ? callText : callText.left(open)).toUpper();
  QStringList arguments;
  if (open >= 0) {
    const qsizetype close = callText.indexOf(QLatin1Char(')'), open + 1);
    QString inner = callText.mid(open + 1, close < 0 ? -1 : close - open - 1);
    inner.remove(QLatin1Char('\''));
    inner.remove(QLatin1Char('"'));
    arguments = inner.split(QLatin1Char(','));
    if (arguments.size() > kMaxCallArguments) return false;
  }
  const auto it = NameTable().find(name);
  if (it == NameTable().end()) return true;  // an unknown name: nothing, and no failure
  try {
    value = (*it)(ctx, Arguments(arguments));
  } catch (const FormulaCallError&) {
    return false;
  } catch (const jetdb::Error&) {
    return false;
  }
  // A sum beyond what a double holds (a damaged file) is no figure.
  return value.kind != FormulaValue::Kind::Number || std::isfinite(value.number);
}
