// The data check's small stages: the report definition (10), the
// user-defined checks (15), the renumbering on request (17) and the last
// voucher (18).

#include <QFileInfo>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPzhRenumber.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckStages.h"
#include "periodend/PzCheckRules.h"
#include "periodend/SetReportTemplate.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "reports/ReportWorkbook.h"
#include "vouchers/BudgetEntries.h"

namespace {

// The budget numbers of a month's lines by line, to tell whether numbering
// changed any.
QList<qlonglong> BudgetNumbers(const jetdb::ConnectionPtr& db, int year, int month) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(
      QStringLiteral("PARAMETERS pY Long, pM Long; "
                     "select id, pzh2 from pzGL where (year = pY) and (month = pM) order by id"));
  q.setParameterValues({QString::number(year), QString::number(month)});
  q.open();
  QList<qlonglong> out;
  out.reserve(2 * q.recordCount());
  for (q.first(); !q.eof(); q.next())
    out << q.fieldByName(QStringLiteral("id")).asInteger()
        << q.fieldByName(QStringLiteral("pzh2")).asInteger();
  return out;
}

// The month's renumbering and, for a government-rules set, its budget
// numbers, on the run's connection. Within a transaction the caller commits
// or drops. True when a voucher number changed; *budget when a budget number did.
bool RenumberMonth(const jetdb::ConnectionPtr& db, int year, int month, bool government, bool* budget) {
  const QList<qlonglong> before = government ? BudgetNumbers(db, year, month) : QList<qlonglong>{};
  const bool renumbered = RenumberVouchersOn(db, year, month, false);
  *budget = false;
  if (government) {
    static_cast<void>(NumberBudgetVouchersMonthOn(db, year, month));
    *budget = BudgetNumbers(db, year, month) != before;
  }
  return renumbered;
}

}  // namespace

void DataCheckStage10(DataCheckRun& run) {
  if (QFileInfo::exists(SysDataDir + ReportDefinitionFileName(run.set.id))) {
    run.Step();
    return;
  }
  if (!SystemShipsReportTemplate(run.set.zdbh)) {
    run.Memo(QString());
    run.Memo(NoReportTemplateHint());
    return;
  }
  run.Memo({QStringLiteral("　▲错误："), QStringLiteral("　　报表未定义！这样每个月的报表就无法生成了！"),
            QString(), QStringLiteral("　　产生原因："),
            QStringLiteral("　　由于各种原因(如：手工移动软件)导致该账套的报表定义表丢失。"), QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　进入 [基础设置－－报表设计]、点击 [从别处导入]，"),
            QStringLiteral("　　这样即可恢复它。")});
}

void DataCheckStage15(DataCheckRun& run) {
  QList<PzCheckRule> rules;
  if (!LoadPzCheckRules(run.set.dbName, rules)) {
    run.Step();
    return;
  }
  for (const PzCheckRule& rule : rules) {
    if (rule.kjdm.isEmpty()) continue;
    // The lines that break the rule, as BreaksPzCheckRule tells (amounts
    // compared exactly; another mode breaks nothing), found by the database
    // so that only they are read.
    QString breaks;
    switch (rule.limitMode) {
      case 0:
        breaks = QStringLiteral("(jfJE <> 0)");
        break;
      case 1:
        breaks = QStringLiteral("(dfJE <> 0)");
        break;
      case 2:
        breaks = QStringLiteral("(jfJE < 0)");
        break;
      case 3:
        breaks = QStringLiteral("(dfJE < 0)");
        break;
      default:
        continue;
    }
    jetdb::Dataset q;
    q.setConnection(run.db);
    q.setSql(QStringLiteral("PARAMETERS pY Long, pM1 Long, pM2 Long, pK Text; "
                            "select [month], pzh, zy from pzGL where (IsAuto=False) and ") +
             DataCheckRun::periodWhere() + QStringLiteral(" and (left(kjdm, len(pK)) = pK) and ") + breaks +
             QStringLiteral(" order by [month], pzh, XhInPzh, id"));
    q.setParameterValues(run.periodParams() << rule.kjdm);
    q.open();
    if (q.isEmpty()) continue;
    q.first();
    run.Memo(QStringLiteral("　　△自定义检查：") + QString::number(run.Y) + u'.' +
             q.fieldByName(QStringLiteral("month")).asString() + u'.' +
             q.fieldByName(QStringLiteral("pzh")).asString() + u' ' +
             q.fieldByName(QStringLiteral("zy")).asString() + u' ' + rule.kjdm + u' ' + rule.memo);
  }
  run.Step();
}

void DataCheckStage17(DataCheckRun& run) {
  if (!run.sortPzh) return;
  const bool government = run.set.zdLX == 1;
  for (int m = run.M1; m <= run.M2; ++m) {
    try {
      // A trial pass first, dropped: the copy is made only for a month that changes.
      bool budget = false;
      bool renumbered = false;
      {
        jetdb::Transaction trial(*run.db);
        renumbered = RenumberMonth(run.db, run.Y, m, government, &budget);
      }
      if (!renumbered && !budget) continue;
      if (!run.BeforeRepair()) break;
      {
        jetdb::Transaction tx(*run.db);
        renumbered = RenumberMonth(run.db, run.Y, m, government, &budget);
        tx.commit();
      }
      if (renumbered)
        run.Memo(QStringLiteral("　☆") + QString::number(m) + QStringLiteral("月份的凭证号已经重排。"));
      if (budget) run.Repaired(QString::number(m) + QStringLiteral("月份的预算凭证号已重新编号。"));
    } catch (const jetdb::Error& e) {
      run.Memo(QString());
      run.Memo(QStringLiteral("　▲错误：") + QString::number(m) +
               QStringLiteral("月份的凭证号重排失败，未做改动：") + e.message());
    }
  }
  run.Step();
}

void DataCheckStage18(DataCheckRun& run) {
  // The last voucher by year, month and number, one key at a time: each
  // maximum is one step down the lines' number index, where a sorted TOP 1
  // would take every line that ties with it.
  auto maximum = [&](const QString& sql, const QStringList& params) -> QString {
    jetdb::Dataset q;
    q.setConnection(run.db);
    q.setSql(sql);
    q.setParameterValues(params);
    q.open();
    if (q.isEmpty()) return {};
    q.first();
    const jetdb::Field f = q.field(0);
    return f.isNull() ? QString() : f.asString();
  };
  const QString year = maximum(QStringLiteral("select max([year]) from pzGL"), {});
  const QString month =
      year.isEmpty()
          ? QString()
          : maximum(QStringLiteral("PARAMETERS pY Long; select max([month]) from pzGL where [year] = pY"),
                    {year});
  const QString pzh = month.isEmpty()
                          ? QString()
                          : maximum(QStringLiteral("PARAMETERS pY Long, pM Long; select max(pzh) from "
                                                   "pzGL where ([year] = pY) and ([month] = pM)"),
                                    {year, month});
  if (!pzh.isEmpty()) {
    run.Memo(QString());
    run.Memo(QStringLiteral("　☆本账套中年、月、凭证号最大的凭证是: ") + year + u'.' + month +
             QStringLiteral(" #") + pzh);
  }
  run.Step();
}
