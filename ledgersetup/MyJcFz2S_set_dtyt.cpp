#include "ledgersetup/MyJcFz2S_set_dtyt.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/AmountDelegate.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/ItemSettingsWindow.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "shell/MyDspYE.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"

TfrmJcFz2S_set_dtyt* frmJcFz2S_set_dtyt = nullptr;
QString SetDtytSetName;

namespace {

const QString kNoSet = QStringLiteral("请先选择一个账套！");
constexpr int kFirstRow = 2;

bool isAccountCol(int col) {
  return col == DtytValueShown || col == DtytDebitShown || col == DtytCreditShown;
}
bool isPickCol(int col) {
  return col == DtytValueShown || (col >= DtytDebitShown && col <= DtytCreditItemShown);
}
// Cells typed into in place: the note, start year and month, the two figures.
bool isEditCol(int col) { return col >= DtytNote && col <= DtytTotal; }

}  // namespace

TfrmJcFz2S_set_dtyt::TfrmJcFz2S_set_dtyt(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcFz2S_set_dtyt"));
  setWindowTitle(QStringLiteral("录入摊销或预提的基本信息"));

  auto* title = titleLabel(this, QStringLiteral("录入摊销或预提的基本信息"));
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(220);
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  chkLockToMC = named(new QCheckBox(QStringLiteral("锁定左侧两列不滚动"), this), "chkLockToMC");
  connect(chkLockToMC, &QCheckBox::toggled, this, [this] { lockChanged(); });
  edtSearch = namedEdit(this, "edtSearch", 20);
  edtSearch->installEventFilter(this);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    StringGrid1->clearSelection();
    PaintGrid();
  });
  btnToXLS = namedButton(this, "btnToXLS", QStringLiteral("导出到 Excel"));
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnToXLS, btnSave, btnCancel}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] {
    if (m_dbName.isEmpty()) return;
    ExportGridToExcel(StringGrid1, cmbZT->currentText() + QStringLiteral("_摊销或预提项目.xlsx"), QString(),
                      0, QString(), QString(), QString());
  });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  lblF5 = namedLabel(this, "lblF5");
  lblF5->setText(QStringLiteral("▲在各会计科目、辅助科目栏，按 F5、或双击，可选择"));
  lblF5->setStyleSheet(QStringLiteral("color: red"));
  lblSM1 = namedLabel(this, "lblSM1");
  lblSM1->setText(QStringLiteral("▲先在[辅助科目设置－摊提类]里增加摊提项目名称，才会出现在本表"));
  lblF6 = namedLabel(this, "lblF6");
  lblF6->setText(QStringLiteral("▲按 F6 可以显示当前行项目的借贷余信息"));
  lblYM = namedLabel(this, "lblYM");
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setStyleSheet(QStringLiteral("color: olive"));
  Memo1->setPlainText(
      QStringLiteral("●请完整填写各列信息，才能自动生成凭证。\n●按以下规则自动生成凭证：\n"
                     "1)对于摊销类：从 [开始年月] 起、按 [每月摊提额]、一直摊销到该项目余额等于零止。\n"
                     "2)对于提取类：从 [开始年月] 起、按 [每月摊提额]、一直提取到等于 [提取总额] 止。\n"
                     "●对于摊销类：其 [提取总额] 不起作用，可以录入也可以不录。"));
  Memo1->setMaximumHeight(110);

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  // Editing is on from the start: the cell landed on opens its editor.
  StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  StringGrid1->installEventFilter(this);
  StringGrid1->viewport()->installEventFilter(this);
  // The window filters the keys of the typed columns' editors.
  const auto prepare = [this](QWidget* editor, int) {
    editor->setObjectName(QStringLiteral("StringGrid1_editor"));
    editor->installEventFilter(this);
  };
  for (int c : {DtytNote, DtytYear, DtytMonth})
    StringGrid1->setItemDelegateForColumn(c, new ItemCellDelegate(StringGrid1, false, prepare));
  for (int c : {DtytMonthly, DtytTotal})
    StringGrid1->setItemDelegateForColumn(c, new ItemCellDelegate(StringGrid1, true, prepare));
  // Only a text that really changed marks the row.
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this](int row, int col, int, int prevCol) {
    m_cellBefore = StringGrid1->cell(col, row);
    // The name is never current: the keys step over it.
    if (col == DtytName && row >= kFirstRow) {
      const int to = prevCol > DtytName ? DtytValueShown : DtytCategory;
      QMetaObject::invokeMethod(
          this,
          [this, to] {
            if (StringGrid1->currentColumn() == DtytName)
              StringGrid1->setCurrentCell(StringGrid1->currentRow(), to);
          },
          Qt::QueuedConnection);
    }
  });
  connect(StringGrid1, &StringGrid::cellEdited, this, [this](int, int row, const QString& text) {
    if (text != m_cellBefore) MarkRow(row);
    m_cellBefore = text;
    PaintGrid();
  });
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this](int row, int col) {
    if (col != DtytCategory) LeaveCategoryList();
    if (row >= kFirstRow && col == DtytCategory && IsItemRow(row)) ShowCategoryList(row);
  });
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int, int col) {
    if (isPickCol(col)) GridKey(Qt::Key_F5, QString());
  });
  cmbLB = named(new QComboBox(StringGrid1->viewport()), "cmbLB");
  cmbLB->addItems({DtytAmortisation(), DtytAccrual()});
  cmbLB->setCurrentIndex(-1);
  cmbLB->hide();
  cmbLB->installEventFilter(this);
  connect(cmbLB, &QComboBox::activated, this, [this] {
    if (m_lbRow < kFirstRow) return;
    StringGrid1->setCell(DtytCategory, m_lbRow, cmbLB->currentText());
    MarkRow(m_lbRow);
    cmbLB->hide();
    StringGrid1->setFocus();
    PaintGrid();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(title);
  top->addWidget(new QLabel(QStringLiteral("选择账套："), this));
  top->addWidget(cmbZT);
  top->addWidget(lblYM);
  top->addStretch();
  top->addWidget(chkLockToMC);
  top->addWidget(new QLabel(QStringLiteral("查找："), this));
  top->addWidget(edtSearch);
  auto* hints = new QHBoxLayout;
  hints->addWidget(lblF5);
  hints->addWidget(lblF6);
  hints->addStretch();
  auto* bottom = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(lblSM1);
  left->addWidget(Memo1);
  bottom->addLayout(left, 1);
  bottom->addWidget(btnToXLS);
  bottom->addWidget(btnSave);
  bottom->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(hints);
  v->addWidget(StringGrid1, 1);
  v->addLayout(bottom);
  resize(1000, 640);
  LayoutDtytGrid();
}

TfrmJcFz2S_set_dtyt::~TfrmJcFz2S_set_dtyt() {
  FormClose();
  if (frmJcFz2S_set_dtyt == this) frmJcFz2S_set_dtyt = nullptr;
}

void TfrmJcFz2S_set_dtyt::FormClose() {
  CloseQuery(m_sets, true);
  delete frmDspYE.data();
}

void TfrmJcFz2S_set_dtyt::FormShow() {
  FitFormToScreen(this);
  setMinimumSize(size());
  m_lastPickCol = -1;
  FillAccountSetCombo(m_sets, cmbZT, false);
  PresetChosenSet(cmbZT, SetDtytSetName, [this] { cmbZTSelect(); });
}

void TfrmJcFz2S_set_dtyt::cmbZTSelect() {
  m_dbName.clear();
  lblYM->clear();
  ChosenSet set;
  if (ReadChosenSet(m_sets, cmbZT->currentText(), set)) {
    m_jzYear = set.jzYear;
    m_jzMonth = set.jzMonth;
    if (AccountSetDbExists(set.dbname, true)) m_dbName = set.dbname;
  }
  SelectKm2Reload = true;
  if (!m_dbName.isEmpty()) lblYM->setText(set.periodText());
  FillDtytGrid();
}

void TfrmJcFz2S_set_dtyt::LayoutDtytGrid() {
  StringGrid1->clearRows();
  StringGrid1->setColumnCount(DtytColumnCount);
  StringGrid1->setRowCount(3);
  StringGrid1->setFixedRows(2);
  QStringList h0{QStringLiteral("行号"),    QStringLiteral("记录原值 "), QStringLiteral("的科目"),
                 QStringLiteral("类别"),    QStringLiteral("备注"),      QStringLiteral("开始摊提 "),
                 QStringLiteral("的时间"),  QStringLiteral("摊提额 "),   QStringLiteral("控制"),
                 QStringLiteral("借方 "),   QStringLiteral("科目"),      QStringLiteral("贷方 "),
                 QStringLiteral("科目"),    QStringLiteral("kjdm_yz"),   QStringLiteral("kjsx_yz"),
                 QStringLiteral("ID"),      QStringLiteral("fzsx_yz"),   QStringLiteral("kjdm_jf"),
                 QStringLiteral("kjsx_jf"), QStringLiteral("fzdm_jf"),   QStringLiteral("fzsx_jf"),
                 QStringLiteral("kjdm_df"), QStringLiteral("kjsx_df"),   QStringLiteral("fzdm_df"),
                 QStringLiteral("fzsx_df"), QStringLiteral("修改标记")};
  QStringList h1{QString(),
                 QStringLiteral("会计科目"),
                 QStringLiteral("摊销或预提项目"),
                 QString(),
                 QString(),
                 QStringLiteral("年"),
                 QStringLiteral("月"),
                 QStringLiteral("每月摊提额"),
                 QStringLiteral("提取总额"),
                 QStringLiteral("会计科目"),
                 QStringLiteral("辅助科目"),
                 QStringLiteral("会计科目"),
                 QStringLiteral("辅助科目")};
  while (h1.size() < DtytColumnCount) h1 << QString();
  StringGrid1->setRowTexts(0, h0);
  StringGrid1->setRowTexts(1, h1);
  // The captions of a pair of columns read across the two.
  for (int c = 0; c < DtytColumnCount; ++c)
    for (int r = 0; r < 2; ++r) {
      Qt::Alignment a = Qt::AlignHCenter;
      if (r == 0 && (c == DtytValueShown || c == DtytYear || c == DtytMonthly || c == DtytDebitShown ||
                     c == DtytCreditShown))
        a = Qt::AlignRight;
      if (r == 0 && (c == DtytName || c == DtytMonth || c == DtytTotal || c == DtytDebitItemShown ||
                     c == DtytCreditItemShown))
        a = Qt::AlignLeft;
      StringGrid1->setCellAlignment(c, r, a | Qt::AlignVCenter);
    }
  const int widths[DtytColumnCount] = {35, 135, 135, 75, 0, 55, 45, 100, 100, 220, 160, 220, 160};
  for (int c = 0; c < DtytColumnCount; ++c) StringGrid1->setColWidth(c, widths[c]);
  for (int c = 0; c < DtytColumnCount; ++c) StringGrid1->setColumnHidden(c, widths[c] == 0);
  for (int r = 0; r < StringGrid1->rowCount(); ++r) StringGrid1->setRowHeight(r, 35);
  SetCellFlags(kFirstRow);
  lockChanged();
}

// Item rows are typed into in the typed columns only; the name is never
// current; a row without an item takes nothing.
void TfrmJcFz2S_set_dtyt::SetCellFlags(int row) {
  const bool item = IsItemRow(row);
  for (int c = 1; c < DtytColumnCount; ++c) {
    if (StringGrid1->isFixedCell(c, row)) continue;
    Qt::ItemFlags f = StringGrid1->cellFlags(c, row) | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (!item || !isEditCol(c)) f &= ~Qt::ItemIsEditable;
    if (c == DtytName) f &= ~Qt::ItemIsSelectable;
    StringGrid1->setCellFlags(c, row, f);
  }
}

void TfrmJcFz2S_set_dtyt::lockChanged() { StringGrid1->setFixedCols(chkLockToMC->isChecked() ? 3 : 1); }

void TfrmJcFz2S_set_dtyt::ClearDtytGrid() { LayoutDtytGrid(); }

void TfrmJcFz2S_set_dtyt::FillDtytGrid() {
  ClearDtytGrid();
  if (m_dbName.isEmpty()) return;
  QList<DtytRow> rows;
  if (!LoadDtytRows(m_dbName, &rows)) return;
  PutRows(rows);
}

void TfrmJcFz2S_set_dtyt::PutRows(const QList<DtytRow>& rows) {
  StringGrid1->setRowCount(std::max(3, int(rows.size()) + kFirstRow));
  for (int i = 0; i < rows.size(); ++i) {
    StringGrid1->setRowTexts(kFirstRow + i, rows[i]);
    StringGrid1->setRowHeight(kFirstRow + i, 35);
    SetCellFlags(kFirstRow + i);
  }
  PaintGrid();
}

QList<DtytRow> TfrmJcFz2S_set_dtyt::GridRows() const {
  QList<DtytRow> rows;
  for (int r = kFirstRow; r < StringGrid1->rowCount(); ++r) {
    DtytRow row = StringGrid1->rowTexts(r);
    while (row.size() < DtytColumnCount) row << QString();
    rows << row;
  }
  return rows;
}

bool TfrmJcFz2S_set_dtyt::IsItemRow(int row) const {
  return row >= kFirstRow && !StringGrid1->cell(DtytName, row).trimmed().isEmpty();
}

void TfrmJcFz2S_set_dtyt::MarkRow(int row) {
  if (IsItemRow(row)) StringGrid1->setCell(DtytMark, row, QStringLiteral("*"));
}

void TfrmJcFz2S_set_dtyt::PaintGrid() {
  const QString search = edtSearch->text().trimmed();
  for (int r = kFirstRow; r < StringGrid1->rowCount(); ++r) {
    const bool amortisation = StringGrid1->cell(DtytCategory, r) == DtytAmortisation();
    for (int c = 1; c <= DtytCreditItemShown; ++c) {
      StringGrid* g = StringGrid1;
      QColor bg = Qt::white;
      QColor fg = Qt::black;
      if (c == DtytCategory && IsItemRow(r) && !amortisation) bg = kMoneyGreen;
      if (c == DtytTotal && IsItemRow(r) && amortisation) bg = fg = palette().color(QPalette::Button);
      if (c != DtytCategory && c != DtytTotal && !search.isEmpty() && g->cell(c, r).contains(search))
        bg = kMoneyGreen;
      g->setCellBackground(c, r, bg);
      g->setCellForeground(c, r, fg);
      if (c >= DtytYear && c <= DtytTotal) g->setCellAlignment(c, r, Qt::AlignCenter);
    }
  }
}

// The list hides, its entry kept in the row it came from.
void TfrmJcFz2S_set_dtyt::LeaveCategoryList() {
  if (!cmbLB->isVisible()) return;
  cmbLB->hide();
  if (m_lbRow >= kFirstRow && cmbLB->currentIndex() >= 0)
    StringGrid1->setCell(DtytCategory, m_lbRow, cmbLB->currentText());
  PaintGrid();
}

void TfrmJcFz2S_set_dtyt::ShowCategoryList(int row) {
  m_lbRow = row;
  const QRect rect = StringGrid1->visualRect(StringGrid1->model()->index(row, DtytCategory));
  cmbLB->setGeometry(rect);
  cmbLB->setCurrentIndex(cmbLB->findText(StringGrid1->cell(DtytCategory, row)));
  cmbLB->show();
  cmbLB->setFocus();
  cmbLB->showPopup();
}

bool TfrmJcFz2S_set_dtyt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    return GridKey(ke->key(), ke->text());
  }
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress)
    return GridMousePress(static_cast<QMouseEvent*>(event)->position().toPoint());
  // Leaving the category list (not for its own drop-down) hides it.
  if (watched == cmbLB && event->type() == QEvent::FocusOut && !cmbLB->view()->isVisible() &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
    LeaveCategoryList();
  // Searching turns editing off until the next click in the grid.
  if (watched == edtSearch && event->type() == QEvent::FocusIn)
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (event->type() == QEvent::KeyPress && watched->parent() == StringGrid1->viewport())
    if (auto* editor = qobject_cast<QLineEdit*>(watched))
      return EditorKey(editor, static_cast<QKeyEvent*>(event));
  return FormDialog::eventFilter(watched, event);
}

