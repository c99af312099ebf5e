/*
 * Shows the ledger of one fixed asset for a year and a month range, and exports the ticked assets
 * to a spreadsheet workbook. Choosing an account set in cmbZTSelect checks that kjkmGL has rows of
 * sx 13 and sx 14. It takes the code range of those accounts and lists the fzkmGL items with bh 13
 * or 14, storing each item's id. Clicking an entry runs BuildLedger. BuildLedger calls ReadRows,
 * which caches every ledger row of the year up to the last month under PeriodKey. BuildLedger then
 * keeps the rows for the entry's id and lays them out from the first month. The export reuses
 * BuildLedger for each ticked entry and copies the grid into its own sheet.
 */
#include "books/widgets/MyScGdzc_mx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/widgets/GdzcGridPanel.h"
#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyProgress.h"

// Set by the constructor. The destructor resets it only while it still points at that instance.
TfrmScGdzc_mx* frmScGdzc_mx = nullptr;

namespace {

// One width per grid column. The last two widths are 0, so those columns stay in the grid and its
// row texts but are not visible.
const int kWidths[kGdzcLedgerColumns] = {28,  40,  30,  30,  40,  40,  185, 120, 120,
                                         120, 120, 120, 120, 120, 120, 120, 0,   0};

}  // namespace

