#include "reports/FormulaContext.h"

#include "platform/db/Dataset.h"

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

template <class Row>
const CodeTable<Row>& Empty() {
  static const CodeTable<Row> empty;
  return empty;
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
  m_settings = settings;
  if (!m_ownSource) {
    m_database = std::make_unique<DatabaseLedgerSource>(settings.dbName);
    m_source = m_database.get();
  }
}

void FormulaContext::OpenCwCache() {
  CloseCwCache();
  m_cwOpen = true;
  accountBalances(m_settings.year, m_settings.month);
}

void FormulaContext::CloseCwCache() {
  m_cwOpen = false;
  m_accountBalances.clear();
  m_accountMonthSums.reset();
  m_chart.reset();
}

void FormulaContext::OpenAuxItemCache() {
  CloseAuxItemCache();
  m_auxOpen = true;
}

void FormulaContext::CloseAuxItemCache() {
  m_auxOpen = false;
  m_itemBalances.clear();
  m_itemMonthSums.reset();
}

const CodeTable<AccountBalance>& FormulaContext::accountBalances(int year, int month) {
  if (!m_cwOpen || !m_source) return Empty<AccountBalance>();
  const auto key = std::make_pair(year, month);
  auto it = m_accountBalances.find(key);
  if (it == m_accountBalances.end()) {
    std::vector<AccountBalance> rows;
    const bool ok = m_source->accountBalances(year, month, rows);
    it = m_accountBalances.emplace(key, Sorted(ok, std::move(rows), &AccountBalance::kjdm)).first;
  }
  return it->second;
}

const CodeTable<AccountMonthSum>& FormulaContext::accountMonthSums() {
  if (!m_cwOpen || !m_source) return Empty<AccountMonthSum>();
  if (!m_accountMonthSums) {
    std::vector<AccountMonthSum> rows;
    const bool ok = m_source->accountMonthSums(m_settings.year - 2, m_settings.year, rows);
    m_accountMonthSums =
        std::make_unique<CodeTable<AccountMonthSum>>(Sorted(ok, std::move(rows), &AccountMonthSum::kjdm));
  }
  return *m_accountMonthSums;
}

const CodeTable<ItemBalance>& FormulaContext::itemBalances(int year, int month) {
  if (!m_auxOpen || !m_source) return Empty<ItemBalance>();
  const auto key = std::make_pair(year, month);
  auto it = m_itemBalances.find(key);
  if (it == m_itemBalances.end()) {
    std::vector<ItemBalance> rows;
    const bool ok = m_source->itemBalances(year, month, rows);
    it = m_itemBalances.emplace(key, Sorted(ok, std::move(rows), &ItemBalance::kjdm)).first;
  }
  return it->second;
}

const CodeTable<ItemMonthSum>& FormulaContext::itemMonthSums() {
  if (!m_auxOpen || !m_source) return Empty<ItemMonthSum>();
  if (!m_itemMonthSums) {
    std::vector<ItemMonthSum> rows;
    const bool ok = m_source->itemMonthSums(m_settings.year - 2, m_settings.year, rows);
    m_itemMonthSums =
        std::make_unique<CodeTable<ItemMonthSum>>(Sorted(ok, std::move(rows), &ItemMonthSum::kjdm));
  }
  return *m_itemMonthSums;
}

const CodeTable<ChartAccount>& FormulaContext::chart() {
  if (!m_source) return Empty<ChartAccount>();
  if (!m_chart) {
    std::vector<ChartAccount> rows;
    const bool ok = m_source->chart(rows);
    m_chart = std::make_unique<CodeTable<ChartAccount>>(Sorted(ok, std::move(rows), &ChartAccount::dm));
  }
  return *m_chart;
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
    for (QChar c : code)
      if (!IsCodeCharacter(c)) throw FormulaCallError();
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
