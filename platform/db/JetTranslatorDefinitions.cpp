#include "platform/db/JetTranslatorParts.h"
#include "platform/db/JetTypes.h"
#include "platform/db/SqlName.h"

// Definitions: CREATE TABLE/INDEX/VIEW/PROCEDURE, ALTER TABLE, DROP, and the
// SQLite column definition of a Jet column.

namespace jetdb {

using namespace sql;
using namespace detail;

namespace {

// The items of "CREATE TABLE name (…)": column definitions and table constraints.
std::vector<Range> createTableItems(const Tokens& s) {
  const int n = int(s.size());
  if (n < 5 || s[3].kind != Tk::LParen || closeOf(s, 3, n) != n - 1)
    syntaxError(QStringLiteral("CREATE TABLE 的字段列表"));
  return splitCommas(s, 4, n - 1);
}

// CONSTRAINT name PRIMARY KEY (cols) / UNIQUE (cols) among the columns.
bool isTableConstraint(const Tokens& s, Range r) {
  return s[size_t(r.b)].is(Kw::Constraint) || s[size_t(r.b)].is(Kw::Primary) || s[size_t(r.b)].is(Kw::Unique);
}

}  // namespace

namespace detail {

Translation Translator::create(const Tokens& s) {
  const int n = int(s.size());
  Translation t;
  if (n >= 3 && s[1].is(Kw::Table) && s[2].isName()) {
    const std::vector<Range> items = createTableItems(s);
    if (!isValidName(s[2].text)) throw Error(QStringLiteral("无效的表名：") + s[2].text);
    QString sqlText = QStringLiteral("CREATE TABLE ") + quoteName(s[2].text) + QStringLiteral(" (");
    bool counter = false;
    QStringList defs;
    for (const Range& r : items) {
      if (r.empty()) syntaxError(QStringLiteral("CREATE TABLE 中有空项"));
      if (isTableConstraint(s, r)) {
        // table constraint: CONSTRAINT name PRIMARY KEY (cols) / UNIQUE (cols)
        int i = r.b;
        if (s[size_t(i)].is(Kw::Constraint)) i += 2;
        if (i < r.e && s[size_t(i)].is(Kw::Primary) && counter) continue;  // the counter is the key
        Tokens c(s.begin() + i, s.begin() + r.e);
        defs << render(c);
        continue;
      }
      bool isCounter = false;
      defs << columnDefinition(s, r.b, r.e, true, &isCounter);
      if (isCounter) {
        if (counter) throw Error(QStringLiteral("一个表只能有一个自动编号字段。"));
        counter = true;
      }
    }
    sqlText += defs.join(QStringLiteral(", ")) + QLatin1Char(')');
    t.sql = sqlText;
    return t;
  }
  // CREATE [UNIQUE] INDEX name ON table (cols) [WITH PRIMARY|DISALLOW NULL|IGNORE NULL]
  int i = 1;
  bool unique = false;
  if (i < n && s[size_t(i)].is(Kw::Unique)) {
    unique = true;
    ++i;
  }
  if (i < n && s[size_t(i)].is(Kw::Index)) {
    if (i + 4 >= n || !s[size_t(i + 1)].isName() || !s[size_t(i + 2)].is(Kw::On) ||
        !s[size_t(i + 3)].isName() || s[size_t(i + 4)].kind != Tk::LParen)
      syntaxError(QStringLiteral("CREATE INDEX 语句"));
    const QString index = s[size_t(i + 1)].text, table = s[size_t(i + 3)].text;
    const int c = closeOf(s, i + 4, n);
    QStringList cols;
    for (const Range& r : splitCommas(s, i + 5, c)) {
      if (r.empty() || !s[size_t(r.b)].isName()) syntaxError(QStringLiteral("CREATE INDEX 的字段"));
      QString col = quoteName(s[size_t(r.b)].text);
      if (r.e - r.b == 2 && (s[size_t(r.b + 1)].is(Kw::Desc) || s[size_t(r.b + 1)].is(Kw::Asc)))
        col += QLatin1Char(' ') + s[size_t(r.b + 1)].text.toUpper();
      cols << col;
    }
    for (int k = c + 1; k < n; ++k)
      if (s[size_t(k)].is(Kw::Primary)) unique = true;
    t.sql = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
            QStringLiteral("INDEX ") + quoteName(table + QLatin1Char('_') + index) + QStringLiteral(" ON ") +
            quoteName(table) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    return t;
  }
  // CREATE VIEW name AS select; CREATE PROCEDURE name [(params)] AS select
  if (n >= 4 && (s[1].is(Kw::View) || s[1].is(Kw::Procedure)) && s[2].isName()) {
    t.kind = StatementKind::CreateQuery;
    t.queryName = s[2].text;
    if (!isValidName(t.queryName)) throw Error(QStringLiteral("无效的查询名：") + t.queryName);
    int k = 3;
    QString params;
    if (s[size_t(k)].kind == Tk::LParen) {
      const int c = closeOf(s, k, n);
      params = render(s, k + 1, c);
      // names and types as written, for the PARAMETERS clause
      QStringList decls;
      for (const Range& r : splitCommas(s, k + 1, c)) {
        QStringList words;
        for (int w = r.b; w < r.e; ++w) words << s[size_t(w)].text;
        decls << QLatin1Char('[') + words.value(0) + QStringLiteral("] ") +
                     words.mid(1).join(QLatin1Char(' '));
      }
      params = decls.join(QStringLiteral(", "));
      k = c + 1;
    }
    if (k >= n || !s[size_t(k)].is(Kw::As)) syntaxError(QStringLiteral("缺少 AS"));
    ++k;
    if (!isQuery(s, k, n)) syntaxError(QStringLiteral("保存的查询应为 SELECT 查询"));
    // Keep the Jet text of the body as it was written.
    QString body;
    for (int w = k; w < n; ++w) {
      const Token& tok = s[size_t(w)];
      if (w > k) body += QLatin1Char(' ');
      switch (tok.kind) {
        case Tk::QIdent:
          body += QLatin1Char('[') + tok.text + QLatin1Char(']');
          break;
        case Tk::String:
          body += quoteText(tok.text);
          break;
        case Tk::ExternalDb:
          body += QLatin1Char('[') + tok.text + QLatin1Char(']');
          break;
        default:
          body += tok.text;
          break;
      }
    }
    t.queryJetSql =
        params.isEmpty() ? body : QStringLiteral("PARAMETERS ") + params + QStringLiteral("; ") + body;
    return t;
  }
  syntaxError(QStringLiteral("CREATE 语句"));
}

Translation Translator::alter(const Tokens& s) {
  const int n = int(s.size());
  if (n < 5 || !s[1].is(Kw::Table) || !s[2].isName()) syntaxError(QStringLiteral("ALTER TABLE 语句"));
  const QString table = s[2].text;
  Translation t;
  int i = 3;
  if (s[size_t(i)].is(Kw::Add)) {
    ++i;
    if (i < n && s[size_t(i)].is(Kw::Column)) ++i;
    if (i < n && (s[size_t(i)].is(Kw::Constraint) || s[size_t(i)].is(Kw::Primary)))
      throw Error(QStringLiteral("不支持 ALTER TABLE … ADD CONSTRAINT。"));
    bool counter = false;
    const QString def = columnDefinition(s, i, n, false, &counter);
    if (counter) throw Error(QStringLiteral("不能向已有的表添加自动编号字段。"));
    t.sql = QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" ADD COLUMN ") + def;
    return t;
  }
  if (s[size_t(i)].is(Kw::Alter)) {
    ++i;
    if (i < n && s[size_t(i)].is(Kw::Column)) ++i;
    if (i + 1 >= n || !s[size_t(i)].isName()) syntaxError(QStringLiteral("ALTER COLUMN 语句"));
    t.kind = StatementKind::AlterColumn;
    t.table = table;
    t.column = s[size_t(i)].text;
    int width = -1;
    t.columnDef = columnDefinition(s, i, n, true, nullptr, &width);
    t.textWidth = width;
    return t;
  }
  if (s[size_t(i)].is(Kw::Drop)) {
    ++i;
    if (i < n && s[size_t(i)].is(Kw::Column)) ++i;
    if (i + 1 != n || !s[size_t(i)].isName()) syntaxError(QStringLiteral("DROP COLUMN 语句"));
    t.sql = QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" DROP COLUMN ") +
            quoteName(s[size_t(i)].text);
    return t;
  }
  syntaxError(QStringLiteral("ALTER TABLE 语句"));
}

