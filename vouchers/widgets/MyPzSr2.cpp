/*
 * Collects the extra data of one voucher line in a modal dialog. For goods or foreign-currency
 * lines this is quantity (or foreign amount), price (or rate) and amount in Panel1. For journal
 * lines it is the counterpart unit and the bill type and number in Panel2. The entry window fills
 * the LineDetail* globals, and FormShow copies them into the fields and picks the panels from the
 * attributes. An event filter sends focus-out and key events of the six fields to per-field
 * handlers, which recalculate the three figures, move focus, open the shared calculator or the
 * unit picker, or fetch a price. Only btnSaveClick writes the figures, adjust flag and bill data
 * back, rounded, and then accepts.
 */
#include "vouchers/widgets/MyPzSr2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/AmountText.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyStrUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/SharedPickers.h"
#include "platform/db/JetError.h"
#include "shell/MyCalc.h"
#include "shell/MySelect2.h"

// Shared with the entry window through the header's extern declarations. The dialog reads them in
// FormShow and writes back in btnSaveClick, and it writes the counterpart id and name when a unit
// is picked with F5.
QString LineDetailDbName;
QString LineDetailAccountCode;
QString LineDetailItemId;
QString LineDetailAttribute;
QString LineDetailItemAttribute;
QString LineDetailCategory;
int LineDetailNormalSide = 0;
int LineDetailStartYear = 0;
int LineDetailStartMonth = 0;
QString LineDetailYear;
QString LineDetailMonth;
QString LineDetailVoucherNo;
int LineDetailRow = 0;
bool LineDetailIsCredit = false;
LineBalanceSet LineDetailBalances{};
double LineDetailQuantity = 0;
double LineDetailPrice = 0;
double LineDetailAmount = 0;
bool LineDetailAdjust = false;
int LineDetailCounterpartId = 0;
QString LineDetailCounterpartName;
QString LineDetailBillType;
QString LineDetailBillNo;
// Updated on every save, the rate for a foreign line and the unit price otherwise, and handed to
// FetchLinePrice on F5/F6/F7.
double LastUnitPrice = 0;
double LastRate = 0;
CalcEntryUse CalcLastEntryUse;
QPointer<TfrmPzSr2> frmPzSr2;

// Example: the last use was voucher "0012", row 3, target 1. A call with ("0012", 3, 2) keeps the
// calculator but clears its tape because the target differs. A call with "0013" deletes it and
// builds a new one with empty result and error texts.
void PrepareEntryCalc(QWidget* Owner, int Target, const QString& VoucherNo, int Row) {
  if (frmCalc && CalcLastEntryUse.VoucherNo != VoucherNo) {
    delete frmCalc.data();
    frmCalc = nullptr;
  }
  if (!frmCalc) {
    frmCalc = new TfrmCalc(Owner);
    CalcResultText.clear();
    CalcErrorText.clear();
  } else if (CalcLastEntryUse.Target != Target || CalcLastEntryUse.Row != Row) {
    frmCalc->btnClearClick();
  }
  // Recorded after the checks above, so the next call compares against this use.
  CalcLastEntryUse = {VoucherNo, Row, Target};
  CalcTarget = Target;
}

namespace {

// Shown in lblDJSM by FormCreate. F5 to F7 act only while the price field has focus.
const QString kKeyHelp = QStringLiteral(
    "▲在数量或金额栏按等号调出计算器\n▲光标处于单价栏时：\n　F5 自动提取上  月末单价，或点击→\n"
    "　F6 自动提取移动平均单价，或点击→\n　F7 提取本次操作最后单价，或点击→\n (某些键盘可能需同时按 Fn)");

// The text of Memo1. Each entry is also measured on its own by btnMemoClick to size the memo, and
// the empty entries give blank lines.
const QStringList kMemoLines = {QString(),
                                QStringLiteral("　1)当各种原因调账，需要让："),
                                QStringLiteral("　　数量、或单价、或两者都为0时，须勾选此项；"),
                                QString(),
                                QStringLiteral("　2)当启用自动结转商品销售成本功能时，"),
                                QStringLiteral("　　如果库存为零，则无法找到库存单价，"),
                                QStringLiteral("　　此时可以做一笔一进一出的分录类似如下："),
                                QStringLiteral("　　借：库存商品　A商品　　1*5.8=5.8"),
                                QStringLiteral("　　贷：库存商品　A商品　　1*5.8=5.8"),
                                QStringLiteral("　　　　　　　　　　　数量*单价=金额"),
                                QStringLiteral("　　这样系统就可以找到单价了，但此时："),
                                QStringLiteral("　　本处不能打勾！！！否则无效！")};

// Shared by all six edits so the two panels' input columns line up.
constexpr int kEditWidth = 180;

bool isDownOrEnter(int key) { return key == Qt::Key_Down || isEnterKey(key); }

QFrame* panel(QWidget* parent, const char* name) {
  auto* p = named(new QFrame(parent), name);
  p->setFrameShape(QFrame::StyledPanel);
  p->setFrameShadow(QFrame::Raised);
  return p;
}

// Entering a field by a key selects its text, so typing replaces it.
void focusField(QWidget* w) {
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* c = qobject_cast<QComboBox*>(w))
    if (c->lineEdit()) c->lineEdit()->selectAll();
}

void setTextColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

}  // namespace

// Builds the widgets of the three panels and their layouts, hooks up the event filter and buttons,
// and then runs FormCreate, which needs all the widgets to exist.
TfrmPzSr2::TfrmPzSr2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr2"));
  setWindowTitle(QStringLiteral("输入凭证的辅助信息"));

  lblKjmcFzmc = namedLabel(this, "lblKjmcFzmc");
  setTextColor(lblKjmcFzmc, Qt::blue);
  {
    QFont f = lblKjmcFzmc->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lblKjmcFzmc->setFont(f);
  }

  Panel1 = panel(this, "Panel1");
  lblJDInfo = namedLabel(Panel1, "lblJDInfo", QStringLiteral("辅助信息："));
  lblBYSLYE = namedLabel(Panel1, "lblBYSLYE");
  lblBYSLYE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  chkQmth = named(new QCheckBox(QStringLiteral("这是期末调汇，允许外币与汇率为0　　→"), Panel1), "chkQmth");
  btnMemo = namedButton(Panel1, "btnMemo", QStringLiteral("说明"));
  Memo1 = named(new QPlainTextEdit(Panel1), "Memo1");
  lblSL = namedLabel(Panel1, "lblSL", QStringLiteral("数量"));
  // 32767 characters is effectively no length limit. filterNumberKey still limits what can be
  // typed.
  edtSL = namedEdit(Panel1, "edtSL", 32767);
  lblDJ = namedLabel(Panel1, "lblDJ", QStringLiteral("单价"));
  edtDJ = namedEdit(Panel1, "edtDJ", 32767);
  lblJE = namedLabel(Panel1, "lblJE", QStringLiteral("金额"));
  edtJE = namedEdit(Panel1, "edtJE", 32767);
  lblDJSM = namedLabel(Panel1, "lblDJSM");
  btnF5 = namedButton(Panel1, "btnF5", QStringLiteral("F5"));
  btnF6 = namedButton(Panel1, "btnF6", QStringLiteral("F6"));
  btnF7 = namedButton(Panel1, "btnF7", QStringLiteral("F7"));
  for (QLabel* l : {lblSL, lblDJ, lblJE}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLineEdit* e : {edtSL, edtDJ, edtJE}) {
    e->setFixedWidth(kEditWidth);
    e->setAlignment(Qt::AlignRight);
  }
  {
    auto* top = new QHBoxLayout;
    top->addWidget(lblJDInfo);
    top->addStretch();
    top->addWidget(lblBYSLYE);
    auto* adjust = new QHBoxLayout;
    adjust->addWidget(chkQmth);
    adjust->addWidget(btnMemo);
    adjust->addStretch();
    // Column 0 holds the captions and column 1 the edits. The stretch in column 2 keeps both to
    // their natural widths at the left.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->addWidget(lblSL, 0, 0);
    fields->addWidget(edtSL, 0, 1);
    fields->addWidget(lblDJ, 1, 0);
    fields->addWidget(edtDJ, 1, 1);
    fields->addWidget(lblJE, 2, 0);
    fields->addWidget(edtJE, 2, 1);
    fields->setColumnStretch(2, 1);
    auto* keys = new QVBoxLayout;
    keys->addStretch();
    keys->addWidget(btnF5);
    keys->addWidget(btnF6);
    keys->addWidget(btnF7);
    keys->addStretch();
    auto* help = new QHBoxLayout;
    help->addWidget(lblDJSM);
    help->addLayout(keys);
    help->addStretch();
    auto* l = new QVBoxLayout(Panel1);
    l->addLayout(top);
    l->addLayout(adjust);
    l->addWidget(Memo1);
    l->addLayout(fields);
    l->addLayout(help);
  }

  Panel2 = panel(this, "Panel2");
  lblRjzInfo = namedLabel(Panel2, "lblRjzInfo", QStringLiteral("日记账信息："));
  lblRjzInfo2 =
      namedLabel(Panel2, "lblRjzInfo2",
                 QStringLiteral("注：若不需以下信息，可在会计科目设置里将属性从[日记账]改为[户头]"));
  setTextColor(lblRjzInfo2, Qt::gray);
  edtFzmc2 = namedEdit(Panel2, "edtFzmc2", 50);
  lblF5 = namedLabel(Panel2, "lblF5", QStringLiteral("( F5选择 )"));
  cmbQtxx1 = named(new QComboBox(Panel2), "cmbQtxx1");
  cmbQtxx1->setEditable(true);
  cmbQtxx1->setInsertPolicy(QComboBox::NoInsert);
  cmbQtxx1->lineEdit()->setMaxLength(20);  // the width of pzGL.qtxx1
  lblQtxx1SM = namedLabel(Panel2, "lblQtxx1SM", QStringLiteral("( 直接输入或上下箭头选择 )"));
  // 8 characters for the bill number.
  edtQtxx2 = namedEdit(Panel2, "edtQtxx2", 8);
  edtFzmc2->setFixedWidth(kEditWidth);
  cmbQtxx1->setFixedWidth(kEditWidth);
  edtQtxx2->setFixedWidth(kEditWidth);
  {
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    const QStringList captions = {QStringLiteral("往来单位"), QStringLiteral("票据类型"),
                                  QStringLiteral("票据号码")};
    // Parallel to captions by row. nullptr means the bill-number row has no note in column 2.
    QWidget* edits[] = {edtFzmc2, cmbQtxx1, edtQtxx2};
    QWidget* notes[] = {lblF5, lblQtxx1SM, nullptr};
    for (int r = 0; r < 3; ++r) {
      auto* caption = new QLabel(captions.at(r), Panel2);
      caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      fields->addWidget(caption, r, 0);
      fields->addWidget(edits[r], r, 1);
      if (notes[r]) fields->addWidget(notes[r], r, 2);
    }
    // Column 3 is empty and takes all spare width, so columns 0 to 2 stay packed at the left.
    fields->setColumnStretch(3, 1);
    auto* l = new QVBoxLayout(Panel2);
    l->addWidget(lblRjzInfo);
    l->addWidget(lblRjzInfo2);
    l->addLayout(fields);
  }

  Panel3 = named(new QFrame(this), "Panel3");
  btnSave = namedButton(Panel3, "btnSave", QStringLiteral("保　存&S"));
  btnCancel = namedButton(Panel3, "btnCancel", QStringLiteral("放　弃&Z"));
  {
    auto* l = new QHBoxLayout(Panel3);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(btnSave);
    l->addSpacing(40);
    l->addWidget(btnCancel);
    l->addStretch();
  }

  auto* layout = new QVBoxLayout(this);
  // The client area ends 10 pixels below the buttons.
  layout->setContentsMargins(10, 10, 10, 10);
  // The window size follows the layout's size hint, so hiding a panel or Memo1 shrinks the window
  // once FitHeight reactivates the layout.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(lblKjmcFzmc);
  layout->addWidget(Panel1);
  layout->addWidget(Panel2);
  layout->addWidget(Panel3);

  // All six fields go through eventFilter, which tells them apart by the watched pointer.
  for (QWidget* w :
       {static_cast<QWidget*>(edtSL), static_cast<QWidget*>(edtDJ), static_cast<QWidget*>(edtJE),
        static_cast<QWidget*>(edtFzmc2), static_cast<QWidget*>(cmbQtxx1), static_cast<QWidget*>(edtQtxx2)})
    w->installEventFilter(this);
  connect(btnF5, &QPushButton::clicked, this, [this] { btnF5Click(); });
  connect(btnF6, &QPushButton::clicked, this, [this] { btnF6Click(); });
  connect(btnF7, &QPushButton::clicked, this, [this] { btnF7Click(); });
  connect(btnMemo, &QPushButton::clicked, this, [this] { btnMemoClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  FormCreate();
}

TfrmPzSr2::~TfrmPzSr2() = default;

void TfrmPzSr2::FormCreate() {
  lblDJSM->setText(kKeyHelp);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setBackgroundRole(QPalette::Window);
  Memo1->viewport()->setBackgroundRole(QPalette::Window);
  Memo1->setPlainText(kMemoLines.join(QLatin1Char('\n')));
  Memo1->hide();
  for (QLineEdit* e : {edtSL, edtDJ, edtJE}) SetImeMode(e, false);

  // Fills the bill-type list from the "mc" column of billGL in cwSys.mdb. If the query cannot be
  // opened, the list stays empty. After a read error, the rows added so far stay and the query is
  // still closed.
  DbQuery bills;
  if (OpenQuery(bills, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from billGL"))) {
    try {
      for (bills->first(); !bills->eof(); bills->next())
        cmbQtxx1->addItem(bills->fieldByName(QStringLiteral("mc")).asString());
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    }
    CloseQuery(bills, true);
  }
  // Runs after the memo and list are filled, so the fit sees the final contents.
  FitFormToScreen(this);
}

void TfrmPzSr2::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore. Only show() or exec() reload
  // the fields from the globals.
  if (!event->spontaneous()) FormShow();
}

// The item attribute, trimmed. "1" marks a foreign-currency item.
bool TfrmPzSr2::IsForeign() const { return LineDetailItemAttribute.trimmed() == QLatin1String("1"); }

// Attribute "4" or "14" marks a goods account. IsGoods is checked before IsForeign wherever both
// could apply.
bool TfrmPzSr2::IsGoods() const {
  const QString a = LineDetailAttribute.trimmed();
  return a == QLatin1String("4") || a == QLatin1String("14");
}

bool TfrmPzSr2::IsJournal() const { return LineDetailAttribute.trimmed() == QLatin1String("2"); }

void TfrmPzSr2::FormShow() {
  const bool q = IsForeign();
  const bool g = IsGoods();
  const bool j = IsJournal();
  // While set, eventFilter ignores focus-out, so the setText and focus moves below cause no
  // recalculation.
  m_showing = true;

  // Neither branch applies to a journal-only line, but then the check box is hidden by the next
  // lines.
  if (g)
    chkQmth->setText(QStringLiteral("这是调账处理，允许数量或单价为0　　→　→"));
  else if (q)
    chkQmth->setText(QStringLiteral("这是调汇处理，允许外币或汇率为0　　→　→"));
  // A stored adjust flag is shown only when the check box is visible. Otherwise it is shown
  // unchecked and saved as false.
  chkQmth->setChecked((q || g) && LineDetailAdjust);
  chkQmth->setVisible(q || g);

  edtJE->setText(LineDetailText(LineDetailAmount));
  edtSL->setText(LineDetailText(LineDetailQuantity));
  edtDJ->setText(LineDetailText(LineDetailPrice));
  edtFzmc2->setText(LineDetailCounterpartName);
  cmbQtxx1->setEditText(LineDetailBillType);
  edtQtxx2->setText(LineDetailBillNo);

  const QString side = LineDetailIsCredit ? QStringLiteral("贷方") : QStringLiteral("借方");
  // For a journal-only line the captions keep their earlier texts. Panel1 is hidden in that case.
  if (g) {
    lblJE->setText(side + QStringLiteral("金额"));
    lblSL->setText(side + QStringLiteral("数量"));
    lblDJ->setText(side + QStringLiteral("单价"));
  } else if (q) {
    lblJE->setText(side + QStringLiteral("金额"));
    lblSL->setText(side + QStringLiteral("外币"));
    lblDJ->setText(side + QStringLiteral("汇率"));
  }

  PlaceSections();

  // When both panels show, the second call wins and the quantity field gets focus.
  if (Panel2->isVisibleTo(this)) focusField(edtFzmc2);
  if (Panel1->isVisibleTo(this)) focusField(edtSL);

  // For a goods or foreign line, shows the balance before this line, in red when it is below zero.
  // For example, a before value of -3 is shown red. A journal line that is not foreign gets an
  // empty label.
  if (j && !q) {
    lblBYSLYE->clear();
  } else {
    const double before = LineDetailBalances[BeforeQuantity];
    lblBYSLYE->setText(BalanceBeforeText(g, before));
    setTextColor(lblBYSLYE, before >= 0 ? Qt::black : Qt::red);
  }
  m_showing = false;
}

// Either panel, both or neither may show, depending on the attributes. With neither, only the
// title and buttons remain.
void TfrmPzSr2::PlaceSections() {
  const bool q = IsForeign();
  const bool g = IsGoods();
  const bool j = IsJournal();
  // The panels stack in the layout: the journal section takes the amount
  // section's place when that is hidden, the buttons follow the last one.
  Panel1->setVisible(q || g);
  Panel2->setVisible(j);
  FitHeight();
}

void TfrmPzSr2::FitHeight() {
  // Fields hidden or shown count at once, not after the next layout pass.
  for (QWidget* p : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2)}) {
    p->layout()->invalidate();
    p->layout()->activate();
  }
  // Done last, after the panels' own layouts have their new sizes, so the dialog's fixed-size
  // layout resizes the window to fit.
  layout()->invalidate();
  layout()->activate();
}

