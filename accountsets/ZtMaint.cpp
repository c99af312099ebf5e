#include "accountsets/ZtMaint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/Transaction.h"

namespace {

QString num(int v) { return QString::number(v); }

QString str(jetdb::Dataset& d, const char* name) {
  const jetdb::Field f = d.findField(QLatin1String(name));
  return f.isValid() ? f.asString() : QString();
}

int integer(jetdb::Dataset& d, const char* name) {
  const jetdb::Field f = d.findField(QLatin1String(name));
  return f.isValid() ? int(f.asInteger()) : 0;
}

DbConnection openSystemDb() {
  DbConnection db = jetdb::Connection::open(DbFilePath(SystemDbFile), SystemDbPassword());
  return db;
}

QString existence(bool exists, const QString& yes, const QString& no) { return exists ? yes : no; }

}  // namespace

AccountSetRow ReadAccountSetRow(jetdb::Dataset& d) {
  AccountSetRow r;
  r.id = integer(d, "ID");
  r.mc = str(d, "mc");
  r.dwmc = str(d, "dwmc");
  r.kjgs = str(d, "kjgs");
  r.dbname = str(d, "dbname");
  r.fax = str(d, "fax");
  r.eMail = str(d, "eMail");
  r.TID = str(d, "TID");
  r.dwzg = str(d, "dwzg");
  r.dwkj = str(d, "dwkj");
  r.dwsh = str(d, "dwsh");
  r.dwjz = str(d, "dwjz");
  r.address = str(d, "address");
  r.post = str(d, "post");
  r.tel = str(d, "tel");
  r.bankDetail = str(d, "bankDetail");
  r.bankNumber = str(d, "bankNumber");
  r.bz = str(d, "bz");
  r.beginYear = integer(d, "beginYear");
  r.beginMonth = integer(d, "beginMonth");
  r.jzYear = integer(d, "jzYear");
  r.jzMonth = integer(d, "jzMonth");
  r.bbMode = integer(d, "bbMode");
  const jetdb::Field p = d.findField(QStringLiteral("pause"));
  r.paused = p.isValid() && p.asBoolean();
  const jetdb::Field h = d.findField(QStringLiteral("IsSelect"));
  r.hidden = h.isValid() && h.asBoolean();
  return r;
}

bool LoadAccountSetRow(int id, AccountSetRow& row) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select * from ztGL where id=") + num(id), false, {}, {}, {},
                 {}, true))
    return false;
  const bool found = !q->isEmpty();
  if (found) row = ReadAccountSetRow(*q);
  CloseQuery(q, true);
  return found;
}

QStringList DeletionMemoLines(const AccountSetRow& r, bool fileExists) {
  return {QString(),
          QStringLiteral("账套名称：") + r.mc,
          QStringLiteral("单位名称：") + r.dwmc,
          QStringLiteral("编码规则：") + r.kjgs,
          QStringLiteral("启用年月：") + num(r.beginYear) + QStringLiteral("年") + num(r.beginMonth) +
              QStringLiteral("月"),
          QStringLiteral("记账年月：") + num(r.jzYear) + QStringLiteral("年") + num(r.jzMonth) +
              QStringLiteral("月"),
          QStringLiteral("数据库名：") + r.dbname +
              existence(fileExists, QStringLiteral("( 该文件存在 )"), QStringLiteral("( 该文件不存在 )")),
          r.paused ? QStringLiteral("账套状态：暂停") : QStringLiteral("账套状态：有效")};
}

bool SetAccountSetPaused(int id, bool paused) {
  DbConnection db = openSystemDb();
  jetdb::Transaction tx(*db);
  const int changed =
      db->execute(QStringLiteral("UPDATE ztGL SET pause = ") +
                  (paused ? QStringLiteral("True") : QStringLiteral("False")) +
                  QStringLiteral(" WHERE (id = ") + num(id) + QStringLiteral(") and (pause = ") +
                  (paused ? QStringLiteral("False") : QStringLiteral("True")) + QStringLiteral(")"));
  tx.commit();
  return changed > 0;
}

