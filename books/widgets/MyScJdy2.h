#pragma once
// TfrmScJdy2 (科目借贷余一览表): the trial balance of one account set and
// one month, by level-1 account, by leaf account or by leaf account and
// auxiliary item (with quantity or foreign-currency columns): year-opening,
// the month's and the year's debits and credits and the month-end balance.
// Column totals on a click, the attribute tables with their 小计 rows, a pick
// list of accounts, a text filter, the ledger behind a row, the calculator
// and the spreadsheet preview and export in the layouts of TfrmScJdy2Set.
//
//   auto* w = new TfrmScJdy2;
//   if (w->HasAccountSets()) w->exec();

#include <QPointer>

#include "books/TrialBalanceRows.h"
#include "books/widgets/LedgerWindow.h"
#include "foundation/widgets/MyToXls.h"

class QRadioButton;
class TfrmKjkmFilt;
class TfrmScJdy2Set;

class TfrmScJdy2 : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScJdy2(QWidget* parent = nullptr);
  ~TfrmScJdy2() override;

  QRadioButton* rdoZZ = nullptr;
  QRadioButton* rdoMX = nullptr;
  QRadioButton* rdoFZ = nullptr;
  QCheckBox* chkDspALL = nullptr;
  QCheckBox* chkSort = nullptr;
  QCheckBox* chkLockKM = nullptr;
  QLabel* lblSum = nullptr;
  QLineEdit* edtFilter = nullptr;
  QPushButton* btnFilter = nullptr;
  QPushButton* btnFilt = nullptr;
  QPushButton* btnHelp = nullptr;
  QLabel* Panel5 = nullptr;
  QPointer<TfrmKjkmFilt> frmKjkmFilt;
  QPointer<TfrmScJdy2Set> frmScJdy2Set;

  void cmbZTSelect() override;  // lstZTClick
  void btnPrintClick() override;
  void btnToXLSClick() override;
  void StringGrid1DblClick() override;
  void btnFiltClick();
  // One entry of the attribute-table menu, by its position.
  void AttributeTableClick(int position);
  TrialCategory Category() const;
  // The totals of the rows shown (filtered); what a click on a column sums.
  const TrialTotals& Totals() const { return m_totals; }

 protected:
  void FormClose() override;
  void edtY1Exit() override;
  void edtM1Exit() override;
  QWidget* nextPeriodField(QWidget* field, bool forward) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetupGrid();
  void CategoryClick(TrialCategory category);
  void chkDspALLClick();
  void chkLockKMClick();
  void OpenBalanceQuery();
  void CloseBalance();
  // Shows rows (the dataset's filtered rows) and sums them.
  void ShowRows(const QList<TrialRow>& rows);
  void StringGrid1Click(int column);
  void edtFilterChange();
  void PickList();
  void PreviewOrExport(int mode);

  QList<TrialRow> m_rows;  // the open dataset
  bool m_open = false;
  bool m_picked = false;  // a pick-list filter is on the dataset
  QSet<QString> m_pickCodes;
  TrialTotals m_totals;
  SpreadsheetAppPtr m_app;  // kept while a preview shows
};

extern TfrmScJdy2* frmScJdy2;
