#include <QApplication>

#include "accountsets/MyUpgrade.h"
#include "demo/DemoSafety.h"
#include "foundation/MyDataMigrate.h"
#include "periodend/WaitingReports.h"
#include "shell/MyLogin.h"
#include "shell/MyMain.h"
#include "shell/StartUp.h"
#include "shell/TileWindows.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  InstallTileWindows();
  StartUpWindows windows;
  windows.createMainWindow = [] { return new TfrmMain; };
  windows.login = ShowLoginWindow;
  StartUpHooks hooks;
  hooks.migrateDataFolders = MigrateDataFolders;
  // Before a set is upgraded or opened: what a killed period end left of its
  // month's report workbook, and a killed chart change of the report
  // definition, is settled by whether their transaction was committed; what
  // cannot be put in place stays for the next time, and is said.
  hooks.upgradeData = [] {
    SettleInterruptedChanges();
    return UpgradeData();
  };
  hooks.recoverDemonstration = RecoverInterruptedDemo;
  return RunLedgerly(app, hooks, windows);
}
