#pragma once
// The voucher list read the plain way, through the line query A5 with every
// condition in one statement per year: the rows the list must give, to
// compare with the list's own reading (tests and the benchmark).

#include <QList>
#include <QStringList>
#include <memory>

#include "books/LedgerRows.h"
#include "books/ScPz2Rows.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

// The rows, or false when a statement could not be read.
inline bool VoucherListThroughA5(const QString& dbName, const VoucherListPeriod& period,
                                 const VoucherListFilter& filter, const QString& pzOrder,
                                 QList<QStringList>* rows) {
  rows->clear();
  VoucherListConditions c;
  if (!ParseVoucherListFilter(filter, &c)) return false;
  QStringList declarations = c.declarations;
  QString where = c.where;
  QStringList values = c.values;
  if (!c.accountText.isEmpty()) {
    declarations << QStringLiteral("pKm Text");
    where += QStringLiteral(" and (kjkmmc like pKm escape '\\')");
    values << ContainsPattern(c.accountText);
  }
  if (!c.itemText.isEmpty()) {
    declarations << QStringLiteral("pFz Text");
    where += QStringLiteral(" and (fzkmmc1 like pFz escape '\\')");
    values << ContainsPattern(c.itemText);
  }
  if (c.entries == 1) where += QStringLiteral(" and (lb <= 6)");
  if (c.entries == 2) where += QStringLiteral(" and (lb > 6)");
  const QString order = pzOrder == QLatin1String("0")
                            ? QStringLiteral(" order by year,month,pzh,XhInPzh,id")
                            : QStringLiteral(" order by year,month,pzh,dfje,jfje,id");
  const QString head =
      declarations.isEmpty()
          ? QString()
          : QStringLiteral("PARAMETERS ") + declarations.join(QStringLiteral(", ")) + QStringLiteral("; ");
  for (int y = period.y1; y <= period.y2; ++y) {
    const int first = y == period.y1 ? period.m1 : 1;
    const int last = y == period.y2 ? period.m2 : 12;
    std::unique_ptr<jetdb::Dataset> q;
    if (!OpenBoundQuery(
            q, dbName,
            head + QStringLiteral("select * from A5 where ") + MonthCondition(first, last) + where + order,
            values + QStringList{QStringLiteral("0"), QStringLiteral("z"), QString::number(y)}))
      return false;
    try {
      const char* names[] = {"year", "month",  "day",     "pzh",  "pzh2", "fjs",   "zy",
                             "kjdm", "kjkmMc", "fzkmmc1", "jfJE", "dfJE", "zdRen", "shRen",
                             "jfSL", "jfDJ",   "dfSL",    "dfDJ", "kjsx", "fzdm1", "fzsx"};
      QList<int> at;
      for (const char* n : names) at << q->fieldIndex(QLatin1String(n));
      const auto figure = [&](int i, int places) {
        const QString t = RoundedText(q->field(at[i]).asFloat(), places);
        return t == QLatin1String("0") ? QString() : t;
      };
      for (q->first(); !q->eof(); q->next()) {
        QStringList r(kVoucherListColumns);
        r[VlRowNo] = QString::number(rows->size() + 1);
        const auto text = [&](int i) { return q->field(at[i]).asString().trimmed(); };
        for (int i = 0; i <= 9; ++i) r[VlYear + i] = text(i);
        r[VlJfJe] = figure(10, 2);
        r[VlDfJe] = figure(11, 2);
        r[VlZdRen] = text(12);
        r[VlShRen] = text(13);
        for (int i = 0; i < 4; ++i) r[VlJfSl + i] = figure(14 + i, 4);
        r[VlKjsx] = text(18);
        r[VlFzdm1] = text(19);
        r[VlFzsx] = text(20);
        *rows << r;
      }
    } catch (const jetdb::Error&) {
      rows->clear();
      return false;
    }
  }
  return true;
}
