#include "shell/StartUpChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/SetFileCheck.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

const QString nl = QStringLiteral("\n");
const QString cr = QStringLiteral("\r");

bool fileExists(const QString& path) { return QFileInfo(path).isFile(); }

QString moveHint() {
  return QStringLiteral("注：该问题很可能是由于不正确的移动软件位置所引起，") + nl + nl +
         QStringLiteral("　　移动软件位置时应文件夹整体移动！不能随意删减里面的文件！");
}

QString damagedHint() {
  return QStringLiteral("注：备份没有完成、或复制软件文件夹时中断，都可能造成这种情况；") + nl + nl +
         QStringLiteral("　　请换用一份完整的备份。");
}

}  // namespace

QString CheckIniPresent() {
  if (fileExists(ExeDir + QStringLiteral("cw.ini"))) return {};
  return QStringLiteral("系统运行所必须的文件丢失，请确保：\n\n与 ") + ExeDir + ProgramFileName() + nl + nl +
         QStringLiteral("同在一个文件夹中有个  cw.ini 文件！") + nl + nl +
         QStringLiteral("原因：可能是移动软件时没有完整移动 ") + nl + nl + QStringLiteral("解决办法：") + nl +
         nl + QStringLiteral("1)移动软件时应整体移动；") + nl + nl +
         QStringLiteral("2)用新版本重新升级一下即可自动恢复该文件。");
}

QString CheckSystemDatabases() {
  if (!fileExists(SysDataDir + SystemDbFile)) {
    return QStringLiteral("严重错误！系统运行所必须的文件丢失！\n\n文件夹 ") + SysDataDir +
           QStringLiteral(" 下：") + nl + nl + QStringLiteral("　　cwSys.mdb　丢失！无法运行！") + nl + nl +
           moveHint();
  }
  if (!fileExists(SysDataDir + TemplatesDbFile) || !fileExists(SysDataDir + WorkTemplateDbFile)) {
    return QStringLiteral("系统运行所必须的文件丢失，请确保：\n\n文件夹 ") + SysDataDir +
           QStringLiteral(" 下存在以下全部文件：") + nl + nl + QStringLiteral("　　cwFrm.mdb、cwWrk.mdb") +
           nl + nl + moveHint() + nl + nl + QStringLiteral("解决办法：") + nl + nl +
           QStringLiteral("　　下载最新版本升级[即便已经是最新也必须再升级]，可以自动补上丢失的文件。");
  }
  // A backup or a copy of the folder cut short leaves files of 0 bytes or
  // databases without their tables.
  const QList<QPair<QString, QStringList>> contents{
      {SystemDbFile, {QStringLiteral("ztGL"), QStringLiteral("urGL")}},
      {TemplatesDbFile, {QStringLiteral("zdGL0"), QStringLiteral("kjkmGL0")}},
      {WorkTemplateDbFile, AccountSetCoreTables()}};
  for (const auto& [file, tables] : contents) {
    const QString fault = DatabaseFileFault(SysDataDir + file, tables);
    if (fault.isEmpty()) continue;
    return QStringLiteral("严重错误！系统运行所必须的文件已损坏！\n\n文件夹 ") + SysDataDir +
           QStringLiteral(" 下：") + nl + nl + QStringLiteral("　　") + file + QStringLiteral("　") + fault +
           QStringLiteral("！无法运行！") + nl + nl + damagedHint();
  }
  return {};
}

