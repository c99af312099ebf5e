/*
 * Builds the cash and bank journal window: a list of accounts matching m_accountCondition, a
 * tickable list of holder items and a 19-column grid. cmbZTSelect resets all state and loads the
 * accounts. lstKjdmClick fixes the account, keeps its sx and, for sx 1 or 2, loads the items.
 * Clicking an unticked item queries m_source for that account, year, months and item, then fills
 * the grid. ApplyColumnRule runs after each step and decides which optional columns have width.
 * Ticked items are used only for printing; only the highlighted, unticked item is shown and
 * exported.
 */
#include "books/widgets/MyScRjz2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/widgets/BookPrintHandOver.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"

namespace {

constexpr int kCols = 19;
// Columns 13 to 18 hold foreign amounts and rates and stay at width 0 unless ApplyColumnRule shows
// them.
constexpr int kWidths[kCols] = {28,  40,  30,  30,  40,  40,  200, 150, 60, 60,
                                110, 110, 110, 100, 100, 100, 100, 100, 100};
// Only 13 headings: the six foreign columns get their titles in ApplyColumnRule.
const char* const kHeads[13] = {"行号",     "年",       "月",       "日",   "凭证号", "附件数", "摘要",
                                "对方单位", "票据类型", "票据号码", "借方", "贷方",   "余额"};
// Gap used both to build item entries (ItemEntry) and to parse them back (ItemEntryName); the two
// uses must agree.
constexpr int kItemGap = 30;

}  // namespace

TfrmScRjz2::TfrmScRjz2(QWidget* parent) : LedgerWindow(parent, "frmScRjz2", QStringLiteral("日记账")) {
  m_quietDrillDown = true;
  makeTopBar(QStringLiteral("日记账"));
  chkDspALL = named(new QCheckBox(QStringLiteral("显示外币信息"), Panel1), "chkDspALL");
  // Stays hidden until an item with sx 1 is clicked.
  chkDspALL->hide();
  connect(chkDspALL, &QCheckBox::clicked, this, [this] { ApplyColumnRule(); });
  makeGrid(kCols, QStringLiteral("正在导入数据，请稍候......"));
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到Excel"));
  Panel2 = namedLabel(this, "Panel2", QStringLiteral("会计科目"));
  Panel2->setAlignment(Qt::AlignCenter);
  paintGrey(Panel2);
  lstKjdm = named(new QListWidget(this), "lstKjdm");
  // Filtered so that Enter on the account list acts like a click; see eventFilter.
  lstKjdm->installEventFilter(this);
  connect(lstKjdm, &QListWidget::itemClicked, this, [this] { lstKjdmClick(); });
  Panel6 = namedLabel(this, "Panel6", QStringLiteral("户头"));
  Panel6->setAlignment(Qt::AlignCenter);
  paintGrey(Panel6);
  chkLstFzdm = makeList(this, "chkLstFzdm");
  connect(chkLstFzdm, &LedgerList::entryClicked, this, [this](int row) { chkLstFzdmClick(row); });
  QHBoxLayout* ticks = tickButtons();
  connect(btnALLYes, &QPushButton::clicked, this, [this] { chkLstFzdm->tickAll(true); });
  connect(btnALLNO, &QPushButton::clicked, this, [this] { chkLstFzdm->tickAll(false); });
  auto* note = namedLabel(
      this, "Panel5",
      QStringLiteral("更改时间后，须点击科目才生效；打勾的科目用于打印，不会更新显示；不打勾而高亮的"
                     "科目才显示"));
  note->setWordWrap(true);

  layOutTopBar({chkDspALL});
  auto* left = new QVBoxLayout;
  left->addWidget(Panel2);
  left->addWidget(lstKjdm, 1);
  left->addWidget(Panel6);
  left->addWidget(chkLstFzdm, 2);
  left->addLayout(ticks);
  layOutWindow(left, gridColumn({}, false), buttonRow(note));
  lstKjdm->setFixedWidth(250);
  chkLstFzdm->setFixedWidth(250);
  resize(1000, 700);

  SetupGrid();
  ApplyColumnRule();
  FillSets();
  RememberPeriod();
  FitFormToScreen(this);
}

TfrmScRjz2::~TfrmScRjz2() = default;

void TfrmScRjz2::FormClose() {
  m_accounts.clear();
  m_items.clear();
  CloseBookPrint(this);
  LedgerWindow::FormClose();
}

bool TfrmScRjz2::eventFilter(QObject* watched, QEvent* event) {
  // Enter on the account list runs lstKjdmClick and is consumed; every other event goes to the
  // base class.
  if (watched == lstKjdm && isEnterPress(event)) {
    lstKjdmClick();
    return true;
  }
  return LedgerWindow::eventFilter(watched, event);
}

void TfrmScRjz2::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kCols);
  for (int c = 0; c < kCols; ++c) {
    g->setCell(c, 0, c < 13 ? QString::fromUtf8(kHeads[c]) : QString());
    g->setColWidth(c, kWidths[c]);
  }
  gridDelegate()->setFigureColumns(10, 12, 2, 12);
  // Foreign amounts with 2 decimals, rates with 4: each column one format.
  for (int c : {13, 15, 17}) gridDelegate()->setFigureColumns(c, c, 2, 14);
  for (int c : {14, 16, 18}) gridDelegate()->setFigureColumns(c, c, 4, 14);
  FitGrid();
}

