// The sales-cost, depreciation and amortisation classes of the automatic
// vouchers.

#include <QHash>
#include <algorithm>

#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherGen.h"
#include "platform/db/Dataset.h"

namespace {

double R2(double v) { return RoundToDecimals(v, 2); }
double R4(double v) { return RoundToDecimals(v, 4); }
QString Folded(const QString& code) { return code.trimmed().toUpper(); }

double Num(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asFloat(); }
qint64 Int(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asInteger(); }
QString Text(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asString(); }

struct Stock {
  double SL = 0, JE = 0, slYE = 0, jeYE = 0;
};

QHash<qint64, Stock> StockOf(AutoVoucherRun& run, const QString& account, int year, int month) {
  QHash<qint64, Stock> out;
  auto q = run.Open(QStringLiteral(" SELECT fzdm1,SL,JE,slYE,jeYE FROM jdy_ym_kmfz5 "),
                    {account, account, QString::number(year), QString::number(month)});
  for (q->first(); !q->eof(); q->next())
    out.insert(Int(*q, "fzdm1"), Stock{Num(*q, "SL"), Num(*q, "JE"), Num(*q, "slYE"), Num(*q, "jeYE")});
  return out;
}

int ItemAttribute(AutoVoucherRun& run, qint64 id) {
  const ItemEntry* item = run.Item(id);
  return item ? item->sx : 0;
}

}  // namespace

