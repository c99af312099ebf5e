#include "books/widgets/BookPrintHandOver.h"

#include <QLineEdit>

#include "books/print/MyPrintZB2.h"
#include "books/print/MyPrintZBSet.h"

void RunBookPrint(QWidget* owner, const LedgerSet& set, const QString& year, const QString& firstMonth,
                  const QString& lastMonth, const BookPrintRequest& request) {
  // One settings window per ledger window, kept until that window closes.
  if (frmPrintZBSet && frmPrintZBSet->parent() != owner) delete frmPrintZBSet;
  if (!frmPrintZBSet) frmPrintZBSet = new TfrmPrintZBSet(owner);
  BookPrintDbName = set.dbName;
  BookPrintUnitName = set.unitName;
  BookPrintSource = request.source;

  BookPrintCodes.clear();
  BookPrintNames.clear();
  BookPrintAttrs.clear();
  BookPrintItemIds.clear();
  BookPrintItemNames.clear();
  BookPrintItemFlags.clear();
  BookPrintItemUnits.clear();
  const bool byItem = request.source == 3 || request.source == 4;
  // The lists a kind of book does not use hold one empty entry.
  const QList<BookPrintAccount> accounts =
      byItem ? QList<BookPrintAccount>{request.accounts.value(0)} : request.accounts;
  for (const BookPrintAccount& a : accounts) {
    BookPrintCodes << a.code;
    BookPrintNames << a.name;
    BookPrintAttrs << (byItem ? a.attribute : 0);
  }
  const QList<BookPrintItem> items = byItem ? request.items : QList<BookPrintItem>{BookPrintItem()};
  for (const BookPrintItem& it : items) {
    BookPrintItemIds << it.id;
    BookPrintItemNames << it.name;
    BookPrintItemFlags << it.flag;
    BookPrintItemUnits << (request.source == 3 ? it.unit : QString());
  }
  frmPrintZBSet->edtY->setText(year);
  frmPrintZBSet->edtM1->setText(firstMonth);
  frmPrintZBSet->edtM2->setText(lastMonth);
  frmPrintZBSet->exec();
}

void CloseBookPrint(QWidget* owner) {
  if (frmPrintZBSet && frmPrintZBSet->parent() == owner) delete frmPrintZBSet;
}
