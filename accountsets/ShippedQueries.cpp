#include "accountsets/ShippedQueries.h"

#include <QFileInfo>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {

struct EarlierText {
  const char* name;
  const char* text;
};

// Each text exactly as an earlier template shipped it; a query may have
// several.
const EarlierText kEarlierTexts[] = {
    // The trial balance per level-1 account as a grouping over the month
    // balances, before it read trialBalanceYM.
    {"JDY_YM_Kmzz1",
     "SELECT a.[year], left(a.kjdm,len(b.dm)) AS kjdm, b.mc, a.kjfx, "
     "a.[month], round(sum(a.ncje),2) AS ncYE0, round(sum(a.jfjeYJ),2) AS "
     "jfYJ, round(sum(a.dfjeYJ),2) AS dfYJ, round(sum(a.jfjeLJ),2) AS jfLJ, "
     "round(sum(a.dfjeLJ),2) AS dfLJ, round(sum(a.jeYE),2) AS YE, "
     "round(sum(a.je),2) AS ncYE1 FROM JDY_YM_Kmfz5 AS a, kjkmGL AS b WHERE "
     "b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY a.[year], a.[month], "
     "left(a.kjdm,len(b.dm)), b.mc, kjfx ORDER BY a.[year], a.[month], "
     "left(a.kjdm,len(b.dm))"},
    // The level-1 groupings by the leaves' side as stored, before a leaf
    // without a side joined the credit side's rows (this and the four after
    // it).
    {"YE_NC_Kmzz1",
     "SELECT a.year, a.month, left(a.kjdm,len(b.dm)) AS dm, b.mc, a.kjfx, round(sum(a.ncje),2) AS ncje1, "
     "round(sum(a.jfjelj),2) AS jfjelj1, round(sum(a.dfjelj),2) AS dfjelj1, round(sum(a.je),2) AS je1 FROM "
     "_1km1yx_yeGL AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY a.year, a.month, "
     "left(a.kjdm,len(b.dm)), b.mc, kjfx ORDER BY a.year, a.month, left(a.kjdm,len(b.dm))"},
    {"Zbzz2",
     "SELECT left(a.kjdm,len(b.dm)) AS kjdm, a.kjfx, a.[year], a.[month], round(sum(a.jfje),2) AS jfhj, "
     "round(sum(a.dfje),2) AS dfhj FROM yeGL4y AS a, kjkmGL AS b WHERE b.jc=1 and "
     "left(a.kjdm,len(b.dm))=b.dm "
     "GROUP BY left(a.kjdm,len(b.dm)), a.kjfx, a.[year], a.[month]"},
    {"Zbzz4",
     "SELECT left(a.kjdm,len(b.dm)) AS kjdm, 3 AS flag, a.kjfx, a.[year], a.[month], a.[day], a.pzh, a.fjs, "
     "a.zy, round(sum(a.jfje),2) AS jfjehj, round(sum(a.dfje),2) AS dfjehj FROM _1km1yx_pzGL AS a, kjkmGL AS "
     "b "
     "WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY left(a.kjdm,len(b.dm)), a.kjfx, a.[year], "
     "a.[month], a.[day], a.pzh, a.fjs, a.zy"},
    {"Zbzz8",
     "SELECT left(a.kjdm,len(b.dm)) AS kjdm, a.kjfx, a.[year], a.[month], round(sum(a.jfje),2) AS jfjeHJ, "
     "round(sum(a.dfje),2) AS dfjeHJ FROM _1km1yx_pzGL AS a, kjkmGL AS b WHERE b.jc=1 and "
     "left(a.kjdm,len(b.dm))=b.dm GROUP BY left(a.kjdm,len(b.dm)), a.kjfx, a.[year], a.[month]"},
    {"Zbzz9_1",
     "SELECT left(a.kjdm,len(b.dm)) AS kjdm, a.kjfx, a.[year], a.[month], a.jfjelj AS jfje, a.dfjelj AS dfje "
     "FROM _1km1yx_yeGL AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm\n"
     "UNION ALL SELECT kjdm, kjfx, [year], [month], jfjeHJ, dfjeHJ FROM Zbzz8"},
    // Orders written out, before the engine carried a source's order
    // through renamed columns (this and the four after it).
    {"JDY_YM_Kmzz2",
     "SELECT [year] AS 年, kjdm AS 科目代码, mc AS 科目名称, kjfx AS 余额方向, ncYE0 AS "
     "年初余额, jfyj AS 借方月计, dfyj AS 贷方月计, jflj AS 借方累计, dflj AS 贷方累计, ye AS "
     "余额 FROM JDY_YM_Kmzz1 ORDER BY [year], kjdm"},
    {"JDY_YM_Kmfz7",
     "SELECT [year] AS 年, kjdm AS 科目代码, kjkmmc AS 科目名称, fzdm1 AS 辅助代码, "
     "fzkmmc AS 辅助科目名称, kjfx AS 余额方向, ncje AS 年初余额, jfjeYJ AS 借方月计, dfjeYJ "
     "AS 贷方月计, jfjeLJ AS 借方累计, dfjeLJ AS 贷方累计, jeYE AS 余额, ncsl AS "
     "年初数量或外币余额, jfslYJ AS 借方数量或外币月计, dfslYJ AS 贷方数量或外币月计, jfslLJ AS "
     "借方数量或外币累计, dfslLJ AS 贷方数量或外币累计, slYE AS 数量或外币余额 FROM JDY_YM_Kmfz6 "
     "ORDER BY kjdm, fzdm1"},
    {"Zbzz16",
     "SELECT kjdm, flag, kjfx, [year] AS 年, [month] AS 月, [day] AS 日, pzh "
     "AS 凭证号, fjs AS 附件数, zy AS 摘要, jfje AS 借方金额, dfje AS 贷方金额, yeje AS 余额 "
     "FROM Zbzz13 ORDER BY kjdm, [year], [month], flag, pzh, zy"},
    {"ZbmxA16",
     "SELECT kjdm, flag, kjfx, [year] AS 年, [month] AS 月, [day] AS 日, pzh "
     "AS 凭证号, fjs AS 附件数, zy AS 摘要, jfje AS 借方金额, dfje AS 贷方金额, yeje AS 余额 "
     "FROM ZbmxA13 ORDER BY kjdm, [year], [month], flag, pzh, zy"},
    {"Zbmf16",
     "SELECT kjdm, fzdm1, flag, kjfx, [year] AS 年, [month] AS 月, [day] AS "
     "日, pzh AS 凭证号, XhinPzh AS 号内序号, fjs AS 附件数, zy AS 摘要, fzdm2, fzkmmc2 "
     "AS 日记帐对方单位, qtxx1 AS 票据名称, qtxx2 AS 票据号码, jfsl, jfdj, jfje AS 借方金额, "
     "dfsl, dfdj, dfje AS 贷方金额, yesl, yedj, yeje AS 余额 FROM Zbmf15 ORDER BY "
     "kjdm, fzdm1, [year], [month], flag, pzh, XhinPzh"},
};

}  // namespace

