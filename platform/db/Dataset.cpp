#include "platform/db/Dataset.h"

#include <sqlite3.h>

#include <QDateTime>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/db/JetTypes.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqliteStatement.h"
#include "platform/os/DateText.h"

namespace jetdb {
namespace {

FieldType typeFromDecl(const QString& decl, int* size) {
  const std::optional<JetType> type = jetTypeFromDeclaration(decl, size);
  if (!type) return FieldType::Unknown;
  switch (*type) {
    case JetType::Text:
    case JetType::Guid:
      return FieldType::Text;
    case JetType::Memo:
      return FieldType::Memo;
    case JetType::Byte:
      return FieldType::Byte;
    case JetType::Short:
      return FieldType::Short;
    case JetType::Long:
    case JetType::Counter:
      return FieldType::Long;
    case JetType::Single:
      return FieldType::Single;
    case JetType::Double:
    case JetType::Currency:
      return FieldType::Double;
    case JetType::Boolean:
      return FieldType::Boolean;
    case JetType::DateTime:
      return FieldType::DateTime;
    case JetType::Binary:
      return FieldType::Blob;
  }
  return FieldType::Unknown;
}

// Texts of one column: codes, names and entry texts repeat from row to row,
// so each distinct short text is decoded once and shared.
class TextPool {
 public:
  QString text(std::string_view bytes) {
    if (bytes.size() > 64 || m_full) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const auto it = m_map.find(bytes);
    if (it != m_map.end()) return it->second;
    if (m_map.size() >= 4096) {
      m_full = true;
      return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    m_keys.emplace_back(bytes);
    QString s = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    m_map.emplace(std::string_view(m_keys.back()), s);
    return s;
  }

 private:
  std::deque<std::string> m_keys;  // stable storage of the map's keys
  std::unordered_map<std::string_view, QString> m_map;
  bool m_full = false;
};

bool isIntegerType(FieldType t) {
  return t == FieldType::Byte || t == FieldType::Short || t == FieldType::Long || t == FieldType::AutoInc;
}

bool isFloatType(FieldType t) { return t == FieldType::Single || t == FieldType::Double; }

QString dateText(const QVariant& v, bool* ok) {
  *ok = true;
  if (v.typeId() == QMetaType::QDateTime) return datetext::storedText(v.toDateTime());
  if (v.typeId() == QMetaType::QDate) return datetext::storedText(v.toDate());
  const QDateTime dt = datetext::parse(v.toString());
  if (dt.isValid()) return datetext::storedText(dt);
  *ok = false;
  return QString();
}

}  // namespace

// ---- Field ----

QString Field::name() const { return m_d ? m_d->m_columns[size_t(m_col)].name : QString(); }
FieldType Field::type() const { return m_d ? m_d->m_columns[size_t(m_col)].type : FieldType::Unknown; }
int Field::size() const { return m_d ? m_d->m_columns[size_t(m_col)].size : 0; }
bool Field::canModify() const {
  return m_d && m_d->canModify() && !m_d->m_columns[size_t(m_col)].origin.isEmpty();
}

QVariant Field::value() const {
  if (!m_d) throw Error(QStringLiteral("字段无效。"));
  return m_d->storedValue(m_col);
}

bool Field::isNull() const { return value().isNull(); }

QString Field::asString() const {
  const QVariant v = value();
  if (v.isNull()) return QString();
  if (type() == FieldType::Boolean) {
    double d = 0;
    toNumber(v, &d);
    return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
  }
  return valueText(v);
}

qlonglong Field::asInteger() const {
  const QVariant v = value();
  if (v.isNull()) return 0;
  if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
  double d;
  if (!toNumber(v, &d)) throw Error(QStringLiteral("“%1”不是有效的整数值。").arg(v.toString()));
  return qlonglong(roundHalfEven(d, 0));
}

double Field::asFloat() const {
  const QVariant v = value();
  if (v.isNull()) return 0;
  double d;
  if (!toNumber(v, &d)) throw Error(QStringLiteral("“%1”不是有效的浮点数值。").arg(v.toString()));
  return d;
}

bool Field::asBoolean() const {
  const QVariant v = value();
  if (v.isNull()) return false;
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("是")) return true;
    if (s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("否") || s.isEmpty())
      return false;
  }
  double d;
  if (!toNumber(v, &d)) throw Error(QStringLiteral("“%1”不是有效的布尔值。").arg(v.toString()));
  return d != 0;
}

void Field::setValue(const QVariant& v) {
  if (!m_d) throw Error(QStringLiteral("字段无效。"));
  m_d->setStored(m_col, m_d->convert(m_col, v));
}

