/*
 * Shows one account set's fixed-asset inventory for a single year and month. The radio group
 * chooses one of three views: category, detail, or category plus detail. lstZTClick requires
 * kjkmGL rows of sx 13 and 14, then SetupGrid shapes the grid for the view. Load runs the queries
 * and builds m_table, whose rows fill the grid and whose ids tie each grid row to an item.
 * CellShade and PcbDelegate colour and align cells from the grid text. A double click in a detail
 * view opens the ledger for that row's item. Changing the year or month clears the grid and
 * m_table. Only choosing a set, switching view, or toggling the zero option loads the table again.
 */
#include "books/widgets/MyScGdzc_pcb.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/widgets/GdzcGridPanel.h"
#include "books/widgets/LedgerViewDrill.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"

TfrmScGdzc_pcb* frmScGdzc_pcb = nullptr;

namespace {

// The category view has 7 columns and the detail views have 26. SetupGrid indexes these arrays by
// column, up to the number of titles.
const int kCategoryWidths[kGdzcCategoryColumns] = {35, 100, 120, 110, 110, 110, 135};
const int kDetailWidths[kGdzcDetailColumns] = {35,  80,  100, 170, 60,  55,  90,  110, 110,
                                               110, 110, 100, 110, 135, 85,  120, 120, 100,
                                               100, 100, 100, 100, 100, 100, 100, 100};

// The ledger grid's drawing with this table's alignment: in the detail
// views the data cells from column 6 on left-aligned, the others centred.
class PcbDelegate : public LedgerGridDelegate {
 public:
  // The detail predicate is asked on every paint, so the alignment follows the current view.
  PcbDelegate(StringGrid* grid, std::function<bool()> detail)
      : LedgerGridDelegate(grid), m_g(grid), m_detail(std::move(detail)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    LedgerGridDelegate::initStyleOption(option, index);
    // Title rows keep the base alignment.
    if (index.row() < m_g->fixedRows()) return;
    // The category view left-aligns its data from column 3 on.
    const bool left = m_detail() ? index.column() >= 6 : index.column() >= 3;
    option->displayAlignment = (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
  }

 private:
  StringGrid* m_g;
  std::function<bool()> m_detail;
};

}  // namespace

TfrmScGdzc_pcb::TfrmScGdzc_pcb(QWidget* parent)
    : SetListWindow(parent, "frmScGdzc_pcb", QStringLiteral("固定资产盘存表")) {
  frmScGdzc_pcb = this;
  makeTitledPeriod(QStringLiteral("固定资产盘存表"));
  edtY1->setObjectName(QStringLiteral("edtY"));
  UpDownY1->setObjectName(QStringLiteral("UpDownY"));
  edtM1->setObjectName(QStringLiteral("edtM"));
  UpDownM1->setObjectName(QStringLiteral("UpDownM"));
  edtM1->setText(QString::number(Today().month()));
  UpDownM1->setPosition(Today().month());
  // Only one month is used, so the second month field is hidden.
  edtM2->hide();
  UpDownM2->hide();
  connect(UpDownM1, &UpDown::changing, this, [this] { ClearGrid(); });
  // Clicking the arrows runs the month check as if the field had been left.
  connect(UpDownM1, &UpDown::clicked, this, [this] { edtM1Exit(); });

  makeSetList();
  FillSets();
  pnlZT->setObjectName(QStringLiteral("pnl_zt"));
  makeGrid(kGdzcDetailColumns, QString());
  useGridDelegate(new PcbDelegate(StringGrid1, [this] { return View() != GdzcView::Category; }));
  gridDelegate()->setEntryTextColumn(-1);
  gridDelegate()->setCellShade([this](int col, int row) { return CellShade(col, row); });
  StringGrid1->setToolTip(QStringLiteral(
      "双击可联查：账簿、凭证\r\r在累计折旧列双击，显示累计折旧账\r在其他列双击，显示固定资产账"));
  // This drops every existing connection from the grid's double-click to this window, so only
  // StringGrid1DblClick handles it.
  disconnect(StringGrid1, &StringGrid::cellDoubleClicked, this, nullptr);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  connect(StringGrid1, &StringGrid::cellClicked, this, [this] { StringGrid1Click(); });

  rdoGrpLX =
      new RadioGroup(Panel1, "rdoGrpLX", QString(),
                     {QStringLiteral("类别"), QStringLiteral("明细"), QStringLiteral("类别＋明细")}, 3);
  // Starts in the detail view. View casts the item index to GdzcView, so the item order and the
  // enum values must agree.
  rdoGrpLX->setItemIndex(1);
  connect(rdoGrpLX, &RadioGroup::clicked, this, [this] { rdoGrpLXClick(); });
  chkDspZero = named(new QCheckBox(QStringLiteral("净值为 0 仍显示"), Panel1), "chkDspZero");
  // When checked, the detail views also list assets whose net value is 0. The category view always
  // includes them.
  chkDspZero->setChecked(true);
  connect(chkDspZero, &QCheckBox::clicked, this, [this] { chkDspZeroClick(); });

  pnl_ztInfo = named(new QWidget(this), "pnl_ztInfo");
  paintGrey(pnl_ztInfo);
  lblZtInfo = namedLabel(pnl_ztInfo, "lblZtInfo");
  makeSearch();
  lblSearch->setParent(pnl_ztInfo);
  edtSearch->setParent(pnl_ztInfo);
  chkLockToMc = named(new QCheckBox(QStringLiteral("锁定名称列"), pnl_ztInfo), "chkLockToMc");
  connect(chkLockToMc, &QCheckBox::clicked, this, [this] { chkLockToMcClick(); });
  auto* info = new QHBoxLayout(pnl_ztInfo);
  info->setContentsMargins(8, 2, 4, 2);
  info->addWidget(lblZtInfo, 1);
  info->addWidget(lblSearch);
  info->addWidget(edtSearch);
  info->addWidget(chkLockToMc);
  edtSearch->setFixedWidth(140);

  pnl_grid = MakeGdzcGridPanel(this, StringGrid1, mem_no_gdzc);

  lblMemo = namedLabel(this, "lblMemo",
                       QStringLiteral("[净值-残值]列小于等于0的资产将自动停止折旧；净值、残值均已按 [数量] "
                                      "列的数量计算"));
  lblMemo->setWordWrap(true);
  btnToXLS = namedButton(this, "btnToXls", QStringLiteral("导出到 Excel"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退　出&Z"));
  for (QPushButton* b : {btnToXLS, btnClose}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  auto* pnl_btn = named(new QWidget(this), "pnl_btn");
  auto* buttons = new QHBoxLayout(pnl_btn);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(lblMemo, 1);
  buttons->addWidget(btnToXLS);
  buttons->addWidget(btnClose);

  auto* top = new QVBoxLayout(Panel1);
  top->setContentsMargins(8, 4, 8, 4);
  top->addWidget(lblTitle);
  QHBoxLayout* period = new QHBoxLayout;
  period->setSpacing(2);
  period->addWidget(new QLabel(QStringLiteral("年份："), Panel1));
  period->addWidget(edtY1);
  period->addWidget(UpDownY1);
  period->addWidget(new QLabel(QStringLiteral("年"), Panel1));
  period->addSpacing(12);
  period->addWidget(edtM1);
  period->addWidget(UpDownM1);
  period->addWidget(new QLabel(QStringLiteral("月"), Panel1));
  period->addSpacing(20);
  period->addWidget(rdoGrpLX);
  period->addSpacing(12);
  period->addWidget(chkDspZero);
  period->addStretch(1);
  top->addLayout(period);
  auto* right = new QVBoxLayout;
  right->addWidget(pnl_ztInfo);
  right->addWidget(pnl_grid, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pnl_btn, 1);
  layOutWindow(setListColumn(), right, bottom);
  for (QWidget* w : {static_cast<QWidget*>(Panel3), static_cast<QWidget*>(lblYeFx),
                     static_cast<QWidget*>(lblLoading), static_cast<QWidget*>(lblNOData)}) {
    if (!w) continue;
    w->setParent(this);
    w->hide();
  }
  resize(980, 640);

  // SetupGrid needs the radio group and delegate created above, and ClearGrid then empties the
  // grid in its new shape.
  SetupGrid();
  ClearGrid();
  RememberPeriod();
  // Tab moves from the grid to the year field.
  setTabOrder(StringGrid1, edtY1);
  FitFormToScreen(this);
}

TfrmScGdzc_pcb::~TfrmScGdzc_pcb() {
  if (frmScGdzc_pcb == this) frmScGdzc_pcb = nullptr;
}

GdzcView TfrmScGdzc_pcb::View() const {
  // Before the radio group exists, the index is taken as 1. With no item chosen, the view is
  // Detail.
  const int i = rdoGrpLX ? rdoGrpLX->itemIndex() : 1;
  return i < 0 ? GdzcView::Detail : GdzcView(i);
}

void TfrmScGdzc_pcb::SetupGrid() {
  StringGrid* g = StringGrid1;
  const bool category = View() == GdzcView::Category;
  const QStringList titles = category ? GdzcCategoryTitles() : GdzcDetailTitles();
  g->setColumnCount(int(titles.size()));
  for (int c = 0; c < titles.size(); ++c) {
    g->setCell(c, 0, titles[c]);
    g->setColWidth(c, category ? kCategoryWidths[c] : kDetailWidths[c]);
  }
  // Figure ranges are cleared first so that ranges from the other view do not linger.
  gridDelegate()->clearFigureColumns();
  if (category) {
    gridDelegate()->setFigureColumns(3, 6, 2, 12);
  } else {
    gridDelegate()->setFigureColumns(6, 10, 2, 12);
    gridDelegate()->setFigureColumns(12, 13, 2, 12);
    gridDelegate()->setFigureColumns(16, 16, 2, 12);
  }
  FitGrid();
  // The detail views then decide whether the account columns show.
  if (!category) DetailColumns();
}

void TfrmScGdzc_pcb::DetailColumns() {
  const bool withAccount = View() == GdzcView::CategoryDetail;
  // Columns 1 and 2 hold the account code and name used by the double click. They are zero width
  // in the plain detail view.
  StringGrid1->setColWidth(1, withAccount ? Fitted(80) : 0);
  StringGrid1->setColWidth(2, withAccount ? Fitted(100) : 0);
}

void TfrmScGdzc_pcb::ClearGrid() {
  LedgerWindow::ClearGrid();
  // Also drops m_table, so CellShade and the double click find no ids until the next Load.
  m_table = GdzcTable();
}

void TfrmScGdzc_pcb::ShowTable(bool shown) {
  StringGrid1->setVisible(shown);
  mem_no_gdzc->setVisible(!shown);
}

void TfrmScGdzc_pcb::lstZTClick() {
  if (!lstZT->currentItem()) return;
  if (!ReadChosenSet()) return;
  lblZtInfo->setText(m_set.name + QStringLiteral("（启用年月：") + m_set.beginYear + QStringLiteral(".") +
                     m_set.beginMonth + QStringLiteral("；记账年月：") + m_set.jzYear + QStringLiteral(".") +
                     m_set.jzMonth + QStringLiteral("）"));
  ClearGrid();
  // Without a database, or without accounts of sx 13 and sx 14, a note replaces the grid.
  if (m_set.dbName.isEmpty() ||
      QueryRecordCount(m_set.dbName, QStringLiteral("select sx from kjkmGL where sx=13")) <= 0 ||
      QueryRecordCount(m_set.dbName, QStringLiteral("select sx from kjkmGL where sx=14")) <= 0) {
    ShowTable(false);
    return;
  }
  ShowTable(true);
  // SetupGrid runs before Load, because Load writes period titles into columns of this layout.
  SetupGrid();
  Load();
  // Reapplies the name-column lock for the current view.
  chkLockToMcClick();
}

void TfrmScGdzc_pcb::Load() {
  int year = 0, month = 0;
  // Fields that do not read as a year and a month have shown their message on leaving.
  if (!ParseYear(edtY1->text(), &year) || !ParseMonth(edtM1->text(), &month)) return;
  const QString y = QString::number(year), m = QString::number(month);
  const GdzcView view = View();
  DbQuery q;
  QList<GdzcAsset> assets;
  QList<GdzcCategory> categories;
  QHash<qint64, qint64> monthCents, yearCents;
  try {
    if (!OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmGL where sx=13 order by dm"), false, {},
                   {}, {}, {}, true))
      return;
    // The depreciation account is the first sx 13 account by dm. It stays empty when there is
    // none, and then a double click on column 8 opens nothing.
    m_depCode.clear();
    m_depName.clear();
    if (!q->isEmpty()) {
      q->first();
      m_depCode = q->fieldByName(QStringLiteral("dm")).asString().trimmed();
      m_depName = q->fieldByName(QStringLiteral("mc")).asString().trimmed();
    }
    // The category view takes each account's year depreciation from its assets.
    if (!OpenQuery(q, m_set.dbName,
                   GdzcAssetSql(GdzcView::Detail, view == GdzcView::Category || chkDspZero->isChecked()),
                   false, QStringLiteral("0"), QStringLiteral("z"), y, m, true))
      return;
    assets = ReadGdzcAssets(*q);
    // The category view reads category rows, while the detail views read each item's depreciation
    // for the month.
    if (view == GdzcView::Category) {
      if (!OpenQuery(q, m_set.dbName, GdzcAssetSql(view, true), false, QStringLiteral("0"),
                     QStringLiteral("z"), y, m, true))
        return;
      categories = ReadGdzcCategories(*q);
    } else {
      if (!OpenQuery(q, m_set.dbName, GdzcMonthDepreciationSql(year, month), false, {}, {}, {}, {}, true))
        return;
      monthCents = ReadDepreciationByItem(*q);
    }
    // Year depreciation per item is needed in every view.
    if (!OpenQuery(q, m_set.dbName, GdzcYearDepreciationSql(year, month), false, {}, {}, {}, {}, true))
      return;
    yearCents = ReadDepreciationByItem(*q);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), m_set.dbName);
    return;
  }
  CloseQuery(q, true);
  // Period titles are written into title-row columns: column 6 in the category view, columns 12
  // and 13 in the detail views.
  if (view == GdzcView::Category) {
    m_table = GdzcCategoryTable(categories, assets, yearCents);
    StringGrid1->setCell(6, 0, GdzcYearTitle(year, month));
  } else {
    m_table = GdzcDetailTable(assets, monthCents, yearCents);
    StringGrid1->setCell(12, 0, GdzcMonthTitle(year, month));
    StringGrid1->setCell(13, 0, GdzcYearTitle(year, month));
  }
  // The grid is hidden during the fill so it is not repainted row by row.
  StringGrid1->hide();
  FillGrid(m_table.rows);
  StringGrid1->show();
}

QBrush TfrmScGdzc_pcb::CellShade(int col, int row) const {
  // Only detail-view data rows with a nonzero id are shaded. Grid row r matches m_table.ids[r -
  // 1], since there is one title row.
  if (View() == GdzcView::Category || row < 1 || row > m_table.ids.size() || m_table.ids[row - 1] == 0)
    return Qt::NoBrush;
  // Columns 5 to 16 are shaded, except column 11.
  if (col < 5 || col == 11 || col > 16) return Qt::NoBrush;
  const QString text = StringGrid1->cell(col, row);
  // Any text with a minus sign, such as "-12.50", is shaded light red. In column 10, text that
  // reads as 0, such as "0.00", is shaded grey.
  if (text.contains(QLatin1Char('-'))) return QColor(240, 128, 128);
  if (col == 10 && !text.isEmpty() && text.toDouble() == 0) return QColor(192, 192, 192);
  return Qt::NoBrush;
}

void TfrmScGdzc_pcb::rdoGrpLXClick() {
  const GdzcView view = View();
  // Moving between the two detail views with data loaded (more than 10 columns and more than 3
  // rows) only changes column widths and the lock. Moving to or from the category view rebuilds
  // the grid.
  if (view != GdzcView::Category && StringGrid1->columnCount() > 10 && StringGrid1->rowCount() > 3) {
    DetailColumns();
    chkLockToMcClick();
    return;
  }
  ClearGrid();
  SetupGrid();
  // A reload happens only with a set chosen and the grid visible.
  if (!ChosenSetName().isEmpty() && !m_set.dbName.isEmpty() && !StringGrid1->isHidden()) {
    Load();
    chkLockToMcClick();
  }
}

void TfrmScGdzc_pcb::chkDspZeroClick() {
  // No reload when no set is chosen or the set lacks the needed accounts.
  if (ChosenSetName().isEmpty() || m_set.dbName.isEmpty() || StringGrid1->isHidden()) return;
  ClearGrid();
  SetupGrid();
  Load();
  chkLockToMcClick();
}

void TfrmScGdzc_pcb::chkLockToMcClick() {
  int fixed = 1;
  if (chkLockToMc->isChecked()) {
    const GdzcView view = View();
    // When locked, the fixed columns are 1 for the category view, 4 for detail, and 3 for category
    // plus detail. Unlocked, the count is 1, and columns are frozen only when more than one is
    // fixed.
    fixed = view == GdzcView::Category ? 1 : view == GdzcView::Detail ? 4 : 3;
  }
  StringGrid1->setFixedCols(fixed);
  StringGrid1->setFixedColsFrozen(fixed > 1);
}

void TfrmScGdzc_pcb::StringGrid1Click() {
  // The hint appears only while the grid looks empty: at most 2 rows and blank cells at columns 3
  // and 1 of row 1.
  if (StringGrid1->rowCount() <= 2 && StringGrid1->cell(3, 1).isEmpty() && StringGrid1->cell(1, 1).isEmpty())
    ShowMessage(QStringLiteral("录入年月、然后点击一个账套名称才能显示数据！"));
}

void TfrmScGdzc_pcb::StringGrid1DblClick() {
  if (View() == GdzcView::Category || m_set.dbName.isEmpty()) return;
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  // Grid row r maps to m_table.ids[r - 1]. Title rows and rows past the table are ignored.
  if (row < 1 || row > m_table.ids.size()) return;
  LedgerViewRequest r;
  r.code = StringGrid1->cell(1, row).trimmed();
  QString name = StringGrid1->cell(2, row).trimmed();
  const QString asset = StringGrid1->cell(3, row).trimmed();
  // The row's own asset, whatever other asset shares its name.
  const qint64 id = m_table.ids[row - 1];
  // Attribute 14 uses the row's own account. Column 8 switches to attribute 13 with the
  // depreciation account found by Load.
  r.attribute = 14;
  if (col == 8) {
    r.attribute = 13;
    r.code = m_depCode;
    name = m_depName;
  }
  // An empty or "0" code, or an id of 0, opens nothing.
  if (r.code.isEmpty() || r.code == QStringLiteral("0") || id == 0) return;
  r.kind = 2;
  r.itemId = QString::number(id);
  r.itemName = asset;
  // Quantities are offered only for the attribute 14 ledger.
  r.quantitiesOffered = r.attribute == 14;
  r.dbName = m_set.dbName;
  r.setName = m_set.name;
  r.year = edtY1->text();
  r.month = edtM1->text();
  r.name = r.code + QStringLiteral(" ") + name;
  OpenLedgerView(this, r);
}

void TfrmScGdzc_pcb::btnToXLSClick() {
  if (ChosenSetName().isEmpty() || !lstZT->currentItem()) return;
  // The file name is built from the set, the view, the year and the month.
  ExportGridToExcel(
      StringGrid1,
      GdzcInventoryExportName(lstZT->currentItem()->text(), View(), edtY1->text(), edtM1->text()), QString(),
      0, {}, {}, {});
}

void TfrmScGdzc_pcb::edtY1Exit() {
  const bool ok =
      CheckTextRange(QStringLiteral("年"), edtY1->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  if (edtY1->text() != m_year) {
    ClearGrid();
    m_year = edtY1->text();
  }
  if (!ok) edtY1->setFocus();
}

void TfrmScGdzc_pcb::edtM1Exit() {
  // The month must lie from 1 to 12, with the same clearing and refocusing as the year.
  const bool ok = CheckFloatRange(QStringLiteral("月"), edtM1->text(), 1, 12);
  if (edtM1->text() != m_firstMonth) {
    ClearGrid();
    m_firstMonth = edtM1->text();
  }
  if (!ok) edtM1->setFocus();
}

// The year leads forward to the month, and the month leads back to the year. A null result means
// there is no neighbour in that direction.
QWidget* TfrmScGdzc_pcb::nextPeriodField(QWidget* field, bool forward) const {
  if (field == edtY1) return forward ? static_cast<QWidget*>(edtM1) : nullptr;
  if (field == edtM1) return forward ? nullptr : static_cast<QWidget*>(edtY1);
  return nullptr;
}
