/*
 * Loads the three automatic-voucher definition tables into lists of plain structs, in the sort
 * orders the queries give, and answers questions about one head from them. Reader opens a query
 * when constructed and reads columns by name, returning empty text or zero for a column the table
 * lacks, so the matching struct field keeps that value. detailsOf and taxesOf filter the loaded
 * lists by bh without re-sorting. AutoVoucherDueIn and the two interval texts work from a head's
 * begin, end and iWhen fields alone. AutoVoucherAccountsNamed walks a head's class-specific
 * columns, detail lines and tax entries, splitting tax code lists with AutoVoucherCodeList.
 */
#include "periodend/AutoVoucherDefs.h"

#include <QSet>

#include "foundation/MyUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace {

class Reader {
 public:
  Reader(const jetdb::ConnectionPtr& db, const QString& sql) {
    m_q.setConnection(db);
    m_q.setSql(sql);
    m_q.open();
  }
  jetdb::Dataset& q() { return m_q; }
  QString text(const char* name) {
    // findField is checked before reading, so a column missing from the table reads as empty text,
    // 0 or 0.0 instead of a value.
    const jetdb::Field f = m_q.findField(QLatin1String(name));
    return f.isValid() ? f.asString() : QString();
  }
  qint64 integer(const char* name) {
    const jetdb::Field f = m_q.findField(QLatin1String(name));
    return f.isValid() ? f.asInteger() : 0;
  }
  double number(const char* name) {
    const jetdb::Field f = m_q.findField(QLatin1String(name));
    return f.isValid() ? f.asFloat() : 0.0;
  }

 private:
  jetdb::Dataset m_q;
};

}  // namespace

// A linear scan that keeps the loaded order, so one definition's lines come by zdy_XhInBH, then
// fromKjdm. An unknown bh gives an empty list.
QList<AutoVoucherDetail> AutoVoucherDefinitions::detailsOf(int bh) const {
  QList<AutoVoucherDetail> out;
  for (const AutoVoucherDetail& d : details)
    if (d.bh == bh) out << d;
  return out;
}

QList<AutoVoucherTaxEntry> AutoVoucherDefinitions::taxesOf(int bh) const {
  QList<AutoVoucherTaxEntry> out;
  for (const AutoVoucherTaxEntry& t : taxes)
    if (t.bh == bh) out << t;
  return out;
}

