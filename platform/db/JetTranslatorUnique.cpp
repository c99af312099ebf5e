#include <QSet>
#include <optional>

#include "platform/db/JetTranslatorParts.h"

// Whether the rows of a saved query can hold two alike: a grouping gives one
// row per key, a select over one query keeps its source's keys, and a
// UNION ALL keeps its operands' keys when one column tells the operands
// apart by its constants (opening rows flag 0 or 1, entries 3). What the
// analysis cannot follow counts as rows that may repeat.

namespace jetdb::detail {

namespace {

struct Shape {
  QStringList cols;                                  // output names, as written
  QSet<int> key;                                     // positions that together tell any two rows apart
  std::vector<std::optional<QSet<QString>>> values;  // the constants a column takes, where known
};

// A number as one text for every way of writing it.
std::optional<QString> constant(const Tokens& s, Range r) {
  if (r.e - r.b != 1 || s[size_t(r.b)].kind != Tk::Number) return std::nullopt;
  bool ok = false;
  const double v = s[size_t(r.b)].text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return QString::number(v, 'g', 17);
}

// The constants an item takes: a number, or iif(test, number, number).
std::optional<QSet<QString>> constants(const Tokens& s, Range r) {
  if (auto c = constant(s, r)) return QSet<QString>{*c};
  if (r.e - r.b < 4 || !s[size_t(r.b)].isName() ||
      s[size_t(r.b)].text.compare(QLatin1String("iif"), Qt::CaseInsensitive) != 0 ||
      s[size_t(r.b + 1)].kind != Tk::LParen || closeOf(s, r.b + 1, r.e) != r.e - 1)
    return std::nullopt;
  const std::vector<Range> args = splitCommas(s, r.b + 2, r.e - 1);
  if (args.size() != 3) return std::nullopt;
  const auto x = constant(s, args[1]), y = constant(s, args[2]);
  if (!x || !y) return std::nullopt;
  return QSet<QString>{*x, *y};
}

int position(const QStringList& cols, const QString& name) {
  for (qsizetype i = 0; i < cols.size(); ++i)
    if (cols[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

std::optional<Shape> shapeOf(const Catalogue* cat, const QString& name, int depth);

std::optional<Shape> coreShape(const Catalogue* cat, const Tokens& s, int b, int e, int depth) {
  const Core c = parseCore(s, b, e);
  if (c.into.valid() || !c.from.valid() || c.items.empty()) return std::nullopt;
  Shape out;
  std::optional<Shape> src;
  QString alias;
  if (c.group.empty()) {
    // FROM q [AS] x: one saved query, no join.
    const int n = c.from.e - c.from.b;
    if (n < 1 || n > 3 || !s[size_t(c.from.b)].isName()) return std::nullopt;
    if (n == 2 && !s[size_t(c.from.b + 1)].isName()) return std::nullopt;
    if (n == 3 && (!s[size_t(c.from.b + 1)].is(Kw::As) || !s[size_t(c.from.b + 2)].isName()))
      return std::nullopt;
    alias = n > 1 ? s[size_t(c.from.e - 1)].text : s[size_t(c.from.b)].text;
    src = shapeOf(cat, s[size_t(c.from.b)].text, depth + 1);
    if (!src) return std::nullopt;
  }
  QSet<int> carried;  // source key positions the select passes on
  for (const Range& r : c.items) {
    const Item it = analyzeItem(s, r);
    for (int k = it.expr.b; k < it.expr.e; ++k)
      if (s[size_t(k)].isName() && isAggregate(s[size_t(k)].text) && k + 1 < it.expr.e &&
          s[size_t(k + 1)].kind == Tk::LParen && c.group.empty())
        return std::nullopt;
    if (it.star) {
      if (!src || (!it.starQualifier.isEmpty() && it.starQualifier.compare(alias, Qt::CaseInsensitive)))
        return std::nullopt;
      for (qsizetype i = 0; i < src->cols.size(); ++i) {
        if (src->key.contains(int(i))) {
          out.key.insert(int(out.cols.size()));
          carried.insert(int(i));
        }
        out.cols << src->cols[i];
        out.values.push_back(src->values[size_t(i)]);
      }
      continue;
    }
    const int pos = int(out.cols.size());
    out.cols << it.outName;
    out.values.push_back(constants(s, it.expr));
    if (!src) continue;
    // A column of the source, plain or qualified.
    QString col;
    const int n = it.expr.e - it.expr.b;
    if (n == 1 && s[size_t(it.expr.b)].isName()) {
      col = s[size_t(it.expr.b)].text;
    } else if (n == 3 && s[size_t(it.expr.b)].isName() && s[size_t(it.expr.b + 1)].kind == Tk::Dot &&
               s[size_t(it.expr.b + 2)].isName() &&
               s[size_t(it.expr.b)].text.compare(alias, Qt::CaseInsensitive) == 0) {
      col = s[size_t(it.expr.b + 2)].text;
    }
    const int from = col.isEmpty() ? -1 : position(src->cols, col);
    if (from < 0) continue;
    out.values.back() = src->values[size_t(from)];
    if (src->key.contains(from)) {
      out.key.insert(pos);
      carried.insert(from);
    }
  }
  if (src) {
    if (carried != src->key) return std::nullopt;
    return out;
  }
  // A grouping: every key of it must be one column of the select.
  for (const Range& g : c.group) {
    int found = -1;
    for (size_t k = 0; k < c.items.size() && found < 0; ++k) {
      const Item it = analyzeItem(s, c.items[k]);
      if (!it.star && sameTokens(s, it.expr.b, it.expr.e, s, g.b, g.e)) found = int(k);
    }
    if (found < 0) return std::nullopt;
    out.key.insert(found);
  }
  return out;
}

std::optional<Shape> shapeOf(const Catalogue* cat, const QString& name, int depth) {
  const SavedQuery* q = cat ? cat->find(name) : nullptr;
  if (!q || depth > 24) return std::nullopt;
  const Tokens s = tokenize(q->jetSql);
  std::vector<Range> parts;
  if (!unionOperands(s, parametersClause(s, nullptr), true, &parts)) return std::nullopt;
  std::vector<Shape> shapes;
  for (Range r : parts) {
    while (r.e - r.b >= 2 && s[size_t(r.b)].kind == Tk::LParen && closeOf(s, r.b, r.e) == r.e - 1) {
      ++r.b;
      --r.e;
    }
    if (r.empty() || !s[size_t(r.b)].is(Kw::Select)) return std::nullopt;
    auto sh = coreShape(cat, s, r.b, r.e, depth);
    if (!sh || (!shapes.empty() && sh->cols.size() != shapes.front().cols.size())) return std::nullopt;
    shapes.push_back(std::move(*sh));
  }
  if (shapes.size() == 1) return shapes.front();
  // Operands by position; one column whose constants no two operands share.
  Shape out = shapes.front();
  int apart = -1;
  for (int p = 0; p < int(out.cols.size()) && apart < 0; ++p) {
    QSet<QString> seen;
    bool ok = true;
    for (const Shape& sh : shapes) {
      const auto& v = sh.values[size_t(p)];
      if (!v || seen.intersects(*v)) {
        ok = false;
        break;
      }
      seen.unite(*v);
    }
    if (ok) {
      apart = p;
      out.values[size_t(p)] = seen;
    }
  }
  if (apart < 0) return std::nullopt;
  for (size_t k = 1; k < shapes.size(); ++k) {
    out.key.unite(shapes[k].key);
    for (size_t p = 0; p < out.values.size(); ++p)
      if (int(p) != apart) out.values[p] = std::nullopt;
  }
  out.key.insert(apart);
  return out;
}

}  // namespace

bool rowsDistinctOn(const Catalogue* cat, const QString& query, const QStringList& cols) {
  std::optional<Shape> sh;
  try {
    sh = shapeOf(cat, query, 0);
  } catch (const Error&) {
    return false;  // a text it cannot read keeps the fold; its own translation reports it
  }
  if (!sh) return false;
  for (const int p : sh->key)
    if (sh->cols[p].isEmpty() || position(cols, sh->cols[p]) < 0) return false;
  return true;
}

}  // namespace jetdb::detail