bool TfrmJcFz2S_set_dtyt::GridMousePress(const QPoint& pos) {
  if (m_dbName.isEmpty()) {
    ShowMessage(kNoSet);
    return true;
  }
  const QModelIndex index = StringGrid1->indexAt(pos);
  const int row = index.row();
  if (index.column() == DtytName && row >= kFirstRow) return true;
  StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  if (!index.isValid() || !isPickCol(index.column()) || !IsItemRow(row)) return false;
  for (int c : {DtytValueShown, DtytDebitShown, DtytDebitItemShown, DtytCreditShown, DtytCreditItemShown})
    if (!StringGrid1->cell(c, row).isEmpty()) return false;
  ShowMessage(QStringLiteral("按 F5 可以弹出子窗口以便选择一个科目。"));
  return false;
}

// Keys typed into the editor of a figure or date cell: the key filters of
// the column, and the reminder that an amortisation has no total.
bool TfrmJcFz2S_set_dtyt::EditorKey(QLineEdit* editor, QKeyEvent* key) {
  const int row = StringGrid1->currentRow();
  const int col = StringGrid1->currentColumn();
  if (key->text().isEmpty() || !IsItemRow(row)) return false;
  QChar ch = key->text().at(0);
  if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar(27)) return false;
  const int selStart = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
  const int selLength = int(editor->selectedText().size());
  if (col == DtytYear || col == DtytMonth)
    FilterNumberKey(editor->text(), selStart, selLength, ch, 1, 0);
  else if (col == DtytMonthly || col == DtytTotal)
    FilterNumberKey(editor->text(), selStart, selLength, ch, 3, 2);
  if (ch.isNull()) return true;
  if (col == DtytTotal && ch >= QLatin1Char('1') && ch <= QLatin1Char('9') &&
      StringGrid1->cell(DtytCategory, row) == DtytAmortisation())
    ShowMessage(
        QStringLiteral("对于摊销类项目，[提取总额] 可以不录入，录入也无效！\r\r需要时可以先将类别改为 "
                       "[预提类]、再录入 [提取总额] "));
  return false;
}

