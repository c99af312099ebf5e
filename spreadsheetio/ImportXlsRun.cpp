/*
 * Turns a spreadsheet import into accounting vouchers: it loads the chart of accounts and
 * auxiliary items, checks the import setup step by step, saves that setup to the settings tables,
 * and writes balanced voucher lines to pzGL. GenerateVouchers runs generation in this order. It
 * loads the chart and items, runs every CheckBeforeGenerate level, and reads the month and the row
 * figures. It then groups rows into vouchers, builds debit and credit lines by category (sales
 * categories, 21, and 31 for bank), and refuses unbalanced vouchers and non-leaf accounts. Last,
 * in one transaction, it rewrites the settings through WriteSettings and inserts the lines.
 * SaveSettings uses the same WriteSettings in its own transaction. Amounts stay as scaled integers
 * (cents, or units × 10^4) until they are written.
 */
#include "spreadsheetio/ImportXlsRun.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "foundation/AmountText.h"
#include "foundation/ChartLeaves.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyStrUtils.h"
#include "foundation/SheetCellText.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/Transaction.h"
#include "spreadsheetio/ImportChecks.h"
#include "spreadsheetio/ImportSheet.h"
#include "vouchers/PzSrSave.h"

namespace importxls {

namespace {

// Messages are written as UTF-8 literals, so every one passes through here to become a QString.
QString u(const char* s) { return QString::fromUtf8(s); }
// Line break inside message texts; two in a row leave a blank line between paragraphs.
const QString CR = QStringLiteral("\r");

// Shows the message and hands back the given code, so a check can refuse in one return statement
// and still tell the caller which step failed.
int Refuse(int result, const QString& message) {
  ShowMessage(message);
  return result;
}

// Reads the trimmed text as an int. ok is true only when it parsed and was not blank; failure
// returns 0. For example, " 12 " gives 12 with ok true, while "1.5" gives 0 with ok false.
int WholeNumber(const QString& text, bool* ok) {
  const QString t = text.trimmed();
  bool good = false;
  const int v = t.toInt(&good);
  if (ok) *ok = good && !t.isEmpty();
  return good ? v : 0;
}

// A figure of the row, separators already removed; empty reads 0.
bool ReadNumber(const QString& text, int decimals, TextFigure* out) {
  *out = {};
  // Blank text is a valid zero with out reset, so ReadFigureText only ever sees non-blank text.
  if (text.trimmed().isEmpty()) return true;
  return ReadFigureText(text, decimals, out);
}

// Unreadable text falls back to 0, so saving settings never stops on a bad figure; generation
// reads the same texts strictly through GenReadFigures.
double StoredNumber(const QString& text, int decimals) {
  TextFigure f;
  return ReadNumber(text, decimals, &f) ? f.value : 0;
}

// Account codes are stored and compared trimmed and cut to 20 characters.
QString Code20(const QString& code) { return code.trimmed().left(20); }

// Empty text binds as SQL NULL; in the updates that wrap a value in COALESCE, this keeps the
// column's earlier value.
QVariant TextOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

// ---- chart and items

const Account* Chart::find(const QString& code) const {
  // byCode maps a trimmed code to its index in accounts, so the lookup trims too.
  const auto it = byCode.constFind(code.trimmed());
  return it == byCode.cend() ? nullptr : &accounts.at(*it);
}

// Rebuilds the chart from kjkmEndALL ordered by dm. It returns false after showing the database
// error.
bool LoadChart(const QString& dbName, Chart* chart) {
  *chart = {};
  try {
    jetdb::Dataset q;
    q.setConnection(importrun::OpenSetDb(dbName));
    q.setSql(QStringLiteral("select * from kjkmEndALL order by dm"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      Account a;
      a.code = q.fieldByName(QStringLiteral("dm")).asString().trimmed();
      a.name = q.fieldByName(QStringLiteral("mc")).asString().trimmed();
      a.lb = int(q.fieldByName(QStringLiteral("lb")).asInteger());
      a.sx = int(q.fieldByName(QStringLiteral("sx")).asInteger());
      a.hb = q.fieldByName(QStringLiteral("hb")).asBoolean();
      // Blank codes are skipped; for a repeated code, the first row read is kept.
      if (a.code.isEmpty() || chart->byCode.contains(a.code)) continue;
      chart->byCode.insert(a.code, int(chart->accounts.size()));
      chart->accounts << a;
    }
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
}

// Linear scan; the first item with the id wins, and nullptr means no such item.
const Item* Items::find(qlonglong id) const {
  for (const Item& i : items)
    if (i.id == id) return &i;
  return nullptr;
}

bool Items::hasClass(int bh) const {
  return std::any_of(items.cbegin(), items.cend(), [bh](const Item& i) { return i.bh == bh; });
}

QStringList Items::namesOf(int bh) const {
  QStringList out;
  for (const Item& i : items)
    if (i.bh == bh) out << i.mc;
  return out;
}

// Every row goes into items, duplicates included. byName keeps only the first id for each
// class-and-name key.
bool LoadItems(const QString& dbName, Items* items) {
  *items = {};
  try {
    jetdb::Dataset q;
    q.setConnection(importrun::OpenSetDb(dbName));
    q.setSql(QStringLiteral("select id,bh,mc,sx,dwmc,py,wb from fzkmGL order by bh,py"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      Item i;
      i.id = q.fieldByName(QStringLiteral("id")).asInteger();
      i.bh = int(q.fieldByName(QStringLiteral("bh")).asInteger());
      i.sx = int(q.fieldByName(QStringLiteral("sx")).asInteger());
      i.mc = q.fieldByName(QStringLiteral("mc")).asString();
      i.dwmc = q.fieldByName(QStringLiteral("dwmc")).asString();
      const QString key = ItemIndexKey(i.bh, i.mc);
      if (!items->byName.contains(key)) items->byName.insert(key, i.id);
      items->items << i;
    }
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
}

// ---- setup and checks

int Setup::headerRow() const {
  // Text that is not a whole number reads as row 0, which CheckBeforeGenerate refuses as missing.
  bool ok = false;
  const int h = WholeNumber(headerRowText, &ok);
  return ok ? h : 0;
}

// Slot names are the kmlb keys of import_FL_GL. Sales categories have three slots (receivable,
// revenue, output VAT) and category 21 has two (input VAT, payable). Every other category, bank
// category 31 included, has none, so no slot rows are written for it.
QStringList SlotNames(int category) {
  if (IsSalesCategory(category))
    return {QStringLiteral("LB1x_JF_YS"), QStringLiteral("LB1x_DF_SR"), QStringLiteral("LB1x_DF_XX")};
  if (category == 21) return {QStringLiteral("LB2x_JF_JX"), QStringLiteral("LB2x_DF_YF")};
  return {};
}

// Maps a slot name to the Setup member it stands for; an unknown name gives nullptr. WriteSettings
// only passes names from SlotNames, and each of those is matched here.
AccountChoice* SlotChoice(Setup& setup, const QString& slot) {
  if (slot == QLatin1String("LB1x_JF_YS")) return &setup.receivable;
  if (slot == QLatin1String("LB1x_DF_SR")) return &setup.revenue;
  if (slot == QLatin1String("LB1x_DF_XX")) return &setup.outputVat;
  if (slot == QLatin1String("LB2x_JF_JX")) return &setup.inputVat;
  if (slot == QLatin1String("LB2x_DF_YF")) return &setup.payable;
  return nullptr;
}

// Returns 1, 2 or 4 for a fault in that step, or 9 when every check up to the level passes. Level
// 1 stops after the step-one checks, and levels 2 and 3 stop after step two. Any other level, such
// as the 9 GenerateVouchers passes, also checks the entry template. It changes its arguments:
// untitled mappings lose their column, and row accounts are canonicalised.
int CheckBeforeGenerate(int level, Setup& setup, QList<Row>& rows, const Chart& chart) {
  const int cat = setup.category;
  if (!setup.workbookRead) return Refuse(1, u("请先在[第一步]选择一个外部电子表！"));
  if (setup.headerRow() <= 0) return Refuse(1, u("请先在[第一步]录入电子表中列标题所在的行号！"));
  // A mapping with a blank title gets column 0, so the checks below treat it as unmapped and the
  // duplicate test ignores it.
  for (Mapping& m : setup.mapping)
    if (m.title.trimmed().isEmpty()) m.column = 0;
  // The first four mappings must have a column. Category 31 also needs the fifth (the summary)
  // below.
  for (int i = 0; i < 4 && i < setup.mapping.size(); ++i)
    if (setup.mapping.at(i).column <= 0)
      return Refuse(1, u("[第一步]的列配比表中，") + CR + CR +
                           (cat == 31 ? u("[日期、对方名称、收入金额、支出金额、摘要]")
                                      : u("[开票日期、购(销)方名称、不含税金额、税额]")) +
                           CR + CR + u("必须配比对应的电子表中的列标题！"));
  if (cat == 31 && (setup.mapping.size() < 5 || setup.mapping.at(4).column <= 0))
    return Refuse(1, u("[第一步]的列配比表中，") + CR + CR + u("[摘要] 必须配比对应的电子表中的列标题！"));
  // Pairwise test over all mappings. For example, if mappings two and five both sit on column 3,
  // the refusal names both captions and the first one's title.
  for (int i = 0; i < setup.mapping.size(); ++i)
    for (int j = i + 1; j < setup.mapping.size(); ++j) {
      const Mapping& a = setup.mapping.at(i);
      const Mapping& b = setup.mapping.at(j);
      if (a.column > 0 && a.column == b.column)
        return Refuse(1, u("[第一步]的列配比表中，") + CR + CR +
                             u("不同的行不能配比到同一个电子表中的列标题！") + CR + CR + a.caption +
                             u(" 和 ") + b.caption + u(" 都配比到了电子表的 ") + a.title);
    }
  // A field taken from a cell holding an error value is no name, date or
  // text to book: refused by its cell, whatever column it is.
  const QList<Field> fields = Fields(cat);
  // Rows in order, then fields in order; the first error cell found is the one refused.
  for (int r = 0; r < rows.size(); ++r)
    for (const Field& f : fields) {
      const QString cell = rows.at(r).errorCells.value(f.code);
      if (cell.isEmpty()) continue;
      return Refuse(1, SheetCellCodeNote(u("单元格 ") + cell, rows.at(r).value(f.code), u("导入")) + CR + CR +
                           u("它是[第二步]表格第") + QString::number(r + 1) + u("行的[") + f.caption +
                           u("]。") + CR + CR + u("请改正电子表后，在[第一步]重新选择它。"));
    }
  // Level 1 asks only for the step-one checks.
  if (level == 1) return 9;

  // Sales need receivable and revenue, and category 21 needs payable; the VAT slots stay optional
  // because voucher building checks chosen() on them.
  if ((IsSalesCategory(cat) && (!setup.receivable.chosen() || !setup.revenue.chosen())) ||
      (cat == 21 && !setup.payable.chosen()))
    return Refuse(2, u("[第二步]的分录模型必须选择完整！"));
  if (cat == 31 && !setup.bank.chosen()) return Refuse(2, u("[第二步]的银行存款科目必须选择！"));
  if (cat == 31 && setup.bankItemListShown && setup.bankItemName.trimmed().isEmpty())
    return Refuse(2, u("[第二步]的银行存款的辅助科目必须选择！"));
  // Mode 0 makes one voucher per row. Modes 1 to 3 group rows by direction, and modes 2 and 3 add
  // one and two group columns.
  if (setup.genMode < 0 || setup.genMode > 3) return Refuse(2, u("[第二步]的凭证生成方式必须选择！"));
  if ((setup.genMode >= 2 && setup.group1.trimmed().isEmpty()) ||
      (setup.genMode == 3 && setup.group2.trimmed().isEmpty()))
    return Refuse(2, u("[第二步]的凭证生成方式的相关列必须选择！"));
  // The two group captions are compared as entered, without trimming.
  if (setup.genMode == 3 && setup.group1 == setup.group2)
    return Refuse(2, u("[第二步]的凭证生成方式的两列不能相同！"));
  // Categories 21 and 31 book each row on its own account; sales rows use the receivable slot
  // instead.
  if (cat == 21 || cat == 31)
    for (int r = 0; r < rows.size(); ++r)
      if (rows.at(r).account.trimmed().isEmpty())
        return Refuse(2, u("[第二步]的下方表格中每行对应的科目都必须选择！") + CR + CR + u("请见第") +
                             QString::number(r + 1) + u("行"));
  // Replaces each row's account text with the chart's trimmed code and copies its name and
  // attribute. A blank account reaches this point only in sales categories and is skipped.
  for (int r = 0; r < rows.size(); ++r) {
    Row& row = rows[r];
    if (row.account.trimmed().isEmpty()) continue;
    const Account* a = chart.find(row.account);
    if (!a)
      return Refuse(2, u("[第二步]的下方表格中对应的会计科目不存在！") + CR + CR + u("请见第") +
                           QString::number(r + 1) + u("行"));
    row.account = a->code;
    row.accountName = a->name;
    row.accountSx = a->sx;
  }
  // Levels 2 and 3 end here; the step-four template is checked only for other levels.
  if (level == 2 || level == 3) return 9;
  if (setup.entryTemplate.trimmed().isEmpty()) return Refuse(4, u("[第四步]的摘要不能为空！"));
  return 9;
}

// ---- settings storage

bool LoadSettings(const QString& dbName, int category, Stored* stored) {
  *stored = {};
  try {
    // A jetdb::Error at any query is reported and returns false, leaving stored with whatever was
    // read before it.
    jetdb::ConnectionPtr db = importrun::OpenSetDb(dbName);
    // Pairings carry no category: every category reads them all.
    jetdb::SqliteStatement pairs(
        db->handle(), QStringLiteral("SELECT fzBH, xls_fld1, xls_fld2, xls_sp_unit, fzkmmc, fzdm1, "
                                     "xls_SL_multiply, parse_mc FROM import_fz_1to1GL ORDER BY ID"));
    while (pairs.step()) {
      Pairing p;
      p.fzBH = int(pairs.integer(0));
      p.name = pairs.text(1);
      p.spec = pairs.text(2);
      p.unit = pairs.text(3);
      p.itemName = pairs.text(4);
      p.itemId = pairs.integer(5);
      // A factor of 0 is kept as empty text, meaning no factor; any other factor keeps up to 12
      // significant digits.
      const double f = pairs.value(6).toDouble();
      p.factor = f == 0 ? QString() : QString::number(f, 'g', 12);
      p.parseName = pairs.text(7);
      stored->pairings << p;
    }
    jetdb::SqliteStatement main(
        db->handle(), QStringLiteral("SELECT header_row, kjdm_yh, kjsx_yh, fzdm1_yh, pz1_genMode, pz1_fld1, "
                                     "pz1_fld2, zy_str FROM import_mainGL WHERE LB = ?1 ORDER BY ID"));
    main.bind(1, category);
    // With no main row for the category, found stays false and only the pairings are filled.
    if (!main.step()) return true;
    stored->found = true;
    stored->headerRow = int(main.integer(0));
    stored->bank = {main.text(1).trimmed(), int(main.integer(2))};
    stored->bankItemId = main.integer(3);
    // A NULL generation mode reads as -1, which CheckBeforeGenerate refuses as unchosen.
    stored->genMode = main.value(4).isNull() ? -1 : int(main.integer(4));
    stored->group1 = main.text(5);
    stored->group2 = main.text(6);
    stored->entryTemplate = main.text(7);

    jetdb::SqliteStatement cols(db->handle(), QStringLiteral("SELECT db_fldmc, xls_colno, xls_colmc FROM "
                                                             "import_col2fldGL WHERE LB = ?1 ORDER BY ID"));
    cols.bind(1, category);
    while (cols.step())
      stored->mapping << Mapping{cols.text(0), {}, false, int(cols.integer(1)), cols.text(2)};

    jetdb::SqliteStatement fl(
        db->handle(), QStringLiteral("SELECT kmlb, kjdm, kjsx FROM import_FL_GL WHERE LB = ?1 ORDER BY ID"));
    fl.bind(1, category);
    // If a slot appears twice, the first row by ID is kept.
    while (fl.step())
      if (!stored->slots.contains(fl.text(0)))
        stored->slots.insert(fl.text(0), AccountChoice{fl.text(1).trimmed(), int(fl.integer(2))});

    // Only rows that were saved with an account are read back.
    jetdb::SqliteStatement rows(db->handle(),
                                QStringLiteral("SELECT rq, dfmc, to_kjdm, to_kjsx FROM import_row2kmGL "
                                               "WHERE LB = ?1 AND to_kjdm IS NOT NULL ORDER BY ID"));
    rows.bind(1, category);
    while (rows.step())
      stored->rowAccounts << Stored::RowAccount{rows.text(0), rows.text(1), rows.text(2).trimmed(),
                                                int(rows.integer(3))};

    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
}

// A stored entry applies to every row whose rq and dfmc match it exactly; when several entries
// match one row, the last one read wins.
void ApplyStoredAccounts(QList<Row>& rows, const Stored& stored, const Chart& chart) {
  for (const Stored::RowAccount& s : stored.rowAccounts)
    for (Row& r : rows)
      if (r.value(QStringLiteral("rq")) == s.rq && r.value(QStringLiteral("dfmc")) == s.dfmc) {
        r.account = s.code;
        r.accountSx = s.sx;
      }
  // Name and attribute always come from the current chart. An account the chart no longer has
  // keeps its code but loses its name and gets attribute 0, and CheckBeforeGenerate then refuses
  // that row.
  for (Row& r : rows) {
    if (r.account.isEmpty()) continue;
    if (const Account* a = chart.find(r.account)) {
      r.accountName = a->name;
      r.accountSx = a->sx;
    } else {
      r.accountName.clear();
      r.accountSx = 0;
    }
  }
}

// A stored pairing matches by class and name; goods (class 3) must also match the spec. The first
// match is taken, and a blank stored parse name leaves the current one in place.
void ApplyStoredPairings(QList<Pairing>& list, const Stored& stored) {
  for (Pairing& p : list)
    for (const Pairing& s : stored.pairings) {
      if (s.fzBH != p.fzBH || s.name != p.name || (p.fzBH == 3 && s.spec != p.spec)) continue;
      p.itemName = s.itemName;
      p.itemId = s.itemId;
      p.factor = s.factor;
      if (!s.parseName.isEmpty()) p.parseName = s.parseName;
      break;
    }
}

namespace {

// The pairing a row's counterpart or goods falls under.
const Pairing* CounterpartOf(const QList<Pairing>& list, const Row& r) {
  // Exact match of the row's trimmed dfmc against the pairing name; the first pairing found wins.
  const QString n = r.value(QStringLiteral("dfmc")).trimmed();
  for (const Pairing& p : list)
    if (p.name == n) return &p;
  return nullptr;
}

// Goods must match both the trimmed name and the trimmed spec.
const Pairing* GoodsOf(const QList<Pairing>& list, const Row& r) {
  const QString n = r.value(QStringLiteral("sp_mc")).trimmed();
  const QString s = r.value(QStringLiteral("sp_gg")).trimmed();
  for (const Pairing& p : list)
    if (p.name == n && p.spec == s) return &p;
  return nullptr;
}

// Length is counted in QString units (UTF-16), the same way the widths below are given.
bool TooLong(const QString& text, int width, const QString& what) {
  if (text.size() <= width) return false;
  ShowMessage(what + u(" 的内容超过了 ") + QString::number(width) + u(" 个字符，无法保存：") + CR + CR +
              text);
  return true;
}

QString RowWhat(int r, const QString& caption) {
  return u("[第二步]表格第") + QString::number(r + 1) + u("行的[") + caption + u("]");
}

// Every text fits its column; else the message naming the field.
bool TextsFit(const Setup& setup, const QList<Row>& rows, const QList<Pairing>& counterparts,
              const QList<Pairing>& goods) {
  // Stops at the first text that does not fit, after its message. A row field is measured only
  // when some mapping uses its code; for example, a 60-character dfmc is refused against width 50
  // only when dfmc is mapped.
  if (TooLong(setup.entryTemplate, 120, u("[第四步]的摘要")) ||
      TooLong(setup.group1, 30, u("凭证生成方式的列")) || TooLong(setup.group2, 30, u("凭证生成方式的列")))
    return false;
  for (const Mapping& m : setup.mapping)
    if (TooLong(m.title, 50, u("[第一步]列配比表中[") + m.caption + u("]的列标题"))) return false;
  const QList<QPair<QString, int>> widths = {{QStringLiteral("rq"), 30},      {QStringLiteral("dfmc"), 50},
                                             {QStringLiteral("sp_mc"), 50},   {QStringLiteral("sp_gg"), 30},
                                             {QStringLiteral("sp_unit"), 20}, {QStringLiteral("zy"), 120},
                                             {QStringLiteral("bz"), 20}};
  for (int r = 0; r < rows.size(); ++r)
    for (const auto& [code, width] : widths)
      for (const Mapping& m : setup.mapping)
        if (m.code == code && TooLong(rows.at(r).value(code), width, RowWhat(r, m.caption))) return false;
  for (const QList<Pairing>* list : {&counterparts, &goods})
    for (const Pairing& p : *list)
      if (TooLong(p.name, 50, u("[第三步]的名称")) || TooLong(p.spec, 50, u("[第三步]的规格")) ||
          TooLong(p.unit, 20, u("[第三步]的计量单位")) || TooLong(p.itemName, 50, u("[第三步]的辅助科目")) ||
          TooLong(p.parseName, 50, u("[第三步]由名称、规格分析出的实物名称")))
        return false;
  return true;
}

// The bank's item: the one chosen in the list, of the class its attribute
// calls for.
void BankItem(const Setup& setup, const Items& items, qlonglong* id, int* flag) {
  *id = 0;
  *flag = 0;
  // Only category 31 with a chosen name has a bank item. The class comes from the bank account's
  // attribute, and the name is compared untrimmed. The first item found sets id and flag;
  // otherwise both stay 0.
  if (setup.category != 31 || setup.bankItemName.trimmed().isEmpty()) return;
  const int cls = AuxClassOfAttribute(setup.bank.sx);
  for (const Item& i : items.items)
    if (i.bh == cls && i.mc == setup.bankItemName) {
      *id = i.id;
      *flag = i.sx;
      return;
    }
}

// Binds values to ?1, ?2 … in order and steps once, ignoring any result row.
void Exec(const jetdb::ConnectionPtr& db, const QString& sql, const QVariantList& values) {
  jetdb::SqliteStatement st(db->handle(), sql);
  for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values.at(i));
  st.step();
}

qlonglong FindId(const jetdb::ConnectionPtr& db, const QString& sql, const QVariantList& values) {
  jetdb::SqliteStatement st(db->handle(), sql);
  for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values.at(i));
  // First column of the first row, or 0 when there is no row, so callers read 0 as "not found".
  return st.step() ? st.integer(0) : 0;
}

// Writes every setting; throws jetdb::Error.
void WriteSettings(const jetdb::ConnectionPtr& db, const Setup& setup, const QList<Row>& rows,
                   const QList<Pairing>& counterparts, const QList<Pairing>& goods, const Items& items) {
  const int cat = setup.category;
  qlonglong bankId = 0;
  int bankFlag = 0;
  BankItem(setup, items, &bankId, &bankFlag);

  // import_mainGL
  qlonglong id = FindId(db, QStringLiteral("SELECT ID FROM import_mainGL WHERE LB = ?1 ORDER BY ID"), {cat});
  if (id == 0) {
    Exec(db, QStringLiteral("INSERT INTO import_mainGL (LB) VALUES (?1)"), {cat});
    id = FindId(db, QStringLiteral("SELECT ID FROM import_mainGL WHERE LB = ?1 ORDER BY ID"), {cat});
  }
  // Bound in order to ?1..?6 of the update below.
  QVariantList main{setup.headerRow(),
                    setup.genMode,
                    TextOrNull(setup.group1),
                    TextOrNull(setup.group2),
                    TextOrNull(setup.entryTemplate),
                    id};
  Exec(db,
       QStringLiteral(
           "UPDATE import_mainGL SET header_row = ?1, pz1_genMode = ?2, pz1_fld1 = ?3, pz1_fld2 = ?4, "
           "zy_str = ?5 WHERE ID = ?6"),
       main);
  // Bank columns are written only for category 31.
  if (cat == 31)
    Exec(
        db,
        QStringLiteral(
            "UPDATE import_mainGL SET kjdm_yh = ?1, kjsx_yh = ?2, fzdm1_yh = ?3, fzsx_yh = ?4 WHERE ID = ?5"),
        {TextOrNull(Code20(setup.bank.code)), setup.bank.sx, bankId, bankFlag, id});

  // import_col2fldGL
  for (const Mapping& m : setup.mapping)
    Exec(db,
         QStringLiteral("UPDATE import_col2fldGL SET db_fld = NULL, xls_colno = 0, xls_colmc = NULL "
                        "WHERE LB = ?1 AND db_fldmc = ?2"),
         {cat, m.caption});
  for (const Mapping& m : setup.mapping) {
    if (m.title.trimmed().isEmpty()) continue;
    const QVariantList key{cat, m.caption};
    // The row is found by category and caption, and inserted when it is absent.
    if (FindId(db, QStringLiteral("SELECT ID FROM import_col2fldGL WHERE LB = ?1 AND db_fldmc = ?2"), key) ==
        0)
      Exec(db, QStringLiteral("INSERT INTO import_col2fldGL (LB, db_fldmc) VALUES (?1, ?2)"), key);
    // Only required mappings set memo1; for the others, NULL keeps memo1 through COALESCE.
    Exec(db,
         QStringLiteral(
             "UPDATE import_col2fldGL SET memo1 = COALESCE(?3, memo1), db_fld = ?4, xls_colno = ?5, "
             "xls_colmc = ?6 WHERE LB = ?1 AND db_fldmc = ?2"),
         {cat, m.caption, m.required ? QVariant(u("必选-->")) : QVariant(), TextOrNull(m.code), m.column,
          m.title});
  }

  // import_FL_GL
  Setup copy = setup;
  for (const QString& slot : SlotNames(cat)) {
    const AccountChoice* c = SlotChoice(copy, slot);
    const QVariantList key{cat, slot};
    if (FindId(db, QStringLiteral("SELECT ID FROM import_FL_GL WHERE LB = ?1 AND kmlb = ?2"), key) == 0)
      Exec(db, QStringLiteral("INSERT INTO import_FL_GL (LB, kmlb) VALUES (?1, ?2)"), key);
    // An unchosen slot is stored as code "0" with attribute 0.
    Exec(db, QStringLiteral("UPDATE import_FL_GL SET kjdm = ?3, kjsx = ?4 WHERE LB = ?1 AND kmlb = ?2"),
         {cat, slot, c->chosen() ? Code20(c->code) : QStringLiteral("0"), c->chosen() ? c->sx : 0});
  }

  // import_row2kmGL: the rows of this save only.
  Exec(db, QStringLiteral("DELETE FROM import_row2kmGL WHERE LB = ?1"), {cat});
  // One prepared insert is bound, stepped and reset for each row.
  jetdb::SqliteStatement ins(
      db->handle(),
      QStringLiteral("INSERT INTO import_row2kmGL (LB, rq, dfmc, je1, je2, sp_mc, sp_gg, sp_unit, SL, "
                     "zy, WB, HL, bank_io, to_kjdm, to_kjsx, to_kjdm2, to_kjsx2, to_kjdm3, to_kjsx3, "
                     "fzdm1_dfmc, fzdm1_sp, bz) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                     "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)"));
  const bool sales = IsSalesCategory(cat);
  for (const Row& r : rows) {
    const double je1 = StoredNumber(r.value(QStringLiteral("je1")), 2);
    const double je2 = StoredNumber(r.value(QStringLiteral("je2")), 2);
    QVariant io = 0;
    // For bank rows, an expense (je2) saves 0, an income (je1) saves 1, and neither saves NULL.
    // Other categories always save 0.
    if (cat == 31) io = je2 != 0 ? QVariant(0) : je1 != 0 ? QVariant(1) : QVariant();
    const Pairing* cp = CounterpartOf(counterparts, r);
    const Pairing* gp = GoodsOf(goods, r);
    // For sales these are revenue and output VAT; for category 21 they are input VAT and payable.
    // They are saved only for invoice categories.
    const AccountChoice& second = sales ? setup.revenue : setup.inputVat;
    const AccountChoice& third = sales ? setup.outputVat : setup.payable;
    const bool invoice = IsInvoiceCategory(cat);
    // Sales rows save the receivable code; other rows save their own account.
    const QString rowAccount = sales ? Code20(setup.receivable.code) : Code20(r.account);
    const QVariantList v{cat,
                         TextOrNull(r.value(QStringLiteral("rq"))),
                         TextOrNull(r.value(QStringLiteral("dfmc"))),
                         je1,
                         je2,
                         invoice ? TextOrNull(r.value(QStringLiteral("sp_mc"))) : QVariant(),
                         invoice ? TextOrNull(r.value(QStringLiteral("sp_gg"))) : QVariant(),
                         invoice ? TextOrNull(r.value(QStringLiteral("sp_unit"))) : QVariant(),
                         invoice ? StoredNumber(r.value(QStringLiteral("SL")), 4) : 0.0,
                         invoice ? QVariant() : TextOrNull(r.value(QStringLiteral("zy"))),
                         invoice ? 0.0 : StoredNumber(r.value(QStringLiteral("WB")), 4),
                         invoice ? 0.0 : StoredNumber(r.value(QStringLiteral("HL")), 6),
                         io,
                         TextOrNull(rowAccount),
                         sales ? setup.receivable.sx : r.accountSx,
                         invoice && second.chosen() ? QVariant(Code20(second.code)) : QVariant(),
                         invoice && second.chosen() ? second.sx : 0,
                         invoice && third.chosen() ? QVariant(Code20(third.code)) : QVariant(),
                         invoice && third.chosen() ? third.sx : 0,
                         cp ? cp->itemId : 0,
                         gp ? gp->itemId : 0,
                         TextOrNull(r.value(QStringLiteral("bz")))};
    for (int i = 0; i < v.size(); ++i) ins.bind(i + 1, v.at(i));
    ins.step();
    ins.reset();
  }

  // import_fz_1to1GL: pairings accumulate.
  for (const QList<Pairing>* list : {&counterparts, &goods})
    for (const Pairing& p : *list) {
      // Pairings are never deleted here. Blank names and unpaired entries are skipped.
      if (p.name.isEmpty() || !p.paired()) continue;
      const bool g = p.fzBH == 3;
      const QVariantList key{p.fzBH, p.name, g ? p.spec : QString()};
      // Goods are keyed by spec too, where a NULL spec equals ''. Other classes are keyed by class
      // and name only; "?3 = ''" always holds because an empty string is bound there, and it keeps
      // both forms at three parameters.
      const QString where =
          g ? QStringLiteral(" WHERE fzBH = ?1 AND xls_fld1 = ?2 AND COALESCE(xls_fld2, '') = ?3")
            : QStringLiteral(" WHERE fzBH = ?1 AND xls_fld1 = ?2 AND ?3 = ''");
      if (FindId(db, QStringLiteral("SELECT ID FROM import_fz_1to1GL") + where, key) == 0)
        Exec(db,
             QStringLiteral("INSERT INTO import_fz_1to1GL (fzBH, xls_fld1, xls_fld2) VALUES (?1, ?2, ?3)"),
             {p.fzBH, p.name, TextOrNull(g ? p.spec : QString())});
      // Blank or unreadable factor text is saved as 0.
      const double factor = StoredNumber(p.factor, 4);
      // A blank unit or parse name keeps the stored one through COALESCE; the item name, factor
      // and item id are always overwritten.
      Exec(db,
           QStringLiteral("UPDATE import_fz_1to1GL SET xls_sp_unit = COALESCE(?4, xls_sp_unit), fzkmmc = ?5, "
                          "xls_SL_multiply = ?6, fzdm1 = ?7, parse_mc = COALESCE(?8, parse_mc)") +
               where,
           {p.fzBH, p.name, g ? p.spec : QString(), TextOrNull(p.unit), p.itemName, factor, p.itemId,
            TextOrNull(p.parseName)});
    }
}

}  // namespace

bool SaveSettings(const QString& dbName, const Setup& setup, const QList<Row>& rows,
                  const QList<Pairing>& counterparts, const QList<Pairing>& goods, const Items& items) {
  // Lengths are checked before the database is opened, so a refused text writes nothing.
  if (!TextsFit(setup, rows, counterparts, goods)) return false;
  try {
    jetdb::ConnectionPtr db = importrun::OpenSetDb(dbName);
    jetdb::Transaction tx(*db);
    WriteSettings(db, setup, rows, counterparts, goods, items);
    // Commit comes only after every write succeeded; a thrown error skips it.
    tx.commit();
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
}

// ---- generation

namespace {

struct Figures {
  qint64 je1 = 0, je2 = 0;  // cents
  qint64 sl = 0;            // quantity × 10^4, the pairing's factor applied
  qint64 wb = 0;            // foreign amount × 10^4
};

// A voucher line built before it is written to pzGL.
struct Line {
  int side = 0;  // 0 debit, 1 credit
  QString code;
  int sx = 0;
  // Non-zero only when the line's item has no id yet; it is the class to look up, or add, under
  // itemName.
  int itemClass = 0;  // an item to find or add by name
  QString itemName;
  qlonglong itemId = 0;
  int itemFlag = 0;
  double qty = 0, price = 0;
  qint64 cents = 0;
  QString zy;
};

// The rows of one voucher, with the values its summary template may use and the summed figures.
struct Group {
  int io = 0;
  QString key1, key2;
  QList<int> rows;                 // indexes into the rows, in row order
  QString rq, zy, dfmc, spMc, bz;  // mode 0: the row's own values
  qint64 je1 = 0, je2 = 0, wb = 0;
};

// Unit price to 4 decimals, or 0 for zero quantity. For example, 12345 cents over quantity 3 gives
// 41.15.
double Price(qint64 cents, double qty) {
  return qty == 0 ? 0 : RoundToDecimals(double(cents) / 100.0 / qty, 4);
}

// Accounts with attributes 3, 4 or 7 carry an item per row, so they get one line per row instead
// of one per voucher.
bool SplitAttribute(int sx) { return sx == 3 || sx == 4 || sx == 7; }

// Falls back to the code itself when the category has no field with it.
QString RowCaption(int cat, const QString& code) {
  for (const Field& f : Fields(cat))
    if (f.code == code) return f.caption;
  return code;
}

// Thousands separators go before anything is read or stored.
void GenDropSeparators(int cat, QList<Row>* rows) {
  // Bank rows clean WB and HL, and other categories clean SL; je1 and je2 are always cleaned. For
  // example, "1,234.50" becomes "1234.50".
  QStringList figureCodes{QStringLiteral("je1"), QStringLiteral("je2")};
  figureCodes << (cat == 31 ? QStringList{QStringLiteral("WB"), QStringLiteral("HL")}
                            : QStringList{QStringLiteral("SL")});
  for (Row& r : *rows)
    for (const QString& c : figureCodes)
      if (r.values.contains(c)) r.values[c].remove(QLatin1Char(','));
}

struct GenMonth {
  // Parsed and range-checked voucher year, month, first number and attachment count.
  int year = 0, month = 0, first = 0, fjs = 0;
};

// The voucher month, first number and attachments; false after the message.
bool GenReadMonth(const GenerateParams& p, GenMonth* m) {
  bool okY = false, okM = false, okN = false, okF = false;
  m->year = WholeNumber(p.yearText, &okY);
  m->month = WholeNumber(p.monthText, &okM);
  m->first = WholeNumber(p.firstNumberText, &okN);
  m->fjs = WholeNumber(p.attachmentsText, &okF);
  const int year = m->year, month = m->month, first = m->first, fjs = m->fjs;
  // Each field is range-checked in turn, and the first failure shows its message.
  if (!okY || year < 1972 || year > 3000) return importrun::Fail(u("[第四步]的凭证年份不正确！"));
  if (!okM || month < 1 || month > 12) return importrun::Fail(u("[第四步]的凭证月份必须是 1 到 12！"));
  if (!okN || first < 1 || first > 32767) return importrun::Fail(u("[第四步]的开始凭证号不正确！"));
  if (!okF || fjs < 0 || fjs > 32767) return importrun::Fail(u("[第四步]的附件数不正确！"));
  // Compared as yyyymm. For example, 2023.12 against a start of 2024.1 is 202312 < 202401, so it
  // is refused.
  if (year * 100 + month < p.startYear * 100 + p.startMonth) {
    ShowMessage(u("凭证年月 ") + QString::number(year) + QLatin1Char('.') + QString::number(month) +
                u(" 早于账套的启用年月 ") + QString::number(p.startYear) + QLatin1Char('.') +
                QString::number(p.startMonth) + u("，无法生成凭证！"));
    return false;
  }
  return true;
}

// Every row's figures, rounded once per row; false after the message.
bool GenReadFigures(const GenerateParams& p, QList<Figures>* figs) {
  const int cat = p.setup.category;
  for (int r = 0; r < p.rows.size(); ++r) {
    const Row& row = p.rows.at(r);
    Figures f;
    // je1 and je2 are read to 2 decimals; the third figure is WB for bank rows or SL otherwise,
    // read to 4 decimals.
    const QList<QPair<QString, int>> read{{QStringLiteral("je1"), 2},
                                          {QStringLiteral("je2"), 2},
                                          {cat == 31 ? QStringLiteral("WB") : QStringLiteral("SL"), 4}};
    TextFigure v[3];
    for (int i = 0; i < 3; ++i)
      if (!ReadNumber(row.value(read[i].first), read[i].second, &v[i])) {
        ShowMessage(RowWhat(r, RowCaption(cat, read[i].first)) + u(" 不是数字：") + row.value(read[i].first));
        return false;
      }
    TextFigure hl;
    // HL is read only to make sure it is a number; it is not kept in Figures.
    if (cat == 31 && !ReadNumber(row.value(QStringLiteral("HL")), 6, &hl)) {
      ShowMessage(RowWhat(r, RowCaption(cat, QStringLiteral("HL"))) + u(" 不是数字：") +
                  row.value(QStringLiteral("HL")));
      return false;
    }
    f.je1 = v[0].scaled;
    f.je2 = v[1].scaled;
    if (cat == 31) {
      f.wb = v[2].scaled;
      // A bank row needs exactly one of income and expense; none or both is refused.
      if ((f.je1 != 0) == (f.je2 != 0)) {
        ShowMessage(RowWhat(r, u("收入金额")) + u("与[支出金额]") +
                    (f.je1 != 0 ? u("都有金额，") : u("都没有金额，")) + u("无法确定收支方向！") + CR + CR +
                    u("每行必须有且只有一个金额。"));
        return false;
      }
    } else {
      double factor = 1;
      if (const Pairing* gp = GoodsOf(p.goods, row)) factor = PairingFactor(*gp);
      // Quantity scaled by 10^4 times the goods pairing's factor, then rounded. For example, "2.5"
      // gives 25000, and a factor of 2 makes it 50000, which is quantity 5.
      f.sl = std::llround(double(v[2].scaled) * factor);
    }
    *figs << f;
  }
  return true;
}

// Paired items must still exist in their class; false after the message.
bool GenPairedItemsExist(const GenerateParams& p, const Items& items) {
  for (const QList<Pairing>* list : {&p.counterparts, &p.goods})
    for (const Pairing& pr : *list) {
      // Pairings with no item are skipped; a paired item must still exist and be in the pairing's
      // class.
      if (pr.itemId == 0) continue;
      const Item* it = items.find(pr.itemId);
      if (!it || it->bh != pr.fzBH) {
        ShowMessage(u("[第三步]中 [") + pr.name + u("] 对应的辅助科目已不存在，请重新配对！"));
        return false;
      }
    }
  return true;
}

struct GenBank {
  qlonglong id = 0;
  int flag = 0;
};

// The fields a voucher is grouped by, as the chosen mode uses them.
struct GenKeys {
  QString f1, f2;
  bool use1 = false, use2 = false;
};

// A caption that maps to no field code switches that key off, even when the mode asks for it.
GenKeys GenGroupKeys(const Setup& s) {
  GenKeys k;
  k.f1 = FieldCodeOfCaption(s.category, s.group1);
  k.f2 = FieldCodeOfCaption(s.category, s.group2);
  k.use1 = s.genMode >= 2 && !k.f1.isEmpty();
  k.use2 = s.genMode == 3 && !k.f2.isEmpty();
  return k;
}

// The rows of each voucher, the vouchers in their order, their sums.
QList<Group> GenGroupRows(const GenerateParams& p, const QList<Figures>& figs, const GenKeys& k) {
  const Setup& s = p.setup;
  const int cat = s.category;
  const QString& f1 = k.f1;
  const QString& f2 = k.f2;
  const bool use1 = k.use1;
  const bool use2 = k.use2;
  // Direction 1 means a bank income row; every other row is 0.
  auto io = [&](int r) { return cat == 31 && figs.at(r).je1 != 0 ? 1 : 0; };
  QList<Group> groups;
  // Mode 0 gives one group per row. Rows are ordered by rq compared as text, ties keep sheet
  // order, and each group takes the row's own values.
  if (s.genMode == 0) {
    QList<int> order;
    for (int r = 0; r < p.rows.size(); ++r) order << r;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return p.rows.at(a).value(QStringLiteral("rq")) < p.rows.at(b).value(QStringLiteral("rq"));
    });
    for (int r : order) {
      Group g;
      g.io = io(r);
      g.rows << r;
      const Row& row = p.rows.at(r);
      g.rq = row.value(QStringLiteral("rq"));
      g.zy = row.value(QStringLiteral("zy"));
      g.dfmc = row.value(QStringLiteral("dfmc"));
      g.spMc = row.value(QStringLiteral("sp_mc"));
      g.bz = row.value(QStringLiteral("bz"));
      groups << g;
    }
  } else {
    QHash<QString, int> at;
    for (int r = 0; r < p.rows.size(); ++r) {
      const QString k1 = use1 ? p.rows.at(r).value(f1) : QString();
      const QString k2 = use2 ? p.rows.at(r).value(f2) : QString();
      // The 0x1f separator keeps the key parts apart, so "a"+"bc" and "ab"+"c" stay different
      // keys.
      const QString key = QString::number(io(r)) + QLatin1Char('\x1f') + k1 + QLatin1Char('\x1f') + k2;
      if (!at.contains(key)) {
        at.insert(key, int(groups.size()));
        Group g;
        g.io = io(r);
        g.key1 = k1;
        g.key2 = k2;
        groups << g;
      }
      groups[at.value(key)].rows << r;
    }
    // Income vouchers come before expense vouchers, then the order is by key1 and key2 as text;
    // equal keys cannot occur, so stable_sort only guards ties.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
      if (a.io != b.io) return a.io > b.io;
      if (a.key1 != b.key1) return a.key1 < b.key1;
      return a.key2 < b.key2;
    });
    // Only the key fields give a grouped voucher its rq, zy, dfmc or goods name; other fields stay
    // empty for the template.
    for (Group& g : groups) {
      auto put = [&](const QString& code, const QString& value) {
        if (code == QLatin1String("rq")) g.rq = value;
        if (code == QLatin1String("zy")) g.zy = value;
        if (code == QLatin1String("dfmc")) g.dfmc = value;
        if (code == QLatin1String("sp_mc")) g.spMc = value;
      };
      if (use1) put(f1, g.key1);
      if (use2) put(f2, g.key2);
    }
  }
  for (Group& g : groups) {
    // A voucher's rows go by account code, then sheet order.
    std::stable_sort(g.rows.begin(), g.rows.end(), [&](int a, int b) {
      return Code20(p.rows.at(a).account) < Code20(p.rows.at(b).account);
    });
    // Sums are taken after grouping and in cents, so rounding happens once per row, never per
    // voucher.
    for (int r : g.rows) {
      g.je1 += figs.at(r).je1;
      g.je2 += figs.at(r).je2;
      g.wb += figs.at(r).wb;
    }
  }
  return groups;
}

// One line per row of the group. kind 1 je1, 2 je2, 3 both; without an
// account each row takes its own.
void GenSplitLines(const GenerateParams& p, const QList<Figures>& figs, const Group& g, int side,
                   const AccountChoice* a, int kind, QList<Line>* lines) {
  const Setup& s = p.setup;
  for (int r : g.rows) {
    const Row& row = p.rows.at(r);
    const Figures& f = figs.at(r);
    Line l;
    l.side = side;
    l.code = a ? Code20(a->code) : Code20(row.account);
    l.sx = a ? a->sx : row.accountSx;
    // Kind 1 takes je1, kind 2 takes je2, and any other kind takes their sum.
    l.cents = kind == 1 ? f.je1 : kind == 2 ? f.je2 : f.je1 + f.je2;
    const QString dfmc = row.value(QStringLiteral("dfmc")).trimmed();
    const QString goods =
        ParseGoodsName(row.value(QStringLiteral("sp_mc")), row.value(QStringLiteral("sp_gg")));
    // Attribute 7 takes the counterpart's paired item. Without one, a non-blank name is left to be
    // found or added in class 7 when the vouchers are written.
    if (l.sx == 7) {
      const Pairing* cp = CounterpartOf(p.counterparts, row);
      l.itemId = cp ? cp->itemId : 0;
      if (l.itemId == 0 && !dfmc.isEmpty()) {
        l.itemClass = 7;
        l.itemName = dfmc;
      }
    } else if (l.sx == 3 || l.sx == 4) {
      const Pairing* gp = GoodsOf(p.goods, row);
      l.itemId = gp ? gp->itemId : 0;
      if (l.itemId == 0 && !goods.isEmpty()) {
        l.itemClass = 3;
        l.itemName = goods;
      }
      // Attribute 4 also carries the quantity and a price derived from this line's cents.
      if (l.sx == 4) {
        l.qty = double(f.sl) / 10000.0;
        l.price = Price(l.cents, l.qty);
      }
    }
    // Item names to find or add are cut to 50 characters.
    if (l.itemClass != 0 && l.itemName.size() > 50) l.itemName = l.itemName.left(50);
    EntryValues rv;
    rv.rq = row.value(QStringLiteral("rq"));
    rv.zy = row.value(QStringLiteral("zy"));
    rv.dfmc = dfmc;
    rv.goods = goods;
    rv.bz = row.value(QStringLiteral("bz"));
    // Each row line expands the template with all of its own values, then the result is cut to 120
    // characters.
    l.zy = ExpandEntryText(s.entryTemplate, rv).left(120);
    *lines << l;
  }
}

// The lines of one voucher, debit and credit as the category books them.
QList<Line> GenVoucherLines(const GenerateParams& p, const QList<Figures>& figs, const GenKeys& k,
                            const GenBank& bankItem, const Group& g) {
  const Setup& s = p.setup;
  const int cat = s.category;
  // Mode 0 offers every field to the template; grouped modes offer only the fields they group by,
  // and bz only in mode 0.
  auto has = [&](const QString& code) {
    return s.genMode == 0 || (k.use1 && k.f1 == code) || (k.use2 && k.f2 == code);
  };
  EntryValues gv;
  gv.rq = g.rq;
  gv.zy = g.zy;
  gv.dfmc = g.dfmc;
  gv.goods = ParseGoodsName(g.spMc, QString());
  gv.bz = g.bz;
  gv.hasRq = has(QStringLiteral("rq"));
  gv.hasZy = has(QStringLiteral("zy"));
  gv.hasDfmc = has(QStringLiteral("dfmc"));
  gv.hasGoods = has(QStringLiteral("sp_mc"));
  gv.hasBz = s.genMode == 0;
  const QString groupText = ExpandEntryText(s.entryTemplate, gv).left(120);
  QList<Line> lines;
  // One line for the whole voucher, carrying the voucher summary.
  auto single = [&](int side, const AccountChoice& a, qint64 cents) {
    Line l;
    l.side = side;
    l.code = Code20(a.code);
    l.sx = a.sx;
    l.cents = cents;
    l.zy = groupText;
    lines << l;
  };
  auto split = [&](int side, const AccountChoice* a, int kind) {
    GenSplitLines(p, figs, g, side, a, kind, &lines);
  };
  // Split accounts get a line per row; any other account gets one line with the group sum.
  auto lineOf = [&](int side, const AccountChoice& a, qint64 cents, int kind) {
    if (SplitAttribute(a.sx))
      split(side, &a, kind);
    else
      single(side, a, cents);
  };
  // Sales: debit receivable with the total, and credit revenue with net plus output VAT when
  // chosen. For example, je1 10000 and je2 1300 give a debit of 11300 against credits of 10000 and
  // 1300. Without VAT, revenue takes all 11300.
  if (IsSalesCategory(cat)) {
    const bool vat = s.outputVat.chosen();
    lineOf(0, s.receivable, g.je1 + g.je2, 3);
    lineOf(1, s.revenue, vat ? g.je1 : g.je1 + g.je2, vat ? 1 : 3);
    if (vat) lineOf(1, s.outputVat, g.je2, 2);
  } else if (cat == 21) {
    const bool vat = s.inputVat.chosen();
    split(0, nullptr, vat ? 1 : 3);
    if (vat) lineOf(0, s.inputVat, g.je2, 2);
    lineOf(1, s.payable, g.je1 + g.je2, 3);
  } else {
    // Bank: income debits the bank and credits each row with je1; expense debits each row with je2
    // and credits the bank.
    const qint64 bankCents = g.io == 1 ? g.je1 : g.je2;
    Line bank;
    bank.code = Code20(s.bank.code);
    bank.sx = s.bank.sx;
    bank.itemId = bankItem.id;
    bank.itemFlag = bankItem.flag;
    bank.cents = bankCents;
    bank.zy = groupText;
    // With item flag 1, the foreign amount goes in as the quantity, and amount over quantity as
    // the price.
    if (bankItem.flag == 1) {
      bank.qty = double(g.wb) / 10000.0;
      bank.price = Price(bankCents, bank.qty);
    }
    if (g.io == 1) {
      bank.side = 0;
      lines << bank;
      split(1, nullptr, 1);
    } else {
      split(0, nullptr, 2);
      bank.side = 1;
      lines << bank;
    }
  }
  return lines;
}

// Lines of every voucher; false after the message when one does not balance.
bool GenBuildVouchers(const GenerateParams& p, const QList<Figures>& figs, const GenKeys& k,
                      const GenBank& bank, const QList<Group>& groups, QList<QList<Line>>* vouchers) {
  for (const Group& g : groups) {
    const QList<Line> lines = GenVoucherLines(p, figs, k, bank, g);
    qint64 debit = 0, credit = 0;
    // Debit and credit are summed in cents, so equality is exact; the message numbers the voucher
    // by its position.
    for (const Line& l : lines) (l.side == 0 ? debit : credit) += l.cents;
    if (debit != credit) {
      ShowMessage(u("第 ") + QString::number(vouchers->size() + 1) + u(" 笔凭证借贷不平衡（借方 ") +
                  QString::number(double(debit) / 100, 'f', 2) + u("，贷方 ") +
                  QString::number(double(credit) / 100, 'f', 2) + u("），无法生成！"));
      return false;
    }
    *vouchers << lines;
  }
  return true;
}

// Every line on a leaf of the chart as it is now (a stored choice may name
// an account that has since got sub-accounts or been deleted); false after
// the message naming each account refused.
bool GenAccountsFit(const GenerateParams& p, const QList<QList<Line>>& vouchers) {
  QStringList faults;
  try {
    const ChartLeaves chart(importrun::OpenSetDb(p.dbName));
    for (const QList<Line>& lines : vouchers)
      for (const Line& l : lines) {
        // Each distinct fault text is listed once, however many lines hit it.
        const QString fault = chart.fault(l.code);
        if (!fault.isEmpty() && !faults.contains(fault)) faults << fault;
      }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), p.dbName);
    return false;
  }
  if (faults.isEmpty()) return true;
  ShowMessage(u("以下科目不能记账，没有生成凭证：") + CR + CR + faults.join(CR) + CR + CR +
              u("请到[第二步]重新选择会计科目。"));
  return false;
}

// The settings and the vouchers in one transaction; false after the
// message, with nothing written.
bool GenWriteVouchers(const GenerateParams& p, const Items& items, const GenMonth& m,
                      const QList<QList<Line>>& vouchers) {
  const Setup& s = p.setup;
  const int cat = s.category;
  const int year = m.year, month = m.month, first = m.first, fjs = m.fjs;
  const int n = int(vouchers.size());
  // For example, first 5 with 3 vouchers gives numbers 5 to 7.
  const int last = first + n - 1;
  // Every voucher is dated the last day of its month.
  const int day = QDate(year, month, 1).daysInMonth();
  // Lines are tagged with the category in bz, so "delete earlier" removes only this category's
  // imports for that month.
  const QString marker = QStringLiteral("import_") + QString::number(cat);
  try {
    jetdb::ConnectionPtr db = importrun::OpenSetDb(p.dbName);
    // Collects items to look up or add by name; it is created before the transaction begins.
    importrun::SetItems found(db);
    jetdb::Transaction tx(*db);
    WriteSettings(db, s, p.rows, p.counterparts, p.goods, items);
    if (p.deleteEarlier)
      Exec(db, QStringLiteral("DELETE FROM pzGL WHERE [year] = ?1 AND [month] = ?2 AND bz = ?3"),
           {year, month, marker});
    // The delete of earlier imports comes first, so numbers it frees count as free. The lowest
    // number already used in the range is reported.
    const qlonglong taken = FindId(
        db,
        QStringLiteral("SELECT pzh FROM pzGL WHERE [year] = ?1 AND [month] = ?2 AND pzh >= ?3 AND pzh <= ?4 "
                       "ORDER BY pzh"),
        {year, month, first, last});
    // The settings write and the delete are undone along with the refusal.
    if (taken != 0) {
      tx.rollback();
      ShowMessage(u("本次将生成 ") + QString::number(n) + u(" 笔凭证") + CR + CR + u("从 ") +
                  QString::number(first) + u(" 号到 ") + QString::number(last) + u(" 号") + CR + CR +
                  u("但该范围的凭证号有存在的，如：") + QString::number(taken) + u(" 号") + CR + CR +
                  u("请重新录入 [开始凭证号] ！"));
      return false;
    }
    // Items not yet known are noted, then added inside the same transaction before any line needs
    // their id.
    for (const QList<Line>& lines : vouchers)
      for (const Line& l : lines)
        if (l.itemId == 0 && l.itemClass != 0) found.note(l.itemClass, l.itemName);
    found.addPending(db);
    jetdb::SqliteStatement ins(
        db->handle(),
        QStringLiteral(
            "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, "
            "jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, zdRen, IsAuto, pzh2, bz) VALUES (?1, ?2, ?3, ?4, ?5, "
            "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, 0, 0, ?19)"));
    const QString preparer = OperatorName.left(8);
    for (int v = 0; v < n; ++v) {
      // Line order within a voucher counts from 1.
      int order = 0;
      for (const Line& l : vouchers.at(v)) {
        // A paired id is used first; otherwise the id of the item found or added by class and
        // name; otherwise 0.
        const qlonglong item = l.itemId != 0      ? l.itemId
                               : l.itemClass != 0 ? found.find(l.itemClass, l.itemName).id
                                                  : 0;
        const double amount = double(l.cents) / 100.0;
        const double qty = RoundToDecimals(l.qty, 4);
        // Quantity, price and amount go to the debit or the credit columns by side, and the other
        // side gets zeros. A blank summary is stored as NULL.
        const QVariantList vals{year,
                                month,
                                day,
                                first + v,
                                ++order,
                                fjs,
                                TextOrNull(l.zy.trimmed().isEmpty() ? QString() : l.zy),
                                l.code,
                                l.sx,
                                item,
                                l.itemFlag,
                                l.side == 0 ? qty : 0.0,
                                l.side == 0 ? l.price : 0.0,
                                l.side == 0 ? amount : 0.0,
                                l.side == 1 ? qty : 0.0,
                                l.side == 1 ? l.price : 0.0,
                                l.side == 1 ? amount : 0.0,
                                preparer,
                                marker};
        for (int i = 0; i < vals.size(); ++i) ins.bind(i + 1, vals.at(i));
        ins.step();
        ins.reset();
      }
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), p.dbName);
    return false;
  }
  return true;
}

}  // namespace

