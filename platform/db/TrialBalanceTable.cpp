#include "platform/db/TrialBalanceTable.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

// The saved queries roll the month balances (one row per account, item and
// opening row) up to the level-1 accounts through four groupings and five
// joins; at a year of lines that costs half again what one pass over the
// year's lines through the balance index does. This pass keeps each of their
// steps: the keys, NULL sums, the rounding to the cent at each grouping and
// the side of each leaf.

namespace jetdb {
namespace trialbalance {
namespace {

enum Col { kYear, kKjdm, kMc, kKjfx, kMonth, kNcYE0, kJfYJ, kDfYJ, kJfLJ, kDfLJ, kYE, kNcYE1, kColumns };
// The hidden columns the four conditions name, after the others.
constexpr int kFirstCondition = kColumns;
constexpr int kConditions = 4;

// A SUM(): NULL until a value that is not NULL arrives, whole while every
// value is.
struct Sum {
  double value = 0;
  bool any = false;
  bool real = false;
  void add(double v, bool isReal) {
    value += v;
    any = true;
    real = real || isReal;
  }
  void add(const Sum& o) {
    if (o.any) add(o.value, o.real);
  }
  void add(sqlite3_stmt* st, int c) {
    const int t = sqlite3_column_type(st, c);
    if (t != SQLITE_NULL) add(sqlite3_column_double(st, c), t != SQLITE_INTEGER);
  }
  // round(sum, 2): NULL stays NULL, a whole sum stays whole.
  Sum rounded() const {
    Sum r = *this;
    if (any && real) r.value = roundHalfEven(value, 2);
    return r;
  }
};

struct Value {
  int type = SQLITE_NULL;
  qint64 whole = 0;
  double real = 0;
  QByteArray text;

