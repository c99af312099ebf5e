#include "periodend/StatementChecks.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/AmountText.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/SqliteStatement.h"
#include "platform/sheets/Workbook.h"
#include "reports/QtBBFiles.h"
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

QStringList StatementCheckFaults(const sheets::Workbook& filled, int month,
                                 const CarriedIntoProfit& carried) {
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
    // The closing cash against the balance sheet's money.
    if (money && roles.contains(QStringLiteral("closingcash"))) {
      const std::optional<double> cash = Figure(*money->ws, money->row, moneyColumn);
      const QMap<QString, Sum> closing = SumsByKind(roles.value(QStringLiteral("closingcash")));
      for (auto it = closing.cbegin(); it != closing.cend(); ++it) {
        if (!MonthsOf(it.key(), month) || !it->known || !cash || !differ(it->value, *cash)) continue;
        faults << Zh("　　") + Named(sheet, *it, it.key()) + Zh("，【") + money->ws->name() + Zh("】") +
                      Label(*money->ws, money->row, money->entry.labelColumn) + Zh("（期末余额）") +
                      FormatAmount(*cash) + difference(it->value, *cash);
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

namespace {

// The chart, and what the check needs of the year's lines without reading
// them again after the fill has: the lines of the vouchers that book on the
// profit accounts (a handful, found through the code index) and each
// account's month movements from the formula context's year ledger.
struct LedgerLines {
  struct Line {
    int month = 0;
    int pzh = 0;
    int code = 0;    // index into codes
    double net = 0;  // credits less debits
  };
  QHash<QString, int> category;
  QSet<QString> adjustments;
  bool chartRead = false;

  void readChart(const jetdb::ConnectionPtr& db) {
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
    chartRead = true;
  }

  // The lines of months 1 … through of the vouchers with a line on one of
  // the codes (as the chart and the lines spell them): the vouchers through
  // the code index, then their lines through the voucher index.
  static void readVouchers(const jetdb::ConnectionPtr& db, int year, int through, const QStringList& codes,
                           QStringList* lineCodes, QList<Line>* lines) {
    lineCodes->clear();
    lines->clear();
    if (codes.isEmpty()) return;
    QStringList marks;
    for (qsizetype i = 0; i < codes.size(); ++i) marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral(
            "select l.[month], l.pzh, l.kjdm, l.jfJE, l.dfJE from (select distinct [month] as m, pzh as n "
            "from pzGL where kjdm in (%1) and [year]=%2 and [month]>=1 and [month]<=%3) as v "
            "cross join pzGL as l on l.[year]=%2 and l.[month]=v.m and l.pzh=v.n")
            .arg(marks.join(u','))
            .arg(year)
            .arg(through);
    jetdb::SqliteStatement st(db->handle(), sql);
    for (qsizetype i = 0; i < codes.size(); ++i) st.bindText(int(i) + 1, codes[i]);
    sqlite3_stmt* h = st.handle();
    QHash<QByteArray, int> codeIndex;
    while (st.step()) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(h, 2));
      const QByteArray raw(t ? t : "", sqlite3_column_bytes(h, 2));
      auto found = codeIndex.constFind(raw);
      if (found == codeIndex.constEnd()) {
        found = codeIndex.insert(raw, int(lineCodes->size()));
        lineCodes->append(QString::fromUtf8(raw).trimmed());
      }
      lines->append({int(sqlite3_column_int64(h, 0)), int(sqlite3_column_int64(h, 1)), *found,
                     sqlite3_column_double(h, 4) - sqlite3_column_double(h, 3)});
    }
  }
};

}  // namespace

CarriedIntoProfit CarriedFromLedger(PeriodEndContext& pe) {
  using namespace statementchecks;
  auto ledger = std::make_shared<LedgerLines>();
  return [&pe, ledger](const QStringList& profit, int first, int last) -> std::optional<double> {
    if (pe.year < pe.beginYear || (pe.year == pe.beginYear && first < pe.beginMonth)) return std::nullopt;
    if (!ledger->chartRead) ledger->readChart(pe.db);
    const int through = std::max(last, pe.month);
    // The accounts a carry-forward empties: income and expense, or for
    // profit accounts of the budget side (a government set) the budget's.
    const QHash<QString, int>& category = ledger->category;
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
    // Income less expense left uncarried in the period, from the months'
    // movements the fill read; and the codes of the profit accounts, from the
    // chart and from the lines.
    if (!pe.formulas) throw FormulaCallError();
    double open = 0;
    QSet<QString> profitCodes;
    for (auto it = category.cbegin(); it != category.cend(); ++it)
      if (profitLine(it.key())) profitCodes.insert(it.key());
    for (int m = first; m <= last; ++m)
      for (const AccountBalance& a : pe.formulas->accountBalances(pe.year, m).rows) {
        const QString code = a.kjdm.trimmed();
        if (carriedAway(code)) open += a.dfYJ - a.jfYJ;
        if (profitLine(code)) profitCodes.insert(a.kjdm);
      }
    QStringList codes;
    QList<LedgerLines::Line> lines;
    LedgerLines::readVouchers(pe.db, pe.year, through, QStringList(profitCodes.cbegin(), profitCodes.cend()),
                              &codes, &lines);
    // Each code's part, worked out once for this statement.
    QList<std::pair<bool, bool>> kinds;
    kinds.reserve(codes.size());
    for (const QString& code : std::as_const(codes)) kinds.append({profitLine(code), carriedAway(code)});
    struct Voucher {
      bool profit = false, income = false;
      double toProfit = 0;  // credits less debits on the profit accounts
    };
    QMap<QPair<int, int>, Voucher> vouchers;  // month, number
    for (const LedgerLines::Line& l : std::as_const(lines)) {
      if (l.month < first || l.month > last) continue;
      const auto [isProfit, isCarried] = kinds[l.code];
      if (!isProfit && !isCarried) continue;
      Voucher& v = vouchers[{l.month, l.pzh}];
      if (isProfit) {
        v.profit = true;
        v.toProfit += l.net;
      }
      if (isCarried) v.income = true;
    }
    double moved = 0;
    bool ranInLast = false;
    for (auto it = vouchers.cbegin(); it != vouchers.cend(); ++it) {
      if (!it->profit || !it->income) continue;
      moved += it->toProfit;
      ranInLast = ranInLast || it.key().first == last;
    }
    if (!ranInLast || Cents(open) != 0) return std::nullopt;
    return moved;
  };
}

int ReportStatementChecks(PeriodEndContext& pe, const QString& definition, const QString& filled) {
  using namespace statementchecks;
  int named = 0;
  // The definition's formulas on codes the chart no longer has.
  QSet<QString> chart;
  QList<GoneCodeCell> gone;
  try {
    jetdb::Dataset q;
    q.setConnection(pe.db);
    q.setSql(QStringLiteral("select dm from kjkmGL"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      chart.insert(q.fieldByName(QStringLiteral("dm")).asString().trimmed());
  } catch (const jetdb::Error&) {
    chart.clear();
  }
  QString error;
  // An unreadable definition was told by the fill.
  if (!chart.isEmpty() && CellsNamingGoneCodes(definition, false, chart, &gone, &error) && !gone.isEmpty()) {
    pe.Memo(Zh("　▲错误：报表定义中以下公式用到的会计科目代码在会计科目表中已不存在，取数为零："));
    for (const GoneCodeCell& g : gone)
      pe.Memo(Zh("　　【") + g.sheet + Zh("】") + g.cell + Zh("：") + g.code);
    pe.Memo(Zh("　　处理方法：到[基础设置－－报表设计]中改用现有的代码，然后重做本月的[期末处理]。"));
    pe.Memo(QString());
    named += int(gone.size());
  }

  sheets::Workbook book;
  if (!book.open(filled)) return named;
  QStringList faults;
  try {
    faults = StatementCheckFaults(book, pe.month, CarriedFromLedger(pe));
  } catch (const jetdb::Error& e) {
    pe.Memo(Zh("　▲错误：无法核对本月报表：") + e.message());
    pe.Memo(QString());
    return named + 1;
  } catch (const FormulaCallError&) {
    // The data layer has shown why the balances could not be read.
    pe.Memo(Zh("　▲错误：无法核对本月报表：余额读取出错。"));
    pe.Memo(QString());
    return named + 1;
  }
  if (faults.isEmpty()) return named;
  pe.Memo(Zh("　▲错误：本月报表中以下数字对不上，报送前请查明："));
  for (const QString& f : faults) pe.Memo(f);
  pe.Memo(Zh("　　可能原因：有的科目没有列入报表的任何一行（如新增的下级科目），或列入了两行。"));
  pe.Memo(Zh("　　处理方法：到[基础设置－－报表设计]中检查这些行的公式，改正后重做本月的[期末处理]。"));
  pe.Memo(Zh("　　（本月的账已经处理，只是报表需要核对。）"));
  pe.Memo(QString());
  return named + int(faults.size());
}
