#include "vouchers/PzTools.h"

#include "platform/db/Dataset.h"
#include "platform/db/JetValue.h"

using namespace pzsr;

namespace pztools {

int FirstFillRow(int lineRows) { return lineRows <= 1 ? 1 : lineRows + 1; }

StoredLine ReadStoredLine(jetdb::Dataset& d, LineFields fields) {
  auto f = [&d](const char* name) { return d.fieldByName(QLatin1String(name)).asString(); };
  StoredLine l;
  l.zy = f("zy");
  l.kjdm = f("kjdm");
  l.fzdm1 = f("fzdm1");
  l.qtxx1 = f("qtxx1");
  if (fields == LineFields::Voucher) {
    l.kjsx = f("kjsx");
    l.fzsx = f("fzsx");
    l.fzdm2 = f("fzdm2");
    l.qtxx2 = f("qtxx2");
  }
  l.jfSL = f("jfSL");
  l.jfDJ = f("jfDJ");
  l.jfJE = f("jfJE");
  l.dfSL = f("dfSL");
  l.dfDJ = f("dfDJ");
  l.dfJE = f("dfJE");
  return l;
}

namespace {

void PutAccountInfo(Line& l, const QString& kjdm, const AccountMap& accounts) {
  const auto a = accounts.constFind(kjdm);
  if (a == accounts.constEnd()) return;
  l[ColKmMc] = a->mc;
  l[ColKjsx] = a->sx;
  l[ColLb] = a->lb;
  l[ColFx] = a->fx;
}

QString ItemName(const QString& id, const ItemMap& items) {
  const auto it = items.constFind(id.trimmed().toLongLong());
  return it == items.constEnd() ? QString() : it->mc;
}

QString ItemAttribute(const QString& id, const ItemMap& items) {
  const auto it = items.constFind(id.trimmed().toLongLong());
  return it == items.constEnd() ? QString() : it->sx;
}

}  // namespace

Line TemplateGridLine(const StoredLine& t, const AccountMap& accounts, const ItemMap& items, bool withText,
                      bool withAmounts) {
  Line l;
  PadLine(l);
  if (withText) l[ColZy] = t.zy;
  PutAccountInfo(l, t.kjdm, accounts);
  l[ColKjsxRead] = l[ColKjsx];
  l[ColFzMc] = ItemName(t.fzdm1, items);
  l[ColFzsx] = ItemAttribute(t.fzdm1, items);
  l[ColFzsxRead] = l[ColFzsx];
  l[ColKjdm] = t.kjdm;
  l[ColFzdm1] = t.fzdm1;
  l[ColQtxx1] = t.qtxx1;
  if (withAmounts) {
    l[ColJfJe] = t.jfJE;
    l[ColDfJe] = t.dfJE;
    l[ColJfSl] = t.jfSL;
    l[ColJfDj] = t.jfDJ;
    l[ColDfSl] = t.dfSL;
    l[ColDfDj] = t.dfDJ;
  }
  l[ColMark] = QStringLiteral("*");
  return l;
}

QString ReversalText(const QString& year, const QString& month, const QString& pzh) {
  return QStringLiteral("冲销") + year + QStringLiteral("年") + month + QStringLiteral("月") + pzh +
         QStringLiteral("号凭证");
}

QString NegatedText(const QString& text) {
  const double v = CellNumber(text);
  return v == 0 ? QStringLiteral("0") : NumberCellText(-v);
}

Line CopiedGridLine(const StoredLine& s, const AccountMap& accounts, const ItemMap& items, bool reverse,
                    const QString& year, const QString& month, const QString& pzh) {
  Line l;
  PadLine(l);
  PutAccountInfo(l, s.kjdm, accounts);
  if (jetdb::leadingNumber(s.fzdm1) < 1) {
    l[ColFzMc].clear();
    l[ColFzsx] = QStringLiteral("0");
  } else {
    l[ColFzMc] = ItemName(s.fzdm1, items);
    l[ColFzsx] = ItemAttribute(s.fzdm1, items);
  }
  l[ColFzdm2Mc] = jetdb::leadingNumber(s.fzdm2) < 1 ? QString() : ItemName(s.fzdm2, items);
  l[ColZy] = reverse ? ReversalText(year, month, pzh) : s.zy;
  l[ColKjdm] = s.kjdm;
  l[ColFzdm1] = s.fzdm1;
  l[ColFzdm2] = s.fzdm2;
  l[ColQtxx1] = s.qtxx1;
  l[ColQtxx2] = s.qtxx2;
  l[ColJfDj] = s.jfDJ;
  l[ColDfDj] = s.dfDJ;
  l[ColKjsxRead] = s.kjsx;
  l[ColFzsxRead] = s.fzsx;
  l[ColJfJe] = reverse ? NegatedText(s.jfJE) : s.jfJE;
  l[ColDfJe] = reverse ? NegatedText(s.dfJE) : s.dfJE;
  l[ColJfSl] = reverse ? NegatedText(s.jfSL) : s.jfSL;
  l[ColDfSl] = reverse ? NegatedText(s.dfSL) : s.dfSL;
  // A new line of the voucher being entered: no line id, to be written.
  l[ColId].clear();
  l[ColBz].clear();
  l[ColMark] = QStringLiteral("*");
  return l;
}

}  // namespace pztools
