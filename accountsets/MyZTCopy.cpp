#include "accountsets/MyZTCopy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "accountsets/ZtCreate.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "shell/MyHelp.h"

namespace {

const QString kCopyPrefix = QStringLiteral("复制_");

QString periodText(const QString& caption, int year, int month) {
  return caption + QString::number(year) + QStringLiteral("年") + QString::number(month) +
         QStringLiteral("月");
}

void processEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

TfrmZTCopy::TfrmZTCopy(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmZTCopy"));
  setWindowTitle(QStringLiteral("复制与接收账套"));
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  BuildCopyPage();
  BuildReceivePage();
  LayOutAndConnect();

  FormCreate();
}

// The page 复制账套.
void TfrmZTCopy::BuildCopyPage() {
  auto* page1 = named(new QWidget, "TabSheet1");
  cmbZT = named(new QComboBox(page1), "cmbZT");
  cmbZT->setMinimumWidth(220);
  lblBeginYM1 = namedLabel(page1, "lblBeginYM1");
  lblJzYM1 = namedLabel(page1, "lblJzYM1");
  edtZtmc0 = namedEdit(page1, "edtZtmc0", 40);
  rdoCopy1 = named(new QRadioButton(QStringLiteral("完全复制( 除账套名称外其它完全一样，含凭证等 )"), page1),
                   "rdoCopy1");
  rdoCopy2 = named(new QRadioButton(QStringLiteral("部分复制"), page1), "rdoCopy2");
  rdoCopy2->setChecked(true);

  Panel1 = named(new QWidget(page1), "Panel1");
  chkBase =
      named(new QCheckBox(QStringLiteral("基本信息( 如：单位名称、审核人等；可在 [ 修改帐套信息 ] 中更改 )"),
                          Panel1),
            "chkBase");
  chkKjkm = named(new QCheckBox(QStringLiteral("会计科目( 必选 )"), Panel1), "chkKjkm");
  chkFzkm = named(new QCheckBox(QStringLiteral("辅助科目　→"), Panel1), "chkFzkm");
  chkCsye = named(new QCheckBox(QStringLiteral("初始余额　→"), Panel1), "chkCsye");
  chkQmpz = named(new QCheckBox(QStringLiteral("期末结转凭证设置"), Panel1), "chkQmpz");
  chkBbsj = named(new QCheckBox(QStringLiteral("报表设计　→　今后产生报表所必需的 ，建议选中它"), Panel1),
                  "chkBbsj");
  chkFzkm_NoYeNoCopy = named(
      new QCheckBox(QStringLiteral("没有余额的辅助科目不复制（必须勾选下方的 [初始余额] 才有效）"), Panel1),
      "chkFzkm_NoYeNoCopy");
  for (QCheckBox* c : {chkBase, chkKjkm, chkFzkm, chkCsye, chkQmpz, chkBbsj}) c->setChecked(true);
  {
    auto* v = new QVBoxLayout(Panel1);
    v->setContentsMargins(16, 0, 0, 0);
    for (QCheckBox* c : {chkBase, chkKjkm, chkFzkm, chkFzkm_NoYeNoCopy, chkCsye, chkQmpz, chkBbsj})
      v->addWidget(c);
  }

  Panel2 = named(new QWidget(page1), "Panel2");
  edtBeginY0 = namedEdit(Panel2, "edtBeginY0", 4);
  edtBeginM0 = namedEdit(Panel2, "edtBeginM0", 2);
  for (QLineEdit* e : {edtBeginY0, edtBeginM0}) {
    e->setMaximumWidth(60);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  {
    auto* h = new QHBoxLayout(Panel2);
    h->setContentsMargins(16, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("新账套的启用年月："), Panel2));
    h->addWidget(edtBeginY0);
    h->addWidget(new QLabel(QStringLiteral("年"), Panel2));
    h->addWidget(edtBeginM0);
    h->addWidget(new QLabel(QStringLiteral("月"), Panel2));
    h->addStretch();
  }
  prgBar1 = named(new QProgressBar(page1), "prgBar1");
  prgBar2 = named(new QProgressBar(page1), "prgBar2");
  btnCopy = namedButton(page1, "btnCopy", QStringLiteral("开始复制"));
  btnHelp = namedButton(page1, "btnHelp", QStringLiteral("操作说明"));
  btnClose = namedButton(page1, "btnClose", QStringLiteral("退出&Z"));
  {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("从哪个账套来："), page1), 0, 0);
    grid->addWidget(cmbZT, 0, 1);
    grid->addWidget(lblBeginYM1, 1, 1);
    grid->addWidget(lblJzYM1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("新账套的名称："), page1), 3, 0);
    grid->addWidget(edtZtmc0, 3, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);
    auto* v = new QVBoxLayout(page1);
    v->addLayout(grid);
    v->addWidget(rdoCopy1);
    v->addWidget(rdoCopy2);
    v->addWidget(Panel1);
    v->addWidget(Panel2);
    v->addStretch();
    v->addWidget(prgBar1);
    v->addWidget(prgBar2);
    v->addLayout(buttons);
  }
  PageControl1->addTab(page1, QStringLiteral("复制账套"));
}

