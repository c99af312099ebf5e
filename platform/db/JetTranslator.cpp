#include "platform/db/JetTranslator.h"

#include <algorithm>
#include <functional>

#include "platform/db/JetTranslatorParts.h"

// Jet SQL as the program writes it, rewritten for SQLite on the token stream:
//  - TOP n: LIMIT n, or with ORDER BY every row that ties with the n-th
//    (rank() over the order); inside a UNION each branch is wrapped;
//  - DELETE * FROM, DELETE through a saved query (its base table and condition);
//  - = True / = False on Booleans stored as -1/0; True and False as -1 and 0;
//  - [alias.column]; Left( and Right( as functions; & as NULL-tolerant
//    concatenation; / always dividing in floating point; Mod;
//  - parameter names inside saved queries read from the statement's values;
//  - parenthesised UNION operands; output aliases used later in the select list;
//  - text literals compare with the Jet collation;
//  - a saved query's or derived table's row order kept when the outer select
//    has none, and GROUP BY results in key order, as Jet gives them;
//  - SELECT … INTO, Jet column types in CREATE/ALTER TABLE, ALTER COLUMN,
//    CREATE/DROP INDEX … ON, CREATE VIEW/PROCEDURE as saved queries.

namespace jetdb {

using namespace sql;
using namespace detail;

namespace detail {

[[noreturn]] void syntaxError(const QString& what) {
  throw Error(QStringLiteral("SQL 语句的语法错误：") + what);
}

int closeOf(const Tokens& s, int open, int end) {
  int depth = 0;
  for (int i = open; i < end; ++i) {
    if (s[size_t(i)].kind == Tk::LParen) {
      ++depth;
    } else if (s[size_t(i)].kind == Tk::RParen && --depth == 0) {
      return i;
    }
  }
  syntaxError(QStringLiteral("括号不匹配"));
}

std::vector<Range> splitCommas(const Tokens& s, int b, int e) {
  std::vector<Range> out;
  int depth = 0, start = b;
  for (int i = b; i < e; ++i) {
    const Tk k = s[size_t(i)].kind;
    if (k == Tk::LParen)
      ++depth;
    else if (k == Tk::RParen)
      --depth;
    else if (k == Tk::Comma && depth == 0) {
      out.push_back({start, i});
      start = i + 1;
    }
  }
  if (start < e || !out.empty()) out.push_back({start, e});
  return out;
}

void append(Tokens& out, const Tokens& src, int b, int e) {
  out.insert(out.end(), src.begin() + b, src.begin() + e);
}
void append(Tokens& out, const Tokens& src) { out.insert(out.end(), src.begin(), src.end()); }

Token raw(const char* text) { return funcToken(QString::fromLatin1(text)); }

bool isComparison(const Token& t) {
  if (t.kind != Tk::Op) return false;
  return t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<") ||
         t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">=");
}

bool isAggregate(const QString& f) {
  static const QSet<QString> names = {
      QStringLiteral("sum"), QStringLiteral("count"),       QStringLiteral("min"),  QStringLiteral("max"),
      QStringLiteral("avg"), QStringLiteral("first"),       QStringLiteral("last"), QStringLiteral("stdev"),
      QStringLiteral("var"), QStringLiteral("group_concat")};
  return names.contains(f.toLower());
}

// An ORDER BY or GROUP BY term: a computed one sorts and groups text with the
// Jet collation too (a plain column already has it; numbers ignore it).
Tokens collated(Tokens term) {
  const bool dir = !term.empty() && (term.back().is(Kw::Asc) || term.back().is(Kw::Desc));
  const size_t n = term.size() - (dir ? 1 : 0);
  const bool plain = (n == 1 && (term[0].isName() || term[0].kind == Tk::Number)) ||
                     (n == 3 && term[0].isName() && term[1].kind == Tk::Dot && term[2].isName());
  if (plain || n == 0) return term;
  term.insert(term.begin() + long(n),
              {funcToken(QStringLiteral("COLLATE")), funcToken(QStringLiteral("JETGBK"))});
  return term;
}

// Whether tokens [b, e) form a query: SELECT …, or parenthesised queries
// joined by UNION.
bool isQuery(const Tokens& s, int b, int e) {
  if (b >= e) return false;
  if (s[size_t(b)].is(Kw::Select) || s[size_t(b)].is(Kw::Parameters)) return true;
  if (s[size_t(b)].kind != Tk::LParen) return false;
  const int c = closeOf(s, b, e);
  if (c == e - 1) return isQuery(s, b + 1, c);
  if (!isQuery(s, b + 1, c)) return false;
  // (query) UNION …
  return c + 1 < e && s[size_t(c + 1)].is(Kw::Union);
}

Tokens Translator::expr(const Tokens& s, int b, int e, bool collate) {
  Tokens out;
  out.reserve(size_t(e - b) + 4);
  bool concat = false;
  for (int i = b; i < e; ++i) {
    const Token& t = s[size_t(i)];
    const bool callNext = i + 1 < e && s[size_t(i + 1)].kind == Tk::LParen;
    switch (t.kind) {
      case Tk::LParen: {
        const int c = closeOf(s, i, e);
        out.push_back(t);
        if (isQuery(s, i + 1, c)) {
          append(out, query(s, i + 1, c, Role::Expr).toks);
        } else {
          append(out, expr(s, i + 1, c, collate));
        }
        out.push_back(s[size_t(c)]);
        i = c;
        continue;
      }
      case Tk::String: {
        Token str = t;
        const bool afterLike = !out.empty() && (out.back().is(Kw::Like) || out.back().is(Kw::Escape));
        str.collate = collate && !afterLike;
        out.push_back(std::move(str));
        continue;
      }
      case Tk::Op:
        if (t.text == QLatin1String("&")) {
          concat = true;
          out.push_back(t);
        } else if (t.text == QLatin1String("/")) {
          // Jet divides in floating point; SQLite would truncate integers.
          out.push_back(opToken("*"));
          out.push_back(numberToken(QStringLiteral("1.0")));
          out.push_back(t);
        } else if (t.text == QLatin1String("\\") || t.text == QLatin1String("^")) {
          syntaxError(QStringLiteral("不支持运算符 ") + t.text);
        } else {
          out.push_back(t);
        }
        continue;
      case Tk::Ident:
        if (t.kw == Kw::Left || t.kw == Kw::Right) {
          if (callNext) {
            out.push_back(
                funcToken(t.kw == Kw::Left ? QStringLiteral("jet_left") : QStringLiteral("jet_right")));
            continue;
          }
        } else if (t.kw == Kw::True || t.kw == Kw::False) {
          const bool truth = t.kw == Kw::True;
          if (!out.empty() && out.back().isOp("=")) {
            if (truth) out.back() = opToken("<>");
            out.push_back(numberToken(QStringLiteral("0")));
          } else if (!out.empty() && out.back().isOp("<>")) {
            if (truth) out.back() = opToken("=");
            out.push_back(numberToken(QStringLiteral("0")));
          } else {
            out.push_back(numberToken(truth ? QStringLiteral("-1") : QStringLiteral("0")));
          }
          continue;
        } else if (t.kw == Kw::Mod) {
          out.push_back(opToken("%"));
          continue;
        } else if (t.kw == Kw::Select) {
          syntaxError(QStringLiteral("子查询应放在括号中"));
        } else if (t.kw == Kw::None && callNext) {
          out.push_back(funcToken(t.text));
          continue;
        }
        [[fallthrough]];
      case Tk::QIdent:
        if (t.isName() && !callNext && !(i > b && s[size_t(i - 1)].kind == Tk::Dot) &&
            !(i + 1 < e && s[size_t(i + 1)].kind == Tk::Dot) && isParam(t.text)) {
          const QString key = t.text.toLower();
          m_params.insert(key);
          out.push_back(funcToken(QStringLiteral("jet_param")));
          out.push_back(punct(Tk::LParen));
          out.push_back(stringToken(key));
          out.push_back(punct(Tk::RParen));
          continue;
        }
        out.push_back(t);
        continue;
      case Tk::ExternalDb:
        syntaxError(QStringLiteral("此处不能引用其他数据库"));
      case Tk::Semi:
        syntaxError(QStringLiteral("一条语句中不能有分号"));
      default:
        out.push_back(t);
        continue;
    }
  }
  return concat ? fixConcat(out) : out;
}

// a & b & c -> jet_cat(a, b, c). & binds more loosely than arithmetic and
// more tightly than comparisons, NOT, AND and OR.
Tokens Translator::fixConcat(const Tokens& in) {
  const int n = int(in.size());
  Tokens out;
  out.reserve(in.size() + 8);
  int depth = 0, segStart = 0;
  std::vector<int> amps;
  auto flush = [&](int end) {
    if (amps.empty()) {
      append(out, in, segStart, end);
    } else {
      out.push_back(funcToken(QStringLiteral("jet_cat")));
      out.push_back(punct(Tk::LParen));
      int from = segStart;
      for (int a : amps) {
        if (a == from) syntaxError(QStringLiteral("& 缺少操作数"));
        append(out, in, from, a);
        out.push_back(punct(Tk::Comma));
        from = a + 1;
      }
      if (from >= end) syntaxError(QStringLiteral("& 缺少操作数"));
      append(out, in, from, end);
      out.push_back(punct(Tk::RParen));
    }
    amps.clear();
  };
  for (int i = 0; i < n; ++i) {
    const Token& t = in[size_t(i)];
    if (t.kind == Tk::LParen) ++depth;
    if (t.kind == Tk::RParen) --depth;
    if (depth != 0 || t.kind == Tk::LParen || t.kind == Tk::RParen) continue;
    const bool boundary =
        t.kind == Tk::Comma || t.kind == Tk::Semi || isComparison(t) || (t.isKeyword() && t.kw != Kw::Null);
    if (boundary) {
      flush(i);
      out.push_back(t);
      segStart = i + 1;
    } else if (t.isOp("&")) {
      amps.push_back(i);
    }
  }
  flush(n);
  return out;
}

void Translator::finish(Translation& t) const {
  QSet<QString> all = m_params;
  if (m_cat) {
    for (const QString& q : m_queries) {
      if (const SavedQuery* sq = m_cat->find(q))
        for (const QString& p : sq->params) all.insert(p);
    }
  }
  QStringList ordered;
  for (const ParamDecl& d : m_declared) {
    const QString key = d.name.toLower();
    if (all.remove(key)) ordered << key;
  }
  if (m_cat) {
    ordered += m_cat->sortParameters(all);
  } else {
    QStringList rest(all.begin(), all.end());
    rest.sort();
    ordered += rest;
  }
  t.params = ordered;
}

Translation Translator::run(const QString& jetSql) {
  Tokens s = tokenize(jetSql);
  checkNesting(s);
  while (!s.empty() && s.back().kind == Tk::Semi) s.pop_back();
  if (s.empty()) {
    Translation t;
    t.kind = StatementKind::Nothing;
    return t;
  }
  if (s[0].is(Kw::Parameters)) {
    // A change declares its parameters as a select does; they bind the same way.
    const int body = parametersClause(s, nullptr);
    if (body < int(s.size())) {
      const Token& b = s[size_t(body)];
      if (b.is(Kw::Delete) || b.is(Kw::Update) || b.is(Kw::Insert)) {
        parametersClause(s, &m_declared);
        s.erase(s.begin(), s.begin() + body);
      }
    }
  }
  const Token& f = s[0];
  if (f.is(Kw::Select) || f.is(Kw::Parameters) || f.kind == Tk::LParen) return select(s);
  if (f.is(Kw::Delete)) return deleteStatement(s, 0);
  if (f.is(Kw::Update)) return updateStatement(s);
  if (f.is(Kw::Insert)) return insertStatement(s);
  if (f.is(Kw::Create)) return create(s);
  if (f.is(Kw::Alter)) return alter(s);
  if (f.is(Kw::Drop)) return drop(s);
  syntaxError(QStringLiteral("无效的 SQL 语句；应为 DELETE、INSERT、PROCEDURE、SELECT 或 UPDATE"));
}

}  // namespace detail