void TfrmScRjz2::ApplyColumnRule() {
  StringGrid* g = StringGrid1;
  const int widths[3] = {150, 60, 60};
  // Counterpart unit, bill type and bill number (columns 7 to 9, widths 150, 60, 60) are shown
  // only for an account with sx 2.
  for (int c = 7; c <= 9; ++c) g->setColWidth(c, m_sx == 2 ? Fitted(widths[c - 7]) : 0);
  const bool foreign = m_itemSx == 1 && chkDspALL->isChecked();
  for (int c = 13; c < kCols; ++c) g->setColWidth(c, foreign ? Fitted(100) : 0);
  // Foreign titles are written only for an item with sx 1; for other items the columns are simply
  // set to width 0.
  if (m_itemSx == 1) {
    const QStringList heads{QStringLiteral("借方外币"), QStringLiteral("借方汇率"),
                            QStringLiteral("贷方外币"), QStringLiteral("贷方汇率"),
                            QStringLiteral("余额外币"), QStringLiteral("余额汇率")};
    for (int c = 13; c < kCols; ++c) g->setCell(c, 0, heads[c - 13]);
  }
  WidenToTitles();
}

void TfrmScRjz2::cmbZTSelect() {
  if (cmbZT->currentIndex() < 0) return;
  // Every account and item selection is cleared before the new set is read, so no account, item or
  // row from the previous set survives.
  m_accounts.clear();
  lstKjdm->clear();
  if (!ReadChosenSet()) return;
  // The year starts at the set's booking year.
  edtY1->setText(m_set.jzYear);
  m_year = edtY1->text();
  chkLstFzdm->clear();
  m_items.clear();
  ClearGrid();
  m_code.clear();
  m_name.clear();
  m_accountEntry.clear();
  m_sx = 0;
  m_itemId.clear();
  m_itemSx = 0;
  Panel3->setText(QStringLiteral("当前科目"));
  lblNOData->hide();
  chkDspALL->hide();
  ApplyColumnRule();
  if (m_set.dbName.isEmpty()) return;
  // The entry width is the longest code the helper reports plus 2; EntryCode and EntryName in
  // lstKjdmClick parse with the same width. For example, a longest code of 4 gives 6.
  m_codeWidth = MaxAccountCodeLength(m_set.dbName, 1) + 2;
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName,
                 QStringLiteral("select * from kjkmEndALL where ") + m_accountCondition +
                     QStringLiteral(" order by dm"),
                 false, {}, {}, {}, {}, true))
    return;
  try {
    m_accounts = ReadAccounts(*q);
  } catch (const jetdb::Error& e) {
    // On a read error m_accounts stays empty, the query is still closed, and the empty-list
    // message below follows.
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  for (const LedgerAccount& a : m_accounts) lstKjdm->addItem(AccountEntry(a.dm, a.mc, m_codeWidth));
  // An empty list explains how accounts and holder items must be configured before a journal
  // exists.
  if (lstKjdm->count() == 0)
    ShowMessage(QStringLiteral(
        "本账套没有日记账！\r\r注意：日记账需要设置才会有！设置步骤：\r\r1)在[会计科目设置]中对["
        "现金或银行存款]设置"
        "[户头]、或[日记账]属性；\r2)在[辅助科目设置]中增加具体的[户头]名称，如：某某银行某支行、、、"));
}

void TfrmScRjz2::lstKjdmClick() {
  QListWidgetItem* current = lstKjdm->currentItem();
  if (!current) return;
  m_accountEntry = current->text();
  Panel3->setText(m_accountEntry);
  m_code = EntryCode(m_accountEntry, m_codeWidth);
  m_name = EntryName(m_accountEntry, m_codeWidth);
  // An account missing from m_accounts gets sx 0, so no items are loaded for it.
  const LedgerAccount* a = FindAccount(m_accounts, m_code);
  m_sx = a ? a->sx : 0;
  // The items and grid of the previous account are cleared first, so a row from another account is
  // never left on screen.
  chkLstFzdm->clear();
  m_items.clear();
  ClearGrid();
  m_itemId.clear();
  m_itemSx = 0;
  if (m_sx == 1 || m_sx == 2) {
    DbQuery q;
    if (OpenQuery(q, m_set.dbName,
                  QStringLiteral("select py, wb, mc,id,sx from fzkmGL where ") +
                      QStringLiteral(" ((bh = 1) or (bh = 2)) ") + QStringLiteral(" order by py"),
                  false, {}, {}, {}, {}, true)) {
      try {
        for (q->first(); !q->eof(); q->next())
          m_items << Item{q->fieldByName(QStringLiteral("id")).asString().trimmed(),
                          q->fieldByName(QStringLiteral("mc")).asString().trimmed(),
                          int(q->fieldByName(QStringLiteral("sx")).asInteger())};
      } catch (const jetdb::Error& e) {
        ShowDbError(e.message(), DbFilePath(m_set.dbName));
      }
    }
    CloseQuery(q, true);
    for (const Item& it : m_items) chkLstFzdm->addEntry(ItemEntry(it.mc, it.id, kItemGap));
  }
  ApplyColumnRule();
}

