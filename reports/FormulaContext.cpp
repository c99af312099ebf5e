/*
 * Formula functions get their tables from caches here: account balances per period, item balances,
 * month sums, the chart of accounts, item lists and voucher tables for cash flow. Each table is
 * read on first request, sorted by case-folded code, and kept until its cache group is closed; a
 * failed read is kept too, and Readable turns it into a FormulaCallError on each use. When the
 * source offers a year ledger, balances and month sums come from one read of the year
 * (LedgerYearBalances), shared by the three groups. A clock stamp on each read is compared with
 * the time its group opened, so a year read earlier is read again. SetContext must come before any
 * read unless a source was given to the constructor, since until then m_source is null and every
 * reader returns an empty table.
 */
#include "reports/FormulaContext.h"

#include <QSet>
#include <tuple>
#include <unordered_map>

#include "platform/db/Dataset.h"
#include "reports/FormulaBalances.h"
#include "reports/MyFuns_CashFlow.h"

namespace {

// Codes are compared after case folding, so "1001a" and "1001A" share one key.
QString Folded(const QString& code) { return code.toCaseFolded(); }

// The rows in the order of their folded codes (stable: rows of one code keep
// the order they came in).
template <class Row>
CodeTable<Row> Sorted(bool ok, std::vector<Row> rows, QString Row::*code) {
  CodeTable<Row> t;
  t.ok = ok;
  // Indices are sorted beside precomputed keys so that each code is folded once, not on every
  // comparison. Example: codes "b", "A", "a" fold to "b", "a", "a" and sort to ("a",1), ("a",2),
  // ("b",0), giving rows A, a, b, with t.keys[i] the key of t.rows[i].
  std::vector<std::pair<QString, size_t>> order;
  order.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(Folded(rows[i].*code), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  t.rows.reserve(rows.size());
  t.keys.reserve(rows.size());
  for (auto& [key, i] : order) {
    t.keys.push_back(std::move(key));
    t.rows.push_back(std::move(rows[i]));
  }
  return t;
}

// A table as the formula functions read it: one that could not be read
// makes the call fail.
template <class Table>
const Table& Readable(const Table& t) {
  // A table whose read failed stays cached with ok false, so every later use throws again without
  // reading again.
  if (!t.ok) throw FormulaCallError();
  return t;
}

template <class Row>
const CodeTable<Row>& Empty() {
  // One static empty table per row type, returned when a cache group is closed or there is no
  // source, so nothing is read.
  static const CodeTable<Row> empty;
  return empty;
}

// The table of one period, read when first asked for.
template <class Row, class Read>
const CodeTable<Row>& PeriodTable(std::map<std::pair<int, int>, CodeTable<Row>>& tables, int year, int month,
                                  QString Row::*code, Read read) {
  const auto key = std::make_pair(year, month);
  auto it = tables.find(key);
  // A failed read is stored like a good one; the period is not read again until the map is cleared
  // by closing its cache.
  if (it == tables.end()) {
    std::vector<Row> rows;
    const bool ok = read(rows);
    it = tables.emplace(key, Sorted(ok, std::move(rows), code)).first;
  }
  return it->second;
}

// A table read when first asked for.
template <class Row, class Read>
const CodeTable<Row>& OnceTable(std::unique_ptr<CodeTable<Row>>& table, QString Row::*code, Read read) {
  // As in PeriodTable, a failed read is kept until the pointer is reset by closing the cache.
  if (!table) {
    std::vector<Row> rows;
    const bool ok = read(rows);
    table = std::make_unique<CodeTable<Row>>(Sorted(ok, std::move(rows), code));
  }
  return *table;
}

// Only ASCII digits and letters count; full-width digits or accented letters are rejected.
bool IsCodeCharacter(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

}  // namespace

// Reads the current record of the account-set dataset; the range always runs from month 1 through
// the context month, and government is true only when zdLX is 1 (it later selects withoutBudget
// for the flow readers).
FormulaSettings FormulaSettingsFromAccountSet(jetdb::Dataset& sets, int year, int month) {
  FormulaSettings s;
  auto text = [&sets](const char* name) { return sets.fieldByName(QString::fromLatin1(name)).asString(); };
  auto number = [&sets](const char* name) {
    return int(sets.fieldByName(QString::fromLatin1(name)).asInteger());
  };
  s.dbName = text("dbname").trimmed();
  s.year = year;
  s.month = month;
  s.rangeFrom = 1;
  s.rangeTo = month;
  s.beginYear = number("beginYear");
  s.beginMonth = number("beginMonth");
  s.unitName = text("dwmc");
  s.taxNumber = text("TID");
  s.unitHead = text("dwzg");
  s.unitAccountant = text("dwkj");
  s.government = number("zdLX") == 1;
  return s;
}

FormulaContext::FormulaContext() = default;

FormulaContext::FormulaContext(std::unique_ptr<LedgerSource> source)
    : m_ownSource(std::move(source)), m_source(m_ownSource.get()) {}

FormulaContext::~FormulaContext() = default;

// Every cache is closed and the ledger is offered again, so a source that earlier declined a year
// ledger is asked once more. A source given to the constructor is kept; otherwise a new
// DatabaseLedgerSource for dbName replaces the old one.
void FormulaContext::SetContext(const FormulaSettings& settings) {
  CloseCwCache();
  CloseAuxItemCache();
  CloseCashFlowCache();
  CloseAuxSequenceCache();
  m_ledgerYears.clear();
  m_ledgerOffered = true;
  m_settings = settings;
  if (!m_ownSource) {
    m_database = std::make_unique<DatabaseLedgerSource>(settings.dbName);
    m_source = m_database.get();
  }
}

void FormulaContext::OpenCwCache() {
  // Nothing is read before a formula asks: the period end reopens the cache
  // after each voucher it writes, and each reading is a pass over the year.
  CloseCwCache();
  // The opening stamp is what ledgerYear compares with a year's readAt; any year read before it
  // counts as stale.
  m_cwOpen = true;
  m_cwOpenedAt = ++m_clock;
}

void FormulaContext::CloseCwCache() {
  // Ledger years are shared with the item and cash caches, so they are dropped only once all three
  // groups are closed.
  m_cwOpen = false;
  m_accountBalances.clear();
  m_accountMonthSums.reset();
  m_chart.reset();
  dropLedgerYearsWhenClosed();
}

void FormulaContext::OpenAuxItemCache() {
  CloseAuxItemCache();
  m_auxOpen = true;
  m_auxOpenedAt = ++m_clock;
}

void FormulaContext::CloseAuxItemCache() {
  m_auxOpen = false;
  m_itemBalances.clear();
  m_itemMonthSums.reset();
  dropLedgerYearsWhenClosed();
}

void FormulaContext::ReopenAfterMonthChanged(int year, int month) {
  // Years after the changed one, and years whose read failed (no balances), are dropped; the rest
  // are moved out first so that the reopens below cannot clear them.
  std::map<int, LedgerYear> kept;
  for (auto& [y, read] : m_ledgerYears)
    if (y <= year && read.balances) kept.emplace(y, std::move(read));
  OpenCwCache();
  OpenAuxItemCache();
  OpenCashFlowCache();
  // The stamps must come after the reopens. Example: with the clock at 10, the opens stamp 11, 12
  // and 13, and kept years get 14 and 15, so none counts as stale. The changed month is then read
  // alone by ledgerYear.
  for (auto& [y, read] : kept) {
    read.readAt = ++m_clock;
    if (y == year) read.changedMonths.insert(month);
  }
  m_ledgerYears = std::move(kept);
}

void FormulaContext::dropLedgerYearsWhenClosed() {
  // Any open group may still use a read year.
  if (!m_cwOpen && !m_auxOpen && !m_cashOpen) m_ledgerYears.clear();
}

// Returns null with *failed false when there is no source or the ledger is not offered; callers
// then use the source's own queries. Returns null with *failed true when a read failed. A month of
// 12 or more asks for the whole year.
const LedgerYearBalances* FormulaContext::ledgerYear(int year, int throughMonth, quint64 openedAt,
                                                     bool* failed) {
  *failed = false;
  if (!m_ledgerOffered || !m_source) return nullptr;
  if (throughMonth >= 12) throughMonth = kEveryMonth;
  auto it = m_ledgerYears.find(year);
  // A month changed since the year was read: its lines read again, the
  // rest kept.
  if (it != m_ledgerYears.end() && it->second.readAt >= openedAt && !it->second.changedMonths.empty()) {
    // Only reached for a year still fresh for this opening.
    LedgerYear& read = it->second;
    for (const int month : read.changedMonths) {
      std::vector<LedgerLineSum> lines;
      const LedgerSource::Offer offer = m_source->monthLedgerLines(year, month, lines);
      if (offer == LedgerSource::Offer::Read) {
        read.balances->replaceMonth(month, lines);
        continue;
      }
      // Read whole below, or not at all.
      read.readAt = 0;
      break;
    }
    // The marks are cleared whether the months were replaced or not; readAt 0 makes the year stale
    // just below, so it is read again through throughMonth.
    read.changedMonths.clear();
  }
  // A year read before the cache was (re)opened may miss what was written since.
  const bool stale = it == m_ledgerYears.end() || it->second.readAt < openedAt;
  // Example: a year fresh but read through month 3 and now asked for month 5 fails holds and is
  // read whole; a stale year asked for month 5 is read only through month 5.
  if (stale || (it->second.balances && !it->second.balances->holds(throughMonth))) {
    // Part of a year, read again for more, is read whole: once, not month by month.
    const int months = stale ? throughMonth : kEveryMonth;
    YearLedger ledger;
    const LedgerSource::Offer offer = months == kEveryMonth
                                          ? m_source->yearLedger(year, ledger)
                                          : m_source->yearLedgerThrough(year, months, ledger);
    if (offer == LedgerSource::Offer::NotOffered) {
      // Declining is remembered for every group until SetContext, so later calls go straight to
      // the fallback queries.
      m_ledgerOffered = false;
      return nullptr;
    }
    LedgerYear read;
    read.readAt = ++m_clock;
    // On any other failed offer the entry is stored without balances but with a new stamp; until
    // the group reopens, later calls report failure without reading again.
    if (offer == LedgerSource::Offer::Read)
      read.balances = std::make_shared<LedgerYearBalances>(std::move(ledger));
    it = m_ledgerYears.insert_or_assign(year, std::move(read)).first;
  }
  if (!it->second.balances) *failed = true;
  return it->second.balances.get();
}

// Appends last year's sums whole, then this year's through thisYearThrough. Returns false when the
// ledger is not offered, so the caller queries the source. Returns true with rows cleared and *ok
// false when a read failed.
bool FormulaContext::ledgerMonthSums(quint64 openedAt, int thisYearThrough,
                                     std::vector<AccountMonthSum>& rows, bool* ok) {
  *ok = true;
  for (int year = m_settings.year - 1; year <= m_settings.year; ++year) {
    bool failed = false;
    const LedgerYearBalances* l =
        ledgerYear(year, year == m_settings.year ? thisYearThrough : kEveryMonth, openedAt, &failed);
    if (failed) {
      rows.clear();
      *ok = false;
      return true;
    }
    if (!l) return false;
    l->monthSums(rows);
  }
  return true;
}

void FormulaContext::OpenCashFlowCache() {
  CloseCashFlowCache();
  m_cashOpen = true;
  m_cashOpenedAt = ++m_clock;
  QStringList codes;
  // When the read fails, m_moneyAccountsRead stays false and the flow readers throw on each use.
  if (m_source) m_moneyAccountsRead = m_source->moneyAccounts(codes);
  for (const QString& code : codes) {
    const QString c = code.trimmed();
    // Reading stops at the first code that is empty after trimming; codes after it are not kept.
    if (c.isEmpty()) break;
    m_moneyAccounts << c;
  }
}

void FormulaContext::CloseCashFlowCache() {
  m_cashOpen = false;
  // Reset to true so that a failure is reported only for the opening whose read failed.
  m_moneyAccountsRead = true;
  m_moneyAccounts.clear();
  for (auto& t : m_flowVouchers) t.reset();
  for (auto& t : m_allVouchers) t.reset();
  for (auto& t : m_profitVouchers) t.clear();
  m_flowMonthSums.reset();
  dropLedgerYearsWhenClosed();
}

// The chart shares m_chart with the account cache, so CloseCwCache resets it too.
void FormulaContext::CloseAccountSequenceCache() { m_chart.reset(); }

void FormulaContext::CloseAuxSequenceCache() {
  m_auxItems.reset();
  m_itemUses.clear();
  m_itemUsesFailed.clear();
}

void FormulaContext::CloseAuxSequence2Cache() { CloseAuxSequenceCache(); }

const CodeTable<AccountBalance>& FormulaContext::accountBalances(int year, int month) {
  if (!m_cwOpen || !m_source) return Empty<AccountBalance>();
  return Readable(PeriodTable(
      m_accountBalances, year, month, &AccountBalance::kjdm, [&](std::vector<AccountBalance>& rows) {
        bool failed = false;
        // A failed ledger read is not retried through the source's query; only a ledger that was
        // not offered falls back.
        if (const LedgerYearBalances* l = ledgerYear(year, month, m_cwOpenedAt, &failed)) {
          l->accountBalances(month, rows);
          return true;
        }
        return !failed && m_source->accountBalances(year, month, rows);
      }));
}

const CodeTable<AccountBalance>& FormulaContext::accountBalancesOfYear(int year, int month) {
  if (!m_cwOpen || !m_source) return Empty<AccountBalance>();
  // The map is ordered by (year, month), so the first readable table of the year in month order is
  // returned, whatever the month asked for; a table for the month is read only when none is
  // readable.
  for (auto it = m_accountBalances.lower_bound({year, 0});
       it != m_accountBalances.end() && it->first.first == year; ++it)
    if (it->second.ok) return it->second;
  return accountBalances(year, month);
}

const CodeTable<AccountMonthSum>& FormulaContext::accountMonthSums() {
  if (!m_cwOpen || !m_source) return Empty<AccountMonthSum>();
  return Readable(
      OnceTable(m_accountMonthSums, &AccountMonthSum::kjdm, [&](std::vector<AccountMonthSum>& rows) {
        bool ok = true;
        // The ledger path gives last year and this year; the source query is asked for two years
        // back through this year.
        if (ledgerMonthSums(m_cwOpenedAt, kEveryMonth, rows, &ok)) return ok;
        return m_source->accountMonthSums(m_settings.year - 2, m_settings.year, rows);
      }));
}

const CodeTable<ItemBalance>& FormulaContext::itemBalances(int year, int month) {
  if (!m_auxOpen || !m_source) return Empty<ItemBalance>();
  return Readable(
      PeriodTable(m_itemBalances, year, month, &ItemBalance::kjdm, [&](std::vector<ItemBalance>& rows) {
        bool failed = false;
        if (const LedgerYearBalances* l = ledgerYear(year, month, m_auxOpenedAt, &failed)) {
          try {
            // When the item list cannot be read, auxItems throws; the catch turns that into a
            // failed table, which Readable reports.
            const AuxItemList& items = auxItems();  // the items' names
            l->itemBalances(
                month,
                [&items](qint64 id) {
                  const AuxItem* a = items.find(id);
                  return a ? a->mc : QString();
                },
                rows);
          } catch (const FormulaCallError&) {
            return false;
          }
          return true;
        }
        return !failed && m_source->itemBalances(year, month, rows);
      }));
}

const CodeTable<ItemMonthSum>& FormulaContext::itemMonthSums() {
  if (!m_auxOpen || !m_source) return Empty<ItemMonthSum>();
  return Readable(OnceTable(m_itemMonthSums, &ItemMonthSum::kjdm, [&](std::vector<ItemMonthSum>& rows) {
    // Item month sums always come from the source query, never from the year ledger.
    return m_source->itemMonthSums(m_settings.year - 2, m_settings.year, rows);
  }));
}

const CodeTable<ChartAccount>& FormulaContext::chart() {
  // The chart is read even when the account cache is closed; it is dropped only by CloseCwCache or
  // CloseAccountSequenceCache.
  if (!m_source) return Empty<ChartAccount>();
  return Readable(OnceTable(m_chart, &ChartAccount::dm,
                            [&](std::vector<ChartAccount>& rows) { return m_source->chart(rows); }));
}

namespace {

// The voucher sums grouped as they are read into vouchers by year, month and
// number, in that order; within a voucher by account, each account once (an
// account's rows of several items added up in the order they came). Each row
// is kept only as its voucher's and account's places with its amounts.
class VoucherGrouping final : public VoucherSumSink {
 public:
  // Each row is stored as an index into interned folded codes and an index into vouchers in the
  // order first seen, plus its two amounts.
  void add(int year, int month, int pzh, const QString& kjdm, double jfje1, double dfje1) override {
    // Rows of one account mostly follow each other and share their code.
    if (m_lines.empty() || kjdm != m_lastCode) {
      m_lastCode = kjdm;
      const QString key = Folded(kjdm);
      auto it = m_codeOf.constFind(key);
      if (it == m_codeOf.cend()) {
        it = m_codeOf.insert(key, quint32(m_keys.size()));
        m_keys.push_back(key);
      }
      m_lastCodeIndex = *it;
    }
    // Vouchers are keyed by year, month and number; the first row of a voucher fixes its index.
    const VoucherKey v{year, month, pzh};
    auto [at, added] = m_voucherOf.try_emplace(v, quint32(m_voucherKeys.size()));
    if (added) m_voucherKeys.push_back(v);
    m_lines.push_back({at->second, m_lastCodeIndex, jfje1, dfje1});
  }

  VoucherTable table(bool ok, const QStringList& money) {
    VoucherTable t;
    t.ok = ok;
    if (!ok) return t;
    QSet<QString> moneyKeys;
    for (const QString& m : money) moneyKeys.insert(Folded(m));
    // The accounts in the order of their keys; a code's rank is its account.
    std::vector<quint32> byKey(m_keys.size());
    for (size_t k = 0; k < byKey.size(); ++k) byKey[k] = quint32(k);
    // rank maps a code's interned index to its place in sorted order. Example: keys ["1002",
    // "1001"] give byKey [1, 0], rank[1] = 0, rank[0] = 1 and accounts ["1001", "1002"]; isMoney
    // is indexed by that place.
    std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) { return m_keys[a] < m_keys[b]; });
    std::vector<quint32> rank(m_keys.size());
    std::vector<char> isMoney(m_keys.size());
    t.accounts.reserve(m_keys.size());
    for (size_t k = 0; k < byKey.size(); ++k) {
      rank[byKey[k]] = quint32(k);
      t.accounts.push_back(std::move(m_keys[byKey[k]]));
      isMoney[k] = moneyKeys.contains(t.accounts.back());
    }
    // The vouchers in order, each one's lines in the order read (a counting
    // sort, stable).
    std::vector<quint32> vouchers(m_voucherKeys.size());
    for (size_t v = 0; v < vouchers.size(); ++v) vouchers[v] = quint32(v);
    std::sort(vouchers.begin(), vouchers.end(), [&](quint32 a, quint32 b) {
      const VoucherKey &x = m_voucherKeys[a], &y = m_voucherKeys[b];
      return std::tie(x.year, x.month, x.pzh) < std::tie(y.year, y.month, y.pzh);
    });
    // first[v] is where the lines of voucher v, indexed by first sighting, begin in lines.
    // Example: lines of vouchers 0, 1, 0 count to [0, 2, 1], sum to [0, 2, 3] and place lines as
    // [0, 2, 1].
    std::vector<size_t> first(vouchers.size() + 1);
    for (const Line& l : m_lines) ++first[l.voucher + 1];
    for (size_t v = 0; v < vouchers.size(); ++v) first[v + 1] += first[v];
    std::vector<quint32> lines(m_lines.size());
    {
      std::vector<size_t> next(first.begin(), first.end() - 1);
      for (size_t i = 0; i < m_lines.size(); ++i) lines[next[m_lines[i].voucher]++] = quint32(i);
    }
    t.rows.reserve(m_lines.size());
    t.vouchers.reserve(vouchers.size());
    for (const quint32 v : vouchers) {
      // The voucher's lines by account; the place read breaks ties, so an
      // account's rows of several items keep their order.
      const auto begin = lines.begin() + std::ptrdiff_t(first[v]);
      const auto end = lines.begin() + std::ptrdiff_t(first[v + 1]);
      const auto byAccount = [&](quint32 a, quint32 b) {
        return rank[m_lines[a].code] < rank[m_lines[b].code];
      };
      // Vouchers with more than 32 lines use stable_sort; smaller ones use an insertion sort,
      // which is stable as well.
      if (end - begin > 32) {
        std::stable_sort(begin, end, byAccount);
      } else {
        // Few lines, as most vouchers have: in place, without a buffer.
        for (auto it = begin + (begin != end); it < end; ++it)
          for (auto at = it; at != begin && byAccount(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
      }
      // The voucher's rows start at the current end of t.rows; its end and money flag are filled
      // in after its rows.
      FlowVoucher voucher{m_voucherKeys[v].month, t.rows.size(), t.rows.size(), false};
      size_t lastAccount = 0;
      for (auto it = begin; it != end; ++it) {
        const Line& l = m_lines[*it];
        const size_t account = rank[l.code];
        // After sorting, rows of one account are adjacent, so each account appears once per
        // voucher. Example: rows of account 1001 with debit 100 and with credit 30 become one row,
        // debit 100 and credit 30.
        if (it != begin && account == lastAccount) {
          t.rows.back().debit += l.debit;
          t.rows.back().credit += l.credit;
          continue;
        }
        lastAccount = account;
        FlowRow r;
        r.key = t.accounts[account];
        r.account = account;
        r.debit = l.debit;
        r.credit = l.credit;
        r.money = isMoney[account];
        // A voucher counts as money when any of its accounts is a money account.
        voucher.money = voucher.money || r.money;
        t.rows.push_back(std::move(r));
      }
      voucher.end = t.rows.size();
      t.vouchers.push_back(voucher);
    }
    ShareMoneyMovements(t);
    GroupVoucherAccounts(t);
    return t;
  }

 private:
  struct VoucherKey {
    int year, month, pzh;
    bool operator==(const VoucherKey& o) const { return year == o.year && month == o.month && pzh == o.pzh; }
  };
  struct VoucherKeyHash {
    // All three fields feed the hash, matching operator==.
    size_t operator()(const VoucherKey& k) const noexcept {
      return size_t(qHashMulti(0, k.year, k.month, k.pzh));
    }
  };
  struct Line {
    quint32 voucher, code;  // places in m_voucherKeys and m_keys
    double debit, credit;
  };
  QString m_lastCode;
  quint32 m_lastCodeIndex = 0;
  QHash<QString, quint32> m_codeOf;
  std::vector<QString> m_keys;
  std::unordered_map<VoucherKey, quint32, VoucherKeyHash> m_voucherOf;
  std::vector<VoucherKey> m_voucherKeys;
  std::vector<Line> m_lines;
};

// The year's vouchers as the table of a flow, from the rows of
// voucherAccountSums (accounts null) or voucherAccountSumsWith: this year's
// up to the context month, last year's whole.
std::unique_ptr<VoucherTable> ReadVouchers(LedgerSource& source, const FormulaSettings& s, bool lastYear,
                                           bool withoutBudget, const QStringList* accounts,
                                           const QStringList& money) {
  VoucherGrouping grouping;
  bool ok = true;
  // Last year is asked with month 0; this year with a context month of 0 is not read at all and
  // gives an empty, readable table.
  if (lastYear)
    ok = source.eachVoucherAccountSum(s.year - 1, 0, withoutBudget, accounts, grouping);
  else if (s.month > 0)  // months up to the context month
    ok = source.eachVoucherAccountSum(s.year, s.month, withoutBudget, accounts, grouping);
  return std::make_unique<VoucherTable>(grouping.table(ok, money));
}

}  // namespace

const VoucherTable& FormulaContext::flowVouchers(bool lastYear) {
  static const VoucherTable empty;
  if (!m_cashOpen || !m_source) return empty;
  // One table for each year, kept until the cash cache closes. Only the money accounts' folded
  // codes are read, and the government setting chooses withoutBudget.
  std::unique_ptr<VoucherTable>& table = m_flowVouchers[lastYear ? 1 : 0];
  if (!table) {
    QStringList money;
    for (const QString& m : m_moneyAccounts) money << Folded(m);
    table = ReadVouchers(*m_source, m_settings, lastYear, m_settings.government, &money, m_moneyAccounts);
  }
  // Without the money accounts no voucher's money movement is known.
  if (!m_moneyAccountsRead) throw FormulaCallError();
  return Readable(*table);
}

const VoucherTable& FormulaContext::accountFlowVouchers(bool lastYear) {
  static const VoucherTable empty;
  if (!m_cashOpen || !m_source) return empty;
  std::unique_ptr<VoucherTable>& table = m_allVouchers[lastYear ? 1 : 0];
  if (!table)
    table = ReadVouchers(*m_source, m_settings, lastYear, m_settings.government, nullptr, m_moneyAccounts);
  if (!m_moneyAccountsRead) throw FormulaCallError();
  return Readable(*table);
}

const VoucherTable& FormulaContext::profitVouchers(bool lastYear, const QStringList& profits) {
  static const VoucherTable empty;
  if (!m_cashOpen || !m_source) return empty;
  // Tables are kept per year and per list of profit prefixes.
  std::unique_ptr<VoucherTable>& table = m_profitVouchers[lastYear ? 1 : 0][profits];
  if (!table) {
    // The codes the year's lines use that begin with a profit account, from
    // the month sums: a formula's text never reaches SQL. From that year's
    // ledger alone where the source offers one, so that a reader after the
    // fill (the statement checks) does not read the other year.
    const int year = lastYear ? m_settings.year - 1 : m_settings.year;
    QStringList codes;
    bool failed = false;
    // This year with a context month of 0 skips the ledger and uses the flow month sums.
    const LedgerYearBalances* ledger =
        lastYear || m_settings.month > 0
            ? ledgerYear(year, lastYear ? kEveryMonth : m_settings.month, m_cashOpenedAt, &failed)
            : nullptr;
    if (failed) throw FormulaCallError();
    if (ledger) {
      std::vector<AccountMonthSum> sums;
      ledger->monthSums(sums);
      for (const AccountMonthSum& r : sums) {
        const QString key = Folded(r.kjdm);
        for (const QString& p : profits)
          if (key.startsWith(p)) {
            codes << key;
            break;
          }
      }
    } else {
      ForEachMatchingRow(flowMonthSums(), profits, [&](const AccountMonthSum& r) {
        if (r.year == year) codes << Folded(r.kjdm);
      });
    }
    // Month sums give a row per month for each code, so duplicates are removed before the codes go
    // to the query.
    codes.removeDuplicates();
    table = ReadVouchers(*m_source, m_settings, lastYear, false, &codes, m_moneyAccounts);
  }
  return Readable(*table);
}

// Only this year through throughMonth, and only from the year ledger: false when the cache is
// closed, the ledger is not offered or its read failed, with rows left empty.
bool FormulaContext::yearMonthSums(int throughMonth, std::vector<AccountMonthSum>& rows) {
  rows.clear();
  if (!m_cwOpen || !m_source) return false;
  bool failed = false;
  const LedgerYearBalances* l = ledgerYear(m_settings.year, throughMonth, m_cwOpenedAt, &failed);
  if (!l || failed) return false;
  l->monthSums(rows);
  return true;
}

const CodeTable<AccountMonthSum>& FormulaContext::flowMonthSums() {
  if (!m_cashOpen || !m_source) return Empty<AccountMonthSum>();
  return Readable(OnceTable(m_flowMonthSums, &AccountMonthSum::kjdm, [&](std::vector<AccountMonthSum>& rows) {
    bool ok = true;
    // This year's sums stop at the context month; last year's are whole.
    if (ledgerMonthSums(m_cashOpenedAt, m_settings.month, rows, &ok)) return ok;
    return m_source->accountMonthSums(m_settings.year - 2, m_settings.year, rows);
  }));
}

const AuxItemList& FormulaContext::auxItems() {
  if (!m_auxItems) {
    m_auxItems = std::make_unique<AuxItemList>();
    // A failed read is kept until CloseAuxSequenceCache, so each later call throws.
    if (m_source) m_auxItems->ok = m_source->auxItems(m_auxItems->rows);
    // When several rows share an id, byId keeps the first.
    for (size_t i = 0; i < m_auxItems->rows.size(); ++i)
      if (!m_auxItems->byId.contains(m_auxItems->rows[i].id))
        m_auxItems->byId.insert(m_auxItems->rows[i].id, i);
  }
  return Readable(*m_auxItems);
}

const std::vector<ItemUse>& FormulaContext::itemUses(int years) {
  // The span is held to 0..2 years; 0 reads nothing and gives an empty list.
  years = std::clamp(years, 0, 2);
  auto it = m_itemUses.find(years);
  if (it == m_itemUses.end()) {
    std::vector<ItemUse> rows;
    if (m_source && years > 0 && !m_source->itemUses(m_settings.year - years, m_settings.year, rows))
      m_itemUsesFailed.insert(years);
    for (ItemUse& u : rows) u.kjdm = Folded(u.kjdm);
    it = m_itemUses.emplace(years, std::move(rows)).first;
  }
  if (m_itemUsesFailed.count(years)) throw FormulaCallError();
  return it->second;
}

bool IsAccountCode(const QString& code) {
  // True when every character is an ASCII digit or letter.
  for (QChar c : code)
    if (!IsCodeCharacter(c)) return false;
  return true;
}

// ASCII and ideographic spaces are removed and the text is split on 或. More than one part without
// allowList, or more than 100 parts, throws. A trailing * is dropped and each part is checked and
// folded. Example: "1001或100102*或2" gives ["1001", "100102", "2"], sorted to ["2", "1001",
// "100102"], and keeps ["2", "1001"], since "100102" begins with "1001".
QStringList AccountPrefixes(const QString& argument, bool allowList) {
  QString text = argument;
  text.remove(QLatin1Char(' '));
  text.remove(QChar(0x3000));
  const QStringList parts = text.split(QStringLiteral("或"));
  if (parts.size() > 1 && !allowList) throw FormulaCallError();
  if (parts.size() > 100) throw FormulaCallError();
  QStringList codes;
  for (QString code : parts) {
    if (code.endsWith(QLatin1Char('*'))) code.chop(1);
    if (code.isEmpty()) continue;  // "", "*" and an empty place in a list match nothing
    if (!IsAccountCode(code)) throw FormulaCallError();
    codes << Folded(code);
  }
  // Shortest first; a code that begins with one already kept adds nothing.
  std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  QStringList kept;
  for (const QString& c : codes) {
    bool covered = false;
    for (const QString& k : kept)
      if (c.startsWith(k)) covered = true;
    if (!covered) kept << c;
  }
  return kept;
}
