#pragma once
// The registry of the demonstration scripts and the fourteen demonstrations
// of the list, with the phases of the composed ones.

#include <QList>
#include <QString>

#include "demo/DemoScript.h"

// One function per script file.
DemoScript ScriptOverview();           // DemoScript_Overview.cpp
DemoScript ScriptCreateSet();          // DemoScript_CreateSet.cpp
DemoScript ScriptAccountAttributes();  // DemoScript_Accounts.cpp
DemoScript ScriptAuxItems();           // DemoScript_Accounts.cpp
DemoScript ScriptAttributeLinks();     // DemoScript_Accounts.cpp
DemoScript ScriptBalances();           // DemoScript_Balances.cpp
DemoScript ScriptVoucherEntry();       // DemoScript_VoucherEntry.cpp
DemoScript ScriptModifyVoucher();      // DemoScript_PeriodEnd.cpp
DemoScript ScriptVoucherCheck();       // DemoScript_PeriodEnd.cpp
DemoScript ScriptPeriodEnd();          // DemoScript_PeriodEnd.cpp
DemoScript ScriptExport();             // DemoScript_Export.cpp
DemoScript ScriptVoucherList();        // DemoScript_Books.cpp
DemoScript ScriptVoucherInfo();        // DemoScript_Books.cpp
DemoScript ScriptAccountSummary();     // DemoScript_Books.cpp
DemoScript ScriptTrialBalance();       // DemoScript_Books.cpp
DemoScript ScriptBalanceTable();       // DemoScript_Books.cpp
DemoScript ScriptGeneralLedger();      // DemoScript_Books.cpp
DemoScript ScriptDetailLedger();       // DemoScript_Books.cpp
DemoScript ScriptJournal();            // DemoScript_Books.cpp
DemoScript ScriptReports();            // DemoScript_Books.cpp
DemoScript ScriptTips();               // DemoScript_Tips.cpp
DemoScript ScriptReportDesign();       // DemoScript_ReportDesign.cpp

// Deletes, in folder, the earlier exports of the demonstration set (by its
// name and id) that the export would not replace; the number deleted.
int RemoveDemoExports(const QString& folder, int setId);

// Every script there is.
const QList<DemoScript>& DemoScripts();
// nullptr when no script has that name (not written yet).
const DemoScript* FindDemoScript(const QString& name);

// What a demonstration needs before it starts.
enum class DemoNeeds { Nothing, SetForAccounts, SetWithAccounts, SetWithVouchers, SetAndVouchersInStart };

struct DemoProgram {
  int number = 0;
  QString item;     // the list entry's object name (sTxt…)
  QString caption;  // its text
  QString label;    // the duration label's object name
  int factorN = 0;  // seconds per speed step
  DemoNeeds needs = DemoNeeds::Nothing;
  // The scripts it runs in order; one for a demonstration of its own.
  QStringList phases;
};

// The fourteen, top to bottom as the list shows them.
const QList<DemoProgram>& DemoPrograms();
const DemoProgram* FindDemoProgram(int number);
// The message shown when the needs are not met.
QString DemoNeedsMessage(DemoNeeds needs, bool setFound);
// A demonstration can start when its first phase's script exists; a composed
// run ends after the last phase whose script exists.
bool DemoProgramAvailable(const DemoProgram& program);
