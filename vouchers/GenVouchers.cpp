#include "vouchers/GenVouchers.h"

#include <algorithm>

#include "foundation/AccountSide.h"
#include "foundation/ChartLeaves.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/os/Decimal15.h"

using pzsr::Line;

namespace genpz {
namespace {

QString str(DbQuery& q, const char* name) { return q->fieldByName(QString::fromLatin1(name)).asString(); }
double num(DbQuery& q, const char* name) { return q->fieldByName(QString::fromLatin1(name)).asFloat(); }
QString amountText(double v) { return decimal15::plainText(RoundToDecimals(v, 2)); }

struct Account {
  QString mc, sx, lb, fx;
};
QMap<QString, Account> LeafAccounts(const QString& db) {
  QMap<QString, Account> out;
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from kjkmEndALL "))) return out;
  for (q->first(); !q->eof(); q->next())
    out.insert(str(q, "dm"), Account{str(q, "mc"), str(q, "sx"), str(q, "lb"), str(q, "fx")});
  return out;
}
struct Item {
  QString mc, sx;
};
QMap<qlonglong, Item> Items(const QString& db) {
  QMap<qlonglong, Item> out;
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select id,mc,sx from fzkmGL"))) return out;
  for (q->first(); !q->eof(); q->next())
    out.insert(q->fieldByName(QStringLiteral("id")).asInteger(), Item{str(q, "mc"), str(q, "sx")});
  return out;
}
QString orZero(const QString& s) { return s.isEmpty() ? QStringLiteral("0") : s; }

// The chart for the shared leaf test; false after the data layer's message.
bool ReadChart(const QString& db, ChartLeaves* chart) {
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select dm,mc,mj from kjkmGL"))) return false;
  for (q->first(); !q->eof(); q->next())
    chart->add(str(q, "dm"), str(q, "mc"), q->fieldByName(QStringLiteral("mj")).asBoolean());
  return true;
}

}  // namespace

DepreciationStatus DepreciationLines(const QString& db, const QString& year, const QString& month,
                                     QList<Line>* lines, QStringList* faults) {
  lines->clear();
  if (faults) faults->clear();
  DbQuery acc;
  if (!OpenQuery(acc, db, QStringLiteral("select * from kjkmEndALL ")))
    return DepreciationStatus::NoDepreciationAccount;
  acc->setFilter(QStringLiteral("(sx=13)"));
  acc->setFiltered(true);
  if (acc->isEmpty()) return DepreciationStatus::NoDepreciationAccount;
  acc->first();
  const QString a = str(acc, "dm");
  const Account A{str(acc, "mc"), str(acc, "sx"), str(acc, "lb"), str(acc, "fx")};

  DbQuery assets;
  if (!OpenQuery(assets, db, QStringLiteral("select * from gdzc2_zjb1"), false, year, month,
                 QStringLiteral("0")))
    return DepreciationStatus::NoAssets;
  assets->setFilter(QStringLiteral("(netValue2>=0.0049)"));
  assets->setFiltered(true);
  if (assets->isEmpty()) return DepreciationStatus::NoAssets;
  DbQuery perAccount;
  if (!OpenQuery(perAccount, db, QStringLiteral("SELECT * FROM gdzc2_zjb2 "), false, year, month,
                 QStringLiteral("0")))
    return DepreciationStatus::NoAssets;
  const QMap<QString, Account> accounts = LeafAccounts(db);
  const QMap<qlonglong, Item> items = Items(db);
  ChartLeaves chart;
  if (!ReadChart(db, &chart)) return DepreciationStatus::NoAssets;
  // Nothing is charged to a parent or a missing account: each is named with
  // the assets charged to it.
  QStringList unfit;
  for (assets->first(); !assets->eof(); assets->next()) {
    const QString code = str(assets, "f_kjdm").trimmed();
    const QString fault = chart.fault(code);
    if (fault.isEmpty()) continue;
    const QString text = fault + QStringLiteral("（固定资产 ") + str(assets, "mc").trimmed() +
                         QStringLiteral(" 的折旧费科目）");
    if (!unfit.contains(text)) unfit << text;
  }
  if (!unfit.isEmpty()) {
    if (faults) *faults = unfit;
    return DepreciationStatus::AccountsUnfit;
  }

  const QString zy = QStringLiteral("自动计提折旧");
  QList<Line> credits;
  double creditTotal = 0;
  for (assets->first(); !assets->eof(); assets->next()) {
    const double amount = RoundToDecimals(std::min(num(assets, "zj1m"), num(assets, "netValue2")), 2);
    creditTotal = RoundToDecimals(creditTotal + amount, 2);
    Line l;
    pzsr::PadLine(l);
    l[pzsr::ColZy] = zy;
    l[pzsr::ColKmMc] = A.mc;
    l[pzsr::ColFzMc] = str(assets, "mc");
    l[pzsr::ColJfJe] = QStringLiteral("0.00");
    l[pzsr::ColDfJe] = amountText(amount);
    l[pzsr::ColKjdm] = a;
    l[pzsr::ColKjsx] = orZero(A.sx);
    l[8] = str(assets, "id");
    l[pzsr::ColFzsx] = QStringLiteral("0");
    for (int c = 10; c <= 16; ++c) l[c] = QStringLiteral("0");
    l[pzsr::ColMark] = QStringLiteral("*");
    l[pzsr::ColKjsxRead] = orZero(A.sx);
    l[pzsr::ColFzsxRead] = QStringLiteral("0");
    l[pzsr::ColLb] = A.lb;
    l[pzsr::ColFx] = A.fx;
    credits.append(l);
  }
  double debitSoFar = 0;
  int j = 0;
  const int n = perAccount->recordCount();
  for (perAccount->first(); !perAccount->eof(); perAccount->next(), ++j) {
    double amount = RoundToDecimals(num(perAccount, "zj1m_km"), 2);
    if (j == n - 1) amount = RoundToDecimals(creditTotal - debitSoFar, 2);
    debitSoFar = RoundToDecimals(debitSoFar + amount, 2);
    const QString code = str(perAccount, "f_kjdm");
    const Account ac = accounts.value(code);
    const qlonglong itemId = perAccount->fieldByName(QStringLiteral("f_fzdm1")).asInteger();
    const Item it = items.value(itemId);
    Line l;
    pzsr::PadLine(l);
    l[pzsr::ColZy] = zy;
    l[pzsr::ColKmMc] = ac.mc;
    l[pzsr::ColFzMc] = it.mc;
    l[pzsr::ColJfJe] = amountText(amount);
    l[pzsr::ColDfJe] = QStringLiteral("0.00");
    l[pzsr::ColKjdm] = code;
    l[pzsr::ColKjsx] = orZero(ac.sx);
    l[8] = QString::number(itemId);
    l[pzsr::ColFzsx] = orZero(it.sx);
    for (int c = 10; c <= 16; ++c) l[c] = QStringLiteral("0");
    l[pzsr::ColMark] = QStringLiteral("*");
    l[pzsr::ColKjsxRead] = orZero(ac.sx);
    l[pzsr::ColFzsxRead] = orZero(it.sx);
    l[pzsr::ColLb] = ac.lb;
    l[pzsr::ColFx] = ac.fx;
    lines->append(l);
  }
  lines->append(credits);
  return DepreciationStatus::Ok;
}

QMap<QString, double> MonthRates(const QString& year, const QString& month) {
  QMap<QString, double> out;
  const int m = month.toInt();
  if (m < 1 || m > 12) return out;
  DbQuery q;
  if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                 QStringLiteral("select * from wbGL2 where ([year]=") + QString::number(year.toInt()) +
                     QStringLiteral(") order by mc")))
    return out;
  const QString field = QStringLiteral("m") + QString::number(m);
  for (q->first(); !q->eof(); q->next()) {
    const double r = q->fieldByName(field).asFloat();
    if (r != 0) out.insert(q->fieldByName(QStringLiteral("mc")).asString(), r);
  }
  return out;
}

