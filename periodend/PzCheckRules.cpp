#include "periodend/PzCheckRules.h"

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

namespace {

constexpr int kCodeWidth = 20;

DbConnection openSet(const QString& dbName) {
  const QString path = DbFilePath(dbName);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

}  // namespace

const QStringList& PzCheckLimitTexts() {
  static const QStringList texts = {QStringLiteral("0 )不允许记入借方"), QStringLiteral("1 )不允许记入贷方"),
                                    QStringLiteral("2 )借方不允许为负"), QStringLiteral("3 )贷方不允许为负")};
  return texts;
}

bool BreaksPzCheckRule(int limitMode, double jfje, double dfje) {
  switch (limitMode) {
    case 0:
      return jfje != 0;
    case 1:
      return dfje != 0;
    case 2:
      return jfje < 0;
    case 3:
      return dfje < 0;
    default:
      return false;
  }
}

bool LoadPzCheckRules(const QString& dbName, QList<PzCheckRule>& rules) {
  rules.clear();
  try {
    jetdb::Dataset q;
    q.setConnection(openSet(dbName));
    q.setSql(QStringLiteral("select * from pzCheckGL order by xh"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      PzCheckRule r;
      r.kjdm = q.fieldByName(QStringLiteral("kjdm")).asString().trimmed();
      r.limitMode = int(q.fieldByName(QStringLiteral("op_limitMode")).asInteger());
      r.memo = q.fieldByName(QStringLiteral("op_memo")).asString();
      rules << r;
    }
  } catch (const jetdb::Error& e) {
    rules.clear();
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

bool SavePzCheckRules(const QString& dbName, const QList<PzCheckRule>& rules) {
  try {
    DbConnection db = openSet(dbName);
    jetdb::Transaction tx(*db);
    db->execute(QStringLiteral("delete * from pzCheckGL"));
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(QStringLiteral("select * from pzCheckGL where id = 0"));
    q.open();
    for (int i = 0; i < rules.size(); ++i) {
      const PzCheckRule& r = rules.at(i);
      q.append();
      q.fieldByName(QStringLiteral("xh")).setAsInteger(i + 1);
      q.fieldByName(QStringLiteral("kjdm")).setAsString(r.kjdm.left(kCodeWidth).trimmed());
      q.fieldByName(QStringLiteral("op_limitMode")).setAsInteger(r.limitMode);
      q.fieldByName(QStringLiteral("op_memo")).setAsString(r.memo.left(80));
      q.post();
    }
    q.close();
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

QString PzCheckAccountCell(const QString& kjdm, const QString& name) {
  return kjdm.left(kCodeWidth).leftJustified(kCodeWidth, QLatin1Char(' ')) + name;
}

QString PzCheckRulesFromGrid(QList<PzCheckGridRow>& rows, QList<PzCheckRule>& rules) {
  rules.clear();
  int last = 0;
  for (int i = 0; i < rows.size(); ++i) {
    PzCheckGridRow& r = rows[i];
    r.account = r.account.trimmed();
    r.limit = r.limit.trimmed();
    r.memo = r.memo.trimmed();
    if (!r.account.isEmpty() && !r.limit.isEmpty()) last = i + 1;
  }
  // the gap named is the one nearest the last rule
  for (int row = last - 1; row >= 1; --row) {
    const PzCheckGridRow& r = rows.at(row - 1);
    if (!r.account.isEmpty() && !r.limit.isEmpty()) continue;
    return QStringLiteral("中间不能有空行！\r\n第 ") + QString::number(row) + QStringLiteral(" 行是空行！") +
           QStringLiteral("\r\r1) 鼠标按住行号、可以拖动到需要的行。") +
           QStringLiteral("\r2) 每一列都必须选择（或填写）才有效。") +
           QStringLiteral("\r3) 会计科目选择第一个空白行并保存、即删除本行。");
  }
  for (int i = 0; i < last; ++i) {
    const PzCheckGridRow& r = rows.at(i);
    PzCheckRule rule;
    rule.kjdm = r.account.left(kCodeWidth).trimmed();
    rule.limitMode = r.limit.left(2).trimmed().toInt();
    rule.memo = r.memo;
    rules << rule;
  }
  return {};
}

bool PzCheckFindings(const QString& dbName, int year, int m1, int m2, QStringList& lines) {
  lines.clear();
  QList<PzCheckRule> rules;
  if (!LoadPzCheckRules(dbName, rules)) return false;
  bool any = false;
  for (const PzCheckRule& r : rules) any = any || !r.kjdm.isEmpty();
  if (!any) return true;
  struct Line {
    QString kjdm, zy;
    int month, pzh;
    double jf, df;
  };
  QList<Line> period;
  try {
    jetdb::Dataset q;
    q.setConnection(openSet(dbName));
    q.setSql(
        QStringLiteral("PARAMETERS pY Long, pM1 Long, pM2 Long; "
                       "select month, pzh, zy, kjdm, jfje, dfje from pzGL where (IsAuto=False) and "
                       "(year = pY) and (month >= pM1) and (month <= pM2) order by month, pzh, XhInPzh, id"));
    q.setParameterValues({QString::number(year), QString::number(m1), QString::number(m2)});
    q.open();
    for (q.first(); !q.eof(); q.next())
      period << Line{q.fieldByName(QStringLiteral("kjdm")).asString().trimmed(),
                     q.fieldByName(QStringLiteral("zy")).asString(),
                     int(q.fieldByName(QStringLiteral("month")).asInteger()),
                     int(q.fieldByName(QStringLiteral("pzh")).asInteger()),
                     q.fieldByName(QStringLiteral("jfje")).asFloat(),
                     q.fieldByName(QStringLiteral("dfje")).asFloat()};
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  for (const PzCheckRule& r : rules) {
    if (r.kjdm.isEmpty()) continue;
    for (const Line& l : period) {
      if (!l.kjdm.startsWith(r.kjdm) || !BreaksPzCheckRule(r.limitMode, l.jf, l.df)) continue;
      lines << QStringLiteral("　　△自定义检查：") + QString::number(year) + u'.' + QString::number(l.month) +
                   u'.' + QString::number(l.pzh) + u' ' + l.zy + u' ' + r.kjdm + u' ' + r.memo;
      break;
    }
  }
  return true;
}
