/*
 * Shows the set's supervisor, poster and reviewer names, with the current operator as preparer,
 * and asks whether to apply them to the shown voucher or to a voucher-number range of one month.
 * RunSignatureNames checks rights and state, fills the shared ModiZd* globals and the range
 * fields, and runs the dialog modally. The dialog itself only validates fields and records the
 * outcome in ModiZdConfirmed and ModiZdMode. Afterwards RunSignatureNames marks the lines. It then
 * either updates the entry window's signature labels or rewrites a range through
 * pzsign::RewriteRange and reloads the shown voucher.
 */
#include "vouchers/widgets/MyPzSr_modiZD.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/PzSignatures.h"
#include "vouchers/widgets/MyPzSr.h"

QString ModiZdSupervisor, ModiZdPoster, ModiZdReviewer, ModiZdPreparer;
bool ModiZdConfirmed = false;
int ModiZdMode = 0;
QPointer<TfrmPzSr_modiZD> frmPzSr_modiZD;

TfrmPzSr_modiZD::TfrmPzSr_modiZD(QWidget* parent) : FormDialog(parent, Escape::Closes, Qt::Tool) {
  setObjectName(QStringLiteral("frmPzSr_modiZD"));
  setWindowTitle(QStringLiteral("修改凭证制单人等信息"));
  setSizeGripEnabled(true);

  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  lblNewZG = namedLabel(this, "lblNewZG");
  lblNewZD = namedLabel(this, "lblNewZD");
  lblNewZD->setWordWrap(true);
  rdoGrpMode = new RadioGroup(this, "rdoGrpMode", QString(), 2);
  Panel1 = named(new QFrame(this), "Panel1");
  edtY = namedEdit(Panel1, "edtY", 4);
  edtM = namedEdit(Panel1, "edtM", 2);
  edtPzh1 = namedEdit(Panel1, "edtPzh1", 5);
  edtPzh2 = namedEdit(Panel1, "edtPzh2", 5);
  for (QLineEdit* e : {edtY, edtM, edtPzh1, edtPzh2}) e->setFixedWidth(60);
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));

  auto* range = new QHBoxLayout(Panel1);
  range->setContentsMargins(0, 0, 0, 0);
  range->addWidget(new QLabel(QStringLiteral("修改范围："), Panel1));
  range->addWidget(edtY);
  range->addWidget(new QLabel(QStringLiteral("年"), Panel1));
  range->addWidget(edtM);
  range->addWidget(new QLabel(QStringLiteral("月　凭证起止号："), Panel1));
  range->addWidget(edtPzh1);
  range->addWidget(new QLabel(QStringLiteral("至"), Panel1));
  range->addWidget(edtPzh2);
  range->addStretch();
  auto* buttons = centredButtonRow(btnYES, btnNO);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1, 1);
  layout->addWidget(lblNewZG);
  layout->addWidget(lblNewZD);
  layout->addWidget(rdoGrpMode);
  layout->addWidget(Panel1);
  layout->addLayout(buttons);

  connect(rdoGrpMode, &RadioGroup::clicked, this, [this] { rdoGrpModeClick(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  for (QLineEdit* e : {edtY, edtM, edtPzh1, edtPzh2}) e->installEventFilter(this);
  FormCreate();
}

TfrmPzSr_modiZD::~TfrmPzSr_modiZD() = default;

void TfrmPzSr_modiZD::FormCreate() {
  rdoGrpMode->setItems({QStringLiteral("仅修改当前凭证"), QStringLiteral("批量修改凭证")});
  rdoGrpMode->setItemIndex(0);
  Memo1->setPlainText(QStringList{
      QStringLiteral("说明："), QStringLiteral("●当新增一笔凭证并保存时，"),
      QStringLiteral("　会自动从〖账套管理－－修改账套信息〗处取得主管、记账、审核人填入凭证；"),
      QStringLiteral("　同时，将当前操作员作为制单人填入凭证。"),
      QStringLiteral("●修改主管、记账、审核人的办法：先去〖账套管理－－修改账套信息〗中修改，再在本处修改。"),
      QStringLiteral("●修改制单人的办法："),
      QStringLiteral("　制单人只能改为当前登录的操作员，因此应由该人登录后在本处修改当前凭证。")}
                          .join(QLatin1Char('\n')));
  // The range fields stay hidden except in batch mode. FormShow reapplies this from the radio
  // state on every show.
  Panel1->setVisible(false);
  resize(640, 400);
  FitFormToScreen(this);
}

// FormShow runs on every show, so the labels reflect the globals set just before exec.
void TfrmPzSr_modiZD::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  FormShow();
}

void TfrmPzSr_modiZD::FormShow() {
  lblNewZG->setText(QStringLiteral("〖账套管理－修改账套信息〗中的当前的主管、记账、审核人分别为："));
  lblNewZD->setText(pzsign::NamesLine(ModiZdSupervisor, ModiZdPoster, ModiZdReviewer, ModiZdPreparer));
  rdoGrpModeClick();
}

void TfrmPzSr_modiZD::rdoGrpModeClick() { Panel1->setVisible(rdoGrpMode->itemIndex() == 1); }

// The year must be exactly 4 characters and the month 0 to 12. Both voucher numbers are checked
// from 0 upward. Any other edit passes.
bool TfrmPzSr_modiZD::FieldExit(QLineEdit* edit) {
  const QString t = edit->text();
  if (edit == edtY)
    return CheckTextRange(QStringLiteral("[ 年 ]"), t, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  if (edit == edtM) return CheckFloatRange(QStringLiteral("[ 月 ]"), t, 0, 12);
  if (edit == edtPzh1) return CheckFloatRange(QStringLiteral("[ 起始凭证号 ]"), t, 0, -1);
  if (edit == edtPzh2) return CheckFloatRange(QStringLiteral("[ 结束凭证号 ]"), t, 0, -1);
  return true;
}

void TfrmPzSr_modiZD::btnYESClick() {
  // Only batch mode checks fields, and the first failing field takes focus. The single-voucher
  // mode confirms at once.
  if (rdoGrpMode->itemIndex() == 1)
    for (QLineEdit* e : {edtY, edtM, edtPzh1, edtPzh2})
      if (!FieldExit(e)) {
        e->setFocus();
        return;
      }
  ModiZdConfirmed = true;
  ModiZdMode = rdoGrpMode->itemIndex() == 1 ? 1 : 0;
  accept();
}

void TfrmPzSr_modiZD::btnNOClick() {
  ModiZdConfirmed = false;
  reject();
}

bool TfrmPzSr_modiZD::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    QChar ch = k->text().isEmpty() ? QChar() : k->text().at(0);
    // Printable keys without Ctrl or Alt go through FilterNumberKey. If ch is null afterwards, the
    // key is dropped.
    if (ch.isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      FilterNumberKey(edit->text(), edit->cursorPosition(), edit->selectedText().length(), ch, 1, 0);
      if (ch.isNull()) return true;
    }
  } else if (edit && event->type() == QEvent::FocusOut && isVisible()) {
    // 确定 checks every field itself and 退出 needs none.
    const QWidget* next = QApplication::focusWidget();
    if (next != btnYES && next != btnNO) FieldExit(edit);
  }
  return FormDialog::eventFilter(watched, event);
}

