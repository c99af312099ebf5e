#include "setup/SetupRun.h"

#include <QFileInfo>

#include "setup/InstallFiles.h"
#include "setup/MySetupUtils.h"
#include "setup/SetupPrompts.h"

namespace setup {

namespace {

void tell(const QString& text) { prompts().message(QStringLiteral("信息"), text); }

}  // namespace

QString DowngradeRefusal(const VersionNumbers& installed, const VersionNumbers& carried, SetupMode mode) {
  // All four numbers count: a folder holding 3.96.5 is newer than 3.96.4.
  if (installed.compare(carried) <= 0) return {};
  return QStringLiteral("你所选择的文件夹里的财务软件版本号是：") + installed.text() +
         QStringLiteral("\n\n") +
         (mode == SetupMode::Upgrade ? QStringLiteral("本次用来升级的版本号是：")
                                     : QStringLiteral("本次用来安装的版本号是：")) +
         carried.text() + QStringLiteral("\n\n原有的版本号更高！故不允许降级！否则可能破坏财务数据。");
}

StartOutcome RunStart(const Payload& payload, StartRequest& request) {
  StartOutcome out;
  const QString program = QString::fromLatin1(kProgramFile);
  if (FindProc(program, request.processes)) {
    tell(QStringLiteral("请先退出正在运行的【澄川财务软件】，\n\n否则无法成功安装或升级"));
    return out;
  }
  const FolderCheck check = CheckInstallFolder(request.folderText, request.mode);
  request.folderText = check.folder;
  if (!check.refusal.isEmpty()) {
    tell(check.refusal);
    return out;
  }
  const QString folder = check.folder;
  const bool installed = QFileInfo(folder + QStringLiteral("cwSys.mdb")).isFile() ||
                         QFileInfo(folder + QStringLiteral("sysdata/cwSys.mdb")).isFile();
  const bool sets = HasAccountSetDatabases(folder);
  const bool upgrade = request.mode == SetupMode::Upgrade;
  if (!upgrade && sets) {
    tell(QStringLiteral("你所选的文件夹：【") + folder +
         QStringLiteral(
             "】\n里面已经有一个澄川财务软件了，无法再安装！\n\n请重新选择！\n如果是要升级，请退出再重新选择“"
             "我要升级”。"));
    return out;
  }
  if (upgrade && !installed) {
    tell(
        QStringLiteral("你所选的文件夹：【") + folder +
        QStringLiteral(
            "】\n里面并没有一个澄川财务软件，无法升级！\n\n请重新选择！\n必须找到原有的澄川财务软件所在的那个"
            "文件夹！\n\n如何找？请点击〖不明白？点击这里〗按钮查看"));
    return out;
  }
  if (upgrade && !sets) {
    tell(QStringLiteral("你所选的文件夹：【") + folder +
         QStringLiteral(
             "】\n里面虽然有一个澄川财务软件，但却没有任何财务账套，无法升级！\n\n处理方法：\n1、如果仍然想在"
             "该"
             "文件夹里面安装，可退出，选择“我要安装”；\n2、如果是升级，则必须找到有财务账套的那个文件夹！\n  "
             " 如何找？请点击〖不明白？点击这里〗按钮查看"));
    return out;
  }
  // No downgrade in either mode: installing over a folder that holds a newer
  // program would replace it just the same.
  if (const QString refusal =
          DowngradeRefusal(GetFileVersionNumbers(folder + program), payload.version, request.mode);
      !refusal.isEmpty()) {
    tell(refusal);
    return out;
  }
  if (!upgrade && request.ask && folder != DefaultInstallFolder() &&
      !prompts().askYesNo(QStringLiteral("询问"),
                          QStringLiteral("要在你所选的文件夹里安装一个全新的澄川财务软件吗？"))) {
    tell(QStringLiteral("没有安装！"));
    return out;
  }

  QStringList failed;
  const QString ini = folder + QStringLiteral("cw.ini");
  // An existing cw.ini gets the setting; a missing one comes whole from the
  // payload, which holds it already.
  const bool iniThere = QFileInfo::exists(ini);
  if (upgrade) RenameXlsUnderFolders(folder, &failed);
  InstallOptions options;
  options.mode = request.mode;
  options.now = request.now;
  options.launchers = request.launchers;
  InstallResult result = InstallFiles(payload, folder, options);
  if (upgrade && iniThere && result.foldersMade &&
      !WriteIniValue(ini, QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"), QStringLiteral("1")))
    failed.append(ini);
  result.failed = failed + result.failed;
  tell(InstallMessage(result, folder, request.mode));
  out.end = StartEnd::Finished;
  out.succeeded = result.foldersMade && result.failed.isEmpty();
  return out;
}

}  // namespace setup
