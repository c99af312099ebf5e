#include "platform/db/JetCatalogue.h"

#include <algorithm>
#include <functional>

#include "platform/db/JetError.h"
#include "platform/db/JetTranslator.h"

namespace jetdb {

ParamType paramTypeFromName(const QString& typeName, bool* ok) {
  const std::optional<JetType> type = jetTypeFromName(typeName);
  const bool known = type && *type != JetType::Binary;  // no typed value is binary
  if (ok) *ok = known;
  if (!known) return ParamType::Text;
  switch (*type) {
    case JetType::Memo:
    case JetType::Guid:
      return ParamType::Text;
    case JetType::Counter:
      return ParamType::Long;
    default:
      return *type;
  }
}

std::shared_ptr<Catalogue> Catalogue::build(const QString& id, QList<SavedQuery> queries) {
  auto cat = std::make_shared<Catalogue>();
  cat->m_id = id;
  cat->m_queries = std::move(queries);
  std::vector<sql::Tokens> tokens(size_t(cat->m_queries.size()));
  std::vector<int> bodyStart(size_t(cat->m_queries.size()), 0);

  // Declarations, and the order of all parameter names that every
  // declaration agrees on (a query's own list gives the order of its names).
  QStringList seen;                     // lower-case, first appearance
  QHash<QString, QSet<QString>> after;  // edges a -> b: a binds before b
  QHash<QString, int> incoming;
  for (int i = 0; i < cat->m_queries.size(); ++i) {
    SavedQuery& q = cat->m_queries[i];
    cat->m_index.insert(q.name.toLower(), i);
    try {
      tokens[size_t(i)] = sql::tokenize(q.jetSql);
      q.declared.clear();
      bodyStart[size_t(i)] = sql::parametersClause(tokens[size_t(i)], &q.declared);
    } catch (const Error&) {
      tokens[size_t(i)].clear();  // a broken text fails when it is run
    }
    QString prev;
    for (const ParamDecl& d : q.declared) {
      const QString key = d.name.toLower();
      if (!cat->m_params.contains(key)) cat->m_params.insert(key, d);
      if (!seen.contains(key)) {
        seen << key;
        incoming.insert(key, 0);
      }
      if (!prev.isEmpty() && prev != key && !after[prev].contains(key)) {
        after[prev].insert(key);
        incoming[key] += 1;
      }
      prev = key;
    }
  }
  QStringList order;
  QSet<QString> placed;
  while (order.size() < seen.size()) {
    QString pick;
    for (const QString& k : seen)
      if (!placed.contains(k) && incoming.value(k) == 0) {
        pick = k;
        break;
      }
    if (pick.isEmpty()) {  // declarations that disagree: first appearance decides
      for (const QString& k : seen)
        if (!placed.contains(k)) {
          pick = k;
          break;
        }
    }
    placed.insert(pick);
    order << pick;
    for (const QString& b : after.value(pick)) incoming[b] -= 1;
  }
  for (int r = 0; r < order.size(); ++r) cat->m_rank.insert(order[r], r);

  // What each query reads and which parameter names it uses itself.
  for (int i = 0; i < cat->m_queries.size(); ++i) {
    SavedQuery& q = cat->m_queries[i];
    const sql::Tokens& s = tokens[size_t(i)];
    q.refs.clear();
    for (const QString& r : sql::tableRefs(s, bodyStart[size_t(i)]))
      if (cat->m_index.contains(r) && r != q.name.toLower()) q.refs << r;
    q.bareParams.clear();
    const int n = int(s.size());
    for (int k = bodyStart[size_t(i)]; k < n; ++k) {
      const sql::Token& t = s[size_t(k)];
      if (!t.isName()) continue;
      if (k > 0 && s[size_t(k - 1)].kind == sql::Tk::Dot) continue;
      if (k + 1 < n && (s[size_t(k + 1)].kind == sql::Tk::Dot || s[size_t(k + 1)].kind == sql::Tk::LParen))
        continue;
      const QString key = t.text.toLower();
      if (cat->m_params.contains(key) && !q.bareParams.contains(key)) q.bareParams << key;
    }
  }
  // Parameters a query takes: its own and those of every query it reads.
  std::vector<int> state(size_t(cat->m_queries.size()), 0);  // 0 new, 1 visiting, 2 done
  std::vector<QSet<QString>> all(size_t(cat->m_queries.size()));
  std::function<void(int)> visit = [&](int i) {
    if (state[size_t(i)] != 0) return;
    state[size_t(i)] = 1;
    SavedQuery& q = cat->m_queries[i];
    QSet<QString> set;
    for (const ParamDecl& d : q.declared) set.insert(d.name.toLower());
    for (const QString& p : q.bareParams) set.insert(p);
    for (const QString& r : q.refs) {
      const int j = cat->m_index.value(r);
      visit(j);
      if (state[size_t(j)] == 2) set.unite(all[size_t(j)]);
    }
    all[size_t(i)] = set;
    state[size_t(i)] = 2;
  };
  for (int i = 0; i < cat->m_queries.size(); ++i) {
    visit(i);
    QStringList own;
    for (const ParamDecl& d : cat->m_queries[i].declared) own << d.name.toLower();
    cat->m_queries[i].params = cat->sortParameters(all[size_t(i)]);
  }
  return cat;
}

const SavedQuery* Catalogue::find(const QString& name) const {
  const auto it = m_index.constFind(name.toLower());
  return it == m_index.constEnd() ? nullptr : &m_queries[it.value()];
}

const ParamDecl* Catalogue::parameter(const QString& name) const {
  const auto it = m_params.constFind(name.toLower());
  return it == m_params.constEnd() ? nullptr : &it.value();
}

QStringList Catalogue::sortParameters(const QSet<QString>& names) const {
  QStringList out(names.begin(), names.end());
  std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
    const int ra = m_rank.value(a, INT_MAX), rb = m_rank.value(b, INT_MAX);
    return ra != rb ? ra < rb : a < b;
  });
  return out;
}

QStringList Catalogue::dependents(const QString& name) const {
  QStringList out;
  QStringList queue{name.toLower()};
  while (!queue.isEmpty()) {
    const QString cur = queue.takeFirst();
    for (const SavedQuery& q : m_queries) {
      const QString key = q.name.toLower();
      if (q.refs.contains(cur) && !out.contains(key) && key != name.toLower()) {
        out << key;
        queue << key;
      }
    }
  }
  return out;
}

void Catalogue::setOrder(const QString& name, const QStringList& orderCols) {
  const auto it = m_index.constFind(name.toLower());
  if (it != m_index.constEnd()) m_queries[it.value()].orderCols = orderCols;
}

std::shared_ptr<const Translation> Catalogue::cachedTranslation(const QString& jetSql) const {
  std::lock_guard<std::mutex> lock(m_cacheMutex);
  return m_cache.value(jetSql);
}

void Catalogue::cacheTranslation(const QString& jetSql, std::shared_ptr<const Translation> t) const {
  std::lock_guard<std::mutex> lock(m_cacheMutex);
  if (m_cache.size() >= 512) m_cache.clear();
  m_cache.insert(jetSql, std::move(t));
}

}  // namespace jetdb