bool RevaluationLines(const QString& db, const QString& year, const QString& month,
                      const RevaluationInput& in, RevaluationResult* out) {
  out->lines.clear();
  out->currenciesWithoutRate.clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from wb_ye_mc"), false, QStringLiteral("0"),
                 QStringLiteral("z"), year, month))
    return false;
  // These lines carry the account's own name, not its full name.
  QMap<QString, Account> accounts;
  {
    DbQuery k;
    if (!OpenQuery(k, db, QStringLiteral("select * from kjkmGL order by dm"))) return false;
    for (k->first(); !k->eof(); k->next())
      accounts.insert(str(k, "dm"), Account{str(k, "mc"), str(k, "sx"), str(k, "lb"), str(k, "fx")});
  }
  const QMap<qlonglong, Item> items = Items(db);
  const QString zy = QStringLiteral("期末自动调汇");
  double total = 0;
  for (q->first(); !q->eof(); q->next()) {
    const QString code = str(q, "kjdm");
    if (!in.accounts.contains(code)) continue;
    const QString currency = str(q, "wbMC");
    const double rate = in.rates.value(currency, 0);
    if (rate == 0) {
      // Revaluing at no rate would reverse the whole book amount.
      if (!out->currenciesWithoutRate.contains(currency)) out->currenciesWithoutRate.append(currency);
      continue;
    }
    const double book = num(q, "jeYE");
    const double value = num(q, "slYE") * rate;
    if (RoundToDecimals(value, 2) == RoundToDecimals(book, 2)) continue;
    double d = 0, c = 0;
    const bool debitSide = IsDebitSide(q->fieldByName(QStringLiteral("kjfx")));
    if (debitSide) {
      if (value >= book)
        d = value - book;
      else
        c = book - value;
    } else {
      if (value >= book)
        c = value - book;
      else
        d = book - value;
    }
    d = RoundToDecimals(d, 2);
    c = RoundToDecimals(c, 2);
    total = RoundToDecimals(total + c - d, 2);
    const qlonglong itemId = q->fieldByName(QStringLiteral("fzdm1")).asInteger();
    Line l;
    pzsr::PadLine(l);
    l[pzsr::ColZy] = zy;
    l[pzsr::ColKmMc] = accounts.value(code).mc;
    l[pzsr::ColFzMc] = items.value(itemId).mc;
    l[pzsr::ColJfJe] = decimal15::plainText(d);
    l[pzsr::ColDfJe] = decimal15::plainText(c);
    l[pzsr::ColKjdm] = code;
    l[pzsr::ColKjsx] = str(q, "kjsx");
    l[8] = QString::number(itemId);
    l[pzsr::ColFzsx] = QStringLiteral("1");
    for (int col = 10; col <= 12; ++col) l[col] = QStringLiteral("0");
    for (int col = 13; col <= 16; ++col) l[col] = QStringLiteral("0.0");
    l[pzsr::ColBz] = QStringLiteral("1");
    l[pzsr::ColMark] = QStringLiteral("*");
    l[pzsr::ColKjsxRead] = str(q, "kjsx");
    l[pzsr::ColFzsxRead] = QStringLiteral("1");
    l[pzsr::ColLb] = str(q, "kjlb");
    l[pzsr::ColFx] = str(q, "kjfx");
    out->lines.append(l);
  }
  std::sort(out->currenciesWithoutRate.begin(), out->currenciesWithoutRate.end());
  if (out->lines.isEmpty()) return true;
  const Account g = accounts.value(in.gainAccount);
  Line l;
  pzsr::PadLine(l);
  l[pzsr::ColZy] = zy;
  l[pzsr::ColKmMc] = g.mc;
  l[pzsr::ColJfJe] = decimal15::plainText(total);
  l[pzsr::ColDfJe] = QStringLiteral("0.00");
  l[pzsr::ColKjdm] = in.gainAccount;
  l[pzsr::ColKjsx] = orZero(g.sx);
  l[8] = QStringLiteral("0");
  l[pzsr::ColFzsx] = QStringLiteral("0");
  for (int col = 10; col <= 12; ++col) l[col] = QStringLiteral("0");
  for (int col = 13; col <= 16; ++col) l[col] = QStringLiteral("0.0");
  l[pzsr::ColMark] = QStringLiteral("*");
  l[pzsr::ColKjsxRead] = orZero(g.sx);
  l[pzsr::ColFzsxRead] = QStringLiteral("0");
  l[pzsr::ColLb] = g.lb;
  l[pzsr::ColFx] = g.fx;
  out->lines.append(l);
  return true;
}

