#include "vouchers/MyPzSr2.h"

#include <QShowEvent>

QString LineDetailDbName;
QString LineDetailAccountCode;
QString LineDetailItemId;
QString LineDetailAttribute;
QString LineDetailItemAttribute;
QString LineDetailCategory;
int LineDetailNormalSide = 0;
int LineDetailStartYear = 0;
int LineDetailStartMonth = 0;
QString LineDetailYear;
QString LineDetailMonth;
QString LineDetailVoucherNo;
int LineDetailRow = 0;
bool LineDetailIsCredit = false;
LineBalanceSet LineDetailBalances{};
double LineDetailQuantity = 0;
double LineDetailPrice = 0;
double LineDetailAmount = 0;
bool LineDetailAdjust = false;
int LineDetailCounterpartId = 0;
QString LineDetailCounterpartName;
QString LineDetailBillType;
QString LineDetailBillNo;
double LastUnitPrice = 0;
double LastRate = 0;
CalcEntryUse CalcLastEntryUse;
QPointer<TfrmPzSr2> frmPzSr2;

void PrepareEntryCalc(QWidget*, int, const QString&, int) {}

TfrmPzSr2::TfrmPzSr2(QWidget* parent) : FormDialog(parent) { setObjectName(QStringLiteral("frmPzSr2")); }
TfrmPzSr2::~TfrmPzSr2() = default;

void TfrmPzSr2::RecalcLineDetail(int) {}
void TfrmPzSr2::btnF5Click() {}
void TfrmPzSr2::btnF6Click() {}
void TfrmPzSr2::btnF7Click() {}
void TfrmPzSr2::btnMemoClick() {}
void TfrmPzSr2::btnSaveClick() {}
void TfrmPzSr2::btnCancelClick() {}
void TfrmPzSr2::showEvent(QShowEvent* event) { FormDialog::showEvent(event); }
bool TfrmPzSr2::eventFilter(QObject* watched, QEvent* event) {
  return FormDialog::eventFilter(watched, event);
}
void TfrmPzSr2::FormCreate() {}
void TfrmPzSr2::FormShow() {}
void TfrmPzSr2::FormClose() {}
void TfrmPzSr2::edtSLExit() {}
void TfrmPzSr2::edtDJExit() {}
void TfrmPzSr2::edtJEExit() {}
bool TfrmPzSr2::edtSLKeyDown(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtDJKeyDown(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtJEKeyDown(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtSLKeyPress(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtDJKeyPress(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtJEKeyPress(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtFzmc2KeyDown(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtFzmc2KeyUp(QKeyEvent*) { return false; }
bool TfrmPzSr2::cmbQtxx1KeyDown(QKeyEvent*) { return false; }
bool TfrmPzSr2::edtQtxx2KeyDown(QKeyEvent*) { return false; }
void TfrmPzSr2::PlaceSections() {}
void TfrmPzSr2::OpenCalc(int) {}
bool TfrmPzSr2::IsForeign() const { return LineDetailItemAttribute == QLatin1String("1"); }
bool TfrmPzSr2::IsGoods() const {
  return LineDetailAttribute == QLatin1String("4") || LineDetailAttribute == QLatin1String("14");
}
bool TfrmPzSr2::IsJournal() const { return LineDetailAttribute == QLatin1String("2"); }
