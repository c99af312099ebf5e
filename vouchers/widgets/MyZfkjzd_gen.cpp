/*
 * Runs the two modal option dialogs of government-rules voucher entry. RunBudgetLineDialog, after
 * right (50, 62), and RunBudgetNumberDialog first copy a ZfGenTarget into the ZfGen globals
 * through handOver. Each then creates its dialog over owner, execs it, frees it and returns
 * ZfGenDone. The budget-line dialog checks rights, deletes or generates budget lines through
 * RunGeneration according to its two groups, then renumbers the month. The numbering dialog checks
 * rights for the month or for the single voucher ZfGenPzh, then numbers it. closedMonth feeds both
 * rights checks by comparing the header's year and month with the bookkeeping month.
 */
#include "vouchers/widgets/MyZfkjzd_gen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MyRights.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "vouchers/BudgetEntries.h"
#include "vouchers/PzSrSave.h"

QString ZfGenDbName;
QString ZfGenYear;
QString ZfGenMonth;
QString ZfGenPzh;
int ZfGenJzYear = 0;
int ZfGenJzMonth = 0;
bool ZfGenDone = false;
QPointer<TfrmZfkjzd_genYSFL> frmZfkjzd_genYSFL;
QPointer<TfrmZfkjzd_genPzh2> frmZfkjzd_genPzh2;

namespace {

// rdoGrp1 of the budget-line dialog, rdoGrp2 and the numbering dialog's rdoGrp1.
enum { GenVoucher = 0, GenMonth = 1, GenNone = 2 };
// Item indexes of the budget-line dialog's rdoGrp2.
enum { DeleteAll = 0, DeleteGenerated = 1, DeleteNone = 2 };
// Item indexes of the numbering dialog's rdoGrp1.
enum { NumberVoucher = 0, NumberMonth = 1 };

// A read-only, frameless text whose base colour is the parent's window colour, so it reads like a
// label; every memo is named Memo1.
QPlainTextEdit* memo(QWidget* parent, const QStringList& lines) {
  auto* m = named(new QPlainTextEdit(parent), "Memo1");
  m->setReadOnly(true);
  m->setFrameShape(QFrame::NoFrame);
  QPalette p = m->palette();
  p.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
  m->setPalette(p);
  m->setPlainText(lines.join(QLatin1Char('\n')));
  return m;
}

// Year and month are trimmed and parsed with toInt, so text that is not a number counts as 0.
bool closedMonth() {
  return pzsr::IsClosedMonth(ZfGenJzYear, ZfGenJzMonth, ZfGenYear.trimmed().toInt(),
                             ZfGenMonth.trimmed().toInt());
}

// Trims the header fields and clears ZfGenDone, so a dialog closed without running reports false.
void handOver(const ZfGenTarget& t) {
  ZfGenDbName = t.dbName;
  ZfGenYear = t.year.trimmed();
  ZfGenMonth = t.month.trimmed();
  ZfGenPzh = t.pzh.trimmed();
  ZfGenJzYear = t.jzYear;
  ZfGenJzMonth = t.jzMonth;
  ZfGenDone = false;
}

}  // namespace

// ---------------------------------------------------------------- budget lines

