#include <QHash>
#include <QSet>
#include <optional>

#include "platform/db/JetTranslatorParts.h"

// Left joins of groupings onto the union of their keys, handed to SQLite as
// one grouping of the keys and the groupings' columns side by side.
//
// A chain of saved queries of the form
//   K  = SELECT k1, k2 FROM Y UNION SELECT k1, k2 FROM G1 UNION SELECT k1, k2 FROM G2
//   Q1 = SELECT a.k1, a.k2, b.x FROM K AS a LEFT JOIN Y AS b ON (a.k1=b.k1) And (a.k2=b.k2)
//   Q2 = SELECT a.*, b.s FROM Q1 AS a LEFT JOIN G1 AS b ON …
//   Q3 = SELECT p AS c, a.*, b.t FROM Q2 AS a LEFT JOIN G2 AS b ON …
// has SQLite sort the keys into a temporary b-tree, then build an automatic
// index on each grouping to look every key up in it. Where a grouping has at
// most one row per key (it groups by the keys and by columns its WHERE pins to
// a parameter), its columns are functions of the key, so Q3 becomes
//   SELECT p AS c, a.k1, a.k2, b.x, a.v1 AS s, a.v2 AS t FROM
//   (SELECT k1, k2, max(v1) AS v1, max(v2) AS v2 FROM (SELECT k1, k2, Null, Null
//   FROM Y UNION ALL SELECT k1, k2, s, Null FROM G1 UNION ALL …) GROUP BY k1, k2)
//   AS a LEFT JOIN Y AS b ON …
// with the same rows: one per key, joined to what may repeat (Y) as before.
// A key with a Null part matches nothing in a join, so its values stay Null.
// Each grouping is read as its own FROM, WHERE and GROUP BY, so its rows come
// straight from the index; one over a saved UNION ALL (G2: the year's lines
// beside the opening rows) gives each operand's partial sums, minima and
// maxima, and the grouping of the keys takes them up: no grouping is sorted
// twice.

namespace jetdb::detail {

namespace {

bool same(const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; }

// The select item named name (case aside), or null.
const Item* itemNamed(const std::vector<Item>& items, const QString& name) {
  for (const Item& it : items)
    if (same(it.outName, name)) return &it;
  return nullptr;
}

struct Parsed {
  QString text;
  Tokens s;
  QList<ParamDecl> params;
  int body = 0;
  Core c;
};

// One select without UNION at its top.
std::optional<Parsed> parseSelect(const QString& text) {
  Parsed p;
  p.text = text;
  p.s = tokenize(text);
  p.body = parametersClause(p.s, &p.params);
  const int n = int(p.s.size());
  if (p.body >= n || !p.s[size_t(p.body)].is(Kw::Select)) return std::nullopt;
  for (int i = p.body, depth = 0; i < n; ++i) {
    const Tk k = p.s[size_t(i)].kind;
    if (k == Tk::LParen) ++depth;
    if (k == Tk::RParen) --depth;
    if (depth == 0 && p.s[size_t(i)].is(Kw::Union)) return std::nullopt;
  }
  p.c = parseCore(p.s, p.body, n);
  return p;
}

QString textOf(const Parsed& p, Range r) {
  const int from = p.s[size_t(r.b)].start, to = p.s[size_t(r.e - 1)].end;
  if (from < 0 || to < 0) return {};
  return p.text.mid(from, to - from);
}

// A plain column: name, or q.name.
bool plainColumn(const Tokens& s, int b, int e, QString* q, QString* name) {
  if (e - b == 1 && s[size_t(b)].isName()) {
    q->clear();
    *name = s[size_t(b)].text;
    return true;
  }
  if (e - b == 3 && s[size_t(b)].isName() && s[size_t(b + 1)].kind == Tk::Dot && s[size_t(b + 2)].isName()) {
    *q = s[size_t(b)].text;
    *name = s[size_t(b + 2)].text;
    return true;
  }
  return false;
}

// The top-level AND terms of [b, e), each without its enclosing brackets;
// empty when an OR or BETWEEN stands at that level.
std::vector<Range> andTerms(const Tokens& s, int b, int e) {
  std::vector<Range> terms;
  int start = b, depth = 0;
  for (int k = b; k <= e; ++k) {
    if (k < e) {
      const Token& t = s[size_t(k)];
      if (t.kind == Tk::LParen) ++depth;
      if (t.kind == Tk::RParen) --depth;
      if (depth) continue;
      if (t.is(Kw::Or) || t.is(Kw::Between)) return {};
      if (!t.is(Kw::And)) continue;
    }
    Range r{start, k};
    while (r.e - r.b >= 2 && s[size_t(r.b)].kind == Tk::LParen && closeOf(s, r.b, r.e) == r.e - 1) {
      ++r.b;
      --r.e;
    }
    if (r.empty()) return {};
    terms.push_back(r);
    start = k + 1;
  }
  return terms;
}

// A term "l = r" split at its one top-level "=".
bool equality(const Tokens& s, Range t, Range* l, Range* r) {
  int at = -1;
  for (int k = t.b, depth = 0; k < t.e; ++k) {
    const Token& x = s[size_t(k)];
    if (x.kind == Tk::LParen) ++depth;
    if (x.kind == Tk::RParen) --depth;
    if (depth == 0 && isComparison(x)) {
      if (at >= 0 || !x.isOp("=")) return false;
      at = k;
    }
  }
  if (at <= t.b || at + 1 >= t.e) return false;
  *l = {t.b, at};
  *r = {at + 1, t.e};
  return true;
}

class KeyJoins {
 public:
  KeyJoins(const QHash<QString, QString>& texts, const Catalogue& cat) : m_texts(texts), m_cat(cat) {}

