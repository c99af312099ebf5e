/*
 * Ledger account maintenance against an account set's database, covering three jobs. First, it
 * changes an account's attribute (kjsx): SaveAttributeChange chooses UPDATE statements for yeGL,
 * pzGL and fzkmGL, queues them in an AttributeBatch, and RunChange runs them with the account-row
 * write under one transaction. Second, it renames or moves an account code in every place that
 * names accounts (auto vouchers, asset items, amortization items, budget rules), table by table
 * from the shared place table, and reports which holders of those places name a code. Third, it
 * makes a new child account follow its parent or sibling in carry-forwards and budget-rule groups.
 * The progress callbacks are each optional.
 */
#include "ledgersetup/KmMigrate.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "ledgersetup/LineHandOver.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "reports/AccountPlaces.h"

namespace {

// Verbs of the batch's UPDATE statements; statements() joins verb, SET part and WHERE part with
// single spaces.
const QString kYe = QStringLiteral("UPDATE yeGL ");
const QString kPz = QStringLiteral("UPDATE pzGL ");
// Prefix of the failure text that RunChange and HandOverParentRows show before the jetdb error
// message.
const QString kFailed = QStringLiteral("更新失败！原因如下：\n\n");

QString N(int v) { return QString::number(v); }

// A read of Db that leaves the connection with its owner.
std::unique_ptr<jetdb::Dataset> Read(jetdb::Connection& Db, const QString& Sql) {
  auto q = std::make_unique<jetdb::Dataset>();
  // The no-op deleter keeps the dataset from destroying the caller's connection when it is freed,
  // so Db must outlive the returned dataset.
  q->setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
  q->setSql(Sql);
  q->open();
  return q;
}

// The distinct fzdm1 values of the code's rows in yeGL and pzGL together. UNION ALL keeps a value
// found in both tables twice, and the outer DISTINCT collapses it. The result holds 0 when the
// code has rows without an item.
QList<qlonglong> UsedItems(jetdb::Connection& Db, const QString& Code) {
  const QString c = SqlQuoted(Code);
  auto q = Read(
      Db, QStringLiteral(" SELECT DISTINCT [fzdm1] FROM (SELECT DISTINCT [fzdm1] FROM yeGL WHERE (kjdm=") +
              c + QStringLiteral(") UNION ALL ") +
              QStringLiteral(" SELECT DISTINCT [fzdm1] FROM pzGL WHERE (kjdm=") + c + QStringLiteral(")) "));
  QList<qlonglong> ids;
  for (q->first(); !q->eof(); q->next()) ids << q->fieldByName(QStringLiteral("fzdm1")).asInteger();
  return ids;
}

// Opens the whole result and reports whether it has any row.
bool HasRows(jetdb::Connection& Db, const QString& Sql) { return Read(Db, Sql)->recordCount() > 0; }

// pzGL is read first; yeGL is read only when pzGL has no row for the code.
bool UsedAtCode(jetdb::Connection& Db, const QString& Code) {
  const QString where = QStringLiteral(" where kjdm=") + SqlQuoted(Code);
  return HasRows(Db, QStringLiteral("select top 1 kjdm from pzGL") + where) ||
         HasRows(Db, QStringLiteral("select top 1 kjdm from yeGL") + where);
}

// Start, Step and Finish skip a callback the caller left empty, so a request without progress
// still runs.
void Start(const KmProgress& p, const QString& title, int count) {
  if (p.start) p.start(title, count);
}
void Step(const KmProgress& p) {
  if (p.step) p.step();
}
void Finish(const KmProgress& p) {
  if (p.finish) p.finish();
}

}  // namespace

// Empties all three parts of every slot and resets the count, so statements() yields nothing until
// the next add.
void AttributeBatch::clear() {
  for (auto& slot : m_parts)
    for (QString& part : slot) part.clear();
  m_count = 0;
}

// Fills the next free slot in add order; once kSlots statements are held it stores nothing and
// returns false.
bool AttributeBatch::add(const QString& Verb, const QString& Set, const QString& Where) {
  if (m_count >= kSlots) return false;
  m_parts[m_count][0] = Verb;
  m_parts[m_count][1] = Set;
  m_parts[m_count][2] = Where;
  ++m_count;
  return true;
}

// Walks every slot, used or not. An unused slot joins to two spaces, which trim to empty and are
// skipped, so only added statements come out, in the order they were added.
QStringList AttributeBatch::statements() const {
  QStringList out;
  for (const auto& slot : m_parts) {
    const QString s = slot[0] + QLatin1Char(' ') + slot[1] + QLatin1Char(' ') + slot[2];
    if (!s.trimmed().isEmpty()) out << s;
  }
  return out;
}

// Two statements, yeGL first, that set kjsx to NewSx on every row of the code, for example " SET
// [kjsx]= 3" with " WHERE (kjdm = <quoted code>)".
void QueueKjsxUpdate(AttributeBatch& Batch, const QString& Code, int NewSx) {
  const QString set = QStringLiteral(" SET   [kjsx]= ") + N(NewSx);
  const QString where = QStringLiteral(" WHERE (kjdm = ") + SqlQuoted(Code) + QStringLiteral(")");
  Batch.add(kYe, set, where);
  Batch.add(kPz, set, where);
}

// Lines without a marker (bz NULL) are ordinary lines: a plain "bz <> '1'"
// would pass them over.
void QueueQuantityFill(AttributeBatch& Batch, const QString& Code) {
  // The WHERE is left open on purpose: each add closes the parenthesis and appends its own
  // conditions. yeGL rows get quantity 1 wherever the quantity is 0 but the paired amount is not,
  // over four quantity/amount pairs. pzGL lines also get a unit price equal to the amount, so
  // quantity times price still gives the amount. Six statements in all.
  const QString where = QStringLiteral(" WHERE (kjdm = ") + SqlQuoted(Code);
  Batch.add(kYe, QStringLiteral(" SET   [SL]=1"), where + QStringLiteral(") and (SL = 0 ) and (JE <> 0 )"));
  Batch.add(kYe, QStringLiteral(" SET   [ncSL]=1"),
            where + QStringLiteral(") and (ncSL = 0 ) and (ncJE <> 0 )"));
  Batch.add(kYe, QStringLiteral(" SET   [jfslLJ]=1"),
            where + QStringLiteral(") and (jfslLJ = 0 ) and (jfjeLJ <> 0 )"));
  Batch.add(kYe, QStringLiteral(" SET   [dfslLJ]=1"),
            where + QStringLiteral(") and (dfslLJ = 0 ) and (dfjeLJ <> 0 )"));
  Batch.add(kPz, QStringLiteral(" SET   [jfSL]=1, [jfDJ]=jfJE"),
            where + QStringLiteral(") and ((bz is null) or (bz <>'1')) and (jfSL=0) and (jfJE<>0)"));
  Batch.add(kPz, QStringLiteral(" SET   [dfSL]=1, [dfDJ]=dfJE"),
            where + QStringLiteral(") and ((bz is null) or (bz <>'1')) and (dfSL=0) and (dfJE<>0)"));
}

