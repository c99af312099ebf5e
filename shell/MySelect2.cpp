#include "shell/MySelect2.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetError.h"
#include "shell/MyPzSr_addFzkm.h"
#include "shell/Select2Filter.h"

QString Select2DbName;
QString Select2Sql;
QString Select2Param1;
QString Select2Param2;
QString Select2CodeField;
QString Select2PinyinField = QStringLiteral("py");
QString Select2WubiField = QStringLiteral("wb");
QString Select2NameField = QStringLiteral("mc");
QString Select2AttrField = QStringLiteral("sx1");
QString Select2ClassField = QStringLiteral("bh1");
QString Select2Mode;
QString Select2SetName;
bool Select2Picked = false;

void SetSelect2Request(const Select2Request& request) {
  Select2Mode = request.mode;
  Select2SetName = request.setName;
  Select2DbName = request.dbName;
  Select2Sql = request.sql;
  Select2Param1 = request.param1;
  Select2Param2 = request.param2;
  Select2CodeField = request.codeField;
  Select2PinyinField = request.pinyinField;
  Select2WubiField = request.wubiField;
  Select2NameField = request.nameField;
  Select2AttrField = request.attrField;
  Select2ClassField = request.classField;
  Select2Picked = false;
}
DbQuery Select2DataSet;
bool Select2ItemsEdited = false;
QString Select2LastDbName;
QString Select2LastMode;
QString Select2LastClass;
QString Select2LastInput;
int Select2LastTopRow = 1;
int Select2LastRow = 1;

bool TfrmSelect2::DemoRunning = false;

namespace {

enum Column { ColNo, ColCode, ColPinyin, ColWubi, ColName, ColAttr, ColClass, ColumnCount };
// 行号 takes a little more than its designed 30 pixels to be read whole.
constexpr int kWidths[ColumnCount] = {36, 60, 60, 60, 280, 95, 95};
constexpr int kRowHeight = 25;

const char* const kMemo =
    " ● 你可以在输入框中输入与[名称]栏对应的拼音码、五笔码、\n"
    "    代码(如果有的话)。系统将自动过滤，以便快速选择。    \n"
    " ● 拼音码由[名称]中每个汉字的拼音的第一个字符组成，    \n"
    "    如：北京的拼音码为 BJ。五笔码亦类似。\n"
    " ● 可以使用 ↑、↓、PgUp、PgDn键来移动。\n"
    " ● 回车即确认，Esc即取消。";

Select2Columns listColumns() {
  return Select2Columns{Select2CodeField, Select2PinyinField, Select2WubiField,
                        Select2NameField, Select2AttrField,   Select2ClassField};
}

bool isNamed(const QString& field) { return !field.trimmed().isEmpty(); }

// The class value of the list's current row; empty without a class column.
QString currentClass() {
  if (!Select2DataSet || !Select2DataSet->isOpen() || Select2DataSet->isEmpty() ||
      !isNamed(Select2ClassField))
    return {};
  const jetdb::Field f = Select2DataSet->findField(Select2ClassField.trimmed());
  return f.isValid() ? f.asString() : QString();
}

}  // namespace

