#pragma once
// A ledger window that chooses its account set from the set list (lstZT
// under pnlZT, see LedgerWindow::makeSetList), whose period is one year's
// months (a refused end month sends the focus to the start month), and whose
// set search forgets the chosen set: the voucher statistics and the account
// summary. A click on a set reads it and runs lstZTClick.

#include "books/widgets/LedgerWindow.h"

class SetListWindow : public LedgerWindow {
  Q_OBJECT
 public:
  virtual void lstZTClick() = 0;
  void cmbZTSelect() override { lstZTClick(); }

 protected:
  SetListWindow(QWidget* parent, const char* name, const QString& caption);
  // Panel1 in grey with lblTitle and the year and month fields.
  void makeTitledPeriod(const QString& title);
};
