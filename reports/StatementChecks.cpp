#include "reports/StatementChecks.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/AmountText.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqliteStatement.h"
#include "platform/sheets/Workbook.h"
#include "reports/FormulaContext.h"
#include "reports/ReportTemplates.h"

namespace statementchecks {
namespace {

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

long long Cents(double v) { return std::llround(v * 100); }

// A line's figure: an empty cell is 0 (the fill empties a cell whose value
// is 0); a failed formula, an error or a text is no figure.
std::optional<double> Figure(const sheets::Worksheet& ws, int row, int column) {
  if (ws.isFailed(row, column)) return std::nullopt;
  const sheets::Value v = ws.value(row, column);
  if (v.isNumber()) return v.toNumber();
  if (v.isEmpty()) return 0.0;
  return std::nullopt;
}

QString Label(const sheets::Worksheet& ws, int row, int column) {
  QString l = ws.valueText(row, column).trimmed();
  while (l.startsWith(QChar(0x3000))) l.remove(0, 1);
  return l.isEmpty() ? sheets::cellName(row, column) : l;
}

// The months of the report's year a column's figures cover, when they end
// with the report month; nothing for a column of balances or of another year.
std::optional<QPair<int, int>> MonthsOf(const QString& kind, int month) {
  if (kind == Zh("本月金额")) return QPair<int, int>{month, month};
  if (kind == Zh("本年累计金额")) return QPair<int, int>{1, month};
  if (kind == Zh("本季金额")) return QPair<int, int>{(month - 1) / 3 * 3 + 1, month};
  return std::nullopt;
}

QString PeriodWords(const QString& kind, int first, int last) {
  if (kind == Zh("本月金额")) return Zh("本月");
  if (kind == Zh("本年累计金额")) return QStringLiteral("本年1至%1月").arg(last);
  return QStringLiteral("本季%1至%2月").arg(first).arg(last);
}

struct Marked {
  const sheets::Worksheet* ws = nullptr;
  int row = 0;
  StatementMarkerEntry entry;
};

// One figure of a check: the sum of its marked lines in one kind of column,
// and how the memo names them.
struct Sum {
  double value = 0;
  QStringList labels;
  bool known = true;
};

QMap<QString, Sum> SumsByKind(const QList<Marked>& marks) {
  QMap<QString, Sum> out;
  for (const Marked& m : marks)
    for (const auto& [column, kind] : m.entry.amounts) {
      Sum& s = out[kind];
      const std::optional<double> f = Figure(*m.ws, m.row, column);
      if (!f)
        s.known = false;
      else
        s.value += m.entry.sign * *f;
      const QString label = Label(*m.ws, m.row, m.entry.labelColumn);
      s.labels << (s.labels.isEmpty() ? QString() : m.entry.sign < 0 ? Zh("减") : Zh("加")) + label;
    }
  return out;
}

QString Named(const QString& sheet, const Sum& s, const QString& kind) {
  return Zh("【") + sheet + Zh("】") + s.labels.join(QString()) + Zh("（") + kind + Zh("）") +
         FormatAmount(s.value);
}

}  // namespace
}  // namespace statementchecks

