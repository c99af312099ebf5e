#pragma once
// TfrmScJxc (库存表、进销存表): for one account set and month, every goods
// item booked on the ticked stock accounts (and income accounts) with its
// opening, received, issued and closing stock, and with income accounts
// ticked its sales and gross margin; for the year up to the month or the
// month alone, grouped by account with subtotals on request, a total row and
// a balance mark on every row. The result page filters, searches, opens an
// item's ledger and exports or previews the table as a workbook.
//
//   auto* w = new TfrmScJxc;
//   if (w->HasAccountSets()) w->exec();

#include "analysis/AnalysisWindow.h"
#include "analysis/StockRows.h"

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class RadioGroup;

class TfrmScJxc : public AnalysisWindow {
  Q_OBJECT
 public:
  explicit TfrmScJxc(QWidget* parent = nullptr);
  ~TfrmScJxc() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  RadioGroup* rdoGrpY_M = nullptr;
  QListWidget* chkLstKm_sp = nullptr;
  QLabel* lblKm_sp_sm = nullptr;
  QCheckBox* chkFL_sp = nullptr;
  QListWidget* chkLstKm_sr = nullptr;
  QCheckBox* chkFL_sr = nullptr;
  QPlainTextEdit* memKm_sr = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNO = nullptr;
  QPushButton* btnHelp = nullptr;
  QCheckBox* chkLockSP = nullptr;
  QCheckBox* chkDspYeOnly = nullptr;
  QCheckBox* chkDspSumOnly = nullptr;
  QCheckBox* chkSale = nullptr;
  RadioGroup* rdoGrpDot = nullptr;

  void cmbZTSelect() override;
  void btnYesClick();
  void btnPrintClick() override;
  void btnToXLSClick() override;
  void StringGrid1DblClick() override;
  void chkDspSumOnlyClick();
  void chkDspYeOnlyClick();
  // The grid's rows as the workbook takes them (headings included).
  QList<QStringList> GridRows() const;

 protected:
  void edtY1Exit() override;
  void FormClose() override;

 private:
  bool CheckInputs();
  void BuildStockHeader();
  void LoadStockData();
  void FillStockTable();
  void ShowRows(const QList<QStringList>& rows);
  void ShowSalesColumns();
  void FitUnitColumn();
  void ApplyDecimals();
  void ExportOrPreviewStock(int mode);

  int m_year = 0, m_month = 0;  // of the run
  bool m_monthly = false;
  StockInput m_in;            // the loaded data of the last run
  QList<QStringList> m_full;  // its rows
  bool m_built = false;
  QList<StockItem> m_goods;
};

extern TfrmScJxc* frmScJxc;