// ---- Dataset ----

Dataset::Dataset() = default;
Dataset::~Dataset() { dropConnection(); }

// A connection the dataset opened from its connection string goes back for
// the next dataset of the same file.
void Dataset::dropConnection() {
  if (m_ownsConnection) Connection::recycle(m_conn);
  m_conn.reset();
  m_ownsConnection = false;
}

void Dataset::setConnection(ConnectionPtr connection) {
  close();
  dropConnection();
  m_conn = std::move(connection);
  m_connectionString.clear();
}

void Dataset::setConnectionString(const QString& connectionString) {
  close();
  if (connectionString.compare(m_connectionString, Qt::CaseInsensitive) != 0) dropConnection();
  m_connectionString = connectionString;
}

void Dataset::setSql(const QString& sql) {
  close();
  m_sql = sql;
}

void Dataset::requireConnection() {
  if (m_conn && m_conn->isOpen()) return;
  if (m_connectionString.isEmpty()) throw Error(QStringLiteral("数据集没有连接。"));
  dropConnection();
  m_conn = Connection::openPooled(m_connectionString);
  m_ownsConnection = true;
}

int Dataset::parameterCount() { return int(parameterNames().size()); }

QStringList Dataset::parameterNames() {
  requireConnection();
  return m_conn->translateStatement(m_sql).params;
}

void Dataset::close() {
  m_state = DatasetState::Inactive;
  m_columns.clear();
  m_visible.clear();
  m_rows.clear();
  m_view.clear();
  m_rowidColumn = -1;
  m_table.clear();
  m_buffer.clear();
  m_modified.clear();
  m_pos = -1;
  m_eof = m_bof = true;
}

void Dataset::requery() {
  const bool on = m_filtered;
  open();
  if (on) applyFilter();
}

void Dataset::open() {
  close();
  requireConnection();
  const Translation t = m_conn->translateStatement(m_sql);
  if (t.kind != StatementKind::Select) throw Error(QStringLiteral("该语句不返回记录，不能作为查询打开。"));
  struct Clear {
    Connection* c;
    ~Clear() { c->clearParameters(); }
  } clear{m_conn.get()};
  m_conn->setParameters(t.params, m_paramValues);
  const bool writable = !t.baseTable.isEmpty();
  const QString& statementText = writable ? t.sqlWithRowid : t.sql;
  SqliteStatement st;
  m_conn->prepareQuery(st, statementText);
  sqlite3_stmt* h = st.handle();
  const int n = st.columnCount();
  m_columns.resize(size_t(n));
  for (int c = 0; c < n; ++c) {
    Column& col = m_columns[size_t(c)];
    col.name = QString::fromUtf8(sqlite3_column_name(h, c));
    const char* decl = sqlite3_column_decltype(h, c);
    col.type = typeFromDecl(decl ? QString::fromUtf8(decl) : QString(), &col.size);
    col.hidden = col.name.startsWith(QLatin1String("__jet_"));
    if (col.name == QLatin1String("__jet_rowid")) m_rowidColumn = c;
    const char* table = sqlite3_column_table_name(h, c);
    const char* origin = sqlite3_column_origin_name(h, c);
    if (table && origin) {
      const QString tableName = QString::fromUtf8(table);
      if (writable && tableName.compare(t.baseTable, Qt::CaseInsensitive) == 0)
        col.origin = QString::fromUtf8(origin);
      if (col.type == FieldType::Long) {
        int autoinc = 0, pk = 0;
        if (sqlite3_table_column_metadata(m_conn->handle(), nullptr, table, origin, nullptr, nullptr, nullptr,
                                          &pk, &autoinc) == SQLITE_OK &&
            autoinc)
          col.type = FieldType::AutoInc;
      }
    }
    if (!col.hidden) m_visible.push_back(c);
  }
  if (writable && m_rowidColumn >= 0) m_table = t.baseTable;
  m_rows.reserve(64);
  std::vector<TextPool> pools(static_cast<size_t>(n));
  while (st.step()) {
    QVariantList row;
    row.reserve(n);
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(h, c)) {
        case SQLITE_INTEGER:
          row.append(QVariant(qlonglong(sqlite3_column_int64(h, c))));
          break;
        case SQLITE_FLOAT:
          row.append(QVariant(sqlite3_column_double(h, c)));
          break;
        case SQLITE_NULL:
          row.append(QVariant());
          break;
        case SQLITE_TEXT: {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(h, c));
          row.append(
              QVariant(pools[size_t(c)].text(std::string_view(text, size_t(sqlite3_column_bytes(h, c))))));
          break;
        }
        default:
          row.append(st.value(c));
          break;
      }
    }
    m_rows.push_back(std::move(row));
  }
  m_conn->keepStatement(st, statementText);
  m_state = DatasetState::Browse;
  if (m_filtered) {
    applyFilter();
  } else {
    first();
  }
}