  // The new text of query name, or empty when it is not such a chain.
  QString rewrite(const QString& name) {
    m_levels.clear();
    m_keys.clear();
    m_sources.clear();
    m_spread.clear();
    m_inline.clear();
    m_partials.clear();
    std::vector<Column> cols;
    if (!level(name, &cols, true)) return {};
    return build(cols);
  }

 private:
  struct Column {
    enum Kind { Key, Value, Other } kind = Other;
    QString name;  // the output name
    QString text;  // Key: the key; Value: the column of its level's query; Other: the expression
    int level = -1;
  };
  struct Level {
    QString query;
    bool merged = false;
    bool spread = false;  // read operand by operand (see Spread)
  };
  // A grouping over one saved UNION ALL: each operand grouped by the keys on
  // its own (from an index in their order), its partial sums, minima and
  // maxima going into the grouping of the keys, where the grouping's own
  // expressions take them up.
  struct Operand {
    QString from, where;
    QStringList keys;                 // the operand's expressions of the keys
    QHash<QString, QString> columns;  // lower-case column of the union -> expression
  };
  struct Partial {
    int level;
    QString fn;      // Sum, Min, Max; empty: a column read as it is (Max of one value)
    QString column;  // lower case
  };
  struct Spread {
    std::vector<Operand> operands;
    QHash<QString, QString> items;  // lower-case output column -> expression, partials as [__jet_vN]
  };
  QHash<int, Spread> m_spread;
  // A grouping read as its own text: its rows are the operand's.
  struct Inline {
    QString from, where, group, having;
    QStringList keys;
    QHash<QString, QString> columns;  // lower-case taken column -> its expression
  };
  QHash<int, Inline> m_inline;
  std::vector<Partial> m_partials;

  int partial(int level, const QString& fn, const QString& column) {
    for (size_t k = 0; k < m_partials.size(); ++k)
      if (m_partials[k].level == level && m_partials[k].fn == fn && same(m_partials[k].column, column))
        return int(k) + 1;
    m_partials.push_back({level, fn, column.toLower()});
    return int(m_partials.size());
  }

  const QHash<QString, QString>& m_texts;
  const Catalogue& m_cat;
  std::vector<Level> m_levels;
  QStringList m_keys;     // the union's columns
  QStringList m_sources;  // the source of each of its operands

  QString text(const QString& query) const {
    const SavedQuery* q = m_cat.find(query);
    return q ? m_texts.value(query.toLower(), q->jetSql) : QString();
  }

  bool isParam(const Parsed& p, const Tokens& s, Range r) const {
    if (r.e - r.b != 1 || !s[size_t(r.b)].isName()) return false;
    const QString& n = s[size_t(r.b)].text;
    if (m_cat.isParameter(n)) return true;
    return std::any_of(p.params.begin(), p.params.end(), [&](const ParamDecl& d) { return same(d.name, n); });
  }

