// The data check's fixed-asset and amortisation stages: what the period-end
// run needs to book depreciation and amortisation or accrual. Neither stage
// repairs anything.

#include <QHash>
#include <QList>
#include <memory>

#include "periodend/DataCheck.h"
#include "periodend/DataCheckSql.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

using namespace datacheck;

namespace {

// Account codes are compared as the database compares text: without regard
// to letter case.
QString CodeKey(const QString& code) { return code.trimmed().toUpper(); }

void QueryFailed(const DataCheckRun& run, const jetdb::Error& e) {
  run.Memo(QString());
  run.Memo(QStringLiteral("　▲错误：") + e.message());
}

// Whether a depreciation definition (class 3) is due at any month end,
// that is, not paused.
bool GeneratesDepreciation(const DataCheckRun& run) {
  auto q = OpenSql(run, QStringLiteral("select LB, iWhen from pzAutoMcGL2"));
  for (q->first(); !q->eof(); q->next())
    if (Text(*q, "LB").trimmed().startsWith(u'3') && Int(*q, "iWhen") != 3) return true;
  return false;
}

void FixedAssetAccounts(const DataCheckRun& run, jetdb::Dataset& q) {
  int depreciation = 0, cost = 0;
  for (q.first(); !q.eof(); q.next()) {
    if (!q.fieldByName(QStringLiteral("mj")).asBoolean()) continue;
    const qint64 sx = Int(q, "sx");
    if (sx == 13) ++depreciation;
    if (sx == 14) ++cost;
  }
  auto finding = [&run](const QString& first, const QString& second) {
    run.Memo({QString(), QStringLiteral("　▲错误："), first, second,
              QStringLiteral("　　这样就无法自动计提折旧！"), QString(), QStringLiteral("　　处理方法："),
              QStringLiteral("　　如果需要自动计提折旧，请在 [基础设置－－会计科目设置] 中，"),
              QStringLiteral("　　对[累计折旧]科目设置：[固定资产折旧]属性，"),
              QStringLiteral("　　对[固定资产]科目设置：[固定资产原值]属性，"), QString(),
              QStringLiteral("　　注：对非末级的科目设置属性无效！必须设置到末级！")});
  };
  // A chart that keeps assets at cost without depreciating them (the rules
  // of some systems) is wrong only for a set that generates depreciation.
  if (depreciation == 0 && GeneratesDepreciation(run))
    finding(QStringLiteral("　　在会计科目设置中，只设置了[固定资产原值]属性，"),
            QStringLiteral("　　　　　　　　　　而没有设置[固定资产折旧]属性，"));
  if (cost == 0)
    finding(QStringLiteral("　　在会计科目设置中，只设置了[固定资产折旧]属性，"),
            QStringLiteral("　　　　　　　　　　而没有设置[固定资产原值]属性，"));
  if (depreciation > 1)
    finding(QStringLiteral("　　在会计科目设置中，设置了多个[固定资产折旧]属性，"),
            QStringLiteral("　　　　　　　　　　　（只能对一个会计科目设置该属性！"));
}

void FixedAssetItems(const DataCheckRun& run, jetdb::Dataset& q) {
  for (q.first(); !q.eof(); q.next())
    if (q.fieldByName(QStringLiteral("f_per_per")).asFloat() != 0 && Text(q, "f_kjdm") > QStringLiteral("0"))
      return;
  run.Memo({QString(), QStringLiteral("　△提示："),
            QStringLiteral("　　在辅助科目设置中，固定资产的信息可能有误，"),
            QStringLiteral("　　　　这将导致自动计提折旧的数字为 0 。"), QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　在 [基础设置]－[辅助科目设置]中的[固定资产] 类别中，"),
            QStringLiteral("　　如果要让某资产能够计提折旧，那么以下三个信息必须完整："),
            QStringLiteral("　　　　[开始折旧年月]、"), QStringLiteral("　　　　[每计量单位每月的折旧额]、"),
            QStringLiteral("　　　　[折旧费计入的会计科目  ]"), QString(),
            QStringLiteral("　　这些信息可以在："),
            QStringLiteral("　　[基础设置]－[辅助科目设置]－[其他快捷]－"),
            QStringLiteral("　　　　　　　－[批量录入固定资产信息]中录入"), QString()});
}

struct Account {
  bool leaf = false;
  int sx = 0;
  bool found = false;
  QString mc;
};

// The chart by code, as the items' accounts are looked up.
QHash<QString, Account> ReadChart(const DataCheckRun& run) {
  QHash<QString, Account> chart;
  auto k = OpenSql(run, QStringLiteral("select dm,mc,mj,sx from kjkmGL"));
  for (k->first(); !k->eof(); k->next())
    chart.insert(CodeKey(Text(*k, "dm")), Account{k->fieldByName(QStringLiteral("mj")).asBoolean(),
                                                  int(Int(*k, "sx")), true, Text(*k, "mc").trimmed()});
  return chart;
}

// An asset whose depreciation goes to an account the chart no longer has,
// or to one that has sub-accounts since: the period end cannot book it
// there. Every such asset is named.
void AssetChargeAccounts(const DataCheckRun& run) {
  const QHash<QString, Account> chart = ReadChart(run);
  auto q = OpenSql(
      run, QStringLiteral("select id,mc,f_kjdm from fzkmGL where (bh=13) or (bh=14) order by bh,py,id"));
  for (q->first(); !q->eof(); q->next()) {
    const QString code = Text(*q, "f_kjdm").trimmed();
    if (code.isEmpty()) continue;
    const Account a = chart.value(CodeKey(code));
    if (a.found && a.leaf) continue;
    const QString why =
        a.found ? QString(code + u' ' + a.mc + QStringLiteral("，该科目已有下级科目，不是末级科目，"))
                : QString(code + QStringLiteral("，该科目在会计科目中已不存在，"));
    run.Memo({QString(), QStringLiteral("　▲错误："),
              QStringLiteral("　　固定资产：") + Text(*q, "mc").trimmed(),
              QStringLiteral("　　其[折旧计入的会计科目]为：") + why,
              QStringLiteral("　　这样就无法正确计提折旧！"), QString(),
              QStringLiteral("  　请到 [基础设置－会计科目设置－其他快捷－录入固定资产信息] 中更改。")});
  }
}

// Two cost accounts sharing one asset item; the first row is compared with
// nothing, and the walk stops at the first pair.
void SharedAssets(const DataCheckRun& run, jetdb::Dataset& q) {
  bool havePrevious = false;
  qint64 previousItem = 0;
  QString previousCode;
  for (q.first(); !q.eof(); q.next()) {
    const qint64 item = Int(q, "fzdm1");
    const QString code = Text(q, "kjdm");
    if (havePrevious && item == previousItem) {
      QString name;
      auto n = OpenSql(run, QStringLiteral("PARAMETERS pId Long; SELECT mc FROM fzkmGL WHERE id=pId"),
                       {QString::number(item)});
      if (!n->isEmpty()) name = Text(*n, "mc");
      run.Memo({QString(), QStringLiteral("　▲错误："),
                QStringLiteral("　　系统允许多个会计科目都设置为：固定资产(原值)属性，"),
                QStringLiteral("　　但是，不允许这些会计科目共用同一个固定资产，"),
                QStringLiteral("　　例如：固定资产－－房屋建筑物　　使用了　１号厂房"),
                QStringLiteral("　　　　　固定资产－－设备　　　　　也用了　１号厂房"),
                QStringLiteral("　　这是不允许的！"), QStringLiteral("　　这种共用的情况可能会导致："),
                QStringLiteral("　　折旧计提错误、固定资产盘存表、固定资产明细账出错。"), QString(),
                QStringLiteral("　　请检测初始余额、及凭证中是否有该情况。"), QString(),
                QStringLiteral("　　本处检查出：会计代码：") + previousCode + QStringLiteral(" 和 ") + code,
                QStringLiteral("　　　　　　　　共用了资产：") + name, QString()});
      return;
    }
    havePrevious = true;
    previousItem = item;
    previousCode = code;
  }
}

void DepreciationAccount(const DataCheckRun& run) {
  auto q = OpenSql(
      run, QStringLiteral(" SELECT a.mc as gdzcmc, a.f_kjdm, b.dm, b.mc, b.sx, b.mj  FROM fzkmGL AS a, "
                          "kjkmGL AS b  WHERE (a.f_kjdm=b.dm) and ((b.sx=4) or (b.sx=14) or (b.sx=13)) "));
  if (q->isEmpty()) return;
  q->first();
  run.Memo({QString(), QStringLiteral("　▲错误："), QStringLiteral("　　固定资产：") + Text(*q, "gdzcmc"),
            QStringLiteral("　　其[折旧计入的会计科目]为：") + Text(*q, "dm") + u' ' + Text(*q, "mc"),
            QStringLiteral("　　这是错误的，因为该会计科目的属性是："),
            QStringLiteral("　　　　实物加数量、或 固定资产(原值、折旧) 。"), QString(),
            QStringLiteral("  　请到 [基础设置－会计科目设置－其他快捷－录入固定资产信息] 中更改。"),
            QStringLiteral("　　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）")});
}

struct AmortItem {
  qint64 id = 0;
  QString mc, lb, perText, totalText;
  double per = 0, total = 0;
  QString f_no, f_kjdm, f_tmp;
  qint64 f_fzdm1 = 0, f_fzdm0 = 0;
  Account yz, jf, df;  // the accounts of f_no, f_kjdm, f_tmp; none: not a leaf, attribute 0
};

// One row of the balance rows of the year and the voucher lines of the period.
struct Booking {
  bool voucher = false;
  int year = 0, month = 0, pzh = 0;
  QString kjdm;
  qint64 fzdm1 = 0;
};

const QString kAmortRemedy =
    QStringLiteral("　　请到[基础设置－科目设置－其他快捷－录入摊提项信息]中重新选择。");

}  // namespace

