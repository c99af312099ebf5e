/*
 * Runs a grouped summary of one account set's voucher lines and shows it as a grid that can be
 * exported. The constructor builds two pages: conditions, and the result grid with its column
 * boxes. btnConfirmClick gathers the ticked items in tick order, the band choice, the bounds, the
 * year and the month span into a SummaryChoice. It checks that choice, then builds and runs a
 * statement on the set's database. It lays the rows out either plain or crossed, where the last
 * ticked item's values become groups of six value columns. Each run sets m_crossed and
 * m_firstValueCol, which the delegate and ApplyColumnChoice read to find the heading row and the
 * first value column. A width of -1 hides a column, and export copies only columns at least 1
 * wide.
 */
#include "analysis/MyScTotal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analysis/MyScGridColHide.h"
#include "foundation/AmountText.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "shell/MyHelp.h"

// Set by the constructor; the destructor clears it only while it still points at that window, so
// destroying an older window does not reset a newer one.
TfrmScTotal* frmScTotal = nullptr;

namespace {

// The summary's own drawing: crossed value cells "%12.2n" under row-1 bands
// of light green and light blue by turns; plain rows with their last six
// columns as quantities, amounts and prices; key columns left-aligned.
class SummaryGridDelegate : public LedgerGridDelegate {
 public:
  SummaryGridDelegate(StringGrid* grid, const TfrmScTotal* w)
      : LedgerGridDelegate(grid), m_grid(grid), m_w(w) {
    clearFigureColumns();
  }

 protected:
  // Every cell starts with no brush and centred text, overriding whatever the base set; the
  // crossed and plain branches then apply their own formats.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    LedgerGridDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row(), cols = m_grid->columnCount();
    const int first = m_w->FirstValueCol();
    const QString text = m_grid->cell(col, row).trimmed();
    option->backgroundBrush = QBrush(Qt::NoBrush);
    option->displayAlignment = Qt::AlignCenter;
    if (m_w->Crossed()) {
      if (row >= 3 && col >= first && !text.isEmpty()) option->text = FormatAmountText(text, 2, 12);
      // Bands alternate every six value columns. For example, with first = 3, columns 3–8 give
      // (col-3)%12 of 0–5 and are green, columns 9–14 give 6–11 and are blue, and column 15 gives
      // 0 and is green again.
      if (row == 1 && col >= first)
        option->backgroundBrush = (col - first) % 12 < 6 ? QColor(144, 238, 144) : QColor(135, 206, 250);
      return;
    }
    // In the plain layout the widths are chosen by distance from the last column: 6 and 3 (the
    // quantities) get 8, 5 and 2 (the amounts) get 15, and 4 and 1 (the average prices) get 14.
    // With 12 columns, column 7 has fromEnd 5 and is formatted at width 15.
    if (row >= 1 && col >= cols - 6 && !text.isEmpty()) {
      const int fromEnd = cols - col;  // 6 … 1
      const int width = (fromEnd == 6 || fromEnd == 3) ? 8 : (fromEnd == 5 || fromEnd == 2) ? 15 : 14;
      option->text = FormatAmountText(text, 2, width);
    }
    // Only key columns are left-aligned: the seventh column from the end and the six value columns
    // after it stay centred. With 12 columns, columns 1–4 are left-aligned.
    if (row >= 1 && col >= 1 && col < cols - 7) option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  }

 private:
  StringGrid* m_grid;
  const TfrmScTotal* m_w;
};

// The plain layout's designed width of a column by its heading.
int plainWidth(const QString& head) {
  // Headings not listed here, such as entry text or auxiliary items, fall back to 180 pixels.
  static const QHash<QString, int> widths{{QStringLiteral("行号"), 35},
                                          {QStringLiteral("月"), 25},
                                          {QStringLiteral("日"), 25},
                                          {QStringLiteral("凭证号"), 40},
                                          {QStringLiteral("科目代码"), 90},
                                          {QStringLiteral("记录条数"), 55},
                                          {QStringLiteral("借方数量"), 80},
                                          {QStringLiteral("借方金额"), 120},
                                          {QStringLiteral("借方平均单价"), 110},
                                          {QStringLiteral("贷方数量"), 80},
                                          {QStringLiteral("贷方金额"), 120},
                                          {QStringLiteral("贷方平均单价"), 110}};
  return widths.value(head, 180);
}