// Moves every fzkmGL item of the old attribute's class into the new attribute's class by bh,
// including items that other accounts use. SaveAttributeChange queues it only when no other
// account has the old class.
void QueueClassMove(AttributeBatch& Batch, int OldSx, int NewSx) {
  Batch.add(QStringLiteral("UPDATE fzkmGL "), QStringLiteral(" SET   [bh]= ") + N(AuxClassOfAttribute(NewSx)),
            QStringLiteral(" WHERE (bh = ") + N(AuxClassOfAttribute(OldSx)) + QStringLiteral(")"));
}

// Only attributes 4 and 14 count; the quantity fill is queued when an account passes from a
// non-quantity attribute to one of these.
bool IsQuantityAttribute(int Sx) { return Sx == 4 || Sx == 14; }

// Runs the statements in add order and steps the progress once per statement, matching the count
// RunChange gives Start. A jetdb::Error from execute leaves commit unreached and passes to the
// caller.
void ExecAttributeBatch(jetdb::Connection& Db, const AttributeBatch& Batch, const KmProgress& Progress) {
  jetdb::Transaction tx(Db);
  for (const QString& s : Batch.statements()) {
    Db.execute(s);
    Step(Progress);
  }
  tx.commit();
}

// Reads every other account and maps its sx through AuxClassOfAttribute. It returns true at the
// first account whose class equals the old attribute's class.
bool ClassSharedByOtherAccount(jetdb::Connection& Db, const QString& Code, int OldSx) {
  const int cls = AuxClassOfAttribute(OldSx);
  auto q = Read(Db, QStringLiteral("select dm, sx from kjkmGL where dm<>") + SqlQuoted(Code));
  for (q->first(); !q->eof(); q->next())
    if (AuxClassOfAttribute(int(q->fieldByName(QStringLiteral("sx")).asInteger())) == cls) return true;
  return false;
}

// For each item id the account uses, with 0 and negatives skipped, it scans the rows of other
// accounts that carry an attribute and an item. The first row with the same fzdm1 fills OtherCode
// and ItemName (empty when fzkmGL has no row with that id) and returns true. The other rows are
// rescanned from the first for every id, so the cost is items times rows. Progress is finished on
// both exits.
bool FindItemSharedWithOtherAccount(jetdb::Connection& Db, const QString& Code, QString& OtherCode,
                                    QString& ItemName, const KmProgress& Progress) {
  const QList<qlonglong> mine = UsedItems(Db, Code);
  const QString c = SqlQuoted(Code);
  auto others =
      Read(Db, QStringLiteral(
                   " SELECT DISTINCT [kjdm],[kjsx],[fzdm1] FROM (SELECT DISTINCT [kjdm],[kjsx],[fzdm1] FROM "
                   "yeGL WHERE (kjdm<>") +
                   c + QStringLiteral(") and (kjsx>0) and (fzdm1>0) UNION ALL ") +
                   QStringLiteral(" SELECT DISTINCT [kjdm],[kjsx],[fzdm1] FROM pzGL WHERE (kjdm<>") + c +
                   QStringLiteral(") and (kjsx>0) and (fzdm1>0)) "));
  Start(Progress, QStringLiteral("正在检测是否可以更换属性..."), int(mine.size()));
  for (const qlonglong id : mine) {
    Step(Progress);
    if (id <= 0) continue;
    for (others->first(); !others->eof(); others->next()) {
      if (others->fieldByName(QStringLiteral("fzdm1")).asInteger() != id) continue;
      OtherCode = others->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
      auto item = Read(Db, QStringLiteral("SELECT id,mc from fzkmGL WHERE id=") + QString::number(id));
      ItemName = item->isEmpty() ? QString() : item->fieldByName(QStringLiteral("mc")).asString().trimmed();
      Finish(Progress);
      return true;
    }
  }
  Finish(Progress);
  return false;
}

// Builds the refusal text SaveAttributeChange shows, naming the code being changed, the other
// account and the shared item.
QString SharedItemMessage(const QString& Code, const QString& OtherCode, const QString& ItemName) {
  return QStringLiteral("●会计科目：") + OtherCode + QStringLiteral(" 也占用了辅助科目──→　") + ItemName +
         QStringLiteral("\n") + QStringLiteral("　必须先消除共用的情况，才能改变属性，因为：") +
         QStringLiteral("\n\n") + QStringLiteral("　系统在改变 ") + Code +
         QStringLiteral(" 的属性时，会将其用过的所有辅助科目转到新的属性类别中，") + QStringLiteral("\n") +
         QStringLiteral("　这样，") + OtherCode + QStringLiteral(" 就无法使用它们了！") +
         QStringLiteral("\n\n") + QStringLiteral("●特别说明：") + QStringLiteral("\n\n") +
         QStringLiteral("　如果是要将[固定资产或累计折旧]科目改变为[固定资产]属性，且提示") +
         QStringLiteral("\n") +
         QStringLiteral("　　　　　　[累计折旧或累计折旧]共用了辅助科目，那么可按照以下顺序操作：") +
         QStringLiteral("\n\n") + QStringLiteral("　第１步：将[累计折旧]属性改为（无）；") +
         QStringLiteral("\n") + QStringLiteral("　第２步：将[固定资产]属性改为 [固定资产(原值)] 属性；") +
         QStringLiteral("\n") + QStringLiteral("　第３步：将[累计折旧]属性改为 [固定资产(折旧)] 属性。");
}

// One UPDATE per item the account uses, each limited to rows still in OldClass, so an item already
// in another class is left alone. The class move is committed as its own transaction step.
void MoveUsedItemsToClass(jetdb::Connection& Db, const QString& Code, int OldClass, int NewClass,
                          const KmProgress& Progress) {
  const QList<qlonglong> ids = UsedItems(Db, Code);
  Start(Progress, QStringLiteral("正在将该科目名下的辅助科目更换属性..."), int(ids.size()));
  jetdb::Transaction tx(Db);
  for (const qlonglong id : ids) {
    Step(Progress);
    Db.execute(QStringLiteral("UPDATE fzkmGL SET [bh]= ") + N(NewClass) + QStringLiteral(" WHERE (id=") +
               QString::number(id) + QStringLiteral(") and (bh=") + N(OldClass) + QStringLiteral(")"));
  }
  tx.commit();
  Finish(Progress);
}

