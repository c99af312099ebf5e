#pragma once
// TfrmLogin: the operator types a code and a password; a successful login
// fills the login state (foundation/MyRights.h) and closes the window. From
// here the operator changes his password and, as an administrator, opens
// operator management.

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmLogin(QWidget* parent = nullptr);
  ~TfrmLogin() override;

  // The handlers, also driven by tests.
  void LookUpOperator();
  bool VerifyLogin();
  void edtBHExit();
  void btnOKClick();
  void btnPwdClick();
  void btnUsersClick();
  void btnCloseClick();
  void Label3Click();
  void Label3DblClick();
  void Panel3DblClick();
  void Panel5DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void OpenOperators();
  int OperatorCount() const;

  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edtBH = nullptr;
  QLineEdit* edtMC = nullptr;
  QLineEdit* edtMM = nullptr;
  QFrame* Panel3 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnPwd = nullptr;
  QPushButton* btnUsers = nullptr;
  QPushButton* btnClose = nullptr;
  QLabel* Panel4 = nullptr;
  QLabel* Panel5 = nullptr;

  DbQuery m_query;  // select * from urGL

  // The last look-up: what was typed, and the operator found.
  QString m_typedCode;      // trimmed, lower-cased
  QString m_typedName;      // trimmed
  QString m_typedPassword;  // as typed; trimmed and lower-cased where it is verified
  bool m_found = false;
  QString m_foundCode;
  QString m_foundName;
  QString m_foundPassword;  // the stored hash
  bool m_foundIsAdmin = true;
  QString m_foundRights;
};

// The login window while it exists.
extern TfrmLogin* frmLogin;

// Creates the login window, shows it modally and frees it; start-up's login step.
void ShowLoginWindow();