// p is taken by value, so rows cleaned of separators and given canonical accounts here do not
// change the caller's.
GenerateOutcome GenerateVouchers(GenerateParams p) {
  GenerateOutcome out;
  Setup& s = p.setup;
  const int cat = s.category;
  Chart chart;
  Items items;
  // Every early return hands back out as it was default-built, with none of the fields set below.
  if (!LoadChart(p.dbName, &chart) || !LoadItems(p.dbName, &items)) return out;
  // Level 9 runs every check, including the step-four template.
  if (CheckBeforeGenerate(9, s, p.rows, chart) != 9) return out;
  if (p.rows.isEmpty()) {
    ShowMessage(u("[第二步]的下方表格中没有可以生成凭证的行！") + CR + CR +
                u("请先在[第一步]配比好列标题。"));
    return out;
  }
  // Separators go before figures are read, measured or saved.
  GenDropSeparators(cat, &p.rows);
  GenMonth m;
  if (!GenReadMonth(p, &m)) return out;
  if (!TextsFit(s, p.rows, p.counterparts, p.goods)) return out;
  QList<Figures> figs;
  if (!GenReadFigures(p, &figs)) return out;
  if (!GenPairedItemsExist(p, items)) return out;
  GenBank bank;
  BankItem(s, items, &bank.id, &bank.flag);
  // A bank item list is shown, but its chosen name is not an item of the class the bank account
  // calls for.
  if (cat == 31 && s.bankItemListShown && bank.id == 0) {
    ShowMessage(u("[第二步]的银行存款的辅助科目不存在：") + s.bankItemName);
    return out;
  }
  const GenKeys keys = GenGroupKeys(s);
  const QList<Group> groups = GenGroupRows(p, figs, keys);
  QList<QList<Line>> vouchers;
  if (!GenBuildVouchers(p, figs, keys, bank, groups, &vouchers)) return out;
  if (!GenAccountsFit(p, vouchers)) return out;

  // Rights and closed months, as voucher entry asks them.
  const bool closed = pzsr::IsClosedMonth(p.bookYear, p.bookMonth, m.year, m.month);
  if (!pzsr::CheckVoucherRight(pzsr::VoucherAction::Add, true, closed)) return out;
  if (closed &&
      !AskYesNo(
          u("凭证月份 ") + QString::number(m.year) + QLatin1Char('.') + QString::number(m.month) +
          u(" 已经结账(即【期末处理】)，仍要生成凭证吗？\n\n    生成后，还应从该月开始再运行[期末处理]。")))
    return out;

  const int n = int(vouchers.size());
  const int last = m.first + n - 1;
  // GenReadMonth bounds only the first number; the last one can still pass 32767 when there are
  // many vouchers.
  if (last > 32767) {
    ShowMessage(u("本次将生成 ") + QString::number(n) +
                u(" 笔凭证，凭证号超过了 32767，请重新录入 [开始凭证号] ！"));
    return out;
  }
  if (!GenWriteVouchers(p, items, m, vouchers)) return out;
  out.done = true;
  out.vouchers = n;
  out.first = m.first;
  out.last = last;
  return out;
}

}  // namespace importxls
