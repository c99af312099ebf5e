#pragma once
// The checks start-up runs before any window exists. Each check returns the
// message to show, empty when it passes; RunStartUpChecks runs them in order.

#include <QSize>
#include <QString>
#include <functional>

// Steps that account-set maintenance supplies; until it does, start-up goes
// on as after a migration with nothing to move and a successful upgrade.
struct StartUpHooks {
  std::function<void()> migrateDataFolders;  // MigrateDataFolders
  std::function<bool()> upgradeData;         // UpgradeData; false warns and goes on
};

// cw.ini beside the program.
QString CheckIniPresent();
// cwSys.mdb, then cwFrm.mdb and cwWrk.mdb in SysDataDir: present, and
// databases of the program holding their tables.
QString CheckSystemDatabases();
// The account sets whose database file is there but is no set's database
// (0 bytes, no tables, another program's); the program goes on after it.
QString CheckAccountSetFiles();
// A second installation below DataRoot.
QString CheckNestedInstallation();
// The primary screen's size in pixels; the program goes on after this one.
QString CheckScreenSize(int width, int height);
QString UpgradeFailedMessage();

// Files in dir that match cw*.mdb (letter case ignored) other than the three
// system databases (compared exactly).
int CountAccountSetDatabases(const QString& dir);
QString NoAccountSetNotice();

// Sets the data folders and runs the checks in order, showing each message
// through the message facade; once the system databases are found, clears
// up what interrupted creations and compactions left. False when start-up
// must end.
bool RunStartUpChecks(const StartUpHooks& hooks, QSize screen);
