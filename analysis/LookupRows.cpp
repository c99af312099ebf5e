#include "analysis/LookupRows.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cmath>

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

// ---------------------------------------------------------------- multi-year look-up

QList<AllMxzYear> AllMxzYears(int y1, int m1, int y2, int m2) {
  QList<AllMxzYear> out;
  auto cond = [](int first, int last, bool withFirst, bool withLast) {
    QString c;
    if (withFirst) c += QStringLiteral("(month >= %1) ").arg(first);
    if (withFirst && withLast) c += QStringLiteral("and ");
    if (withLast) c += QStringLiteral("(month <= %1) ").arg(last);
    return c;
  };
  if (y1 == y2) {
    out << AllMxzYear{y1, m1, m2, cond(m1, m2, true, true)};
    return out;
  }
  for (int y = y1; y <= y2; ++y) {
    if (y == y1)
      out << AllMxzYear{y, m1, 12, cond(m1, 12, true, false)};
    else if (y == y2)
      out << AllMxzYear{y, 1, m2, cond(1, m2, false, true)};
    else
      out << AllMxzYear{y, 1, 12, cond(1, 12, true, true)};
  }
  return out;
}

QString AllMxzQuery(int ledgerType) {
  if (ledgerType == 1) return QStringLiteral("zbmxA13");
  if (ledgerType == 2) return QStringLiteral("zbmf14");
  return QStringLiteral("zbzz13");
}

QString AllMxzSql(int ledgerType, const AllMxzYear& year, qint64 itemId) {
  // Months and the item id go in as numbers, never as typed text.
  // Only the columns the grid shows, so that the rest is not worked out.
  QString columns =
      QStringLiteral("kjdm, flag, kjfx, [year], [month], [day], pzh, fjs, zy, jfje, dfje, yeje");
  if (ledgerType == 2) columns += QStringLiteral(", fzdm1, jfsl, jfdj, dfsl, dfdj, yesl, yedj");
  return QStringLiteral("select ") + columns + QStringLiteral(" from ") + AllMxzQuery(ledgerType) +
         QStringLiteral(" where ") +
         QStringLiteral("(month >= %1) and (month <= %2) ").arg(year.firstMonth).arg(year.lastMonth) +
         (itemId >= 0 ? QStringLiteral("  and (fzdm1 = %1)").arg(itemId) : QString());
}

QList<AllMxzRow> ReadAllMxzRows(jetdb::Dataset& rows) {
  QList<LedgerQueryRow> ledger = ReadBookRows(rows);
  const int kjdm = rows.fieldIndex(QStringLiteral("kjdm")), fzdm1 = rows.fieldIndex(QStringLiteral("fzdm1"));
  QList<AllMxzRow> out;
  out.reserve(ledger.size());
  int i = 0;
  for (rows.first(); !rows.eof() && i < ledger.size(); rows.next(), ++i) {
    AllMxzRow r;
    r.kjdm = kjdm < 0 ? QString() : rows.field(kjdm).asString().trimmed();
    r.fzdm1 = fzdm1 < 0 || rows.field(fzdm1).isNull() ? QString() : rows.field(fzdm1).asString().trimmed();
    r.row = std::move(ledger[i]);
    out << std::move(r);
  }
  return out;
}

