#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/db/JetTranslatorParts.h"

// Queries: SELECT with its TOP, aliases and row order, UNION, FROM lists and
// joins, subqueries.

namespace jetdb::detail {

bool unionOperands(const Tokens& s, int body, bool all, std::vector<Range>* parts) {
  const int n = int(s.size());
  int start = body;
  for (int i = body, depth = 0; i < n; ++i) {
    const Tk k = s[size_t(i)].kind;
    if (k == Tk::LParen) ++depth;
    if (k == Tk::RParen) --depth;
    if (depth || !s[size_t(i)].is(Kw::Union)) continue;
    if ((i + 1 < n && s[size_t(i + 1)].is(Kw::All)) != all) return false;
    parts->push_back({start, i});
    start = all ? i + 2 : i + 1;
  }
  parts->push_back({start, n});
  return true;
}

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

namespace {

// Matches tokens [b, e) against a pattern written in Jet SQL. Every name of
// the pattern other than a function stands for one name of the query: the
// first time it is met it takes that name, later it must meet the same one.
bool matchPattern(const Tokens& s, int b, int e, const QString& pattern, QHash<QString, QString>& bound) {
  static const QStringList functions{QStringLiteral("round"), QStringLiteral("iif"), QStringLiteral("sum")};
  const Tokens p = tokenize(pattern);
  if (int(p.size()) != e - b) return false;
  for (size_t k = 0; k < p.size(); ++k) {
    const Token& want = p[k];
    const Token& got = s[size_t(b) + k];
    if (want.isName() && !functions.contains(want.text, Qt::CaseInsensitive)) {
      if (!got.isName()) return false;
      const auto it = bound.constFind(want.text);
      if (it == bound.constEnd()) {
        bound.insert(want.text, got.text);
      } else if (it->compare(got.text, Qt::CaseInsensitive) != 0) {
        return false;
      }
      continue;
    }
    if (got.kind != want.kind || got.kw != want.kw || got.text.compare(want.text, Qt::CaseInsensitive) != 0)
      return false;
  }
  return true;
}

}  // namespace

namespace {

// What runningSum recognises: the source read twice, the join's keys and
// order (month, voucher, text), each balance and the grouped columns.
struct RunningTotal {
  QString alias, f, x, y, places;
};
struct RunningSumShape {
  QString source;
  QStringList keys;
  QString m, p, z;
  std::vector<RunningTotal> totals;
  QStringList cols;
};

bool matchRunningSum(const Tokens& s, const Core& c, RunningSumShape& r) {
  if (c.distinct >= 0 || c.topN >= 0 || c.having.valid() || !c.order.empty() || !c.from.valid() ||
      !c.where.valid() || c.group.empty() || c.items.size() <= c.group.size())
    return false;

  // FROM r [AS] x, r [AS] y
  QString& source = r.source;
  QString alias1, alias2;
  {
    int i = c.from.b;
    auto table = [&](QString& name, QString& alias) {
      if (i >= c.from.e || !s[size_t(i)].isName()) return false;
      name = s[size_t(i++)].text;
      if (i < c.from.e && s[size_t(i)].is(Kw::As)) ++i;
      if (i >= c.from.e || !s[size_t(i)].isName()) return false;
      alias = s[size_t(i++)].text;
      return true;
    };
    QString second;
    if (!table(source, alias1)) return false;
    if (i >= c.from.e || s[size_t(i++)].kind != Tk::Comma) return false;
    if (!table(second, alias2) || i != c.from.e) return false;
    if (second.compare(source, Qt::CaseInsensitive) != 0 || alias1.compare(alias2, Qt::CaseInsensitive) == 0)
      return false;
  }

  // (a.k1=b.k1) And … (a.kn=b.kn) And (the order), for one to three keys.
  QHash<QString, QString> v;
  QStringList& keys = r.keys;
  for (int n = 1; n <= 3 && keys.isEmpty(); ++n) {
    QString pattern;
    for (int k = 1; k <= n; ++k) pattern += QStringLiteral("(a.k%1=b.k%1) And ").arg(k);
    pattern += QStringLiteral(
        "((b.m<a.m) Or ((b.m=a.m) And (b.p<a.p)) Or ((b.m=a.m) And (b.p=a.p) And (b.z<=a.z)))");
    QHash<QString, QString> bound;
    if (!matchPattern(s, c.where.b, c.where.e, pattern, bound)) continue;
    v = bound;
    for (int k = 1; k <= n; ++k) keys << v.value(QStringLiteral("k%1").arg(k));
  }
  if (keys.isEmpty()) return false;
  auto same = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; };
  const QString a = v.value(QStringLiteral("a")), bq = v.value(QStringLiteral("b"));
  if (!((same(a, alias1) && same(bq, alias2)) || (same(a, alias2) && same(bq, alias1)))) return false;

  // Each balance: round(iif(a.f=0,(sum(b.x)-sum(b.y)),(sum(b.y)-sum(b.x))),d).
  std::vector<RunningTotal>& totals = r.totals;
  for (size_t k = c.group.size(); k < c.items.size(); ++k) {
    const Item item = analyzeItem(s, c.items[k]);
    if (item.alias.isEmpty()) return false;
    const int e = item.expr.e;
    // The places: one number before the closing bracket.
    if (e - item.expr.b < 3 || s[size_t(e - 1)].kind != Tk::RParen || s[size_t(e - 2)].kind != Tk::Number ||
        s[size_t(e - 3)].kind != Tk::Comma)
      return false;
    const QString places = s[size_t(e - 2)].text;
    QHash<QString, QString> w{{QStringLiteral("a"), a}, {QStringLiteral("b"), bq}};
    if (!matchPattern(
            s, item.expr.b, e,
            QStringLiteral("round(iif(a.f=0,(sum(b.x)-sum(b.y)),(sum(b.y)-sum(b.x))),%1)").arg(places), w))
      return false;
    const RunningTotal t{item.alias, w.value(QStringLiteral("f")), w.value(QStringLiteral("x")),
                         w.value(QStringLiteral("y")), places};
    if (same(t.x, t.y)) return false;
    totals.push_back(t);
  }
  r.m = v.value(QStringLiteral("m"));
  r.p = v.value(QStringLiteral("p"));
  r.z = v.value(QStringLiteral("z"));
  const QStringList order = keys + QStringList{r.m, r.p, r.z};
  for (int i = 0; i < order.size(); ++i)
    for (int j = i + 1; j < order.size(); ++j)
      if (same(order[i], order[j])) return false;

