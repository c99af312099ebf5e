#pragma once
// A stepped SQLite row's columns read as the data layer's fields read them
// (asString, asFloat, asInteger), for the analytical windows that step their
// statements themselves instead of keeping a dataset's copy of every row.

#include <sqlite3.h>

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"

class StepRow {
 public:
  explicit StepRow(sqlite3_stmt* h) : m_h(h) {}
  int type(int c) const { return sqlite3_column_type(m_h, c); }
  bool isNull(int c) const { return type(c) == SQLITE_NULL; }
  // The bytes of a column as text, to tell a repeated text without reading
  // it (a column of another type is converted).
  QByteArrayView bytes(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_h, c));
    return QByteArrayView(t, sqlite3_column_bytes(m_h, c));
  }
  QString text(int c) const {
    switch (type(c)) {
      case SQLITE_NULL:
        return {};
      case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_h, c));
      case SQLITE_FLOAT:
        return jetdb::numberText(sqlite3_column_double(m_h, c));
      default:
        return QString::fromUtf8(bytes(c));
    }
  }
  // NULL is 0; a text that is no number throws.
  double number(int c) const {
    switch (type(c)) {
      case SQLITE_NULL:
        return 0;
      case SQLITE_INTEGER:
        return double(sqlite3_column_int64(m_h, c));
      case SQLITE_FLOAT:
        return sqlite3_column_double(m_h, c);
      default: {
        double d = 0;
        if (!jetdb::toNumber(QVariant(text(c)), &d))
          throw jetdb::Error(QStringLiteral("“%1”不是有效的浮点数值。").arg(text(c)));
        return d;
      }
    }
  }
  // NULL is 0; a fraction is rounded half to even.
  qint64 integer(int c) const {
    if (type(c) == SQLITE_INTEGER) return sqlite3_column_int64(m_h, c);
    return isNull(c) ? 0 : qint64(jetdb::roundHalfEven(number(c), 0));
  }

 private:
  sqlite3_stmt* m_h;
};
