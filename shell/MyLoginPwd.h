#pragma once
// TfrmLoginPwd: the password dialog of the login window. The new password
// is typed twice; the dialog hands it back through the two module values.

#include "foundation/widgets/FormKit.h"

class QLabel;
class QLineEdit;
class QPushButton;

// True when the dialog closed with a confirmed password.
extern bool PwdDialogConfirmed;
// The confirmed password, trimmed and lower-cased. The reader clears it
// once it has hashed it.
extern QString PwdDialogNewPassword;

class TfrmLoginPwd : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmLoginPwd(QWidget* owner = nullptr);
  ~TfrmLoginPwd() override;

  // The line above the boxes; its text is set by the caller.
  QLabel* Label1 = nullptr;

  void btnSaveClick();
  void btnCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();

  QLineEdit* edtMM1 = nullptr;
  QLineEdit* edtMM2 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
};
