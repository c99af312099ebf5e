#pragma once
// The first sheet of a workbook handed in for an import, read as the
// importers read it: headings found by name in row 1, cell texts trimmed,
// whole numbers by their leading digits, decimals through the program's
// amount reading (ReadFigureText, foundation/AmountText.h). The sheet's size
// is taken from the cells it holds, with a cap, so a hostile file cannot make
// a pass run without bound.

#include <QHash>
#include <QString>
#include <memory>

#include "platform/sheets/Workbook.h"

namespace importsheet {

// More data rows than an import takes.
constexpr int MaxRows = 200000;
// Headings are looked for in the used columns plus 2, at most this many.
constexpr int MaxColumns = 200;

// The name ends in ".xls" or ".xlsx", letter case ignored; the path itself
// keeps its case.
bool IsWorkbookName(const QString& path);
bool IsXlsName(const QString& path);

// The leading whole number of a cell text: blanks, an optional sign, then
// digits up to the first other character; 0 when there is none (or more
// digits than an int holds).
int LeadingWhole(const QString& text, bool* found = nullptr);

// A heading as compared: trimmed, every ideographic space removed.
QString HeadingKey(const QString& text);

class Sheet {
 public:
  Sheet();
  ~Sheet();
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  // Opens the workbook at path and takes its first sheet. False with the
  // reason in errorString(): a file the workbook engine cannot read, or a
  // sheet of more than MaxRows data rows.
  bool open(const QString& path);
  QString errorString() const { return m_error; }

  // The last row holding a value (1 for an empty sheet), and the columns
  // searched for headings.
  int rowCount() const { return m_rows; }
  int columnCount() const { return m_columns; }

  // Finds the columns of the headings (as HeadingKey leaves them; without
  // letter case when caseless). A later column with the same heading
  // replaces an earlier one.
  void findHeadings(bool caseless = false);
  // The column of a heading, 0 when row 1 lacks it.
  int column(const QString& heading) const;

  // The cell's text, trimmed (foundation/SheetCellText.h: a number in full,
  // never in exponent form); empty for column 0 or an error value.
  QString text(int row, int column) const;
  // The code of the error value the cell holds ("#N/A", "#DIV/0!"), or
  // SheetCellNotCalculated() for a formula without a result; empty for any
  // other cell. Such a cell is refused where it is read, never taken as empty.
  QString errorCode(int row, int column) const;
  // For such a cell: "单元格 C7 是错误值“#N/A”，无法导入！" or "单元格 C7 的公式
  // 没有计算结果，……再导入！" (SheetCellCodeNote); empty otherwise.
  QString errorNote(int row, int column) const;
  // LeadingWhole(text()), read from a number cell without its text.
  int whole(int row, int column) const;
  // text() would be empty, found without turning a number into text; false
  // for an error value.
  bool isBlank(int row, int column) const;
  // The cell's text was no UTF-8 in the file (text() would hold U+FFFD).
  bool isDamaged(int row, int column) const;

  sheets::Workbook& workbook() { return *m_book; }

 private:
  std::unique_ptr<sheets::Workbook> m_book;
  sheets::Worksheet* m_sheet = nullptr;
  int m_rows = 0, m_columns = 0;
  bool m_caseless = false;
  QHash<QString, int> m_headings;
  QString m_error;
};

}  // namespace importsheet
