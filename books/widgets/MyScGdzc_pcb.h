#pragma once
// TfrmScGdzc_pcb (固定资产盘存表): the fixed assets of one account set at the
// end of a month, per cost account (类别), per asset (明细) or per asset with
// its account (类别＋明细): quantity, cost, accumulated depreciation, net
// value, net value above the residual value, the month's and the year's
// depreciation and the asset's settings. A double click opens the asset's
// cost ledger (or, on 累计折旧, its depreciation ledger).
//
//   auto* w = new TfrmScGdzc_pcb;
//   if (w->HasAccountSets()) w->exec();

#include "books/GdzcRows.h"
#include "books/widgets/SetListWindow.h"

class QCheckBox;
class QPlainTextEdit;

class TfrmScGdzc_pcb : public SetListWindow {
  Q_OBJECT
 public:
  explicit TfrmScGdzc_pcb(QWidget* parent = nullptr);
  ~TfrmScGdzc_pcb() override;

  RadioGroup* rdoGrpLX = nullptr;
  QCheckBox* chkDspZero = nullptr;
  QWidget* pnl_ztInfo = nullptr;
  QLabel* lblZtInfo = nullptr;  // the set's name, start and bookkeeping month
  QCheckBox* chkLockToMc = nullptr;
  QWidget* pnl_grid = nullptr;
  QPlainTextEdit* mem_no_gdzc = nullptr;
  QLabel* lblMemo = nullptr;

  GdzcView View() const;
  // The item id of each grid row below the titles (0 on total and account rows).
  const QList<qint64>& RowIds() const { return m_table.ids; }

  void lstZTClick() override;
  void rdoGrpLXClick();
  void chkDspZeroClick();
  void chkLockToMcClick();
  void StringGrid1DblClick() override;
  void StringGrid1Click();
  void btnPrintClick() override {}
  void btnToXLSClick() override;

 protected:
  void edtY1Exit() override;
  void edtM1Exit() override;
  QWidget* nextPeriodField(QWidget* field, bool forward) const override;
  void ClearGrid() override;

 private:
  void SetupGrid();
  void DetailColumns();
  void Load();
  void ShowTable(bool shown);
  QBrush CellShade(int col, int row) const;

  GdzcTable m_table;
  QString m_depCode, m_depName;  // the first depreciation account
};

extern TfrmScGdzc_pcb* frmScGdzc_pcb;