int AmortisationVoucherCount(const QString& db, const QString& year, const QString& month) {
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from dtyt_pzh"), false, QStringLiteral("0"),
                 QStringLiteral("z"), year, month))
    return 0;
  return q->recordCount();
}

int FirstTakenNumber(const QString& db, const QString& year, const QString& month, int start, int count) {
  for (int p = start; p < start + count; ++p) {
    DbQuery q;
    if (!OpenQuery(q, db,
                   QStringLiteral("select distinct year,month,pzh from pzGL where (year =") + year +
                       QStringLiteral(") and ") + QStringLiteral("(month=") + month +
                       QStringLiteral(") and ") + QStringLiteral("(pzh  =") + QString::number(p) +
                       QStringLiteral(")")))
      return p;
    if (!q->isEmpty()) return p;
  }
  return 0;
}

int WriteAmortisationVouchers(const QString& db, const QString& year, const QString& month, int start,
                              const SignatureNames& names) {
  const QString z = QStringLiteral("0"), last = QStringLiteral("z");
  DbQuery pairs, jf, df;
  if (!OpenQuery(pairs, db, QStringLiteral("select * from dtyt_pzh"), false, z, last, year, month) ||
      !OpenQuery(jf, db, QStringLiteral("select * from dtyt_jf"), false, z, last, year, month) ||
      !OpenQuery(df, db, QStringLiteral("select * from dtyt_df"), false, z, last, year, month))
    return -1;
  const QMap<QString, Account> accounts = LeafAccounts(db);
  ChartLeaves chart;
  if (!ReadChart(db, &chart)) return -1;
  QStringList unfit;
  auto check = [&](DbQuery& q, const char* account) {
    for (q->first(); !q->eof(); q->next()) {
      const QString fault = chart.fault(str(q, account));
      if (fault.isEmpty()) continue;
      const QString source = str(q, "kjdm_yz").trimmed();
      const QString text = fault + QStringLiteral("（摊销或预提项目 ") + source + u' ' + chart.name(source) +
                           u'（' + str(q, "f_lb") + QStringLiteral("））");
      if (!unfit.contains(text)) unfit << text;
    }
  };
  check(jf, "kjdm_jf");
  check(df, "kjdm_df");
  if (!unfit.isEmpty()) {
    ShowError(QStringLiteral("以下科目不能记账，没有生成任何摊销、预提凭证：\n\n") + unfit.join(u'\n') +
              QStringLiteral("\n\n请在[录入摊销或预提基本信息]中把这些项目所记的科目改为末级科目后再生成。"));
    return -1;
  }
  const int y = year.toInt(), m = month.toInt();
  QStringList statements;
  int p = start, vouchers = 0;
  for (pairs->first(); !pairs->eof(); pairs->next(), ++p, ++vouchers) {
    const QString source = str(pairs, "kjdm_yz");
    const QString kind = str(pairs, "f_lb");
    const QString zy = QStringLiteral("期末自动") +
                       (kind == QStringLiteral("预提类") ? QStringLiteral("预提") : QStringLiteral("摊销")) +
                       accounts.value(source).mc + QStringLiteral("项目");
    const QString filter = QStringLiteral("(kjdm_yz=") + SqlQuoted(source) + QStringLiteral(") and (f_lb=") +
                           SqlQuoted(kind) + QStringLiteral(")");
    int k = 0;
    auto line = [&](const QString& code, qlonglong item, double debit, double credit) {
      ++k;
      const QString sx = accounts.contains(code) ? orZero(accounts.value(code).sx) : QStringLiteral("0");
      statements << QStringLiteral(
                        "insert into pzGL (IsAuto, zdRen, shRen, jzRen, zgRen, [year], [month], [day], pzh, "
                        "XhInPzh, "
                        "fjs, zy, kjdm, fzdm1, kjsx, fzsx, jfSL, jfDJ, dfSL, dfDJ, jfJE, dfJE) values (0, "
                        "%1, %2, %3, "
                        "%4, %5, %6, 1, %7, %8, 0, %9, %10, %11, %12, 0, 0, 0, 0, 0, %13, %14)")
                        .arg(SqlQuoted(names.preparer), SqlQuoted(names.reviewer), SqlQuoted(names.poster),
                             SqlQuoted(names.supervisor), QString::number(y), QString::number(m),
                             QString::number(p), QString::number(k), SqlQuoted(zy))
                        .arg(SqlQuoted(code), QString::number(item), sx, decimal15::plainText(debit),
                             decimal15::plainText(credit));
    };
    double debitTotal = 0, creditSoFar = 0;
    jf->setFilter(filter);
    jf->setFiltered(true);
    for (jf->first(); !jf->eof(); jf->next()) {
      const double a = RoundToDecimals(num(jf, "jfJE"), 2);
      debitTotal = RoundToDecimals(debitTotal + a, 2);
      line(str(jf, "kjdm_jf"), jf->fieldByName(QStringLiteral("fzdm_jf")).asInteger(), a, 0);
    }
    df->setFilter(filter);
    df->setFiltered(true);
    const int n = df->recordCount();
    int i = 0;
    for (df->first(); !df->eof(); df->next(), ++i) {
      double a = RoundToDecimals(num(df, "dfJE"), 2);
      if (i == n - 1) a = RoundToDecimals(debitTotal - creditSoFar, 2);
      creditSoFar = RoundToDecimals(creditSoFar + a, 2);
      line(str(df, "kjdm_df"), df->fieldByName(QStringLiteral("fzdm_df")).asInteger(), 0, a);
    }
  }
  if (statements.isEmpty()) return 0;
  if (!ExecSqlBatch(db, statements, QString(), QStringLiteral("生成摊销、预提凭证失败，没有写入任何凭证。")))
    return -1;
  return vouchers;
}

}  // namespace genpz