QString ComparableQueryText(const QString& jetSql) {
  QString out;
  out.reserve(jetSql.size());
  QChar closing;  // what ends the quoted text or bracketed name we are in
  bool blank = false;
  for (const QChar c : jetSql) {
    if (closing.isNull()) {
      if (c.isSpace()) {
        blank = true;
        continue;
      }
      if (blank && !out.isEmpty()) out += QLatin1Char(' ');
      blank = false;
      if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        closing = c;
      else if (c == QLatin1Char('['))
        closing = QLatin1Char(']');
    } else if (c == closing) {
      closing = QChar();
    }
    out += c;
  }
  return out;
}

QStringList RefreshShippedQueries(jetdb::Connection& set, const jetdb::Connection& templ) {
  QStringList stale;
  for (const EarlierText& earlier : kEarlierTexts) {
    const QString name = QString::fromUtf8(earlier.name);
    if (stale.contains(name) || !set.hasQuery(name) || !templ.hasQuery(name)) continue;
    const QString held = ComparableQueryText(set.queryText(name));
    if (held == ComparableQueryText(QString::fromUtf8(earlier.text)) &&
        held != ComparableQueryText(templ.queryText(name)))
      stale << name;
  }
  if (stale.isEmpty()) return stale;
  jetdb::Transaction tx(set);
  for (const QString& name : stale) set.createQuery(name, templ.queryText(name));
  tx.commit();
  return stale;
}

void RefreshShippedQueriesOfSets() {
  jetdb::ConnectionPtr templ;
  QStringList files;
  try {
    templ = jetdb::Connection::open(DbFilePath(WorkTemplateDbFile), AccountSetDbPassword());
    const jetdb::ConnectionPtr sys = jetdb::Connection::open(DbFilePath(SystemDbFile), SystemDbPassword());
    jetdb::Dataset q;
    q.setConnection(sys);
    q.setSql(QStringLiteral("select dbname from ztGL order by id"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      files << jetdb::Connection::resolvePath(
          DbFilePath(q.fieldByName(QStringLiteral("dbname")).asString().trimmed()));
  } catch (const jetdb::Error&) {
    return;
  }
  for (const QString& file : files) {
    if (!QFileInfo(file).isFile()) continue;
    try {
      const jetdb::ConnectionPtr set = jetdb::Connection::open(file, AccountSetDbPassword());
      RefreshShippedQueries(*set, *templ);
    } catch (const jetdb::Error&) {
    }
  }
}
