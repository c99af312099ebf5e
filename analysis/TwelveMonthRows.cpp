#include "analysis/TwelveMonthRows.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/StepRow.h"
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
  m_changes.clear();
  const QString name = DbFilePath(dbName, 0);
  const QString y = QString::number(year);
  QHash<QString, QPair<int, int>> chart;  // code -> normal side, attribute
  // The codes read, each trimmed once: by their bytes, and by their text.
  QHash<QByteArray, int> codesRead;
  QHash<QString, int> codeIds;
  QStringList codes;
  QHash<QPair<int, QString>, int> index;  // code id and item -> position in m_keys
  std::vector<int> codeOfKey;
  std::vector<QPair<int, Change>> changes;
  PooledSetConnection conn;
  QByteArray lastCodeRead;
  int lastCodeId = -1;
  auto codeOf = [&](const StepRow& col) {
    // A code's column is text: its bytes tell a code read before.
    const bool text = col.type(0) == SQLITE_TEXT;
    if (text) {
      const QByteArrayView bytes = col.bytes(0);
      if (lastCodeId >= 0 && bytes == QByteArrayView(lastCodeRead)) return lastCodeId;
      lastCodeRead = bytes.toByteArray();
      const auto found = codesRead.constFind(lastCodeRead);
      if (found != codesRead.cend()) return lastCodeId = *found;
    }
    const QString kjdm = col.text(0).trimmed();
    auto id = codeIds.constFind(kjdm);
    if (id == codeIds.cend()) {
      id = codeIds.insert(kjdm, int(codes.size()));
      codes << kjdm;
    }
    if (!text) return *id;
    codesRead.insert(lastCodeRead, *id);
    return lastCodeId = *id;
  };
  // Consecutive rows mostly share their account and item: the key found for
  // the row before serves while its code's bytes and its item number are
  // the same.
  QByteArray lastCode;
  int lastItemType = SQLITE_NULL;
  qint64 lastItem = 0;
  int lastKey = -1;
  auto keyOf = [&](const StepRow& col) {
    const int codeType = col.type(0), itemType = col.type(1);
    const qint64 item = itemType == SQLITE_INTEGER ? col.integer(1) : 0;
    const bool repeatable =
        codeType == SQLITE_TEXT && (itemType == SQLITE_INTEGER || itemType == SQLITE_NULL);
    if (repeatable && lastKey >= 0 && itemType == lastItemType && item == lastItem &&
        col.bytes(0) == QByteArrayView(lastCode))
      return lastKey;
    const int code = codeOf(col);
    QString fz = itemType == SQLITE_NULL ? QString() : col.text(1).trimmed();
    if (fz.isEmpty()) fz = QStringLiteral("0");
    const QPair<int, QString> k(code, fz);
    auto found = index.constFind(k);
    if (found == index.cend()) {
      found = index.insert(k, int(m_keys.size()));
      Key key;
      key.kjdm = codes[code];
      key.fzdm1 = fz;
      key.firstLines = std::numeric_limits<int>::max();
      m_keys.push_back(std::move(key));
      codeOfKey.push_back(code);
    }
    lastKey = repeatable ? *found : -1;
    if (repeatable) {
      lastCode = col.bytes(0).toByteArray();
      lastItemType = itemType;
      lastItem = item;
    }
    return *found;
  };
  auto step = [&](const QString& jetSql, const std::function<void(const StepRow&)>& perRow) {
    const QString sql = conn->translateStatement(jetSql).sql;
    jetdb::SqliteStatement st;
    conn->prepareQuery(st, sql);
    const StepRow col(st.handle());
    while (st.step()) perRow(col);
    st.reset();
    conn->keepStatement(st, sql);
  };
  try {
    conn.open(name);
    step(QStringLiteral("select dm, fx, sx from kjkmGL"), [&](const StepRow& col) {
      // A side not set is -1: the balance query counts it credit-side.
      chart.insert(col.text(0).trimmed(), {col.isNull(1) ? -1 : int(col.number(1)), int(col.number(2))});
    });
    step(QStringLiteral("select kjdm, fzdm1, [month], ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ "
                        "from yeGL where [year] = ") +
             y,
         [&](const StepRow& col) {
           const int k = keyOf(col);
           Key& key = m_keys[size_t(k)];
           key.opened = true;
           key.ncSL += QuantityUnits(col.number(3));
           key.ncJE += AmountUnits(col.number(4));
           key.SL += QuantityUnits(col.number(5));
           key.JE += AmountUnits(col.number(6));
           changes.push_back(
               {k, Change{int(col.number(2)), false, QuantityUnits(col.number(7)), AmountUnits(col.number(8)),
                          QuantityUnits(col.number(9)), AmountUnits(col.number(10))}});
         });
    step(QStringLiteral("select kjdm, fzdm1, [month], sum(jfSL), sum(jfJE), sum(dfSL), sum(dfJE) from pzGL "
                        "where [year] = ") +
             y + QStringLiteral(" group by kjdm, fzdm1, [month]"),
         [&](const StepRow& col) {
           const int k = keyOf(col);
           const int month = int(col.number(2));
           Key& key = m_keys[size_t(k)];
           key.firstLines = std::min(key.firstLines, month);
           changes.push_back({k, Change{month, true, QuantityUnits(col.number(3)), AmountUnits(col.number(4)),
                                        QuantityUnits(col.number(5)), AmountUnits(col.number(6))}});
         });
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    m_keys.clear();
    return false;
  }
  // Code and item order; each key's changes together.
  std::vector<int> order(m_keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // The few codes ranked once; each key sorted by its code's rank and its item.
  std::vector<int> byCode(size_t(codes.size()));
  for (size_t i = 0; i < byCode.size(); ++i) byCode[i] = int(i);
  std::sort(byCode.begin(), byCode.end(), [&](int a, int b) { return codes[a] < codes[b]; });
  std::vector<int> rank(byCode.size());
  for (size_t i = 0; i < byCode.size(); ++i) rank[size_t(byCode[i])] = int(i);
  std::vector<QPair<int, qint64>> sortKeys(m_keys.size());
  for (size_t i = 0; i < sortKeys.size(); ++i)
    sortKeys[i] = {rank[size_t(codeOfKey[i])], m_keys[i].fzdm1.toLongLong()};
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return sortKeys[size_t(a)] < sortKeys[size_t(b)]; });
  std::vector<int> position(m_keys.size());
  std::vector<Key> sorted;
  sorted.reserve(m_keys.size());
  for (size_t i = 0; i < order.size(); ++i) {
    position[size_t(order[i])] = int(i);
    sorted.push_back(std::move(m_keys[size_t(order[i])]));
  }
  m_keys = std::move(sorted);
  for (Key& key : m_keys) key.firstChange = key.endChange = 0;
  for (const auto& [k, c] : changes) ++m_keys[size_t(position[size_t(k)])].endChange;
  int at = 0;
  for (Key& key : m_keys) {
    key.firstChange = at;
    at += key.endChange;
    key.endChange = key.firstChange;
  }
  m_changes.resize(changes.size());
  for (const auto& [k, c] : changes) m_changes[size_t(m_keys[size_t(position[size_t(k)])].endChange++)] = c;
  // A code missing from the chart, or without a side, counts as
  // credit-normal; the row's side is -1 then, as read from the query.
  std::vector<QPair<int, int>> sides(size_t(codes.size()));
  for (qsizetype c = 0; c < codes.size(); ++c) sides[size_t(c)] = chart.value(codes[c], {-1, 0});
  for (size_t k = 0; k < m_keys.size(); ++k) {
    const QPair<int, int>& side = sides[size_t(codeOfKey[size_t(order[k])])];
    m_keys[k].side = side.first;
    m_keys[k].attribute = side.second;
  }
  return true;
}