QStringList StatementCheckFaults(const sheets::Workbook& filled, int month, const CarriedIntoProfit& carried,
                                 const std::optional<StatementMoney>& given) {
  using namespace statementchecks;
  // The markers by sheet and role.
  QList<QMap<QString, QList<Marked>>> bySheet;
  for (int i = 0; i < filled.sheetCount(); ++i) {
    QMap<QString, QList<Marked>> roles;
    const sheets::Worksheet* ws = filled.sheet(i);
    if (ws && ws->isWorksheet())
      ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
        const sheets::Value v = ws->value(r, c);
        QList<StatementMarkerEntry> entries;
        if (!v.isText() || !ReadStatementMarker(v.textValue(), &entries)) return;
        for (const StatementMarkerEntry& e : entries) roles[e.role].append({ws, r, e});
      });
    bySheet << roles;
  }
  QStringList faults;
  auto differ = [](double a, double b) { return Cents(a) != Cents(b); };
  auto difference = [](double a, double b) -> QString { return Zh("，相差 ") + FormatAmount(a - b); };

  // The money at the month's end, from the balance sheet that declares it.
  std::optional<Marked> money;
  int moneyColumn = 0;
  for (const auto& roles : std::as_const(bySheet))
    for (const Marked& m : roles.value(QStringLiteral("money")))
      for (const auto& [column, kind] : m.entry.amounts)
        if (!money && kind == Zh("期末余额")) {
          money = m;
          moneyColumn = column;
        }

  for (int i = 0; i < bySheet.size(); ++i) {
    const auto& roles = bySheet[i];
    const QString sheet = filled.sheet(i)->name();
    // The two totals of a balance sheet.
    if (roles.contains(QStringLiteral("assets")) && roles.contains(QStringLiteral("equities"))) {
      const QMap<QString, Sum> left = SumsByKind(roles.value(QStringLiteral("assets")));
      const QMap<QString, Sum> right = SumsByKind(roles.value(QStringLiteral("equities")));
      for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const auto other = right.constFind(it.key());
        if (other == right.cend() || !it->known || !other->known || !differ(it->value, other->value))
          continue;
        faults << Zh("　　") + Named(sheet, *it, it.key()) + Zh("，") + other->labels.join(QString()) +
                      Zh("（") + it.key() + Zh("）") + FormatAmount(other->value) +
                      difference(it->value, other->value);
      }
    }
    // The closing cash against the balance sheet's money, or the money given.
    if ((money || given) && roles.contains(QStringLiteral("closingcash"))) {
      const std::optional<double> cash =
          money ? Figure(*money->ws, money->row, moneyColumn) : std::optional<double>(given->value);
      const QString named = money ? Zh("【") + money->ws->name() + Zh("】") +
                                        Label(*money->ws, money->row, money->entry.labelColumn) +
                                        Zh("（期末余额）")
                                  : given->named;
      const QMap<QString, Sum> closing = SumsByKind(roles.value(QStringLiteral("closingcash")));
      for (auto it = closing.cbegin(); it != closing.cend(); ++it) {
        if (!MonthsOf(it.key(), month) || !it->known || !cash || !differ(it->value, *cash)) continue;
        faults << Zh("　　") + Named(sheet, *it, it.key()) + Zh("，") + named + FormatAmount(*cash) +
                      difference(it->value, *cash);
      }
    }
    // The result against what the carry-forwards moved.
    if (roles.contains(QStringLiteral("result")) && carried) {
      const QList<Marked> marks = roles.value(QStringLiteral("result"));
      const QStringList profit = marks.first().entry.profit;
      const QMap<QString, Sum> result = SumsByKind(marks);
      for (auto it = result.cbegin(); it != result.cend(); ++it) {
        const auto months = MonthsOf(it.key(), month);
        if (!months || !it->known) continue;
        const std::optional<double> moved = carried(profit, months->first, months->second);
        if (moved && std::isnan(*moved)) {
          faults << Zh("　　") + Named(sheet, *it, it.key()) + Zh("，") +
                        PeriodWords(it.key(), months->first, months->second) +
                        Zh("的损益已结转，但没有转入 ") + profit.join(Zh("、")) + Zh("，无法核对");
          continue;
        }
        if (!moved || !differ(it->value, *moved)) continue;
        faults << Zh("　　") + Named(sheet, *it, it.key()) + Zh("，") +
                      PeriodWords(it.key(), months->first, months->second) + Zh("结转入 ") +
                      profit.join(Zh("、")) + Zh(" 的是 ") + FormatAmount(*moved) +
                      difference(it->value, *moved);
      }
    }
  }
  return faults;
}

double CarriedElsewhere() { return std::numeric_limits<double>::quiet_NaN(); }

QStringList StatementCheckGoneAccounts(const sheets::Workbook& filled, const QSet<QString>& chart) {
  using namespace statementchecks;
  QStringList out;
  for (int i = 0; i < filled.sheetCount(); ++i) {
    const sheets::Worksheet* ws = filled.sheet(i);
    if (!ws || !ws->isWorksheet()) continue;
    QStringList labels, gone;
    ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
      const sheets::Value v = ws->value(r, c);
      QList<StatementMarkerEntry> entries;
      if (!v.isText() || !ReadStatementMarker(v.textValue(), &entries)) return;
      for (const StatementMarkerEntry& e : entries) {
        if (e.role != QLatin1String("result")) continue;
        const QString label = Label(*ws, r, e.labelColumn);
        if (!labels.contains(label)) labels << label;
        for (const QString& p : e.profit)
          if (!chart.contains(p.trimmed()) && !gone.contains(p.trimmed())) gone << p.trimmed();
      }
    });
    if (!gone.isEmpty())
      out << Zh("　　【") + ws->name() + Zh("】") + labels.join(Zh("、")) + Zh("：") + gone.join(Zh("、"));
  }
  return out;
}

namespace {

// The chart's categories and the accounts of earlier years' adjustments, by
// code, read once for every column asked.
struct ChartCategories {
  QHash<QString, int> category;
  QSet<QString> adjustments;
  bool read = false;

