#include "periodend/StatementChecks.h"

#include <QSet>

#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/sheets/Workbook.h"
#include "reports/QtBBFiles.h"

CarriedIntoProfit CarriedFromLedger(PeriodEndContext& pe) {
  return CarriedFromLedgerOn(pe.db, pe.year, pe.month, pe.beginYear, pe.beginMonth, pe.formulas);
}

namespace statementchecks {
namespace {

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace
}  // namespace statementchecks

int ReportStatementChecks(PeriodEndContext& pe, const QString& definition, const QString& filled) {
  using namespace statementchecks;
  int named = 0;
  // The definition's formulas on codes the chart no longer has.
  QSet<QString> chart;
  QList<GoneCodeCell> gone;
  try {
    jetdb::Dataset q;
    q.setConnection(pe.db);
    q.setSql(QStringLiteral("select dm from kjkmGL"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      chart.insert(q.fieldByName(QStringLiteral("dm")).asString().trimmed());
  } catch (const jetdb::Error&) {
    chart.clear();
  }
  QString error;
  // An unreadable definition was told by the fill.
  if (!chart.isEmpty() && CellsNamingGoneCodes(definition, false, chart, &gone, &error) && !gone.isEmpty()) {
    pe.Memo(Zh("　▲错误：报表定义中以下公式用到的会计科目代码在会计科目表中已不存在，取数为零："));
    for (const GoneCodeCell& g : gone)
      pe.Memo(Zh("　　【") + g.sheet + Zh("】") + g.cell + Zh("：") + g.code);
    pe.Memo(Zh("　　处理方法：到[基础设置－－报表设计]中改用现有的代码，然后重做本月的[期末处理]。"));
    pe.Memo(QString());
    named += int(gone.size());
  }

  sheets::Workbook book;
  if (!book.open(filled)) return named;
  // A result checked against accounts the chart lacks would be compared
  // with nothing, or with part of what was carried: said, not compared.
  const QStringList goneChecks = chart.isEmpty() ? QStringList() : StatementCheckGoneAccounts(book, chart);
  if (!goneChecks.isEmpty()) {
    pe.Memo(Zh("　▲错误：本月报表中以下数字的核对所列的结转科目在会计科目表中已不存在，无法核对："));
    for (const QString& g : goneChecks) pe.Memo(g);
    pe.Memo(Zh("　　可能原因：修改了这些科目的代码而报表定义没有一并改过来，或删除了这些科目。"));
    pe.Memo(Zh("　　处理方法：到[基础设置－－报表设计]中，把该表隐藏列里以“#核对”开头的单元格中的这些代码"));
    pe.Memo(Zh("　　改为结转损益所转入的科目代码，然后重做本月的[期末处理]。"));
    pe.Memo(QString());
    named += int(goneChecks.size());
  }
  QStringList faults;
  try {
    faults = StatementCheckFaults(book, pe.month, CarriedFromLedger(pe));
  } catch (const jetdb::Error& e) {
    pe.Memo(Zh("　▲错误：无法核对本月报表：") + e.message());
    pe.Memo(QString());
    return named + 1;
  }
  if (faults.isEmpty()) return named;
  pe.Memo(Zh("　▲错误：本月报表中以下数字对不上，报送前请查明："));
  for (const QString& f : faults) pe.Memo(f);
  pe.Memo(Zh("　　可能原因：有的科目没有列入报表的任何一行（如新增的下级科目），或列入了两行。"));
  if (!faults.filter(Zh("的损益已结转，但没有转入 ")).isEmpty())
    pe.Memo(Zh("　　　　　　结转损益的凭证转入的科目不是报表核对所列的结转科目。"));
  pe.Memo(Zh("　　处理方法：到[基础设置－－报表设计]中检查这些行的公式，改正后重做本月的[期末处理]。"));
  pe.Memo(Zh("　　（本月的账已经处理，只是报表需要核对。）"));
  pe.Memo(QString());
  return named + int(faults.size());
}
