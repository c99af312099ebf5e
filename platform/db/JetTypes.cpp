#include "platform/db/JetTypes.h"

#include <QHash>

namespace jetdb {
namespace {

struct TypeWord {
  const char* word;
  JetType type;
};

// Jet's type words and their synonyms.
constexpr TypeWord kTypeWords[] = {
    {"counter", JetType::Counter},
    {"autoincrement", JetType::Counter},
    {"string", JetType::Text},
    {"varchar", JetType::Text},
    {"char", JetType::Text},
    {"nvarchar", JetType::Text},
    {"nchar", JetType::Text},
    {"alphanumeric", JetType::Text},
    {"character", JetType::Text},
    {"text", JetType::Memo},
    {"memo", JetType::Memo},
    {"longtext", JetType::Memo},
    {"ntext", JetType::Memo},
    {"longchar", JetType::Memo},
    {"note", JetType::Memo},
    {"byte", JetType::Byte},
    {"tinyint", JetType::Byte},
    {"integer1", JetType::Byte},
    {"short", JetType::Short},
    {"smallint", JetType::Short},
    {"integer2", JetType::Short},
    {"long", JetType::Long},
    {"int", JetType::Long},
    {"integer", JetType::Long},
    {"integer4", JetType::Long},
    {"single", JetType::Single},
    {"real", JetType::Single},
    {"float4", JetType::Single},
    {"ieeesingle", JetType::Single},
    {"double", JetType::Double},
    {"float", JetType::Double},
    {"float8", JetType::Double},
    {"ieeedouble", JetType::Double},
    {"number", JetType::Double},
    {"numeric", JetType::Double},
    {"decimal", JetType::Double},
    {"currency", JetType::Currency},
    {"money", JetType::Currency},
    {"bit", JetType::Boolean},
    {"yesno", JetType::Boolean},
    {"logical", JetType::Boolean},
    {"logical1", JetType::Boolean},
    {"boolean", JetType::Boolean},
    {"datetime", JetType::DateTime},
    {"date", JetType::DateTime},
    {"time", JetType::DateTime},
    {"timestamp", JetType::DateTime},
    {"binary", JetType::Binary},
    {"varbinary", JetType::Binary},
    {"image", JetType::Binary},
    {"longbinary", JetType::Binary},
    {"oleobject", JetType::Binary},
    {"general", JetType::Binary},
    {"guid", JetType::Guid},
    {"uniqueidentifier", JetType::Guid},
};

// How each type is stored: the declared SQLite type (its first word is what
// SQLite reports back for the column) and what follows it.
struct Storage {
  JetType type;
  const char* base;
  const char* rest;
};

constexpr Storage kStorage[] = {
    {JetType::Text, "TEXT", " COLLATE JETGBK"},  // TEXT(n)
    {JetType::Memo, "TEXT", " COLLATE JETGBK"},
    {JetType::Byte, "TINYINT", ""},
    {JetType::Short, "SMALLINT", ""},
    {JetType::Long, "INTEGER", ""},
    {JetType::Counter, "INTEGER", " PRIMARY KEY AUTOINCREMENT"},
    {JetType::Single, "REAL", ""},
    {JetType::Double, "DOUBLE", ""},
    {JetType::Currency, "DOUBLE", ""},
    {JetType::Boolean, "BOOLEAN", " NOT NULL"},
    {JetType::DateTime, "DATETIME", ""},
    {JetType::Binary, "BLOB", ""},
    {JetType::Guid, "TEXT(38)", ""},
};

// SQLite's own type words, for columns of tables the engine did not define.
constexpr TypeWord kSqliteWords[] = {
    {"VARCHAR", JetType::Text},   {"CHAR", JetType::Text},      {"NVARCHAR", JetType::Text},
    {"CHARACTER", JetType::Text}, {"INT", JetType::Long},       {"BIGINT", JetType::Long},
    {"FLOAT", JetType::Single},   {"NUMERIC", JetType::Double}, {"DECIMAL", JetType::Double},
    {"DATE", JetType::DateTime},
};

const Storage& storage(JetType type) {
  for (const Storage& s : kStorage)
    if (s.type == type) return s;
  return kStorage[0];
}

}  // namespace

std::optional<JetType> jetTypeFromName(const QString& word, bool hasWidth) {
  static const QHash<QString, JetType> map = [] {
    QHash<QString, JetType> m;
    for (const TypeWord& w : kTypeWords) m.insert(QString::fromLatin1(w.word), w.type);
    return m;
  }();
  const auto it = map.constFind(word.trimmed().toLower());
  if (it == map.constEnd()) return std::nullopt;
  if (it.value() == JetType::Memo && hasWidth && it.key() == QLatin1String("text")) return JetType::Text;
  return it.value();
}

QString sqliteDeclaration(JetType type, int width) {
  const Storage& s = storage(type);
  QString decl = QString::fromLatin1(s.base);
  if (type == JetType::Text) decl += QStringLiteral("(%1)").arg(width > 0 ? width : kDefaultTextWidth);
  return decl + QLatin1String(s.rest);
}

std::optional<JetType> jetTypeFromDeclaration(const QString& declaration, int* width) {
  if (width) *width = 0;
  const QString d = declaration.trimmed().toUpper();
  if (d.isEmpty()) return std::nullopt;
  const int paren = int(d.indexOf(QLatin1Char('(')));
  const QString base = (paren >= 0 ? d.left(paren) : d).trimmed();
  const int n = paren >= 0
                    ? d.mid(paren + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(','), 0, 0).toInt()
                    : 0;
  std::optional<JetType> type;
  for (const Storage& s : kStorage) {
    if (base == QLatin1String(s.base)) {
      type = s.type;
      break;
    }
  }
  if (!type) {
    for (const TypeWord& w : kSqliteWords)
      if (base == QLatin1String(w.word)) type = w.type;
  }
  if (!type) return std::nullopt;
  if (*type == JetType::Text || *type == JetType::Memo) {
    if (n <= 0) return JetType::Memo;
    if (width) *width = n;
    return JetType::Text;
  }
  return type;
}

std::optional<IntegerRange> integerRange(JetType type) {
  switch (type) {
    case JetType::Byte:
      return IntegerRange{0, 255};
    case JetType::Short:
      return IntegerRange{-32768, 32767};
    case JetType::Long:
    case JetType::Counter:
      return IntegerRange{-2147483648LL, 2147483647LL};
    default:
      return std::nullopt;
  }
}

}  // namespace jetdb
