#include "platform/db/JetTokens.h"

#include <QDateTime>
#include <QHash>

#include "platform/db/JetError.h"
#include "platform/os/DateText.h"

namespace jetdb::sql {
namespace {

const QHash<QString, Kw>& keywords() {
  static const QHash<QString, Kw> map = {
      {"select", Kw::Select},
      {"distinct", Kw::Distinct},
      {"distinctrow", Kw::DistinctRow},
      {"all", Kw::All},
      {"top", Kw::Top},
      {"percent", Kw::Percent},
      {"from", Kw::From},
      {"where", Kw::Where},
      {"group", Kw::Group},
      {"by", Kw::By},
      {"having", Kw::Having},
      {"order", Kw::Order},
      {"asc", Kw::Asc},
      {"desc", Kw::Desc},
      {"union", Kw::Union},
      {"as", Kw::As},
      {"on", Kw::On},
      {"join", Kw::Join},
      {"left", Kw::Left},
      {"right", Kw::Right},
      {"inner", Kw::Inner},
      {"outer", Kw::Outer},
      {"full", Kw::Full},
      {"cross", Kw::Cross},
      {"and", Kw::And},
      {"or", Kw::Or},
      {"not", Kw::Not},
      {"xor", Kw::Xor},
      {"is", Kw::Is},
      {"null", Kw::Null},
      {"like", Kw::Like},
      {"between", Kw::Between},
      {"in", Kw::In},
      {"exists", Kw::Exists},
      {"insert", Kw::Insert},
      {"into", Kw::Into},
      {"values", Kw::Values},
      {"update", Kw::Update},
      {"set", Kw::Set},
      {"delete", Kw::Delete},
      {"create", Kw::Create},
      {"table", Kw::Table},
      {"view", Kw::View},
      {"procedure", Kw::Procedure},
      {"alter", Kw::Alter},
      {"add", Kw::Add},
      {"column", Kw::Column},
      {"drop", Kw::Drop},
      {"index", Kw::Index},
      {"unique", Kw::Unique},
      {"primary", Kw::Primary},
      {"key", Kw::Key},
      {"constraint", Kw::Constraint},
      {"default", Kw::Default},
      {"true", Kw::True},
      {"false", Kw::False},
      {"mod", Kw::Mod},
      {"parameters", Kw::Parameters},
      {"references", Kw::References},
      {"foreign", Kw::Foreign},
      {"case", Kw::Case},
      {"when", Kw::When},
      {"then", Kw::Then},
      {"else", Kw::Else},
      {"end", Kw::End},
      {"escape", Kw::Escape},
      {"collate", Kw::Collate},
      {"with", Kw::With},
      {"ignore", Kw::Ignore},
      {"disallow", Kw::Disallow},
      {"transform", Kw::Transform},
      {"pivot", Kw::Pivot},
      {"any", Kw::Any},
      {"some", Kw::Some},
      {"check", Kw::Check},
  };
  return map;
}

bool isNameChar(QChar c) {
  const ushort u = c.unicode();
  if (u < 0x80)
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
  return u != 0x3000 && u != 0xFEFF;  // ideographic space and BOM separate tokens
}

bool isSpace(QChar c) { return c.isSpace() || c.unicode() == 0x3000 || c.unicode() == 0xFEFF; }

// #date# of Jet: month/day/year (US order), or year-month-day, with an
// optional time. Stored and compared as ISO text.
QString dateLiteral(const QString& body) {
  const QDateTime dt = datetext::parse(body.simplified());
  if (dt.isValid()) return datetext::storedText(dt);
  throw Error(QStringLiteral("日期 #%1# 的语法错误。").arg(body));
}

}  // namespace

Tokens tokenize(const QString& sql, bool sqliteNames) {
  Tokens out;
  out.reserve(sql.size() / 3 + 4);
  const qsizetype n = sql.size();
  qsizetype i = 0;
  qsizetype tokenStart = 0;
  auto push = [&](Tk kind, QString text) {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.start = int(tokenStart);
    out.push_back(std::move(t));
  };
  while (i < n) {
    const QChar c = sql[i];
    if (isSpace(c)) {
      ++i;
      continue;
    }
    const ushort u = c.unicode();
    tokenStart = i;
    if (!out.empty() && out.back().end < 0) out.back().end = int(i);
    if (u == '\'' || (u == '"' && !sqliteNames)) {
      QString value;
      qsizetype j = i + 1;
      bool closed = false;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            value.append(c);
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        value.append(sql[j]);
        ++j;
      }
      if (!closed) throw Error(QStringLiteral("查询表达式中的字符串语法错误。"));
      push(Tk::String, value);
      i = j + 1;
      continue;
    }
    if (u == '[' || u == '`' || u == '"') {
      const QChar close = u == '[' ? QChar(']') : c;
      const qsizetype j = sql.indexOf(close, i + 1);
      if (j < 0) throw Error(QStringLiteral("名称中的括号不匹配：") + sql.mid(i, 40));
      const QString body = sql.mid(i + 1, j - i - 1);
      if (body.startsWith(QLatin1Char(';'))) {
        push(Tk::ExternalDb, body);
      } else if (body.contains(QLatin1Char('.'))) {
        // [a.year] stands for a.[year]
        const QStringList parts = body.split(QLatin1Char('.'));
        for (int k = 0; k < parts.size(); ++k) {
          if (k) push(Tk::Dot, QStringLiteral("."));
          push(Tk::QIdent, parts[k].trimmed());
        }
      } else {
        push(Tk::QIdent, body);
      }
      i = j + 1;
      continue;
    }
    if (u == '#') {
      const qsizetype j = sql.indexOf(QLatin1Char('#'), i + 1);
      if (j < 0) throw Error(QStringLiteral("日期的语法错误：") + sql.mid(i, 40));
      push(Tk::String, dateLiteral(sql.mid(i + 1, j - i - 1)));
      i = j + 1;
      continue;
    }
    if ((u >= '0' && u <= '9') || (u == '.' && i + 1 < n && sql[i + 1].isDigit())) {
      qsizetype j = i;
      while (j < n && sql[j].isDigit()) ++j;
      if (j < n && sql[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && sql[j].isDigit()) ++j;
      }
      if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
        if (k < n && sql[k].isDigit()) {
          while (k < n && sql[k].isDigit()) ++k;
          j = k;
        }
      }
      // A number run straight into letters is a name (such as 1km); Jet
      // allows names that begin with a digit only in brackets, so keep it a number.
      push(Tk::Number, sql.mid(i, j - i));
      i = j;
      continue;
    }
    if (isNameChar(c)) {
      qsizetype j = i;
      while (j < n && isNameChar(sql[j])) ++j;
      Token t;
      t.kind = Tk::Ident;
      t.start = int(i);
      t.text = sql.mid(i, j - i);
      if (t.text.size() <= 11) t.kw = keywords().value(t.text.toLower(), Kw::None);
      out.push_back(std::move(t));
      i = j;
      continue;
    }
    switch (u) {
      case '(':
        push(Tk::LParen, QStringLiteral("("));
        ++i;
        continue;
      case ')':
        push(Tk::RParen, QStringLiteral(")"));
        ++i;
        continue;
      case ',':
        push(Tk::Comma, QStringLiteral(","));
        ++i;
        continue;
      case '.':
        push(Tk::Dot, QStringLiteral("."));
        ++i;
        continue;
      case ';':
        push(Tk::Semi, QStringLiteral(";"));
        ++i;
        continue;
      case '?':
        push(Tk::Param, QStringLiteral("?"));
        ++i;
        continue;
      default:
        break;
    }
    if (u == '<' || u == '>' || u == '!' || u == '|') {
      const QChar d = i + 1 < n ? sql[i + 1] : QChar();
      QString op(c);
      if ((u == '<' && (d == QLatin1Char('>') || d == QLatin1Char('='))) ||
          (u == '>' && d == QLatin1Char('=')) || (u == '!' && d == QLatin1Char('=')) ||
          (u == '|' && d == QLatin1Char('|'))) {
        op.append(d);
      }
      if (op == QLatin1String("!") || op == QLatin1String("|"))
        throw Error(QStringLiteral("查询表达式中的语法错误：") + sql.mid(i, 20));
      if (op == QLatin1String("!=")) op = QStringLiteral("<>");
      push(Tk::Op, op);
      i += op.size();
      continue;
    }
    if (u == '=' || u == '+' || u == '-' || u == '*' || u == '/' || u == '\\' || u == '&' || u == '^') {
      push(Tk::Op, QString(c));
      ++i;
      continue;
    }
    throw Error(QStringLiteral("查询表达式中有无效字符：") + sql.mid(i, 20));
  }
  if (!out.empty() && out.back().end < 0) out.back().end = int(n);
  return out;
}

