/*
 * Rebuilds, from one year's ledger lines and opening rows, the balance and month-sum rows that the
 * balance queries would return, using the set's text collation and half-to-even rounding. The
 * constructor groups lines into accounts, kept sorted by code, and then into keys of account and
 * item. Each key holds its movements sorted by month and the indexes of its opening rows.
 * accountBalances, itemBalances and monthSums then read this state for a given month. replaceMonth
 * swaps one month's lines in place, keeping the same orderings so that later reads and binary
 * searches still hold.
 */
#include "reports/FormulaBalances.h"

#include <algorithm>
#include <tuple>

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

namespace {

// The set's text order (the collation of its code columns).
int CompareLedgerCodes(const QByteArray& a, const QByteArray& b) {
  // Sizes are passed explicitly, so codes are compared byte-wise under the Jet collation rather
  // than by QByteArray's own ordering.
  return jetdb::compareJetText(a.constData(), int(a.size()), b.constData(), int(b.size()));
}

struct LedgerCodeLess {
  bool operator()(const QByteArray& a, const QByteArray& b) const { return CompareLedgerCodes(a, b) < 0; }
};

// The codes the balance queries read: from "0" to "z".
bool InLedgerBalanceRange(const QByteArray& code) {
  // Both ends are inclusive under the collation, so the order matches the queries' BETWEEN and not
  // plain byte order.
  static const QByteArray from("0"), to("z");
  return CompareLedgerCodes(code, from) >= 0 && CompareLedgerCodes(code, to) <= 0;
}

// round() of the queries: halves to even.
double LedgerRound(double value, int decimals) { return jetdb::roundHalfEven(value, decimals); }

// A code's UTF-8 bytes, converted once for a run of rows of the same text.
class LedgerCodeBytes {
 public:
  // Reconverts only when the text differs from the previous call. The returned reference changes
  // on the next call with other text, so callers use it before converting again.
  const QByteArray& of(const QString& code) {
    if (!m_any || code != m_text) {
      m_any = true;
      m_text = code;
      m_bytes = code.toUtf8();
    }
    return m_bytes;
  }

 private:
  bool m_any = false;
  QString m_text;
  QByteArray m_bytes;
};

}  // namespace

LedgerYearBalances::Key& LedgerYearBalances::keyOf(Account& a, const LedgerRowKey& row) {
  // A null item is stored as 0 with its flag cleared. All null-item rows of an account therefore
  // share the key {false, 0}, which stays apart from item 0's key {true, 0}.
  const qint64 fzdm1 = row.fzdm1Null ? 0 : row.fzdm1;
  auto [it, added] = a.keys.try_emplace({!row.fzdm1Null, fzdm1});
  if (added) {
    it->second.kjdm = row.kjdm;
    it->second.fzdm1Null = row.fzdm1Null;
    it->second.fzdm1 = fzdm1;
  }
  return it->second;
}

// m_sides must already be sorted by code under the same collation. Returns nullptr when the chart
// has no side for the code.
const LedgerSide* LedgerYearBalances::sideOf(const QByteArray& code) const {
  const auto at =
      std::lower_bound(m_sides.begin(), m_sides.end(), code,
                       [](const auto& s, const QByteArray& c) { return CompareLedgerCodes(s.first, c) < 0; });
  return at != m_sides.end() && CompareLedgerCodes(at->first, code) == 0 ? at->second : nullptr;
}

