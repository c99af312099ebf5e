#include <QHash>
#include <algorithm>

#include "platform/db/JetTranslatorParts.h"

// Groupings the translator hands SQLite in another form with the same rows.

namespace jetdb::detail {

namespace {

// A plain column: name, or q.name. Its name, and the qualifier or empty.
bool plainColumn(const Tokens& s, int b, int e, QString* q, QString* name) {
  if (e - b == 1 && s[size_t(b)].isName()) {
    if (q) q->clear();
    if (name) *name = s[size_t(b)].text;
    return true;
  }
  if (e - b == 3 && s[size_t(b)].isName() && s[size_t(b + 1)].kind == Tk::Dot && s[size_t(b + 2)].isName()) {
    if (q) *q = s[size_t(b)].text;
    if (name) *name = s[size_t(b + 2)].text;
    return true;
  }
  return false;
}

bool same(const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; }

int indexOf(const QStringList& names, const QString& name) {
  for (qsizetype k = 0; k < names.size(); ++k)
    if (same(names[k], name)) return int(k);
  return -1;
}

// One operand of a UNION ALL: a plain select, its items with the aliases of
// earlier items put in place (as the select list reads them).
struct Branch {
  Tokens toks;
  Core core;
  std::vector<Tokens> items;
};

// The operands of a union whose every operator is UNION ALL and that ends in
// no ORDER BY; empty for any other query.
std::vector<Branch> unionAllBranches(const Tokens& u) {
  std::vector<Branch> out;
  const int n = int(u.size());
  const int body = parametersClause(u, nullptr);
  std::vector<Range> parts;
  int depth = 0, start = body;
  for (int i = body; i < n; ++i) {
    const Tk k = u[size_t(i)].kind;
    if (k == Tk::LParen) ++depth;
    if (k == Tk::RParen) --depth;
    if (depth || !u[size_t(i)].is(Kw::Union)) continue;
    if (i + 1 >= n || !u[size_t(i + 1)].is(Kw::All)) return {};
    parts.push_back({start, i});
    start = i + 2;
  }
  if (parts.empty()) return {};
  parts.push_back({start, n});
  for (Range r : parts) {
    while (r.e - r.b >= 2 && u[size_t(r.b)].kind == Tk::LParen && closeOf(u, r.b, r.e) == r.e - 1) {
      ++r.b;
      --r.e;
    }
    if (r.empty() || !u[size_t(r.b)].is(Kw::Select)) return {};
    Branch br;
    br.toks.assign(u.begin() + r.b, u.begin() + r.e);
    br.core = parseCore(br.toks, 0, int(br.toks.size()));
    const Core& c = br.core;
    if (c.distinct >= 0 || c.topN >= 0 || c.into.valid() || !c.from.valid() || !c.group.empty() ||
        c.having.valid() || !c.order.empty())
      return {};
    std::vector<std::pair<QString, Tokens>> aliases;
    for (const Range& item : c.items) {
      if (item.empty()) return {};
      const Item it = analyzeItem(br.toks, item);
      if (it.star) return {};
      Tokens rawExpr = substituteAliases(br.toks, it.expr, aliases);
      if (!it.alias.isEmpty()) aliases.emplace_back(it.alias.toLower(), rawExpr);
      br.items.push_back(std::move(rawExpr));
    }
    if (!out.empty() && br.items.size() != out.front().items.size()) return {};
    out.push_back(std::move(br));
  }
  return out;
}

}  // namespace

// A grouping over a saved query that is a UNION ALL sorts every row of every
// operand together, though one operand may come from an index already in the
// order of the grouping (the year's voucher lines beside a few opening rows).
// Each operand is grouped on its own, its sums, counts, minima and maxima
// kept as partial results, and the partial rows are grouped once more:
//   SELECT k, round(sum(x),2) FROM u GROUP BY k
// over u = A UNION ALL B becomes
//   SELECT k, round(sum(__jet_p1),2) FROM (SELECT sum(x) AS __jet_p1, k AS k
//   FROM … GROUP BY k UNION ALL SELECT …) AS u GROUP BY k.
// Only where every column the select names outside its aggregates is a key
// of the grouping, every aggregate reads one column of the union, and the
// select has no WHERE, HAVING, DISTINCT or TOP; the keys must be plain
// columns of every operand.
bool Translator::groupApart(const Tokens& s, const Core& c, Tokens& out) {
  if (c.distinct >= 0 || c.topN >= 0 || c.where.valid() || c.having.valid() || c.group.empty() ||
      !c.from.valid())
    return false;
  // FROM one saved query, with or without an alias.
  int i = c.from.b;
  if (!s[size_t(i)].isName()) return false;
  const SavedQuery* source = savedQuery(s[size_t(i)].text);
  if (!source) return false;
  QString qualifier = s[size_t(i++)].text;
  if (i < c.from.e && s[size_t(i)].is(Kw::As)) ++i;
  if (i < c.from.e) {
    if (!s[size_t(i)].isName()) return false;
    qualifier = s[size_t(i++)].text;
  }
  if (i != c.from.e) return false;
  const std::vector<Branch> branches = unionAllBranches(tokenize(source->jetSql));
  if (branches.empty()) return false;

  // The union's columns are named by its first operand.
  QStringList names;
  {
    const Branch& first = branches.front();
    for (const Range& item : first.core.items) {
      const QString name = analyzeItem(first.toks, item).outName;
      if (name.isEmpty() || indexOf(names, name) >= 0) return false;
      names << name;
    }
  }
  auto columnAt = [&](const Tokens& t, int b, int e) {
    QString q, name;
    if (!plainColumn(t, b, e, &q, &name)) return -1;
    if (!q.isEmpty() && !same(q, qualifier)) return -1;
    return indexOf(names, name);
  };

  // The keys, each a plain column of every operand.
  std::vector<int> keys;
  for (const Range& g : c.group) {
    const int k = columnAt(s, g.b, g.e);
    if (k < 0) return false;
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  for (const Branch& br : branches)
    for (int k : keys)
      if (!plainColumn(br.items[size_t(k)], 0, int(br.items[size_t(k)].size()), nullptr, nullptr))
        return false;

  // The aggregates of the select list and of the ORDER BY, each read as a
  // partial result; what lies outside them may name only keys, parameters
  // and (in the ORDER BY) the select's own output names.
  struct Partial {
    QString fn;  // sum, count, min or max
    int column;  // -1: count(*)
  };
  std::vector<Partial> partials;
  QStringList outputs;
  for (const Range& r : c.items) outputs << analyzeItem(s, r).alias;
  auto rewrite = [&](Range r, bool ordering, Tokens& to) {
    for (int k = r.b; k < r.e; ++k) {
      const Token& t = s[size_t(k)];
      const bool call =
          t.kind == Tk::Ident && t.kw == Kw::None && k + 1 < r.e && s[size_t(k + 1)].kind == Tk::LParen;
      if (call && isAggregate(t.text)) {
        const QString fn = t.text.toLower();
        if (fn != QLatin1String("sum") && fn != QLatin1String("count") && fn != QLatin1String("min") &&
            fn != QLatin1String("max"))
          return false;
        const int close = closeOf(s, k + 1, r.e);
        int column = -1;
        if (fn == QLatin1String("count") && close == k + 3 && s[size_t(k + 2)].isOp("*")) {
          column = -1;
        } else {
          column = columnAt(s, k + 2, close);
          if (column < 0) return false;
        }
        int p = 0;
        while (p < int(partials.size()) &&
               !(partials[size_t(p)].fn == fn && partials[size_t(p)].column == column))
          ++p;
        if (p == int(partials.size())) partials.push_back({fn, column});
        // Counts add up; sums, minima and maxima are taken again.
        const QString outer = fn == QLatin1String("count") ? QStringLiteral("sum") : fn;
        append(to, tokenize(QStringLiteral("%1(__jet_p%2)").arg(outer).arg(p + 1)));
        k = close;
        continue;
      }
      if (t.isName() && !call) {
        QString q, name;
        const int len = k + 2 < r.e && s[size_t(k + 1)].kind == Tk::Dot ? 3 : 1;
        plainColumn(s, k, k + len, &q, &name);
        const int column = columnAt(s, k, k + len);
        const bool key = column >= 0 && std::find(keys.begin(), keys.end(), column) != keys.end();
        const bool allowed =
            key || (len == 1 && (isParam(name) || (ordering && indexOf(outputs, name) >= 0)));
        if (!allowed) return false;
        append(to, s, k, k + len);
        k += len - 1;
        continue;
      }
      if (t.kind == Tk::Dot || t.kind == Tk::ExternalDb || t.is(Kw::Select)) return false;
      to.push_back(t);
    }
    return true;
  };
  std::vector<Tokens> items, order;
  for (const Range& r : c.items) {
    const Item it = analyzeItem(s, r);
    if (it.star) return false;
    Tokens item;
    if (!rewrite(it.expr, false, item)) return false;
    if (!it.alias.isEmpty()) {
      item.push_back(kwToken(Kw::As));
      item.push_back(nameToken(it.alias));
    }
    items.push_back(std::move(item));
  }
  for (const Range& r : c.order) {
    Tokens term;
    if (!rewrite(r, true, term)) return false;
    order.push_back(std::move(term));
  }
  if (partials.empty()) return false;

  auto list = [&](const std::vector<Tokens>& parts) {
    Tokens t;
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k) t.push_back(punct(Tk::Comma));
      append(t, parts[k]);
    }
    return t;
  };
  append(out, tokenize(QStringLiteral("SELECT")));
  append(out, list(items));
  append(out, tokenize(QStringLiteral("FROM (")));
  for (size_t b = 0; b < branches.size(); ++b) {
    const Branch& br = branches[b];
    if (b) append(out, tokenize(QStringLiteral("UNION ALL")));
    // The partial results first: a key's name cannot then stand for an
    // alias of this list inside an aggregate's argument.
    std::vector<Tokens> cols, groupKeys;
    for (size_t p = 0; p < partials.size(); ++p) {
      Tokens col;
      append(col, tokenize(partials[p].fn + QLatin1Char('(')));
      if (partials[p].column < 0)
        col.push_back(opToken("*"));
      else
        append(col, br.items[size_t(partials[p].column)]);
      col.push_back(punct(Tk::RParen));
      append(col, tokenize(QStringLiteral("AS __jet_p%1").arg(p + 1)));
      cols.push_back(std::move(col));
    }
    for (int k : keys) {
      Tokens col = br.items[size_t(k)];
      col.push_back(kwToken(Kw::As));
      col.push_back(nameToken(names[k]));
      cols.push_back(std::move(col));
      groupKeys.push_back(br.items[size_t(k)]);
    }
    append(out, tokenize(QStringLiteral("SELECT")));
    append(out, list(cols));
    out.push_back(kwToken(Kw::From));
    append(out, br.toks, br.core.from.b, br.core.from.e);
    if (br.core.where.valid()) {
      out.push_back(kwToken(Kw::Where));
      append(out, br.toks, br.core.where.b, br.core.where.e);
    }
    append(out, tokenize(QStringLiteral("GROUP BY")));
    append(out, list(groupKeys));
  }
  out.push_back(punct(Tk::RParen));
  out.push_back(kwToken(Kw::As));
  out.push_back(nameToken(qualifier));
  append(out, tokenize(QStringLiteral("GROUP BY")));
  for (size_t k = 0; k < c.group.size(); ++k) {
    if (k) out.push_back(punct(Tk::Comma));
    append(out, s, c.group[k].b, c.group[k].e);
  }
  if (!order.empty()) {
    append(out, tokenize(QStringLiteral("ORDER BY")));
    append(out, list(order));
  }
  // The union's own parameters stay the statement's.
  m_queries.insert(source->name.toLower());
  return true;
}

}  // namespace jetdb::detail
