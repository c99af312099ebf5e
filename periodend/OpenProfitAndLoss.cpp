#include "periodend/OpenProfitAndLoss.h"

#include <QHash>
#include <QList>
#include <QMap>

#include "foundation/AmountText.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherDefs.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

QString Key(const QString& code) { return code.trimmed().toUpper(); }

bool Carried(int category) { return category == 3 || category == 5; }

// Accounts the data check's left-out hint passes over too: adjustments of
// earlier years are closed by hand into retained earnings.
bool Adjustment(const QString& name) {
  return name.contains(QStringLiteral("损益调整"), Qt::CaseInsensitive) ||
         name.contains(QStringLiteral("利润调整"), Qt::CaseInsensitive);
}

struct Leaf {
  QString dm, mc;
};

int Report(PeriodEndContext& pe) {
  QHash<QString, Leaf> leaves;  // income and expense leaves by code
  {
    jetdb::Dataset q;
    q.setConnection(pe.db);
    q.setSql(QStringLiteral("select dm,mc,lb,mj from kjkmGL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString mc = q.fieldByName(QStringLiteral("mc")).asString().trimmed();
      if (!q.fieldByName(QStringLiteral("mj")).asBoolean() ||
          !Carried(int(q.fieldByName(QStringLiteral("lb")).asInteger())) || Adjustment(mc))
        continue;
      const QString dm = q.fieldByName(QStringLiteral("dm")).asString().trimmed();
      leaves.insert(Key(dm), Leaf{dm, mc});
    }
  }
  if (leaves.isEmpty()) return 0;

  // What each carry-forward does with the income and expense leaves it
  // lists this month; whether one runs every month or at quarter ends.
  const AutoVoucherDefinitions defs = ReadAutoVoucherDefinitions(pe.db);
  QHash<QString, bool> takes;         // listed by a definition that runs in time
  QHash<QString, QString> stoppedBy;  // else the first definition that would
  bool monthly = false, quarterly = false;
  for (const AutoVoucherHead& h : defs.heads) {
    if (h.classCode() != QLatin1Char('2')) continue;
    const AutoVoucherDue due = AutoVoucherDueIn(h, pe.year, pe.month);
    const bool runs = due != AutoVoucherDue::Paused && due != AutoVoucherDue::OutsideInterval;
    bool listsProfitAndLoss = false;
    for (const AutoVoucherDetail& d : defs.detailsOf(h.bh)) {
      const QString k = Key(d.fromKjdm);
      if (!leaves.contains(k)) continue;
      listsProfitAndLoss = true;
      if (runs)
        takes.insert(k, true);
      else if (!stoppedBy.contains(k))
        stoppedBy.insert(
            k, due == AutoVoucherDue::Paused
                   ? QStringLiteral("列有它的结转定义[") + h.zy0 + QStringLiteral("]已暂停")
                   : QStringLiteral("列有它的结转定义[") + h.zy0 + QStringLiteral("]的有效区间不含本月"));
    }
    if (listsProfitAndLoss && runs) {
      monthly = monthly || h.iWhen == 0;
      quarterly = quarterly || h.iWhen == 1;
    }
  }
  if (pe.month != 12 && !monthly && !(quarterly && pe.month % 3 == 0)) return 0;

  QMap<QString, double> balances;  // by code, in code order
  {
    jetdb::Dataset q;
    q.setConnection(pe.db);
    q.setSql(QStringLiteral("select kjdm,jeYE from JDY_YM_Kmfz5"));
    q.setParameterValues(
        {QStringLiteral("0"), QStringLiteral("z"), QString::number(pe.year), QString::number(pe.month)});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString k = Key(q.fieldByName(QStringLiteral("kjdm")).asString());
      if (leaves.contains(k) && !takes.contains(k))
        balances[leaves.value(k).dm] += q.fieldByName(QStringLiteral("jeYE")).asFloat();
    }
  }
  QStringList named;
  for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
    const double balance = RoundToDecimals(it.value(), 2);
    if (balance == 0) continue;
    const QString k = Key(it.key());
    named << QStringLiteral("　　") + it.key() + u' ' + leaves.value(k).mc + QStringLiteral("　余额 ") +
                 FormatAmount(balance) + QStringLiteral("（") +
                 stoppedBy.value(k, QStringLiteral("没有哪项结转定义列有它")) + QStringLiteral("）");
  }
  if (named.isEmpty()) return 0;
  pe.Memo(QStringLiteral("　▲错误：以下收入、费用科目") + QString::number(pe.year) + QStringLiteral("年") +
          QString::number(pe.month) + QStringLiteral("月末仍有余额，没有结转："));
  for (const QString& l : named) pe.Memo(l);
  pe.Memo(QString());
  pe.Memo(QStringLiteral("　　处理方法："));
  pe.Memo(QStringLiteral("　　到[基础设置－－期末自动生成凭证设置]中取消暂停、或对这些科目打勾，"));
  pe.Memo(QStringLiteral("　　然后重做本月的[期末处理]。"));
  pe.Memo(QString());
  return int(named.size());
}

}  // namespace

int ReportOpenProfitAndLoss(PeriodEndContext& pe) {
  try {
    return Report(pe);
  } catch (const jetdb::Error& e) {
    pe.Memo(QStringLiteral("　▲错误：无法检查收入、费用科目是否都已结转：") + e.message());
    pe.Memo(QString());
    return 1;
  }
}