void RunSignatureNames(TfrmPzSr* entry) {
  if (!entry) return;
  // HasRight(50, item) must hold for each of 58 to 61. The first one missing returns without a
  // message.
  for (int item : {58, 59, 60, 61})
    if (!HasRight(50, item)) return;
  if (entry->SetDbName.isEmpty()) return;
  if (entry->EntryState != TfrmPzSr::StateBrowse) {
    ShowMessage(QStringLiteral("录入或修改凭证时、请勿使用该功能！"));
    return;
  }
  // Created once and reused. When the entry window is destroyed the dialog is deleted, the
  // QPointer reads null, and the next call builds a new one.
  if (!frmPzSr_modiZD) {
    frmPzSr_modiZD = new TfrmPzSr_modiZD;
    QObject::connect(entry, &QObject::destroyed, frmPzSr_modiZD, &QObject::deleteLater);
  }
  TfrmPzSr_modiZD* w = frmPzSr_modiZD;
  // Reset before exec, so closing by Escape or the close box counts as not confirmed.
  ModiZdConfirmed = false;
  ModiZdSupervisor = entry->SetSupervisor;
  ModiZdPoster = entry->SetPoster;
  ModiZdReviewer = entry->SetReviewer;
  ModiZdPreparer = OperatorName;
  w->edtY->setText(entry->edtY->text());
  w->edtM->setText(entry->edtM->text());
  // The range starts as 0 to 0 and must be typed each time.
  w->edtPzh1->setText(QStringLiteral("0"));
  w->edtPzh2->setText(QStringLiteral("0"));
  w->exec();
  if (!ModiZdConfirmed) return;
  // Both modes mark every line and flag the voucher modified. In mode 0 this is how the new names
  // reach the database, on the next save.
  for (int r = 1; r <= entry->LineRows(); ++r) entry->MarkLine(r);
  entry->Modified = true;
  if (ModiZdMode == 0) {
    entry->lblSH->setText(QStringLiteral("审核:") + ModiZdReviewer);
    entry->lblJZ->setText(QStringLiteral("记账:") + ModiZdPoster);
    entry->lblZG->setText(QStringLiteral("主管:") + ModiZdSupervisor);
    entry->lblZD->setText(QStringLiteral("制单:") + ModiZdPreparer);
    return;
  }
  // The range fields' text is passed as typed. The preparer is not part of the batch rewrite.
  if (!pzsign::RewriteRange(entry->SetDbName, ModiZdSupervisor, ModiZdPoster, ModiZdReviewer, w->edtY->text(),
                            w->edtM->text(), w->edtPzh1->text(), w->edtPzh2->text())) {
    ShowMessage(QStringLiteral("批量修改失败！"));
    return;
  }
  // Reloads the shown voucher so it displays any names the rewrite changed.
  entry->LoadVoucherRows(entry->edtY->text(), entry->edtM->text(), entry->edtPzh->text(), true);
  entry->ShowVoucher();
  entry->StringGrid1->setFocus();
  ShowMessage(QStringLiteral("批量修改完成！"));
}