// Value boxes start ticked, so every value column shows after the first run.
QCheckBox* valueBox(QWidget* parent, const char* name, const QString& caption) {
  auto* b = named(new QCheckBox(caption, parent), name);
  b->setChecked(true);
  return b;
}

}  // namespace

TfrmScTotal::TfrmScTotal(QWidget* parent)
    : AnalysisWindow(parent, "frmScTotal", QStringLiteral("万能汇总统计")) {
  // Registered first, since the destructor and the column dialog's handling check this pointer.
  frmScTotal = this;
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  PageControl1->addTab(TabSheet1, QStringLiteral("设置汇总的条件"));
  PageControl1->addTab(TabSheet2, QStringLiteral("输出汇总结果"));

  // ---- conditions
  Panel1 = named(new QWidget(TabSheet1), "Panel1");
  paintGrey(Panel1);
  makeSetChoice();
  lblBeginYM->setObjectName(QStringLiteral("lblJzYM"));
  makePeriod(true);
  edtY1->setObjectName(QStringLiteral("edtY"));
  UpDownY1->setObjectName(QStringLiteral("UpDownY"));
  // The end month defaults to the current month; the start month keeps what makePeriod gave it.
  const int month = Today().month();
  edtM2->setText(QString::number(month));
  UpDownM2->setPosition(month);
  m_endMonthBackToStart = true;

  auto* items = new QGridLayout;
  // Items are numbered from 1 to match chkItem and lblOrder indexing, and grid row i-1 holds item
  // i. Each order label is at least two digits wide and shows in red where that item falls in the
  // tick order.
  for (int i = 1; i <= SummaryItemCount; ++i) {
    const QByteArray box = "chkItem" + QByteArray::number(i), order = "lblOrder" + QByteArray::number(i);
    chkItem[i] = named(new QCheckBox(SummaryItemBoxCaption(i, 2), TabSheet1), box.constData());
    lblOrder[i] = namedLabel(TabSheet1, order.constData());
    lblOrder[i]->setMinimumWidth(lblOrder[i]->fontMetrics().horizontalAdvance(QStringLiteral("00")));
    lblOrder[i]->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    connect(chkItem[i], &QCheckBox::clicked, this, [this, i] { ItemClicked(i); });
    items->addWidget(lblOrder[i], i - 1, 0);
    items->addWidget(chkItem[i], i - 1, 1);
  }
  // Row 4 is item 5, so the level-1-only box sits beside that item, and the band radio group at
  // row 6 sits beside item 7, whose caption BandChosen rewrites.
  chkItem5_1j = named(new QCheckBox(QStringLiteral("仅一级科目"), TabSheet1), "chkItem5_1j");
  chkItem5_1j->setChecked(true);
  items->addWidget(chkItem5_1j, 4, 2);
  rdoGrpNum = new RadioGroup(TabSheet1, "rdoGrpNum", QString(), SummaryBandChoices(), 6);
  connect(rdoGrpNum, &RadioGroup::clicked, this, [this] { BandChosen(); });
  items->addWidget(rdoGrpNum, 6, 2);
  auto* bounds = new QHBoxLayout;
  bounds->addWidget(new QLabel(QStringLiteral("数值区段："), TabSheet1));
  for (int k = 1; k <= 4; ++k) {
    const QByteArray name = "edtDJ" + QByteArray::number(k);
    edtDJ[k] = namedEdit(TabSheet1, name.constData(), 15);
    // The four bound fields go through eventFilter, which filters their keystrokes before the edit
    // sees them.
    edtDJ[k]->installEventFilter(this);
    bounds->addWidget(edtDJ[k]);
  }
  bounds->addStretch(1);
  items->addLayout(bounds, 7, 1, 1, 2);
  items->setColumnStretch(2, 1);
  chkLastAsCol =
      named(new QCheckBox(QStringLiteral("最后一个勾选项目作为列名  ← 具体含义请点击下方的 [操作说明] 查看"),
                          TabSheet1),
            "chkLastAsCol");
  prgBar1 = named(new QProgressBar(TabSheet1), "prgBar1");
  prgBar1->setRange(0, 10);
  prgBar1->setValue(0);
  btnConfirm = namedButton(TabSheet1, "btnConfirm", QStringLiteral("确定"));
  btnClear = namedButton(TabSheet1, "btnClear", QStringLiteral("条件清空"));
  btnClose = namedButton(TabSheet1, "btnClose", QStringLiteral("退出&Z"));
  btnHelp = namedButton(TabSheet1, "btnHelp", QStringLiteral("操作说明"));
  // With autoDefault off, none of these buttons becomes the default one, so Enter in a field does
  // not trigger it.
  for (QPushButton* b : {btnConfirm, btnClear, btnClose, btnHelp}) b->setAutoDefault(false);
  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(505); });

  auto* top = new QVBoxLayout(Panel1);
  top->addLayout(fieldRow(Panel1, {QStringLiteral("选择账套："), cmbZT, pnlZT_filter, lblBeginYM}));
  top->addLayout(fieldRow(Panel1, {QStringLiteral("统计年份："), edtY1, UpDownY1, QStringLiteral("年"), edtM1,
                                   UpDownM1, QStringLiteral("至"), edtM2, UpDownM2, QStringLiteral("月")}));
  auto* page1 = new QVBoxLayout(TabSheet1);
  page1->addWidget(Panel1);
  page1->addWidget(new QLabel(QStringLiteral("按勾选的先后顺序分组汇总（最多勾选5项）："), TabSheet1));
  page1->addLayout(items);
  page1->addWidget(chkLastAsCol);
  page1->addStretch(1);
  page1->addWidget(prgBar1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {btnConfirm, btnClear, btnClose, btnHelp}) buttons->addWidget(b);
  buttons->addStretch(1);
  page1->addLayout(buttons);

  // ---- result
  makeGrid(2, QStringLiteral("正在提取数据，请稍候......"));
  StringGrid1->setParent(TabSheet2);
  StringGrid1->setToolTip(QString());
  StringGrid1->verticalHeader()->setDefaultSectionSize(30);
  // The delegate keeps this window to read Crossed() and FirstValueCol() on each paint, so the
  // drawing follows the latest run without being rebuilt.
  useGridDelegate(new SummaryGridDelegate(StringGrid1, this));
  // The ledger frame's notes have no place here.
  auto* unused = new QWidget(this);
  unused->hide();
  for (QWidget* w :
       {static_cast<QWidget*>(lblNOData), static_cast<QWidget*>(Panel3), static_cast<QWidget*>(lblYeFx)})
    w->setParent(unused);
  chkJfSL = valueBox(TabSheet2, "chkJfSL", QStringLiteral("借方数量"));
  chkJfDJ = valueBox(TabSheet2, "chkJfDJ", QStringLiteral("借方单价"));
  chkJfJE = valueBox(TabSheet2, "chkJfJE", QStringLiteral("借方金额"));
  chkDfSL = valueBox(TabSheet2, "chkDfSL", QStringLiteral("贷方数量"));
  chkDfDJ = valueBox(TabSheet2, "chkDfDJ", QStringLiteral("贷方单价"));
  chkDfJE = valueBox(TabSheet2, "chkDfJE", QStringLiteral("贷方金额"));
  chkLockLeft = named(new QCheckBox(QStringLiteral("锁定左侧列"), TabSheet2), "chkLockLeft");
  btnGridColHide = namedButton(TabSheet2, "btnGridColHide", QStringLiteral("不导出某些列"));
  btnToXLS = namedButton(TabSheet2, "btnToXls", QStringLiteral("导出到 Excel"));
  for (QPushButton* b : {btnGridColHide, btnToXLS}) b->setAutoDefault(false);
  connect(btnGridColHide, &QPushButton::clicked, this, [this] { btnGridColHideClick(); });
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  auto* output = new QHBoxLayout;
  for (QCheckBox* b : {chkJfSL, chkJfDJ, chkJfJE, chkDfSL, chkDfDJ, chkDfJE, chkLockLeft}) {
    connect(b, &QCheckBox::clicked, this, [this] { ApplyColumnChoice(); });
    output->addWidget(b);
  }
  output->addStretch(1);
  output->addWidget(btnGridColHide);
  output->addWidget(btnToXLS);
  auto* page2 = new QVBoxLayout(TabSheet2);
  page2->addLayout(output);
  page2->addWidget(StringGrid1, 1);
  page2->addWidget(lblLoading);
  auto* all = new QVBoxLayout(this);
  all->addWidget(PageControl1);
  resize(900, 620);

  // One slot per item, where 0 means unticked; ResetConditions resets it again and fills in the
  // default bounds.
  m_order = QList<int>(SummaryItemCount, 0);
  ResetConditions();
  FillSets();
  FitFormToScreen(this);
}