  static Value of(sqlite3_value* v) {
    Value out;
    out.type = sqlite3_value_type(v);
    if (out.type == SQLITE_INTEGER)
      out.whole = sqlite3_value_int64(v);
    else if (out.type == SQLITE_FLOAT)
      out.real = sqlite3_value_double(v);
    else if (out.type != SQLITE_NULL)
      out.text = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    return out;
  }
  static Value of(const Sum& s) {
    Value out;
    if (s.any) {
      out.type = s.real ? SQLITE_FLOAT : SQLITE_INTEGER;
      out.real = s.value;
      out.whole = qint64(s.value);
    }
    return out;
  }
  static Value of(const QByteArray& text, bool null) {
    Value out;
    if (!null) {
      out.type = SQLITE_TEXT;
      out.text = text;
    }
    return out;
  }
  void result(sqlite3_context* ctx) const {
    switch (type) {
      case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, whole);
      case SQLITE_FLOAT:
        return sqlite3_result_double(ctx, real);
      case SQLITE_NULL:
        return sqlite3_result_null(ctx);
      default:
        return sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
  }
};

QByteArray columnText(sqlite3_stmt* st, int c) {
  return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

int compareCodes(const QByteArray& a, const QByteArray& b) {
  return compareJetText(a.constData(), int(a.size()), b.constData(), int(b.size()));
}

// An account and item as the balance queries group and join them: codes in
// the text collation, items as numbers, a NULL item apart.
struct Key {
  QByteArray code;
  bool noItem = false;
  qint64 item = 0;

  static Key read(sqlite3_stmt* st) {
    Key k;
    k.code = columnText(st, 0);
    k.noItem = sqlite3_column_type(st, 1) == SQLITE_NULL;
    k.item = sqlite3_column_int64(st, 1);
    return k;
  }
  int compare(const Key& o) const {
    if (const int c = compareCodes(code, o.code)) return c;
    if (noItem != o.noItem) return noItem ? -1 : 1;
    return item < o.item ? -1 : item > o.item ? 1 : 0;
  }
  bool operator<(const Key& o) const { return compare(o) < 0; }
};

// The lines of one account and item: the month's sums and those to the month.
struct Movement {
  Sum month[2];  // debit, credit
  Sum toMonth[2];
};

struct Opening {
  Sum nc, je;      // ncJE, JE
  Sum toMonth[2];  // jfjeLJ, dfjeLJ when the row's month is within the months asked for
};

// One level-1 row: the account, the leaves' normal side and their sums.
struct Group {
  int account = 0;  // index into the level-1 accounts
  Value side;
  QByteArray code;  // the leading part of the first leaf's code that matched
  Sum nc, month[2], toMonth[2], balance, je;
};

struct Account {
  QByteArray code;
  int length = 0;  // in UTF-16 units, as Len() counts
  bool noName = true;
  QByteArray name;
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

// The first n UTF-16 units of UTF-8 text, as Left() takes them.
QByteArray leftUnits(const QByteArray& text, int n) {
  qsizetype i = 0;
  for (int units = 0; i < text.size() && units < n;) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int bytes = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    units += bytes == 4 ? 2 : 1;  // beyond the 16-bit range: a pair of units
    i += bytes;
  }
  return text.left(std::min(i, text.size()));
}

int unitCount(const QByteArray& text) { return int(QString::fromUtf8(text).size()); }

struct Table : sqlite3_vtab {
  sqlite3* db = nullptr;
};

struct Cursor : sqlite3_vtab_cursor {
  std::vector<std::vector<Value>> rows;
  Value conditions[kConditions];
  size_t at = 0;
};

int fail(sqlite3_vtab* vtab, sqlite3* db, int rc) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
  return rc;
}

// The work: codes from, to, the year and the month as the conditions give
// them.
int work(Table* table, Cursor* cur) {
  sqlite3* db = table->db;
  const Value& yearAsked = cur->conditions[2];
  const Value& monthAsked = cur->conditions[3];
  auto bind = [&](sqlite3_stmt* st) {
    for (int i = 0; i < kConditions; ++i) {
      const Value& v = cur->conditions[i];
      const int p = i + 1;
      if (p > sqlite3_bind_parameter_count(st)) break;
      switch (v.type) {
        case SQLITE_INTEGER:
          sqlite3_bind_int64(st, p, v.whole);
          break;
        case SQLITE_FLOAT:
          sqlite3_bind_double(st, p, v.real);
          break;
        case SQLITE_NULL:
          sqlite3_bind_null(st, p);
          break;
        default:
          sqlite3_bind_text(st, p, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
      }
    }
  };
  // Runs sql with the conditions bound, fn on each row: SQLITE_OK or the
  // error.
  auto each = [&](const char* sql, const auto& fn) {
    Statement st(db, sql);
    if (st.rc() != SQLITE_OK) return st.rc();
    bind(st.get());
    while (st.step() == SQLITE_ROW) fn(st.get());
    return st.rc() == SQLITE_DONE ? SQLITE_OK : st.rc();
  };
  const bool monthKnown = monthAsked.type == SQLITE_INTEGER || monthAsked.type == SQLITE_FLOAT;
  const double monthValue = monthAsked.type == SQLITE_INTEGER ? double(monthAsked.whole) : monthAsked.real;

  // The year's lines to the month through the balance index, grouped by
  // account and item in its order: the month's and the cumulative sums as
  // the balance queries take them (NULL where no line has a figure). SQLite
  // sums them: a value handed over a call at a time costs more than it does.
  std::vector<std::pair<Key, Movement>> lines;
  {
    const int rc = each(
        "SELECT kjdm, fzdm1, sum(CASE WHEN month=?4 THEN jfJE END), sum(CASE WHEN month=?4 THEN dfJE END), "
        "sum(jfJE), sum(dfJE) FROM pzGL WHERE kjdm>=?1 AND kjdm<=?2 AND year=?3 AND month<=?4 GROUP BY kjdm, "
        "fzdm1",
        [&](sqlite3_stmt* s) {
          Movement m;
          for (int k = 0; k < 2; ++k) {
            m.month[k].add(s, 2 + k);
            m.toMonth[k].add(s, 4 + k);
          }
          lines.push_back({Key::read(s), m});
        });
    if (rc != SQLITE_OK) return fail(table, db, rc);
  }
  // The grouping hands keys over in the index's order; should they come
  // otherwise, they are put in order and equal ones brought together here.
  if (!std::is_sorted(lines.begin(), lines.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; })) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<Key, Movement>> merged;
    for (auto& l : lines) {
      if (!merged.empty() && merged.back().first.compare(l.first) == 0) {
        for (int k = 0; k < 2; ++k) {
          merged.back().second.month[k].add(l.second.month[k]);
          merged.back().second.toMonth[k].add(l.second.toMonth[k]);
        }
      } else {
        merged.push_back(std::move(l));
      }
    }
    lines.swap(merged);
  }

