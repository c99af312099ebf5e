#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/db/JetTranslatorParts.h"

// Columns of saved queries that no reader of a statement uses are not worked
// out for it: a trial balance that shows amounts leaves the quantities of
// the balance chain alone. Each saved query of the statement's WITH clause
// gets, in place of such a column's expression, Null under the same name.
//
// What a query's readers use is worked out from the statement down to the
// sources: every name a reader writes (in its select list, conditions,
// joins, groupings and orders) counts as used, and a star passes on what the
// reader's own readers use. Anything the analysis cannot follow (a star in
// a subquery, a UNION that removes duplicates, positions instead of names)
// counts as using every column.

namespace jetdb::detail {

namespace {

struct Need {
  bool all = false;
  QSet<QString> names;  // lower case

  void add(const Need& o) {
    if (o.all) all = true;
    names.unite(o.names);
  }
  bool uses(const QString& name) const { return all || names.contains(name.toLower()); }
};

// The names a range of tokens writes, lower case: plain and bracketed names
// (both parts of [a.b]), not function names.
void mentions(const Tokens& s, int b, int e, QSet<QString>& out) {
  for (int k = b; k < e; ++k) {
    const Token& t = s[size_t(k)];
    if (!t.isName()) continue;
    if (t.kind == Tk::Ident && k + 1 < e && s[size_t(k + 1)].kind == Tk::LParen) continue;
    for (const QString& part : t.text.split(QLatin1Char('.'))) out.insert(part.toLower());
  }
}

// Where nested queries lie in [b, e): the ranges inside parentheses that hold
// a query.
std::vector<Range> nestedQueries(const Tokens& s, int b, int e) {
  std::vector<Range> out;
  for (int k = b; k < e; ++k) {
    if (s[size_t(k)].kind != Tk::LParen) continue;
    const int c = closeOf(s, k, e);
    if (isQuery(s, k + 1, c)) {
      out.push_back({k + 1, c});
      k = c;
    }
  }
  return out;
}

class Pruner {
 public:
  explicit Pruner(const Catalogue& cat) : m_cat(cat) {}

  // Analyses one reader: what it reads of each saved query goes to m_needs;
  // the text comes back with its unused columns set to Null.
  QString reader(const QString& text, const Need& out) {
    const Tokens s = tokenize(text);
    const int body = parametersClause(s, nullptr);
    const int n = int(s.size());
    m_edits.clear();
    std::vector<int> unions;
    for (int i = body, depth = 0; i < n; ++i) {
      const Tk k = s[size_t(i)].kind;
      if (k == Tk::LParen) ++depth;
      if (k == Tk::RParen) --depth;
      if (depth == 0 && s[size_t(i)].is(Kw::Union)) unions.push_back(i);
    }
    if (unions.empty()) {
      select(s, body, n, out);
    } else {
      compound(s, body, n, unions, out);
    }
    if (m_edits.empty()) return text;
    QString result = text;
    std::sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
    for (const Edit& e : m_edits) {
      // A token ends where the next one begins: the blanks stay.
      int to = e.to;
      while (to > e.from && result[to - 1].isSpace()) --to;
      result.replace(e.from, to - e.from, e.with);
    }
    return result;
  }

  Need& need(const QString& query) { return m_needs[query.toLower()]; }

 private:
  struct Edit {
    int from, to;
    QString with;
  };

  const Catalogue& m_cat;
  QHash<QString, Need> m_needs;
  std::vector<Edit> m_edits;

  void everything(const QStringList& queries) {
    for (const QString& q : queries)
      if (m_cat.find(q)) need(q).all = true;
  }

  void compound(const Tokens& s, int b, int e, const std::vector<int>& unions, const Need& out) {
    std::vector<Range> branches;
    bool distinct = false;
    int start = b;
    for (int u : unions) {
      branches.push_back({start, u});
      const bool all = u + 1 < e && s[size_t(u + 1)].is(Kw::All);
      distinct = distinct || !all;
      start = u + (all ? 2 : 1);
    }
    branches.push_back({start, e});
    // The compound's ORDER BY after its last operand names output columns.
    Need wanted = out;
    Range& last = branches.back();
    for (int i = last.b, depth = 0; i < last.e; ++i) {
      const Tk k = s[size_t(i)].kind;
      if (k == Tk::LParen) ++depth;
      if (k == Tk::RParen) --depth;
      if (depth == 0 && s[size_t(i)].is(Kw::Order)) {
        mentions(s, i, last.e, wanted.names);
        if (s[size_t(last.b)].kind == Tk::LParen) last.e = i;
        break;
      }
    }
    for (Range& r : branches)
      while (r.e - r.b >= 2 && s[size_t(r.b)].kind == Tk::LParen && closeOf(s, r.b, r.e) == r.e - 1) {
        ++r.b;
        --r.e;
      }
    // Positions the readers use, named by the first operand.
    std::vector<std::vector<Item>> items;
    bool named = true;
    for (const Range& r : branches) {
      if (r.empty() || !s[size_t(r.b)].is(Kw::Select)) return everything(sql::tableRefs(s, b));
      const Core c = parseCore(s, r.b, r.e);
      std::vector<Item> list;
      for (const Range& item : c.items) {
        list.push_back(analyzeItem(s, item));
        if (list.back().star) named = false;
      }
      if (!items.empty() && list.size() != items.front().size()) named = false;
      items.push_back(std::move(list));
    }
    for (size_t k = 0; k < branches.size(); ++k) {
      Need branchOut;
      if (distinct || !named || wanted.all) {
        branchOut.all = true;
      } else {
        for (size_t i = 0; i < items[k].size(); ++i)
          if (wanted.uses(items.front()[i].outName) || items.front()[i].outName.isEmpty())
            branchOut.names.insert(items[k][i].outName.toLower());
      }
      select(s, branches[k].b, branches[k].e, branchOut);
    }
  }

