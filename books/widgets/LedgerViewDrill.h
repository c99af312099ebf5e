#pragma once
// Opens the ledger view (TfrmDspMxAndFz) of one account, or of one account
// and item, at a year and month, from a row of a voucher list or summary.

#include <QString>

class QWidget;

struct LedgerViewRequest {
  QString dbName, setName, year, month, code, name;
  QString itemId, itemName;  // with kind 2
  int kind = 1;              // 0 general ledger, 1 detail ledger, 2 one item's ledger
  int attribute = 0;
  int currencyFlag = 0;
  bool quantitiesOffered = false;  // the view's quantity check box shown
};

// Shows the view modally; nothing without a database file or a code.
void OpenLedgerView(QWidget* owner, const LedgerViewRequest& request);
