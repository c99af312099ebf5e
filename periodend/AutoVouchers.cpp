#include "periodend/AutoVouchers.h"

#include <exception>

#include "foundation/MyIniFile.h"
#include "periodend/AutoVoucherDefs.h"
#include "periodend/AutoVoucherGen.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

// Memo lines for a head that is not due; several heads of one timing share
// one line per month. A paused head is told once per run, in the first
// month that reaches it.
class DueNotes {
 public:
  DueNotes(const AutoVoucherDefinitions& defs) {
    for (const AutoVoucherHead& h : defs.heads)
      if (h.iWhen >= 1 && h.iWhen <= 3) ++m_count[h.iWhen];
  }
  void Note(PeriodEndContext& pe, const AutoVoucherHead& h, AutoVoucherDue due, int year, int month) {
    switch (due) {
      case AutoVoucherDue::OutsideInterval:
        pe.Memo(QStringLiteral("　△提示：自动凭证 [ ") + h.zy0 + QStringLiteral(" ]"));
        pe.Memo(QStringLiteral("　　　　　的有效区间为(") + AutoVoucherIntervalFrom(h) +
                QStringLiteral(" ~ ") + AutoVoucherIntervalTo(h) + QStringLiteral(")"));
        pe.Memo(QStringLiteral("　　　　　当前要处理的年月 (") + QString::number(year) + QLatin1Char('.') +
                QString::number(month) + QStringLiteral(")不在其内，故没有生成。"));
        return;
      case AutoVoucherDue::QuarterEndOnly:
        Timing(pe, 1, QStringLiteral("　△提示：自动凭证 [") + h.zy0 + QStringLiteral("] 本月没做(季末才做)"),
               QStringLiteral("　△提示：一些自动生成的凭证被设置了季末才做，故本月没做。"));
        return;
      case AutoVoucherDue::YearEndOnly:
        Timing(pe, 2, QStringLiteral("　△提示：自动凭证 [") + h.zy0 + QStringLiteral("]本月没做(年末才做)"),
               QStringLiteral("　△提示：一些自动生成的凭证被设置了年末才做，故本月没做。"));
        return;
      case AutoVoucherDue::Paused:
        if (pe.pausedTold.contains(h.bh)) return;
        pe.pausedTold.insert(h.bh);
        if (pe.severalMonths)
          Timing(pe, 3,
                 QStringLiteral("　△提示：自动凭证 [") + h.zy0 +
                     QStringLiteral("]本次处理的各月都没做(因设了暂停)"),
                 QStringLiteral("　△提示：一些自动生成的凭证被设置了暂停，故本次处理的各月都没做。"));
        else
          Timing(pe, 3,
                 QStringLiteral("　△提示：自动凭证 [") + h.zy0 + QStringLiteral("]本月没做(因设了暂停)"),
                 QStringLiteral("　△提示：一些自动生成的凭证被设置了暂停，故本月没做。"));
        return;
      case AutoVoucherDue::Due:
        return;
    }
  }

 private:
  void Timing(const PeriodEndContext& pe, int when, const QString& single, const QString& summary) {
    if (m_count[when] <= 3) {
      pe.Memo(single);
    } else if (!m_told[when]) {
      m_told[when] = true;
      pe.Memo(summary);
    }
  }
  int m_count[4] = {0, 0, 0, 0};
  bool m_told[4] = {false, false, false, false};
};