TfrmScGdzc_mx::TfrmScGdzc_mx(QWidget* parent)
    : LedgerWindow(parent, "frmScGdzc_mx", QStringLiteral("固定资产明细账")) {
  frmScGdzc_mx = this;
  makeTopBar(QStringLiteral("固定资产明细账"));
  edtY1->setObjectName(QStringLiteral("edtY"));
  // Any change to the year or the months empties the shown ledger. The cached rows stay, because
  // ReadRows compares period keys before it reads again.
  for (UpDown* u : {UpDownY1, UpDownM1, UpDownM2})
    connect(u, &UpDown::changing, this, [this] { ClearGrid(); });
  makeGrid(kGdzcLedgerColumns, QStringLiteral("正在提取数据，请稍候......"));
  StringGrid1->setToolTip(QStringLiteral("双击显示相关凭证"));
  gridDelegate()->setFigureColumns(7, 15, 2, 12);

  chkLstGdzc = makeList(this, "chkLstGdzc");
  chkLstGdzc->setFixedWidth(200);
  connect(chkLstGdzc, &LedgerList::entryClicked, this, [this](int row) { chkLstGdzcClick(row); });
  QHBoxLayout* ticks = tickButtons();
  btnALLNO->setObjectName(QStringLiteral("btnALLNo"));
  connect(btnALLYes, &QPushButton::clicked, this, [this] { btnALLYesClick(); });
  connect(btnALLNO, &QPushButton::clicked, this, [this] { btnALLNoClick(); });

  pnl_gdzcInfo = namedLabel(this, "pnl_gdzcInfo");
  paintGrey(pnl_gdzcInfo);
  chkLockToZY = named(new QCheckBox(QStringLiteral("锁定至摘要列"), pnl_gdzcInfo), "chkLockToZY");
  connect(chkLockToZY, &QCheckBox::clicked, this, [this] { chkLockToZYClick(); });
  auto* info = new QHBoxLayout(pnl_gdzcInfo);
  info->setContentsMargins(8, 2, 4, 2);
  info->addStretch(1);
  info->addWidget(chkLockToZY);

  // When the set lacks the needed accounts, cmbZTSelect hides the grid and shows mem_no_gdzc in
  // its place.
  pnl_grid = MakeGdzcGridPanel(this, StringGrid1, mem_no_gdzc);

  btnToXLS = namedButton(this, "btnToXls", QStringLiteral("导出到 Excel"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退　出&Z"));
  // Turning off auto-default keeps Enter in a period field from triggering the export or closing
  // the window.
  for (QPushButton* b : {btnToXLS, btnClose}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  layOutTopBar({});
  auto* left = new QVBoxLayout;
  left->addWidget(chkLstGdzc, 1);
  left->addLayout(ticks);
  auto* right = new QVBoxLayout;
  right->addWidget(pnl_gdzcInfo);
  right->addWidget(pnl_grid, 1);
  auto* pnl_btn = named(new QWidget(this), "pnl_btn");
  auto* buttons = new QHBoxLayout(pnl_btn);
  buttons->setContentsMargins(0, 0, 0, 0);
  // The loading label moves into the button row. ReadRows shows it only while the query runs.
  lblLoading->setParent(pnl_btn);
  buttons->addWidget(lblLoading);
  buttons->addStretch(1);
  buttons->addWidget(btnToXLS);
  buttons->addWidget(btnClose);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pnl_btn, 1);
  layOutWindow(left, right, bottom);
  // Inherited widgets that this window does not use are moved to the window and hidden, so no
  // layout shows them. Null ones are skipped.
  for (QWidget* w :
       {static_cast<QWidget*>(Panel3), static_cast<QWidget*>(lblYeFx), static_cast<QWidget*>(lblNOData)}) {
    if (!w) continue;
    w->setParent(this);
    w->hide();
  }
  lblLoading->hide();
  resize(1000, 660);

  FillSets();
  SetupGrid();
  // ClearGrid runs after SetupGrid, so the window opens with the two title rows and one empty data
  // row.
  ClearGrid();
  RememberPeriod();
  FitFormToScreen(this);
}

TfrmScGdzc_mx::~TfrmScGdzc_mx() {
  if (frmScGdzc_mx == this) frmScGdzc_mx = nullptr;
}

qint64 TfrmScGdzc_mx::EntryId(int row) const {
  const QListWidgetItem* it = chkLstGdzc->item(row);
  return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void TfrmScGdzc_mx::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kGdzcLedgerColumns);
  // Two fixed title rows and one data row. ClearGrid returns the grid to this shape.
  g->setRowCount(3);
  g->setFixedRows(2);
  for (int c = 0; c < kGdzcLedgerColumns; ++c) g->setColWidth(c, kWidths[c]);
  const QList<QStringList> titles = GdzcLedgerTitles();
  for (int r = 0; r < 2; ++r) g->setRowTexts(r, titles[r]);
  // "原值" and "折旧" stand over their three columns: a span drawn with its
  // first cell's text.
  for (int first : {9, 12}) {
    // setCell takes (column, row) while setSpan takes (row, column). For first 9, the title in
    // cell (10,0) moves to (9,0), cell (10,0) is emptied, and row 0 spans columns 9 to 11. For
    // first 12, the span covers columns 12 to 14.
    g->setCell(first, 0, g->cell(first + 1, 0));
    g->setCell(first + 1, 0, QString());
    g->setSpan(0, first, 1, 3);
  }
  FitGrid();
}

// Drops every data row after the first and blanks that row, keeping both title rows. m_rows and
// m_readFor are left alone, so the cache survives.
void TfrmScGdzc_mx::ClearGrid() {
  StringGrid* g = StringGrid1;
  g->setRowCount(3);
  for (int c = 0; c < g->columnCount(); ++c) g->setCell(c, 2, QString());
}

// Returns an empty key when Period fails. The separators keep year 2023 with months 1 and 12
// ("2023|1|12") apart from months 11 and 2 ("2023|11|2").
QString TfrmScGdzc_mx::PeriodKey() const {
  int y = 0, m1 = 0, m2 = 0;
  if (!Period(&y, &m1, &m2)) return {};
  return QStringLiteral("%1|%2|%3").arg(y).arg(m1).arg(m2);
}

void TfrmScGdzc_mx::cmbZTSelect() {
  if (cmbZT->currentIndex() < 0) return;
  // ReadChosenSet fills m_set. If it fails, the window keeps its previous set and data.
  if (!ReadChosenSet()) return;
  lblBeginYM->setText(QStringLiteral("启用年月:") + m_set.beginYear + QStringLiteral(".") + m_set.beginMonth +
                      QStringLiteral(";记账年月:") + m_set.jzYear + QStringLiteral(".") + m_set.jzMonth);
  // A new set starts from its book-keeping year, January to December.
  edtY1->setText(m_set.jzYear);
  UpDownY1->setPosition(m_set.jzYear.toInt());
  edtM1->setText(QStringLiteral("1"));
  UpDownM1->setPosition(1);
  edtM2->setText(QStringLiteral("12"));
  UpDownM2->setPosition(12);
  RememberPeriod();
  // Emptying m_readFor forces ReadRows to query the new set, even when the period key matches the
  // one read for the old set.
  m_readFor.clear();
  m_rows.clear();
  chkLstGdzc->clear();
  pnl_gdzcInfo->clear();
  ClearGrid();
  // With no database, or with no kjkmGL row of sx 13 or of sx 14, the note replaces the grid and
  // the entry list stays empty.
  if (m_set.dbName.isEmpty() ||
      QueryRecordCount(m_set.dbName, QStringLiteral("select sx from kjkmGL where sx=13")) <= 0 ||
      QueryRecordCount(m_set.dbName, QStringLiteral("select sx from kjkmGL where sx=14")) <= 0) {
    StringGrid1->hide();
    mem_no_gdzc->show();
    return;
  }
  StringGrid1->show();
  mem_no_gdzc->hide();
  DbQuery q;
  try {
    if (!OpenQuery(q, m_set.dbName,
                   QStringLiteral("select dm,sx from kjkmGL where (sx=13) or (sx=14) order by dm"), false, {},
                   {}, {}, {}, true))
      return;
    // The query orders by dm, so the first row holds the lowest code and the last row the highest.
    // The checks above ensure at least one row. Appending "z" lets the upper bound sort, as text,
    // after longer codes that start with the highest code: "1601" gives "1601z", which is above
    // "160101".
    q->first();
    m_rangeFrom = q->fieldByName(QStringLiteral("dm")).asString().trimmed();
    q->last();
    m_rangeTo = q->fieldByName(QStringLiteral("dm")).asString().trimmed() + QStringLiteral("z");
    if (!OpenQuery(q, m_set.dbName,
                   QStringLiteral("select * from fzkmGL where (bh=13) or (bh=14) order by mc"), false, {}, {},
                   {}, {}, true))
      return;
    // Entries are added in mc order, each with its fzkmGL id.
    for (q->first(); !q->eof(); q->next()) {
      QListWidgetItem* it = chkLstGdzc->addEntry(q->fieldByName(QStringLiteral("mc")).asString());
      // Entries of the same name stay apart by their item.
      it->setData(Qt::UserRole, q->fieldByName(QStringLiteral("id")).asInteger());
    }
  } catch (const jetdb::Error& e) {
    // After a database error the list keeps the entries added before it. The query is closed
    // either way.
    ShowDbError(e.message(), m_set.dbName);
  }
  CloseQuery(q, true);
}

bool TfrmScGdzc_mx::ReadRows() {
  int y = 0, m1 = 0, m2 = 0;
  // Without a valid period, nothing is read and BuildLedger shows nothing.
  if (!Period(&y, &m1, &m2)) return false;
  const QString key = PeriodKey();
  // Cache hit: the same year and months as the last successful read, so m_rows is reused.
  if (key == m_readFor) return true;
  lblLoading->show();
  // The repaint makes the label visible before the blocking query runs.
  lblLoading->repaint();
  DbQuery q;
  // From January: the months before the first shown carry their balances.
  bool ok = OpenQuery(q, m_set.dbName, GdzcLedgerSql(1, m2), false, m_rangeFrom, m_rangeTo,
                      QString::number(y), QString(), true);
  if (ok) {
    try {
      m_rows = ReadGdzcLedgerRows(*q);
      // The key is recorded only after a successful read, so a failed read is attempted again on
      // the next call.
      m_readFor = key;
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), m_set.dbName);
      ok = false;
    }
  }
  CloseQuery(q, true);
  lblLoading->hide();
  return ok;
}

