#include "foundation/TrialBalanceTable.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/TableFunction.h"

// The saved queries roll the month balances (one row per account, item and
// opening row) up to the level-1 accounts through four groupings and five
// joins; at a year of lines that costs half again what one pass over the
// year's lines through the balance index does. This pass keeps each of their
// steps, one function each: the keys and their NULL sums (readMovements,
// readOpenings), the rounding to the cent per account and item (addKey), the
// leaf's side and balance (readChart, balanceOf), the level-1 accounts a code
// lies under (Chart::takeLeaf), a row per opening row (addKey) and the
// rounding per level-1 row (levelOneRows).

namespace trialbalance {
namespace {

using jetdb::SqlValue;
using jetdb::TableCall;
using jetdb::TableCallRow;

enum Condition { kFrom, kTo, kYear, kMonth };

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
  void add(const TableCallRow& row, int c) {
    if (!row.isNull(c)) add(row.number(c), !row.isWhole(c));
  }
  // round(sum, 2): NULL stays NULL, a whole sum stays whole.
  Sum rounded() const {
    Sum r = *this;
    if (any && real) r.value = jetdb::roundHalfEven(value, 2);
    return r;
  }
  SqlValue asValue() const {
    if (!any) return {};
    return real ? SqlValue::ofReal(value) : SqlValue::ofWhole(qint64(value));
  }
};

int compareCodes(const QByteArray& a, const QByteArray& b) {
  return jetdb::compareJetText(a.constData(), int(a.size()), b.constData(), int(b.size()));
}

// An account and item as the balance queries group and join them: codes in
// the text collation, items as numbers, a NULL item apart.
struct Key {
  QByteArray code;
  bool noItem = false;
  qint64 item = 0;