// The page 接收账套.
void TfrmZTCopy::BuildReceivePage() {
  auto* page2 = named(new QWidget, "TabSheet2");
  lblCurDir = namedLabel(page2, "lblCurDir");
  lblCurDir->setWordWrap(true);
  lstCurZT = named(new QListWidget(page2), "lstCurZT");
  btnOtherDir = namedButton(page2, "btnOtherDir", QStringLiteral("..."));
  lblOtherDir = namedLabel(page2, "lblOtherDir");
  lblOtherDir->setWordWrap(true);
  pnlOtherZT = named(new QWidget(page2), "pnlOtherZT");
  chkLstOtherZT = named(new QListWidget(pnlOtherZT), "chkLstOtherZT");
  btnAllYes = namedButton(pnlOtherZT, "btnAllYes", QStringLiteral("全选"));
  btnAllNo = namedButton(pnlOtherZT, "btnAllNo", QStringLiteral("全不选"));
  {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAllYes);
    buttons->addWidget(btnAllNo);
    buttons->addStretch();
    auto* v = new QVBoxLayout(pnlOtherZT);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(chkLstOtherZT, 1);
    v->addLayout(buttons);
  }
  btnAccept = namedButton(page2, "btnAccept", QStringLiteral("开始接收"));
  btnClose2 = namedButton(page2, "btnClose2", QStringLiteral("退出&Z"));
  {
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("当前系统："), page2));
    left->addWidget(lblCurDir);
    left->addWidget(lstCurZT, 1);
    auto* otherHead = new QHBoxLayout;
    otherHead->addWidget(new QLabel(QStringLiteral("另一澄川系统："), page2));
    otherHead->addWidget(btnOtherDir);
    otherHead->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(otherHead);
    right->addWidget(lblOtherDir);
    right->addWidget(pnlOtherZT, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAccept);
    buttons->addWidget(btnClose2);
    auto* v = new QVBoxLayout(page2);
    v->addLayout(body, 1);
    v->addLayout(buttons);
  }
  PageControl1->addTab(page2, QStringLiteral("接收账套"));
}

