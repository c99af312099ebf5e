#pragma once
// TfrmScMx3 (多栏明细账): the multi-column ledger of an account that has
// sub-accounts: the rows of all its leaves merged into one ledger with a
// running balance, and one debit and one credit analysis column per direct
// sub-account; the direction and the order of the analysis columns, the
// voucher behind a row, and the table as a workbook, saved or previewed.

#include "books/ScMx3Rows.h"
#include "books/widgets/LedgerWindow.h"
#include "foundation/widgets/MyToXls.h"

class TfrmScMx3 : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScMx3(QWidget* parent = nullptr);
  ~TfrmScMx3() override;

  QLabel* Label3 = nullptr;
  RadioGroup* rdoFX = nullptr;
  RadioGroup* rdoSort = nullptr;
  QCheckBox* chkLockToZY = nullptr;

  void cmbZTSelect() override;
  // Preview and export of the table as a workbook.
  void btnPrintClick() override;
  void btnToXLSClick() override;
  const QList<Mx3Column>& Columns() const { return m_input.columns; }

 protected:
  void FormClose() override;
  void edtM1Exit() override;
  void rdoGrpKjkmUseClick(int choice) override;
  void btnFilter_KjkmClick() override;
  void chkLstKjdmClick(int row) override;

 private:
  void Reset();
  void RememberInputs();
  void FillAccountList();
  void BuildGrid();
  void ApplyDirection();
  void FillRows();
  void rdoFXClick();
  void rdoSortClick();
  // Preview (true) or export of the grid as a workbook.
  void WorkbookOutput(bool preview);

  QList<LedgerAccount> m_accounts;
  bool m_accountsOpen = false;
  QString m_code, m_accountEntry;
  int m_side = 0;
  QStringList m_analysisCodes;
  Mx3Input m_input;
  bool m_loaded = false;
  SpreadsheetAppPtr m_app;  // a preview stays open until the window closes
};