  static Key read(const TableCallRow& row) {
    Key k;
    k.code = row.text(0);
    k.noItem = row.isNull(1);
    k.item = row.whole(1);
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
using Movements = std::vector<std::pair<Key, Movement>>;

struct Opening {
  Sum nc, je;      // ncJE, JE
  Sum toMonth[2];  // jfjeLJ, dfjeLJ when the row's month is within the months asked for
};
using Openings = std::vector<std::pair<Key, Opening>>;

// A leaf's normal side as the trial balance counts it: 0 debit; any other
// side, and none at all (a side never set, a code not in the chart), 1
// credit, so that such a leaf shares the credit-side leaves' row.
int sideOf(const SqlValue& stored, double number) { return stored.isNumber() && number == 0 ? 0 : 1; }

struct LevelOne {
  QByteArray code;
  int length = 0;  // in UTF-16 units, as Len() counts
  SqlValue name;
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

bool byKey(const std::pair<Key, Movement>& a, const std::pair<Key, Movement>& b) { return a.first < b.first; }

// Equal keys brought together, should the grouping hand them over out of the
// index's order.
void orderMovements(Movements& lines) {
  if (std::is_sorted(lines.begin(), lines.end(), byKey)) return;
  std::stable_sort(lines.begin(), lines.end(), byKey);
  Movements merged;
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

// The year's lines to the month through the balance index, grouped by
// account and item in its order: the month's and the cumulative sums as the
// balance queries take them (NULL where no line has a figure). SQLite sums
// them: a value handed over a call at a time costs more than it does.
Movements readMovements(TableCall& call) {
  Movements lines;
  call.each(
      "SELECT kjdm, fzdm1, sum(CASE WHEN month=?4 THEN jfJE END), sum(CASE WHEN month=?4 THEN dfJE END), "
      "sum(jfJE), sum(dfJE) FROM pzGL WHERE kjdm>=?1 AND kjdm<=?2 AND year=?3 AND month<=?4 GROUP BY kjdm, "
      "fzdm1",
      [&](const TableCallRow& r) {
        Movement m;
        for (int k = 0; k < 2; ++k) {
          m.month[k].add(r, 2 + k);
          m.toMonth[k].add(r, 4 + k);
        }
        lines.push_back({Key::read(r), m});
      });
  orderMovements(lines);
  return lines;
}

// The year's opening rows, whatever their month: each is a key, and a row of
// its own beside the lines (a key with two opening rows counts twice). Their
// cumulative columns count from their month on.
Openings readOpenings(TableCall& call) {
  const SqlValue& month = call.conditions()[kMonth];
  Openings openings;
  call.each(
      "SELECT kjdm, fzdm1, month, ncJE, JE, jfjeLJ, dfjeLJ FROM yeGL WHERE kjdm>=?1 AND kjdm<=?2 AND year=?3",
      [&](const TableCallRow& r) {
        Opening o;
        o.nc.add(r, 3);
        o.je.add(r, 4);
        if (month.isNumber() && !r.isNull(2) && r.number(2) <= month.number())
          for (int k = 0; k < 2; ++k) o.toMonth[k].add(r, 5 + k);
        openings.push_back({Key::read(r), o});
      });
  std::stable_sort(openings.begin(), openings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return openings;
}

// The chart: every account's normal side, and the level-1 accounts by the
// length of their code, each length's codes in collation order.
class Chart {
 public:
  explicit Chart(TableCall& call) {
    call.each("SELECT dm, fx, jc, mc FROM kjkmGL WHERE dm IS NOT NULL", [&](const TableCallRow& r) {
      const QByteArray code = r.text(0);
      m_sides.push_back({code, sideOf(r.value(1), r.number(1))});
      if (!r.isNull(2) && r.number(2) == 1)
        m_levelOne.push_back({code, unitCount(code), r.isNull(3) ? SqlValue{} : SqlValue::ofText(r.text(3))});
    });
    std::stable_sort(m_sides.begin(), m_sides.end(),
                     [](const auto& a, const auto& b) { return compareCodes(a.first, b.first) < 0; });
    for (const LevelOne& a : m_levelOne)
      if (std::find(m_lengths.begin(), m_lengths.end(), a.length) == m_lengths.end())
        m_lengths.push_back(a.length);
    m_byCode.resize(m_levelOne.size());
    for (size_t i = 0; i < m_levelOne.size(); ++i) m_byCode[i] = int(i);
    std::stable_sort(m_byCode.begin(), m_byCode.end(), [&](int a, int b) {
      const LevelOne &x = account(a), &y = account(b);
      if (x.length != y.length) return x.length < y.length;
      return compareCodes(x.code, y.code) < 0;
    });
  }

  const LevelOne& account(int i) const { return m_levelOne[size_t(i)]; }
  size_t accounts() const { return m_levelOne.size(); }

  // The leaf being rolled up: its side, and each level-1 account whose code
  // begins its code, with that beginning.
  void takeLeaf(const QByteArray& code) {
    if (m_haveLeaf && m_leaf == code) return;
    m_haveLeaf = true;
    m_leaf = code;
    m_leafSide = sideOfCode(code);
    m_under.clear();
    for (int n : m_lengths) {
      const QByteArray head = leftUnits(code, n);
      auto it = std::lower_bound(m_byCode.begin(), m_byCode.end(), head, [&](int i, const QByteArray& h) {
        if (account(i).length != n) return account(i).length < n;
        return compareCodes(account(i).code, h) < 0;
      });
      for (; it != m_byCode.end() && account(*it).length == n && compareCodes(account(*it).code, head) == 0;
           ++it)
        m_under.push_back({*it, head});
    }
  }
  int leafSide() const { return m_leafSide; }
  const std::vector<std::pair<int, QByteArray>>& under() const { return m_under; }

 private:
  int sideOfCode(const QByteArray& code) const {
    const auto it =
        std::lower_bound(m_sides.begin(), m_sides.end(), code,
                         [](const auto& a, const QByteArray& c) { return compareCodes(a.first, c) < 0; });
    return it != m_sides.end() && compareCodes(it->first, code) == 0 ? it->second : 1;
  }

  std::vector<std::pair<QByteArray, int>> m_sides;
  std::vector<LevelOne> m_levelOne;
  std::vector<int> m_lengths;
  std::vector<int> m_byCode;
  QByteArray m_leaf;
  bool m_haveLeaf = false;
  int m_leafSide = 1;
  std::vector<std::pair<int, QByteArray>> m_under;
};

// The balance on the leaf's normal side, rounded to the cent; NULLs count as
// nothing, and nothing at all is a whole zero.
Sum balanceOf(int side, const Sum& nc, const Sum toMonth[2]) {
  Sum balance;
  if (nc.any || toMonth[0].any || toMonth[1].any) {
    const double v = side == 0 ? nc.value + toMonth[0].value - toMonth[1].value
                               : nc.value - toMonth[0].value + toMonth[1].value;
    balance.add(jetdb::roundHalfEven(v, 2), true);
  } else {
    balance.add(0, false);
  }
  return balance;
}

// One level-1 row: the account, the leaves' normal side and their sums.
struct Group {
  int account = 0;
  int side = 1;
  QByteArray code;  // the leading part of the first leaf's code that matched
  Sum nc, month[2], toMonth[2], balance, je;
};

// The level-1 rows: one per level-1 account and side of the leaves under it.
class RollUp {
 public:
  explicit RollUp(size_t accounts) : m_groupsOf(accounts) {}

  // One row of the month balances: its figures into each level-1 row its
  // leaf lies under.
  void addRow(const Chart& chart, const Sum& nc, const Sum& je, const Sum month[2], const Sum toMonth[2]) {
    const Sum balance = balanceOf(chart.leafSide(), nc, toMonth);
    for (const auto& [account, head] : chart.under()) {
      Group& g = groupOf(account, chart.leafSide(), head);
      g.nc.add(nc);
      g.je.add(je);
      g.balance.add(balance);
      for (int k = 0; k < 2; ++k) {
        g.month[k].add(month[k]);
        g.toMonth[k].add(toMonth[k]);
      }
    }
  }
  std::vector<Group>& groups() { return m_groups; }

 private:
  Group& groupOf(int account, int side, const QByteArray& head) {
    std::vector<size_t>& mine = m_groupsOf[size_t(account)];
    auto at = std::find_if(mine.begin(), mine.end(), [&](size_t x) { return m_groups[x].side == side; });
    if (at == mine.end()) {
      m_groups.push_back(Group{account, side, head, {}, {}, {}, {}, {}});
      at = mine.insert(mine.end(), m_groups.size() - 1);
    }
    return m_groups[*at];
  }

  std::vector<Group> m_groups;
  std::vector<std::vector<size_t>> m_groupsOf;  // per level-1 account, one per side
};

// One account and item: its lines (m, or none) and its opening rows. The
// month's sums and those to the month are rounded to the cent for the key, as
// the balance queries group them; each opening row is a row of its own with
// them, and a key without one is one row. A NULL item joins nothing: its row
// has no figures.
void addKey(const Chart& chart, RollUp& rollUp, bool noItem, const Movement* m, Openings::const_iterator from,
            Openings::const_iterator to) {
  const Sum none[2];
  if (noItem) {
    rollUp.addRow(chart, Sum{}, Sum{}, none, none);
    return;
  }
  Sum month[2], toMonth[2];
  for (int k = 0; k < 2; ++k) {
    if (m) {
      month[k] = m->month[k].rounded();
      toMonth[k] = m->toMonth[k];
    }
    for (auto o = from; o != to; ++o) toMonth[k].add(o->second.toMonth[k]);
    toMonth[k] = toMonth[k].rounded();
  }
  if (from == to)
    rollUp.addRow(chart, Sum{}, Sum{}, month, toMonth);
  else
    for (auto o = from; o != to; ++o) rollUp.addRow(chart, o->second.nc, o->second.je, month, toMonth);
}

// Walks the keys of the lines and the openings together, in key order.
void rollUpKeys(const Movements& lines, const Openings& openings, Chart& chart, RollUp& rollUp) {
  size_t a = 0, b = 0;
  while (a < lines.size() || b < openings.size()) {
    const int order = a >= lines.size()      ? 1
                      : b >= openings.size() ? -1
                                             : lines[a].first.compare(openings[b].first);
    const Key& key = order <= 0 ? lines[a].first : openings[b].first;
    size_t end = b;
    if (order >= 0)
      while (end < openings.size() && openings[end].first.compare(key) == 0) ++end;
    chart.takeLeaf(key.code);
    if (!chart.under().empty())
      addKey(chart, rollUp, key.noItem, order <= 0 ? &lines[a].second : nullptr, openings.begin() + long(b),
             openings.begin() + long(end));
    if (order <= 0) ++a;
    b = end;
  }
}

// The level-1 rows in the order of code and side (debit first), each sum
// rounded to the cent again.
void levelOneRows(TableCall& call, const Chart& chart, std::vector<Group>& groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) {
    if (const int c = compareCodes(x.code, y.code)) return c < 0;
    return x.side < y.side;
  });
  call.rows().reserve(groups.size());
  for (const Group& g : groups) {
    call.addRow({call.conditions()[kYear], SqlValue::ofText(g.code), chart.account(g.account).name,
                 SqlValue::ofWhole(g.side), call.conditions()[kMonth], g.nc.rounded().asValue(),
                 g.month[0].rounded().asValue(), g.month[1].rounded().asValue(),
                 g.toMonth[0].rounded().asValue(), g.toMonth[1].rounded().asValue(),
                 g.balance.rounded().asValue(), g.je.rounded().asValue()});
  }
}

}  // namespace
}  // namespace trialbalance

void TrialBalanceTableRows(jetdb::TableCall& call) {
  using namespace trialbalance;
  const Movements lines = readMovements(call);
  const Openings openings = readOpenings(call);
  Chart chart(call);
  RollUp rollUp(chart.accounts());
  rollUpKeys(lines, openings, chart, rollUp);
  levelOneRows(call, chart, rollUp.groups());
}

// Added while the program starts, before any connection opens; the library's
// users are told to take this symbol (foundation/CMakeLists.txt), as nothing
// calls into this file.
extern "C" {
extern const bool ledgerlyTrialBalanceTable;
const bool ledgerlyTrialBalanceTable = jetdb::addTableFunction(
    {"trialBalanceYM",
     {"[year]", "kjdm TEXT COLLATE JETGBK", "mc TEXT", "kjfx INTEGER", "[month]", "ncYE0 REAL", "jfYJ REAL",
      "dfYJ REAL", "jfLJ REAL", "dfLJ REAL", "YE REAL", "ncYE1 REAL"},
     {"qKjdm1", "qKjdm2", "qYear", "qMonth"},
     TrialBalanceTableRows});
}
