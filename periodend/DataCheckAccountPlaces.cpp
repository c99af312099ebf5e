#include "periodend/DataCheckAccountPlaces.h"

#include <QSet>

#include "foundation/MyDataDirs.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckSql.h"
#include "platform/db/JetError.h"
#include "reports/AccountPlaces.h"
#include "reports/ReportWorkbook.h"

namespace {

// At most this many places are listed; the count says the rest.
constexpr int kListed = 50;

bool CheckedHere(const CodePlace& p, bool government) {
  switch (p.kind) {
    case CodePlaceKind::AutoVoucherAccount:
    case CodePlaceKind::AssetItem:
    case CodePlaceKind::AmortItem:
      return false;
    case CodePlaceKind::BudgetRule:
    case CodePlaceKind::BudgetGroup:
      return government;
    default:
      return true;
  }
}

}  // namespace

void CheckAccountPlaces(DataCheckRun& run) {
  QSet<QString> chart, parents;
  {
    auto q = datacheck::OpenSql(run, QStringLiteral("select dm from kjkmGL"));
    for (q->first(); !q->eof(); q->next()) chart.insert(datacheck::Text(*q, "dm").trimmed());
  }
  for (const QString& code : std::as_const(chart)) parents.insert(run.levels.parentOf(code));
  // A code under an account without any sub-account names one the set may
  // yet add (the shipped statements and budget groups name such codes).
  auto anticipated = [&](const QString& code) {
    const QString parent = run.levels.parentOf(code);
    return !parent.isEmpty() && chart.contains(parent) && !parents.contains(parent);
  };
  QList<CodePlace> places = AccountPlacesInTables(*run.db);
  const QString definition = SysDataDir + ReportDefinitionFileName(run.set.id);
  QString error;
  // An unreadable definition is the report stage's to tell.
  if (!AccountPlacesInDefinition(definition, &places, &error)) places.clear();
  QStringList lines;
  const bool government = run.set.zdLX == 1;
  for (const CodePlace& p : std::as_const(places)) {
    if (!CheckedHere(p, government) || chart.contains(p.code) || anticipated(p.code)) continue;
    // In a formula a run of digits of no code's length is a number.
    const bool formula =
        p.kind == CodePlaceKind::ReportDefinition || p.kind == CodePlaceKind::AutoVoucherFormula;
    if (formula && !run.levels.isLevelLength(int(p.code.size()))) continue;
    const QString line = QStringLiteral("　　") + p.where + QStringLiteral("：") + p.code;
    if (!lines.contains(line)) lines << line;
  }
  if (lines.isEmpty()) return;
  QStringList memo = {QStringLiteral("　▲错误："),
                      QStringLiteral("　　以下地方用到的会计科目代码在会计科目表中已不存在：")};
  memo << lines.mid(0, kListed);
  if (lines.size() > kListed) memo << QStringLiteral("　　……共 %1 处").arg(lines.size());
  memo << QString() << QStringLiteral("　　产生原因：")
       << QStringLiteral("　　修改或删除了会计科目，而这些地方仍用着原来的代码，")
       << QStringLiteral("　　它们取不到数或无法使用。") << QString() << QStringLiteral("　　处理方法：")
       << QStringLiteral("　　请到上面所列之处（报表设计、凭证模板、预算分录规则、导入向导等）")
       << QStringLiteral("　　改用会计科目表中现有的代码。");
  run.Memo(memo);
}