void TfrmJcFz2S_set_dtyt::ClearHidden(int col, int row) {
  auto set = [&](int c, const char* v) { StringGrid1->setCell(c, row, QString::fromLatin1(v)); };
  switch (col) {
    case DtytValueShown:
      set(DtytValueCode, "");
      set(DtytValueSx, "0");
      break;
    case DtytDebitShown:
      set(DtytDebitItemShown, "");
      set(DtytDebitCode, "");
      set(DtytDebitSx, "0");
      set(DtytDebitItem, "0");
      set(DtytDebitItemSx, "0");
      break;
    case DtytDebitItemShown:
      set(DtytDebitItem, "0");
      set(DtytDebitItemSx, "0");
      break;
    case DtytCreditShown:
      set(DtytCreditItemShown, "");
      set(DtytCreditCode, "");
      set(DtytCreditSx, "0");
      set(DtytCreditItem, "0");
      set(DtytCreditItemSx, "0");
      break;
    case DtytCreditItemShown:
      set(DtytCreditItem, "0");
      set(DtytCreditItemSx, "0");
      break;
    default:
      break;
  }
}

bool TfrmJcFz2S_set_dtyt::GridKey(int key, const QString& text) {
  if (m_dbName.isEmpty()) {
    ShowMessage(kNoSet);
    return true;
  }
  const int row = StringGrid1->currentRow();
  const int col = StringGrid1->currentColumn();
  if (!IsItemRow(row) || col < 1) return false;
  const QString cell = StringGrid1->cell(col, row);
  if (key == Qt::Key_F5 && isPickCol(col)) {
    if (isAccountCol(col))
      PickAccount(col, row);
    else
      PickItem(col, row);
    return true;
  }
  if (key == Qt::Key_F6) {
    ShowBalance(row);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (isPickCol(col) && cell.isEmpty()) {
      GridKey(Qt::Key_F5, QString());
      return true;
    }
    // After the editor's own Enter has written the cell.
    QMetaObject::invokeMethod(
        this, [this, row, col] { MoveAfterEnter(row, col); }, Qt::QueuedConnection);
    return true;
  }
  if (key == Qt::Key_Delete && isPickCol(col)) {
    MarkRow(row);
    ClearHidden(col, row);
    StringGrid1->setCell(col, row, QString());
    return true;
  }
  if (text.isEmpty() || isEditCol(col)) return false;
  QChar ch = text.at(0);
  if (ch == QLatin1Char('\r') || ch == QChar(27)) return false;
  if (!isPickCol(col)) return true;
  MarkRow(row);
  ShowMessage(QStringLiteral("按F5 或双击 或回车，均可弹出子窗口以便选择一个科目。"));
  if (ch == QChar(8)) StringGrid1->setCell(col, row, cell.left(cell.size() - 1));
  return true;
}

