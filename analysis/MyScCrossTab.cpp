#include "analysis/MyScCrossTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"
#include "shell/MyHelp.h"

TfrmScCrossTab* frmScCrossTab = nullptr;

namespace {
constexpr int kDataWidth = 120;
}

TfrmScCrossTab::TfrmScCrossTab(QWidget* parent)
    : AnalysisWindow(parent, "frmScCrossTab", QStringLiteral("科目借贷余交叉表")) {
  frmScCrossTab = this;
  Panel1 = named(new QWidget(this), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, QStringLiteral("会计科目与辅助科目交叉查询表"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makeSetList();
  makePeriod(false);
  makeMonth();
  for (QLineEdit* e : {edtY1, edtM1}) e->setAttribute(Qt::WA_InputMethodEnabled, false);
  // Leaving a field or stepping it empties the table until a set is clicked.
  connect(UpDownY1, &UpDown::changing, this, [this] { ClearCross(); });
  connect(UpDownM1, &UpDown::changing, this, [this] { ClearCross(); });

  rdoGrpJE_SL = new RadioGroup(Panel1, "rdoGrpJE_SL", QString(),
                               {QStringLiteral("金额式"), QStringLiteral("数量金额式")}, 2);
  rdoGrpJE_SL->setItemIndex(1);
  rdoGrpSX = new RadioGroup(Panel1, "rdoGrpSX", QString(), CrossClassCaptions(), 6);
  rdoGrpSX->setItemIndex(1);
  rdoGrpKJ_FZ = new RadioGroup(Panel1, "rdoGrpKJ_FZ", QString(),
                               {QStringLiteral("辅助科目作为列名"), QStringLiteral("会计科目作为列名")}, 2);
  rdoGrpKJ_FZ->setItemIndex(0);
  QStringList figures;
  for (int f = 0; f < 6; ++f) figures << CrossFigureCaption(f);
  rdoGrpNR = new RadioGroup(Panel1, "rdoGrpNR", QString(), figures, 6);
  rdoGrpNR->setItemIndex(1);
  connect(rdoGrpSX, &RadioGroup::clicked, this, [this] {
    if (m_table.state < 2) return;
    LoadCrossData(1);
    BuildAndFill();
  });
  connect(rdoGrpNR, &RadioGroup::clicked, this, [this] {
    if (m_table.state == 4) BuildAndFill();
  });
  connect(rdoGrpJE_SL, &RadioGroup::clicked, this, [this] { ApplyAmountFormat(); });
  connect(rdoGrpKJ_FZ, &RadioGroup::clicked, this, [this] {
    if (m_table.state == 4) BuildAndFill();
  });

  makeGrid(2, QStringLiteral("正在导出数据，请稍候......"));
  StringGrid1->setToolTip(QStringLiteral("双击可联查：账簿、凭证"));
  StringGrid1->setFixedRows(3);
  StringGrid1->setFixedCols(2);
  setGridLook(2, 100000, -1);
  connect(StringGrid1, &StringGrid::cellClicked, this, [this] { StringGrid1Click(); });
  Panel3->setText(QStringLiteral("当前帐套"));
  chkLock2Cols = named(new QCheckBox(QStringLiteral("锁定第1列"), this), "chkLock2Cols");
  chkLock2Cols->setChecked(true);
  connect(chkLock2Cols, &QCheckBox::clicked, this,
          [this] { StringGrid1->setFixedCols(chkLock2Cols->isChecked() ? 2 : 1); });
  Panel4 = namedLabel(this, "Panel4");
  lblMemo = namedLabel(this, "lblMemo", QStringLiteral("如果未显示数据，请见本界面的【操作说明】"));
  lblMemo->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到Excel"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  btnHelp->setAutoDefault(false);
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(47); });
  Panel5 = namedLabel(this, "Panel5", QStringLiteral("  注：更改年月后，须点击账套才生效"));

  popHeader = new QMenu(this);
  popHeader->setObjectName(QStringLiteral("popHeader"));
  for (int f = 0; f < 6; ++f)
    popHeader->addAction(CrossFigureMenuText(f), this, [this, f] { SwitchColumnGroup(m_pressedColumn, f); });

  auto* top = new QVBoxLayout(Panel1);
  top->setContentsMargins(8, 4, 8, 4);
  top->addWidget(lblTitle);
  auto* period = new QHBoxLayout;
  period->setSpacing(2);
  period->addWidget(new QLabel(QStringLiteral("年份："), Panel1));
  period->addWidget(edtY1);
  period->addWidget(UpDownY1);
  period->addWidget(new QLabel(QStringLiteral("年"), Panel1));
  period->addSpacing(12);
  period->addWidget(new QLabel(QStringLiteral("月份："), Panel1));
  period->addWidget(edtM1);
  period->addWidget(UpDownM1);
  period->addWidget(new QLabel(QStringLiteral("月"), Panel1));
  period->addSpacing(16);
  period->addWidget(rdoGrpJE_SL);
  period->addWidget(rdoGrpKJ_FZ);
  period->addStretch(1);
  top->addLayout(period);
  auto* choices = new QHBoxLayout;
  choices->addWidget(rdoGrpSX);
  choices->addWidget(rdoGrpNR);
  top->addLayout(choices);

  QVBoxLayout* left = setListColumn();
  auto* right = new QVBoxLayout;
  auto* caption = new QHBoxLayout;
  caption->addWidget(Panel3, 1);
  caption->addWidget(chkLock2Cols);
  right->addLayout(caption);
  right->addWidget(StringGrid1, 1);
  auto* status = new QHBoxLayout;
  status->addWidget(Panel4, 1);
  status->addWidget(lblMemo);
  status->addWidget(lblLoading);
  right->addLayout(status);
  lblYeFx->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Panel5, 1);
  for (QPushButton* b : {btnPrint, btnToXLS, btnHelp, btnClose}) buttons->addWidget(b);
  layOutWindow(left, right, buttons);
  resize(1000, 700);

  ClearCross();
  RememberPeriod();
  FillSets();
  FitFormToScreen(this);
}