bool YearBalances::figures(int k, int month, TwelveFigures* out) const {
  const Key& key = m_keys[size_t(k)];
  // A key without an opening row shows once it has lines up to the month.
  if (!key.opened && key.firstLines > month) return false;
  TwelveFigures& r = *out;
  r = TwelveFigures{};
  r.kjfx = key.side;
  r.ncSL = key.ncSL;
  r.ncJE = key.ncJE;
  r.SL = key.SL;
  r.JE = key.JE;
  for (int i = key.firstChange; i < key.endChange; ++i) {
    const Change& c = m_changes[size_t(i)];
    if (c.month > month) continue;
    r.jfslLJ += c.jfsl;
    r.jfjeLJ += c.jfje;
    r.dfslLJ += c.dfsl;
    r.dfjeLJ += c.dfje;
    if (!c.lines || c.month != month) continue;
    r.jfslYJ += c.jfsl;
    r.jfjeYJ += c.jfje;
    r.dfslYJ += c.dfsl;
    r.dfjeYJ += c.dfje;
  }
  const int sign = key.side == 0 ? 1 : -1;
  r.slYE = r.ncSL + sign * (r.jfslLJ - r.dfslLJ);
  r.jeYE = r.ncJE + sign * (r.jfjeLJ - r.dfjeLJ);
  return true;
}

