#include "shell/MyLogin.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "foundation/AppTitle.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/MyLoginAdm.h"
#include "shell/MyLoginPwd.h"
#include "shell/OperatorTable.h"

TfrmLogin* frmLogin = nullptr;

namespace {

const QString kOperatorsSql = QStringLiteral("select * from urGL");

void setBackground(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  w->setPalette(p);
}

// The heading's picture: a padlock.
QPixmap headingPicture() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 3));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
  p.drawLine(QPointF(9, 11), QPointF(9, 15));
  p.drawLine(QPointF(23, 11), QPointF(23, 15));
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.setBrush(QColor(218, 165, 32));
  p.drawRoundedRect(QRectF(5, 14, 22, 16), 3, 3);
  p.setBrush(QColor(60, 40, 0));
  p.drawEllipse(QRectF(14, 18, 4, 4));
  p.drawRect(QRectF(15, 21, 2, 5));
  return pixmap;
}

}  // namespace

// Escape does not close the window; only 登　录 and 退　出 do.
TfrmLogin::TfrmLogin(QWidget* parent) : FormDialog(parent, Escape::Ignored) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmLogin"));
  // A tool window without border icons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  Panel1 = named(new QFrame(this), "Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto* picture = namedLabel(Panel1, "Image1", {});
  picture->setPixmap(headingPicture());
  auto* heading = namedLabel(Panel1, "lblHeading", QStringLiteral("操作员登录"));
  QFont headingFont = heading->font();
  headingFont.setPointSize(headingFont.pointSize() + 4);
  headingFont.setBold(true);
  heading->setFont(headingFont);
  auto* headingRow = new QHBoxLayout(Panel1);
  headingRow->addWidget(picture);
  headingRow->addWidget(heading);
  headingRow->addStretch();

  Label1 = namedLabel(this, "Label1", QStringLiteral("代    号"));
  Label2 = namedLabel(this, "Label2", QStringLiteral("名    称"));
  Label3 = namedLabel(this, "Label3", QStringLiteral("密    码"));
  edtBH = named(new QLineEdit(this), "edtBH");
  edtBH->setMaxLength(4);
  edtBH->setToolTip(QStringLiteral("可回车移动"));
  edtMC = named(new QLineEdit(this), "edtMC");
  edtMC->setEnabled(false);
  edtMC->setReadOnly(true);
  edtMC->setToolTip(QStringLiteral("不能输入"));
  edtMM = named(new QLineEdit(this), "edtMM");
  edtMM->setMaxLength(PasswordMaxLength);
  edtMM->setEchoMode(QLineEdit::Password);
  edtMM->setToolTip(QStringLiteral("可回车移动"));
  SetImeMode(edtBH, false);
  SetImeMode(edtMM, false);

  auto* fields = new QGridLayout;
  fields->addWidget(Label1, 0, 0);
  fields->addWidget(edtBH, 0, 1);
  fields->addWidget(Label2, 1, 0);
  fields->addWidget(edtMC, 1, 1);
  fields->addWidget(Label3, 2, 0);
  fields->addWidget(edtMM, 2, 1);

  Panel3 = named(new QFrame(this), "Panel3");
  Panel3->setFrameShape(QFrame::StyledPanel);
  btnOK = namedButton(Panel3, "btnOK", QStringLiteral("登　录"));
  btnPwd = namedButton(Panel3, "btnPwd", QStringLiteral("修改密码"));
  btnUsers = namedButton(Panel3, "btnUsers", QStringLiteral("操作员管理"));
  btnClose = namedButton(Panel3, "btnClose", QStringLiteral("退　出&Z"));
  auto* buttons = new QHBoxLayout(Panel3);
  for (QPushButton* b : {btnOK, btnPwd, btnUsers, btnClose}) buttons->addWidget(b);

  Panel4 = namedLabel(this, "Panel4", {});
  Panel4->setFrameShape(QFrame::Panel);
  Panel4->setFrameShadow(QFrame::Sunken);
  Panel4->setWordWrap(true);
  Panel5 = namedLabel(this, "Panel5", {});
  Panel5->setFrameShape(QFrame::Panel);
  Panel5->setFrameShadow(QFrame::Sunken);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addLayout(fields);
  layout->addWidget(Panel3);
  layout->addWidget(Panel4);
  layout->addWidget(Panel5);

  edtBH->installEventFilter(this);
  edtMM->installEventFilter(this);
  Label3->installEventFilter(this);
  Panel3->installEventFilter(this);
  Panel5->installEventFilter(this);
  connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
  connect(btnPwd, &QPushButton::clicked, this, &TfrmLogin::btnPwdClick);
  connect(btnUsers, &QPushButton::clicked, this, &TfrmLogin::btnUsersClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmLogin::btnCloseClick);

  FormCreate();
}

