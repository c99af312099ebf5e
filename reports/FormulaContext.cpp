#include "reports/FormulaContext.h"

#include <QSet>
#include <tuple>

#include "platform/db/Dataset.h"
#include "reports/FormulaBalances.h"
#include "reports/MyFuns_CashFlow.h"

namespace {

QString Folded(const QString& code) { return code.toCaseFolded(); }

// The rows in the order of their folded codes (stable: rows of one code keep
// the order they came in).
template <class Row>
CodeTable<Row> Sorted(bool ok, std::vector<Row> rows, QString Row::*code) {
  CodeTable<Row> t;
  t.ok = ok;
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
  if (!t.ok) throw FormulaCallError();
  return t;
}

template <class Row>
const CodeTable<Row>& Empty() {
  static const CodeTable<Row> empty;
  return empty;
}

// The table of one period, read when first asked for.
template <class Row, class Read>
const CodeTable<Row>& PeriodTable(std::map<std::pair<int, int>, CodeTable<Row>>& tables, int year, int month,
                                  QString Row::*code, Read read) {
  const auto key = std::make_pair(year, month);
  auto it = tables.find(key);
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
  if (!table) {
    std::vector<Row> rows;
    const bool ok = read(rows);
    table = std::make_unique<CodeTable<Row>>(Sorted(ok, std::move(rows), code));
  }
  return *table;
}

bool IsCodeCharacter(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

}  // namespace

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
  m_cwOpen = true;
  m_cwOpenedAt = ++m_clock;
}

void FormulaContext::CloseCwCache() {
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
  std::map<int, LedgerYear> kept;
  for (auto& [y, read] : m_ledgerYears)
    if (y <= year && read.balances) kept.emplace(y, std::move(read));
  OpenCwCache();
  OpenAuxItemCache();
  OpenCashFlowCache();
  for (auto& [y, read] : kept) {
    read.readAt = ++m_clock;
    if (y == year) read.changedMonths.insert(month);
  }
  m_ledgerYears = std::move(kept);
}

void FormulaContext::dropLedgerYearsWhenClosed() {
  if (!m_cwOpen && !m_auxOpen && !m_cashOpen) m_ledgerYears.clear();
}

const LedgerYearBalances* FormulaContext::ledgerYear(int year, int throughMonth, quint64 openedAt,
                                                     bool* failed) {
  *failed = false;
  if (!m_ledgerOffered || !m_source) return nullptr;
  if (throughMonth >= 12) throughMonth = kEveryMonth;
  auto it = m_ledgerYears.find(year);
  // A month changed since the year was read: its lines read again, the
  // rest kept.
  if (it != m_ledgerYears.end() && it->second.readAt >= openedAt && !it->second.changedMonths.empty()) {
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
    read.changedMonths.clear();
  }
  // A year read before the cache was (re)opened may miss what was written since.
  const bool stale = it == m_ledgerYears.end() || it->second.readAt < openedAt;
  if (stale || (it->second.balances && !it->second.balances->holds(throughMonth))) {
    // Part of a year, read again for more, is read whole: once, not month by month.
    const int months = stale ? throughMonth : kEveryMonth;
    YearLedger ledger;
    const LedgerSource::Offer offer = months == kEveryMonth
                                          ? m_source->yearLedger(year, ledger)
                                          : m_source->yearLedgerThrough(year, months, ledger);
    if (offer == LedgerSource::Offer::NotOffered) {
      m_ledgerOffered = false;
      return nullptr;
    }
    LedgerYear read;
    read.readAt = ++m_clock;
    if (offer == LedgerSource::Offer::Read)
      read.balances = std::make_shared<LedgerYearBalances>(std::move(ledger));
    it = m_ledgerYears.insert_or_assign(year, std::move(read)).first;
  }
  if (!it->second.balances) *failed = true;
  return it->second.balances.get();
}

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
  if (m_source) m_moneyAccountsRead = m_source->moneyAccounts(codes);
  for (const QString& code : codes) {
    const QString c = code.trimmed();
    if (c.isEmpty()) break;
    m_moneyAccounts << c;
  }
}