void TfrmZTCopy::LayOutAndConnect() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  resize(640, 560);

  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  for (QLineEdit* e : {edtBeginY0, edtBeginM0}) {
    e->setValidator(digits);
    e->installEventFilter(this);
  }
  for (QPushButton* b : {btnCopy, btnHelp, btnClose, btnOtherDir, btnAllYes, btnAllNo, btnAccept, btnClose2})
    b->setAutoDefault(false);
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(rdoCopy1, &QRadioButton::clicked, this, &TfrmZTCopy::rdoCopy1Click);
  connect(rdoCopy2, &QRadioButton::clicked, this, &TfrmZTCopy::rdoCopy2Click);
  connect(chkKjkm, &QCheckBox::clicked, this, &TfrmZTCopy::chkKjkmClick);
  connect(chkCsye, &QCheckBox::clicked, this, &TfrmZTCopy::chkCsyeClick);
  connect(chkFzkm_NoYeNoCopy, &QCheckBox::clicked, this, &TfrmZTCopy::chkFzkm_NoYeNoCopyClick);
  connect(btnCopy, &QPushButton::clicked, this, &TfrmZTCopy::btnCopyClick);
  connect(btnHelp, &QPushButton::clicked, this, &TfrmZTCopy::btnHelpClick);
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(btnOtherDir, &QPushButton::clicked, this, &TfrmZTCopy::btnOtherDirClick);
  connect(btnAccept, &QPushButton::clicked, this, &TfrmZTCopy::btnAcceptClick);
  connect(btnAllYes, &QPushButton::clicked, this, &TfrmZTCopy::btnAllYesClick);
  connect(btnAllNo, &QPushButton::clicked, this, &TfrmZTCopy::btnAllNoClick);
  connect(btnClose2, &QPushButton::clicked, this, [this] { close(); });
}

TfrmZTCopy::~TfrmZTCopy() { FormClose(); }

void TfrmZTCopy::FormCreate() {
  prgBar1->hide();
  prgBar2->hide();
  pnlOtherZT->hide();
  showModeParts();
  // One query fills both lists.
  FillAccountSetCombo(m_sets, cmbZT, true);
  cmbZT->setCurrentIndex(-1);
  for (int i = 0; i < cmbZT->count(); ++i) lstCurZT->addItem(cmbZT->itemText(i));
  lblCurDir->setText(DataRoot);
}

void TfrmZTCopy::FormShow() {
  FitFormToScreen(this);
  PageControl1->setCurrentIndex(0);
  cmbZT->setFocus();
}

void TfrmZTCopy::FormClose() {
  if (m_closed) return;
  m_closed = true;
  CloseQuery(m_sets, true);
  CloseQuery(m_names, true);
}

void TfrmZTCopy::showModeParts() {
  const bool partial = rdoCopy2->isChecked();
  Panel1->setVisible(partial);
  Panel2->setVisible(partial);
}

void TfrmZTCopy::rdoCopy1Click() { showModeParts(); }
void TfrmZTCopy::rdoCopy2Click() { showModeParts(); }

void TfrmZTCopy::chkKjkmClick() { chkKjkm->setChecked(true); }

void TfrmZTCopy::chkCsyeClick() {
  if (chkCsye->isChecked()) chkFzkm->setChecked(true);
}

void TfrmZTCopy::chkFzkm_NoYeNoCopyClick() {
  if (!chkFzkm_NoYeNoCopy->isChecked()) return;
  chkCsye->setChecked(true);
  chkFzkm->setChecked(true);
}

void TfrmZTCopy::cmbZTSelect() {
  m_chosen = false;
  if (!m_sets || !LocateAccountSet(m_sets, cmbZT->currentText().trimmed())) return;
  m_source = ReadCopySource(*m_sets);
  m_chosen = true;
  if (!AccountSetDbExists(m_source.row.dbname.trimmed(), true)) m_source.row.dbname.clear();
  const AccountSetRow& r = m_source.row;
  lblBeginYM1->setText(periodText(QStringLiteral("启用年月："), r.beginYear, r.beginMonth));
  lblJzYM1->setText(periodText(QStringLiteral("记账年月："), r.jzYear, r.jzMonth));
  // A name of the user's own stays; the offered one follows the source.
  const QString typed = edtZtmc0->text().trimmed();
  if (typed.isEmpty() || typed.startsWith(kCopyPrefix)) edtZtmc0->setText(kCopyPrefix + r.mc.trimmed());
  edtBeginY0->setText(QString::number(r.jzYear));
  edtBeginM0->setText(QString::number(r.jzMonth));
}

