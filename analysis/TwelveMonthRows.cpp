#include "analysis/TwelveMonthRows.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cmath>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyUtils.h"
#include "foundation/widgets/MyToXls.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetTranslator.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqliteStatement.h"
#include "platform/os/Gbk.h"
#include "platform/sheets/Worksheet.h"

// ---------------------------------------------------------------- twelve months

QList<YearMonth> TwelvePeriods(int year, int month, bool backwards) {
  QList<YearMonth> p(13);
  if (year < 1972 || month < 1) return p;
  for (int k = 0; k <= 12; ++k) {
    if (!backwards) {
      p[k] = k == 0 ? YearMonth{year - 1, 12} : YearMonth{year, k};
    } else {
      const int m = month + k - 12;
      p[k] = m >= 1 ? YearMonth{year, m} : YearMonth{year - 1, month + k};
    }
  }
  return p;
}

namespace {

int periodKey(YearMonth p) { return p.year * 12 + p.month; }

}  // namespace

QList<int> TwelveBlockColumns(const QList<YearMonth>& periods, YearMonth begin, YearMonth query) {
  QList<int> s(13, 0);
  for (int b = 1; b <= 12 && b < periods.size(); ++b) {
    const YearMonth p = periods[b];
    if (p.year == 0) continue;
    if (periodKey(p) >= periodKey(begin) && periodKey(p) <= periodKey(query)) s[b] = 12 * b - 8;
  }
  return s;
}

bool YearBalances::read(const QString& dbName, int year) {
  m_keys.clear();
  m_openings.clear();
  m_moves.clear();
  m_chart.clear();
  m_year = year;
  QSet<QString> seen;
  auto keyOf = [](const QString& kjdm, const QString& fzdm1) -> QString {
    return kjdm + QLatin1Char('|') + fzdm1;
  };
  auto addKey = [&](const QString& kjdm, const QString& fzdm1) {
    const QString k = keyOf(kjdm, fzdm1);
    if (seen.contains(k)) return k;
    seen.insert(k);
    m_keys << Key{kjdm, fzdm1};
    return k;
  };
  auto text = [](jetdb::Dataset& q, int c) {
    const jetdb::Field f = q.field(c);
    return f.isNull() ? QString() : f.asString().trimmed();
  };
  auto number = [](jetdb::Dataset& q, int c) {
    const jetdb::Field f = q.field(c);
    return f.isNull() ? 0.0 : f.asFloat();
  };
  const QString y = QString::number(year);
  DbQuery q;
  try {
    if (!OpenQuery(q, dbName, QStringLiteral("select dm, fx, sx from kjkmGL"), false, {}, {}, {}, {}, true))
      return false;
    for (q->first(); !q->eof(); q->next())
      // A side not set is -1: the balance query counts it credit-side.
      m_chart.insert(text(*q, 0), {q->field(1).isNull() ? -1 : int(number(*q, 1)), int(number(*q, 2))});
    CloseQuery(q, true);
    if (!OpenQuery(
            q, dbName,
            QStringLiteral("select kjdm, fzdm1, [month], ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ "
                           "from yeGL where [year] = ") +
                y,
            false, {}, {}, {}, {}, true))
      return false;
    for (q->first(); !q->eof(); q->next()) {
      QString fz = text(*q, 1);
      if (fz.isEmpty()) fz = QStringLiteral("0");
      Opening o;
      o.month = int(number(*q, 2));
      o.ncSL = QuantityUnits(number(*q, 3));
      o.ncJE = AmountUnits(number(*q, 4));
      o.SL = QuantityUnits(number(*q, 5));
      o.JE = AmountUnits(number(*q, 6));
      o.cumulative = {QuantityUnits(number(*q, 7)), AmountUnits(number(*q, 8)), QuantityUnits(number(*q, 9)),
                      AmountUnits(number(*q, 10))};
      m_openings[addKey(text(*q, 0), fz)] << o;
    }
    CloseQuery(q, true);
    if (!OpenQuery(q, dbName,
                   QStringLiteral(
                       "select kjdm, fzdm1, [month], sum(jfSL), sum(jfJE), sum(dfSL), sum(dfJE) from pzGL "
                       "where [year] = ") +
                       y + QStringLiteral(" group by kjdm, fzdm1, [month]"),
                   false, {}, {}, {}, {}, true))
      return false;
    for (q->first(); !q->eof(); q->next()) {
      QString fz = text(*q, 1);
      if (fz.isEmpty()) fz = QStringLiteral("0");
      const Moves m{QuantityUnits(number(*q, 3)), AmountUnits(number(*q, 4)), QuantityUnits(number(*q, 5)),
                    AmountUnits(number(*q, 6))};
      m_moves[addKey(text(*q, 0), fz)] << qMakePair(int(number(*q, 2)), m);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    CloseQuery(q, true);
    return false;
  }
  CloseQuery(q, true);
  std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) {
    if (a.kjdm != b.kjdm) return a.kjdm < b.kjdm;
    return a.fzdm1.toLongLong() < b.fzdm1.toLongLong();
  });
  return true;
}

