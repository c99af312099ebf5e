#include "foundation/ZtCreateFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyZtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/LockFile.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"

namespace {

const QString kTempSuffix = QStringLiteral(".creating");

QString dbNameOf(int id) { return QStringLiteral("cw") + QString::number(id) + QStringLiteral(".mdb"); }
QString workbookNameOf(int id) {
  return QStringLiteral("报表定义_帐套") + QString::number(id) + QStringLiteral(".xlsx");
}

// A temporary database may have the journal of a transaction cut short.
void removeTemp(const QString& path) {
  for (const QString& file : QStringList{path, path + QStringLiteral("-journal")}) {
    if (!QFileInfo::exists(file)) continue;
    os::crashPoint("recover.remove");
    QFile::remove(file);
  }
}

// A temporary file whose final name exists is dropped; else it takes it.
void finishMove(const QString& temp, const QString& final) {
  if (!QFileInfo::exists(temp)) return;
  if (QFileInfo::exists(final)) {
    removeTemp(temp);
    return;
  }
  // A move that fails is tried again at the next start.
  if (!MoveIntoPlace(temp, final)) return;
}

struct SetRow {
  int id = 0;
  QString dbname;
};

void recoverCreations(const jetdb::ConnectionPtr& sys) {
  QList<SetRow> rows;
  for (const auto& [id, dbname] : AccountSetFilesById(sys)) rows.append({id, dbname});
  QHash<int, bool> kept;
  for (const SetRow& row : rows) {
    const bool unnamed = row.dbname.compare(QLatin1String("tmp.mdb"), Qt::CaseInsensitive) == 0;
    const bool named = row.dbname.compare(dbNameOf(row.id), Qt::CaseInsensitive) == 0;
    kept.insert(row.id, !unnamed);
    if (!unnamed && !named) continue;
    const QString db = SysDataDir + dbNameOf(row.id);
    const QString workbook = SysDataDir + workbookNameOf(row.id);
    if (named && !QFileInfo::exists(CreationTempName(db)) && !QFileInfo::exists(CreationTempName(workbook)))
      continue;
    // A creation running now holds its mark.
    if (!jetdb::acquireExclusiveMark(CreationMarkPath(row.id))) continue;
    if (unnamed) {
      sys->execute(QStringLiteral("delete * from ztGL where (id=") + QString::number(row.id) +
                   QStringLiteral(") and (dbname='tmp.mdb')"));
      removeTemp(CreationTempName(db));
      removeTemp(CreationTempName(workbook));
    } else {
      finishMove(CreationTempName(db), jetdb::Connection::resolvePath(db));
      finishMove(CreationTempName(workbook), jetdb::Connection::resolvePath(workbook));
    }
    jetdb::releaseInUseMark(CreationMarkPath(row.id));
  }
  // Temporary files of creations that have no row at all.
  static const QRegularExpression temp(
      QStringLiteral("^(?:cw|报表定义_帐套)([0-9]+)\\.(?:mdb|xlsx)\\.creating(?:-journal)?$"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString& entry : QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden)) {
    // In-use marks of creations that ended without removing them.
    if (entry.endsWith(kTempSuffix + QStringLiteral(".ldb"), Qt::CaseInsensitive)) {
      jetdb::isDatabaseInUse(SysDataDir + entry.left(entry.size() - 4));
      continue;
    }
    const QRegularExpressionMatch m = temp.match(entry);
    if (!m.hasMatch()) continue;
    const int id = m.captured(1).toInt();
    if (kept.value(id, false)) continue;
    if (!jetdb::acquireExclusiveMark(CreationMarkPath(id))) continue;
    removeTemp(SysDataDir + entry);
    jetdb::releaseInUseMark(CreationMarkPath(id));
  }
}

}  // namespace

QString CreationTempName(const QString& fileName) { return fileName + kTempSuffix; }

