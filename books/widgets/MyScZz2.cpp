/*
 * Builds the general ledger window. cmbZTSelect resets the window and reads accounts from
 * ScZz2AccountTable; when that table is kjkmGL, only rows with jc = 1 are read. The radio group
 * and the filter box narrow the tickable account list through FillAccountList. Clicking an
 * unticked account loads its rows from ScZz2QueryName for the year and months and derives
 * month-end balances. ShowRows then draws either every line or, with chkDspYJLJ checked, only the
 * month totals and running totals. m_rows, m_rowsOpen and m_balances are always cleared together;
 * ticked accounts are printed together, and only the highlighted account is exported.
 */
#include "books/widgets/MyScZz2.h"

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
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"

// These globals choose the row query and the account table; the account table also decides the
// code width and the account query.
QString ScZz2QueryName = QStringLiteral("zbzz13");
QString ScZz2AccountTable = QStringLiteral("kjkmGL");
TfrmScZz2* frmScZz2 = nullptr;

namespace {

constexpr int kCols = 10;
constexpr int kWidths[kCols] = {28, 40, 30, 30, 40, 40, 180, 100, 100, 100};
const char* const kHeads[kCols] = {"行号",   "年",   "月",   "日",   "凭证号",
                                   "附件数", "摘要", "借方", "贷方", "余额"};

// Compared without case, so "KJKMGL" counts the same as "kjkmGL".
bool overChart() { return ScZz2AccountTable.compare(QStringLiteral("kjkmgl"), Qt::CaseInsensitive) == 0; }

}  // namespace

TfrmScZz2::TfrmScZz2(QWidget* parent) : LedgerWindow(parent, "frmScZz2", QStringLiteral("总分类账")) {
  frmScZz2 = this;
  makeTopBar(QStringLiteral("总分类账"));
  chkDspYJLJ = named(new QCheckBox(QStringLiteral("只显示月计累计，不显示明细数据"), Panel1), "chkDspYJLJ");
  connect(chkDspYJLJ, &QCheckBox::clicked, this, [this] { chkDspYJLJClick(); });
  makeGrid(kCols, QStringLiteral("正在导入数据，请稍候......"));
  makeAccountList(QStringLiteral("会计科目"));
  makeSearch();
  makeButtons(QStringLiteral("预览及打印"), QStringLiteral("导出到Excel"));
  QHBoxLayout* ticks = tickButtons();
  connect(btnALLYes, &QPushButton::clicked, this, [this] { chkLstKjdm->tickAll(true); });
  connect(btnALLNO, &QPushButton::clicked, this, [this] { chkLstKjdm->tickAll(false); });
  auto* note = namedLabel(this, "Panel5",
                          QStringLiteral("打勾的科目用于打印，不会更新显示；不打勾而高亮的科目才显示"));

  layOutTopBar({chkDspYJLJ});
  QVBoxLayout* left = accountColumn(1);
  left->addLayout(ticks);
  layOutWindow(left, gridColumn({}, true), buttonRow(note));
  chkLstKjdm->setFixedWidth(250);
  resize(1000, 700);

  FillSets();
  ResetWindow(0);
  FitFormToScreen(this);
}

TfrmScZz2::~TfrmScZz2() {
  if (frmScZz2 == this) frmScZz2 = nullptr;
}

void TfrmScZz2::FormClose() {
  m_rows.clear();
  CloseBookPrint(this);
  LedgerWindow::FormClose();
}

// Entry width for building and parsing account entries: 10 when the account table is kjkmGL, 15
// otherwise. Every AccountEntry and EntryCode call in this window uses it.
int TfrmScZz2::codeWidth() const { return overChart() ? 10 : 15; }

void TfrmScZz2::SetupGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kCols);
  for (int c = 0; c < kCols; ++c) {
    g->setCell(c, 0, QString::fromUtf8(kHeads[c]));
    g->setColWidth(c, kWidths[c]);
  }
  gridDelegate()->setFigureColumns(7, 9, 2, 12);
  FitGrid();
}

