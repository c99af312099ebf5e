#include "accountsets/BackUpCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "foundation/MyDataDirs.h"
#include "platform/os/AtomicFile.h"

namespace {

QString withSlash(QString folder) {
  folder = QDir::fromNativeSeparators(folder.trimmed());
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

bool isLockMark(const QString& name) {
  return name.right(4).compare(QLatin1String(".ldb"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString CheckBackUpTarget(const QString& target, const QString& dataRoot, int runningPrograms) {
  if (runningPrograms >= 2)
    return QStringLiteral(
        "备份时，不能同时运行多个【澄川财务软件】，\n\n请退出其余的[澄川财务软件]，再备份。");
  const QString to = withSlash(target);
  if (to.isEmpty()) return QStringLiteral("请选择一个要备份的目标文件夹！");
  if (!QFileInfo(to).isDir())
    return to + QStringLiteral("\r\r该文件夹不存在，请重新选择一个要备份的文件夹！");
  const QString root = withSlash(dataRoot);
  const QString canonicalTo = withSlash(QFileInfo(to).canonicalFilePath());
  const QString canonicalRoot = withSlash(QFileInfo(root).canonicalFilePath());
  const auto inside = [](const QString& a, const QString& b) {
    return !b.isEmpty() && a.startsWith(b, Qt::CaseInsensitive);
  };
  if (inside(to, root) || inside(canonicalTo, canonicalRoot))
    return QStringLiteral("请不要将数据备份到澄川财务系统目前所在的位置！\n\n请重新选择一个文件夹！");
  if (canonicalTo == QLatin1String("/") || to == QLatin1String("/"))
    return QStringLiteral(
        "请不要直接备份在某个盘符下【如：D:\\】\n\n而应该备份在一个具体的文件夹下【如：D:\\澄川财务\\】");
  return {};
}

int CountFolderEntries(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return 0;
  int n = 0;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    ++n;
  }
  return n;
}

void CopyFolderFiles(const QString& source, const QString& target, bool create,
                     const BackUpProgress& progress, QStringList& failed) {
  const QString from = withSlash(source);
  const QString to = withSlash(target);
  if (create) QDir().mkpath(to);
  if (!QFileInfo(to).isDir()) return;
  const QFileInfoList entries = QDir(from).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& e : entries) {
    if (e.isDir()) {
      CopyFolderFiles(e.filePath(), to + e.fileName(), true, progress, failed);
      continue;
    }
    if (isLockMark(e.fileName())) continue;
    if (progress) progress(e.fileName());
    // Through a temporary file beside the target, so that a failed copy
    // leaves the earlier backup's file as it was (and a killed one only a
    // temporary that the next start from that folder removes).
    if (!atomicfile::copy(e.filePath(), to + e.fileName())) failed << e.filePath();
  }
}

QStringList BackUpProgramFiles(const QString& dataRoot) {
  // The .xls reader runs beside the program, and the help pages lie in its
  // help folder; a copy without them could not read .xls files or show help.
  QStringList names{ProgramFileName(), QStringLiteral("ledgerly-xlsreader"), QStringLiteral("cw.ini")};
  const QString help = QStringLiteral("help/");
  const QDir dir(withSlash(dataRoot) + help);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) names << help + name;
  return names;
}

QStringList RunBackUp(const QString& dataRoot, const QString& target, const BackUpProgress& progress) {
  const QString root = withSlash(dataRoot);
  const QString to = withSlash(target);
  QStringList failed;
  // The program's own files already in the target stay as they are.
  for (const QString& name : BackUpProgramFiles(root)) {
    if (progress) progress(name);
    if (!QFileInfo::exists(root + name) || QFileInfo::exists(to + name)) continue;
    if (!QDir().mkpath(QFileInfo(to + name).absolutePath()) || !QFile::copy(root + name, to + name))
      failed << root + name;
  }
  for (const QString& folder : DataSubFolderNames())
    CopyFolderFiles(root + folder, to + folder, true, progress, failed);
  return failed;
}