LedgerYearBalances::LedgerYearBalances(YearLedger ledger)
    : m_year(ledger.year),
      m_throughMonth(ledger.throughMonth),
      m_openings(std::move(ledger.openings)),
      m_chart(std::move(ledger.sides)) {
  // A map ordered by collation, so the accounts come out already sorted when moved into
  // m_accounts. The member accountOf relies on that order for its binary search.
  std::map<QByteArray, Account, LedgerCodeLess> accounts;
  auto accountOf = [&](const QByteArray& code, const QString& kjdm) -> Account& {
    auto it = accounts.find(code);
    if (it == accounts.end()) {
      it = accounts.emplace(code, Account()).first;
      it->second.code = code;
      it->second.kjdm = kjdm;
    }
    return it->second;
  };

  // Month sums of every line; balances of the lines with a code in range
  // and a month.
  auto sumLess = [](const MonthSum& a, const MonthSum& b) {
    // Null months sort first, then months ascend. replaceMonth depends on this order to find a
    // month's block.
    if (a.monthNull != b.monthNull) return a.monthNull;
    if (a.month != b.month) return a.month < b.month;
    if (a.kjdmNull != b.kjdmNull) return a.kjdmNull;
    return CompareLedgerCodes(a.code, b.code) < 0;
  };
  std::map<MonthSum, size_t, decltype(sumLess)> sums(sumLess);
  LedgerCodeBytes bytes;
  for (const LedgerLineSum& l : ledger.lines) {
    const QByteArray& code = l.kjdmNull ? QByteArray() : bytes.of(l.kjdm);
    MonthSum probe;
    probe.monthNull = l.monthNull;
    probe.month = l.monthNull ? 0 : l.month;
    probe.kjdmNull = l.kjdmNull;
    probe.code = code;
    // The map stores each sum's index in m_monthSums. The probe kept as the map key has no kjdm;
    // only the copy pushed into the vector carries it.
    auto [at, added] = sums.try_emplace(probe, m_monthSums.size());
    if (added) {
      probe.kjdm = l.kjdmNull ? QString() : l.kjdm;
      m_monthSums.push_back(probe);
    }
    MonthSum& s = m_monthSums[at->second];
    s.jfJE += l.jfJE;
    s.dfJE += l.dfJE;

    // Month sums take every line, but balances take only lines with a code, a month and a code in
    // the "0" to "z" range.
    if (l.kjdmNull || l.monthNull || !InLedgerBalanceRange(code)) continue;
    Key& k = keyOf(accountOf(code, l.kjdm), l);
    k.months.push_back({l.month, l.jfSL, l.jfJE, l.dfSL, l.dfJE});
  }
  // In the order of month and code, as the month sums' query gives them.
  std::vector<MonthSum> ordered;
  ordered.reserve(m_monthSums.size());
  // Moving by index in map order turns insertion order into month-then-code order.
  for (const auto& [key, i] : sums) ordered.push_back(std::move(m_monthSums[i]));
  m_monthSums = std::move(ordered);

  for (size_t i = 0; i < m_openings.size(); ++i) {
    const LedgerOpening& o = m_openings[i];
    // Openings with a null code are skipped, as are those outside the range, so they never form a
    // key.
    if (o.kjdmNull) continue;
    const QByteArray& code = bytes.of(o.kjdm);
    if (!InLedgerBalanceRange(code)) continue;
    Key& k = keyOf(accountOf(code, o.kjdm), o);
    k.opened = true;
    // A missing item joins nothing, not even its own opening row.
    if (!o.fzdm1Null) k.openings.push_back(i);
  }

  m_sides.reserve(m_chart.size());
  // These are pointers into m_chart, so m_chart must not change after construction.
  for (const LedgerSide& s : m_chart) m_sides.emplace_back(s.dm.toUtf8(), &s);
  // A stable sort keeps duplicate codes in chart order, and sideOf's lower_bound then picks the
  // first of them.
  std::stable_sort(m_sides.begin(), m_sides.end(),
                   [](const auto& a, const auto& b) { return CompareLedgerCodes(a.first, b.first) < 0; });
  m_accounts.reserve(accounts.size());
  for (auto& [code, a] : accounts) {
    a.side = sideOf(code);
    // An account with no side, or with a null side, is treated as credit-normal in emit's year-end
    // formula.
    a.debitNormal = a.side && !a.side->sideNull && a.side->fx == 0;
    for (auto& [item, k] : a.keys) {
      // One movement per month: a source may hand over a month in pieces.
      std::stable_sort(k.months.begin(), k.months.end(),
                       [](const Movement& x, const Movement& y) { return x.month < y.month; });
      std::vector<Movement> merged;
      for (const Movement& m : k.months) {
        if (merged.empty() || merged.back().month != m.month) {
          merged.push_back(m);
          continue;
        }
        merged.back().jfSL += m.jfSL;
        merged.back().jfJE += m.jfJE;
        merged.back().dfSL += m.dfSL;
        merged.back().dfJE += m.dfJE;
      }
      k.months = std::move(merged);
    }
    m_accounts.push_back(std::move(a));
  }
}

