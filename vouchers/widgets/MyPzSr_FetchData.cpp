/*
 * Pulls account figures for a chosen year, month and figure kind from the set's database, lets the
 * user mark accounts and optionally transform each quantity and amount with a formula, and appends
 * them as new lines in the voucher entry window. RunFetchData sets FetchDataDb and runs the dialog
 * on the stack. FormShow reads the saved schemes, loads the figure rows into m_rows and fills
 * StringGrid1 from them. Marks ("*" in ColMark) and formulas live only in grid cells, so each
 * FillFetchGrid rebuild drops them. Saved schemes store marked codes with their formulas, kind and
 * side, and double-clicking one marks the matching rows again.
 */
#include "vouchers/widgets/MyPzSr_FetchData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyHelp.h"
#include "vouchers/widgets/GenVoucherTools.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace fillaids;

QString FetchDataDb;

namespace {

constexpr int kRowHeight = 35;
constexpr int kPanelWidth = 260;
constexpr int kPanelStrip = 30;

// Columns 5, 6, 8 and 9 hold the raw and computed quantity and amount, so sorting on them compares
// by value rather than by text.
bool IsFigureColumn(int col) { return col == 5 || col == 6 || col == 8 || col == 9; }

// List items end with the scheme number right-justified in 100 characters, so the last five
// characters give it back: a name A with number 12 ends in "   12", which reads as 12.
int SchemeNumberOfItem(const QString& item) { return item.right(5).trimmed().toInt(); }

}  // namespace

// ---------------------------------------------------------------- shared grid parts

void SortFillAidGrid(StringGrid* grid, int column, bool byValue) {
  // Skips a missing grid, a bad column, or fewer than two data rows, where there is nothing to
  // reorder.
  if (!grid || column < 0 || column >= grid->columnCount()) return;
  const int first = grid->fixedRows();
  const int n = grid->rowCount() - first;
  if (n < 2) return;
  QStringList texts;
  for (int i = 0; i < n; ++i) texts << grid->cell(column, first + i);
  // order[i] is the source index of the row that goes to position i.
  const QList<int> order = SortOrder(texts, byValue);
  // All rows and their hidden flags are copied before any row is written, so rewriting in place
  // never reads a row that was already overwritten; the hidden state travels with its row.
  std::vector<QStringList> rows;
  std::vector<bool> hidden;
  for (int i = 0; i < n; ++i) {
    rows.push_back(grid->rowTexts(first + i));
    hidden.push_back(grid->isRowHidden(first + i));
  }
  // The grid's signals are blocked during the n row rewrites; a single viewport update repaints at
  // the end.
  const QSignalBlocker quiet(grid);
  for (int i = 0; i < n; ++i) {
    const int from = order[i];
    grid->setRowTexts(first + i, rows[size_t(from)]);
    grid->setRowHidden(first + i, hidden[size_t(from)]);
  }
  grid->viewport()->update();
}

// Runs after the fetch dialog closes, whether or not lines were added.
void AfterFillAid(TfrmPzSr* entry) {
  StringGrid* g = entry->StringGrid1;
  const int last = g->rowCount() - 1;
  // A grid with only its title row gets no cursor move; otherwise the cursor goes to the last row
  // in pzsr::ColDfJe.
  if (last >= 1) g->setCurrentCell(last, pzsr::ColDfJe);
  g->setFocus();
  entry->ShowCellHint();
  entry->ShowCurrentLineInfo();
  entry->ShowLineBalances();
}

FillAidDelegate::FillAidDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* FillAidDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  // Only editColumn gets an editor, and only below the fixed rows; every other cell returns
  // nullptr, so it cannot be edited.
  if (index.column() != editColumn || index.row() < m_grid->fixedRows()) return nullptr;
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (editor) {
    editor->setObjectName(m_grid->objectName() + QStringLiteral("_editor"));
    // The row is stored on the editor because the delegate's eventFilter needs it to move down
    // after Enter.
    editor->setProperty("row", index.row());
  }
  return editor;
}

void FillAidDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
  QStyledItemDelegate::setModelData(editor, model, index);
  // Emits cellEdited after the model holds the new text; the fetch window uses this to evaluate
  // the formula.
  Q_EMIT m_grid->cellEdited(index.column(), index.row(), index.data(Qt::DisplayRole).toString());
}

void FillAidDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const int row = index.row(), col = index.column();
  // Fixed cells are painted like buttons, and the title of highlightColumn in sky blue.
  if (m_grid->isFixedCell(col, row)) {
    const QPalette& pal = m_grid->palette();
    option->backgroundBrush = col == highlightColumn ? QBrush(kSkyBlue) : pal.button();
    option->palette.setColor(QPalette::Text, pal.color(QPalette::ButtonText));
    option->displayAlignment = Qt::AlignCenter;
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    return;
  }
  // A row is marked when its markColumn cell holds "*"; marked rows are green, and their
  // highlightColumn cell is sky blue.
  const bool picked = m_grid->cell(markColumn, row) == QLatin1String("*");
  QColor background = picked ? kMoneyGreen : QColor(Qt::white);
  if (picked && col == highlightColumn) background = kSkyBlue;
  option->backgroundBrush = background;
  // The red text appears only in errorColumns, and only while the row's errorColumn cell is
  // non-blank.
  if (errorColumn >= 0 && errorColumns.contains(col) && !m_grid->cell(errorColumn, row).trimmed().isEmpty())
    option->palette.setColor(QPalette::Text, Qt::red);
  const auto d = figureDecimals.constFind(col);
  if (d != figureDecimals.constEnd()) {
    const QString text = m_grid->cell(col, row).trimmed();
    // Only the displayed text is formatted to the column's decimals; the cell text itself is
    // unchanged.
    if (!text.isEmpty()) option->text = FormatAmountText(text, d.value()).trimmed();
  }
  // Column 4, the side, is centred; other data columns are left-aligned.
  option->displayAlignment = (col == 4 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Returns true when the grid should swallow the key.
bool FillAidDelegate::filterGridKey(QKeyEvent* key) {
  const QModelIndex current = m_grid->currentIndex();
  if (!current.isValid()) return false;
  const int col = current.column(), row = current.row();
  if (isEnterKey(key->key())) {
    // Enter stays in the grid: in the typed column it moves a row down.
    if (col == editColumn && row + 1 < m_grid->rowCount()) m_grid->setCurrentCell(row + 1, col);
    return true;
  }
  // Delete passes through only in the formula column.
  if (key->key() == Qt::Key_Delete) return col != editColumn;
  const QString text = key->text();
  // Non-printable keys such as arrows and Tab pass, so the user can still move around the grid.
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  // Printable keys outside the formula column are swallowed; otherwise AnyKeyPressed would start
  // an edit there.
  if (col != editColumn) return true;
  // A null refuseKey lets every printable key into the formula column.
  return refuseKey && refuseKey(text.at(0), row);
}

// This filter is installed on each editor the delegate opens, not on the grid.
bool FillAidDelegate::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(watched);
  if (editor && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int row = editor->property("row").toInt();
    if (isEnterKey(key->key())) {
      // The data is committed before the editor closes, so the typed formula reaches the model and
      // cellEdited fires before the cursor moves down.
      Q_EMIT commitData(editor);
      Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
      if (row + 1 < m_grid->rowCount()) m_grid->setCurrentCell(row + 1, editColumn);
      return true;
    }
    const QString text = key->text();
    // Backspace is also offered to refuseKey, so an unmarked row cannot be changed by deleting
    // characters either.
    if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\b')) && refuseKey &&
        refuseKey(text.at(0), row))
      return true;
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the window

TfrmPzSr_FetchData::TfrmPzSr_FetchData(TfrmPzSr* entry, QWidget* parent)
    : FormDialog(parent), m_entry(entry) {
  setObjectName(QStringLiteral("frmPzSr_FetchData"));
  setWindowTitle(QStringLiteral("批量提取科目及其数据、并填入凭证"));
  setFormShow(Show::Once);

  BuildPeriodControls();
  BuildGrid();
  BuildSchemePanel();
  LayOutControls();
  // Year and month start at the entry window's period.
  if (m_entry) {
    edtY->setText(m_entry->edtY->text().trimmed());
    edtM->setText(m_entry->edtM->text().trimmed());
    UpDownY->setPosition(edtY->text().toInt());
    UpDownM->setPosition(edtM->text().toInt());
  }

  ConnectEvents();
  FitFormToScreen(this);
  // The scheme panel starts collapsed to its strip; this runs after FitFormToScreen, so the final
  // width is used.
  SetSchemePanel(false);
}

void TfrmPzSr_FetchData::BuildPeriodControls() {
  edtY = namedEdit(this, "edtY", 4);
  edtY->setFixedWidth(60);
  UpDownY = new UpDown(this, "UpDownY", 1972, 3000);
  UpDownY->setAssociate(edtY);
  edtM = namedEdit(this, "edtM", 2);
  edtM->setFixedWidth(40);
  UpDownM = new UpDown(this, "UpDownM", 1, 12);
  UpDownM->setAssociate(edtM);
  cmbDataLB = named(new QComboBox(this), "cmbDataLB");
  cmbDataLB->addItems(FigureKindCaptions(false));
  // The figure kind starts at kMonthEndKind.
  cmbDataLB->setCurrentIndex(kMonthEndKind);
  rdoGrpFX = new RadioGroup(this, "rdoGrpFX", QString(), {QStringLiteral("借方"), QStringLiteral("贷方")}, 2);
  // The side starts at index 1; btnWrite2PZClick treats only index 0 as debit.
  rdoGrpFX->setItemIndex(1);
  chkCalc =
      named(new QCheckBox(QStringLiteral("对数据进行四则运算（勾选本项、则以运算后数据填入凭证）"), this),
            "chkCalc");
  lblGS =
      namedLabel(this, "lblGS", QStringLiteral("算式举例( A 代表原数据 )：A*0.35、(A-500)*0.35+10、等等"));
  lblGS->setStyleSheet(QStringLiteral("color: blue"));
  // The formula example appears only while chkCalc is ticked.
  lblGS->hide();
  lblHint = namedLabel(this, "lblHint", QStringLiteral("↓ 双击科目名称即选中、再次双击即取消；点击列头排序"));
}

void TfrmPzSr_FetchData::BuildGrid() {
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setColumnCount(ColCount);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedRows(1);
  StringGrid1->setFixedCols(1);
  StringGrid1->setRowTexts(
      0, {QStringLiteral("行号"), QStringLiteral("会计代码"), QStringLiteral("会计科目"),
          QStringLiteral("辅助科目"), QStringLiteral("方向"), QStringLiteral("数量"), QStringLiteral("金额"),
          QStringLiteral("算式"), QStringLiteral("运算后数量"), QStringLiteral("运算后金额"),
          QStringLiteral("选中标记"), QStringLiteral("算式错误内容"), QStringLiteral("fzdm1"),
          QStringLiteral("fzkmsx"), QStringLiteral("kjsx"), QStringLiteral("kjlb"), QStringLiteral("kjfx")});
  // Width 0 hides columns 7 to 16. chkCalcClick shows the formula and result columns; the rest
  // stay hidden and carry the codes needed to write lines.
  const int widths[ColCount] = {35, 75, 150, 120, 30, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int c = 0; c < ColCount; ++c) StringGrid1->setColWidth(c, widths[c]);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  // Typing starts an edit, but the grid's eventFilter first passes keys through filterGridKey, so
  // only the formula column accepts input.
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  StringGrid1->setTabKeyNavigation(true);
  m_delegate = new FillAidDelegate(StringGrid1);
  // Quantities show 4 decimals and amounts 2, matching the precision passed to
  // EvaluateFetchFormula.
  m_delegate->figureDecimals = {{ColSl, 4}, {ColJe, 2}, {ColSl2, 4}, {ColJe2, 2}};
  m_delegate->markColumn = ColMark;
  m_delegate->editColumn = ColFormula;
  m_delegate->highlightColumn = ColFormula;
  m_delegate->errorColumns = {ColSl2, ColJe2};
  m_delegate->errorColumn = ColError;
  // Refuses characters that cannot appear in a formula, and any typing on a row that is not
  // marked.
  m_delegate->refuseKey = [this](QChar key, int row) {
    if (!FormulaKeyAllowed(key)) return true;
    if (StringGrid1->cell(ColMark, row) != QLatin1String("*")) {
      ShowMessage(QStringLiteral("请先选中该行[双击该行]，才能能对其运算！"));
      return true;
    }
    return false;
  };
  StringGrid1->setItemDelegate(m_delegate);
  // The code column never holds the cursor: it goes on to the name.
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this](int row, int col, int, int) {
    // The title row is left alone.
    if (col == ColKjdm && row >= 1) StringGrid1->setCurrentCell(row, ColKmmc);
  });
}

