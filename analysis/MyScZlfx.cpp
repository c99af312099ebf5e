/*
 * Builds and runs a three-tab dialog that ages one level-1 account's open balances per
 * counterpart. In step 1, choosing a set loads its level-1 accounts, and 确定 checks the year,
 * month, tolerance and band table, writes each band's bounds into the band grid, and loads the
 * write-off rows into the upper grid. In step 2, write-offs only hide upper rows and append copies
 * to the lower grid; m_rows stays as loaded, and the hidden state is the record of what is written
 * off. In step 3, the table is built from m_rows, m_figures, that hidden state and m_bands.
 * Leaving tab 1 needs m_confirmed, which any edit of the year, month or tolerance fields, the set,
 * the account or the band grid clears again.
 */
#include "analysis/MyScZlfx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "analysis/AnalysisWindow.h"
#include "books/widgets/LedgerWindow.h"
#include "foundation/AmountText.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "shell/MyDspMxAndFz.h"

// Set by the constructor and reset by the destructor only while it still points at that window.
TfrmScZlfx* frmScZlfx = nullptr;

namespace {

// Background of the band grid's editable cells and of marked rows in the lower grid.
const QColor kMoneyGreen(192, 220, 192);
// Background of balance rows in the upper grid, and of the debit and credit cells of rows marked
// by double-click.
const QColor kMarked(102, 205, 170);

// How a grid of the window draws its cells: figures of some columns as
// "%12.2n", a background per cell, texts on one line, centred or left-aligned.
class AgingDelegate : public QStyledItemDelegate {
 public:
  // Cells in columns firstFigure..lastFigure are formatted as figures; passing -1, -2 gives an
  // empty range, so no column is formatted.
  AgingDelegate(StringGrid* grid, int firstFigure, int lastFigure) : QStyledItemDelegate(grid), m_grid(grid) {
    m_first = firstFigure;
    m_last = lastFigure;
  }
  // Called only for data cells (row and column at least 1); when unset, the default brush stays.
  std::function<QColor(int col, int row)> background;
  // Optional; header row 0 and column 0 are centred whatever it returns.
  std::function<bool(int col, int row)> centred;
  // The band table's editor takes digits only in these columns.
  QList<int> digitColumns;

  // Only line editors in digitColumns get the digits-only validator; it is parented to the editor,
  // so it goes with it, and "[0-9]*" still lets a cell be cleared.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && digitColumns.contains(index.column()))
      e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return w;
  }

 protected:
  // Header row 0 is never formatted and blank cells stay blank; the text is forced black wherever
  // a custom background is drawn.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    if (row >= 1 && col >= m_first && col <= m_last && !option->text.trimmed().isEmpty())
      option->text = FormatAmountText(option->text, 2, 12);
    option->features &= ~QStyleOptionViewItem::WrapText;
    const bool middle = row == 0 || col == 0 || (centred && centred(col, row));
    option->displayAlignment = Qt::AlignVCenter | (middle ? Qt::AlignHCenter : Qt::AlignLeft);
    if (row >= 1 && col >= 1 && background) {
      option->backgroundBrush = QBrush(background(col, row));
      option->palette.setColor(QPalette::Text, Qt::black);
    }
  }

 private:
  StringGrid* m_grid;
  int m_first = -1, m_last = -2;
};

// Widths indexed by the Ag column numbers; a width of 0 hides that column.
constexpr int kWriteOffWidths[AgColumns] = {35,  65,  90,  0, 150, 40, 40, 40, 40, 120,
                                            110, 110, 110, 0, 0,   0,  0,  0,  0,  0};
// Column 10 of the band grid has width 0 and no title, so it is never visible.
constexpr int kBandWidths[11] = {35, 50, 50, 50, 50, 80, 50, 50, 50, 50, 0};
// kjdm (1), fzdm1 (3), 借方 and 贷方 are hidden; StrGrd_3DblClick still reads the code and item id
// from columns 1 and 3.
constexpr int kTableWidths[AgingFirstBandCol] = {35, 0, 100, 0, 150, 95, 0, 0};

QLabel* note(QWidget* parent, const char* name, const QString& text) {
  QLabel* l = namedLabel(parent, name, text);
  return l;
}

// Each line is preceded by two newlines, so {"a","b"} becomes "\n\na\n\nb": a leading blank line,
// then one blank line between entries.
QPlainTextEdit* memo(QWidget* parent, const char* name, const QStringList& lines) {
  auto* m = named(new QPlainTextEdit(parent), name);
  m->setReadOnly(true);
  QString text;
  for (const QString& l : lines) text += QStringLiteral("\n\n") + l;
  m->setPlainText(text);
  return m;
}

}  // namespace

