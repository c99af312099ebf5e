#include "analysis/MyScJxc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"

TfrmScJxc* frmScJxc = nullptr;

namespace {

constexpr int kRowHeight = 30;

int valueWidth() { return ScreenFactorX > 1.0 ? int(ScreenFactorX * 120) : 120; }

QListWidgetItem* addTickable(QListWidget* list, const QString& text) {
  auto* it = new QListWidgetItem(text, list);
  it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
  it->setCheckState(Qt::Unchecked);
  return it;
}

QList<StockAccount> tickedAccounts(const QListWidget* list) {
  QList<StockAccount> out;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* it = list->item(i);
    if (it->checkState() == Qt::Checked)
      out << StockAccount{it->text().left(20).trimmed(), it->text().mid(20, 50).trimmed()};
  }
  return out;
}

int tickedCount(const QListWidget* list) { return int(tickedAccounts(list).size()); }

const QColor kStockMoneyGreen(192, 220, 192);

// A data cell's own background: a negative figure light coral, a subtotal
// row light cyan.
QBrush stockShade(const StringGrid* g, int col, int row) {
  if (row < StockHeadingRows) return QBrush(Qt::NoBrush);
  if (col >= StockOpenCol && col <= StockCloseCol + 2 && g->cell(col, row).contains(QLatin1Char('-')))
    return QBrush(QColor(240, 128, 128));
  if (g->cell(1, row).contains(QStringLiteral("小计："))) return QBrush(QColor(224, 255, 255));
  return QBrush(Qt::NoBrush);
}

// The current cell is marked only among the figures: money green, its text
// from the left edge. On a name or unit cell it keeps the colour it has when
// not current.
class StockGridDelegate : public LedgerGridDelegate {
 public:
  StockGridDelegate(StringGrid* grid, QLineEdit* search) : LedgerGridDelegate(grid), m_grid(grid) {
    setEntryTextColumn(-1);
    setSearch(search);
    setSearchBrush(kStockMoneyGreen);
    setCellShade([grid](int col, int row) { return stockShade(grid, col, row); });
    m_search = search;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    LedgerGridDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    if (row != m_grid->currentRow() || col != m_grid->currentColumn() || row < StockHeadingRows || col < 1)
      return;
    if (col >= StockOpenCol) {
      option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      return;
    }
    // The colours below the current cell's, in the shared order.
    QBrush under = m_grid->isFixedCell(col, row) ? m_grid->palette().button()
                                                 : index.data(Qt::BackgroundRole).value<QBrush>();
    const QBrush own = stockShade(m_grid, col, row);
    if (own.style() != Qt::NoBrush) under = own;
    const QString wanted = m_search ? m_search->text().trimmed() : QString();
    if (!wanted.isEmpty() && option->text.trimmed().contains(wanted, Qt::CaseInsensitive))
      under = kStockMoneyGreen;
    option->backgroundBrush = under;
  }

 private:
  StringGrid* m_grid;
  QPointer<QLineEdit> m_search;
};

}  // namespace