void Dataset::requireOpen() const {
  if (m_state == DatasetState::Inactive) throw Error(QStringLiteral("数据集没有打开。"));
}

QStringList Dataset::fieldNames() const {
  QStringList out;
  for (int c : m_visible) out << m_columns[size_t(c)].name;
  return out;
}

int Dataset::fieldIndex(const QString& name) const {
  const QString n = name.trimmed();
  for (size_t i = 0; i < m_visible.size(); ++i)
    if (m_columns[size_t(m_visible[i])].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

Field Dataset::field(int index) {
  requireOpen();
  if (index < 0 || index >= int(m_visible.size()))
    throw Error(QStringLiteral("字段序号 %1 超出范围。").arg(index));
  return Field(this, m_visible[size_t(index)]);
}

Field Dataset::fieldByName(const QString& name) {
  requireOpen();
  const int i = fieldIndex(name);
  if (i < 0) throw Error(QStringLiteral("找不到字段“%1”。").arg(name));
  return Field(this, m_visible[size_t(i)]);
}

Field Dataset::findField(const QString& name) {
  const int i = isOpen() ? fieldIndex(name) : -1;
  return i < 0 ? Field() : Field(this, m_visible[size_t(i)]);
}

int Dataset::recordCount() const {
  if (m_state == DatasetState::Inactive) return 0;
  return m_filtered ? int(m_view.size()) : int(m_rows.size());
}

int Dataset::rowIndex() const {
  if (m_pos < 0 || m_pos >= recordCount()) return -1;
  return m_filtered ? m_view[size_t(m_pos)] : m_pos;
}

int Dataset::recNo() const { return m_pos < 0 ? 0 : m_pos + 1; }

void Dataset::checkBrowse() {
  // Moving away from an appended or edited row posts it, as the program's datasets do.
  if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) post();
}

void Dataset::first() {
  requireOpen();
  checkBrowse();
  const int n = recordCount();
  m_pos = n ? 0 : -1;
  m_bof = true;
  m_eof = n == 0;
}

void Dataset::last() {
  requireOpen();
  checkBrowse();
  const int n = recordCount();
  m_pos = n - 1;
  m_eof = true;
  m_bof = n == 0;
}

void Dataset::next() {
  requireOpen();
  checkBrowse();
  if (m_eof) return;
  if (m_pos + 1 < recordCount()) {
    ++m_pos;
    m_bof = false;
  } else {
    m_eof = true;
  }
}

void Dataset::prior() {
  requireOpen();
  checkBrowse();
  if (m_bof) return;
  if (m_pos > 0) {
    --m_pos;
    m_eof = false;
  } else {
    m_bof = true;
  }
}

void Dataset::setRecNo(int recNo) {
  requireOpen();
  checkBrowse();
  const int n = recordCount();
  if (recNo < 1 || recNo > n) return;
  m_pos = recNo - 1;
  m_bof = m_eof = false;
}

void Dataset::setFilter(const QString& text) {
  m_filterText = text;
  if (m_filtered && isOpen()) applyFilter();
}

void Dataset::setFiltered(bool on) {
  m_filtered = on;
  if (!isOpen()) return;
  checkBrowse();
  if (on) {
    applyFilter();
  } else {
    m_view.clear();
    first();
  }
}

void Dataset::applyFilter() {
  checkBrowse();
  auto f = std::make_unique<AdoFilter>();
  QString error;
  if (!f->parse(m_filterText, &error)) throw Error(QStringLiteral("筛选条件无效：") + error);
  QStringList names;
  for (const Column& c : m_columns) names << c.name;
  if (!f->bind(names, &error)) throw Error(QStringLiteral("筛选条件无效：") + error);
  m_view.clear();
  if (f->isEmpty()) {
    m_view.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) m_view.push_back(int(i));
  } else {
    for (size_t i = 0; i < m_rows.size(); ++i)
      if (f->matches(m_rows[i])) m_view.push_back(int(i));
  }
  m_filter = std::move(f);
  m_filtered = true;
  const int n = recordCount();
  m_pos = n ? 0 : -1;
  m_bof = true;
  m_eof = n == 0;
}