TfrmSelect2::TfrmSelect2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmSelect2"));

  lblInput = namedLabel(this, "lblInput", QStringLiteral("请输入："));
  txtInput = namedEdit(this, "txtInput", 40);
  lblHint =
      namedLabel(this, "lblHint",
                 QStringLiteral("←在此输入拼音码、或五笔码、或代码、或名称之一部分；回车确认，ESC 取消"));
  lblHint->setStyleSheet(QStringLiteral("color: navy"));
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  btnConfirm = namedButton(this, "btnConfirm", QStringLiteral("确认&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消&Z"));
  btnSet = namedButton(this, "btnSet", QStringLiteral("增加"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  for (QPushButton* b : {btnConfirm, btnCancel, btnSet, btnHelp}) {
    // Enter belongs to the input box and the grid.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  lblCtrlDel = namedLabel(this, "lblCtrlDel", QStringLiteral("按 Ctrl+Delete 可删除选中行摘要"));
  lblCtrlDel->setStyleSheet(QStringLiteral("color: maroon"));
  lblMemo = namedLabel(this, "lblMemo", QString::fromUtf8(kMemo));

  auto* top = new QHBoxLayout;
  top->addWidget(lblInput);
  top->addWidget(txtInput);
  top->addWidget(lblHint, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblCtrlDel);
  buttons->addStretch();
  for (QPushButton* b : {btnConfirm, btnCancel, btnSet, btnHelp}) buttons->addWidget(b);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(StringGrid1, 1);
  v->addLayout(buttons);
  v->addWidget(lblMemo);
  txtInput->setMinimumWidth(180);

  txtInput->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  connect(txtInput, &QLineEdit::textChanged, this, [this] { txtInputChange(); });
  connect(btnConfirm, &QPushButton::clicked, this, &TfrmSelect2::btnConfirmClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSelect2::btnCancelClick);
  connect(btnSet, &QPushButton::clicked, this, &TfrmSelect2::btnSetClick);
  connect(btnHelp, &QPushButton::clicked, this, &TfrmSelect2::btnHelpClick);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row >= StringGrid1->fixedRows()) btnConfirmClick();
  });

  FormCreate();
}

// frmSelect2 is a guarded pointer: it clears itself when the picker goes.
TfrmSelect2::~TfrmSelect2() {
  // The list's query goes with the picker, so no file is held open by a
  // picker that is gone, nor closed after the engine at the program's end.
  CloseQuery(Select2DataSet, true);
}

void TfrmSelect2::FormCreate() {
  m_imeSelectFz = IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_SelectFZ"),
                                QStringLiteral("0"));
  m_firstKnown = IniValueExists(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_fz"));

  StringGrid1->setColumnCount(ColumnCount);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedCols(1);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  for (int c = 0; c < ColumnCount; ++c) StringGrid1->setColWidth(c, kWidths[c]);
  StringGrid1->setRowTexts(
      0, {QStringLiteral("行号"), QStringLiteral("代码"), QStringLiteral("拼音"), QStringLiteral("五笔"),
          QStringLiteral("名称"), QStringLiteral("属性"), QStringLiteral("类别")});
  for (int c = 0; c < ColumnCount; ++c) StringGrid1->setCellAlignment(c, 0, Qt::AlignCenter);
  int gridWidth = 2 * StringGrid1->frameWidth() + 20;
  for (int w : kWidths) gridWidth += w;
  StringGrid1->setMinimumSize(gridWidth, 12 * kRowHeight);

  // The small window hides the help text.
  lblMemo->hide();
  layout()->invalidate();
  resize(sizeHint());
  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
  for (int c = 0; c < ColumnCount; ++c) m_designWidths << StringGrid1->colWidth(c);
  m_smallHeight = height();
}

void TfrmSelect2::setVisible(bool visible) {
  // Each showing fills the list and sizes the window before it appears.
  if (visible && !isVisible()) FormShow();
  FormDialog::setVisible(visible);
}