void GenSalesCostVoucher(AutoVoucherRun& run, const AutoVoucherHead& head) {
  const PeriodEndContext& pe = run.pe;
  const QString G = head.km_sp.trimmed(), S = head.km_sr.trimmed(), K = head.km_cb.trimmed();
  struct Sold {
    qint64 item;
    double jf, df;
  };
  QList<Sold> sold;
  {
    auto q = run.Open(
        QStringLiteral("PARAMETERS pS Text; SELECT fzdm1, sum(jfSL) as jfslHJ,sum(dfSL) as dfslHJ FROM "
                       "pzGL where (kjdm=pS)  and (fzdm1>0) and ([year] =") +
            QString::number(pe.year) + QStringLiteral(")  and ([month]=") + QString::number(pe.month) +
            QStringLiteral(")  GROUP BY fzdm1 HAVING (sum(jfSL)-sum(dfSL)<>0.0) ORDER BY fzdm1"),
        {S});
    for (q->first(); !q->eof(); q->next())
      sold << Sold{Int(*q, "fzdm1"), Num(*q, "jfslHJ"), Num(*q, "dfslHJ")};
  }
  if (sold.isEmpty()) return;
  int py = pe.year, pm = pe.month;
  PreviousPeriod(pe.beginYear, pe.beginMonth, pe.year, pe.month, py, pm, true);
  const bool startMonth = pe.year == pe.beginYear && pe.month == pe.beginMonth;
  const QHash<qint64, Stock> before = StockOf(run, G, py, pm);
  const QHash<qint64, Stock> now = StockOf(run, G, pe.year, pe.month);

  const ChartEntry* cost = run.Account(K);
  const int kAttr = cost ? cost->sx : -1;
  if (kAttr != 0 && kAttr != 3 && kAttr != 4) {
    run.pe.NoteProblem();
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　▲错误："));
    pe.Memo(QStringLiteral("　　[") + head.zy0 +
            QStringLiteral("]所需的成本科目不存在或属性有误，无法结转商品销售成本！"));
    pe.Memo(QStringLiteral("　　请到[基础设置－－自动凭证设置]里去检查、修改后再来运行此处。"));
    pe.Memo(QString());
    return;
  }

  QList<AutoVoucherLine> lines;
  double T = 0;
  int booked = 0;
  for (const Sold& s : sold) {
    const double q = R4(s.df - s.jf);
    if (q == 0) continue;
    const auto nowIt = now.constFind(s.item);
    const double stock = nowIt == now.constEnd() ? 0 : R4(nowIt->slYE);
    const double pc = stock != 0 ? R4(nowIt->jeYE / stock) : 0;
    double pp = 0;
    const auto beforeIt = before.constFind(s.item);
    if (beforeIt != before.constEnd()) {
      const double qb = startMonth ? R4(beforeIt->SL) : R4(beforeIt->slYE);
      if (qb != 0) pp = R4((startMonth ? beforeIt->JE : beforeIt->jeYE) / qb);
    }
    double c = 0, price = 0;
    if (q == stock) {
      c = R2(nowIt->jeYE);
      price = R4(c / q);
    } else {
      if (head.km_dj == 0)
        price = pc != 0 ? pc : pp;
      else
        price = pp != 0 ? pp : pc;
      if (price == 0) {
        // The last purchase; ordinary lines carry no mark (bz empty), only
        // amount-only adjustments are left out.
        auto last = run.Open(
            QStringLiteral(
                "PARAMETERS pG Text, pItem Long; SELECT TOP 1 year,month,pzh,kjdm,fzdm1,jfsl,jfdj,jfje,bz  "
                "FROM pzGL WHERE  (kjdm=pG) and (fzdm1=pItem) and  (jfsl>0) and (jfdj>0) and ((bz is "
                "null) or (bz<>'1')) and  ((year=") +
                QString::number(pe.year - 1) + QStringLiteral(") or  ((year=") + QString::number(pe.year) +
                QStringLiteral(") and (month<=") + QString::number(pe.month) +
                QStringLiteral("))) ORDER BY year DESC,month DESC,pzh DESC"),
            {G, QString::number(s.item)});
        if (!last->eof()) price = R4(Num(*last, "jfdj"));
      }
      if (price == 0) continue;
      c = R2(q * price);
    }
    T = R2(T + c);
    ++booked;
    if (q > stock) {
      const ItemEntry* item = run.Item(s.item);
      pe.Memo(QString());
      pe.Memo(QStringLiteral("　△提示："));
      pe.Memo(QStringLiteral("　　[") + (item && item->bh == 3 ? item->mc : QString()) +
              QStringLiteral("] 的销售数量大于库存，本处仍予以自动结转销售成本；"));
      pe.Memo(QStringLiteral("　　但结转后其月末库存数量将为负数。"));
      pe.Memo(QStringLiteral("　　若不想存在负库存，请去修改凭证后再运行此处。"));
      pe.Memo(QString());
    }
    if (kAttr == 3 || kAttr == 4) {
      AutoVoucherLine d;
      d.xh = 0;
      d.zy = head.zy0;
      d.kjdm = K;
      d.fzdm1 = s.item;
      d.kjsx = kAttr;
      d.jfje = c;
      if (kAttr == 4) {
        d.jfsl = q;
        d.jfdj = price;
      }
      lines << d;
    }
    AutoVoucherLine g;
    g.xh = 1;
    g.zy = head.zy0;
    g.kjdm = G;
    g.fzdm1 = s.item;
    g.kjsx = 4;
    g.dfje = c;
    g.dfsl = q;
    g.dfdj = price;
    lines << g;
  }
  if (kAttr == 0 && booked > 0) {
    AutoVoucherLine d;
    d.xh = 0;
    d.zy = head.zy0;
    d.kjdm = K;
    d.jfje = T;
    lines.prepend(d);
  }
  if (booked == 0) {
    pe.Memo(QStringLiteral("　△提示："));
    pe.Memo(QStringLiteral("　　[") + head.zy0 + QStringLiteral("] 生成后没有数据，故没有生成凭证。"));
    pe.Memo(QString());
  }
  pe.ProgressStep();
  run.Book(lines, head.fjs, head.zy0);
}

