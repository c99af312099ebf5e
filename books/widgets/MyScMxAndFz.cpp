/*
 * Shows, for the chosen account set, the detail ledger of one account or the auxiliary ledger of
 * that account and one of its items, over months m1..m2 of one year. Choosing a set loads every
 * account into m_accounts, and FillAccountList filters them into chkLstKjdm. Clicking an unticked
 * account loads its rows from zbmxA13 with month-end balances and, when the account's sx is above
 * 0, fills the item list. Clicking an unticked item reloads the rows from zbmf14 for that item,
 * without balances. m_auxiliary records which ledger is current, and it steers btnALLYes, the
 * quantity columns, the export format and the print request.
 */
#include "books/widgets/MyScMxAndFz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "books/widgets/BookPrintHandOver.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyHelp.h"

namespace {

// Sixteen grid columns: the ten named in kHeads, then six quantity or currency columns (10–15)
// that stay at width 0 until ApplyQuantityColumns opens them.
constexpr int kCols = 16;
constexpr int kWidths[10] = {28, 40, 30, 30, 40, 40, 185, 100, 100, 100};
const char* const kHeads[10] = {"行号", "年", "月", "日", "凭证号", "附件数", "摘要", "借方", "贷方", "余额"};
// The same gap is given to ItemEntry when item entries are built and to ItemEntryName when a name
// is read back, so one constant keeps the two in step.
constexpr int kItemGap = 50;

}  // namespace

TfrmScMxAndFz::TfrmScMxAndFz(QWidget* parent)
    : LedgerWindow(parent, "frmScMxAndFz", QStringLiteral("明细分类账")) {
  makeTopBar(QStringLiteral("明细分类账"));
  chkDspSLWB = named(new QCheckBox(QStringLiteral("显示数量或外币信息"), Panel1), "chkDspSLWB");
  chkDspYJLJ = named(new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), Panel1), "chkDspYJLJ");
  // Toggling the box only opens or closes columns 10–15; the loaded rows are not reread.
  connect(chkDspSLWB, &QCheckBox::clicked, this, [this] { ApplyQuantityColumns(); });
  connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
  makeGrid(kCols, QStringLiteral("正在导入数据，请稍候......"));
  chkLockToZY = named(new QCheckBox(QStringLiteral("锁定至摘要列"), this), "chkLockToZY");
  connect(chkLockToZY, &QCheckBox::clicked, this, [this](bool on) { LockToEntryText(on); });
  makeAccountList(QStringLiteral("会计科目"));
  makeSearch();
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到Excel"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  btnHelp->setAutoDefault(false);
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(9); });

  Panel6 = namedLabel(this, "Panel6", QStringLiteral("辅助科目"));
  Panel6->setAlignment(Qt::AlignCenter);
  paintGrey(Panel6);
  edtFilter_Fzkm = namedEdit(this, "edtFilter_Fzkm", 40);
  edtFilter_Fzkm->installEventFilter(this);
  btnFilter_Fzkm = namedButton(this, "btnFilter_Fzkm", QStringLiteral("过滤"));
  btnFilter_Fzkm->setAutoDefault(false);
  connect(btnFilter_Fzkm, &QPushButton::clicked, this, [this] { btnFilter_FzkmClick(); });
  rdoGrpFzkmUse =
      new RadioGroup(this, "rdoGrpFzkmUse", QString(),
                     {QStringLiteral("全部"), QStringLiteral("曾经用过"), QStringLiteral("本年用过")}, 3);
  connect(rdoGrpFzkmUse, &RadioGroup::clicked, this, [this](int choice) { rdoGrpFzkmUseClick(choice); });
  chkLstFzdm = makeList(this, "chkLstFzdm");
  connect(chkLstFzdm, &LedgerList::entryClicked, this, [this](int row) { chkLstFzdmClick(row); });
  // Unticking an item makes the item list the one btnALLYes ticks; chkLstKjdmClickCheck turns it
  // back to the account list when an account is unticked.
  connect(chkLstFzdm, &LedgerList::entryTicked, this, [this](int, bool ticked) {
    if (!ticked) m_auxiliary = true;
  });
  lblFzkmNum = namedLabel(this, "lblFzkmNum");
  QHBoxLayout* ticks = tickButtons();
  // The item list is ticked when the item ledger is shown or the current account has items (m_sx >
  // 0); otherwise the account list is. btnALLNO clears both lists.
  connect(btnALLYes, &QPushButton::clicked, this,
          [this] { (m_auxiliary || m_sx > 0 ? chkLstFzdm : chkLstKjdm)->tickAll(true); });
  connect(btnALLNO, &QPushButton::clicked, this, [this] {
    chkLstKjdm->tickAll(false);
    chkLstFzdm->tickAll(false);
  });
  auto* note = namedLabel(this, "Panel5",
                          QStringLiteral("打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"));

  layOutTopBar({chkDspSLWB, chkDspYJLJ});
  QVBoxLayout* left = accountColumn(3);
  left->addWidget(Panel6);
  auto* itemFilter = new QHBoxLayout;
  itemFilter->addWidget(edtFilter_Fzkm, 1);
  itemFilter->addWidget(btnFilter_Fzkm);
  left->addLayout(itemFilter);
  left->addWidget(rdoGrpFzkmUse);
  left->addWidget(chkLstFzdm, 2);
  left->addWidget(lblFzkmNum);
  left->addLayout(ticks);
  layOutWindow(left, gridColumn({chkLockToZY}, true), buttonRow(note, {btnHelp}));
  chkLstKjdm->setFixedWidth(260);
  chkLstFzdm->setFixedWidth(260);
  resize(1000, 700);

  // Reset(false) also sets the year to today's year and the months to 1–12, builds the grid and
  // records these as the remembered inputs.
  FillSets();
  Reset(false);
  FitFormToScreen(this);
}

