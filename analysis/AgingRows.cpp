#include "analysis/AgingRows.h"

#include <sqlite3.h>

#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/StepRow.h"
#include "foundation/AccountSide.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqliteStatement.h"

namespace {

int monthIndex(int year, int month) { return year * 12 + month - 1; }

// A band table cell that holds a whole number of months.
bool wholeMonths(const QString& text, int* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return false;
  bool ok = false;
  *value = t.toInt(&ok);
  return ok;
}

// A figure cell's cents; an empty cell counts 0.
Units cellUnits(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? 0 : AmountUnits(t.toDouble());
}

// Whether two rows are of one counterpart: the same account code and item id.
bool samePair(const QStringList& a, const QStringList& b) {
  return a.value(AgCode) == b.value(AgCode) && a.value(AgItemId) == b.value(AgItemId);
}

bool isBalanceRow(const QStringList& row) { return row.value(AgIsBalance) == QLatin1String("*"); }

}  // namespace

// ---------------------------------------------------------------- bands

QList<AgingBandRow> DefaultAgingBands() {
  QList<AgingBandRow> rows{
      {QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("6个月以内")},
      {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("7～12个月")},
      {QStringLiteral("13"), QStringLiteral("24"), QStringLiteral("1～2年")},
      {QStringLiteral("25"), QStringLiteral("36"), QStringLiteral("2～3年")},
      {QStringLiteral("37"), QStringLiteral("60"), QStringLiteral("3～5年")},
      {QStringLiteral("61"), QString(), QStringLiteral("5年以上")},
  };
  while (rows.size() < AgingBandRows) rows << AgingBandRow{};
  return rows;
}

bool AgingBands(const QList<AgingBandRow>& rows, int year, int month, const QString& yearText,
                const QString& monthText, QList<AgingBand>* bands, QString* message) {
  bands->clear();
  int count = -1;
  for (int r = 0; r < rows.size() && r < AgingBandRows && count < 0; ++r)
    if (rows[r].from.trimmed().isEmpty()) count = r;
  if (count < 2) {
    *message = QStringLiteral("有效行数不能少于2行！\r注：[起]列为空即表示结束！");
    return false;
  }
  QList<int> from(count), to(count);
  from[0] = 0;
  for (int r = 0; r + 1 < count; ++r) {
    // A 起 or 止 that is no whole number cannot follow its neighbour.
    if (!wholeMonths(rows[r].to, &to[r]) || !wholeMonths(rows[r + 1].from, &from[r + 1]) ||
        from[r + 1] != to[r] + 1) {
      *message = QStringLiteral("下一行的起始月数必须比上一行的截止月数大 1");
      return false;
    }
  }
  const int at = monthIndex(year, month);
  for (int r = 0; r < count; ++r) {
    AgingBand b;
    b.name = rows[r].name;
    if (r == 0) {
      b.startYear = yearText;
      b.startMonth = monthText;
      b.start = at;
    } else {
      const int y = SpanStartYear(year, month, from[r], -1), m = SpanStartMonth(year, month, from[r], -1);
      b.startYear = QString::number(y);
      b.startMonth = QString::number(m);
      b.start = monthIndex(y, m);
    }
    if (r + 1 < count) {
      const int y = SpanStartYear(year, month, to[r], -1), m = SpanStartMonth(year, month, to[r], -1);
      b.endYear = QString::number(y);
      b.endMonth = QString::number(m);
      b.end = monthIndex(y, m);
    } else {
      b.endYear = QStringLiteral("1111");
      b.endMonth = QStringLiteral("1");
      b.end = monthIndex(1111, 1);
    }
    *bands << b;
  }
  return true;
}

bool ParseAgingTolerance(const QString& text, Units* cents) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *cents = 0;
    return true;
  }
  for (QChar c : t)
    if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
        c != QLatin1Char('+'))
      return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return false;
  *cents = AmountUnits(v);
  return true;
}

// ---------------------------------------------------------------- loading

namespace {

// Runs one statement of the set with its values bound, handing each row over.
void eachRow(jetdb::Connection& conn, const QString& sql, const QVariantList& values,
             const std::function<void(const StepRow&)>& perRow) {
  jetdb::SqliteStatement st;
  conn.prepareQuery(st, sql);
  for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values[i]);
  const StepRow row(st.handle());
  while (st.step()) perRow(row);
  st.reset();
  conn.keepStatement(st, sql);
}