void GenDepreciationVoucher(AutoVoucherRun& run, const AutoVoucherHead& head) {
  const PeriodEndContext& pe = run.pe;
  const QString y = QString::number(pe.year), m = QString::number(pe.month);
  {
    auto manual =
        run.Open(QStringLiteral(" SELECT TOP 1 [year],[month],[pzh],[kjdm],[kjsx],[isAuto] FROM pzGL  WHERE "
                                "(kjsx=13) And (year=") +
                 y + QStringLiteral(") And (month=") + m + QStringLiteral(") And (IsAuto = False)"));
    if (!manual->eof()) {
      pe.Memo(QString());
      pe.Memo(QStringLiteral("　△提示：") + y + QStringLiteral("年") + m +
              QStringLiteral("月存在手工计提的折旧！凭证号：") + Text(*manual, "pzh"));
    }
  }
  const QList<ChartEntry> accumulated = run.LeavesWithAttribute(13);
  if (accumulated.isEmpty()) {
    run.pe.NoteProblem();
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　▲[") + head.zy0 +
            QStringLiteral("]无法生成，因为会计科目属性的设置不符合要求！"));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　启用固定资产功能的完整流程请见："));
    pe.Memo(QStringLiteral("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"));
    pe.Memo(QString());
    return;
  }
  const QString Z = accumulated.first().dm;
  struct Asset {
    qint64 id;
    double amount;
  };
  QList<Asset> assets;
  QHash<QString, QStringList> chargedBy;  // expense account -> the assets charged to it
  {
    auto q = run.Open(QStringLiteral("select * from gdzc2_zjb1"), {y, m, QStringLiteral("0")});
    for (q->first(); !q->eof(); q->next()) {
      const double rest = Num(*q, "netValue2");
      if (rest < 0.0049) continue;
      assets << Asset{Int(*q, "id"), R2(std::min(Num(*q, "zj1m"), rest))};
      QStringList& names = chargedBy[Folded(Text(*q, "f_kjdm"))];
      const QString name = Text(*q, "mc").trimmed();
      if (!names.contains(name)) names << name;
    }
  }
  if (assets.isEmpty()) {
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　△提示：生成的折旧为 0 ，原因请见："));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"));
    pe.Memo(QString());
    return;
  }
  struct Charge {
    QString kjdm;
    qint64 item;
    double amount;
  };
  QList<Charge> charges;
  {
    auto q = run.Open(QStringLiteral("SELECT * FROM gdzc2_zjb2 "), {y, m, QStringLiteral("0")});
    for (q->first(); !q->eof(); q->next())
      charges << Charge{Text(*q, "f_kjdm").trimmed(), Int(*q, "f_fzdm1"), R2(Num(*q, "zj1m_km"))};
  }
  const int w = int(charges.size());
  QList<AutoVoucherLine> credits;
  double T = 0;
  int k = w;
  for (const Asset& a : assets) {
    ++k;
    T = R2(T + a.amount);
    if (a.amount == 0) continue;
    AutoVoucherLine l;
    l.xh = k;
    l.zy = head.zy0;
    l.kjdm = Z;
    l.fzdm1 = a.id;
    l.kjsx = 13;
    l.fzsx = ItemAttribute(run, a.id);
    l.dfje = a.amount;
    credits << l;
  }
  QList<AutoVoucherLine> lines;
  double before = 0;
  for (int i = 0; i < w; ++i) {
    // The last charge takes what the credits leave, so the voucher balances.
    const double amount = i == w - 1 ? R2(T - before) : charges[i].amount;
    before = R2(before + amount);
    if (amount == 0) continue;
    AutoVoucherLine l;
    l.xh = i + 1;
    l.zy = head.zy0;
    l.kjdm = charges[i].kjdm;
    l.fzdm1 = charges[i].item;
    l.kjsx = run.LeafAttribute(charges[i].kjdm);
    l.fzsx = ItemAttribute(run, charges[i].item);
    l.jfje = amount;
    l.source = QStringLiteral("固定资产 ") +
               chargedBy.value(Folded(charges[i].kjdm)).join(QStringLiteral("、")) +
               QStringLiteral(" 的折旧费科目");
    lines << l;
  }
  lines << credits;
  pe.ProgressStep();
  run.Book(lines, head.fjs, head.zy0);
}

