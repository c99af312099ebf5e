#pragma once
// The formulas the engine calculates: numbers, texts, logical values,
// references (also to other sheets), ranges, + - * / ^ & % and comparisons,
// and the functions SUM, IF, ROUND, ABS, TEXT and DATE. A formula naming any
// other function is kept as it stands and shows the value the file cached.

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sheets/CellRange.h"
#include "platform/sheets/Value.h"

namespace sheets {

// What a formula reads while it is calculated.
class FormulaContext {
 public:
  virtual ~FormulaContext() = default;
  // The value of a cell; sheet is empty for the formula's own sheet. An
  // unknown sheet gives the error "#REF!".
  virtual Value cellValue(const QString& sheet, int row, int column) = 0;
  // Calls visit for every cell of the range that holds a value, row by row;
  // false when the sheet is unknown.
  virtual bool forEachValue(const QString& sheet, const CellRange& range,
                            const std::function<void(const Value&)>& visit) = 0;
};

class Formula {
 public:
  // text without the leading "=". An invalid formula evaluates to "#NAME?".
  static std::shared_ptr<const Formula> parse(const QString& text);
  ~Formula();

  bool isValid() const;
  // True when the formula names a function the engine does not calculate.
  bool isSupported() const;
  Value evaluate(FormulaContext& context) const;
  // Adds the ranges the formula reads to out, each with its sheet's name
  // (empty for the formula's own sheet). False when they cannot be told: an
  // invalid formula, a defined name, or INDIRECT or OFFSET, which reach
  // cells the text does not name.
  bool references(std::vector<std::pair<QString, CellRange>>& out) const;

  struct Node;

 private:
  Formula();
  std::unique_ptr<Node> m_root;
  bool m_valid = false;
  bool m_supported = true;
  bool m_names = false;  // it names a defined name
};

// The formula as it is stored: without a leading "=", function names,
// references and logical values in capitals, texts in quotes untouched.
QString normalizeFormula(const QString& text);

// The formula copied rowOffset rows down and columnOffset columns right:
// references without "$" move; one that leaves the sheet becomes #REF!.
QString moveFormula(const QString& text, int rowOffset, int columnOffset);

// A text as a number the way formulas convert it (" 1,234.5 " gives
// 1234.5); false when it is none.
bool textToNumber(const QString& text, double& out);

}  // namespace sheets