QList<BalanceRow> YearBalances::month(int month) const {
  QList<BalanceRow> out;
  out.reserve(m_keys.size());
  for (const Key& k : m_keys) {
    const QString key = k.kjdm + QLatin1Char('|') + k.fzdm1;
    const QList<Opening> openings = m_openings.value(key);
    const QList<QPair<int, Moves>> moves = m_moves.value(key);
    // A key without an opening row shows once it has lines up to the month.
    bool shown = !openings.isEmpty();
    for (const auto& [m, sums] : moves) shown = shown || m <= month;
    if (!shown) continue;
    BalanceRow r;
    r.kjdm = k.kjdm;
    r.fzdm1 = k.fzdm1;
    // A code missing from the chart, or without a side, counts as
    // credit-normal; the row's side is -1 then, as read from the query.
    const auto chart = m_chart.constFind(k.kjdm);
    const int side = chart == m_chart.constEnd() ? -1 : chart->first;
    r.kjfx = side;
    r.kjsx = chart == m_chart.constEnd() ? 0 : chart->second;
    for (const Opening& o : openings) {
      r.ncSL += o.ncSL;
      r.ncJE += o.ncJE;
      r.SL += o.SL;
      r.JE += o.JE;
      if (o.month > month) continue;
      r.jfslLJ += o.cumulative.jfsl;
      r.jfjeLJ += o.cumulative.jfje;
      r.dfslLJ += o.cumulative.dfsl;
      r.dfjeLJ += o.cumulative.dfje;
    }
    for (const auto& [m, sums] : moves) {
      if (m > month) continue;
      r.jfslLJ += sums.jfsl;
      r.jfjeLJ += sums.jfje;
      r.dfslLJ += sums.dfsl;
      r.dfjeLJ += sums.dfje;
      if (m != month) continue;
      r.jfslYJ += sums.jfsl;
      r.jfjeYJ += sums.jfje;
      r.dfslYJ += sums.dfsl;
      r.dfjeYJ += sums.dfje;
    }
    const int sign = side == 0 ? 1 : -1;
    r.slYE = r.ncSL + sign * (r.jfslLJ - r.dfslLJ);
    r.jeYE = r.ncJE + sign * (r.jfjeLJ - r.dfjeLJ);
    out << r;
  }
  return out;
}