bool StreamAllMxzTexts(const QString& dbName, const QString& sql, const QStringList& params, int ledgerType,
                       QList<QStringList>& texts, const QHash<QString, QString>* accountNames,
                       const QHash<QString, QString>* itemNames) {
  const QString name = DbFilePath(dbName, 0);
  PooledSetConnection conn;
  bool ok = true;
  try {
    conn.open(name);
    const jetdb::Translation t = conn->translateStatement(sql);
    if (t.kind != jetdb::StatementKind::Select)
      throw jetdb::Error(QStringLiteral("该语句不返回记录，不能作为查询打开。"));
    struct Clear {
      jetdb::Connection* c;
      ~Clear() { c->clearParameters(); }
    } clear{&*conn};
    const int count = int(t.params.size());
    conn->setParameters(t.params, count >= 1 && count <= 4 ? params.mid(0, count) : QStringList());
    jetdb::SqliteStatement st;
    conn->prepareQuery(st, t.sql);
    StepRow col(st.handle());
    const int kjdm = col.index("kjdm"), fzdm1 = col.index("fzdm1"), flag = col.index("flag"),
              year = col.index("year"), month = col.index("month"), day = col.index("day"),
              pzh = col.index("pzh"), fjs = col.index("fjs"), zy = col.index("zy"), jfje = col.index("jfje"),
              dfje = col.index("dfje"), yeje = col.index("yeje"), jfsl = col.index("jfsl"),
              jfdj = col.index("jfdj"), dfsl = col.index("dfsl"), dfdj = col.index("dfdj"),
              yesl = col.index("yesl"), yedj = col.index("yedj");
    AllMxzRow r;
    QString lastCode, lastName;
    bool first = true;
    while (st.step()) {
      // Consecutive rows mostly share their account: its texts are shared too.
      const QString code = col.text(kjdm).trimmed();
      if (first || code != lastCode) {
        lastCode = code;
        if (accountNames) lastName = accountNames->value(code);
        first = false;
      }
      r.kjdm = lastCode;
      r.fzdm1 = col.isNull(fzdm1) ? QString() : col.text(fzdm1).trimmed();
      LedgerQueryRow& l = r.row;
      l.flag = int(col.integer(flag));
      l.year = col.text(year);
      l.month = col.text(month);
      l.day = col.text(day);
      l.pzh = col.text(pzh);
      l.fjs = col.text(fjs);
      l.zy = col.text(zy);
      l.jfje = col.number(jfje);
      l.dfje = col.number(dfje);
      l.yeje = col.number(yeje);
      l.jfsl = col.number(jfsl);
      l.jfdj = col.number(jfdj);
      l.dfsl = col.number(dfsl);
      l.dfdj = col.number(dfdj);
      l.yesl = col.number(yesl);
      l.yedj = col.number(yedj);
      QStringList cells = AllMxzRowTexts(r, int(texts.size()) + 1, ledgerType);
      if (accountNames) cells[2] = lastName;
      if (itemNames && ledgerType == 2 && !cells[19].isEmpty())
        cells[3] = itemNames->value(cells[19], cells[3]);
      texts << std::move(cells);
    }
    st.reset();
    conn->keepStatement(st, t.sql);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    ok = false;
  }
  return ok;
}

QStringList AllMxzTitles() {
  return {QStringLiteral("行号"),     QStringLiteral("科目代码"), QStringLiteral("会计科目"),
          QStringLiteral("辅助科目"), QStringLiteral("年"),       QStringLiteral("月"),
          QStringLiteral("日"),       QStringLiteral("凭证号"),   QStringLiteral("附件数"),
          QStringLiteral("摘要"),     QStringLiteral("借方"),     QStringLiteral("贷方"),
          QStringLiteral("余额"),     QStringLiteral("借方数量"), QStringLiteral("借方单价"),
          QStringLiteral("贷方数量"), QStringLiteral("贷方单价"), QStringLiteral("余额数量"),
          QStringLiteral("余额单价"), QStringLiteral("fzdm1"),    QString()};
}

QStringList AllMxzRowTexts(const AllMxzRow& r, int rowNo, int ledgerType) {
  QStringList t(AllMxzColumns);
  const LedgerQueryRow& l = r.row;
  const bool line = l.flag == LedgerQueryRow::Line;
  t[0] = QString::number(rowNo);
  t[1] = r.kjdm;
  t[4] = l.year;
  t[5] = l.month;
  if (line) {
    t[6] = l.day;
    t[7] = l.pzh;
    t[8] = l.fjs;
  }
  t[9] = l.zy;
  auto nonZero = [](double v, int places) {
    const QString s = RoundedText(v, places);
    return s == QLatin1String("0") ? QString() : s;
  };
  t[10] = nonZero(l.jfje, 2);
  t[11] = nonZero(l.dfje, 2);
  if (l.flag < LedgerQueryRow::MonthTotal) t[12] = RoundedText(l.yeje, 2);
  if (ledgerType == 2) {
    t[13] = nonZero(l.jfsl, 4);
    t[14] = nonZero(l.jfdj, 4);
    t[15] = nonZero(l.dfsl, 4);
    t[16] = nonZero(l.dfdj, 4);
    t[17] = nonZero(l.yesl, 4);
    t[18] = nonZero(l.yedj, 4);
    t[19] = r.fzdm1;
  }
  return t;
}

int AllMxzExportFormat(int mode, int ledgerType, bool foreignItem, int attribute) {
  if (mode == 0) return 1;
  if (ledgerType == 2 && foreignItem) return 24;
  if (attribute == 4 || attribute == 14) return 23;
  return 21;
}