// Rows of the code with fzdm1 = 0; yeGL is read first, then pzGL only when yeGL has none.
bool UsedRowsWithoutItem(jetdb::Connection& Db, const QString& Code) {
  const QString where = QStringLiteral(" where (kjdm=") + SqlQuoted(Code) + QStringLiteral(") and (fzdm1=0)");
  return HasRows(Db, QStringLiteral("select top 1 kjdm from yeGL") + where) ||
         HasRows(Db, QStringLiteral("select top 1 kjdm from pzGL") + where);
}

namespace {

// The batch and the one-by-one class move, then the account row, all or
// nothing. An account of many lines takes long: the progress shows before
// the change begins and steps at each statement of the batch. False after
// showing the failure.
bool RunChange(jetdb::Connection& Db, const AttributeBatch& Batch, const AttributeChangeRequest& Request,
               bool MoveOneByOne) {
  try {
    // Progress starts only for a non-empty batch, but Finish is called on every exit.
    if (Batch.size() > 0)
      Start(Request.Progress, QStringLiteral("正在更新该科目的余额及凭证，请稍候......"), Batch.size());
    // The transaction opens before the batch, so the statements, the one-by-one class move and
    // WriteAccount reach commit together or not at all.
    jetdb::Transaction tx(Db);
    ExecAttributeBatch(Db, Batch, Request.Progress);
    if (MoveOneByOne)
      MoveUsedItemsToClass(Db, Request.Code, AuxClassOfAttribute(Request.OldSx),
                           AuxClassOfAttribute(Request.NewSx), Request.Progress);
    // WriteAccount is optional. An unused account, which gets an empty batch, is changed only
    // through it.
    if (Request.WriteAccount) Request.WriteAccount();
    tx.commit();
    Finish(Request.Progress);
    return true;
  } catch (const jetdb::Error& e) {
    Finish(Request.Progress);
    ShowMessage(kFailed + e.message());
    return false;
  }
}

// The year/month condition "((year=Y) and (month=M))" that picks the start period's balance rows.
QString Yp(int Y, int M) {
  return QStringLiteral("((year=") + N(Y) + QStringLiteral(") and (month=") + N(M) + QStringLiteral("))");
}

}  // namespace

// Unused code: only the account row is written. Attribute 0 to nonzero: item-less rows may take an
// item first, then kjsx is set and quantities are filled for a quantity attribute. Nonzero to 0:
// kjsx 0 after confirmation. Nonzero to nonzero: kjsx is set and quantities are filled only when
// gaining a quantity attribute. When the aux class changes (except between 1 and 2), items move
// too: the whole class by bh when no other account has the class, the account's own items one by
// one when another does, and a refusal when an item is shared. 0 to 0 writes only the account row.
bool SaveAttributeChange(jetdb::Connection& Db, const AttributeChangeRequest& r) {
  AttributeBatch batch;
  const QString who = r.Code + QStringLiteral(" ") + r.Name;
  bool oneByOne = false;
  if (!UsedAtCode(Db, r.Code)) {
    return RunChange(Db, batch, r, false);
  }
  if (r.OldSx == 0 && r.NewSx != 0) {
    // Rows without an item take the chosen one.
    if (UsedRowsWithoutItem(Db, r.Code)) {
      // Without a chooser callback the id is "0", which is refused below like a non-numeric or
      // non-positive answer.
      const QString id = r.ChooseTakeOverItem ? r.ChooseTakeOverItem() : QStringLiteral("0");
      bool ok = false;
      const qlonglong n = id.toLongLong(&ok);
      if (!ok || n <= 0) {
        ShowMessage(QStringLiteral("没有修改！"));
        return false;
      }
      const QString code = SqlQuoted(r.Code);
      const QString set = QStringLiteral(" SET   [kjsx]= ") + N(r.NewSx) + QStringLiteral(",[fzdm1] = ") +
                          QString::number(n) + QStringLiteral(",[fzsx] = 0 ");
      const QString kjsx = QStringLiteral(" SET   [kjsx]= ") + N(r.NewSx);
      const QString at = QStringLiteral(" WHERE (kjdm = ") + code + QStringLiteral(") and ");
      // Every start-period yeGL row takes the chosen item and the new kjsx, whatever its fzdm1. In
      // other periods only item-less rows take the item; rows that already have one get kjsx
      // alone.
      batch.add(kYe, set, at + Yp(r.StartYear, r.StartMonth));
      batch.add(kYe, set, at + QStringLiteral("(fzdm1=0) and not ") + Yp(r.StartYear, r.StartMonth));
      batch.add(kYe, kjsx, at + QStringLiteral("(fzdm1<>0) and not ") + Yp(r.StartYear, r.StartMonth));
      // pzGL has no period split: item-less lines take the item, the others only kjsx.
      batch.add(kPz, set, QStringLiteral(" WHERE (kjdm = ") + code + QStringLiteral(") and (fzdm1=0)"));
      batch.add(kPz, kjsx, QStringLiteral(" WHERE (kjdm = ") + code + QStringLiteral(") and (fzdm1<>0)"));
    } else {
      QueueKjsxUpdate(batch, r.Code, r.NewSx);
    }
    // Queued after the kjsx statements, so the quantity fill runs later in the same batch.
    if (IsQuantityAttribute(r.NewSx)) QueueQuantityFill(batch, r.Code);
  } else if (r.OldSx != 0 && r.NewSx == 0) {
    if (!AskYesNo(who + QStringLiteral("\n") + QStringLiteral("\n") +
                  QStringLiteral("本会计科目事实上已用了辅助核算，") + QStringLiteral("\n") +
                  QStringLiteral("\n") + QStringLiteral("是否仍然将其核算属性变成【无】？")))
      return false;
    QueueKjsxUpdate(batch, r.Code, 0);
  } else if (r.OldSx != 0 && r.NewSx != 0) {
    // A change between attributes 1 and 2 needs no confirmation and never moves items between
    // classes.
    const bool bothHolders = (r.OldSx == 1 || r.OldSx == 2) && (r.NewSx == 1 || r.NewSx == 2);
    if (!bothHolders) {
      if (!AskYesNo(who + QStringLiteral("\n") + QStringLiteral("\n") + QStringLiteral("目前的属性是：    ") +
                    AttributeName(r.OldSx, false) + QStringLiteral("\n") + QStringLiteral("\n") +
                    QStringLiteral("是否要将属性改为：") + AttributeName(r.NewSx, false)))
        return false;
    }
    QueueKjsxUpdate(batch, r.Code, r.NewSx);
    // Queued only when the account gains a quantity attribute; rows of an account that was already
    // quantity-based are left as they are.
    if (!IsQuantityAttribute(r.OldSx) && IsQuantityAttribute(r.NewSx)) QueueQuantityFill(batch, r.Code);
    if (!bothHolders && AuxClassOfAttribute(r.OldSx) != AuxClassOfAttribute(r.NewSx)) {
      // Another account with the old class means the whole class cannot move by bh; only this
      // account's own items can, and only if none of them is shared.
      if (ClassSharedByOtherAccount(Db, r.Code, r.OldSx)) {
        QString other;
        QString item;
        if (FindItemSharedWithOtherAccount(Db, r.Code, other, item, r.Progress)) {
          ShowMessage(SharedItemMessage(r.Code, other, item));
          return false;
        }
        // The one-by-one move runs inside RunChange, after the batch and before the account row is
        // written.
        oneByOne = true;
      } else {
        QueueClassMove(batch, r.OldSx, r.NewSx);
      }
    }
  }
  return RunChange(Db, batch, r, oneByOne);
}

