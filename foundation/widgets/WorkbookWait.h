#pragma once
// Opening a workbook whose reading may take its time: a .xls file is read by
// the helper program, which may run up to its time limit. After a second a
// window shows that the file is being read, with a button that stops it.

#include <QString>

class QWidget;
namespace sheets {
class Workbook;
}

// Opens path into book as Workbook::open does, the waiting window owned by
// parent (the active window when null). On failure error gets the reason,
// "已取消读取。" when the user stopped it.
bool OpenWorkbookWaiting(sheets::Workbook& book, const QString& path, QWidget* parent, QString* error);