DeleteOutcome DeleteAccountSet(int id, const QString& dbname) {
  const QString name = dbname.trimmed();
  const QString file = name.isEmpty() ? QString() : jetdb::Connection::resolvePath(DbFilePath(name));
  const bool hasFile = !file.isEmpty() && QFileInfo(file).isFile();
  if (hasFile && jetdb::Connection::isInUse(file)) return DeleteOutcome::InUse;
  const QString aside = file + QStringLiteral(".deleting");
  try {
    DbConnection db = openSystemDb();
    jetdb::Transaction tx(*db);
    db->execute(QStringLiteral("DELETE * FROM ztGL WHERE id = ") + num(id));
    if (hasFile) {
      QFile::remove(aside);
      if (!QFile::rename(file, aside)) return DeleteOutcome::Failed;
    }
    try {
      tx.commit();
    } catch (const jetdb::Error&) {
      if (hasFile) QFile::rename(aside, file);
      return DeleteOutcome::Failed;
    }
  } catch (const jetdb::Error&) {
    return DeleteOutcome::Failed;
  }
  if (hasFile) {
    QFile::remove(aside);
    QString lock = file;
    if (lock.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)) lock.chop(4);
    lock += QStringLiteral(".ldb");
    if (name.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive) && QFileInfo(lock).isFile())
      QFile::remove(lock);
  }
  const QString bbdy = SysDataDir + QStringLiteral("报表定义_帐套") + num(id) + QStringLiteral(".xlsx");
  if (QFileInfo(bbdy).isFile()) QFile::remove(bbdy);
  const QDir reports(ReportDir);
  const QStringList outputs =
      reports.entryList({QStringLiteral("报表_帐套") + num(id) + QStringLiteral("_*.xlsx")},
                        QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& f : outputs) QFile::remove(reports.filePath(f));
  return DeleteOutcome::Deleted;
}

void SaveHiddenSets(const QStringList& names, const QList<bool>& hidden) {
  DbConnection db = openSystemDb();
  jetdb::Transaction tx(*db);
  DbQuery q = std::make_unique<jetdb::Dataset>();
  q->setConnection(db);
  q->setSql(QStringLiteral("select * from ztGL"));
  q->open();
  for (int i = 0; i < names.size(); ++i) {
    const QString entry = names.at(i).trimmed();
    for (q->first(); !q->eof(); q->next()) {
      if (q->fieldByName(QStringLiteral("mc")).asString().trimmed() != entry) continue;
      q->edit();
      q->fieldByName(QStringLiteral("IsSelect")).setAsBoolean(hidden.value(i));
      q->post();
    }
  }
  q->close();
  tx.commit();
}

QStringList StatusMemoLines(const AccountSetRow& r, bool fileExists, bool bbdyExists) {
  const QString email = r.eMail.trimmed();
  const QString system = email.startsWith(QStringLiteral("ZD="))
                             ? QStringLiteral(" 所用制度：【") + email.mid(3, 50) + QStringLiteral("】")
                             : QStringLiteral(" 所用制度：【未知】");
  const QString yes = QStringLiteral("             [该文件存在]");
  const QString no = QStringLiteral("             [该文件不存在]");
  return {QString(),
          QStringLiteral(" 账套名称：") + r.mc,
          QStringLiteral(" 单位名称：") + r.dwmc,
          QStringLiteral(" 编码规则：") + r.kjgs,
          QStringLiteral(" 启用年月：") + num(r.beginYear) + QStringLiteral("年") + num(r.beginMonth) +
              QStringLiteral("月"),
          QStringLiteral(" 记账年月：") + num(r.jzYear) + QStringLiteral("年") + num(r.jzMonth) +
              QStringLiteral("月"),
          system,
          QStringLiteral(" 数据库名：") + SysDataDir + r.dbname,
          existence(fileExists, yes, no),
          QStringLiteral(" 报表定义：") + SysDataDir + QStringLiteral("报表定义_帐套") + num(r.id) +
              QStringLiteral(".xlsx"),
          existence(bbdyExists, yes, no),
          r.paused ? QStringLiteral(" 账套状态：暂停") : QStringLiteral(" 账套状态：有效"),
          QStringLiteral("             [ver：bbMode=") + num(r.bbMode) + QStringLiteral("]"),
          QString(),
          QStringLiteral(" 纳税人识别号：") + r.TID,
          QStringLiteral(" 单位主管：") + r.dwzg,
          QStringLiteral(" 会计主管：") + r.dwkj,
          QStringLiteral(" 审核  人：") + r.dwsh,
          QStringLiteral(" 记账  人：") + r.dwjz,
          QString(),
          QStringLiteral(" 地    址：") + r.address,
          QStringLiteral(" 邮    编：") + r.post,
          QStringLiteral(" 电    话：") + r.tel,
          QStringLiteral(" 传    真：") + r.fax,
          QStringLiteral(" 开户  行：") + r.bankDetail,
          QStringLiteral(" 账    号：") + r.bankNumber,
          QStringLiteral(" 备    注：") + r.bz};
}

QString OrderKeyOfPosition(int position) {
  return QString(QStringLiteral("00000000") + num(position)).right(8);
}

