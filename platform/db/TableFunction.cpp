#include "platform/db/TableFunction.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace jetdb {
namespace tablefunction {
namespace {

// A statement of a routine that failed: its result code; the message is the
// connection's.
struct StatementFailed {
  int rc;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr); }
  ~Statement() { sqlite3_finalize(m_st); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return m_st; }
  int rc() const { return m_rc; }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int step() { return m_rc = sqlite3_step(m_st); }

 private:
  sqlite3_stmt* m_st = nullptr;
  int m_rc = SQLITE_OK;
};

void bind(sqlite3_stmt* st, int p, const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Whole:
      sqlite3_bind_int64(st, p, v.whole);
      break;
    case SqlValue::Kind::Real:
      sqlite3_bind_double(st, p, v.real);
      break;
    case SqlValue::Kind::Null:
      sqlite3_bind_null(st, p);
      break;
    case SqlValue::Kind::Text:
      sqlite3_bind_text(st, p, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
      break;
  }
}

void result(sqlite3_context* ctx, const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Whole:
      return sqlite3_result_int64(ctx, v.whole);
    case SqlValue::Kind::Real:
      return sqlite3_result_double(ctx, v.real);
    case SqlValue::Kind::Null:
      return sqlite3_result_null(ctx);
    case SqlValue::Kind::Text:
      return sqlite3_result_text(ctx, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
  }
}

SqlValue valueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return SqlValue::ofWhole(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return SqlValue::ofReal(sqlite3_value_double(v));
    case SQLITE_NULL:
      return {};
    default:
      return SqlValue::ofText(
          QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
  }
}

std::mutex& tablesMutex() {
  static std::mutex m;
  return m;
}
// Never freed: connections may outlive every other static.
std::vector<const TableFunction*>& tables() {
  static auto* t = new std::vector<const TableFunction*>;
  return *t;
}

struct Table : sqlite3_vtab {
  sqlite3* db = nullptr;
  const TableFunction* function = nullptr;
};

struct Cursor : sqlite3_vtab_cursor {
  std::vector<std::vector<SqlValue>> rows;
  std::vector<SqlValue> conditions;
  size_t at = 0;
};

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
  const auto* f = static_cast<const TableFunction*>(aux);
  QByteArray declared = "CREATE TABLE x(";
  for (const QByteArray& c : f->columns) declared += c + ", ";
  for (const QByteArray& c : f->conditions) declared += c + " HIDDEN, ";
  declared.chop(2);
  declared += ')';
  const int rc = sqlite3_declare_vtab(db, declared.constData());
  if (rc != SQLITE_OK) return rc;
  // It only reads the file's own tables.
  sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
  auto* t = new (std::nothrow) Table;
  if (!t) return SQLITE_NOMEM;
  std::memset(static_cast<sqlite3_vtab*>(t), 0, sizeof(sqlite3_vtab));
  t->db = db;
  t->function = f;
  *out = t;
  return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vtab) {
  delete static_cast<Table*>(vtab);
  return SQLITE_OK;
}

// Only with every condition, each an equality.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  const TableFunction* f = static_cast<Table*>(vtab)->function;
  const int first = int(f->columns.size()), count = int(f->conditions.size());
  std::vector<int> found(size_t(count), -1);
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    const int which = c.iColumn - first;
    if (which < 0 || which >= count || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;
    if (found[size_t(which)] < 0) found[size_t(which)] = i;
  }
  for (int k = 0; k < count; ++k) {
    if (found[size_t(k)] < 0) return SQLITE_CONSTRAINT;
    info->aConstraintUsage[found[size_t(k)]].argvIndex = k + 1;
    info->aConstraintUsage[found[size_t(k)]].omit = 1;
  }
  info->estimatedCost = 1e6;
  info->estimatedRows = 200;
  return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  auto* c = new (std::nothrow) Cursor;
  if (!c) return SQLITE_NOMEM;
  *out = c;
  return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* cursor) {
  delete static_cast<Cursor*>(cursor);
  return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
  auto* c = static_cast<Cursor*>(cursor);
  auto* table = static_cast<Table*>(cursor->pVtab);
  c->rows.clear();
  c->at = 0;
  try {
    std::vector<SqlValue> conditions(table->function->conditions.size());
    for (size_t i = 0; i < conditions.size(); ++i)
      if (int(i) < argc) conditions[i] = valueOf(argv[i]);
    c->conditions = conditions;
    TableCall call(table->db, std::move(conditions));
    table->function->rows(call);
    c->rows.swap(call.rows());
  } catch (const StatementFailed& failed) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(table->db));
    return failed.rc;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cursor) {
  ++static_cast<Cursor*>(cursor)->at;
  return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cursor) {
  const auto* c = static_cast<Cursor*>(cursor);
  return c->at >= c->rows.size();
}

int xColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column) {
  const auto* c = static_cast<Cursor*>(cursor);
  const std::vector<SqlValue>& row = c->rows[c->at];
  if (size_t(column) < row.size())
    result(ctx, row[size_t(column)]);
  else if (size_t(column) - row.size() < c->conditions.size())
    result(ctx, c->conditions[size_t(column) - row.size()]);
  else
    sqlite3_result_null(ctx);
  return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
  *rowid = sqlite3_int64(static_cast<Cursor*>(cursor)->at) + 1;
  return SQLITE_OK;
}

const sqlite3_module kModule = {
    0,            // iVersion
    nullptr,      // xCreate: eponymous only
    xConnect,     // xConnect
    xBestIndex,   // xBestIndex
    xDisconnect,  // xDisconnect
    nullptr,      // xDestroy
    xOpen,        // xOpen
    xClose,       // xClose
    xFilter,      // xFilter
    xNext,        // xNext
    xEof,         // xEof
    xColumn,      // xColumn
    xRowid,       // xRowid
    nullptr,      // xUpdate
    nullptr,      // xBegin
    nullptr,      // xSync
    nullptr,      // xCommit
    nullptr,      // xRollback
    nullptr,      // xFindFunction
    nullptr,      // xRename
    nullptr,      // xSavepoint
    nullptr,      // xRelease
    nullptr,      // xRollbackTo
    nullptr,      // xShadowName
};

}  // namespace
}  // namespace tablefunction

SqlValue SqlValue::ofWhole(qint64 v) {
  SqlValue out;
  out.kind = Kind::Whole;
  out.whole = v;
  return out;
}

SqlValue SqlValue::ofReal(double v) {
  SqlValue out;
  out.kind = Kind::Real;
  out.real = v;
  return out;
}

SqlValue SqlValue::ofText(const QByteArray& v) {
  SqlValue out;
  out.kind = Kind::Text;
  out.text = v;
  return out;
}

bool TableCallRow::isNull(int column) const { return sqlite3_column_type(m_st, column) == SQLITE_NULL; }

bool TableCallRow::isWhole(int column) const { return sqlite3_column_type(m_st, column) == SQLITE_INTEGER; }

double TableCallRow::number(int column) const { return sqlite3_column_double(m_st, column); }

qint64 TableCallRow::whole(int column) const { return sqlite3_column_int64(m_st, column); }

QByteArray TableCallRow::text(int column) const {
  return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                    sqlite3_column_bytes(m_st, column));
}

SqlValue TableCallRow::value(int column) const {
  switch (sqlite3_column_type(m_st, column)) {
    case SQLITE_INTEGER:
      return SqlValue::ofWhole(whole(column));
    case SQLITE_FLOAT:
      return SqlValue::ofReal(number(column));
    case SQLITE_NULL:
      return {};
    default:
      return SqlValue::ofText(text(column));
  }
}

void TableCall::each(const char* sql, const std::function<void(const TableCallRow&)>& fn) {
  tablefunction::Statement st(m_db, sql);
  if (st.rc() != SQLITE_OK) throw tablefunction::StatementFailed{st.rc()};
  const int parameters = sqlite3_bind_parameter_count(st.get());
  for (int p = 1; p <= parameters && size_t(p) <= m_conditions.size(); ++p)
    tablefunction::bind(st.get(), p, m_conditions[size_t(p - 1)]);
  const TableCallRow row(st.get());
  while (st.step() == SQLITE_ROW) fn(row);
  if (st.rc() != SQLITE_DONE) throw tablefunction::StatementFailed{st.rc()};
}

bool addTableFunction(TableFunction table) {
  std::lock_guard<std::mutex> lock(tablefunction::tablesMutex());
  tablefunction::tables().push_back(new TableFunction(std::move(table)));
  return true;
}

int registerTableFunctions(sqlite3* db) {
  std::lock_guard<std::mutex> lock(tablefunction::tablesMutex());
  for (const TableFunction* t : tablefunction::tables()) {
    const int rc = sqlite3_create_module_v2(db, t->name.constData(), &tablefunction::kModule,
                                            const_cast<TableFunction*>(t), nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace jetdb