TfrmScTotal::~TfrmScTotal() {
  // The column dialog lives as long as the window, however it ends.
  if (frmScTotal == this) {
    // ColHideGrid is nulled together with the dialog, so nothing is left pointing at StringGrid1
    // after this window goes.
    delete frmScGridColHide;
    ColHideGrid = nullptr;
    frmScTotal = nullptr;
  }
}

// The dialog is freed on close as well as in the destructor, so it does not outlive a closed
// window.
void TfrmScTotal::FormClose() {
  delete frmScGridColHide;
  ColHideGrid = nullptr;
  AnalysisWindow::FormClose();
}

// Restores the defaults: band choice 2 with item 7's caption to match, no ticks or order numbers,
// and bounds of 5000 and 50000 with the third and fourth left empty.
void TfrmScTotal::ResetConditions() {
  rdoGrpNum->setItemIndex(2);
  chkItem[7]->setText(SummaryItemBoxCaption(7, 2));
  for (int i = 1; i <= SummaryItemCount; ++i) {
    lblOrder[i]->clear();
    chkItem[i]->setChecked(false);
  }
  m_order = QList<int>(SummaryItemCount, 0);
  edtDJ[1]->setText(QStringLiteral("5000"));
  edtDJ[2]->setText(QStringLiteral("50000"));
  edtDJ[3]->clear();
  edtDJ[4]->clear();
}