int compareCodes(QByteArrayView a, QByteArrayView b) {
  return jetdb::compareJetText(a.data(), int(a.size()), b.data(), int(b.size()));
}

// The first n characters of UTF-8 text, as Left() takes them.
QByteArrayView leftChars(QByteArrayView text, qsizetype n) {
  qsizetype i = 0;
  for (qsizetype chars = 0; i < text.size() && chars < n; ++chars) {
    const auto c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  }
  return text.first(std::min(i, text.size()));
}

// Characters of UTF-8 text, as Len() counts them.
qsizetype charCount(QByteArrayView text) {
  qsizetype n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The chart as the balance queries join it, codes compared in the set's
// text order: each code's normal side, and the leaves' full names.
class AgingChart {
 public:
  explicit AgingChart(jetdb::Connection& conn) {
    eachRow(conn, QStringLiteral("SELECT dm, mc, jc, mj, fx FROM kjkmGL WHERE dm IS NOT NULL"), {},
            [&](const StepRow& r) {
              Account a;
              a.code = r.bytes(0).toByteArray();
              a.chars = charCount(a.code);
              a.name = r.isNull(1) ? QString() : r.text(1);
              a.level = r.isNull(2) ? -1 : int(r.integer(2));
              a.leaf = !r.isNull(3) && r.number(3) != 0;
              a.debit = !r.isNull(4) && r.number(4) == 0;
              m_accounts.push_back(std::move(a));
            });
    std::stable_sort(m_accounts.begin(), m_accounts.end(),
                     [](const Account& a, const Account& b) { return compareCodes(a.code, b.code) < 0; });
  }

  // 0 debit; any other side, none, and a code the chart lacks: 1 credit.
  int sideOf(QByteArrayView code) const {
    const Account* a = find(code);
    return a && a->debit ? 0 : 1;
  }

  // The leaf's name as kjkmEndALL gives it: the names of the accounts of
  // levels 1 to 8 whose codes its code begins with, joined by two blanks,
  // trimmed; empty for a code that is no leaf. False when one level gives
  // two names.
  bool leafName(QByteArrayView code, QString* name) const {
    name->clear();
    const Account* leaf = find(code);
    if (!leaf || !leaf->leaf) return true;
    QString joined;
    for (int level = 1; level <= 8; ++level) {
      int found = 0;
      for (const Account& a : m_accounts) {
        if (a.level != level || compareCodes(leftChars(code, a.chars), a.code) != 0) continue;
        if (++found > 1) return false;
        if (level > 1) joined += QStringLiteral("  ");
        joined += a.name;
      }
      if (found == 0 && level > 1) joined += QStringLiteral("  ");
    }
    // Trimmed of blanks, as the query's Trim() does.
    qsizetype from = 0, to = joined.size();
    while (from < to && joined[from] == u' ') ++from;
    while (to > from && joined[to - 1] == u' ') --to;
    *name = joined.mid(from, to - from);
    return true;
  }

 private:
  struct Account {
    QByteArray code;
    qsizetype chars = 0;
    QString name;
    int level = -1;
    bool leaf = false, debit = false;
  };
  const Account* find(QByteArrayView code) const {
    const auto it =
        std::lower_bound(m_accounts.begin(), m_accounts.end(), code,
                         [](const Account& a, QByteArrayView c) { return compareCodes(a.code, c) < 0; });
    return it != m_accounts.end() && compareCodes(it->code, code) == 0 ? &*it : nullptr;
  }
  std::vector<Account> m_accounts;
};

// One leaf account and item of the balance query: the year's lines to the
// month summed, and its opening rows of the year.
struct BalanceKey {
  QByteArray code;
  bool noItem = false;
  qint64 item = 0;
  QString itemName;
  double debits = 0, credits = 0;  // with the openings' cumulative columns of the months to the month
  std::vector<double> openings;    // ncJE of each opening row
  bool compare(const BalanceKey& o, int* order) const {
    *order = compareCodes(code, o.code);
    if (*order == 0 && noItem != o.noItem) *order = noItem ? -1 : 1;
    if (*order == 0 && item != o.item) *order = item < o.item ? -1 : 1;
    return *order == 0;
  }
};

// A key as read; consecutive rows mostly share their code, whose bytes then
// are shared too.
BalanceKey keyOf(const StepRow& r, int nameColumn, QByteArray* lastCode) {
  BalanceKey k;
  if (r.bytes(0) != QByteArrayView(*lastCode) || lastCode->isNull()) *lastCode = r.bytes(0).toByteArray();
  k.code = *lastCode;
  k.noItem = r.isNull(1);
  k.item = r.integer(1);
  if (!r.isNull(nameColumn)) k.itemName = r.text(nameColumn);
  return k;
}

// The keys of the lines and the openings, in the order of code and item.
std::vector<BalanceKey> readBalanceKeys(jetdb::Connection& conn, const QVariantList& values) {
  std::vector<BalanceKey> lines, openings;
  QByteArray lastCode;
  // The year's range of the account in the balance index, which holds
  // every column of the lines read: they are neither looked up nor sorted,
  // only each group's item by its id.
  eachRow(
      conn,
      QStringLiteral("SELECT g.kjdm, g.fzdm1, g.jf, g.df, f.mc FROM (SELECT kjdm, fzdm1, sum(jfJE) AS jf, "
                     "sum(dfJE) AS df FROM pzGL WHERE year = ?3 AND kjdm >= ?1 AND kjdm <= ?2 AND month <= "
                     "?4 GROUP BY kjdm, fzdm1) AS g LEFT JOIN fzkmGL AS f ON f.ID = g.fzdm1"),
      values, [&](const StepRow& r) {
        BalanceKey k = keyOf(r, 4, &lastCode);
        k.debits = r.number(2);
        k.credits = r.number(3);
        lines.push_back(std::move(k));
      });
  const int month = values[3].toInt();
  eachRow(
      conn,
      QStringLiteral("SELECT y.kjdm, y.fzdm1, y.month, y.ncJE, y.jfjeLJ, y.dfjeLJ, f.mc FROM yeGL AS y LEFT "
                     "JOIN fzkmGL AS f ON f.ID = y.fzdm1 WHERE y.kjdm >= ?1 AND y.kjdm <= ?2 AND y.year = "
                     "?3 ORDER BY y.kjdm, y.fzdm1, y.ID"),
      values.mid(0, 3), [&](const StepRow& r) {
        BalanceKey k = keyOf(r, 6, &lastCode);
        k.openings.push_back(r.number(3));
        // The cumulative columns of an opening count from its month on.
        if (!r.isNull(2) && r.number(2) <= month) {
          k.debits = r.number(4);
          k.credits = r.number(5);
        }
        openings.push_back(std::move(k));
      });
  auto less = [](const BalanceKey& a, const BalanceKey& b) {
    int order = 0;
    a.compare(b, &order);
    return order < 0;
  };
  // The grouping gives the lines' keys in order already.
  for (std::vector<BalanceKey>* keys : {&lines, &openings})
    if (!std::is_sorted(keys->begin(), keys->end(), less)) std::stable_sort(keys->begin(), keys->end(), less);
  // One key per code and item: a key's opening rows in the order stored.
  std::vector<BalanceKey> keys;
  size_t a = 0, b = 0;
  while (a < lines.size() || b < openings.size()) {
    int order = a >= lines.size() ? 1 : b >= openings.size() ? -1 : 0;
    if (order == 0) lines[a].compare(openings[b], &order);
    BalanceKey k;
    if (order <= 0) {
      k = std::move(lines[a++]);
    } else {
      k.code = openings[b].code;
      k.noItem = openings[b].noItem;
      k.item = openings[b].item;
      k.itemName = openings[b].itemName;
    }
    for (int o = 0; b < openings.size() && k.compare(openings[b], &o); ++b) {
      k.openings.push_back(openings[b].openings.front());
      k.debits += openings[b].debits;
      k.credits += openings[b].credits;
    }
    keys.push_back(std::move(k));
  }
  return keys;
}

// JDY_YM_Kmfz6's rows with a balance from the keys; false when the chart
// names a leaf of them twice.
bool balancesOn(jetdb::Connection& conn, const QString& code, int year, int month,
                QList<AgingCounterpart>* counterparts) {
  const QVariantList values{code, QString(code + QLatin1Char('z')), year, month};
  const std::vector<BalanceKey> keys = readBalanceKeys(conn, values);
  const AgingChart chart(conn);
  QByteArray lastCode;
  QString kjdm, kjkmmc;
  int side = 1;
  for (const BalanceKey& k : keys) {
    // An item left empty joins nothing: no figure, no balance.
    if (k.noItem) continue;
    if (lastCode.isNull() || k.code != lastCode) {
      lastCode = k.code;
      kjdm = QString::fromUtf8(k.code).trimmed();
      if (!chart.leafName(k.code, &kjkmmc)) return false;
      kjkmmc = kjkmmc.trimmed();
      side = chart.sideOf(k.code);
    }
    const double debits = jetdb::roundHalfEven(k.debits, 2), credits = jetdb::roundHalfEven(k.credits, 2);
    const std::vector<double> none{0};
    for (double nc : k.openings.empty() ? none : k.openings) {
      const double balance =
          jetdb::roundHalfEven(side == 0 ? nc + debits - credits : nc - debits + credits, 2);
      if (balance == 0) continue;
      AgingCounterpart cp;
      cp.kjdm = kjdm;
      cp.kjkmmc = kjkmmc;
      cp.fzdm1 = QString::number(k.item);
      cp.fzkmmc = k.itemName.trimmed();
      cp.balance = AmountUnits(balance);
      cp.side = side;
      counterparts->append(std::move(cp));
    }
  }
  return true;
}

// The same through the set's own query.
bool balancesByQuery(const QString& dbName, const QString& code, int year, int month,
                     QList<AgingCounterpart>* counterparts) {
  DbQuery q;
  if (!OpenQuery(q, dbName, QStringLiteral("select * from JDY_YM_Kmfz6 where (jeYE<>0)"), false, code,
                 code + QLatin1Char('z'), QString::number(year), QString::number(month), true)) {
    CloseQuery(q, true);
    return false;
  }
  const int kjdm = q->fieldIndex(QStringLiteral("kjdm")), kjkmmc = q->fieldIndex(QStringLiteral("kjkmmc")),
            fzdm1 = q->fieldIndex(QStringLiteral("fzdm1")), fzkmmc = q->fieldIndex(QStringLiteral("fzkmmc")),
            jeYE = q->fieldIndex(QStringLiteral("jeYE")), kjfx = q->fieldIndex(QStringLiteral("kjfx"));
  auto text = [&](int c) {
    if (c < 0) return QString();
    const jetdb::Field f = q->field(c);
    return f.isNull() ? QString() : f.asString().trimmed();
  };
  for (q->first(); !q->eof(); q->next()) {
    AgingCounterpart cp;
    cp.kjdm = text(kjdm);
    cp.kjkmmc = text(kjkmmc);
    cp.fzdm1 = text(fzdm1);
    if (cp.fzdm1.isEmpty()) cp.fzdm1 = QStringLiteral("0");
    cp.fzkmmc = text(fzkmmc);
    cp.balance = jeYE < 0 || q->field(jeYE).isNull() ? 0 : AmountUnits(q->field(jeYE).asFloat());
    // A code missing from the chart counts as credit-side, as its balance does.
    cp.side = kjfx < 0 ? 1 : AccountSideOf(q->field(kjfx));
    counterparts->append(cp);
  }
  CloseQuery(q, true);
  return true;
}

// A counterpart's running balance after a line: the line's effect taken off.
Units afterLine(Units balance, const AgingLine& l, bool creditSide) {
  return creditSide ? balance + l.debit - l.credit : balance - l.debit + l.credit;
}

// The lines of the account's leaves up to the month, each counterpart's
// newest first. A counterpart whose balance is explained takes no more; the
// lines of other accounts and items are passed over unread.
void readLines(jetdb::Connection& conn, const QString& code, int year, int month, bool creditSide,
               Units tolerance, AgingData* data) {
  QHash<QString, int> byPair;
  for (qsizetype i = 0; i < data->counterparts.size(); ++i)
    byPair.insert(data->counterparts[i].kjdm + QLatin1Char('|') + data->counterparts[i].fzdm1, int(i));
  std::vector<Units> left(size_t(data->counterparts.size()));
  std::vector<char> done(left.size(), 0);
  for (qsizetype i = 0; i < data->counterparts.size(); ++i) left[size_t(i)] = data->counterparts[i].balance;
  // Consecutive lines mostly share their account and item: the pair is
  // looked up when the code's bytes or the item change.
  QByteArray lastCode;
  int lastItemType = -1;
  qint64 lastItem = 0;
  int current = -1;
  eachRow(
      conn,
      QStringLiteral("SELECT kjdm, fzdm1, year, month, day, pzh, zy, jfJE, dfJE FROM pzGL WHERE kjdm >= ?1 "
                     "AND kjdm <= ?2 AND (year < ?3 OR (year = ?3 AND month <= ?4)) ORDER BY kjdm, fzdm1, "
                     "year DESC, month DESC, pzh DESC, XhInPzh DESC"),
      {code, QString(code + QLatin1Char('z')), year, month}, [&](const StepRow& r) {
        const int itemType = r.type(1);
        const qint64 item = itemType == SQLITE_INTEGER ? r.integer(1) : 0;
        if (lastItemType < 0 || itemType != lastItemType || itemType != SQLITE_INTEGER || item != lastItem ||
            r.bytes(0) != QByteArrayView(lastCode)) {
          lastCode = r.bytes(0).toByteArray();
          lastItemType = itemType;
          lastItem = item;
          QString fzdm1 = r.text(1).trimmed();
          if (fzdm1.isEmpty()) fzdm1 = QStringLiteral("0");
          current = byPair.value(r.text(0).trimmed() + QLatin1Char('|') + fzdm1, -1);
        }
        if (current < 0 || done[size_t(current)]) return;
        AgingLine l;
        l.year = int(r.integer(2));
        l.month = int(r.integer(3));
        l.day = int(r.integer(4));
        l.pzh = r.text(5).trimmed();
        l.zy = r.text(6);
        l.debit = AmountUnits(r.number(7));
        l.credit = AmountUnits(r.number(8));
        const int side = data->counterparts[current].side;
        Units& still = left[size_t(current)];
        still = afterLine(still, l, side < 0 ? creditSide : side != 0);
        if (AgingWithin(still, tolerance)) done[size_t(current)] = 1;
        data->lines[current] << l;
      });
}

// The counterparts' balances and then, when lines is given, what it reads,
// on one connection of the set, given back to the pool at the end.
bool readAging(const QString& dbName, const QString& code, int year, int month,
               QList<AgingCounterpart>* counterparts, const std::function<void(jetdb::Connection&)>& lines) {
  counterparts->clear();
  const QString name = DbFilePath(dbName, 0);
  PooledSetConnection conn;
  bool direct = false;
  try {
    direct = balancesOn(conn.open(name), code, year, month, counterparts);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    counterparts->clear();
    return false;
  }
  if (!direct) {
    counterparts->clear();
    if (!balancesByQuery(dbName, code, year, month, counterparts)) return false;
  }
  if (!lines) return true;
  try {
    lines(*conn);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    return false;
  }
  return true;
}

}  // namespace