TfrmScZlfx::TfrmScZlfx(QWidget* parent) : FormDialog(parent) {
  // Registers the window in the global pointer before anything else.
  frmScZlfx = this;
  setObjectName(QStringLiteral("frmScZlfx"));
  setWindowTitle(QStringLiteral("账龄分析"));
  setFormShow(Show::Once);
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  TabSheet3 = named(new QWidget, "TabSheet3");
  PageControl1->addTab(TabSheet1, QStringLiteral("第一步：设置"));
  PageControl1->addTab(TabSheet2, QStringLiteral("第二步：核销"));
  PageControl1->addTab(TabSheet3, QStringLiteral("第三步：分析"));

  // ---- step 1
  pnl_1 = named(new QWidget(TabSheet1), "pnl_1");
  cmbZT = named(new QComboBox(pnl_1), "cmbZT");
  cmbZT->setMinimumWidth(200);
  // activated comes only from the user, so FormShow calls cmbZTSelect itself after setting the
  // index in code.
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  lblBeginYM = namedLabel(pnl_1, "lblBeginYM");
  cmbKjkm1 = named(new QComboBox(pnl_1), "cmbKjkm1");
  cmbKjkm1->setMinimumWidth(260);
  connect(cmbKjkm1, &QComboBox::activated, this, [this] { cmbKjkm1Select(); });
  lblKjkm_fxsx = namedLabel(pnl_1, "lblKjkm_fxsx");
  edtY = namedEdit(pnl_1, "edtY", 4);
  edtM = namedEdit(pnl_1, "edtM", 2);
  edtErrV = namedEdit(pnl_1, "edtErrV", 15);
  for (QLineEdit* e : {edtY, edtM})
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8);
  edtErrV->setFixedWidth(edtErrV->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 8);
  // The filter filters keys and checks values on focus-out; every text change, including setText
  // from code, clears the confirmation.
  for (QLineEdit* e : {edtY, edtM, edtErrV}) {
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this] { ClearConfirmed(); });
  }
  // The band table is 11 by 11: one header row and one header column, then the bands; columns 6 to
  // 9 show the bounds computed on 确定.
  StrGrd_1 = named(new StringGrid(11, 11, pnl_1), "StrGrd_1");
  // Entering the band table from outside (not its own editor closing)
  // asks for a new 确定; by keys it starts at row 2, column 1.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!now || (now != StrGrd_1 && !StrGrd_1->isAncestorOf(now))) return;
    if (old && (old == StrGrd_1 || StrGrd_1->isAncestorOf(old))) return;
    ClearConfirmed();
    // Row 1, column 1 holds the fixed start and is not editable, so keyboard entry goes to row 2's
    // 起; entry by mouse leaves the clicked cell current.
    if (QApplication::mouseButtons() == Qt::NoButton) StrGrd_1->setCurrentCell(2, 1);
  });
  Memo1 = memo(
      pnl_1, "Memo1",
      {QStringLiteral("▲说明："), QStringLiteral("△账龄分析的分段需要变动时，可以直接更改左表的内容"),
       QStringLiteral("△只允许更改“起”“止”“区段名称”这三列的内容"),
       QStringLiteral("△7～12月，分析时包括7、12两个月；以此类推"),
       QStringLiteral("△上下行的月数要衔接上，如：上一行的“止”为12、则下一行的“起”必须是13"),
       QStringLiteral("△“起”列的内容为空、则表示结束"), QStringLiteral("△左上角第一行、第一列的 0不允许改动"),
       QStringLiteral("△最后一行的“止”列不需要填写"),
       QStringLiteral("△“区段说明”，将作为[账龄分析表]上各列的列标题")});
  btnConfirm = namedButton(pnl_1, "btnConfirm", QStringLiteral("确定"));
  btnConfirm->setAutoDefault(false);
  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  // Grid rows 0 to 5: set, account, balance month, tolerance, bands, then the 确定 button; only the
  // band row stretches.
  auto* p1 = new QGridLayout(pnl_1);
  p1->addWidget(new QLabel(QStringLiteral("账套："), pnl_1), 0, 0);
  p1->addLayout(fieldRow(pnl_1, {cmbZT, lblBeginYM}), 0, 1);
  p1->addWidget(new QLabel(QStringLiteral("会计科目："), pnl_1), 1, 0);
  p1->addLayout(fieldRow(pnl_1, {cmbKjkm1, lblKjkm_fxsx}), 1, 1);
  p1->addWidget(new QLabel(QStringLiteral("余额年月："), pnl_1), 2, 0);
  p1->addLayout(fieldRow(pnl_1, {edtY, QStringLiteral("年"), edtM, QStringLiteral("月")}), 2, 1);
  p1->addWidget(new QLabel(QStringLiteral("允许误差(元)"), pnl_1), 3, 0);
  p1->addLayout(fieldRow(pnl_1, {edtErrV, QStringLiteral("←说明：余额如果在该误差值内，则表示已核销。")}), 3,
                1);
  p1->addWidget(new QLabel(QStringLiteral("账龄分段："), pnl_1), 4, 0, Qt::AlignTop);
  auto* bands = new QHBoxLayout;
  bands->addWidget(StrGrd_1, 3);
  bands->addWidget(Memo1, 2);
  p1->addLayout(bands, 4, 1);
  p1->addWidget(btnConfirm, 5, 1, Qt::AlignLeft);
  p1->setRowStretch(4, 1);
  auto* page1 = new QVBoxLayout(TabSheet1);
  page1->addWidget(pnl_1);

  // ---- step 2
  pnl_2 = named(new QWidget(TabSheet2), "pnl_2");
  btnAutoHexiao = namedButton(pnl_2, "btnAutoHexiao", QStringLiteral("自动核销"));
  btnAutoHexiao->setAutoDefault(false);
  connect(btnAutoHexiao, &QPushButton::clicked, this, [this] { btnAutoHexiaoClick(); });
  lbl_auto = note(pnl_2, "lbl_auto", QStringLiteral("←对每个往来，借、贷相等的行将自动核销"));
  lbl_hand = note(pnl_2, "lbl_hand", QStringLiteral("←先双击需要核销的多行、然后右键点击即可"));
  Memo2 = memo(pnl_2, "Memo2",
               {QStringLiteral("△可以先点击右侧的[自动核销]"), QStringLiteral("△再进行手动核销")});
  // Adds a trailing line break after the two hints.
  Memo2->setPlainText(Memo2->toPlainText() + QStringLiteral("\n"));
  Memo2->setFixedSize(260, 120);
  auto* p2 = new QGridLayout(pnl_2);
  p2->addWidget(Memo2, 0, 0, 2, 1);
  p2->addWidget(new QLabel(QStringLiteral("操作说明："), pnl_2), 0, 1);
  p2->addWidget(btnAutoHexiao, 0, 2);
  p2->addWidget(lbl_auto, 0, 3);
  p2->addWidget(new QLabel(QStringLiteral("手动核销方法："), pnl_2), 1, 1, 1, 2);
  p2->addWidget(lbl_hand, 1, 3);
  p2->setColumnStretch(3, 1);
  // Both grids start with a header and one empty row; the lower one keeps an empty last row that
  // AppendWrittenOff fills.
  StrGrd_2_up = named(new StringGrid(2, AgColumns, TabSheet2), "StrGrd_2_up");
  StrGrd_2_down = named(new StringGrid(2, AgColumns, TabSheet2), "StrGrd_2_down");
  // A right-button release on the upper grid's viewport is caught in eventFilter and writes off
  // the marked rows.
  StrGrd_2_up->viewport()->installEventFilter(this);
  connect(StrGrd_2_up, &StringGrid::cellDoubleClicked, this,
          [this](int row, int) { StrGrd_2_upDblClick(row); });
  lblHand1 = namedLabel(TabSheet2, "lblHand1", QStringLiteral("←本次手工核销的借贷差"));
  lblHand2 = namedLabel(TabSheet2, "lblHand2");
  // lblHand2 shows the running difference of the manual selection, two points larger and in blue.
  QFont big = lblHand1->font();
  big.setPointSizeF(big.pointSizeF() + 2);
  lblHand2->setFont(big);
  lblHand2->setStyleSheet(QStringLiteral("color: blue;"));
  auto* page2 = new QVBoxLayout(TabSheet2);
  page2->addWidget(pnl_2);
  page2->addWidget(namedLabel(TabSheet2, "lblUp", QStringLiteral("未核销")));
  page2->addWidget(StrGrd_2_up, 3);
  page2->addLayout(fieldRow(
      TabSheet2, {namedLabel(TabSheet2, "lblDown", QStringLiteral("已核销")),
                  namedLabel(TabSheet2, "lblUndo", QStringLiteral("如何反核销？")), lblHand2, lblHand1}));
  page2->addWidget(StrGrd_2_down, 2);

  // ---- step 3
  pnl_3 = named(new QWidget(TabSheet3), "pnl_3");
  btnFenxi = namedButton(pnl_3, "btnFenxi", QStringLiteral("开始分析"));
  btnFenxi->setAutoDefault(false);
  connect(btnFenxi, &QPushButton::clicked, this, [this] { btnFenxiClick(); });
  btnToExcel = namedButton(pnl_3, "btnToExcel", QStringLiteral("导出到 Excel"));
  btnToExcel->setAutoDefault(false);
  connect(btnToExcel, &QPushButton::clicked, this, [this] { btnToExcelClick(); });
  // Passed to AgingTable when the table is built.
  chkNeg = named(new QCheckBox(QStringLiteral("生成后的账龄数据若为负数、对其适当处理"), pnl_3), "chkNeg");
  auto* p3 = new QHBoxLayout(pnl_3);
  p3->addWidget(btnFenxi);
  p3->addWidget(btnToExcel);
  p3->addWidget(chkNeg);
  p3->addStretch(1);
  StrGrd_3 = named(new StringGrid(2, AgingTableColumns, TabSheet3), "StrGrd_3");
  StrGrd_3->setToolTip(QStringLiteral("双击可联查当前行对应的明细账"));
  connect(StrGrd_3, &StringGrid::cellDoubleClicked, this, [this] { StrGrd_3DblClick(); });
  auto* page3 = new QVBoxLayout(TabSheet3);
  page3->addWidget(pnl_3);
  page3->addWidget(StrGrd_3, 1);

  auto* all = new QVBoxLayout(this);
  all->addWidget(PageControl1);
  // PageControl1Change sends the user back to tab 1 until 确定 has succeeded.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
  resize(1020, 727);

  // ---- creation
  PageControl1->setCurrentWidget(TabSheet1);
  // Today's year and month are only defaults; choosing a set replaces them with its closing year
  // and month.
  edtY->setText(QString::number(Today().year()));
  edtM->setText(QString::number(Today().month()));
  edtErrV->setText(QStringLiteral("0.0"));
  cmbKjkm1->clear();
  FillAccountSetCombo(m_sets, cmbZT, true);
  SetupBandGrid();
  SetupWriteOffGrid(StrGrd_2_up);
  SetupWriteOffGrid(StrGrd_2_down);
  SetupAnalysisGrid();
  // Starts with no manual selection and no confirmation.
  DropSelection();
  m_confirmed = false;
  FitFormToScreen(this);
}

