#include "accountsets/MyZTModiYM.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyPassword.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/Dataset.h"

TfrmZTModiYM::TfrmZTModiYM(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZTModiYM"));
  setWindowTitle(QStringLiteral("修改账套启用年月"));
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(200);
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  edtOldY = namedEdit(this, "edtOldY", 4);
  edtOldM = namedEdit(this, "edtOldM", 2);
  edtNewY = namedEdit(this, "edtNewY", 8);
  edtNewM = namedEdit(this, "edtNewM", 4);
  for (QLineEdit* e : {edtOldY, edtOldM, edtNewY, edtNewM}) {
    e->setMaximumWidth(60);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  for (QLineEdit* e : {edtNewY, edtNewM}) e->installEventFilter(this);
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnYES, btnNO}) b->setAutoDefault(false);
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { close(); });
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("选择账套："), this), 0, 0);
  grid->addWidget(cmbZT, 0, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("原启用年月"), this), 1, 0);
  grid->addWidget(edtOldY, 1, 1);
  grid->addWidget(edtOldM, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("→改为："), this), 1, 3);
  grid->addWidget(edtNewY, 1, 4);
  grid->addWidget(edtNewM, 1, 5);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnYES);
  buttons->addWidget(btnNO);
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addWidget(new QLabel(QStringLiteral("说明："), this));
  v->addWidget(Memo1, 1);
  v->addLayout(buttons);
  resize(560, 480);

  ShowPeriodNote(10);
  for (QLineEdit* e : {edtOldY, edtOldM, edtNewY, edtNewM}) e->setEnabled(false);
  FillAccountSetCombo(m_sets, cmbZT, false);
  cmbZT->setCurrentIndex(-1);
  FitFormToScreen(this);
}

TfrmZTModiYM::~TfrmZTModiYM() { FormClose(); }

bool TfrmZTModiYM::HasAccountSets() const { return cmbZT->count() > 0; }

void TfrmZTModiYM::FormClose() { CloseQuery(m_sets, true); }

void TfrmZTModiYM::setNewEditsEnabled(bool on) {
  edtNewY->setEnabled(on);
  edtNewM->setEnabled(on);
}

void TfrmZTModiYM::cmbZTSelect() {
  ShowPeriodNote(10);
  m_chosen = false;
  if (!m_sets || !LocateAccountSet(m_sets, cmbZT->currentText().trimmed())) return;
  const AccountSetRow r = ReadAccountSetRow(*m_sets);
  if (!AccountSetDbExists(r.dbname.trimmed(), true)) return;
  m_change = StartMonthChange{};
  m_change.id = r.id;
  m_change.dbname = r.dbname.trimmed();
  m_change.oldYear = r.beginYear;
  m_change.oldMonth = r.beginMonth;
  m_change.oldJzYear = r.jzYear;
  m_change.oldJzMonth = r.jzMonth;
  m_chosen = true;
  edtOldY->setText(QString::number(r.beginYear));
  edtOldM->setText(QString::number(r.beginMonth));
  edtNewY->setText(QString::number(r.beginYear));
  edtNewM->setText(QString::number(r.beginMonth));
  setNewEditsEnabled(true);
}

bool TfrmZTModiYM::edtNewYExit() {
  const bool ok = CheckTextInput(QStringLiteral("[ 新启用年 ]"), edtNewY->text(), 3, 4, 4,
                                 QStringLiteral("-1"), QStringLiteral("-1"));
  if (!ok) {
    edtNewY->setFocus();
    return false;
  }
  ShowPeriodNote(11);
  return true;
}

bool TfrmZTModiYM::edtNewMExit() {
  const bool ok = CheckNumberInput(QStringLiteral("[ 新启用月 ]"), edtNewM->text(), 1, 0, 1, 12);
  if (!ok) {
    edtNewM->setFocus();
    return false;
  }
  ShowPeriodNote(11);
  return true;
}

void TfrmZTModiYM::ShowPeriodNote(int Kind) {
  if (Kind != 10) {
    m_change.newYear = edtNewY->text().trimmed().toInt();
    m_change.newMonth = edtNewM->text().trimmed().toInt();
  }
  Memo1->setPlainText(PeriodNoteLines(Kind, m_change).join(QLatin1Char('\n')));
}

void TfrmZTModiYM::btnYESClick() {
  if (!m_chosen) {
    ShowMessage(QStringLiteral("请选择一个账套"));
    return;
  }
  // The fields are checked again: a click reaches the button without leaving them.
  m_checking = true;
  const bool valid = edtNewYExit() && edtNewMExit();
  m_checking = false;
  if (!valid) return;
  ShowPeriodNote(11);
  if (m_change.newYear == m_change.oldYear && m_change.newMonth == m_change.oldMonth) {
    ShowMessage(QStringLiteral("新启用年月和原来一样，没有改变。"));
    return;
  }
  for (QWidget* w : QList<QWidget*>{cmbZT, edtNewY, edtNewM, btnYES}) w->setEnabled(false);
  if (m_change.later() && VouchersBeforeNewStart(m_change)) {
    ShowMessage(NewPeriodText(m_change) + QStringLiteral("以前的月份不能有凭证，") + QStringLiteral("\n\n") +
                QStringLiteral("需要先删除那些凭证才能改启用年月"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要修改吗？"))) return;
  QString answer;
  if (!AskPassword(QStringLiteral("请输入你进入本软件时在【操作员登录】界面的密码（是密码，不是代号！）："),
                   answer, QStringLiteral("密码确认")))
    return;
  if (!ReenteredPasswordMatches(answer)) {
    ShowMessage(QStringLiteral("密码不符，不能修改！"));
    return;
  }
  if (!ApplyStartMonthChange(m_change)) {
    ShowMessage(QStringLiteral("修改失败！"));
    return;
  }
  ShowMessage(QStringLiteral("修改成功！"));
  ShowPeriodNote(21);
}

bool TfrmZTModiYM::eventFilter(QObject* watched, QEvent* event) {
  auto* e = qobject_cast<QLineEdit*>(watched);
  if (e && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() == 1 && key->text().at(0).isPrint()) {
      QChar c = key->text().at(0);
      FilterNumberKey(e->text(), e->selectionStart() >= 0 ? e->selectionStart() : e->cursorPosition(),
                      int(e->selectedText().size()), c, 1, 0);
      if (c.isNull()) return true;
    }
  } else if (e && event->type() == QEvent::FocusOut && !m_checking && e->isEnabled()) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      m_checking = true;
      if (e == edtNewY) edtNewYExit();
      if (e == edtNewM) edtNewMExit();
      m_checking = false;
    }
  }
  return FormDialog::eventFilter(watched, event);
}
