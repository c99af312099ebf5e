/*
 * A dialog that switches the budget rules of one set from one four-digit first-level code to
 * another. The caller sets ZfkjzdChangeDbName before showing, and FormShow clears ZfkjzdChangeDone
 * on each showing. btnOKClick passes both edited codes to budgetrules::SwitchIndustry with a
 * callback that drives the progress bar, then handles each SwitchResult. Only a completed switch
 * sets ZfkjzdChangeDone and accepts; Cancel clears it and rejects.
 */
#include "vouchers/widgets/MyZfkjzd_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "vouchers/BudgetRules.h"

QString ZfkjzdChangeDbName;
bool ZfkjzdChangeDone = false;
QPointer<TfrmZfkjzd_change> frmZfkjzd_change;

TfrmZfkjzd_change::TfrmZfkjzd_change(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Every);
  setObjectName(QStringLiteral("frmZfkjzd_change"));
  setWindowTitle(QStringLiteral("匹配表行业切换"));

  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(
      QStringLiteral("1)对于不同行业，如：行政、与事业，\n"
                     "  匹配表的不同主要在于预算分录中：7101行政支出、与7201事业支出 的不同\n"
                     "2)所以只要切换预算分录中的这两个代码即可\n"
                     "3)切换的前提是：应该确保7101行政支出、与7201事业支出\n"
                     "  其明细科目结构完全相同。"));
  edtDM_frm = namedEdit(this, "edtDM_frm", 20);
  // The two code fields start as 7101 and 7201, the pair the memo describes.
  edtDM_frm->setText(QStringLiteral("7101"));
  edtDM_to = namedEdit(this, "edtDM_to", 20);
  edtDM_to->setText(QStringLiteral("7201"));
  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  btnOK = namedButton(this, "btnOK", QStringLiteral("确认"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消"));
  for (QPushButton* b : {btnOK, btnCancel}) b->setAutoDefault(false);

  auto* codes = new QHBoxLayout;
  codes->addStretch();
  codes->addWidget(edtDM_frm);
  codes->addWidget(namedLabel(this, "lblArrow", QStringLiteral("→")));
  codes->addWidget(edtDM_to);
  codes->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addWidget(titleLabel(this, QStringLiteral("匹配表行业切换")));
  v->addWidget(Memo1, 1);
  v->addLayout(codes);
  v->addWidget(ProgressBar1);
  v->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  resize(560, 320);
  // Fitted once at construction; the size is then kept for every later showing.
  FitFormToScreen(this);
}

void TfrmZfkjzd_change::FormShow() { ZfkjzdChangeDone = false; }

void TfrmZfkjzd_change::btnOKClick() {
  int changed = 0;
  QString error;
  ProgressBar1->setValue(0);
  const budgetrules::SwitchResult r = budgetrules::SwitchIndustry(
      ZfkjzdChangeDbName, edtDM_frm->text(), edtDM_to->text(), &changed, &error, [this](int done, int total) {
        // std::max keeps the maximum at least 1, since a 0..0 range would turn QProgressBar into a
        // busy indicator.
        ProgressBar1->setMaximum(std::max(1, total));
        ProgressBar1->setValue(done);
      });
  // BadLength tells the four-digit rule; SameCodes and NoLines return silently and leave the
  // dialog open; Failed resets the bar and shows the error with the set's file path.
  switch (r) {
    case budgetrules::SwitchResult::BadLength:
      ShowMessage(QStringLiteral("代码长度必须是4位。"));
      return;
    case budgetrules::SwitchResult::SameCodes:
    case budgetrules::SwitchResult::NoLines:
      return;
    case budgetrules::SwitchResult::Failed:
      ProgressBar1->setValue(0);
      ShowDbError(error, DbFilePath(ZfkjzdChangeDbName));
      return;
    case budgetrules::SwitchResult::Switched:
      break;
  }
  // Only reached for Switched.
  ShowMessage(QStringLiteral("切换完毕！"));
  ZfkjzdChangeDone = true;
  accept();
}

void TfrmZfkjzd_change::btnCancelClick() {
  ZfkjzdChangeDone = false;
  reject();
}
