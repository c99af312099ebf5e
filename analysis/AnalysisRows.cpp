/*
 * Turns ledger figures into whole units (cents for amounts, ten-thousandths for quantities) and
 * back into text, so sums stay exact to the last place. Balance rows come from one of two sources.
 * ReadBalanceRows copies an open dataset's rows by field name. ReadMonthBalanceRows recomputes a
 * month's item balances from the year's ledger and joins in leaf names from kjkmEndALL and item
 * names from fzkmGL. Both give each row the same fields, with item "0" standing for no item.
 */
#include "analysis/AnalysisRows.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cmath>

#include "foundation/AccountSide.h"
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
#include "reports/FormulaBalances.h"
#include "reports/FormulaLedger.h"

// ---------------------------------------------------------------- figures

Units AmountUnits(double value) { return std::isfinite(value) ? Units(std::llround(value * 100)) : 0; }
// A non-finite value (NaN or infinity) becomes 0; a finite one is rounded to four places, so
// 1.23456 becomes 12346.
Units QuantityUnits(double value) { return std::isfinite(value) ? Units(std::llround(value * 10000)) : 0; }

namespace {

// The digits written backwards into a buffer: one allocation, as a window
// writes tens of thousands of them.
QString unitsText(Units v, int places) {
  // Thirty-two characters are enough: a 64-bit magnitude has at most 20 digits, plus the point and
  // the sign.
  char16_t buffer[32];
  int n = 32;
  // The magnitude is negated in unsigned arithmetic, so the most negative Units value does not
  // overflow.
  const quint64 a = v < 0 ? quint64(0) - quint64(v) : quint64(v);
  quint64 scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  quint64 whole = a / scale, fraction = a % scale;
  // Trailing zeros of the fraction are dropped, and the point goes with them when none are left:
  // 12340 cents gives whole 123 and fraction 40, then 4, so "123.4"; 12300 cents gives "123".
  int digits = fraction == 0 ? 0 : places;
  while (digits > 0 && fraction % 10 == 0) fraction /= 10, --digits;
  for (int i = 0; i < digits; ++i, fraction /= 10) buffer[--n] = char16_t(u'0' + fraction % 10);
  if (digits > 0) buffer[--n] = u'.';
  // A do-while loop, so a zero whole part still writes its "0", as in "0.5" for 50 cents.
  do buffer[--n] = char16_t(u'0' + whole % 10);
  while ((whole /= 10) != 0);
  if (v < 0) buffer[--n] = u'-';
  // Only the filled tail of the buffer, from n to its end, becomes the string.
  return QString(reinterpret_cast<const QChar*>(buffer + n), 32 - n);
}

}  // namespace

QString AmountUnitsText(Units cents) { return unitsText(cents, 2); }
QString QuantityUnitsText(Units units) { return unitsText(units, 4); }

QString PriceText(Units cents, Units quantity, int places) {
  // A zero quantity gives "0" without dividing. Otherwise the price is yuan over units: 1000 cents
  // over 20000 units is 10 / 2 = 5.
  if (quantity == 0) return QStringLiteral("0");
  return RoundedText((double(cents) / 100.0) / (double(quantity) / 10000.0), places);
}

QList<BalanceRow> ReadBalanceRows(jetdb::Dataset& rows) {
  enum Col {
    Kjdm,
    Fzdm1,
    Kjfx,
    Kjsx,
    Kjkmmc,
    Fzkmmc,
    Fzkmbh,
    NcSL,
    NcJE,
    SL,
    JE,
    JfslYJ,
    JfjeYJ,
    DfslYJ,
    DfjeYJ,
    JfslLJ,
    JfjeLJ,
    DfslLJ,
    DfjeLJ,
    SlYE,
    JeYE,
    Cols
  };
  static const char* const names[Cols] = {
      "kjdm",   "fzdm1",  "kjfx",   "kjsx",   "kjkmmc", "fzkmmc", "fzkmbh", "ncSL",   "ncJE", "SL",  "JE",
      "jfslYJ", "jfjeYJ", "dfslYJ", "dfjeYJ", "jfslLJ", "jfjeLJ", "dfslLJ", "dfjeLJ", "slYE", "jeYE"};
  int at[Cols];
  // Each field index is looked up once. A column the dataset lacks has index -1, which text reads
  // as empty and number reads as 0.
  for (int c = 0; c < Cols; ++c) at[c] = rows.fieldIndex(QLatin1String(names[c]));
  auto text = [&](int c) {
    if (at[c] < 0) return QString();
    const jetdb::Field f = rows.field(at[c]);
    return f.isNull() ? QString() : f.asString();
  };
  auto number = [&](int c) {
    if (at[c] < 0) return 0.0;
    const jetdb::Field f = rows.field(at[c]);
    return f.isNull() ? 0.0 : f.asFloat();
  };
  QList<BalanceRow> out;
  out.reserve(rows.recordCount());
  for (rows.first(); !rows.eof(); rows.next()) {
    BalanceRow r;
    r.kjdm = text(Kjdm).trimmed();
    r.fzdm1 = text(Fzdm1).trimmed();
    // An empty item code is stored as "0", the same form ReadMonthBalanceRows writes for a line
    // with no item.
    if (r.fzdm1.isEmpty()) r.fzdm1 = QStringLiteral("0");
    // No side (a stored NULL, or an account not in the chart) is -1; its
    // balance comes credit-side.
    r.kjfx = at[Kjfx] < 0 ? -1 : StoredAccountSide(rows.field(at[Kjfx]));
    // kjsx and fzkmbh are read as floats and truncated to int.
    r.kjsx = int(number(Kjsx));
    r.kjkmmc = text(Kjkmmc);
    r.fzkmmc = text(Fzkmmc);
    r.fzkmbh = int(number(Fzkmbh));
    r.ncSL = QuantityUnits(number(NcSL));
    r.ncJE = AmountUnits(number(NcJE));
    r.SL = QuantityUnits(number(SL));
    r.JE = AmountUnits(number(JE));
    r.jfslYJ = QuantityUnits(number(JfslYJ));
    r.jfjeYJ = AmountUnits(number(JfjeYJ));
    r.dfslYJ = QuantityUnits(number(DfslYJ));
    r.dfjeYJ = AmountUnits(number(DfjeYJ));
    r.jfslLJ = QuantityUnits(number(JfslLJ));
    r.jfjeLJ = AmountUnits(number(JfjeLJ));
    r.dfslLJ = QuantityUnits(number(DfslLJ));
    r.dfjeLJ = AmountUnits(number(DfjeLJ));
    r.slYE = QuantityUnits(number(SlYE));
    r.jeYE = AmountUnits(number(JeYE));
    out << r;
  }
  return out;
}

