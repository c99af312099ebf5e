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
  return PeriodTable(
      m_accountBalances, year, month, &AccountBalance::kjdm,
      [&](std::vector<AccountBalance>& rows) { return m_source->accountBalances(year, month, rows); });
}

const CodeTable<AccountMonthSum>& FormulaContext::accountMonthSums() {
  if (!m_cwOpen || !m_source) return Empty<AccountMonthSum>();
  return OnceTable(m_accountMonthSums, &AccountMonthSum::kjdm, [&](std::vector<AccountMonthSum>& rows) {
    return m_source->accountMonthSums(m_settings.year - 2, m_settings.year, rows);
  });
}

const CodeTable<ItemBalance>& FormulaContext::itemBalances(int year, int month) {
  if (!m_auxOpen || !m_source) return Empty<ItemBalance>();
  return PeriodTable(m_itemBalances, year, month, &ItemBalance::kjdm, [&](std::vector<ItemBalance>& rows) {
    return m_source->itemBalances(year, month, rows);
  });
}

const CodeTable<ItemMonthSum>& FormulaContext::itemMonthSums() {
  if (!m_auxOpen || !m_source) return Empty<ItemMonthSum>();
  return OnceTable(m_itemMonthSums, &ItemMonthSum::kjdm, [&](std::vector<ItemMonthSum>& rows) {
    return m_source->itemMonthSums(m_settings.year - 2, m_settings.year, rows);
  });
}

const CodeTable<ChartAccount>& FormulaContext::chart() {
  if (!m_source) return Empty<ChartAccount>();
  return OnceTable(m_chart, &ChartAccount::dm,
                   [&](std::vector<ChartAccount>& rows) { return m_source->chart(rows); });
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