AutoVoucherDefinitions ReadAutoVoucherDefinitions(const jetdb::ConnectionPtr& db) {
  AutoVoucherDefinitions defs;
  {
    // Only heads with iWhere 0 or 2 are loaded. Codes are trimmed as they are read, while texts
    // such as zy0 and the amount formulas are kept as stored.
    Reader r(db,
             QStringLiteral("select * from pzAutoMcGL2 where ((iWhere=0) or (iWhere=2)) order by xh,LB,bh"));
    for (r.q().first(); !r.q().eof(); r.q().next()) {
      AutoVoucherHead h;
      h.xh = int(r.integer("xh"));
      h.bh = int(r.integer("bh"));
      h.LB = r.text("LB").trimmed();
      h.zy0 = r.text("zy0");
      h.fjs = int(r.integer("fjs"));
      h.iWhere = int(r.integer("iWhere"));
      h.iWhen = int(r.integer("iWhen"));
      h.beginY = int(r.integer("beginY"));
      h.beginM = int(r.integer("beginM"));
      h.endY = int(r.integer("endY"));
      h.endM = int(r.integer("endM"));
      h.km_sp = r.text("km_sp").trimmed();
      h.km_sr = r.text("km_sr").trimmed();
      h.km_cb = r.text("km_cb").trimmed();
      h.km_cb_Fzdm1 = r.integer("km_cb_Fzdm1");
      h.km_dj = int(r.integer("km_dj"));
      h.toKjdm = r.text("toKjdm").trimmed();
      h.toKjfx = int(r.integer("toKjfx"));
      h.toFzdm1 = r.integer("toFzdm1");
      h.toUseYe = int(r.integer("toUseYe"));
      h.bz = r.text("bz").trimmed();
      defs.heads << h;
    }
  }
  {
    Reader r(db, QStringLiteral("select * from pzAutoDyGL2 order by bh,zdy_XhInBH,fromKjdm"));
    for (r.q().first(); !r.q().eof(); r.q().next()) {
      AutoVoucherDetail d;
      d.bh = int(r.integer("bh"));
      d.zdy_XhInBH = int(r.integer("zdy_XhInBH"));
      d.zdy_zy1 = r.text("zdy_zy1");
      d.zdy_Kjdm = r.text("zdy_Kjdm").trimmed();
      d.zdy_Fzdm1 = r.integer("zdy_Fzdm1");
      d.zdy_jfje = r.text("zdy_jfje");
      d.zdy_dfje = r.text("zdy_dfje");
      d.zdy_jfsl = r.text("zdy_jfsl");
      d.zdy_dfsl = r.text("zdy_dfsl");
      d.fromKjdm = r.text("fromKjdm").trimmed();
      d.fromKjfx = int(r.integer("fromKjfx"));
      d.fromFzdm1 = r.integer("fromFzdm1");
      d.bz = r.text("bz");
      defs.details << d;
    }
  }
  {
    Reader r(db, QStringLiteral("select * from pzAutoMcGL2_1 order by bh,xh"));
    for (r.q().first(); !r.q().eof(); r.q().next()) {
      AutoVoucherTaxEntry t;
      t.bh = int(r.integer("bh"));
      t.xh = int(r.integer("xh"));
      t.zy1 = r.text("zy1");
      t.condi_if = int(r.integer("condi_if"));
      t.condi_kjdmStr = r.text("condi_kjdmStr");
      t.condi_fetchMode = int(r.integer("condi_fetchMode"));
      t.condi_calcMode = int(r.integer("condi_calcMode"));
      t.condi_p1 = r.number("condi_p1");
      t.condi_p2 = r.number("condi_p2");
      t.num_kjdmStr = r.text("num_kjdmStr");
      t.num_fetchMode = int(r.integer("num_fetchMode"));
      t.num_neg_is_0 = int(r.integer("num_neg_is_0"));
      t.num_calcMode = int(r.integer("num_calcMode"));
      // num_p1 to num_p5 and num_r1 to num_r5 fill the arrays at indexes 0 to 4, in that order.
      static const char* const p[] = {"num_p1", "num_p2", "num_p3", "num_p4", "num_p5"};
      static const char* const rt[] = {"num_r1", "num_r2", "num_r3", "num_r4", "num_r5"};
      for (int i = 0; i < 5; ++i) {
        t.num_p[i] = r.number(p[i]);
        t.num_r[i] = r.number(rt[i]);
      }
      t.num_roundTo = int(r.integer("num_roundTo"));
      t.jf_Kjdm = r.text("jf_Kjdm").trimmed();
      t.jf_Kjsx = int(r.integer("jf_Kjsx"));
      t.jf_Fzdm1 = r.integer("jf_Fzdm1");
      t.df_Kjdm = r.text("df_Kjdm").trimmed();
      t.df_Kjsx = int(r.integer("df_Kjsx"));
      t.df_Fzdm1 = r.integer("df_Fzdm1");
      defs.taxes << t;
    }
  }
  return defs;
}

AutoVoucherDue AutoVoucherDueIn(const AutoVoucherHead& head, int year, int month) {
  // A zero end means no end, and 9999 with month 12 comes after any real period. Periods compare
  // as year * 100 + month, and a beginY of 0 puts the start before every period.
  const int endY = head.endY == 0 ? 9999 : head.endY;
  const int endM = head.endM == 0 ? 12 : head.endM;
  const int at = year * 100 + month;
  if (at < head.beginY * 100 + head.beginM || at > endY * 100 + endM) return AutoVoucherDue::OutsideInterval;
  // Quarter ends are months 3, 6, 9 and 12. Because the interval test comes first, a paused head
  // outside its interval reports OutsideInterval, not Paused.
  if (head.iWhen == 1 && month % 3 != 0) return AutoVoucherDue::QuarterEndOnly;
  if (head.iWhen == 2 && month != 12) return AutoVoucherDue::YearEndOnly;
  if (head.iWhen == 3) return AutoVoucherDue::Paused;
  return AutoVoucherDue::Due;
}