namespace {

// The places are the shared table's (reports/AccountPlaces.h), grouped as
// the deletion question names them.
using Ref = CodeRef;
using PlaceColumn = PlaceColumnSpec;
using PlaceTable = PlaceTableSpec;

// Kinds of place table not listed here belong to no place, so their tables are never read or
// changed here.
bool InPlace(CodePlaceKind kind, AccountPlace place) {
  switch (kind) {
    case CodePlaceKind::AutoVoucherAccount:
    case CodePlaceKind::AutoVoucherList:
      return place == AccountPlace::AutoVouchers;
    case CodePlaceKind::AssetItem:
      return place == AccountPlace::AssetItems;
    case CodePlaceKind::AmortItem:
      return place == AccountPlace::AmortItems;
    case CodePlaceKind::BudgetRule:
    case CodePlaceKind::BudgetGroup:
      return place == AccountPlace::BudgetRules;
    default:
      return false;
  }
}

// Pointers into the shared table, in its order. A place can span several tables, such as an
// account column table and a list table.
QList<const PlaceTable*> TablesOf(AccountPlace place) {
  QList<const PlaceTable*> out;
  for (const PlaceTable& t : AccountPlaceTables())
    if (InPlace(t.kind, place)) out << &t;
  return out;
}

// Codes compare as the database compares text: trimmed, letter case aside.
bool SameCode(const QString& a, const QString& b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
// A non-empty trimmed value that begins with the trimmed code, letter case aside. "6005001" is at
// or below "6005", and "6005" is at or below itself. An empty value never matches, while an empty
// code matches every non-empty value.
bool AtOrBelow(const QString& value, const QString& code) {
  const QString v = value.trimmed();
  return !v.isEmpty() && v.startsWith(code.trimmed(), Qt::CaseInsensitive);
}

// One code after the move; the value itself when the move leaves it.
QString MovedCode(const QString& value, bool booked, AccountMove move, const QString& oldCode,
                  const QString& newCode) {
  switch (move) {
    case AccountMove::ToFirstChild:
      return booked && SameCode(value, oldCode) ? newCode : value;
    case AccountMove::BackToParent:
      return AtOrBelow(value, oldCode) ? newCode : value;
    case AccountMove::Renamed:
    case AccountMove::BesideSibling:
      break;
  }
  return SameCode(value, oldCode) ? newCode : value;
}

// A list keeps its separators and other codes as they were; a code the move
// makes equal to an earlier one is dropped.
QString MovedList(const QString& value, AccountMove move, const QString& oldCode, const QString& newCode) {
  QStringList items = value.split(u',');
  bool changed = false;
  for (QString& item : items) {
    const QString moved = MovedCode(item, false, move, oldCode, newCode);
    if (moved != item) {
      item = moved;
      changed = true;
    }
  }
  if (!changed) return value;
  QStringList out;
  for (const QString& item : std::as_const(items)) {
    const bool repeated =
        !item.trimmed().isEmpty() &&
        std::any_of(out.begin(), out.end(), [&item](const QString& o) { return SameCode(o, item); });
    if (!repeated) out << item;
  }
  return out.join(u',');
}

// A list column names the code when any of its items is at or below it; any other column is
// compared as a whole value.
bool ColumnNames(const QString& value, Ref ref, const QString& code) {
  if (ref != Ref::List) return AtOrBelow(value, code);
  const QStringList items = value.split(u',');
  return std::any_of(items.begin(), items.end(), [&code](const QString& c) { return AtOrBelow(c, code); });
}

// The columns of the table that this set has; none when a row cannot be
// told by its id and holder.
QList<PlaceColumn> PresentColumns(jetdb::Connection& Db, const PlaceTable& t) {
  QSet<QString> fields;
  for (const QString& f : Db.fieldNames(QLatin1String(t.table))) fields.insert(f.toLower());
  QList<PlaceColumn> out;
  if (!fields.contains(QStringLiteral("id")) || !fields.contains(QString::fromLatin1(t.holder).toLower()))
    return out;
  for (const PlaceColumn& c : t.columns)
    if (fields.contains(QString::fromLatin1(c.name).toLower())) out << c;
  return out;
}

// Wraps a column name in brackets for the SELECT and SET clauses.
QString Bracketed(const char* column) { return QLatin1Char('[') + QLatin1String(column) + QLatin1Char(']'); }

// The table's rows with their id, holder and the present columns.
std::unique_ptr<jetdb::Dataset> ReadPlaceRows(jetdb::Connection& Db, const PlaceTable& t,
                                              const QList<PlaceColumn>& columns) {
  QStringList names{QStringLiteral("id")};
  if (qstrcmp(t.holder, "id") != 0) names << QLatin1String(t.holder);
  for (const PlaceColumn& c : columns) names << Bracketed(c.name);
  QString sql =
      QStringLiteral("select ") + names.join(u',') + QStringLiteral(" from ") + QLatin1String(t.table);
  if (t.rows) sql += QStringLiteral(" where ") + QLatin1String(t.rows);
  return Read(Db, sql + QStringLiteral(" order by id"));
}

}  // namespace

// BudgetRules, and any value outside the listed cases, falls through to the last return.
QString AccountPlaceCaption(AccountPlace Place) {
  switch (Place) {
    case AccountPlace::AutoVouchers:
      return QStringLiteral("[基础设置－－期末自动生成凭证设置]");
    case AccountPlace::AssetItems:
      return QStringLiteral("[会计科目与辅助科目设置－－其他快捷－－批量录入固定资产的基本信息]");
    case AccountPlace::AmortItems:
      return QStringLiteral("[会计科目与辅助科目设置－－其他快捷－－批量录入摊销或预提项目的基本信息]");
    case AccountPlace::BudgetRules:
      break;
  }
  return QStringLiteral("[凭证输入－－设置规则]");
}

// The noun for a place's holders, used when naming them; BudgetRules falls through to the last
// return.
QString AccountPlaceHolders(AccountPlace Place) {
  switch (Place) {
    case AccountPlace::AutoVouchers:
      return QStringLiteral("各项");
    case AccountPlace::AssetItems:
      return QStringLiteral("固定资产");
    case AccountPlace::AmortItems:
      return QStringLiteral("摊销或预提项目");
    case AccountPlace::BudgetRules:
      break;
  }
  return QStringLiteral("匹配规则");
}

void MoveAccountInPlace(jetdb::Connection& Db, AccountPlace Place, const QString& OldCode,
                        const QString& NewCode, AccountMove Move) {
  // Nothing happens for an empty old code, or when the codes are the same once trimmed and letter
  // case is set aside.
  if (OldCode.trimmed().isEmpty() || SameCode(OldCode, NewCode)) return;
  // One transaction spans every table of the place, so a failure in a later table leaves the
  // earlier ones unchanged.
  jetdb::Transaction tx(Db);
  for (const PlaceTable* t : TablesOf(Place)) {
    if (!Db.hasTable(QLatin1String(t->table))) continue;
    const QList<PlaceColumn> columns = PresentColumns(Db, *t);
    if (columns.isEmpty()) continue;
    // A row to rewrite: its SET parts, and the holder/code key of its once-per-holder column when
    // the move changed that column.
    struct Row {
      qint64 id;
      QString once;  // holder and the once-per-holder code, when the move changed it
      QStringList sets;
    };
    QList<Row> moved;
    // Keys, as "holder|CODE" with the code trimmed and uppercased, of once-per-holder values the
    // move leaves unchanged.
    QSet<QString> kept;
    auto q = ReadPlaceRows(Db, *t, columns);
    for (q->first(); !q->eof(); q->next()) {
      Row row{q->fieldByName(QStringLiteral("id")).asInteger(), {}, {}};
      for (const PlaceColumn& c : columns) {
        const QString value = q->fieldByName(QLatin1String(c.name)).asString();
        // Beside a sibling, only a list takes the new code in; a row per
        // code joins in FollowNewAccountInAutoVouchers.
        const QString after = Move == AccountMove::BesideSibling
                                  ? (c.ref == Ref::List ? JoinSiblingInList(value, OldCode, NewCode) : value)
                              : c.ref == Ref::List
                                  ? MovedList(value, Move, OldCode, NewCode)
                                  : MovedCode(value, c.ref == Ref::Booked, Move, OldCode, NewCode);
        // Only changed columns are written back, each as "[name] = <quoted value>".
        if (after != value) row.sets << Bracketed(c.name) + QStringLiteral(" = ") + SqlQuoted(after);
        // Only the table's once-per-holder column with a non-empty new value takes part in the
        // duplicate check.
        if (!t->oncePerHolder || qstrcmp(c.name, t->oncePerHolder) != 0 || after.trimmed().isEmpty())
          continue;
        const QString once =
            q->fieldByName(QLatin1String(t->holder)).asString() + u'|' + after.trimmed().toUpper();
        if (after != value)
          row.once = once;
        else
          kept.insert(once);
      }
      if (!row.sets.isEmpty()) moved << row;
    }
    const QString table = QLatin1String(t->table);
    // Writing starts only after all rows are read, so kept holds every unchanged value before any
    // decision is made. Moved rows are taken in id order. If holder 7 has rows for 1001 and 1002
    // and 1002 is renamed to 1001, the 1002 row is deleted rather than left as a second 1001.
    for (const Row& row : std::as_const(moved)) {
      const QString where = QStringLiteral(" WHERE id = ") + QString::number(row.id);
      if (!row.once.isEmpty() && kept.contains(row.once)) {
        Db.execute(QStringLiteral("DELETE * FROM ") + table + where);
        continue;
      }
      // A moved row that survives claims its key, so a later moved row with the same key is
      // deleted.
      if (!row.once.isEmpty()) kept.insert(row.once);
      Db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + row.sets.join(u',') + where);
    }
  }
  tx.commit();
}