// The buttons under the grid, then the scheme panel.
void TfrmPzSr_FetchData::BuildSchemePanel() {
  chkDspOnlySel = named(new QCheckBox(QStringLiteral("仅显示已选中的科目"), this), "chkDspOnlySel");
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存该设置"));
  btnWrite2PZ = namedButton(this, "btnWrite2PZ", QStringLiteral("填入凭证&Y"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));

  // The scheme panel lies outside the layout, at the right edge.
  pnl_item = named(new QFrame(this), "pnl_item");
  pnl_item->setFrameShape(QFrame::StyledPanel);
  pnl_item->setAutoFillBackground(true);
  // The strip's "<<" or ">>" shows whether the panel is collapsed or open.
  lblItemCaption = namedLabel(pnl_item, "lblItemCaption", QStringLiteral("<<"));
  lblItemCaption->setFixedWidth(kPanelStrip - 4);
  lblItemCaption->setAlignment(Qt::AlignCenter);
  memItem = named(new QPlainTextEdit(pnl_item), "memItem");
  memItem->setReadOnly(true);
  memItem->setPlainText(
      QStringLiteral("先在左侧选择好[年、月、数据类别]，再双击以下某个项目，即可调出到左侧"));
  memItem->setFixedHeight(100);
  lstMC = named(new QListWidget(pnl_item), "lstMC");
  btnRename = namedButton(pnl_item, "btnRename", QStringLiteral("重命名"));
  btnDel = namedButton(pnl_item, "btnDel", QStringLiteral("删除"));
  auto* panelBody = new QVBoxLayout;
  panelBody->addWidget(namedLabel(pnl_item, "lblItems", QStringLiteral("已保存的方案：")));
  panelBody->addWidget(memItem);
  panelBody->addWidget(lstMC, 1);
  auto* panelButtons = new QHBoxLayout;
  panelButtons->addWidget(btnRename);
  panelButtons->addWidget(btnDel);
  panelBody->addLayout(panelButtons);
  auto* panelLayout = new QHBoxLayout(pnl_item);
  panelLayout->setContentsMargins(2, 4, 4, 4);
  panelLayout->addWidget(lblItemCaption);
  panelLayout->addLayout(panelBody, 1);
}

