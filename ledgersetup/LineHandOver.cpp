#include "ledgersetup/LineHandOver.h"

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

QList<LineMonth> AccountLineMonths(jetdb::Connection& Db, const QString& From) {
  QList<LineMonth> out;
  jetdb::Dataset q;
  q.setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
  q.setSql(QStringLiteral("select [year], [month] from pzGL where kjdm = ") + SqlQuoted(From) +
           QStringLiteral(" group by [year], [month] order by [year], [month]"));
  q.open();
  for (q.first(); !q.eof(); q.next())
    if (!q.fieldByName(QStringLiteral("year")).isNull() && !q.fieldByName(QStringLiteral("month")).isNull())
      out.append({int(q.fieldByName(QStringLiteral("year")).asInteger()),
                  int(q.fieldByName(QStringLiteral("month")).asInteger())});
  return out;
}

void HandOverLinesByMonth(jetdb::Connection& Db, const QString& From, const QString& To,
                          const KmProgress& Progress) {
  const QString set = QStringLiteral("UPDATE pzGL SET [kjdm] = ") + SqlQuoted(To);
  const QString where = QStringLiteral(" WHERE kjdm = ") + SqlQuoted(From);
  const QList<LineMonth> months = AccountLineMonths(Db, From);
  if (Progress.start)
    Progress.start(QStringLiteral("正在将科目 %1 的凭证转到 %2，请稍候……").arg(From, To), int(months.size()));
  for (const LineMonth& m : months) {
    Db.execute(set + where + QStringLiteral(" AND [year] = %1 AND [month] = %2").arg(m.year).arg(m.month));
    if (Progress.step) Progress.step();
  }
  // Lines without a year or month.
  Db.execute(set + where);
}