  // A query of the chain: "SELECT … FROM L AS a LEFT JOIN R AS b ON a.k=b.k …".
  bool level(const QString& query, std::vector<Column>* out, bool top) {
    const std::optional<Parsed> p = parseSelect(text(query));
    if (!p) return false;
    const Core& c = p->c;
    const Tokens& s = p->s;
    if (c.distinct >= 0 || c.topN >= 0 || c.into.valid() || c.where.valid() || c.having.valid() ||
        !c.group.empty() || !c.order.empty() || !c.from.valid())
      return false;
    // L [AS] a LEFT [OUTER] JOIN R [AS] b ON cond
    int i = c.from.b;
    auto table = [&](QString* tableName, QString* alias) {
      if (i >= c.from.e || !s[size_t(i)].isName()) return false;
      *tableName = *alias = s[size_t(i++)].text;
      if (i < c.from.e && s[size_t(i)].is(Kw::As)) ++i;
      if (i < c.from.e && s[size_t(i)].isName()) *alias = s[size_t(i++)].text;
      return true;
    };
    QString left, la, right, ra;
    if (!table(&left, &la)) return false;
    if (i >= c.from.e || !s[size_t(i)].is(Kw::Left)) return false;
    ++i;
    if (i < c.from.e && s[size_t(i)].is(Kw::Outer)) ++i;
    if (i >= c.from.e || !s[size_t(i)].is(Kw::Join)) return false;
    ++i;
    if (!table(&right, &ra)) return false;
    if (i >= c.from.e || !s[size_t(i)].is(Kw::On) || same(la, ra)) return false;
    QStringList keys;
    for (const Range& t : andTerms(s, i + 1, c.from.e)) {
      Range l, r;
      QString lq, lc, rq, rc;
      if (!equality(s, t, &l, &r) || !plainColumn(s, l.b, l.e, &lq, &lc) ||
          !plainColumn(s, r.b, r.e, &rq, &rc))
        return false;
      if (same(lq, ra) && same(rq, la)) std::swap(lc, rc), std::swap(lq, rq);
      if (!same(lq, la) || !same(rq, ra) || !same(lc, rc)) return false;
      if (!keys.contains(lc, Qt::CaseInsensitive)) keys << lc;
    }
    if (keys.isEmpty()) return false;

    // What the left side gives: the union of the keys, or a level below.
    std::vector<Column> below;
    if (!keyUnion(left, &below) && !level(left, &below, false)) return false;
    if (keys.size() != m_keys.size()) return false;
    for (const QString& k : keys)
      if (!m_keys.contains(k, Qt::CaseInsensitive)) return false;
    const int at = int(m_levels.size());
    m_levels.push_back({right, false});

    for (const Range& r : c.items) {
      if (r.empty()) return false;
      const Item it = analyzeItem(s, r);
      if (it.star) {
        if (!same(it.starQualifier, la)) return false;
        out->insert(out->end(), below.begin(), below.end());
        continue;
      }
      if (it.outName.isEmpty()) return false;
      QString q, col;
      if (plainColumn(s, it.expr.b, it.expr.e, &q, &col) && !q.isEmpty()) {
        if (same(q, la)) {
          const auto found =
              std::find_if(below.begin(), below.end(), [&](const Column& x) { return same(x.name, col); });
          if (found == below.end()) return false;
          Column x = *found;
          x.name = it.outName;
          out->push_back(x);
        } else if (same(q, ra)) {
          out->push_back({Column::Value, it.outName, col, at});
        } else {
          return false;
        }
        continue;
      }
      // Anything else names no column: Null, a parameter, a constant.
      for (int k = it.expr.b; k < it.expr.e; ++k) {
        const Token& t = s[size_t(k)];
        if (t.kind == Tk::Dot || t.is(Kw::Select)) return false;
        if (t.isName() && !(k + 1 < it.expr.e && s[size_t(k + 1)].kind == Tk::LParen) &&
            !isParam(*p, s, {k, k + 1}))
          return false;
      }
      const QString expr = textOf(*p, it.expr);
      if (expr.isEmpty()) return false;
      out->push_back({Column::Other, it.outName, expr, -1});
    }
    Q_UNUSED(top);
    return true;
  }