bool ReadAgingBalances(const QString& dbName, const QString& code, int year, int month,
                       QList<AgingCounterpart>* counterparts) {
  return readAging(dbName, code, year, month, counterparts, {});
}

bool LoadAgingData(const QString& dbName, const QString& code, int year, int month, bool creditSide,
                   Units tolerance, AgingData* data) {
  *data = AgingData();
  QList<AgingCounterpart> all;
  const bool read = readAging(dbName, code, year, month, &all, [&](jetdb::Connection& conn) {
    for (AgingCounterpart& cp : all)
      if (!AgingWithin(cp.balance, tolerance)) data->counterparts << std::move(cp);
    data->lines.resize(data->counterparts.size());
    if (!data->counterparts.isEmpty()) readLines(conn, code, year, month, creditSide, tolerance, data);
  });
  if (!read) *data = AgingData();
  return read;
}

// ---------------------------------------------------------------- the write-off grids

QStringList AgingWriteOffTitles() {
  QStringList t{QStringLiteral("行号"),
                QStringLiteral("科目代码"),
                QStringLiteral("会计科目名称"),
                QStringLiteral("fzdm1"),
                QStringLiteral("辅助科目"),
                QStringLiteral("年"),
                QStringLiteral("月"),
                QStringLiteral("日"),
                QStringLiteral("凭证号"),
                QStringLiteral("摘要"),
                QStringLiteral("借方"),
                QStringLiteral("贷方"),
                QStringLiteral("余额[借或贷]"),
                QStringLiteral("是否余额"),
                QStringLiteral("双击选中加*号"),
                QStringLiteral("本行jd_dj差"),
                QStringLiteral("本次核销序列号"),
                QStringLiteral("fzsx")};
  while (t.size() < AgColumns) t << QString();
  return t;
}