namespace {

// A column of one row, as the holders' search sees it.
struct PlaceCell {
  // References into the shared place table; a cell is valid only during the callback that receives
  // it.
  const PlaceTable& table;
  const PlaceColumn& column;
  qint64 id;
  QString value;
};

// The names of the place's holders with a row of which some present column
// passes `names`, each once, in the order their window lists them.
QStringList HoldersWhere(jetdb::Connection& Db, AccountPlace Place,
                         const std::function<bool(const PlaceCell& cell)>& names) {
  // The holders per names query, so that tables sharing their holders name
  // each once.
  QList<const PlaceTable*> order;
  // Holder ids keyed by the text of the names query, so tables sharing one holder list add to one
  // set.
  QHash<QString, QSet<qint64>> naming;
  for (const PlaceTable* t : TablesOf(Place)) {
    if (!Db.hasTable(QLatin1String(t->table))) continue;
    const QList<PlaceColumn> columns = PresentColumns(Db, *t);
    if (columns.isEmpty()) continue;
    auto q = ReadPlaceRows(Db, *t, columns);
    QSet<qint64>& holders = naming[QLatin1String(t->holderNames)];
    for (q->first(); !q->eof(); q->next())
      for (const PlaceColumn& c : columns)
        if (names(PlaceCell{*t, c, q->fieldByName(QStringLiteral("id")).asInteger(),
                            q->fieldByName(QLatin1String(c.name)).asString()}))
          holders.insert(q->fieldByName(QLatin1String(t->holder)).asInteger());
    // Keeps the first table per names query that matched anything; its query is read once below.
    if (!holders.isEmpty() && std::none_of(order.begin(), order.end(), [t](const PlaceTable* o) {
          return qstrcmp(o->holderNames, t->holderNames) == 0;
        }))
      order << t;
  }
  QStringList out;
  for (const PlaceTable* t : std::as_const(order)) {
    const QSet<qint64> holders = naming.value(QLatin1String(t->holderNames));
    // The table is the first word after " from " in the names query: for "select … from T where …"
    // it is T.
    const QString namesTable =
        QString::fromLatin1(t->holderNames).section(QStringLiteral(" from "), 1).section(u' ', 0, 0);
    if (!Db.hasTable(namesTable)) continue;
    auto q = Read(Db, QLatin1String(t->holderNames));
    // Every row of the names query is counted, matched or not, so a pattern's number is the
    // holder's position in the window's list.
    int position = 0;
    for (q->first(); !q->eof(); q->next()) {
      ++position;
      if (!holders.contains(q->fieldByName(QStringLiteral("k")).asInteger())) continue;
      const QString name = t->rowPattern ? QString::fromUtf8(t->rowPattern).arg(position)
                                         : q->fieldByName(QStringLiteral("v")).asString().trimmed();
      // A holder reached through several tables or columns is named once.
      if (!out.contains(name)) out << name;
    }
  }
  return out;
}

}  // namespace