// Stores the radio choice, filter and period; rdoGrpKjkmUseClick compares a new click against
// m_kjkmUse.
void TfrmScZz2::RememberInputs() {
  m_kjkmUse = rdoGrpKjkmUse->itemIndex();
  m_kjkmFilter = edtFilter_Kjkm->text();
  RememberPeriod();
}

void TfrmScZz2::ResetWindow(int mode) {
  Panel3->setText(QStringLiteral("当前科目"));
  lblYeFx->clear();
  lblLoading->hide();
  lblNOData->hide();
  chkDspYJLJ->setChecked(false);
  // Mode 3 keeps the period, the begin label and the radio choice. Every other mode sets the
  // current year, months 1 to 12 and radio 0; cmbZTSelect then replaces the year with the set's
  // booking year.
  if (mode != 3) {
    lblBeginYM->clear();
    edtY1->setText(QString::number(Today().year()));
    edtM1->setText(QStringLiteral("1"));
    edtM2->setText(QStringLiteral("12"));
    rdoGrpKjkmUse->setItemIndex(0);
  }
  edtFilter_Kjkm->clear();
  chkLstKjdm->clear();
  SetupGrid();
  ClearGrid();
  m_code.clear();
  m_rows.clear();
  m_rowsOpen = false;
  m_balances.clear();
  RememberInputs();
}

void TfrmScZz2::cmbZTSelect() {
  if (cmbZT->currentIndex() < 0) return;
  ResetWindow(1);
  m_accounts.clear();
  // The list stays empty until accounts are read without error, because FillAccountList and
  // rdoGrpKjkmUseClick both check m_accountsOpen.
  m_accountsOpen = false;
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  RememberInputs();
  if (m_set.dbName.isEmpty()) return;
  ClearGrid();
  const QString sql = overChart() ? QStringLiteral("select * from kjkmGL where (jc = 1) order by dm")
                                  : QStringLiteral("select * from ") + SqlName(ScZz2AccountTable) +
                                        QStringLiteral(" order by dm");
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, sql, false, {}, {}, {}, {}, true)) return;
  try {
    m_accounts = ReadAccounts(*q);
    m_accountsOpen = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  FillAccountList(0, QString());
}

void TfrmScZz2::FillAccountList(int choice, const QString& filter) {
  chkLstKjdm->clear();
  // Nothing is listed when m_sets is false or the accounts were not read.
  if (!m_sets || !m_accountsOpen) return;
  QSet<QString> inUse;
  if (choice == 1 || choice == 2) {
    // Level-1 codes under which balances or lines were booked.
    const int level1 = m_set.codeRule.isEmpty() ? 0 : m_set.codeRule.left(1).toInt();
    if (level1 < 1 || !ReadUsedCodes(choice, &inUse, level1)) return;
  }
  const int width = codeWidth();
  for (const LedgerAccount& a : m_accounts) {
    // Choices 1 and 2 keep only codes returned by ReadUsedCodes; the filter is matched against the
    // code, name, py and wb.
    if ((choice == 1 || choice == 2) && !inUse.contains(a.dm)) continue;
    if (!MatchesFilter({a.dm, a.mc, a.py, a.wb}, filter)) continue;
    chkLstKjdm->addEntry(AccountEntry(a.dm, a.mc, width));
  }
}

void TfrmScZz2::btnFilter_KjkmClick() {
  const QString text = edtFilter_Kjkm->text().trimmed();
  FillAccountList(rdoGrpKjkmUse->itemIndex(), text);
  m_kjkmFilter = text;
}

void TfrmScZz2::rdoGrpKjkmUseClick(int choice) {
  // Clicking the current choice again does nothing, and so does any click while no accounts are
  // loaded.
  if (choice == m_kjkmUse || !m_sets || !m_accountsOpen) return;
  ResetWindow(3);
  edtFilter_Kjkm->clear();
  FillAccountList(choice, QString());
  m_kjkmUse = choice;
}