QString CreationMarkPath(int id) {
  return SysDataDir + QStringLiteral("cw") + QString::number(id) + kTempSuffix;
}

bool SyncPath(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool MoveIntoPlace(const QString& from, const QString& to) {
  const QByteArray a = QFile::encodeName(from);
  const QByteArray b = QFile::encodeName(to);
  os::crashPoint("move");
  int rc = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the flag: a hard link fails on an existing name.
    rc = ::link(a.constData(), b.constData());
    if (rc == 0) ::unlink(a.constData());
  }
  if (rc != 0) return false;
  SyncPath(QFileInfo(to).absolutePath());
  return true;
}

QString UpgradeScratchPath() { return SysDataDir + QStringLiteral("cwTmp.mdb"); }

bool RemoveUpgradeScratch() {
  // The journal first: left beside a fresh copy of the template, it would be
  // played back into it.
  const QString scratch = UpgradeScratchPath();
  for (const QString& f : QStringList{scratch + QStringLiteral("-journal"), scratch})
    if (QFileInfo::exists(f) && !QFile::remove(f)) return false;
  return true;
}

void RecoverInterruptedWork() {
  if (SysDataDir.isEmpty()) return;
  jetdb::Connection::removeCompactLeftovers(SysDataDir);
  // An upgrade running now (another process) holds its scratch copy.
  if (jetdb::acquireExclusiveMark(UpgradeScratchPath())) {
    RemoveUpgradeScratch();
    jetdb::releaseInUseMark(UpgradeScratchPath());
  }
  try {
    const QString path = DbFilePath(SystemDbFile);
    recoverCreations(jetdb::Connection::open(path, SystemDbPassword()));
  } catch (const jetdb::Error&) {
    // left for the next start
  }
  jetdb::settleJournals(SysDataDir);
  // In-use marks of processes that ended without removing them.
  for (const QString& mark :
       QDir(SysDataDir).entryList({QStringLiteral("*.ldb")}, QDir::Files | QDir::Hidden))
    jetdb::isDatabaseInUse(SysDataDir + mark.chopped(4) + QStringLiteral(".mdb"));
}

namespace {

// A root's own files and everything below its data folders: the data root,
// or a backup's copy of it.
void removeLeftoversOfDataTree(const QString& root) {
  atomicfile::removeLeftovers(root, false);
  for (const QString& folder : DataSubFolderNames())
    if (QFileInfo(root + folder).isDir()) atomicfile::removeLeftovers(root + folder, true);
}

// A folder cw.ini notes in [Dir] as one the program wrote into; empty when
// the note is missing, relative or no folder.
QString notedFolder(const QString& key) {
  const QString noted = IniReadString(IniFileName(), QStringLiteral("Dir"), key, {}).trimmed();
  if (noted.isEmpty() || !QDir::isAbsolutePath(noted) || !QFileInfo(noted).isDir()) return {};
  QString folder = QDir::cleanPath(noted);
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

}  // namespace

void RemoveInterruptedFileWrites() {
  // The program's own folder and its help pages, which SetUp writes (the
  // data root is often the same folder).
  if (!ExeDir.isEmpty()) {
    atomicfile::removeLeftovers(ExeDir, false);
    atomicfile::removeLeftovers(ExeDir + QStringLiteral("help"), true);
  }
  if (DataRoot.isEmpty()) return;
  removeLeftoversOfDataTree(DataRoot);
  // The folders outside it that the program writes into and notes: the
  // last backup's (its copies of the data folders) and the one month reports
  // were last exported to (its own files only). Folders chosen for a single
  // export are not noted; a save into one clears it.
  if (const QString backup = notedFolder(QStringLiteral("BackUpDir")); !backup.isEmpty())
    removeLeftoversOfDataTree(backup);
  if (const QString reports = notedFolder(QStringLiteral("ExpBBDir")); !reports.isEmpty())
    atomicfile::removeLeftovers(reports, false);
}