void TfrmScTotal::btnClearClick() { ResetConditions(); }

// SummaryTickOrder updates m_order for this tick or untick; every label is then redrawn from
// m_order, blank where the slot is 0.
void TfrmScTotal::ItemClicked(int item) {
  SummaryTickOrder(&m_order, item, chkItem[item]->isChecked());
  for (int i = 1; i <= SummaryItemCount; ++i)
    lblOrder[i]->setText(m_order[i - 1] > 0 ? QString::number(m_order[i - 1]) : QString());
}

void TfrmScTotal::BandChosen() { chkItem[7]->setText(SummaryItemBoxCaption(7, rdoGrpNum->itemIndex())); }

void TfrmScTotal::cmbZTSelect() {
  // m_set is reset before anything is read, so a failed lookup, a database error or an empty
  // choice leaves no earlier set behind.
  m_set = LedgerSet();
  const QString name = ChosenSetName().trimmed();
  if (name.isEmpty() || !m_sets) return;
  try {
    if (!LocateAccountSet(m_sets, name)) return;
    m_set = ReadLedgerSet(*m_sets);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    m_set = LedgerSet();
    return;
  }
  edtY1->setText(m_set.jzYear);
  // A missing database clears dbName, which makes btnConfirmClick return at its dbName check
  // without running.
  if (m_set.dbName.isEmpty() || !AccountSetDbExists(m_set.dbName, false)) {
    m_set.dbName.clear();
    lblBeginYM->clear();
    ShowMessage(QStringLiteral("账套所对应的数据库不存在!"));
    return;
  }
  lblBeginYM->setText(BeginYMText(m_set));
}

void TfrmScTotal::edtY1Exit() {
  if (!CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY1->setFocus();
}

void TfrmScTotal::edtM1Exit() {
  if (!CheckFloatRange(QStringLiteral("起始月"), edtM1->text(), 1, 12)) edtM1->setFocus();
}

void TfrmScTotal::edtM2Exit() {
  int low = 1;
  // The lower bound is the start month, or 1 when that can't be parsed. For example, a start of 4
  // and an end of 2 fails the range 4–12.
  if (!ParseMonth(edtM1->text(), &low)) low = 1;
  if (!CheckFloatRange(QStringLiteral("终止月"), edtM2->text(), low, 12)) edtM1->setFocus();
}

bool TfrmScTotal::eventFilter(QObject* watched, QEvent* event) {
  auto* e = qobject_cast<QLineEdit*>(watched);
  // Only plain printable single-character keys (no Ctrl, Alt or Meta) in the four bound fields are
  // checked. FilterNumberKey sees the current text, the insertion point (the selection start when
  // text is selected) and the selection length, and a null character afterwards means the key is
  // swallowed.
  if (e && event->type() == QEvent::KeyPress &&
      (e == edtDJ[1] || e == edtDJ[2] || e == edtDJ[3] || e == edtDJ[4])) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && key->text().size() == 1 && key->text().at(0).isPrint()) {
      QChar c = key->text().at(0);
      FilterNumberKey(e->text(), e->hasSelectedText() ? e->selectionStart() : e->cursorPosition(),
                      int(e->selectedText().size()), c, 3, 2);
      if (c.isNull()) return true;
    }
  }
  // Every other key and event goes to the base filter unchanged.
  return AnalysisWindow::eventFilter(watched, event);
}

