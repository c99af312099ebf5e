/*
 * The format dialog for a trial-balance preview or export. The caller sets the three ScJdy2Set
 * flags, and each show rebuilds the layout list, the default layout and the visibility of the
 * quantity/foreign-currency panel from them. Every show clears ScJdy2SetConfirmed, and only 确定
 * with accepted decimals sets it again. The caller then reads Options(), which packs the layout
 * number and the other choices. The two decimal fields filter keystrokes through the event filter
 * and are range-checked when focus leaves them.
 */
#include "books/widgets/MyScJdy2Set.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/widgets/LedgerWindow.h"
#include "foundation/MyCheckInput.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"

// Shared with the caller: the first three are read at each show and by Options(), and the last is
// read after exec returns.
bool ScJdy2SetAuxMode = false;
bool ScJdy2SetShowQty = false;
bool ScJdy2SetAuxFirst = false;
bool ScJdy2SetConfirmed = false;

TfrmScJdy2Set::TfrmScJdy2Set(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmScJdy2Set"));
  setWindowTitle(QStringLiteral("格式设置"));
  setFormShow(Show::Every);
  edtTitle = namedEdit(this, "edtTitle", 100);
  edtTitle->setText(QStringLiteral("借贷余一览表"));
  rdoGrpGS = new RadioGroup(this, "rdoGrpGS", QStringLiteral("表头格式："), 4);
  connect(rdoGrpGS, &RadioGroup::clicked, this, [this] { ShowFormatPreview(); });
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumHeight(130);
  Panel1 = named(new QWidget(this), "Panel1");
  rdoGrpSW = new RadioGroup(Panel1, "rdoGrpSW", QStringLiteral("数量或外币"),
                            {QStringLiteral("数量"), QStringLiteral("外币")}, 2);
  rdoGrpSW->setItemIndex(0);
  // The sketch depends on this choice because ShowFormatPreview passes the foreign flag to
  // TrialFormatSketch.
  connect(rdoGrpSW, &RadioGroup::clicked, this, [this] { ShowFormatPreview(); });
  edtDot_SL = namedEdit(Panel1, "edtDot_SL", 1);
  edtDot_SL->setText(QStringLiteral("2"));
  edtDot_DJ = namedEdit(Panel1, "edtDot_DJ", 1);
  edtDot_DJ->setText(QStringLiteral("4"));
  for (QLineEdit* e : {edtDot_SL, edtDot_DJ}) {
    e->setFixedWidth(40);
    // The filter handles both the key filtering and the check on leaving the field.
    e->installEventFilter(this);
  }
  chkZero = named(new QCheckBox(QStringLiteral("为０的单元格显示为空"), this), "chkZero");
  btnYes = namedButton(this, "btnYes", QStringLiteral("确定"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });

  auto* v = new QVBoxLayout(this);
  auto* title = new QHBoxLayout;
  title->addWidget(new QLabel(QStringLiteral("报表标题："), this));
  title->addWidget(edtTitle, 1);
  v->addLayout(title);
  v->addWidget(rdoGrpGS);
  v->addWidget(Memo1, 1);
  auto* p = new QGridLayout(Panel1);
  p->setContentsMargins(0, 0, 0, 0);
  p->addWidget(rdoGrpSW, 0, 0, 2, 1);
  p->addWidget(new QLabel(QStringLiteral("数量/外币小数位数："), Panel1), 0, 1);
  p->addWidget(edtDot_SL, 0, 2);
  p->addWidget(new QLabel(QStringLiteral("单价/汇率小数位数："), Panel1), 1, 1);
  p->addWidget(edtDot_DJ, 1, 2);
  v->addWidget(Panel1);
  v->addWidget(chkZero);
  v->addLayout(centredButtonRow(btnYes, btnNO));
  resize(620, 420);
  FitFormToScreen(this);
}

