#pragma once
// TfrmScZz2 (总分类账): the general ledger of one first-level account of an
// account set for a range of months of one year: the brought-forward row,
// every voucher entry, the month and cumulative totals with the running
// balance; the totals alone, a search highlight, the voucher behind a row,
// the export of the shown account and the printing of the ticked ones.
//
//   auto* w = new TfrmScZz2;
//   w->lblTitle->setText("总分类账");
//   ScZz2QueryName = "zbzz13";  ScZz2AccountTable = "kjkmGL";
//   if (w->HasAccountSets()) w->exec();

#include "books/widgets/LedgerWindow.h"

// Set by the caller after creating the window and before showing it.
extern QString ScZz2QueryName;     // the ledger row query of the shown account
extern QString ScZz2AccountTable;  // "kjkmGL": the first-level accounts

class TfrmScZz2 : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScZz2(QWidget* parent = nullptr);
  ~TfrmScZz2() override;

  QCheckBox* chkDspYJLJ = nullptr;

  void cmbZTSelect() override;
  void btnPrintClick() override;
  void btnToXLSClick() override;

 protected:
  void FormClose() override;
  void rdoGrpKjkmUseClick(int choice) override;
  void btnFilter_KjkmClick() override;
  void chkLstKjdmClick(int row) override;

 private:
  // mode 3 keeps the year, months and list choice.
  void ResetWindow(int mode);
  void RememberInputs();
  void SetupGrid();
  void FillAccountList(int choice, const QString& filter);
  void OpenLedgerRows();
  void ShowRows();
  void chkDspYJLJClick();
  int codeWidth() const;

  QList<LedgerAccount> m_accounts;
  bool m_accountsOpen = false;
  QString m_code;  // the shown account
  int m_side = 0;
  QList<LedgerQueryRow> m_rows;
  bool m_rowsOpen = false;
  MonthEndBalances m_balances;
};

extern TfrmScZz2* frmScZz2;
