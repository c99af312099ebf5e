#pragma once
// TfrmScGdzc_mx (固定资产明细账): one fixed asset's cost ledger and its
// accumulated-depreciation ledger merged into one table for a month range of
// one year, with the net value; the checked assets exported to one workbook,
// a sheet per asset and an index sheet first.
//
//   auto* w = new TfrmScGdzc_mx;
//   if (w->HasAccountSets()) w->exec();

#include "books/GdzcRows.h"
#include "books/widgets/LedgerWindow.h"

class QCheckBox;
class QPlainTextEdit;

class TfrmScGdzc_mx : public LedgerWindow {
  Q_OBJECT
 public:
  explicit TfrmScGdzc_mx(QWidget* parent = nullptr);
  ~TfrmScGdzc_mx() override;

  LedgerList* chkLstGdzc = nullptr;
  QLabel* pnl_gdzcInfo = nullptr;
  QCheckBox* chkLockToZY = nullptr;
  QWidget* pnl_grid = nullptr;
  QPlainTextEdit* mem_no_gdzc = nullptr;

  // The item id of each entry of chkLstGdzc.
  qint64 EntryId(int row) const;

  void cmbZTSelect() override;
  void chkLstGdzcClick(int row);
  void btnALLYesClick();
  void btnALLNoClick();
  void chkLockToZYClick();
  void btnPrintClick() override {}
  void btnToXLSClick() override;

 protected:
  void edtY1Exit() override;
  void ClearGrid() override;

 private:
  void SetupGrid();
  // Reads the ledger rows when the period differs from the one read; false
  // when they cannot be read.
  bool ReadRows();
  // Builds the ledger of the entry into the grid; its number of data rows.
  int BuildLedger(int row);
  QString PeriodKey() const;

  QString m_rangeFrom, m_rangeTo;
  QString m_readFor;  // the period the ledger rows were read for; empty: read again
  QList<GdzcLedgerRow> m_rows;
};

extern TfrmScGdzc_mx* frmScGdzc_mx;