void TfrmPzSr_FetchData::LayOutControls() {
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("年"), this));
  top->addWidget(edtY);
  top->addWidget(UpDownY);
  top->addSpacing(8);
  top->addWidget(new QLabel(QStringLiteral("月"), this));
  top->addWidget(edtM);
  top->addWidget(UpDownM);
  top->addSpacing(8);
  top->addWidget(new QLabel(QStringLiteral("数据类别"), this));
  top->addWidget(cmbDataLB);
  top->addSpacing(8);
  top->addWidget(rdoGrpFX);
  top->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkDspOnlySel);
  bottom->addStretch();
  bottom->addWidget(btnHelp);
  bottom->addWidget(btnSave);
  bottom->addWidget(btnWrite2PZ);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  // The right margin keeps the grid clear of the collapsed panel's strip.
  layout->setContentsMargins(9, 9, kPanelStrip + 9, 9);
  layout->addLayout(top);
  layout->addWidget(chkCalc);
  layout->addWidget(lblGS);
  layout->addWidget(lblHint);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(bottom);
  resize(880, 600);
}

void TfrmPzSr_FetchData::ConnectEvents() {
  for (QWidget* w : {static_cast<QWidget*>(edtY), static_cast<QWidget*>(edtM)}) w->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  pnl_item->installEventFilter(this);
  // Releasing a spin control checks the period and reloads it if it changed.
  connect(UpDownY, &UpDown::released, this, [this] { PeriodEditLeft(); });
  connect(UpDownM, &UpDown::released, this, [this] { PeriodEditLeft(); });
  // A kind change rebuilds the grid from m_rows with that kind's figures, which drops marks and
  // formulas; during loading the caller fills the grid itself.
  connect(cmbDataLB, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_loading) FillFetchGrid();
  });
  connect(chkCalc, &QCheckBox::toggled, this, [this] { chkCalcClick(); });
  connect(chkDspOnlySel, &QCheckBox::toggled, this, [this] { chkDspOnlySelClick(); });
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int row, int) { ToggleMark(row); });
  connect(StringGrid1, &StringGrid::cellClicked, this, [this](int row, int col) {
    // Clicking the title row sorts by that column.
    if (row == 0) SortFillAidGrid(StringGrid1, col, IsFigureColumn(col));
  });
  connect(StringGrid1, &StringGrid::cellEdited, this, [this](int col, int row, const QString&) {
    // Only an edit committed in the formula column recomputes that row.
    if (!m_loading && col == ColFormula) EvaluateFetchRow(row);
  });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnWrite2PZ, &QPushButton::clicked, this, [this] { btnWrite2PZClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(523); });
  connect(lstMC, &QListWidget::itemDoubleClicked, this, [this] { lstMCDblClick(); });
  connect(btnRename, &QPushButton::clicked, this, [this] { btnRenameClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  // Enter belongs to the grid and the edits, never to a button.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

TfrmPzSr_FetchData::~TfrmPzSr_FetchData() = default;

// m_loading keeps the combo and period handlers from reloading while the first fill runs.
void TfrmPzSr_FetchData::FormShow() {
  m_loading = true;
  FillSchemeList();
  OpenFetchFigures();
  FillFetchGrid();
  m_loading = false;
  // The cursor starts on row 1 in the quantity column.
  StringGrid1->setCurrentCell(1, ColSl);
  StringGrid1->setFocus();
}

void TfrmPzSr_FetchData::FormClose() { m_rows.clear(); }

bool TfrmPzSr_FetchData::OpenFetchFigures() {
  // m_period holds the texts as typed, so changing the month from 5 to 05 counts as a new period
  // and reloads.
  m_period = edtY->text().trimmed() + QLatin1Char('.') + edtM->text().trimmed();
  return ReadFigureRows(FetchDataDb, edtY->text(), edtM->text(), &m_rows);
}

void TfrmPzSr_FetchData::FillSchemeList() {
  lstMC->clear();
  if (!ReadSchemes(FetchDataDb, &m_schemes)) return;
  // Each item is the name followed by the number right-justified to 100 characters, the layout
  // SchemeNumberOfItem reads back.
  for (const FetchScheme& s : m_schemes)
    lstMC->addItem(s.mc + QString::number(s.bh).rightJustified(100, QLatin1Char(' ')));
}

void TfrmPzSr_FetchData::FillFetchGrid() {
  // The caller's loading flag is saved and restored, so calls from FormShow and PeriodEditLeft
  // keep theirs set.
  const bool loading = m_loading;
  m_loading = true;
  // Unticking first means the rebuilt rows are not filtered by marks that no longer exist.
  chkDspOnlySel->setChecked(false);
  StringGrid1->hide();
  // clearRows drops all marks and formulas along with the old figures.
  StringGrid1->clearRows();
  // At least two rows, so an empty m_rows still shows one blank line; five figure rows give
  // rowCount 6.
  StringGrid1->setRowCount(std::max<int>(2, int(m_rows.size()) + 1));
  const int kind = cmbDataLB->currentIndex();
  for (int i = 0; i < m_rows.size(); ++i) {
    const FigureRow& r = m_rows[i];
    // FigureOf picks the quantity and amount of the kind currently chosen in the combo.
    const Figure f = FigureOf(r, kind);
    const int row = i + 1;
    StringGrid1->setRowTexts(
        row, {RowLabel(row), r.kjdm, r.kjkmmc, r.fzkmmc, SideText(r.kjfx), FigureText(f.quantity, 4),
              FigureText(f.amount, 2), QString(), QString(), QString(), QString(), QString(), r.fzdm1,
              r.fzkmsx, r.kjsx, r.kjlb, r.kjfx});
  }
  // Rows hidden by the show-only-marked option are shown again.
  for (int row = 1; row < StringGrid1->rowCount(); ++row) StringGrid1->setRowHidden(row, false);
  StringGrid1->show();
  m_loading = loading;
}

void TfrmPzSr_FetchData::EvaluateFetchRow(int row) {
  if (row < 1 || row >= StringGrid1->rowCount()) return;
  const QString formula = StringGrid1->cell(ColFormula, row);
  // A blank formula clears both results and the error, so the row falls back to its raw figures.
  if (formula.trimmed().isEmpty()) {
    for (int c : {ColSl2, ColJe2, ColError}) StringGrid1->setCell(c, row, QString());
    return;
  }
  // The formula runs twice, with A first as the quantity (4 decimals) and then as the amount (2
  // decimals).
  const FormulaResult q = EvaluateFetchFormula(formula, StringGrid1->cell(ColSl, row), 4);
  StringGrid1->setCell(ColSl2, row, q.text);
  StringGrid1->setCell(ColError, row, q.error);
  const FormulaResult a = EvaluateFetchFormula(formula, StringGrid1->cell(ColJe, row), 2);
  StringGrid1->setCell(ColJe2, row, a.text);
  // Both passes write ColError, so it ends up holding the amount pass's error text.
  StringGrid1->setCell(ColError, row, a.error);
}

void TfrmPzSr_FetchData::SetSchemePanel(bool expanded) {
  m_expanded = expanded;
  // The panel starts 40 pixels down and is at least 200 high; a 600-pixel window gives a height of
  // 500.
  const int top = 40, height = std::max(200, this->height() - top - 60);
  if (expanded) {
    // Open: the panel lies inside the window, left of the strip, raised above the grid.
    pnl_item->setGeometry(width() - kPanelWidth - kPanelStrip, top, kPanelWidth, height);
    pnl_item->raise();
  } else {
    // Collapsed: only its first kPanelStrip pixels lie inside the window edge, and it is lowered.
    pnl_item->setGeometry(width() - kPanelStrip, top, kPanelWidth, height);
    pnl_item->lower();
  }
  lblItemCaption->setText(expanded ? QStringLiteral(">>") : QStringLiteral("<<"));
}

void TfrmPzSr_FetchData::resizeEvent(QResizeEvent* event) {
  FormDialog::resizeEvent(event);
  // Every resize collapses the panel, recomputing its place from the new size.
  SetSchemePanel(false);
}

bool TfrmPzSr_FetchData::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtY || watched == edtM) {
    if (event->type() == QEvent::FocusOut) {
      PeriodEditLeft();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter or Down moves on from year to month, then from month to the kind combo.
      if (isEnterKey(key) || key == Qt::Key_Down) {
        if (watched == edtY)
          edtM->setFocus();
        else
          cmbDataLB->setFocus();
        return true;
      }
    }
  } else if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    if (m_delegate->filterGridKey(static_cast<QKeyEvent*>(event))) return true;
  } else if (watched == pnl_item && event->type() == QEvent::MouseButtonPress) {
    // A mouse press delivered to the panel frame toggles it between open and collapsed.
    SetSchemePanel(!m_expanded);
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmPzSr_FetchData::PeriodEditLeft() {
  // Ignored while a fill is running, so focus changes caused by loading do not reload again.
  if (m_loading) return;
  if (!CheckTextRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    return;
  // An invalid year or month stops here without a reload.
  if (!CheckFloatRange(QStringLiteral("月"), edtM->text(), 1, 12)) return;
  // Picks survive leaving an edit whose period did not change.
  if (edtY->text().trimmed() + QLatin1Char('.') + edtM->text().trimmed() == m_period) return;
  m_loading = true;
  OpenFetchFigures();
  FillFetchGrid();
  m_loading = false;
}

void TfrmPzSr_FetchData::ToggleMark(int row) {
  // Rows without an account code, such as the blank line, cannot be marked.
  if (row < 1 || row >= StringGrid1->rowCount() || StringGrid1->cell(ColKjdm, row).isEmpty()) return;
  const bool picked = StringGrid1->cell(ColMark, row) == QLatin1String("*");
  StringGrid1->setCell(ColMark, row, picked ? QString() : QStringLiteral("*"));
  StringGrid1->viewport()->update();
}

QList<int> TfrmPzSr_FetchData::PickedRows() const {
  QList<int> out;
  // Rows come top to bottom in grid order, hidden rows included.
  for (int row = 1; row < StringGrid1->rowCount(); ++row)
    if (StringGrid1->cell(ColMark, row) == QLatin1String("*")) out << row;
  return out;
}

void TfrmPzSr_FetchData::chkCalcClick() {
  const bool on = chkCalc->isChecked();
  // Width 100 shows the formula and result columns; 0 hides them again.
  for (int c : {ColFormula, ColSl2, ColJe2}) StringGrid1->setColWidth(c, on ? 100 : 0);
  lblGS->setVisible(on);
  chkDspOnlySel->setChecked(false);
  SetSchemePanel(false);
}

void TfrmPzSr_FetchData::chkDspOnlySelClick() {
  const bool only = chkDspOnlySel->isChecked();
  for (int row = 1; row < StringGrid1->rowCount(); ++row)
    StringGrid1->setRowHidden(row, only && StringGrid1->cell(ColMark, row) != QLatin1String("*"));
}

QString TfrmPzSr_FetchData::EntryText() const {
  // The first line's entry text of the voucher being entered; it serves as the default scheme name
  // and as the text of every new line.
  return m_entry ? m_entry->StringGrid1->cell(pzsr::ColZy, 1) : QString();
}

// Checks run in this order: something marked; for saving, calculation ticked; then, with
// calculation on, at least one marked row has a formula and no marked row has an error. Two marked
// rows, one with a valid formula, pass.
bool TfrmPzSr_FetchData::CheckFetchSelection(bool forSaving) {
  const QList<int> picked = PickedRows();
  if (picked.isEmpty()) {
    ShowMessage(QStringLiteral("没有选中任何科目！\r\r注：通过双击可以选中需要的科目"));
    return false;
  }
  if (forSaving && !chkCalc->isChecked()) {
    ShowMessage(QStringLiteral(
        "只有对数据进行计算的才允许保存该设置\r\r注：勾选[对数据进行四则运算]即可对数据进行计算"));
    return false;
  }
  if (!chkCalc->isChecked()) return true;
  bool anyFormula = false, anyError = false;
  for (int row : picked) {
    anyFormula = anyFormula || !StringGrid1->cell(ColFormula, row).trimmed().isEmpty();
    anyError = anyError || !StringGrid1->cell(ColError, row).trimmed().isEmpty();
  }
  if (!anyFormula) {
    ShowMessage(QStringLiteral(
        "没有任何的算式对数据进行计算！\r\r注：1)在[算式]列录入四则运算式可以对数据进行计算\r　　"
        "2)如果不需要计算，请不要勾选[对数据进行四则运算]"));
    return false;
  }
  if (anyError) {
    ShowMessage(QStringLiteral(
        "[算式]列存在错误的四则运算式，请检查！\r\r 注：[运算后数量]、[运算后金额]为红色即表示错误"));
    return false;
  }
  return true;
}

void TfrmPzSr_FetchData::btnSaveClick() {
  // An open formula editor is committed first, so its text is in the grid and has been evaluated.
  StringGrid1->commitEditor();
  if (!CheckFetchSelection(true)) return;
  QString name = EntryText();
  if (!AskText(QStringLiteral("请录入新名称："), name)) {
    ShowMessage(QStringLiteral("要保存设置，必须命名一个名称！"));
    return;
  }
  name = name.trimmed();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("名称不能为空！"));
    return;
  }
  const QString exists = QStringLiteral("名称：") + name + QStringLiteral(" 已经存在，不能重名！");
  const QString full = QStringLiteral("现有方案已经达到 126 个了！无法再增加了！");
  // m_schemes is checked here before anything is written; SaveScheme's own results are handled
  // separately below.
  for (const FetchScheme& s : m_schemes)
    if (s.mc.trimmed() == name) {
      ShowMessage(exists);
      return;
    }
  if (m_schemes.size() >= kMaxSchemes) {
    ShowMessage(full);
    return;
  }
  QList<SchemeLine> lines;
  // Each marked row stores its account code, fzdm1 and formula; the side is stored as 0 for debit
  // and 1 otherwise.
  for (int row : PickedRows())
    lines.append({StringGrid1->cell(ColKjdm, row), StringGrid1->cell(ColFzdm1, row),
                  StringGrid1->cell(ColFormula, row)});
  QString error;
  switch (SaveScheme(FetchDataDb, name, cmbDataLB->currentIndex(), rdoGrpFX->itemIndex() == 0 ? 0 : 1, lines,
                     nullptr, &error)) {
    case SchemeSave::Saved:
      break;
    case SchemeSave::EmptyName:
      ShowMessage(QStringLiteral("名称不能为空！"));
      return;
    case SchemeSave::Exists:
      ShowMessage(exists);
      return;
    case SchemeSave::Full:
      ShowMessage(full);
      return;
    case SchemeSave::Failed:
      ShowDbError(error, FetchDataDb);
      return;
  }
  // The list is rebuilt from the database and the panel opens to show the new scheme.
  FillSchemeList();
  SetSchemePanel(true);
  ShowMessage(QStringLiteral("保存完毕！\r\r以后可以通过双击右侧列表中的方案调出该设置。"));
}

