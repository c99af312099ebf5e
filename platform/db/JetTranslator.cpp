#include "platform/db/JetTranslator.h"

#include <algorithm>

#include "platform/db/JetError.h"
#include "platform/db/JetTypes.h"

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

namespace {

struct Range {
  int b = -1;
  int e = -1;
  bool valid() const { return b >= 0; }
  bool empty() const { return b >= e; }
};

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

enum class Role {
  Top,              // the statement, or a saved query's body
  Derived,          // a table in FROM
  Expr,             // a subquery inside an expression (IN, EXISTS, scalar)
  Branch,           // a UNION operand: no ORDER BY or LIMIT of its own unless wrapped
  BranchKeepOrder,  // a UNION ALL operand whose own row order shows in the result
};

struct QueryOut {
  Tokens toks;
  bool needsWrap = false;  // ends in ORDER BY or LIMIT, or is a compound
  QStringList orderCols;
};

struct Source {
  QString qualifier;
  QStringList order;
};

struct Item {
  Range expr;
  QString alias;
  QString outName;
  bool star = false;
  QString starQualifier;  // for q.*
};

struct Core {
  int distinct = -1;
  int topN = -1;
  std::vector<Range> items;
  Range into, from, where, having;
  std::vector<Range> group, order;
};

Core parseCore(const Tokens& s, int b, int e) {
  Core c;
  int i = b + 1;
  for (bool again = true; again && i < e;) {
    again = false;
    if (s[size_t(i)].is(Kw::Distinct) || s[size_t(i)].is(Kw::DistinctRow)) {
      c.distinct = i++;
      again = true;
    } else if (s[size_t(i)].is(Kw::All)) {
      ++i;
      again = true;
    } else if (s[size_t(i)].is(Kw::Top)) {
      if (i + 1 >= e || s[size_t(i + 1)].kind != Tk::Number) syntaxError(QStringLiteral("TOP 之后应为数字"));
      c.topN = i + 1;
      i += 2;
      if (i < e && s[size_t(i)].is(Kw::Percent)) syntaxError(QStringLiteral("不支持 TOP … PERCENT"));
      again = true;
    }
  }
  enum Clause { Items, Into, From, Where, Group, Having, Order } cur = Items;
  int start = i, depth = 0;
  Range itemsRange;
  auto close = [&](int at) {
    const Range r{start, at};
    switch (cur) {
      case Items:
        itemsRange = r;
        break;
      case Into:
        c.into = r;
        break;
      case From:
        c.from = r;
        break;
      case Where:
        c.where = r;
        break;
      case Group:
        c.group = splitCommas(s, r.b, r.e);
        break;
      case Having:
        c.having = r;
        break;
      case Order:
        c.order = splitCommas(s, r.b, r.e);
        break;
    }
  };
  for (int k = i; k < e; ++k) {
    const Token& t = s[size_t(k)];
    if (t.kind == Tk::LParen) {
      ++depth;
      continue;
    }
    if (t.kind == Tk::RParen) {
      --depth;
      continue;
    }
    if (depth || !t.isKeyword()) continue;
    Clause next;
    int skip = 1;
    switch (t.kw) {
      case Kw::Into:
        if (cur != Items) continue;
        next = Into;
        break;
      case Kw::From:
        if (cur != Items && cur != Into) continue;
        next = From;
        break;
      case Kw::Where:
        next = Where;
        break;
      case Kw::Group:
        if (k + 1 >= e || !s[size_t(k + 1)].is(Kw::By)) continue;
        next = Group;
        skip = 2;
        break;
      case Kw::Having:
        next = Having;
        break;
      case Kw::Order:
        if (k + 1 >= e || !s[size_t(k + 1)].is(Kw::By)) continue;
        next = Order;
        skip = 2;
        break;
      default:
        continue;
    }
    close(k);
    cur = next;
    start = k + skip;
    k += skip - 1;
  }
  close(e);
  if (itemsRange.empty()) syntaxError(QStringLiteral("SELECT 之后缺少字段"));
  c.items = splitCommas(s, itemsRange.b, itemsRange.e);
  return c;
}

Item analyzeItem(const Tokens& s, Range r) {
  Item it;
  it.expr = r;
  if (r.e - r.b >= 3 && s[size_t(r.e - 2)].is(Kw::As) && s[size_t(r.e - 1)].isName()) {
    it.alias = s[size_t(r.e - 1)].text;
    it.expr.e = r.e - 2;
  }
  const int n = it.expr.e - it.expr.b;
  const Token& f = s[size_t(it.expr.b)];
  if (n == 1 && f.isOp("*")) it.star = true;
  if (n == 3 && f.isName() && s[size_t(it.expr.b + 1)].kind == Tk::Dot &&
      s[size_t(it.expr.b + 2)].isOp("*")) {
    it.star = true;
    it.starQualifier = f.text;
  }
  if (!it.alias.isEmpty()) {
    it.outName = it.alias;
  } else if (n == 1 && f.isName()) {
    it.outName = f.text;
  } else if (n == 3 && f.isName() && s[size_t(it.expr.b + 1)].kind == Tk::Dot &&
             s[size_t(it.expr.b + 2)].isName()) {
    it.outName = s[size_t(it.expr.b + 2)].text;
  }
  return it;
}

// Copies tokens [b, e) and puts, in place of each name that an earlier item
// of the same select list gave as its alias, that item's expression: Jet
// lets a select list use its own output names.
Tokens substituteAliases(const Tokens& s, Range r, const std::vector<std::pair<QString, Tokens>>& aliases) {
  Tokens out;
  out.reserve(size_t(r.e - r.b));
  for (int i = r.b; i < r.e; ++i) {
    const Token& t = s[size_t(i)];
    if (!aliases.empty() && t.isName() && !(i > r.b && s[size_t(i - 1)].kind == Tk::Dot) &&
        !(i + 1 < r.e && (s[size_t(i + 1)].kind == Tk::Dot || s[size_t(i + 1)].kind == Tk::LParen))) {
      const QString key = t.text.toLower();
      auto it = std::find_if(aliases.rbegin(), aliases.rend(), [&](const auto& a) { return a.first == key; });
      if (it != aliases.rend()) {
        out.push_back(punct(Tk::LParen));
        append(out, it->second);
        out.push_back(punct(Tk::RParen));
        continue;
      }
    }
    out.push_back(t);
  }
  return out;
}

class Translator {
 public:
  explicit Translator(const Catalogue* cat) : m_cat(cat) {}

