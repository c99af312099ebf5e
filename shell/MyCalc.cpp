#include "shell/MyCalc.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetValue.h"
#include "shell/CalcLines.h"

QPointer<TfrmCalc> frmCalc;
int CalcTarget = 0;
bool CalcSent = false;
QString CalcResultText;
QString CalcErrorText;
CalcVoucherGrid CalcPzSr;
CalcLineDialog CalcPzSr2;

const char* const CalcSendErrorText = "输入区的输入有误，导致计算结果有误，无法送数，请检查！";

namespace {

constexpr int kInputCol = 1;
constexpr int kResultCol = 2;

// Columns of the voucher grid that a sent amount touches.
constexpr int kDebit = 4, kCredit = 5;
constexpr int kDebitQuantity = 13, kDebitPrice = 14, kCreditQuantity = 15, kCreditPrice = 16;
constexpr int kChangeMark = 19;

}  // namespace

// The editor of the input and result cells: it filters what is typed and
// writes each change into its cell at once, so that the results and the
// total follow every keystroke.
class CalcCellDelegate : public QStyledItemDelegate {
 public:
  explicit CalcCellDelegate(TfrmCalc* form) : QStyledItemDelegate(form), m_form(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->setAcceptDrops(false);
    editor->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    const QPersistentModelIndex cell(index);
    QObject::connect(editor, &QLineEdit::textEdited, m_form, [cell](const QString& text) {
      if (cell.isValid()) const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text);
    });
    m_editor = editor;
    return editor;
  }

  // The cell changes under the editor at each keystroke; the editor keeps
  // its cursor unless the text differs.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (e->text() != text) e->setText(text);
  }

  // Commits and closes the open editor, if any.
  void finish() {
    QWidget* editor = m_editor.data();
    if (!editor) return;
    m_editor = nullptr;
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && m_form->StringGrid1Key(static_cast<QKeyEvent*>(event)))
      return true;
    if (event->type() == QEvent::InputMethod) {
      const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
      const int col = m_form->StringGrid1->currentColumn();
      for (const QChar ch : commit)
        if (!CalcCharAllowed(col, ch)) return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  TfrmCalc* m_form;
  mutable QPointer<QWidget> m_editor;
};

TfrmCalc::TfrmCalc(QWidget* parent)
    : FormDialog(parent, Escape::Closes, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmCalc"));
  setWindowTitle(QStringLiteral("计算器"));

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setColumnCount(3);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedRows(1);
  StringGrid1->setFixedCols(1);
  StringGrid1->setCell(0, 0, QStringLiteral("行号"));
  StringGrid1->setCell(kInputCol, 0, QStringLiteral("输入区"));
  StringGrid1->setCell(kResultCol, 0, QStringLiteral("每行结果区"));
  StringGrid1->setColWidth(0, 30);
  StringGrid1->setColWidth(kInputCol, 210);
  StringGrid1->setColWidth(kResultCol, 90);
  StringGrid1->verticalHeader()->setDefaultSectionSize(30);
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  m_delegate = new CalcCellDelegate(this);
  StringGrid1->setItemDelegateForColumn(kInputCol, m_delegate);
  StringGrid1->setItemDelegateForColumn(kResultCol, m_delegate);
  StringGrid1->installEventFilter(this);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  renumberRows();

  pnlSm = named(new QGroupBox(QStringLiteral("说明区"), this), "pnlSm");
  mem_sm = named(new QPlainTextEdit(pnlSm), "mem_sm");
  mem_sm->setReadOnly(true);
  mem_sm->setFocusPolicy(Qt::NoFocus);
  mem_sm->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* smLayout = new QVBoxLayout(pnlSm);
  smLayout->addWidget(mem_sm);
  pnlSm->setMinimumWidth(230);

  btnClear = namedButton(this, "btnClear", QStringLiteral("清空&C"));
  lblJG = namedLabel(this, "lblJG", QStringLiteral("最终结果："));
  edtJG = named(new QLineEdit(this), "edtJG");
  edtJG->setReadOnly(true);
  edtJG->setMinimumWidth(140);
  btnSend = namedButton(this, "btnSend", QStringLiteral("送数&S"));
  for (QPushButton* b : {btnClear, btnSend}) b->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(StringGrid1);
  top->addWidget(pnlSm, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnClear);
  bottom->addStretch(1);
  bottom->addWidget(lblJG);
  bottom->addWidget(edtJG);
  bottom->addWidget(btnSend);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);
  resize(640, 430);

  connect(StringGrid1, &StringGrid::cellChanged, this, [this](int, int col) { onItemChanged(col); });
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
  connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });

  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
  // The row numbers' heading must show in the font in use; the grid is as
  // wide as its columns and a vertical scroll bar.
  const int rowNoWidth = StringGrid1->fontMetrics().horizontalAdvance(StringGrid1->cell(0, 0)) + 10;
  if (StringGrid1->colWidth(0) < rowNoWidth) StringGrid1->setColWidth(0, rowNoWidth);
  int gridWidth = 2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < StringGrid1->columnCount(); ++c) gridWidth += StringGrid1->colWidth(c);
  StringGrid1->setFixedWidth(gridWidth);
}

