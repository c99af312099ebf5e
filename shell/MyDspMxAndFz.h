#pragma once
// TfrmDspMxAndFz: the ledger of one account for one year: the general ledger
// of an account and its sub-accounts, the detail ledger of a leaf account or
// the auxiliary ledger of an account with one item, with carried-forward
// rows, voucher lines, month and cumulative totals and a running balance.
// The year can be changed, the totals shown alone, quantities or foreign
// amounts shown; a double click opens the line's voucher; the grid exports.
//
//   DspMxReady = false;
//   TfrmDspMxAndFz view(owner);
//   view.lblZtmc->setText("账套：" + setName);  view.lblKjFzmc->setText(heading);
//   DspMxDbName = db; … DspMxKind = 1;
//   DspMxReady = true;
//   view.exec();

#include <QPointer>
#include <QString>
#include <QStringList>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;
class TfrmDspPz;

// Parameters, set before the window is created.
extern QString DspMxDbName;
extern QString DspMxSetName;  // handed to the voucher view
extern QString DspMxYear;     // the window writes its year edit back
extern QString DspMxMonth;    // the row of that month is selected
extern QString DspMxAccountCode;
extern QString DspMxAccountName;
extern QString DspMxAuxId;     // kind 2
extern int DspMxKind;          // 0 general ledger, 1 detail ledger, 2 one item's ledger
extern int DspMxAttribute;     // 4 or 14: quantity columns
extern int DspMxCurrencyFlag;  // 1: foreign-amount columns
extern bool DspMxReady;        // while false a change of the year does nothing

class TfrmDspMxAndFz : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmDspMxAndFz(QWidget* parent = nullptr);
  ~TfrmDspMxAndFz() override;

  QLabel* lblTitle = nullptr;
  QLabel* lblESC = nullptr;
  QLabel* lblZtmc = nullptr;
  QLabel* lblKjFzmc = nullptr;
  QLineEdit* edtY = nullptr;
  QWidget* UpDown1 = nullptr;  // the year's up-down: buttons UpDown1Up, UpDown1Down
  QLabel* lblY = nullptr;      // "年"
  QCheckBox* chkDspYJLJ = nullptr;
  QCheckBox* chkDspSLWB = nullptr;
  QPushButton* btnToExcel = nullptr;
  StringGrid* StringGrid1 = nullptr;

  void btnToExcelClick();
  void StringGrid1DblClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  void FormShow();
  void LoadRows(bool selectMonth);
  void FillGrid();
  void SetQuantityColumns();
  void edtYChange();
  void chkDspYJLJClick();
  void chkDspSLWBClick();

  DbQuery m_rows;
  QStringList m_monthBalances;
  QPointer<TfrmDspPz> m_voucherView;
  bool m_loading = false;
};
