#pragma once
// TfrmSc12M (科目12个月数据表): twelve months of one account set side by
// side, for accounts, for the items of ticked accounts, or for accounts with
// their items: each month's opening, debits, credits and closing as
// quantity, price and amount, cumulative for the year (年度表) or for the
// month (月度表), with a total row. The result page hides months and column
// groups, locks the left columns, opens the ledger behind a row and exports
// the grid.
//
//   auto* w = new TfrmSc12M;
//   if (w->HasAccountSets()) w->exec();

#include "analysis/AnalysisWindow.h"
#include "analysis/TwelveMonthRows.h"

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class RadioGroup;

class TfrmSc12M : public AnalysisWindow {
  Q_OBJECT
 public:
  explicit TfrmSc12M(QWidget* parent = nullptr);
  ~TfrmSc12M() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  RadioGroup* rdoGrp12LX = nullptr;
  RadioGroup* rdoGrpY_M = nullptr;
  RadioGroup* rdoGrpKj_Fz = nullptr;
  RadioGroup* rdoGrpKj_Fz0 = nullptr;
  QListWidget* chkLstKjkm1 = nullptr;
  RadioGroup* rdoGrpKj_Fz2 = nullptr;
  QPlainTextEdit* memKj_Fz = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNO = nullptr;
  QCheckBox* chkM[13] = {};  // chkM1 .. chkM12 at 1 .. 12
  QCheckBox* chkQcYe = nullptr;
  QCheckBox* chkJF = nullptr;
  QCheckBox* chkDF = nullptr;
  QCheckBox* chkQmYe = nullptr;
  QWidget* Panel6 = nullptr;
  QCheckBox* chkSL = nullptr;
  QCheckBox* chkDJ = nullptr;
  QCheckBox* chkJE = nullptr;
  QCheckBox* chkLockLeft = nullptr;

  void cmbZTSelect() override;
  void btnYesClick();
  void btnToXLSClick() override;
  void StringGrid1DblClick() override;
  void ApplyColumnFilters();

 protected:
  void edtY1Exit() override;
  void FormClose() override;

 private:
  bool CheckInputs(int year, int month);
  void rdoGrpKj_FzClick();
  void WriteHeader();

  QList<TwelveAccount> m_accounts;
  QHash<QString, QString> m_itemNames;
  int m_kind = 0;  // of the last run
  bool m_monthly = false;
  QList<YearMonth> m_periods;
};

extern TfrmSc12M* frmSc12M;