namespace sql {

int parametersClause(const Tokens& s, QList<ParamDecl>* decls) {
  if (s.empty() || !s[0].is(Kw::Parameters)) return 0;
  const int n = int(s.size());
  int semi = 1;
  while (semi < n && s[size_t(semi)].kind != Tk::Semi) ++semi;
  if (semi >= n) syntaxError(QStringLiteral("PARAMETERS 子句应以 ; 结束"));
  for (const Range& r : splitCommas(s, 1, semi)) {
    if (r.e - r.b < 2 || !s[size_t(r.b)].isName()) syntaxError(QStringLiteral("PARAMETERS 子句"));
    QString typeName;
    for (int k = r.b + 1; k < r.e; ++k) {
      if (s[size_t(k)].kind == Tk::LParen) break;  // text(20)
      typeName += s[size_t(k)].text;
    }
    bool ok = false;
    const ParamType type = paramTypeFromName(typeName, &ok);
    if (!ok) syntaxError(QStringLiteral("未知的参数类型 ") + typeName);
    if (decls) decls->append({s[size_t(r.b)].text, type});
  }
  return semi + 1;
}

QStringList tableRefs(const Tokens& s, int begin, bool repeats) {
  QStringList out;
  const int n = int(s.size());
  // Per parenthesis depth: inside a FROM list, and after ON (an expression).
  std::vector<char> inFrom(1, 0), afterOn(1, 0);
  auto add = [&](const Token& t) {
    const QString key = t.text.toLower();
    if (repeats || !out.contains(key)) out << key;
  };
  for (int i = begin; i < n; ++i) {
    const Token& t = s[size_t(i)];
    const Token* prev = i > begin ? &s[size_t(i - 1)] : nullptr;
    if (t.kind == Tk::LParen) {
      const bool fromParen = inFrom.back() && !afterOn.back();
      inFrom.push_back(fromParen ? 1 : 0);
      afterOn.push_back(0);
      continue;
    }
    if (t.kind == Tk::RParen) {
      if (inFrom.size() > 1) {
        inFrom.pop_back();
        afterOn.pop_back();
      }
      continue;
    }
    if (t.isKeyword()) {
      switch (t.kw) {
        case Kw::From:
          inFrom.back() = 1;
          afterOn.back() = 0;
          break;
        case Kw::Where:
        case Kw::Group:
        case Kw::Having:
        case Kw::Order:
        case Kw::Union:
        case Kw::Set:
        case Kw::Values:
        case Kw::Select:
          inFrom.back() = 0;
          afterOn.back() = 0;
          break;
        case Kw::On:
          afterOn.back() = 1;
          break;
        case Kw::Join:
          afterOn.back() = 0;
          break;
        default:
          break;
      }
      continue;
    }
    if (!t.isName() || !prev) continue;
    if (i + 1 < n && (s[size_t(i + 1)].kind == Tk::Dot || s[size_t(i + 1)].kind == Tk::LParen)) {
      // INSERT INTO t (cols)
      if (!(prev->is(Kw::Into) && s[size_t(i + 1)].kind == Tk::LParen)) continue;
    }
    if (prev->kind == Tk::Dot) continue;
    const bool tablePos =
        prev->is(Kw::From) || prev->is(Kw::Join) || prev->is(Kw::Update) || prev->is(Kw::Into) ||
        ((prev->kind == Tk::Comma || prev->kind == Tk::LParen) && inFrom.back() && !afterOn.back());
    if (tablePos) add(t);
  }
  return out;
}

}  // namespace sql

