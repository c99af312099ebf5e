#include "shell/MyLoginPwd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyPassword.h"
#include "foundation/widgets/MyScreenFit.h"

bool PwdDialogConfirmed = false;
QString PwdDialogNewPassword;

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name) {
  return namedEdit(parent, name, PasswordMaxLength, true);
}

}  // namespace

// Escape does not close the dialog; only its two buttons do.
TfrmLoginPwd::TfrmLoginPwd(QWidget* owner) : FormDialog(owner, Escape::Ignored) {
  setObjectName(QStringLiteral("frmLoginPwd"));
  setWindowTitle(QStringLiteral("修改密码"));
  PwdDialogConfirmed = false;

  Label1 = named(new QLabel(this), "Label1");
  auto* label2 = named(new QLabel(QStringLiteral("新密码"), this), "Label2");
  auto* label3 = named(new QLabel(QStringLiteral("再输一次"), this), "Label3");
  edtMM1 = passwordBox(this, "edtMM1");
  edtMM2 = passwordBox(this, "edtMM2");
  btnSave = named(new QPushButton(QStringLiteral("保存"), this), "btnSave");
  btnCancel = named(new QPushButton(QStringLiteral("放弃&Z"), this), "btnCancel");

  auto* fields = new QGridLayout;
  fields->addWidget(label2, 0, 0);
  fields->addWidget(edtMM1, 0, 1);
  fields->addWidget(label3, 1, 0);
  fields->addWidget(edtMM2, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  edtMM1->installEventFilter(this);
  edtMM2->installEventFilter(this);
  connect(btnSave, &QPushButton::clicked, this, &TfrmLoginPwd::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginPwd::btnCancelClick);
  FormCreate();
}

TfrmLoginPwd::~TfrmLoginPwd() = default;

void TfrmLoginPwd::FormCreate() {
  resize(300, 170);
  FitFormToScreen(this);
}

bool TfrmLoginPwd::eventFilter(QObject* watched, QEvent* event) {
  if (isEnterPress(event)) {
    if (watched == edtMM1) edtMM2->setFocus();
    if (watched == edtMM2) btnSave->setFocus();
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmLoginPwd::btnSaveClick() {
  PwdDialogNewPassword = NormalisedPassword(edtMM1->text());
  const QString again = NormalisedPassword(edtMM2->text());
  if (PwdDialogNewPassword != again) {
    PwdDialogNewPassword.clear();
    ShowMessage(QStringLiteral("两次密码不符！"));
    PwdDialogConfirmed = false;
    return;
  }
  PwdDialogConfirmed = true;
  accept();
}

void TfrmLoginPwd::btnCancelClick() {
  PwdDialogConfirmed = false;
  PwdDialogNewPassword.clear();
  reject();
}