void TfrmScZz2::chkLstKjdmClick(int row) {
  lblNOData->hide();
  // The no-data label is hidden even when the click lands on a ticked row, which is otherwise
  // ignored.
  if (row < 0 || chkLstKjdm->isTicked(row)) return;
  const QString entry = chkLstKjdm->entryText(row);
  Panel3->setText(entry);
  ShowLoadingNote();
  m_code = EntryCode(entry, codeWidth());
  const LedgerAccount* a = FindAccount(m_accounts, m_code);
  // An account missing from m_accounts is treated as debit side (fx 0).
  m_side = a ? a->fx : 0;
  lblYeFx->setText(m_side == 0 ? QStringLiteral("余额方向：借方") : QStringLiteral("余额方向：贷方"));
  OpenLedgerRows();
  ShowRows();
  HideLoadingNote();
  if (m_rows.isEmpty()) lblNOData->show();
}

void TfrmScZz2::OpenLedgerRows() {
  m_rows.clear();
  m_rowsOpen = false;
  m_balances.clear();
  int year = 0, m1 = 0, m2 = 0;
  // With no set, database, account or valid period, m_rowsOpen stays false and ShowRows clears the
  // grid.
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty() || m_code.isEmpty() || !Period(&year, &m1, &m2))
    return;
  DbQuery q;
  try {
    const QString sql = QStringLiteral("select * from ") + SqlName(ScZz2QueryName) +
                        QStringLiteral(" where ") + MonthCondition(m1, m2);
    // Passes m_code and m_code followed by "z" as the two code arguments, for example 1002 and
    // 1002z; the journal window passes one code twice.
    if (!OpenQuery(q, m_set.dbName, sql, false, m_code, m_code + QStringLiteral("z"), QString::number(year),
                   {}, true))
      return;
    m_rows = ReadBookRows(*q);
    m_rowsOpen = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  m_balances = MonthEndBalances(m_rows);
}

void TfrmScZz2::ShowRows() {
  if (!m_rowsOpen) {
    ClearGrid();
    return;
  }
  const bool totalsOnly = chkDspYJLJ->isChecked();
  BookGridColumns cols;
  // The month-end balances are passed along so the totals-only view can show them.
  RefillGrid(BookGridTexts(m_rows, cols, totalsOnly, &m_balances));
}

void TfrmScZz2::chkDspYJLJClick() {
  // Toggling the check box without loaded rows leaves the grid untouched.
  if (!m_rowsOpen) return;
  ShowRows();
}

void TfrmScZz2::btnToXLSClick() {
  const int row = chkLstKjdm->currentRow();
  if (cmbZT->currentIndex() < 0 || row < 0) return;
  const QString refusal = TickedExportRefusal(chkLstKjdm->tickedCount());
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  const QString entry = chkLstKjdm->entryText(row);
  const QString name = BookExportName(m_set.name, QStringLiteral("总分类账"), edtY1->text(), edtM1->text(),
                                      edtM2->text(), {entry});
  // The balance side text comes from the last account clicked.
  ExportGridToExcel(StringGrid1, name, QStringLiteral("总分类账"), 11, m_set.name, entry,
                    m_side == 0 ? QStringLiteral("借方") : QStringLiteral("贷方"));
}

void TfrmScZz2::btnPrintClick() {
  if (cmbZT->currentIndex() < 0 || m_set.dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套!"));
    return;
  }
  const QList<int> ticked = chkLstKjdm->tickedRows();
  if (ticked.isEmpty()) {
    ShowMessage(QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
    return;
  }
  BookPrintRequest request;
  // Every ticked account is sent with flag 0 and no items; codes and names are parsed with
  // codeWidth().
  request.source = 1;
  for (int row : ticked) {
    const QString entry = chkLstKjdm->entryText(row);
    request.accounts << BookPrintAccount{EntryCode(entry, codeWidth()), EntryName(entry, codeWidth()), 0};
  }
  RunBookPrint(this, m_set, edtY1->text(), edtM1->text(), edtM2->text(), request);
}