TfrmScZlfx::~TfrmScZlfx() {
  if (frmScZlfx == this) frmScZlfx = nullptr;
}

bool TfrmScZlfx::HasAccountSets() const { return cmbZT->count() > 0; }

// ---------------------------------------------------------------- grids

void TfrmScZlfx::SetupBandGrid() {
  StringGrid* g = StrGrd_1;
  g->setFixedRows(1);
  g->setFixedCols(1);
  const char* const titles[] = {"序号",     "起",     "至",     "止",     "月",
                                "区段名称", "开始年", "开始月", "截止年", "截止月"};
  for (int c = 0; c < 10; ++c) g->setCell(c, 0, QString::fromUtf8(titles[c]));
  for (int c = 0; c < 11; ++c) g->setColWidth(c, kBandWidths[c]);
  for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, 30);
  // Rows 1..AgingBandRows take entries r-1 of the default list, so it must hold at least that
  // many.
  const QList<AgingBandRow> rows = DefaultAgingBands();
  for (int r = 1; r <= AgingBandRows; ++r) {
    g->setCell(0, r, QString::number(r));
    g->setCell(1, r, rows[r - 1].from);
    g->setCell(2, r, QStringLiteral("至"));
    g->setCell(3, r, rows[r - 1].to);
    g->setCell(4, r, QStringLiteral("月"));
    g->setCell(5, r, rows[r - 1].name);
    for (int c = 1; c < 11; ++c) {
      // Only 起 (1), 止 (3) and 区段名称 (5) are editable, except row 1's 起; the background below
      // follows the same rule.
      const bool editable = (c == 1 || c == 3 || c == 5) && !(r == 1 && c == 1);
      g->setCellFlags(
          c, r, editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled);
    }
  }
  // Any trigger, including typing, opens the editor.
  g->setEditTriggers(QAbstractItemView::AllEditTriggers);
  g->setTabKeyNavigation(true);
  // The -1, -2 range leaves the band texts unformatted.
  auto* d = new AgingDelegate(g, -1, -2);
  d->digitColumns = {1, 3};
  d->centred = [](int, int) { return true; };
  d->background = [](int col, int row) {
    return (col == 1 || col == 3 || col == 5) && !(row == 1 && col == 1) ? kMoneyGreen : QColor(Qt::white);
  };
  g->setItemDelegate(d);
}