TfrmScJxc::TfrmScJxc(QWidget* parent)
    : AnalysisWindow(parent, "frmScJxc", QStringLiteral("库存表、进销存表")) {
  frmScJxc = this;
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  PageControl1->addTab(TabSheet1, QStringLiteral("输入条件"));
  PageControl1->addTab(TabSheet2, QStringLiteral("输出结果"));

  // ---- input page
  Panel1 = named(new QWidget(TabSheet1), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, QStringLiteral("库存表、进销存表"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makeSetChoice();
  lblBeginYM->setObjectName(QStringLiteral("lblBegin_JzYM"));
  makePeriod(false);
  makeMonth();
  edtY1->setObjectName(QStringLiteral("edtY"));
  edtM1->setObjectName(QStringLiteral("edtM"));
  UpDownY1->setObjectName(QStringLiteral("UpDownY"));
  UpDownM1->setObjectName(QStringLiteral("UpDownM"));
  rdoGrpY_M =
      new RadioGroup(Panel1, "rdoGrpY_M", QString(), {QStringLiteral("年度表"), QStringLiteral("月度表")}, 2);
  rdoGrpY_M->setItemIndex(0);

  auto* Panel3a = named(new QWidget(TabSheet1), "Panel3");
  paintGrey(Panel3a);
  chkLstKm_sp = named(new QListWidget(Panel3a), "chkLstKm_sp");
  lblKm_sp_sm = namedLabel(Panel3a, "lblKm_sp_sm",
                           QStringLiteral("←△如果资产类科目中均未设置[实物加数量]属性，则左侧为空！"));
  lblKm_sp_sm->setWordWrap(true);
  chkFL_sp =
      named(new QCheckBox(QStringLiteral("勾选本处，且左侧勾选多个时，将自动按左侧名称分类小计"), Panel3a),
            "chkFL_sp");
  chkLstKm_sr = named(new QListWidget(Panel3a), "chkLstKm_sr");
  chkFL_sr =
      named(new QCheckBox(QStringLiteral("勾选本处，且左侧勾选多个时，将自动按左侧名称分类小计"), Panel3a),
            "chkFL_sr");
  memKm_sr = named(new QPlainTextEdit(Panel3a), "memKm_sr");
  memKm_sr->setReadOnly(true);
  memKm_sr->setFrameShape(QFrame::NoFrame);
  memKm_sr->setPlainText(
      QStringLiteral("←△说明：\n\n　１、如果收入类科目中均未设置[实物加数量]属性，则左侧为空！\n\n"
                     "　２、该处可以不选择，那么出来的就只是库存表；\n"
                     "　　　而如果选择了，出来的就是进销存表。"));
  for (QCheckBox* b : {chkFL_sp, chkFL_sr}) {
    b->setChecked(false);
    b->hide();
  }
  prgBar1 = named(new QProgressBar(TabSheet1), "prgBar1");
  prgBar1->setRange(0, 10);
  prgBar1->setValue(0);
  btnYes = namedButton(TabSheet1, "btnYes", QStringLiteral("确定"));
  btnNO = namedButton(TabSheet1, "btnNO", QStringLiteral("退出&Z"));
  btnHelp = namedButton(TabSheet1, "btnHelp", QStringLiteral("操作说明"));
  for (QPushButton* b : {btnYes, btnNO, btnHelp}) b->setAutoDefault(false);
  // The window offers no help text.
  btnHelp->hide();
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { close(); });

  auto* in = new QVBoxLayout(Panel1);
  in->addWidget(lblTitle);
  in->addLayout(fieldRow(Panel1, {QStringLiteral("选择账套："), cmbZT, pnlZT_filter, lblBeginYM}));
  in->addLayout(fieldRow(Panel1, {QStringLiteral("所属年月："), edtY1, UpDownY1, QStringLiteral("年"), edtM1,
                                  UpDownM1, QStringLiteral("月")}));
  in->addLayout(fieldRow(Panel1, {QStringLiteral("报表类别："), rdoGrpY_M}));
  auto* lists = new QGridLayout(Panel3a);
  lists->addWidget(new QLabel(QStringLiteral("记录商品库存的科目："), Panel3a), 0, 0);
  lists->addWidget(chkLstKm_sp, 1, 0);
  auto* spSide = new QVBoxLayout;
  spSide->addWidget(lblKm_sp_sm);
  spSide->addWidget(chkFL_sp);
  spSide->addStretch(1);
  lists->addLayout(spSide, 1, 1);
  lists->addWidget(new QLabel(QStringLiteral("记录商品销售收入的科目："), Panel3a), 2, 0);
  lists->addWidget(chkLstKm_sr, 3, 0);
  auto* srSide = new QVBoxLayout;
  srSide->addWidget(chkFL_sr);
  srSide->addWidget(memKm_sr, 1);
  lists->addLayout(srSide, 3, 1);
  lists->setColumnStretch(0, 3);
  lists->setColumnStretch(1, 2);
  auto* page1 = new QVBoxLayout(TabSheet1);
  page1->addWidget(Panel1);
  page1->addWidget(Panel3a, 1);
  page1->addWidget(prgBar1);
  auto* buttons1 = new QHBoxLayout;
  buttons1->addStretch(1);
  for (QPushButton* b : {btnHelp, btnYes, btnNO}) buttons1->addWidget(b);
  page1->addLayout(buttons1);

  // ---- result page
  makeGrid(StockColumns, QStringLiteral("正在导出数据，请稍候......"));
  StringGrid1->setParent(TabSheet2);
  StringGrid1->setToolTip(
      QStringLiteral("双击可联查：账簿、凭证\r\r在销售、毛利列双击将显示收入账；\r在其他列双击则显示库存账"));
  StringGrid1->setFixedRows(StockHeadingRows);
  StringGrid1->setFixedCols(1);
  StringGrid1->setShowGrid(true);
  chkLockSP = named(new QCheckBox(QStringLiteral("锁定左侧列不滚动"), TabSheet2), "chkLockSP");
  connect(chkLockSP, &QCheckBox::clicked, this, [this] {
    StringGrid1->setFixedCols(chkLockSP->isChecked() ? 3 : 1);
    StringGrid1->setFixedColsFrozen(chkLockSP->isChecked());
  });
  lblSearch = namedLabel(TabSheet2, "lblSearch", QStringLiteral("搜"));
  edtSearch = named(new QLineEdit(TabSheet2), "edtSearch");
  edtSearch->setFixedWidth(edtSearch->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 8);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    StringGrid1->clearSelection();
    StringGrid1->viewport()->update();
  });
  chkDspYeOnly = named(new QCheckBox(QStringLiteral("只显示有余额的"), TabSheet2), "chkDspYeOnly");
  chkDspSumOnly = named(new QCheckBox(QStringLiteral("只显示小计、合计行"), TabSheet2), "chkDspSumOnly");
  chkSale = named(new QCheckBox(QStringLiteral("显示销售及毛利列"), TabSheet2), "chkSale");
  chkSale->setChecked(true);
  connect(chkDspYeOnly, &QCheckBox::clicked, this, [this] { chkDspYeOnlyClick(); });
  connect(chkDspSumOnly, &QCheckBox::clicked, this, [this] { chkDspSumOnlyClick(); });
  connect(chkSale, &QCheckBox::clicked, this, [this] { ShowSalesColumns(); });
  rdoGrpDot = new RadioGroup(TabSheet2, "rdoGrpDot", QString(),
                             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                              QStringLiteral("3"), QStringLiteral("4")},
                             5);
  rdoGrpDot->setItemIndex(4);
  connect(rdoGrpDot, &RadioGroup::clicked, this, [this] { ApplyDecimals(); });
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到 Excel"));
  btnToXLS->setObjectName(QStringLiteral("btnToXls"));
  btnClose->hide();
  // Two rows, so that the page fits a 1024x768 screen.
  auto* options = new QHBoxLayout;
  for (QWidget* w :
       std::initializer_list<QWidget*>{chkLockSP, lblSearch, edtSearch, chkDspYeOnly, chkDspSumOnly, chkSale})
    options->addWidget(w);
  options->addStretch(1);
  auto* output = new QHBoxLayout;
  output->addWidget(new QLabel(QStringLiteral("数量、单价的小数位数："), TabSheet2));
  output->addWidget(rdoGrpDot);
  output->addStretch(1);
  output->addWidget(lblLoading);
  output->addWidget(btnPrint);
  output->addWidget(btnToXLS);
  auto* page2 = new QVBoxLayout(TabSheet2);
  page2->addLayout(options);
  page2->addLayout(output);
  page2->addWidget(StringGrid1, 1);
  Panel3->hide();
  lblYeFx->hide();

  useGridDelegate(new StockGridDelegate(StringGrid1, edtSearch));
  StringGrid* g = StringGrid1;
  ApplyDecimals();

  auto* all = new QVBoxLayout(this);
  all->addWidget(PageControl1);
  resize(1000, 700);

  BuildStockHeader();
  ShowSalesColumns();
  FillSets();
  FitFormToScreen(this);
  if (ScreenFactorY > 1.0) g->verticalHeader()->setDefaultSectionSize(int(g->rowHeight(1) * ScreenFactorY));
}