void TfrmSelect2::FormShow() {
  lblCtrlDel->setVisible(Select2Mode == QLatin1String("pzsr_zy"));
  btnSet->setVisible(Select2Sql.contains(QLatin1String("fzkmGL"), Qt::CaseInsensitive));

  if (!OpenQuery(Select2DataSet, Select2DbName, Select2Sql, false, Select2Param1, Select2Param2, {}, {},
                 true))
    return;

  StringGrid1->setColumnHidden(ColCode, !isNamed(Select2CodeField));
  StringGrid1->setColumnHidden(ColAttr, !isNamed(Select2AttrField));
  StringGrid1->setColumnHidden(ColClass, !isNamed(Select2ClassField));
  FillGrid();

  if (!Select2KeepsMemory(Select2Memory{Select2LastDbName, Select2LastMode, Select2LastClass, {}, 1, 1},
                          Select2DbName, Select2Mode, currentClass())) {
    Select2LastInput.clear();
    Select2LastTopRow = 1;
    Select2LastRow = 1;
  }

  {
    const QSignalBlocker quiet(txtInput);
    txtInput->setText(Select2LastInput);
  }
  txtInputChange();
  txtInput->selectAll();
  m_selectOnActivate = true;

  StringGrid1->setCurrentCell(1, ColPinyin);
  StringGrid1->verticalScrollBar()->setValue(0);
  const int rows = StringGrid1->rowCount();
  if (Select2LastTopRow >= 1 && Select2LastTopRow < rows && Select2LastRow >= 1 && Select2LastRow < rows) {
    StringGrid1->verticalScrollBar()->setValue(Select2LastTopRow - 1);
    StringGrid1->setCurrentCell(Select2LastRow, ColPinyin);
  }
  txtInput->setFocus();

  if (!DemoRunning && !m_firstKnown) {
    ShowHelp(true, true);
    if (!IniValueExists(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_fz")))
      IniNote(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_fz"), QStringLiteral("1"));
  }
}

void TfrmSelect2::FormClose() {
  ActivateFirstKeyboardLayout();
  SaveKeyboardLayout(0);
  if (ImeForce) SetImeMode(txtInput, false);
}

void TfrmSelect2::FillGrid() {
  QList<QStringList> rows;
  if (Select2DataSet && Select2DataSet->isOpen()) rows = Select2Rows(*Select2DataSet, listColumns());
  StringGrid1->setUpdatesEnabled(false);
  StringGrid1->clearRows();
  StringGrid1->setRowCount(int(std::max<qsizetype>(rows.size(), 1)) + 1);
  for (int i = 0; i < rows.size(); ++i)
    StringGrid1->setRowTexts(i + 1, QStringList{QString::number(i + 1)} + rows.at(i));
  // Codes and their pinyin and Wubi keys show whole; the name column gives way.
  FitColumnsToTexts(StringGrid1, {ColNo, ColCode, ColPinyin, ColWubi}, m_designWidths, ColName);
  StringGrid1->setUpdatesEnabled(true);
  // The scroll range follows the rows at once, so a remembered top row can be set.
  StringGrid1->doItemsLayout();
}

void TfrmSelect2::txtInputChange() {
  if (!Select2DataSet || !Select2DataSet->isOpen()) return;
  const QString filter = Select2FilterText(listColumns(), txtInput->text());
  try {
    Select2DataSet->setFiltered(false);
    if (!filter.isEmpty()) {
      Select2DataSet->setFilter(filter);
      Select2DataSet->setFiltered(true);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(Select2DbName));
    Select2DataSet->setFiltered(false);
  }
  FillGrid();
  StringGrid1->setCurrentCell(1, ColPinyin);
}

int TfrmSelect2::FirstDataColumn() const { return isNamed(Select2CodeField) ? ColCode : ColPinyin; }

bool TfrmSelect2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtInput) {
    if (event->type() == QEvent::FocusIn) {
      txtInputEnter();
      // Activating the window drops the selection the showing made; the
      // remembered text is selected again once the window is active.
      if (m_selectOnActivate && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        m_selectOnActivate = false;
        QMetaObject::invokeMethod(txtInput, &QLineEdit::selectAll, Qt::QueuedConnection);
      }
    } else if (event->type() == QEvent::KeyPress) {
      return InputKey(static_cast<QKeyEvent*>(event)->key());
    }
  } else if (watched == StringGrid1) {
    if (event->type() == QEvent::KeyPress) return GridKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (isEnterKey(key->key()) && !key->isAutoRepeat()) {
        btnConfirmClick();
        return true;
      }
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmSelect2::txtInputEnter() {
  if (m_imeSelectFz != QLatin1String("0")) {
    ActivateKeyboardLayoutAt(ImeChineseIndex);
    if (ImeForce) SetImeMode(txtInput, true);
  } else {
    ActivateFirstKeyboardLayout();
    SaveKeyboardLayout(0);
    SetImeMode(txtInput, false);
  }
}

bool TfrmSelect2::InputKey(int key) {
  if (isEnterKey(key)) {
    btnConfirmClick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    btnCancelClick();
    return true;
  }
  if (key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
    StringGrid1->setFocus();
    const int row = std::max(StringGrid1->currentRow(), 1);
    // ↓ and ↑ go on from the row drawn chosen, as they do in the grid.
    int next = row;
    if (key == Qt::Key_Down) next = std::min(row + 1, StringGrid1->rowCount() - 1);
    if (key == Qt::Key_Up) next = std::max(row - 1, 1);
    StringGrid1->setCurrentCell(next, ColPinyin);
    return true;
  }
  return false;
}

bool TfrmSelect2::GridKey(QKeyEvent* event) {
  const int key = event->key();
  const int row = StringGrid1->currentRow();
  const int col = StringGrid1->currentColumn();
  if (((key == Qt::Key_PageUp || key == Qt::Key_Up) && row <= 1) ||
      (key == Qt::Key_Left && col <= FirstDataColumn())) {
    txtInput->setFocus();
    return true;
  }
  // Enter confirms when it is let go; its press must not reach the dialog.
  if (isEnterKey(key)) return true;
  if (key == Qt::Key_Escape) {
    btnCancelClick();
    return true;
  }
  if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) &&
      Select2Mode == QLatin1String("pzsr_zy")) {
    DeleteCurrentText();
    return true;
  }
  return false;
}

void TfrmSelect2::DeleteCurrentText() {
  if (!Select2DataSet || !Select2DataSet->isOpen()) return;
  const int row = StringGrid1->currentRow();
  const QString text = StringGrid1->cell(ColName, row);
  if (row < 1 || text.isEmpty()) return;
  // The entry texts are shared by every account set.
  if (!AskYesNo(QStringLiteral("要删除摘要 [") + text +
                QStringLiteral("] 吗？\n\n注：常用摘要为所有账套共用，删除后各账套都不再列出。")))
    return;
  try {
    DeleteListText(*Select2DataSet, Select2NameField.trimmed(), text);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(Select2DbName));
    return;
  }
  // The input box empties, so the whole list shows without the deleted text.
  txtInput->clear();
  txtInputChange();
  const int rows = StringGrid1->rowCount();
  StringGrid1->setCurrentCell(std::min(row, rows - 1), ColPinyin);
  StringGrid1->setFocus();
}