QList<QStringList> AgingWriteOffRows(const AgingData& data, bool creditSide, Units tolerance,
                                     const QString& yearText, const QString& monthText,
                                     QList<AgingFigures>* figures) {
  QList<QStringList> rows;
  NumberTexts numbers;
  const QString balanceText = QStringLiteral("月末余额"), balanceMark = QStringLiteral("*");
  const int balanceMonth = monthIndex(yearText.toInt(), monthText.toInt());
  if (figures) figures->clear();
  for (qsizetype i = 0; i < data.counterparts.size(); ++i) {
    const AgingCounterpart& cp = data.counterparts[i];
    if (AgingWithin(cp.balance, tolerance)) continue;
    const bool credit = cp.side < 0 ? creditSide : cp.side != 0;
    QStringList b(AgColumns);
    b[AgNo] = QString::number(rows.size() + 1);
    b[AgCode] = cp.kjdm;
    b[AgAccount] = cp.kjkmmc;
    b[AgItemId] = cp.fzdm1;
    b[AgItem] = cp.fzkmmc;
    b[AgYear] = yearText;
    b[AgMonth] = monthText;
    b[AgText] = balanceText;
    b[AgBalance] = AmountUnitsText(cp.balance);
    b[AgIsBalance] = balanceMark;
    b[AgEffect] = b[AgBalance];
    rows << b;
    if (figures) *figures << AgingFigures{cp.balance, balanceMonth};
    Units c = cp.balance;
    for (const AgingLine& l : data.lines.value(i)) {
      QStringList r(AgColumns);
      r[AgNo] = QString::number(rows.size() + 1);
      r[AgCode] = cp.kjdm;
      r[AgItemId] = cp.fzdm1;
      r[AgYear] = numbers.of(l.year);
      r[AgMonth] = numbers.of(l.month);
      r[AgDay] = numbers.of(l.day);
      r[AgVoucher] = l.pzh;
      r[AgText] = l.zy;
      if (l.debit != 0) r[AgDebit] = AmountUnitsText(l.debit);
      if (l.credit != 0) r[AgCredit] = AmountUnitsText(l.credit);
      c = afterLine(c, l, credit);
      r[AgBalance] = AmountUnitsText(c);
      const Units effect = credit ? l.credit - l.debit : l.debit - l.credit;
      // A line on one side alone has that side's text as its effect.
      if (effect == l.debit && l.credit == 0 && l.debit != 0)
        r[AgEffect] = r[AgDebit];
      else if (effect == l.credit && l.debit == 0 && l.credit != 0)
        r[AgEffect] = r[AgCredit];
      else
        r[AgEffect] = AmountUnitsText(effect);
      rows << r;
      if (figures) *figures << AgingFigures{effect, monthIndex(l.year, l.month)};
      if (AgingWithin(c, tolerance)) break;
    }
  }
  return rows;
}

