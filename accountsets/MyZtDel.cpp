#include "accountsets/MyZtDel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "accountsets/ZtMaint.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

const QString kPasswordTitle = QStringLiteral("密码确认");

}  // namespace

// ---- TfrmZtDel2 -------------------------------------------------------------

TfrmZtDel2::TfrmZtDel2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZtDel2"));
  setWindowTitle(QStringLiteral("隐藏账套"));
  lblMemo = namedLabel(
      this, "lblMemo",
      QStringLiteral(
          "将要隐藏的账套打勾并保存，\n反之，去掉打勾并保存即可。\n\n注：被隐藏的账套所有地方均不显示！"));
  lblMemo->setWordWrap(true);
  CheckListBox1 = named(new QListWidget(this), "CheckListBox1");
  btnAllYes = namedButton(this, "btnAllYes", QStringLiteral("全选"));
  btnAllNot = namedButton(this, "btnAllNot", QStringLiteral("全不选"));
  btnAllReverse = namedButton(this, "btnAllReverse", QStringLiteral("反选"));
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放弃&Z"));
  for (QPushButton* b : {btnAllYes, btnAllNot, btnAllReverse, btnSave, btnCancel}) b->setAutoDefault(false);
  connect(btnAllYes, &QPushButton::clicked, this, [this] { tickAll(0); });
  connect(btnAllNot, &QPushButton::clicked, this, [this] { tickAll(1); });
  connect(btnAllReverse, &QPushButton::clicked, this, [this] { tickAll(2); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

  auto* ticks = new QHBoxLayout;
  for (QPushButton* b : {btnAllYes, btnAllNot, btnAllReverse}) ticks->addWidget(b);
  auto* right = new QVBoxLayout;
  right->addWidget(lblMemo);
  right->addStretch();
  right->addWidget(btnSave);
  right->addWidget(btnCancel);
  auto* left = new QVBoxLayout;
  left->addWidget(CheckListBox1, 1);
  left->addLayout(ticks);
  auto* h = new QHBoxLayout(this);
  h->addLayout(left, 1);
  h->addLayout(right);
  resize(520, 380);
  FitFormToScreen(this);
}

void TfrmZtDel2::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  FormShow();
}

void TfrmZtDel2::FormShow() {
  CheckListBox1->clear();
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select * from ztGL"), false, {}, {}, {}, {}, true)) return;
  if (q->isEmpty()) {
    CloseQuery(q, true);
    ShowMessage(QStringLiteral("系统中没有账套！"));
    return;
  }
  for (q->first(); !q->eof(); q->next()) {
    QListWidgetItem* item = AddCheckListItem(CheckListBox1, q->fieldByName(QStringLiteral("mc")).asString());
    item->setCheckState(q->fieldByName(QStringLiteral("IsSelect")).asBoolean() ? Qt::Checked : Qt::Unchecked);
  }
  CloseQuery(q, true);
}

void TfrmZtDel2::tickAll(int how) {
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    QListWidgetItem* item = CheckListBox1->item(i);
    const bool ticked = how == 0 ? true : how == 1 ? false : item->checkState() != Qt::Checked;
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmZtDel2::btnSaveClick() {
  QStringList names;
  QList<bool> hidden;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    names << CheckListBox1->item(i)->text();
    hidden << (CheckListBox1->item(i)->checkState() == Qt::Checked);
  }
  try {
    SaveHiddenSets(names, hidden);
  } catch (const jetdb::Error&) {
    ShowMessage(QStringLiteral("保存失败！"));
    return;
  }
  ShowMessage(QStringLiteral("保存成功！"));
  close();
}

// ---- TfrmZtDel --------------------------------------------------------------

TfrmZtDel::TfrmZtDel(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZtDel"));
  setWindowTitle(QStringLiteral("账套暂停(恢复)、删除"));
  lblZT = namedLabel(this, "lblZT");
  lstZT = named(new QListWidget(this), "lstZT");
  lstZT->setToolTip(QStringLiteral("系统现有账套"));
  connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  rdoPause = named(new QRadioButton(QStringLiteral("暂停(仍可查询；可恢复)"), this), "rdoPause");
  rdoReuse = named(new QRadioButton(QStringLiteral("恢复"), this), "rdoReuse");
  rdoDel = named(new QRadioButton(QStringLiteral("完全删除(不可恢复)"), this), "rdoDel");
  rdoPause->setToolTip(QStringLiteral(
      "暂停后若要恢复，则：\n如果暂停时间没有跨过本年度，则直接恢复即可；\n如果跨年度，则须在[日常业务"
      "--期末处理]中，\n对该账套补做上年度12月份的这个功能，以产生新年度年初余额。"));
  rdoReuse->setToolTip(QStringLiteral("(请参见[暂停]的说明)"));
  Button1 = namedButton(this, "Button1", QStringLiteral("确认"));
  Button2 = namedButton(this, "Button2", QStringLiteral("退出&Z"));
  for (QPushButton* b : {Button1, Button2}) b->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { close(); });

  auto* left = new QVBoxLayout;
  left->addWidget(lblZT);
  left->addWidget(lstZT, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("所选账套的相关信息："), this));
  right->addWidget(Memo1, 1);
  for (QRadioButton* r : {rdoPause, rdoReuse, rdoDel}) right->addWidget(r);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  right->addLayout(buttons);
  auto* h = new QHBoxLayout(this);
  h->addLayout(left);
  h->addLayout(right, 1);
  // Key preview: F8 reaches the window whichever control has the focus.
  for (QWidget* w : QList<QWidget*>{lstZT, Memo1, rdoPause, rdoReuse, rdoDel, Button1, Button2})
    w->installEventFilter(this);
  resize(640, 420);

  FillList();
  Memo1->clear();
  FitFormToScreen(this);
}

