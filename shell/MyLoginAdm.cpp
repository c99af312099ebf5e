#include "shell/MyLoginAdm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "foundation/MessageFacade.h"
#include "foundation/MyPassword.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/MyUserQX.h"
#include "shell/OperatorTable.h"

namespace {

const QString kOperatorsSql = QStringLiteral("select bh,mc,xh,mm,IsAdmin from urGL order by bh");

// A caption panel: grey 211.
QLabel* captionPanel(QWidget* parent, const char* name, const QString& text) {
  QLabel* l = namedLabel(parent, name, text);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Raised);
  l->setAlignment(Qt::AlignCenter);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, QColor(211, 211, 211));
  l->setPalette(p);
  l->setAutoFillBackground(true);
  return l;
}

QString typed(const QLineEdit* e) { return e->text().trimmed().toLower(); }

}  // namespace

// Escape does not close the window; only 退出 does.
TfrmLoginAdm::TfrmLoginAdm(QWidget* owner) : FormDialog(owner, Escape::Ignored) {
  setObjectName(QStringLiteral("frmLoginAdm"));
  setWindowTitle(QStringLiteral("操作员管理"));

  pnlHeading = captionPanel(this, "pnlHeading", QStringLiteral("操作员管理"));
  QFont headingFont = pnlHeading->font();
  headingFont.setPointSize(headingFont.pointSize() + 4);
  headingFont.setBold(true);
  pnlHeading->setFont(headingFont);
  pnlUsers = captionPanel(this, "pnlUsers", QStringLiteral("所有操作员"));
  pnlDetail = captionPanel(this, "pnlDetail", QStringLiteral("操作员信息"));
  lstUsers = named(new QListWidget(this), "lstUsers");

  edtBH = namedEdit(this, "edtBH", 4, false);
  edtMC = namedEdit(this, "edtMC", 8, false);
  edtMM1 = namedEdit(this, "edtMM1", PasswordMaxLength, true);
  edtMM2 = namedEdit(this, "edtMM2", PasswordMaxLength, true);
  lblMM1 = namedLabel(this, "lblMM1", QStringLiteral("密　　码"));
  lblMM2 = namedLabel(this, "lblMM2", QStringLiteral("二次输入"));
  chkIsAdm = named(new QCheckBox(QStringLiteral("设为管理员"), this), "chkIsAdm");
  btnSave = namedButton(this, "btnSave", QStringLiteral("保  存"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放  弃"));
  lblNote1 = namedLabel(this, "lblNote1", {});
  lblNote2 = namedLabel(this, "lblNote2", {});
  auto* lblNote3 =
      namedLabel(this, "lblNote3", QStringLiteral("第一个操作员将自动为管理员(必须始终保持至少一个管理员)"));
  btnQX = namedButton(this, "btnQX", QStringLiteral("设置操作员权限"));
  btnAdd = namedButton(this, "btnAdd", QStringLiteral("增加"));
  btnDel = namedButton(this, "btnDel", QStringLiteral("删除"));
  btnModi = namedButton(this, "btnModi", QStringLiteral("修改"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));

  auto* fields = new QGridLayout;
  fields->addWidget(namedLabel(this, "lblBH", QStringLiteral("代　　号")), 0, 0);
  fields->addWidget(edtBH, 0, 1);
  fields->addWidget(namedLabel(this, "lblMC", QStringLiteral("名　　称")), 1, 0);
  fields->addWidget(edtMC, 1, 1);
  fields->addWidget(lblNote1, 1, 2);
  fields->addWidget(lblMM1, 2, 0);
  fields->addWidget(edtMM1, 2, 1);
  fields->addWidget(lblMM2, 3, 0);
  fields->addWidget(edtMM2, 3, 1);
  fields->addWidget(chkIsAdm, 4, 1);
  fields->addWidget(lblNote2, 4, 2);
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch();
  saveRow->addWidget(btnSave);
  saveRow->addWidget(btnCancel);
  auto* detail = new QVBoxLayout;
  detail->addWidget(pnlDetail);
  detail->addLayout(fields);
  detail->addLayout(saveRow);
  detail->addStretch();
  auto* users = new QVBoxLayout;
  users->addWidget(pnlUsers);
  users->addWidget(lstUsers);
  auto* middle = new QHBoxLayout;
  middle->addLayout(users, 1);
  middle->addLayout(detail, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnQX, btnAdd, btnDel, btnModi, btnClose}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlHeading);
  layout->addLayout(middle);
  layout->addWidget(lblNote3);
  layout->addLayout(buttons);

  for (QLineEdit* e : {edtBH, edtMC, edtMM1, edtMM2}) e->installEventFilter(this);
  connect(lstUsers, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) lstUsersClick();
  });
  connect(lstUsers, &QListWidget::itemClicked, this, [this] { lstUsersClick(); });
  connect(btnAdd, &QPushButton::clicked, this, &TfrmLoginAdm::btnAddClick);
  connect(btnModi, &QPushButton::clicked, this, &TfrmLoginAdm::btnModiClick);
  connect(btnDel, &QPushButton::clicked, this, &TfrmLoginAdm::btnDelClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginAdm::btnCancelClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmLoginAdm::btnSaveClick);
  connect(btnQX, &QPushButton::clicked, this, &TfrmLoginAdm::btnQXClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  FormCreate();
}

