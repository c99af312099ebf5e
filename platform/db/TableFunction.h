#pragma once
// Tables whose rows a routine of the program works out when a statement reads
// them (SQLite's eponymous virtual tables): a name, its columns and hidden
// condition columns that a statement must give, each with "=". Every
// connection opened after the table is added carries it; nothing is stored in
// the file, so files open as before wherever the table is missing.
//
//   bool added = jetdb::addTableFunction({"sums", {"k TEXT", "n REAL"}, {"qYear"},
//       [](jetdb::TableCall& call) {
//         call.each("SELECT kjdm, sum(jfJE) FROM pzGL WHERE year=?1 GROUP BY kjdm",
//                   [&](const jetdb::TableCallRow& r) { call.addRow({r.value(0), r.value(1)}); });
//       }});
//   SELECT * FROM sums WHERE qYear=2024
//
// The routine reads the connection's own tables through TableCall::each, with
// the conditions' values bound as ?1 … ?n; a statement that fails there fails
// the statement reading the table, with SQLite's error.

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jetdb {

// One value as SQLite holds it.
struct SqlValue {
  enum class Kind { Null, Whole, Real, Text };
  Kind kind = Kind::Null;
  qint64 whole = 0;
  double real = 0;
  QByteArray text;  // UTF-8

  static SqlValue ofWhole(qint64 v);
  static SqlValue ofReal(double v);
  static SqlValue ofText(const QByteArray& v);
  bool isNull() const { return kind == Kind::Null; }
  bool isNumber() const { return kind == Kind::Whole || kind == Kind::Real; }
  // A number's value; 0 for NULL and text.
  double number() const { return kind == Kind::Whole ? double(whole) : kind == Kind::Real ? real : 0; }
};

// The current row of a statement TableCall::each runs.
class TableCallRow {
 public:
  explicit TableCallRow(sqlite3_stmt* st) : m_st(st) {}
  bool isNull(int column) const;
  // Stored as an integer.
  bool isWhole(int column) const;
  // As a number: SQLite's conversion of any value.
  double number(int column) const;
  qint64 whole(int column) const;
  QByteArray text(int column) const;
  SqlValue value(int column) const;

 private:
  sqlite3_stmt* m_st;
};

// One reading of the table: the conditions it was given and the rows it gives.
class TableCall {
 public:
  TableCall(sqlite3* db, std::vector<SqlValue> conditions) : m_db(db), m_conditions(std::move(conditions)) {}
  // In the order of the table's conditions.
  const std::vector<SqlValue>& conditions() const { return m_conditions; }
  // Runs sql with the conditions bound as its parameters ?1 … ?n (as many as
  // it has) and fn on each row of it.
  void each(const char* sql, const std::function<void(const TableCallRow&)>& fn);
  // A row, its values in the order of the table's columns.
  void addRow(std::vector<SqlValue> row) { m_rows.push_back(std::move(row)); }
  std::vector<std::vector<SqlValue>>& rows() { return m_rows; }

 private:
  sqlite3* m_db;
  std::vector<SqlValue> m_conditions;
  std::vector<std::vector<SqlValue>> m_rows;
};

struct TableFunction {
  QByteArray name;
  // The columns, as CREATE TABLE declares them ("kjdm TEXT COLLATE JETGBK").
  QList<QByteArray> columns;
  // The hidden columns a statement must give, each with "=".
  QList<QByteArray> conditions;
  std::function<void(TableCall&)> rows;
};

// Adds the table to every connection opened from now on. True, so that a
// routine of the program can add its table while the program starts:
//   const bool added = jetdb::addTableFunction(…);
bool addTableFunction(TableFunction table);

// The tables added so far, onto db. Returns an SQLite result code.
int registerTableFunctions(sqlite3* db);

}  // namespace jetdb
