#include "tests/support/InstallFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "foundation/AppClock.h"

bool CopyTree(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo fi = it.fileInfo();
    const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(fi.filePath());
    if (fi.isDir()) {
      if (!QDir().mkpath(target)) return false;
    } else if (fi.isExecutable() && fi.suffix().isEmpty()) {
      continue;  // the programs themselves are not needed by tests
    } else if (!QFile::copy(fi.filePath(), target)) {
      return false;
    }
  }
  return true;
}

// The folder name holds no character that start-up refuses in folder names
// (QTemporaryDir's default name has a hyphen).
InstallFixture::InstallFixture(const QDate& today)
    : m_dir(QDir::tempPath() + QStringLiteral("/ledgerly_XXXXXX")) {
  m_valid = m_dir.isValid() && CopyTree(QStringLiteral(LEDGERLY_IMAGE_DIR), m_dir.path());
  SetProgramDir(m_dir.path());
  SetToday(today);
}

InstallFixture::~InstallFixture() {
  // A fixture that replaced this one keeps its own folder and date.
  if (ProgramDir() != QDir::cleanPath(m_dir.path())) return;
  SetProgramDir({});
  SetToday({});
}

QString InstallFixture::path(const QString& relative) const { return m_dir.filePath(relative); }