void TfrmPzSr_FetchData::lstMCDblClick() {
  QListWidgetItem* item = lstMC->currentItem();
  if (!item) return;
  const int bh = SchemeNumberOfItem(item->text());
  FetchScheme scheme;
  bool found = false;
  for (const FetchScheme& s : m_schemes)
    if (s.bh == bh) scheme = s, found = true;
  if (!found) return;
  // Ticking calculation shows the formula columns the scheme fills.
  chkCalc->setChecked(true);
  chkDspOnlySel->setChecked(false);
  rdoGrpFX->setItemIndex(scheme.side);
  // The figures shown follow the scheme's kind: a formula meant for one
  // kind must not run on another.
  if (cmbDataLB->currentIndex() != scheme.kind) cmbDataLB->setCurrentIndex(scheme.kind);
  QList<SchemeLine> lines;
  if (!ReadSchemeLines(FetchDataDb, bh, &lines)) return;
  m_loading = true;
  int firstRow = 0;
  for (const SchemeLine& l : lines)
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
      // fzdm1 is compared as integers, so "007" matches "7" and a blank matches 0.
      if (StringGrid1->cell(ColKjdm, row) != l.kjdm ||
          StringGrid1->cell(ColFzdm1, row).trimmed().toLongLong() != l.fzdm1.trimmed().toLongLong())
        continue;
      StringGrid1->setCell(ColFormula, row, l.formula);
      StringGrid1->setCell(ColMark, row, QStringLiteral("*"));
      // firstRow is the first grid row matched, used to scroll it to the top.
      if (!firstRow) firstRow = row;
    }
  m_loading = false;
  if (firstRow) StringGrid1->scrollToCell(firstRow, ColKjdm, QAbstractItemView::PositionAtTop);
  // Every marked row is evaluated, including rows marked before the scheme was loaded when the
  // kind did not change.
  for (int row : PickedRows()) EvaluateFetchRow(row);
  StringGrid1->viewport()->update();
}

