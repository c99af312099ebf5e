#pragma once
// Jet SQL to SQLite, on the token stream. See JetTranslator.cpp for the forms
// it rewrites.

#include <QString>
#include <QStringList>

#include "platform/db/JetCatalogue.h"
#include "platform/db/JetTokens.h"

namespace jetdb {

enum class StatementKind {
  Select,       // returns rows
  Execute,      // any other statement, run as translated
  SelectInto,   // SELECT … INTO [;database=…;pwd=…].t FROM …
  AlterColumn,  // ALTER TABLE t ALTER COLUMN c type
  CreateQuery,  // CREATE VIEW / CREATE PROCEDURE: a saved query
  DropQuery,    // DROP VIEW / DROP PROCEDURE
  Nothing,      // an empty text
};

struct Translation {
  StatementKind kind = StatementKind::Execute;
  QString sql;            // SQLite text
  QStringList params;     // parameters the statement takes, lower-case, binding order
  QStringList orderCols;  // a query's row order as output columns

  // Select: the one table whose rows a dataset may write back (empty when
  // the rows come from a join, a saved query, a grouping …), and the same
  // select with that table's rowid as its last column.
  QString baseTable;
  QString sqlWithRowid;
  // Select: the same without its final ORDER BY, when that order is all in
  // orderCols (a reader that wants it sorts by those columns itself);
  // otherwise empty.
  QString sqlUnordered;

  // SelectInto
  bool intoOtherDatabase = false;
  QString intoDatabase;
  QString intoPassword;
  QString intoTable;
  QString intoSourceTable;  // SELECT * FROM one table: its definition is copied
  QString intoWhere;        // that select's translated WHERE condition, or empty

  // AlterColumn
  QString table;
  QString column;
  QString columnDef;   // the SQLite column definition of the new type
  int textWidth = -1;  // the new width of a text column

  // CreateQuery / DropQuery
  QString queryName;
  QString queryJetSql;  // with a PARAMETERS clause when the query declares any
};

// Translates one Jet statement. catalogue may be null (no saved queries).
// Throws jetdb::Error for text that is not a statement the engine knows.
Translation translate(const QString& jetSql, const Catalogue* catalogue);
// The same, for running: a select that reads saved queries becomes one WITH
// statement holding them, so SQLite plans the chain as a whole.
Translation withSavedQueries(const QString& jetSql, const Catalogue* catalogue);

namespace sql {
// Reads a leading PARAMETERS clause: its declarations, and the index of the
// first token after its ';' (0 when there is none).
int parametersClause(const Tokens& tokens, QList<ParamDecl>* decls);
// Names in table position (after FROM, JOIN, a comma of a FROM list, UPDATE,
// INSERT INTO, DELETE FROM), lower-case, each once.
// With repeats, a name comes once for each place it is read.
QStringList tableRefs(const Tokens& tokens, int begin = 0, bool repeats = false);
// The name, type word (lower-case) and width in parentheses that begin a
// column definition [begin, end), and the index of the token after them.
struct ColumnHead {
  QString name;
  QString type;
  int size = -1;
  int next = 0;
};
ColumnHead columnHead(const Tokens& tokens, int begin, int end);
// A column as a CREATE TABLE statement declares it.
struct ColumnDecl {
  QString name;   // without brackets
  QString type;   // the type word, lower-case: counter, text, short, double, bit ...
  int width = 0;  // text(n): n
};
// Reads the table name and columns of a Jet "CREATE TABLE t (…)" statement
// (table constraints are passed over). False for any other statement and for
// one the engine cannot read.
bool readCreateTable(const QString& jetSql, QString* table, QList<ColumnDecl>* columns);
// The SQLite column definition for a Jet column definition, e.g.
// "mc string(20)" -> "\"mc\" TEXT(20) COLLATE JETGBK CHECK(length(\"mc\")<=20)".
QString columnDefinition(const Tokens& tokens, int begin, int end, bool inCreateTable,
                         bool* isCounter = nullptr, int* textWidth = nullptr);
}  // namespace sql

}  // namespace jetdb
