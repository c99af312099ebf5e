#include "books/widgets/MyScJdy2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "books/widgets/MyKjkmFilt.h"
#include "books/widgets/MyScJdy2Set.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyHelp.h"

TfrmScJdy2* frmScJdy2 = nullptr;

namespace {

constexpr int kWidths[TrialColumns] = {28,  80,  160, 120, 40,  100, 100, 100, 100,
                                       100, 100, 100, 100, 100, 100, 100, 100};

// The trial balance's drawing on top of the ledger grid's: the names left
// aligned, 小计 rows of the item view in money green, negative figures red.
class TrialGridDelegate : public LedgerGridDelegate {
 public:
  TrialGridDelegate(StringGrid* grid, const TfrmScJdy2* window)
      : LedgerGridDelegate(grid), m_grid(grid), m_window(window) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    LedgerGridDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    if (row < 1) return;
    option->displayAlignment = col >= 1 && col <= 3 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    if (col >= 1 && m_window->Category() == TrialCategory::Item &&
        m_grid->cell(TrialName, row) == QStringLiteral("小计"))
      option->backgroundBrush = kMoneyGreen;
    if (col >= 5 && option->text.contains(QLatin1Char('-'))) option->backgroundBrush = QColor(240, 128, 128);
  }

 private:
  StringGrid* m_grid;
  const TfrmScJdy2* m_window;
};

}  // namespace