TfrmScMxAndFz::~TfrmScMxAndFz() = default;

// The row and item lists are dropped before the print window tied to this form is closed.
void TfrmScMxAndFz::FormClose() {
  m_rows.clear();
  m_items.clear();
  CloseBookPrint(this);
  LedgerWindow::FormClose();
}

// Enter in the item filter only moves focus to the filter button and is consumed; it does not run
// the filter.
bool TfrmScMxAndFz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtFilter_Fzkm && isEnterPress(event)) {
    btnFilter_Fzkm->setFocus(Qt::TabFocusReason);
    return true;
  }
  return LedgerWindow::eventFilter(watched, event);
}

void TfrmScMxAndFz::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kCols);
  for (int c = 0; c < 10; ++c) {
    g->setCell(c, 0, QString::fromUtf8(kHeads[c]));
    g->setColWidth(c, kWidths[c]);
  }
  for (int c = 10; c < kCols; ++c) g->setColWidth(c, 0);
  // Columns 7–9 (借方, 贷方, 余额) and columns 10–15 are registered as two separate figure ranges, each
  // with its own settings.
  gridDelegate()->setFigureColumns(7, 9, 2, 12);
  gridDelegate()->setFigureColumns(10, 15, 4, 14);
  FitGrid();
  // Each rebuild of the grid reapplies the current state of the lock checkbox.
  LockToEntryText(chkLockToZY->isChecked());
}

// The stored use choices let the two radio handlers ignore a click on the choice that is already
// active.
void TfrmScMxAndFz::RememberInputs() {
  RememberPeriod();
  m_kjkmFilter = edtFilter_Kjkm->text();
  m_fzkmFilter = edtFilter_Fzkm->text();
  m_kjkmUse = rdoGrpKjkmUse->itemIndex();
  m_fzkmUse = rdoGrpFzkmUse->itemIndex();
}

void TfrmScMxAndFz::ShowItemSection(bool shown) {
  for (QWidget* w :
       QList<QWidget*>{Panel6, edtFilter_Fzkm, btnFilter_Fzkm, rdoGrpFzkmUse, chkLstFzdm, lblFzkmNum})
    w->setVisible(shown);
}

// Both modes clear the lists, the current account and item, the rows and the balances, and hide
// the item section. Only keepPeriod == false also restores the year, the months and the two use
// choices.
void TfrmScMxAndFz::Reset(bool keepPeriod) {
  Panel3->setText(QStringLiteral("当前科目"));
  lblYeFx->clear();
  lblFzkmNum->clear();
  lblLoading->hide();
  lblNOData->hide();
  chkDspSLWB->setChecked(false);
  chkDspSLWB->hide();
  chkDspYJLJ->setChecked(false);
  if (!keepPeriod) {
    lblBeginYM->clear();
    edtY1->setText(QString::number(Today().year()));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    rdoGrpKjkmUse->setItemIndex(0);
    // The item list defaults to choice 1, which matches the initial value of m_fzkmUse.
    rdoGrpFzkmUse->setItemIndex(1);
  }
  edtFilter_Kjkm->clear();
  edtFilter_Fzkm->clear();
  chkLstKjdm->clear();
  chkLstFzdm->clear();
  m_items.clear();
  m_itemsOpen = false;
  ShowItemSection(false);
  SetupGrid();
  ClearGrid();
  m_auxiliary = false;
  m_code.clear();
  m_name.clear();
  m_accountEntry.clear();
  m_sx = m_fx = 0;
  m_itemId.clear();
  m_itemSx = 0;
  m_rows.clear();
  m_rowsOpen = false;
  m_balances.clear();
  RememberInputs();
}

