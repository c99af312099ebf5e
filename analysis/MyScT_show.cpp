/*
 * Shows one account set's month as a wall of T-accounts. The panel picks the set, year and month;
 * LoadTAccountData reads the month's account summary and voucher lines, and FillAndArrange turns
 * each summary row into its own four-column StringGrid placed on a scrolled wall. m_grids, m_cells
 * and m_places run in parallel by index and are rebuilt together, and FreeTAccounts empties the
 * grids before each load. Find fields only repaint through TCellDelegate, layout fields and
 * content boxes recompute and refill, and the m_building, m_freeing and m_closing flags keep
 * resizes and grid lookups away while grids are being made or deleted.
 */
#include "analysis/MyScT_show.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "foundation/AmountText.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Workbook.h"
#include "shell/MyCalc.h"
#include "shell/MyDspPz.h"

// Set by the constructor; the destructor clears it only while it still points at this window.
TfrmScT_show* frmScT_show = nullptr;

namespace {

// The folder of the last export, kept while the program runs.
QString g_exportFolder;

// Background of the heading row, and of a whole grid that has no body rows.
const QColor kMoneyGreen(192, 220, 192);

// A T-account's cells: figures "%12.2n", the marked voucher numbers red,
// the amounts in range blue, the current cell green, and the T's lines.
class TCellDelegate : public QStyledItemDelegate {
 public:
  // Parented to its grid, so it is deleted with it; m_w supplies the voucher and amount marks.
  TCellDelegate(StringGrid* grid, const TfrmScT_show* w) : QStyledItemDelegate(grid), m_grid(grid), m_w(w) {}

  // Colours are decided in order, so later rules win: heading or white, then red for a marked
  // voucher, then blue for an amount in range, then green for the focused current cell.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row(), col = index.column();
    const QString text = m_grid->cell(col, row).trimmed();
    QRect r = option.rect;
    QColor back = row == 0 ? kMoneyGreen : QColor(Qt::white);
    if (m_grid->rowCount() == 1) back = kMoneyGreen;
    QColor pen = Qt::black;
    QString shown = text;
    // Only body cells in the two amount columns are reformatted; AmountMarked then tests this
    // formatted text, stripping its commas first.
    if (row > 0 && (col == 1 || col == 2) && !text.isEmpty()) shown = FormatAmountText(text, 2, 12).trimmed();
    // Columns 0 and 3 hold the "#number" voucher cells; with edtPzh at 12, a cell "#12" is painted
    // red.
    if ((col == 0 || col == 3) && m_w->VoucherMarked(text)) back = Qt::red;
    if (row > 0 && (col == 1 || col == 2) && !text.isEmpty() && m_w->AmountMarked(shown)) {
      back = Qt::blue;
      pen = Qt::white;
    }
    // Needs the grid to have focus, so after a focus-out the event filter's repaint drops the
    // green cell.
    if (row == m_grid->currentRow() && col == m_grid->currentColumn() && m_grid->hasFocus()) {
      back = Qt::green;
      pen = Qt::white;
    }
    p->save();
    p->fillRect(r, back);
    p->setPen(pen);
    p->setFont(m_grid->font());
    Qt::Alignment align = Qt::AlignVCenter;
    // Headings are centred; in body rows column 0 is left-aligned and the other three
    // right-aligned.
    if (row == 0)
      align |= Qt::AlignHCenter;
    else
      align |= col == 0 ? Qt::AlignLeft : Qt::AlignRight;
    p->drawText(r.adjusted(2, 0, -2, 0), int(align) | Qt::TextSingleLine, shown);
    p->setPen(Qt::black);
    // The line under the heading is drawn only when body rows follow it.
    if (row == 0 && m_grid->rowCount() > 1) p->drawLine(r.bottomLeft(), r.bottomRight());
    // A line down the left edge of column 2 forms the T's stem between the two amount columns.
    if (row > 0 && col == 2) p->drawLine(r.topLeft(), r.bottomLeft());
    p->restore();
  }