// Used for both write-off grids; which grid it is decides the figure range and the colours. The
// upper grid formats through AgBalance, while the lower grid stops at AgCredit, since
// FinishLowerGrid hides its balance column.
void TfrmScZlfx::SetupWriteOffGrid(StringGrid* grid) {
  grid->setColumnCount(AgColumns);
  grid->setFixedRows(1);
  grid->setFixedCols(1);
  grid->setRowCount(2);
  const QStringList titles = AgingWriteOffTitles();
  for (int c = 0; c < AgColumns; ++c) {
    grid->setCell(c, 0, titles[c]);
    grid->setColWidth(c, TitleWidth(grid, c, kWriteOffWidths[c]));
  }
  for (int r = 0; r < grid->rowCount(); ++r) grid->setRowHeight(r, 30);
  grid->verticalHeader()->setDefaultSectionSize(30);
  grid->setColumnsResizable(true);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(true);
  auto* d = new AgingDelegate(grid, AgDebit, grid == StrGrd_2_up ? AgBalance : AgCredit);
  d->centred = [](int col, int) { return col >= AgYear && col <= AgVoucher; };
  if (grid == StrGrd_2_up)
    d->background = [grid](int col, int row) {
      if (grid->cell(AgIsBalance, row) == QLatin1String("*")) return kMarked;
      if ((col == AgDebit || col == AgCredit) && grid->cell(AgMark, row) == QLatin1String("*"))
        return kMarked;
      return QColor(Qt::white);
    };
  else
    d->background = [grid](int, int row) {
      return grid->cell(AgMark, row) == QLatin1String("*") ? kMoneyGreen : QColor(Qt::white);
    };
  grid->setItemDelegate(d);
}

void TfrmScZlfx::SetupAnalysisGrid() {
  StringGrid* g = StrGrd_3;
  g->setColumnCount(AgingTableColumns);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setRowCount(2);
  const char* const titles[] = {"序号", "kjdm", "会计科目", "fzdm1", "辅助科目", "余额", "借方", "贷方"};
  for (int c = 0; c < AgingFirstBandCol; ++c) {
    g->setCell(c, 0, QString::fromUtf8(titles[c]));
    g->setColWidth(c, kTableWidths[c]);
  }
  // Band columns start hidden; btnFenxiClick titles and widens only those it uses.
  for (int c = AgingFirstBandCol; c < AgingTableColumns; ++c) g->setColWidth(c, 0);
  g->verticalHeader()->setDefaultSectionSize(30);
  for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, 30);
  g->setColumnsResizable(true);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Columns 5 to 17, from 余额 onward, are formatted as figures.
  auto* d = new AgingDelegate(g, 5, 17);
  g->setItemDelegate(d);
}