void TfrmScMxAndFz::cmbZTSelect() {
  // A negative index means no set is chosen, so the window is left as it is.
  if (cmbZT->currentIndex() < 0) return;
  Reset(false);
  m_accounts.clear();
  m_accountsOpen = false;
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  RememberInputs();
  // Without a database name the account list stays empty.
  if (m_set.dbName.isEmpty()) return;
  // Two characters are added to the longest code. For example, a longest code of 8 gives a width
  // of 10. AccountEntry, EntryCode and EntryName all receive this width, so entries written and
  // entries parsed line up.
  m_codeWidth = MaxAccountCodeLength(m_set.dbName, 1) + 2;
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmEndALL order by dm"), false, {}, {}, {},
                 {}, true))
    return;
  // When reading fails the error is shown and m_accountsOpen stays false, so FillAccountList
  // leaves the list empty; the query is closed in both cases.
  try {
    m_accounts = ReadAccounts(*q);
    m_accountsOpen = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  FillAccountList();
}

void TfrmScMxAndFz::FillAccountList() {
  chkLstKjdm->clear();
  if (!m_accountsOpen) return;
  const int choice = rdoGrpKjkmUse->itemIndex();
  QSet<QString> inUse;
  // Choices 1 and 2 keep only the codes that ReadUsedCodes returns; if that read fails the list
  // stays empty. Choice 0 lists every account.
  if ((choice == 1 || choice == 2) && !ReadUsedCodes(choice, &inUse)) return;
  const QString filter = edtFilter_Kjkm->text().trimmed();
  for (const LedgerAccount& a : m_accounts) {
    if ((choice == 1 || choice == 2) && !inUse.contains(a.dm)) continue;
    // The filter text is matched against the code, the name, py and wb.
    if (!MatchesFilter({a.dm, a.mc, a.py, a.wb}, filter)) continue;
    chkLstKjdm->addEntry(AccountEntry(a.dm, a.mc, m_codeWidth), a.sx);
  }
}

void TfrmScMxAndFz::FillItemList() {
  chkLstFzdm->clear();
  m_items.clear();
  m_itemsOpen = false;
  lblFzkmNum->clear();
  // Items exist only for an account with a positive sx, so without a set, a current account or
  // such an sx the list stays empty.
  if (m_set.dbName.isEmpty() || m_code.isEmpty() || m_sx <= 0) return;
  const int choice = rdoGrpFzkmUse->itemIndex();
  const QString code = SqlQuoted(m_code);
  QString sql;
  // Choices 1 and 2 take the distinct item ids that pzGL or yeGL record for this account and look
  // their details up in fzkmGL. Because the join is a LEFT JOIN, an id missing from fzkmGL still
  // gives a row with empty details. Choice 0 lists every item of the class that AuxClassFilter
  // selects for m_sx.
  if (choice == 1 || choice == 2) {
    int year = 0;
    // If choice 2 finds no valid year in edtY1, the item list stays empty.
    if (choice == 2 && !ParseYear(edtY1->text(), &year)) return;
    // The text closes the kjdm condition and opens a year condition, so for a year Y the WHERE
    // clause reads (kjdm=code) and (year=Y). Without it the clause reads (kjdm=code).
    const QString inYear = choice == 2 ? QStringLiteral(") and (year=%1").arg(year) : QString();
    sql = QStringLiteral("SELECT a.* FROM (select distinct fzdm1 from pzGL WHERE (kjdm=") + code + inYear +
          QStringLiteral(") UNION  select distinct fzdm1 from yeGL WHERE (kjdm=") + code + inYear +
          QStringLiteral(
              ")) AS d LEFT JOIN (SELECT py,wb,mc,id,sx,dwmc FROM fzkmGL) AS a ON a.id=d.fzdm1 ORDER BY "
              "a.py ");
  } else {
    sql = QStringLiteral("select py, wb, mc,id,sx,dwmc from fzkmGL where ") + AuxClassFilter(m_sx) +
          QStringLiteral(" order by py");
  }
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, sql, false, {}, {}, {}, {}, true)) return;
  try {
    for (q->first(); !q->eof(); q->next()) {
      auto text = [&](const char* f) { return q->fieldByName(QLatin1String(f)).asString(); };
      Item it;
      it.id = text("id").trimmed();
      it.mc = text("mc").trimmed();
      it.py = text("py");
      it.wb = text("wb");
      it.dwmc = text("dwmc").trimmed();
      it.sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
      m_items << it;
    }
    m_itemsOpen = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  // The count covers every loaded item, before the text filter below removes any.
  lblFzkmNum->setText(QStringLiteral("<--") + QString::number(m_items.size()) + QStringLiteral("个"));
  const QString filter = edtFilter_Fzkm->text().trimmed();
  for (const Item& it : m_items)
    if (MatchesFilter({it.mc, it.py, it.wb}, filter)) chkLstFzdm->addEntry(ItemEntry(it.mc, it.id, kItemGap));
}

