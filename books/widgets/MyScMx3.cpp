/*
 * The multi-column detail ledger window. Choosing an account set loads its accounts, and the list
 * offers only accounts with sub-accounts, narrowed by usage and a text filter. Clicking an
 * unticked account runs up to five queries: its analysis sub-codes, the period's frame rows, the
 * amounts, and, in a set's first year that began after month 1, the openings. These are gathered
 * into m_input. Mx3Columns turns the sub-codes into columns, BuildGrid lays out ten fixed columns
 * plus two per analysis column, ApplyDirection hides columns by debit, credit or both, and
 * FillRows fills them. m_loaded gates the direction and sort clicks.
 */
#include "books/widgets/MyScMx3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <initializer_list>
#include <vector>

#include "books/print/MyPrintUtils.h"
#include "foundation/AccountSide.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/sheets/Workbook.h"

namespace {

// Widths of the ten fixed grid columns; every analysis column gets 100.
constexpr int kWidths[10] = {28, 40, 30, 30, 40, 40, 200, 100, 100, 100};
// Used both to build list entries and to parse the code back out of them, so both calls must use
// the same width.
constexpr int kEntryWidth = 14;

// The positions of a statement's fields, looked up by name at its first
// row rather than at every row; a missing field fails there as by name.
class FieldPositions {
 public:
  explicit FieldPositions(std::initializer_list<const char*> names) : m_names(names) {}
  // which is the position in the names list. Indexes are taken from the first dataset seen, so
  // each query gets a fresh reader.
  jetdb::Field operator()(jetdb::Dataset& q, int which) {
    if (m_at.empty())
      for (const char* name : m_names) {
        // Called only for its throw on a missing field; the result is discarded.
        q.fieldByName(QLatin1String(name));  // throws when missing
        m_at.push_back(q.fieldIndex(QLatin1String(name)));
      }
    return q.field(m_at[size_t(which)]);
  }

 private:
  std::vector<const char*> m_names;
  std::vector<int> m_at;
};

class FrameReader {
 public:
  Mx3FrameRow operator()(jetdb::Dataset& q) {
    auto text = [&](int f) { return m_at(q, f).asString(); };
    auto number = [&](int f) { return m_at(q, f).asFloat(); };
    return Mx3FrameRow{text(Year), text(Month), text(Flag), text(Pzh),
                       text(Zy),   number(Jf),  number(Df), number(Ye)};
  }

 private:
  // The enum order must match the name order in m_at, since an enum value is used as the position.
  enum { Year, Month, Flag, Pzh, Zy, Jf, Df, Ye };
  FieldPositions m_at{"year", "month", "flag", "pzh", "zy", "jf", "df", "ye"};
};

class AmountReader {
 public:
  Mx3AmountRow operator()(jetdb::Dataset& q) {
    auto text = [&](int f) {
      const jetdb::Field field = m_at(q, f);
      // Null fields become empty strings here; the numeric fields are read without this check.
      return field.isNull() ? QString() : field.asString();
    };
    auto number = [&](int f) { return m_at(q, f).asFloat(); };
    Mx3AmountRow a;
    a.dm = text(Dm).trimmed();
    a.year = text(Year);
    a.month = text(Month);
    a.flag = text(Flag);
    a.pzh = text(Pzh);
    a.zy = text(Zy);
    a.day = text(Day);
    a.fjs = text(Fjs);
    a.kjfx = AccountSideOf(m_at(q, Kjfx));
    a.jf = number(Jf);
    a.df = number(Df);
    a.ye = number(Ye);
    return a;
  }

 private:
  enum { Dm, Year, Month, Flag, Pzh, Zy, Day, Fjs, Kjfx, Jf, Df, Ye };
  FieldPositions m_at{"dm", "year", "month", "flag", "pzh", "zy", "day", "fjs", "kjfx", "jf", "df", "ye"};
};

}  // namespace