TfrmScJdy2::TfrmScJdy2(QWidget* parent)
    : LedgerWindow(parent, "frmScJdy2", QStringLiteral("科目借贷余一览表")) {
  frmScJdy2 = this;
  Panel1 = named(new QWidget(this), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, QStringLiteral("科目借贷余一览表"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makeSetList();
  makePeriod(false);
  edtY1->setMaxLength(4);
  edtM1 = namedEdit(Panel1, "edtM1", 2);
  edtM1->setFixedWidth(edtY1->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
  edtM1->installEventFilter(this);
  UpDownM1 = new UpDown(Panel1, "UpDownM1", 1, 12);
  UpDownM1->setAssociate(edtM1);
  const int month = Today().month();
  edtM1->setText(QString::number(month));
  UpDownM1->setPosition(month);
  connect(UpDownM1, &UpDown::changing, this, [this] {
    ClearGrid();
    lblNOData->show();
  });
  connect(UpDownM1, &UpDown::released, this, [this] { edtM1Exit(); });

  rdoZZ = named(new QRadioButton(QStringLiteral("总帐科目"), Panel1), "rdoZZ");
  rdoMX = named(new QRadioButton(QStringLiteral("明细科目"), Panel1), "rdoMX");
  rdoFZ = named(new QRadioButton(QStringLiteral("辅助科目"), Panel1), "rdoFZ");
  auto* kinds = new QButtonGroup(this);
  for (QRadioButton* b : {rdoZZ, rdoMX, rdoFZ}) kinds->addButton(b);
  rdoFZ->setChecked(true);
  connect(rdoZZ, &QRadioButton::clicked, this, [this] { CategoryClick(TrialCategory::Level1); });
  connect(rdoMX, &QRadioButton::clicked, this, [this] { CategoryClick(TrialCategory::Leaf); });
  connect(rdoFZ, &QRadioButton::clicked, this, [this] { CategoryClick(TrialCategory::Item); });
  chkDspALL = named(new QCheckBox(QStringLiteral("显示数量及外币(以☆表示)"), Panel1), "chkDspALL");
  chkDspALL->setChecked(true);
  connect(chkDspALL, &QCheckBox::clicked, this, [this] { chkDspALLClick(); });
  chkSort = named(new QCheckBox(QStringLiteral("按辅助科目－会计科目排序"), Panel1), "chkSort");

  makeGrid(TrialColumns, QStringLiteral("正在导出数据，请稍候......"));
  useGridDelegate(new TrialGridDelegate(StringGrid1, this));
  StringGrid1->setToolTip(QStringLiteral(
      "双击可联查：账簿、凭证\r\r单击某格子可显示该栏合计数；\r\r右击某格子可将该格子内容复制到粘贴板"));
  connect(StringGrid1, &StringGrid::cellClicked, this, [this](int, int col) { StringGrid1Click(col); });
  lblNOData->setText(QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击账套！"));
  Panel3->setText(QString());
  chkLockKM = named(new QCheckBox(QStringLiteral("锁定科目列"), this), "chkLockKM");
  connect(chkLockKM, &QCheckBox::clicked, this, [this] { chkLockKMClick(); });
  lblSum = namedLabel(this, "lblSum");
  lblSum->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
  edtFilter = namedEdit(this, "edtFilter", 40);
  edtFilter->installEventFilter(this);
  connect(edtFilter, &QLineEdit::textChanged, this, [this] { edtFilterChange(); });
  btnFilter = namedButton(this, "btnFilter", QStringLiteral("过滤"));
  connect(btnFilter, &QPushButton::clicked, this, [this] { edtFilterChange(); });
  btnFilt = namedButton(this, "btnFilt", QStringLiteral("往来余额表..."));
  connect(btnFilt, &QPushButton::clicked, this, [this] { btnFiltClick(); });
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到Excel"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(8); });
  for (QPushButton* b : {btnFilter, btnFilt, btnHelp}) b->setAutoDefault(false);
  Panel5 = namedLabel(this, "Panel5", QStringLiteral("  注：更改时间/科目类别后，须点击账套才生效"));

  // Panel1: title; year, month, category and its boxes.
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
  for (QWidget* w :
       {static_cast<QWidget*>(rdoZZ), static_cast<QWidget*>(rdoMX), static_cast<QWidget*>(rdoFZ)})
    period->addWidget(w);
  period->addSpacing(12);
  period->addWidget(chkDspALL);
  period->addWidget(chkSort);
  period->addStretch(1);
  top->addLayout(period);

  QVBoxLayout* left = setListColumn();

  auto* right = new QVBoxLayout;
  auto* caption = new QHBoxLayout;
  caption->addWidget(Panel3, 1);
  caption->addWidget(chkLockKM);
  right->addLayout(caption);
  right->addWidget(StringGrid1, 1);
  auto* status = new QHBoxLayout;
  status->addWidget(lblSum);
  status->addWidget(lblLoading);
  status->addWidget(lblNOData);
  status->addStretch(1);
  status->addWidget(edtFilter);
  status->addWidget(btnFilter);
  right->addLayout(status);
  lblYeFx->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Panel5, 1);
  for (QPushButton* b : {btnFilt, btnPrint, btnToXLS, btnHelp, btnClose}) buttons->addWidget(b);
  layOutWindow(left, right, buttons);
  resize(1000, 700);

  SetupGrid();
  RememberPeriod();
  FillSets();
  chkDspALL->setVisible(true);
  chkSort->setVisible(true);
  setTabOrder(StringGrid1, lstZT);
  FitFormToScreen(this);
}

TfrmScJdy2::~TfrmScJdy2() {
  if (frmScJdy2 == this) frmScJdy2 = nullptr;
}

void TfrmScJdy2::FormClose() {
  CloseBalance();
  delete frmKjkmFilt.data();
  delete frmScJdy2Set.data();
  QuitSpreadsheetApp(m_app);
  LedgerWindow::FormClose();
}

TrialCategory TfrmScJdy2::Category() const {
  if (rdoZZ->isChecked()) return TrialCategory::Level1;
  return rdoMX->isChecked() ? TrialCategory::Leaf : TrialCategory::Item;
}

void TfrmScJdy2::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(TrialColumns);
  const QStringList titles = TrialGridTitles();
  const bool items = Category() == TrialCategory::Item;
  for (int c = 0; c < TrialColumns; ++c) {
    g->setCell(c, 0, titles[c]);
    int w = kWidths[c];
    if (c == TrialItem && !items) w = 0;
    if (c >= TrialQuantityFrom && !(items && chkDspALL->isChecked())) w = 0;
    g->setColWidth(c, w);
  }
  gridDelegate()->setFigureColumns(5, 10, 2, 12);
  gridDelegate()->setFigureColumns(11, 16, 4, 14);
  gridDelegate()->setEntryTextColumn(2);
  FitGrid();
}

void TfrmScJdy2::CloseBalance() {
  m_rows.clear();
  m_open = false;
  m_picked = false;
  m_totals = TrialTotals();
}

void TfrmScJdy2::CategoryClick(TrialCategory category) {
  Q_UNUSED(category);
  CloseBalance();
  const bool items = Category() == TrialCategory::Item;
  chkDspALL->setVisible(items);
  chkSort->setVisible(items);
  ClearGrid();
  SetupGrid();
}

void TfrmScJdy2::chkDspALLClick() { SetupGrid(); }

void TfrmScJdy2::chkLockKMClick() {
  const int fixed = chkLockKM->isChecked() ? (Category() == TrialCategory::Item ? 4 : 3) : 1;
  StringGrid1->setFixedCols(fixed);
  StringGrid1->setFixedColsFrozen(fixed > 1);
}

// ---------------------------------------------------------------- loading

void TfrmScJdy2::cmbZTSelect() {
  if (ChosenSetIndex() < 0) return;
  lblNOData->hide();
  lblSum->clear();
  CloseBalance();
  if (!ReadChosenSet()) return;
  RememberPeriod();
  if (m_set.dbName.isEmpty()) {
    ClearGrid();
    lblNOData->show();
    return;
  }
  Panel3->setText(m_set.name + QStringLiteral("(启用年月：") + m_set.beginYear + QLatin1Char('.') +
                  m_set.beginMonth + QStringLiteral("；记账年月：") + m_set.jzYear + QLatin1Char('.') +
                  m_set.jzMonth + QLatin1Char(')'));
  OpenBalanceQuery();
  ClearGrid();
  SetupGrid();
  if (m_open) ShowRows(m_rows);
  chkLockKMClick();
  if (m_rows.isEmpty()) {
    lblNOData->show();
    lblLoading->hide();
  }
}

void TfrmScJdy2::OpenBalanceQuery() {
  CloseBalance();
  int year = 0, month = 0;
  if (ChosenSetIndex() < 0 || m_set.dbName.isEmpty() || !ParseYear(edtY1->text(), &year) ||
      !ParseMonth(edtM1->text(), &month))
    return;
  if (RefusedBeforeStart(year, month)) return;
  const TrialCategory category = Category();
  DbQuery q;
  try {
    if (!OpenQuery(q, m_set.dbName, TrialQuerySql(category, chkSort->isChecked()), false, QStringLiteral("0"),
                   QStringLiteral("z"), QString::number(year), QString::number(month), true))
      return;
    m_rows = ReadTrialRows(*q, category);
    m_open = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
    m_rows.clear();
  }
  CloseQuery(q, true);
  m_totals = ComputeTrialTotals(m_rows);
}

void TfrmScJdy2::ShowRows(const QList<TrialRow>& rows) {
  m_totals = ComputeTrialTotals(rows);
  ClearGrid();
  SetupGrid();
  FillGrid(TrialGridTexts(rows));
}

// ---------------------------------------------------------------- the period

void TfrmScJdy2::edtY1Exit() {
  const QString before = m_year;
  LedgerWindow::edtY1Exit();
  if (edtY1->text() != before) CloseBalance();
}

void TfrmScJdy2::edtM1Exit() {
  const QString text = edtM1->text();
  const bool ok = CheckFloatRange(QStringLiteral("月"), text, 1, 12);
  if (text != m_firstMonth) {
    ClearGrid();
    CloseBalance();
    m_firstMonth = text;
    lblNOData->show();
  }
  if (!ok) edtM1->setFocus();
}

QWidget* TfrmScJdy2::nextPeriodField(QWidget* field, bool forward) const {
  if (field == edtY1) return forward ? static_cast<QWidget*>(edtM1) : nullptr;
  if (field == edtM1) return forward ? nullptr : static_cast<QWidget*>(edtY1);
  return nullptr;
}

// ---------------------------------------------------------------- the grid

void TfrmScJdy2::StringGrid1Click(int column) {
  if (StringGrid1->rowCount() <= 2 && StringGrid1->cell(TrialCode, 1).isEmpty()) {
    ShowMessage(QStringLiteral("录入年月、然后点击一个账套名称才能显示数据！"));
    return;
  }
  if (ChosenSetIndex() < 0 || m_set.dbName.isEmpty()) return;
  lblSum->setText(TrialColumnSumText(m_totals, column));
}

void TfrmScJdy2::StringGrid1DblClick() {
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (row < 1) return;
  const bool items = Category() == TrialCategory::Item;
  const QString code = StringGrid1->cell(TrialCode, row).trimmed();
  const QString name = StringGrid1->cell(TrialName, row).trimmed();
  const QString item = items && col >= 3 ? StringGrid1->cell(TrialItem, row).trimmed() : QString();
  if (m_set.dbName.isEmpty() || code.isEmpty()) return;
  DspMxYear = edtY1->text();
  DspMxReady = false;
  TfrmDspMxAndFz view(this);
  DspMxKind = Category() == TrialCategory::Level1 ? 0 : (items && col > 2 && !item.isEmpty() ? 2 : 1);
  DspMxAuxId.clear();
  DspMxAttribute = 0;
  DspMxCurrencyFlag = 0;
  if (items) {
    for (const TrialRow& r : m_rows) {
      if (r.item == item && r.code == code) {
        DspMxAuxId = r.itemId;
        DspMxAttribute = r.kjsx;
        break;
      }
    }
  }
  DspMxDbName = m_set.dbName;
  DspMxSetName = m_set.name;
  DspMxMonth = edtM1->text();
  DspMxAccountCode = code;
  DspMxAccountName = name;
  view.lblZtmc->setText(QStringLiteral("账套：") + m_set.name);
  view.lblKjFzmc->setText(QStringLiteral("科目：") + name +
                          (DspMxKind == 2 ? QStringLiteral("－－") + item : QString()));
  DspMxReady = true;
  view.exec();
}

// ---------------------------------------------------------------- filters

void TfrmScJdy2::btnFiltClick() {
  if (!m_open || m_set.dbName.isEmpty() || ChosenSetIndex() < 0) {
    ShowMessage(QStringLiteral("请先选择一个账套\r\r（选择科目类别、改变年月后须再点击账套名称才能生效！）"));
    return;
  }
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("mnuFilt"));
  const QStringList entries = TrialAttributeMenu();
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].isEmpty()) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(entries[i]);
    connect(a, &QAction::triggered, this, [this, i] { AttributeTableClick(i); });
  }
  menu.exec(btnFilt->mapToGlobal(QPoint(0, btnFilt->height())));
}

