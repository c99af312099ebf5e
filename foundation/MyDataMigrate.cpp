#include "foundation/MyDataMigrate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/MyDataDirs.h"

namespace {

QStringList withXlsx(const QStringList& patterns) {
  QStringList all;
  for (const QString& p : patterns) {
    all << p;
    if (p.endsWith(QStringLiteral(".xls"))) all << p + QLatin1Char('x');
  }
  return all;
}

bool matchesAny(const QString& name, const QStringList& patterns) {
  for (const QString& p : patterns) {
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                QRegularExpression::CaseInsensitiveOption);
    if (re.match(name).hasMatch()) return true;
  }
  return false;
}

// Copies over a file of the same name in the folder; the original goes only
// when that succeeded.
void moveFile(const QString& from, const QString& to) {
  if (QFileInfo::exists(to) && !QFile::remove(to)) return;
  if (QFile::rename(from, to)) return;
  if (QFile::copy(from, to)) QFile::remove(from);
}

}  // namespace

QStringList MigratedFilePatterns(const QString& folder) {
  if (folder == QLatin1String("sysdata"))
    return withXlsx({QStringLiteral("*.mdb"), QStringLiteral("*.ldb"), QStringLiteral("bbdy_zd*.xls"),
                     QStringLiteral("报表定义_*.xls")});
  if (folder == QStringLiteral("报表")) return withXlsx({QStringLiteral("报表_帐套*.xls")});
  if (folder == QStringLiteral("快捷报表")) return withXlsx({QStringLiteral("快捷表_*.xls")});
  if (folder == QStringLiteral("其他"))
    return withXlsx(
        {QStringLiteral("Tarnwick.chm"), QStringLiteral("Tarnwick.doc"), QStringLiteral("*.xls")});
  return {};
}

void MigrateDataFolders() {
  const QDir root(DataRoot);
  const QString program = ProgramFileName();
  QStringList earlier;  // patterns of the folders before, which keep their files
  for (const QString& folder : DataSubFolderNames()) {
    const QStringList patterns = MigratedFilePatterns(folder);
    const bool missing = !QFileInfo(root.filePath(folder)).exists();
    if (missing && root.mkdir(folder)) {
      const QFileInfoList files = root.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
      for (const QFileInfo& f : files) {
        const QString name = f.fileName();
        if (f.isSymLink() || name.compare(QStringLiteral("cw.ini"), Qt::CaseInsensitive) == 0 ||
            name.compare(program, Qt::CaseInsensitive) == 0)
          continue;
        if (!matchesAny(name, patterns) || matchesAny(name, earlier)) continue;
        moveFile(f.filePath(), root.filePath(folder + QLatin1Char('/') + name));
      }
    }
    earlier << patterns;
  }
}