Translation Translator::drop(const Tokens& s) {
  const int n = int(s.size());
  Translation t;
  if (n == 3 && s[1].is(Kw::Table) && s[2].isName()) {
    if (savedQuery(s[2].text))
      throw Error(QStringLiteral("DROP TABLE 不能删除查询 ") + s[2].text + QStringLiteral("。"));
    t.sql = QStringLiteral("DROP TABLE ") + quoteName(s[2].text);
    return t;
  }
  if (n == 5 && s[1].is(Kw::Index) && s[2].isName() && s[3].is(Kw::On) && s[4].isName()) {
    t.sql = QStringLiteral("DROP INDEX ") + quoteName(s[4].text + QLatin1Char('_') + s[2].text);
    return t;
  }
  if (n == 3 && (s[1].is(Kw::View) || s[1].is(Kw::Procedure)) && s[2].isName()) {
    t.kind = StatementKind::DropQuery;
    t.queryName = s[2].text;
    return t;
  }
  syntaxError(QStringLiteral("DROP 语句"));
}

}  // namespace detail

namespace sql {

ColumnHead columnHead(const Tokens& s, int b, int e) {
  if (e - b < 2 || !s[size_t(b)].isName()) syntaxError(QStringLiteral("字段定义"));
  ColumnHead h;
  h.name = s[size_t(b)].text;
  int i = b + 1;
  if (s[size_t(i)].kind != Tk::Ident)
    syntaxError(QStringLiteral("字段 ") + h.name + QStringLiteral(" 缺少类型"));
  h.type = s[size_t(i)].text.toLower();
  ++i;
  if (i < e && s[size_t(i)].kind == Tk::LParen) {
    const int c = closeOf(s, i, e);
    if (c > i + 1 && s[size_t(i + 1)].kind == Tk::Number) h.size = s[size_t(i + 1)].text.toInt();
    i = c + 1;
  }
  h.next = i;
  return h;
}

bool readCreateTable(const QString& jetSql, QString* table, QList<ColumnDecl>* columns) {
  columns->clear();
  try {
    Tokens s = tokenize(jetSql);
    while (!s.empty() && s.back().kind == Tk::Semi) s.pop_back();
    if (s.size() < 3 || !s[0].is(Kw::Create) || !s[1].is(Kw::Table) || !s[2].isName()) return false;
    *table = s[2].text;
    for (const Range& r : createTableItems(s)) {
      if (r.empty()) return false;
      if (isTableConstraint(s, r)) continue;
      const ColumnHead h = columnHead(s, r.b, r.e);
      columns->append({h.name, h.type, h.size > 0 ? h.size : 0});
    }
  } catch (const Error&) {
    return false;
  }
  return true;
}

QString columnDefinition(const Tokens& s, int b, int e, bool inCreateTable, bool* isCounter, int* textWidth) {
  if (e - b >= 2 && s[size_t(b)].isName() && !isValidName(s[size_t(b)].text))
    throw Error(QStringLiteral("无效的字段名：") + s[size_t(b)].text);
  const ColumnHead head = columnHead(s, b, e);
  const QString& name = head.name;
  const QString& type = head.type;
  const int size = head.size;
  const QString q = quoteName(name);
  int i = head.next;
  // the Jet type
  const std::optional<JetType> jetType = jetTypeFromName(type, size > 0);
  if (!jetType) throw Error(QStringLiteral("字段定义中的类型无效：") + s[size_t(b + 1)].text);
  const bool counter = *jetType == JetType::Counter, boolean = *jetType == JetType::Boolean;
  const QString decl = sqliteDeclaration(*jetType, size);
  QString check;
  if (*jetType == JetType::Text) {
    const int n = size > 0 ? size : kDefaultTextWidth;
    check = QStringLiteral("length(%1)<=%2").arg(q).arg(n);
    if (textWidth) *textWidth = n;
  } else if (const auto range = integerRange(*jetType); range && !counter) {
    check = QStringLiteral("%1 BETWEEN %2 AND %3").arg(q).arg(range->lo).arg(range->hi);
  }
  // options
  QString options;
  QString defaultValue;
  for (; i < e; ++i) {
    const Token& t = s[size_t(i)];
    if (t.is(Kw::Not) && i + 1 < e && s[size_t(i + 1)].is(Kw::Null)) {
      if (!counter && !boolean) options += QStringLiteral(" NOT NULL");
      ++i;
    } else if (t.is(Kw::Null)) {
      // nullable is the default
    } else if (t.is(Kw::Default)) {
      ++i;
      if (i >= e) syntaxError(QStringLiteral("DEFAULT 之后缺少值"));
      const Token& v = s[size_t(i)];
      if (v.isOp("-") && i + 1 < e && s[size_t(i + 1)].kind == Tk::Number) {
        defaultValue = QLatin1Char('-') + s[size_t(i + 1)].text;
        ++i;
      } else if (v.kind == Tk::Number) {
        defaultValue = v.text;
      } else if (v.kind == Tk::String) {
        defaultValue = quoteText(v.text);
      } else if (v.is(Kw::True)) {
        defaultValue = QStringLiteral("-1");
      } else if (v.is(Kw::False)) {
        defaultValue = QStringLiteral("0");
      } else if (v.is(Kw::Null)) {
        defaultValue = QStringLiteral("NULL");
      } else {
        syntaxError(QStringLiteral("DEFAULT 的值"));
      }
    } else if (t.is(Kw::Constraint) && i + 1 < e) {
      ++i;  // its name; what follows is PRIMARY KEY or UNIQUE
    } else if (t.is(Kw::Primary) && i + 1 < e && s[size_t(i + 1)].is(Kw::Key)) {
      if (!counter) options += QStringLiteral(" PRIMARY KEY");
      ++i;
    } else if (t.is(Kw::Unique)) {
      if (!counter) options += QStringLiteral(" UNIQUE");
    } else if (t.is(Kw::With) && i + 1 < e) {
      ++i;  // WITH COMPRESSION / WITH COMP
    } else {
      syntaxError(QStringLiteral("字段 ") + name + QStringLiteral(" 的定义：") + t.text);
    }
  }
  if (boolean && defaultValue.isEmpty()) defaultValue = QStringLiteral("0");
  Q_UNUSED(inCreateTable);
  QString out = q + QLatin1Char(' ') + decl + options;
  if (!defaultValue.isEmpty()) out += QStringLiteral(" DEFAULT ") + defaultValue;
  if (!check.isEmpty()) out += QStringLiteral(" CHECK(") + check + QLatin1Char(')');
  if (isCounter) *isCounter = counter;
  return out;
}

}  // namespace sql

}  // namespace jetdb
