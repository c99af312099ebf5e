#include "ledgersetup/KmMigrate.h"

#include <QSet>
#include <algorithm>
#include <memory>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {

const QString kYe = QStringLiteral("UPDATE yeGL ");
const QString kPz = QStringLiteral("UPDATE pzGL ");
const QString kFailed = QStringLiteral("更新失败！原因如下：\n\n");

QString N(int v) { return QString::number(v); }

// A read of Db that leaves the connection with its owner.
std::unique_ptr<jetdb::Dataset> Read(jetdb::Connection& Db, const QString& Sql) {
  auto q = std::make_unique<jetdb::Dataset>();
  q->setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
  q->setSql(Sql);
  q->open();
  return q;
}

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

bool HasRows(jetdb::Connection& Db, const QString& Sql) { return Read(Db, Sql)->recordCount() > 0; }

bool UsedAtCode(jetdb::Connection& Db, const QString& Code) {
  const QString where = QStringLiteral(" where kjdm=") + SqlQuoted(Code);
  return HasRows(Db, QStringLiteral("select top 1 kjdm from pzGL") + where) ||
         HasRows(Db, QStringLiteral("select top 1 kjdm from yeGL") + where);
}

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

void AttributeBatch::clear() {
  for (auto& slot : m_parts)
    for (QString& part : slot) part.clear();
  m_count = 0;
}

bool AttributeBatch::add(const QString& Verb, const QString& Set, const QString& Where) {
  if (m_count >= kSlots) return false;
  m_parts[m_count][0] = Verb;
  m_parts[m_count][1] = Set;
  m_parts[m_count][2] = Where;
  ++m_count;
  return true;
}

QStringList AttributeBatch::statements() const {
  QStringList out;
  for (const auto& slot : m_parts) {
    const QString s = slot[0] + QLatin1Char(' ') + slot[1] + QLatin1Char(' ') + slot[2];
    if (!s.trimmed().isEmpty()) out << s;
  }
  return out;
}

void QueueKjsxUpdate(AttributeBatch& Batch, const QString& Code, int NewSx) {
  const QString set = QStringLiteral(" SET   [kjsx]= ") + N(NewSx);
  const QString where = QStringLiteral(" WHERE (kjdm = ") + SqlQuoted(Code) + QStringLiteral(")");
  Batch.add(kYe, set, where);
  Batch.add(kPz, set, where);
}

