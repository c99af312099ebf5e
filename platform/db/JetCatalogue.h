#pragma once
// The saved queries of one database file: name, declared parameters and Jet
// text, as the catalogue table holds them, with what the translator needs to
// know about each (the queries it reads, its parameters, its row order).
// Immutable once built; shared by every connection to files with the same
// catalogue.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/db/JetTypes.h"

namespace jetdb {

// A declared parameter's type: Text, Byte, Short, Long, Single, Double,
// Currency, Boolean or DateTime.
using ParamType = JetType;

struct ParamDecl {
  QString name;  // as declared
  ParamType type = ParamType::Text;
};

struct SavedQuery {
  QString name;    // as created
  QString jetSql;  // Jet text, with its PARAMETERS clause when it declares any
  QList<ParamDecl> declared;
  QStringList refs;        // saved queries it reads, lower-case
  QStringList bareParams;  // parameters its text names itself, lower-case
  QStringList orderCols;   // its row order as output columns: "name" or "name DESC"
  QStringList params;      // every parameter it takes, lower-case, in binding order
};

struct Translation;

class Catalogue {
 public:
  // Builds the catalogue from the stored rows (in creation order): parses the
  // declarations, finds what each query reads and works out the parameters
  // each one takes, in the one order that all declarations agree on.
  static std::shared_ptr<Catalogue> build(const QString& id, QList<SavedQuery> queries);

  const QString& id() const { return m_id; }
  const SavedQuery* find(const QString& name) const;
  const QList<SavedQuery>& queries() const { return m_queries; }
  bool isParameter(const QString& name) const { return m_params.contains(name.toLower()); }
  const ParamDecl* parameter(const QString& name) const;
  // Orders parameter names (lower-case) for binding.
  QStringList sortParameters(const QSet<QString>& names) const;
  // Every saved query that reads name, directly or through others.
  QStringList dependents(const QString& name) const;
  void setOrder(const QString& name, const QStringList& orderCols);

  // Translations of statement texts already seen.
  std::shared_ptr<const Translation> cachedTranslation(const QString& jetSql) const;
  void cacheTranslation(const QString& jetSql, std::shared_ptr<const Translation> t) const;

 private:
  QString m_id;
  QList<SavedQuery> m_queries;
  QHash<QString, int> m_index;         // lower-case name -> position
  QHash<QString, ParamDecl> m_params;  // lower-case name -> first declaration
  QHash<QString, int> m_rank;          // lower-case name -> binding rank
  mutable std::mutex m_cacheMutex;
  mutable QHash<QString, std::shared_ptr<const Translation>> m_cache;
};

// Reads "name type, name type" of a PARAMETERS clause or a procedure's list.
ParamType paramTypeFromName(const QString& typeName, bool* ok = nullptr);

}  // namespace jetdb