  // "SELECT k1, k2 FROM S1 UNION SELECT k1, k2 FROM S2 …".
  bool keyUnion(const QString& query, std::vector<Column>* out) {
    const QString t = text(query);
    if (t.isEmpty()) return false;
    const Tokens s = tokenize(t);
    const int body = parametersClause(s, nullptr);
    std::vector<Range> parts;
    if (!unionOperands(s, body, false, &parts) || parts.size() < 2) return false;
    QStringList keys, sources;
    for (const Range& r : parts) {
      if (r.empty() || !s[size_t(r.b)].is(Kw::Select)) return false;
      const Core c = parseCore(s, r.b, r.e);
      if (c.distinct >= 0 || c.topN >= 0 || c.into.valid() || c.where.valid() || c.having.valid() ||
          !c.group.empty() || !c.order.empty() || !c.from.valid() || c.from.e - c.from.b != 1 ||
          !s[size_t(c.from.b)].isName())
        return false;
      QStringList names;
      for (const Range& item : c.items) {
        QString q, col;
        if (item.empty() || !plainColumn(s, item.b, item.e, &q, &col) || !q.isEmpty()) return false;
        names << col;
      }
      if (keys.isEmpty()) {
        keys = names;
      } else {
        if (names.size() != keys.size()) return false;
        for (qsizetype k = 0; k < names.size(); ++k)
          if (!same(names[k], keys[k])) return false;
      }
      sources << s[size_t(c.from.b)].text;
    }
    if (QSet<QString>(keys.begin(), keys.end()).size() != keys.size()) return false;
    m_keys = keys;
    m_sources = sources;
    for (const QString& k : keys) out->push_back({Column::Key, k, k, -1});
    return true;
  }

  // Whether WHERE [b, e) of p holds "column = parameter" among its AND terms.
  bool pinned(const Parsed& p, Range where, const QString& column) const {
    if (!where.valid()) return false;
    for (const Range& t : andTerms(p.s, where.b, where.e)) {
      Range l, r;
      QString q, col;
      if (!equality(p.s, t, &l, &r)) continue;
      if (plainColumn(p.s, l.b, l.e, &q, &col) && q.isEmpty() && same(col, column) && isParam(p, p.s, r))
        return true;
      if (plainColumn(p.s, r.b, r.e, &q, &col) && q.isEmpty() && same(col, column) && isParam(p, p.s, l))
        return true;
    }
    return false;
  }

  // Whether every row of the source query reaching column carries one value:
  // its own WHERE pins it, or it reads one query whose every operand pins it.
  bool pinnedThrough(const Parsed& g, const QString& column) const {
    if (pinned(g, g.c.where, column)) return true;
    const Core& c = g.c;
    if (c.from.e - c.from.b < 1 || !g.s[size_t(c.from.b)].isName()) return false;
    const QString source = g.s[size_t(c.from.b)].text;
    if (c.from.e - c.from.b > 3) return false;
    const QString t = text(source);
    if (t.isEmpty()) return false;
    const Tokens s = tokenize(t);
    QList<ParamDecl> decls;
    const int body = parametersClause(s, &decls);
    std::vector<Range> parts;
    if (!unionOperands(s, body, true, &parts)) return false;
    int position = -1;
    for (const Range& r : parts) {
      if (r.empty() || !s[size_t(r.b)].is(Kw::Select)) return false;
      Parsed b;
      b.text = t;
      b.s = s;
      b.params = decls;
      b.c = parseCore(s, r.b, r.e);
      if (b.c.distinct >= 0 || b.c.topN >= 0 || !b.c.group.empty()) return false;
      // The column by name in the first operand, by position in the others.
      if (position < 0) {
        for (size_t k = 0; k < b.c.items.size(); ++k)
          if (same(analyzeItem(s, b.c.items[k]).outName, column)) position = int(k);
        if (position < 0) return false;
      }
      if (size_t(position) >= b.c.items.size()) return false;
      const Item it = analyzeItem(s, b.c.items[size_t(position)]);
      QString q, col;
      if (it.star || !plainColumn(s, it.expr.b, it.expr.e, &q, &col) || !pinned(b, b.c.where, col))
        return false;
    }
    return true;
  }