QString AllMxzExportName(const QString& setName, const QString& y1, const QString& m1, const QString& y2,
                         const QString& m2) {
  return setName + y1 + QStringLiteral("年") + m1 + QStringLiteral("月至") + y2 + QStringLiteral("年") + m2 +
         QStringLiteral("月_账.xlsx");
}

// ---------------------------------------------------------------- the look-up worked out in the program

namespace {

// A figure of the ledger queries: Jet's round, half to even.
double lkRound(double v, int places) { return jetdb::roundHalfEven(v, places); }

// A whole number that may be missing (NULL), as the ledger queries order
// it: a missing one first.
struct LkNumber {
  qint64 v = 0;
  bool null = false;
};
int lkCompare(const LkNumber& a, const LkNumber& b) {
  if (a.null || b.null) return int(b.null) - int(a.null);
  return a.v < b.v ? -1 : (a.v > b.v ? 1 : 0);
}

// An entry text as the set's file orders and groups it (ASCII letters
// without regard to case, then GBK order); a missing one first.
int lkCompareText(const QString& a, bool aNull, const QString& b, bool bNull) {
  if (aNull || bNull) return int(bNull) - int(aNull);
  if (a == b) return 0;
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  return jetdb::compareJetText(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

// One voucher line or opening row of a year as the statement gives it.
struct LkLine {
  int month = 0;
  int kjfx = -1;  // -1: the account is not in the chart (counts as credit-side)
  int kjsx = 0;
  LkNumber day, pzh, xh, fjs;
  QString zy;
  bool zyNull = false;
  double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
};
// An opening row of yeGL: the balance and the year's amounts before its month.
struct LkOpening {
  int month = 0;
  int kjfx = -1, kjsx = 0;
  double sl = 0, je = 0, jfslLJ = 0, jfjeLJ = 0, dfslLJ = 0, dfjeLJ = 0;
};

// The rows of one account (and item) of one year.
struct LkGroup {
  int year = 0;
  QString code, item;
  std::vector<LkOpening> openings;
  std::vector<LkLine> lines;
};

// A row of the ledger query before its texts.
struct LkRow {
  int flag = 3, month = 0, kjfx = -1, kjsx = 0;
  LkNumber day, pzh, z, fjs;  // z: the line's number in its voucher (item ledger)
  QString zy;
  bool zyNull = false;
  double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0, yesl = 0, yeje = 0;
  bool kept = true;
};

// The running balance's order within a month and voucher: the entry text
// (general and detail ledger) or the line's number (item ledger).
int lkCompareZ(const LkRow& a, const LkRow& b, bool byNumber) {
  return byNumber ? lkCompare(a.z, b.z) : lkCompareText(a.zy, a.zyNull, b.zy, b.zyNull);
}
bool lkZNull(const LkRow& r, bool byNumber) { return byNumber ? r.z.null : r.zyNull; }

// A balance on the row's own side: debits less credits for a debit-side
// account, else the other way round.
double lkSide(int kjfx, double debit, double credit) { return kjfx == 0 ? debit - credit : credit - debit; }

// Each row's balance after it: every row of the group before it in
// (month, voucher, text or line number) order and the rows alike with it.
// A missing voucher number or text leaves the levels it takes part in out;
// a row that then follows no row at all (not even itself) is dropped, as
// the query's join drops it.
void lkRunningBalances(std::vector<LkRow>& rows, bool byNumber, std::vector<int>& order) {
  order.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const LkRow &a = rows[size_t(x)], &b = rows[size_t(y)];
    if (a.month != b.month) return a.month < b.month;
    if (const int c = lkCompare(a.pzh, b.pzh)) return c < 0;
    return lkCompareZ(a, b, byNumber) < 0;
  });
  struct Sums {
    double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
    qint64 n = 0;
    void add(const LkRow& r) {
      jfsl += r.jfsl;
      jfje += r.jfje;
      dfsl += r.dfsl;
      dfje += r.dfje;
      ++n;
    }
  };
  auto settle = [&](LkRow& r, const Sums& s) {
    if (s.n == 0) {
      r.kept = false;
      return;
    }
    r.yesl = lkRound(lkSide(r.kjfx, s.jfsl, s.dfsl), 4);
    r.yeje = lkRound(lkSide(r.kjfx, s.jfje, s.dfje), 2);
  };
  Sums beforeMonth;  // every row of the months before
  size_t i = 0;
  while (i < order.size()) {
    const int month = rows[size_t(order[i])].month;
    size_t monthEnd = i;
    while (monthEnd < order.size() && rows[size_t(order[monthEnd])].month == month) ++monthEnd;
    Sums beforeVoucher = beforeMonth;  // and the month's vouchers before, with a number
    size_t j = i;
    while (j < monthEnd) {
      const LkRow& first = rows[size_t(order[j])];
      size_t voucherEnd = j;
      while (voucherEnd < monthEnd && lkCompare(rows[size_t(order[voucherEnd])].pzh, first.pzh) == 0)
        ++voucherEnd;
      if (first.pzh.null) {
        for (size_t k = j; k < voucherEnd; ++k) settle(rows[size_t(order[k])], beforeMonth);
      } else {
        Sums upTo = beforeVoucher;
        size_t k = j;
        while (k < voucherEnd) {
          LkRow& r = rows[size_t(order[k])];
          size_t tieEnd = k;
          while (tieEnd < voucherEnd && lkCompareZ(rows[size_t(order[tieEnd])], r, byNumber) == 0) ++tieEnd;
          if (lkZNull(r, byNumber)) {
            for (size_t t = k; t < tieEnd; ++t) settle(rows[size_t(order[t])], beforeVoucher);
          } else {
            for (size_t t = k; t < tieEnd; ++t) upTo.add(rows[size_t(order[t])]);
            for (size_t t = k; t < tieEnd; ++t) settle(rows[size_t(order[t])], upTo);
          }
          k = tieEnd;
        }
        for (size_t t = j; t < voucherEnd; ++t) beforeVoucher.add(rows[size_t(order[t])]);
      }
      j = voucherEnd;
    }
    for (size_t t = i; t < monthEnd; ++t) beforeMonth.add(rows[size_t(order[t])]);
    i = monthEnd;
  }
}

// What the rows of one group are worked out in, kept from group to group
// so that their memory is taken once.
struct LkScratch {
  std::vector<LkRow> rows;
  std::vector<int> shown, balanceOrder, lineOrder;
};

// What the opening and total rows are summed by: side, attribute (none in
// the general ledger) and month.
struct LkSumKey {
  int kjfx, kjsx, month;
  bool operator==(const LkSumKey&) const = default;
};

// Openings: the year's opening rows summed per side, attribute and month
// (the general ledger without attribute); the balance on the debit side
// for a debit-side account, else on the credit side.
void lkAddOpeningRows(const LkGroup& g, bool items, bool general, std::vector<LkRow>& rows) {
  std::vector<std::pair<LkSumKey, LkRow>> sums;
  for (const LkOpening& o : g.openings) {
    const LkSumKey k{o.kjfx, general ? 0 : o.kjsx, o.month};
    auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& e) { return e.first == k; });
    if (it == sums.end()) {
      LkRow r;
      r.kjfx = o.kjfx;
      r.kjsx = k.kjsx;
      r.month = o.month;
      r.flag = o.month == 1 ? LedgerQueryRow::FromLastYear : LedgerQueryRow::FromLastMonth;
      r.zy = o.month == 1 ? QStringLiteral("上年结转") : QStringLiteral("上月结转");
      r.day = r.pzh = r.z = r.fjs = LkNumber{};
      sums.emplace_back(k, r);
      it = sums.end() - 1;
    }
    LkRow& r = it->second;
    if (o.kjfx == 0) {
      r.jfsl += o.sl;
      r.jfje += o.je;
    } else {
      r.dfsl += o.sl;
      r.dfje += o.je;
    }
  }
  for (auto& [k, r] : sums) {
    if (!items) {
      r.jfje = lkRound(r.jfje, 2);
      r.dfje = lkRound(r.dfje, 2);
      r.jfsl = r.dfsl = 0;
    }
    rows.push_back(std::move(r));
  }
}