// Blanks every cell except heading row 0 and column 0, then shrinks the grid to 4 rows when
// crossed or 2 when plain.
void TfrmScTotal::ClearSummaryGrid(bool cross) {
  StringGrid* g = StringGrid1;
  for (int r = 1; r < g->rowCount(); ++r)
    for (int c = 1; c < g->columnCount(); ++c) g->setCell(c, r, QString());
  g->setRowCount(cross ? 4 : 2);
}

void TfrmScTotal::btnConfirmClick() {
  if (ChosenSetIndex() < 0) {
    ShowMessage(QStringLiteral("请选择一个账套！"));
    return;
  }
  if (m_set.dbName.isEmpty()) return;
  prgBar1->setRange(0, 10);
  prgBar1->setValue(0);
  SummaryChoice c;
  c.items = SummaryTickedItems(m_order);
  c.level1 = chkItem5_1j->isChecked();
  c.bandChoice = rdoGrpNum->itemIndex();
  for (int k = 0; k < 4; ++k) c.bounds[k] = edtDJ[k + 1]->text();
  c.year = edtY1->text();
  c.firstMonth = edtM1->text();
  c.lastMonth = edtM2->text();
  c.cross = chkLastAsCol->isChecked();
  QString message;
  // A kind of 0 means the choice was rejected; message then holds the reason shown to the user.
  const int kind = CheckSummaryChoice(c, &message);
  ScTotalStatement st;
  if (kind == 0 || !BuildSummaryStatement(c, kind, &st, &message)) {
    ShowMessage(message);
    return;
  }
  SummaryResult result;
  ShowLoadingNote();
  const bool opened = OpenSummary(m_set.dbName, st, &result);
  HideLoadingNote();
  if (!opened) return;
  prgBar1->setValue(3);
  QStringList values;
  bool cross = c.cross;
  // If crossing yields no column values, the run falls back to the plain layout and unticks the
  // box to match.
  if (cross) {
    values = SummaryColumnValues(result, c.items);
    if (values.isEmpty()) {
      chkLastAsCol->setChecked(false);
      cross = false;
    }
  }
  // Each column value takes six value columns; for example, 4 values give 24.
  m_valueColCount = cross ? 6 * int(values.size()) : 6;
  m_firstValueCol = SummaryFirstValueCol(c.items, cross);
  // The grid is cleared before the empty check, so an empty result leaves a blank grid and the
  // conditions page still showing.
  ClearSummaryGrid(cross);
  if (result.rows.isEmpty()) {
    ShowMessage(c.year + QStringLiteral("年") + c.firstMonth + QStringLiteral("月～") + c.lastMonth +
                QStringLiteral("月没有数据"));
    return;
  }
  ShowGrid(cross ? SummaryCrossGrid(result, c.items, values) : SummaryPlainGrid(result), c.items, cross);
  prgBar1->setValue(10);
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmScTotal::ShowGrid(const QList<QStringList>& grid, const QList<int>& items, bool cross) {
  Q_UNUSED(items);
  StringGrid* g = StringGrid1;
  m_crossed = cross;
  // The grid is hidden and not repainted while spans, sizes and texts are rebuilt; spans from the
  // previous run are cleared first.
  g->setUpdatesEnabled(false);
  g->hide();
  g->clearSpans();
  // An empty grid still gets 2 columns.
  const int cols = grid.isEmpty() ? 2 : int(grid[0].size());
  // A crossed layout keeps rows 0–2 as headings, so its values start at row 3, which matches the
  // delegate's row >= 3.
  g->setFixedRows(cross ? 3 : 1);
  g->setColumnCount(cols);
  g->setRowCount(int(grid.size()));
  g->setRowsTexts(0, grid);
  // Widths are reset to -1 first so no hidden column carries over from the previous run before the
  // widths below are set.
  for (int c = 0; c < cols; ++c) g->setColWidth(c, -1);
  for (int c = 0; c < cols; ++c) {
    if (c == 0)
      g->setColWidth(c, 35);
    else if (cross)
      g->setColWidth(c, c < m_firstValueCol ? 100 : 120);
    else
      g->setColWidth(c, plainWidth(grid[0][c]));
  }
  // A key heading spans the empty cell below it.
  if (cross)
    for (int c = 1; c < m_firstValueCol; ++c) g->setSpan(1, c, 2, 1);
  // Row height is set after the spans and texts; FitGridToScreen and WidenToTitles then adjust the
  // grid to the screen and to its headings.
  for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, 30);
  FitGridToScreen(g);
  // Headings and the total row's "合计" stay readable in narrow key columns.
  WidenToTitles();
  const int total = g->fontMetrics().horizontalAdvance(QStringLiteral("合计")) + 12;
  // A hidden key column (width 0 or less) is left hidden; otherwise it is widened to fit "合计" plus
  // 12 pixels.
  if (g->colWidth(1) > 0 && g->colWidth(1) < total) g->setColWidth(1, total);
  // Run last, so the value boxes override the widths set above.
  ApplyColumnChoice();
  g->show();
  g->setUpdatesEnabled(true);
}