TfrmScJxc::~TfrmScJxc() {
  if (frmScJxc == this) frmScJxc = nullptr;
}

void TfrmScJxc::FormClose() {
  m_in = StockInput();
  m_full.clear();
  m_goods.clear();
  AnalysisWindow::FormClose();
}

void TfrmScJxc::edtY1Exit() {
  if (!CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
    edtY1->setFocus();
}

void TfrmScJxc::cmbZTSelect() {
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  edtM1->setText(m_set.jzMonth);
  chkLstKm_sp->clear();
  chkLstKm_sr->clear();
  m_goods.clear();
  chkFL_sp->setChecked(false);
  chkFL_sr->setChecked(false);
  if (!m_set.dbName.isEmpty()) {
    DbQuery q;
    try {
      if (OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmGL where (mj<>0) order by dm"), false,
                    {}, {}, {}, {}, true))
        for (q->first(); !q->eof(); q->next()) {
          if (q->fieldByName(QStringLiteral("sx")).asInteger() != 4) continue;
          const qint64 lb = q->fieldByName(QStringLiteral("lb")).asInteger();
          if (lb != 0 && lb != 3) continue;
          const QString entry = AccountEntry(q->fieldByName(QStringLiteral("dm")).asString().trimmed(),
                                             q->fieldByName(QStringLiteral("mc")).asString().trimmed(), 20);
          addTickable(lb == 0 ? chkLstKm_sp : chkLstKm_sr, entry);
        }
      CloseQuery(q, true);
      if (OpenQuery(q, m_set.dbName,
                    QStringLiteral("select id,bh,mc,dwmc from fzkmGL where ((bh=3) or (bh=4)) order by mc"),
                    false, {}, {}, {}, {}, true))
        for (q->first(); !q->eof(); q->next())
          m_goods << StockItem{q->fieldByName(QStringLiteral("id")).asString().trimmed(),
                               q->fieldByName(QStringLiteral("mc")).asString().trimmed(),
                               q->fieldByName(QStringLiteral("dwmc")).asString().trimmed()};
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(m_set.dbName));
    }
    CloseQuery(q, true);
  }
  chkFL_sp->setVisible(chkLstKm_sp->count() > 1);
  chkFL_sr->setVisible(chkLstKm_sr->count() > 1);
}