QString SortKey(int kind, bool ascending, int id, const QString& name) {
  if (kind == 1) return QString(QStringLiteral("00000000") + num(ascending ? id : 999999 - id)).right(8);
  return QString(PinyinInitialsMid(name, 1, 40) + QStringLiteral("00000000")).left(8);
}

void SaveListOrder(const QStringList& names) {
  DbConnection db = openSystemDb();
  jetdb::Transaction tx(*db);
  for (int p = 0; p < names.size(); ++p) {
    db->execute(QStringLiteral("UPDATE ztGL SET xh = ") + SqlQuoted(OrderKeyOfPosition(p)) +
                QStringLiteral(" WHERE mc = ") + SqlQuoted(names.at(p)));
  }
  tx.commit();
}

void SortAccountSets(int kind, bool ascending) {
  DbConnection db = openSystemDb();
  jetdb::Transaction tx(*db);
  DbQuery q = std::make_unique<jetdb::Dataset>();
  q->setConnection(db);
  q->setSql(QStringLiteral("select id,mc,xh from ztGL"));
  q->open();
  for (q->first(); !q->eof(); q->next()) {
    q->edit();
    q->fieldByName(QStringLiteral("xh"))
        .setAsString(SortKey(kind, ascending, int(q->fieldByName(QStringLiteral("id")).asInteger()),
                             q->fieldByName(QStringLiteral("mc")).asString()));
    q->post();
  }
  q->close();
  tx.commit();
}

void SaveAccountSetInfo(const AccountSetRow& r, bool isDefault) {
  DbConnection db = openSystemDb();
  jetdb::Transaction tx(*db);
  const auto set = [](const char* field, const QString& value) -> QString {
    return QLatin1String(field) + QStringLiteral("=") + SqlQuoted(value);
  };
  const QStringList fields{set("mc", r.mc),
                           set("py", PinyinInitialsMid(r.mc, 1, 40)),
                           set("wb", WubiCodesMid(r.mc, 1, 40)),
                           set("dwmc", r.dwmc),
                           set("dwzg", r.dwzg),
                           set("dwkj", r.dwkj),
                           set("dwsh", r.dwsh),
                           set("dwjz", r.dwjz),
                           set("address", r.address),
                           set("post", r.post),
                           set("tel", r.tel),
                           set("bankDetail", r.bankDetail),
                           set("bankNumber", r.bankNumber),
                           set("TID", r.TID),
                           set("bz", r.bz)};
  db->execute(QStringLiteral("UPDATE ztGL SET ") + fields.join(QLatin1Char(',')) +
              QStringLiteral(" WHERE id=") + num(r.id));
  db->execute(QStringLiteral(" UPDATE ztGL SET fax=") + SqlQuoted(QStringLiteral("_")) +
              QStringLiteral(" where true"));
  if (isDefault) {
    db->execute(QStringLiteral(" UPDATE ztGL SET fax=") + SqlQuoted(QStringLiteral("default")) +
                QStringLiteral("where ( id=") + num(r.id) + QStringLiteral(" )"));
  }
  tx.commit();
}

bool OtherSetNamed(int id, const QString& name) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select id,mc from ztGL"), false, {}, {}, {}, {}, true))
    return false;
  bool found = false;
  for (q->first(); !q->eof() && !found; q->next()) {
    found = q->fieldByName(QStringLiteral("id")).asInteger() != id &&
            q->fieldByName(QStringLiteral("mc")).asString().trimmed() == name.trimmed();
  }
  CloseQuery(q, true);
  return found;
}

void StartMonthChange::newJzMonth(int& year, int& month) const {
  year = newYear;
  month = newMonth;
  const bool closedMonths = oldJzYear * 12 + oldJzMonth > oldYear * 12 + oldMonth;
  if (closedMonths && oldJzYear * 12 + oldJzMonth > newYear * 12 + newMonth) {
    year = oldJzYear;
    month = oldJzMonth;
  }
}

QString OldPeriodText(const StartMonthChange& c) {
  return QStringLiteral("旧启用年月 [") + num(c.oldYear) + QStringLiteral(".") + num(c.oldMonth) +
         QStringLiteral("]");
}

QString NewPeriodText(const StartMonthChange& c) {
  return QStringLiteral("新启用年月 [") + num(c.newYear) + QStringLiteral(".") + num(c.newMonth) +
         QStringLiteral("]");
}