TfrmScMx3::TfrmScMx3(QWidget* parent) : LedgerWindow(parent, "frmScMx3", QStringLiteral("多栏明细账")) {
  makeTopBar(QStringLiteral("多 栏 明 细 账"));
  UpDownM1->hide();
  UpDownM2->hide();
  Label3 = namedLabel(Panel1, "Label3", QStringLiteral("分析方向："));
  rdoFX = new RadioGroup(Panel1, "rdoFX", QString(),
                         {QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("双方")}, 3);
  // Index 2 is 双方, so both debit and credit columns show at first.
  rdoFX->setItemIndex(2);
  connect(rdoFX, &RadioGroup::clicked, this, [this] { rdoFXClick(); });
  rdoSort = new RadioGroup(Panel1, "rdoSort", QString(),
                           {QStringLiteral("按科目代码排序"), QStringLiteral("按科目名称排序")}, 1);
  rdoSort->setItemIndex(0);
  connect(rdoSort, &RadioGroup::clicked, this, [this] { rdoSortClick(); });
  makeGrid(10, QStringLiteral("正在装载数据，请稍候......"));
  chkLockToZY = named(new QCheckBox(QStringLiteral("锁定至摘要列"), this), "chkLockToZY");
  connect(chkLockToZY, &QCheckBox::clicked, this, [this](bool on) { LockToEntryText(on); });
  makeAccountList(QStringLiteral(" 会计科目"));
  makeButtons(QStringLiteral("预览及打印表格内容"), QStringLiteral("导出表格内容到Excel"));

  layOutTopBar({Label3, rdoFX, rdoSort});
  layOutWindow(accountColumn(1), gridColumn({chkLockToZY}, true), buttonRow(nullptr));
  chkLstKjdm->setFixedWidth(250);
  resize(1000, 700);

  // Before any account is picked, m_input has no columns, so the grid has only its ten fixed
  // columns.
  BuildGrid();
  FillSets();
  Reset();
  FitFormToScreen(this);
}

// Quits any spreadsheet application still kept in m_app from a preview.
TfrmScMx3::~TfrmScMx3() { QuitSpreadsheetApp(m_app); }

void TfrmScMx3::FormClose() {
  // The loaded data is dropped, so the next open starts empty.
  m_input = Mx3Input();
  QuitSpreadsheetApp(m_app);
  LedgerWindow::FormClose();
}

void TfrmScMx3::RememberInputs() {
  RememberPeriod();
  // Stored so that rdoGrpKjkmUseClick and btnFilter_KjkmClick can skip a refill when nothing
  // changed.
  m_kjkmUse = rdoGrpKjkmUse->itemIndex();
  m_kjkmFilter = edtFilter_Kjkm->text().trimmed();
}

void TfrmScMx3::Reset() {
  lblBeginYM->clear();
  lblLoading->hide();
  lblNOData->hide();
  Panel3->setText(QStringLiteral("当前科目"));
  lblYeFx->clear();
  edtY1->setText(QString::number(Today().year()));
  edtM1->setText(QStringLiteral("1"));
  edtM2->setText(QStringLiteral("12"));
  rdoGrpKjkmUse->setItemIndex(0);
  edtFilter_Kjkm->clear();
  chkLstKjdm->clear();
  ClearGrid();
  m_code.clear();
  m_accountEntry.clear();
  m_loaded = false;
  RememberInputs();
}

void TfrmScMx3::cmbZTSelect() {
  if (cmbZT->currentIndex() < 0) return;
  Reset();
  m_accounts.clear();
  m_accountsOpen = false;
  // When the set cannot be read, the window stays in its reset state with no accounts.
  if (!ReadChosenSet()) return;
  edtY1->setText(m_set.jzYear);
  RememberInputs();
  if (m_set.dbName.isEmpty()) return;
  ClearGrid();
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, QStringLiteral("select * from kjkmGL order by dm"), false, {}, {}, {}, {},
                 true))
    return;
  // A database error leaves m_accountsOpen false, so FillAccountList shows nothing.
  try {
    m_accounts = ReadAccounts(*q);
    m_accountsOpen = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_set.dbName));
  }
  CloseQuery(q, true);
  FillAccountList();
  if (chkLstKjdm->count() == 0)
    ShowMessage(QStringLiteral(
        "本账套没有多栏账！\r\r因为本账套的所有会计科目均无下级科目！\r\r而只有有下级的会计科目才会"
        "自动有多栏账；\r注：即便设置了辅助科目也不会有多栏账。"));
}

