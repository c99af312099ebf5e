// Report formulas from outside (workbook cells, definition rows): the
// normaliser, the syntax check, the arithmetic passes, the call scanner, the
// arithmetic worked out without the script, the whole evaluation (cash and
// account flows included) and the three sequence expanders against a small
// ledger held in memory, with the script route on for one input in eight
// (its sandbox costs an engine per formula). The first byte chooses the
// route and the expander. No crash, no hang, bounded time per formula.

#include <QCoreApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "reports/FormulaLedger.h"
#include "reports/MyCalcExp_Script.h"
#include "reports/MyFuns_Calc.h"

namespace {

// A few accounts and items, odd values included.
class MemoryLedger final : public LedgerSource {
 public:
  bool accountBalances(int year, int month, std::vector<AccountBalance>& rows) override {
    if (month == 7) return false;  // a period that cannot be read
    rows = {{QStringLiteral("1001"), 1400, 99.99, 0, 1299.99, 557.5, 2142.49, 1400},
            {QStringLiteral("100201"), 2900, 0, 500, 1100, 700, 3300, 2900},
            {QStringLiteral("100202"), 0, 0, 0, 0, 80, -80, 0},
            {QStringLiteral("2202"), double(year), double(month), 1e300, -1e300, 0, 1e15, -0.0},
            {QStringLiteral("9"), std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0, 0}};
    return true;
  }
  bool accountMonthSums(int, int toYear, std::vector<AccountMonthSum>& rows) override {
    rows = {{toYear, 1, QStringLiteral("1001"), 200, 0}, {toYear - 1, 12, QStringLiteral("100201"), 400, 0}};
    return true;
  }
  bool itemBalances(int, int, std::vector<ItemBalance>& rows) override {
    ItemBalance a;
    a.kjdm = QStringLiteral("1122");
    a.fzdm1 = 1;
    a.fzkmmc = QStringLiteral("甲公司");
    a.jeYE = 500;
    a.slYE = 3;
    ItemBalance b = a;
    b.fzdm1 = 2;
    b.fzkmmc = QStringLiteral("2024-1");
    b.jeYE = -200;
    b.slYE = 0;
    rows = {a, b};
    return true;
  }
  bool itemMonthSums(int, int toYear, std::vector<ItemMonthSum>& rows) override {
    rows = {{toYear, 2, QStringLiteral("1122"), 1, QStringLiteral("甲公司"), 1, 0, 10, 0}};
    return true;
  }
  bool chart(std::vector<ChartAccount>& rows) override {
    rows = {{QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0, true, 0},
            {QStringLiteral("1122"), QStringLiteral("应收账款"), 1, 0, true, 7},
            {QStringLiteral("1405"), QStringLiteral("库存商品"), 1, 0, true, 4},
            {QStringLiteral("6602"), QStringLiteral("管理费用"), 1, 0, false, 0},
            {QStringLiteral("660201"), QStringLiteral("办公费"), 2, 1, false, 2},
            {QStringLiteral("66020101"), QStringLiteral("2024-1"), 3, 0, true, 14},
            {QStringLiteral("67"), QStringLiteral("深"), 200000000, -5, true, -1}};
    return true;
  }
  bool moneyAccounts(QStringList& codes) override {
    codes = {QStringLiteral(" 1001 "), QStringLiteral("100201"), QString(), QStringLiteral("2202")};
    return true;
  }
  bool voucherAccountSums(int year, int throughMonth, bool, std::vector<VoucherAccountSum>& rows) override {
    if (throughMonth == 0) return false;  // last year cannot be read
    const double inf = std::numeric_limits<double>::infinity();
    rows = {{year, 5, 2, QStringLiteral("1001"), 300, -30},
            {year, 1, 1, QStringLiteral("100201"), -200, 0},
            {year, 5, 2, QStringLiteral("6001"), 0, 270},
            {year, 1, 1, QStringLiteral("1122"), 0, -200},
            {year, 3, 1, QStringLiteral("1001"), 1e300, 1e300},
            {year, 3, 1, QStringLiteral("6001"), -1e300, 0},
            {year, 4, 7, QStringLiteral(""), 5, 5},
            {year, 4, 7, QStringLiteral("1001"), 0, 0},
            {year, 2, 9, QStringLiteral("1001"), inf, 0},
            {year, 2, 9, QStringLiteral("2202"), 0, 1},
            {year, 13, 1, QStringLiteral("1001"), 1, 0},
            {year, -1, 1, QStringLiteral("6001"), 0, 1}};
    return true;
  }
  bool auxItems(std::vector<AuxItem>& rows) override {
    rows = {{2, 7, QStringLiteral("2024-1"), QStringLiteral("备注"), {}, QStringLiteral("a")},
            {1, 7, QStringLiteral("甲公司"), {}, QStringLiteral("件"), QStringLiteral("j")},
            {1, 3, QStringLiteral("重复"), {}, {}, {}},
            {std::numeric_limits<qint64>::max(), 13, QStringLiteral("大"), {}, {}, {}}};
    return true;
  }
  bool itemUses(int, int, std::vector<ItemUse>& rows) override {
    rows = {{QStringLiteral("1122"), 1},
            {QStringLiteral("1122"), 2},
            {QStringLiteral("66020101"), 1},
            {QStringLiteral("1405"), std::numeric_limits<qint64>::max()},
            {QString(), 2}};
    return true;
  }
};

FormulaContext& Context() {
  static FormulaContext* ctx = [] {
    static int argc = 1;
    static char name[] = "fuzz_reportformula";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    auto* c = new FormulaContext(std::make_unique<MemoryLedger>());
    FormulaSettings s;
    s.year = 2024;
    s.month = 5;
    s.rangeFrom = 1;
    s.rangeTo = 5;
    s.beginYear = 2023;
    s.beginMonth = 4;
    s.unitName = QStringLiteral("12-3");
    c->SetContext(s);
    c->OpenCwCache();
    c->OpenAuxItemCache();
    c->OpenCashFlowCache();
    return c;
  }();
  return *ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FormulaContext& ctx = Context();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  ctx.scriptRoute = (data[0] & 7) == 0;

  const QString normalized = NormalizeFormula(text);
  QString error, reduced;
  CheckFormulaSyntax(normalized, error);
  EvalFormulaArithmetic(text.left(kMaxFormulaLength), reduced);
  EvalFormulaArithmetic(normalized.left(kMaxFormulaLength), reduced);
  ScanFormulaCalls(text, true, kMaxFormulaCalls);
  ScanFormulaCalls(normalized, false, 100);
  // The arithmetic worked out without the script, on every input.
  (void)PlainArithmeticNumber(text);
  (void)PlainArithmeticNumber(normalized);

  // A formula with an operator the language lacks never gives a value.
  QString value;
  const bool foreign = WritesForeignOperator(text);
  if (EvaluateFormula(ctx, text, value, error) && foreign && !NormalizeFormula(text).isEmpty())
    __builtin_trap();

  QStringList values;
  int count = 0;
  constexpr int kRows = 40;  // enough rows to reach the limits, few enough to stay quick
  switch ((data[0] >> 3) & 3) {
    case 1:
      ExpandAccountSequence(ctx, text, values, kRows, count, error);
      break;
    case 2:
      ExpandAuxSequence(ctx, text, values, kRows, count, error);
      break;
    case 3:
      ExpandAuxSequence2(ctx, text, values, kRows, count, error);
      break;
    default:
      break;
  }
  if (count != values.size() || count > kRows + 1) __builtin_trap();
  return 0;
}
