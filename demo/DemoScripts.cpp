#include "demo/DemoScripts.h"

const QList<DemoScript>& DemoScripts() {
  static const QList<DemoScript> scripts{
      ScriptOverview(),     ScriptCreateSet(),      ScriptAccountAttributes(),
      ScriptAuxItems(),     ScriptAttributeLinks(), ScriptBalances(),
      ScriptVoucherEntry(), ScriptModifyVoucher(),  ScriptVoucherCheck(),
      ScriptPeriodEnd(),    ScriptExport(),         ScriptVoucherList(),
      ScriptVoucherInfo(),  ScriptAccountSummary(), ScriptTrialBalance(),
      ScriptBalanceTable(), ScriptGeneralLedger(),  ScriptDetailLedger(),
      ScriptJournal(),      ScriptReports(),        ScriptTips(),
      ScriptReportDesign(),
  };
  return scripts;
}

const DemoScript* FindDemoScript(const QString& name) {
  for (const DemoScript& s : DemoScripts())
    if (s.name == name) return &s;
  return nullptr;
}

const QList<DemoProgram>& DemoPrograms() {
  using N = DemoNeeds;
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  static const QList<DemoProgram> programs{
      {1,
       s("sTxtTotal1"),
       s("演示总体操作流程（仅介绍总体步骤）"),
       s("lblTotal1"),
       4,
       N::Nothing,
       {s("DemoOverview")}},
      {2,
       s("sTxtTotal2"),
       s("演示总体操作流程（真正操作全过程）"),
       s("lblTotal2"),
       148,
       N::Nothing,
       {s("DemoCreateSet"), s("DemoAccountAttributes"), s("DemoAuxItems"), s("DemoBalances"),
        s("DemoVoucherEntry"), s("DemoVoucherCheck"), s("DemoPeriodEnd"), s("DemoVoucherList"),
        s("DemoVoucherInfo"), s("DemoAccountSummary"), s("DemoTrialBalance"), s("DemoGeneralLedger"),
        s("DemoDetailLedger"), s("DemoJournal"), s("DemoReports")}},
      {11, s("sTxtZTAdd"), s("    1) 演示账套的创建"), s("lblZTAdd"), 5, N::Nothing, {s("DemoCreateSet")}},
      {12,
       s("sTxtJc2Kms"),
       s("    2) 演示如何设置科目"),
       s("lblJc2Kms"),
       35,
       N::SetForAccounts,
       {s("DemoAccountAttributes"), s("DemoAuxItems"), s("DemoAttributeLinks")}},
      {13,
       s("sTxtJcYE"),
       s("    3) 演示初始余额录入"),
       s("lblJcYe"),
       6,
       N::SetWithAccounts,
       {s("DemoBalances")}},
      {14,
       s("sTxtPzSr"),
       s("    4) 演示凭证的输入"),
       s("lblPzSr"),
       66,
       N::SetWithAccounts,
       {s("DemoVoucherEntry")}},
      {15,
       s("sTxtPzJc"),
       s("    5) 演示凭证的检查"),
       s("lblPzJc"),
       5,
       N::SetWithVouchers,
       {s("DemoVoucherCheck")}},
      {16,
       s("sTxtPzQM"),
       s("    6) 演示期末处理(结账)"),
       s("lblPzQm"),
       7,
       N::SetWithVouchers,
       {s("DemoPeriodEnd")}},
      {17,
       s("sTxtScTotal"),
       s("    7) 演示凭证、账簿、报表的查询、打印"),
       s("lblScTotal"),
       32,
       N::SetAndVouchersInStart,
       {s("DemoVoucherList"), s("DemoVoucherInfo"), s("DemoAccountSummary"), s("DemoTrialBalance"),
        s("DemoGeneralLedger"), s("DemoDetailLedger"), s("DemoJournal"), s("DemoReports")}},
      {31,
       s("sTxtPzModi"),
       s("演示凭证的修改与再结账"),
       s("lblPzModi"),
       17,
       N::SetAndVouchersInStart,
       {s("DemoModifyVoucher"), s("DemoVoucherCheck"), s("DemoPeriodEnd")}},
      {32,
       s("sTxtQtExp"),
       s("演示导出全套证、账、表"),
       s("lblQtExp"),
       8,
       N::SetAndVouchersInStart,
       {s("DemoExport")}},
      {33,
       s("sTxtBB"),
       s("演示报表的设计"),
       s("lblBB"),
       53,
       N::SetAndVouchersInStart,
       {s("DemoReportDesign")}},
      {34,
       s("sTxtJdy2"),
       s("演示借贷余一览表的使用"),
       s("lblJdy2"),
       8,
       N::SetAndVouchersInStart,
       {s("DemoBalanceTable")}},
      {39, s("sTxtOther"), s("演示一些容易忽略的地方"), s("lblOther"), 8, N::SetForAccounts, {s("DemoTips")}},
  };
  return programs;
}

const DemoProgram* FindDemoProgram(int number) {
  for (const DemoProgram& p : DemoPrograms())
    if (p.number == number) return &p;
  return nullptr;
}

QString DemoNeedsMessage(DemoNeeds needs, bool setFound) {
  switch (needs) {
    case DemoNeeds::Nothing:
      return {};
    case DemoNeeds::SetForAccounts:
      return QStringLiteral(
          "系统中没有演示账套，请先演示：\r\r1) 演示账套的创建 \r\r这样才会有演示账套，也才能演示本步！");
    case DemoNeeds::SetWithAccounts:
      return QStringLiteral(
          "系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建 \r2) "
          "演示如何设置科目\r\r这样才会有演示账套、和完整的科目，也才能演示本步！");
    case DemoNeeds::SetWithVouchers:
    case DemoNeeds::SetAndVouchersInStart:
      if (needs == DemoNeeds::SetAndVouchersInStart && setFound)
        return QStringLiteral(
            "演示账套中没有凭证，请先去演示：\r\r4) 演示凭证的输入\r\r这样才会有凭证数据，也才能演示本步！");
      return QStringLiteral(
          "系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建\r2) 演示如何设置科目\r4) "
          "演示凭证的输入\r\r这样才会有演示账套、和凭证等数据，也才能演示本步！");
  }
  return {};
}

bool DemoProgramAvailable(const DemoProgram& program) {
  return !program.phases.isEmpty() && FindDemoScript(program.phases.first()) != nullptr;
}