QList<AgingRun> AgingRuns(const QList<QStringList>& rows) {
  QList<AgingRun> runs;
  for (int r = 0; r < rows.size(); ++r) {
    if (!runs.isEmpty() && !isBalanceRow(rows[r]) && samePair(rows[r], rows[runs.last().balance])) {
      runs.last().last = r;
      continue;
    }
    // A run begins at a balance row; stray rows without one form none.
    if (isBalanceRow(rows[r])) runs << AgingRun{r, r};
  }
  return runs;
}

AgingRun AgingRunOf(const QList<QStringList>& rows, int row) {
  for (const AgingRun& run : AgingRuns(rows))
    if (row >= run.balance && row <= run.last) return run;
  return AgingRun{-1, -1};
}

QList<int> AgingAutoWriteOff(const QList<QStringList>& rows, QList<bool>* off) {
  while (off->size() < rows.size()) *off << false;
  QList<int> order;
  // A run's lines by the text of their debit or credit, in grid order, with
  // a cursor before which every line lies before the current row or is
  // written off already (both stay so): each search starts there, so a long
  // run is paired in one pass.
  struct Slot {
    std::vector<int> rows;
    size_t at = 0;
  };
  QHash<QString, Slot> debits, credits;
  auto first = [&](QHash<QString, Slot>& side, const QString& text, int k) {
    auto it = side.find(text);
    if (it == side.end()) return INT_MAX;
    Slot& slot = *it;
    while (slot.at < slot.rows.size() && (slot.rows[slot.at] < k || (*off)[slot.rows[slot.at]])) ++slot.at;
    return slot.at < slot.rows.size() ? slot.rows[slot.at] : INT_MAX;
  };
  // The first line from k on that cancels the amount of row k's debit (or
  // credit): the same text on the other side, or the negated text on the same.
  auto match = [&](int k, bool debit, const QString& amount) {
    const QString negated = QLatin1Char('-') + amount;
    const int j = debit ? std::min(first(credits, amount, k), first(debits, negated, k))
                        : std::min(first(debits, amount, k), first(credits, negated, k));
    if (j == INT_MAX) return;
    (*off)[k] = true;
    order << k;
    // A line that cancels itself (equal debit and credit) goes once.
    if (j != k) {
      (*off)[j] = true;
      order << j;
    }
  };
  for (const AgingRun& run : AgingRuns(rows)) {
    if (run.last < run.balance + 2) continue;
    debits.clear();
    credits.clear();
    for (int k = run.balance + 1; k <= run.last; ++k) {
      if (!rows[k].value(AgDebit).isEmpty()) debits[rows[k].value(AgDebit)].rows.push_back(k);
      if (!rows[k].value(AgCredit).isEmpty()) credits[rows[k].value(AgCredit)].rows.push_back(k);
    }
    for (int k = run.balance + 1; k <= run.last; ++k) {
      if ((*off)[k]) continue;
      const QString d = rows[k].value(AgDebit), c = rows[k].value(AgCredit);
      if (!d.isEmpty()) match(k, true, d);
      // A line written off by its debit is not paired again by its credit.
      if (!c.isEmpty() && !(*off)[k]) match(k, false, c);
    }
  }
  return order;
}