QList<BalanceRow> YearBalances::month(int month) const {
  QList<BalanceRow> out;
  out.reserve(qsizetype(m_keys.size()));
  TwelveFigures f;
  for (int k = 0; k < keyCount(); ++k) {
    if (!figures(k, month, &f)) continue;
    BalanceRow r;
    r.kjdm = m_keys[size_t(k)].kjdm;
    r.fzdm1 = m_keys[size_t(k)].fzdm1;
    r.kjfx = f.kjfx;
    r.kjsx = m_keys[size_t(k)].attribute;
    r.ncSL = f.ncSL;
    r.ncJE = f.ncJE;
    r.SL = f.SL;
    r.JE = f.JE;
    r.jfslYJ = f.jfslYJ;
    r.jfjeYJ = f.jfjeYJ;
    r.dfslYJ = f.dfslYJ;
    r.dfjeYJ = f.dfjeYJ;
    r.jfslLJ = f.jfslLJ;
    r.jfjeLJ = f.jfjeLJ;
    r.dfslLJ = f.dfslLJ;
    r.dfjeLJ = f.dfjeLJ;
    r.slYE = f.slYE;
    r.jeYE = f.jeYE;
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
  bool operator==(const Pair&) const = default;
};

// Every account and item a run meets, numbered: a month's rows are summed
// into the table's rows by number, not by their texts.
class KeyIndex {
 public:
  int id(const QString& kjdm, const QString& fzdm1) {
    const QPair<QString, QString> k(kjdm, fzdm1);
    const auto found = m_ids.constFind(k);
    if (found != m_ids.cend()) return *found;
    m_codes.push_back(kjdm);
    m_items.push_back(fzdm1);
    return *m_ids.insert(k, int(m_codes.size()) - 1);
  }
  // A key taken as new, without looking for it: a year's keys are distinct.
  int add(const QString& kjdm, const QString& fzdm1) {
    m_codes.push_back(kjdm);
    m_items.push_back(fzdm1);
    return int(m_codes.size()) - 1;
  }
  int size() const { return int(m_codes.size()); }
  const QString& code(int id) const { return m_codes[size_t(id)]; }
  const QString& item(int id) const { return m_items[size_t(id)]; }

 private:
  QHash<QPair<QString, QString>, int> m_ids;
  std::vector<QString> m_codes, m_items;
};

// A month's rows: each account and item by number, with its figures.
struct KeyMonth {
  int key = 0;
  TwelveFigures f;
};
using MonthTable = std::vector<KeyMonth>;
// Gives the rows of a month, numbering their keys; false when they cannot
// be read.
using MonthSource = std::function<bool(int year, int month, KeyIndex& keys, MonthTable* rows)>;

// Where a key's figures go: a table row, taken on the side of the row's
// account (none for the items alone), quantities left out on an account's row.
struct Feed {
  int row = 0;
  bool hasAccount = false, debitAccount = false, amountsOnly = false;
};

// What the accounts of the chart give the rows: by code, whether the code
// has a row of its own and whether its items have rows (the first entry of
// a code counts for its side, as the rows' account).
struct AccountUse {
  const TwelveAccount* account = nullptr;
  bool row = false, itemRows = false;
};

// The shortest plain text of a figure in units of its last of places decimals.
QString unitsText(Units v, int places) { return places == 2 ? AmountUnitsText(v) : QuantityUnitsText(v); }

// The cells a group was last written to on a row, with its figures: the
// same figures a month later take the same texts, shared.
struct Written {
  Pair p;
  int col = -1;
  bool keepZero = false;
};

// Writes the groups of the table's rows and sums its total row.
class TableWriter {
 public:
  // A group's three cells: zeros empty (the amount written even when 0 with
  // keepZero). last: what the row's cells of the same kind last took.
  void put(QString* cells, int col, const Pair& p, Written& last, bool keepZero = false) {
    if (last.col >= 0 && last.p == p && (last.keepZero == keepZero || p.a != 0)) {
      // The cells are empty until written: only texts need sharing.
      for (int k = 0; k < 3; ++k)
        if (!cells[last.col + k].isNull()) cells[col + k] = QString(cells[last.col + k]);
    } else {
      if (p.q != 0) cells[col] = unitsText(p.q, 4);
      if (p.q != 0 && p.a != 0) cells[col + 1] = PriceText(p.a, p.q, 8);
      if (p.a != 0 || keepZero) cells[col + 2] = unitsText(p.a, 2);
    }
    last = {p, col, keepZero};
    m_totals[col] += p;
  }
  const Pair& total(int col) const { return m_totals[col]; }

 private:
  Pair m_totals[TwelveColumns] = {};
};

// The rows a run shows, in the list's order, from the keys of the months
// that give them.
QList<RowKey> rowKeys(const TwelveInput& in, const QHash<QString, AccountUse>& uses, const KeyIndex& index,
                      const QList<const MonthTable*>& keyMonths) {
  QList<RowKey> keys;
  // Each row once: an account's by its code, an item's by its code and id.
  QSet<QString> accountRows, itemRows;
  const QSet<QString> ticked(in.ticked.cbegin(), in.ticked.cend());
  // The codes with rows that a key falls under: itself and each beginning of it.
  QHash<QString, QStringList> above;
  auto codesAbove = [&](const QString& kjdm) -> const QStringList& {
    auto found = above.find(kjdm);
    if (found != above.end()) return *found;
    QStringList codes;
    for (qsizetype n = 1; n <= kjdm.size(); ++n) {
      const QString code = kjdm.left(n);
      if (uses.value(code).row) codes << code;
    }
    return *above.insert(kjdm, codes);
  };
  for (const MonthTable* month : keyMonths) {
    const QString* lastCode = nullptr;
    for (const KeyMonth& r : *month) {
      const QString& kjdm = index.code(r.key);
      const QString& item = index.item(r.key);
      if (in.kind == 2) {
        if (ticked.contains(kjdm) && !itemRows.contains(item)) {
          itemRows.insert(item);
          keys << RowKey{{}, item, in.itemNames.value(item), true};
        }
        continue;
      }
      // A month's keys come mostly in code order: a code's rows are added once.
      const bool sameCode = lastCode && *lastCode == kjdm;
      lastCode = &kjdm;
      const bool withItem = in.kind == 3 && item != QLatin1String("0");
      if (sameCode && !withItem) continue;
      for (const QString& code : codesAbove(kjdm)) {
        if (!sameCode && !accountRows.contains(code)) {
          accountRows.insert(code);
          keys << RowKey{code, in.kind == 3 ? QStringLiteral("0") : QString(), {}, false};
        }
        if (!withItem || !uses.value(code).itemRows) continue;
        const QString id = code + QLatin1Char('|') + item;
        if (itemRows.contains(id)) continue;
        itemRows.insert(id);
        keys << RowKey{code, item, in.itemNames.value(item), true};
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

QList<QStringList> twelveRows(const TwelveInput& in, const MonthSource& source) {
  const YearMonth query = in.query;
  // The accounts by code: which have rows of their own, which item rows.
  QHash<QString, AccountUse> uses;
  for (const TwelveAccount& a : in.accounts) {
    AccountUse& use = uses[a.dm];
    if (!use.account) use.account = &a;
    if (a.jc > in.level) continue;
    use.row = true;
    use.itemRows = use.itemRows || a.leaf || a.jc == in.level;
  }
  KeyIndex index;
  // Keys from the query month and the December before it.
  MonthTable queried, decemberBefore;
  QList<const MonthTable*> keyMonths;
  if (source(query.year, query.month, index, &queried)) keyMonths << &queried;
  if (query.month < 12 && source(query.year - 1, 12, index, &decemberBefore)) keyMonths << &decemberBefore;
  const QList<RowKey> keys = rowKeys(in, uses, index, keyMonths);
  QList<QStringList> out;
  out.reserve(keys.size() + 1);
  QHash<QString, int> accountRows;               // by code
  QHash<QPair<QString, QString>, int> itemRows;  // by code (empty for the items alone) and item
  for (int i = 0; i < keys.size(); ++i) {
    QStringList row(TwelveColumns);
    const RowKey& k = keys[i];
    if (k.itemRow)
      itemRows.insert({k.code, k.itemId}, i);
    else
      accountRows.insert(k.code, i);
    row[0] = QString::number(i + 4);
    row[TwelveCodeCol] = k.code;
    row[TwelveItemIdCol] = in.kind == 1 ? QString() : k.itemId;
    row[TwelveItemNameCol] = k.itemName;
    const TwelveAccount* a = k.code.isEmpty() ? nullptr : uses.value(k.code).account;
    const QString accountText = k.code + QStringLiteral("  ") + (a ? a->mc : QString());
    if (in.kind == 1)
      row[1] = accountText;
    else if (in.kind == 2)
      row[1] = k.itemName;
    else
      row[1] = accountText + QStringLiteral("  ") + k.itemName;
    out << row;
  }

  // The rows each key feeds: its item's row for the items alone; else the
  // row of every account whose code begins the key's, and in kind 3 that
  // account's row of the key's item. Worked out once per key.
  std::vector<int> feedsAt;  // per key: first feed, -1 not yet worked out
  std::vector<int> feedsEnd;
  std::vector<Feed> feeds;
  // By a key's code, the accounts its figures go to: each one's code, its
  // row (-1: none) and whether it has item rows.
  struct Above {
    QString code;
    Feed feed;
    bool itemRows = false;
  };
  QHash<QString, std::vector<Above>> byCode;
  QString lastCode;  // of the key before, whose accounts lastAbove holds
  const std::vector<Above>* lastAbove = nullptr;
  auto feedsOf = [&](int key) {
    if (key >= int(feedsAt.size())) {
      feedsAt.resize(size_t(index.size()), -1);
      feedsEnd.resize(size_t(index.size()), -1);
    }
    if (feedsAt[size_t(key)] >= 0) return;
    feedsAt[size_t(key)] = int(feeds.size());
    const QString& kjdm = index.code(key);
    const QString& item = index.item(key);
    if (in.kind == 2) {
      const auto found = itemRows.constFind({QString(), item});
      if (found != itemRows.cend()) feeds.push_back({*found, false, false, false});
    } else {
      if (!lastAbove || lastCode != kjdm) {
        auto codes = byCode.find(kjdm);
        if (codes == byCode.end()) {
          std::vector<Above> list;
          for (qsizetype n = 1; n <= kjdm.size(); ++n) {
            const QString code = kjdm.left(n);
            const auto use = uses.constFind(code);
            if (use == uses.cend() || !use->account || !use->row) continue;
            const auto row = accountRows.constFind(code);
            list.push_back({code,
                            {row == accountRows.cend() ? -1 : *row, true, use->account->fx == 0, true},
                            use->itemRows});
          }
          codes = byCode.insert(kjdm, list);
        }
        lastCode = kjdm;
        lastAbove = &*codes;
      }
      for (const Above& a : *lastAbove) {
        if (a.feed.row >= 0) feeds.push_back(a.feed);
        if (in.kind != 3 || !a.itemRows || item == QLatin1String("0")) continue;
        const auto row = itemRows.constFind({a.code, item});
        if (row != itemRows.cend()) feeds.push_back({*row, true, a.feed.debitAccount, false});
      }
    }
    feedsEnd[size_t(key)] = int(feeds.size());
  };
  // Every month's groups of every row are summed first, then each row's
  // texts written at once: a row's cells are near each other in memory and
  // a month's texts are shared with the month before's.
  enum Group { Opening, Debit, Credit, Closing };
  // A row's slots: 1 to 12 the blocks, 0 the month before the monthly
  // table's first block.
  constexpr int kSlots = 13;
  // In blocks of rows: a block this small comes from what the heap already
  // holds, where one block for the whole table would be fresh pages mapped
  // (and faulted in) on every run.
  constexpr size_t kBlockRows = 64;
  std::vector<std::unique_ptr<Pair[]>> groups((size_t(keys.size()) + kBlockRows - 1) / kBlockRows);
  for (auto& block : groups) block = std::make_unique<Pair[]>(kBlockRows * kSlots * 4);
  auto at = [&](int row, int slot) {
    return &groups[size_t(row) / kBlockRows][(size_t(row) % kBlockRows * kSlots + size_t(slot)) * 4];
  };
  // A month's figures summed into the rows' slot. Balances under an account
  // are taken on that account's side: only side 0 is debit, a side not set
  // counts credit, as in the query. stored: the opening from the stored
  // start openings.
  auto sumMonth = [&](const MonthTable& month, int slot, bool stored) {
    for (const KeyMonth& k : month) {
      feedsOf(k.key);
      const TwelveFigures& r = k.f;
      const bool debitRow = r.kjfx == 0;
      for (int i = feedsAt[size_t(k.key)]; i < feedsEnd[size_t(k.key)]; ++i) {
        const Feed& feed = feeds[size_t(i)];
        Pair* g = at(feed.row, slot);
        const Units sign = feed.hasAccount && feed.debitAccount != debitRow ? -1 : 1;
        const Units q = feed.amountsOnly ? 0 : 1;
        g[Opening] += stored ? Pair{q * r.SL * sign, r.JE * sign} : Pair{q * r.ncSL * sign, r.ncJE * sign};
        g[Closing] += Pair{q * r.slYE * sign, r.jeYE * sign};
        if (in.monthly) {
          g[Debit] += Pair{q * r.jfslYJ, r.jfjeYJ};
          g[Credit] += Pair{q * r.dfslYJ, r.dfjeYJ};
        } else {
          g[Debit] += Pair{q * r.jfslLJ, r.jfjeLJ};
          g[Credit] += Pair{q * r.dfslLJ, r.dfjeLJ};
        }
      }
    }
  };

  const QList<YearMonth> periods = TwelvePeriods(query.year, query.month, in.backwards);
  const QList<int> s = TwelveBlockColumns(periods, in.begin, query);
  bool summed[kSlots] = {};
  MonthTable month;
  for (int b = 1; b <= 12; ++b) {
    if (s[b] == 0) continue;
    if (!source(periods[b].year, periods[b].month, index, &month)) continue;
    sumMonth(month, b, false);
    summed[b] = true;
  }
  // The monthly table's first block opens on the stored start opening or
  // on the month before's closing.
  int f = 0;
  for (int b = 1; b <= 12 && f == 0; ++b)
    if (s[b] != 0) f = b;
  bool start = false;
  if (in.monthly && f != 0) {
    const YearMonth p = periods[f];
    start = p == in.begin;
    if (source(p.year, start ? p.month : p.month - 1, index, &month)) {
      sumMonth(month, 0, start);
      summed[0] = true;
    }
  }
  TableWriter writer;
  for (int i = 0; i < keys.size(); ++i) {
    QString* cells = out[i].data();
    Written last[4];
    for (int b = 1; b <= 12; ++b) {
      if (!summed[b]) continue;
      const Pair* g = at(i, b);
      writer.put(cells, s[b] + 9, g[Closing], last[Closing]);
      if (!in.monthly) writer.put(cells, s[b], g[Opening], last[Opening]);
      writer.put(cells, s[b] + 3, g[Debit], last[Debit]);
      writer.put(cells, s[b] + 6, g[Credit], last[Credit]);
      // The monthly table carries the closing into the next block's opening.
      if (in.monthly && b < 12 && s[b + 1] != 0)
        writer.put(cells, s[b + 1], g[Closing], last[Closing], in.kind == 1);
    }
    if (summed[0]) writer.put(cells, s[f], at(i, 0)[start ? Opening : Closing], last[Opening]);
  }

  // The total row: every data row counted, prices from the totals.
  QStringList total(TwelveColumns);
  total[0] = QString::number(keys.size() + 4);
  total[1] = QStringLiteral("合计");
  for (int c = 4; c <= 147; c += 3) {
    const Pair& t = writer.total(c);
    total[c] = unitsText(t.q, 4);
    total[c + 1] = PriceText(t.a, t.q, 8);
    total[c + 2] = unitsText(t.a, 2);
  }
  out << total;
  return out;
}

TwelveFigures figuresOf(const BalanceRow& r) {
  TwelveFigures f;
  f.kjfx = r.kjfx;
  f.ncSL = r.ncSL;
  f.ncJE = r.ncJE;
  f.SL = r.SL;
  f.JE = r.JE;
  f.jfslYJ = r.jfslYJ;
  f.jfjeYJ = r.jfjeYJ;
  f.dfslYJ = r.dfslYJ;
  f.dfjeYJ = r.dfjeYJ;
  f.jfslLJ = r.jfslLJ;
  f.jfjeLJ = r.jfjeLJ;
  f.dfslLJ = r.dfslLJ;
  f.dfjeLJ = r.dfjeLJ;
  f.slYE = r.slYE;
  f.jeYE = r.jeYE;
  return f;
}

}  // namespace

QList<QStringList> TwelveRows(const TwelveInput& in, const BalanceFetch& fetch) {
  return twelveRows(in, [&](int year, int month, KeyIndex& keys, MonthTable* out) {
    QList<BalanceRow> rows;
    if (!fetch(year, month, &rows)) return false;
    out->clear();
    out->reserve(size_t(rows.size()));
    for (const BalanceRow& r : rows) out->push_back({keys.id(r.kjdm, r.fzdm1), figuresOf(r)});
    return true;
  });
}

QList<QStringList> TwelveRows(const TwelveInput& in, const YearFetch& fetch) {
  // Each year's keys numbered once, one after the other: the same account
  // and item in two years is two keys, each feeding the same rows.
  QHash<const YearBalances*, int> firstKey;
  return twelveRows(in, [&](int year, int month, KeyIndex& keys, MonthTable* out) {
    const YearBalances* balances = fetch(year, month);
    if (!balances) return false;
    auto first = firstKey.constFind(balances);
    if (first == firstKey.cend()) {
      first = firstKey.insert(balances, keys.size());
      for (int k = 0; k < balances->keyCount(); ++k) keys.add(balances->code(k), balances->item(k));
    }
    out->clear();
    out->reserve(size_t(balances->keyCount()));
    KeyMonth r;
    for (int k = 0; k < balances->keyCount(); ++k) {
      if (!balances->figures(k, month, &r.f)) continue;
      r.key = *first + k;
      out->push_back(r);
    }
    return true;
  });
}

QString TwelveExportName(const QString& setName, const QString& year) {
  return setName + QStringLiteral("_") + year + QStringLiteral("_科目12个月数据表.xlsx");
}