  void readFrom(const jetdb::ConnectionPtr& db) {
    category.clear();
    adjustments.clear();
    jetdb::Dataset chart;
    chart.setConnection(db);
    chart.setSql(QStringLiteral("select dm,mc,lb from kjkmGL"));
    chart.open();
    for (chart.first(); !chart.eof(); chart.next()) {
      const QString dm = chart.fieldByName(QStringLiteral("dm")).asString().trimmed();
      category.insert(dm, int(chart.fieldByName(QStringLiteral("lb")).asInteger()));
      const QString mc = chart.fieldByName(QStringLiteral("mc")).asString();
      // Adjustments of earlier years are closed by hand into retained earnings.
      if (mc.contains(QStringLiteral("损益调整")) || mc.contains(QStringLiteral("利润调整")))
        adjustments.insert(dm);
    }
    read = true;
  }
};

// The year's lines by voucher and account, read once for every column of
// every statement checked, where no filled context offers what they add up
// to: each read walks the year's lines.
struct LedgerLines {
  struct Line {
    int month = 0;
    int pzh = 0;
    int code = 0;    // index into codes
    double net = 0;  // credits less debits
  };
  QStringList codes;
  QList<Line> lines;
  int throughMonth = 0;  // months 1 … throughMonth are read

  void read(const jetdb::ConnectionPtr& db, int year, int through) {
    codes.clear();
    lines.clear();
    // Stepped without a grouping: the lines come in the month index's order.
    const QString sql =
        db->translateStatement(
              QStringLiteral("select [month], pzh, kjdm, jfJE, dfJE from pzGL where [year]=%1 "
                             "and [month]>=1 and [month]<=%2")
                  .arg(year)
                  .arg(through))
            .sql;
    jetdb::SqliteStatement st;
    db->prepareQuery(st, sql);
    sqlite3_stmt* h = st.handle();
    QHash<QByteArray, int> codeIndex;
    while (st.step()) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(h, 2));
      const QByteArray raw(t ? t : "", sqlite3_column_bytes(h, 2));
      auto found = codeIndex.constFind(raw);
      if (found == codeIndex.constEnd()) {
        found = codeIndex.insert(raw, int(codes.size()));
        codes.append(QString::fromUtf8(raw).trimmed());
      }
      lines.append({int(sqlite3_column_int64(h, 0)), int(sqlite3_column_int64(h, 1)), *found,
                    sqlite3_column_double(h, 4) - sqlite3_column_double(h, 3)});
    }
    st.reset();
    db->keepStatement(st, sql);
    throughMonth = through;
  }
};

// The part each account plays for one statement's profit accounts: a line
// the carry-forwards book into them, or one of the accounts they empty
// (income and expense, or for profit accounts of the budget side, as a
// government set has, the budget's).
struct AccountParts {
  const ChartCategories& chart;
  const QStringList& profit;
  bool budget = false;

  bool profitLine(const QString& code) const {
    for (const QString& p : profit)
      if (code.startsWith(p.trimmed())) return true;
    return false;
  }
  bool carriedAway(const QString& code) const {
    const int lb = chart.category.value(code, -1);
    if (chart.adjustments.contains(code)) return false;
    return budget ? lb == 13 || lb == 15 : lb == 3 || lb == 5;
  }
};

// What the carry-forwards of a column's months did, however it was read.
struct CarriedFigures {
  double moved = 0;  // credits less debits on the profit accounts
  bool ran = false;  // a voucher moved income or expense into them
  bool ranInLast = false;
  double open = 0;      // income less expense left uncarried in the months
  bool booked = false;  // income or expense booked in the last month
};

std::optional<double> CarriedOutcome(const CarriedFigures& c) {
  using statementchecks::Cents;
  // Everything booked was carried, but not into these accounts (the
  // carry-forwards were pointed elsewhere): said, not passed over.
  if (!c.ran && c.booked && Cents(c.open) == 0) return CarriedElsewhere();
  if (!c.ranInLast || Cents(c.open) != 0) return std::nullopt;
  return c.moved;
}

CarriedFigures CarriedFromLines(const LedgerLines& ledger, const AccountParts& parts, int first, int last) {
  using statementchecks::Cents;
  // Each code's part, worked out once for this statement.
  QList<std::pair<bool, bool>> kinds;
  kinds.reserve(ledger.codes.size());
  for (const QString& code : std::as_const(ledger.codes))
    kinds.append({parts.profitLine(code), parts.carriedAway(code)});
  struct Voucher {
    bool profit = false, income = false;
    double toProfit = 0;
  };
  QMap<QPair<int, int>, Voucher> vouchers;  // month, number
  CarriedFigures c;
  for (const LedgerLines::Line& l : std::as_const(ledger.lines)) {
    if (l.month < first || l.month > last) continue;
    const auto [isProfit, isCarried] = kinds[l.code];
    if (!isProfit && !isCarried) continue;
    Voucher& v = vouchers[{l.month, l.pzh}];
    if (isProfit) {
      v.profit = true;
      v.toProfit += l.net;
    }
    if (isCarried) {
      v.income = true;
      c.open += l.net;
      c.booked = c.booked || (l.month == last && Cents(l.net) != 0);
    }
  }
  for (auto it = vouchers.cbegin(); it != vouchers.cend(); ++it) {
    if (!it->profit || !it->income) continue;
    c.moved += it->toProfit;
    c.ran = true;
    c.ranInLast = c.ranInLast || it.key().first == last;
  }
  return c;
}