// Deletes the shared picker and calculator. Both are global guarded pointers, and edtFzmc2KeyUp
// and PrepareEntryCalc build them again when they find them null.
void TfrmPzSr2::FormClose() {
  if (frmSelect2) {
    delete frmSelect2.data();
    frmSelect2 = nullptr;
  }
  if (frmCalc) {
    delete frmCalc.data();
    frmCalc = nullptr;
  }
}

// Hands the three texts, the adjust flag and the goods flag to the free function of the same name.
// The :: is needed because this member hides it. All three edits are then rewritten from its
// result.
void TfrmPzSr2::RecalcLineDetail(int Changed) {
  LineDetailFields f{edtJE->text(), edtSL->text(), edtDJ->text()};
  ::RecalcLineDetail(f, Changed, chkQmth->isChecked(), IsGoods());
  edtJE->setText(f.Amount);
  edtSL->setText(f.Quantity);
  edtDJ->setText(f.Price);
}

void TfrmPzSr2::edtSLExit() {
  RecalcLineDetail(2);
  // Only saving hands the quantity back: 放　弃 must leave the line as it was.
  const double quantity = RoundToDecimals(LineDetailNumber(edtSL->text()), 4);
  // Only the label's color changes, not its text. It turns red when the balance after this
  // quantity would go negative on the account's normal side.
  const bool negative = BalanceAfterNegative(LineDetailBalances[BeforeQuantity], quantity,
                                             LineDetailNormalSide, LineDetailIsCredit);
  setTextColor(lblBYSLYE, negative ? Qt::red : Qt::black);
}