void TfrmScMx3::FillAccountList() {
  chkLstKjdm->clear();
  if (!m_accountsOpen) return;
  const int choice = rdoGrpKjkmUse->itemIndex();
  QSet<QString> used;
  // Choices 1 and 2 need the used codes; if reading them fails, the list stays empty. Choice 0
  // lists every non-leaf account.
  if ((choice == 1 || choice == 2) && !ReadUsedCodes(choice, &used)) return;
  const QString filter = edtFilter_Kjkm->text().trimmed();
  for (const LedgerAccount& a : m_accounts) {
    // Leaf accounts are skipped: only accounts with sub-accounts have a multi-column ledger.
    if (a.leaf) continue;
    if (choice == 1 || choice == 2) {
      bool found = false;
      // Prefix match: account 1002 stays when any used code such as 100201 begins with it.
      for (const QString& code : used)
        if (code.startsWith(a.dm)) {
          found = true;
          break;
        }
      if (!found) continue;
    }
    // The filter text is matched against the code, name and the two short-hand fields.
    if (!MatchesFilter({a.dm, a.mc, a.py, a.wb}, filter)) continue;
    chkLstKjdm->addEntry(AccountEntry(a.dm, a.mc, kEntryWidth, a.jc));
  }
}

void TfrmScMx3::rdoGrpKjkmUseClick(int choice) {
  if (choice == m_kjkmUse || m_set.dbName.isEmpty()) return;
  edtFilter_Kjkm->clear();
  FillAccountList();
  m_kjkmUse = choice;
}

void TfrmScMx3::btnFilter_KjkmClick() {
  const QString text = edtFilter_Kjkm->text().trimmed();
  if (text == m_kjkmFilter || m_set.dbName.isEmpty()) return;
  FillAccountList();
  m_kjkmFilter = text;
}

void TfrmScMx3::edtM1Exit() {
  LedgerWindow::edtM1Exit();
  if (!CheckFloatRange(QStringLiteral("-1"), edtM1->text(), 1, 12)) return;
  const QString t = edtM1->text().trimmed();
  // Any start month other than 1 (typed as 1 or 01) is replaced by 1 after a message.
  if (t == QStringLiteral("1") || t == QStringLiteral("01")) return;
  ShowMessage(QStringLiteral("[起始月] 必须是 1，否则多栏账数据可能会不正确！"));
  edtM1->setText(QStringLiteral("1"));
}