TfrmLogin::~TfrmLogin() {
  FormClose();
  if (frmLogin == this) frmLogin = nullptr;
}

void TfrmLogin::FormCreate() {
  QString caption = ApplicationTitle();
  const QString ini = IniFileName();
  if (IniReadString(ini, QStringLiteral("AppChange"), QStringLiteral("change"), QStringLiteral("no")) ==
      QLatin1String("yes"))
    caption = IniReadString(ini, QStringLiteral("AppChange"), QStringLiteral("caption"), {});
  setWindowTitle(caption);

  setBackground(Panel1, QColor(236, 233, 216));
  EnsureOperatorPasswordColumn();
  OpenOperators();

  const int count = OperatorCount();
  if (count == 0) {
    setBackground(Panel4, QColor(173, 216, 230));
    Panel4->setText(QStringLiteral("系统中没有操作员，请点击[操作员管理]增加。"));
  } else if (count == 1) {
    m_query->first();
    const OperatorRow row = ReadOperatorRow(*m_query);
    edtBH->setText(m_query->fieldByName(QStringLiteral("bh")).asString());
    edtMC->setText(row.name);
    Panel4->setText(QStringLiteral("默认操作员代号为 1，密码为空；点击[操作员管理]可增加新操作员"));
  }

  setTextColour(Panel5, QColor(192, 192, 192));
  Panel5->setText(QStringLiteral("所在文件夹：") + DataRoot);
  Panel5->setToolTip(QStringLiteral("双击本处、可将该文件夹名称送入剪贴板"));

  InitRightsCatalogue();
  resize(420, 300);
}

void TfrmLogin::FormShow() {
  FitFormToScreen(this);
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TfrmLogin::FormClose() { CloseQuery(m_query, true); }

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtBH && event->type() == QEvent::FocusOut) {
    edtBHExit();
  } else if (isEnterPress(event) && (watched == edtBH || watched == edtMM)) {
    if (watched == edtBH)
      edtMM->setFocus();
    else
      btnOK->setFocus();
    return true;
  } else if (watched == Label3 && event->type() == QEvent::MouseButtonRelease) {
    Label3Click();
  } else if (watched == Label3 && event->type() == QEvent::MouseButtonDblClick) {
    Label3DblClick();
    return true;
  } else if (watched == Panel3 && event->type() == QEvent::MouseButtonDblClick) {
    Panel3DblClick();
    return true;
  } else if (watched == Panel5 && event->type() == QEvent::MouseButtonDblClick) {
    Panel5DblClick();
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmLogin::OpenOperators() {
  // A file that cannot be read has shown its error; no operator is listed.
  if (!OpenQuery(m_query, OperatorsFile(), kOperatorsSql, false, {}, {}, {}, {}, true))
    CloseQuery(m_query, true);
}

int TfrmLogin::OperatorCount() const { return m_query && m_query->isOpen() ? m_query->recordCount() : 0; }

void TfrmLogin::LookUpOperator() {
  m_found = false;
  m_foundCode.clear();
  m_foundName.clear();
  m_foundPassword.clear();
  m_foundIsAdmin = true;
  m_foundRights.clear();
  m_typedCode = edtBH->text().trimmed().toLower();
  m_typedName = edtMC->text().trimmed();
  m_typedPassword = edtMM->text();
  if (m_typedCode.isEmpty() || OperatorCount() == 0) return;
  if (!LocateOperatorCode(*m_query, m_typedCode)) return;
  const OperatorRow row = ReadOperatorRow(*m_query);
  m_found = true;
  m_foundCode = row.code;
  m_foundName = row.name;
  m_foundPassword = row.password;
  m_foundIsAdmin = row.isAdmin;
  m_foundRights = row.rights;
}

bool TfrmLogin::VerifyLogin() {
  LoginCheck check = LoginCheck::Passed;
  if (OperatorCount() == 0) {
    check = LoginCheck::NoOperators;
  } else if (edtBH->text().trimmed().isEmpty()) {
    check = LoginCheck::NoCode;
  } else {
    LookUpOperator();
    if (!m_found)
      check = LoginCheck::NoSuchOperator;
    else if (!PasswordMatches(m_foundPassword, m_typedPassword))
      check = LoginCheck::WrongPassword;
  }
  if (check == LoginCheck::Passed) return true;
  ShowMessage(LoginCheckMessage(check));
  return false;
}

void TfrmLogin::edtBHExit() {
  LookUpOperator();
  edtMC->setText(m_foundName);
}

void TfrmLogin::btnOKClick() {
  if (!VerifyLogin()) return;
  OperatorName = m_foundName;
  OperatorPassword = m_foundPassword;
  OperatorIsAdmin = m_foundIsAdmin;
  OperatorRights = m_foundRights;
  const QString ini = IniFileName();
  ImeChineseIndex = 0;
  bool ok = false;
  const int index =
      IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0"))
          .toInt(&ok);
  if (ok) ImeChineseIndex = index;
  ImeForce = IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_force"),
                           QStringLiteral("0")) == QLatin1String("1");
  accept();
}

