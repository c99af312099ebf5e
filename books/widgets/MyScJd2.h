#pragma once
// TfrmScJd2 (科目汇总表): the debits and credits of one account set per
// month and account over a year's months, at the level of first-level
// accounts, leaf accounts, or leaves with their items (with quantities);
// the number of vouchers and attachments; a column's sum on a click; the
// ledger behind a row; the summary as a workbook, exported or previewed.
//
//   auto* w = new TfrmScJd2;
//   if (w->HasAccountSets()) w->exec();

#include "books/ScJd2Rows.h"
#include "books/widgets/SetListWindow.h"
#include "foundation/widgets/MyToXls.h"

class QGroupBox;
class QRadioButton;

class TfrmScJd2 : public SetListWindow {
  Q_OBJECT
 public:
  explicit TfrmScJd2(QWidget* parent = nullptr);
  ~TfrmScJd2() override;

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rdoZZ = nullptr;
  QRadioButton* rdoMX = nullptr;
  QRadioButton* rdoFZ = nullptr;
  QCheckBox* chkDspALL = nullptr;
  QLabel* lblSum = nullptr;

  void lstZTClick() override;
  void LevelClick();
  void chkDspALLClick();
  void StringGrid1Click();
  void StringGrid1DblClick();
  void btnPrintClick() override;
  void btnToXLSClick() override;
  SummaryLevel Level() const;

 protected:
  void edtM1Exit() override;
  void FormClose() override;

 private:
  void SetupGrid();
  void Compute();
  void WorkbookOutput(bool preview);

  QList<AccountSummaryRow> m_rows;
  SummaryLevel m_level = SummaryLevel::Item;  // the level of the rows shown
  SummarySums m_sums;
  VoucherCount m_count;
  SpreadsheetAppPtr m_app;  // a preview stays open until the window closes
};

extern TfrmScJd2* frmScJd2;