  // Whether query gives at most one row per key, each column taken from it
  // an aggregate (so its declared type is none either way).
  bool onePerKey(const QString& query, const QStringList& taken) const {
    const std::optional<Parsed> g = parseSelect(text(query));
    if (!g) return false;
    const Core& c = g->c;
    if (c.group.empty() || c.distinct >= 0 || c.topN >= 0 || c.into.valid()) return false;
    QStringList groupCols;
    for (const Range& r : c.group) {
      QString q, col;
      if (!plainColumn(g->s, r.b, r.e, &q, &col)) return false;
      groupCols << col;
    }
    std::vector<Item> items;
    for (const Range& r : c.items) {
      if (r.empty()) return false;
      items.push_back(analyzeItem(g->s, r));
      if (items.back().star) return false;
    }
    auto item = [&](const QString& name) { return itemNamed(items, name); };
    for (const QString& k : m_keys) {
      const Item* it = item(k);
      QString q, col;
      if (!it || !plainColumn(g->s, it->expr.b, it->expr.e, &q, &col) || !same(col, k) ||
          !groupCols.contains(k, Qt::CaseInsensitive))
        return false;
    }
    for (const QString& col : groupCols)
      if (!m_keys.contains(col, Qt::CaseInsensitive) && !pinnedThrough(*g, col)) return false;
    for (const QString& name : taken) {
      const Item* it = item(name);
      if (!it) return false;
      bool aggregate = false;
      for (int k = it->expr.b; k < it->expr.e; ++k) {
        const Token& t = g->s[size_t(k)];
        if (t.kind == Tk::Ident && isAggregate(t.text) && k + 1 < it->expr.e &&
            g->s[size_t(k + 1)].kind == Tk::LParen)
          aggregate = true;
      }
      if (!aggregate) return false;
    }
    return true;
  }