TfrmScCrossTab::~TfrmScCrossTab() {
  if (frmScCrossTab == this) frmScCrossTab = nullptr;
}

void TfrmScCrossTab::FormClose() {
  m_all.clear();
  m_table = CrossTable();
  AnalysisWindow::FormClose();
}

bool TfrmScCrossTab::ItemsAsColumns() const { return rdoGrpKJ_FZ->itemIndex() != 1; }

void TfrmScCrossTab::cmbZTSelect() {
  if (!ReadChosenSet()) return;
  Panel3->setText(CrossSetText(m_set));
  LoadCrossData(0);
  BuildAndFill();
  lblMemo->setVisible(m_table.state != 4);
}

void TfrmScCrossTab::LoadCrossData(int mode) {
  m_table = CrossTable();
  if (ChosenSetIndex() < 0 || m_set.dbName.isEmpty()) return;
  Panel4->clear();
  lblMemo->hide();
  ShowLoadingNote();
  if (mode == 0) {
    m_all.clear();
    // Texts that are no numbers were refused when their fields were left.
    int year = 0, month = 0;
    const bool period = ParseYear(edtY1->text(), &year) && ParseMonth(edtM1->text(), &month);
    if (period && RefusedBeforeStart(year, month)) {
      HideLoadingNote();
      return;
    }
    // The month's balance rows (JDY_YM_Kmfz6's), from one pass over the year.
    try {
      if (!period || !ReadMonthBalanceRows(m_set.dbName, year, month, &m_all)) m_all.clear();
    } catch (const jetdb::Error& e) {
      m_all.clear();
      ShowDbError(e.message(), DbFilePath(m_set.dbName));
    }
  }
  m_table = BuildCrossTable(m_all, std::max(0, rdoGrpSX->itemIndex()));
  HideLoadingNote();
}

void TfrmScCrossTab::ClearCross() {
  m_grid = CrossGridTexts(CrossTable(), 1, true, false);
  m_table.state = 0;
  ShowGrid();
}

void TfrmScCrossTab::BuildAndFill() {
  if (m_table.state != 4) {
    // An empty table; the state says why.
    m_grid = CrossGridTexts(CrossTable(), 1, true, false);
    ShowGrid();
    return;
  }
  m_grid = CrossGridTexts(m_table, std::max(0, rdoGrpNR->itemIndex()), ItemsAsColumns(),
                          rdoGrpJE_SL->itemIndex() == 0);
  ShowGrid();
}

void TfrmScCrossTab::ShowGrid() {
  StringGrid* g = StringGrid1;
  g->setUpdatesEnabled(false);
  const int cols = std::max(3, int(m_grid.value(0).size()));
  g->setColumnCount(cols);
  g->setRowCount(std::max(4, int(m_grid.size())));
  // One change for the whole table (a row shorter than the columns leaves
  // the rest empty); a row past the table's is emptied.
  g->setRowsTexts(0, m_grid);
  for (int r = int(m_grid.size()); r < g->rowCount(); ++r) g->setRowTexts(r, {});
  g->setRowHeight(0, 30);
  g->verticalHeader()->setDefaultSectionSize(30);
  g->setColWidth(0, 35);
  g->setColWidth(1, 180);
  for (int c = 2; c < cols; ++c) g->setColWidth(c, kDataWidth);
  g->setFixedCols(chkLock2Cols && !chkLock2Cols->isChecked() ? 1 : 2);
  ApplyAmountFormat();
  g->setUpdatesEnabled(true);
}