int TfrmScGdzc_mx::BuildLedger(int row) {
  // The grid is cleared first, so every early return of 0 leaves an empty ledger.
  ClearGrid();
  if (m_set.dbName.isEmpty() || row < 0 || row >= chkLstGdzc->count()) return 0;
  if (!ReadRows()) return 0;
  int y = 0, m1 = 1, m2 = 12;
  if (!Period(&y, &m1, &m2)) return 0;
  // Keeps the cached rows for months 1 to m2 that belong to the entry's id, then lays out the grid
  // starting from m1.
  const QList<QStringList> grid = GdzcLedgerGrid(GdzcLedgerRowsOf(m_rows, EntryId(row)), m1);
  if (grid.isEmpty()) return 0;
  StringGrid* g = StringGrid1;
  g->setUpdatesEnabled(false);
  // Two title rows plus the ledger rows, so 5 ledger rows make a grid of 7 rows.
  g->setRowCount(2 + int(grid.size()));
  g->setRowsTexts(2, grid);
  g->setUpdatesEnabled(true);
  return int(grid.size());
}

void TfrmScGdzc_mx::chkLstGdzcClick(int row) {
  chkLstGdzc->setCurrentRow(row);
  pnl_gdzcInfo->setText(QStringLiteral("  ") + chkLstGdzc->entryText(row));
  BuildLedger(row);
}

void TfrmScGdzc_mx::btnALLYesClick() { chkLstGdzc->tickAll(true); }

void TfrmScGdzc_mx::btnALLNoClick() { chkLstGdzc->tickAll(false); }