QList<QStringList> TwelveHeader(const QList<YearMonth>& periods, bool monthly, bool priceShown,
                                bool amountShown) {
  QList<QStringList> h(4, QStringList(TwelveColumns));
  for (int c = 1; c < TwelveColumns; ++c) h[0][c] = QString::number(c);
  for (int r = 1; r < 4; ++r) h[r][0] = QString::number(r);
  const char* const yearly[4] = {"年初余额", "借方累计", "贷方累计", "月末余额"};
  const char* const monthlyLabels[4] = {"月初余额", "借方月计", "贷方月计", "月末余额"};
  const int at = priceShown ? 1 : (amountShown ? 2 : 0);
  for (int b = 1; b <= 12; ++b) {
    const int s = 12 * b - 8;
    const YearMonth p = periods.value(b);
    const QString period =
        QString::number(p.year) + QStringLiteral("年") + QString::number(p.month) + QStringLiteral("月");
    for (int c = s; c < s + 12; ++c) h[1][c] = period;
    for (int g = 0; g < 4; ++g) {
      h[2][s + 3 * g + at] = QString::fromUtf8(monthly ? monthlyLabels[g] : yearly[g]);
      h[3][s + 3 * g] = QStringLiteral("数量");
      h[3][s + 3 * g + 1] = QStringLiteral("单价");
      h[3][s + 3 * g + 2] = QStringLiteral("金额");
    }
  }
  h[2][1] = QStringLiteral("科目名称");
  h[3][3] = QStringLiteral("计量单位");
  return h;
}