  void select(const Tokens& s, int b, int e, const Need& out) {
    if (b >= e || !s[size_t(b)].is(Kw::Select)) return everything(sql::tableRefs(s, b));
    const Core c = parseCore(s, b, e);
    // Queries read inside subqueries are read whole.
    const std::vector<Range> nested = nestedQueries(s, b, e);
    QStringList inner;
    for (const Range& r : nested) inner += sql::tableRefs(Tokens(s.begin() + r.b, s.begin() + r.e));
    everything(inner);

    bool aggregate = false;
    for (int k = b; k < e; ++k)
      if (s[size_t(k)].kind == Tk::Ident && isAggregate(s[size_t(k)].text) && k + 1 < e &&
          s[size_t(k + 1)].kind == Tk::LParen)
        aggregate = true;
    bool byPosition = false;
    for (const std::vector<Range>* terms : {&c.group, &c.order})
      for (const Range& t : *terms)
        if (t.e > t.b && s[size_t(t.b)].kind == Tk::Number) byPosition = true;
    // A select that joins a query to itself (the ledgers' running balance)
    // keeps its form: the translator reads that shape as a whole.
    bool selfJoin = false;
    if (c.from.valid()) {
      const QStringList refs =
          sql::tableRefs(Tokens(s.begin() + c.from.b - 1, s.begin() + c.from.e), 0, true);
      for (qsizetype i = 0; i < refs.size(); ++i)
        if (refs.indexOf(refs[i], i + 1) > i) selfJoin = true;
    }
    const bool mayPrune = !out.all && c.distinct < 0 && !byPosition && !selfJoin;

    // The items no reader uses, and are not named anywhere else in the select.
    std::vector<bool> pruned(c.items.size(), false);
    std::vector<Item> items;
    for (size_t i = 0; i < c.items.size(); ++i) {
      const Item it = analyzeItem(s, c.items[i]);
      items.push_back(it);
      if (!mayPrune || it.star || it.outName.isEmpty() || out.uses(it.outName)) continue;
      if (it.expr.e - it.expr.b == 1 && s[size_t(it.expr.b)].is(Kw::Null)) continue;
      QSet<QString> elsewhere;
      mentions(s, b, c.items[i].b, elsewhere);
      mentions(s, c.items[i].e, e, elsewhere);
      if (elsewhere.contains(it.outName.toLower())) continue;
      // Without GROUP BY an aggregate makes the select give one row.
      if (aggregate && c.group.empty()) {
        bool holds = false;
        for (int k = it.expr.b; k < it.expr.e; ++k)
          if (s[size_t(k)].kind == Tk::Ident && isAggregate(s[size_t(k)].text)) holds = true;
        if (holds) continue;
      }
      pruned[i] = true;
      const Token& first = s[size_t(it.expr.b)];
      const Token& lastTok = s[size_t(it.expr.e - 1)];
      if (first.start < 0 || lastTok.end < 0) {
        pruned[i] = false;
        continue;
      }
      m_edits.push_back(
          {first.start, lastTok.end,
           it.alias.isEmpty() ? QStringLiteral("Null AS [%1]").arg(it.outName) : QStringLiteral("Null")});
    }

    // What the select itself names outside the pruned items.
    Need used;
    int at = b;
    for (size_t i = 0; i < c.items.size(); ++i) {
      if (!pruned[i]) continue;
      mentions(s, at, c.items[i].b, used.names);
      at = c.items[i].e;
    }
    mentions(s, at, e, used.names);

    // The saved queries it reads, by alias.
    QHash<QString, QString> byAlias;  // lower case alias or name -> query
    QStringList sources;
    if (c.from.valid()) {
      for (int k = c.from.b; k < c.from.e; ++k) {
        const Token& t = s[size_t(k)];
        if (t.kind == Tk::LParen) {
          const int close = closeOf(s, k, c.from.e);
          if (isQuery(s, k + 1, close)) k = close;
          continue;
        }
        const bool tablePos = k == c.from.b || s[size_t(k - 1)].is(Kw::Join) ||
                              s[size_t(k - 1)].kind == Tk::Comma || s[size_t(k - 1)].kind == Tk::LParen;
        if (!t.isName() || !tablePos) continue;
        const SavedQuery* q = m_cat.find(t.text);
        if (!q) continue;
        sources << q->name;
        byAlias.insert(t.text.toLower(), q->name);
        int a = k + 1;
        if (a < c.from.e && s[size_t(a)].is(Kw::As)) ++a;
        if (a < c.from.e && s[size_t(a)].isName()) byAlias.insert(s[size_t(a)].text.toLower(), q->name);
      }
    }
    for (const QString& q : sources) need(q).add(used);
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].star || pruned[i]) continue;
      const QString q = byAlias.value(items[i].starQualifier.toLower());
      if (items[i].starQualifier.isEmpty() || q.isEmpty()) {
        for (const QString& src : sources) need(src).add(out);
      } else {
        need(q).add(out);
      }
    }
  }
};

}  // namespace

QHash<QString, QString> prunedQueries(const QString& jetSql, const QStringList& order, const Catalogue& cat) {
  Pruner p(cat);
  Need everythingOut;
  everythingOut.all = true;
  p.reader(jetSql, everythingOut);
  QHash<QString, QString> out;
  // Readers before what they read.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const SavedQuery* q = cat.find(*it);
    if (!q) continue;
    const Need need = p.need(q->name);
    const QString text = p.reader(q->jetSql, need);
    if (text != q->jetSql) out.insert(it->toLower(), text);
  }
  return out;
}

}  // namespace jetdb::detail