// Leaves the header plus one blank row (column 0 is not cleared) and unhides every row; in the
// upper grid this also discards every write-off.
void TfrmScZlfx::ClearGrid(StringGrid* grid) {
  grid->setRowCount(grid->fixedRows() + 1);
  for (int c = 1; c < grid->columnCount(); ++c) grid->setCell(c, grid->fixedRows(), QString());
  for (int r = 1; r < grid->rowCount(); ++r) grid->setRowHidden(r, false);
}

// ---------------------------------------------------------------- step 1

void TfrmScZlfx::FormShow() {
  edtY->setFocus();
  // With a single set it is taken; otherwise DefaultAccountSetIndexCombo picks one, and -1 means
  // no set is chosen.
  if (cmbZT->count() == 1)
    cmbZT->setCurrentIndex(0);
  else
    cmbZT->setCurrentIndex(DefaultAccountSetIndexCombo(m_sets, cmbZT));
  // Setting the index in code does not emit activated, so the set is loaded here.
  if (cmbZT->currentIndex() >= 0) cmbZTSelect();
}

void TfrmScZlfx::FormClose() {
  CloseQuery(m_sets, true);
  m_level1.clear();
}

// m_set is reset first, so every failing path below leaves dbName empty; ComputeBandBounds and
// StrGrd_3DblClick refuse to run while it is empty.
void TfrmScZlfx::cmbZTSelect() {
  m_set = LedgerSet();
  const QString name = cmbZT->currentText().trimmed();
  if (name.isEmpty() || !m_sets) return;
  try {
    if (!LocateAccountSet(m_sets, name)) return;
    m_set = ReadLedgerSet(*m_sets);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    m_set = LedgerSet();
    return;
  }
  // These setText calls fire textChanged, which clears the confirmation.
  edtY->setText(m_set.jzYear);
  edtM->setText(m_set.jzMonth);
  // A set whose database file is missing is treated as having none, which takes the branch below.
  if (!AccountSetDbExists(m_set.dbName, true)) m_set.dbName.clear();
  lblBeginYM->setText(BeginYMText(m_set));
  m_code.clear();
  m_name.clear();
  if (m_set.dbName.isEmpty()) {
    // No account of another set stays to be chosen.
    m_level1.clear();
    cmbKjkm1->clear();
    lblKjkm_fxsx->clear();
    ClearConfirmed();
    return;
  }
  DbQuery q;
  bool opened = false;
  try {
    // Reads only the level-1 accounts (jc=1), ordered by code.
    opened = OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmGL where (jc=1) order by dm"),
                       false, {}, {}, {}, {}, true);
    if (opened) m_level1 = ReadAccounts(*q);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
    opened = false;
  }
  // The query is closed whether it opened, failed or threw.
  CloseQuery(q, true);
  // On failure the account list and its label stay as they were, but m_code is already cleared.
  if (!opened) return;
  cmbKjkm1->clear();
  FillAgingAccountList();
  lblKjkm_fxsx->clear();
  ClearConfirmed();
}

void TfrmScZlfx::FillAgingAccountList() {
  // The code is padded to 10 characters before the name, and cmbKjkm1Select splits the text at 10.
  // For example, "1122" becomes "1122" plus six spaces plus the name, and left(10).trimmed() gives
  // back "1122".
  for (const LedgerAccount& a : m_level1) cmbKjkm1->addItem(a.dm.leftJustified(10, QLatin1Char(' ')) + a.mc);
  // No account is preselected, so the user must pick one.
  cmbKjkm1->setCurrentIndex(-1);
}

void TfrmScZlfx::cmbKjkm1Select() {
  const QString item = cmbKjkm1->currentText();
  m_code = item.left(10).trimmed();
  m_name = item.mid(10, 100).trimmed();
  // An account not found keeps side and attribute 0, which the label shows as 借方.
  m_side = 0;
  m_attribute = 0;
  if (const LedgerAccount* a = FindAccount(m_level1, m_code)) {
    m_side = a->fx;
    m_attribute = a->sx;
  }
  lblKjkm_fxsx->setText(QStringLiteral("余额方向：") +
                        (m_side == 0 ? QStringLiteral("借方") : QStringLiteral("贷方")) +
                        QStringLiteral("；") + QStringLiteral("属性：") + AttributeName(m_attribute, false) +
                        QStringLiteral("    ") + m_code + QStringLiteral(" ") + m_name);
  ClearConfirmed();
}

void TfrmScZlfx::PageControl1Change(int index) {
  // Tab 1 is always allowed; any other tab bounces back until confirmed.
  if (index == 0 || m_confirmed) return;
  PageControl1->setCurrentIndex(0);
  ShowMessage(QStringLiteral("在[第一步]中首次、或后续有更改任何设置后，都必须再次点击[确定]"));
}