QVariant Dataset::storedValue(int column) const {
  requireOpen();
  if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) return m_buffer.at(column);
  const int row = rowIndex();
  if (row < 0) throw Error(QStringLiteral("当前没有记录（BOF 或 EOF）。"));
  return m_rows[size_t(row)].at(column);
}

QVariant Dataset::convert(int column, const QVariant& v) const {
  const Column& c = m_columns[size_t(column)];
  if (v.isNull() || !v.isValid()) return QVariant();
  const bool text = v.typeId() == QMetaType::QString;
  const QString s = text ? v.toString() : QString();
  if (isIntegerType(c.type)) {
    if (text && s.trimmed().isEmpty()) return QVariant();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return QVariant(v.toLongLong());
    if (v.typeId() == QMetaType::Bool) return QVariant(qlonglong(v.toBool() ? -1 : 0));
    double d;
    if (!toNumber(v, &d)) throw Error(QStringLiteral("“%1”不是有效的整数值。").arg(s));
    return QVariant(qlonglong(roundHalfEven(d, 0)));
  }
  if (isFloatType(c.type)) {
    if (text && s.trimmed().isEmpty()) return QVariant();
    double d;
    if (!toNumber(v, &d)) throw Error(QStringLiteral("“%1”不是有效的浮点数值。").arg(s));
    return QVariant(d);
  }
  if (c.type == FieldType::Boolean) {
    if (v.typeId() == QMetaType::Bool) return QVariant(qlonglong(v.toBool() ? -1 : 0));
    if (text) {
      const QString t = s.trimmed().toLower();
      if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("t") ||
          t == QLatin1String("是"))
        return QVariant(qlonglong(-1));
      if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("f") ||
          t == QLatin1String("否") || t.isEmpty())
        return QVariant(qlonglong(0));
    }
    double d;
    if (!toNumber(v, &d)) throw Error(QStringLiteral("“%1”不是有效的布尔值。").arg(s));
    return QVariant(qlonglong(d != 0 ? -1 : 0));
  }
  if (c.type == FieldType::DateTime) {
    if (text && s.trimmed().isEmpty()) return QVariant();
    bool ok;
    const QString d = dateText(v, &ok);
    if (!ok) throw Error(QStringLiteral("“%1”不是有效的日期时间。").arg(v.toString()));
    return QVariant(d);
  }
  if (c.type == FieldType::Text || c.type == FieldType::Memo) return QVariant(valueText(v));
  if (v.typeId() == QMetaType::Bool) return QVariant(qlonglong(v.toBool() ? -1 : 0));
  if (v.typeId() == QMetaType::Int) return QVariant(v.toLongLong());
  return v;
}

void Dataset::setStored(int column, const QVariant& v) {
  requireOpen();
  if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
    throw Error(QStringLiteral("数据集不在编辑或插入状态。"));
  if (m_columns[size_t(column)].origin.isEmpty())
    throw Error(QStringLiteral("字段“%1”不能更新。").arg(m_columns[size_t(column)].name));
  m_buffer[column] = v;
  m_modified[size_t(column)] = true;
}

void Dataset::append() {
  requireOpen();
  checkBrowse();
  if (!canModify()) throw Error(QStringLiteral("不能更新。数据库或对象为只读。"));
  QVariantList row;
  row.reserve(int(m_columns.size()));
  for (size_t c = 0; c < m_columns.size(); ++c) row.append(QVariant());
  m_rows.push_back(row);
  if (m_filtered) m_view.push_back(int(m_rows.size()) - 1);
  m_pos = recordCount() - 1;
  m_bof = m_eof = false;
  m_buffer = row;
  m_modified.assign(m_columns.size(), false);
  m_state = DatasetState::Insert;
}

void Dataset::edit() {
  requireOpen();
  if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) return;
  if (!canModify()) throw Error(QStringLiteral("不能更新。数据库或对象为只读。"));
  const int row = rowIndex();
  if (row < 0) throw Error(QStringLiteral("当前没有记录（BOF 或 EOF）。"));
  m_buffer = m_rows[size_t(row)];
  m_modified.assign(m_columns.size(), false);
  m_state = DatasetState::Edit;
}

void Dataset::rereadRow(int row, qlonglong rowid) {
  QStringList cols;
  std::vector<int> which;
  for (size_t c = 0; c < m_columns.size(); ++c) {
    if (m_columns[c].origin.isEmpty()) continue;
    cols << sql::quoteName(m_columns[c].origin);
    which.push_back(int(c));
  }
  QVariantList& r = m_rows[size_t(row)];
  r[m_rowidColumn] = QVariant(rowid);
  if (cols.isEmpty()) return;
  SqliteStatement st(m_conn->handle(), QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                                           QStringLiteral(" FROM ") + sql::quoteName(m_table) +
                                           QStringLiteral(" WHERE rowid=?"));
  st.bind(1, QVariant(rowid));
  if (!st.step()) return;
  for (size_t k = 0; k < which.size(); ++k) r[which[k]] = st.value(int(k));
}