 private:
  StringGrid* m_grid;
  const TfrmScT_show* m_w;
};

// Wide enough for length+1 zeros plus 8 pixels, so a 4-digit year edit fits five digits.
QLineEdit* smallEdit(QWidget* parent, const char* name, int length, const QString& text) {
  QLineEdit* e = namedEdit(parent, name, length);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(length + 1, QLatin1Char('0'))) + 8);
  e->setText(text);
  return e;
}

// The spinner drives the edit it is bound to and starts at position at.
UpDown* upDown(QWidget* parent, const char* name, int low, int high, QLineEdit* edit, int at) {
  auto* u = new UpDown(parent, name, low, high);
  u->setAssociate(edit);
  u->setPosition(at);
  return u;
}

QCheckBox* contentBox(QWidget* parent, const char* name, const QString& caption, bool ticked) {
  auto* b = named(new QCheckBox(caption, parent), name);
  b->setChecked(ticked);
  return b;
}

// Fails for text that is no number and for infinite or NaN values; *v is written even on failure.
bool numberOf(const QString& text, double* v) {
  bool ok = false;
  *v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(*v);
}

}  // namespace

TfrmScT_show::TfrmScT_show(QWidget* parent)
    : AnalysisWindow(parent, "frmScT_show", QStringLiteral("动态丁字账")) {
  frmScT_show = this;
  pnl_set = named(new QWidget(this), "pnl_set");
  Panel1 = pnl_set;
  makeSetChoice();
  lblBeginYM->setObjectName(QStringLiteral("lblYM"));
  const int year = Today().year();
  edtY1 = smallEdit(pnl_set, "edtY", 4, QString::number(year));
  // The year spinner runs from 1972 to 9999 and starts at the current year.
  UpDownY1 = upDown(pnl_set, "UpDownY", 1972, 9999, edtY1, year);
  makeMonth();
  edtM1->setObjectName(QStringLiteral("edtM"));
  UpDownM1->setObjectName(QStringLiteral("UpDownM"));
  // These two fields are not among the five that eventFilter handles itself, so their events go on
  // to the base filter.
  for (QLineEdit* e : {edtY1, edtM1}) e->installEventFilter(this);
  btnOK = namedButton(pnl_set, "btnOK", QStringLiteral("确定"));
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

  // Voucher number 0 is the starting mark.
  edtPzh = smallEdit(pnl_set, "edtPzh", 4, QStringLiteral("0"));
  UpDownPzh = upDown(pnl_set, "UpDownPzh", 0, 9999, edtPzh, 0);
  // Bounds 1 and 0 start with low above high, so AmountMarked marks nothing until the user widens
  // the range.
  edtJE1 = smallEdit(pnl_set, "edtJE1", 8, QStringLiteral("1"));
  UpDownJe1 = upDown(pnl_set, "UpDownJe1", -32768, 32767, edtJE1, 1);
  edtJE2 = smallEdit(pnl_set, "edtJE2", 8, QStringLiteral("0"));
  UpDownJe2 = upDown(pnl_set, "UpDownJe2", -32768, 32767, edtJE2, 0);
  edtZoom = smallEdit(pnl_set, "edtZoom", 3, QStringLiteral("100"));
  UpDownZoom = upDown(pnl_set, "UpDownZoom", 10, 300, edtZoom, 100);
  edtKMs = smallEdit(pnl_set, "edtKMs", 3, QStringLiteral("4"));
  // The typed per-row count is used only while chkKms2Scr is unticked.
  UpDownKMs = upDown(pnl_set, "UpDownKMs", 1, 100, edtKMs, 4);
  chkKms2Scr = contentBox(pnl_set, "chkKms2Scr", QStringLiteral("横向科目数量自动适应屏幕"), true);
  chkKmHSame = contentBox(pnl_set, "chkKmHSame", QStringLiteral("同一行表格的高度对齐"), false);
  chkNC = contentBox(pnl_set, "chkNC", QStringLiteral("年初"), false);
  chkYC = contentBox(pnl_set, "chkYC", QStringLiteral("月初"), true);
  chkPZ = contentBox(pnl_set, "chkPZ", QStringLiteral("凭证"), true);
  chkYJ = contentBox(pnl_set, "chkYJ", QStringLiteral("月计"), true);
  chkLJ = contentBox(pnl_set, "chkLJ", QStringLiteral("累计"), false);
  chkYM = contentBox(pnl_set, "chkYM", QStringLiteral("月末"), true);
  btnToXLS = namedButton(pnl_set, "btnToXLS", QStringLiteral("到 Excel"));
  // Without auto-default, Enter in a field does not press these buttons.
  for (QPushButton* b : {btnOK, btnToXLS}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  for (QLineEdit* e : {edtPzh, edtJE1, edtJE2, edtZoom, edtKMs}) e->installEventFilter(this);

  // Marking repaints; layout settings move; content boxes rebuild.
  connect(edtPzh, &QLineEdit::textChanged, this, [this](const QString& t) {
    // An emptied field does not trigger a repaint.
    if (!t.isEmpty()) RepaintTAccounts();
  });
  for (QLineEdit* e : {edtJE1, edtJE2})
    connect(e, &QLineEdit::textChanged, this, [this](const QString& t) {
      // A lone sign or point is skipped, since numberOf would fail on it anyway.
      if (!t.isEmpty() && t != QLatin1String("-") && t != QLatin1String(".")) RepaintTAccounts();
    });
  connect(edtZoom, &QLineEdit::textChanged, this, [this](const QString& t) {
    // An empty or zero zoom waits for more typing; ComputeTLayout also falls back to 100 below 1.
    if (!t.isEmpty() && t != QLatin1String("0")) RelayoutTAccounts();
  });
  connect(edtKMs, &QLineEdit::textChanged, this, [this](const QString& t) {
    // While auto-fit is ticked the typed count is ignored, so a relayout would change nothing.
    if (!t.isEmpty() && t != QLatin1String("0") && !chkKms2Scr->isChecked()) RelayoutTAccounts();
  });
  // Ticking auto-fit disables the manual count and relays out at once.
  connect(chkKms2Scr, &QCheckBox::clicked, this, [this] {
    edtKMs->setEnabled(!chkKms2Scr->isChecked());
    UpDownKMs->setEnabled(!chkKms2Scr->isChecked());
    RelayoutTAccounts();
  });
  connect(chkKmHSame, &QCheckBox::clicked, this, [this] { RelayoutTAccounts(); });
  // Content boxes change what the cells hold, so they refill all grids instead of only moving
  // them.
  for (QCheckBox* b : {chkNC, chkYC, chkPZ, chkYJ, chkLJ, chkYM})
    connect(b, &QCheckBox::clicked, this, [this] { RebuildTAccounts(); });

  auto group = [this](const QString& caption) {
    auto* g = new QGroupBox(caption, pnl_set);
    return g;
  };
  QGroupBox* start = group(QStringLiteral("●开始"));
  auto* s = new QVBoxLayout(start);
  s->addLayout(fieldRow(start, {cmbZT, pnlZT_filter, lblBeginYM}));
  s->addLayout(
      fieldRow(start, {edtY1, UpDownY1, QStringLiteral("年"), edtM1, UpDownM1, QStringLiteral("月"), btnOK}));
  QGroupBox* find = group(QStringLiteral("[查找]"));
  auto* f = new QVBoxLayout(find);
  f->addLayout(fieldRow(find, {QStringLiteral("凭证号"), edtPzh, UpDownPzh}));
  f->addLayout(
      fieldRow(find, {QStringLiteral("金　额"), edtJE1, UpDownJe1, QStringLiteral("～"), edtJE2, UpDownJe2}));
  QGroupBox* layout = group(QStringLiteral("[布局]"));
  auto* l = new QGridLayout(layout);
  l->addLayout(fieldRow(layout, {QStringLiteral("整体布局缩放百分比"), edtZoom, UpDownZoom}), 0, 0);
  l->addWidget(chkKms2Scr, 0, 1);
  l->addLayout(fieldRow(layout, {QStringLiteral("横向放置科目的数量"), edtKMs, UpDownKMs}), 1, 0);
  l->addWidget(chkKmHSame, 1, 1);
  QGroupBox* content = group(QStringLiteral("[内容]"));
  auto* c = new QGridLayout(content);
  int i = 0;
  // Six boxes in two rows of three: box i goes to row i/3, column i%3.
  for (QCheckBox* b : {chkNC, chkYC, chkPZ, chkYJ, chkLJ, chkYM}) c->addWidget(b, i / 3, i % 3), ++i;
  QGroupBox* out = group(QStringLiteral("[导出]"));
  auto* o = new QVBoxLayout(out);
  o->addWidget(btnToXLS);
  // Two rows of groups, so that the panel fits a 1024-pixel screen.
  auto* top = new QVBoxLayout(pnl_set);
  top->setContentsMargins(2, 2, 2, 2);
  top->setSpacing(2);
  auto* rowA = new QHBoxLayout;
  rowA->addWidget(start);
  rowA->addWidget(find);
  rowA->addStretch(1);
  auto* rowB = new QHBoxLayout;
  for (QGroupBox* g : {layout, content, out}) rowB->addWidget(g);
  rowB->addStretch(1);
  top->addLayout(rowA);
  top->addLayout(rowB);

  // Created hidden; nothing in this file shows it.
  lblLoading = namedLabel(this, "lblLoading", QStringLiteral("正在导出数据，请稍候......"));
  lblLoading->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
  lblLoading->hide();

  scrWall = named(new QScrollArea(this), "scrWall");
  scrWall->setFrameShape(QFrame::NoFrame);
  m_wall = named(new QWidget, "pnlWall");
  m_wall->installEventFilter(this);
  scrWall->setWidget(m_wall);
  // The wall keeps the size FillAndArrange gives it, so the scroll area scrolls over the whole
  // wall.
  scrWall->setWidgetResizable(false);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->addWidget(pnl_set);
  all->addWidget(lblLoading);
  all->addWidget(scrWall, 1);
  resize(1018, 700);

  // The sets are filled once the panel exists, then the window is fitted to the screen.
  FillSets();
  FitFormToScreen(this);
}

TfrmScT_show::~TfrmScT_show() {
  // Set first so resizeEvent stops relaying out while the grids are freed.
  m_closing = true;
  // The grids go while this window can still answer their events.
  FreeTAccounts();
  m_wall->removeEventFilter(this);
  if (frmScT_show == this) frmScT_show = nullptr;
}

// Drops the grids and every loaded list before the base class closes.
void TfrmScT_show::FormClose() {
  m_closing = true;
  FreeTAccounts();
  m_month.clear();
  m_previous.clear();
  m_lines.clear();
  AnalysisWindow::FormClose();
}

// The manual count's state is synced first, even when reading the chosen set fails.
void TfrmScT_show::cmbZTSelect() {
  edtKMs->setEnabled(!chkKms2Scr->isChecked());
  UpDownKMs->setEnabled(!chkKms2Scr->isChecked());
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  edtM1->setText(m_set.jzMonth);
  // The label without the brackets.
  QString label = BeginYMText(m_set);
  // A label "[x]" becomes "x"; text without both brackets is shown unchanged.
  if (label.startsWith(u'[') && label.endsWith(u']')) label = label.mid(1, label.size() - 2);
  lblBeginYM->setText(label);
}

void TfrmScT_show::edtY1Exit() {
  // Focus goes back to the year until its four-character check passes.
  if (!CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY1->setFocus();
}

void TfrmScT_show::edtM1Exit() {
  // The month must lie between 1 and 12, or focus returns to it.
  if (!CheckFloatRange(QStringLiteral("月"), edtM1->text(), 1, 12)) edtM1->setFocus();
}

TContent TfrmScT_show::Content() const {
  TContent c;
  c.yearOpening = chkNC->isChecked();
  c.monthOpening = chkYC->isChecked();
  c.vouchers = chkPZ->isChecked();
  c.monthTotals = chkYJ->isChecked();
  c.cumulative = chkLJ->isChecked();
  c.monthEnd = chkYM->isChecked();
  return c;
}

// Exact match on "#" plus the trimmed edtPzh text: with 12 typed, "#12" matches and "#012" does
// not; an empty cell never matches.
bool TfrmScT_show::VoucherMarked(const QString& text) const {
  const QString pzh = edtPzh->text().trimmed();
  return !text.isEmpty() && text == QStringLiteral("#") + pzh;
}

bool TfrmScT_show::AmountMarked(const QString& text) const {
  // While a bound is no number (typing a sign or point) nothing is marked.
  double low = 0, high = 0, value = 0;
  // Both bounds are inclusive; with 100 and 500, "250.00" is marked and "1,234.00" (1234) is not.
  if (!numberOf(edtJE1->text(), &low) || !numberOf(edtJE2->text(), &high)) return false;
  QString plain = text;
  plain.remove(u',');
  if (!numberOf(plain, &value)) return false;
  return value >= low && value <= high;
}

// On a bad year or month the field's own check runs and shows its message, and nothing is loaded.
bool TfrmScT_show::LoadTAccountData() {
  int year = 0, month = 0;
  if (!ParseYear(edtY1->text(), &year)) {
    edtY1Exit();
    return false;
  }
  if (!ParseMonth(edtM1->text(), &month)) {
    edtM1Exit();
    return false;
  }
  if (RefusedBeforeStart(year, month)) return false;
  m_loadedYear = year;
  m_loadedMonth = month;
  // Old data is cleared before querying, so a failed query leaves the lists empty, not stale.
  m_month.clear();
  m_previous.clear();
  m_lines.clear();
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, QStringLiteral("select * from JDY_YM_Kmzz1"), false, QStringLiteral("0"),
                 QStringLiteral("z"), QString::number(year), QString::number(month), true))
    return false;
  m_month = ReadTSummary(*q);
  CloseQuery(q, true);
  // For the set's start period and for January no previous-month rows are built, and TMonthOpening
  // gets an empty list.
  const bool startPeriod = year == m_set.beginYear.toInt() && month == m_set.beginMonth.toInt();
  if (!startPeriod && month != 1) m_previous = TPreviousMonthRows(m_month);
  // The leaf's normal side goes with each line, for level-1 accounts whose
  // leaves keep different sides.
  if (!OpenQuery(
          q, m_set.dbName,
          QStringLiteral("select a.year,a.month,a.pzh,a.kjdm,a.jfje,a.dfje,b.fx from pzGL as a left join "
                         "kjkmGL as b on a.kjdm=b.dm where (a.year=") +
              QString::number(year) + QStringLiteral(") and (a.month=") + QString::number(month) +
              QStringLiteral(") order by a.pzh, a.XhInPzh"),
          false, {}, {}, {}, {}, true))
    return false;
  // Lines come ordered by voucher number and then by position within the voucher.
  m_lines = ReadTLines(*q);
  CloseQuery(q, true);
  return true;
}