void TfrmPzSr_FetchData::btnRenameClick() {
  QListWidgetItem* item = lstMC->currentItem();
  if (!item) {
    ShowMessage(QStringLiteral("请在列表中选择一个"));
    return;
  }
  const int bh = SchemeNumberOfItem(item->text());
  // The item text is the name followed by padding, so its first 100 characters trimmed give back
  // the name.
  QString name = item->text().left(100).trimmed();
  if (!AskText(QStringLiteral("请录入新名称："), name)) return;
  // Item text and cached name change only after RenameScheme succeeds.
  if (!RenameScheme(FetchDataDb, bh, name)) return;
  item->setText(name + QString::number(bh).rightJustified(100, QLatin1Char(' ')));
  for (FetchScheme& s : m_schemes)
    if (s.bh == bh) s.mc = name;
}

void TfrmPzSr_FetchData::btnDelClick() {
  QListWidgetItem* item = lstMC->currentItem();
  if (!item) {
    ShowMessage(QStringLiteral("请在列表中选择一个"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除所选方案吗？"))) return;
  if (!DeleteScheme(FetchDataDb, SchemeNumberOfItem(item->text()))) return;
  // The list is rebuilt from the database, so it matches the stored schemes.
  FillSchemeList();
  ShowMessage(QStringLiteral("删除完毕"));
}

void TfrmPzSr_FetchData::btnWrite2PZClick() {
  StringGrid1->commitEditor();
  if (!CheckFetchSelection(false)) return;
  const QString zy = EntryText();
  const bool calc = chkCalc->isChecked();
  // Only side index 0 is debit.
  const bool debit = rdoGrpFX->itemIndex() == 0;
  QList<QStringList> lines;
  for (int row : PickedRows()) {
    auto cell = [this, row](int col) { return StringGrid1->cell(col, row); };
    EntryFill f;
    f.zy = zy;
    f.kmmc = cell(ColKmmc);
    f.fzmc = cell(ColFzmc);
    f.kjdm = cell(ColKjdm);
    f.kjsx = cell(ColKjsx);
    f.fzdm1 = cell(ColFzdm1);
    f.fzsx = cell(ColFzsx);
    f.kjlb = cell(ColKjlb);
    f.kjfx = cell(ColKjfx);
    f.debit = debit;
    // With calculation on, the computed results are written; otherwise the raw figures are.
    f.amount = calc ? cell(ColJe2) : cell(ColJe);
    f.quantity = calc ? cell(ColSl2) : cell(ColSl);
    // The price is derived from the amount and quantity chosen above.
    f.price = PriceText(f.amount, f.quantity, f.kjsx, f.fzsx);
    lines << EntryLine(f);
  }
  // The message and close happen even without an entry window.
  if (m_entry) pzsr::AppendLinesToEntry(m_entry, lines);
  ShowMessage(QStringLiteral("填入完毕！"));
  accept();
}

void RunFetchData(TfrmPzSr* entry) {
  // Does nothing without an entry window or a set database name.
  if (!entry || entry->SetDbName.isEmpty()) return;
  FetchDataDb = entry->SetDbName;
  {
    // The dialog lives on the stack and is destroyed before AfterFillAid runs.
    TfrmPzSr_FetchData w(entry, entry);
    w.exec();
  }
  // Runs whether the dialog was accepted or closed.
  AfterFillAid(entry);
}
