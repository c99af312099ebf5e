#pragma once
// A workbook cell's value as the program's readers take it (the range fills,
// the imports, the invoice wizard): the cell's value text, except that a
// number is written out in full, never in the exponent form a spreadsheet
// shows ("0.00004", not "4E-05"), so that a figure however small or large
// reads as the number it is; and a cell holding an error value is told apart
// from an empty one.

#include <QString>

namespace sheets {
class Worksheet;
}

// Places after the point a number's text keeps. A figure is read to 4
// places at most, so the places cut off never decide it.
inline constexpr int kCellTextPlaces = 20;

// The cell's text as Worksheet::valueText gives it (not trimmed), a number
// in positional notation rounded at kCellTextPlaces places. A cell holding
// an error value ("#N/A", "#DIV/0!", a result the engine cannot give) gives
// an empty text and its code in *error; *error is emptied otherwise.
QString SheetCellText(const sheets::Worksheet& sheet, int row, int column, QString* error = nullptr);
// Only the code of the error value the cell holds; empty for any other cell.
QString SheetCellError(const sheets::Worksheet& sheet, int row, int column);