// The balances of the row's own item on its value account.
void TfrmJcFz2S_set_dtyt::ShowBalance(int row) {
  const QString code = StringGrid1->cell(DtytValueCode, row).trimmed();
  if (code.isEmpty()) return;
  QString name = StringGrid1->cell(DtytValueShown, row);
  name = name.startsWith(code) ? name.mid(code.size()).trimmed() : QString();
  TfrmDspYE* popup = DspYEForm();
  DspYEDbName = m_dbName;
  DspYEYear = m_jzYear;
  DspYEMonth = m_jzMonth;
  DspYEAccountCode = code;
  DspYEAuxId = StringGrid1->cell(DtytId, row);
  DspYEAccountName = name;
  DspYEAuxName = StringGrid1->cell(DtytName, row);
  DspYEAttribute = StringGrid1->cell(DtytValueSx, row);
  DspYEAuxAttribute = StringGrid1->cell(DtytItemSx, row);
  popup->exec();
}

void TfrmJcFz2S_set_dtyt::MoveAfterEnter(int row, int col) {
  const int last = StringGrid1->rowCount() - 1;
  if (col == DtytValueShown || (col >= DtytDebitShown && col <= DtytCreditShown)) {
    StringGrid1->setCurrentCell(std::min(row + 1, last), col);
  } else if (col < DtytCreditItemShown) {
    int next = col + 1;
    while (next < DtytCreditItemShown && StringGrid1->isColumnHidden(next)) ++next;
    StringGrid1->setCurrentCell(row, next);
  } else {
    StringGrid1->setCurrentCell(std::min(row + 1, last), DtytValueShown);
  }
}