TfrmCalc::~TfrmCalc() = default;

void TfrmCalc::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmCalc::FormShow() {
  mem_sm->setPlainText(CalcHelpLines(CalcTarget).join(QLatin1Char('\n')));
  btnSend->setVisible(CalcTargetSends(CalcTarget));
  moveTo(1, kInputCol);
  StringGrid1->setFocus();
}

void TfrmCalc::reject() {
  finishEditing();
  CalcSent = false;
  FormDialog::reject();
}

QString TfrmCalc::inputOf(int row) const { return StringGrid1->cell(kInputCol, row); }

void TfrmCalc::onItemChanged(int col) {
  if (col == kInputCol || col == kResultCol) Recalc();
}

void TfrmCalc::Recalc() {
  if (m_recalculating) return;
  m_recalculating = true;
  QStringList inputs;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) inputs << inputOf(r);
  const CalcSheet sheet = CalculateLines(inputs);
  for (int r = 1; r < StringGrid1->rowCount(); ++r)
    if (StringGrid1->cell(kResultCol, r) != sheet.lineResults.at(r - 1))
      StringGrid1->setCell(kResultCol, r, sheet.lineResults.at(r - 1));
  CalcResultText = sheet.resultText;
  CalcErrorText = sheet.errorText;
  edtJG->setText(CalcResultText);
  m_recalculating = false;
}

void TfrmCalc::renumberRows() {
  for (int r = 1; r < StringGrid1->rowCount(); ++r) StringGrid1->setCell(0, r, QString::number(r));
}

void TfrmCalc::moveTo(int row, int col) {
  StringGrid1->setCurrentCell(row, col);
  StringGrid1->scrollToCell(row, col);
}

void TfrmCalc::finishEditing() { m_delegate->finish(); }

bool TfrmCalc::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress)
    return StringGrid1Key(static_cast<QKeyEvent*>(event));
  return FormDialog::eventFilter(watched, event);
}

bool TfrmCalc::StringGrid1Key(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    reject();
    return true;
  }
  if (key == Qt::Key_S && mods == Qt::AltModifier) {
    btnSendClick();
    return true;
  }
  if ((isEnterKey(key) || key == Qt::Key_Down) && mods == Qt::NoModifier) {
    finishEditing();
    enterOrDown(isEnterKey(key));
    return true;
  }
  // Pasting would bring in what typing cannot.
  if (event->matches(QKeySequence::Paste)) return true;
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
    return !CalcCharAllowed(StringGrid1->currentColumn(), text.at(0));
  return false;
}

