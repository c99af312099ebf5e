#include "shell/Select2Filter.h"

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Dataset.h"

QString Select2FilterText(const Select2Columns& columns, const QString& typed) {
  return BuildSearchFilter(columns.code, columns.pinyin, columns.wubi, columns.name, typed);
}

QList<QStringList> Select2Rows(jetdb::Dataset& list, const Select2Columns& columns) {
  QList<QStringList> rows;
  if (!list.isOpen()) return rows;
  const QStringList names{columns.code, columns.pinyin, columns.wubi,
                          columns.name, columns.attr,   columns.cls};
  QList<int> indexes;
  for (const QString& n : names) indexes.append(n.trimmed().isEmpty() ? -1 : list.fieldIndex(n.trimmed()));
  rows.reserve(list.recordCount());
  for (list.first(); !list.eof(); list.next()) {
    QStringList row;
    for (int i : indexes) row.append(i < 0 ? QString() : list.field(i).asString());
    rows.append(row);
  }
  list.first();
  return rows;
}

bool Select2KeepsMemory(const Select2Memory& last, const QString& dbName, const QString& mode,
                        const QString& cls) {
  if (dbName != last.dbName || mode != last.mode) return false;
  if (mode == QLatin1String("pzsr_fz") && cls != last.cls) return false;
  return true;
}

bool LocateText(jetdb::Dataset& list, const QString& field, const QString& value) {
  if (!list.isOpen() || list.isEmpty()) return false;
  const int index = list.fieldIndex(field);
  if (index < 0) return false;
  const int start = list.recNo();
  for (list.first(); !list.eof(); list.next())
    if (list.field(index).asString() == value) return true;
  list.setRecNo(start);
  return false;
}

bool DeleteListText(jetdb::Dataset& list, const QString& nameField, const QString& text) {
  if (!list.isOpen() || list.fieldIndex(nameField) < 0) return false;
  list.setFiltered(false);
  list.setFilter(QStringLiteral("(") + nameField + QStringLiteral("=") + SqlQuoted(text) +
                 QStringLiteral(")"));
  list.setFiltered(true);
  const bool found = !list.isEmpty();
  try {
    if (found) list.remove();
  } catch (...) {
    list.setFiltered(false);
    throw;
  }
  list.setFiltered(false);
  return found;
}