// The pointer points into m_items and stays valid only until FillItemList or Reset clears that
// list.
const TfrmScMxAndFz::Item* TfrmScMxAndFz::FindItem(const QString& id) const {
  for (const Item& it : m_items)
    if (it.id == id) return &it;
  return nullptr;
}

void TfrmScMxAndFz::rdoGrpKjkmUseClick(int choice) {
  // A repeated choice, or a click before any accounts are loaded, is ignored. Reset(true) keeps
  // the period but drops the current account and the grid.
  if (choice == m_kjkmUse || !m_accountsOpen) return;
  Reset(true);
  edtFilter_Kjkm->clear();
  FillAccountList();
  m_kjkmUse = choice;
}

void TfrmScMxAndFz::btnFilter_KjkmClick() {
  // The trimmed text is written back first, so the remembered filter equals the one that was
  // applied.
  edtFilter_Kjkm->setText(edtFilter_Kjkm->text().trimmed());
  FillAccountList();
  m_kjkmFilter = edtFilter_Kjkm->text();
}

void TfrmScMxAndFz::rdoGrpFzkmUseClick(int choice) {
  // A new choice changes the SQL, so the items are read from the database again and not just
  // filtered.
  if (choice == m_fzkmUse || !m_itemsOpen) return;
  edtFilter_Fzkm->clear();
  FillItemList();
  m_fzkmUse = choice;
}

void TfrmScMxAndFz::btnFilter_FzkmClick() {
  edtFilter_Fzkm->setText(edtFilter_Fzkm->text().trimmed());
  FillItemList();
  m_fzkmFilter = edtFilter_Fzkm->text();
}

void TfrmScMxAndFz::chkLstKjdmClickCheck(int, bool ticked) {
  if (!ticked) m_auxiliary = false;
}

