#pragma once
// The hand-over of the ledger windows to book printing: the engine's lists
// of books filled from the ticked accounts or items, the print settings
// window made once per ledger window (kept until that window closes) with
// the set, the kind of book and the period, and shown; preview and printing
// run inside it.

#include <QList>
#include <QString>

#include "books/LedgerRows.h"

class QWidget;

struct BookPrintAccount {
  QString code, name;
  int attribute = 0;
};
struct BookPrintItem {
  QString id, name;
  int flag = 0;  // the item's sx: 1 kept in foreign currency
  QString unit;  // printed for the auxiliary ledger only
};

struct BookPrintRequest {
  int source = 1;  // 1 general ledger, 2 detail ledgers, 3 auxiliary ledgers, 4 journals by item
  // One per book for sources 1 and 2; the one account for sources 3 and 4.
  QList<BookPrintAccount> accounts;
  // One per book for sources 3 and 4.
  QList<BookPrintItem> items;
};

// Fills the lists (the unused ones hold one empty entry) and shows the
// settings window of owner modally.
void RunBookPrint(QWidget* owner, const LedgerSet& set, const QString& year, const QString& firstMonth,
                  const QString& lastMonth, const BookPrintRequest& request);
// Frees owner's settings window (when the ledger window closes).
void CloseBookPrint(QWidget* owner);
