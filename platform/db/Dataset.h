#pragma once
// A client-side snapshot of a query's rows with a current record, as the
// program's ADO queries behave: it stands on its first row after opening, is
// walked with first/next/prior/last and eof/bof, can be filtered in memory,
// and rows appended, edited or deleted through it are written to their table
// at once (by row key; rows of joins, groupings and saved queries are read-only).
//
//   jetdb::Dataset q;
//   q.setConnectionString("data source=/data/sysdata/cw3.mdb;database password=…;");
//   q.setSql("select * from JDY_YM_Kmfz5");
//   q.setParameterValues({"0", "z", "2024", "3"});
//   q.open();
//   for (q.first(); !q.eof(); q.next()) total += q.fieldByName("jeYE").asFloat();

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/AdoFilter.h"
#include "platform/db/Connection.h"

namespace jetdb {

enum class FieldType {
  Unknown,
  Text,
  Memo,
  Byte,
  Short,
  Long,
  AutoInc,
  Single,
  Double,
  Boolean,
  DateTime,
  Blob
};
enum class DatasetState { Inactive, Browse, Edit, Insert };

class Dataset;

// A field of the current record.
class Field {
 public:
  Field() = default;
  bool isValid() const { return m_d != nullptr; }
  QString name() const;
  FieldType type() const;
  int size() const;  // the width of a text field, else 0
  bool canModify() const;

  QVariant value() const;
  bool isNull() const;
  QString asString()
      const;  // NULL is empty; numbers in the program's FloatToStr form; Booleans "True"/"False"
  qlonglong asInteger() const;  // NULL is 0
  double asFloat() const;       // NULL is 0
  bool asBoolean() const;

  // The value converted to the field's type; a text that the type cannot take
  // throws Error. Setting a number or date field to "" makes it NULL.
  void setValue(const QVariant& v);
  void setAsString(const QString& s) { setValue(QVariant(s)); }
  void setAsInteger(qlonglong v) { setValue(QVariant(v)); }
  void setAsFloat(double v) { setValue(QVariant(v)); }
  void setAsBoolean(bool v) { setValue(QVariant(qlonglong(v ? -1 : 0))); }
  void clear() { setValue(QVariant()); }

 private:
  friend class Dataset;
  Field(Dataset* d, int column) : m_d(d), m_col(column) {}
  Dataset* m_d = nullptr;
  int m_col = -1;  // storage column
};

class Dataset {
 public:
  Dataset();
  ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // Where the rows come from: a shared connection, or a connection string
  // that open() connects with.
  void setConnection(ConnectionPtr connection);
  void setConnectionString(const QString& connectionString);
  const QString& connectionString() const { return m_connectionString; }
  ConnectionPtr connection() const { return m_conn; }

  void setSql(const QString& sql);
  const QString& sql() const { return m_sql; }
  // The values of the statement's parameters, in order, as texts; each is
  // converted to its parameter's declared type when the query opens.
  void setParameterValues(const QStringList& values) { m_paramValues = values; }
  const QStringList& parameterValues() const { return m_paramValues; }
  // The parameters the statement takes (connects when needed).
  int parameterCount();
  QStringList parameterNames();

  // Runs the query and keeps its rows; throws Error. An open dataset is closed first.
  void open();
  void close();
  bool isOpen() const { return m_state != DatasetState::Inactive; }
  // Reads the rows again with the same statement and values.
  void requery();

  int fieldCount() const { return int(m_visible.size()); }
  QStringList fieldNames() const;
  int fieldIndex(const QString& name) const;  // letter case ignored; -1 when none
  Field field(int index);
  Field fieldByName(const QString& name);  // throws Error when there is no such field
  Field findField(const QString& name);    // invalid when there is none

  int recordCount() const;
  bool isEmpty() const { return recordCount() == 0; }
  int recNo() const;  // 1-based; 0 when empty
  void setRecNo(int recNo);
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  void first();
  void last();
  void next();
  void prior();

  // The in-memory filter (ADO filter text); the view changes when it is on.
  void setFilter(const QString& text);
  const QString& filter() const { return m_filterText; }
  void setFiltered(bool on);
  bool filtered() const { return m_filtered; }

  DatasetState state() const { return m_state; }
  bool canModify() const { return !m_table.isEmpty(); }
  void append();
  void edit();
  // Writes the appended or edited row; throws Error and stays in its state when
  // the database refuses it.
  void post();
  void cancel();
  // Deletes the current row from its table at once.
  void remove();

 private:
  friend class Field;
  struct Column {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    QString origin;  // the table column it comes from, when writable
    bool hidden = false;
  };

  void requireOpen() const;
  void requireConnection();
  void dropConnection();
  void checkBrowse();
  void applyFilter();
  int rowIndex() const;  // storage row of the current record; -1 when none
  QVariant storedValue(int column) const;
  QVariant convert(int column, const QVariant& v) const;
  void setStored(int column, const QVariant& v);
  void rereadRow(int row, qlonglong rowid);

  ConnectionPtr m_conn;
  bool m_ownsConnection = false;  // opened from m_connectionString
  QString m_connectionString;
  QString m_sql;
  QStringList m_paramValues;

  std::vector<Column> m_columns;
  std::vector<int> m_visible;  // storage columns of the fields
  std::vector<QVariantList> m_rows;
  int m_rowidColumn = -1;
  QString m_table;

  bool m_filtered = false;
  QString m_filterText;
  std::unique_ptr<AdoFilter> m_filter;
  std::vector<int> m_view;  // rows of the filtered view

  int m_pos = -1;  // index into the view (or the rows)
  bool m_eof = true;
  bool m_bof = true;
  DatasetState m_state = DatasetState::Inactive;
  QVariantList m_buffer;
  std::vector<bool> m_modified;
};

}  // namespace jetdb