void TfrmScMx3::chkLstKjdmClick(int row) {
  // A click on a ticked row loads nothing; only a click on an unticked row loads.
  if (row < 0 || chkLstKjdm->isTicked(row)) return;
  lblNOData->hide();
  m_accountEntry = chkLstKjdm->entryText(row);
  Panel3->setText(m_accountEntry);
  ShowLoadingNote();
  m_code = EntryCode(m_accountEntry, kEntryWidth);
  const int level = CodeLevel(m_set.codeRule, m_code);
  const int length = int(m_code.size());
  // ChildCodeLength is the code length one level down. Loading runs only when it exceeds the
  // account's own length, e.g. 6 against 4 for 1002.
  const int subLength = ChildCodeLength(m_set.codeRule, level);
  const LedgerAccount* a = FindAccount(m_accounts, m_code);
  // An account missing from m_accounts is treated as debit-side (0).
  m_side = a ? a->fx : 0;
  lblYeFx->setText(m_side == 0 ? QStringLiteral("余额方向：借方") : QStringLiteral("余额方向：贷方"));
  m_input = Mx3Input();
  m_input.side = m_side;
  m_analysisCodes.clear();
  m_loaded = false;
  int year = 0, m1 = 0, m2 = 0;
  if (cmbZT->currentIndex() >= 0 && !m_set.dbName.isEmpty() && !m_code.isEmpty() && subLength > length &&
      Period(&year, &m1, &m2)) {
    // m_code followed by 'z' sorts after every code that extends m_code with digits, so the two
    // bounds bracket its sub-codes. p3 is the period year.
    const QString p1 = m_code, p2 = m_code + QStringLiteral("z"), p3 = QString::number(year);
    DbQuery q;
    try {
      if (OpenQuery(q, m_set.dbName, Mx3AnalysisCodesSql(m_code, length, subLength), false, p1, p2, p3, {},
                    true))
        for (q->first(); !q->eof(); q->next())
          m_analysisCodes << q->fieldByName(QStringLiteral("dm")).asString();
      FrameReader frameRow;
      if (OpenQuery(q, m_set.dbName, Mx3FrameSql(m_code, length), false, p1, p2, p3, {}, true))
        for (q->first(); !q->eof(); q->next()) {
          const Mx3FrameRow f = frameRow(*q);
          const int month = f.month.toInt();
          // Frame rows outside months m1 to m2 are dropped here rather than in the query.
          if (month >= m1 && month <= m2) m_input.frame << f;
        }
      AmountReader amountRow;
      if (OpenQuery(q, m_set.dbName, Mx3AmountsSql(m_code, length, subLength), false, p1, p2, p3, {}, true))
        for (q->first(); !q->eof(); q->next()) m_input.amounts << amountRow(*q);
      int startYear = 0;
      // Openings are needed only in the set's first year when that year began after month 1, and
      // only when the begin year parses.
      m_input.firstYear = p3 == m_set.beginYear.trimmed() && m_set.beginMonth != QStringLiteral("1") &&
                          ParseYear(m_set.beginYear, &startYear);
      if (m_input.firstYear) {
        if (OpenQuery(q, m_set.dbName, Mx3OpeningSql(m_code, length, startYear), false, {}, {}, {}, {}, true))
          for (q->first(); !q->eof(); q->next())
            m_input.openings << Mx3Opening{QString(), q->fieldByName(QStringLiteral("jf")).asFloat(),
                                           q->fieldByName(QStringLiteral("df")).asFloat()};
        if (OpenQuery(q, m_set.dbName, Mx3SubOpeningSql(m_code, length, subLength, startYear), false, {}, {},
                      {}, {}, true))
          for (q->first(); !q->eof(); q->next())
            m_input.subOpenings << Mx3Opening{q->fieldByName(QStringLiteral("dm")).asString().trimmed(),
                                              q->fieldByName(QStringLiteral("jf")).asFloat(),
                                              q->fieldByName(QStringLiteral("df")).asFloat()};
      }
      // Set only when every query ran without throwing; rdoFXClick and rdoSortClick do nothing
      // until then.
      m_loaded = true;
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(m_set.dbName));
    }
    // One query object serves every statement above, and it is closed once here.
    CloseQuery(q, true);
  }
  QList<Mx3Account> names;
  for (const LedgerAccount& acc : m_accounts) names << Mx3Account{acc.dm, acc.mc};
  // Columns are rebuilt even after a failed load; with no analysis codes, the grid falls back to
  // the ten fixed columns.
  m_input.columns = Mx3Columns(m_analysisCodes, names, rdoSort->itemIndex() == 1);
  ClearGrid();
  BuildGrid();
  FillRows();
  HideLoadingNote();
  // No frame rows in the period shows the no-data label, even when amounts were read.
  if (m_input.frame.isEmpty()) lblNOData->show();
}

void TfrmScMx3::BuildGrid() {
  StringGrid* g = StringGrid1;
  const int n = int(m_input.columns.size());
  // Two columns per analysis column: with 3 analysis columns, the grid has 16.
  g->setColumnCount(10 + 2 * n);
  // Titles are first built for both sides; ApplyDirection then rewrites the analysis titles for
  // the chosen direction.
  const QStringList titles = Mx3Titles(m_input.columns, 2);
  for (int c = 0; c < g->columnCount(); ++c) {
    g->setCell(c, 0, titles.value(c));
    g->setColWidth(c, c < 10 ? kWidths[c] : 100);
  }
  // Figure columns run from 7 to the last column, e.g. 7 to 15 when n is 3.
  gridDelegate()->setFigureColumns(7, 9 + 2 * n, 2, 12);
  FitGrid();
  ApplyDirection();
  LockToEntryText(chkLockToZY->isChecked());
}