void checkNesting(const Tokens& tokens) {
  int depth = 0;
  for (const Token& t : tokens) {
    if (t.kind == Tk::LParen && ++depth > kMaxNesting)
      throw Error(QStringLiteral("语句中的括号嵌套超过 %1 层，无法执行。").arg(kMaxNesting));
    if (t.kind == Tk::RParen) --depth;
  }
}

QString quoteName(const QString& name) {
  QString q;
  q.reserve(name.size() + 2);
  q.append(QLatin1Char('"'));
  for (QChar c : name) {
    if (c == QLatin1Char('"')) q.append(QLatin1Char('"'));
    q.append(c);
  }
  q.append(QLatin1Char('"'));
  return q;
}

QString quoteText(const QString& value) {
  QString q;
  q.reserve(value.size() + 2);
  q.append(QLatin1Char('\''));
  for (QChar c : value) {
    if (c == QLatin1Char('\'')) q.append(QLatin1Char('\''));
    q.append(c);
  }
  q.append(QLatin1Char('\''));
  return q;
}

void renderInto(QString& out, const Tokens& tokens, int begin, int end) {
  if (end < 0) end = int(tokens.size());
  Tk prev = Tk::LParen;
  for (int i = begin; i < end; ++i) {
    const Token& t = tokens[size_t(i)];
    const bool glue = i == begin || prev == Tk::LParen || prev == Tk::Dot || t.kind == Tk::RParen ||
                      t.kind == Tk::Comma || t.kind == Tk::Dot || (t.kind == Tk::LParen && prev == Tk::Func);
    if (!glue) out.append(QLatin1Char(' '));
    switch (t.kind) {
      case Tk::Ident:
        if (t.kw == Kw::None) {
          out.append(quoteName(t.text));
        } else if (t.kw == Kw::DistinctRow) {
          out.append(QLatin1String("DISTINCT"));
        } else {
          out.append(t.text.toUpper());
        }
        break;
      case Tk::QIdent:
        out.append(quoteName(t.text));
        break;
      case Tk::String:
        out.append(quoteText(t.text));
        if (t.collate) out.append(QLatin1String(" COLLATE JETGBK"));
        break;
      case Tk::ExternalDb:
        out.append(QLatin1Char('[')).append(t.text).append(QLatin1Char(']'));
        break;
      default:
        out.append(t.text);
        break;
    }
    prev = t.kind;
  }
}