// Every account the head names must be in the chart, and a leaf where lines
// are booked on it or read by its code: otherwise the head is refused with
// the accounts named, and nothing is booked on a parent or a deleted code.
bool AccountsFit(AutoVoucherRun& run, const AutoVoucherHead& head, const QList<AutoVoucherDetail>& details,
                 const QList<AutoVoucherTaxEntry>& taxes) {
  QStringList faults;
  for (const AutoVoucherAccountUse& use : AutoVoucherAccountsNamed(head, details, taxes)) {
    if (use.code.isEmpty()) {
      faults << QStringLiteral("　　有一行没有填写会计科目；");
      continue;
    }
    // The sales cost's own check names a missing cost account.
    const bool costAccount = head.classCode() == QLatin1Char('1') &&
                             use.code.compare(head.km_cb.trimmed(), Qt::CaseInsensitive) == 0;
    const ChartLeaves::Fit fit = run.Leaves().fit(use.code);
    if (fit == ChartLeaves::Fit::Missing && costAccount) continue;
    if (fit == ChartLeaves::Fit::Missing || (use.booked && fit == ChartLeaves::Fit::NotLeaf))
      faults << QStringLiteral("　　") + run.Leaves().fault(use.code) +
                    (fit == ChartLeaves::Fit::NotLeaf ? QStringLiteral("，不能在其上记账；")
                                                      : QStringLiteral("；"));
  }
  if (faults.isEmpty()) return true;
  run.pe.NoteProblem();
  run.pe.Memo(QStringLiteral("　▲错误："));
  run.pe.Memo(QStringLiteral("　　[") + head.zy0 + QStringLiteral("] 没有自动生成，因为："));
  for (const QString& f : faults) run.pe.Memo(f);
  run.pe.Memo(QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查、修改后再来运行此处。"));
  run.pe.Memo(QString());
  return false;
}

// A carry-forward goes on without the lines whose account is gone from the
// chart (a deleted account holds no balance left to carry); they are named.
// With no line left the head is refused as before.
void SkipGoneAccounts(AutoVoucherRun& run, const AutoVoucherHead& head, QList<AutoVoucherDetail>& details) {
  QList<AutoVoucherDetail> kept;
  QStringList gone;
  for (const AutoVoucherDetail& d : std::as_const(details)) {
    const QString code = d.fromKjdm.trimmed();
    if (!code.isEmpty() && !run.Account(code))
      gone << code;
    else
      kept << d;
  }
  if (gone.isEmpty() || kept.isEmpty()) return;
  run.pe.Memo(QStringLiteral("　△提示：自动凭证 [") + head.zy0 + QStringLiteral("] 中的科目 ") +
              gone.join(QStringLiteral("、")) +
              QStringLiteral(" 在会计科目中已不存在，本次结转跳过了这些行；"));
  run.pe.Memo(QStringLiteral("　　可到[基础设置－－期末自动生成凭证设置]中去掉它们，或做一下[数据检查]。"));
  details = kept;
}

// False when the head was skipped for want of content or refused.
bool Generate(AutoVoucherRun& run, const AutoVoucherDefinitions& defs, const AutoVoucherHead& head) {
  const QChar cls = head.classCode();
  QList<AutoVoucherDetail> details;
  QList<AutoVoucherTaxEntry> taxes;
  if (cls == QLatin1Char('0') || cls == QLatin1Char('2')) {
    details = defs.detailsOf(head.bh);
    if (details.isEmpty()) {
      run.pe.Memo(QStringLiteral("  △提示：自动生成的凭证 [") + head.zy0 +
                  QStringLiteral("] 没有定义内容！"));
      return false;
    }
    if (cls == QLatin1Char('2')) SkipGoneAccounts(run, head, details);
  } else if (cls == QLatin1Char('6')) {
    taxes = defs.taxesOf(head.bh);
    if (taxes.isEmpty()) {
      run.pe.Memo(QStringLiteral("  △提示：自动生成的凭证 [") + head.zy0 +
                  QStringLiteral("] 没有定义内容！"));
      return false;
    }
  }
  if (!AccountsFit(run, head, details, taxes)) return false;
  switch (cls.unicode()) {
    case '0':
      GenCustomAutoVoucher(run, head, details);
      break;
    case '1':
      GenSalesCostVoucher(run, head, defs.heads);
      break;
    case '2':
      if (head.toUseYe == 0 || head.toUseYe == 2)
        GenCarryForwardByBalance(run, head, details);
      else if (head.toUseYe == 1)
        GenCarryForwardByMovement(run, head, details);
      break;
    case '3':
      GenDepreciationVoucher(run, head);
      break;
    case '4':
      GenOffsetVoucher(run, head);
      break;
    case '5':
      GenAmortisationVoucher(run, head);
      break;
    case '6':
      GenTaxVoucher(run, head, taxes);
      break;
    default:
      break;
  }
  return true;
}

void FailureMemo(const PeriodEndContext& pe, const QString& reason) {
  pe.Memo(QStringLiteral("　▲错误：期末结转数据没有正确生成。"));
  if (!reason.isEmpty()) pe.Memo(QStringLiteral("　　原因：") + reason);
  pe.Memo(QString());
  pe.Memo(QStringLiteral("　　处理方法："));
  pe.Memo(QStringLiteral("　　先去[日常业务]－[凭证检查]处进行检查，再运行本处。"));
}

}  // namespace

