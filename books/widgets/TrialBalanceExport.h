#pragma once

// The trial balance's workbook layouts: the export the window writes and the
// header sketch its format dialog shows. The title's size depends on the
// printed pages (sheets::planPrint), so these lie beside the windows.

#include <QList>
#include <QString>
#include <QStringList>

#include "books/TrialBalanceRows.h"

namespace sheets {
class Worksheet;
}

struct TrialExportOptions {
  int format = 3;  // 1 to 10
  QString title = QStringLiteral("借贷余一览表");
  bool foreign = false;  // 外币/汇率 instead of 数量/单价
  int quantityDecimals = 2, priceDecimals = 4;
  bool zeroBlank = false;
  bool auxMode = false, itemFirst = false;
  QString unitName, year, month;
};

// Writes the grid's data rows (17 texts each) into the sheet in the chosen
// layout. False when a cell cannot be written.
bool WriteTrialBalanceWorkbook(sheets::Worksheet* ws, const QList<QStringList>& grid,
                               const TrialExportOptions& options);

// The sketch of a layout's header that the format dialog shows.
QString TrialFormatSketch(int format, bool itemFirst, bool foreign);
