#pragma once
// One row of a block taken from a workbook shown in a grid
// (foundation/widgets/SheetRangeGrid.h): the grid row it stands in and the
// texts of its cells from the block's left column on, with each cell's
// address in the workbook ("C7", wherever rows and columns were moved).

#include <QString>
#include <QStringList>

#include "foundation/SheetCellText.h"

struct SheetRangeRow {
  int gridRow = 0;
  QStringList cells;
  QStringList addresses;
  // For a cell holding an error value ("#N/A", "#DIV/0!") or a formula
  // without a result (SheetCellNotCalculated()): its code, which its text
  // shows too; empty for a cell that was read.
  QStringList errors;

  // The first of the first columns cells (counted from 0) holding an error
  // value; -1 when none does.
  int firstError(int columns) const {
    for (int i = 0; i < columns && i < errors.size(); ++i)
      if (!errors.at(i).isEmpty()) return i;
    return -1;
  }
  // Why the cell at index cannot be read, naming the row and the cell.
  QString errorNote(int index) const {
    const QString cell = addresses.value(index);
    return SheetCellCodeNote(
        QStringLiteral("第") + QString::number(gridRow) + QStringLiteral("行") +
            (cell.isEmpty() ? QStringLiteral("第%1列").arg(index + 1) : QStringLiteral("的单元格 ") + cell),
        errors.value(index), QStringLiteral("读取"));
  }
};