// Lines without a marker (bz NULL) are ordinary lines: a plain "bz <> '1'"
// would pass them over.
void QueueQuantityFill(AttributeBatch& Batch, const QString& Code) {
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

void QueueClassMove(AttributeBatch& Batch, int OldSx, int NewSx) {
  Batch.add(QStringLiteral("UPDATE fzkmGL "), QStringLiteral(" SET   [bh]= ") + N(AuxClassOfAttribute(NewSx)),
            QStringLiteral(" WHERE (bh = ") + N(AuxClassOfAttribute(OldSx)) + QStringLiteral(")"));
}

bool IsQuantityAttribute(int Sx) { return Sx == 4 || Sx == 14; }

void ExecAttributeBatch(jetdb::Connection& Db, const AttributeBatch& Batch) {
  jetdb::Transaction tx(Db);
  for (const QString& s : Batch.statements()) Db.execute(s);
  tx.commit();
}

bool ClassSharedByOtherAccount(jetdb::Connection& Db, const QString& Code, int OldSx) {
  const int cls = AuxClassOfAttribute(OldSx);
  auto q = Read(Db, QStringLiteral("select dm, sx from kjkmGL where dm<>") + SqlQuoted(Code));
  for (q->first(); !q->eof(); q->next())
    if (AuxClassOfAttribute(int(q->fieldByName(QStringLiteral("sx")).asInteger())) == cls) return true;
  return false;
}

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

bool UsedRowsWithoutItem(jetdb::Connection& Db, const QString& Code) {
  const QString where = QStringLiteral(" where (kjdm=") + SqlQuoted(Code) + QStringLiteral(") and (fzdm1=0)");
  return HasRows(Db, QStringLiteral("select top 1 kjdm from yeGL") + where) ||
         HasRows(Db, QStringLiteral("select top 1 kjdm from pzGL") + where);
}

namespace {

// The batch and the one-by-one class move, then the account row, all or
// nothing. False after showing the failure.
bool RunChange(jetdb::Connection& Db, const AttributeBatch& Batch, const AttributeChangeRequest& Request,
               bool MoveOneByOne) {
  try {
    jetdb::Transaction tx(Db);
    ExecAttributeBatch(Db, Batch);
    if (MoveOneByOne)
      MoveUsedItemsToClass(Db, Request.Code, AuxClassOfAttribute(Request.OldSx),
                           AuxClassOfAttribute(Request.NewSx), Request.Progress);
    if (Request.WriteAccount) Request.WriteAccount();
    tx.commit();
    return true;
  } catch (const jetdb::Error& e) {
    Finish(Request.Progress);
    ShowMessage(kFailed + e.message());
    return false;
  }
}

QString Yp(int Y, int M) {
  return QStringLiteral("((year=") + N(Y) + QStringLiteral(") and (month=") + N(M) + QStringLiteral("))");
}

}  // namespace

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
      batch.add(kYe, set, at + Yp(r.StartYear, r.StartMonth));
      batch.add(kYe, set, at + QStringLiteral("(fzdm1=0) and not ") + Yp(r.StartYear, r.StartMonth));
      batch.add(kYe, kjsx, at + QStringLiteral("(fzdm1<>0) and not ") + Yp(r.StartYear, r.StartMonth));
      batch.add(kPz, set, QStringLiteral(" WHERE (kjdm = ") + code + QStringLiteral(") and (fzdm1=0)"));
      batch.add(kPz, kjsx, QStringLiteral(" WHERE (kjdm = ") + code + QStringLiteral(") and (fzdm1<>0)"));
    } else {
      QueueKjsxUpdate(batch, r.Code, r.NewSx);
    }
    if (IsQuantityAttribute(r.NewSx)) QueueQuantityFill(batch, r.Code);
  } else if (r.OldSx != 0 && r.NewSx == 0) {
    if (!AskYesNo(who + QStringLiteral("\n") + QStringLiteral("\n") +
                  QStringLiteral("本会计科目事实上已用了辅助核算，") + QStringLiteral("\n") +
                  QStringLiteral("\n") + QStringLiteral("是否仍然将其核算属性变成【无】？")))
      return false;
    QueueKjsxUpdate(batch, r.Code, 0);
  } else if (r.OldSx != 0 && r.NewSx != 0) {
    const bool bothHolders = (r.OldSx == 1 || r.OldSx == 2) && (r.NewSx == 1 || r.NewSx == 2);
    if (!bothHolders) {
      if (!AskYesNo(who + QStringLiteral("\n") + QStringLiteral("\n") + QStringLiteral("目前的属性是：    ") +
                    AttributeName(r.OldSx, false) + QStringLiteral("\n") + QStringLiteral("\n") +
                    QStringLiteral("是否要将属性改为：") + AttributeName(r.NewSx, false)))
        return false;
    }
    QueueKjsxUpdate(batch, r.Code, r.NewSx);
    if (!IsQuantityAttribute(r.OldSx) && IsQuantityAttribute(r.NewSx)) QueueQuantityFill(batch, r.Code);
    if (!bothHolders && AuxClassOfAttribute(r.OldSx) != AuxClassOfAttribute(r.NewSx)) {
      if (ClassSharedByOtherAccount(Db, r.Code, r.OldSx)) {
        QString other;
        QString item;
        if (FindItemSharedWithOtherAccount(Db, r.Code, other, item, r.Progress)) {
          ShowMessage(SharedItemMessage(r.Code, other, item));
          return false;
        }
        oneByOne = true;
      } else {
        QueueClassMove(batch, r.OldSx, r.NewSx);
      }
    }
  }
  return RunChange(Db, batch, r, oneByOne);
}

void MoveAutoVoucherAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode) {
  static const struct {
    const char* table;
    const char* columns[4];
  } kTables[] = {{"pzAutoMcGL2", {"km_sp", "km_sr", "km_cb", "toKjdm"}},
                 {"pzAutoDyGL2", {"zdy_Kjdm", "fromKjdm", nullptr, nullptr}},
                 {"pzAutoMcGL2_1", {"jf_Kjdm", "df_Kjdm", nullptr, nullptr}}};
  jetdb::Transaction tx(Db);
  for (const auto& t : kTables) {
    const QString table = QLatin1String(t.table);
    // A set from before the definitions lacks them.
    if (!Db.hasTable(table)) continue;
    QSet<QString> fields;
    for (const QString& f : Db.fieldNames(table)) fields.insert(f.toLower());
    for (const char* column : t.columns) {
      if (!column || !fields.contains(QString::fromLatin1(column).toLower())) continue;
      const QString c = QLatin1Char('[') + QLatin1String(column) + QLatin1Char(']');
      Db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + c + QStringLiteral(" = ") +
                 SqlQuoted(NewCode) + QStringLiteral(" WHERE trim(") + c + QStringLiteral(") = ") +
                 SqlQuoted(OldCode.trimmed()));
    }
  }
  tx.commit();
}

int HandOverParentRows(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                       const std::function<void()>& WriteChild) {
  const QString set = QStringLiteral(" SET   [kjdm] = ") + SqlQuoted(NewCode);
  const QString where = QStringLiteral(" WHERE kjdm = ") + SqlQuoted(ParentCode);
  try {
    jetdb::Transaction tx(Db);
    Db.execute(QStringLiteral(" UPDATE yeGL ") + QLatin1Char(' ') + set + QLatin1Char(' ') + where);
    Db.execute(QStringLiteral(" UPDATE pzGL ") + QLatin1Char(' ') + set + QLatin1Char(' ') + where);
    MoveAutoVoucherAccount(Db, ParentCode, NewCode);
    if (WriteChild) WriteChild();
    tx.commit();
    return 2;
  } catch (const jetdb::Error& e) {
    ShowMessage(kFailed + e.message());
    return 1;
  }
}

