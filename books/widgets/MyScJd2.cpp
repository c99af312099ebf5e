#include "books/widgets/MyScJd2.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/ScPz2Rows.h"
#include "books/print/MyPrintUtils.h"
#include "books/widgets/LedgerViewDrill.h"
#include "foundation/MessageFacade.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Workbook.h"

TfrmScJd2* frmScJd2 = nullptr;

namespace {

constexpr int kWidths[kSummaryColumns] = {28, 40, 30, 80, 180, 120, 100, 100, 100, 100};

}  // namespace

TfrmScJd2::TfrmScJd2(QWidget* parent) : SetListWindow(parent, "frmScJd2", QStringLiteral("科目汇总表")) {
  frmScJd2 = this;
  makeTitledPeriod(QStringLiteral("科目汇总表"));
  makeSetList();
  FillSets();
  makeGrid(kSummaryColumns, QStringLiteral("正在导入数据，请稍候......"));
  lblNOData->setText(QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击账套！"));
  StringGrid1->setToolTip(
      QStringLiteral("双击会计科目、辅助科目可显示对应的明细账\r\r单击某格子可显示该栏合计数；\r\r右击某格子"
                     "可将该格子内容复制到粘贴板"));
  disconnect(StringGrid1, &StringGrid::cellDoubleClicked, this, nullptr);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  connect(StringGrid1, &StringGrid::cellClicked, this, [this] { StringGrid1Click(); });
  Panel3->setText(QStringLiteral("当前账套"));
  GroupBox1 = named(new QGroupBox(Panel1), "GroupBox1");
  rdoZZ = named(new QRadioButton(QStringLiteral("总帐科目"), GroupBox1), "rdoZZ");
  rdoMX = named(new QRadioButton(QStringLiteral("明细科目"), GroupBox1), "rdoMX");
  rdoFZ = named(new QRadioButton(QStringLiteral("辅助科目"), GroupBox1), "rdoFZ");
  rdoFZ->setChecked(true);
  auto* levels = new QHBoxLayout(GroupBox1);
  levels->setContentsMargins(6, 2, 6, 2);
  for (QRadioButton* r : {rdoZZ, rdoMX, rdoFZ}) {
    levels->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this] { LevelClick(); });
  }
  chkDspALL = named(new QCheckBox(QStringLiteral("显示数量及外币(以☆表示)"), Panel1), "chkDspALL");
  chkDspALL->setChecked(true);
  connect(chkDspALL, &QCheckBox::clicked, this, [this] { chkDspALLClick(); });
  lblSum = namedLabel(this, "lblSum");
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到Excel"));
  auto* note = namedLabel(this, "Panel5", QStringLiteral("  注：更改时间/科目类别后，须点击账套才生效"));

  auto* top = new QVBoxLayout(Panel1);
  top->setContentsMargins(8, 4, 8, 4);
  top->addWidget(lblTitle);
  QHBoxLayout* period = periodRow();
  period->addSpacing(16);
  period->addWidget(new QLabel(QStringLiteral("科目类别："), Panel1));
  period->addWidget(GroupBox1);
  period->addWidget(chkDspALL);
  period->addStretch(1);
  top->addLayout(period);
  auto* right = new QVBoxLayout;
  right->addWidget(Panel3);
  right->addWidget(StringGrid1, 1);
  auto* status = new QHBoxLayout;
  status->addWidget(lblSum);
  status->addWidget(lblLoading);
  status->addWidget(lblNOData);
  status->addStretch(1);
  right->addLayout(status);
  layOutWindow(setListColumn(), right, buttonRow(note));
  lblYeFx->hide();
  resize(1000, 660);

  SetupGrid();
  ClearGrid();
  RememberPeriod();
  setTabOrder(StringGrid1, edtY1);
  FitFormToScreen(this);
}

TfrmScJd2::~TfrmScJd2() {
  QuitSpreadsheetApp(m_app);
  if (frmScJd2 == this) frmScJd2 = nullptr;
}

void TfrmScJd2::FormClose() {
  QuitSpreadsheetApp(m_app);
  LedgerWindow::FormClose();
}

SummaryLevel TfrmScJd2::Level() const {
  if (rdoZZ->isChecked()) return SummaryLevel::LevelOne;
  if (rdoMX->isChecked()) return SummaryLevel::Leaf;
  return SummaryLevel::Item;
}

void TfrmScJd2::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kSummaryColumns);
  const QStringList titles = AccountSummaryTitles();
  const bool item = Level() == SummaryLevel::Item;
  for (int c = 0; c < kSummaryColumns; ++c) {
    g->setCell(c, 0, titles[c]);
    g->setColWidth(c, kWidths[c]);
  }
  if (!item) g->setColWidth(5, 0);
  if (!item || !chkDspALL->isChecked()) {
    g->setColWidth(8, 0);
    g->setColWidth(9, 0);
  }
  gridDelegate()->clearFigureColumns();
  gridDelegate()->setFigureColumns(6, 7, 2, 12);
  gridDelegate()->setFigureColumns(8, 9, 4, 14);
  gridDelegate()->setEntryTextColumn(4);
  FitGrid();
}

void TfrmScJd2::LevelClick() {
  chkDspALL->setVisible(Level() == SummaryLevel::Item);
  m_rows.clear();
  ClearGrid();
  SetupGrid();
}

void TfrmScJd2::chkDspALLClick() {
  const bool shown = chkDspALL->isChecked() && m_level == SummaryLevel::Item && Level() == SummaryLevel::Item;
  StringGrid1->setColWidth(8, shown ? Fitted(100) : 0);
  StringGrid1->setColWidth(9, shown ? Fitted(100) : 0);
}

