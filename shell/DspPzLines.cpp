#include "shell/DspPzLines.h"

#include "foundation/MyDBUtils.h"
#include "shell/DspMxRows.h"

QString VoucherLineOrder(const QString& pzOrder) {
  if (pzOrder == QLatin1String("0")) return QStringLiteral(" order by XhInPzh ");
  return QStringLiteral(" order by     dfje ,    jfje ");
}

VoucherOrigin VoucherOriginOf(const QString& bz, bool isAuto) {
  if (isAuto) return VoucherOrigin::Generated;
  if (bz.startsWith(QLatin1String("import_"), Qt::CaseInsensitive)) return VoucherOrigin::Imported;
  return VoucherOrigin::Typed;
}

bool IsBudgetCategory(const QString& lb) { return lb.size() == 2 && lb.startsWith(QLatin1Char('1')); }

double AddToTotal(double total, double value) { return RoundHalfEven(total + value, 2); }

namespace {

QString fieldText(jetdb::Dataset& q, const char* name) {
  const jetdb::Field f = q.fieldByName(QLatin1String(name));
  if (f.isNull()) return {};
  const QVariant v = f.value();
  if (v.typeId() == QMetaType::Double) return PlainNumber(v.toDouble());
  return f.asString();
}

}  // namespace

VoucherView ReadVoucherView(const QString& dbName, const QString& year, const QString& month,
                            const QString& voucherNo, const QString& lineOrder) {
  VoucherView view;
  QString y, m, n;
  if (!SqlNumberText(year, y) || !SqlNumberText(month, m) || !SqlNumberText(voucherNo, n)) return view;
  DbQuery lines, accounts, items;
  const QString sql = QStringLiteral("select * from pzGL where (year=") + y +
                      QStringLiteral(") and (month=") + m + QStringLiteral(") and (pzh=") + n +
                      QStringLiteral(")") + lineOrder;
  if (!OpenQuery(lines, dbName, sql, false, {}, {}, {}, {}, true) ||
      !OpenQuery(accounts, dbName, QStringLiteral("select dm,mc,fx,sx,lb from kjkmEndALL"), false, {}, {}, {},
                 {}, true) ||
      !OpenQuery(items, dbName, QStringLiteral("select id,mc,sx from fzkmGL "), false, {}, {}, {}, {}, true))
    return view;
  auto itemName = [&](qlonglong id, QString* attribute) {
    items->setFilter(QStringLiteral("(id=") + QString::number(id) + QStringLiteral(")"));
    items->setFiltered(true);
    items->first();
    if (items->eof()) return QString();
    if (attribute) *attribute = fieldText(*items, "sx");
    return fieldText(*items, "mc");
  };
  for (lines->first(); !lines->eof(); lines->next()) {
    if (!view.found) {
      view.found = true;
      view.day = fieldText(*lines, "day");
      view.pzh2 =
          lines->fieldByName(QStringLiteral("pzh2")).asInteger() != 0 ? fieldText(*lines, "pzh2") : QString();
      view.fjs = fieldText(*lines, "fjs");
      view.bz = fieldText(*lines, "bz");
      view.isAuto = lines->fieldByName(QStringLiteral("IsAuto")).asBoolean();
    }
    QStringList r;
    for (int c = 0; c < kDspPzCols; ++c) r << QString();
    r[PzColZy] = fieldText(*lines, "zy");
    const QString code = fieldText(*lines, "kjdm");
    accounts->setFilter(QStringLiteral("(dm=") + SqlQuoted(code) + QStringLiteral(")"));
    accounts->setFiltered(true);
    accounts->first();
    if (!accounts->eof()) {
      r[PzColKm] = fieldText(*accounts, "mc");
      r[PzColKjsx] = fieldText(*accounts, "sx");
      r[PzColLb] = fieldText(*accounts, "lb");
    }
    const qlonglong fzdm1 = lines->fieldByName(QStringLiteral("fzdm1")).asInteger();
    if (fzdm1 >= 1) {
      r[PzColFz] = itemName(fzdm1, &r[PzColFzsx]);
    } else {
      r[PzColFzsx] = QStringLiteral("0");
    }
    const qlonglong fzdm2 = lines->fieldByName(QStringLiteral("fzdm2")).asInteger();
    if (fzdm2 >= 1) r[PzColFzmc2] = itemName(fzdm2, nullptr);
    const double jf = lines->fieldByName(QStringLiteral("jfje")).asFloat();
    const double df = lines->fieldByName(QStringLiteral("dfje")).asFloat();
    r[PzColJf] = fieldText(*lines, "jfje");
    r[PzColDf] = fieldText(*lines, "dfje");
    r[PzColKjdm] = code;
    r[PzColFzdm1] = fieldText(*lines, "fzdm1");
    r[PzColFzdm2] = fieldText(*lines, "fzdm2");
    r[PzColQtxx1] = fieldText(*lines, "qtxx1");
    r[PzColQtxx2] = fieldText(*lines, "qtxx2");
    r[PzColJfsl] = fieldText(*lines, "jfsl");
    r[PzColJfdj] = fieldText(*lines, "jfdj");
    r[PzColDfsl] = fieldText(*lines, "dfsl");
    r[PzColDfdj] = fieldText(*lines, "dfdj");
    r[PzColBz] = fieldText(*lines, "bz");
    r[PzColId] = fieldText(*lines, "id");
    r[PzColLineKjsx] = fieldText(*lines, "kjsx");
    r[PzColLineFzsx] = fieldText(*lines, "fzsx");
    view.jfTotal = AddToTotal(view.jfTotal, jf);
    view.dfTotal = AddToTotal(view.dfTotal, df);
    view.rows << r;
  }
  CloseQuery(lines, true);
  CloseQuery(accounts, true);
  CloseQuery(items, true);
  return view;
}
