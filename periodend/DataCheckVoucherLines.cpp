#include "periodend/DataCheckVoucherLines.h"

#include <sqlite3.h>

#include <QVariant>
#include <algorithm>
#include <vector>

#include "foundation/MyStrUtils.h"
#include "foundation/MyUtils.h"
#include "periodend/DataCheck.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqliteStatement.h"

namespace datacheck {

QString FoundLine::v() const {
  return QString::number(year) + u'.' + QString::number(month) + QStringLiteral(" #") + pzh;
}
QString FoundLine::ymNo() const { return QString::number(year) + u'.' + QString::number(month) + u'#' + pzh; }

namespace {

// Each step's condition is the one its own statement had, worked out by the
// database beside the line, so that text comparison, Booleans and NULL stay
// as they were.
const QString kLinesSql = QStringLiteral(
    "PARAMETERS pY Long, pM1 Long, pM2 Long; "
    "SELECT p.[year], p.[month], p.pzh, p.XhinPzh, p.ID, p.kjdm, p.kjsx, p.fzdm1, p.fzsx, "
    "p.jfSL, p.jfDJ, p.jfJE, p.dfSL, p.dfDJ, p.dfJE, p.bz, k.mc AS kjmc, k.sx AS kjkmSx, "
    "f.mc AS fzmc, f.sx AS fzkmSx, f.bh AS fzkmBh, "
    "(k.ID Is Null) AS noAccount, "
    "(k.mj = False) AS notLeaf, "
    "((p.fzdm1 <> 0) and (f.ID Is Null)) AS noItem, "
    "((p.fzdm2 <> 0) and (h.ID Is Null)) AS noHolder, "
    "((k.sx <> p.kjsx) and not (((k.sx=1) and (p.kjsx=2)) or ((k.sx=2) and (p.kjsx=1)))) AS attrDiffers, "
    "((p.kjsx<>0) and (p.fzdm1=0)) AS withoutItem, "
    "((p.kjsx=0) and (p.fzdm1<>0)) AS withoutAttr, "
    "(f.sx <> p.fzsx) AS currencyDiffers, "
    "((p.kjsx <> f.bh) and not ((f.bh=1 ) and (p.kjsx=2 )) and not ((f.bh=3 ) and (p.kjsx=4 )) and "
    "not ((f.bh=13) and (p.kjsx=14))) AS classDiffers, "
    "((Trim(p.zy) = '') or (p.zy is NULL)) AS noText, "
    "((p.kjdm >= '0') and (p.kjdm <= 'z')) AS summed, "
    "(k.hb = True) AS money, "
    "((p.kjsx=4) or (p.kjsx=14) or (p.fzsx=1)) AS quantified, "
    "((p.kjsx=13) and (f.ID Is Not Null)) AS depreciation "
    "FROM ((pzGL AS p LEFT JOIN kjkmGL AS k ON k.dm = p.kjdm) LEFT JOIN fzkmGL AS f ON f.ID = p.fzdm1) "
    "LEFT JOIN fzkmGL AS h ON h.ID = p.fzdm2 "
    "WHERE ((p.year = pY) and (p.month >= pM1) and (p.month <= pM2)) "
    "ORDER BY p.[year], p.[month], p.pzh, p.XhinPzh, p.ID");

enum Column {
  cYear,
  cMonth,
  cPzh,
  cXh,
  cId,
  cKjdm,
  cKjsx,
  cFzdm1,
  cFzsx,
  cJfSL,
  cJfDJ,
  cJfJE,
  cDfSL,
  cDfDJ,
  cDfJE,
  cBz,
  cKjmc,
  cKjkmSx,
  cFzmc,
  cFzkmSx,
  cFzkmBh,
  cNoAccount,
  cNotLeaf,
  cNoItem,
  cNoHolder,
  cAttrDiffers,
  cWithoutItem,
  cWithoutAttr,
  cCurrencyDiffers,
  cClassDiffers,
  cNoText,
  cSummed,
  cMoney,
  cQuantified,
  cDepreciation,
  kColumns
};

// The values of the current row as a dataset's fields give them.
class Row {
 public:
  explicit Row(sqlite3_stmt* st) : m_st(st) {}
  bool isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
  bool flag(int c) const { return sqlite3_column_int64(m_st, c) != 0; }
  qint64 plainInteger(int c) const { return sqlite3_column_int64(m_st, c); }
  qint64 integer(int c) const {
    switch (sqlite3_column_type(m_st, c)) {
      case SQLITE_INTEGER:
        return sqlite3_column_int64(m_st, c);
      case SQLITE_NULL:
        return 0;
      default:
        return qint64(jetdb::roundHalfEven(converted(c, QStringLiteral("整数值")), 0));
    }
  }
  double number(int c) const {
    switch (sqlite3_column_type(m_st, c)) {
      case SQLITE_INTEGER:
      case SQLITE_FLOAT:
        return sqlite3_column_double(m_st, c);
      case SQLITE_NULL:
        return 0;
      default:
        return converted(c, QStringLiteral("浮点数值"));
    }
  }
  QString text(int c) const { return jetdb::valueText(jetdb::variantOf(sqlite3_column_value(m_st, c))); }
  QByteArrayView bytes(int c) const {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
    return QByteArrayView(t, sqlite3_column_bytes(m_st, c));
  }

