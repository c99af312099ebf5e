#include "tests/support/InstallFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "foundation/AppClock.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/XlsReader.h"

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
InstallFixture::InstallFixture(const QDate& today) : InstallFixture(today, QString()) {}

InstallFixture::InstallFixture(const QDate& today, const QString& below)
    : m_dir(QDir::tempPath() + QStringLiteral("/ledgerly_XXXXXX")) {
  m_path = QDir::cleanPath(below.isEmpty() ? m_dir.path() : m_dir.filePath(below));
  m_valid = m_dir.isValid() && CopyTree(QStringLiteral(LEDGERLY_IMAGE_DIR), m_path);
  SetProgramDir(m_path);
  SetToday(today);
  // The programs are not copied; the .xls reader helper runs from the build's image.
  sheets::setXlsReaderFolder(QStringLiteral(LEDGERLY_IMAGE_DIR));
}

InstallFixture::~InstallFixture() {
  // A fixture that replaced this one keeps its own folder and date.
  if (ProgramDir() != m_path) return;
  SetProgramDir({});
  SetToday({});
}

QString InstallFixture::path(const QString& relative) const { return QDir(m_path).filePath(relative); }

void InstallFixture::useAsDataRoot() const {
  DataRoot = m_path + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
}