// The Changed codes are 3 for the price and 1 for the amount, as in the header.
void TfrmPzSr2::edtDJExit() { RecalcLineDetail(3); }

void TfrmPzSr2::edtJEExit() { RecalcLineDetail(1); }

bool TfrmPzSr2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !m_showing) {
    // Only leaving the field within the dialog counts, not a window on top.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == edtSL) edtSLExit();
      if (watched == edtDJ) edtDJExit();
      if (watched == edtJE) edtJEExit();
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool handled = false;
    // The navigation handler runs first, and the character filter runs only if navigation did not
    // take the key. Returning true keeps the key from the edit.
    if (watched == edtSL) handled = edtSLKeyDown(key) || edtSLKeyPress(key);
    if (watched == edtDJ) handled = edtDJKeyDown(key) || edtDJKeyPress(key);
    if (watched == edtJE) handled = edtJEKeyDown(key) || edtJEKeyPress(key);
    if (watched == edtFzmc2) handled = edtFzmc2KeyDown(key);
    if (watched == cmbQtxx1) handled = cmbQtxx1KeyDown(key);
    if (watched == edtQtxx2) handled = edtQtxx2KeyDown(key);
    if (handled) return true;
  } else if (event->type() == QEvent::KeyRelease && watched == edtFzmc2) {
    if (edtFzmc2KeyUp(static_cast<QKeyEvent*>(event))) return true;
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmPzSr2::edtSLKeyDown(QKeyEvent* event) {
  // Quantity has no Up handling because it is the first field.
  if (!isDownOrEnter(event->key())) return false;
  focusField(edtDJ);
  return true;
}

bool TfrmPzSr2::edtDJKeyDown(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F5:
      btnF5Click();
      return true;
    case Qt::Key_F6:
      btnF6Click();
      return true;
    case Qt::Key_F7:
      btnF7Click();
      return true;
    case Qt::Key_Up:
      focusField(edtSL);
      return true;
    default:
      break;
  }
  // Down and Enter lead to the amount. Other keys go on to edtDJKeyPress.
  if (!isDownOrEnter(event->key())) return false;
  focusField(edtJE);
  return true;
}