QStringList StartMonthSetStatements(const StartMonthChange& c) {
  QStringList s;
  if (c.newYear > c.oldYear) {
    s << QStringLiteral("DELETE * FROM yeGL WHERE (year >= ") + num(c.oldYear + 1) +
             QStringLiteral(") and ") + QStringLiteral("(year <= ") + num(c.newYear) + QStringLiteral(")");
  } else if (c.newYear < c.oldYear) {
    s << QStringLiteral("DELETE * FROM yeGL WHERE (year  = ") + num(c.newYear) + QStringLiteral(")");
  }
  const QString where = QStringLiteral(" WHERE (year=") + num(c.oldYear) + QStringLiteral(") and (month=") +
                        num(c.oldMonth) + ")";
  if (c.toJanuary()) {
    s << QStringLiteral(
             "UPDATE yeGL SET [JE]=ncJE,[SL]=ncSL,[jfjeLJ]=0.0,[dfjeLJ]=0.0,[jfslLJ]=0.0,[dfslLJ]=0.0 ") +
             where;
  }
  s << QStringLiteral("UPDATE yeGL SET [year] = ") + num(c.newYear) + QStringLiteral(",[month] = ") +
           num(c.newMonth) + where;
  return s;
}

bool VouchersBeforeNewStart(const StartMonthChange& c) {
  return QueryRecordCount(c.dbname, QStringLiteral("select top 1 id from pzGL where (( [year]  < ") +
                                        num(c.newYear) + QStringLiteral(") or (( [year]  = ") +
                                        num(c.newYear) + QStringLiteral(") and ([month] < ") +
                                        num(c.newMonth) + QStringLiteral(")))")) > 0;
}

bool ApplyStartMonthChange(const StartMonthChange& c) {
  int jzYear = 0, jzMonth = 0;
  c.newJzMonth(jzYear, jzMonth);
  try {
    SelectDbPassword(c.dbname);
    DbConnection set = jetdb::Connection::open(DbFilePath(c.dbname), DbPassword);
    // cwSys.mdb joins the set file's transaction: the months and the
    // balances change together or not at all, a crash included.
    set->attach(DbFilePath(SystemDbFile), SystemDbPassword(), QStringLiteral("jet_sys"));
    jetdb::Transaction tx(*set);
    for (const QString& s : StartMonthSetStatements(c)) set->execute(s);
    // The translator knows the set's own tables only; cwSys.mdb's is reached
    // under its schema name directly.
    jetdb::SqliteStatement months(set->handle(),
                                  QStringLiteral("UPDATE jet_sys.ztGL SET beginYear = ?, beginMonth = ?, "
                                                 "jzYear = ?, jzMonth = ? WHERE id = ?"));
    const int values[] = {c.newYear, c.newMonth, jzYear, jzMonth, c.id};
    for (int k = 0; k < 5; ++k) months.bind(k + 1, values[k]);
    months.step();
    tx.commit();
  } catch (const jetdb::Error&) {
    return false;
  }
  return true;
}

QStringList PeriodNoteLines(int kind, const StartMonthChange& c) {
  QStringList l{QString()};
  if (kind == 10) {
    l << QStringLiteral("●影响：") << QString()
      << QStringLiteral("　如果新启用年月改成了 1月份，那么将有以下影响：") << QString()
      << QStringLiteral("　比如：") << QStringLiteral("　将 2012年03月 改为 2012年01月，")
      << QStringLiteral("　如果原来在[基础设置]-[初始余额输入]中输入了：")
      << QStringLiteral("　　　2012年初余额、和 2012.03月初余额，")
      << QStringLiteral("　那么2012.03月初余额将被清除，只保留2012年初余额。") << QString() << QString()
      << QStringLiteral("　此外，不影响其他数据。");
    return l;
  }
  if (c.newMonth == c.oldMonth) return l;
  if (kind == 11) {
    if (c.toJanuary()) {
      l << QStringLiteral("●影响：") << QString()
        << QStringLiteral("　原来输入的") + OldPeriodText(c) + QStringLiteral("的月初余额将被清零！");
    }
    if (c.newYear > c.oldYear) {
      l << QString()
        << QStringLiteral(" 比 ") + num(c.newYear) + QStringLiteral(" 年更早的初始余额数据将被清除！");
    }
  } else if (kind == 21) {
    l << QStringLiteral("●修改成功后还需要做哪些事？") << QString()
      << QStringLiteral("　1)在[基础设置]－[初始余额输入]中，")
      << QStringLiteral("　　输入") + NewPeriodText(c) + QStringLiteral(" 的初始余额，")
      << QStringLiteral("　　并[全面检测]通过。") << QString();
    if (!c.later()) {
      l << QStringLiteral("　2)补充输入：")
        << QStringLiteral("　　") + NewPeriodText(c) + QStringLiteral(" 到 ")
        << QStringLiteral("　　") + OldPeriodText(c) + QStringLiteral(" 之间的凭证。") << QString();
    }
  }
  return l;
}