bool ReadMonthBalanceRows(const QString& dbName, int year, int month, QList<BalanceRow>* rows) {
  rows->clear();
  DatabaseLedgerSource source(dbName);
  YearLedger ledger;
  // When the ledger is not Read, the function returns false and rows stays empty, because it was
  // cleared above.
  if (source.yearLedgerThrough(year, month, ledger) != LedgerSource::Offer::Read) return false;
  // The leaves' full names and the items, as the query joins them.
  QHash<QString, QString> leafNames;
  struct Item {
    QString mc;
    int bh = 0;
  };
  QHash<qint64, Item> items;
  DbQuery q;
  if (!OpenQuery(q, dbName, QStringLiteral("select dm, mc from kjkmEndALL"), false, {}, {}, {}, {}, true))
    return false;
  for (q->first(); !q->eof(); q->next()) {
    const jetdb::Field dm = q->field(0), mc = q->field(1);
    // For a code listed more than once, only its first name is kept.
    if (!dm.isNull() && !leafNames.contains(dm.asString())) leafNames.insert(dm.asString(), mc.asString());
  }
  CloseQuery(q, true);
  if (!OpenQuery(q, dbName, QStringLiteral("select id, mc, bh from fzkmGL"), false, {}, {}, {}, {}, true))
    return false;
  for (q->first(); !q->eof(); q->next()) {
    const jetdb::Field id = q->field(0), mc = q->field(1), bh = q->field(2);
    // Rows with a null id are skipped, and for a repeated id only its first row is kept.
    if (id.isNull() || items.contains(id.asInteger())) continue;
    items.insert(id.asInteger(),
                 {mc.isNull() ? QString() : mc.asString(), bh.isNull() ? 0 : int(bh.asInteger())});
  }
  CloseQuery(q, true);

  std::vector<ItemBalance> balances;
  // The ledger is moved into the balances and must not be used afterwards. The name callback
  // returns empty text; item names are taken from items below.
  LedgerYearBalances(std::move(ledger))
      .itemBalances(
          month, [](qint64) { return QString(); }, balances);
  rows->reserve(qsizetype(balances.size()));
  for (const ItemBalance& b : balances) {
    BalanceRow r;
    r.kjdm = b.kjdm.trimmed();
    r.fzdm1 = QString::number(b.fzdm1);
    // A side the ledger marks as null becomes -1, the same value a stored NULL gets in
    // ReadBalanceRows.
    r.kjfx = b.kjfxNull ? -1 : b.kjfx;
    r.kjsx = b.kjsx;
    r.kjkmmc = leafNames.value(b.kjdm);
    const auto item = items.constFind(b.fzdm1);
    // An item that fzkmGL does not list keeps an empty name and number 0.
    if (item != items.constEnd()) {
      r.fzkmmc = item->mc;
      r.fzkmbh = item->bh;
    }
    r.ncSL = QuantityUnits(b.ncSL);
    r.ncJE = AmountUnits(b.ncJE);
    r.SL = QuantityUnits(b.SL);
    r.JE = AmountUnits(b.JE);
    r.jfslYJ = QuantityUnits(b.jfslYJ);
    r.jfjeYJ = AmountUnits(b.jfjeYJ);
    r.dfslYJ = QuantityUnits(b.dfslYJ);
    r.dfjeYJ = AmountUnits(b.dfjeYJ);
    r.jfslLJ = QuantityUnits(b.jfslLJ);
    r.jfjeLJ = AmountUnits(b.jfjeLJ);
    r.dfslLJ = QuantityUnits(b.dfslLJ);
    r.dfjeLJ = AmountUnits(b.dfjeLJ);
    r.slYE = QuantityUnits(b.slYE);
    r.jeYE = AmountUnits(b.jeYE);
    rows->append(std::move(r));
  }
  return true;
}

QString CrossSetText(const LedgerSet& set) {
  // Builds the set's name followed by its start year and month and its bookkeeping (记账) year and
  // month, each pair joined with a point.
  return set.name + QStringLiteral("(启用年月:") + set.beginYear + QStringLiteral(".") + set.beginMonth +
         QStringLiteral(";") + QStringLiteral(" 记账年月:") + set.jzYear + QStringLiteral(".") + set.jzMonth +
         QStringLiteral(")");
}