TfrmZtDel::~TfrmZtDel() { FormClose(); }

bool TfrmZtDel::HasAccountSets() const { return lstZT->count() > 0; }

void TfrmZtDel::FormClose() { CloseQuery(m_sets, true); }

void TfrmZtDel::FillList() {
  FillAccountSetList(m_sets, lstZT, true);
  lblZT->setText(QStringLiteral("选择账套( 共 ") + QString::number(lstZT->count()) + QStringLiteral(" 个)"));
}

void TfrmZtDel::untickAll() {
  for (QRadioButton* r : {rdoPause, rdoReuse, rdoDel}) {
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
}

void TfrmZtDel::lstZTClick() {
  QListWidgetItem* item = lstZT->currentItem();
  if (!item || !m_sets || !LocateAccountSet(m_sets, item->text())) return;
  const AccountSetRow row = ReadAccountSetRow(*m_sets);
  Memo1->setPlainText(
      DeletionMemoLines(row, AccountSetDbExists(row.dbname.trimmed(), false)).join(QLatin1Char('\n')));
}

void TfrmZtDel::Button1Click() {
  if (!rdoPause->isChecked() && !rdoReuse->isChecked() && !rdoDel->isChecked()) {
    ShowMessage(QStringLiteral("请选择：暂停、恢复、或删除。"));
    return;
  }
  // Resuming takes the right that pausing takes.
  if (rdoDel->isChecked() && !HasRight(10, 16)) return;
  if ((rdoPause->isChecked() || rdoReuse->isChecked()) && !HasRight(10, 17)) return;
  if (lstZT->count() == 0) return;
  QListWidgetItem* item = lstZT->currentItem();
  if (!item || !item->isSelected() || !m_sets || !LocateAccountSet(m_sets, item->text())) {
    ShowMessage(QStringLiteral("请先选择一个账套。"));
    return;
  }
  if (rdoDel->isChecked() && !OperatorIsAdmin) {
    ShowMessage(
        QStringLiteral("对不起，您不是管理员身份，无法删除账套！\n\n注：是否具有管理员身份，可由具有管理员身"
                       "份的操作员\n\n　　进入登录界"
                       "面的【操作员管理】处查看。\n\n　　系统会确保至少有一个操作员具有管理员身份，\n\n　　"
                       "当前操作员不是管理员身份，"
                       "\n\n　　但系统中肯定还有至少一个操作员，其具有管理员身份。"));
    return;
  }
  const AccountSetRow row = ReadAccountSetRow(*m_sets);
  const auto done = [this](const QString& message) {
    FillList();
    Memo1->clear();
    if (!message.isEmpty()) ShowMessage(message);
  };
  try {
    if (rdoPause->isChecked()) {
      if (!row.paused && SetAccountSetPaused(row.id, true))
        done(QStringLiteral("该账套已暂停使用，但仍可查询或恢复。"));
    } else if (rdoReuse->isChecked()) {
      if (row.paused && SetAccountSetPaused(row.id, false)) done(QStringLiteral("该账套已恢复，可以使用。"));
    } else {
      const bool hasFile = AccountSetDbExists(row.dbname.trimmed(), false);
      if (hasFile) {
        if (!AskYesNo(QStringLiteral("确实要删除该账套吗？"))) return;
        QString answer;
        if (!AskPassword(
                QStringLiteral("请输入你进入本软件时在【操作员登录】界面的密码（是密码，不是代号！）：\r"),
                answer, kPasswordTitle))
          return;
        if (!ReenteredPasswordMatches(answer)) {
          ShowMessage(QStringLiteral("密码不符，不能删除！"));
          return;
        }
      }
      switch (DeleteAccountSet(row.id, row.dbname)) {
        case DeleteOutcome::Deleted:
          done(hasFile ? QStringLiteral("该账套已被彻底删除！") : QStringLiteral("该账套已删除！"));
          break;
        case DeleteOutcome::InUse:
          ShowMessage(QStringLiteral(
              "该账套的数据库文件正在使用中，不能删除！\n\n请先关闭正在使用该账套的窗口或程序。"));
          return;
        case DeleteOutcome::Failed:
          ShowMessage(QStringLiteral("删除失败！"));
          return;
      }
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(SystemDbFile));
    return;
  }
  untickAll();
}

void TfrmZtDel::HideSets() {
  if (!HasRight(10, 18)) return;
  QString answer;
  if (!AskPassword(QStringLiteral("请输入你的登陆密码mm："), answer, kPasswordTitle)) return;
  if (!ReenteredPasswordMatches(answer, true)) {
    ShowMessage(QStringLiteral("密码不符！"));
    return;
  }
  {
    TfrmZtDel2 dialog(this);
    dialog.exec();
  }
  FillList();
  Memo1->clear();
}

void TfrmZtDel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F8) {
    HideSets();
    return;
  }
  FormDialog::keyPressEvent(event);
}

bool TfrmZtDel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F8) {
    HideSets();
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}