void TfrmScJdy2::AttributeTableClick(int position) {
  if (position == 9) {
    PickList();
    return;
  }
  TrialAttributeTable table;
  if (!TrialAttributeTableAt(position, &table)) return;
  if (Category() != TrialCategory::Item || !m_open) {
    ShowMessage(QStringLiteral(
        "请先选择上方的[辅助科目]、再选择一个账套\r\r（选择[辅助科目]后须再点击账套名称才能生效！）"));
    return;
  }
  m_picked = false;
  const QList<TrialRow> shown = RowsWithAttributes(m_rows, table.attributes);
  ShowRows(shown);
  if (shown.isEmpty()) ShowMessage(TrialNoAttributeRowsMessage(table.label));
  FillGrid(WithSubtotals(TrialGridTexts(shown), shown, chkSort->isChecked()));
}

void TfrmScJdy2::PickList() {
  if (!m_open) {
    ShowMessage(QStringLiteral("请先选择一个账套\r\r（选择科目类别后须再点击账套名称才能生效！）"));
    return;
  }
  if (!frmKjkmFilt) frmKjkmFilt = new TfrmKjkmFilt(this);
  frmKjkmFilt->SetEntries(TrialPickEntries(m_picked ? RowsOfCodes(m_rows, m_pickCodes) : m_rows));
  KjkmFiltConfirmed = false;
  frmKjkmFilt->exec();
  if (!KjkmFiltConfirmed) return;
  const QStringList ticked = frmKjkmFilt->TickedEntries();
  if (ticked.isEmpty()) {
    m_picked = false;
    ShowRows(m_rows);
    return;
  }
  QSet<QString> codes;
  if (!TrialPickCodes(ticked, Category(), &codes)) {
    ShowMessage(QStringLiteral("勾选了太多的科目，无法过滤！"));
    return;
  }
  m_picked = true;
  m_pickCodes = codes;
  ShowRows(RowsOfCodes(m_rows, codes));
}

