#include "ledgersetup/ScNcYe2Summary.h"

#include "foundation/AccountSide.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetValue.h"

QString ScNcYe2QueryName(int view) {
  switch (view) {
    case 1:
      return QStringLiteral("YE_NC_kmmx1");
    case 2:
      return QStringLiteral("YE_NC_kmfz1");
    default:
      return QStringLiteral("YE_NC_kmzz1");
  }
}

namespace {

QString figure(jetdb::Dataset& q, const char* field, int decimals) {
  const double v = RoundToDecimals(q.fieldByName(QLatin1String(field)).asFloat(), decimals);
  return v == 0 ? QString() : jetdb::numberText(v);
}

}  // namespace

QStringList ScNcYe2RowCells(jetdb::Dataset& q, int view, int n) {
  QStringList c(14);
  const bool items = view == 2;
  c[0] = QString::number(n);
  c[1] = q.fieldByName(QStringLiteral("year")).asString();
  c[2] = q.fieldByName(items ? QStringLiteral("kjdm") : QStringLiteral("dm")).asString();
  c[3] = q.fieldByName(items ? QStringLiteral("kjkmmc") : QStringLiteral("mc")).asString();
  if (items) c[4] = q.fieldByName(QStringLiteral("fzkmmc")).asString();
  c[5] = IsDebitSide(q.fieldByName(QStringLiteral("kjfx"))) ? QStringLiteral("借方") : QStringLiteral("贷方");
  c[6] = figure(q, items ? "ncJE" : "ncje1", 2);
  c[8] = figure(q, items ? "jfjeLJ" : "jfjelj1", 2);
  c[9] = figure(q, items ? "dfjeLJ" : "dfjelj1", 2);
  c[10] = figure(q, items ? "JE" : "je1", 2);
  if (items) {
    c[7] = figure(q, "ncSL", 4);
    c[11] = figure(q, "jfslLJ", 4);
    c[12] = figure(q, "dfslLJ", 4);
    c[13] = figure(q, "SL", 4);
  }
  return c;
}

ScNcYe2Totals ScNcYe2Sum(jetdb::Dataset& q, int view) {
  ScNcYe2Totals t;
  const bool items = view == 2;
  const QString nc = items ? QStringLiteral("ncJE") : QStringLiteral("ncJE1");
  const QString je = items ? QStringLiteral("JE") : QStringLiteral("JE1");
  const QString jf = items ? QStringLiteral("jfjeLJ") : QStringLiteral("jfjeLJ1");
  const QString df = items ? QStringLiteral("dfjeLJ") : QStringLiteral("dfjeLJ1");
  for (q.first(); !q.eof(); q.next()) {
    const bool credit = !IsDebitSide(q.fieldByName(QStringLiteral("kjfx")));
    (credit ? t.ncCredit : t.ncDebit) += q.fieldByName(nc).asFloat();
    (credit ? t.monthCredit : t.monthDebit) += q.fieldByName(je).asFloat();
    t.jfLJ += q.fieldByName(jf).asFloat();
    t.dfLJ += q.fieldByName(df).asFloat();
  }
  for (double* v : {&t.ncDebit, &t.ncCredit, &t.jfLJ, &t.dfLJ, &t.monthDebit, &t.monthCredit})
    *v = RoundToDecimals(*v, 2);
  return t;
}