void GenAmortisationVoucher(AutoVoucherRun& run, const AutoVoucherHead& head) {
  const PeriodEndContext& pe = run.pe;
  if (run.LeavesWithAttribute(9).isEmpty()) {
    run.pe.NoteProblem();
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　▲[") + head.zy0 +
            QStringLiteral("]无法生成，因为会计科目中不存在属性 [摊销或预提]。"));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　要能够自动摊销或预提，必须对相关的会计科目设置[摊销或预提]属性"));
    pe.Memo(QString());
    return;
  }
  const QStringList params{QStringLiteral("0"), QStringLiteral("z"), QString::number(pe.year),
                           QString::number(pe.month)};
  struct Pair {
    QString account, kind;
  };
  QList<Pair> pairs;
  {
    auto q = run.Open(QStringLiteral("select * from dtyt_pzh"), params);
    for (q->first(); !q->eof(); q->next()) pairs << Pair{Text(*q, "kjdm_yz").trimmed(), Text(*q, "f_lb")};
  }
  if (pairs.isEmpty()) {
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　△提示：生成的摊销或预提为 0 ，原因请见："));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　[基础设置]－[会计科目设置]－[其他快捷]－[录入摊销或预提基本信息]"));
    pe.Memo(QStringLiteral("　　数据不完整，或者待摊销科目尚未发生数据。"));
    pe.Memo(QString());
    return;
  }
  struct Part {
    QString source, kind, kjdm;
    qint64 item;
    double amount;
  };
  auto read = [&](const QString& sql, const char* account, const char* item, const char* amount) {
    QList<Part> out;
    auto q = run.Open(sql, params);
    for (q->first(); !q->eof(); q->next())
      out << Part{Folded(Text(*q, "kjdm_yz")), Text(*q, "f_lb"), Text(*q, account).trimmed(), Int(*q, item),
                  R2(Num(*q, amount))};
    return out;
  };
  const QList<Part> debits = read(QStringLiteral("select * from dtyt_jf"), "kjdm_jf", "fzdm_jf", "jfJE");
  const QList<Part> creditParts = read(QStringLiteral("select * from dtyt_df"), "kjdm_df", "fzdm_df", "dfJE");
  for (const Pair& p : pairs) {
    const ChartEntry* account = run.Account(p.account);
    const QString zy =
        QStringLiteral("期末自动") +
        (p.kind == QStringLiteral("预提类") ? QStringLiteral("预提") : QStringLiteral("摊销")) +
        (account ? account->mc : QString()) + QStringLiteral("项目");
    QList<AutoVoucherLine> lines;
    int k = 0;
    double debitTotal = 0;
    const QString source = QStringLiteral("摊销或预提项目 ") + p.account + u' ' +
                           (account ? account->mc : QString()) + u'（' + p.kind + u'）';
    auto line = [&](const Part& part, double jf, double df) {
      AutoVoucherLine l;
      l.source = source;
      l.xh = ++k;
      l.zy = zy;
      l.kjdm = part.kjdm;
      l.fzdm1 = part.item;
      l.kjsx = run.LeafAttribute(part.kjdm);
      l.fzsx = ItemAttribute(run, part.item);
      l.jfje = jf;
      l.dfje = df;
      lines << l;
    };
    const QString key = Folded(p.account);
    for (const Part& d : debits) {
      if (d.source != key || d.kind != p.kind) continue;
      debitTotal = R2(debitTotal + d.amount);
      line(d, d.amount, 0);
    }
    QList<Part> mine;
    for (const Part& c : creditParts)
      if (c.source == key && c.kind == p.kind) mine << c;
    double before = 0;
    for (int i = 0; i < mine.size(); ++i) {
      const double amount = i == mine.size() - 1 ? R2(debitTotal - before) : mine[i].amount;
      before = R2(before + amount);
      line(mine[i], 0, amount);
    }
    run.Book(lines, head.fjs, zy);
  }
}
