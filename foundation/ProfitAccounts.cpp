#include "foundation/ProfitAccounts.h"

#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

QStringList ProfitAccountCodes(const jetdb::ConnectionPtr& Db) {
  QStringList codes;
  auto read = [&](const QString& sql, const QString& column) {
    jetdb::Dataset q;
    q.setConnection(Db);
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString code = q.fieldByName(column).asString().trimmed().toUpper();
      if (!code.isEmpty() && !codes.contains(code)) codes << code;
    }
  };
  try {
    read(
        QStringLiteral("SELECT DISTINCT a.toKjdm FROM pzautoMcGL2 AS a, pzautoDyGL2 AS b, kjkmGL AS c WHERE "
                       "(a.bh=b.bh) and (left(a.LB,1)='2') and (b.fromKjdm=c.dm) and ((c.lb=3) or (c.lb=5))"),
        QStringLiteral("toKjdm"));
  } catch (const jetdb::Error&) {
    // a set without the definitions' tables or columns: the name alone
  }
  read(QStringLiteral("SELECT dm FROM kjkmGL WHERE trim(mc)='本年利润'"), QStringLiteral("dm"));
  return codes;
}

QStringList ProfitClosingCodes(const jetdb::ConnectionPtr& Db, const QStringList& profits) {
  const auto under = [&](const QString& code) {
    for (const QString& p : profits)
      if (code.startsWith(p)) return true;
    return false;
  };
  QStringList codes;
  try {
    jetdb::Dataset q;
    q.setConnection(Db);
    q.setSql(
        QStringLiteral("SELECT DISTINCT a.toKjdm, b.fromKjdm FROM pzautoMcGL2 AS a, pzautoDyGL2 AS b "
                       "WHERE (a.bh=b.bh) and (left(a.LB,1)='2')"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString to = q.fieldByName(QStringLiteral("toKjdm")).asString().trimmed().toUpper();
      const QString from = q.fieldByName(QStringLiteral("fromKjdm")).asString().trimmed().toUpper();
      if (to.isEmpty() || from.isEmpty() || !under(from) || under(to) || codes.contains(to)) continue;
      codes << to;
    }
  } catch (const jetdb::Error&) {
    // a set without the definitions' tables or columns: nothing is closed
  }
  return codes;
}