void TfrmScZlfx::checkYear() {
  if (!CheckTextRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY->setFocus();
}

void TfrmScZlfx::checkMonth() {
  if (!CheckFloatRange(QStringLiteral("月"), edtM->text(), 1, 12)) edtM->setFocus();
}

// Handles the key filtering and the focus-out checks for the three fields, and turns a right click
// on the upper grid into a manual write-off.
bool TfrmScZlfx::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  const bool ours = field && (field == edtY || field == edtM || field == edtErrV);
  if (ours && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter or Down in the year moves to the month, and Up in the month moves back; both keys are
    // consumed.
    if (field == edtY && (isEnterKey(key->key()) || key->key() == Qt::Key_Down)) {
      edtM->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (field == edtM && key->key() == Qt::Key_Up) {
      edtY->setFocus(Qt::TabFocusReason);
      return true;
    }
    const QString t = key->text();
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Unmodified printable keys go through the filters, which null ch to reject the key; a
    // rejected key is consumed, and any other key continues to the base filter.
    if (!shortcut && !t.isEmpty() && t.at(0).isPrint()) {
      QChar ch = t.at(0);
      const int at = field->cursorPosition(), sel = int(field->selectedText().size());
      if (field == edtY)
        FilterTextKey(field->text(), at, sel, ch, 3);
      else if (field == edtM)
        FilterNumberKey(field->text(), at, sel, ch, 1, 0);
      else
        FilterNumberKey(field->text(), at, sel, ch, 3, 2);
      if (ch.isNull()) return true;
    }
  }
  // m_checking blocks a re-entry while a check runs, for example when its message or setFocus
  // moves the focus again.
  if (ours && event->type() == QEvent::FocusOut && leavingField(event) && isVisible() && !m_checking) {
    m_checking = true;
    if (field == edtY) checkYear();
    if (field == edtM) checkMonth();
    // A blank tolerance becomes 0.0.
    if (field == edtErrV && edtErrV->text().trimmed().isEmpty()) edtErrV->setText(QStringLiteral("0.0"));
    m_checking = false;
  }
  if (watched == StrGrd_2_up->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    StrGrd_2_upMouseUp();
  return FormDialog::eventFilter(watched, event);
}

bool TfrmScZlfx::ComputeBandBounds() {
  if (m_set.dbName.isEmpty() || m_code.isEmpty()) {
    ShowMessage(QStringLiteral("账套、科目要选"));
    return false;
  }
  int y = 0, m = 0;
  // The year must parse and be exactly four characters once trimmed.
  if (!ParseYear(edtY->text(), &y) || edtY->text().trimmed().size() != 4) {
    checkYear();
    return false;
  }
  if (!ParseMonth(edtM->text(), &m)) {
    checkMonth();
    return false;
  }
  // Per the message, -1 means the chosen month lies before the set's first month.
  if (ComparePeriods(m_set.beginYear.toInt(), m_set.beginMonth.toInt(), y, m, false) == -1) {
    ShowMessage(QStringLiteral("不能早于账套的启用年月！"));
    return false;
  }
  Units tolerance = 0;
  if (!ParseAgingTolerance(edtErrV->text(), &tolerance)) {
    ShowMessage(QStringLiteral("允许误差(元)应是一个数值！"));
    edtErrV->setFocus();
    return false;
  }
  // Commits an open cell edit so the band rows read below include it.
  StrGrd_1->commitEditor();
  QList<AgingBandRow> rows;
  for (int r = 1; r <= AgingBandRows; ++r)
    rows << AgingBandRow{StrGrd_1->cell(1, r), StrGrd_1->cell(3, r), StrGrd_1->cell(5, r)};
  QList<AgingBand> bands;
  QString message;
  // AgingBands checks the rows and computes each band's bounds; on failure it supplies the message
  // shown.
  if (!AgingBands(rows, y, m, edtY->text(), edtM->text(), &bands, &message)) {
    ShowMessage(message);
    return false;
  }
  // Columns 6 to 9 are cleared for every row and filled only for the returned bands, so rows after
  // the last band stay blank.
  for (int r = 1; r <= AgingBandRows; ++r)
    for (int c = 6; c <= 9; ++c) StrGrd_1->setCell(c, r, QString());
  for (int i = 0; i < bands.size(); ++i) {
    StrGrd_1->setCell(6, i + 1, bands[i].startYear);
    StrGrd_1->setCell(7, i + 1, bands[i].startMonth);
    StrGrd_1->setCell(8, i + 1, bands[i].endYear);
    StrGrd_1->setCell(9, i + 1, bands[i].endMonth);
  }
  // Members change only on success, so a failed 确定 keeps the previous bands and month.
  m_year = y;
  m_month = m;
  m_tolerance = tolerance;
  m_bands = bands;
  return true;
}

void TfrmScZlfx::btnConfirmClick() {
  if (!ComputeBandBounds()) return;
  // All three grids and the selection are reset, so earlier write-offs are discarded.
  ClearGrid(StrGrd_2_up);
  ClearGrid(StrGrd_2_down);
  ClearGrid(StrGrd_3);
  DropSelection();
  m_rows.clear();
  m_figures.clear();
  AgingData loaded;
  // If loading fails, the grid stays empty, but the step is still confirmed and tab 2 opens.
  if (LoadAgingData(m_set.dbName, m_code, m_year, m_month, m_side != 0, m_tolerance, &loaded))
    FillWriteOffGrid(loaded);
  m_confirmed = true;
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmScZlfx::FillWriteOffGrid(const AgingData& loaded) {
  StringGrid* g = StrGrd_2_up;
  // Hidden while filling. Grid row r holds m_rows[r-1], and m_figures is filled in parallel
  // through the out parameter.
  g->hide();
  g->setRowCount(2);
  g->setCell(AgBalance, 0, m_side != 0 ? QStringLiteral("余额[贷方]") : QStringLiteral("余额[借方]"));
  m_rows = AgingWriteOffRows(loaded, m_side != 0, m_tolerance, edtY->text(), edtM->text(), &m_figures);
  if (!m_rows.isEmpty()) {
    g->setRowCount(int(m_rows.size()) + 1);
    g->setRowsTexts(1, m_rows);
  }
  g->show();
}

// ---------------------------------------------------------------- step 2

QList<bool> TfrmScZlfx::UpperOff() const {
  QList<bool> off;
  // Element r-1 matches m_rows[r-1]: hidden means written off.
  for (int r = 1; r < StrGrd_2_up->rowCount(); ++r) off << StrGrd_2_up->isRowHidden(r);
  return off;
}

void TfrmScZlfx::AppendWrittenOff(const QStringList& row) {
  StringGrid* g = StrGrd_2_down;
  // Fills the empty last row and adds a new empty one; with a header plus one empty row (2 rows),
  // row 1 is written and the count becomes 3.
  const int at = g->rowCount() - 1;
  g->setRowTexts(at, row);
  g->setRowCount(at + 2);
  g->setRowHeight(at + 1, 30);
}

void TfrmScZlfx::FinishLowerGrid() {
  StrGrd_2_down->setColWidth(AgBalance, 0);
  // Renumbers every row after the header in column AgNo, from 1 upward.
  for (int r = 1; r < StrGrd_2_down->rowCount(); ++r) StrGrd_2_down->setCell(AgNo, r, QString::number(r));
  StrGrd_2_up->viewport()->update();
  StrGrd_2_down->viewport()->update();
}

void TfrmScZlfx::btnAutoHexiaoClick() {
  // A pending manual selection is given up: its rows may pair here, and a
  // row written off must not be written off again by hand.
  for (int r = 1; r < StrGrd_2_up->rowCount(); ++r) StrGrd_2_up->setCell(AgMark, r, QString());
  DropSelection();
  const QList<QStringList>& rows = m_rows;
  // The current hidden state goes in, so pairing sees earlier write-offs. The result lists the
  // m_rows indexes written off in this call, in the order the lower grid receives them.
  QList<bool> off = UpperOff();
  const QList<int> order = AgingAutoWriteOff(rows, &off);
  // Maps each row index to the index of its run's balance row. Rows outside any run keep -1, and
  // value(-1) then yields an empty list.
  QList<int> balanceOf(rows.size(), -1);
  for (const AgingRun& run : AgingRuns(rows))
    for (int r = run.balance; r <= run.last; ++r) balanceOf[r] = run.balance;
  for (int k : order) {
    StrGrd_2_up->setRowHidden(k + 1, true);
    AppendWrittenOff(AgingWrittenOffRow(rows[k], rows.value(balanceOf[k])));
  }
  FinishLowerGrid();
  ShowMessage(QStringLiteral("自动核销完毕！"));
}

void TfrmScZlfx::DropSelection() {
  m_selPair.clear();
  // The label may be missing, so it is checked before being cleared.
  m_selFirst = m_selLast = -1;
  m_selDiff = 0;
  if (lblHand2) lblHand2->clear();
}

void TfrmScZlfx::StrGrd_2_upDblClick(int row) {
  StringGrid* g = StrGrd_2_up;
  // The header, rows out of range and rows without a code (such as the empty row) are ignored.
  if (row < 1 || row >= g->rowCount() || g->cell(AgCode, row).isEmpty()) return;
  if (g->cell(AgIsBalance, row) == QLatin1String("*")) {
    ShowMessage(QStringLiteral("这是余额行、不能核销！"));
    g->setCell(AgMark, row, QString());
    return;
  }
  const QString pair = g->cell(AgCode, row) + QLatin1Char('|') + g->cell(AgItemId, row);
  // A pair is code|item id; every mark in one selection must share it.
  if (!m_selPair.isEmpty() && pair != m_selPair) {
    ShowMessage(QStringLiteral("必须是同一个往来单位才能核销！"));
    return;
  }
  // The first mark fixes the run as grid rows balance+1..last+1. For example, a run with balance 4
  // and last 7 covers grid rows 5 to 8, with the balance row first.
  if (m_selPair.isEmpty()) {
    const AgingRun run = AgingRunOf(m_rows, row - 1);
    m_selPair = pair;
    m_selFirst = run.balance + 1;
    m_selLast = run.last + 1;
  }
  // A second double-click on a row unmarks it.
  g->setCell(AgMark, row, g->cell(AgMark, row) == QLatin1String("*") ? QString() : QStringLiteral("*"));
  g->viewport()->update();
  // The run's rows only: a long grid is not read on every double-click.
  QList<QStringList> run;
  QList<int> marked;
  for (int r = m_selFirst; r <= m_selLast; ++r) {
    run << g->rowTexts(r);
    if (g->cell(AgMark, r) == QLatin1String("*")) marked << int(run.size()) - 1;
  }
  // Unmarking the last marked row ends the selection.
  if (marked.isEmpty()) {
    DropSelection();
    return;
  }
  // marked holds positions within run rather than grid rows; the difference is kept for the
  // right-click check.
  const AgingSelection s = AgingSelectionOf(run, marked);
  m_selDiff = s.difference;
  lblHand2->setText(s.expression + QStringLiteral(" = ") + AmountUnitsText(s.difference));
}

void TfrmScZlfx::StrGrd_2_upMouseUp() {
  StringGrid* g = StrGrd_2_up;
  QList<int> marked;
  // Only marks inside the current run count.
  if (!m_selPair.isEmpty())
    for (int r = m_selFirst; r <= m_selLast; ++r)
      if (g->cell(AgMark, r) == QLatin1String("*")) marked << r;
  if (marked.isEmpty()) {
    ShowMessage(QStringLiteral("要核销、需要先双击哪几行需要核销？然后再右击！\r\r请见界面上方的说明！"));
    return;
  }
  // The difference computed at the last double-click must lie within the tolerance.
  if (!AgingWithin(m_selDiff, m_tolerance)) {
    ShowMessage(QStringLiteral(" 要核销的借贷差：") + AmountUnitsText(m_selDiff) +
                QStringLiteral(" 超过允许的误差值：") + AmountUnitsText(m_tolerance) +
                QStringLiteral(" 无法核销！"));
    return;
  }
  for (int r = 1; r < StrGrd_2_down->rowCount(); ++r) StrGrd_2_down->setCell(AgMark, r, QString());
  // The run's balance row (its first grid row) is passed with each row written off.
  const QStringList balance = g->rowTexts(m_selFirst);
  for (int r : marked) {
    g->setRowHidden(r, true);
    AppendWrittenOff(AgingWrittenOffRow(g->rowTexts(r), balance));
    g->setCell(AgMark, r, QString());
  }
  FinishLowerGrid();
  DropSelection();
  ShowMessage(QStringLiteral("本次手工核销完毕！"));
}

// ---------------------------------------------------------------- step 3

void TfrmScZlfx::btnFenxiClick() {
  StringGrid* g = StrGrd_3;
  ClearGrid(g);
  const int count = int(m_bands.size());
  // Band column titles come from m_bands; unused band columns get width 0. For example, with 5
  // bands the first 5 band columns are shown and the rest hidden.
  for (int b = 0; b < AgingTableColumns - AgingFirstBandCol; ++b) {
    const int c = AgingFirstBandCol + b;
    g->setCell(c, 0, b < count ? m_bands[b].name : QString());
    g->setColWidth(c, b < count ? TitleWidth(g, c, 95) : 0);
  }
  // Only rows not hidden in the upper grid take part.
  const QList<QStringList> table =
      AgingTable(m_rows, m_figures, UpperOff(), m_bands, chkNeg->isChecked(), m_tolerance);
  // The table's first entry is a header and is skipped, so the grid has one header row plus the
  // data rows.
  g->setRowCount(int(table.size()));
  g->setRowsTexts(1, table.mid(1));
  for (int r = 1; r < g->rowCount(); ++r) g->setRowHeight(r, 30);
}

void TfrmScZlfx::StrGrd_3DblClick() {
  StringGrid* g = StrGrd_3;
  const int row = g->currentRow();
  const QString code = g->cell(1, row).trimmed();
  if (m_set.dbName.isEmpty() || row < 1 || code.isEmpty()) return;
  const QString itemId = g->cell(3, row).trimmed();
  // Item id 0 is a line without an item.
  const int kind = itemId.isEmpty() || itemId == QLatin1String("0") ? 1 : 2;
  // The view's settings travel in DspMx* globals. DspMxReady stays false while they are filled and
  // is set true just before exec.
  DspMxYear = edtY->text();
  DspMxReady = false;
  TfrmDspMxAndFz view(this);
  DspMxKind = kind;
  DspMxAuxId = itemId;
  DspMxAttribute = m_attribute;
  DspMxCurrencyFlag = 0;
  view.chkDspSLWB->setVisible(false);
  DspMxDbName = m_set.dbName;
  DspMxSetName = cmbZT->currentText();
  DspMxMonth = edtM->text();
  DspMxAccountCode = code;
  DspMxAccountName = g->cell(2, row);
  view.lblZtmc->setText(QStringLiteral("账套：") + cmbZT->currentText());
  // With an item, its name from column 4 is appended to the title.
  view.lblKjFzmc->setText(QStringLiteral("科目：") + g->cell(2, row) +
                          (kind == 2 ? QStringLiteral("－－") + g->cell(4, row) : QString()));
  DspMxReady = true;
  view.exec();
}

void TfrmScZlfx::btnToExcelClick() {
  // Nothing is exported unless the table holds more than three grid rows, header included.
  if (StrGrd_3->rowCount() <= 3) return;
  // The export name is built from the set, the account, the year and the month.
  const QString name =
      AgingExportName(cmbZT->currentText(), cmbKjkm1->currentText(), edtY->text(), edtM->text());
  ExportGridToExcel(StrGrd_3, name, name, 0, {}, {}, {});
}
