#include <QHash>

#include "platform/db/JetTranslatorParts.h"

// Two groupings of one statement over the same rows, the keys of one among
// the keys of the other (a ledger's entries per voucher and its month
// totals), read those rows once: the finer grouping's sums are taken once,
// unrounded, and both queries are worked out from them. A sum of the
// partial sums is the sum of the rows.
//   A: SELECT k1, k2, round(sum(x),2) AS s FROM src WHERE w GROUP BY k1, k2
//   B: SELECT k1, round(sum(x),2) AS t FROM src WHERE w GROUP BY k1
// become, with P = SELECT k1 AS __jet_k1, k2 AS __jet_k2, sum(x) AS __jet_s1
// FROM src WHERE w GROUP BY k1, k2:
//   A: SELECT __jet_k1 AS k1, __jet_k2 AS k2, round(__jet_s1,2) AS s FROM P
//   B: SELECT __jet_k1 AS k1, round(sum(__jet_s1),2) AS t FROM P GROUP BY (__jet_k1)
// A computed key is grouped as an expression again, so it keeps the text
// collation a computed key gets. Only for groupings without an order of
// their own whose every column is a key, a constant or a sum (rounded or
// not).

namespace jetdb::detail {

namespace {

struct Grouping {
  QString name;  // as the statement's order gives it (lower case)
  QString text;
  Tokens s;
  Core c;
  struct Column {
    enum Kind { Key, Constant, Sum } kind = Constant;
    int key = -1;    // Key: which group term
    Range arg;       // Sum: the summed expression
    QString places;  // Sum: round(…, places), empty when not rounded
    Range expr;      // Constant: as written
    QString outName;
  };
  std::vector<Column> cols;
};

QString slice(const Grouping& g, Range r) {
  const int from = g.s[size_t(r.b)].start, to = g.s[size_t(r.e - 1)].end;
  return g.text.mid(from, to - from);
}

bool isConstant(const Tokens& s, Range r) {
  if (r.e - r.b != 1) return false;
  const Token& t = s[size_t(r.b)];
  return t.kind == Tk::Number || t.kind == Tk::String || t.is(Kw::Null);
}

// sum(arg), or round(sum(arg), n).
bool sumOf(const Tokens& s, Range r, Range& arg, QString& places) {
  auto call = [&](Range x, const char* f, Range& inner) {
    if (x.e - x.b < 4 || !s[size_t(x.b)].isName() ||
        s[size_t(x.b)].text.compare(QLatin1String(f), Qt::CaseInsensitive) != 0 ||
        s[size_t(x.b + 1)].kind != Tk::LParen || closeOf(s, x.b + 1, x.e) != x.e - 1)
      return false;
    inner = {x.b + 2, x.e - 1};
    return true;
  };
  Range in;
  if (call(r, "sum", in)) {
    if (in.empty()) return false;
    arg = in;
    places.clear();
    return true;
  }
  if (!call(r, "round", in)) return false;
  const std::vector<Range> args = splitCommas(s, in.b, in.e);
  if (args.size() != 2 || args[1].e - args[1].b != 1 || s[size_t(args[1].b)].kind != Tk::Number) return false;
  Range sumArg;
  if (!call(args[0], "sum", sumArg) || sumArg.empty()) return false;
  arg = sumArg;
  places = s[size_t(args[1].b)].text;
  return true;
}

bool readGrouping(const QString& name, const QString& text, Grouping& g) {
  g.name = name;
  g.text = text;
  g.s = tokenize(text);
  const int n = int(g.s.size());
  if (n == 0 || !g.s[0].is(Kw::Select)) return false;  // no PARAMETERS clause either
  for (int i = 0, d = 0; i < n; ++i) {
    const Tk k = g.s[size_t(i)].kind;
    if (k == Tk::LParen) ++d;
    if (k == Tk::RParen) --d;
    if (!d && g.s[size_t(i)].is(Kw::Union)) return false;
  }
  g.c = parseCore(g.s, 0, n);
  const Core& c = g.c;
  if (c.distinct >= 0 || c.topN >= 0 || c.into.valid() || !c.from.valid() || c.group.empty() ||
      c.having.valid() || !c.order.empty())
    return false;
  for (const Range& r : c.items) {
    const Item it = analyzeItem(g.s, r);
    if (it.star || it.outName.isEmpty() || it.expr.empty()) return false;
    Grouping::Column col;
    col.outName = it.outName;
    for (size_t k = 0; k < c.group.size() && col.key < 0; ++k)
      if (sameTokens(g.s, it.expr.b, it.expr.e, g.s, c.group[k].b, c.group[k].e)) col.key = int(k);
    if (col.key >= 0) {
      col.kind = Grouping::Column::Key;
    } else if (sumOf(g.s, it.expr, col.arg, col.places)) {
      col.kind = Grouping::Column::Sum;
    } else if (isConstant(g.s, it.expr)) {
      col.expr = it.expr;
    } else {
      return false;
    }
    g.cols.push_back(col);
  }
  return true;
}

bool sameRange(const Grouping& a, Range ra, const Grouping& b, Range rb) {
  if (ra.valid() != rb.valid()) return false;
  return !ra.valid() || sameTokens(a.s, ra.b, ra.e, b.s, rb.b, rb.e);
}

}  // namespace

SharedGroupings sharedGroupings(const QStringList& order, const QHash<QString, QString>& pruned,
                                const Catalogue& cat) {
  SharedGroupings out;
  std::vector<Grouping> gs;
  for (const QString& r : order) {
    const SavedQuery* q = cat.find(r);
    if (!q) continue;
    Grouping g;
    try {
      if (readGrouping(r, pruned.value(r, q->jetSql), g)) gs.push_back(std::move(g));
    } catch (const Error&) {
      // left as it is; its own translation reports the fault
    }
  }
  QSet<QString> taken;
  int part = 0;
  for (size_t ai = 0; ai < gs.size(); ++ai) {
    const Grouping& a = gs[ai];
    if (taken.contains(a.name)) continue;
    for (size_t bi = 0; bi < gs.size(); ++bi) {
      const Grouping& b = gs[bi];
      if (bi == ai || taken.contains(b.name) || b.c.group.size() >= a.c.group.size()) continue;
      if (!sameRange(a, a.c.from, b, b.c.from) || !sameRange(a, a.c.where, b, b.c.where)) continue;
      // B's keys among A's.
      std::vector<int> keyOf;
      for (const Range& t : b.c.group) {
        int found = -1;
        for (size_t k = 0; k < a.c.group.size() && found < 0; ++k)
          if (sameTokens(b.s, t.b, t.e, a.s, a.c.group[k].b, a.c.group[k].e)) found = int(k);
        if (found < 0) break;
        keyOf.push_back(found);
      }
      if (keyOf.size() != b.c.group.size()) continue;

      // The partial grouping: A's keys, and each summed expression once.
      std::vector<Range> sums;  // in A's tokens, or B's for those only B sums
      std::vector<const Grouping*> sumOwner;
      auto sumIndex = [&](const Grouping& g, Range arg) {
        for (size_t k = 0; k < sums.size(); ++k)
          if (sameTokens(g.s, arg.b, arg.e, sumOwner[k]->s, sums[k].b, sums[k].e)) return int(k);
        sums.push_back(arg);
        sumOwner.push_back(&g);
        return int(sums.size() - 1);
      };
      const QString p = QStringLiteral("__jet_part%1").arg(++part);
      auto rewrite = [&](const Grouping& g, bool total) {
        QStringList items;
        for (const Grouping::Column& col : g.cols) {
          QString e;
          switch (col.kind) {
            case Grouping::Column::Key:
              e = QStringLiteral("__jet_k%1").arg(total ? keyOf[size_t(col.key)] : col.key);
              break;
            case Grouping::Column::Sum: {
              const QString sx = QStringLiteral("__jet_s%1").arg(sumIndex(g, col.arg));
              e = total ? QStringLiteral("sum(%1)").arg(sx) : sx;
              if (!col.places.isEmpty()) e = QStringLiteral("round(%1,%2)").arg(e, col.places);
              break;
            }
            case Grouping::Column::Constant:
              e = slice(g, col.expr);
              break;
          }
          items << e + QStringLiteral(" AS [") + col.outName + QLatin1Char(']');
        }
        QString sql =
            QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + p;
        if (total) {
          QStringList keys;
          for (size_t k = 0; k < keyOf.size(); ++k) {
            const Range t = b.c.group[k];
            const bool plain = (t.e - t.b == 1) || (t.e - t.b == 3 && b.s[size_t(t.b + 1)].kind == Tk::Dot);
            const QString key = QStringLiteral("__jet_k%1").arg(keyOf[k]);
            keys << (plain ? key : QLatin1Char('(') + key + QLatin1Char(')'));
          }
          sql += QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
        }
        return sql;
      };
      const QString aText = rewrite(a, false), bText = rewrite(b, true);
      QStringList partItems;
      QStringList groupTerms;
      for (size_t k = 0; k < a.c.group.size(); ++k) {
        partItems << slice(a, a.c.group[k]) + QStringLiteral(" AS __jet_k%1").arg(k);
        groupTerms << slice(a, a.c.group[k]);
      }
      for (size_t k = 0; k < sums.size(); ++k)
        partItems << QStringLiteral("sum(%1) AS __jet_s%2").arg(slice(*sumOwner[k], sums[k])).arg(k);
      QString partText = QStringLiteral("SELECT ") + partItems.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ") + slice(a, a.c.from);
      if (a.c.where.valid()) partText += QStringLiteral(" WHERE ") + slice(a, a.c.where);
      partText += QStringLiteral(" GROUP BY ") + groupTerms.join(QStringLiteral(", "));

      out.texts.insert(a.name, aText);
      out.texts.insert(b.name, bText);
      // The part goes before whichever of the two the statement reads first.
      const QString first = order.indexOf(a.name) < order.indexOf(b.name) ? a.name : b.name;
      out.before.insert(first, {p, partText});
      taken.insert(a.name);
      taken.insert(b.name);
      break;
    }
  }
  return out;
}

}  // namespace jetdb::detail