 private:
  // A text as a number the way a field converts it.
  double converted(int c, const QString& what) const {
    const QVariant v = jetdb::variantOf(sqlite3_column_value(m_st, c));
    double d = 0;
    if (!jetdb::toNumber(v, &d))
      throw jetdb::Error(QStringLiteral("“%1”不是有效的%2。").arg(v.toString(), what));
    return d;
  }

  sqlite3_stmt* m_st;
};

// An integer key that sorts NULL first, as the database does.
struct NullableKey {
  bool null = true;
  qint64 value = 0;
  bool operator==(const NullableKey& o) const { return null == o.null && value == o.value; }
  bool operator<(const NullableKey& o) const {
    if (null != o.null) return null;
    return value < o.value;
  }
};
NullableKey KeyOf(const Row& r, int c) {
  return r.isNull(c) ? NullableKey{} : NullableKey{false, r.integer(c)};
}

// Codes compared in the database's text order; NULL first.
int CompareCodes(bool nullA, const QByteArray& a, bool nullB, const QByteArray& b) {
  if (nullA || nullB) return nullA == nullB ? 0 : (nullA ? -1 : 1);
  return jetdb::compareJetText(a.constData(), int(a.size()), b.constData(), int(b.size()));
}

// The key the money step tells accounts apart by: the code without blanks
// around it, letters in upper case.
QByteArray CodeKey(const Row& r) {
  const QByteArrayView b = r.bytes(cKjdm);
  bool plain = true;
  for (const char c : b) plain = plain && uchar(c) > ' ' && uchar(c) < 0x80 && !(c >= 'a' && c <= 'z');
  if (plain) return b.toByteArray();
  return r.text(cKjdm).trimmed().toUpper().toUtf8();
}

// A line of attribute without item (or the reverse) of the voucher at hand.
struct WithoutRow {
  FoundLine line;
  bool nullCode = false;
  QByteArray code;
  qint64 kjsx = 0, fzdm1 = 0;
};

struct DepreciationLine {
  qint64 year = 0, month = 0;
  bool nullCode = false;
  QByteArray code;
  QString kjdm, item;
  qint64 fzdm1 = 0;
  NullableKey pzh, xh;
  qint64 id = 0;
  double jf = 0, df = 0;
};

class LineWalk {
 public:
  LineWalk(VoucherLineFindings& f, bool moneyMulti) : m_f(f), m_moneyWanted(moneyMulti) {}

  void line(const Row& r) {
    const qint64 year = r.integer(cYear), month = r.integer(cMonth);
    const NullableKey pzh = KeyOf(r, cPzh);
    if (!m_any || year != m_year || month != m_month || !(pzh == m_pzh)) {
      finishVoucher();
      // Numbers count from 1 in each month.
      if (!m_any || year != m_year || month != m_month) m_previous = 0;
      if (pzh.value != m_previous + 1) m_f.gaps << NumberGap{year, month, m_previous, pzh.value};
      m_previous = pzh.value;
      m_any = true;
      m_year = year;
      m_month = month;
      m_pzh = pzh;
      m_voucher = FoundLine{year, month, r.text(cPzh), {}, {}, 0, 0};
    }
    perLine(r);
    perVoucher(r);
    if (r.flag(cQuantified)) quantities(r);
    if (r.flag(cDepreciation)) m_depreciation.push_back(depreciationLine(r));
  }

  void finish() {
    finishVoucher();
    doubledDepreciation();
  }

 private:
  FoundLine found(const Row& r, int name = -1, qint64 listed = 0, qint64 own = 0) const {
    FoundLine l = m_voucher;
    l.kjdm = r.text(cKjdm);
    if (name >= 0) l.name = r.text(name);
    l.listed = listed;
    l.own = own;
    return l;
  }