namespace {

struct RowKey {
  QString code, itemId, itemName;
  bool itemRow = false;  // kind 2, and kind 3 rows of an item
};

// The figures of one group: quantity and amount.
struct Pair {
  Units q = 0, a = 0;
  Pair& operator+=(const Pair& o) {
    q += o.q;
    a += o.a;
    return *this;
  }
};

struct RowSums {
  Pair opening, debit, credit, closing, stored;
};

// The chart by code.
using AccountIndex = QHash<QString, const TwelveAccount*>;

AccountIndex indexAccounts(const TwelveInput& in) {
  AccountIndex byCode;
  for (const TwelveAccount& a : in.accounts)
    if (!byCode.contains(a.dm)) byCode.insert(a.dm, &a);
  return byCode;
}

// A month's rows by account code and by item. The rows of a code and of its
// children follow each other in byCode, as do an item's among its positions,
// so that a row finds its ledger rows by two binary searches instead of
// passing over every row of the account.
struct MonthIndex {
  QList<BalanceRow> byCode;
  QHash<QString, QList<int>> byItem;  // positions in byCode, in code order
  explicit MonthIndex(QList<BalanceRow> rows) : byCode(std::move(rows)) {
    const auto byKjdm = [](const BalanceRow& a, const BalanceRow& b) { return a.kjdm < b.kjdm; };
    // The year's months come in code order already; sorting copies every row.
    if (!std::is_sorted(byCode.cbegin(), byCode.cend(), byKjdm))
      std::stable_sort(byCode.begin(), byCode.end(), byKjdm);
    byItem.reserve(byCode.size());
    for (int i = 0; i < byCode.size(); ++i) byItem[byCode[i].fzdm1] << i;
  }
  // The positions in byCode of the rows of code and of the codes below it.
  QPair<int, int> under(const QString& code) const {
    const auto first = std::lower_bound(byCode.begin(), byCode.end(), code,
                                        [](const BalanceRow& r, const QString& c) { return r.kjdm < c; });
    auto last = first;
    while (last != byCode.end() && last->kjdm.startsWith(code)) ++last;
    return {int(first - byCode.begin()), int(last - byCode.begin())};
  }
  // The positions of the item's rows; of those under code only when code is given.
  QList<int> itemRows(const QString& itemId, const QString& code) const {
    const auto found = byItem.constFind(itemId);
    if (found == byItem.cend()) return {};
    if (code.isEmpty()) return *found;
    const auto at = [this](int i) -> const QString& { return byCode[i].kjdm; };
    const auto first = std::lower_bound(found->begin(), found->end(), code,
                                        [&](int i, const QString& c) { return at(i) < c; });
    auto last = first;
    while (last != found->end() && at(*last).startsWith(code)) ++last;
    return QList<int>(first, last);
  }
};

// The rows a run shows, in the list's order.
QList<RowKey> rowKeys(const TwelveInput& in, const QList<MonthIndex>& keyResults) {
  QList<RowKey> keys;
  QSet<QString> seen;
  auto add = [&](const RowKey& k) {
    const QString id = k.code + QLatin1Char('\x1f') + k.itemName + QLatin1Char('\x1f') + k.itemId;
    if (seen.contains(id)) return;
    seen.insert(id);
    keys << k;
  };
  const QSet<QString> ticked(in.ticked.cbegin(), in.ticked.cend());
  for (const MonthIndex& result : keyResults) {
    if (in.kind == 1) {
      for (const TwelveAccount& a : in.accounts) {
        if (a.jc > in.level) continue;
        const auto [first, last] = result.under(a.dm);
        if (first < last) add({a.dm, {}, {}, false});
      }
    } else if (in.kind == 2) {
      for (const BalanceRow& r : result.byCode)
        if (ticked.contains(r.kjdm)) add({{}, r.fzdm1, in.itemNames.value(r.fzdm1), true});
    } else {
      for (const TwelveAccount& a : in.accounts) {
        if (a.jc > in.level) continue;
        const auto [first, last] = result.under(a.dm);
        if (first == last) continue;
        add({a.dm, QStringLiteral("0"), {}, false});
        if (!a.leaf && a.jc != in.level) continue;
        for (int i = first; i < last; ++i) {
          const BalanceRow& r = result.byCode[i];
          if (r.fzdm1 != QLatin1String("0")) add({a.dm, r.fzdm1, in.itemNames.value(r.fzdm1), true});
        }
      }
    }
  }
  // The list's sort: code, then item name (in the system's code page,
  // letter case ignored), then id.
  std::stable_sort(keys.begin(), keys.end(), [](const RowKey& x, const RowKey& y) {
    if (x.code != y.code) return x.code < y.code;
    const int byName = gbk::compare(x.itemName, y.itemName, true);
    if (byName != 0) return byName < 0;
    if (x.itemRow != y.itemRow) return !x.itemRow;
    return x.itemId.toLongLong() < y.itemId.toLongLong();
  });
  return keys;
}

// The sums of one row's ledger rows in a month's result. Balances under an
// account are taken on that account's side.
RowSums sumsOf(const TwelveInput& in, const AccountIndex& accounts, const RowKey& key,
               const MonthIndex& month) {
  RowSums s;
  const TwelveAccount* account = key.code.isEmpty() ? nullptr : accounts.value(key.code);
  const bool amountsOnly = in.kind == 1 || (in.kind == 3 && !key.itemRow);
  auto add = [&](const BalanceRow& r) {
    // Only side 0 is debit; a side not set counts credit, as in the query.
    const int sign = account && (account->fx == 0) != (r.kjfx == 0) ? -1 : 1;
    auto q = [&](Units v) { return amountsOnly ? Units(0) : v; };
    s.opening += Pair{q(r.ncSL) * sign, r.ncJE * sign};
    s.closing += Pair{q(r.slYE) * sign, r.jeYE * sign};
    s.stored += Pair{q(r.SL) * sign, r.JE * sign};
    if (in.monthly) {
      s.debit += Pair{q(r.jfslYJ), r.jfjeYJ};
      s.credit += Pair{q(r.dfslYJ), r.dfjeYJ};
    } else {
      s.debit += Pair{q(r.jfslLJ), r.jfjeLJ};
      s.credit += Pair{q(r.dfslLJ), r.dfjeLJ};
    }
  };
  if (key.itemRow) {
    // Kind 2 sums the item over every account; kind 3 over those under the row's.
    for (int i : month.itemRows(key.itemId, key.code)) add(month.byCode[i]);
    return s;
  }
  const auto [first, last] = month.under(key.code);
  for (int i = first; i < last; ++i) add(month.byCode[i]);
  return s;
}

// A group's three cells: zeros empty (the amount written even when 0 with keepZero).
void putGroup(QStringList& row, int col, const Pair& p, bool keepZeroAmount = false) {
  row[col] = p.q != 0 ? QuantityUnitsText(p.q) : QString();
  row[col + 1] = p.q != 0 && p.a != 0 ? PriceText(p.a, p.q, 8) : QString();
  row[col + 2] = p.a != 0 || keepZeroAmount ? AmountUnitsText(p.a) : QString();
}

}  // namespace