QString AutoVoucherIntervalFrom(const AutoVoucherHead& head) {
  // beginY 0 shows the open start; otherwise beginM is shown as stored.
  if (head.beginY == 0) return QStringLiteral("开始");
  return QString::number(head.beginY) + QLatin1Char('.') + QString::number(head.beginM);
}

QString AutoVoucherIntervalTo(const AutoVoucherHead& head) {
  // An endY of 0 or 9999 shows as no end, and endM 0 shows as 12, as AutoVoucherDueIn reads it.
  if (head.endY == 0 || head.endY == 9999) return QStringLiteral("永久");
  return QString::number(head.endY) + QLatin1Char('.') + QString::number(head.endM == 0 ? 12 : head.endM);
}

QStringList AutoVoucherCodeList(const QString& list) {
  QStringList items(30);
  // When SplitList reports failure, the whole trimmed text is taken as one code.
  if (!SplitList(list, QStringLiteral(","), items)) items = QStringList{list.trimmed()};
  QStringList codes;
  for (const QString& raw : items) {
    const QString code = raw.trimmed();
    // Stops at the first empty entry: a split giving 5001, an empty entry and 5051 yields only
    // 5001.
    if (code.isEmpty()) break;
    codes << code;
  }
  return codes;
}

QList<AutoVoucherAccountUse> AutoVoucherAccountsNamed(const AutoVoucherHead& head,
                                                      const QList<AutoVoucherDetail>& details,
                                                      const QList<AutoVoucherTaxEntry>& taxes) {
  QList<AutoVoucherAccountUse> uses;
  QSet<QString> seen;
  // Removes duplicates by folded code and keeps the first spelling, trimmed. A later booked use of
  // a code first added as fetched marks it booked, so a goods account equal to the cost account
  // ends up booked. An empty code is kept once like any other.
  const auto add = [&](const QString& code, bool booked) {
    const QString key = code.trimmed().toUpper();
    for (AutoVoucherAccountUse& u : uses)
      if (booked && u.code.trimmed().toUpper() == key) u.booked = true;
    if (seen.contains(key)) return;
    seen.insert(key);
    uses << AutoVoucherAccountUse{code.trimmed(), booked};
  };
  // A head with no class, or with a class other than 0, 1, 2, 4 or 6, names no accounts.
  switch (head.classCode().unicode()) {
    case '0':
      // A custom line names its account only when its debit or credit amount text is filled.
      for (const AutoVoucherDetail& d : details)
        if (!d.zdy_jfje.trimmed().isEmpty() || !d.zdy_dfje.trimmed().isEmpty()) add(d.zdy_Kjdm, true);
      break;
    case '1':
      // The income and goods accounts stand for everything under them; the
      // goods are credited on the leaf that holds each item.
      add(head.km_sp, false);
      add(head.km_sr, false);
      add(head.km_cb, true);
      break;
    case '2':
      add(head.toKjdm, true);
      for (const AutoVoucherDetail& d : details)
        if (!d.fromKjdm.trimmed().isEmpty()) add(d.fromKjdm, true);
      break;
    case '4':
      add(head.km_sp, true);
      add(head.toKjdm, true);
      break;
    case '6':
      for (const AutoVoucherTaxEntry& t : taxes) {
        // A tax entry's two accounts are added only as a pair. Its condition list is added only
        // when condi_if is set, and its amount list always.
        if (!t.jf_Kjdm.trimmed().isEmpty() && !t.df_Kjdm.trimmed().isEmpty()) {
          add(t.jf_Kjdm, true);
          add(t.df_Kjdm, true);
        }
        if (t.condi_if != 0)
          for (const QString& c : AutoVoucherCodeList(t.condi_kjdmStr)) add(c, false);
        for (const QString& c : AutoVoucherCodeList(t.num_kjdmStr)) add(c, false);
      }
      break;
    default:
      break;
  }
  return uses;
}