  // The operands of the saved UNION ALL that grouping query reads, and its
  // taken columns over their partial results; false when it is not of that
  // form (no WHERE or HAVING of its own, aggregates Sum, Min and Max of plain
  // columns, nothing else but parameters outside them).
  bool spreadOf(int level, const QString& query, const QStringList& taken, Spread* out) {
    const std::optional<Parsed> g = parseSelect(text(query));
    if (!g) return false;
    const Core& c = g->c;
    if (c.where.valid() || c.having.valid() || c.from.e - c.from.b < 1 || !g->s[size_t(c.from.b)].isName())
      return false;
    const QString source = g->s[size_t(c.from.b)].text;
    QString alias = source;
    {
      int i = c.from.b + 1;
      if (i < c.from.e && g->s[size_t(i)].is(Kw::As)) ++i;
      if (i < c.from.e && g->s[size_t(i)].isName()) alias = g->s[size_t(i++)].text;
      if (i != c.from.e) return false;
    }
    const QString t = text(source);
    if (t.isEmpty()) return false;
    const Tokens s = tokenize(t);
    const int body = parametersClause(s, nullptr);
    std::vector<Range> parts;
    if (!unionOperands(s, body, true, &parts) || parts.size() < 2) return false;
    auto slice = [&](Range r) {
      const int from = s[size_t(r.b)].start, to = s[size_t(r.e - 1)].end;
      return from < 0 || to < 0 ? QString() : t.mid(from, to - from);
    };
    QStringList names;
    for (const Range& r : parts) {
      if (r.empty() || !s[size_t(r.b)].is(Kw::Select)) return false;
      const Core b = parseCore(s, r.b, r.e);
      if (b.distinct >= 0 || b.topN >= 0 || b.into.valid() || !b.group.empty() || b.having.valid() ||
          !b.order.empty() || !b.from.valid())
        return false;
      Operand op;
      op.from = slice(b.from);
      if (b.where.valid()) op.where = slice(b.where);
      if (op.from.isEmpty() || (b.where.valid() && op.where.isEmpty())) return false;
      std::vector<QString> exprs;
      for (size_t k = 0; k < b.items.size(); ++k) {
        if (b.items[k].empty()) return false;
        const Item it = analyzeItem(s, b.items[k]);
        if (it.star) return false;
        for (int x = it.expr.b; x < it.expr.e; ++x)
          if (s[size_t(x)].kind == Tk::Ident && isAggregate(s[size_t(x)].text)) return false;
        if (names.size() <= qsizetype(k)) {
          if (!out->operands.empty() || it.outName.isEmpty()) return false;
          names << it.outName;
        }
        const QString e = slice(it.expr);
        if (e.isEmpty()) return false;
        exprs.push_back(e);
      }
      if (qsizetype(exprs.size()) != names.size()) return false;
      for (qsizetype k = 0; k < names.size(); ++k) op.columns.insert(names[k].toLower(), exprs[size_t(k)]);
      for (const QString& key : m_keys) {
        const QString e = op.columns.value(key.toLower());
        // Each operand's key is a plain column, so the index can feed it.
        const Tokens kt = tokenize(e);
        QString q, col;
        if (!plainColumn(kt, 0, int(kt.size()), &q, &col)) return false;
        op.keys << e;
      }
      out->operands.push_back(std::move(op));
    }

    // The taken columns over the partial results.
    for (const QString& name : taken) {
      const Item* it = nullptr;
      std::vector<Item> items;
      for (const Range& r : c.items) items.push_back(analyzeItem(g->s, r));
      for (const Item& x : items)
        if (same(x.outName, name)) it = &x;
      if (!it) return false;
      QString e;
      int at = g->s[size_t(it->expr.b)].start;
      if (at < 0) return false;
      for (int k = it->expr.b; k < it->expr.e; ++k) {
        const Token& tk = g->s[size_t(k)];
        const bool call = k + 1 < it->expr.e && g->s[size_t(k + 1)].kind == Tk::LParen;
        if (tk.kind == Tk::Ident && call && isAggregate(tk.text)) {
          const QString fn = tk.text.toLower();
          if (fn != QLatin1String("sum") && fn != QLatin1String("min") && fn != QLatin1String("max"))
            return false;
          const int close = closeOf(g->s, k + 1, it->expr.e);
          QString q, col;
          if (!plainColumn(g->s, k + 2, close, &q, &col) || (!q.isEmpty() && !same(q, alias)) ||
              !names.contains(col, Qt::CaseInsensitive))
            return false;
          const QString outer = fn == QLatin1String("sum")   ? QStringLiteral("Sum")
                                : fn == QLatin1String("min") ? QStringLiteral("Min")
                                                             : QStringLiteral("Max");
          e += g->text.mid(at, tk.start - at) +
               QStringLiteral("%1([__jet_v%2])").arg(outer).arg(partial(level, outer, col));
          at = g->s[size_t(close)].end;
          k = close;
          continue;
        }
        if (tk.isName() && !call && !isParam(*g, g->s, {k, k + 1})) return false;
        if (tk.kind == Tk::Dot || tk.is(Kw::Select)) return false;
      }
      const int end = g->s[size_t(it->expr.e - 1)].end;
      if (end < 0) return false;
      e += g->text.mid(at, end - at);
      out->items.insert(name.toLower(), e);
    }
    return true;
  }

  // The grouping's FROM, WHERE, GROUP BY and HAVING with its keys and taken
  // columns, so that its rows come straight from what it reads (a saved
  // query read by name brings the order it records, which costs a sort).
  // False when a taken column names another column's alias.
  bool inlineOf(const QString& query, const QStringList& taken, Inline* out) const {
    const std::optional<Parsed> g = parseSelect(text(query));
    if (!g) return false;
    const Core& c = g->c;
    auto slice = [&](Range r) { return r.valid() && !r.empty() ? textOf(*g, r) : QString(); };
    out->from = slice(c.from);
    out->where = slice(c.where);
    out->having = slice(c.having);
    if (out->from.isEmpty() || (c.where.valid() && out->where.isEmpty()) ||
        (c.having.valid() && out->having.isEmpty()) || c.group.empty())
      return false;
    out->group = slice({c.group.front().b, c.group.back().e});
    if (out->group.isEmpty()) return false;
    std::vector<Item> items;
    QSet<QString> aliases;
    for (const Range& r : c.items) {
      items.push_back(analyzeItem(g->s, r));
      const Item& it = items.back();
      QString q, col;
      const bool self = plainColumn(g->s, it.expr.b, it.expr.e, &q, &col) && same(col, it.outName);
      if (!it.alias.isEmpty() && !self) aliases.insert(it.alias.toLower());
    }
    auto find = [&](const QString& name) { return itemNamed(items, name); };
    for (const QString& k : m_keys) {
      const Item* it = find(k);
      if (!it) return false;
      out->keys << slice(it->expr);
    }
    for (const QString& name : taken) {
      const Item* it = find(name);
      if (!it) return false;
      for (int k = it->expr.b; k < it->expr.e; ++k)
        if (g->s[size_t(k)].isName() && aliases.contains(g->s[size_t(k)].text.toLower())) return false;
      const QString e = slice(it->expr);
      if (e.isEmpty()) return false;
      out->columns.insert(name.toLower(), e);
    }
    return true;
  }