// The item ledger's lines: one row each.
void lkAddItemLineRows(const LkGroup& g, std::vector<LkRow>& rows) {
  for (const LkLine& l : g.lines) {
    LkRow r;
    r.flag = LedgerQueryRow::Line;
    r.month = l.month;
    r.kjfx = l.kjfx;
    r.kjsx = l.kjsx;
    r.day = l.day;
    r.pzh = l.pzh;
    r.z = l.xh;
    r.fjs = l.fjs;
    r.zy = l.zy;
    r.zyNull = l.zyNull;
    r.jfsl = l.jfsl;
    r.jfje = l.jfje;
    r.dfsl = l.dfsl;
    r.dfje = l.dfje;
    rows.push_back(std::move(r));
  }
}

// The order the detail and general ledgers group lines in: month, voucher,
// text, day, attachment count, side and (detail ledger) attribute.
int lkCompareLineGroup(const LkLine& a, const LkLine& b, bool general) {
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (const int c = lkCompare(a.pzh, b.pzh)) return c;
  if (const int c = lkCompareText(a.zy, a.zyNull, b.zy, b.zyNull)) return c;
  if (const int c = lkCompare(a.day, b.day)) return c;
  if (const int c = lkCompare(a.fjs, b.fjs)) return c;
  if (a.kjfx != b.kjfx) return a.kjfx < b.kjfx ? -1 : 1;
  if (!general && a.kjsx != b.kjsx) return a.kjsx < b.kjsx ? -1 : 1;
  return 0;
}