void TfrmLogin::btnPwdClick() {
  if (!VerifyLogin()) return;
  const int row = m_query->recNo();
  PwdDialogConfirmed = false;
  auto dialog = std::make_unique<TfrmLoginPwd>(this);
  dialog->move(frameGeometry().right() + 1, frameGeometry().top());
  dialog->Label1->setText(QStringLiteral("将") + edtMC->text() + QStringLiteral("的密码修改为："));
  dialog->exec();
  dialog.reset();
  const QString password = PwdDialogNewPassword;
  PwdDialogNewPassword.clear();
  if (!PwdDialogConfirmed) return;
  try {
    m_query->setRecNo(row);
    WriteOperatorPassword(*m_query, password);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(OperatorsFile()));
    return;
  }
  ShowMessage(m_foundName + QStringLiteral("的密码已修改！"));
}

void TfrmLogin::btnUsersClick() {
  // A table that could not be read is no empty table: only an empty one
  // lets management open unchecked.
  if (!m_query || !m_query->isOpen()) {
    OpenOperators();
    if (!m_query || !m_query->isOpen()) return;
  }
  const int count = OperatorCount();
  if (count > 0) {
    if (!VerifyLogin()) return;
    if (count > 1 && !m_foundIsAdmin) {
      ShowMessage(QStringLiteral(
          "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
          "　　进入登录界面的【操作员管理】处查看。"));
      return;
    }
    if (count == 1 && !m_foundIsAdmin) {
      try {
        m_query->edit();
        m_query->fieldByName(QStringLiteral("IsAdmin")).setAsBoolean(true);
        m_query->post();
      } catch (const jetdb::Error& e) {
        m_query->cancel();
        ShowDbError(e.message(), DbFilePath(OperatorsFile()));
        return;
      }
    }
  }
  // The operators table is rewritten by management; the query is opened
  // again afterwards.
  CloseQuery(m_query, true);
  {
    auto dialog = std::make_unique<TfrmLoginAdm>(this);
    dialog->exec();
  }
  OpenOperators();
  if (OperatorCount() > 0) {
    setBackground(Panel4, QColor(211, 211, 211));
    Panel4->clear();
    edtBH->setFocus();
  }
}

void TfrmLogin::btnCloseClick() { reject(); }

void TfrmLogin::Label3Click() {
  // The stored value is a hash: nothing of it is copied or shown.
  LookUpOperator();
  if (!m_found) ShowMessage(QStringLiteral("没有代号为 [") + m_typedCode + QStringLiteral("] 的操作员"));
}

void TfrmLogin::Label3DblClick() {
  LookUpOperator();
  if (!m_found) ShowMessage(QStringLiteral("没有代号为 [") + m_typedCode + QStringLiteral("] 的操作员"));
}

void TfrmLogin::Panel3DblClick() {
  if (!m_query || !m_query->isOpen()) return;
  ShowMessage(OperatorsListMessage(*m_query));
}

void TfrmLogin::Panel5DblClick() {
  CopyToClipboard(DataRoot, false);
  ShowMessage(QStringLiteral("软件所在文件夹全路径的名称已送入剪贴板"));
}

void ShowLoginWindow() {
  frmLogin = new TfrmLogin;
  frmLogin->exec();
  delete frmLogin;
  frmLogin = nullptr;
}
