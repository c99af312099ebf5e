#include "platform/db/SqliteStatement.h"

#include <QRegularExpression>
#include <QStringList>

namespace jetdb {

namespace {

// A field named in SQLite's words: "t"."c", t.c or "c".
QString fieldOf(QString name) {
  name = name.trimmed();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name = name.mid(dot + 1);
  if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return name;
}

}  // namespace

QString constraintMessage(const QString& message) {
  // The limits the tables carry: text widths, number ranges, unique keys.
  static const QRegularExpression width(
      QStringLiteral("^CHECK constraint failed: length\\((.+)\\)<=([0-9]+)$"));
  static const QRegularExpression range(
      QStringLiteral("^CHECK constraint failed: (.+) BETWEEN (-?[0-9]+) AND (-?[0-9]+)$"));
  // SQLite names a column's range check by the column alone.
  static const QRegularExpression column(
      QStringLiteral("^CHECK constraint failed: (\"?[A-Za-z_][A-Za-z0-9_]*\"?)$"));
  static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: (.+)$"));
  static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: (.+)$"));
  QRegularExpressionMatch m = width.match(message);
  if (m.hasMatch())
    return QStringLiteral("字段 [%1] 的内容太长，最多只能有 %2 个字符。")
        .arg(fieldOf(m.captured(1)), m.captured(2));
  m = range.match(message);
  if (m.hasMatch())
    return QStringLiteral("字段 [%1] 的数值超出了范围（%2 到 %3）。")
        .arg(fieldOf(m.captured(1)), m.captured(2), m.captured(3));
  m = column.match(message);
  if (m.hasMatch()) return QStringLiteral("字段 [%1] 的数值超出了允许的范围。").arg(fieldOf(m.captured(1)));
  m = unique.match(message);
  if (m.hasMatch()) {
    QStringList fields;
    for (const QString& f : m.captured(1).split(QLatin1Char(','))) fields << fieldOf(f);
    return QStringLiteral("字段 [%1] 的值与已有的记录重复，不能保存。")
        .arg(fields.join(QStringLiteral("、")));
  }
  m = notNull.match(message);
  if (m.hasMatch()) return QStringLiteral("字段 [%1] 不能为空。").arg(fieldOf(m.captured(1)));
  return message;
}

void throwSqlite(sqlite3* db, int rc, const QString& context) {
  QString message =
      constraintMessage(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
  if (!context.isEmpty()) message = context + QStringLiteral("：") + message;
  throw Error(message);
}

void SqliteStatement::prepare(sqlite3* db, const QString& sql) {
  finalize();
  m_db = db;
  const QByteArray u = sql.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, u.constData(), int(u.size()), &m_stmt, &tail);
  if (rc != SQLITE_OK) {
    finalize();
    throwSqlite(db, rc);
  }
  for (const char* p = tail; p && *p; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') continue;
    finalize();
    throw Error(QStringLiteral("SQL 语句的结尾之后有字符。"));
  }
  if (!m_stmt) throw Error(QStringLiteral("SQL 语句为空。"));
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const QString message = constraintMessage(QString::fromUtf8(sqlite3_errmsg(m_db)));
  sqlite3_reset(m_stmt);
  throw Error(message);
}

void SqliteStatement::bind(int index, const QVariant& v) {
  int rc;
  if (v.isNull() || !v.isValid()) {
    rc = sqlite3_bind_null(m_stmt, index);
  } else {
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::Short:
      case QMetaType::UShort:
        rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        break;
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(m_stmt, index, v.toBool() ? -1 : 0);
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QByteArray u = v.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }
  if (rc != SQLITE_OK) throwSqlite(m_db, rc);
}

void SqliteStatement::bindText(int index, const QString& s) { bind(index, QVariant(s)); }

QVariant SqliteStatement::value(int col) const {
  switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col)));
    default:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                                        sqlite3_column_bytes(m_stmt, col)));
  }
}

QString SqliteStatement::text(int col) const {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                           sqlite3_column_bytes(m_stmt, col));
}

void execSqlite(sqlite3* db, const QString& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString message =
        constraintMessage(err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_free(err);
    throw Error(message);
  }
}

}  // namespace jetdb
