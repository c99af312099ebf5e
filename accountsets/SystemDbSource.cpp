#include "accountsets/SystemDbSource.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/db/JetError.h"
#include "platform/db/JetTokens.h"
#include "platform/db/JetTranslator.h"
#include "platform/db/JetTypes.h"

namespace {

QString LineError(int line, const QString& reason) {
  return QStringLiteral("line %1: %2").arg(line).arg(reason);
}

bool IsCommentLine(const QString& line) { return line.trimmed().startsWith(QLatin1String("--")); }

struct StepName {
  const char* word;
  SourceStep::Kind kind;
  int minArgs;
  int maxArgs;
};

constexpr StepName kSteps[] = {
    {"@codes", SourceStep::Codes, 2, 2},     {"@chart-codes", SourceStep::ChartCodes, 1, 1},
    {"@hash", SourceStep::Hash, 2, 2},       {"@csv", SourceStep::Csv, 2, 3},
    {"@queries", SourceStep::Queries, 1, 1},
};

}  // namespace

namespace {

// Where the statement that text begins ends: the offset of its ';' in text,
// read with the engine's own rules for quotes, brackets and #dates#; -1 while
// it has not ended (no ';' yet, or the text stops inside a quote).
qsizetype StatementEnd(const QString& text) {
  try {
    for (const jetdb::sql::Token& t : jetdb::sql::tokenize(text))
      if (t.kind == jetdb::sql::Tk::Semi) return t.start;
  } catch (const jetdb::Error&) {
  }
  return -1;
}

// Whether text stops inside a quoted text or a bracketed name (or holds
// something the engine cannot read at all).
bool StopsInsideQuote(const QString& text) {
  try {
    jetdb::sql::tokenize(text);
  } catch (const jetdb::Error&) {
    return true;
  }
  return false;
}

}  // namespace

bool ParseSqlSource(const QString& text, QList<SourceStep>* steps, QString* error) {
  steps->clear();
  const QStringList lines = text.split(QLatin1Char('\n'));
  QString current;
  int currentLine = 0;
  for (int n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const int lineNo = n + 1;
    const bool quiet = IsCommentLine(line) || line.trimmed().isEmpty();
    if (current.isEmpty()) {
      if (quiet) continue;
      if (line.trimmed().startsWith(QLatin1Char('@'))) {
        const QStringList words = line.trimmed().split(QRegularExpression(QStringLiteral("\\s+")));
        const StepName* found = nullptr;
        for (const StepName& s : kSteps)
          if (words[0] == QLatin1String(s.word)) found = &s;
        if (!found) {
          if (error) *error = LineError(lineNo, QStringLiteral("unknown build step ") + words[0]);
          return false;
        }
        const int nArgs = int(words.size()) - 1;
        if (nArgs < found->minArgs || nArgs > found->maxArgs) {
          if (error) *error = LineError(lineNo, QStringLiteral("wrong number of arguments for ") + words[0]);
          return false;
        }
        SourceStep step;
        step.kind = found->kind;
        step.args = words.mid(1);
        step.line = lineNo;
        steps->append(step);
        continue;
      }
      currentLine = lineNo;
    } else if (quiet && !StopsInsideQuote(current)) {
      continue;  // comments and blank lines between the lines of a statement
    }
    current += line + QLatin1Char('\n');
    if (!line.contains(QLatin1Char(';'))) continue;
    const qsizetype end = StatementEnd(current);
    if (end < 0) continue;
    SourceStep step;
    step.kind = SourceStep::Statement;
    step.sql = current.left(end).trimmed();
    step.line = currentLine;
    if (!step.sql.isEmpty()) steps->append(step);
    const QString rest = current.mid(end + 1).trimmed();
    current.clear();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1String("--"))) {
      if (error) *error = LineError(lineNo, QStringLiteral("text after ';'"));
      return false;
    }
  }
  if (!current.isEmpty()) {
    if (error) *error = LineError(currentLine, QStringLiteral("statement without ';'"));
    return false;
  }
  return true;
}

int SourceTable::indexOf(const QString& column) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool ParseCreateTable(const QString& sql, SourceTable* table) {
  return jetdb::sql::readCreateTable(sql, &table->name, &table->columns);
}