  // The year's opening rows, whatever their month: each is a key, and a row
  // of its own beside the lines.
  std::vector<std::pair<Key, Opening>> openings;
  {
    const int rc = each(
        "SELECT kjdm, fzdm1, month, ncJE, JE, jfjeLJ, dfjeLJ FROM yeGL WHERE kjdm>=?1 AND kjdm<=?2 "
        "AND year=?3",
        [&](sqlite3_stmt* s) {
          Opening o;
          o.nc.add(s, 3);
          o.je.add(s, 4);
          if (monthKnown && sqlite3_column_type(s, 2) != SQLITE_NULL &&
              sqlite3_column_double(s, 2) <= monthValue)
            for (int k = 0; k < 2; ++k) o.toMonth[k].add(s, 5 + k);
          openings.push_back({Key::read(s), o});
        });
    if (rc != SQLITE_OK) return fail(table, db, rc);
    std::stable_sort(openings.begin(), openings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // The chart: every account's normal side, and the level-1 accounts by the
  // length of their code.
  std::vector<std::pair<QByteArray, Value>> sides;
  std::vector<Account> accounts;
  {
    const int rc = each("SELECT dm, fx, jc, mc FROM kjkmGL WHERE dm IS NOT NULL", [&](sqlite3_stmt* s) {
      const QByteArray code = columnText(s, 0);
      Value side;
      side.type = sqlite3_column_type(s, 1);
      side.whole = sqlite3_column_int64(s, 1);
      side.real = sqlite3_column_double(s, 1);
      if (side.type == SQLITE_TEXT || side.type == SQLITE_BLOB) side.text = columnText(s, 1);
      sides.push_back({code, side});
      if (sqlite3_column_type(s, 2) != SQLITE_NULL && sqlite3_column_double(s, 2) == 1)
        accounts.push_back(
            {code, unitCount(code), sqlite3_column_type(s, 3) == SQLITE_NULL, columnText(s, 3)});
    });
    if (rc != SQLITE_OK) return fail(table, db, rc);
    std::stable_sort(sides.begin(), sides.end(),
                     [](const auto& a, const auto& b) { return compareCodes(a.first, b.first) < 0; });
  }
  auto sideOf = [&](const QByteArray& code) {
    const auto it =
        std::lower_bound(sides.begin(), sides.end(), code,
                         [](const auto& a, const QByteArray& c) { return compareCodes(a.first, c) < 0; });
    return it != sides.end() && compareCodes(it->first, code) == 0 ? it->second : Value{};
  };
  // Level-1 accounts by code length, each length's codes in collation order.
  std::vector<int> lengths;
  for (const Account& a : accounts)
    if (std::find(lengths.begin(), lengths.end(), a.length) == lengths.end()) lengths.push_back(a.length);
  std::vector<int> byCode(accounts.size());
  for (size_t i = 0; i < accounts.size(); ++i) byCode[i] = int(i);
  std::stable_sort(byCode.begin(), byCode.end(), [&](int a, int b) {
    if (accounts[size_t(a)].length != accounts[size_t(b)].length)
      return accounts[size_t(a)].length < accounts[size_t(b)].length;
    return compareCodes(accounts[size_t(a)].code, accounts[size_t(b)].code) < 0;
  });

  std::vector<Group> groups;
  std::vector<std::vector<size_t>> groupsOf(accounts.size());  // per level-1 account, one per side
  // The leaf being rolled up: its side and the level-1 accounts it lies under.
  QByteArray leaf;
  bool haveLeaf = false;
  Value leafSide;
  std::vector<std::pair<int, QByteArray>> under;
  auto takeLeaf = [&](const QByteArray& code) {
    if (haveLeaf && leaf == code) return;
    haveLeaf = true;
    leaf = code;
    leafSide = sideOf(code);
    under.clear();
    for (int n : lengths) {
      const QByteArray head = leftUnits(code, n);
      auto it = std::lower_bound(byCode.begin(), byCode.end(), std::make_pair(n, head),
                                 [&](int i, const std::pair<int, QByteArray>& k) {
                                   const Account& a = accounts[size_t(i)];
                                   if (a.length != k.first) return a.length < k.first;
                                   return compareCodes(a.code, k.second) < 0;
                                 });
      for (; it != byCode.end() && accounts[size_t(*it)].length == n &&
             compareCodes(accounts[size_t(*it)].code, head) == 0;
           ++it)
        under.push_back({*it, head});
    }
  };
  auto sameSide = [](const Value& a, const Value& b) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) return a.type == b.type;
    if (a.type == SQLITE_TEXT || b.type == SQLITE_TEXT) return a.type == b.type && a.text == b.text;
    return a.real == b.real;
  };
  // One row of the month balances: its figures into each level-1 row it
  // lies under.
  auto addRow = [&](const Sum& nc, const Sum& je, const Sum month[2], const Sum toMonth[2]) {
    // The balance on the leaf's normal side, credit when it has none; NULLs
    // count as nothing, and nothing at all is a whole zero.
    Sum balance;
    const bool debit = leafSide.type != SQLITE_NULL && leafSide.type != SQLITE_TEXT && leafSide.real == 0;
    if (nc.any || toMonth[0].any || toMonth[1].any) {
      const double v = debit ? nc.value + toMonth[0].value - toMonth[1].value
                             : nc.value - toMonth[0].value + toMonth[1].value;
      balance.add(roundHalfEven(v, 2), true);
    } else {
      balance.add(0, false);
    }
    for (const auto& [account, head] : under) {
      std::vector<size_t>& mine = groupsOf[size_t(account)];
      auto at = std::find_if(mine.begin(), mine.end(),
                             [&](size_t x) { return sameSide(groups[x].side, leafSide); });
      if (at == mine.end()) {
        groups.push_back(Group{account, leafSide, head, {}, {}, {}, {}, {}});
        at = mine.insert(mine.end(), groups.size() - 1);
      }
      Group* g = &groups[*at];
      g->nc.add(nc);
      g->je.add(je);
      g->balance.add(balance);
      for (int k = 0; k < 2; ++k) {
        g->month[k].add(month[k]);
        g->toMonth[k].add(toMonth[k]);
      }
    }
  };