  // GROUP BY a.g1, … and the same a.g1, … as the select list.
  QStringList& cols = r.cols;
  for (size_t k = 0; k < c.group.size(); ++k) {
    const Range g = c.group[k];
    if (g.e - g.b != 3 || !s[size_t(g.b)].isName() || !same(s[size_t(g.b)].text, a) ||
        s[size_t(g.b + 1)].kind != Tk::Dot || !s[size_t(g.b + 2)].isName())
      return false;
    const QString col = s[size_t(g.b + 2)].text;
    if (std::any_of(cols.begin(), cols.end(), [&](const QString& o) { return same(o, col); })) return false;
    const Range item = c.items[k];
    if (!sameTokens(s, item.b, item.e, s, g.b, g.e)) return false;
    cols << col;
  }
  auto grouped = [&](const QString& col) {
    return std::any_of(cols.begin(), cols.end(), [&](const QString& o) { return same(o, col); });
  };
  for (const QString& col : order)
    if (!grouped(col)) return false;
  for (const RunningTotal& t : totals)
    if (!grouped(t.f)) return false;
  return true;
}

}  // namespace

// The running balance of the ledgers joins a query to itself: each row of a
// with the sums of every row b of the same keys up to it in (m, p, z). The
// join grows with the square of an account's rows, so exactly that shape is
// computed with window sums over the source read once. Rows of a that are
// alike are one group whose sums count every one of them; b's with a NULL
// in the order match no row, as in the join, and rows that match none drop.
// The keys are one or more equalities (an account, or an account and an
// item); the balances one or more (an amount, and a quantity beside it).
bool Translator::runningSum(const Tokens& s, const Core& c, Role role, QueryOut& out) {
  RunningSumShape shape;
  if (!matchRunningSum(s, c, shape)) return false;
  const QString& source = shape.source;
  const QStringList& keys = shape.keys;
  const QString &m = shape.m, &p = shape.p, &z = shape.z;
  const std::vector<RunningTotal>& totals = shape.totals;
  const QStringList& cols = shape.cols;
  const QStringList order = keys + QStringList{m, p, z};

  const SavedQuery* saved = savedQuery(source);
  if (saved) m_queries.insert(saved->name.toLower());
  QStringList quotedKeys;
  for (const QString& k : keys) quotedKeys << quoteName(k);
  const QString K = quotedKeys.join(QStringLiteral(", ")), M = quoteName(m), P = quoteName(p),
                Z = quoteName(z);
  QString list;
  for (const QString& col : cols)
    list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + quoteName(col);
  // Rows of b before a's month, before a's voucher in its month, and up to
  // a's text (ties included) in its voucher; a NULL in a's order ends the
  // levels it takes part in, a NULL in b's keeps b out.
  auto levels = [&](const QString& fn, const QString& what) {
    const QString l1 = QStringLiteral(
                           "coalesce(%1(CASE WHEN %2 IS NOT NULL THEN %3 END) OVER (PARTITION BY %4 "
                           "ORDER BY %2 GROUPS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)")
                           .arg(fn, M, what, K);
    const QString l2 = QStringLiteral(
                           "iif(%1 IS NULL, 0, coalesce(%2(CASE WHEN %1 IS NOT NULL THEN %3 END) OVER "
                           "(PARTITION BY %4, %5 ORDER BY %1 GROUPS BETWEEN UNBOUNDED PRECEDING AND 1 "
                           "PRECEDING), 0))")
                           .arg(P, fn, what, K, M);
    const QString l3 = QStringLiteral(
                           "iif(%1 IS NULL OR %2 IS NULL, 0, coalesce(%3(CASE WHEN %2 IS NOT NULL THEN "
                           "%4 END) OVER (PARTITION BY %5, %6, %1 ORDER BY %2 GROUPS BETWEEN UNBOUNDED "
                           "PRECEDING AND CURRENT ROW), 0))")
                           .arg(P, Z, fn, what, K, M);
    return QStringLiteral("(%1 + %2 + %3)").arg(l1, l2, l3);
  };
  // Without a NULL in the order, the three levels are one running window in
  // (month, voucher, text) order, ties included: one sort instead of three.
  // The source is read once into __jet_rs; the level form runs only when a
  // NULL is there, the one-window form only when none is.
  QStringList nullTests;
  for (const QString& col : order) nullTests << quoteName(col) + QStringLiteral(" IS NULL");
  const QString nulls =
      QStringLiteral("(SELECT 1 FROM __jet_rs WHERE %1)").arg(nullTests.join(QStringLiteral(" OR ")));
  const QString window =
      QStringLiteral(
          "(PARTITION BY %1 ORDER BY %2, %3, %4 GROUPS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)")
          .arg(K, M, P, Z);
  QString oneWindow = QStringLiteral("SELECT %1, 1 AS __jet_n").arg(list);
  QString levelled = QStringLiteral("SELECT %1, %2 AS __jet_n")
                         .arg(list, levels(QStringLiteral("count"), QStringLiteral("1")));
  for (size_t t = 0; t < totals.size(); ++t) {
    const QString X = quoteName(totals[t].x), Y = quoteName(totals[t].y), n = QString::number(t);
    oneWindow += QStringLiteral(
                     ", count(%1) OVER %3 AS __jet_nx%4, sum(%1) OVER %3 AS __jet_sx%4, count(%2) "
                     "OVER %3 AS __jet_ny%4, sum(%2) OVER %3 AS __jet_sy%4")
                     .arg(X, Y, window, n);
    levelled += QStringLiteral(", %1 AS __jet_nx%5, %2 AS __jet_sx%5, %3 AS __jet_ny%5, %4 AS __jet_sy%5")
                    .arg(levels(QStringLiteral("count"), X), levels(QStringLiteral("sum"), X),
                         levels(QStringLiteral("count"), Y), levels(QStringLiteral("sum"), Y), n);
  }
  oneWindow += QStringLiteral(" FROM __jet_rs WHERE NOT EXISTS %1").arg(nulls);
  levelled += QStringLiteral(" FROM __jet_rs WHERE EXISTS %1").arg(nulls);
  // One grouping over both forms: it folds the duplicate rows of the source
  // (their count multiplies the sums, as the join counts each of them) and
  // sorts by the same keys Jet sorts a grouping by, so SQLite sorts once.
  const QString source2 = QStringLiteral("(WITH __jet_rs AS MATERIALIZED (SELECT * FROM %1) %2 UNION ALL %3)")
                              .arg(quoteName(saved ? saved->name : source), oneWindow, levelled);
  // Where no two source rows are alike on the grouped columns (an opening
  // row and per-voucher groups), each group is one row: no fold, no sort.
  const bool distinct = saved && rowsDistinctOn(m_cat, saved->name, cols);
  QStringList present;
  for (const QString& k : quotedKeys) present << k + QStringLiteral(" IS NOT NULL");
  QString rest = QStringLiteral("WHERE %1 AND %2 IS NOT NULL AND __jet_n > 0")
                     .arg(present.join(QStringLiteral(" AND ")), M);
  if (!distinct) rest += QStringLiteral(" GROUP BY ") + list;

  // The balances themselves go through the translation of round and iif.
  std::vector<Tokens> balances;
  for (size_t t = 0; t < totals.size(); ++t) {
    const QString n = QString::number(t);
    const QString tx =
        distinct ? QStringLiteral("iif([__jet_nx%1]>0,[__jet_sx%1],Null)").arg(n)
                 : QStringLiteral("iif(max([__jet_nx%1])>0,count(*)*max([__jet_sx%1]),Null)").arg(n);
    const QString ty =
        distinct ? QStringLiteral("iif([__jet_ny%1]>0,[__jet_sy%1],Null)").arg(n)
                 : QStringLiteral("iif(max([__jet_ny%1])>0,count(*)*max([__jet_sy%1]),Null)").arg(n);
    const Tokens jet = tokenize(
        QStringLiteral("round(iif([%1]=0,(%2-%3),(%3-%2)),%4)").arg(totals[t].f, tx, ty, totals[t].places));
    balances.push_back(expr(jet, 0, int(jet.size())));
  }

  Tokens& o = out.toks;
  o.push_back(kwToken(Kw::Select));
  for (const QString& col : cols) {
    o.push_back(nameToken(col));
    o.push_back(punct(Tk::Comma));
  }
  for (size_t t = 0; t < balances.size(); ++t) {
    if (t) o.push_back(punct(Tk::Comma));
    append(o, balances[t]);
    o.push_back(kwToken(Kw::As));
    o.push_back(nameToken(totals[t].alias));
  }
  o.push_back(kwToken(Kw::From));
  o.push_back(funcToken(source2));
  o.push_back(funcToken(rest));
  if (role != Role::Branch && role != Role::Expr) {
    // Jet sorts a grouping by its keys.
    o.push_back(kwToken(Kw::Order));
    o.push_back(kwToken(Kw::By));
    for (qsizetype k = 0; k < cols.size(); ++k) {
      if (k) o.push_back(punct(Tk::Comma));
      o.push_back(nameToken(cols[k]));
    }
    out.needsWrap = true;
    // Without the fold nothing sorts on the way: a reader that takes the
    // rows in no order of its own leaves this one out.
    if (distinct) out.orderCols = cols;
  }
  return true;
}

