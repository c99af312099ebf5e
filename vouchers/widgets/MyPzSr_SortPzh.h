#pragma once
// TfrmPzSr_SortPzh: renumbers one month's vouchers 1..n in the order of
// their dates (foundation/MyPzhRenumber.h), without a question.
//
//   SortPzhDb = …; frmPzSr_SortPzh = new TfrmPzSr_SortPzh;
//   lblZtmc, lblYM, edtY, edtM := …; exec(); SortPzhDone: the entry window reloads

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class FieldEdits;

extern QString SortPzhDb;
extern bool SortPzhDone;

class TfrmPzSr_SortPzh : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_SortPzh(QWidget* parent = nullptr);
  ~TfrmPzSr_SortPzh() override;

  QLabel* lblZtmc = nullptr;
  QLabel* lblYM = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNO = nullptr;

  void btnYesClick();
  void btnNOClick();

 private:
  FieldEdits* m_edits = nullptr;
};

extern QPointer<TfrmPzSr_SortPzh> frmPzSr_SortPzh;
