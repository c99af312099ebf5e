#pragma once
// A workbook cell's value as the program's readers take it (the range fills,
// the imports, the invoice wizard): the cell's value text, except that a
// number is written out in full, never in the exponent form a spreadsheet
// shows ("0.00004", not "4E-05"), so that a figure however small or large
// reads as the number it is; and a cell holding an error value, or a formula
// without a result, is told apart from an empty one.

#include <QString>

namespace sheets {
class Worksheet;
}

// Places after the point a number's text keeps. A figure is read to 4
// places at most, so the places cut off never decide it.
inline constexpr int kCellTextPlaces = 20;

// What SheetCellText gives as the code of a formula that has no result:
// none stored in the file and none the workbook engine calculates. The cell
// holds no error value; its spreadsheet program works the result out.
QString SheetCellNotCalculated();

// The cell's text as Worksheet::valueText gives it (not trimmed), a number
// in positional notation rounded at kCellTextPlaces places. A cell holding
// an error value ("#N/A", "#DIV/0!") gives an empty text and its code in
// *error, a formula without a result SheetCellNotCalculated(); *error is
// emptied otherwise.
QString SheetCellText(const sheets::Worksheet& sheet, int row, int column, QString* error = nullptr);
// Only that code; empty for any other cell.
QString SheetCellError(const sheets::Worksheet& sheet, int row, int column);
// Why a cell with that code cannot be taken, after what names the cell
// ("单元格 D2"); verb is what the reader does with it ("导入", "读取"):
// "单元格 D2 是错误值“#N/A”，无法导入！", or for a formula without a result
// "单元格 D2 的公式没有计算结果，请在电子表格程序中打开并保存后再导入！".
QString SheetCellCodeNote(const QString& cell, const QString& code, const QString& verb);