void FormulaContext::CloseCashFlowCache() {
  m_cashOpen = false;
  m_moneyAccountsRead = true;
  m_moneyAccounts.clear();
  for (auto& t : m_flowVouchers) t.reset();
  for (auto& t : m_allVouchers) t.reset();
  for (auto& t : m_profitVouchers) t.clear();
  m_flowMonthSums.reset();
  dropLedgerYearsWhenClosed();
}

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
        if (const LedgerYearBalances* l = ledgerYear(year, month, m_cwOpenedAt, &failed)) {
          l->accountBalances(month, rows);
          return true;
        }
        return !failed && m_source->accountBalances(year, month, rows);
      }));
}

const CodeTable<AccountBalance>& FormulaContext::accountBalancesOfYear(int year, int month) {
  if (!m_cwOpen || !m_source) return Empty<AccountBalance>();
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
    return m_source->itemMonthSums(m_settings.year - 2, m_settings.year, rows);
  }));
}

const CodeTable<ChartAccount>& FormulaContext::chart() {
  if (!m_source) return Empty<ChartAccount>();
  return Readable(OnceTable(m_chart, &ChartAccount::dm,
                            [&](std::vector<ChartAccount>& rows) { return m_source->chart(rows); }));
}

namespace {

// The rows grouped into vouchers by year, month and number, in that order;
// within a voucher by account, each account once.
VoucherTable Vouchers(bool ok, const std::vector<VoucherAccountSum>& rows, const QStringList& money) {
  VoucherTable t;
  t.ok = ok;
  QSet<QString> moneyKeys;
  for (const QString& m : money) moneyKeys.insert(Folded(m));
  // Each code folded and placed once: rows of one account mostly follow
  // each other and share their code.
  std::vector<int> code(rows.size());
  QHash<QString, int> codeOf;
  std::vector<QString> keys;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && rows[i].kjdm == rows[i - 1].kjdm) {
      code[i] = code[i - 1];
      continue;
    }
    const QString key = Folded(rows[i].kjdm);
    auto it = codeOf.constFind(key);
    if (it == codeOf.cend()) {
      it = codeOf.insert(key, int(keys.size()));
      keys.push_back(key);
    }
    code[i] = *it;
  }
  // The accounts in the order of their keys; a code's rank is its account.
  std::vector<int> byKey(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) byKey[k] = int(k);
  std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
  std::vector<size_t> rank(keys.size());
  t.accounts.reserve(keys.size());
  std::vector<char> isMoney(keys.size());
  for (size_t k = 0; k < byKey.size(); ++k) {
    rank[size_t(byKey[k])] = k;
    t.accounts.push_back(keys[size_t(byKey[k])]);
    isMoney[k] = moneyKeys.contains(t.accounts.back());
  }
  struct Place {
    int year, month, pzh;
    size_t account, row;
  };
  std::vector<Place> order(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    order[i] = {rows[i].year, rows[i].month, rows[i].pzh, rank[size_t(code[i])], i};
  // The row breaks ties, so an account's rows of several items keep their order.
  std::sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
    return std::tie(a.year, a.month, a.pzh, a.account, a.row) <
           std::tie(b.year, b.month, b.pzh, b.account, b.row);
  });
  t.rows.reserve(rows.size());
  for (size_t n = 0; n < order.size(); ++n) {
    const Place& p = order[n];
    const VoucherAccountSum& row = rows[p.row];
    const bool sameVoucher = n > 0 && std::tie(order[n - 1].year, order[n - 1].month, order[n - 1].pzh) ==
                                          std::tie(p.year, p.month, p.pzh);
    if (sameVoucher && order[n - 1].account == p.account) {
      // The account's rows of several items, added up.
      t.rows.back().debit += row.jfje1;
      t.rows.back().credit += row.dfje1;
      continue;
    }
    if (!sameVoucher) t.vouchers.push_back({p.month, t.rows.size(), t.rows.size(), false});
    FlowRow r;
    r.key = t.accounts[p.account];
    r.account = p.account;
    r.debit = row.jfje1;
    r.credit = row.dfje1;
    r.money = isMoney[p.account];
    FlowVoucher& v = t.vouchers.back();
    v.money = v.money || r.money;
    t.rows.push_back(std::move(r));
    v.end = t.rows.size();
  }
  ShareMoneyMovements(t);
  GroupVoucherAccounts(t);
  return t;
}