// A zoom that is not a number or below 1 is taken as 100.
void TfrmScT_show::ComputeTLayout() {
  bool ok = false;
  int zoom = edtZoom->text().toInt(&ok);
  if (!ok || zoom < 1) zoom = 100;
  m_layout = ScaledTLayout(zoom, PanelHeight);
  const int typed = edtKMs->text().toInt();
  // The per-row count depends on the window width and the account count as well as the typed
  // value.
  m_perRow = TPerRow(m_layout, typed, chkKms2Scr->isChecked(), width(), int(m_month.size()));
}

// One cell list per summary row; each gets the month opening computed from the previous-month rows
// when those were loaded.
void TfrmScT_show::FillAndArrange() {
  const TContent content = Content();
  m_cells.clear();
  QList<int> heights;
  for (int i = 0; i < m_month.size(); ++i) {
    const QString opening = TMonthOpening(m_month[i], m_loadedYear, m_loadedMonth, m_set.beginYear.toInt(),
                                          m_set.beginMonth.toInt(), m_previous);
    m_cells << TAccountCells(i, m_month[i], opening, m_lines, content, TSplitBySide(m_month, i));
  }
  // One grid per summary row, made once per build.
  while (m_grids.size() < m_cells.size()) {
    auto* g =
        named(new StringGrid(m_wall), QStringLiteral("gaStrGrd%1").arg(m_grids.size()).toUtf8().constData());
    g->setColumnCount(4);
    g->setFixedCols(0);
    g->setColumnsResizable(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setFrameShape(QFrame::NoFrame);
    g->setShowGrid(false);
    g->setItemDelegate(new TCellDelegate(g, this));
    g->setToolTip(QStringLiteral("双击凭证号，显示完整凭证。"));
    g->viewport()->installEventFilter(this);
    g->installEventFilter(this);
    connect(g, &StringGrid::cellDoubleClicked, this, [this, g] { TAccountDblClick(g); });
    // Repainting on each cell change moves the green current-cell mark.
    connect(g, &StringGrid::currentCellChanged, g->viewport(), qOverload<>(&QWidget::update));
    m_grids << g;
  }
  QFont font = this->font();
  font.setPointSize(std::max(1, m_layout.font));
  for (int i = 0; i < m_grids.size(); ++i) {
    StringGrid* g = m_grids[i];
    // Hidden while row count, sizes and font change, and shown again after all are placed.
    g->hide();
    const QList<QStringList>& cells = m_cells[i];
    g->setRowCount(int(cells.size()));
    // The heading row is fixed only when body rows follow it.
    g->setFixedRows(cells.size() > 1 ? 1 : 0);
    g->setRowsTexts(0, cells);
    for (int r = 0; r < cells.size(); ++r) g->setRowHeight(r, m_layout.rowHeight);
    for (int c = 0; c < 4; ++c) g->setColWidth(c, m_layout.widths[c]);
    g->setFont(font);
    // Height is rows times row height: 6 rows of 20 pixels give a 120-pixel grid, with no
    // scrollbars inside.
    g->setFixedSize(m_layout.width(), int(cells.size()) * m_layout.rowHeight);
    heights << int(cells.size()) * m_layout.rowHeight;
  }
  m_places = ArrangeTAccounts(heights, m_perRow, m_layout, chkKmHSame->isChecked());
  int right = 0, bottom = 0;
  for (int i = 0; i < m_grids.size(); ++i) {
    // Place tops include PanelHeight, which is subtracted to get positions on the wall.
    m_grids[i]->move(m_places[i].left, m_places[i].top - PanelHeight);
    right = std::max(right, m_places[i].left + m_layout.width());
    bottom = std::max(bottom, m_places[i].top - PanelHeight + heights[i]);
  }
  // The wall reaches the rightmost grid plus the left margin and the lowest grid plus the vertical
  // gap, so scrolling reaches every grid.
  m_wall->resize(right + m_layout.left, bottom + m_layout.vGap);
  for (StringGrid* g : m_grids) g->show();
}

// Does nothing until a set is chosen; m_building holds off resize relayouts during the whole
// build.
void TfrmScT_show::btnOKClick() {
  if (m_set.dbName.isEmpty() || cmbZT->currentIndex() < 0) return;
  m_building = true;
  FreeTAccounts();
  if (!LoadTAccountData()) {
    m_building = false;
    return;
  }
  // An empty month leaves no grids, so export and relayout stay inactive.
  if (m_month.isEmpty()) {
    m_building = false;
    ShowMessage(QStringLiteral("账套：") + cmbZT->currentText() +
                QStringLiteral("\r\r本年月没有数据！请重选！"));
    return;
  }
  ComputeTLayout();
  FillAndArrange();
  m_building = false;
  m_freeing = false;
}

// Only after a first build; unlike RelayoutTAccounts it does not check m_building.
void TfrmScT_show::RebuildTAccounts() {
  if (m_grids.isEmpty()) return;
  ComputeTLayout();
  FillAndArrange();
}

// Skipped during btnOKClick, which lays out once itself.
void TfrmScT_show::RelayoutTAccounts() {
  if (m_grids.isEmpty() || m_building) return;
  ComputeTLayout();
  FillAndArrange();
}

void TfrmScT_show::RepaintTAccounts() {
  for (StringGrid* g : m_grids) g->viewport()->update();
}

void TfrmScT_show::FreeTAccounts() {
  m_freeing = true;
  // Out of the list before any is deleted: deleting a grid sends events
  // (to the wall, to focus) that reach the event filter, which must never
  // meet a grid already gone.
  const QList<StringGrid*> grids = std::exchange(m_grids, {});
  m_cells.clear();
  m_places.clear();
  // Filters are removed and signals disconnected before each delete, so neither the double-click
  // lambda nor the filter reaches a dying grid.
  for (StringGrid* g : grids) {
    g->viewport()->removeEventFilter(this);
    g->removeEventFilter(this);
    g->disconnect(this);
    delete g;
  }
  m_freeing = false;
}

// With auto-fit on, a width change can change how many T-accounts fit per row.
void TfrmScT_show::resizeEvent(QResizeEvent* event) {
  AnalysisWindow::resizeEvent(event);
  if (m_building || m_freeing || m_closing || m_grids.isEmpty()) return;
  RelayoutTAccounts();
}

void TfrmScT_show::TAccountDblClick(StringGrid* grid) {
  // Only voucher cells, which start with "#", open anything; "#  37" gives the number "37".
  const QString text = grid->cell(grid->currentColumn(), grid->currentRow()).trimmed();
  if (!text.startsWith(u'#')) return;
  const QString number = text.mid(1, 10).trimmed();
  if (m_set.dbName.isEmpty() || edtY1->text().trimmed().isEmpty() || edtM1->text().trimmed().isEmpty())
    return;
  // The voucher window reads its set, year, month and number from the DspPz globals set before
  // exec.
  TfrmDspPz view(this);
  view.lblZtmc->setText(QStringLiteral("账套名称：") + cmbZT->currentText());
  DspPzDbName = m_set.dbName;
  DspPzYear = edtY1->text();
  DspPzMonth = edtM1->text();
  DspPzVoucherNo = number;
  view.exec();
}

// A right-click first makes the clicked cell current, so the user sees which value was taken.
void TfrmScT_show::TAccountRightClick(StringGrid* grid, const QPoint& pos) {
  const QModelIndex at = grid->indexAt(pos);
  if (!at.isValid()) return;
  grid->setCurrentCell(at.row(), at.column());
  const QString text = grid->cell(at.column(), at.row()).trimmed();
  if (text.isEmpty()) return;
  // A non-empty value goes to the calculator tape, or to the clipboard when the tape does not take
  // it.
  if (!AppendToCalcTape(text)) CopyToClipboard(text, true);
}

void TfrmScT_show::FieldExit(QLineEdit* field) {
  // m_checking keeps a focus-out raised during a check from starting another check.
  if (m_checking || !isVisible()) return;
  m_checking = true;
  bool ok = true;
  // Zoom accepts 5 to 300, per-row count 1 to 100 and voucher number 0 to 9999; a failed check
  // returns focus to the field.
  if (field == edtZoom)
    ok = CheckNumberInput(QStringLiteral("缩放百分比"), field->text(), 1, 0, 5, 300);
  else if (field == edtKMs)
    ok = CheckNumberInput(QStringLiteral("横向放置的科目个数"), field->text(), 1, 0, 1, 100);
  else if (field == edtPzh)
    ok = CheckNumberInput(QStringLiteral("凭证号"), field->text(), 1, 0, 0, 9999);
  else if ((field == edtJE1 || field == edtJE2) && field->text().trimmed().isEmpty()) {
    // An emptied amount bound becomes -1 and the marks are redrawn.
    field->setText(QStringLiteral("-1"));
    RepaintTAccounts();
  }
  if (!ok) field->setFocus();
  m_checking = false;
}

bool TfrmScT_show::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  const bool own =
      field && (field == edtPzh || field == edtJE1 || field == edtJE2 || field == edtZoom || field == edtKMs);
  if (own && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys with Control, Alt or Meta pass through untouched.
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && key->text().size() == 1 && key->text().at(0).isPrint()) {
      // "=" opens the calculator and is swallowed instead of typed.
      if (key->text() == QStringLiteral("=")) {
        ShowCalculator(this);
        return true;
      }
      QChar c = key->text().at(0);
      const bool amount = field == edtJE1 || field == edtJE2;
      // The key is checked against the text around the cursor or selection; amount fields get
      // their own limits, and a rejected key comes back as a null char and is swallowed.
      FilterNumberKey(field->text(),
                      field->hasSelectedText() ? field->selectionStart() : field->cursorPosition(),
                      int(field->selectedText().size()), c, amount ? 3 : 1, amount ? 2 : 0);
      if (c.isNull()) return true;
    }
  }
  if (own && event->type() == QEvent::FocusOut && leavingField(event)) FieldExit(field);
  // Moving focus to the window takes it off any grid, whose focus-out then clears its selection.
  if (watched == m_wall && event->type() == QEvent::MouseButtonPress) {
    // A click on the background leaves no T-account with a selection.
    btnOK->setFocus();
    setFocus();
  }
  // The T-account behind the watched object, found by address alone.
  if (!m_freeing && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusOut)) {
    QObject* owner = watched->parent();
    StringGrid* g = nullptr;
    for (StringGrid* t : std::as_const(m_grids))
      if (t == watched || t == owner) g = t;
    // Right-clicks arrive on the viewport and give positions in its coordinates, which indexAt
    // expects.
    if (g && watched != g && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
      TAccountRightClick(g, static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (g && watched == g && event->type() == QEvent::FocusOut) {
      g->clearSelection();
      g->viewport()->update();
    }
  }
  return AnalysisWindow::eventFilter(watched, event);
}

void TfrmScT_show::btnToXLSClick() {
  if (m_set.dbName.isEmpty() || cmbZT->currentIndex() < 0 || m_grids.isEmpty()) {
    ShowMessage(QStringLiteral("没有数据，无法导出！"));
    return;
  }
  // A remembered folder that no longer exists is forgotten before the chooser opens.
  if (!g_exportFolder.isEmpty() && !QFileInfo(g_exportFolder).isDir()) g_exportFolder.clear();
  QString folder = ChooseFolder(QStringLiteral("请选择要导出到的文件夹"), g_exportFolder);
  if (folder.isEmpty()) return;
  g_exportFolder = folder;
  if (!folder.endsWith(u'/')) folder += u'/';
  // Export into the program's own data folder is refused; the comparison ignores case and trailing
  // slashes.
  if (QDir::cleanPath(folder).compare(QDir::cleanPath(SysDataDir), Qt::CaseInsensitive) == 0) {
    ShowMessage(QStringLiteral("请不要将数据导到本系统所在的文件夹！"));
    return;
  }
  QString name = SafeFileName(TExportName(cmbZT->currentText(), edtY1->text(), edtM1->text()));
  // ".xlsx" is added unless the name already ends in ".xls" or ".xlsx", in any case.
  if (!name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) &&
      !name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
    name += QStringLiteral(".xlsx");
  // The writer captures by reference, so it gets these local copies of the built state.
  const QList<QList<QStringList>> cells = m_cells;
  const QList<TPlace> places = m_places;
  const TLayout layout = m_layout;
  const int perRow = m_perRow, zoom = edtZoom->text().toInt();
  ExportTo(
      sheets::Workbook::writableFileName(folder + name),
      [&](sheets::Worksheet* ws) {
        return WriteTSheet(ws, cells, places, layout, perRow, zoom, PanelHeight);
      },
      QStringLiteral("导出失败！"));
}
