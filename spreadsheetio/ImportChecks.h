#pragma once
// What the voucher and the opening-balance import share: the file checks,
// the chart's leaf accounts and the items of a set read once, the check of
// an account against the item a row names (items to add are only noted
// here; they are written with everything else), and the progress calls.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "platform/db/Connection.h"
#include "spreadsheetio/ImportSheet.h"

namespace importrun {

// The name is a workbook's and the file exists; else the message and false.
bool CheckWorkbookFile(const QString& path);
// Opens the sheet; else the reason and false.
bool OpenSheet(importsheet::Sheet& sheet, const QString& path);

// The set's database, opened for the import.
jetdb::ConnectionPtr OpenSetDb(const QString& dbName);

// Leaf accounts: code → attribute.
QHash<QString, int> LeafAccounts(const jetdb::ConnectionPtr& db);

struct ItemRef {
  qlonglong id = 0;
  int sx = 0;
};
QString ItemKey(int bh, const QString& mc);

class SetItems {
 public:
  explicit SetItems(const jetdb::ConnectionPtr& db);
  // The item of the class and name, id 0 when the set lacks it.
  ItemRef find(int bh, const QString& mc) const;
  // Notes an item to add once the checks pass (once per class and name).
  void note(int bh, const QString& mc);
  bool hasPending() const { return !m_pending.isEmpty(); }
  // Appends the noted items (class, name, sx 0, pinyin and Wubi) and takes
  // their ids. Throws jetdb::Error.
  void addPending(const jetdb::ConnectionPtr& db);

 private:
  QHash<QString, ItemRef> m_items;
  QList<QPair<int, QString>> m_pending;
  QSet<QString> m_pendingKeys;
};

// The check of pass 5: an account without attribute takes no item, one with
// an attribute needs one (noted when the set lacks it). False after the
// message naming the row.
bool CheckAccountItem(int row, const QString& code, int sx, const QString& item, SetItems& items);

// A cell whose text was no UTF-8: false after the message naming it.
bool CheckUndamaged(const importsheet::Sheet& sheet, int row, int column);

// A text longer than its column: false after the message naming the row.
bool CheckTextLength(int row, const QString& heading, const QString& text, int width);

// Shows the message; false, for a refusal's return.
bool Fail(const QString& message);

// The progress sink of SetImportProgress.
void Stage(int stage);
void Rows(int done, int total);
void Labels(const QString& pass, const QString& row);

QString RowNote(int row);  // "\n\n请检查：第 <row> 行"

}  // namespace importrun