void Dataset::post() {
  requireOpen();
  if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) return;
  const int row = rowIndex();
  QStringList cols;
  QVariantList values;
  for (size_t c = 0; c < m_columns.size(); ++c) {
    if (!m_modified[c] || m_columns[c].origin.isEmpty()) continue;
    cols << sql::quoteName(m_columns[c].origin);
    values << m_buffer[int(c)];
  }
  qlonglong rowid;
  if (m_state == DatasetState::Insert) {
    QString text = QStringLiteral("INSERT INTO ") + sql::quoteName(m_table);
    if (cols.isEmpty()) {
      text += QStringLiteral(" DEFAULT VALUES");
    } else {
      QStringList marks;
      for (int k = 0; k < cols.size(); ++k) marks << QStringLiteral("?");
      text += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
              marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    SqliteStatement st(m_conn->handle(), text);
    for (int k = 0; k < values.size(); ++k) st.bind(k + 1, values[k]);
    st.step();
    rowid = sqlite3_last_insert_rowid(m_conn->handle());
  } else {
    rowid = m_rows[size_t(row)].at(m_rowidColumn).toLongLong();
    if (!cols.isEmpty()) {
      QStringList sets;
      for (const QString& c : cols) sets << c + QStringLiteral("=?");
      SqliteStatement st(m_conn->handle(), QStringLiteral("UPDATE ") + sql::quoteName(m_table) +
                                               QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                               QStringLiteral(" WHERE rowid=?"));
      int k = 0;
      for (; k < values.size(); ++k) st.bind(k + 1, values[k]);
      st.bind(k + 1, QVariant(rowid));
      st.step();
      // The row was deleted since it was read: the edit has nowhere to go.
      if (sqlite3_changes(m_conn->handle()) == 0)
        throw Error(QStringLiteral("无法为更新定位行。一些值可能已在最后读取后被更改。"));
      // The counter is the row key: a changed counter moves the row.
      for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_modified[c] && m_columns[c].type == FieldType::AutoInc && !m_columns[c].origin.isEmpty() &&
            !m_buffer[int(c)].isNull())
          rowid = m_buffer[int(c)].toLongLong();
    }
  }
  // The row as stored: defaults, the counter and converted values.
  QVariantList& r = m_rows[size_t(row)];
  for (size_t c = 0; c < m_columns.size(); ++c)
    if (m_columns[c].origin.isEmpty() && int(c) != m_rowidColumn) r[int(c)] = m_buffer[int(c)];
  rereadRow(row, rowid);
  m_state = DatasetState::Browse;
  m_buffer.clear();
  m_modified.clear();
}

void Dataset::cancel() {
  requireOpen();
  if (m_state == DatasetState::Insert) {
    const int row = rowIndex();
    m_rows.erase(m_rows.begin() + row);
    if (m_filtered) m_view.pop_back();
    const int n = recordCount();
    m_pos = n ? n - 1 : -1;
    m_eof = n == 0;
    m_bof = n == 0;
  }
  if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) m_state = DatasetState::Browse;
  m_buffer.clear();
  m_modified.clear();
}

void Dataset::remove() {
  requireOpen();
  if (m_state == DatasetState::Insert) {
    cancel();
    return;
  }
  if (!canModify()) throw Error(QStringLiteral("不能更新。数据库或对象为只读。"));
  m_state = DatasetState::Browse;
  const int row = rowIndex();
  if (row < 0) throw Error(QStringLiteral("当前没有记录（BOF 或 EOF）。"));
  SqliteStatement st(m_conn->handle(), QStringLiteral("DELETE FROM ") + sql::quoteName(m_table) +
                                           QStringLiteral(" WHERE rowid=?"));
  st.bind(1, m_rows[size_t(row)].at(m_rowidColumn));
  st.step();
  m_rows.erase(m_rows.begin() + row);
  if (m_filtered) {
    m_view.erase(m_view.begin() + m_pos);
    for (int& v : m_view)
      if (v > row) --v;
  }
  const int n = recordCount();
  const bool wasLast = m_pos >= n;
  if (wasLast) m_pos = n - 1;
  m_eof = n == 0 || wasLast;
  m_bof = n == 0;
}

}  // namespace jetdb