namespace {

// Reads the PARAMETERS clause that begins sql; *bodyStart is where the text
// after its ';' begins.
bool ParseParameters(const QString& sql, QList<QueryParameter>* params, qsizetype* bodyStart,
                     QString* reason) {
  using jetdb::sql::Kw;
  using jetdb::sql::Tk;
  jetdb::sql::Tokens s;
  try {
    s = jetdb::sql::tokenize(sql);
  } catch (const jetdb::Error& e) {
    *reason = e.message();
    return false;
  }
  const jetdb::sql::Token end;  // an operator token: ends nothing, names nothing
  auto at = [&](size_t k) -> const jetdb::sql::Token& { return k < s.size() ? s[k] : end; };
  auto isWord = [](const jetdb::sql::Token& t) { return t.kind == Tk::Ident || t.kind == Tk::QIdent; };
  if (!at(0).is(Kw::Parameters)) {
    *reason = QStringLiteral("expected PARAMETERS");
    return false;
  }
  for (size_t i = 1;;) {
    const jetdb::sql::Token& name = at(i);
    const jetdb::sql::Token& type = at(i + 1);
    if (!isWord(name) || !isWord(type)) {
      *reason = QStringLiteral("a parameter needs a name and a type");
      return false;
    }
    params->append({name.text, type.text});
    i += 2;
    if (at(i).kind == Tk::LParen) {  // Text ( 255 )
      if (at(i + 1).kind != Tk::Number || at(i + 2).kind != Tk::RParen) {
        *reason = QStringLiteral("malformed width of ") + name.text;
        return false;
      }
      i += 3;
    }
    if (i < s.size() && at(i).kind == Tk::Comma) {
      ++i;
      continue;
    }
    if (i < s.size() && at(i).kind == Tk::Semi) {
      *bodyStart = at(i).start + 1;
      return true;
    }
    *reason = QStringLiteral("the PARAMETERS clause must end in ';'");
    return false;
  }
}

}  // namespace

bool ParseQuerySource(const QString& text, QList<SavedQuerySource>* queries, QString* error) {
  queries->clear();
  const QStringList lines = text.split(QLatin1Char('\n'));
  QString family;
  SavedQuerySource* open = nullptr;
  auto finish = [&](int lineNo) -> bool {
    if (!open) return true;
    QString sql = open->sql.trimmed();
    if (sql.startsWith(QLatin1String("PARAMETERS"), Qt::CaseInsensitive)) {
      QString reason;
      qsizetype body = 0;
      if (!ParseParameters(sql, &open->parameters, &body, &reason)) {
        if (error) *error = LineError(open->line, open->name + QStringLiteral(": ") + reason);
        return false;
      }
      sql = sql.mid(body).trimmed();
    }
    if (sql.isEmpty()) {
      if (error) *error = LineError(lineNo, open->name + QStringLiteral(": no SQL"));
      return false;
    }
    open->sql = sql;
    open = nullptr;
    return true;
  };
  for (int n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const int lineNo = n + 1;
    if (IsCommentLine(line)) continue;
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('@'))) {
      if (!finish(lineNo)) return false;
      const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
      const QString word = space < 0 ? trimmed : trimmed.left(space);
      const QString arg = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
      if (arg.isEmpty()) {
        if (error) *error = LineError(lineNo, word + QStringLiteral(" needs a name"));
        return false;
      }
      if (word == QLatin1String("@family")) {
        family = arg;
      } else if (word == QLatin1String("@query")) {
        if (family.isEmpty()) {
          if (error) *error = LineError(lineNo, arg + QStringLiteral(" stands outside a family"));
          return false;
        }
        for (const SavedQuerySource& q : *queries) {
          if (q.name.compare(arg, Qt::CaseInsensitive) == 0) {
            if (error) *error = LineError(lineNo, arg + QStringLiteral(" is defined twice"));
            return false;
          }
        }
        SavedQuerySource q;
        q.family = family;
        q.name = arg;
        q.line = lineNo;
        queries->append(q);
        open = &queries->last();
      } else {
        if (error) *error = LineError(lineNo, QStringLiteral("unknown heading ") + word);
        return false;
      }
      continue;
    }
    if (open) {
      open->sql += line + QLatin1Char('\n');
    } else if (!trimmed.isEmpty()) {
      if (error) *error = LineError(lineNo, QStringLiteral("text outside a query"));
      return false;
    }
  }
  return finish(int(lines.size()));
}