  QString build(std::vector<Column>& cols) {
    // Which levels fold into the grouping.
    bool any = false;
    for (size_t l = 0; l < m_levels.size(); ++l) {
      Level& lv = m_levels[l];
      if (!m_sources.contains(lv.query, Qt::CaseInsensitive)) continue;
      bool twice = false;
      for (size_t o = 0; o < l; ++o)
        if (same(m_levels[o].query, lv.query)) twice = true;
      if (twice) continue;
      QStringList taken;
      for (const Column& c : cols)
        if (c.kind == Column::Value && c.level == int(l) && !taken.contains(c.text, Qt::CaseInsensitive))
          taken << c.text;
      if (taken.isEmpty() || !onePerKey(lv.query, taken)) continue;
      lv.merged = true;
      any = true;
      Spread spread;
      const size_t before = m_partials.size();
      if (spreadOf(int(l), lv.query, taken, &spread)) {
        lv.spread = true;
        m_spread.insert(int(l), spread);
      } else {
        m_partials.resize(before);
        for (const QString& col : taken) partial(int(l), QString(), col);
        Inline in;
        if (inlineOf(lv.query, taken, &in)) m_inline.insert(int(l), in);
      }
    }
    if (!any) return {};

    auto bracket = [](const QString& n) { return QString(QLatin1Char('[') + n + QLatin1Char(']')); };
    // The grouping's expression of each folded column, each once.
    QStringList valueCols;  // "level:column"
    QStringList valueExprs;
    for (Column& c : cols) {
      if (c.kind != Column::Value || !m_levels[size_t(c.level)].merged) continue;
      const QString id = QString::number(c.level) + QLatin1Char(':') + c.text.toLower();
      if (valueCols.contains(id)) continue;
      valueCols << id;
      if (m_levels[size_t(c.level)].spread)
        valueExprs << m_spread.value(c.level).items.value(c.text.toLower());
      else
        valueExprs << QStringLiteral("Max([__jet_v%1])").arg(partial(c.level, QString(), c.text));
    }
    QStringList keyList;
    for (const QString& k : m_keys) keyList << bracket(k);
    QStringList operands;
    for (const QString& source : m_sources) {
      int spreadLevel = -1;
      for (size_t l = 0; l < m_levels.size(); ++l)
        if (m_levels[l].spread && same(m_levels[l].query, source)) spreadLevel = int(l);
      if (spreadLevel >= 0) {
        for (const Operand& op : m_spread.value(spreadLevel).operands) {
          QStringList items;
          for (qsizetype k = 0; k < m_keys.size(); ++k)
            items << op.keys[k] + QStringLiteral(" AS ") + keyList[k];
          for (size_t p = 0; p < m_partials.size(); ++p) {
            const Partial& pt = m_partials[p];
            items << (pt.level == spreadLevel
                          ? pt.fn + QLatin1Char('(') + op.columns.value(pt.column) + QLatin1Char(')')
                          : QStringLiteral("Null")) +
                         QStringLiteral(" AS [__jet_v%1]").arg(p + 1);
          }
          operands << QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) +
                          QStringLiteral(" FROM ") + op.from +
                          (op.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + op.where) +
                          QStringLiteral(" GROUP BY ") + op.keys.join(QStringLiteral(", "));
        }
        continue;
      }
      int inlineLevel = -1;
      for (size_t l = 0; l < m_levels.size(); ++l)
        if (m_inline.contains(int(l)) && same(m_levels[l].query, source)) inlineLevel = int(l);
      if (inlineLevel >= 0) {
        const Inline& in = m_inline[inlineLevel];
        QStringList items;
        for (qsizetype k = 0; k < m_keys.size(); ++k)
          items << in.keys[k] + QStringLiteral(" AS ") + keyList[k];
        for (size_t p = 0; p < m_partials.size(); ++p) {
          const Partial& pt = m_partials[p];
          items << (pt.level == inlineLevel ? in.columns.value(pt.column) : QStringLiteral("Null")) +
                       QStringLiteral(" AS [__jet_v%1]").arg(p + 1);
        }
        operands << QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                        in.from + (in.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + in.where) +
                        QStringLiteral(" GROUP BY ") + in.group +
                        (in.having.isEmpty() ? QString() : QStringLiteral(" HAVING ") + in.having);
        continue;
      }
      QStringList items = keyList;
      for (size_t p = 0; p < m_partials.size(); ++p) {
        const Partial& pt = m_partials[p];
        const bool mine = pt.fn.isEmpty() && same(m_levels[size_t(pt.level)].query, source);
        items << (mine ? bracket(pt.column) : QStringLiteral("Null")) +
                     QStringLiteral(" AS [__jet_v%1]").arg(p + 1);
      }
      operands << QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                      bracket(source);
    }
    QStringList nullKey;
    for (const QString& k : m_keys) nullKey << bracket(k) + QStringLiteral(" Is Null");
    QStringList grouped = keyList;
    for (qsizetype v = 0; v < valueExprs.size(); ++v)
      grouped << QStringLiteral("IIf(%1, Null, %2) AS [__jet_w%3]")
                     .arg(nullKey.join(QStringLiteral(" Or ")), valueExprs[v], QString::number(v + 1));
    QString from = QStringLiteral("(SELECT ") + grouped.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM (") + operands.join(QStringLiteral(" UNION ALL ")) +
                   QStringLiteral(") AS [__jet_u] GROUP BY ") + keyList.join(QStringLiteral(", ")) +
                   QStringLiteral(") AS [__jet_m]");
    // What repeats stays a join, in the order of the chain.
    int joins = 0;
    for (size_t l = 0; l < m_levels.size(); ++l) {
      if (m_levels[l].merged) continue;
      const QString alias = QStringLiteral("__jet_j%1").arg(l);
      QStringList on;
      for (const QString& k : m_keys) on << QStringLiteral("([__jet_m].%1=[%2].%1)").arg(bracket(k), alias);
      if (joins++) from = QStringLiteral("(") + from + QStringLiteral(")");
      from += QStringLiteral(" LEFT JOIN ") + bracket(m_levels[l].query) + QStringLiteral(" AS ") +
              bracket(alias) + QStringLiteral(" ON ") + on.join(QStringLiteral(" And "));
    }
    QStringList items;
    for (const Column& c : cols) {
      QString e;
      switch (c.kind) {
        case Column::Key:
          e = QStringLiteral("[__jet_m].") + bracket(c.text);
          break;
        case Column::Other:
          e = c.text;
          break;
        case Column::Value:
          if (m_levels[size_t(c.level)].merged) {
            const QString id = QString::number(c.level) + QLatin1Char(':') + c.text.toLower();
            e = QStringLiteral("[__jet_m].[__jet_w%1]").arg(valueCols.indexOf(id) + 1);
          } else {
            e = QStringLiteral("[__jet_j%1].").arg(c.level) + bracket(c.text);
          }
          break;
      }
      items << e + QStringLiteral(" AS ") + bracket(c.name);
    }
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
  }
};

}  // namespace

// The readers first: a chain's last query is rewritten, and the queries
// between it and the union are then read by nobody.
bool mergeKeyJoins(const QStringList& order, const Catalogue& cat, QHash<QString, QString>& texts) {
  KeyJoins k(texts, cat);
  bool any = false;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    QString rewritten;
    try {
      rewritten = k.rewrite(*it);
    } catch (const Error&) {
      rewritten.clear();
    }
    if (rewritten.isEmpty()) continue;
    texts.insert(it->toLower(), rewritten);
    any = true;
  }
  return any;
}

}  // namespace jetdb::detail