bool TfrmPzSr2::edtJEKeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up) {
    focusField(edtDJ);
    return true;
  }
  if (!isDownOrEnter(event->key())) return false;
  // After the amount, focus goes to the journal section if it shows, or else straight to the save
  // button.
  if (Panel2->isVisibleTo(this))
    focusField(edtFzmc2);
  else
    btnSave->setFocus();
  return true;
}

// Digits, signs and one point with at most MaxDecimals decimals; "=" opens
// the calculator for CalcTarget (none for the price).
static bool filterNumberKey(QLineEdit* edit, QKeyEvent* event, int MaxDecimals) {
  const QString text = event->text();
  // Keys with no single printable character, such as Backspace, Delete and the arrows, are not
  // filtered and reach the edit.
  if (text.size() != 1 || !text.at(0).isPrint()) return false;
  // Ctrl and Alt combinations pass, so shortcuts such as copy and paste keep working.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  QChar key = text.at(0);
  // The helpers receive the insertion point as the selection start, or the cursor when nothing is
  // selected, together with the selection length that the key would replace.
  const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  FilterNumberKey(edit->text(), selStart, int(edit->selectedText().size()), key, 3, MaxDecimals);
  RefuseFigureKey(edit->text(), selStart, int(edit->selectedText().size()), key, MaxDecimals);
  // A null key after the two helpers means the character is refused, and the event is consumed.
  // Otherwise the edit inserts it as usual.
  return key.isNull();
}