bool ParseCsv(const QString& input, QList<QStringList>* rows, QString* error) {
  rows->clear();
  QString text = input;
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  int line = 1;
  // Lines that begin with '#' before the header are comments.
  while (text.startsWith(QLatin1Char('#'))) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    text = end < 0 ? QString() : text.mid(end + 1);
    ++line;
  }
  QStringList row;
  QString field;
  bool quoted = false;    // the current field began with a quote
  bool inQuotes = false;  // inside the quotes
  bool fieldStarted = false;
  auto endField = [&]() {
    if (quoted)
      row.append(field.isNull() ? QStringLiteral("") : field);
    else
      row.append(field.isEmpty() ? QString() : field);
    field.clear();
    quoted = false;
    fieldStarted = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += QLatin1Char('"');
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        if (c == QLatin1Char('\n')) ++line;
        field += c;
      }
      continue;
    }
    if (c == QLatin1Char('"')) {
      if (fieldStarted) {
        if (error) *error = LineError(line, QStringLiteral("a quote inside an unquoted field"));
        return false;
      }
      quoted = inQuotes = fieldStarted = true;
    } else if (c == QLatin1Char(',')) {
      endField();
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      endField();
      rows->append(row);
      row.clear();
      ++line;
    } else {
      if (quoted) {
        if (error) *error = LineError(line, QStringLiteral("text after a closing quote"));
        return false;
      }
      field += c;
      fieldStarted = true;
    }
  }
  if (inQuotes) {
    if (error) *error = LineError(line, QStringLiteral("a quoted field is not closed"));
    return false;
  }
  if (fieldStarted || quoted || !row.isEmpty()) {
    endField();
    rows->append(row);
  }
  // Line ends leave one-field null rows for blank lines; drop them.
  QList<QStringList> kept;
  for (const QStringList& r : std::as_const(*rows))
    if (!(r.size() == 1 && r[0].isNull())) kept.append(r);
  *rows = kept;
  return true;
}

bool CsvFieldValue(const QString& field, const SourceColumn& column, QVariant* value, QString* error) {
  if (field.isNull()) {
    *value = QVariant();
    return true;
  }
  auto fail = [&](const QString& why) {
    if (error)
      *error = column.name + QStringLiteral(": ") + why + QStringLiteral(" \"") + field + QLatin1Char('"');
    return false;
  };
  const std::optional<jetdb::JetType> type = jetdb::jetTypeFromName(column.type, column.width > 0);
  if (!type) return fail(QStringLiteral("unknown column type ") + column.type);
  const QString s = field.trimmed();
  switch (*type) {
    case jetdb::JetType::Text:
    case jetdb::JetType::Memo:
    case jetdb::JetType::Guid:
    case jetdb::JetType::DateTime:
      *value = field;
      return true;
    case jetdb::JetType::Boolean:
      if (s == QLatin1String("-1") || s == QLatin1String("1") ||
          s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *value = -1;
        return true;
      }
      if (s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *value = 0;
        return true;
      }
      return fail(QStringLiteral("not a yes/no value"));
    case jetdb::JetType::Single:
    case jetdb::JetType::Double:
    case jetdb::JetType::Currency: {
      bool ok = false;
      const double d = s.toDouble(&ok);
      if (!ok || !std::isfinite(d)) return fail(QStringLiteral("not a number"));
      *value = d;
      return true;
    }
    case jetdb::JetType::Byte:
    case jetdb::JetType::Short:
    case jetdb::JetType::Long:
    case jetdb::JetType::Counter: {
      bool ok = false;
      const qint64 v = s.toLongLong(&ok);
      if (!ok) return fail(QStringLiteral("not a whole number"));
      const jetdb::IntegerRange range = *jetdb::integerRange(*type);
      if (v < range.lo || v > range.hi) return fail(QStringLiteral("out of range"));
      *value = v;
      return true;
    }
    case jetdb::JetType::Binary:
      break;
  }
  return fail(QStringLiteral("no CSV value for the column type ") + column.type);
}