void TfrmScJd2::lstZTClick() {
  lblNOData->hide();
  if (!ReadChosenSet()) return;
  const QString name = ChosenSetName().trimmed();
  Panel3->setText(name + QStringLiteral("(启用年月：") + m_set.beginYear + QStringLiteral(".") +
                  m_set.beginMonth + QStringLiteral("；") + QStringLiteral("记账年月：") + m_set.jzYear +
                  QStringLiteral(".") + m_set.jzMonth + QStringLiteral(")"));
  Compute();
  if (m_rows.isEmpty()) {
    lblNOData->show();
    lblLoading->hide();
  }
}

void TfrmScJd2::Compute() {
  m_rows.clear();
  m_sums = SummarySums();
  m_count = VoucherCount();
  m_level = Level();
  ClearGrid();
  SetupGrid();
  int year = 0, first = 0, last = 0;
  if (m_set.dbName.isEmpty() || !Period(&year, &first, &last)) return;
  const SummaryStatement st = AccountSummaryQuery(m_level, year, first, last);
  std::unique_ptr<jetdb::Dataset> q;
  if (!OpenBoundQuery(q, m_set.dbName, st.sql, st.values)) return;
  try {
    m_rows = ReadAccountSummary(*q, m_level);
  } catch (const jetdb::Error& e) {
    m_rows.clear();
    ShowDbError(e.message(), m_set.dbName);
    return;
  }
  m_sums = AccountSummarySums(m_rows);
  std::unique_ptr<jetdb::Dataset> count;
  if (OpenBoundQuery(count, m_set.dbName, VoucherCountSql(year, first, last), {})) {
    try {
      if (!count->eof()) {
        m_count.vouchers = count->fieldByName(QStringLiteral("pzhSum")).asString();
        const QString attachments = count->fieldByName(QStringLiteral("fjsSum")).asString();
        m_count.attachments = attachments.isEmpty() ? QStringLiteral("0") : attachments;
      }
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), m_set.dbName);
    }
  }
  Panel3->setText(ChosenSetName().trimmed() + QStringLiteral("(启用年月：") + m_set.beginYear +
                  QStringLiteral(".") + m_set.beginMonth + QStringLiteral("；") +
                  QStringLiteral("记账年月：") + m_set.jzYear + QStringLiteral(".") + m_set.jzMonth +
                  QStringLiteral("；") + QStringLiteral("凭证数：") + m_count.vouchers +
                  QStringLiteral("；") + QStringLiteral("附件数：") + m_count.attachments +
                  QStringLiteral(")"));
  FillGrid(AccountSummaryGrid(m_rows));
}

void TfrmScJd2::StringGrid1Click() {
  if (StringGrid1->rowCount() <= 2) {
    lblSum->setText(QStringLiteral("录入年月、然后点击一个账套名称才能显示数据！"));
    return;
  }
  if (ChosenSetName().isEmpty()) return;
  lblSum->clear();
  const int col = StringGrid1->currentColumn();
  if (col == 6) lblSum->setText(QStringLiteral("本列合计=") + m_sums.debit);
  if (col == 7) lblSum->setText(QStringLiteral("本列合计=") + m_sums.credit);
}

void TfrmScJd2::StringGrid1DblClick() {
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (row < 1 || row > m_rows.size()) return;
  const AccountSummaryRow& r = m_rows[row - 1];
  LedgerViewRequest v;
  v.dbName = m_set.dbName;
  v.setName = ChosenSetName().trimmed();
  v.year = r.year;
  v.month = r.month;
  v.code = r.kjdm;
  v.name = r.mc;
  const bool item = m_level == SummaryLevel::Item;
  v.kind = m_level == SummaryLevel::LevelOne ? 0 : 1;
  if (item && col > 4 && !r.fzkmmc.isEmpty()) {
    v.kind = 2;
    v.itemName = r.fzkmmc;
    v.itemId = r.fzdm1;
  }
  OpenLedgerView(this, v);
}

void TfrmScJd2::edtM1Exit() {
  LedgerWindow::edtM1Exit();
  m_rows.clear();
}

void TfrmScJd2::btnPrintClick() { WorkbookOutput(true); }

void TfrmScJd2::btnToXLSClick() { WorkbookOutput(false); }

void TfrmScJd2::WorkbookOutput(bool preview) {
  if (ChosenSetName().isEmpty()) {
    ShowMessage(QStringLiteral("没有内容、或者内容太少，都不予预览或导出。"));
    return;
  }
  QString path;
  if (!preview) {
    path = sheets::Workbook::writableFileName(
        ChooseExportPath(ChosenSetName().trimmed() + QStringLiteral("_科目汇总表.xlsx")));
    if (path.isEmpty()) return;
  } else if (!PrinterInstalled(false)) {
    ShowMessage(QStringLiteral("需要安装打印机才能预览及打印！"));
    return;
  }
  lblLoading->show();
  lblLoading->repaint();
  SpreadsheetAppPtr app;
  if (!StartSpreadsheetApp(app, true, true, false)) {
    lblLoading->hide();
    return;
  }
  sheets::Workbook* book = app->addWorkbook();
  QList<QStringList> grid;
  for (int r = 0; r < StringGrid1->rowCount(); ++r) grid << StringGrid1->rowTexts(r);
  WriteAccountSummarySheet(book->activeSheet(), grid, m_level, chkDspALL->isChecked(), m_set.unitName,
                           SummaryPeriodText(edtY1->text(), edtM1->text(), edtM2->text(), m_count));
  FinishWorkbook(app, book, preview, path, m_app);
}
