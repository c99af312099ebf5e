#pragma once
// The parts of the translator that its files share. JetTranslator.cpp holds
// the helpers, expressions and the dispatch of a statement;
// JetTranslatorSelect.cpp the queries; JetTranslatorGroups.cpp groupings
// rewritten for SQLite's plans; JetTranslatorPrune.cpp the saved queries'
// unused columns; JetTranslatorKeys.cpp left joins onto a union of keys;
// JetTranslatorUnique.cpp whether a saved query's rows can repeat;
// JetTranslatorShared.cpp groupings of one statement that share their rows;
// JetTranslatorChanges.cpp DELETE, UPDATE and INSERT;
// JetTranslatorDefinitions.cpp CREATE, ALTER and DROP.
// Only the translator's own files include this.

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/db/JetError.h"
#include "platform/db/JetTranslator.h"

namespace jetdb::detail {

using namespace sql;

struct Range {
  int b = -1;
  int e = -1;
  bool valid() const { return b >= 0; }
  bool empty() const { return b >= e; }
};

[[noreturn]] void syntaxError(const QString& what);
int closeOf(const Tokens& s, int open, int end);
std::vector<Range> splitCommas(const Tokens& s, int b, int e);
void append(Tokens& out, const Tokens& src, int b, int e);
void append(Tokens& out, const Tokens& src);
Token raw(const char* text);
bool isComparison(const Token& t);
bool isAggregate(const QString& f);
Tokens collated(Tokens term);
bool isQuery(const Tokens& s, int b, int e);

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

// The select list of a core as the select writes it and as it goes out.
struct SelectList {
  std::vector<Item> items;
  std::vector<Tokens> rawExprs;  // after alias substitution, before rewriting
  std::vector<Tokens> outItems;
  std::vector<std::pair<QString, Tokens>> aliases;
  bool star = false, aggregate = false;
};

// The row order of a core: its terms, and the output columns it sorts by
// (mapping false once a term names none).
struct RowOrder {
  std::vector<Tokens> terms;
  QStringList columns;
  bool mapping = true;
};

Core parseCore(const Tokens& s, int b, int e);
// The operands from `body` on, joined all by UNION (all false) or all by
// UNION ALL (all true): one for a single select; false for a mix.
bool unionOperands(const Tokens& s, int body, bool all, std::vector<Range>* parts);
// JetTranslatorPrune.cpp: for a statement and the saved queries it reads
// (lower case, each after those it reads), the texts of those with columns
// no reader uses set to Null, by lower-case name; the others are left out.
QHash<QString, QString> prunedQueries(const QString& jetSql, const QStringList& order, const Catalogue& cat);
// JetTranslatorKeys.cpp: rewrites, in texts (by lower-case name, the saved
// queries' texts where they differ from the catalogue's), each chain of left
// joins of groupings onto the union of their keys into one grouping; true
// when it rewrote one.
bool mergeKeyJoins(const QStringList& order, const Catalogue& cat, QHash<QString, QString>& texts);
Item analyzeItem(const Tokens& s, Range r);
// JetTranslatorShared.cpp: for the saved queries of one statement (names
// and texts as prunedQueries takes and gives them), groupings that read the
// same rows as another, finer one: their new Jet texts, and the partial
// grouping (name, Jet text) to put before the first of each pair.
struct SharedGroupings {
  QHash<QString, QString> texts;
  QHash<QString, std::pair<QString, QString>> before;
};
SharedGroupings sharedGroupings(const QStringList& order, const QHash<QString, QString>& pruned,
                                const Catalogue& cat);
// JetTranslatorUnique.cpp: whether no two rows of a saved query are alike
// on the given output columns (names as written).
bool rowsDistinctOn(const Catalogue* cat, const QString& query, const QStringList& cols);
Tokens substituteAliases(const Tokens& s, Range r, const std::vector<std::pair<QString, Tokens>>& aliases);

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
  SelectList selectList(const Tokens& s, const Core& c);
  void addRowid(const Tokens& s, const Core& c, Role role, const std::vector<Source>& sources,
                SelectList& list);
  RowOrder explicitOrder(const Tokens& s, const Core& c, const SelectList& list);
  void implicitOrder(const Tokens& s, const Core& c, Role role, const SelectList& list,
                     const std::vector<Source>& sources, RowOrder& order);
  void emitTail(Tokens& o, const Tokens& s, const Core& c, const Tokens& fromOut, const RowOrder* order);
  QueryOut topWithTies(const Tokens& s, const Core& c, const SelectList& list, const RowOrder& order,
                       const Tokens& fromOut, const QString& topN, bool named);
  bool runningSum(const Tokens& s, const Core& c, Role role, QueryOut& out);
  bool prefixJoin(const Tokens& s, int b, int e, const Core& c, Tokens& out);
  bool dropImpliedTerms(const Tokens& s, int b, int e, const Core& c, Tokens& out);
  // JetTranslatorGroups.cpp
  bool groupApart(const Tokens& s, const Core& c, Tokens& out);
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

}  // namespace jetdb::detail
