// Formula text from outside: parsing, normalising, moving and calculating,
// alone and inside a workbook (where the formula may refer to itself and to
// other formulas).

#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/sheets/Formula.h"
#include "platform/sheets/Workbook.h"

using namespace sheets;

namespace {

// Cells of every kind, the odd numbers included.
class Cells final : public FormulaContext {
 public:
  Value cellValue(const QString& sheet, int row, int column) override {
    if (sheet.size() > 3) return Value::error(QStringLiteral("#REF!"));
    switch ((row + column) % 7) {
      case 0:
        return {};
      case 1:
        return Value::number(row * 1.5 - column);
      case 2:
        return Value::text(QStringLiteral(" 1,234.5 "));
      case 3:
        return Value::boolean(row % 2);
      case 4:
        return Value::error(QStringLiteral("#DIV/0!"));
      case 5:
        return Value::number(std::numeric_limits<double>::infinity());
      default:
        return Value::number(std::numeric_limits<double>::quiet_NaN());
    }
  }
  bool forEachValue(const QString& sheet, const CellRange& range,
                    const std::function<void(const Value&)>& visit) override {
    if (sheet.size() > 3) return false;
    int seen = 0;
    for (int r = range.top; r <= range.bottom && seen < 64; ++r)
      for (int c = range.left; c <= range.right && seen < 64; ++c, ++seen) visit(cellValue(sheet, r, c));
    return true;
  }
};

Workbook& book() {
  static Workbook* wb = [] {
    auto* w = new Workbook(2);
    Worksheet* ws = w->sheet(0);
    ws->setNumber(1, 1, 3);
    ws->setText(2, 1, QStringLiteral("x"));
    ws->setFormula(3, 1, QStringLiteral("=B1+1"));  // B1 takes the input
    ws->setFormula(4, 1, QStringLiteral("=SUM(A1:C3)"));
    w->sheet(1)->setFormula(1, 1, QStringLiteral("=Sheet1!B1*2"));
    return w;
  }();
  return *wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto f = Formula::parse(text);
  Cells cells;
  f->evaluate(cells);
  (void)f->isSupported();
  (void)normalizeFormula(text);
  (void)moveFormula(text, 3, -2);
  (void)moveFormula(text, -kMaxRows, kMaxColumns);
  double x = 0;
  (void)textToNumber(text, x);

  Workbook& wb = book();
  Worksheet* ws = wb.sheet(0);
  ws->setFormula(1, 2, text);
  ws->setFormula(2, 2, moveFormula(text, 1, 0));
  for (int r = 1; r <= 4; ++r) (void)ws->displayText(r, 1);
  (void)ws->displayText(2, 2);
  (void)wb.sheet(1)->valueText(1, 1);
  return 0;
}