void LedgerYearBalances::keyRows(const Account& account, const Key& key, int month,
                                 const std::function<void(const ItemBalance&)>& f) const {
  // A key yields rows only if it has an opening or a movement in or before the month. A key
  // emptied by replaceMonth and never opened yields nothing.
  const bool moved = !key.months.empty() && key.months.front().month <= month;
  if (!key.opened && !moved) return;
  ItemBalance r;
  r.kjdm = key.kjdm;
  r.fzdm1 = key.fzdm1;
  if (account.side) {
    r.kjfx = account.side->fx;
    r.kjfxNull = account.side->sideNull;
    r.kjsx = account.side->sx;
  }
  double jfSL = 0, jfJE = 0, dfSL = 0, dfJE = 0;  // cumulative
  // A null-item key gets no month or cumulative amounts here; its rows carry only the opening-row
  // figures.
  if (!key.fzdm1Null) {
    for (const Movement& m : key.months) {
      if (m.month > month) break;
      if (m.month == month) {
        // Month figures are rounded to 4 places for quantities and 2 for amounts, matching the
        // queries' round() calls.
        r.jfslYJ = LedgerRound(m.jfSL, 4);
        r.jfjeYJ = LedgerRound(m.jfJE, 2);
        r.dfslYJ = LedgerRound(m.dfSL, 4);
        r.dfjeYJ = LedgerRound(m.dfJE, 2);
      }
      jfSL += m.jfSL;
      jfJE += m.jfJE;
      dfSL += m.dfSL;
      dfJE += m.dfJE;
    }
    // The openings' amounts from before the start count from their month.
    for (size_t i : key.openings) {
      const LedgerOpening& o = m_openings[i];
      // Opening rows with no month, or with a later month, add nothing to the cumulative amounts
      // yet.
      if (o.monthNull || o.month > month) continue;
      jfSL += o.jfslLJ;
      jfJE += o.jfjeLJ;
      dfSL += o.dfslLJ;
      dfJE += o.dfjeLJ;
    }
    r.jfslLJ = LedgerRound(jfSL, 4);
    r.jfjeLJ = LedgerRound(jfJE, 2);
    r.dfslLJ = LedgerRound(dfSL, 4);
    r.dfjeLJ = LedgerRound(dfJE, 2);
  }
  auto emit = [&](double ncSL, double ncJE, double SL, double JE) {
    r.ncSL = ncSL;
    r.ncJE = ncJE;
    r.SL = SL;
    r.JE = JE;
    // For example, with ncJE 100, cumulative debits 30 and credits 10, a debit-normal account
    // gives jeYE 120 and any other gives 80. The computation uses the already-rounded cumulative
    // values.
    if (account.debitNormal) {
      r.slYE = LedgerRound(ncSL + r.jfslLJ - r.dfslLJ, 4);
      r.jeYE = LedgerRound(ncJE + r.jfjeLJ - r.dfjeLJ, 2);
    } else {
      r.slYE = LedgerRound(ncSL - r.jfslLJ + r.dfslLJ, 4);
      r.jeYE = LedgerRound(ncJE - r.jfjeLJ + r.dfjeLJ, 2);
    }
    f(r);
  };
  // One row per opening row of the account and item, as the join gives it.
  if (key.openings.empty()) emit(0, 0, 0, 0);
  for (size_t i : key.openings) {
    const LedgerOpening& o = m_openings[i];
    emit(o.ncSL, o.ncJE, o.SL, o.JE);
  }
}

void LedgerYearBalances::accountBalances(int month, std::vector<AccountBalance>& rows) const {
  for (const Account& a : m_accounts) {
    bool any = false;
    double ncJE = 0, jfYJ = 0, dfYJ = 0, jfLJ = 0, dfLJ = 0, YE = 0, JE = 0;
    // An account's figures are sums over all its keys and all their opening rows. Each figure is
    // rounded again after summing.
    for (const auto& [item, k] : a.keys)
      keyRows(a, k, month, [&](const ItemBalance& r) {
        any = true;
        ncJE += r.ncJE;
        jfYJ += r.jfjeYJ;
        dfYJ += r.dfjeYJ;
        jfLJ += r.jfjeLJ;
        dfLJ += r.dfjeLJ;
        YE += r.jeYE;
        JE += r.JE;
      });
    // Accounts none of whose keys produce a row are left out.
    if (!any) continue;
    rows.push_back({a.kjdm, LedgerRound(ncJE, 2), LedgerRound(jfYJ, 2), LedgerRound(dfYJ, 2),
                    LedgerRound(jfLJ, 2), LedgerRound(dfLJ, 2), LedgerRound(YE, 2), LedgerRound(JE, 2)});
  }
}

void LedgerYearBalances::itemBalances(int month, const std::function<QString(qint64)>& itemName,
                                      std::vector<ItemBalance>& rows) const {
  for (const Account& a : m_accounts)
    for (const auto& entry : a.keys) {
      // Not a structured binding: clang before 16 lets no lambda capture one.
      const Key& k = entry.second;
      keyRows(a, k, month, [&](const ItemBalance& r) {
        rows.push_back(r);
        // itemName is called only for non-null items, once per emitted row.
        if (!k.fzdm1Null) rows.back().fzkmmc = itemName(k.fzdm1);
      });
    }
}

void LedgerYearBalances::monthSums(std::vector<AccountMonthSum>& rows) const {
  for (const MonthSum& s : m_monthSums)
    rows.push_back({m_year, s.month, s.kjdm, LedgerRound(s.jfJE, 2), LedgerRound(s.dfJE, 2)});
}

