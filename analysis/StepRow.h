#pragma once
// A stepped SQLite row's columns read as the data layer's fields read them
// (asString, asFloat, asInteger), for the analytical windows that step their
// statements themselves instead of keeping a dataset's copy of every row. A
// column index below 0 (a column the statement lacks) reads as NULL; the
// texts of small whole numbers (years, months, days, voucher numbers) are
// made once per reader and shared.

#include <sqlite3.h>

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <vector>

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"

// The texts of small whole numbers (years, months, days, voucher numbers),
// made once and shared by the rows that show them.
class NumberTexts {
 public:
  const QString& of(qint64 v) {
    if (v < 0 || v >= kSmall) return m_other = QString::number(v);
    if (m_small.empty()) m_small.resize(size_t(kSmall));
    QString& t = m_small[size_t(v)];
    if (t.isNull()) t = QString::number(v);
    return t;
  }

 private:
  static constexpr qint64 kSmall = 10000;
  std::vector<QString> m_small;
  QString m_other;
};

class StepRow {
 public:
  explicit StepRow(sqlite3_stmt* h) : m_h(h) {}
  // The column named (letter case aside); -1 without one.
  int index(const char* name) const {
    for (int c = 0, n = sqlite3_column_count(m_h); c < n; ++c)
      if (qstricmp(sqlite3_column_name(m_h, c), name) == 0) return c;
    return -1;
  }
  int type(int c) const { return c < 0 ? SQLITE_NULL : sqlite3_column_type(m_h, c); }
  bool isNull(int c) const { return type(c) == SQLITE_NULL; }
  // The bytes of a column as text, to tell a repeated text without reading
  // it (a column of another type is converted).
  QByteArrayView bytes(int c) const {
    if (c < 0) return {};
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_h, c));
    return QByteArrayView(t, sqlite3_column_bytes(m_h, c));
  }
  QString text(int c) const {
    switch (type(c)) {
      case SQLITE_NULL:
        return {};
      case SQLITE_INTEGER:
        return m_whole.of(sqlite3_column_int64(m_h, c));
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
      default:
        return textNumber(c, "浮点");
    }
  }
  // NULL is 0; a fraction is rounded half to even; a text that is no number
  // throws.
  qint64 integer(int c) const {
    switch (type(c)) {
      case SQLITE_NULL:
        return 0;
      case SQLITE_INTEGER:
        return sqlite3_column_int64(m_h, c);
      case SQLITE_FLOAT:
        return qint64(jetdb::roundHalfEven(sqlite3_column_double(m_h, c), 0));
      default:
        return qint64(jetdb::roundHalfEven(textNumber(c, "整数"), 0));
    }
  }

 private:
  double textNumber(int c, const char* kind) const {
    const QString t = QString::fromUtf8(bytes(c));
    double d = 0;
    if (!jetdb::toNumber(QVariant(t), &d))
      throw jetdb::Error(QStringLiteral("“%1”不是有效的%2值。").arg(t, QString::fromUtf8(kind)));
    return d;
  }
  sqlite3_stmt* m_h;
  mutable NumberTexts m_whole;
};

// A pooled connection to a set's file for a window that steps its own
// statements, given back to the pool when the holder goes, however the read
// ended.
class PooledSetConnection {
 public:
  PooledSetConnection() = default;
  PooledSetConnection(const PooledSetConnection&) = delete;
  PooledSetConnection& operator=(const PooledSetConnection&) = delete;
  ~PooledSetConnection() {
    if (m_conn) jetdb::Connection::recycle(m_conn);
  }
  // The file's connection, its password chosen first; throws jetdb::Error.
  jetdb::Connection& open(const QString& path) {
    SelectDbPassword(path);
    m_conn = jetdb::Connection::openPooled(DbConnectionString(path, DbPassword));
    return *m_conn;
  }
  jetdb::Connection* operator->() const { return m_conn.get(); }
  jetdb::Connection& operator*() const { return *m_conn; }

 private:
  jetdb::ConnectionPtr m_conn;
};