  void perLine(const Row& r) {
    if (r.flag(cNoAccount)) m_f.noAccount << found(r);
    if (r.flag(cNotLeaf)) m_f.notLeaf << found(r);
    if (r.flag(cNoItem)) m_f.noItem << found(r);
    if (r.flag(cNoHolder)) m_f.noHolder << found(r);
    if (m_f.attributes.size() < 20 && r.flag(cAttrDiffers))
      m_f.attributes << found(r, cKjmc, r.integer(cKjkmSx), r.integer(cKjsx));
    if (m_f.currencies.size() < 20 && r.flag(cCurrencyDiffers))
      m_f.currencies << found(r, cFzmc, r.integer(cFzkmSx), r.integer(cFzsx));
    if (m_f.classes.size() < 20 && r.flag(cClassDiffers))
      m_f.classes << found(r, cFzmc, r.integer(cFzkmBh), r.integer(cKjsx));
    if (m_f.emptyTexts.size() < 10 && r.flag(cNoText)) m_f.emptyTexts << found(r);
    if (m_f.withoutItem.size() < 10 && r.flag(cWithoutItem)) m_withoutItem.push_back(without(r));
    if (m_f.withoutAttribute.size() < 10 && r.flag(cWithoutAttr)) m_withoutAttr.push_back(without(r));
  }

  WithoutRow without(const Row& r) const {
    // Told apart only; nothing shows them.
    return {found(r), r.isNull(cKjdm), r.bytes(cKjdm).toByteArray(), r.plainInteger(cKjsx),
            r.plainInteger(cFzdm1)};
  }

  void perVoucher(const Row& r) {
    if (r.flag(cSummed)) {
      m_summed = true;
      // sum() leaves NULL out, and is NULL over NULL only.
      if (!r.isNull(cJfJE)) {
        m_jfAny = true;
        m_jf += r.number(cJfJE);
      }
      if (!r.isNull(cDfJE)) {
        m_dfAny = true;
        m_df += r.number(cDfJE);
      }
    }
    if (!m_moneyWanted || m_f.moneyMulti.size() >= 10) return;
    m_money = m_money || r.flag(cMoney);
    if (r.number(cJfJE) != 0) side(r, m_debitCode, m_debits);
    if (r.number(cDfJE) != 0) side(r, m_creditCode, m_credits);
  }

  static void side(const Row& r, QByteArray& first, int& accounts) {
    if (accounts > 1) return;
    const QByteArray code = CodeKey(r);
    if (accounts == 0) {
      first = code;
      accounts = 1;
    } else if (code != first) {
      accounts = 2;
    }
  }

  void finishVoucher() {
    if (!m_any) return;
    // The database rounds each sum half to even at cents before comparing.
    if (m_summed && m_jfAny && m_dfAny) {
      const double jf = jetdb::roundHalfEven(m_jf, 2), df = jetdb::roundHalfEven(m_df, 2);
      if (jf != df) m_f.unbalanced << UnbalancedVoucher{m_voucher, jf, df};
    }
    if (m_moneyWanted && m_money && m_debits > 1 && m_credits > 1 && m_f.moneyMulti.size() < 10)
      m_f.moneyMulti << m_voucher;
    distinctByCode(m_withoutItem, m_f.withoutItem);
    distinctByCode(m_withoutAttr, m_f.withoutAttribute);
    m_summed = m_jfAny = m_dfAny = m_money = false;
    m_jf = m_df = 0;
    m_debits = m_credits = 0;
  }

  // The voucher's rows once each, by code, while fewer than ten are kept.
  static void distinctByCode(std::vector<WithoutRow>& rows, QList<FoundLine>& into) {
    std::stable_sort(rows.begin(), rows.end(), [](const WithoutRow& a, const WithoutRow& b) {
      return CompareCodes(a.nullCode, a.code, b.nullCode, b.code) < 0;
    });
    for (size_t i = 0; i < rows.size() && into.size() < 10; ++i) {
      bool seen = false;
      for (size_t j = 0; j < i && !seen; ++j)
        seen = CompareCodes(rows[j].nullCode, rows[j].code, rows[i].nullCode, rows[i].code) == 0 &&
               rows[j].kjsx == rows[i].kjsx && rows[j].fzdm1 == rows[i].fzdm1;
      if (!seen) into << rows[i].line;
    }
    rows.clear();
  }