LedgerYearBalances::Account& LedgerYearBalances::accountOf(const QByteArray& code, const QString& kjdm) {
  auto at = std::lower_bound(
      m_accounts.begin(), m_accounts.end(), code,
      [](const Account& a, const QByteArray& c) { return CompareLedgerCodes(a.code, c) < 0; });
  // An existing account is returned as it is; its kjdm and side stay as they were first set.
  if (at != m_accounts.end() && CompareLedgerCodes(at->code, code) == 0) return *at;
  Account a;
  a.code = code;
  a.kjdm = kjdm;
  a.side = sideOf(code);
  a.debitNormal = a.side && !a.side->sideNull && a.side->fx == 0;
  // Inserting at the lower_bound keeps m_accounts sorted for later searches. The insertion may
  // move elements, so references to earlier Accounts are not kept across this call.
  return *m_accounts.insert(at, std::move(a));
}

void LedgerYearBalances::addMovement(Key& key, const LedgerLineSum& l) {
  // A binary search over months that are already sorted. A month already present is summed into,
  // so each month keeps one movement.
  auto at = std::lower_bound(key.months.begin(), key.months.end(), l.month,
                             [](const Movement& m, int month) { return m.month < month; });
  if (at != key.months.end() && at->month == l.month) {
    at->jfSL += l.jfSL;
    at->jfJE += l.jfJE;
    at->dfSL += l.dfSL;
    at->dfJE += l.dfJE;
    return;
  }
  key.months.insert(at, {l.month, l.jfSL, l.jfJE, l.dfSL, l.dfJE});
}

void LedgerYearBalances::replaceMonth(int month, const std::vector<LedgerLineSum>& lines) {
  // Months after m_throughMonth are ignored, leaving everything unchanged.
  if (month > m_throughMonth) return;
  for (Account& a : m_accounts)
    for (auto& entry : a.keys) {
      // The month's movements are removed from every key before the new lines are added, so
      // repeated calls do not double-count.
      std::vector<Movement>& months = entry.second.months;
      months.erase(std::remove_if(months.begin(), months.end(),
                                  [month](const Movement& m) { return m.month == month; }),
                   months.end());
    }
  // The month's sums lie together, after the missing month's and the
  // months before.
  const auto first = std::find_if(m_monthSums.begin(), m_monthSums.end(),
                                  [month](const MonthSum& s) { return !s.monthNull && s.month >= month; });
  // The block ends at the first later month. If the month has no sums, first equals last and the
  // new sums go where the month belongs.
  const auto last =
      std::find_if(first, m_monthSums.end(), [month](const MonthSum& s) { return s.month != month; });
  // The position is taken before erase, because erase invalidates first.
  const size_t at = size_t(first - m_monthSums.begin());
  m_monthSums.erase(first, last);

  auto codeLess = [](const MonthSum& a, const MonthSum& b) {
    if (a.kjdmNull != b.kjdmNull) return a.kjdmNull;
    return CompareLedgerCodes(a.code, b.code) < 0;
  };
  std::map<MonthSum, size_t, decltype(codeLess)> sums(codeLess);
  std::vector<MonthSum> added;
  LedgerCodeBytes bytes;
  for (const LedgerLineSum& l : lines) {
    // Only lines of this month count; lines of other months or with no month are dropped here.
    if (l.monthNull || l.month != month) continue;
    const QByteArray& code = l.kjdmNull ? QByteArray() : bytes.of(l.kjdm);
    MonthSum probe;
    probe.month = month;
    probe.kjdmNull = l.kjdmNull;
    probe.code = code;
    auto [found, isNew] = sums.try_emplace(probe, added.size());
    if (isNew) {
      probe.kjdm = l.kjdmNull ? QString() : l.kjdm;
      added.push_back(probe);
    }
    MonthSum& s = added[found->second];
    s.jfJE += l.jfJE;
    s.dfJE += l.dfJE;

    if (l.kjdmNull || !InLedgerBalanceRange(code)) continue;
    // This is the member accountOf and not the constructor's lambda, so a new code is inserted in
    // sorted order with its side looked up.
    addMovement(keyOf(accountOf(code, l.kjdm), l), l);
  }
  std::vector<MonthSum> ordered;
  ordered.reserve(added.size());
  for (const auto& [key, i] : sums) ordered.push_back(std::move(added[i]));
  m_monthSums.insert(m_monthSums.begin() + std::ptrdiff_t(at), std::make_move_iterator(ordered.begin()),
                     std::make_move_iterator(ordered.end()));
}
