#pragma once
// TfrmPzSr_DelSome: takes a month and a range of voucher numbers for batch
// deletion, checks the deletion rights of the vouchers in it, tells how many
// vouchers it holds and asks before the entry window deletes them
// (vouchers/PzDelSome.h).
//
//   DelSomeDb = …; DelSomeBookYear = …; DelSomeBookMonth = …;
//   frmPzSr_DelSome = new TfrmPzSr_DelSome; lblZtmc, lblYM, edtY, edtM,
//   edtPzh1, edtPzh2 := …; exec(); DelSomeConfirmed: delete the range

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class FieldEdits;

extern QString DelSomeDb;
extern int DelSomeBookYear, DelSomeBookMonth;
// True only after the question was answered Yes.
extern bool DelSomeConfirmed;

class TfrmPzSr_DelSome : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_DelSome(QWidget* parent = nullptr);
  ~TfrmPzSr_DelSome() override;

  QLabel* lblZtmc = nullptr;
  QLabel* lblYM = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QLineEdit* edtPzh1 = nullptr;
  QLineEdit* edtPzh2 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void btnYESClick();
  void btnNOClick();

 private:
  FieldEdits* m_edits = nullptr;
};

extern QPointer<TfrmPzSr_DelSome> frmPzSr_DelSome;