TfrmLoginAdm::~TfrmLoginAdm() { FormClose(); }

void TfrmLoginAdm::FormCreate() {
  lblNote1->setText(QStringLiteral("←以某操作员登陆并填制凭证，则该操作员即为凭证制单人"));
  lblNote2->setText(QStringLiteral("←设为管理员的操作员，才具有删除账套、设置他人操作权限等功能"));
  SetMode(Mode::View);
  EnsureOperatorPasswordColumn();
  // A file that cannot be read has shown its error; the list stays empty.
  if (!OpenQuery(m_query, OperatorsFile(), kOperatorsSql, false, {}, {}, {}, {}, true))
    CloseQuery(m_query, true);
  FillList();
  resize(640, 400);
  FitFormToScreen(this);
}

void TfrmLoginAdm::FormClose() {
  CloseQuery(m_query, true);
  delete m_rightsEditor.data();
}

// Enter in a box does not press a button.
bool TfrmLoginAdm::eventFilter(QObject* watched, QEvent* event) {
  if (isEnterPress(event)) return true;
  return FormDialog::eventFilter(watched, event);
}

void TfrmLoginAdm::SetMode(Mode mode) {
  m_mode = mode;
  const bool view = mode == Mode::View;
  lstUsers->setEnabled(view);
  const bool passwords = mode == Mode::Add;
  for (QWidget* w : std::initializer_list<QWidget*>{lblMM1, lblMM2, edtMM1, edtMM2}) w->setVisible(passwords);
  edtMM1->clear();
  edtMM2->clear();
  btnSave->setVisible(!view);
  btnCancel->setVisible(!view);
  for (QWidget* w : std::initializer_list<QWidget*>{edtBH, edtMC, chkIsAdm}) w->setEnabled(!view);
  for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnDel, btnModi}) w->setEnabled(view);
  switch (mode) {
    case Mode::View:
      pnlDetail->setText(QStringLiteral("操作员信息"));
      break;
    case Mode::Add:
      pnlDetail->setText(QStringLiteral("增加操作员"));
      chkIsAdm->setChecked(false);
      break;
    case Mode::Modify:
      pnlDetail->setText(QStringLiteral("修改操作员信息"));
      break;
  }
}

void TfrmLoginAdm::FillList() {
  const QSignalBlocker block(lstUsers);
  lstUsers->clear();
  m_selectedRecNo = 0;
  if (!m_query || !m_query->isOpen()) return;
  for (m_query->first(); !m_query->eof(); m_query->next())
    lstUsers->addItem(m_query->fieldByName(QStringLiteral("mc")).asString());
  lstUsers->setCurrentRow(-1);
}

bool TfrmLoginAdm::LocateSelected() {
  m_selectedRecNo = 0;
  const QListWidgetItem* item = lstUsers->currentItem();
  if (!item || !item->isSelected() || !m_query || !m_query->isOpen()) return false;
  if (!LocateOperatorName(*m_query, item->text())) return false;
  m_selectedRecNo = m_query->recNo();
  return true;
}

