#include "shell/DspYESums.h"

#include "foundation/MyDBUtils.h"

bool DspYEOneItem(const QString& auxId) { return QString::compare(auxId, QStringLiteral("0")) > 0; }

QString DspYESql(const QString& auxId) {
  if (!DspYEOneItem(auxId)) return QStringLiteral("select * from JDY_YM_kmfz5 ");
  QString id;
  if (!SqlNumberText(auxId, id)) return {};
  return QStringLiteral("select * from JDY_YM_kmfz5 where (fzdm1 = ") + id + QStringLiteral(")");
}

bool DspYEShowsQuantities(const QString& attribute, const QString& auxAttribute) {
  return attribute == QLatin1String("4") || attribute == QLatin1String("14") ||
         auxAttribute == QLatin1String("1");
}

QString DspYEQuantityTitle(const QString& attribute, const QString& auxAttribute) {
  // A foreign-currency item names the column even on a quantity account.
  if (auxAttribute == QLatin1String("1")) return QStringLiteral("外币");
  if (attribute == QLatin1String("4") || attribute == QLatin1String("14")) return QStringLiteral("数量");
  return {};
}

DspYESums ReadDspYESums(const QString& dbName, const QString& code, const QString& year, const QString& month,
                        const QString& auxId) {
  static const char* const kJe[6] = {"ncJE", "jfjeyj", "dfjeyj", "jfjelj", "dfjelj", "jeYE"};
  static const char* const kSl[6] = {"ncSL", "jfslyj", "dfslyj", "jfsllj", "dfsllj", "slYE"};
  DspYESums sums;
  const QString sql = DspYESql(auxId);
  if (sql.isEmpty()) return sums;  // an item id that is not a number matches no row
  DbQuery q;
  if (!OpenQuery(q, dbName, sql, false, code, code, year, month, true)) return sums;
  for (q->first(); !q->eof(); q->next()) {
    sums.found = true;
    for (int i = 0; i < 6; ++i) {
      sums.je[i] += q->fieldByName(QLatin1String(kJe[i])).asFloat();
      sums.sl[i] += q->fieldByName(QLatin1String(kSl[i])).asFloat();
    }
  }
  CloseQuery(q, true);
  return sums;
}
