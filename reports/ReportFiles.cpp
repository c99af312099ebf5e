#include "reports/ReportFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/MyDataDirs.h"
#include "platform/os/AtomicFile.h"
#include "platform/sheets/Workbook.h"

namespace {

QString WithSlash(const QString& folder) {
  QString f = QDir::cleanPath(QDir(folder).absolutePath());
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

QByteArray FileDigest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return {};
  return h.result();
}

// Copies source beside target, checks the copy against the source and puts
// it in target's place (atomicfile::replace: the old target or the new one,
// never a torn one).
bool CopyChecked(const QString& source, const QString& target) {
  const QString temp = atomicfile::temporaryPath(target);
  if (!QFile::copy(source, temp)) return false;
  const QByteArray want = FileDigest(source);
  if (want.isEmpty() || FileDigest(temp) != want) {
    QFile::remove(temp);
    return false;
  }
  return atomicfile::replace(temp, target);
}

}  // namespace

QStringList MonthReportFiles(const QString& folder, int setId, bool newestFirst) {
  const QString prefix = QStringLiteral("报表_帐套") + QString::number(setId) + QLatin1Char('_');
  QStringList names = QDir(folder).entryList({prefix + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // The pattern's letter case depends on the file system; the prefix is exact.
  names.erase(
      std::remove_if(names.begin(), names.end(), [&](const QString& n) { return !n.startsWith(prefix); }),
      names.end());
  std::sort(names.begin(), names.end());
  if (newestFirst) std::reverse(names.begin(), names.end());
  return names;
}

bool IsPlainFileName(const QString& name) {
  return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QStringLiteral(".."));
}

QString ReportExportRefusal(const QString& targetFolder, const QString& dataRoot) {
  if (targetFolder.trimmed().isEmpty()) return QStringLiteral("请选择要导出到哪个文件夹？");
  const QFileInfo info(targetFolder);
  if (!info.exists() || !info.isDir())
    return targetFolder + QStringLiteral("\r\r") + QStringLiteral("该文件夹不存在，请重新选择！");
  const QString folder = WithSlash(info.canonicalFilePath());
  const QFileInfo root(dataRoot);
  const QString rootPath = WithSlash(root.exists() ? root.canonicalFilePath() : dataRoot);
  if (folder.startsWith(rootPath, Qt::CaseInsensitive))
    return QStringLiteral("请不要将报表导出到澄川财务系统目前所在的位置！\n\n请重新选择一个文件夹！");
  if (QDir(folder).isRoot())
    return QStringLiteral(
               "请不要直接导出到某个盘符下【如：D:\\】\n\n而应该导出到一个具体的文件夹下【如：D:\\") +
           QStringLiteral("报表") + QStringLiteral("\\】");
  return {};
}

QString ExportedReportName(const QString& unitName, const QString& reportName) {
  return SafeFileName(unitName.trimmed() + QLatin1Char('_') + reportName);
}

ReportCopyResult ExportMonthReport(const QString& reportFolder, const QString& reportName,
                                   const QString& targetFolder, const QString& unitName, bool overwrite) {
  ReportCopyResult r;
  r.targetPath = WithSlash(targetFolder) + ExportedReportName(unitName, reportName);
  const QString source = WithSlash(reportFolder) + reportName;
  if (!IsPlainFileName(reportName) || !QFileInfo(source).isFile()) {
    r.outcome = ReportCopyResult::Outcome::SourceMissing;
    return r;
  }
  if (QFileInfo::exists(r.targetPath)) {
    if (!overwrite) {
      r.outcome = ReportCopyResult::Outcome::TargetExists;
      return r;
    }
    if (sheets::Workbook::isOpenElsewhere(r.targetPath)) {
      r.outcome = ReportCopyResult::Outcome::TargetInUse;
      return r;
    }
  }
  if (!CopyChecked(source, r.targetPath)) r.outcome = ReportCopyResult::Outcome::Failed;
  return r;
}

bool DeleteMonthReport(const QString& folder, const QString& name) {
  if (!IsPlainFileName(name)) return false;
  const QString path = WithSlash(folder) + name;
  if (!QFileInfo::exists(path)) return true;
  return QFile::remove(path);
}

QString ReportDefinitionBackupName(const QString& fileName, const QDateTime& when) {
  return fileName + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMdd-hhmmss")) +
         QStringLiteral(".bak");
}

ReportCopyResult ReplaceReportDefinition(const QString& source, const QString& targetFolder,
                                         const QString& targetFile, const QDateTime& when) {
  ReportCopyResult r;
  r.targetPath = WithSlash(targetFolder) + targetFile;
  if (!QFileInfo(source).isFile()) {
    r.outcome = ReportCopyResult::Outcome::SourceMissing;
    return r;
  }
  if (!IsPlainFileName(targetFile)) {
    r.outcome = ReportCopyResult::Outcome::Failed;
    return r;
  }
  if (QFileInfo::exists(r.targetPath)) {
    if (sheets::Workbook::isOpenElsewhere(r.targetPath)) {
      r.outcome = ReportCopyResult::Outcome::TargetInUse;
      return r;
    }
    // Two replacements within one second keep the older backup.
    const QString backup = WithSlash(targetFolder) + ReportDefinitionBackupName(targetFile, when);
    if (!QFileInfo::exists(backup) && !CopyChecked(r.targetPath, backup)) {
      r.outcome = ReportCopyResult::Outcome::Failed;
      return r;
    }
    r.backupPath = backup;
  }
  if (!CopyChecked(source, r.targetPath)) r.outcome = ReportCopyResult::Outcome::Failed;
  return r;
}

QString ReportDefSourceRefusal(const ReportDefSource& source, const QString& targetSetName,
                               const QString& sysDataFolder) {
  if (source.comboText.trimmed().isEmpty())
    return source.fromSystem ? QStringLiteral("请先选择一个会计制度！")
                             : QStringLiteral("请先选择一个账套！");
  if (!source.fromSystem && source.setName.trimmed() == targetSetName.trimmed())
    return QStringLiteral("不能选择自身账套！");
  const bool present = IsPlainFileName(source.fileName) &&
                       QFileInfo(WithSlash(sysDataFolder) + source.fileName.trimmed()).isFile();
  if (present) return {};
  if (source.fromSystem)
    return QStringLiteral("会计制度【") + source.comboText + QStringLiteral("】所对应的报表定义表不存在！") +
           QStringLiteral(
               "\n无法导入！\n\n处理方法：\n重新用最新版本的澄川财务安装及升级软件，升级一下，\n"
               "即可恢复该文件，而后，再运行此处！");
  return QStringLiteral("账套【") + source.comboText +
         QStringLiteral("】所对应的报表定义表不存在！\n无法导入！");
}

QString ReportDefRuleRefusal(const QString& sourceRule, const QString& targetRule,
                             const QString& targetSetName) {
  if (sourceRule.trimmed() == targetRule.trimmed()) return {};
  return QStringLiteral("要导入的报表定义表　与　\n账套【") + targetSetName +
         QStringLiteral("】\n\n的科目规则完全不同，以后据之生成的报表将无法准确。\n\n所以没有导入！");
}