void TfrmScRjz2::chkLstFzdmClick(int row) {
  // A ticked row is reserved for printing and does not change the display.
  if (row < 0 || chkLstFzdm->isTicked(row)) return;
  lblNOData->hide();
  const QString entry = chkLstFzdm->entryText(row);
  m_itemId = ItemEntryId(entry);
  QString itemName = ItemEntryName(entry, kItemGap);
  m_itemSx = 0;
  // When the id is found, the item's sx and name come from m_items, and the last match wins.
  // Otherwise the name parsed from the entry is kept and sx stays 0.
  for (const Item& it : m_items)
    if (it.id == m_itemId) {
      m_itemSx = it.sx;
      itemName = it.mc;
    }
  Panel3->setText(m_accountEntry + QStringLiteral("--") + itemName);
  ShowLoadingNote();
  // Resetting the check box keeps the foreign columns hidden until the user asks for them, even
  // for a foreign-currency item.
  chkDspALL->setChecked(false);
  chkDspALL->setVisible(m_itemSx == 1);
  QList<LedgerQueryRow> rows;
  int year = 0, m1 = 0, m2 = 0;
  QString id;
  // Any missing set, database, account or valid period, or an id that SqlNumberText rejects, skips
  // the query; the grid is then refilled empty and the no-data label appears.
  if (cmbZT->currentIndex() >= 0 && !m_set.dbName.isEmpty() && !m_code.isEmpty() && Period(&year, &m1, &m2) &&
      SqlNumberText(m_itemId, id)) {
    DbQuery q;
    try {
      // For item id 12 the filter ends in "and  (fzdm1 = 12)", after the month condition for m1 to
      // m2.
      const QString sql = QStringLiteral("select * from ") + SqlName(m_source) + QStringLiteral(" where ") +
                          MonthCondition(m1, m2) + QStringLiteral(" and  (fzdm1 = ") + id +
                          QStringLiteral(")");
      if (OpenQuery(q, m_set.dbName, sql, false, m_code, m_code, QString::number(year), {}, true))
        rows = ReadBookRows(*q);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(m_set.dbName));
    }
    CloseQuery(q, true);
  }
  BookGridColumns cols;
  cols.count = kCols;
  // Debit starts at column 10, the journal layout adds the columns from 7 on, and foreign figures
  // start at column 13 with 2 places.
  cols.debitCol = 10;
  cols.journal = true;
  cols.quantityFrom = 13;
  cols.quantityPlaces = 2;
  RefillGrid(BookGridTexts(rows, cols));
  ApplyColumnRule();
  HideLoadingNote();
  if (rows.isEmpty()) lblNOData->show();
}

void TfrmScRjz2::btnToXLSClick() {
  // Nothing happens without a set and a highlighted account.
  if (cmbZT->currentIndex() < 0 || !lstKjdm->currentItem()) return;
  QListWidgetItem* item = chkLstFzdm->currentItem();
  if (!item) {
    ShowMessage(QStringLiteral("请点击 [不是勾选] 左侧下方的科目才可以显示、导出。"));
    return;
  }
  // The helper returns a non-empty refusal for the ticked count it rejects, and export stops with
  // that message.
  const QString refusal = TickedExportRefusal(chkLstFzdm->tickedCount());
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  QString name = cmbZT->currentText() + QStringLiteral("_") + lblTitle->text() + QStringLiteral("_") +
                 lstKjdm->currentItem()->text() + QStringLiteral("_") + item->text() +
                 QStringLiteral(".xlsx");
  // Spaces are stripped from the file name, which is built from the set, the title, the account
  // entry and the item entry.
  name.remove(QLatin1Char(' '));
  ExportGridToExcel(StringGrid1, name, lblTitle->text(), 0, {}, {}, {});
}

void TfrmScRjz2::btnPrintClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套!"));
    return;
  }
  if (m_code.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个会计科目!"));
    return;
  }
  const QList<int> ticked = chkLstFzdm->tickedRows();
  if (ticked.isEmpty()) {
    ShowMessage(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
    return;
  }
  BookPrintRequest request;
  request.source = 4;
  // One print request carries the current account with all of its ticked items.
  request.accounts << BookPrintAccount{m_code, m_name, m_sx};
  for (int row : ticked) {
    const QString id = ItemEntryId(chkLstFzdm->entryText(row));
    // Items not found in m_items are printed with an empty name and flag 0.
    BookPrintItem it{id, QString(), 0, QString()};
    for (const Item& i : m_items)
      if (i.id == id) {
        it.name = i.mc;
        it.flag = i.sx;
      }
    request.items << it;
  }
  RunBookPrint(this, m_set, edtY1->text(), edtM1->text(), edtM2->text(), request);
}
