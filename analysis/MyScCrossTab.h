#pragma once
// TfrmScCrossTab (科目借贷余交叉表): one month of one account set as leaf
// accounts against the auxiliary items of one class, each pair's quantity,
// price and amount of one figure; items or accounts as the columns, one
// column group switched to another figure from its header, the item ledger
// behind a pair, and the table previewed or exported as a workbook.
//
//   auto* w = new TfrmScCrossTab;
//   if (w->HasAccountSets()) w->exec();

#include "analysis/AnalysisWindow.h"
#include "analysis/CrossRows.h"

class QCheckBox;
class QMenu;
class RadioGroup;

class TfrmScCrossTab : public AnalysisWindow {
  Q_OBJECT
 public:
  explicit TfrmScCrossTab(QWidget* parent = nullptr);
  ~TfrmScCrossTab() override;

  RadioGroup* rdoGrpJE_SL = nullptr;
  RadioGroup* rdoGrpSX = nullptr;
  RadioGroup* rdoGrpKJ_FZ = nullptr;
  RadioGroup* rdoGrpNR = nullptr;
  QCheckBox* chkLock2Cols = nullptr;
  QLabel* Panel4 = nullptr;
  QLabel* lblMemo = nullptr;
  QLabel* Panel5 = nullptr;
  QPushButton* btnHelp = nullptr;
  QMenu* popHeader = nullptr;

  void cmbZTSelect() override;  // lstZTClick
  void btnPrintClick() override;
  void btnToXLSClick() override;
  void StringGrid1DblClick() override;
  // The load state: 0 nothing, 1 no rows, 2 none of the class, 3 no items, 4 loaded.
  int LoadState() const { return m_table.state; }
  // The pop-up's item for the group of column col.
  void SwitchColumnGroup(int col, int figure);

 protected:
  void edtY1Exit() override;
  void edtM1Exit() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  void LoadCrossData(int mode);
  void BuildAndFill();
  void ShowGrid();
  void ClearCross();
  void ApplyAmountFormat();
  void StringGrid1Click();
  bool ItemsAsColumns() const;

  QList<BalanceRow> m_all;  // the month's rows
  CrossTable m_table;
  QList<QStringList> m_grid;  // the cells shown
  QString m_account, m_item;  // the current pair
  int m_pressedColumn = -1;
};

extern TfrmScCrossTab* frmScCrossTab;
