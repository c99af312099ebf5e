/*
 * A modal dialog for choosing the amount source of a budget line. The caller fills the caption and
 * calls SetItems, then runs the dialog. The user ticks items in the list. The OK button sets
 * ZfkjzdJeConfirmed and accepts, and the caller then reads TickedItems. A read-only memo beside
 * the list explains, with worked entries, how the amount's sign follows the two sides.
 */
#include "vouchers/widgets/MyZfkjzd_setYSFL_je.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"

// This is a global rather than a member, so the caller can read it after the dialog closes. Only
// the two button handlers below write it.
bool ZfkjzdJeConfirmed = false;

TfrmZfkjzd_setYSFL_je::TfrmZfkjzd_setYSFL_je(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZfkjzd_setYSFL_je"));
  setWindowTitle(QStringLiteral("金额来源"));
  lblCaption = namedLabel(this, "lblCaption");
  lblCaption->setWordWrap(true);
  chkLstJE = named(new QListWidget(this), "chkLstJE");
  btnOK = namedButton(this, "btnOK", QStringLiteral("确定&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消&Z"));
  // With auto-default off, focus on a button does not make Enter press it.
  for (QPushButton* b : {btnOK, btnCancel}) b->setAutoDefault(false);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  // The help text is fixed and does not depend on the items passed in.
  Memo1->setPlainText(
      QStringLiteral("●总原则：\n"
                     "　财务科目与预算科目方向相同者取原数；\n"
                     "　相反者，软件取出原数后自动乘以负一再填入。\n"
                     "\n"
                     "●举例１：\n"
                     "　财务分录：借 5001 业务活动费　1000\n"
                     "　　　　　　贷 1218 其他应收款　1000\n"
                     "　预算分录：借 7201 事业支出　　金额来源选 5001，取 1000\n"
                     "　　　　　　贷 8001 资金结存　　金额来源选 1218，取 1000\n"
                     "　　　　　　（若 8001 选 5001：方向相反，取 -1000）\n"
                     "\n"
                     "●举例２：\n"
                     "　财务分录：借 5001 业务活动费　1500\n"
                     "　　　　　　贷 1218 其他应收款　1000\n"
                     "　　　　　　贷 1001 库存现金　　 500\n"
                     "　预算分录：借 7201 事业支出　　金额来源选 5001，取 1500\n"
                     "　　　　　　贷 8001 资金结存　　金额来源选 1218、1001，取 1500\n"
                     "　　　　　　（若 8001 只选 1218，取 1000）"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* left = new QVBoxLayout;
  left->addWidget(lblCaption);
  // The stretch factor of 1 gives the list all spare height; the buttons keep their size below it.
  left->addWidget(chkLstJE, 1);
  left->addLayout(buttons);
  auto* h = new QHBoxLayout(this);
  // The equal stretch factors split the width evenly between the list with its buttons and the
  // memo.
  h->addLayout(left, 1);
  h->addWidget(Memo1, 1);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // The size is set before FitFormToScreen, so the fit starts from 820×420.
  resize(820, 420);
  FitFormToScreen(this);
}

// The old items are cleared first, so repeated calls never accumulate items.
void TfrmZfkjzd_setYSFL_je::SetItems(const QStringList& items) {
  chkLstJE->clear();
  for (const QString& t : items) AddCheckListItem(chkLstJE, t);
  // The first row becomes current so the keyboard has a starting item; an empty list is left with
  // no current row.
  if (chkLstJE->count() > 0) chkLstJE->setCurrentRow(0);
}

// Items are matched by check state only, so highlighting a row without ticking it does not count.
// If nothing is ticked, the result is empty.
QStringList TfrmZfkjzd_setYSFL_je::TickedItems() const {
  QStringList out;
  for (int i = 0; i < chkLstJE->count(); ++i)
    if (chkLstJE->item(i)->checkState() == Qt::Checked) out << chkLstJE->item(i)->text();
  return out;
}

void TfrmZfkjzd_setYSFL_je::btnOKClick() {
  ZfkjzdJeConfirmed = true;
  accept();
}

void TfrmZfkjzd_setYSFL_je::btnCancelClick() {
  ZfkjzdJeConfirmed = false;
  reject();
}