bool GenerateAutoVouchers(PeriodEndContext& pe) {
  const QString y = QString::number(pe.year);
  const QString m = QString::number(pe.month);
  pe.ProgressRange(6);
  try {
    if (!pe.db) throw jetdb::Error(QStringLiteral("连接已关闭。"));
    int last = 0;
    bool generate = true;
    {
      jetdb::Dataset q;
      q.setConnection(pe.db);
      q.setSql(
          QStringLiteral("select max(pzh) as pzhMax, count(*) as Rec from pzGL  where (IsAuto = False) and  "
                         "(year = ") +
          y + QStringLiteral(" and month = ") + m + QStringLiteral(")"));
      q.open();
      if (q.fieldByName(QStringLiteral("Rec")).asInteger() == 0) {
        pe.Memo(QStringLiteral("　△提示：本期没有数据！（系统允许没有数据）"));
        if (IniReadString(IniFileName(), QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"),
                          QStringLiteral("0"))
                .trimmed() == QLatin1String("1")) {
          pe.Memo(QStringLiteral("　△提示：你在[基础设置－自动凭证设置]里设了：无手工凭证时不生成自动凭证"));
          pe.Memo(QStringLiteral("　　　　　故本月不生成全部的自动凭证"));
          generate = false;
        }
      }
      last = int(q.fieldByName(QStringLiteral("pzhMax")).asInteger());
    }
    pe.ProgressStep();
    const int deleted =
        pe.db->execute(QStringLiteral("delete  * from pzGL where (IsAuto = True) and  (year = ") + y +
                       QStringLiteral(") and (month = ") + m + QStringLiteral(")"));
    pe.ProgressStep();
    // The caches are read again only when the ledger changed: each reading
    // is a pass over the whole year.
    if (deleted > 0) pe.ReopenFormulaContext();
    if (!generate) return true;

    const AutoVoucherDefinitions defs = ReadAutoVoucherDefinitions(pe.db);
    pe.ProgressRange(int(defs.heads.size() + defs.details.size()) + 11);
    if (defs.heads.isEmpty()) {
      pe.Memo(QStringLiteral("　△提示：[基础设置－期末自动生成凭证设置]没有定义。"));
      pe.Memo(QStringLiteral("　　说明：可以不必定义，而在需要时手工输入。"));
      pe.Memo(QStringLiteral("　　　　　而如果定义了，则会在此处自动生成。"));
      return true;
    }

    AutoVoucherRun run(pe, last);
    DueNotes notes(defs);
    int position = 0;
    for (const AutoVoucherHead& head : defs.heads) {
      ++position;
      pe.ProgressLabel(QStringLiteral("自动凭证") + QString::number(position) + QStringLiteral("："));
      const AutoVoucherDue due = AutoVoucherDueIn(head, pe.year, pe.month);
      if (due != AutoVoucherDue::Due) {
        notes.Note(pe, head, due, pe.year, pe.month);
        continue;
      }
      const int before = run.lastNumber();
      if (!Generate(run, defs, head)) continue;
      // Later definitions see the vouchers just written (a tax on a
      // balance after the carry-forwards).
      if (run.lastNumber() != before) pe.ReopenFormulaContext();
      pe.ProgressStep();
    }
    return true;
  } catch (const jetdb::Error& e) {
    FailureMemo(pe, e.message());
  } catch (const std::exception&) {
    FailureMemo(pe, QString());
  }
  return false;
}
