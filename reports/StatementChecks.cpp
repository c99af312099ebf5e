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

// The chart and the year's lines by voucher and account, read once per
// period end for every column of every statement checked: each read walks
// the year's lines, the period end's longest step otherwise.
struct LedgerLines {
  struct Line {
    int month = 0;
    int pzh = 0;
    int code = 0;    // index into codes
    double net = 0;  // credits less debits
  };
  QHash<QString, int> category;
  QSet<QString> adjustments;
  QStringList codes;
  QList<Line> lines;
  int throughMonth = 0;  // months 1 … throughMonth are read

  void read(const jetdb::ConnectionPtr& db, int year, int through) {
    category.clear();
    adjustments.clear();
    codes.clear();
    lines.clear();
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

}  // namespace

CarriedIntoProfit CarriedFromLedgerOn(const jetdb::ConnectionPtr& db, int year, int month, int beginYear,
                                      int beginMonth) {
  using namespace statementchecks;
  auto ledger = std::make_shared<LedgerLines>();
  return [db, year, month, beginYear, beginMonth, ledger](const QStringList& profit, int first,
                                                          int last) -> std::optional<double> {
    if (year < beginYear || (year == beginYear && first < beginMonth)) return std::nullopt;
    if (ledger->throughMonth < std::max(last, month)) ledger->read(db, year, std::max(last, month));
    // The accounts a carry-forward empties: income and expense, or for
    // profit accounts of the budget side (a government set) the budget's.
    const QHash<QString, int>& category = ledger->category;
    // An account the chart no longer has takes nothing: the check cannot be
    // made, and is named as such (StatementCheckGoneAccounts).
    for (const QString& p : profit)
      if (!category.contains(p.trimmed())) return std::nullopt;
    bool budget = false;
    for (const QString& p : profit) budget = budget || category.value(p.trimmed()) > 6;
    auto profitLine = [&profit](const QString& code) {
      for (const QString& p : profit)
        if (code.startsWith(p.trimmed())) return true;
      return false;
    };
    auto carriedAway = [&](const QString& code) {
      const int lb = category.value(code, -1);
      if (ledger->adjustments.contains(code)) return false;
      return budget ? lb == 13 || lb == 15 : lb == 3 || lb == 5;
    };
    // Each code's part, worked out once for this statement.
    QList<std::pair<bool, bool>> kinds;
    kinds.reserve(ledger->codes.size());
    for (const QString& code : std::as_const(ledger->codes))
      kinds.append({profitLine(code), carriedAway(code)});
    struct Voucher {
      bool profit = false, income = false;
      double toProfit = 0;  // credits less debits on the profit accounts
    };
    QMap<QPair<int, int>, Voucher> vouchers;  // month, number
    double open = 0;                          // income less expense left uncarried in the period
    bool booked = false;                      // income or expense booked in the last month
    for (const LedgerLines::Line& l : std::as_const(ledger->lines)) {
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
        open += l.net;
        booked = booked || (l.month == last && Cents(l.net) != 0);
      }
    }
    double moved = 0;
    bool ran = false, ranInLast = false;
    for (auto it = vouchers.cbegin(); it != vouchers.cend(); ++it) {
      if (!it->profit || !it->income) continue;
      moved += it->toProfit;
      ran = true;
      ranInLast = ranInLast || it.key().first == last;
    }
    // Everything booked was carried, but not into these accounts (the
    // carry-forwards were pointed elsewhere): said, not passed over.
    if (!ran && booked && Cents(open) == 0) return CarriedElsewhere();
    if (!ranInLast || Cents(open) != 0) return std::nullopt;
    return moved;
  };
}