void TfrmScJdy2::edtFilterChange() {
  if (m_set.dbName.isEmpty() || !m_open || ChosenSetIndex() < 0) {
    ShowMessage(QStringLiteral("请先选择一个有效账套！或重新点击选中一个账套！"));
    return;
  }
  m_picked = false;
  ShowRows(RowsMatching(m_rows, edtFilter->text(), Category()));
}

bool TfrmScJdy2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtFilter && isEnterPress(event)) {
    btnFilter->setFocus(Qt::TabFocusReason);
    return true;
  }
  return LedgerWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- preview and export

void TfrmScJdy2::btnPrintClick() { PreviewOrExport(0); }
void TfrmScJdy2::btnToXLSClick() { PreviewOrExport(1); }

void TfrmScJdy2::PreviewOrExport(int mode) {
  const int n = StringGrid1->rowCount();
  if (ChosenSetIndex() < 0 || n < 2 || (n == 2 && StringGrid1->cell(TrialCode, 1).isEmpty())) {
    ShowMessage(
        QStringLiteral("没有内容、或者内容太少，都不予预览或导出。\r\r注：更改年月等其他条件后，"
                       "还需点击左侧的账套名称才会显示内容。"));
    return;
  }
  if (!frmScJdy2Set) frmScJdy2Set = new TfrmScJdy2Set(this);
  ScJdy2SetAuxMode = rdoFZ->isChecked();
  ScJdy2SetShowQty = chkDspALL->isChecked();
  ScJdy2SetAuxFirst = chkSort->isChecked();
  frmScJdy2Set->exec();
  if (!ScJdy2SetConfirmed) return;
  repaint();
  TrialExportOptions options = frmScJdy2Set->Options();
  options.unitName = m_set.unitName;
  options.year = edtY1->text();
  options.month = edtM1->text();
  QList<QStringList> grid;
  for (int r = 1; r < n; ++r) {
    QStringList row;
    for (int c = 0; c < TrialColumns; ++c) row << StringGrid1->cell(c, r);
    grid << row;
  }

  QString path;
  if (mode == 1) {
    path = ChooseExportPath(TrialExportName(ChosenSetName().trimmed(), edtY1->text(), edtM1->text()));
    if (path.isEmpty()) return;
    path = sheets::Workbook::writableFileName(path);
    if (QFileInfo::exists(path) &&
        !AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(path) +
                  QStringLiteral("\n\n要覆盖它吗？")))
      return;
  }
  StartSpreadsheetApp(m_app, true, true, false);
  sheets::Workbook* book = m_app->addWorkbook();
  lblSum->clear();
  lblLoading->show();
  lblLoading->repaint();
  // The file is written whole through a temporary one: a failure leaves any
  // earlier file as it was and no part of this one.
  const bool written =
      WriteTrialBalanceWorkbook(book->activeSheet(), grid, options) && (mode == 0 || book->saveAs(path));
  lblLoading->hide();
  if (!written) {
    QuitSpreadsheetApp(m_app);
    ShowMessage(mode == 1 ? QStringLiteral("导出失败！") : QStringLiteral("打印预览失败！"));
    return;
  }
  if (mode == 0) {
    m_app->printPreview(book, this);
    book->setSaved();
    return;
  }
  QuitSpreadsheetApp(m_app);
  ShowMessage(QStringLiteral("导出完毕！"));
}
