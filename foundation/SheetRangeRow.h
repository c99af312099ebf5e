#pragma once
// One row of a block taken from a workbook shown in a grid
// (foundation/widgets/SheetRangeGrid.h): the grid row it stands in and the
// texts of its cells from the block's left column on, with each cell's
// address in the workbook ("C7", wherever rows and columns were moved).

#include <QStringList>

struct SheetRangeRow {
  int gridRow = 0;
  QStringList cells;
  QStringList addresses;
};
