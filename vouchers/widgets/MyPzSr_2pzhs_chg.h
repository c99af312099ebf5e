#pragma once
// TfrmPzSr_2pzhs_chg: asks what to do when a voucher is saved under a number
// another voucher of its month already has — exchange the two numbers, insert
// it before that voucher and move the later ones up, or merge the two. It only
// returns the choice; the entry window carries it out.
//
//   delete frmPzSr_2pzhs_chg;
//   TwoPzhYear = …; TwoPzhMonth = …; TwoPzhOld = 7; TwoPzhNew = 3;
//   frmPzSr_2pzhs_chg = new TfrmPzSr_2pzhs_chg;
//   frmPzSr_2pzhs_chg->exec();
//   switch (TwoPzhChoice) …

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QPushButton;
class RadioGroup;

// Set before the dialog is made.
extern QString TwoPzhYear;
extern QString TwoPzhMonth;
extern int TwoPzhOld;  // the voucher's saved number
extern int TwoPzhNew;  // the number typed
// 0 swap, 1 insert and move the later ones, 2 merge, 9 cancelled.
extern int TwoPzhChoice;

class TfrmPzSr_2pzhs_chg : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_2pzhs_chg(QWidget* parent = nullptr);
  ~TfrmPzSr_2pzhs_chg() override;

  QLabel* Panel1 = nullptr;
  RadioGroup* rdoGrp1 = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNO = nullptr;

  void btnYesClick();
  void btnNOClick();

 private:
  void FormCreate();
};

extern QPointer<TfrmPzSr_2pzhs_chg> frmPzSr_2pzhs_chg;
