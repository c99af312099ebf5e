/*
 * Builds the voucher statistics window: a list of account sets, a period row, seven radio buttons
 * that choose a statistic, and a grid. The first three grid columns (row number, year, month) are
 * fixed; the remaining columns are retitled and resized for the chosen statistic. Choosing a set
 * (lstZTClick) or clicking a radio button calls Refresh, which rebuilds the grid, reads the year
 * and month range, runs the statistic's bound query on the set's database and fills the rows. A
 * double click passes on to the ledger window's voucher opening only for statistics that list
 * vouchers.
 */
#include "books/widgets/MyScPz4.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/ScPz2Rows.h"
#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"

TfrmScPz4* frmScPz4 = nullptr;

namespace {

// The captions follow the order of the VoucherStat values 1 to 7, because button i is read back as
// VoucherStat(i + 1), so reordering them changes which statistic each button runs.
const char* const kCaptions[7] = {"各月凭证总张数",
                                  "各月凭证号序列",
                                  "各月非法凭证号",
                                  "各月借贷方总计",
                                  "各月借贷方总计(只显示借贷不平衡者)",
                                  "各月每张凭证借贷方总计",
                                  "各月每张凭证借贷方总计(只显示借贷不平衡者)"};

}  // namespace

TfrmScPz4::TfrmScPz4(QWidget* parent) : SetListWindow(parent, "frmScPz4", QStringLiteral("凭证相关信息")) {
  frmScPz4 = this;
  makeTitledPeriod(QStringLiteral("凭证相关信息"));
  makeSetList();
  FillSets();
  makeGrid(kVoucherStatColumns, QString());
  StringGrid1->setToolTip(QStringLiteral("双击显示凭证"));
  StringGrid1->verticalHeader()->setDefaultSectionSize(30);
  // Removes every earlier connection from the grid's double-click signal to this window, so only
  // the lambda below runs and it checks the statistic before the base drill-down.
  disconnect(StringGrid1, &StringGrid::cellDoubleClicked, this, nullptr);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  m_voucherCol = 3;
  m_quietDrillDown = true;
  Panel3->setText(QStringLiteral("当前帐套"));
  GroupBox1 = named(new QGroupBox(this), "GroupBox1");
  auto* radios = new QGridLayout(GroupBox1);
  for (int i = 0; i < 7; ++i) {
    rdoXM[i] = new QRadioButton(QString::fromUtf8(kCaptions[i]), GroupBox1);
    rdoXM[i]->setObjectName(QStringLiteral("rdoXM%1").arg(i + 1));
    // The first four buttons fill row 0, columns 0 to 3, and the last three fill row 1, columns 0
    // to 2; for example, i = 5 lands at row 1, column 1.
    radios->addWidget(rdoXM[i], i < 4 ? 0 : 1, i < 4 ? i : i - 4);
    connect(rdoXM[i], &QRadioButton::clicked, this, [this] { Refresh(); });
  }
  // With the first button checked, Stat() yields VoucherStat(1) before the user clicks anything.
  rdoXM[0]->setChecked(true);
  Panel4 = namedLabel(this, "Panel4");
  paintGrey(Panel4);
  btnToXLS = namedButton(this, "btnToXLS", QStringLiteral("导出到Excel"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退　出&Z"));
  for (QPushButton* b : {btnToXLS, btnClose}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  auto* top = new QVBoxLayout(Panel1);
  top->setContentsMargins(8, 4, 8, 4);
  top->addWidget(lblTitle);
  QHBoxLayout* period = periodRow();
  period->addStretch(1);
  top->addLayout(period);
  auto* right = new QVBoxLayout;
  right->addWidget(Panel3);
  right->addWidget(GroupBox1);
  right->addWidget(StringGrid1, 1);
  right->addWidget(Panel4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnToXLS);
  buttons->addWidget(btnClose);
  layOutWindow(setListColumn(), right, buttons);
  lblLoading->setParent(this);
  lblLoading->hide();
  lblNOData->setParent(this);
  lblNOData->hide();
  lblYeFx->hide();
  resize(980, 640);

  SetupGrid();
  ClearGrid();
  RememberPeriod();
  setTabOrder(StringGrid1, edtY1);
  FitFormToScreen(this);
}

TfrmScPz4::~TfrmScPz4() {
  if (frmScPz4 == this) frmScPz4 = nullptr;
}

VoucherStat TfrmScPz4::Stat() const {
  // Returns the position of the first checked button plus one, and falls back to Counts when none
  // is checked.
  for (int i = 0; i < 7; ++i)
    if (rdoXM[i]->isChecked()) return VoucherStat(i + 1);
  return VoucherStat::Counts;
}

void TfrmScPz4::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kVoucherStatColumns);
  const QStringList fixed{QStringLiteral("行号"), QStringLiteral("年"), QStringLiteral("月")};
  const int fixedWidths[3] = {28, 60, 40};
  for (int c = 0; c < 3; ++c) {
    g->setCell(c, 0, fixed[c]);
    g->setColWidth(c, fixedWidths[c]);
  }
  const QList<VoucherStatColumn> cols = VoucherStatColumns(Stat());
  for (int c = 3; c < kVoucherStatColumns; ++c) {
    const int i = c - 3;
    // A statistic column is visible only when the statistic defines it and, if it is marked
    // budget, when the set's zdLX is 1. For a statistic with two columns, grid columns 3 and 4 are
    // titled and every later column gets an empty title and width 0.
    const bool shown = i < cols.size() && (!cols[i].budget || m_set.zdLX == 1);
    g->setCell(c, 0, i < cols.size() ? cols[i].title : QString());
    g->setColWidth(c, shown ? cols[i].width : 0);
  }
  const int first = VoucherStatFirstFigureColumn(Stat());
  gridDelegate()->clearFigureColumns();
  // Amount formatting runs from the statistic's first figure column to the last grid column; a
  // first value of 0 or below leaves no figure columns.
  if (first > 0) gridDelegate()->setFigureColumns(first, kVoucherStatColumns - 1, 2, 12);
  gridDelegate()->setEntryTextColumn(-1);
  FitGrid();
}

void TfrmScPz4::lstZTClick() {
  if (!ReadChosenSet()) return;
  Panel3->setText(lstZT->currentItem()->text() + QStringLiteral("(启用年月：") + m_set.beginYear +
                  QStringLiteral(".") + m_set.beginMonth + QStringLiteral("；") +
                  QStringLiteral("记账年月：") + m_set.jzYear + QStringLiteral(".") + m_set.jzMonth +
                  QStringLiteral(")"));
  Refresh();
}

void TfrmScPz4::Refresh() {
  Panel4->clear();
  ClearGrid();
  SetupGrid();
  // Without a chosen set name and database the grid keeps only its new headings.
  if (ChosenSetName().isEmpty() || m_set.dbName.isEmpty()) return;
  int year = 0, first = 0, last = 0;
  // Fields that do not read as a year and months have shown their message on leaving.
  if (!Period(&year, &first, &last)) return;
  const VoucherStat stat = Stat();
  const VoucherStatStatement st = VoucherStatQuery(stat, year, first, last);
  std::unique_ptr<jetdb::Dataset> q;
  QList<QStringList> rows;
  // When the query fails to open, or reading throws below, the grid stays empty under its
  // headings.
  if (!OpenBoundQuery(q, m_set.dbName, st.sql, st.values)) return;
  try {
    rows = VoucherStatRows(*q, stat);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), m_set.dbName);
    return;
  }
  // FillGrid is still called with an empty list, so the message line is the only sign of no data.
  if (rows.isEmpty()) Panel4->setText(QStringLiteral("没有满足条件的记录！"));
  FillGrid(rows);
}

void TfrmScPz4::StringGrid1DblClick() {
  if (ChosenSetName().isEmpty() || !VoucherStatOpensVoucher(Stat())) return;
  LedgerWindow::StringGrid1DblClick();
}

void TfrmScPz4::btnToXLSClick() {
  if (StringGrid1->rowCount() <= 2) return;
  const QString name = VoucherStatExportName(ChosenSetName(), edtY1->text(), edtM1->text(), edtM2->text());
  ExportGridToExcel(StringGrid1, name, name, 0, {}, {}, {});
}

void TfrmScPz4::edtY1Exit() {
  LedgerWindow::edtY1Exit();
  // Runs the base year check first, then hides the no-data label left from an earlier query.
  lblNOData->hide();
}
