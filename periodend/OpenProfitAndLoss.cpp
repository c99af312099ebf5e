#include "periodend/OpenProfitAndLoss.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <algorithm>

#include "foundation/AmountText.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherDefs.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

QString Key(const QString& code) { return code.trimmed().toUpper(); }

// Income and expense; in a government set also the budget income and
// expenditure, which its year end closes.
bool Carried(int category, bool government) {
  return category == 3 || category == 5 || (government && (category == 13 || category == 15));
}

// Accounts the data check's left-out hint passes over too: adjustments of
// earlier years are closed by hand into retained earnings.
bool Adjustment(const QString& name) {
  return name.contains(QStringLiteral("损益调整"), Qt::CaseInsensitive) ||
         name.contains(QStringLiteral("利润调整"), Qt::CaseInsensitive);
}

struct PlAccount {
  QString dm, mc;
  bool leaf = true;
  bool budget = false;  // budget income or expenditure of a government set
};

// Whether a carry-forward takes a month-end balance of that sign (on the
// account's normal side): one by balance only the balances its condition
// carries ("大于零才转出", "小于零才转出"), one by movements any.
bool CarriesSign(const AutoVoucherHead& h, double balance) {
  if (h.toUseYe != 0) return true;
  if (h.bz.trimmed() == QLatin1String("1")) return balance > 0;
  if (h.bz.trimmed() == QLatin1String("2")) return balance < 0;
  return true;
}

// The cadence a carry-forward stands for: its own, or the one it had before
// it was paused; -1 when paused without one kept.
int PlCadence(const AutoVoucherHead& h) {
  return AutoVoucherPaused(h) ? AutoVoucherPausedCadence(h) : h.iWhen;
}

bool ClosesInMonth(int cadence, int month) {
  return cadence == 0 || (cadence == 1 && month % 3 == 0) || (cadence == 2 && month == 12);
}