// The year's vouchers as the table of a flow: this year's up to the context
// month, last year's whole.
template <class Read>
std::unique_ptr<VoucherTable> ReadVouchers(const FormulaSettings& s, bool lastYear, const QStringList& money,
                                           Read read) {
  std::vector<VoucherAccountSum> rows;
  bool ok = true;
  if (lastYear)
    ok = read(s.year - 1, 0, rows);
  else if (s.month > 0)  // months up to the context month
    ok = read(s.year, s.month, rows);
  return std::make_unique<VoucherTable>(Vouchers(ok, rows, money));
}

}  // namespace

const VoucherTable& FormulaContext::flowVouchers(bool lastYear) {
  static const VoucherTable empty;
  if (!m_cashOpen || !m_source) return empty;
  std::unique_ptr<VoucherTable>& table = m_flowVouchers[lastYear ? 1 : 0];
  if (!table) {
    QStringList money;
    for (const QString& m : m_moneyAccounts) money << Folded(m);
    table = ReadVouchers(m_settings, lastYear, m_moneyAccounts,
                         [&](int year, int month, std::vector<VoucherAccountSum>& rows) {
                           return m_source->voucherAccountSumsWith(year, month, m_settings.government, money,
                                                                   rows);
                         });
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
    table = ReadVouchers(m_settings, lastYear, m_moneyAccounts,
                         [&](int year, int month, std::vector<VoucherAccountSum>& rows) {
                           return m_source->voucherAccountSums(year, month, m_settings.government, rows);
                         });
  if (!m_moneyAccountsRead) throw FormulaCallError();
  return Readable(*table);
}

const VoucherTable& FormulaContext::profitVouchers(bool lastYear, const QStringList& profits) {
  static const VoucherTable empty;
  if (!m_cashOpen || !m_source) return empty;
  std::unique_ptr<VoucherTable>& table = m_profitVouchers[lastYear ? 1 : 0][profits];
  if (!table) {
    // The codes the year's lines use that begin with a profit account, from
    // the month sums: a formula's text never reaches SQL.
    const int year = lastYear ? m_settings.year - 1 : m_settings.year;
    QStringList codes;
    ForEachMatchingRow(flowMonthSums(), profits, [&](const AccountMonthSum& r) {
      if (r.year == year) codes << Folded(r.kjdm);
    });
    codes.removeDuplicates();
    table = ReadVouchers(m_settings, lastYear, m_moneyAccounts,
                         [&](int y, int month, std::vector<VoucherAccountSum>& rows) {
                           return m_source->voucherAccountSumsWith(y, month, false, codes, rows);
                         });
  }
  return Readable(*table);
}

const CodeTable<AccountMonthSum>& FormulaContext::flowMonthSums() {
  if (!m_cashOpen || !m_source) return Empty<AccountMonthSum>();
  return Readable(OnceTable(m_flowMonthSums, &AccountMonthSum::kjdm, [&](std::vector<AccountMonthSum>& rows) {
    bool ok = true;
    if (ledgerMonthSums(m_cashOpenedAt, m_settings.month, rows, &ok)) return ok;
    return m_source->accountMonthSums(m_settings.year - 2, m_settings.year, rows);
  }));
}

const AuxItemList& FormulaContext::auxItems() {
  if (!m_auxItems) {
    m_auxItems = std::make_unique<AuxItemList>();
    if (m_source) m_auxItems->ok = m_source->auxItems(m_auxItems->rows);
    for (size_t i = 0; i < m_auxItems->rows.size(); ++i)
      if (!m_auxItems->byId.contains(m_auxItems->rows[i].id))
        m_auxItems->byId.insert(m_auxItems->rows[i].id, i);
  }
  return Readable(*m_auxItems);
}

const std::vector<ItemUse>& FormulaContext::itemUses(int years) {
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
  for (QChar c : code)
    if (!IsCodeCharacter(c)) return false;
  return true;
}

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
