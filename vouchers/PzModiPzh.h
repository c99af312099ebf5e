#pragma once
// Editing the numbers, days or attachment counts of a month's vouchers: the
// month's list with its gap rows, the checks of the typed values, and the
// writes, each change of a month in one transaction. What the window
// TfrmPzSr_modiPzh runs; no widgets here.

#include <QList>
#include <QString>

namespace modipzh {

enum Mode { Numbers = 0, Days = 1, Attachments = 2 };

// One row of the list: a voucher, or the gap row before a voucher whose
// number is not the previous one's plus one.
struct Row {
  bool gap = false;
  QString year, month, number;  // columns 1 to 3 ("断号" on a gap row)
  QString present;              // column 4: number, smallest day or smallest attachment count
  QString newValue;             // column 5: as typed
  QString zy, zdRen;            // entry text and preparer of the line with the smallest id
  QString merged;               // column 8: the number after the change
};

// The month's rows in ascending number. Throws jetdb::Error.
QList<Row> LoadMonth(const QString& db, int year, int month, Mode mode);

// The checks before a write; empty when the rows may be written, else the
// message. Column 5 is normalised (trimmed, invalid values emptied) and, in
// number mode, column 8 filled.
QString Validate(Mode mode, int year, int month, int bookYear, int bookMonth, QList<Row>& rows);

// Writes the normalised new values of the rows in one transaction; an error
// leaves the month as it was. Throws jetdb::Error.
void Write(const QString& db, int year, int month, Mode mode, const QList<Row>& rows);

}  // namespace modipzh