void TfrmScJdy2Set::FormShow() {
  // Cleared first, so a dialog closed any way other than 确定 reads as not confirmed.
  ScJdy2SetConfirmed = false;
  // The panel shows only in item mode with quantity columns; btnYesClick checks the decimals only
  // while it is visible.
  Panel1->setVisible(ScJdy2SetAuxMode && ScJdy2SetShowQty);
  rdoGrpGS->setItems(TrialFormatList(ScJdy2SetAuxMode, ScJdy2SetShowQty));
  rdoGrpGS->setItemIndex(TrialDefaultFormat(ScJdy2SetAuxMode, ScJdy2SetShowQty));
  ShowFormatPreview();
  rdoGrpGS->button(rdoGrpGS->itemIndex())->setFocus();
}

void TfrmScJdy2Set::ShowFormatPreview() {
  // The radio index is zero-based and layouts count from 1, so index 5 is layout 6. Only layouts 6
  // and 9 get a horizontal scroll bar.
  const int f = rdoGrpGS->itemIndex() + 1;
  const bool wide = f == 6 || f == 9;
  Memo1->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  Memo1->setPlainText(TrialFormatSketch(f, ScJdy2SetAuxFirst, rdoGrpSW->itemIndex() == 1));
}

TrialExportOptions TfrmScJdy2Set::Options() const {
  TrialExportOptions o;
  o.format = rdoGrpGS->itemIndex() + 1;
  o.title = edtTitle->text();
  o.foreign = rdoGrpSW->itemIndex() == 1;
  // toInt gives 0 for text that is not a whole number; these fields are range-checked only while
  // Panel1 is visible.
  o.quantityDecimals = edtDot_SL->text().toInt();
  o.priceDecimals = edtDot_DJ->text().toInt();
  o.zeroBlank = chkZero->isChecked();
  o.auxMode = ScJdy2SetAuxMode;
  // Item-first ordering applies only in item mode, so a set ScJdy2SetAuxFirst is ignored
  // otherwise.
  o.itemFirst = ScJdy2SetAuxMode && ScJdy2SetAuxFirst;
  return o;
}

bool TfrmScJdy2Set::decimalsExit(QLineEdit* edit) {
  // Accepts values from 2 to 4. On failure, focus goes back to the field so it can be corrected.
  if (CheckFloatRange(QStringLiteral("小数位数"), edit->text(), 2, 4)) return true;
  edit->setFocus();
  return false;
}

void TfrmScJdy2Set::btnYesClick() {
  // Short-circuits: when the quantity decimals fail, the price decimals are not checked and focus
  // stays on the first bad field.
  if (Panel1->isVisible() && (!decimalsExit(edtDot_SL) || !decimalsExit(edtDot_DJ))) return;
  ScJdy2SetConfirmed = true;
  accept();
}

void TfrmScJdy2Set::btnNOClick() {
  ScJdy2SetConfirmed = false;
  reject();
}

bool TfrmScJdy2Set::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && (edit == edtDot_SL || edit == edtDot_DJ)) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString t = key->text();
      // Only printable characters are filtered, so editing keys like Backspace pass straight
      // through.
      if (!t.isEmpty() && t.at(0).isPrint()) {
        QChar ch = t.at(0);
        FilterNumberKey(edit->text(), edit->cursorPosition(), int(edit->selectedText().size()), ch, 1, 0);
        // FilterNumberKey takes ch by reference and nulls it to refuse the key; returning true
        // swallows the key press.
        if (ch.isNull()) return true;
      }
    }
    // decimalsExit moves focus, which can raise a FocusOut on the other decimal field. m_checking
    // stops that nested check, and isVisible skips checks while the dialog is hidden.
    if (event->type() == QEvent::FocusOut && leavingField(event) && isVisible() && !m_checking) {
      m_checking = true;
      decimalsExit(edit);
      m_checking = false;
    }
  }
  return FormDialog::eventFilter(watched, event);
}