QStringList PlaceNamingAccount(jetdb::Connection& Db, AccountPlace Place, const QString& Code) {
  // An empty code would match every non-empty value through AtOrBelow, so it names nothing.
  if (Code.trimmed().isEmpty()) return {};
  return HoldersWhere(Db, Place,
                      [&Code](const PlaceCell& c) { return ColumnNames(c.value, c.column.ref, Code); });
}

namespace {

// Only the fromKjdm column of pzAutoDyGL2 counts as a carry-forward line's account.
bool IsLineAccount(const PlaceCell& c) {
  return qstrcmp(c.table.table, "pzAutoDyGL2") == 0 && qstrcmp(c.column.name, "fromKjdm") == 0;
}

// The carry-forwards' (class 2) lines that list Code or a code below it.
QSet<qint64> CarryForwardLines(jetdb::Connection& Db, const QString& Code) {
  QSet<qint64> out;
  if (Code.trimmed().isEmpty() || !Db.hasTable(QStringLiteral("pzAutoMcGL2")) ||
      !Db.hasTable(QStringLiteral("pzAutoDyGL2")))
    return out;
  auto q = Read(Db, QStringLiteral("select d.id as id, d.fromKjdm as dm from pzAutoDyGL2 as d, pzAutoMcGL2 "
                                   "as h where (d.bh=h.bh) and (Left(trim(h.LB),1)='2')"));
  for (q->first(); !q->eof(); q->next())
    if (AtOrBelow(q->fieldByName(QStringLiteral("dm")).asString(), Code))
      out.insert(q->fieldByName(QStringLiteral("id")).asInteger());
  return out;
}

}  // namespace

// The AutoVouchers holders whose carry-forward lines list the code; other columns and other lines
// are not considered.
QStringList CarryForwardsListingAccount(jetdb::Connection& Db, const QString& Code) {
  const QSet<qint64> lines = CarryForwardLines(Db, Code);
  if (lines.isEmpty()) return {};
  return HoldersWhere(Db, AccountPlace::AutoVouchers,
                      [&lines](const PlaceCell& c) { return IsLineAccount(c) && lines.contains(c.id); });
}

// Deletes the matching lines in ascending id order under one transaction.
void RemoveAccountFromCarryForwards(jetdb::Connection& Db, const QString& Code) {
  const QSet<qint64> lines = CarryForwardLines(Db, Code);
  if (lines.isEmpty()) return;
  QList<qint64> ids(lines.begin(), lines.end());
  std::sort(ids.begin(), ids.end());
  jetdb::Transaction tx(Db);
  for (const qint64 id : std::as_const(ids))
    Db.execute(QStringLiteral("DELETE * FROM pzAutoDyGL2 WHERE id = ") + QString::number(id));
  tx.commit();
}

// Each wrapper moves the code in one place only; FollowNewAccount and MoveAccountEverywhere cover
// several places.
void MoveAutoVoucherAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                            AccountMove Move) {
  MoveAccountInPlace(Db, AccountPlace::AutoVouchers, OldCode, NewCode, Move);
}
void MoveAssetItemAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                          AccountMove Move) {
  MoveAccountInPlace(Db, AccountPlace::AssetItems, OldCode, NewCode, Move);
}
void MoveAmortItemAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                          AccountMove Move) {
  MoveAccountInPlace(Db, AccountPlace::AmortItems, OldCode, NewCode, Move);
}
void MoveBudgetRuleAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                           AccountMove Move) {
  MoveAccountInPlace(Db, AccountPlace::BudgetRules, OldCode, NewCode, Move);
}

// Each wrapper lists the holders of one place that name the code or a code below it.
QStringList AutoVouchersNamingAccount(jetdb::Connection& Db, const QString& Code) {
  return PlaceNamingAccount(Db, AccountPlace::AutoVouchers, Code);
}
QStringList AssetItemsNamingAccount(jetdb::Connection& Db, const QString& Code) {
  return PlaceNamingAccount(Db, AccountPlace::AssetItems, Code);
}
QStringList AmortItemsNamingAccount(jetdb::Connection& Db, const QString& Code) {
  return PlaceNamingAccount(Db, AccountPlace::AmortItems, Code);
}
QStringList BudgetRulesNamingAccount(jetdb::Connection& Db, const QString& Code) {
  return PlaceNamingAccount(Db, AccountPlace::BudgetRules, Code);
}

// Every place in kAccountPlaces under one transaction; a failure in any place leaves all of them
// unchanged.
void MoveAccountEverywhere(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                           AccountMove Move) {
  jetdb::Transaction tx(Db);
  for (const AccountPlace place : kAccountPlaces) MoveAccountInPlace(Db, place, OldCode, NewCode, Move);
  tx.commit();
}

// With CarryForwardLinesApart, the AutoVouchers place leaves out carry-forward lines listing the
// code, which CarryForwardsListingAccount reports on their own. Only places with holders appear,
// in kAccountPlaces order.
QList<PlaceNaming> PlacesNamingAccount(jetdb::Connection& Db, const QString& Code,
                                       bool CarryForwardLinesApart) {
  QList<PlaceNaming> out;
  const QSet<qint64> lines = CarryForwardLinesApart ? CarryForwardLines(Db, Code) : QSet<qint64>();
  for (const AccountPlace place : kAccountPlaces) {
    const QStringList holders = lines.isEmpty() || place != AccountPlace::AutoVouchers
                                    ? PlaceNamingAccount(Db, place, Code)
                                    : HoldersWhere(Db, place, [&](const PlaceCell& c) {
                                        return !(IsLineAccount(c) && lines.contains(c.id)) &&
                                               ColumnNames(c.value, c.column.ref, Code);
                                      });
    if (!holders.isEmpty()) out << PlaceNaming{place, holders};
  }
  return out;
}

