#pragma once
// TfrmScTotal (万能汇总统计): the voucher lines of one account set over a
// span of months, grouped by up to five ticked items in the order of
// ticking (month, day, voucher number, entry text, account, auxiliary item,
// a band of a quantity, price or amount), with the line count, quantities,
// amounts and average prices per group and a total row; the last ticked item
// may become column groups instead. The result page hides value columns,
// locks the key columns and exports what is shown.
//
//   auto* w = new TfrmScTotal;
//   if (w->HasAccountSets()) w->exec();

#include "analysis/AnalysisWindow.h"
#include "analysis/SummaryRows.h"

class QCheckBox;
class QProgressBar;
class QTabWidget;
class RadioGroup;

class TfrmScTotal : public AnalysisWindow {
  Q_OBJECT
 public:
  explicit TfrmScTotal(QWidget* parent = nullptr);
  ~TfrmScTotal() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QCheckBox* chkItem[SummaryItemCount + 1] = {};  // chkItem1 .. chkItem7 at 1 .. 7
  QLabel* lblOrder[SummaryItemCount + 1] = {};    // lblOrder1 .. lblOrder7
  QCheckBox* chkItem5_1j = nullptr;
  RadioGroup* rdoGrpNum = nullptr;
  QLineEdit* edtDJ[5] = {};  // edtDJ1 .. edtDJ4 at 1 .. 4
  QCheckBox* chkLastAsCol = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnHelp = nullptr;
  QCheckBox* chkJfSL = nullptr;
  QCheckBox* chkJfDJ = nullptr;
  QCheckBox* chkJfJE = nullptr;
  QCheckBox* chkDfSL = nullptr;
  QCheckBox* chkDfDJ = nullptr;
  QCheckBox* chkDfJE = nullptr;
  QCheckBox* chkLockLeft = nullptr;
  QPushButton* btnGridColHide = nullptr;

  void cmbZTSelect() override;
  void btnConfirmClick();
  void btnClearClick();
  void btnToXLSClick() override;
  void btnGridColHideClick();
  // The summary opens nothing behind a row.
  void StringGrid1DblClick() override {}
  void ApplyColumnChoice();
  // Whether the last run laid the grid out crossed.
  bool Crossed() const { return m_crossed; }
  int FirstValueCol() const { return m_firstValueCol; }

 protected:
  void edtY1Exit() override;
  void edtM1Exit() override;
  void edtM2Exit() override;
  QWidget* nextPeriodField(QWidget*, bool) const override { return nullptr; }
  void ClearGrid() override {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  void ResetConditions();
  void ItemClicked(int item);
  void BandChosen();
  void ClearSummaryGrid(bool cross);
  void ShowGrid(const QList<QStringList>& grid, const QList<int>& items, bool cross);

  QList<int> m_order;  // ItemOrder
  bool m_crossed = false;
  int m_firstValueCol = 2;
  int m_valueColCount = 6;
};

extern TfrmScTotal* frmScTotal;