void TfrmJcFz2S_set_dtyt::PickAccount(int col, int row) {
  TfrmSelectKm2* picker = SelectKm2Form();
  SelectKm2DbName = m_dbName;
  SelectKm2Where = col == DtytValueShown ? QStringLiteral(" Where (sx=9)") : QString();
  if (col != m_lastPickCol) SelectKm2Reload = true;
  m_lastPickCol = col;
  SelectKm2Picked = false;
  SelectKm2SetName = cmbZT->currentText();
  picker->exec();
  SelectKm2Where.clear();
  if (!SelectKm2Picked || !SelectKm2DataSet) return;
  QString dm, mc, sx;
  try {
    dm = SelectKm2DataSet->fieldByName(QStringLiteral("dm")).asString().trimmed();
    mc = SelectKm2DataSet->fieldByName(QStringLiteral("mc")).asString().trimmed();
    sx = QString::number(SelectKm2DataSet->fieldByName(QStringLiteral("sx")).asInteger());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_dbName));
    return;
  }
  StringGrid1->setCell(col, row, dm + QStringLiteral("  ") + mc);
  if (col == DtytValueShown) {
    StringGrid1->setCell(DtytValueCode, row, dm);
    StringGrid1->setCell(DtytValueSx, row, sx);
  } else {
    const bool debit = col == DtytDebitShown;
    const int itemShown = debit ? DtytDebitItemShown : DtytCreditItemShown;
    const int code = debit ? DtytDebitCode : DtytCreditCode;
    StringGrid1->setCell(itemShown, row, QString());
    StringGrid1->setCell(code, row, dm);
    StringGrid1->setCell(code + 1, row, sx);
    StringGrid1->setCell(code + 2, row, QStringLiteral("0"));
    StringGrid1->setCell(code + 3, row, QStringLiteral("0"));
    if (sx == QLatin1String("9")) {
      // An amortisation account takes the row's own item.
      StringGrid1->setCell(itemShown, row, StringGrid1->cell(DtytName, row));
      StringGrid1->setCell(code + 2, row, StringGrid1->cell(DtytId, row));
      StringGrid1->setCell(code + 3, row, StringGrid1->cell(DtytItemSx, row));
    }
  }
  MarkRow(row);
  PaintGrid();
}

