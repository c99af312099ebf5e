#include "vouchers/PzCopyVouchers.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Transaction.h"

namespace pzcopy {

namespace {

jetdb::ConnectionPtr openDb(const QString& name) {
  const QString path = DbFilePath(name);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

void openOn(jetdb::Dataset& q, const jetdb::ConnectionPtr& db, const QString& sql) {
  q.setConnection(db);
  q.setSql(sql);
  q.open();
}

QString canonical(const QString& path) {
  const QFileInfo fi(path);
  const QString c = fi.canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

// The source lines as read, one row of values per line, with their names.
struct Lines {
  QStringList names;  // lower case
  std::vector<QVariantList> rows;
  int col(const QString& lower) const { return int(names.indexOf(lower)); }
};

Lines readLines(const jetdb::ConnectionPtr& db, const QString& sql) {
  jetdb::Dataset q;
  openOn(q, db, sql);
  Lines out;
  for (const QString& n : q.fieldNames()) out.names << n.toLower();
  for (q.first(); !q.eof(); q.next()) {
    QVariantList row;
    for (int i = 0; i < q.fieldCount(); ++i) row << q.field(i).value();
    out.rows.push_back(row);
  }
  return out;
}

QString itemKey(qlonglong bh, const QString& mc) { return QString::number(bh) + QLatin1Char('\x01') + mc; }

// Target items by class and name: the first id in query order.
QHash<QString, qlonglong> targetItems(const jetdb::ConnectionPtr& db) {
  jetdb::Dataset q;
  openOn(q, db, QStringLiteral("select id,bh,mc,sx from fzkmGL"));
  QHash<QString, qlonglong> out;
  for (q.first(); !q.eof(); q.next()) {
    const QString key = itemKey(q.fieldByName(QStringLiteral("bh")).asInteger(),
                                q.fieldByName(QStringLiteral("mc")).asString());
    if (!out.contains(key)) out.insert(key, q.fieldByName(QStringLiteral("id")).asInteger());
  }
  return out;
}

void addMissingAuxItems(const jetdb::ConnectionPtr& src, const jetdb::ConnectionPtr& dst,
                        const QString& range) {
  jetdb::Dataset used;
  openOn(used, src,
         QStringLiteral(
             "SELECT a.id, a.bh, a.mc, a.sx FROM fzkmGL AS a,     (SELECT DISTINCT [fzdm1], [fzsx]      "
             "FROM pzGL      WHERE ") +
             range + QStringLiteral(" and (fzdm1<>0) ) AS b ") + QStringLiteral("WHERE a.id=b.fzdm1"));
  if (used.isEmpty()) return;
  QHash<QString, qlonglong> have = targetItems(dst);
  jetdb::Dataset items;
  openOn(items, dst, QStringLiteral("select id,bh,mc,py,wb,sx from fzkmGL"));
  for (used.first(); !used.eof(); used.next()) {
    const qlonglong bh = used.fieldByName(QStringLiteral("bh")).asInteger();
    const QString mc = used.fieldByName(QStringLiteral("mc")).asString();
    if (have.contains(itemKey(bh, mc))) continue;
    items.append();
    items.fieldByName(QStringLiteral("bh")).setAsInteger(bh);
    items.fieldByName(QStringLiteral("sx")).setAsInteger(used.fieldByName(QStringLiteral("sx")).asInteger());
    items.fieldByName(QStringLiteral("mc")).setAsString(mc);
    items.fieldByName(QStringLiteral("py")).setAsString(PinyinInitialsMid(mc, 1, 40));
    items.fieldByName(QStringLiteral("wb")).setAsString(WubiCodesMid(mc, 1, 40));
    items.post();
    have.insert(itemKey(bh, mc), items.fieldByName(QStringLiteral("id")).asInteger());
  }
}

// Source item id → target item id by class and name; 0 when none.
class ItemMap {
 public:
  ItemMap(const jetdb::ConnectionPtr& src, const jetdb::ConnectionPtr& dst) : m_target(targetItems(dst)) {
    jetdb::Dataset q;
    openOn(q, src, QStringLiteral("select id,bh,mc from fzkmGL"));
    for (q.first(); !q.eof(); q.next())
      m_source.insert(q.fieldByName(QStringLiteral("id")).asInteger(),
                      itemKey(q.fieldByName(QStringLiteral("bh")).asInteger(),
                              q.fieldByName(QStringLiteral("mc")).asString()));
  }
  qlonglong map(const QVariant& id) const {
    const qlonglong v = id.isNull() ? 0 : id.toLongLong();
    if (v < 1) return 0;
    const auto s = m_source.constFind(v);
    if (s == m_source.constEnd()) return 0;
    return m_target.value(*s, 0);
  }

 private:
  QHash<QString, qlonglong> m_target;
  QHash<qlonglong, QString> m_source;
};

std::set<qlonglong> monthNumbers(const jetdb::ConnectionPtr& db, const QString& where) {
  jetdb::Dataset q;
  openOn(q, db, QStringLiteral("select distinct pzh from pzGL where ") + where);
  std::set<qlonglong> out;
  for (q.first(); !q.eof(); q.next())
    if (!q.fieldByName(QStringLiteral("pzh")).isNull())
      out.insert(q.fieldByName(QStringLiteral("pzh")).asInteger());
  return out;
}

bool isClosed(int bookYear, int bookMonth, int year, int month) {
  return ComparePeriods(bookYear, bookMonth, year, month, false) < 0;
}

}  // namespace

QString SourceRange(const CopyParams& p) {
  return QStringLiteral("((year = %1) and (month = %2)) and ((pzh >= %3) and (pzh  <= %4))")
      .arg(p.sourceYear)
      .arg(p.sourceMonth)
      .arg(p.firstNumber)
      .arg(p.lastNumber);
}

QString TargetMonth(const CopyParams& p) {
  return QStringLiteral("((year = %1) and (month = %2))").arg(p.targetYear).arg(p.targetMonth);
}

bool SameDatabase(const QString& dbA, const QString& dbB) {
  return canonical(DbFilePath(dbA)).compare(canonical(DbFilePath(dbB)), Qt::CaseInsensitive) == 0;
}

bool HasSourceVouchers(const CopyParams& p) {
  jetdb::Dataset q;
  openOn(q, openDb(p.sourceDb), QStringLiteral("select top 1 pzh from pzGL where ") + SourceRange(p));
  return !q.isEmpty();
}

QString CheckSourceAccounts(const CopyParams& p, const QString& targetName) {
  jetdb::Dataset leaves;
  openOn(leaves, openDb(p.targetDb), QStringLiteral("select id,dm,mj,sx from kjkmGL where mj=true"));
  QHash<QString, qlonglong> sx;
  for (leaves.first(); !leaves.eof(); leaves.next())
    sx.insert(leaves.fieldByName(QStringLiteral("dm")).asString(),
              leaves.fieldByName(QStringLiteral("sx")).asInteger());
  jetdb::Dataset pairs;
  openOn(pairs, openDb(p.sourceDb),
         QStringLiteral("select distinct kjdm,kjsx from pzGL where ") + SourceRange(p));
  for (pairs.first(); !pairs.eof(); pairs.next()) {
    const QString dm = pairs.fieldByName(QStringLiteral("kjdm")).asString();
    const qlonglong kjsx = pairs.fieldByName(QStringLiteral("kjsx")).asInteger();
    const auto found = sx.constFind(dm);
    if (found == sx.constEnd())
      return QStringLiteral("要复制的凭证里面会计科目代码：") + dm + QStringLiteral("\r") +
             QStringLiteral("在目标账套里面不存在该科目！") + QStringLiteral("\r") +
             QStringLiteral("请先在【") + targetName + QStringLiteral("】里面补充该科目后再复制。");
    if (*found != kjsx)
      return QStringLiteral("要复制的凭证里面会计科目代码：") + dm + QStringLiteral(" 的属性为：") +
             AttributeName(int(kjsx), false) + QStringLiteral("\r") + QStringLiteral("但在【") + targetName +
             QStringLiteral("】里属性为：") + AttributeName(int(*found), false) + QStringLiteral("\r") +
             QStringLiteral("两者不一样，无法复制！");
  }
  return {};
}

bool SourceHasAutomatic(const CopyParams& p) {
  jetdb::Dataset q;
  openOn(q, openDb(p.sourceDb),
         QStringLiteral("select top 1 pzh from pzGL where ") + SourceRange(p) +
             QStringLiteral(" and (IsAuto = True)"));
  return !q.isEmpty();
}

QList<int> CopyRightsNeeded(const CopyParams& p, int bookYear, int bookMonth, const QString& operatorName) {
  QList<int> out{isClosed(bookYear, bookMonth, p.targetYear, p.targetMonth) ? 53 : 52};
  if (!p.move) return out;
  const bool closed = isClosed(bookYear, bookMonth, p.sourceYear, p.sourceMonth);
  jetdb::Dataset q;
  openOn(q, openDb(p.sourceDb),
         QStringLiteral("select pzh,XhInPzh,id,zdRen from pzGL where ") + SourceRange(p) +
             QStringLiteral(" order by pzh,XhInPzh,id"));
  std::set<qlonglong> seen;
  for (q.first(); !q.eof(); q.next()) {
    if (!seen.insert(q.fieldByName(QStringLiteral("pzh")).asInteger()).second)
      continue;  // its first line decides
    const bool own = q.fieldByName(QStringLiteral("zdRen")).asString() == operatorName;
    const int right = own ? (closed ? 55 : 54) : (closed ? 57 : 56);
    if (!out.contains(right)) out << right;
  }
  return out;
}

CopyOutcome CopyVouchers(const CopyParams& p) {
  CopyOutcome out;
  try {
    const jetdb::ConnectionPtr dst = openDb(p.targetDb);
    const bool same = SameDatabase(p.sourceDb, p.targetDb);
    const jetdb::ConnectionPtr src = same ? dst : openDb(p.sourceDb);
    jetdb::Transaction tx(*dst);
    const QString range = SourceRange(p);
    const bool mapItems = p.mode != 3;
    if (mapItems) addMissingAuxItems(src, dst, range);

    const std::set<qlonglong> sourceNumbers = monthNumbers(src, range);
    std::set<qlonglong> used = monthNumbers(dst, TargetMonth(p));
    if (p.policy == 0) {
      for (qlonglong s : sourceNumbers)
        if (used.count(s)) {
          out.kind = CopyOutcome::Refused;
          out.message = QStringLiteral("存在重号的凭证：") + QString::number(s) +
                        QStringLiteral("，全部凭证都没有被复制");
          tx.commit();  // the items added stay
          return out;
        }
    }

    const Lines lines = readLines(
        src, QStringLiteral("select * from pzGL where ") + range + QStringLiteral(" order by pzh,XhInPzh"));
    const int cPzh = lines.col(QStringLiteral("pzh"));
    const int cDay = lines.col(QStringLiteral("day"));
    const int cId = lines.col(QStringLiteral("id"));
    const int cFz1 = lines.col(QStringLiteral("fzdm1"));
    const int cFz2 = lines.col(QStringLiteral("fzdm2"));
    const int lastDay = QDate(p.targetYear, p.targetMonth, 1).daysInMonth();
    const bool sameMonth = same && p.sourceYear == p.targetYear && p.sourceMonth == p.targetMonth;
    std::unique_ptr<ItemMap> items;
    if (mapItems) items = std::make_unique<ItemMap>(src, dst);

    jetdb::Dataset target;
    openOn(target, dst,
           QStringLiteral("select * from pzGL where ") + TargetMonth(p) + QStringLiteral(" order by pzh"));
    QHash<QString, int> targetCols;
    for (const QString& n : target.fieldNames()) targetCols.insert(n.toLower(), targetCols.size());
    jetdb::Dataset moved;
    std::map<qlonglong, std::vector<int>> movedRows;  // source number → its lines, by position as read
    if (p.move) {
      openOn(moved, dst,
             QStringLiteral("select * from pzGL where ") + range + QStringLiteral(" order by pzh,XhInPzh"));
      for (moved.first(); !moved.eof(); moved.next())
        movedRows[moved.fieldByName(QStringLiteral("pzh")).asInteger()].push_back(moved.recNo());
    }

    static const QStringList kept = {QStringLiteral("id"),  QStringLiteral("year"),  QStringLiteral("month"),
                                     QStringLiteral("pzh"), QStringLiteral("fzdm1"), QStringLiteral("fzdm2"),
                                     QStringLiteral("day"), QStringLiteral("bz"),    QStringLiteral("isauto"),
                                     QStringLiteral("pzh2")};
    for (qlonglong s : sourceNumbers) {
      qlonglong n = s;
      if (used.count(s)) {
        if (p.policy == 1) continue;
        n = (used.empty() ? 0 : *used.rbegin()) + 1;
      }
      if (p.move) {
        if (sameMonth) used.erase(s);
        // Lines already moved may carry this number now: go by what was read.
        for (int recNo : movedRows[s]) {
          moved.setRecNo(recNo);
          moved.edit();
          moved.fieldByName(QStringLiteral("year")).setAsInteger(p.targetYear);
          moved.fieldByName(QStringLiteral("month")).setAsInteger(p.targetMonth);
          moved.fieldByName(QStringLiteral("pzh")).setAsInteger(n);
          jetdb::Field day = moved.fieldByName(QStringLiteral("day"));
          if (!day.isNull() && day.asInteger() > lastDay) day.setAsInteger(lastDay);
          moved.fieldByName(QStringLiteral("IsAuto")).setAsBoolean(false);
          moved.fieldByName(QStringLiteral("pzh2")).setAsInteger(0);
          moved.post();
        }
      } else {
        for (const QVariantList& row : lines.rows) {
          if (row.at(cPzh).toLongLong() != s) continue;
          target.append();
          for (int i = 0; i < lines.names.size(); ++i) {
            if (i == cId || kept.contains(lines.names.at(i))) continue;
            const auto t = targetCols.constFind(lines.names.at(i));
            if (t != targetCols.constEnd()) target.field(*t).setValue(row.at(i));
          }
          target.fieldByName(QStringLiteral("year")).setAsInteger(p.targetYear);
          target.fieldByName(QStringLiteral("month")).setAsInteger(p.targetMonth);
          target.fieldByName(QStringLiteral("pzh")).setAsInteger(n);
          if (cDay >= 0 && !row.at(cDay).isNull())
            target.fieldByName(QStringLiteral("day"))
                .setAsInteger(std::min<qlonglong>(row.at(cDay).toLongLong(), lastDay));
          const QVariant fz1 = cFz1 >= 0 ? row.at(cFz1) : QVariant();
          const QVariant fz2 = cFz2 >= 0 ? row.at(cFz2) : QVariant();
          target.fieldByName(QStringLiteral("fzdm1")).setValue(mapItems ? QVariant(items->map(fz1)) : fz1);
          target.fieldByName(QStringLiteral("fzdm2")).setValue(mapItems ? QVariant(items->map(fz2)) : fz2);
          target.fieldByName(QStringLiteral("IsAuto")).setAsBoolean(false);
          target.fieldByName(QStringLiteral("pzh2")).setAsInteger(0);
          target.post();
        }
      }
      used.insert(n);
      ++out.count;
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    out.kind = CopyOutcome::Failed;
    out.message = e.message();
    out.count = 0;
  }
  return out;
}

bool IsPlainSetFile(const QString& sysDataFolder, const QString& file) {
  const QFileInfo fi(file);
  static const QRegularExpression plain(QStringLiteral("^cw[0-9]+\\.mdb$"),
                                        QRegularExpression::CaseInsensitiveOption);
  if (!plain.match(fi.fileName()).hasMatch()) return false;
  if (!fi.exists() || !fi.isFile() || fi.isSymLink()) return false;
  const QString folder = QFileInfo(sysDataFolder).canonicalFilePath();
  return !folder.isEmpty() && QFileInfo(fi.canonicalFilePath()).absolutePath() == folder;
}

}  // namespace pzcopy