void TfrmSelect2::btnConfirmClick() {
  Select2Picked = false;
  if (!Select2DataSet || !Select2DataSet->isOpen() || Select2DbName.isEmpty() || Select2DataSet->isEmpty())
    return;
  Select2LastDbName = Select2DbName;
  Select2LastMode = Select2Mode;
  Select2LastInput = txtInput->text();
  Select2LastTopRow = StringGrid1->verticalScrollBar()->value() + 1;
  Select2LastRow = std::max(StringGrid1->currentRow(), 1);

  const bool byCode = isNamed(Select2CodeField);
  const QString key = StringGrid1->cell(byCode ? ColCode : ColName, Select2LastRow);
  LocateText(*Select2DataSet, (byCode ? Select2CodeField : Select2NameField).trimmed(), key);
  if (isNamed(Select2ClassField)) Select2LastClass = currentClass();
  Select2Picked = true;
  accept();
}

void TfrmSelect2::btnCancelClick() {
  Select2Picked = false;
  reject();
}

void TfrmSelect2::btnHelpClick() { ShowHelp(!m_helpShown, false); }

void TfrmSelect2::ShowHelp(bool show, bool red) {
  lblMemo->setStyleSheet(red ? QStringLiteral("color: red") : QString());
  if (show == m_helpShown) return;
  m_helpShown = show;
  lblMemo->setVisible(show);
  // The window's least height follows the help text at once.
  layout()->invalidate();
  layout()->activate();
  const int extra = lblMemo->sizeHint().height() + layout()->spacing();
  resize(width(), show ? m_smallHeight + extra : m_smallHeight);
}

void TfrmSelect2::btnSetClick() {
  if (Select2Param1.isEmpty()) {
    ShowMessage(QStringLiteral("本处不允许增加辅助科目！"));
    return;
  }
  AddItemDbName = Select2DbName;
  AddItemClassText = Select2Param1;
  AddItemState = 1;
  {
    // The item window lies over the picker, which stays open beneath it.
    TfrmPzSr_addFzkm items(this);
    items.exec();
  }
  Select2ItemsEdited = true;
  FormShow();
  txtInput->setFocus();
}