int Report(PeriodEndContext& pe) {
  const bool government = pe.zdLX == 1;
  QHash<QString, PlAccount> accounts;  // income and expense accounts of any level, by code
  {
    jetdb::Dataset q;
    q.setConnection(pe.db);
    q.setSql(QStringLiteral("select dm,mc,lb,mj from kjkmGL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString mc = q.fieldByName(QStringLiteral("mc")).asString().trimmed();
      if (!Carried(int(q.fieldByName(QStringLiteral("lb")).asInteger()), government) || Adjustment(mc))
        continue;
      const QString dm = q.fieldByName(QStringLiteral("dm")).asString().trimmed();
      const int lb = int(q.fieldByName(QStringLiteral("lb")).asInteger());
      accounts.insert(Key(dm), PlAccount{dm, mc, q.fieldByName(QStringLiteral("mj")).asBoolean(), lb > 6});
    }
  }
  const AutoVoucherDefinitions defs = ReadAutoVoucherDefinitions(pe.db);
  // The budget accounts the year end closes: those a carry-forward lists,
  // with the accounts above and below them.
  QStringList listed;
  for (const AutoVoucherHead& h : defs.heads)
    if (h.classCode() == QLatin1Char('2'))
      for (const AutoVoucherDetail& d : defs.detailsOf(h.bh))
        if (!Key(d.fromKjdm).isEmpty()) listed << Key(d.fromKjdm);
  for (auto it = accounts.begin(); it != accounts.end();) {
    const QString k = it.key();
    const bool closed = !it->budget || std::any_of(listed.cbegin(), listed.cend(), [&k](const QString& c) {
      return c.startsWith(k) || k.startsWith(c);
    });
    it = closed ? std::next(it) : accounts.erase(it);
  }
  if (accounts.isEmpty()) return 0;

  // The carry-forwards that list income or expense, and the months they
  // close them in: a running one by its timing, a paused one by the timing
  // it had before it was paused. December always closes them.
  struct Listing {
    const AutoVoucherHead* head;
    bool runs;
  };
  QHash<QString, QList<Listing>> listedBy;
  bool closesNow = pe.month == 12;
  for (const AutoVoucherHead& h : defs.heads) {
    if (h.classCode() != QLatin1Char('2')) continue;
    const AutoVoucherDue due = AutoVoucherDueIn(h, pe.year, pe.month);
    const bool runs = due != AutoVoucherDue::Paused && due != AutoVoucherDue::OutsideInterval;
    bool listsProfitAndLoss = false;
    for (const AutoVoucherDetail& d : defs.detailsOf(h.bh)) {
      const QString k = Key(d.fromKjdm);
      if (!accounts.contains(k)) continue;
      listsProfitAndLoss = true;
      listedBy[k] << Listing{&h, runs};
    }
    if (listsProfitAndLoss && due != AutoVoucherDue::OutsideInterval && ClosesInMonth(PlCadence(h), pe.month))
      closesNow = true;
  }
  if (!closesNow) return 0;

  // Every month-end balance, by account and item; a row is taken when a
  // running carry-forward lists its account and carries its sign.
  QMap<QString, double> open;  // by code, in code order
  QHash<QString, QString> why;
  {
    // The balances the carry-forwards and the report read, with the lines
    // the carry-forwards wrote.
    for (const ItemBalance& b : pe.MonthEndBalances(pe.year, pe.month).rows) {
      const QString k = Key(b.kjdm);
      const auto account = accounts.constFind(k);
      if (account == accounts.constEnd()) continue;
      const double balance = RoundToDecimals(b.jeYE, 2);
      if (balance == 0) continue;
      QString stopped, sign;
      bool taken = false;
      for (const Listing& l : listedBy.value(k)) {
        if (!CarriesSign(*l.head, balance)) {
          if (sign.isEmpty())
            sign = QStringLiteral("列有它的结转定义[") + l.head->zy0 + QStringLiteral("]只在余额") +
                   (balance > 0 ? QStringLiteral("小于零") : QStringLiteral("大于零")) +
                   QStringLiteral("时才转出");
          continue;
        }
        if (l.runs) {
          taken = true;
          break;
        }
        if (stopped.isEmpty())
          stopped =
              AutoVoucherPaused(*l.head)
                  ? QStringLiteral("列有它的结转定义[") + l.head->zy0 + QStringLiteral("]已暂停")
                  : QStringLiteral("列有它的结转定义[") + l.head->zy0 + QStringLiteral("]的有效区间不含本月");
      }
      if (taken) continue;
      open[account->dm] += balance;
      if (!why.contains(k))
        why.insert(k, !account->leaf ? QStringLiteral("它不是末级科目，结转不取上级科目的余额")
                      : !stopped.isEmpty() ? stopped
                      : !sign.isEmpty()    ? sign
                                           : QStringLiteral("没有哪项结转定义列有它"));
    }
  }
  QStringList named;
  for (auto it = open.cbegin(); it != open.cend(); ++it) {
    const double balance = RoundToDecimals(it.value(), 2);
    if (balance == 0) continue;
    const QString k = Key(it.key());
    named << QStringLiteral("　　") + it.key() + u' ' + accounts.value(k).mc + QStringLiteral("　余额 ") +
                 FormatAmount(balance) + QStringLiteral("（") + why.value(k) + QStringLiteral("）");
  }
  if (named.isEmpty()) return 0;
  pe.Memo(QStringLiteral("　▲错误：以下收入、费用科目") + QString::number(pe.year) + QStringLiteral("年") +
          QString::number(pe.month) + QStringLiteral("月末仍有余额，没有结转："));
  for (const QString& l : named) pe.Memo(l);
  pe.Memo(QString());
  pe.Memo(QStringLiteral("　　处理方法："));
  pe.Memo(QStringLiteral("　　到[基础设置－－期末自动生成凭证设置]中取消暂停、或对这些科目打勾，"));
  pe.Memo(QStringLiteral("　　上级科目上的凭证请改记到其末级科目；然后重做本月的[期末处理]。"));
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
  } catch (const FormulaCallError&) {
    // The data layer has shown why the balances could not be read.
    pe.Memo(QStringLiteral("　▲错误：无法检查收入、费用科目是否都已结转：余额读取出错。"));
    pe.Memo(QString());
    return 1;
  }
}
