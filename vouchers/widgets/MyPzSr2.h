#pragma once
// TfrmPzSr2: one voucher line's additional data — quantity and unit price of
// a goods account, foreign amount and rate of a foreign-currency item, the
// counterpart unit, bill type and bill number of a journal account. The entry
// window sets the LineDetail* variables, shows the dialog modally and reads
// the in-and-out ones back whether it was saved or not.
//
//   if (!frmPzSr2) frmPzSr2 = new TfrmPzSr2(this);
//   LineDetailAttribute = …;  LineDetailQuantity = …;
//   frmPzSr2->lblKjmcFzmc->setText(account + " " + item);
//   frmPzSr2->exec();
//   … LineDetailQuantity, LineDetailPrice, LineDetailAmount …

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"
#include "vouchers/LineDetail.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Set by the entry window before showing.
extern QString LineDetailDbName;
extern QString LineDetailAccountCode;
extern QString LineDetailItemId;
extern QString LineDetailAttribute;      // "4"/"14" goods, "2" journal
extern QString LineDetailItemAttribute;  // "1" foreign currency
extern QString LineDetailCategory;
extern int LineDetailNormalSide;  // 0 debit, 1 credit
extern int LineDetailStartYear;
extern int LineDetailStartMonth;
extern QString LineDetailYear;
extern QString LineDetailMonth;
extern QString LineDetailVoucherNo;
extern int LineDetailRow;  // the grid row, for the calculator's tape
extern bool LineDetailIsCredit;
extern LineBalanceSet LineDetailBalances;
// In and out.
extern double LineDetailQuantity;  // or the foreign amount
extern double LineDetailPrice;     // or the rate
extern double LineDetailAmount;
extern bool LineDetailAdjust;
extern int LineDetailCounterpartId;
extern QString LineDetailCounterpartName;
extern QString LineDetailBillType;
extern QString LineDetailBillNo;
// Kept for the whole run.
extern double LastUnitPrice;
extern double LastRate;

// The calculator's last use from voucher entry (the grid with target 0, this
// dialog with 1 and 2). Its tape is kept only for the same voucher number,
// grid row and target.
struct CalcEntryUse {
  QString VoucherNo;
  int Row = -1;
  int Target = -1;
};
extern CalcEntryUse CalcLastEntryUse;
// Makes frmCalc ready to be shown for Target: made anew (owner Owner) when
// missing or last used for another voucher number, its tape emptied unless
// the last use had the same number, row and target; sets CalcTarget and
// records this use.
void PrepareEntryCalc(QWidget* Owner, int Target, const QString& VoucherNo, int Row);

class TfrmPzSr2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr2(QWidget* parent = nullptr);
  ~TfrmPzSr2() override;

  QLabel* lblKjmcFzmc = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* lblJDInfo = nullptr;
  QLabel* lblBYSLYE = nullptr;
  QCheckBox* chkQmth = nullptr;
  QPushButton* btnMemo = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblSL = nullptr;
  QLineEdit* edtSL = nullptr;
  QLabel* lblDJ = nullptr;
  QLineEdit* edtDJ = nullptr;
  QLabel* lblJE = nullptr;
  QLineEdit* edtJE = nullptr;
  QLabel* lblDJSM = nullptr;
  QPushButton* btnF5 = nullptr;
  QPushButton* btnF6 = nullptr;
  QPushButton* btnF7 = nullptr;
  QFrame* Panel2 = nullptr;
  QLabel* lblRjzInfo = nullptr;
  QLabel* lblRjzInfo2 = nullptr;
  QLineEdit* edtFzmc2 = nullptr;
  QLabel* lblF5 = nullptr;
  QComboBox* cmbQtxx1 = nullptr;
  QLabel* lblQtxx1SM = nullptr;
  QLineEdit* edtQtxx2 = nullptr;
  QFrame* Panel3 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

  // Changed: 1 after the amount, 2 after the quantity, 3 after the price.
  void RecalcLineDetail(int Changed);

  void btnF5Click();
  void btnF6Click();
  void btnF7Click();
  void btnMemoClick();
  void btnSaveClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose() override;
  void edtSLExit();
  void edtDJExit();
  void edtJEExit();
  bool edtSLKeyDown(QKeyEvent* event);
  bool edtDJKeyDown(QKeyEvent* event);
  bool edtJEKeyDown(QKeyEvent* event);
  bool edtSLKeyPress(QKeyEvent* event);
  bool edtDJKeyPress(QKeyEvent* event);
  bool edtJEKeyPress(QKeyEvent* event);
  bool edtFzmc2KeyDown(QKeyEvent* event);
  bool edtFzmc2KeyUp(QKeyEvent* event);
  bool cmbQtxx1KeyDown(QKeyEvent* event);
  bool edtQtxx2KeyDown(QKeyEvent* event);
  void PlaceSections();
  void FitHeight();
  void OpenCalc(int Target);
  void FetchPrice(int FunctionKey);
  bool IsForeign() const;
  bool IsGoods() const;
  bool IsJournal() const;

  bool m_showing = false;  // FormShow fills the fields: no field is left
};

// The dialog of the entry window, made on first use.
extern QPointer<TfrmPzSr2> frmPzSr2;