bool TfrmScJxc::CheckInputs() {
  // Texts that are no numbers were refused when their fields were left.
  if (!ParseYear(edtY1->text(), &m_year) || !ParseMonth(edtM1->text(), &m_month)) return false;
  if (RefusedBeforeStart(m_year, m_month)) return false;
  const int stock = tickedCount(chkLstKm_sp), income = tickedCount(chkLstKm_sr);
  if (stock == 0) {
    ShowMessage(QStringLiteral("记录商品库存的科目 必须勾选！"));
    return false;
  }
  if (stock == 1 && chkFL_sp->isChecked()) {
    chkFL_sp->setChecked(false);
    ShowMessage(
        QStringLiteral("库存科目只勾选一个时，其对应的分类选项不能勾选！\r（只有一个当然就不必分类了！）"));
  }
  if (income <= 1 && chkFL_sr->isChecked()) {
    chkFL_sr->setChecked(false);
    ShowMessage(QStringLiteral(
        "收入科目没有勾选或只勾选一个时，\r其对应的分类选项不能勾选！\r（只有一个当然就不必分类了！）"));
  }
  if (chkFL_sp->isChecked() && chkFL_sr->isChecked()) {
    ShowMessage(
        QStringLiteral("分类，只能选一种：\r\r　　　要么以记录库存的科目明细分类，\r　　　要么以记录收入"
                       "的科目明细分类。"));
    return false;
  }
  return true;
}

void TfrmScJxc::BuildStockHeader() {
  const QList<QStringList> h = StockHeader(rdoGrpY_M->itemIndex() == 1);
  StringGrid* g = StringGrid1;
  g->setRowCount(StockHeadingRows + 1);
  g->clearContents();
  for (int r = 0; r < StockHeadingRows; ++r) g->setRowTexts(r, h[r]);
  // Each block title drawn across its three columns.
  g->clearSpans();
  for (int first = StockOpenCol; first <= StockCloseCol; first += 3) {
    g->setCell(first, 1, h[1][first + 1]);
    g->setSpan(1, first, 1, 3);
  }
  g->setColWidth(0, 35);
  g->setColWidth(1, 200);
  FitUnitColumn();
  for (int c = StockOpenCol; c <= StockCloseCol + 2; ++c) g->setColWidth(c, valueWidth());
  g->setColWidth(StockMarkCol, 80);
  for (int c : {StockItemIdCol, StockCodeCol, StockKindCol}) g->setColWidth(c, -1);
}

void TfrmScJxc::ShowSalesColumns() {
  for (int c = StockSaleCol; c <= StockMarginCol + 2; ++c)
    StringGrid1->setColWidth(c, chkSale->isChecked() ? valueWidth() : -1);
}

void TfrmScJxc::ApplyDecimals() {
  const int places = std::max(0, rdoGrpDot->itemIndex());
  LedgerGridDelegate* d = gridDelegate();
  d->clearFigureColumns();
  for (int c = StockOpenCol; c <= StockCloseCol + 2; ++c)
    d->setFigureColumns(c, c, c % 3 == 2 ? 2 : places, 12);
  StringGrid1->viewport()->update();
}