TfrmZfkjzd_genYSFL::TfrmZfkjzd_genYSFL(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZfkjzd_genYSFL"));
  setWindowTitle(QStringLiteral("生成平行分录"));

  Panel1 = titleLabel(this, QStringLiteral("生成平行分录"));
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setMargin(6);
  rdoGrp1 = new RadioGroup(
      this, "rdoGrp1", QString(),
      {QStringLiteral("仅生成当前凭证对应的预算分录"), QStringLiteral("一次性生成全月凭证对应的预算分录"),
       QStringLiteral("不生成（此项与下方选项配合、可以是只删除不生成）")},
      1);
  rdoGrp1->setItemIndex(GenVoucher);
  rdoGrp2 = new RadioGroup(
      this, "rdoGrp2", QString(),
      {QStringLiteral("生成前先删除原来的预算分录（本月全部删除）"),
       QStringLiteral("生成前先删除原来的预算分录（仅删除本月自动生成的部分）"), QStringLiteral("不删除")},
      1);
  // Nothing is deleted unless the user picks a deletion.
  rdoGrp2->setItemIndex(DeleteNone);
  Memo1 = memo(this,
               {QString(), QStringLiteral("　说明："),
                QStringLiteral("　1)生成后的预算分录将与原凭证处在同一凭证号里，同时还有预算号，即：双编号"),
                QStringLiteral("　2)生成后，预算号也将自动更新"),
                QStringLiteral("　3)凭证中，预算科目所在行将着色(自动生成者为绿色；手工录入者为蓝色)")});
  lblPrg = namedLabel(this, "lblPrg", QStringLiteral("正在生成、、、"));
  QPalette maroon = lblPrg->palette();
  maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
  lblPrg->setPalette(maroon);
  // Hidden until a month run, which is the only case that shows it.
  lblPrg->hide();
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("取消&Z"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  layout->addWidget(Panel1);
  layout->addWidget(rdoGrp1);
  layout->addWidget(rdoGrp2);
  layout->addWidget(Memo1, 1);
  layout->addWidget(lblPrg);
  layout->addLayout(centredButtonRow(btnYES, btnNO));

  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  resize(560, 470);
  FitFormToScreen(this);
}

TfrmZfkjzd_genYSFL::~TfrmZfkjzd_genYSFL() = default;

bool TfrmZfkjzd_genYSFL::RunGeneration() {
  const QString &db = ZfGenDbName, &y = ZfGenYear, &m = ZfGenMonth;
  const int what = rdoGrp1->itemIndex();
  const int del = rdoGrp2->itemIndex();
  const bool deleting = del == DeleteAll || del == DeleteGenerated;
  // Mode 0 deletes the month's budget lines and 1 only the generated ones; it is passed only when
  // deleting.
  const int mode = del == DeleteAll ? 0 : 1;
  switch (what) {
    case GenVoucher:
      // Deleting and generating go together, so a failed deletion never
      // leaves a second set of lines behind.
      return (deleting ? RegenerateBudgetEntries(db, y, m, ZfGenPzh, mode, true)
                       : GenerateBudgetEntriesVoucher(db, y, m, ZfGenPzh, true)) >= 0;
    // The month case passes an empty voucher number where the voucher case passes ZfGenPzh; in
    // both cases a count of 0 or more counts as success.
    case GenMonth:
      return (deleting ? RegenerateBudgetEntries(db, y, m, {}, mode, true)
                       : GenerateBudgetEntriesMonth(db, y, m, true)) >= 0;
    default:
      // With GenNone, choosing not to delete counts as success; otherwise the result depends on
      // DeleteBudgetEntries.
      return !deleting || DeleteBudgetEntries(db, y, m, mode, true);
  }
}

void TfrmZfkjzd_genYSFL::btnYESClick() {
  // Every run renumbers the whole month: it needs the rights to change the
  // month's vouchers before anything is touched.
  if (!MayNumberBudgetVouchers(ZfGenDbName, ZfGenYear, ZfGenMonth, closedMonth())) return;
  // Only the month run shows the label, and it is repainted at once because the work below blocks
  // before the event loop could paint it.
  if (rdoGrp1->itemIndex() == GenMonth) {
    lblPrg->show();
    lblPrg->repaint();
  }
  const bool ran = RunGeneration();
  lblPrg->hide();
  // A failed step leaves the dialog open, with no renumbering and ZfGenDone still false.
  if (!ran) return;
  NumberBudgetVouchersMonth(ZfGenDbName, ZfGenYear, ZfGenMonth, false);
  ZfGenDone = true;
  accept();
}

void TfrmZfkjzd_genYSFL::btnNOClick() {
  ZfGenDone = false;
  reject();
}

// ---------------------------------------------------------------- budget numbers

TfrmZfkjzd_genPzh2::TfrmZfkjzd_genPzh2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZfkjzd_genPzh2"));
  setWindowTitle(QStringLiteral("生成预算号"));

  rdoGrp1 = new RadioGroup(
      this, "rdoGrp1", QString(),
      {QStringLiteral("仅生成当前凭证对应的预算号"), QStringLiteral("一次性生成全月凭证对应的预算号")}, 1);
  rdoGrp1->setItemIndex(NumberVoucher);
  Memo1 = memo(this, {QStringLiteral("１、本系统采用双编号，即：每份凭证的正常的凭证号与预算号同时存在。"),
                      QStringLiteral("２、预算号会随主号、凭证内容而改变，期末处理时会自动再次全面生成，"),
                      QStringLiteral("　　故建议全月凭证完成后再打印凭证。")});
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("取消&Z"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  layout->addWidget(rdoGrp1);
  layout->addWidget(Memo1, 1);
  layout->addLayout(centredButtonRow(btnYES, btnNO));

  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  resize(560, 300);
  FitFormToScreen(this);
}

TfrmZfkjzd_genPzh2::~TfrmZfkjzd_genPzh2() = default;

void TfrmZfkjzd_genPzh2::btnYESClick() {
  // For the single voucher, ZfGenPzh is passed to the rights check; for the month, an empty number
  // is passed.
  const bool month = rdoGrp1->itemIndex() == NumberMonth;
  // Numbers are written into the vouchers: the rights to change them first.
  if (!MayNumberBudgetVouchers(ZfGenDbName, ZfGenYear, ZfGenMonth, closedMonth(),
                               month ? QString() : ZfGenPzh))
    return;
  if (month)
    NumberBudgetVouchersMonth(ZfGenDbName, ZfGenYear, ZfGenMonth, true);
  else
    NumberBudgetVoucher(ZfGenDbName, ZfGenYear, ZfGenMonth, ZfGenPzh, true);
  ZfGenDone = true;
  accept();
}

void TfrmZfkjzd_genPzh2::btnNOClick() {
  ZfGenDone = false;
  reject();
}

// ---------------------------------------------------------------- callers

bool RunBudgetLineDialog(QWidget* owner, const ZfGenTarget& target) {
  // Only the budget-line dialog is gated here: without the right, nothing is handed over or shown
  // and the result is false.
  if (!HasRight(50, 62)) return false;
  handOver(target);
  frmZfkjzd_genYSFL = new TfrmZfkjzd_genYSFL(owner);
  frmZfkjzd_genYSFL->exec();
  // The QPointer turns null once its object is deleted, so the global does not keep pointing at
  // the freed dialog.
  delete frmZfkjzd_genYSFL.data();
  return ZfGenDone;
}

bool RunBudgetNumberDialog(QWidget* owner, const ZfGenTarget& target) {
  // No right is checked here; btnYESClick checks the rights before any number is written.
  handOver(target);
  frmZfkjzd_genPzh2 = new TfrmZfkjzd_genPzh2(owner);
  frmZfkjzd_genPzh2->exec();
  delete frmZfkjzd_genPzh2.data();
  return ZfGenDone;
}