QString CheckAccountSetFiles() {
  QStringList damaged;
  try {
    DbConnection sys = jetdb::Connection::open(DbFilePath(SystemDbFile), SystemDbPassword());
    jetdb::Dataset q;
    q.setConnection(sys);
    q.setSql(QStringLiteral("select id, mc, dbname from ztGL order by id"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString dbname = q.fieldByName(QStringLiteral("dbname")).asString().trimmed();
      // Only a set's own file in the system-data folder; a missing one is
      // reported where the set is chosen.
      if (dbname.isEmpty() || QFileInfo(dbname).fileName() != dbname) continue;
      const QString path = jetdb::Connection::resolvePath(SysDataDir + dbname);
      if (!fileExists(path)) continue;
      const QString fault = AccountSetFileFault(path);
      if (!fault.isEmpty())
        damaged << QStringLiteral("【") + q.fieldByName(QStringLiteral("mc")).asString().trimmed() +
                       QStringLiteral("】") + dbname + QStringLiteral("：") + fault;
    }
  } catch (const jetdb::Error&) {
    return {};
  }
  if (damaged.isEmpty()) return {};
  return QStringLiteral("以下账套的数据库文件不完整或已损坏，不能使用：") + nl + nl + damaged.join(nl) + nl +
         nl + damagedHint();
}

QString CheckNestedInstallation() {
  const QString folder = FindDataFolder(DataRoot);
  if (folder.isEmpty()) return {};
  return QStringLiteral("当前软件的数据位置　为：") + DataRoot + cr + cr +
         QStringLiteral("但其下又嵌套安装了一个：") + DataRoot + folder + cr + cr +
         QStringLiteral("这是不允许的！请先去移开再运行本软件。");
}

QString CheckScreenSize(int width, int height) {
  if (width + 50 >= 1024 && height + 50 >= 768) return {};
  // The qualifier measures against the full 1024 x 768: a 1000 x 700 screen
  // is short both ways although only its height set off the warning.
  const bool narrow = width < 1024;
  const bool low = height < 768;
  const QString qualifier = narrow && low ? QString()
                            : narrow      ? QStringLiteral("（横向）")
                                          : QStringLiteral("（纵向）");
  return QStringLiteral("你当前的屏幕分辨率为：") + QString::number(width) + QStringLiteral(" * ") +
         QString::number(height) + nl + QStringLiteral("该分辨率") + qualifier +
         QStringLiteral("太小了、以至于无法完整显示各个界面！") + nl + nl +
         QStringLiteral("请将屏幕分辨率设置为大于或等于：") + QStringLiteral("1024") + QStringLiteral(" * ") +
         QStringLiteral("768");
}

QString UpgradeFailedMessage() {
  return QStringLiteral(
      "系统有误(可能是由不正确的升级导致的)"
      "，请完整升级到最新版本！\n\n以下仍将进入系统，但某些地方可能无法正确运行！");
}

int CountAccountSetDatabases(const QString& dir) {
  // The name pattern ignores letter case, as on Windows file systems; the
  // system databases are excluded only by their exact names.
  const QStringList names =
      QDir(dir).entryList({QStringLiteral("cw*.mdb")}, QDir::Files | QDir::Hidden | QDir::System);
  int count = 0;
  for (const QString& name : names) {
    if (name != TemplatesDbFile && name != SystemDbFile && name != WorkTemplateDbFile) ++count;
  }
  return count;
}

QString NoAccountSetNotice() {
  return QStringLiteral(
      "系统中没有账套，你可以：\r\r１、在【账套管理－－创建新账套】处创建一个账套；或\r\r２、点击左下【看演示"
      "、学操作】，先学习如何操作本软件。");
}

bool RunStartUpChecks(const StartUpHooks& hooks, QSize screen) {
  InitExeDir();
  if (const QString m = CheckIniPresent(); !m.isEmpty()) {
    ShowMessage(m);
    return false;
  }
  LoadDataRoot();
  LoadDbRolePasswords();
  if (!CheckFolderName(DataRoot)) return false;
  if (hooks.migrateDataFolders) hooks.migrateDataFolders();
  InitDataSubDirs();
  // What file writes cut short left: also in a folder a killed backup wrote,
  // when the program starts from it.
  RemoveInterruptedFileWrites();
  if (const QString m = CheckSystemDatabases(); !m.isEmpty()) {
    ShowMessage(m);
    return false;
  }
  // What a creation, compaction or transaction cut short by a crash left behind.
  RecoverInterruptedWork();
  if (const QString m = CheckAccountSetFiles(); !m.isEmpty()) ShowMessage(m);
  if (hooks.upgradeData && !hooks.upgradeData()) ShowMessage(UpgradeFailedMessage());
  if (const QString m = CheckNestedInstallation(); !m.isEmpty()) {
    ShowMessage(m);
    return false;
  }
  if (const QString m = CheckScreenSize(screen.width(), screen.height()); !m.isEmpty()) ShowMessage(m);
  return true;
}