// The detail and general ledgers' lines: one row per voucher, day,
// attachment count and text (and side, attribute) with its sums.
void lkAddGroupedLineRows(const LkGroup& g, bool general, std::vector<int>& order, std::vector<LkRow>& rows) {
  order.resize(g.lines.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return lkCompareLineGroup(g.lines[size_t(x)], g.lines[size_t(y)], general) < 0;
  });
  size_t i = 0;
  while (i < order.size()) {
    const LkLine& l = g.lines[size_t(order[i])];
    LkRow r;
    r.flag = LedgerQueryRow::Line;
    r.month = l.month;
    r.kjfx = l.kjfx;
    r.kjsx = general ? 0 : l.kjsx;
    r.day = l.day;
    r.pzh = l.pzh;
    r.fjs = l.fjs;
    r.zy = l.zy;
    r.zyNull = l.zyNull;
    size_t j = i;
    for (; j < order.size() && lkCompareLineGroup(g.lines[size_t(order[j])], l, general) == 0; ++j) {
      r.jfje += g.lines[size_t(order[j])].jfje;
      r.dfje += g.lines[size_t(order[j])].dfje;
    }
    if (general) {
      r.jfje = lkRound(r.jfje, 2);
      r.dfje = lkRound(r.dfje, 2);
    }
    rows.push_back(std::move(r));
    i = j;
  }
}

// Amounts summed under one key.
struct LkKeyTotal {
  LkSumKey key;
  double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
};

// Adds the amounts to the key's total, which is made on first use.
void lkAddToTotal(std::vector<LkKeyTotal>& totals, const LkSumKey& k, double jfsl, double jfje, double dfsl,
                  double dfje) {
  auto it = std::find_if(totals.begin(), totals.end(), [&](const LkKeyTotal& t) { return t.key == k; });
  if (it == totals.end()) {
    totals.push_back({k});
    it = totals.end() - 1;
  }
  it->jfsl += jfsl;
  it->jfje += jfje;
  it->dfsl += dfsl;
  it->dfje += dfje;
}

// The month totals of the lines per side and attribute, rounded.
std::vector<LkKeyTotal> lkMonthTotals(const LkGroup& g, bool general) {
  std::vector<LkKeyTotal> months;
  for (const LkLine& l : g.lines)
    lkAddToTotal(months, {l.kjfx, general ? 0 : l.kjsx, l.month}, l.jfsl, l.jfje, l.dfsl, l.dfje);
  for (LkKeyTotal& t : months) {
    t.jfsl = lkRound(t.jfsl, 4);
    t.jfje = lkRound(t.jfje, 2);
    t.dfsl = lkRound(t.dfsl, 4);
    t.dfje = lkRound(t.dfje, 2);
  }
  return months;
}

// What each month adds to the totals from the year's start: the year's
// amounts before an opening's month, and the month's own totals.
std::vector<LkKeyTotal> lkCumulativeParts(const LkGroup& g, bool general,
                                          const std::vector<LkKeyTotal>& months) {
  std::vector<LkKeyTotal> parts;
  for (const LkOpening& o : g.openings)
    lkAddToTotal(parts, {o.kjfx, general ? 0 : o.kjsx, o.month}, o.jfslLJ, o.jfjeLJ, o.dfslLJ, o.dfjeLJ);
  for (const LkKeyTotal& t : months) lkAddToTotal(parts, t.key, t.jfsl, t.jfje, t.dfsl, t.dfje);
  return parts;
}