void TfrmScJxc::btnYesClick() {
  if (m_set.dbName.isEmpty() || cmbZT->currentIndex() < 0) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  prgBar1->setRange(0, 10);
  prgBar1->setValue(0);
  if (!CheckInputs()) return;
  m_monthly = rdoGrpY_M->itemIndex() == 1;
  m_built = false;
  BuildStockHeader();
  chkDspYeOnly->setChecked(false);
  ShowSalesColumns();
  chkDspSumOnly->setChecked(false);
  m_in = StockInput();
  m_in.monthly = m_monthly;
  m_in.atSetStart = m_year == m_set.beginYear.toInt() && m_month == m_set.beginMonth.toInt();
  m_in.stock = tickedAccounts(chkLstKm_sp);
  m_in.income = tickedAccounts(chkLstKm_sr);
  m_in.grouping = chkFL_sp->isChecked()   ? StockGrouping::ByStock
                  : chkFL_sr->isChecked() ? StockGrouping::ByIncome
                                          : StockGrouping::None;
  m_in.goods = m_goods;
  LoadStockData();
  FillStockTable();
  m_built = true;
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmScJxc::LoadStockData() {
  if (ChosenSetIndex() < 0 || m_set.dbName.isEmpty()) return;
  // Only the ticked accounts' rows are used: one statement reads them all.
  QStringList codes;
  for (const auto* side : {&m_in.stock, &m_in.income})
    for (const StockAccount& a : *side) codes << a.code;
  const QString file = DbFilePath(m_set.dbName, 0);
  SelectDbPassword(file);
  jetdb::Dataset lines;
  lines.setConnectionString(DbConnectionString(file, DbPassword));
  auto read = [&](int year, int month, QList<BalanceRow>* rows) {
    try {
      ReadStockAccounts(lines, codes, year, month, rows, &m_in.units);
      return true;
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), file);
      return false;
    }
  };
  ShowLoadingNote();
  const bool read1 = read(m_year, m_month, &m_in.current);
  prgBar1->setValue(prgBar1->value() + 1);
  // Only the monthly table's openings come from the month before; within the
  // year the month's own rows give them.
  if (!read1 || !m_monthly) {
    HideLoadingNote();
    return;
  }
  if (m_month > 1 && !m_in.atSetStart) {
    m_in.openingFromMonth = true;
    prgBar1->setValue(prgBar1->value() + 1);
    HideLoadingNote();
    return;
  }
  const int py = m_month == 1 ? m_year - 1 : m_year, pm = m_month == 1 ? 12 : m_month - 1;
  // Before the set's start there is no month before to read.
  const bool beforeStart =
      ComparePeriods(m_set.beginYear.toInt(), m_set.beginMonth.toInt(), py, pm, false) == -1;
  if (!beforeStart) read(py, pm, &m_in.previous);
  prgBar1->setValue(prgBar1->value() + 1);
  HideLoadingNote();
}

void TfrmScJxc::FillStockTable() {
  m_full = StockRows(m_in);
  prgBar1->setRange(0, int(m_full.size()) + 3);
  prgBar1->setValue(prgBar1->maximum());
  ShowRows(m_full);
}

void TfrmScJxc::ShowRows(const QList<QStringList>& rows) {
  StringGrid* g = StringGrid1;
  g->setUpdatesEnabled(false);
  g->setRowCount(StockHeadingRows + std::max<int>(1, int(rows.size())));
  for (int r = StockHeadingRows; r < g->rowCount(); ++r) g->setRowTexts(r, QStringList());
  g->setRowsTexts(StockHeadingRows, rows);
  // A last row reading 合计 carries no row number.
  const int last = g->rowCount() - 1;
  if (g->cell(1, last) == QStringLiteral("合计")) g->setCell(0, last, QString());
  g->verticalHeader()->setDefaultSectionSize(kRowHeight);
  FitUnitColumn();
  g->setUpdatesEnabled(true);
}

void TfrmScJxc::FitUnitColumn() {
  // The unit column keeps its narrow design width unless a larger font or a
  // longer unit needs more.
  StringGrid* g = StringGrid1;
  const QFontMetrics fm(g->font());
  int need = 0;
  for (int r = 1; r < g->rowCount(); ++r) need = std::max(need, fm.horizontalAdvance(g->cell(2, r)));
  g->setColWidth(2, std::max(35, need + 12));
}

