#pragma once
// TfrmZfkjzd_change: the industry switch of the budget rules. Every budget
// account of the rule lines that begins with one four-digit first-level
// code is moved to another, so that rules written for one kind of unit serve
// another (vouchers/BudgetRules.h).

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Set by the editor before showing: the set's database file.
extern QString ZfkjzdChangeDbName;
// True when a switch was completed in this showing.
extern bool ZfkjzdChangeDone;

class TfrmZfkjzd_change : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZfkjzd_change(QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* edtDM_frm = nullptr;
  QLineEdit* edtDM_to = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();
  void btnCancelClick();

 protected:
  void FormShow() override;
};

extern QPointer<TfrmZfkjzd_change> frmZfkjzd_change;