namespace {

bool namedFunction(const Tokens& s, int i, int e, const char* name) {
  return i + 1 < e && (s[size_t(i)].kind == Tk::Ident || s[size_t(i)].kind == Tk::Func) &&
         s[size_t(i)].text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0 &&
         s[size_t(i + 1)].kind == Tk::LParen;
}

// q . c at i: the qualifier and the column.
bool qualifiedColumn(const Tokens& s, int i, int e, QString& q, QString& col) {
  if (i + 3 > e || !s[size_t(i)].isName() || s[size_t(i + 1)].kind != Tk::Dot || !s[size_t(i + 2)].isName())
    return false;
  q = s[size_t(i)].text;
  col = s[size_t(i + 2)].text;
  return true;
}

// left(x, len(q.c)) = q.c, or the sides swapped, filling [b, e) exactly.
bool prefixTest(const Tokens& s, int b, int e, Range& x, QString& q, QString& col) {
  while (e - b >= 2 && s[size_t(b)].kind == Tk::LParen && closeOf(s, b, e) == e - 1) {
    ++b;
    --e;
  }
  auto leftCall = [&](int from, int to) {
    if (!namedFunction(s, from, to, "left")) return false;
    const int close = closeOf(s, from + 1, to);
    if (close != to - 1) return false;
    const std::vector<Range> args = splitCommas(s, from + 2, close);
    if (args.size() != 2 || args[0].empty()) return false;
    const Range len = args[1];
    QString lq, lc;
    if (len.e - len.b != 6 || !namedFunction(s, len.b, len.e, "len") ||
        !qualifiedColumn(s, len.b + 2, len.e - 1, lq, lc) || s[size_t(len.e - 1)].kind != Tk::RParen)
      return false;
    x = args[0];
    q = lq;
    col = lc;
    return true;
  };
  auto sameColumn = [&](int at) {
    QString cq, cc;
    return qualifiedColumn(s, at, at + 3, cq, cc) && cq.compare(q, Qt::CaseInsensitive) == 0 &&
           cc.compare(col, Qt::CaseInsensitive) == 0;
  };
  // left(...) = q.c
  if (e - b > 4 && s[size_t(e - 4)].isOp("=") && leftCall(b, e - 4) && sameColumn(e - 3)) return true;
  // q.c = left(...)
  if (e - b > 4 && s[size_t(b + 3)].isOp("=") && leftCall(b + 4, e) && sameColumn(b)) return true;
  return false;
}

// A WHERE term that reads only columns of alias q (literals, operators and
// the plain logic words besides): it can filter q's rows on their own.
bool onlyColumnsOf(const Tokens& s, const Range& t, const QString& q) {
  if (t.empty()) return false;
  for (int k = t.b; k < t.e; ++k) {
    const Token& tk = s[size_t(k)];
    if (tk.isName()) {
      if (tk.text.compare(q, Qt::CaseInsensitive) != 0 || k + 2 >= t.e || s[size_t(k + 1)].kind != Tk::Dot ||
          !s[size_t(k + 2)].isName())
        return false;
      k += 2;
      continue;
    }
    switch (tk.kind) {
      case Tk::Number:
      case Tk::String:
      case Tk::Op:
      case Tk::LParen:
      case Tk::RParen:
      case Tk::Comma:
        continue;
      case Tk::Ident: {
        const Kw w = tk.kw;
        if (w == Kw::And || w == Kw::Or || w == Kw::Not || w == Kw::Is || w == Kw::Null || w == Kw::Between ||
            w == Kw::In || w == Kw::Like || w == Kw::True || w == Kw::False)
          continue;
        return false;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// A roll-up to the parent codes joins every row to every code whose length
// it cuts itself to: "FROM r AS a, t AS b WHERE left(a.x, len(b.c)) = b.c".
// SQLite can only try every row of t for each row of r. The same rows come
// from cutting a.x to each length the codes of t have and looking the cut
// up: the test becomes "b.c = left(a.x, l.n) AND len(b.c) = l.n" over one
// more table l holding the distinct lengths, which pairs each (a, b) with
// exactly one l. Only for a comma list of tables and a test that is one of
// the WHERE's top-level AND terms, and never with a bare * that would show
// l's column. The WHERE's terms on b alone also filter the rows l takes its
// lengths from (a level-1 roll-up then cuts each line to one length only):
// a b that fails them pairs with nothing either way.
bool Translator::prefixJoin(const Tokens& s, int b, int e, const Core& c, Tokens& out) {
  if (!c.from.valid() || !c.where.valid()) return false;
  for (const Range& r : c.items) {
    const Item it = analyzeItem(s, r);
    if (it.star && it.starQualifier.isEmpty()) return false;
  }
  // The tables of the comma list, by alias; a JOIN anywhere leaves the query alone.
  QHash<QString, QString> tables;
  QHash<QString, int> tableStart;  // by alias, where the table's entry begins
  const std::vector<Range> fromList = splitCommas(s, c.from.b, c.from.e);
  for (const Range& r : fromList) {
    for (int k = r.b, depth = 0; k < r.e; ++k) {
      const Tk kind = s[size_t(k)].kind;
      if (kind == Tk::LParen) ++depth;
      if (kind == Tk::RParen) --depth;
      if (depth == 0 && s[size_t(k)].is(Kw::Join)) return false;
    }
    const int n = r.e - r.b;
    if (n < 1 || !s[size_t(r.b)].isName() || savedQuery(s[size_t(r.b)].text)) continue;
    QString alias;
    if (n == 1)
      alias = s[size_t(r.b)].text;
    else if (n == 2 && s[size_t(r.b + 1)].isName())
      alias = s[size_t(r.b + 1)].text;
    else if (n == 3 && s[size_t(r.b + 1)].is(Kw::As) && s[size_t(r.b + 2)].isName())
      alias = s[size_t(r.b + 2)].text;
    else
      continue;
    tables.insert(alias.toLower(), s[size_t(r.b)].text);
    tableStart.insert(alias.toLower(), r.b);
  }
  if (tables.isEmpty()) return false;
  // Top-level AND terms of the WHERE; an OR at that level leaves it alone.
  std::vector<Range> terms;
  {
    int start = c.where.b, depth = 0;
    bool between = false;
    for (int k = c.where.b; k < c.where.e; ++k) {
      const Token& t = s[size_t(k)];
      if (t.kind == Tk::LParen) ++depth;
      if (t.kind == Tk::RParen) --depth;
      if (depth) continue;
      if (t.is(Kw::Or)) return false;
      if (t.is(Kw::Between)) between = true;
      if (t.is(Kw::And)) {
        if (between) {
          between = false;
          continue;
        }
        terms.push_back({start, k});
        start = k + 1;
      }
    }
    terms.push_back({start, c.where.e});
  }
  Tokens where;
  QHash<int, Tokens> beforeTable;  // the lengths, put in front of the codes they cut to
  int rewritten = 0, at = c.where.b;
  for (const Range& t : terms) {
    Range x;
    QString q, col;
    if (!prefixTest(s, t.b, t.e, x, q, col) || !tables.contains(q.toLower())) continue;
    const QString lens = QStringLiteral("__jet_lens%1").arg(++rewritten);
    const QString column = QStringLiteral("[%1].[%2]").arg(q, col);
    Tokens& extraFrom = beforeTable[tableStart.value(q.toLower())];
    append(extraFrom, tokenize(QStringLiteral("(SELECT DISTINCT len(%1) AS __jet_len FROM [%2] AS [%3]")
                                   .arg(column, tables.value(q.toLower()), q)));
    bool first = true;
    for (const Range& f : terms) {
      Range fx;
      QString fq, fcol;
      if (prefixTest(s, f.b, f.e, fx, fq, fcol) || !onlyColumnsOf(s, f, q)) continue;
      append(extraFrom, tokenize(first ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")));
      append(extraFrom, s, f.b, f.e);
      append(extraFrom, tokenize(QStringLiteral(")")));
      first = false;
    }
    // CROSS JOIN keeps the lengths before the codes in SQLite's loops, so
    // each cut is looked up in the codes' index; left to itself the planner
    // may try every code of the level for each line instead.
    append(extraFrom, tokenize(QStringLiteral(") AS ") + lens + QStringLiteral(" CROSS JOIN ")));
    append(where, s, at, t.b);
    const Tokens head = tokenize(QStringLiteral("(") + column + QStringLiteral(" = left("));
    const Tokens tail =
        tokenize(QStringLiteral(", %1.__jet_len) AND len(%2) = %1.__jet_len)").arg(lens, column));
    append(where, head);
    append(where, s, x.b, x.e);
    append(where, tail);
    at = t.e;
  }
  if (!rewritten) return false;
  append(where, s, at, c.where.e);
  // The tables whose values are cut come first, the codes after them by
  // CROSS JOIN: with statistics at hand the planner would otherwise loop
  // over the lengths outside the lines and index the lines for each length.
  append(out, s, b, c.from.b);
  bool first = true;
  for (const Range& r : fromList) {
    if (beforeTable.contains(r.b)) continue;
    if (!first) append(out, tokenize(QStringLiteral(",")));
    append(out, s, r.b, r.e);
    first = false;
  }
  for (const Range& r : fromList) {
    if (!beforeTable.contains(r.b)) continue;
    if (!first) append(out, tokenize(QStringLiteral("CROSS JOIN")));
    append(out, beforeTable.value(r.b));
    append(out, s, r.b, r.e);
    first = false;
  }
  append(out, s, c.from.e, c.where.b);
  append(out, where);
  append(out, s, c.where.e, e);
  return true;
}

// The select list: each item's expression with earlier aliases put in place
// of their names, rewritten for SQLite.
SelectList Translator::selectList(const Tokens& s, const Core& c) {
  SelectList list;
  for (const Range& r : c.items) {
    if (r.empty()) syntaxError(QStringLiteral("字段列表中有空项"));
    Item it = analyzeItem(s, r);
    list.star = list.star || it.star;
    Tokens rawExpr = substituteAliases(s, it.expr, list.aliases);
    Tokens rewritten = expr(rawExpr, 0, int(rawExpr.size()));
    for (const Token& t : rewritten)
      if (t.kind == Tk::Func && isAggregate(t.text)) list.aggregate = true;
    if (!it.alias.isEmpty()) {
      const bool self = rawExpr.size() == 1 && rawExpr[0].isName() &&
                        rawExpr[0].text.compare(it.alias, Qt::CaseInsensitive) == 0;
      if (!self) list.aliases.emplace_back(it.alias.toLower(), rawExpr);
    }
    list.rawExprs.push_back(std::move(rawExpr));
    list.outItems.push_back(std::move(rewritten));
    list.items.push_back(it);
  }
  return list;
}

// A top select over one plain table gets the table's rowid, so that its rows
// can be written back.
void Translator::addRowid(const Tokens& s, const Core& c, Role role, const std::vector<Source>& sources,
                          SelectList& list) {
  const bool writable =
      m_rowid && role == Role::Top && c.from.valid() && c.group.empty() && !c.having.valid() &&
      c.distinct < 0 && !list.aggregate && c.from.e - c.from.b >= 1 && sources.size() == 1 &&
      s[size_t(c.from.b)].isName() && !savedQuery(s[size_t(c.from.b)].text) &&
      (c.from.e - c.from.b == 1 || (c.from.e - c.from.b == 2 && s[size_t(c.from.b + 1)].isName()) ||
       (c.from.e - c.from.b == 3 && s[size_t(c.from.b + 1)].is(Kw::As)));
  if (!writable) return;
  m_writable = s[size_t(c.from.b)].text;
  Tokens rowid;
  rowid.push_back(nameToken(sources[0].qualifier));
  rowid.push_back(punct(Tk::Dot));
  rowid.push_back(raw("rowid"));
  list.outItems.push_back(rowid);
  Item it;
  it.alias = it.outName = QStringLiteral("__jet_rowid");
  list.items.push_back(it);
  list.rawExprs.emplace_back();
}

// The select's own ORDER BY, and the output columns it sorts by while each
// of its terms names one.
RowOrder Translator::explicitOrder(const Tokens& s, const Core& c, const SelectList& list) {
  RowOrder order;
  for (const Range& r : c.order) {
    if (r.empty()) syntaxError(QStringLiteral("ORDER BY 中有空项"));
    order.terms.push_back(collated(expr(s, r.b, r.e)));
    if (!order.mapping) continue;
    const bool desc = s[size_t(r.e - 1)].is(Kw::Desc);
    const int len = r.e - r.b - ((desc || s[size_t(r.e - 1)].is(Kw::Asc)) ? 1 : 0);
    const Range term{r.b, r.b + len};
    QString name;
    for (const Item& it : list.items) {
      if (it.star || it.outName.isEmpty()) continue;
      if (sameTokens(s, term.b, term.e, s, it.expr.b, it.expr.e) ||
          (len == 1 && s[size_t(term.b)].isName() &&
           s[size_t(term.b)].text.compare(it.alias.isEmpty() ? QString() : it.alias, Qt::CaseInsensitive) ==
               0)) {
        name = it.outName;
        break;
      }
    }
    if (name.isEmpty() && list.star) {
      if (len == 1 && s[size_t(term.b)].isName()) name = s[size_t(term.b)].text;
      if (len == 3 && s[size_t(term.b)].isName() && s[size_t(term.b + 1)].kind == Tk::Dot &&
          s[size_t(term.b + 2)].isName())
        name = s[size_t(term.b + 2)].text;
    }
    if (name.isEmpty() && len == 1 && s[size_t(term.b)].kind == Tk::Number) {
      const int k = s[size_t(term.b)].text.toInt() - 1;
      if (k >= 0 && k < int(list.items.size())) name = list.items[size_t(k)].outName;
    }
    if (name.isEmpty()) {
      order.mapping = false;
    } else {
      order.columns << name + (desc ? QStringLiteral(" DESC") : QString());
    }
  }
  return order;
}

// The order Jet gives a select without ORDER BY: a grouping by its keys,
// duplicates removed by sorting, else the order of the first source.
void Translator::implicitOrder(const Tokens& s, const Core& c, Role role, const SelectList& list,
                               const std::vector<Source>& sources, RowOrder& order) {
  if (!c.group.empty()) {
    for (const Range& g : c.group) order.terms.push_back(collated(expr(s, g.b, g.e)));
  } else if (c.distinct >= 0 && !list.star && role != Role::BranchKeepOrder) {
    for (size_t k = 0; k < list.outItems.size(); ++k) {
      order.terms.push_back(collated(list.outItems[k]));
      order.columns << list.items[k].outName;
    }
    if (order.columns.contains(QString())) order.columns.clear();
  } else if (!list.aggregate && c.distinct < 0 && !sources.empty() && !sources[0].order.isEmpty()) {
    // The rows come in the order of the first source. The order is sorted
    // here by the source's columns and recorded under this select's own
    // output names; when one of them does not come out, callers cannot
    // name the order and keep the rows as they come.
    const QString& q = sources[0].qualifier;
    auto outputOf = [&](const QString& col) -> QString {
      for (const Item& it : list.items) {
        const int n = it.expr.e - it.expr.b;
        if (it.star) {
          if (it.starQualifier.isEmpty() || it.starQualifier.compare(q, Qt::CaseInsensitive) == 0) return col;
          continue;
        }
        if (it.outName.isEmpty() || n <= 0) continue;
        const Token& f = s[size_t(it.expr.b)];
        const bool bare = n == 1 && f.isName() && f.text.compare(col, Qt::CaseInsensitive) == 0;
        const bool qualified = n == 3 && f.isName() && f.text.compare(q, Qt::CaseInsensitive) == 0 &&
                               s[size_t(it.expr.b + 1)].kind == Tk::Dot &&
                               s[size_t(it.expr.b + 2)].isName() &&
                               s[size_t(it.expr.b + 2)].text.compare(col, Qt::CaseInsensitive) == 0;
        if (bare || qualified) return it.outName;
      }
      return QString();
    };
    bool named = true;
    for (const QString& col : sources[0].order) {
      Tokens term;
      const bool desc = col.endsWith(QLatin1String(" DESC"));
      const QString name = desc ? col.left(col.size() - 5) : col;
      term.push_back(nameToken(q));
      term.push_back(punct(Tk::Dot));
      term.push_back(nameToken(name));
      if (desc) term.push_back(kwToken(Kw::Desc));
      order.terms.push_back(term);
      const QString out = outputOf(name);
      if (out.isEmpty()) named = false;
      order.columns << out + (desc ? QStringLiteral(" DESC") : QString());
    }
    if (!named) order.columns.clear();
  }
}

// FROM, WHERE, GROUP BY, HAVING and, when asked, ORDER BY of a core.
void Translator::emitTail(Tokens& o, const Tokens& s, const Core& c, const Tokens& fromOut,
                          const RowOrder* order) {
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
  if (order && !order->terms.empty()) {
    o.push_back(kwToken(Kw::Order));
    o.push_back(kwToken(Kw::By));
    for (size_t k = 0; k < order->terms.size(); ++k) {
      if (k) o.push_back(punct(Tk::Comma));
      append(o, order->terms[k]);
    }
  }
}

// TOP n with ORDER BY: every row that ties with the n-th comes too. The rows
// are numbered and ranked by the order's keys in a select of their own.
QueryOut Translator::topWithTies(const Tokens& s, const Core& c, const SelectList& list,
                                 const RowOrder& order, const Tokens& fromOut, const QString& topN,
                                 bool named) {
  std::vector<Tokens> keys;
  for (const Range& r : c.order) {
    const bool dir = s[size_t(r.e - 1)].is(Kw::Desc) || s[size_t(r.e - 1)].is(Kw::Asc);
    const Range term{r.b, r.e - (dir ? 1 : 0)};
    Tokens key;
    if (term.e - term.b == 1 && s[size_t(term.b)].kind == Tk::Number) {
      const int k = s[size_t(term.b)].text.toInt() - 1;
      if (k < 0 || k >= int(list.rawExprs.size())) syntaxError(QStringLiteral("ORDER BY 的序号超出范围"));
      key = expr(list.rawExprs[size_t(k)], 0, int(list.rawExprs[size_t(k)].size()));
    } else {
      Tokens rawKey = substituteAliases(s, term, list.aliases);
      key = expr(rawKey, 0, int(rawKey.size()));
    }
    if (dir) key.push_back(s[size_t(r.e - 1)]);
    keys.push_back(collated(std::move(key)));
  }
  QueryOut out;
  Tokens& o = out.toks;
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
    for (size_t k = 0; k < list.items.size(); ++k) {
      if (k) o.push_back(punct(Tk::Comma));
      o.push_back(nameToken(QStringLiteral("__jet_c%1").arg(k)));
      o.push_back(kwToken(Kw::As));
      o.push_back(nameToken(list.items[k].outName.isEmpty() ? QStringLiteral("Expr%1").arg(1000 + k)
                                                            : list.items[k].outName));
    }
  } else {
    o.push_back(opToken("*"));
  }
  o.push_back(kwToken(Kw::From));
  o.push_back(punct(Tk::LParen));
  o.push_back(kwToken(Kw::Select));
  for (size_t k = 0; k < list.outItems.size(); ++k) {
    if (k) o.push_back(punct(Tk::Comma));
    append(o, list.outItems[k]);
    if (named) {
      o.push_back(kwToken(Kw::As));
      o.push_back(nameToken(QStringLiteral("__jet_c%1").arg(k)));
    } else if (!list.items[k].alias.isEmpty()) {
      o.push_back(kwToken(Kw::As));
      o.push_back(nameToken(list.items[k].alias));
    }
  }
  window("row_number", QStringLiteral("__jet_n"));
  window("rank", QStringLiteral("__jet_r"));
  emitTail(o, s, c, fromOut, nullptr);
  o.push_back(punct(Tk::RParen));
  o.push_back(kwToken(Kw::Where));
  o.push_back(nameToken(QStringLiteral("__jet_r")));
  o.push_back(opToken("<="));
  o.push_back(numberToken(topN));
  o.push_back(kwToken(Kw::Order));
  o.push_back(kwToken(Kw::By));
  o.push_back(nameToken(QStringLiteral("__jet_n")));
  out.needsWrap = true;
  out.orderCols = named ? order.columns : QStringList{QStringLiteral("__jet_n")};
  if (named && !order.mapping) out.orderCols.clear();
  return out;
}

namespace {

// The top-level AND terms of [b, e), each without the brackets around it as
// a whole; empty when the condition has a top-level OR, XOR or BETWEEN (its
// AND does not split the condition there).
std::vector<Range> andTerms(const Tokens& s, int b, int e) {
  std::vector<Range> terms;
  int start = b;
  for (int k = b, depth = 0; k < e; ++k) {
    const Token& t = s[size_t(k)];
    if (t.kind == Tk::LParen) ++depth;
    if (t.kind == Tk::RParen) --depth;
    if (depth) continue;
    if (t.is(Kw::Or) || t.is(Kw::Xor) || t.is(Kw::Between)) return {};
    if (t.is(Kw::And)) {
      terms.push_back({start, k});
      start = k + 1;
    }
  }
  terms.push_back({start, e});
  for (Range& r : terms) {
    while (r.e - r.b >= 2 && s[size_t(r.b)].kind == Tk::LParen && closeOf(s, r.b, r.e) == r.e - 1) {
      ++r.b;
      --r.e;
    }
    if (r.empty()) return {};
  }
  return terms;
}

// A term of names, values and comparisons only (no call, no subquery, no
// other operator), as a key that is the same for the same term: names in
// lower case without the qualifier, which must be one of qualifiers. Empty
// for any other term.
QString termKey(const Tokens& s, Range r, const QStringList& qualifiers, QStringList* names) {
  QString key;
  for (int k = r.b; k < r.e; ++k) {
    const Token& t = s[size_t(k)];
    if (t.isName()) {
      if (k + 1 < r.e && s[size_t(k + 1)].kind == Tk::LParen) return {};
      QString name = t.text;
      if (k + 2 < r.e && s[size_t(k + 1)].kind == Tk::Dot) {
        if (!s[size_t(k + 2)].isName()) return {};
        if (!std::any_of(qualifiers.begin(), qualifiers.end(),
                         [&](const QString& q) { return q.compare(name, Qt::CaseInsensitive) == 0; }))
          return {};
        name = s[size_t(k + 2)].text;
        k += 2;
      }
      names->append(name.toLower());
      key += QStringLiteral("n:") + name.toLower();
    } else if (t.kind == Tk::Number) {
      key += QStringLiteral("d:") + t.text;
    } else if (t.kind == Tk::String) {
      key += (t.collate ? QStringLiteral("S:") : QStringLiteral("s:")) + t.text;
    } else if (isComparison(t) || t.kind == Tk::LParen || t.kind == Tk::RParen) {
      key += QStringLiteral("o:") + t.text;
    } else {
      return {};
    }
    key += QChar(0);
  }
  return key;
}

}  // namespace

// A select over a saved query that only filters a table (SELECT * FROM t
// WHERE …) need not test again what that query's WHERE already holds: a
// top-level term of both that compares only columns, parameters and values
// is true for every row the query gives. SQLite cannot tell the two apart
// and tests it once more on every row:
//   SELECT … FROM v WHERE (year=myYear) And (month<=myMonth)
// over v = SELECT * FROM pzGL WHERE … And (year=myYear) becomes
//   SELECT … FROM v WHERE (month<=myMonth).
// Not in a subquery of an expression, where a name may be the outer
// query's column.
bool Translator::dropImpliedTerms(const Tokens& s, int b, int e, const Core& c, Tokens& out) {
  if (!c.where.valid() || !c.from.valid()) return false;
  // FROM one saved query, with or without an alias.
  int i = c.from.b;
  if (!s[size_t(i)].isName()) return false;
  const SavedQuery* source = savedQuery(s[size_t(i)].text);
  if (!source) return false;
  QStringList outer{s[size_t(i++)].text};
  if (i < c.from.e && s[size_t(i)].is(Kw::As)) ++i;
  if (i < c.from.e) {
    if (!s[size_t(i)].isName()) return false;
    outer = QStringList{s[size_t(i++)].text};
  }
  if (i != c.from.e) return false;
  // Names the select gives to other values stay out of it (a column named
  // as itself is the column).
  QStringList aliases;
  for (const Range& r : c.items) {
    const Item it = analyzeItem(s, r);
    if (it.alias.isEmpty()) continue;
    if (it.star || it.expr.empty()) return false;
    const Token& last = s[size_t(it.expr.e - 1)];
    const bool self = last.isName() && last.text.compare(it.alias, Qt::CaseInsensitive) == 0 &&
                      (it.expr.e - it.expr.b == 1 ||
                       (it.expr.e - it.expr.b == 3 && s[size_t(it.expr.b + 1)].kind == Tk::Dot));
    if (!self) aliases << it.alias.toLower();
  }

  // The saved query: SELECT * FROM one table WHERE …, nothing else.
  const Tokens v = tokenize(source->jetSql);
  const int body = parametersClause(v, nullptr);
  const int n = int(v.size());
  if (body >= n || !v[size_t(body)].is(Kw::Select)) return false;
  for (int k = body, depth = 0; k < n; ++k) {
    if (v[size_t(k)].kind == Tk::LParen) ++depth;
    if (v[size_t(k)].kind == Tk::RParen) --depth;
    if (depth == 0 && (v[size_t(k)].is(Kw::Union) || v[size_t(k)].kind == Tk::Semi)) return false;
  }
  const Core vc = parseCore(v, body, n);
  if (vc.distinct >= 0 || vc.topN >= 0 || vc.into.valid() || !vc.group.empty() || vc.having.valid() ||
      !vc.where.valid() || !vc.from.valid() || vc.items.size() != 1)
    return false;
  const Item star = analyzeItem(v, vc.items.front());
  if (!star.star || !star.starQualifier.isEmpty()) return false;
  int j = vc.from.b;
  if (!v[size_t(j)].isName() || savedQuery(v[size_t(j)].text)) return false;
  QStringList inner{v[size_t(j++)].text};
  if (j < vc.from.e && v[size_t(j)].is(Kw::As)) ++j;
  if (j < vc.from.e) {
    if (!v[size_t(j)].isName()) return false;
    inner = QStringList{v[size_t(j++)].text};
  }
  if (j != vc.from.e) return false;

  QSet<QString> held;
  for (const Range& r : andTerms(v, vc.where.b, vc.where.e)) {
    QStringList names;
    const QString key = termKey(v, r, inner, &names);
    if (!key.isEmpty()) held.insert(key);
  }
  if (held.isEmpty()) return false;

  const std::vector<Range> terms = andTerms(s, c.where.b, c.where.e);
  std::vector<Range> kept;
  for (const Range& r : terms) {
    QStringList names;
    const QString key = termKey(s, r, outer, &names);
    const bool aliased =
        std::any_of(names.begin(), names.end(), [&](const QString& name) { return aliases.contains(name); });
    if (key.isEmpty() || aliased || !held.contains(key)) kept.push_back(r);
  }
  if (kept.size() == terms.size()) return false;

  // The select again: what comes before WHERE, the terms kept, what follows.
  append(out, s, b, kept.empty() ? c.where.b - 1 : c.where.b);
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k) out.push_back(kwToken(Kw::And));
    out.push_back(punct(Tk::LParen));
    append(out, s, kept[k].b, kept[k].e);
    out.push_back(punct(Tk::RParen));
  }
  append(out, s, c.where.e, e);
  return true;
}

QueryOut Translator::core(const Tokens& s, int b, int e, Role role) {
  const Core c = parseCore(s, b, e);
  if (c.into.valid()) syntaxError(QStringLiteral("此处不能使用 SELECT … INTO"));
  if (Tokens lean; role != Role::Expr && dropImpliedTerms(s, b, e, c, lean))
    return core(lean, 0, int(lean.size()), role);
  if (Tokens joined; prefixJoin(s, b, e, c, joined)) return core(joined, 0, int(joined.size()), role);
  if (QueryOut rs; runningSum(s, c, role, rs)) return rs;
  if (Tokens apart; groupApart(s, c, apart)) return core(apart, 0, int(apart.size()), role);

  SelectList list = selectList(s, c);
  std::vector<Source> sources;
  Tokens fromOut;
  if (c.from.valid()) fromOut = from(s, c.from.b, c.from.e, &sources);
  addRowid(s, c, role, sources, list);

  // Row order: the select's own, or what Jet gives without one.
  RowOrder order = explicitOrder(s, c, list);
  const bool branch = role == Role::Branch || role == Role::BranchKeepOrder;
  if (order.terms.empty() && role != Role::Branch && role != Role::Expr)
    implicitOrder(s, c, role, list, sources, order);

  const QString topN = c.topN >= 0 ? s[size_t(c.topN)].text : QString();
  const bool ties = !topN.isEmpty() && !c.order.empty() && !branch && c.distinct < 0;
  const bool named =
      std::none_of(list.items.begin(), list.items.end(), [](const Item& it) { return it.star; });
  if (ties && (named || role != Role::Expr)) return topWithTies(s, c, list, order, fromOut, topN, named);

  QueryOut out;
  Tokens& o = out.toks;
  o.push_back(kwToken(Kw::Select));
  if (c.distinct >= 0) o.push_back(kwToken(Kw::Distinct));
  for (size_t k = 0; k < list.outItems.size(); ++k) {
    if (k) o.push_back(punct(Tk::Comma));
    append(o, list.outItems[k]);
    if (!list.items[k].alias.isEmpty()) {
      o.push_back(kwToken(Kw::As));
      o.push_back(nameToken(list.items[k].alias));
    }
  }
  emitTail(o, s, c, fromOut, &order);
  if (!topN.isEmpty()) {
    o.push_back(raw("LIMIT"));
    o.push_back(numberToken(topN));
  }
  out.needsWrap = !order.terms.empty() || !topN.isEmpty();
  out.orderCols = order.columns;
  return out;
}

namespace {

// The query without its final ORDER BY when every term of that order is one
// of its recorded order columns; else empty.
QString unordered(const QueryOut& q) {
  if (q.orderCols.isEmpty()) return QString();
  const Tokens& t = q.toks;
  int order = -1;
  for (int i = 0, depth = 0; i < int(t.size()); ++i) {
    const Token& k = t[size_t(i)];
    if (k.kind == Tk::LParen) ++depth;
    if (k.kind == Tk::RParen) --depth;
    if (depth) continue;
    if (k.is(Kw::Order) && i + 1 < int(t.size()) && t[size_t(i + 1)].is(Kw::By)) order = i;
    // TOP n: the order chooses the rows
    if ((k.kind == Tk::Func && k.text == QLatin1String("LIMIT")) ||
        (k.isName() && k.text.startsWith(QLatin1String("__jet_"))))
      if (order >= 0) return QString();
  }
  if (order < 0 || int(splitCommas(t, order + 2, int(t.size())).size()) != q.orderCols.size())
    return QString();
  return render(t, 0, order);
}

}  // namespace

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
    t.sqlUnordered = unordered(plain);
  } else {
    t.sql = render(q.toks);
    t.sqlUnordered = unordered(q);
  }
  finish(t);
  return t;
}

}  // namespace jetdb::detail
