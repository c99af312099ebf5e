#pragma once
// A ledger window that chooses its account set from a list (lstZT under
// pnlZT, "选择账套( 共 N 个)", with the search button) instead of a combo,
// and whose period is one year's months (a refused end month sends the
// focus to the start month): the voucher statistics and the account
// summary. A click on a set reads it and runs lstZTClick.

#include "books/LedgerWindow.h"

class SetListWindow : public LedgerWindow {
  Q_OBJECT
 public:
  QLabel* pnlZT = nullptr;
  QListWidget* lstZT = nullptr;

  // Whether the list holds a set (the tile shows the window only then).
  bool HasSetsInList() const { return lstZT && lstZT->count() > 0; }
  virtual void lstZTClick() = 0;
  void cmbZTSelect() override {}
  void pnlZT_filterClick();

 protected:
  SetListWindow(QWidget* parent, const char* name, const QString& caption);
  // Panel1 in grey with lblTitle and the year and month fields.
  void makeTitledPeriod(const QString& title);
  // pnlZT, pnlZT_filter ("搜") and lstZT, filled with the sets (paused ones too).
  void makeSetList();
  // pnlZT and 搜 above the list.
  QVBoxLayout* setListColumn();
  QString ChosenSetName() const override;
  // FormShow: 搜 only with more than 4 sets; the only set or the default set
  // chosen and clicked.
  void FormShow() override;
};