void TfrmScMx3::ApplyDirection() {
  const int n = int(m_input.columns.size());
  const int direction = rdoFX->itemIndex();
  const QStringList titles = Mx3Titles(m_input.columns, direction);
  for (int c = 7; c < StringGrid1->columnCount(); ++c) {
    // Columns from 7 on that Mx3ColumnShown rejects for this direction are hidden by zero width;
    // columns 0 to 6 are untouched.
    StringGrid1->setColWidth(c, Mx3ColumnShown(c, n, direction) ? Fitted(100) : 0);
    if (c >= 10) StringGrid1->setCell(c, 0, titles.value(c));
  }
}

void TfrmScMx3::FillRows() { FillGrid(Mx3GridRows(m_input)); }

void TfrmScMx3::rdoFXClick() {
  if (!m_loaded) return;
  ApplyDirection();
}

void TfrmScMx3::rdoSortClick() {
  // With one column or none, re-sorting would change nothing.
  if (!m_loaded || m_input.columns.size() <= 1) return;
  QList<Mx3Account> names;
  for (const LedgerAccount& acc : m_accounts) names << Mx3Account{acc.dm, acc.mc};
  m_input.columns = Mx3Columns(m_analysisCodes, names, rdoSort->itemIndex() == 1);
  ClearGrid();
  BuildGrid();
  FillRows();
}

void TfrmScMx3::btnPrintClick() { WorkbookOutput(true); }

void TfrmScMx3::btnToXLSClick() { WorkbookOutput(false); }

void TfrmScMx3::WorkbookOutput(bool preview) {
  if (cmbZT->currentIndex() < 0) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  if (chkLstKjdm->currentRow() < 0 || m_code.isEmpty()) {
    ShowMessage(QStringLiteral("请点击选择[不是勾选]一个科目！"));
    return;
  }
  // Fewer than three rows is treated as having no content to output.
  if (StringGrid1->rowCount() < 3) {
    ShowMessage(QStringLiteral(
        "没有内容！注意操作顺序：\r\r1)输入年、起止月份后；\r2)还须再点击选择[不是勾选]一个科目"));
    return;
  }
  QString path;
  if (!preview) {
    QString name = cmbZT->currentText() + QStringLiteral("_多栏明细账_") + edtY1->text() +
                   QStringLiteral("_") + edtM1->text() + QStringLiteral("～") + edtM2->text() +
                   QStringLiteral("_") + m_accountEntry + QStringLiteral(".xlsx");
    name.remove(QLatin1Char(' '));
    // An empty path means the choice was cancelled.
    path = sheets::Workbook::writableFileName(ChooseExportPath(name));
    if (path.isEmpty()) return;
    // An existing file is replaced only when the user says so, and only by a
    // complete new one.
    if (QFileInfo::exists(path) &&
        !AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(path) +
                  QStringLiteral("\n\n要替换它吗？")))
      return;
  } else if (!PrinterInstalled(false)) {
    ShowMessage(QStringLiteral("需要安装打印机才能预览及打印！"));
    return;
  }
  lblLoading->show();
  // Repainted at once so the note shows before the spreadsheet application starts.
  lblLoading->repaint();
  SpreadsheetAppPtr app;
  if (!StartSpreadsheetApp(app, true, true, false)) {
    lblLoading->hide();
    return;
  }
  sheets::Workbook* book = app->addWorkbook();
  QList<QStringList> grid;
  // Every grid row is copied as text, header row included, so the sheet matches what is shown.
  for (int r = 0; r < StringGrid1->rowCount(); ++r) grid << StringGrid1->rowTexts(r);
  WriteMx3Sheet(book->activeSheet(), grid, int(m_input.columns.size()), rdoFX->itemIndex(), m_set.unitName,
                m_accountEntry);
  // m_app is passed along; FormClose and the destructor quit whatever it holds.
  FinishWorkbook(app, book, preview, path, m_app);
}