// The total from the year's start up to the key's month: every part of a
// month not after it.
LkKeyTotal lkYearToDate(const LkSumKey& key, const std::vector<LkKeyTotal>& parts, bool items, bool general) {
  LkKeyTotal sum{key};
  for (const LkKeyTotal& b : parts)
    if (b.key.month <= key.month) {
      sum.jfsl += b.jfsl;
      sum.jfje += b.jfje;
      sum.dfsl += b.dfsl;
      sum.dfje += b.dfje;
    }
  if (items) {
    sum.jfsl = lkRound(sum.jfsl, 4);
    sum.dfsl = lkRound(sum.dfsl, 4);
  }
  if (items || general) {
    sum.jfje = lkRound(sum.jfje, 2);
    sum.dfje = lkRound(sum.dfje, 2);
  }
  return sum;
}

// A month-total or cumulative row; quantities only in the item ledger.
LkRow lkTotalRow(const LkKeyTotal& t, int flag, bool items) {
  LkRow r;
  r.flag = flag;
  r.month = t.key.month;
  r.kjfx = t.key.kjfx;
  r.kjsx = t.key.kjsx;
  r.zy = flag == LedgerQueryRow::MonthTotal ? QStringLiteral("月    计") : QStringLiteral("累    计");
  r.jfsl = items ? t.jfsl : 0;
  r.jfje = t.jfje;
  r.dfsl = items ? t.dfsl : 0;
  r.dfje = t.dfje;
  return r;
}

// Month totals per side and attribute, and the totals from the year's start.
void lkAddTotalRows(const LkGroup& g, bool items, bool general, std::vector<LkRow>& rows) {
  const std::vector<LkKeyTotal> months = lkMonthTotals(g, general);
  const std::vector<LkKeyTotal> parts = lkCumulativeParts(g, general, months);
  for (const LkKeyTotal& t : months) rows.push_back(lkTotalRow(t, LedgerQueryRow::MonthTotal, items));
  for (const LkKeyTotal& a : parts)
    rows.push_back(lkTotalRow(lkYearToDate(a.key, parts, items, general), LedgerQueryRow::Cumulative, items));
}

// The rows of the months asked for, in the query's order.
void lkShownRows(const std::vector<LkRow>& rows, bool items, int firstMonth, int lastMonth,
                 std::vector<int>& shown) {
  shown.clear();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kept && rows[i].month >= firstMonth && rows[i].month <= lastMonth) shown.push_back(int(i));
  std::stable_sort(shown.begin(), shown.end(), [&](int x, int y) {
    const LkRow &a = rows[size_t(x)], &b = rows[size_t(y)];
    if (a.month != b.month) return a.month < b.month;
    if (a.flag != b.flag) return a.flag < b.flag;
    if (const int c = lkCompare(a.pzh, b.pzh)) return c < 0;
    if (const int c = lkCompareZ(a, b, items)) return c < 0;
    return a.kjfx < b.kjfx;
  });
}

// The ledger rows of one group, as the ledger query of the type gives them
// for its year: s.rows, and in s.shown those of the months first to last in
// the query's order.
void lkLedgerRows(const LkGroup& g, int type, int firstMonth, int lastMonth, LkScratch& s) {
  std::vector<LkRow>& rows = s.rows;
  rows.clear();
  const bool items = type == 2, general = type == 0;
  lkAddOpeningRows(g, items, general, rows);
  const size_t openingCount = rows.size();
  if (items)
    lkAddItemLineRows(g, rows);
  else
    lkAddGroupedLineRows(g, general, s.lineOrder, rows);
  lkRunningBalances(rows, items, s.balanceOrder);
  // The opening rows show their balance only.
  for (size_t i = 0; i < openingCount; ++i) rows[i].jfsl = rows[i].jfje = rows[i].dfsl = rows[i].dfje = 0;
  lkAddTotalRows(g, items, general, rows);
  lkShownRows(rows, items, firstMonth, lastMonth, s.shown);
}

