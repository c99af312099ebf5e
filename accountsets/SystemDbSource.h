#pragma once
// The text sources of the three shipped databases (data/db/): the statements
// and build steps of a .sql file, the saved queries of a .queries file, and
// the CSV files of the seed rows. Parsing only; MakeSystemDatabase runs them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/JetTranslator.h"

// One statement or build step of a .sql source, in file order.
struct SourceStep {
  enum Kind { Statement, Codes, ChartCodes, Hash, Csv, Queries };
  Kind kind = Statement;
  QString sql;       // Statement: the Jet SQL without its ";"
  QStringList args;  // a build step's words after its name
  int line = 0;      // 1-based line where it starts
};

// Splits a .sql source into statements and build steps. Full-line "--"
// comments are dropped; ";" ends a statement where the engine's tokenizer
// reads it as one (outside quotes, brackets and #dates#).
// False, with "line N: reason" in error, for an unknown or malformed step or
// an unterminated statement.
bool ParseSqlSource(const QString& text, QList<SourceStep>* steps, QString* error);

// A column as a CREATE TABLE statement declares it: name, type word, width.
using SourceColumn = jetdb::sql::ColumnDecl;

struct SourceTable {
  QString name;
  QList<SourceColumn> columns;
  int indexOf(const QString& column) const;  // letter case ignored; -1 when absent
};

// Reads the table name and columns of a "CREATE TABLE t (col type ..., ...)"
// statement. False for any other statement.
bool ParseCreateTable(const QString& sql, SourceTable* table);

struct QueryParameter {
  QString name;
  QString type;  // as declared: Text, Short, Long, Double ...
};

struct SavedQuerySource {
  QString family;
  QString name;
  QList<QueryParameter> parameters;  // from a leading PARAMETERS clause, in order
  QString sql;                       // the Jet SQL without the PARAMETERS clause
  int line = 0;
};

// Parses a .queries source: "@family name" sections holding "@query name"
// entries whose SQL runs to the next "@" line. False, with "line N: reason",
// for a query outside a family, a repeated name (letter case ignored), an
// empty SQL text or a malformed PARAMETERS clause.
bool ParseQuerySource(const QString& text, QList<SavedQuerySource>* queries, QString* error);

// RFC 4180 CSV in UTF-8; lines that begin with "#" before the header are
// comments. An empty unquoted field comes back as a null QString,
// a quoted empty field as an empty one. A leading byte-order mark is skipped,
// blanks are kept, line ends may be CRLF or LF; a blank last line is ignored.
bool ParseCsv(const QString& text, QList<QStringList>* rows, QString* error);

// The value that a CSV field stores in a column of the given Jet type: null
// for a null field (the column keeps its default); integers range-checked by
// type (byte 0..255, short and long signed 16 and 32 bits); yes/no as -1 or
// 0 from "-1", "1", "0", "true", "false" (any case). False, with a reason,
// for a value that the column cannot hold.
bool CsvFieldValue(const QString& field, const SourceColumn& column, QVariant* value, QString* error);