bool TfrmZTCopy::edtBeginY0Exit() {
  const int year = Today().year();
  if (CheckNumberInput(QStringLiteral("新账套的启用年"), edtBeginY0->text(), 1, 0, year - 100, year + 100))
    return true;
  m_checking = true;
  edtBeginY0->setFocus();
  m_checking = false;
  return false;
}

bool TfrmZTCopy::edtBeginM0Exit() {
  if (CheckNumberInput(QStringLiteral("新账套的启用月"), edtBeginM0->text(), 1, 0, 1, 12)) return true;
  m_checking = true;
  edtBeginM0->setFocus();
  m_checking = false;
  return false;
}

bool TfrmZTCopy::CheckCopyInput() {
  edtZtmc0->setText(edtZtmc0->text().trimmed());
  const QString name = edtZtmc0->text();
  if (!CheckTextInput(QStringLiteral("新账套的名称"), name, 0, 2, 20, QStringLiteral("-1"),
                      QStringLiteral("-1"))) {
    edtZtmc0->setFocus();
    return false;
  }
  // Every set counts, hidden ones too.
  if (!OpenQuery(m_names, SystemDbFile, QStringLiteral("select * from ztGL"), false, {}, {}, {}, {}, true))
    return false;
  bool taken = false;
  try {
    for (m_names->first(); !m_names->eof() && !taken; m_names->next())
      taken = SameSetName(m_names->fieldByName(QStringLiteral("mc")).asString().trimmed(), name);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(SystemDbFile));
    CloseQuery(m_names, false);
    return false;
  }
  CloseQuery(m_names, false);
  if (taken) {
    ShowMessage(CopyNameTakenMessage());
    edtZtmc0->setFocus();
    return false;
  }
  if (rdoCopy2->isChecked()) {
    if (edtBeginY0->text().trimmed().isEmpty() || edtBeginM0->text().trimmed().isEmpty()) {
      ShowMessage(QStringLiteral("请输入新账套的启用年月！"));
      return false;
    }
    // A start refused on leaving its field never reaches the new set.
    if (!edtBeginY0Exit() || !edtBeginM0Exit()) return false;
  }
  if (!m_chosen) {
    ShowMessage(QStringLiteral("请选择一个源账套！"));
    return false;
  }
  if (m_source.row.dbname.trimmed().isEmpty() || !PlainSetFileName(m_source.row.dbname.trimmed())) {
    ShowMessage(CopySourceMissingMessage());
    return false;
  }
  return true;
}

void TfrmZTCopy::btnCopyClick() {
  if (chkCsye->isChecked()) chkFzkm->setChecked(true);
  if (!HasRight(10, 13)) return;
  if (!CheckCopyInput()) return;

  CopyOptions o;
  o.full = rdoCopy1->isChecked();
  o.base = chkBase->isChecked();
  o.items = chkFzkm->isChecked();
  o.openings = chkCsye->isChecked();
  o.autoVouchers = chkQmpz->isChecked();
  o.reportDesign = chkBbsj->isChecked();
  o.dropItemsWithoutBalance = chkFzkm_NoYeNoCopy->isChecked();
  o.beginYear = edtBeginY0->text().trimmed().toInt();
  o.beginMonth = edtBeginM0->text().trimmed().toInt();

  prgBar1->setRange(0, 100);
  prgBar1->setValue(0);
  prgBar2->setRange(0, 100);
  prgBar2->setValue(0);
  prgBar1->show();
  prgBar2->show();
  CopyProgress progress;
  progress.step = [this](int position) {
    prgBar1->setValue(position);
    processEvents();
  };
  progress.rows = [this](int value, int maximum) {
    prgBar2->setRange(0, maximum);
    prgBar2->setValue(value);
    if (value % 50 == 0) processEvents();
  };
  const CopyResult result = CopyAccountSet(m_source, edtZtmc0->text(), o, progress);
  if (result.outcome != CopyOutcome::Copied) {
    prgBar1->hide();
    prgBar2->hide();
    ShowMessage(result.message);
    return;
  }
  prgBar2->setValue(prgBar2->maximum());
  ShowMessage(result.message);
  accept();
}