AgingSelection AgingSelectionOf(const QList<QStringList>& rows, const QList<int>& marked) {
  QList<int> sorted = marked;
  std::sort(sorted.begin(), sorted.end());
  AgingSelection s;
  for (int r : sorted) {
    const QString d = rows.value(r).value(AgDebit), c = rows.value(r).value(AgCredit);
    if (!d.isEmpty()) {
      s.expression += (s.expression.isEmpty() ? QString() : QStringLiteral(" + ")) + d;
      s.difference += cellUnits(d);
    }
    if (!c.isEmpty()) {
      s.expression += (s.expression.isEmpty() ? QStringLiteral("-") : QStringLiteral(" - ")) + c;
      s.difference -= cellUnits(c);
    }
  }
  return s;
}

QStringList AgingWrittenOffRow(const QStringList& row, const QStringList& balanceRow) {
  QStringList out = row;
  while (out.size() < AgColumns) out << QString();
  out[AgNo].clear();
  out[AgAccount] = balanceRow.value(AgAccount);
  out[AgItem] = balanceRow.value(AgItem);
  return out;
}

// ---------------------------------------------------------------- the analysis

void AgingNetBands(std::vector<std::optional<Units>>* cells) {
  Units carry = 0;
  int newestHeld = -1;
  for (int i = 0; i < int(cells->size()) && newestHeld < 0; ++i)
    if ((*cells)[size_t(i)]) newestHeld = i;
  for (int i = int(cells->size()) - 1; i >= 0; --i) {
    std::optional<Units>& cell = (*cells)[size_t(i)];
    if (!cell) continue;
    const Units v = *cell;
    if (v < 0) {
      carry += v;
      cell.reset();
    } else if (v > 0) {
      carry += v;
      if (carry >= 0) {
        cell = carry;
        carry = 0;
      } else {
        cell.reset();
      }
    }
  }
  if (carry != 0 && newestHeld >= 0) (*cells)[size_t(newestHeld)] = carry;
}