void TfrmLoginAdm::lstUsersClick() {
  if (!LocateSelected()) return;
  edtBH->setText(m_query->fieldByName(QStringLiteral("bh")).asString());
  edtMC->setText(m_query->fieldByName(QStringLiteral("mc")).asString());
  chkIsAdm->setChecked(m_query->fieldByName(QStringLiteral("IsAdmin")).asBoolean());
}

void TfrmLoginAdm::btnAddClick() {
  SetMode(Mode::Add);
  edtBH->clear();
  edtMC->clear();
  edtMM1->clear();
  edtMM2->clear();
  edtBH->setFocus();
}

void TfrmLoginAdm::btnModiClick() {
  if (!LocateSelected()) {
    ShowMessage(QStringLiteral("请选择一个操作员。"));
    return;
  }
  SetMode(Mode::Modify);
  edtBH->setFocus();
}

void TfrmLoginAdm::btnDelClick() {
  if (lstUsers->count() == 1) {
    ShowMessage(QStringLiteral("只剩下一个操作员，不能再删除了。"));
    return;
  }
  if (!LocateSelected()) {
    ShowMessage(QStringLiteral("请选择一个操作员。"));
    return;
  }
  // Management must stay reachable: the last administrator stays.
  if (m_query->fieldByName(QStringLiteral("IsAdmin")).asBoolean() &&
      CountAdministrators(*m_query).count <= 1) {
    ShowMessage(QStringLiteral("该操作员是唯一的管理员，不能删除。\n\n(必须始终保持至少一个管理员)"));
    return;
  }
  try {
    m_query->remove();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(OperatorsFile()));
    return;
  }
  FillList();
  edtBH->clear();
  edtMC->clear();
  chkIsAdm->setChecked(false);
}

void TfrmLoginAdm::btnCancelClick() { SetMode(Mode::View); }

void TfrmLoginAdm::btnSaveClick() {
  if (m_mode == Mode::View || !m_query || !m_query->isOpen()) return;
  const bool adding = m_mode == Mode::Add;
  const OperatorInput input{typed(edtBH), typed(edtMC), typed(edtMM1), typed(edtMM2)};
  const OperatorCheck check = ValidateOperator(*m_query, input, adding, m_selectedRecNo);
  if (check != OperatorCheck::Passed) {
    ShowMessage(OperatorCheckMessage(check));
    return;
  }
  const bool hadRows = m_query->recordCount() > 0;
  const AdministratorCount admins = CountAdministrators(*m_query);
  const QListWidgetItem* selected = lstUsers->currentItem();
  const QString selectedName = selected ? selected->text() : QString();
  try {
    QString hash;
    if (adding) hash = HashPassword(input.password1);
    if (adding) {
      m_query->append();
    } else {
      m_query->setRecNo(m_selectedRecNo);
      m_query->edit();
    }
    m_query->fieldByName(QStringLiteral("bh")).setAsString(input.code);
    m_query->fieldByName(QStringLiteral("mc")).setAsString(input.name);
    if (adding) m_query->fieldByName(QStringLiteral("mm")).setAsString(hash);
    if (!hadRows) chkIsAdm->setChecked(true);
    // The only administrator keeps the flag whatever the box says.
    if (!adding && admins.count <= 1 && selectedName == admins.lastName) chkIsAdm->setChecked(true);
    m_query->fieldByName(QStringLiteral("IsAdmin")).setAsBoolean(chkIsAdm->isChecked());
    m_query->post();
  } catch (const jetdb::Error& e) {
    m_query->cancel();
    ShowDbError(e.message(), DbFilePath(OperatorsFile()));
    return;
  } catch (const std::exception& e) {
    m_query->cancel();
    ShowMessage(QString::fromLocal8Bit(e.what()));
    return;
  }
  FillList();
  SetMode(Mode::View);
}

void TfrmLoginAdm::btnQXClick() {
  if (!m_rightsEditor) m_rightsEditor = new TfrmUserQX(this);
  m_rightsEditor->exec();
  delete m_rightsEditor.data();
}
