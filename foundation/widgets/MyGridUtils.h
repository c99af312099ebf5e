#pragma once
// Clipboard and row helpers for the string grids of the windows.

#include <QHash>
#include <QList>
#include <QString>

class StringGrid;

// Puts the text, without leading and trailing blanks and control characters,
// on the clipboard; with showMessage it tells the user so. A blank text
// neither touches the clipboard nor shows anything.
void CopyToClipboard(const QString& text, bool showMessage);

// Inserts an empty row at index (1 .. rowCount - 1); the current cell keeps
// its row and column numbers, so it lands on the new row. Outside that range
// (row 0 included) an empty row is appended when appendWhenOutside is true,
// else nothing happens.
void InsertGridRow(StringGrid* grid, int index, bool appendWhenOutside);

// Sorts the non-fixed rows ascending by the text of column, in GBK byte
// order with letter case counting (so 10, 100, 9). Whole rows move; the
// current cell keeps its position. Descending leaves the grid as it is.
void SortGridByColumn(StringGrid* grid, int column, bool descending);

// Columns that show their texts whole: each shown column of cols becomes as
// wide as its longest cell (and the text floors gives it, if any) needs, never
// narrower than its width in design (indexed by column); the column giving
// narrows by what they took, to no less than half its width in design.
void FitColumnsToTexts(StringGrid* grid, const QList<int>& cols, const QList<int>& design, int giving,
                       const QHash<int, QString>& floors = {});