QList<QStringList> AgingTable(const QList<QStringList>& rows, const QList<AgingFigures>& figures,
                              const QList<bool>& off, const QList<AgingBand>& bands, bool net,
                              Units tolerance) {
  const int count = int(bands.size());
  QStringList head(AgingTableColumns);
  const char* const fixed[] = {"序号", "kjdm", "会计科目", "fzdm1", "辅助科目", "余额", "借方", "贷方"};
  for (int c = 0; c < AgingFirstBandCol; ++c) head[c] = QString::fromUtf8(fixed[c]);
  for (int b = 0; b < count; ++b) head[AgingFirstBandCol + b] = bands[b].name;
  QList<QStringList> table{head};
  // The totals of columns 5 to 17, in cents.
  std::vector<Units> totals(AgingTableColumns, 0);

  for (const AgingRun& run : AgingRuns(rows)) {
    const QStringList& br = rows[run.balance];
    QStringList t(AgingTableColumns);
    t[1] = br.value(AgCode);
    t[2] = br.value(AgAccount);
    t[3] = br.value(AgItemId);
    t[4] = br.value(AgItem);
    t[5] = br.value(AgBalance);
    const Units balance = figures.value(run.balance).effect;
    std::vector<std::optional<Units>> sums(size_t(std::max(count, 0)));
    Units explained = 0;
    for (int r = run.balance + 1; r <= run.last; ++r) {
      const AgingFigures f = figures.value(r);
      explained += f.effect;
      if (off.value(r)) continue;
      int band = -1;
      for (int b = 0; b < count; ++b)
        if (bands[b].end <= f.month && f.month <= bands[b].start) band = b;
      if (band < 0) continue;
      sums[size_t(band)] = sums[size_t(band)].value_or(0) + f.effect;
    }
    // The part of the balance the listed lines do not make up (an opening
    // balance, or a counterpart without lines) is the oldest.
    const Units rest = balance - explained;
    if (count > 0 && !AgingWithin(rest, tolerance))
      sums[size_t(count - 1)] = sums[size_t(count - 1)].value_or(0) + rest;

    if (net && count > 0) {
      const bool someNegative =
          std::any_of(sums.begin(), sums.end(), [](const auto& s) { return s && *s < 0; });
      const auto newest = std::find_if(sums.begin(), sums.end(), [](const auto& s) { return s.has_value(); });
      if (someNegative && !t[5].isEmpty() && !t[5].startsWith(u'-') &&
          (newest == sums.end() || **newest >= 0))
        AgingNetBands(&sums);
    }
    for (int b = 0; b < count; ++b) {
      if (!sums[size_t(b)]) continue;
      t[AgingFirstBandCol + b] = AmountUnitsText(*sums[size_t(b)]);
      totals[size_t(AgingFirstBandCol + b)] += *sums[size_t(b)];
    }
    totals[5] += balance;
    table << t;
  }

  QStringList total(AgingTableColumns);
  total[4] = QStringLiteral("合____计");
  for (int c = 5; c <= 17; ++c) total[c] = AmountUnitsText(totals[size_t(c)]);
  table << total;
  for (int r = 1; r < table.size(); ++r) table[r][0] = QString::number(r);
  return table;
}

QString AgingExportName(const QString& setName, const QString& accountEntry, const QString& year,
                        const QString& month) {
  QString name = setName + QStringLiteral("_") + accountEntry + QStringLiteral("_账龄分析_") + year +
                 QStringLiteral("年") + month + QStringLiteral("月.xlsx");
  name.remove(QLatin1Char(' '));
  name.remove(QChar(0x3000));
  return name;
}