void TfrmCalc::enterOrDown(bool enter) {
  const int row = StringGrid1->currentRow();
  const int col = std::max(StringGrid1->currentColumn(), kInputCol);
  const int last = StringGrid1->rowCount() - 1;
  if (row < 1) return;
  const bool empty = inputOf(row).trimmed().isEmpty();
  // Two empty lines at the end are enough.
  if (row == last && row >= 2 && empty && inputOf(row - 1).trimmed().isEmpty()) return;
  if (row < last) {
    moveTo(row + 1, col);
    return;
  }
  if (!empty) {
    StringGrid1->setRowCount(last + 2);
    renumberRows();
    moveTo(last + 1, col);
    return;
  }
  if (enter) btnSendClick();
}

void TfrmCalc::btnClearClick() {
  finishEditing();
  m_recalculating = true;
  StringGrid1->clearRows();
  renumberRows();
  m_recalculating = false;
  edtJG->clear();
  CalcResultText.clear();
  CalcErrorText.clear();
  moveTo(1, kInputCol);
  StringGrid1->setFocus();
}

void TfrmCalc::btnSendClick() {
  finishEditing();
  if (edtJG->text().trimmed().isEmpty()) return;
  QString cents, fourPlaces;
  if (!CalcErrorText.isEmpty() || !CalcRoundedTotal(edtJG->text(), 2, &cents) ||
      !CalcRoundedTotal(edtJG->text(), 4, &fourPlaces)) {
    ShowMessage(QString::fromUtf8(CalcSendErrorText));
    return;
  }
  // An amount beyond what is kept to the cent, or a quantity beyond its four
  // places, would be changed by the save.
  const bool amount = CalcTarget == 0 || CalcTarget == 2;
  if ((amount && !NumberKeepsDigits(cents, 2)) || (CalcTarget == 1 && !NumberKeepsDigits(fourPlaces, 4))) {
    ShowMessage(QStringLiteral("计算结果为非法数值,请检查!") + QStringLiteral("\n\n") +
                AmountLimitNote(amount ? 2 : 4));
    return;
  }
  if (CalcTarget == 0) {
    StringGrid* grid = CalcPzSr.StringGrid1.data();
    const int row = grid ? grid->currentRow() : -1;
    const int col = grid ? grid->currentColumn() : -1;
    if (grid && row >= grid->fixedRows() && col >= 0) {
      grid->setCell(col, row, cents);
      const QString zero = QStringLiteral("0");
      if (col == kDebit) {
        for (const int c : {kCredit, kCreditQuantity, kCreditPrice}) grid->setCell(c, row, zero);
      } else if (col == kCredit) {
        for (const int c : {kDebit, kDebitQuantity, kDebitPrice}) grid->setCell(c, row, zero);
      }
      grid->setCell(kChangeMark, row, QStringLiteral("*"));
      // After the other side is zeroed, so that the totals it recounts are right.
      if (CalcPzSr.SetEditText) CalcPzSr.SetEditText(col, row, cents);
      if (CalcPzSr.SetModified) CalcPzSr.SetModified();
    }
  } else if (CalcTarget == 1) {
    if (CalcPzSr2.edtSL) CalcPzSr2.edtSL->setText(fourPlaces);
  } else if (CalcTarget == 2) {
    if (CalcPzSr2.edtJE) CalcPzSr2.edtJE->setText(cents);
  }
  CalcSent = true;
  accept();
}

void ShowCalculator(QWidget* owner) {
  if (!frmCalc) {
    frmCalc = new TfrmCalc(owner);
    CalcTarget = 3;
  }
  frmCalc->show();
}

bool AppendToCalcTape(const QString& text) {
  double v = 0;
  if (!frmCalc || !jetdb::parseNumber(text.trimmed(), &v)) return false;
  StringGrid* tape = frmCalc->StringGrid1;
  const int last = tape->rowCount() - 1;
  tape->setCell(1, last, text.trimmed());
  tape->setRowCount(last + 2);
  tape->setCurrentCell(last + 1, 1);
  for (int r = 1; r < tape->rowCount(); ++r) tape->setCell(0, r, QString::number(r));
  frmCalc->show();
  return true;
}