bool TfrmPzSr2::edtSLKeyPress(QKeyEvent* event) {
  if (event->text() == QLatin1String("=")) {
    OpenCalc(1);
    return true;
  }
  // "=" opens the calculator for target 1. A goods quantity allows 4 decimals and a foreign amount
  // 2.
  return filterNumberKey(edtSL, event, IsGoods() ? 4 : 2);
}

// The price allows 4 decimals and has no calculator key.
bool TfrmPzSr2::edtDJKeyPress(QKeyEvent* event) { return filterNumberKey(edtDJ, event, 4); }

bool TfrmPzSr2::edtJEKeyPress(QKeyEvent* event) {
  if (event->text() == QLatin1String("=")) {
    OpenCalc(2);
    return true;
  }
  return filterNumberKey(edtJE, event, 2);
}

// Prepares the shared calculator for this voucher and row, gives it the quantity and amount edits,
// and runs it modally.
void TfrmPzSr2::OpenCalc(int Target) {
  PrepareEntryCalc(this, Target, LineDetailVoucherNo, LineDetailRow);
  CalcPzSr2 = {edtSL, edtJE};
  frmCalc->exec();
}

bool TfrmPzSr2::edtFzmc2KeyDown(QKeyEvent* event) {
  // Only Enter moves on from the text fields. Down stays with the edit or combo box.
  if (!isEnterKey(event->key())) return false;
  focusField(cmbQtxx1);
  return true;
}

bool TfrmPzSr2::edtFzmc2KeyUp(QKeyEvent* event) {
  if (event->key() != Qt::Key_F5 || event->isAutoRepeat()) return false;
  // Built on first use and kept until FormClose, so later F5 presses reuse it.
  if (!frmSelect2) frmSelect2 = new TfrmSelect2(this);
  Select2Request units;
  units.mode = QStringLiteral("pzsr_rjz");
  units.setName = Select2SetName;
  units.dbName = LineDetailDbName;
  units.sql = QStringLiteral(" select py,wb,mc,id,sx from fzkmGL where bh = 7 ");
  // The class the picker's 增加 adds to (the list's query takes no parameter):
  // a new set has no units yet, and the line cannot be finished without one.
  units.param1 = QStringLiteral("7");
  SetSelect2Request(units);
  frmSelect2->exec();
  // A cancelled pick, or one without a dataset, leaves the name unchanged. The key is still
  // consumed.
  if (!Select2Picked || !Select2DataSet) return true;
  try {
    // The id is kept only in the global and has no field of its own.
    LineDetailCounterpartId = Select2DataSet->fieldByName(QStringLiteral("id")).asInteger();
    LineDetailCounterpartName = Select2DataSet->fieldByName(QStringLiteral("mc")).asString();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(LineDetailDbName));
    return true;
  }
  edtFzmc2->setText(LineDetailCounterpartName);
  return true;
}