void TfrmScGdzc_mx::chkLockToZYClick() {
  // LockToEntryText runs only once the grid has at least 7 columns.
  if (StringGrid1->columnCount() < 7) return;
  LockToEntryText(chkLockToZY->isChecked());
}

void TfrmScGdzc_mx::edtY1Exit() {
  LedgerWindow::edtY1Exit();
  // This window never shows lblNOData, so it is hidden again after the base handling.
  lblNOData->hide();
}

void TfrmScGdzc_mx::btnToXLSClick() {
  if (chkLstGdzc->count() == 0) return;
  const QList<int> ticked = chkLstGdzc->tickedRows();
  if (ticked.isEmpty()) {
    ShowMessage(QStringLiteral("请在左侧勾选要导出的资产名称。"));
    return;
  }
  // The suggested file name comes from the set and year shown. An empty path means the user
  // cancelled.
  const QString path = sheets::Workbook::writableFileName(
      ChooseExportPath(GdzcLedgerExportName(cmbZT->currentText(), edtY1->text())));
  if (path.isEmpty()) return;
  // An existing file is replaced only when the user says so, and only by a
  // complete new one.
  if (QFileInfo::exists(path) &&
      !AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(path) +
                QStringLiteral("\n\n要替换它吗？")))
    return;
  SpreadsheetAppPtr app;
  // If the spreadsheet application cannot start, the export stops before the progress dialog
  // appears or the grid is hidden.
  if (!StartSpreadsheetApp(app, true, true, false)) return;
  sheets::Workbook* book = app->addWorkbook();

  auto* progress = new TfrmProgress(QApplication::activeWindow());
  frmProgress = progress;
  progress->lblTitle->setText(QStringLiteral("导出进度"));
  progress->show();
  progress->repaint();
  // The range runs from 1 to the ticked count plus 2: one step per ticked asset and one for the
  // index. With 3 ticked assets the range is 1 to 5.
  progress->pBar1->setRange(1, int(ticked.size()) + 2);
  progress->pBar1->setValue(1);
  // The grid is hidden while each asset's ledger is built in it for copying.
  StringGrid1->hide();

  QList<GdzcIndexEntry> index;
  // The export overwrites the grid, so the selected entry is remembered and its ledger rebuilt at
  // the end.
  const int current = chkLstGdzc->currentRow();
  for (int row = 0; row < chkLstGdzc->count(); ++row) {
    progress->ProcessMessages();
    ClearGrid();
    // Unticked rows take no progress step, which matches a range counted from ticked rows only.
    if (!chkLstGdzc->isTicked(row)) continue;
    // An asset whose ledger has a single row is left out.
    if (BuildLedger(row) < 2) {
      progress->StepIt(progress->pBar1);
      continue;
    }
    QList<QStringList> grid;
    // The copy includes both title rows, which WriteGdzcLedgerSheet receives along with the data.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) grid << StringGrid1->rowTexts(r);
    sheets::Worksheet* ws = book->addSheet();
    // The second bar's range grows with the sheet's row count, and the writer steps it through the
    // callback.
    progress->pBar2->setRange(1, int(grid.size()) * 16 + 2);
    progress->pBar2->setValue(1);
    WriteGdzcLedgerSheet(ws, grid, chkLstGdzc->entryText(row), edtY1->text(), edtM1->text(), edtM2->text(),
                         [progress] { progress->StepIt(progress->pBar2); });
    progress->pBar2->setValue(progress->pBar2->maximum());
    // Only the assets that got a sheet are listed, each with the name of its sheet.
    index << GdzcIndexEntry{chkLstGdzc->entryText(row), ws->name()};
    progress->StepIt(progress->pBar1);
  }
  // The index sheet is added only when at least one asset sheet was written.
  if (!index.isEmpty()) WriteGdzcIndexSheet(book->addSheet(), cmbZT->currentText(), index);
  progress->StepIt(progress->pBar1);
  const bool saved = book->saveAs(path);
  // The application is quit whether or not the save succeeded. The message below reports the
  // result.
  QuitSpreadsheetApp(app);
  progress->SetPositions(progress->pBar1->maximum(), progress->pBar2->maximum());
  delete progress;
  StringGrid1->show();
  ClearGrid();
  // Rebuilding the earlier ledger reuses the cache, because the period has not changed.
  if (current >= 0) BuildLedger(current);
  ShowMessage(saved ? QStringLiteral("导出完毕！") : QStringLiteral("导出失败！"));
}