void TfrmZTCopy::btnHelpClick() { ShowHelp(0); }

void TfrmZTCopy::btnOtherDirClick() {
  chkLstOtherZT->clear();
  m_otherSets.clear();
  const QString chosen = ChooseFolder(QStringLiteral("请选择"), lblOtherDir->text());
  if (chosen.trimmed().isEmpty()) return;
  const QString folder = NormalisedFolder(chosen);
  lblOtherDir->setText(folder);
  const auto refuse = [this](const QString& message) {
    ShowMessage(message);
    lblOtherDir->clear();
  };
  if (IsThisInstallation(folder)) return refuse(QStringLiteral("不能从当前的澄川系统中接收！"));
  OtherInstallation other;
  if (!LocateOtherInstallation(folder, other)) return refuse(OtherFolderWrongMessage(folder));
  if (IsThisInstallation(other.root)) return refuse(QStringLiteral("不能从当前的澄川系统中接收！"));
  try {
    m_otherSets = ReadOtherSets(other);
  } catch (const jetdb::Error&) {
    ShowMessage(QStringLiteral("另一澄川系统的数据不正确，无法接收！"));
    close();
    return;
  }
  m_other = other;
  for (const OtherSet& s : m_otherSets) AddCheckListItem(chkLstOtherZT, s.name());
  pnlOtherZT->show();
}

void TfrmZTCopy::btnAllYesClick() {
  for (int i = 0; i < chkLstOtherZT->count(); ++i) chkLstOtherZT->item(i)->setCheckState(Qt::Checked);
}

void TfrmZTCopy::btnAllNoClick() {
  for (int i = 0; i < chkLstOtherZT->count(); ++i) chkLstOtherZT->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmZTCopy::btnAcceptClick() {
  if (!HasRight(10, 14)) return;
  if (chkLstOtherZT->count() == 0) {
    ShowMessage(QStringLiteral("另一澄川系统里没有账套，请重新选择！"));
    return;
  }
  QList<OtherSet> chosen;
  for (int i = 0; i < chkLstOtherZT->count() && i < m_otherSets.size(); ++i)
    if (chkLstOtherZT->item(i)->checkState() == Qt::Checked) chosen << m_otherSets.at(i);
  if (chosen.isEmpty()) {
    ShowMessage(QStringLiteral("请勾选要接收的账套！"));
    return;
  }
  const ReceiveResult result = ReceiveAccountSets(m_other, chosen);
  if (result.outcome != ReceiveOutcome::Received) {
    ShowMessage(result.message);
    return;
  }
  CloseQuery(m_sets, true);
  // The sets are in either way; a failed upgrade has named them, and the
  // next start tries it again.
  if (UpgradeReceivedSets()) ShowMessage(QStringLiteral("接收完毕！"));
  accept();
}

bool TfrmZTCopy::eventFilter(QObject* watched, QEvent* event) {
  auto* e = qobject_cast<QLineEdit*>(watched);
  if (e && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() == 1 && key->text().at(0).isPrint()) {
      QChar c = key->text().at(0);
      FilterNumberKey(e->text(), e->selectionStart() >= 0 ? e->selectionStart() : e->cursorPosition(),
                      int(e->selectedText().size()), c, 1, 0);
      if (c.isNull()) return true;
    }
  } else if (e && event->type() == QEvent::FocusOut && !m_checking && e->isVisible()) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (e == edtBeginY0) edtBeginY0Exit();
      if (e == edtBeginM0) edtBeginM0Exit();
    }
  }
  return FormDialog::eventFilter(watched, event);
}