void FollowNewAccountInAutoVouchers(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                                    bool FirstChild) {
  if (ParentCode.isEmpty() || ParentCode == NewCode) return;
  if (FirstChild) {
    MoveAutoVoucherAccount(Db, ParentCode, NewCode);
    return;
  }
  if (!Db.hasTable(QStringLiteral("pzAutoMcGL2")) || !Db.hasTable(QStringLiteral("pzAutoDyGL2"))) return;
  const QString parent = ParentCode.trimmed(), code = NewCode.trimmed();
  QList<qint64> heads;
  {
    jetdb::Dataset q;
    q.setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
    q.setSql(QStringLiteral("select distinct d.bh from pzAutoDyGL2 as d, pzAutoMcGL2 as h where (d.bh=h.bh) "
                            "and (Left(trim(h.LB),1)='2') and (len(trim(d.fromKjdm))=") +
             QString::number(code.size()) + QStringLiteral(") and (Left(trim(d.fromKjdm),") +
             QString::number(parent.size()) + QStringLiteral(")=") + SqlQuoted(parent) +
             QStringLiteral(") and (trim(d.fromKjdm)<>") + SqlQuoted(code) + QStringLiteral(")"));
    q.open();
    for (q.first(); !q.eof(); q.next()) heads << q.fieldByName(QStringLiteral("bh")).asInteger();
  }
  for (const qint64 bh : std::as_const(heads)) {
    jetdb::Dataset listed;
    listed.setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
    listed.setSql(QStringLiteral("select id from pzAutoDyGL2 where (bh=") + QString::number(bh) +
                  QStringLiteral(") and (trim(fromKjdm)=") + SqlQuoted(code) + QStringLiteral(")"));
    listed.open();
    if (!listed.isEmpty()) continue;
    Db.execute(QStringLiteral("insert into pzAutoDyGL2 (bh,fromKjdm,fromKjfx,fromFzdm1) values (") +
               QString::number(bh) + QLatin1Char(',') + SqlQuoted(code) + QStringLiteral(",0,0)"));
  }
}

QStringList AutoVouchersNamingAccount(jetdb::Connection& Db, const QString& Code) {
  const QString code = Code.trimmed().toUpper();
  if (code.isEmpty() || !Db.hasTable(QStringLiteral("pzAutoMcGL2"))) return {};
  auto names = [&code](const QString& c) {
    return !c.trimmed().isEmpty() && c.trimmed().toUpper().startsWith(code);
  };
  auto open = [&Db](const QString& sql) {
    auto q = std::make_unique<jetdb::Dataset>();
    q->setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
    q->setSql(sql);
    q->open();
    return q;
  };
  QSet<qint64> naming;
  auto columns = [&](const QString& table, const QStringList& wanted, bool lists) {
    if (!Db.hasTable(table)) return;
    QSet<QString> fields;
    for (const QString& f : Db.fieldNames(table)) fields.insert(f.toLower());
    QStringList present;
    for (const QString& c : wanted)
      if (fields.contains(c.toLower())) present << c;
    auto q = open(QStringLiteral("select bh,") + present.join(u',') + QStringLiteral(" from ") + table);
    for (q->first(); !q->eof(); q->next())
      for (const QString& c : std::as_const(present)) {
        const QString value = q->fieldByName(c).asString();
        const QStringList codes = lists ? value.split(u',') : QStringList{value};
        if (std::any_of(codes.begin(), codes.end(), names))
          naming.insert(q->fieldByName(QStringLiteral("bh")).asInteger());
      }
  };
  columns(
      QStringLiteral("pzAutoMcGL2"),
      {QStringLiteral("km_sp"), QStringLiteral("km_sr"), QStringLiteral("km_cb"), QStringLiteral("toKjdm")},
      false);
  columns(QStringLiteral("pzAutoDyGL2"), {QStringLiteral("zdy_Kjdm"), QStringLiteral("fromKjdm")}, false);
  columns(QStringLiteral("pzAutoMcGL2_1"), {QStringLiteral("jf_Kjdm"), QStringLiteral("df_Kjdm")}, false);
  columns(QStringLiteral("pzAutoMcGL2_1"), {QStringLiteral("num_kjdmStr"), QStringLiteral("condi_kjdmStr")},
          true);
  QStringList out;
  if (naming.isEmpty()) return out;
  auto q = open(QStringLiteral("select bh,zy0 from pzAutoMcGL2 order by xh,LB,bh"));
  for (q->first(); !q->eof(); q->next())
    if (naming.contains(q->fieldByName(QStringLiteral("bh")).asInteger()))
      out << q->fieldByName(QStringLiteral("zy0")).asString().trimmed();
  return out;
}