void DataCheckStage6(DataCheckRun& run) {
  try {
    auto accounts = OpenSql(
        run, QStringLiteral("select id,dm,mc,mj,lb,sx from kjkmGL where (sx=13) or (sx=14) order by dm"));
    if (accounts->isEmpty()) return;
    FixedAssetAccounts(run, *accounts);
    run.Step();

    auto items =
        OpenSql(run, QStringLiteral("select id,bh,f_per_per,f_kjdm from fzkmGL where (bh=13) or (bh=14)"));
    if (items->isEmpty()) return;
    FixedAssetItems(run, *items);
    AssetChargeAccounts(run);
    run.Step();

    auto used = OpenSql(
        run, QStringLiteral("  SELECT DISTINCT kjdm,fzdm1,kjsx FROM ( SELECT DISTINCT kjdm,fzdm1,kjsx "
                            "FROM yeGL WHERE (kjsx=14) UNION   SELECT DISTINCT kjdm,fzdm1,kjsx FROM "
                            "pzGL WHERE (kjsx=14))  ORDER BY fzdm1,kjdm "));
    if (used->isEmpty()) return;
    SharedAssets(run, *used);
    run.Step();

    DepreciationAccount(run);
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
  }
}

void DataCheckStage7(DataCheckRun& run) {
  QList<AmortItem> items;
  try {
    const QHash<QString, Account> chart = ReadChart(run);
    auto account = [&chart](const QString& code) { return chart.value(CodeKey(code)); };

    auto q =
        OpenSql(run, QStringLiteral("select bh,mc,f_lb,f_y1,f_m1,f_per_per,f_resi_v,f_no,id,f_kjdm,f_fzdm1,"
                                    "f_tmp,f_fzdm0 from fzkmGL where bh=9 order by id"));
    for (q->first(); !q->eof(); q->next()) {
      AmortItem it;
      it.id = Int(*q, "id");
      it.mc = Text(*q, "mc");
      it.lb = Text(*q, "f_lb").trimmed();
      it.per = q->fieldByName(QStringLiteral("f_per_per")).asFloat();
      it.total = q->fieldByName(QStringLiteral("f_resi_v")).asFloat();
      it.perText = Text(*q, "f_per_per");
      it.totalText = Text(*q, "f_resi_v");
      it.f_no = Text(*q, "f_no");
      it.f_kjdm = Text(*q, "f_kjdm");
      it.f_tmp = Text(*q, "f_tmp");
      it.f_fzdm1 = Int(*q, "f_fzdm1");
      it.f_fzdm0 = Int(*q, "f_fzdm0");
      it.yz = account(it.f_no);
      it.jf = account(it.f_kjdm);
      it.df = account(it.f_tmp);
      items << it;
    }
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
    return;
  }
  if (items.isEmpty()) return;

  auto head = [](const AmortItem& it) {
    return QStringList{QString(), QStringLiteral("　▲错误！摊提项目：") + it.mc};
  };

  // 1. Empty accounts, then accounts the chart no longer has, then accounts
  // that are no leaf: the original-value account wins over the debit one,
  // the debit one over the credit one.
  for (const AmortItem& it : items) {
    QString side;
    if (it.f_tmp.trimmed().isEmpty()) side = QStringLiteral("贷方");
    if (it.f_kjdm.trimmed().isEmpty()) side = QStringLiteral("借方");
    if (it.f_no.trimmed().isEmpty()) side = QStringLiteral("记录原值的");
    if (!side.isEmpty())
      run.Memo({QString(),
                QStringLiteral("　▲错误！摊提项目：") + it.mc + QStringLiteral("，其") + side +
                    QStringLiteral("会计科目为空，"),
                kAmortRemedy});
    // Gone, then no leaf: the side and its code.
    for (const bool gone : {true, false}) {
      side.clear();
      QString code;
      const auto test = [&](const QString& c, const Account& a, const QString& name) {
        if (!c.trimmed().isEmpty() && a.found != gone && !a.leaf) {
          side = name;
          code = c.trimmed();
        }
      };
      test(it.f_tmp, it.df, QStringLiteral("贷方"));
      test(it.f_kjdm, it.jf, QStringLiteral("借方"));
      test(it.f_no, it.yz, QStringLiteral("记录原值的"));
      if (side.isEmpty()) continue;
      run.Memo(
          {QString(),
           QStringLiteral("　▲错误！摊提项目：") + it.mc + QStringLiteral("，其") + side +
               (gone ? QString(QStringLiteral("会计科目 ") + code + QStringLiteral(" 在会计科目中已不存在，"))
                     : QStringLiteral("会计科目不是末级，")),
           kAmortRemedy});
    }
  }
  run.Step();

  // 2. One of the two lines carries the item itself.
  for (const AmortItem& it : items)
    if (it.f_fzdm1 != it.id && it.f_fzdm0 != it.id)
      run.Memo(head(it) << QStringLiteral("　　其借贷方辅助科目应该有一个是：") + it.mc << kAmortRemedy);

  // 3. The attribute 9 (amortisation or accrual) where it belongs.
  for (const AmortItem& it : items) {
    if (it.yz.sx != 9)
      run.Memo(head(it) << QStringLiteral("　　其记录原值的会计科目，属性应该是：摊销或预提，")
                        << kAmortRemedy);
    if (it.jf.sx != 9 && it.df.sx != 9)
      run.Memo(head(it) << QStringLiteral("　　其借贷方的会计科目，必须有一个属性应该是：摊销或预提，")
                        << kAmortRemedy);
  }
  run.Step();

  // 4. An account with an attribute needs an item, one without none.
  auto disagrees = [](int sx, qint64 item) { return (sx == 0 && item != 0) || (sx > 0 && item == 0); };
  for (const AmortItem& it : items) {
    QString side;
    if (disagrees(it.jf.sx, it.f_fzdm1)) side = QStringLiteral("借方");
    if (disagrees(it.df.sx, it.f_fzdm0)) side = QStringLiteral("贷方");
    if (!side.isEmpty())
      run.Memo(head(it) << QStringLiteral("　　其") + side + QStringLiteral("会计科目的属性与辅助科目不符，")
                        << kAmortRemedy);
  }

  // 5. An accrual cannot take more a month than in all.
  for (const AmortItem& it : items)
    if (it.lb == QStringLiteral("预提类") && it.per > it.total)
      run.Memo(
          head(it) << QStringLiteral("　　其每月提取额(") + it.perText +
                          QStringLiteral(") 不应该大于提取总额(") + it.totalText + u')'
                   << QStringLiteral("　　请到[基础设置－科目设置－其他快捷－录入摊提项信息]中重新录入。"));
  run.Step();

  // 6. The initial value booked to a second account.
  QList<Booking> bookings;
  try {
    auto u = OpenSql(
        run,
        QStringLiteral("PARAMETERS pY Long, pM1 Long, pM2 Long; "
                       "SELECT DISTINCT 0 as src, [year], [month], 0 as pzh, kjdm, fzdm1 FROM yeGL "
                       "WHERE [year] = pY UNION SELECT DISTINCT 1 as src, [year], [month], pzh, kjdm, "
                       "fzdm1 FROM pzGL WHERE ") +
            DataCheckRun::periodWhere() + QStringLiteral(" ORDER BY [year], [month], pzh, kjdm, src"),
        run.periodParams());
    for (u->first(); !u->eof(); u->next())
      bookings << Booking{Int(*u, "src") == 1, int(Int(*u, "year")), int(Int(*u, "month")),
                          int(Int(*u, "pzh")), Text(*u, "kjdm"),     Int(*u, "fzdm1")};
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
    return;
  }
  if (bookings.isEmpty()) return;
  for (const AmortItem& it : items) {
    QString side;
    if (it.f_fzdm1 == it.id) side = it.f_kjdm;
    if (it.f_fzdm0 == it.id) side = it.f_tmp;
    const Booking* hit = nullptr;
    for (const Booking& b : bookings) {
      if (b.fzdm1 != it.id || CodeKey(b.kjdm) == CodeKey(it.f_no)) continue;
      if (!side.isEmpty() && CodeKey(b.kjdm) == CodeKey(side)) continue;
      hit = &b;
      break;
    }
    if (!hit) continue;
    QString accounts = it.f_no;
    if (!side.isEmpty() && side != it.f_no) accounts += QStringLiteral("、") + side;
    QString place = QString::number(run.Y) + QStringLiteral("年初余额");
    if (hit->voucher)
      place = QString::number(hit->year) + QStringLiteral("年") + QString::number(hit->month) +
              QStringLiteral("月") + QString::number(hit->pzh) + QStringLiteral("号凭证");
    run.Memo(head(it) << QStringLiteral("　　该项目的原值只能记入一个会计科目中(不能同时两个！)，但：")
                      << QStringLiteral("　　1)[基础设置－科目设置－其他快捷－录入摊提项信息]中的第一列，")
                      << QStringLiteral("　　　　　会计科目：") + accounts +
                             QStringLiteral(" 记录了该项目的原值")
                      << QStringLiteral("　　2)另一会计科目：") + hit->kjdm +
                             QStringLiteral(" 也记录了原值，请见：") + place);
  }
  run.Step();
}