void TfrmScCrossTab::ApplyAmountFormat() {
  const bool amountOnly = rdoGrpJE_SL->itemIndex() == 0;
  StringGrid* g = StringGrid1;
  for (int price = 3; price + 1 < g->columnCount(); price += 3) {
    g->setColWidth(price - 1, amountOnly ? -1 : kDataWidth);
    g->setColWidth(price, amountOnly ? -1 : kDataWidth);
    g->setColWidth(price + 1, kDataWidth);
    g->setCell(price + 1, 1, amountOnly ? g->cell(price, 1) : QString());
    if (price + 1 < m_grid.value(1).size()) m_grid[1][price + 1] = g->cell(price + 1, 1);
  }
}

void TfrmScCrossTab::edtY1Exit() {
  LedgerWindow::edtY1Exit();
  ClearCross();
}

void TfrmScCrossTab::edtM1Exit() {
  AnalysisWindow::edtM1Exit();
  ClearCross();
}

void TfrmScCrossTab::StringGrid1Click() {
  m_account.clear();
  m_item.clear();
  Panel4->clear();
  if (m_table.state != 4 || m_set.dbName.isEmpty()) return;
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (row < 3 || col < 2) return;
  const QString group = CrossGroupName(m_grid, col);
  const QString rowName = StringGrid1->cell(1, row);
  if (ItemsAsColumns()) {
    m_account = rowName;
    m_item = group;
  } else {
    m_account = group;
    m_item = rowName;
  }
  lblMemo->hide();
  const QString cell = StringGrid1->cell(col, row).trimmed();
  Panel4->setText(m_account + QStringLiteral("－－") + m_item + QStringLiteral("－－") +
                  StringGrid1->cell(col, 2) + QStringLiteral("－－") +
                  (cell.isEmpty() ? QStringLiteral("0.00") : cell));
}

void TfrmScCrossTab::SwitchColumnGroup(int col, int figure) {
  if (m_table.state != 4 || col < 2) return;
  SwitchCrossGroup(m_table, &m_grid, col, figure, ItemsAsColumns());
  ShowGrid();
}

bool TfrmScCrossTab::eventFilter(QObject* watched, QEvent* event) {
  if (StringGrid1 && watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress &&
      m_table.state == 4) {
    StringGrid1->setToolTip(QString());
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex at = StringGrid1->indexAt(pos);
    if (at.isValid() && at.row() <= 2 && at.column() >= 2) {
      m_pressedColumn = at.column();
      popHeader->popup(StringGrid1->viewport()->mapToGlobal(pos) + QPoint(0, 2 * StringGrid1->rowHeight(0)));
      return true;
    }
  }
  return AnalysisWindow::eventFilter(watched, event);
}

void TfrmScCrossTab::StringGrid1DblClick() {
  if (m_set.dbName.isEmpty() || m_table.state != 4 || m_account.isEmpty() || m_item.isEmpty()) return;
  const BalanceRow* r = FindCrossPair(m_table, m_account, m_item);
  if (!r) {
    ShowMessage(m_account + QStringLiteral("－－") + m_item + QStringLiteral("\r\r") +
                QStringLiteral("没有发生账簿数据！"));
    return;
  }
  if (r->fzdm1.isEmpty() || r->fzdm1 == QLatin1String("0")) return;
  ShowLedger(2, r->kjdm, m_account, r->fzdm1, m_item, r->kjsx, r->kjsx == 14);
}

void TfrmScCrossTab::btnToXLSClick() {
  if (StringGrid1->columnCount() > CrossExportMaxColumns) {
    ShowMessage(QStringLiteral("列数太大，无法导出！\n\n点击“会计科目作为列名”切换，可减少列数。"));
    return;
  }
  if (ChosenSetIndex() < 0 || m_table.state != 4 || StringGrid1->rowCount() <= 3) {
    ShowMessage(QStringLiteral("没有内容！"));
    return;
  }
  const QList<QStringList> grid = m_grid;
  const bool amountOnly = rdoGrpJE_SL->itemIndex() == 0;
  const QString setName = ChosenSetName().trimmed(), year = edtY1->text(), month = edtM1->text();
  ExportOrPreview(
      1, CrossExportName(setName, year, month),
      [&](sheets::Worksheet* ws) { return WriteCrossSheet(ws, grid, amountOnly, setName, year, month); },
      QStringLiteral("导出失败！"), QStringLiteral("打印预览失败！"));
}

void TfrmScCrossTab::btnPrintClick() {
  if (ChosenSetIndex() < 0 || m_table.state != 4 || StringGrid1->rowCount() <= 3) {
    ShowMessage(QStringLiteral("没有内容！"));
    return;
  }
  const QList<QStringList> grid = m_grid;
  const bool amountOnly = rdoGrpJE_SL->itemIndex() == 0;
  const QString setName = ChosenSetName().trimmed(), year = edtY1->text(), month = edtM1->text();
  ExportOrPreview(
      0, {},
      [&](sheets::Worksheet* ws) { return WriteCrossSheet(ws, grid, amountOnly, setName, year, month); },
      QStringLiteral("导出失败！"), QStringLiteral("打印预览失败！"));
}
