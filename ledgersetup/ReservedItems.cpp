#include "ledgersetup/ReservedItems.h"

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Dataset.h"

QString ReservedItemsSql(int attribute, const QString& code) {
  return QStringLiteral("select * from fzkmGL where ") + AuxClassFilter(attribute) +
         QStringLiteral(" and ((Trim(flMC)=") + QStringLiteral("''") +
         QStringLiteral(") or (flMC is NULL) or (flMC=") + SqlQuoted(code) + QStringLiteral("))") +
         QStringLiteral(" order by mc");
}

QString ReservedAccountEntry(const QString& code, const QString& name) {
  return code.leftJustified(20, QLatin1Char(' ')) + name;
}

QString ReservedAccountCode(const QString& entry) { return entry.left(20).trimmed(); }

bool ReservedTo(const QString& flMC, const QString& code) { return flMC.trimmed() == code; }

QList<ReservationLine> ReservationLines(jetdb::Dataset& items, const QString& code) {
  QList<ReservationLine> lines;
  for (items.first(); !items.eof(); items.next())
    lines.append({items.fieldByName(QStringLiteral("mc")).asString(),
                  ReservedTo(items.fieldByName(QStringLiteral("flMC")).asString(), code)});
  return lines;
}

int SaveReservations(jetdb::Dataset& items, const QString& code, const QList<ReservationLine>& lines) {
  int changed = 0;
  for (const ReservationLine& line : lines) {
    for (items.first(); !items.eof(); items.next()) {
      if (items.fieldByName(QStringLiteral("mc")).asString() != line.name) continue;
      const bool reserved = ReservedTo(items.fieldByName(QStringLiteral("flMC")).asString(), code);
      if (line.ticked == reserved) continue;
      items.edit();
      items.fieldByName(QStringLiteral("flMC")).setAsString(line.ticked ? code : QString());
      items.post();
      ++changed;
    }
  }
  return changed;
}