void TfrmScTotal::ApplyColumnChoice() {
  StringGrid* g = StringGrid1;
  // When locked, every key column stays fixed up to m_firstValueCol; otherwise only column 0. This
  // applies before the row check below, so it works even with no result yet.
  g->setFixedCols(chkLockLeft->isChecked() ? m_firstValueCol : 1);
  g->setFixedColsFrozen(chkLockLeft->isChecked());
  const int headRow = m_crossed ? 2 : 0;
  // Heading row 2 when crossed and 0 when plain; returns when the grid has not yet reached that
  // row.
  if (g->rowCount() <= headRow) return;
  // Each price box matches both the crossed heading "单价" and the plain "平均单价".
  const QList<QPair<QCheckBox*, QStringList>> boxes{
      {chkJfSL, {QStringLiteral("借方数量")}},
      {chkDfSL, {QStringLiteral("贷方数量")}},
      {chkJfJE, {QStringLiteral("借方金额")}},
      {chkDfJE, {QStringLiteral("贷方金额")}},
      {chkJfDJ, {QStringLiteral("借方单价"), QStringLiteral("借方平均单价")}},
      {chkDfDJ, {QStringLiteral("贷方单价"), QStringLiteral("贷方平均单价")}}};
  for (int c = 1; c < g->columnCount(); ++c) {
    const QString head = g->cell(c, headRow);
    for (const auto& b : boxes)
      if (b.second.contains(head)) g->setColWidth(c, b.first->isChecked() ? 120 : -1);
  }
}

void TfrmScTotal::btnGridColHideClick() {
  // The new dialog is not kept here; exec goes through frmScGridColHide, so its construction must
  // set that pointer.
  if (!frmScGridColHide) new TfrmScGridColHide;
  ColHideGrid = StringGrid1;
  frmScGridColHide->exec();
}

void TfrmScTotal::btnToXLSClick() {
  // The sheet gets the grid less its hidden columns.
  StringGrid shown;
  QList<int> cols;
  // Only columns at least 1 pixel wide are kept, in order, with their widths; the sheet keeps one
  // column even when every column is hidden.
  for (int c = 0; c < StringGrid1->columnCount(); ++c)
    if (StringGrid1->colWidth(c) >= 1) cols << c;
  shown.setColumnCount(std::max(1, int(cols.size())));
  shown.setRowCount(StringGrid1->rowCount());
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    for (int i = 0; i < cols.size(); ++i) shown.setCell(i, r, StringGrid1->cell(cols[i], r));
  for (int i = 0; i < cols.size(); ++i) shown.setColWidth(i, StringGrid1->colWidth(cols[i]));
  // The workbook is named from the chosen set's name.
  ExportGridToExcel(&shown, SummaryExportName(cmbZT->currentText().trimmed()), QString(), 0, {}, {}, {});
}
