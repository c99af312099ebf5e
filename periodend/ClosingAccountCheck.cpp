#include "periodend/ClosingAccountCheck.h"

#include <QHash>
#include <QList>
#include <QMap>

#include "foundation/AmountText.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherDefs.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace closingcheck {
namespace {

QString Key(const QString& code) { return code.trimmed().toUpper(); }

// Whether a carry-forward takes a balance of that sign (on the account's
// normal side), as its condition says; the open-income check reads it alike.
bool CarriesSign(const AutoVoucherHead& h, double balance) {
  if (h.toUseYe != 0) return true;
  if (h.bz.trimmed() == QLatin1String("1")) return balance > 0;
  if (h.bz.trimmed() == QLatin1String("2")) return balance < 0;
  return true;
}

int Report(PeriodEndContext& pe) {
  if (pe.month != 12) return 0;
  const AutoVoucherDefinitions defs = ReadAutoVoucherDefinitions(pe.db);
  QHash<QString, QString> receiving;  // key → code as booked
  for (const AutoVoucherHead& h : defs.heads)
    if (h.classCode() == QLatin1Char('2') && !Key(h.toKjdm).isEmpty())
      receiving.insert(Key(h.toKjdm), h.toKjdm.trimmed());
  // The carry-forwards that empty each receiving account.
  QHash<QString, QList<const AutoVoucherHead*>> listedBy;
  for (const AutoVoucherHead& h : defs.heads) {
    if (h.classCode() != QLatin1Char('2')) continue;
    for (const AutoVoucherDetail& d : defs.detailsOf(h.bh)) {
      const QString k = Key(d.fromKjdm);
      if (receiving.contains(k) && !listedBy.value(k).contains(&h)) listedBy[k] << &h;
    }
  }
  if (listedBy.isEmpty()) return 0;

  // The year-end balances the open-income check and the report read, with
  // the lines the carry-forwards wrote.
  QMap<QString, double> balances;  // by code, in code order
  for (const ItemBalance& b : pe.MonthEndBalances(pe.year, 12).rows) {
    const QString k = Key(b.kjdm);
    if (listedBy.contains(k)) balances[k] += b.jeYE;
  }
  QHash<QString, QString> names;
  {
    jetdb::Dataset q;
    q.setConnection(pe.db);
    q.setSql(QStringLiteral("select dm,mc from kjkmGL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString k = Key(q.fieldByName(QStringLiteral("dm")).asString());
      if (listedBy.contains(k)) names.insert(k, q.fieldByName(QStringLiteral("mc")).asString().trimmed());
    }
  }

  QStringList named;
  for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
    const double balance = RoundToDecimals(it.value(), 2);
    if (balance == 0) continue;
    const QList<const AutoVoucherHead*>& heads = listedBy.value(it.key());
    QString why;
    bool someCarries = false;
    for (const AutoVoucherHead* h : heads) {
      if (!CarriesSign(*h, balance)) continue;
      someCarries = true;
      const AutoVoucherDue due = AutoVoucherDueIn(*h, pe.year, pe.month);
      if (due == AutoVoucherDue::Paused)
        why = QStringLiteral("结转它的定义[") + h->zy0 + QStringLiteral("]已暂停");
      else if (due == AutoVoucherDue::OutsideInterval)
        why = QStringLiteral("结转它的定义[") + h->zy0 + QStringLiteral("]的有效区间不含本月");
      if (!why.isEmpty()) break;
    }
    // Left by every listing carry-forward's own condition: by design. One
    // that ran and did not take it was refused or failed, which its own
    // memo lines tell and which keeps the month open already.
    if (!someCarries || why.isEmpty()) continue;
    named << QStringLiteral("　　") + receiving.value(it.key()) + u' ' + names.value(it.key()) +
                 QStringLiteral("　余额 ") + FormatAmount(balance) + QStringLiteral("（") + why +
                 QStringLiteral("）");
  }
  if (named.isEmpty()) return 0;
  pe.Memo(QStringLiteral("　▲错误：以下结转科目") + QString::number(pe.year) +
          QStringLiteral("年末仍有余额，本年的结果没有转到应去的科目："));
  for (const QString& l : named) pe.Memo(l);
  pe.Memo(QString());
  pe.Memo(QStringLiteral("　　处理方法："));
  pe.Memo(QStringLiteral(
      "　　到[基础设置－－期末自动生成凭证设置]中改正年末结转的定义（如转入的科目）并取消暂停，"));
  pe.Memo(QStringLiteral("　　然后重做12月的[期末处理]。"));
  pe.Memo(QString());
  return int(named.size());
}

}  // namespace
}  // namespace closingcheck

int ReportClosingAccountsLeft(PeriodEndContext& pe) {
  try {
    return closingcheck::Report(pe);
  } catch (const jetdb::Error& e) {
    pe.Memo(QStringLiteral("　▲错误：无法检查结转科目的年末余额：") + e.message());
    pe.Memo(QString());
    return 1;
  } catch (const FormulaCallError&) {
    // The data layer has shown why the balances could not be read.
    pe.Memo(QStringLiteral("　▲错误：无法检查结转科目的年末余额：余额读取出错。"));
    pe.Memo(QString());
    return 1;
  }
}