// The statement of the look-up: the lines and the opening rows of a year and
// the code range (the item ledger of one item: its rows), read once, code by
// code; the detail and general ledgers' columns lie in the lines' balance
// index, which gives them in code order.
QString lkStatement(int type, qint64 itemId) {
  QString where = QStringLiteral(" where ([year] = pYear) and (kjdm >= pFrom) and (kjdm <= pTo)");
  if (itemId >= 0) where += QStringLiteral(" and (fzdm1 = %1)").arg(itemId);
  return QStringLiteral(
             "PARAMETERS pFrom Text ( 255 ), pTo Text ( 255 ), pYear Short; "
             "select 1 as src, [year], kjdm, fzdm1, kjsx, [month], [day], pzh, ") +
         (type == 2 ? QStringLiteral("XhinPzh") : QStringLiteral("0 as XhinPzh")) +
         QStringLiteral(", fjs, zy, jfSL, jfJE, dfSL, dfJE, 0 as a5, 0 as a6 from pzGL") + where +
         QStringLiteral(
             " union all select 0, [year], kjdm, fzdm1, kjsx, [month], 0, 0, 0, 0, null, SL, JE, jfslLJ, "
             "jfjeLJ, dfslLJ, dfjeLJ from yeGL") +
         where + QStringLiteral(" order by kjdm");
}

// Prepares a Jet statement on the connection with its parameters' values.
void lkPrepare(jetdb::Connection& conn, jetdb::SqliteStatement& st, const QString& jetSql,
               const QStringList& values, QString* sql) {
  const jetdb::Translation t = conn.translateStatement(jetSql);
  if (t.kind != jetdb::StatementKind::Select)
    throw jetdb::Error(QStringLiteral("该语句不返回记录，不能作为查询打开。"));
  conn.setParameters(t.params, values.mid(0, int(t.params.size())));
  conn.prepareQuery(st, t.sql);
  *sql = t.sql;
}

}  // namespace