Translation translate(const QString& jetSql, const Catalogue* catalogue) {
  if (catalogue) {
    if (auto cached = catalogue->cachedTranslation(jetSql)) return *cached;
  }
  Translator t(catalogue);
  Translation out = t.run(jetSql);
  // Queries are opened again and again; other statements seldom repeat.
  if (catalogue && out.kind == StatementKind::Select)
    catalogue->cacheTranslation(jetSql, std::make_shared<const Translation>(out));
  return out;
}

Translation withSavedQueries(const QString& jetSql, const Catalogue* catalogue) {
  Translation t = translate(jetSql, catalogue);
  if (!catalogue || t.kind != StatementKind::Select) return t;
  const QString key = QStringLiteral("\x01with\x01") + jetSql;
  if (auto cached = catalogue->cachedTranslation(key)) return *cached;

  // The queries read, each after those it reads, and how often each is named
  // in the whole statement.
  QStringList order;
  QHash<QString, int> uses;
  QHash<QString, bool> groups;
  QSet<QString> visiting;
  bool ok = true;
  std::function<void(const QStringList&)> visit = [&](const QStringList& refs) {
    for (const QString& r : refs) {
      const SavedQuery* q = catalogue->find(r);
      if (!q) continue;
      ++uses[r];
      if (order.contains(r)) continue;
      if (visiting.contains(r)) {
        ok = false;
        return;
      }
      visiting.insert(r);
      const sql::Tokens s = sql::tokenize(q->jetSql);
      groups[r] = std::any_of(s.begin(), s.end(), [](const sql::Token& k) { return k.is(sql::Kw::Group); });
      visit(sql::tableRefs(s, sql::parametersClause(s, nullptr), true));
      visiting.remove(r);
      order << r;
    }
  };
  visit(sql::tableRefs(sql::tokenize(jetSql), 0, true));
  if (!ok || order.isEmpty()) return t;

  // A grouping read more than once is worked out once; the rest are read in
  // place, where SQLite can push the caller's conditions into them. Columns
  // the statement does not use are left out of each.
  QHash<QString, QString> pruned = prunedQueries(jetSql, order, *catalogue);
  if (detail::mergeKeyJoins(order, *catalogue, pruned)) {
    // Queries a rewritten one no longer reads drop out, and the others are
    // counted again.
    uses.clear();
    std::function<void(const QStringList&)> count = [&](const QStringList& refs) {
      for (const QString& r : refs) {
        const SavedQuery* q = catalogue->find(r);
        if (!q) continue;
        if (uses[r]++) continue;
        const sql::Tokens s = sql::tokenize(pruned.value(r, q->jetSql));
        count(sql::tableRefs(s, sql::parametersClause(s, nullptr), true));
      }
    };
    count(sql::tableRefs(sql::tokenize(jetSql), 0, true));
  }
  // Groupings over the rows of a finer one read them once (among the
  // queries still read).
  QStringList used;
  for (const QString& r : order)
    if (uses.contains(r)) used << r;
  const SharedGroupings shared = sharedGroupings(used, pruned, *catalogue);
  QStringList ctes;
  for (const QString& r : order) {
    if (!uses.contains(r)) continue;
    const SavedQuery* q = catalogue->find(r);
    if (const auto part = shared.before.constFind(r); part != shared.before.constEnd()) {
      const Translation p = translate(part->second, catalogue);
      if (p.kind != StatementKind::Select) return t;
      ctes << sql::quoteName(part->first) + QStringLiteral(" AS MATERIALIZED (") +
                  (p.sqlUnordered.isEmpty() ? p.sql : p.sqlUnordered) + QLatin1Char(')');
    }
    const Translation body = translate(shared.texts.value(r, pruned.value(r, q->jetSql)), catalogue);
    if (body.kind != StatementKind::Select) return t;
    const bool once = groups.value(r) && uses.value(r) > 1;
    // Whoever reads a query in an order it records sorts by it itself.
    ctes << sql::quoteName(q->name) +
                (once ? QStringLiteral(" AS MATERIALIZED (") : QStringLiteral(" AS NOT MATERIALIZED (")) +
                (body.sqlUnordered.isEmpty() ? body.sql : body.sqlUnordered) + QLatin1Char(')');
  }
  const QString with = QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + QLatin1Char(' ');
  t.sql = with + t.sql;
  if (!t.sqlWithRowid.isEmpty()) t.sqlWithRowid = with + t.sqlWithRowid;
  catalogue->cacheTranslation(key, std::make_shared<const Translation>(t));
  return t;
}

}  // namespace jetdb