QString render(const Tokens& tokens, int begin, int end) {
  QString out;
  renderInto(out, tokens, begin, end);
  return out;
}

Token nameToken(const QString& name) {
  Token t;
  t.kind = Tk::QIdent;
  t.text = name;
  return t;
}

Token funcToken(const QString& name) {
  Token t;
  t.kind = Tk::Func;
  t.text = name;
  return t;
}

Token opToken(const char* op) {
  Token t;
  t.kind = Tk::Op;
  t.text = QString::fromLatin1(op);
  return t;
}

Token punct(Tk kind) {
  Token t;
  t.kind = kind;
  switch (kind) {
    case Tk::LParen:
      t.text = QStringLiteral("(");
      break;
    case Tk::RParen:
      t.text = QStringLiteral(")");
      break;
    case Tk::Comma:
      t.text = QStringLiteral(",");
      break;
    case Tk::Dot:
      t.text = QStringLiteral(".");
      break;
    case Tk::Semi:
      t.text = QStringLiteral(";");
      break;
    default:
      break;
  }
  return t;
}

Token kwToken(Kw kw) {
  static const QHash<int, QString> names = [] {
    QHash<int, QString> m;
    for (auto it = keywords().cbegin(); it != keywords().cend(); ++it) m.insert(int(it.value()), it.key());
    return m;
  }();
  Token t;
  t.kind = Tk::Ident;
  t.kw = kw;
  t.text = names.value(int(kw));
  return t;
}

Token stringToken(const QString& value, bool collate) {
  Token t;
  t.kind = Tk::String;
  t.text = value;
  t.collate = collate;
  return t;
}

Token numberToken(const QString& text) {
  Token t;
  t.kind = Tk::Number;
  t.text = text;
  return t;
}

bool sameTokens(const Tokens& a, int ab, int ae, const Tokens& b, int bb, int be) {
  if (ae - ab != be - bb) return false;
  for (int k = 0; k < ae - ab; ++k) {
    const Token& x = a[size_t(ab + k)];
    const Token& y = b[size_t(bb + k)];
    const bool xn = x.isName(), yn = y.isName();
    if (xn || yn) {
      if (!(xn && yn) || x.text.compare(y.text, Qt::CaseInsensitive) != 0) return false;
      continue;
    }
    if (x.kind != y.kind) return false;
    if (x.kind == Tk::Ident ? x.kw != y.kw : x.text != y.text) return false;
  }
  return true;
}

}  // namespace jetdb::sql