QList<QStringList> TwelveRows(const TwelveInput& in, const BalanceFetch& fetch) {
  const YearMonth query = in.query;
  const AccountIndex accounts = indexAccounts(in);
  // Keys from the query month and the December before it.
  QList<MonthIndex> keyResults;
  QList<BalanceRow> rows;
  if (fetch(query.year, query.month, &rows)) keyResults << MonthIndex(std::move(rows));
  if (query.month < 12) {
    rows.clear();
    if (fetch(query.year - 1, 12, &rows)) keyResults << MonthIndex(std::move(rows));
  }
  const QList<RowKey> keys = rowKeys(in, keyResults);
  QList<QStringList> out;
  for (int i = 0; i < keys.size(); ++i) {
    QStringList row(TwelveColumns);
    const RowKey& k = keys[i];
    row[0] = QString::number(i + 4);
    row[TwelveCodeCol] = k.code;
    row[TwelveItemIdCol] = in.kind == 1 ? QString() : k.itemId;
    row[TwelveItemNameCol] = k.itemName;
    const TwelveAccount* a = k.code.isEmpty() ? nullptr : accounts.value(k.code);
    const QString accountText = k.code + QStringLiteral("  ") + (a ? a->mc : QString());
    if (in.kind == 1)
      row[1] = accountText;
    else if (in.kind == 2)
      row[1] = k.itemName;
    else
      row[1] = accountText + QStringLiteral("  ") + k.itemName;
    out << row;
  }

  const QList<YearMonth> periods = TwelvePeriods(query.year, query.month, in.backwards);
  const QList<int> s = TwelveBlockColumns(periods, in.begin, query);
  for (int b = 1; b <= 12; ++b) {
    if (s[b] == 0) continue;
    QList<BalanceRow> read;
    if (!fetch(periods[b].year, periods[b].month, &read)) continue;
    const MonthIndex month(std::move(read));
    for (int i = 0; i < keys.size(); ++i) {
      const RowSums sums = sumsOf(in, accounts, keys[i], month);
      QStringList& row = out[i];
      putGroup(row, s[b] + 9, sums.closing);
      if (!in.monthly) putGroup(row, s[b], sums.opening);
      putGroup(row, s[b] + 3, sums.debit);
      putGroup(row, s[b] + 6, sums.credit);
      // The monthly table carries the closing into the next block's opening.
      if (in.monthly && b < 12 && s[b + 1] != 0) putGroup(row, s[b + 1], sums.closing, in.kind == 1);
    }
  }
  // The monthly table's first block opens on the stored start opening or
  // on the month before's closing.
  int f = 0;
  for (int b = 1; b <= 12 && f == 0; ++b)
    if (s[b] != 0) f = b;
  if (in.monthly && f != 0) {
    const YearMonth p = periods[f];
    const bool start = p == in.begin;
    QList<BalanceRow> read;
    if (fetch(p.year, start ? p.month : p.month - 1, &read)) {
      const MonthIndex before(std::move(read));
      for (int i = 0; i < keys.size(); ++i) {
        const RowSums sums = sumsOf(in, accounts, keys[i], before);
        putGroup(out[i], s[f], start ? sums.stored : sums.closing);
      }
    }
  }

  // The total row: every data row counted, prices from the totals.
  QStringList total(TwelveColumns);
  total[0] = QString::number(keys.size() + 4);
  total[1] = QStringLiteral("合计");
  for (int c = 4; c <= 147; c += 3) {
    Units q = 0, am = 0;
    for (const QStringList& row : out) {
      q += QuantityUnits(row[c].toDouble());
      am += AmountUnits(row[c + 2].toDouble());
    }
    total[c] = QuantityUnitsText(q);
    total[c + 1] = PriceText(am, q, 8);
    total[c + 2] = AmountUnitsText(am);
  }
  out << total;
  return out;
}

QString TwelveExportName(const QString& setName, const QString& year) {
  return setName + QStringLiteral("_") + year + QStringLiteral("_科目12个月数据表.xlsx");
}