  void quantities(const Row& r) {
    const qint64 sx = r.integer(cKjsx), fzsx = r.integer(cFzsx);
    const QString bz = r.text(cBz).trimmed();
    const bool adjustment = bz == QLatin1String("1");
    const bool noQuantity = r.number(cJfSL) == 0 && r.number(cDfSL) == 0;
    if ((sx == 4 || sx == 14) && !adjustment && noQuantity) m_f.noQuantity << found(r, -1, 0, 0);
    if (fzsx == 1 && !adjustment && noQuantity) m_f.noQuantity << found(r, -1, 0, 1);
    if (!(sx == 4 || sx == 14 || fzsx == 1) || bz.startsWith(u'1')) return;
    for (const bool debit : {true, false}) {
      const double sl = r.number(debit ? cJfSL : cDfSL), dj = r.number(debit ? cJfDJ : cDfDJ),
                   je = r.number(debit ? cJfJE : cDfJE);
      if ((sl == 0 && je != 0) || (sl != 0 && !CheckUnitPrice(sl, dj, je)))
        m_f.prices << PriceFinding{found(r), debit, je, sl, dj};
    }
  }

  DepreciationLine depreciationLine(const Row& r) const {
    DepreciationLine d;
    d.year = m_year;
    d.month = m_month;
    d.nullCode = r.isNull(cKjdm);
    d.code = r.bytes(cKjdm).toByteArray();
    d.kjdm = r.text(cKjdm);
    d.item = r.text(cFzmc);
    d.fzdm1 = r.integer(cFzdm1);
    d.pzh = m_pzh;
    d.xh = KeyOf(r, cXh);
    d.id = r.integer(cId);
    d.jf = RoundToDecimals(r.number(cJfJE), 2);
    d.df = RoundToDecimals(r.number(cDfJE), 2);
    return d;
  }

  // The depreciation lines by month (latest first), account, item and
  // voucher; the first that repeats the line before it.
  void doubledDepreciation() {
    auto& lines = m_depreciation;
    std::sort(lines.begin(), lines.end(), [](const DepreciationLine& a, const DepreciationLine& b) {
      if (a.year != b.year) return a.year > b.year;
      if (a.month != b.month) return a.month > b.month;
      if (const int c = CompareCodes(a.nullCode, a.code, b.nullCode, b.code)) return c < 0;
      if (a.fzdm1 != b.fzdm1) return a.fzdm1 < b.fzdm1;
      if (!(a.pzh == b.pzh)) return a.pzh < b.pzh;
      if (!(a.xh == b.xh)) return a.xh < b.xh;
      return a.id < b.id;
    });
    for (size_t i = 1; i < lines.size(); ++i) {
      const DepreciationLine &p = lines[i - 1], &l = lines[i];
      if (l.year == p.year && l.month == p.month && l.fzdm1 == p.fzdm1 &&
          l.kjdm.trimmed().toUpper() == p.kjdm.trimmed().toUpper() && l.jf == p.jf && l.df == p.df) {
        m_f.depreciation = {true, l.item, l.year, l.month, p.pzh.value, l.pzh.value};
        break;
      }
    }
    lines.clear();
  }

  VoucherLineFindings& m_f;
  const bool m_moneyWanted;

  // The voucher at hand.
  bool m_any = false;
  qint64 m_year = 0, m_month = 0;
  NullableKey m_pzh;
  qint64 m_previous = 0;
  FoundLine m_voucher;
  bool m_summed = false, m_jfAny = false, m_dfAny = false;
  double m_jf = 0, m_df = 0;
  bool m_money = false;
  QByteArray m_debitCode, m_creditCode;
  int m_debits = 0, m_credits = 0;
  std::vector<WithoutRow> m_withoutItem, m_withoutAttr;

  std::vector<DepreciationLine> m_depreciation;
};

}  // namespace

VoucherLineFindings ReadVoucherLines(const DataCheckRun& run, bool moneyMulti) {
  VoucherLineFindings f;
  jetdb::Connection& db = *run.db;
  const jetdb::Translation t = db.translateStatement(kLinesSql);
  struct Clear {
    jetdb::Connection& c;
    ~Clear() { c.clearParameters(); }
  } clear{db};
  db.setParameters(t.params, run.periodParams());
  jetdb::SqliteStatement st;
  db.prepareQuery(st, t.sql);
  if (st.columnCount() != kColumns) throw jetdb::Error(QStringLiteral("凭证行的读取语句有误。"));
  LineWalk walk(f, moneyMulti);
  const Row row(st.handle());
  while (st.step()) walk.line(row);
  walk.finish();
  st.reset();
  db.keepStatement(st, t.sql);
  return f;
}

}  // namespace datacheck