bool BuildAllMxzTexts(const QString& dbName, int ledgerType, const QString& from, const QString& to,
                      qint64 itemId, const QList<AllMxzYear>& years, QList<QStringList>& texts,
                      const QHash<QString, QString>* accountNames, const QHash<QString, QString>* itemNames) {
  if (years.isEmpty()) return true;
  const bool items = ledgerType == 2, general = ledgerType == 0;
  const QString name = DbFilePath(dbName, 0);
  const qsizetype before = texts.size();
  NumberTexts small;
  auto numberText = [&](const LkNumber& n) -> QString { return n.null ? QString() : small.of(n.v); };
  PooledSetConnection conn;
  try {
    conn.open(name);
    struct Clear {
      jetdb::Connection* c;
      ~Clear() { c->clearParameters(); }
    } clear{&*conn};
    // The chart: each code's side, and the level-1 codes.
    QHash<QString, int> sides;
    QStringList level1;
    {
      jetdb::SqliteStatement st;
      QString sql;
      lkPrepare(*conn, st, QStringLiteral("select dm, fx, jc from kjkmGL"), {}, &sql);
      StepRow col(st.handle());
      while (st.step()) {
        const QString dm = col.text(0);
        if (col.isNull(0)) continue;
        if (!sides.contains(dm)) sides.insert(dm, col.isNull(1) ? -1 : int(col.integer(1)));
        if (!col.isNull(2) && col.integer(2) == 1) level1 << dm;
      }
      st.reset();
      conn->keepStatement(st, sql);
    }
    // The groups a code's rows go to: itself, or in the general ledger each
    // level-1 code it begins with (the beginning as the code writes it).
    QHash<QString, QStringList> targets;
    auto targetsOf = [&](const QString& code) -> const QStringList& {
      auto it = targets.find(code);
      if (it != targets.end()) return *it;
      QStringList into;
      if (!general)
        into << code;
      else
        for (const QString& dm : level1)
          if (code.size() >= dm.size() && lkCompareText(code.left(dm.size()), false, dm, false) == 0)
            into << code.left(dm.size());
      return *targets.insert(code, into);
    };
    // One statement, stepped once for each year of the span. The rows come
    // code by code: a code's rows are worked out once the next code comes
    // (the general ledger's, whose codes gather under level-1 codes, at the
    // end), so that one account's lines are held at a time.
    const QString jetSql = lkStatement(ledgerType, itemId);
    LkScratch scratch;
    std::vector<LkGroup> groups;  // the first used ones held; the rest keep their memory
    size_t used = 0;
    QHash<QString, int> index;
    for (const AllMxzYear& y : years) {
      auto groupOf = [&](const QString& code, const QString& item) -> LkGroup& {
        const QString key = items ? code + QLatin1Char('|') + item : code;
        auto it = index.find(key);
        if (it == index.end()) {
          if (used == groups.size()) groups.emplace_back();
          LkGroup& g = groups[used];
          g.year = y.year;
          g.code = code;
          g.item = item;
          g.lines.clear();
          g.openings.clear();
          it = index.insert(key, int(used++));
        }
        return groups[size_t(*it)];
      };
      const QString yearText = QString::number(y.year);
      // The rows of the groups held, code by code (and item by item), as
      // the queries order them.
      auto flush = [&] {
        std::vector<int> order(used);
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
          const LkGroup &x = groups[size_t(a)], &z = groups[size_t(b)];
          if (const int c = lkCompareText(x.code, false, z.code, false)) return c < 0;
          return x.item.toLongLong() < z.item.toLongLong();
        });
        for (int gi : order) {
          const LkGroup& g = groups[size_t(gi)];
          lkLedgerRows(g, ledgerType, y.firstMonth, y.lastMonth, scratch);
          AllMxzRow r;
          r.kjdm = g.code.trimmed();
          r.fzdm1 = items ? g.item.trimmed() : QString();
          const QString accountName = accountNames ? accountNames->value(r.kjdm) : QString();
          for (int at : scratch.shown) {
            const LkRow& k = scratch.rows[size_t(at)];
            LedgerQueryRow& l = r.row;
            l.flag = k.flag;
            l.year = yearText;
            l.month = numberText(LkNumber{k.month, false});
            l.day = numberText(k.day);
            l.pzh = numberText(k.pzh);
            l.fjs = numberText(k.fjs);
            l.zy = k.zy;
            l.jfje = k.jfje;
            l.dfje = k.dfje;
            l.yeje = k.yeje;
            l.jfsl = k.jfsl;
            l.dfsl = k.dfsl;
            l.yesl = k.yesl;
            l.jfdj = k.jfsl != 0 ? lkRound(k.jfje / k.jfsl, 4) : 0;
            l.dfdj = k.dfsl != 0 ? lkRound(k.dfje / k.dfsl, 4) : 0;
            l.yedj = k.yesl != 0 ? lkRound(k.yeje / k.yesl, 4) : 0;
            QStringList cells = AllMxzRowTexts(r, int(texts.size()) + 1, ledgerType);
            if (accountNames) cells[2] = accountName;
            if (itemNames && items && !cells[19].isEmpty()) cells[3] = itemNames->value(cells[19], cells[3]);
            texts << std::move(cells);
          }
        }
        // The groups' memory serves the next code's lines.
        used = 0;
        index.clear();
      };
      jetdb::SqliteStatement st;
      QString sql;
      lkPrepare(*conn, st, jetSql, {from, to, QString::number(y.year)}, &sql);
      StepRow col(st.handle());
      QString lastCode;
      int lastFx = -1;
      bool first = true;
      while (st.step()) {
        if (col.isNull(2) || col.isNull(5)) continue;  // no code or month: in no row
        const QString code = col.text(2);
        if (first || code != lastCode) {
          if (!first && !general && lkCompareText(code, false, lastCode, false) != 0) flush();
          lastCode = code;
          lastFx = sides.value(code, -1);
          // The general ledger groups a leaf without a side (or with any
          // side but debit) with the credit-side leaves, as its query does.
          if (general) lastFx = lastFx == 0 ? 0 : 1;
          first = false;
        }
        const QString item = items ? col.text(3) : QString();
        const int month = int(col.integer(5));
        const int kjsx = int(col.integer(4));
        if (col.integer(0) == 0) {
          LkOpening o;
          o.month = month;
          o.kjfx = lastFx;
          o.kjsx = kjsx;
          o.sl = col.number(11);
          o.je = col.number(12);
          o.jfslLJ = col.number(13);
          o.jfjeLJ = col.number(14);
          o.dfslLJ = col.number(15);
          o.dfjeLJ = col.number(16);
          for (const QString& target : targetsOf(code)) groupOf(target, item).openings.push_back(o);
        } else {
          LkLine l;
          l.month = month;
          l.kjfx = lastFx;
          l.kjsx = kjsx;
          auto number = [&](int c) { return LkNumber{col.integer(c), col.isNull(c)}; };
          l.day = number(6);
          l.pzh = number(7);
          l.xh = number(8);
          l.fjs = number(9);
          l.zyNull = col.isNull(10);
          l.zy = col.text(10);
          l.jfsl = col.number(11);
          l.jfje = col.number(12);
          l.dfsl = col.number(13);
          l.dfje = col.number(14);
          for (const QString& target : targetsOf(code)) groupOf(target, item).lines.push_back(l);
        }
      }
      st.reset();
      conn->keepStatement(st, sql);
      flush();
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    texts.resize(before);
    return false;
  }
  return true;
}