// params supplies the three query parameters: the account code twice and the year. When the query
// fails, m_rowsOpen stays false and ShowRows clears the grid. Month-end balances are computed only
// for the account ledger.
void TfrmScMxAndFz::LoadRows(const QString& sql, const QStringList& params) {
  m_rows.clear();
  m_rowsOpen = false;
  m_balances.clear();
  DbQuery q;
  try {
    if (!OpenQuery(q, m_set.dbName, sql, false, params.value(0), params.value(1), params.value(2), {}, true))
      return;
    m_rows = ReadBookRows(*q);
    m_rowsOpen = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  if (!m_auxiliary) m_balances = MonthEndBalances(m_rows);
}

void TfrmScMxAndFz::chkLstKjdmClick(int row) {
  // A ticked entry is marked for printing, so clicking it does not change the view.
  if (row < 0 || chkLstKjdm->isTicked(row)) return;
  lblNOData->hide();
  m_auxiliary = false;
  rdoGrpFzkmUse->setItemIndex(1);
  m_fzkmUse = 1;
  edtFilter_Fzkm->clear();
  chkDspSLWB->setChecked(false);
  chkDspSLWB->hide();
  lblFzkmNum->clear();
  ShowLoadingNote();
  const QString entry = chkLstKjdm->entryText(row);
  Panel3->setText(entry);
  m_accountEntry = entry;
  m_code = EntryCode(entry, m_codeWidth);
  m_name = EntryName(entry, m_codeWidth);
  const LedgerAccount* a = FindAccount(m_accounts, m_code);
  m_sx = a ? a->sx : 0;
  m_fx = a ? a->fx : 0;
  // An fx of 0 is shown as a debit balance; any other value is shown as credit.
  lblYeFx->setText(m_fx == 0 ? QStringLiteral("余额方向：借方") : QStringLiteral("余额方向：贷方"));
  // The account ledger never shows columns 10–15.
  for (int c = 10; c < kCols; ++c) StringGrid1->setColWidth(c, 0);
  int year = 0, m1 = 0, m2 = 0;
  m_rows.clear();
  m_rowsOpen = false;
  // If no period can be read, no query runs: the grid is cleared and the no-data label appears.
  if (!m_set.dbName.isEmpty() && Period(&year, &m1, &m2))
    LoadRows(QStringLiteral("select * from zbmxA13 where ") + MonthCondition(m1, m2),
             {m_code, m_code, QString::number(year)});
  ShowRows();
  HideLoadingNote();
  if (m_rows.isEmpty()) lblNOData->show();
  // The item section appears, and its list is filled, only for an account whose sx is above 0.
  ShowItemSection(m_sx > 0);
  if (m_sx > 0) FillItemList();
}

void TfrmScMxAndFz::chkLstFzdmClick(int row) {
  if (row < 0 || chkLstFzdm->isTicked(row)) return;
  lblNOData->hide();
  m_auxiliary = true;
  const QString entry = chkLstFzdm->entryText(row);
  m_itemId = ItemEntryId(entry);
  const Item* it = FindItem(m_itemId);
  // An item missing from m_items counts as sx 0, and its name is then taken from the entry text.
  m_itemSx = it ? it->sx : 0;
  const QString itemName = it ? it->mc : ItemEntryName(entry, kItemGap);
  QString caption = m_accountEntry + QStringLiteral("--") + itemName;
  ShowLoadingNote();
  chkDspSLWB->setChecked(false);
  // Quantity or currency columns are offered when the account's sx is 4 or the item's sx is 1; the
  // checkbox then appears already ticked. The unit name is added to the caption for account sx 4
  // or 14, or item sx 1, when the item has a unit.
  const bool quantities = m_sx == 4 || m_itemSx == 1;
  chkDspSLWB->setVisible(quantities);
  chkDspSLWB->setChecked(quantities);
  if ((m_sx == 4 || m_sx == 14 || m_itemSx == 1) && it && !it->dwmc.isEmpty())
    caption += QStringLiteral("(计量单位：") + it->dwmc + QStringLiteral(")");
  Panel3->setText(caption);
  int year = 0, m1 = 0, m2 = 0;
  QString id;
  m_rows.clear();
  m_rowsOpen = false;
  // SqlNumberText must turn the item id into numeric text; if it cannot, no rows are read.
  if (!m_set.dbName.isEmpty() && Period(&year, &m1, &m2) && SqlNumberText(m_itemId, id))
    LoadRows(QStringLiteral("select * from zbmf14 where ") + MonthCondition(m1, m2) +
                 QStringLiteral(" and  (fzdm1 = ") + id + QStringLiteral(")"),
             {m_code, m_code, QString::number(year)});
  ShowRows();
  ApplyQuantityColumns();
  HideLoadingNote();
  if (m_rows.isEmpty()) lblNOData->show();
}

void TfrmScMxAndFz::ShowRows() {
  if (!m_rowsOpen) {
    ClearGrid();
    return;
  }
  const bool totalsOnly = chkDspYJLJ->isChecked();
  BookGridColumns cols;
  cols.count = kCols;
  // In the item view BookGridTexts fills columns from 10 on, and no balance table is passed, so it
  // gets nullptr.
  if (m_auxiliary) cols.quantityFrom = 10;
  RefillGrid(BookGridTexts(m_rows, cols, totalsOnly, m_auxiliary ? nullptr : &m_balances));
}

void TfrmScMxAndFz::chkDspYJLJClick() {
  if (!m_rowsOpen) return;
  ShowRows();
}

void TfrmScMxAndFz::ApplyQuantityColumns() {
  // The columns open only in the item view, for account sx 4 or item sx 1, with the box ticked.
  // Account sx 4 takes precedence and gives quantity and unit-price heads. Item sx 1 gives
  // currency and rate heads. In any other case the heads list is empty and every head becomes an
  // empty string.
  const bool shown = m_auxiliary && (m_itemSx == 1 || m_sx == 4) && chkDspSLWB->isChecked();
  QStringList heads;
  if (m_sx == 4)
    heads = {QStringLiteral("借方数量"), QStringLiteral("借方单价"), QStringLiteral("贷方数量"),
             QStringLiteral("贷方单价"), QStringLiteral("余额数量"), QStringLiteral("余额单价")};
  else if (m_itemSx == 1)
    heads = {QStringLiteral("借方外币"), QStringLiteral("借方汇率"), QStringLiteral("贷方外币"),
             QStringLiteral("贷方汇率"), QStringLiteral("余额外币"), QStringLiteral("余额汇率")};
  for (int c = 10; c < kCols; ++c) {
    StringGrid1->setCell(c, 0, heads.value(c - 10));
    StringGrid1->setColWidth(c, shown ? Fitted(100) : 0);
  }
  WidenToTitles();
}

void TfrmScMxAndFz::btnToXLSClick() {
  if (cmbZT->currentIndex() < 0) return;
  QListWidgetItem* account = chkLstKjdm->currentItem();
  QListWidgetItem* item = chkLstFzdm->isVisible() ? chkLstFzdm->currentItem() : nullptr;
  // An export needs a current account or, when the item list is visible, a current item.
  if (!account && !item) return;
  const int a = chkLstKjdm->tickedCount(), i = chkLstFzdm->tickedCount();
  // Export refuses any ticks. One tick in either list gives refusal 1, which is tested first, so
  // one tick in one list and three in the other still gives refusal 1. More than one tick gives
  // refusal 2.
  if (a == 1 || i == 1) {
    ShowMessage(TickedExportRefusal(1));
    return;
  }
  if (a > 1 || i > 1) {
    ShowMessage(TickedExportRefusal(2));
    return;
  }
  const QString accountEntry = account ? account->text() : m_accountEntry;
  QStringList entries{accountEntry};
  if (m_auxiliary && item) entries << item->text();
  const QString name = BookExportName(m_set.name, QStringLiteral("明细分类账"), edtY1->text(), edtM1->text(),
                                      edtM2->text(), entries);
  // The format code follows the attributes. For example, m_itemSx 1 gives 14, m_sx 14 with
  // m_itemSx 0 gives 13, and anything else gives 11.
  const int code = m_itemSx == 1 ? 14 : (m_sx == 4 || m_sx == 14) ? 13 : 11;
  ExportGridToExcel(StringGrid1, name, QStringLiteral("明细账"), code, m_set.name, accountEntry,
                    m_fx == 0 ? QStringLiteral("借方") : QStringLiteral("贷方"));
}

void TfrmScMxAndFz::btnPrintClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套!"));
    return;
  }
  const QList<int> accounts = chkLstKjdm->tickedRows();
  const QList<int> items = chkLstFzdm->tickedRows();
  // Printing needs ticks in exactly one of the two lists.
  if (accounts.isEmpty() && items.isEmpty()) {
    ShowMessage(
        QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。\r\r打印明细账、辅助账的具体勾选方法，"
                       "请见本处的操作说明。"));
    return;
  }
  if (!accounts.isEmpty() && !items.isEmpty()) {
    ShowMessage(QStringLiteral("勾选方法不对！\r\r打印明细账、辅助账的具体勾选方法，请见本处的操作说明。"));
    return;
  }
  BookPrintRequest request;
  // Account ticks send source 2 with each ticked account at sx 0. Item ticks send source 3 with
  // the current account and its sx, plus each ticked item. m_auxiliary is set to match.
  m_auxiliary = !items.isEmpty();
  if (!m_auxiliary) {
    request.source = 2;
    for (int row : accounts) {
      const QString entry = chkLstKjdm->entryText(row);
      request.accounts << BookPrintAccount{EntryCode(entry, m_codeWidth), EntryName(entry, m_codeWidth), 0};
    }
  } else {
    request.source = 3;
    request.accounts << BookPrintAccount{m_code, m_name, m_sx};
    for (int row : items) {
      const QString id = ItemEntryId(chkLstFzdm->entryText(row));
      const Item* it = FindItem(id);
      request.items << BookPrintItem{id, it ? it->mc : QString(), it ? it->sx : 0, it ? it->dwmc : QString()};
    }
  }
  RunBookPrint(this, m_set, edtY1->text(), edtM1->text(), edtM2->text(), request);
}