  size_t a = 0, b = 0;
  while (a < lines.size() || b < openings.size()) {
    const int order = a >= lines.size()      ? 1
                      : b >= openings.size() ? -1
                                             : lines[a].first.compare(openings[b].first);
    const Key& key = order <= 0 ? lines[a].first : openings[b].first;
    const Movement* m = order <= 0 ? &lines[a].second : nullptr;
    size_t end = b;
    if (order >= 0)
      while (end < openings.size() && openings[end].first.compare(key) == 0) ++end;
    takeLeaf(key.code);
    if (!under.empty()) {
      const Sum none[2];
      if (key.noItem) {
        // A NULL item joins nothing: the key's row has no figures.
        addRow(Sum{}, Sum{}, none, none);
      } else {
        Sum month[2], toMonth[2];
        for (int k = 0; k < 2; ++k) {
          if (m) {
            month[k] = m->month[k].rounded();
            toMonth[k] = m->toMonth[k];
          }
          for (size_t i = b; i < end; ++i) toMonth[k].add(openings[i].second.toMonth[k]);
          toMonth[k] = toMonth[k].rounded();
        }
        if (end == b)
          addRow(Sum{}, Sum{}, month, toMonth);
        else
          for (size_t i = b; i < end; ++i)
            addRow(openings[i].second.nc, openings[i].second.je, month, toMonth);
      }
    }
    if (order <= 0) ++a;
    b = end;
  }

