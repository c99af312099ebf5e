#pragma once
// TfrmPzSr_modiZD: brings the signature names of vouchers up to date, on the
// voucher shown (written when it is next saved) or over a range of voucher
// numbers of a month at once (vouchers/PzSignatures.h).
//
// The entry window's link 『←修改本行』 calls RunSignatureNames.

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;
class TfrmPzSr;

// Set before the window is shown.
extern QString ModiZdSupervisor, ModiZdPoster, ModiZdReviewer, ModiZdPreparer;
// True after 确定; the mode chosen then: 0 this voucher, 1 a number range.
// The save writes the four names for mode 0 and leaves them for mode 1.
extern bool ModiZdConfirmed;
extern int ModiZdMode;

class TfrmPzSr_modiZD : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_modiZD(QWidget* parent = nullptr);
  ~TfrmPzSr_modiZD() override;

  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblNewZG = nullptr;
  QLabel* lblNewZD = nullptr;
  RadioGroup* rdoGrpMode = nullptr;
  QFrame* Panel1 = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QLineEdit* edtPzh1 = nullptr;
  QLineEdit* edtPzh2 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void rdoGrpModeClick();
  // The check of a field when it is left; false after its message.
  bool FieldExit(QLineEdit* edit);
  void btnYESClick();
  void btnNOClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
};

extern QPointer<TfrmPzSr_modiZD> frmPzSr_modiZD;

// The link 『←修改本行』 of the entry window's signature row: needs rights
// 58 to 61, a chosen set and browse state; shows the window with the set's
// names and the operator, then marks every line, and either shows the new
// names on the voucher (saved with it) or rewrites a number range at once.
void RunSignatureNames(TfrmPzSr* entry);