// In one transaction, in this order: the parent's balance rows are retagged to the new child code,
// its lines are handed over month by month, every place moves to the first child, and WriteChild
// runs. Returns 2 after commit and 1 after showing the failure, with progress finished either way.
int HandOverParentRows(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                       const std::function<void()>& WriteChild, const KmProgress& Progress) {
  const QString set = QStringLiteral(" SET   [kjdm] = ") + SqlQuoted(NewCode);
  const QString where = QStringLiteral(" WHERE kjdm = ") + SqlQuoted(ParentCode);
  try {
    jetdb::Transaction tx(Db);
    Db.execute(QStringLiteral(" UPDATE yeGL ") + QLatin1Char(' ') + set + QLatin1Char(' ') + where);
    HandOverLinesByMonth(Db, ParentCode, NewCode, Progress);
    MoveAccountEverywhere(Db, ParentCode, NewCode, AccountMove::ToFirstChild);
    if (WriteChild) WriteChild();
    tx.commit();
    if (Progress.finish) Progress.finish();
    return 2;
  } catch (const jetdb::Error& e) {
    if (Progress.finish) Progress.finish();
    ShowMessage(kFailed + e.message());
    return 1;
  }
}

// A first child takes the parent's booked auto-voucher references. A further child joins its
// sibling in list columns and in carry-forwards. A blank sibling changes nothing.
void FollowNewAccountInAutoVouchers(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                                    bool FirstChild, const QString& Sibling) {
  if (ParentCode.isEmpty() || ParentCode == NewCode) return;
  if (FirstChild) {
    MoveAutoVoucherAccount(Db, ParentCode, NewCode, AccountMove::ToFirstChild);
    return;
  }
  const QString sibling = Sibling.trimmed(), code = NewCode.trimmed();
  if (sibling.isEmpty()) return;
  jetdb::Transaction tx(Db);
  // The fetch lists of the tax entries.
  MoveAutoVoucherAccount(Db, sibling, code, AccountMove::BesideSibling);
  if (Db.hasTable(QStringLiteral("pzAutoMcGL2")) && Db.hasTable(QStringLiteral("pzAutoDyGL2"))) {
    // Each carry-forward (class 2) that lists the sibling lists the new
    // code too, on the sibling's side; the others do not, so its balance is
    // carried once, where the sibling's goes.
    struct Join {
      qint64 bh;
      QString fx;
    };
    QList<Join> joins;
    QSet<qint64> seen;
    auto q =
        Read(Db, QStringLiteral("select d.bh as bh, d.fromKjfx as fx from pzAutoDyGL2 as d, pzAutoMcGL2 as h "
                                "where (d.bh=h.bh) and (Left(trim(h.LB),1)='2') and (trim(d.fromKjdm)=") +
                     SqlQuoted(sibling) + QStringLiteral(") order by d.id"));
    // One join per carry-forward header. It uses the direction of the header's first line, by id,
    // that lists the sibling.
    for (q->first(); !q->eof(); q->next()) {
      const qint64 bh = q->fieldByName(QStringLiteral("bh")).asInteger();
      if (seen.contains(bh)) continue;
      seen.insert(bh);
      joins << Join{bh, QString::number(q->fieldByName(QStringLiteral("fx")).asInteger())};
    }
    // A code some carry-forward carries already (a new code carried into
    // the old one's lines) is carried there alone.
    if (!CarryForwardLines(Db, code).isEmpty()) joins.clear();
    for (const Join& j : std::as_const(joins)) {
      // A header that already lists the new code gets no second line.
      if (HasRows(Db, QStringLiteral("select id from pzAutoDyGL2 where (bh=") + QString::number(j.bh) +
                          QStringLiteral(") and (trim(fromKjdm)=") + SqlQuoted(code) + QStringLiteral(")")))
        continue;
      // The new line has no item (fromFzdm1 0) and the sibling's direction.
      Db.execute(QStringLiteral("insert into pzAutoDyGL2 (bh,fromKjdm,fromKjfx,fromFzdm1) values (") +
                 QString::number(j.bh) + QLatin1Char(',') + SqlQuoted(code) + QLatin1Char(',') + j.fx +
                 QStringLiteral(",0)"));
    }
  }
  tx.commit();
}