  Translation run(const QString& jetSql);

 private:
  const Catalogue* m_cat;
  QSet<QString> m_params;
  QSet<QString> m_queries;
  QList<ParamDecl> m_declared;  // the statement's own PARAMETERS clause
  bool m_rowid = false;         // add the base table's rowid to the top select
  QString m_writable;           // that table

  const SavedQuery* savedQuery(const QString& name) const { return m_cat ? m_cat->find(name) : nullptr; }
  bool isParam(const QString& name) const {
    if (m_cat && m_cat->isParameter(name)) return true;
    return std::any_of(m_declared.begin(), m_declared.end(),
                       [&](const ParamDecl& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
  }

  Tokens expr(const Tokens& s, int b, int e, bool collate = true);
  Tokens fixConcat(const Tokens& in);
  QueryOut query(const Tokens& s, int b, int e, Role role);
  QueryOut compound(const Tokens& s, int b, int e, const std::vector<int>& unions, Role role);
  QueryOut core(const Tokens& s, int b, int e, Role role);
  Tokens from(const Tokens& s, int b, int e, std::vector<Source>* sources);
  Translation select(const Tokens& s);
  Translation deleteStatement(const Tokens& s, int b);
  Translation updateStatement(const Tokens& s);
  Translation insertStatement(const Tokens& s);
  Translation create(const Tokens& s);
  Translation alter(const Tokens& s);
  Translation drop(const Tokens& s);
  void finish(Translation& t) const;
};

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

QueryOut Translator::query(const Tokens& s, int b, int e, Role role) {
  if (b < e && s[size_t(b)].is(Kw::Parameters)) {
    QList<ParamDecl> decls;
    Tokens rest(s.begin() + b, s.begin() + e);
    const int skip = parametersClause(rest, &decls);
    for (const ParamDecl& d : decls) m_declared.append(d);
    b += skip;
  }
  if (b >= e) syntaxError(QStringLiteral("查询为空"));
  std::vector<int> unions;
  int depth = 0;
  for (int i = b; i < e; ++i) {
    const Tk k = s[size_t(i)].kind;
    if (k == Tk::LParen)
      ++depth;
    else if (k == Tk::RParen)
      --depth;
    else if (depth == 0 && s[size_t(i)].is(Kw::Union))
      unions.push_back(i);
  }
  if (!unions.empty()) return compound(s, b, e, unions, role);
  if (s[size_t(b)].kind == Tk::LParen) {
    const int c = closeOf(s, b, e);
    if (c == e - 1) return query(s, b + 1, c, role);
    syntaxError(QStringLiteral("括号后的内容无法识别"));
  }
  if (!s[size_t(b)].is(Kw::Select)) syntaxError(QStringLiteral("应为 SELECT"));
  return core(s, b, e, role);
}

QueryOut Translator::compound(const Tokens& s, int b, int e, const std::vector<int>& unions, Role role) {
  struct Branch {
    Range r;
    bool paren;
  };
  std::vector<Branch> branches;
  std::vector<bool> unionAll;
  int start = b;
  for (int u : unions) {
    branches.push_back({{start, u}, false});
    const bool all = u + 1 < e && s[size_t(u + 1)].is(Kw::All);
    unionAll.push_back(all);
    start = u + (all ? 2 : 1);
  }
  branches.push_back({{start, e}, false});
  // The compound's own ORDER BY follows the last operand.
  Range order;
  Branch& last = branches.back();
  if (last.r.empty()) syntaxError(QStringLiteral("UNION 之后缺少查询"));
  if (s[size_t(last.r.b)].kind == Tk::LParen) {
    const int c = closeOf(s, last.r.b, last.r.e);
    if (c != last.r.e - 1) {
      if (!(c + 2 < last.r.e && s[size_t(c + 1)].is(Kw::Order) && s[size_t(c + 2)].is(Kw::By)))
        syntaxError(QStringLiteral("UNION 之后的内容无法识别"));
      order = {c + 3, last.r.e};
      last.r.e = c + 1;
    }
  } else {
    int depth = 0;
    for (int i = last.r.b; i < last.r.e; ++i) {
      const Tk k = s[size_t(i)].kind;
      if (k == Tk::LParen)
        ++depth;
      else if (k == Tk::RParen)
        --depth;
      else if (depth == 0 && s[size_t(i)].is(Kw::Order) && i + 1 < last.r.e && s[size_t(i + 1)].is(Kw::By)) {
        order = {i + 2, last.r.e};
        last.r.e = i;
        break;
      }
    }
  }
  const bool keepBranchOrder = role != Role::Expr && !order.valid() &&
                               std::all_of(unionAll.begin(), unionAll.end(), [](bool a) { return a; });
  QueryOut out;
  out.needsWrap = true;
  for (size_t k = 0; k < branches.size(); ++k) {
    const Range r = branches[k].r;
    if (r.empty()) syntaxError(QStringLiteral("UNION 的查询为空"));
    if (k) {
      out.toks.push_back(kwToken(Kw::Union));
      if (unionAll[k - 1]) out.toks.push_back(kwToken(Kw::All));
    }
    QueryOut part;
    if (s[size_t(r.b)].kind == Tk::LParen && closeOf(s, r.b, r.e) == r.e - 1) {
      part = query(s, r.b + 1, r.e - 1, keepBranchOrder ? Role::BranchKeepOrder : Role::Branch);
    } else {
      part = core(s, r.b, r.e, keepBranchOrder ? Role::BranchKeepOrder : Role::Branch);
    }
    if (part.needsWrap) {
      out.toks.push_back(kwToken(Kw::Select));
      out.toks.push_back(opToken("*"));
      out.toks.push_back(kwToken(Kw::From));
      out.toks.push_back(punct(Tk::LParen));
      append(out.toks, part.toks);
      out.toks.push_back(punct(Tk::RParen));
    } else {
      append(out.toks, part.toks);
    }
  }
  const bool allDistinct = std::none_of(unionAll.begin(), unionAll.end(), [](bool a) { return a; });
  if (!order.valid() && allDistinct && role != Role::Expr && role != Role::Branch &&
      role != Role::BranchKeepOrder) {
    // Jet removes duplicates by sorting: the rows come in the order of their columns.
    const Range first = branches[0].r;
    if (!s[size_t(first.b)].is(Kw::Select)) return out;
    const Core c = parseCore(s, first.b, first.e);
    QStringList names;
    for (const Range& r : c.items) {
      const Item it = analyzeItem(s, r);
      if (it.star) return out;
      names << it.outName;
    }
    out.toks.push_back(kwToken(Kw::Order));
    out.toks.push_back(kwToken(Kw::By));
    for (int k = 0; k < names.size(); ++k) {
      if (k) out.toks.push_back(punct(Tk::Comma));
      out.toks.push_back(numberToken(QString::number(k + 1)));
    }
    if (!names.contains(QString())) out.orderCols = names;
    return out;
  }
  if (order.valid()) {
    out.toks.push_back(kwToken(Kw::Order));
    out.toks.push_back(kwToken(Kw::By));
    bool mapping = true;
    const auto terms = splitCommas(s, order.b, order.e);
    for (size_t k = 0; k < terms.size(); ++k) {
      Range t = terms[k];
      // A compound orders by output columns: drop a qualifier.
      if (t.e - t.b >= 3 && s[size_t(t.b)].isName() && s[size_t(t.b + 1)].kind == Tk::Dot) t.b += 2;
      if (k) out.toks.push_back(punct(Tk::Comma));
      append(out.toks, expr(s, t.b, t.e));
      if (mapping) {
        const bool desc = s[size_t(t.e - 1)].is(Kw::Desc);
        const int len = t.e - t.b - ((desc || s[size_t(t.e - 1)].is(Kw::Asc)) ? 1 : 0);
        if (len == 1 && s[size_t(t.b)].isName()) {
          out.orderCols << s[size_t(t.b)].text + (desc ? QStringLiteral(" DESC") : QString());
        } else {
          mapping = false;
        }
      }
    }
  }
  return out;
}

Tokens Translator::from(const Tokens& s, int b, int e, std::vector<Source>* sources) {
  Tokens out;
  out.reserve(size_t(e - b) + 8);
  bool expectTable = true;
  auto readAlias = [&](int& i, Source& src) {
    // [AS] alias after a table or a derived table
    int k = i + 1;
    if (k < e && s[size_t(k)].is(Kw::As)) {
      out.push_back(s[size_t(k)]);
      ++k;
    }
    if (k < e && s[size_t(k)].isName()) {
      src.qualifier = s[size_t(k)].text;
      out.push_back(s[size_t(k)]);
      i = k;
    } else if (k != i + 1) {
      syntaxError(QStringLiteral("AS 之后缺少别名"));
    }
  };
  for (int i = b; i < e; ++i) {
    const Token& t = s[size_t(i)];
    if (t.kind == Tk::LParen) {
      const int c = closeOf(s, i, e);
      if (isQuery(s, i + 1, c)) {
        QueryOut q = query(s, i + 1, c, Role::Derived);
        out.push_back(t);
        append(out, q.toks);
        out.push_back(s[size_t(c)]);
        Source src;
        src.order = q.orderCols;
        i = c;
        readAlias(i, src);
        if (sources) sources->push_back(src);
        expectTable = false;
        continue;
      }
      out.push_back(t);
      expectTable = true;
      continue;
    }
    if (t.kind == Tk::ExternalDb) syntaxError(QStringLiteral("FROM 中不能引用其他数据库"));
    if (expectTable && t.isName()) {
      Source src;
      src.qualifier = t.text;
      if (const SavedQuery* q = savedQuery(t.text)) {
        m_queries.insert(q->name.toLower());
        src.order = q->orderCols;
      }
      out.push_back(nameToken(t.text));
      readAlias(i, src);
      if (sources) sources->push_back(src);
      expectTable = false;
      continue;
    }
    if (t.is(Kw::Join) || t.kind == Tk::Comma) {
      out.push_back(t);
      expectTable = true;
      continue;
    }
    if (t.is(Kw::On)) {
      int k = i + 1, depth = 0;
      for (; k < e; ++k) {
        const Token& u = s[size_t(k)];
        if (u.kind == Tk::LParen) {
          ++depth;
        } else if (u.kind == Tk::RParen) {
          if (depth == 0) break;
          --depth;
        } else if (depth == 0 && (u.kind == Tk::Comma || u.is(Kw::Inner) || u.is(Kw::Join) ||
                                  u.is(Kw::Full) || u.is(Kw::Cross) ||
                                  ((u.is(Kw::Left) || u.is(Kw::Right)) &&
                                   !(k + 1 < e && s[size_t(k + 1)].kind == Tk::LParen)))) {
          break;
        }
      }
      out.push_back(t);
      append(out, expr(s, i + 1, k));
      i = k - 1;
      continue;
    }
    out.push_back(t);
  }
  return out;
}

QueryOut Translator::core(const Tokens& s, int b, int e, Role role) {
  const Core c = parseCore(s, b, e);
  if (c.into.valid()) syntaxError(QStringLiteral("此处不能使用 SELECT … INTO"));

  // Select list, with earlier aliases put in place of their names.
  std::vector<Item> items;
  std::vector<Tokens> rawExprs;  // after alias substitution, before rewriting
  std::vector<Tokens> outItems;
  std::vector<std::pair<QString, Tokens>> aliases;
  bool star = false, aggregate = false;
  for (const Range& r : c.items) {
    if (r.empty()) syntaxError(QStringLiteral("字段列表中有空项"));
    Item it = analyzeItem(s, r);
    star = star || it.star;
    Tokens rawExpr = substituteAliases(s, it.expr, aliases);
    Tokens rewritten = expr(rawExpr, 0, int(rawExpr.size()));
    for (const Token& t : rewritten)
      if (t.kind == Tk::Func && isAggregate(t.text)) aggregate = true;
    if (!it.alias.isEmpty()) {
      const bool self = rawExpr.size() == 1 && rawExpr[0].isName() &&
                        rawExpr[0].text.compare(it.alias, Qt::CaseInsensitive) == 0;
      if (!self) aliases.emplace_back(it.alias.toLower(), rawExpr);
    }
    rawExprs.push_back(std::move(rawExpr));
    outItems.push_back(std::move(rewritten));
    items.push_back(it);
  }

  std::vector<Source> sources;
  Tokens fromOut;
  if (c.from.valid()) fromOut = from(s, c.from.b, c.from.e, &sources);
  const bool writable =
      m_rowid && role == Role::Top && c.from.valid() && c.group.empty() && !c.having.valid() &&
      c.distinct < 0 && !aggregate && c.from.e - c.from.b >= 1 && sources.size() == 1 &&
      s[size_t(c.from.b)].isName() && !savedQuery(s[size_t(c.from.b)].text) &&
      (c.from.e - c.from.b == 1 || (c.from.e - c.from.b == 2 && s[size_t(c.from.b + 1)].isName()) ||
       (c.from.e - c.from.b == 3 && s[size_t(c.from.b + 1)].is(Kw::As)));
  if (writable) {
    m_writable = s[size_t(c.from.b)].text;
    Tokens rowid;
    rowid.push_back(nameToken(sources[0].qualifier));
    rowid.push_back(punct(Tk::Dot));
    rowid.push_back(raw("rowid"));
    outItems.push_back(rowid);
    Item it;
    it.alias = it.outName = QStringLiteral("__jet_rowid");
    items.push_back(it);
    rawExprs.emplace_back();
  }

  // Row order: the select's own, or what Jet gives without one.
  std::vector<Tokens> orderOut;
  QStringList orderCols;
  bool mapping = true;
  for (const Range& r : c.order) {
    if (r.empty()) syntaxError(QStringLiteral("ORDER BY 中有空项"));
    orderOut.push_back(collated(expr(s, r.b, r.e)));
    if (!mapping) continue;
    const bool desc = s[size_t(r.e - 1)].is(Kw::Desc);
    const int len = r.e - r.b - ((desc || s[size_t(r.e - 1)].is(Kw::Asc)) ? 1 : 0);
    const Range term{r.b, r.b + len};
    QString name;
    for (const Item& it : items) {
      if (it.star || it.outName.isEmpty()) continue;
      if (sameTokens(s, term.b, term.e, s, it.expr.b, it.expr.e) ||
          (len == 1 && s[size_t(term.b)].isName() &&
           s[size_t(term.b)].text.compare(it.alias.isEmpty() ? QString() : it.alias, Qt::CaseInsensitive) ==
               0)) {
        name = it.outName;
        break;
      }
    }
    if (name.isEmpty() && star) {
      if (len == 1 && s[size_t(term.b)].isName()) name = s[size_t(term.b)].text;
      if (len == 3 && s[size_t(term.b)].isName() && s[size_t(term.b + 1)].kind == Tk::Dot &&
          s[size_t(term.b + 2)].isName())
        name = s[size_t(term.b + 2)].text;
    }
    if (name.isEmpty() && len == 1 && s[size_t(term.b)].kind == Tk::Number) {
      const int k = s[size_t(term.b)].text.toInt() - 1;
      if (k >= 0 && k < int(items.size())) name = items[size_t(k)].outName;
    }
    if (name.isEmpty()) {
      mapping = false;
    } else {
      orderCols << name + (desc ? QStringLiteral(" DESC") : QString());
    }
  }
  const bool branch = role == Role::Branch || role == Role::BranchKeepOrder;
  if (orderOut.empty() && role != Role::Branch && role != Role::Expr) {
    if (!c.group.empty()) {
      // Jet sorts a grouping by its keys.
      for (const Range& g : c.group) orderOut.push_back(collated(expr(s, g.b, g.e)));
    } else if (c.distinct >= 0 && !star && role != Role::BranchKeepOrder) {
      // Jet removes duplicates by sorting.
      for (size_t k = 0; k < outItems.size(); ++k) {
        orderOut.push_back(collated(outItems[k]));
        orderCols << items[k].outName;
      }
      if (orderCols.contains(QString())) orderCols.clear();
    } else if (!aggregate && c.distinct < 0 && !sources.empty() && !sources[0].order.isEmpty()) {
      // The rows come in the order of the first source.
      for (const QString& col : sources[0].order) {
        Tokens term;
        const bool desc = col.endsWith(QLatin1String(" DESC"));
        term.push_back(nameToken(sources[0].qualifier));
        term.push_back(punct(Tk::Dot));
        term.push_back(nameToken(desc ? col.left(col.size() - 5) : col));
        if (desc) term.push_back(kwToken(Kw::Desc));
        orderOut.push_back(term);
        orderCols << col;
      }
    }
  }

  QueryOut out;
  Tokens& o = out.toks;
  auto emitTail = [&](bool withOrder) {
    if (c.from.valid()) {
      o.push_back(kwToken(Kw::From));
      append(o, fromOut);
    }
    if (c.where.valid()) {
      o.push_back(kwToken(Kw::Where));
      append(o, expr(s, c.where.b, c.where.e));
    }
    if (!c.group.empty()) {
      o.push_back(kwToken(Kw::Group));
      o.push_back(kwToken(Kw::By));
      for (size_t k = 0; k < c.group.size(); ++k) {
        if (k) o.push_back(punct(Tk::Comma));
        append(o, collated(expr(s, c.group[k].b, c.group[k].e)));
      }
    }
    if (c.having.valid()) {
      o.push_back(kwToken(Kw::Having));
      append(o, expr(s, c.having.b, c.having.e));
    }
    if (withOrder && !orderOut.empty()) {
      o.push_back(kwToken(Kw::Order));
      o.push_back(kwToken(Kw::By));
      for (size_t k = 0; k < orderOut.size(); ++k) {
        if (k) o.push_back(punct(Tk::Comma));
        append(o, orderOut[k]);
      }
    }
  };
  auto emitItems = [&] {
    for (size_t k = 0; k < outItems.size(); ++k) {
      if (k) o.push_back(punct(Tk::Comma));
      append(o, outItems[k]);
      if (!items[k].alias.isEmpty()) {
        o.push_back(kwToken(Kw::As));
        o.push_back(nameToken(items[k].alias));
      }
    }
  };

  const QString topN = c.topN >= 0 ? s[size_t(c.topN)].text : QString();
  const bool ties = !topN.isEmpty() && !c.order.empty() && !branch && c.distinct < 0;
  const bool named = std::none_of(items.begin(), items.end(), [](const Item& it) { return it.star; });
  if (ties && (named || role != Role::Expr)) {
    // TOP n with ORDER BY: every row that ties with the n-th comes too.
    std::vector<Tokens> keys;
    for (const Range& r : c.order) {
      const bool dir = s[size_t(r.e - 1)].is(Kw::Desc) || s[size_t(r.e - 1)].is(Kw::Asc);
      const Range term{r.b, r.e - (dir ? 1 : 0)};
      Tokens key;
      if (term.e - term.b == 1 && s[size_t(term.b)].kind == Tk::Number) {
        const int k = s[size_t(term.b)].text.toInt() - 1;
        if (k < 0 || k >= int(rawExprs.size())) syntaxError(QStringLiteral("ORDER BY 的序号超出范围"));
        key = expr(rawExprs[size_t(k)], 0, int(rawExprs[size_t(k)].size()));
      } else {
        Tokens rawKey = substituteAliases(s, term, aliases);
        key = expr(rawKey, 0, int(rawKey.size()));
      }
      if (dir) key.push_back(s[size_t(r.e - 1)]);
      keys.push_back(collated(std::move(key)));
    }
    auto window = [&](const char* fn, const QString& as) {
      o.push_back(punct(Tk::Comma));
      o.push_back(raw(fn));
      o.push_back(punct(Tk::LParen));
      o.push_back(punct(Tk::RParen));
      o.push_back(raw("OVER"));
      o.push_back(punct(Tk::LParen));
      o.push_back(kwToken(Kw::Order));
      o.push_back(kwToken(Kw::By));
      for (size_t k = 0; k < keys.size(); ++k) {
        if (k) o.push_back(punct(Tk::Comma));
        append(o, keys[k]);
      }
      o.push_back(punct(Tk::RParen));
      o.push_back(kwToken(Kw::As));
      o.push_back(nameToken(as));
    };
    o.push_back(kwToken(Kw::Select));
    if (named) {
      for (size_t k = 0; k < items.size(); ++k) {
        if (k) o.push_back(punct(Tk::Comma));
        o.push_back(nameToken(QStringLiteral("__jet_c%1").arg(k)));
        o.push_back(kwToken(Kw::As));
        o.push_back(nameToken(items[k].outName.isEmpty() ? QStringLiteral("Expr%1").arg(1000 + k)
                                                         : items[k].outName));
      }
    } else {
      o.push_back(opToken("*"));
    }
    o.push_back(kwToken(Kw::From));
    o.push_back(punct(Tk::LParen));
    o.push_back(kwToken(Kw::Select));
    for (size_t k = 0; k < outItems.size(); ++k) {
      if (k) o.push_back(punct(Tk::Comma));
      append(o, outItems[k]);
      if (named) {
        o.push_back(kwToken(Kw::As));
        o.push_back(nameToken(QStringLiteral("__jet_c%1").arg(k)));
      } else if (!items[k].alias.isEmpty()) {
        o.push_back(kwToken(Kw::As));
        o.push_back(nameToken(items[k].alias));
      }
    }
    window("row_number", QStringLiteral("__jet_n"));
    window("rank", QStringLiteral("__jet_r"));
    emitTail(false);
    o.push_back(punct(Tk::RParen));
    o.push_back(kwToken(Kw::Where));
    o.push_back(nameToken(QStringLiteral("__jet_r")));
    o.push_back(opToken("<="));
    o.push_back(numberToken(topN));
    o.push_back(kwToken(Kw::Order));
    o.push_back(kwToken(Kw::By));
    o.push_back(nameToken(QStringLiteral("__jet_n")));
    out.needsWrap = true;
    out.orderCols = named ? orderCols : QStringList{QStringLiteral("__jet_n")};
    if (named && !mapping) out.orderCols.clear();
    return out;
  }

  o.push_back(kwToken(Kw::Select));
  if (c.distinct >= 0) o.push_back(kwToken(Kw::Distinct));
  emitItems();
  emitTail(true);
  if (!topN.isEmpty()) {
    o.push_back(raw("LIMIT"));
    o.push_back(numberToken(topN));
  }
  out.needsWrap = !orderOut.empty() || !topN.isEmpty();
  out.orderCols = orderCols;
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

Translation Translator::select(const Tokens& s) {
  const int n = int(s.size());
  // SELECT … INTO target FROM …
  int body = 0;
  if (s[0].is(Kw::Parameters)) body = parametersClause(s, &m_declared);
  if (body < n && s[size_t(body)].is(Kw::Select)) {
    bool hasUnion = false;
    int depth = 0;
    for (int i = body; i < n; ++i) {
      if (s[size_t(i)].kind == Tk::LParen)
        ++depth;
      else if (s[size_t(i)].kind == Tk::RParen)
        --depth;
      else if (depth == 0 && s[size_t(i)].is(Kw::Union))
        hasUnion = true;
    }
    const Core c = hasUnion ? Core{} : parseCore(s, body, n);
    if (!hasUnion && c.into.valid()) {
      Translation t;
      t.kind = StatementKind::SelectInto;
      int i = c.into.b;
      if (i < c.into.e && s[size_t(i)].kind == Tk::ExternalDb) {
        t.intoOtherDatabase = true;
        const QStringList parts = s[size_t(i)].text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& p : parts) {
          const int eq = int(p.indexOf(QLatin1Char('=')));
          if (eq < 0) continue;
          const QString key = p.left(eq).trimmed().toLower();
          const QString value = p.mid(eq + 1).trimmed();
          if (key == QLatin1String("database"))
            t.intoDatabase = value;
          else if (key == QLatin1String("pwd") || key == QLatin1String("password"))
            t.intoPassword = value;
        }
        if (t.intoDatabase.isEmpty()) syntaxError(QStringLiteral("INTO 中缺少 database="));
        ++i;
        if (i >= c.into.e || s[size_t(i)].kind != Tk::Dot) syntaxError(QStringLiteral("INTO 中缺少表名"));
        ++i;
      }
      if (i + 1 != c.into.e || !s[size_t(i)].isName()) syntaxError(QStringLiteral("INTO 之后应为表名"));
      t.intoTable = s[size_t(i)].text;
      // The same select without its INTO part.
      Tokens rest(s.begin() + body, s.begin() + c.into.b - 1);
      rest.insert(rest.end(), s.begin() + c.into.e, s.end());
      QueryOut q = query(rest, 0, int(rest.size()), Role::Top);
      t.sql = render(q.toks);
      const bool starOnly =
          c.items.size() == 1 && c.items[0].e - c.items[0].b == 1 && s[size_t(c.items[0].b)].isOp("*");
      if (starOnly && c.from.valid() && c.from.e - c.from.b == 1 && s[size_t(c.from.b)].isName() &&
          !savedQuery(s[size_t(c.from.b)].text) && c.group.empty() && c.order.empty() && c.distinct < 0 &&
          c.topN < 0) {
        t.intoSourceTable = s[size_t(c.from.b)].text;
        if (c.where.valid()) t.intoWhere = render(expr(s, c.where.b, c.where.e));
      }
      finish(t);
      return t;
    }
  }
  Translation t;
  t.kind = StatementKind::Select;
  m_rowid = true;
  QueryOut q = query(s, 0, n, Role::Top);
  m_rowid = false;
  t.orderCols = q.orderCols;
  if (!m_writable.isEmpty()) {
    t.baseTable = m_writable;
    t.sqlWithRowid = render(q.toks);
    // and once more without the rowid
    m_writable.clear();
    QueryOut plain = query(s, 0, n, Role::Top);
    t.sql = render(plain.toks);
  } else {
    t.sql = render(q.toks);
  }
  finish(t);
  return t;
}

Translation Translator::deleteStatement(const Tokens& s, int b) {
  // DELETE [*|t.*] FROM target [WHERE …]
  const int n = int(s.size());
  int i = b + 1;
  while (i < n && !s[size_t(i)].is(Kw::From)) ++i;  // drop the * of Jet
  if (i >= n) syntaxError(QStringLiteral("DELETE 之后缺少 FROM"));
  ++i;
  if (i >= n || !s[size_t(i)].isName()) syntaxError(QStringLiteral("DELETE FROM 之后应为表名"));
  const QString target = s[size_t(i)].text;
  ++i;
  if (i < n && !s[size_t(i)].is(Kw::Where)) syntaxError(QStringLiteral("DELETE 只能作用于一个表"));
  const Range where{i < n ? i + 1 : -1, n};
  if (const SavedQuery* q = savedQuery(target)) {
    // Deleting through a saved query deletes the rows of its table that it
    // shows: the query's condition and the statement's, on that table.
    m_queries.insert(q->name.toLower());
    Tokens body = tokenize(q->jetSql);
    const int start = parametersClause(body, nullptr);
    const int bn = int(body.size());
    if (start >= bn || !body[size_t(start)].is(Kw::Select))
      throw Error(QStringLiteral("不能从查询 ") + target + QStringLiteral(" 中删除。"));
    for (int k = start, depth = 0; k < bn; ++k) {
      if (body[size_t(k)].kind == Tk::LParen)
        ++depth;
      else if (body[size_t(k)].kind == Tk::RParen)
        --depth;
      else if (depth == 0 && body[size_t(k)].is(Kw::Union))
        throw Error(QStringLiteral("不能从查询 ") + target + QStringLiteral(" 中删除。"));
    }
    const Core c = parseCore(body, start, bn);
    const bool simple = c.from.valid() && c.from.e - c.from.b == 1 && body[size_t(c.from.b)].isName() &&
                        c.group.empty() && !c.having.valid() && c.distinct < 0 && c.topN < 0;
    if (!simple) throw Error(QStringLiteral("不能从查询 ") + target + QStringLiteral(" 中删除。"));
    std::vector<std::pair<QString, Tokens>> aliases;
    for (const Range& r : c.items) {
      const Item it = analyzeItem(body, r);
      if (!it.alias.isEmpty())
        aliases.emplace_back(it.alias.toLower(), Tokens(body.begin() + it.expr.b, body.begin() + it.expr.e));
    }
    Tokens jet;
    jet.push_back(kwToken(Kw::Delete));
    jet.push_back(kwToken(Kw::From));
    jet.push_back(body[size_t(c.from.b)]);
    if (c.where.valid() || where.valid()) {
      jet.push_back(kwToken(Kw::Where));
      if (c.where.valid()) {
        jet.push_back(punct(Tk::LParen));
        append(jet, body, c.where.b, c.where.e);
        jet.push_back(punct(Tk::RParen));
      }
      if (where.valid()) {
        if (c.where.valid()) jet.push_back(kwToken(Kw::And));
        jet.push_back(punct(Tk::LParen));
        append(jet, substituteAliases(s, where, aliases));
        jet.push_back(punct(Tk::RParen));
      }
    }
    return deleteStatement(jet, 0);
  }
  Tokens out;
  out.push_back(kwToken(Kw::Delete));
  out.push_back(kwToken(Kw::From));
  out.push_back(nameToken(target));
  if (where.valid()) {
    out.push_back(kwToken(Kw::Where));
    append(out, expr(s, where.b, where.e));
  }
  Translation t;
  t.sql = render(out);
  finish(t);
  return t;
}

Translation Translator::updateStatement(const Tokens& s) {
  const int n = int(s.size());
  if (n < 4 || !s[1].isName() || !s[2].is(Kw::Set))
    syntaxError(QStringLiteral("UPDATE 语句应为 UPDATE 表 SET …"));
  if (savedQuery(s[1].text)) throw Error(QStringLiteral("不能更新查询 ") + s[1].text + QStringLiteral("。"));
  int whereAt = n;
  for (int i = 3, depth = 0; i < n; ++i) {
    if (s[size_t(i)].kind == Tk::LParen)
      ++depth;
    else if (s[size_t(i)].kind == Tk::RParen)
      --depth;
    else if (depth == 0 && s[size_t(i)].is(Kw::Where)) {
      whereAt = i;
      break;
    }
  }
  Tokens out;
  out.push_back(kwToken(Kw::Update));
  out.push_back(nameToken(s[1].text));
  out.push_back(kwToken(Kw::Set));
  const auto sets = splitCommas(s, 3, whereAt);
  for (size_t k = 0; k < sets.size(); ++k) {
    Range r = sets[k];
    int eq = -1;
    for (int i = r.b; i < r.e; ++i)
      if (s[size_t(i)].isOp("=")) {
        eq = i;
        break;
      }
    if (eq < 0) syntaxError(QStringLiteral("SET 中缺少 ="));
    // target: name or qualifier.name
    if (!(eq - r.b == 1 && s[size_t(r.b)].isName()) &&
        !(eq - r.b == 3 && s[size_t(r.b)].isName() && s[size_t(r.b + 1)].kind == Tk::Dot &&
          s[size_t(r.b + 2)].isName()))
      syntaxError(QStringLiteral("SET 的目标应为字段名"));
    if (k) out.push_back(punct(Tk::Comma));
    out.push_back(nameToken(s[size_t(eq - 1)].text));
    out.push_back(opToken("="));
    append(out, expr(s, eq + 1, r.e, false));
  }
  if (whereAt < n) {
    out.push_back(kwToken(Kw::Where));
    append(out, expr(s, whereAt + 1, n));
  }
  Translation t;
  t.sql = render(out);
  finish(t);
  return t;
}

Translation Translator::insertStatement(const Tokens& s) {
  const int n = int(s.size());
  if (n < 4 || !s[1].is(Kw::Into) || !s[2].isName())
    syntaxError(QStringLiteral("INSERT 语句应为 INSERT INTO 表 …"));
  Tokens out;
  out.push_back(kwToken(Kw::Insert));
  out.push_back(kwToken(Kw::Into));
  out.push_back(nameToken(s[2].text));
  int i = 3;
  if (s[3].kind == Tk::LParen && !isQuery(s, 4, closeOf(s, 3, n))) {
    const int c = closeOf(s, 3, n);
    out.push_back(punct(Tk::LParen));
    const auto cols = splitCommas(s, 4, c);
    for (size_t k = 0; k < cols.size(); ++k) {
      if (cols[k].e - cols[k].b != 1 || !s[size_t(cols[k].b)].isName())
        syntaxError(QStringLiteral("INSERT 的字段列表"));
      if (k) out.push_back(punct(Tk::Comma));
      out.push_back(nameToken(s[size_t(cols[k].b)].text));
    }
    out.push_back(punct(Tk::RParen));
    i = c + 1;
  }
  if (i < n && s[size_t(i)].is(Kw::Values)) {
    out.push_back(kwToken(Kw::Values));
    ++i;
    if (i >= n || s[size_t(i)].kind != Tk::LParen) syntaxError(QStringLiteral("VALUES 之后应为 ("));
    const int c = closeOf(s, i, n);
    if (c != n - 1) syntaxError(QStringLiteral("VALUES 之后的内容无法识别"));
    out.push_back(punct(Tk::LParen));
    append(out, expr(s, i + 1, c, false));
    out.push_back(punct(Tk::RParen));
  } else if (isQuery(s, i, n)) {
    append(out, query(s, i, n, Role::Derived).toks);
  } else {
    syntaxError(QStringLiteral("INSERT 之后应为 VALUES 或 SELECT"));
  }
  Translation t;
  t.sql = render(out);
  finish(t);
  return t;
}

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

bool validName(const QString& name) {
  if (name.trimmed().isEmpty() || name.size() > 64) return false;
  for (QChar ch : name)
    if (ch == QLatin1Char('[') || ch == QLatin1Char(']') || ch == QLatin1Char('"') ||
        ch == QLatin1Char('`') || ch == QLatin1Char('.') || ch == QLatin1Char('\'') || ch.unicode() < 0x20)
      return false;
  return true;
}

Translation Translator::create(const Tokens& s) {
  const int n = int(s.size());
  Translation t;
  if (n >= 3 && s[1].is(Kw::Table) && s[2].isName()) {
    const std::vector<Range> items = createTableItems(s);
    if (!validName(s[2].text)) throw Error(QStringLiteral("无效的表名：") + s[2].text);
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
    if (!validName(t.queryName)) throw Error(QStringLiteral("无效的查询名：") + t.queryName);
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

Translation Translator::run(const QString& jetSql) {
  Tokens s = tokenize(jetSql);
  while (!s.empty() && s.back().kind == Tk::Semi) s.pop_back();
  if (s.empty()) {
    Translation t;
    t.kind = StatementKind::Nothing;
    return t;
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

}  // namespace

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

QStringList tableRefs(const Tokens& s, int begin) {
  QStringList out;
  const int n = int(s.size());
  // Per parenthesis depth: inside a FROM list, and after ON (an expression).
  std::vector<char> inFrom(1, 0), afterOn(1, 0);
  auto add = [&](const Token& t) {
    const QString key = t.text.toLower();
    if (!out.contains(key)) out << key;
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
  if (e - b >= 2 && s[size_t(b)].isName() && !validName(s[size_t(b)].text))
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

}  // namespace jetdb