QList<QStringList> TfrmScJxc::GridRows() const {
  QList<QStringList> out;
  for (int r = 0; r < StringGrid1->rowCount(); ++r) out << StringGrid1->rowTexts(r);
  return out;
}

void TfrmScJxc::chkDspSumOnlyClick() {
  if (StringGrid1->rowCount() <= 5) return;
  if (chkDspSumOnly->isChecked() && m_in.grouping == StockGrouping::None) {
    chkDspSumOnly->setChecked(false);
    ShowMessage(
        QStringLiteral("在上一个界面的右侧的两个勾选项，必须要勾选一个，\r再点击 [确定]，\r这里才能勾选 "
                       "[只显示小计、合计行]"));
    return;
  }
  if (chkDspSumOnly->isChecked()) {
    QList<QStringList> shown;
    for (int r = StockHeadingRows; r < StringGrid1->rowCount(); ++r) shown << StringGrid1->rowTexts(r);
    ShowRows(StockSumRowsOnly(shown));
  } else {
    ShowRows(m_full);
  }
}

void TfrmScJxc::chkDspYeOnlyClick() {
  if (StringGrid1->rowCount() <= 5) return;
  if (!chkDspYeOnly->isChecked()) {
    ShowRows(m_full);
    return;
  }
  // Unticking the other filter brings the whole table back first.
  if (chkDspSumOnly->isChecked()) {
    chkDspSumOnly->setChecked(false);
    ShowRows(m_full);
  }
  QList<QStringList> shown;
  for (int r = StockHeadingRows; r < StringGrid1->rowCount(); ++r) shown << StringGrid1->rowTexts(r);
  ShowRows(StockBalanceRowsOnly(shown));
}

void TfrmScJxc::StringGrid1DblClick() {
  if (m_set.dbName.isEmpty() || !m_built || m_in.stock.isEmpty()) return;
  StringGrid* g = StringGrid1;
  if (g->cell(1, StockHeadingRows).trimmed().isEmpty()) return;
  const int row = g->currentRow(), col = g->currentColumn();
  if (row < StockHeadingRows) return;
  int group = 0;
  for (int r = StockHeadingRows; r < row; ++r)
    if (g->cell(StockKindCol, r) == QLatin1String("1")) ++group;
  const QString itemId = g->cell(StockItemIdCol, row).trimmed();
  if (itemId.isEmpty() || itemId == QLatin1String("0")) {
    ShowMessage(QStringLiteral("小计行无法显示明细账！"));
    return;
  }
  const bool sales = col >= StockSaleCol && col <= StockMarginCol + 2;
  const QList<StockAccount>& accounts = sales ? m_in.income : m_in.stock;
  // The group number names an account of the grouped side only; on the
  // other side the account is known when one is ticked.
  const bool otherSide = (m_in.grouping == StockGrouping::ByStock && sales) ||
                         (m_in.grouping == StockGrouping::ByIncome && !sales);
  if (otherSide) group = accounts.size() == 1 ? 0 : int(accounts.size());
  if (group == accounts.size()) {
    ShowMessage(QStringLiteral("无法显示！因为无法判断辅助科目需要配对哪个会计科目！"));
    return;
  }
  const StockAccount& a = accounts[group < accounts.size() ? group : 0];
  ShowLedger(2, a.code, a.name, itemId, g->cell(1, row), 4, true);
}

void TfrmScJxc::ExportOrPreviewStock(int mode) {
  if (ChosenSetIndex() < 0 || !m_built || StringGrid1->rowCount() <= StockHeadingRows) {
    ShowMessage(QStringLiteral("没有内容！"));
    return;
  }
  const QList<QStringList> grid = GridRows();
  const int places = std::max(0, rdoGrpDot->itemIndex());
  const QString unit = m_set.unitName, year = edtY1->text(), month = edtM1->text();
  ExportOrPreview(
      mode, mode == 1 ? StockExportName(ChosenSetName().trimmed(), year, month) : QString(),
      [&](sheets::Worksheet* ws) { return WriteStockSheet(ws, grid, places, unit, year, month); },
      QStringLiteral("导出失败！"), QStringLiteral("打印预览失败！"));
}

void TfrmScJxc::btnToXLSClick() { ExportOrPreviewStock(1); }

void TfrmScJxc::btnPrintClick() { ExportOrPreviewStock(0); }