  std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) {
    if (const int c = compareCodes(x.code, y.code)) return c < 0;
    if (x.side.type == SQLITE_NULL || y.side.type == SQLITE_NULL)
      return x.side.type == SQLITE_NULL && y.side.type != SQLITE_NULL;
    return x.side.real < y.side.real;
  });
  cur->rows.clear();
  cur->rows.reserve(groups.size());
  for (const Group& g : groups) {
    const Account& account = accounts[size_t(g.account)];
    std::vector<Value> row(kColumns);
    row[kYear] = yearAsked;
    row[kKjdm] = Value::of(g.code, false);
    row[kMc] = Value::of(account.name, account.noName);
    row[kKjfx] = g.side;
    row[kMonth] = monthAsked;
    row[kNcYE0] = Value::of(g.nc.rounded());
    row[kJfYJ] = Value::of(g.month[0].rounded());
    row[kDfYJ] = Value::of(g.month[1].rounded());
    row[kJfLJ] = Value::of(g.toMonth[0].rounded());
    row[kDfLJ] = Value::of(g.toMonth[1].rounded());
    row[kYE] = Value::of(g.balance.rounded());
    row[kNcYE1] = Value::of(g.je.rounded());
    cur->rows.push_back(std::move(row));
  }
  return SQLITE_OK;
}

int xConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
  const int rc = sqlite3_declare_vtab(
      db,
      "CREATE TABLE x([year], kjdm TEXT COLLATE JETGBK, mc TEXT, kjfx INTEGER, [month], ncYE0 REAL, jfYJ "
      "REAL, dfYJ REAL, jfLJ REAL, dfLJ REAL, YE REAL, ncYE1 REAL, qKjdm1 HIDDEN, qKjdm2 HIDDEN, qYear "
      "HIDDEN, "
      "qMonth HIDDEN)");
  if (rc != SQLITE_OK) return rc;
  // It only reads the file's own tables.
  sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
  auto* t = new (std::nothrow) Table;
  if (!t) return SQLITE_NOMEM;
  std::memset(static_cast<sqlite3_vtab*>(t), 0, sizeof(sqlite3_vtab));
  t->db = db;
  *out = t;
  return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vtab) {
  delete static_cast<Table*>(vtab);
  return SQLITE_OK;
}

// Only with all four conditions, each an equality.
int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  int found[kConditions] = {-1, -1, -1, -1};
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    const int which = c.iColumn - kFirstCondition;
    if (which < 0 || which >= kConditions || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;
    if (found[which] < 0) found[which] = i;
  }
  for (int k = 0; k < kConditions; ++k) {
    if (found[k] < 0) return SQLITE_CONSTRAINT;
    info->aConstraintUsage[found[k]].argvIndex = k + 1;
    info->aConstraintUsage[found[k]].omit = 1;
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
  c->rows.clear();
  c->at = 0;
  for (int i = 0; i < kConditions; ++i) c->conditions[i] = i < argc ? Value::of(argv[i]) : Value{};
  try {
    return work(static_cast<Table*>(cursor->pVtab), c);
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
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
  if (column >= kFirstCondition)
    c->conditions[column - kFirstCondition].result(ctx);
  else
    c->rows[c->at][size_t(column)].result(ctx);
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
}  // namespace trialbalance

int registerTrialBalanceTable(sqlite3* db) {
  return sqlite3_create_module_v2(db, "trialBalanceYM", &trialbalance::kModule, nullptr, nullptr);
}

}  // namespace jetdb