// A code of digits alone: the context's groupings join codes that differ in
// letter case and keep the spaces the lines' read trims, so only such codes
// are the same accounts both ways.
bool DigitsOnly(const QString& code) {
  for (const QChar c : code)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The same figures from the context the month's workbook was filled with:
// its year's month sums and the vouchers with a line of a profit account,
// both read already for the fill or through the code index. Nothing when
// the context cannot give them as the lines would: another month or year,
// closed caches, a read that failed, codes other than digits, or a period
// whose answer hangs on single lines of the last month (income or expense
// there, all of it carried but by no carry-forward into these accounts).
std::optional<CarriedFigures> CarriedFromContext(FormulaContext& ctx, const AccountParts& parts, int year,
                                                 int first, int last) {
  using statementchecks::Cents;
  const FormulaSettings& s = ctx.settings();
  if (s.year != year || s.month < last || !ctx.cwCacheOpen() || !ctx.cashFlowCacheOpen()) return std::nullopt;
  for (const QString& p : parts.profit)
    if (p.trimmed().isEmpty() || !DigitsOnly(p.trimmed())) return std::nullopt;
  try {
    std::vector<AccountMonthSum> sums;
    if (!ctx.yearMonthSums(last, sums)) return std::nullopt;
    CarriedFigures c;
    bool carriedInLast = false;
    for (const AccountMonthSum& r : sums) {
      if (r.year != year || r.month < first || r.month > last) continue;
      if (!DigitsOnly(r.kjdm)) return std::nullopt;
      if (!parts.carriedAway(r.kjdm)) continue;
      c.open += r.dfjeHJ - r.jfjeHJ;
      carriedInLast = carriedInLast || r.month == last;
    }
    // The prefixes as a formula on these accounts names them, so that the
    // fill's read is the one taken.
    const VoucherTable& t = ctx.profitVouchers(false, AccountPrefixes(parts.profit.join(u'或'), true));
    for (const FlowVoucher& v : t.vouchers) {
      if (v.month < first || v.month > last) continue;
      bool profit = false, income = false;
      double toProfit = 0;
      for (size_t i = v.begin; i < v.end; ++i) {
        const FlowRow& r = t.rows[i];
        if (!DigitsOnly(r.key)) return std::nullopt;
        if (parts.profitLine(r.key)) {
          profit = true;
          toProfit += r.credit - r.debit;
        }
        income = income || parts.carriedAway(r.key);
      }
      // The read keeps a voucher by its month and number, which may take in
      // one without a profit line.
      if (!profit || !income) continue;
      c.moved += toProfit;
      c.ran = true;
      c.ranInLast = c.ranInLast || v.month == last;
    }
    if (!c.ran && Cents(c.open) == 0 && carriedInLast) return std::nullopt;
    return c;
  } catch (const FormulaCallError&) {
    return std::nullopt;
  }
}

}  // namespace

CarriedIntoProfit CarriedFromLedgerOn(const jetdb::ConnectionPtr& db, int year, int month, int beginYear,
                                      int beginMonth, FormulaContext* filled) {
  auto chart = std::make_shared<ChartCategories>();
  auto ledger = std::make_shared<LedgerLines>();
  return [db, year, month, beginYear, beginMonth, filled, chart, ledger](const QStringList& profit, int first,
                                                                         int last) -> std::optional<double> {
    if (year < beginYear || (year == beginYear && first < beginMonth)) return std::nullopt;
    if (!chart->read) chart->readFrom(db);
    // An account the chart no longer has takes nothing: the check cannot be
    // made, and is named as such (StatementCheckGoneAccounts).
    for (const QString& p : profit)
      if (!chart->category.contains(p.trimmed())) return std::nullopt;
    bool budget = false;
    for (const QString& p : profit) budget = budget || chart->category.value(p.trimmed()) > 6;
    const AccountParts parts{*chart, profit, budget};
    if (filled)
      if (const std::optional<CarriedFigures> c = CarriedFromContext(*filled, parts, year, first, last))
        return CarriedOutcome(*c);
    if (ledger->throughMonth < std::max(last, month)) ledger->read(db, year, std::max(last, month));
    return CarriedOutcome(CarriedFromLines(*ledger, parts, first, last));
  };
}