namespace {

// Where a further sub-account goes among the equivalent-account groups so
// that every rule whose financial account is its sibling, itself or through
// a group, matches it as well: the first group holding the sibling (the one
// generation reads) takes it in a free column of the six generation reads,
// or a new group pairs the two when rules name the sibling and no group
// holds it. Nothing when the group covers the new code already or nothing
// names the sibling; a full group cannot take it.
struct GroupJoin {
  bool needed = false;
  qint64 id = 0;      // the group; 0: a new one
  QString column;     // its free column
  QStringList codes;  // the codes the rules' financial accounts reach the sibling through
  // A new group is always possible; an existing one needs a free column.
  bool possible() const { return needed && (id == 0 || !column.isEmpty()); }
};

// Groups are read by id, and the first group holding the sibling exactly decides the plan. If any
// of its codes is at or below a prefix of the new code, nothing is needed. Otherwise the plan
// names the group, its first empty column and its non-empty codes. With sibling "6602001", new
// code "6602002" and the group {"6602001", "6603"}, kjdm3 is taken. A group holding "6602" needs
// nothing. With no group, a new one is needed only when a rule's kjdm is the sibling.
GroupJoin PlanGroupJoin(jetdb::Connection& Db, const QString& sibling, const QString& code) {
  GroupJoin out;
  if (sibling.isEmpty() || code.isEmpty() || !Db.hasTable(QStringLiteral("pz2pzKmGL")) ||
      !Db.hasTable(QStringLiteral("pz2pzDyGL")))
    return out;
  auto q =
      Read(Db, QStringLiteral("select id,kjdm1,kjdm2,kjdm3,kjdm4,kjdm5,kjdm6 from pz2pzKmGL order by id"));
  for (q->first(); !q->eof(); q->next()) {
    QStringList codes;
    for (int k = 1; k <= 6; ++k)
      codes << q->fieldByName(QStringLiteral("kjdm%1").arg(k)).asString().trimmed();
    if (!codes.contains(sibling)) continue;
    if (std::any_of(codes.begin(), codes.end(),
                    [&](const QString& c) { return !c.isEmpty() && AtOrBelow(code, c); }))
      return out;
    out.needed = true;
    out.id = q->fieldByName(QStringLiteral("id")).asInteger();
    // The first empty column among kjdm1..kjdm6; with none, the column stays empty and possible()
    // is false.
    const qsizetype free = codes.indexOf(QString());
    if (free >= 0) out.column = QStringLiteral("kjdm%1").arg(free + 1);
    codes.removeAll(QString());
    out.codes = codes;
    return out;
  }
  out.needed =
      HasRows(Db, QStringLiteral("select top 1 id from pz2pzDyGL where trim(kjdm)=") + SqlQuoted(sibling));
  out.codes = QStringList{sibling};
  return out;
}

// A new group gets LB '1' and pairs the sibling with the code. An existing group takes the code in
// its free column. A plan that is not needed, or a full group, writes nothing.
void JoinSiblingInBudgetGroups(jetdb::Connection& Db, const QString& sibling, const QString& code) {
  const GroupJoin plan = PlanGroupJoin(Db, sibling, code);
  if (!plan.possible()) return;
  if (plan.id == 0)
    Db.execute(QStringLiteral("insert into pz2pzKmGL (LB,kjdm1,kjdm2) values ('1',") + SqlQuoted(sibling) +
               QLatin1Char(',') + SqlQuoted(code) + QLatin1Char(')'));
  else
    Db.execute(QStringLiteral("update pz2pzKmGL set [") + plan.column + QStringLiteral("] = ") +
               SqlQuoted(code) + QStringLiteral(" where id = ") + QString::number(plan.id));
}

// The rules a further sub-account really joins beside its sibling: an
// amount source naming the sibling takes it in, or a financial account
// reaching the sibling reaches it through the group it joins. A rule whose
// financial account would stay on the sibling alone (its group full) is
// not one: it would never match the new code's vouchers.
QStringList BudgetRulesJoiningSibling(jetdb::Connection& Db, const QString& sibling, const QString& code,
                                      const QString& from) {
  QStringList out;
  if (!Db.hasTable(QStringLiteral("pz2pzDyGL")) || !Db.hasTable(QStringLiteral("pz2pzMcGL"))) return out;
  const GroupJoin plan = PlanGroupJoin(Db, sibling, code);
  QSet<qint64> joining, stays;
  auto q = Read(Db, QStringLiteral("select bh,kjdm,je2Calc from pz2pzDyGL order by bh,xh"));
  for (q->first(); !q->eof(); q->next()) {
    const qint64 bh = q->fieldByName(QStringLiteral("bh")).asInteger();
    QString sources = q->fieldByName(QStringLiteral("je2Calc")).asString();
    // The carried-from code is first renamed to the new code in the source list, so the list is
    // judged as it will read after the carry.
    if (!from.isEmpty()) sources = RenameAccountInList(sources, from, code);
    if (JoinSiblingInList(sources, sibling, code) != sources) joining.insert(bh);
    // A rule whose financial account reaches the sibling joins when the plan can be carried out.
    // When the group is full, the rule stays on the sibling.
    if (plan.needed && plan.codes.contains(q->fieldByName(QStringLiteral("kjdm")).asString().trimmed()))
      (plan.possible() ? joining : stays).insert(bh);
  }
  auto names = Read(Db, QStringLiteral("select bh, zy0 from pz2pzMcGL order by bh"));
  for (names->first(); !names->eof(); names->next()) {
    const qint64 bh = names->fieldByName(QStringLiteral("bh")).asInteger();
    const QString name = names->fieldByName(QStringLiteral("zy0")).asString().trimmed();
    // Names come from pz2pzMcGL in bh order, each once. A rule that stays is left out even when
    // its source list joins.
    if (joining.contains(bh) && !stays.contains(bh) && !out.contains(name)) out << name;
  }
  return out;
}

}  // namespace

// All in one transaction: auto vouchers first. A first child then takes the parent's place in
// every other place. A further child beside a sibling joins the sibling in budget-rule lists and
// then in the equivalent-account groups.
void FollowNewAccount(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                      bool FirstChild, const QString& Sibling) {
  if (ParentCode.isEmpty() || ParentCode == NewCode) return;
  jetdb::Transaction tx(Db);
  FollowNewAccountInAutoVouchers(Db, ParentCode, NewCode, FirstChild, Sibling);
  if (FirstChild)
    for (const AccountPlace place : kAccountPlaces)
      if (place != AccountPlace::AutoVouchers)
        MoveAccountInPlace(Db, place, ParentCode, NewCode, AccountMove::ToFirstChild);
  if (!FirstChild && !Sibling.trimmed().isEmpty()) {
    MoveAccountInPlace(Db, AccountPlace::BudgetRules, Sibling, NewCode, AccountMove::BesideSibling);
    JoinSiblingInBudgetGroups(Db, Sibling.trimmed(), NewCode.trimmed());
  }
  tx.commit();
}

// The labelled names of what a new code would join beside its sibling. Carry-forward headers
// listing the sibling come first, ordered by xh, LB and bh, and are skipped when the carried-from
// code already has carry-forward lines. Next come auto-voucher holders whose list column would
// take the code in. Budget rules are added only with Budget.
QStringList PlacesJoiningSibling(jetdb::Connection& Db, const QString& Sibling, const QString& NewCode,
                                 bool Budget, const QString& CarriedFrom) {
  const QString sibling = Sibling.trimmed(), code = NewCode.trimmed(), from = CarriedFrom.trimmed();
  QStringList out;
  if (sibling.isEmpty()) return out;
  const auto carried = [&](const QString& list) {
    return from.isEmpty() ? list : RenameAccountInList(list, from, code);
  };
  if (Db.hasTable(QStringLiteral("pzAutoMcGL2")) && Db.hasTable(QStringLiteral("pzAutoDyGL2")) &&
      (from.isEmpty() || CarryForwardLines(Db, from).isEmpty())) {
    auto q = Read(Db, QStringLiteral("select distinct h.zy0 as v, h.xh, h.LB, h.bh from pzAutoDyGL2 as d, "
                                     "pzAutoMcGL2 as h where (d.bh=h.bh) and (Left(trim(h.LB),1)='2') and "
                                     "(trim(d.fromKjdm)=") +
                          SqlQuoted(sibling) + QStringLiteral(") order by h.xh, h.LB, h.bh"));
    for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("v")).asString().trimmed();
  }
  auto joins = [&](const PlaceCell& c) {
    const QString list = carried(c.value);
    return c.column.ref == Ref::List && JoinSiblingInList(list, sibling, code) != list;
  };
  for (const QString& h : HoldersWhere(Db, AccountPlace::AutoVouchers, joins))
    if (!out.contains(h)) out << h;
  for (QString& h : out) h = QStringLiteral("期末自动凭证【") + h + QStringLiteral("】");
  if (Budget)
    for (const QString& h : BudgetRulesJoiningSibling(Db, sibling, code, from))
      out << QStringLiteral("预算分录规则【") + h + QStringLiteral("】");
  return out;
}