void TfrmJcFz2S_set_dtyt::PickItem(int col, int row) {
  const bool debit = col == DtytDebitItemShown;
  const int code = debit ? DtytDebitCode : DtytCreditCode;
  const QString kjdm = StringGrid1->cell(code, row).trimmed();
  if (kjdm.isEmpty()) {
    ShowMessage(QStringLiteral("先选会计科目，才能选择辅助科目。"));
    return;
  }
  const QString sx = StringGrid1->cell(code + 1, row).trimmed();
  if (sx.isEmpty() || sx == QLatin1String("0")) {
    ShowMessage(QStringLiteral("对应的会计科目没有属性，所以无法（也不必）选择辅助科目。"));
    return;
  }
  int cls = sx.toInt();
  if (cls == 2) cls = 1;
  if (cls == 4) cls = 3;
  if (cls == 14) cls = 13;
  if (!frmSelect2) frmSelect2 = new TfrmSelect2;
  Select2Request items;
  items.mode = QStringLiteral("fzkm_zj");
  items.setName = cmbZT->currentText();
  items.dbName = m_dbName;
  items.sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
  items.param1 = QString::number(cls);
  items.param2 = kjdm;
  items.classField = QStringLiteral("bh1");
  SetSelect2Request(items);
  frmSelect2->exec();
  if (!Select2Picked || !Select2DataSet) return;
  try {
    StringGrid1->setCell(col, row, Select2DataSet->fieldByName(QStringLiteral("mc")).asString().trimmed());
    StringGrid1->setCell(code + 2, row,
                         QString::number(Select2DataSet->fieldByName(QStringLiteral("id")).asInteger()));
    StringGrid1->setCell(code + 3, row,
                         QString::number(Select2DataSet->fieldByName(QStringLiteral("sx")).asInteger()));
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_dbName));
    return;
  }
  MarkRow(row);
}

void TfrmJcFz2S_set_dtyt::btnSaveClick() {
  StringGrid1->commitEditor();
  QList<DtytRow> rows = GridRows();
  if (!CheckDtytSettings(!m_dbName.isEmpty(), rows)) {
    if (!m_dbName.isEmpty()) PutRows(rows);
    return;
  }
  const QString message = SaveDtytRows(m_dbName, rows);
  PutRows(rows);
  if (!message.isEmpty()) ShowMessage(message);
}

void TfrmJcFz2S_set_dtyt::btnCancelClick() {
  if (StayToSave(StringGrid1, DtytMark, kFirstRow)) return;
  close();
}