bool TfrmPzSr2::cmbQtxx1KeyDown(QKeyEvent* event) {
  if (!isEnterKey(event->key())) return false;
  focusField(edtQtxx2);
  return true;
}

bool TfrmPzSr2::edtQtxx2KeyDown(QKeyEvent* event) {
  if (!isEnterKey(event->key())) return false;
  btnSave->setFocus();
  return true;
}

void TfrmPzSr2::FetchPrice(int FunctionKey) {
  // The key number (5, 6 or 7), the line's balances, the foreign flag and both last saved values
  // go to FetchLinePrice. Its result replaces the price text.
  edtDJ->setText(
      LineDetailText(FetchLinePrice(FunctionKey, LineDetailBalances, IsForeign(), LastUnitPrice, LastRate)));
  // A click took the focus to the button: back to the price, whose leaving
  // works the fetched price into the line.
  focusField(edtDJ);
}

void TfrmPzSr2::btnF5Click() { FetchPrice(5); }

void TfrmPzSr2::btnF6Click() { FetchPrice(6); }

void TfrmPzSr2::btnF7Click() { FetchPrice(7); }

void TfrmPzSr2::btnMemoClick() {
  // Toggles the memo. The height is measured only when it is about to be shown.
  const bool show = !Memo1->isVisibleTo(this);
  if (show) {
    // Tall enough for every line in the font the window was fitted to.
    // Laid out line by line: Chinese text is often drawn in a taller
    // substitute font than the one the edit names.
    qreal lines = 0;
    for (const QString& line : kMemoLines) {
      QTextLayout layout(line.isEmpty() ? QStringLiteral(" ") : line, Memo1->font());
      layout.beginLayout();
      QTextLine l = layout.createLine();
      // A very wide line keeps each entry on one line, so the sum counts exactly one line per
      // entry.
      l.setLineWidth(1e6);
      layout.endLayout();
      lines += l.height();
    }
    const int margin = int(Memo1->document()->documentMargin());
    // Memo1 has NoFrame from FormCreate, so frameWidth() is 0. For example, 12 lines of 17.5 px
    // give ceil(210) = 210, plus a document margin of 4 on each side, plus 4: 222 px.
    Memo1->setFixedHeight(int(std::ceil(lines)) + 2 * margin + 2 * Memo1->frameWidth() + 4);
  }
  Memo1->setVisible(show);
  btnMemo->setText(show ? QStringLiteral("收起") : QStringLiteral("说明"));
  // Resizes the window at once to fit the shown or hidden memo.
  FitHeight();
}

void TfrmPzSr2::btnSaveClick() {
  LineDetailAdjust = chkQmth->isChecked();
  LineDetailCounterpartName = edtFzmc2->text();
  LineDetailBillType = cmbQtxx1->currentText();
  LineDetailBillNo = edtQtxx2->text();
  // Quantity and price are rounded to 4 decimals and the amount to 2. For example, 3.14159 is
  // stored as 3.1416.
  LineDetailQuantity = RoundToDecimals(LineDetailNumber(edtSL->text()), 4);
  LineDetailPrice = RoundToDecimals(LineDetailNumber(edtDJ->text()), 4);
  LineDetailAmount = RoundToDecimals(LineDetailNumber(edtJE->text()), 2);
  // The rate or unit price just saved is kept for F7 on later lines.
  if (IsForeign())
    LastRate = LineDetailPrice;
  else
    LastUnitPrice = LineDetailPrice;
  accept();
}

// Closes without touching the figures, adjust flag or bill data. A counterpart picked with F5 is
// already stored.
void TfrmPzSr2::btnCancelClick() { reject(); }
