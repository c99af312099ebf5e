#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "platform/os/CrashPoint.h"
#include "platform/os/FileFaults.h"

namespace atomicfile {

namespace filefaults = os::filefaults;

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString reason(const QString& what, const QString& path) {
  return what + QLatin1Char(' ') + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// The file a chain of links ends at (the path itself when it is no link).
QString finalTarget(const QString& path) {
  QFileInfo fi(path);
  for (int depth = 0; depth < 40 && fi.isSymLink(); ++depth) fi.setFile(fi.symLinkTarget());
  return fi.isSymLink() ? path : fi.filePath();
}

// A file system that cannot flush (EINVAL) keeps no cache to lose.
bool syncPath(const QString& path, int flags) {
  if (filefaults::readingDenied(path)) return false;
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

bool writeAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

bool writeInPlace(const QString& target, const QByteArray& data, QString* error) {
  const int fd = ::open(native(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fail(error, reason(QStringLiteral("cannot write"), target));
  const bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  if (!ok) fail(error, reason(QStringLiteral("cannot write"), target));
  ::close(fd);
  return ok;
}

bool sameFile(int fd, const QByteArray& path) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
         opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

// A new temporary file beside target (its name in temp), locked for as long
// as this process writes it, so that removeLeftovers leaves it alone. -1
// with errno set on failure.
int createTemporary(const QString& target, QString& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = temporaryPath(target);
    if (filefaults::newFilesDenied(QFileInfo(temp).absolutePath())) return -1;
    const QByteArray path = native(temp);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A clean-up elsewhere may have taken the new file for a leftover between
    // its creation and the lock: then it is gone, or going, and another name
    // is tried. A file system without locks leaves the file unlocked.
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!taken && sameFile(fd, path)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool isLeftoverName(const QString& name) {
  // The zip writer fills a file of its own beside the temporary
  // (".~a.xlsx.1a2b3c4d.tmp.x1y2z3") and renames it to the temporary.
  static const QRegularExpression leftover(QStringLiteral("^\\.~.+\\.[0-9a-f]{8}\\.tmp(\\.[0-9a-z]{6})?$"));
  return leftover.match(name).hasMatch();
}

}  // namespace

QString temporaryPath(const QString& target) {
  const QFileInfo info(finalTarget(target));
  QString temp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = info.absolutePath() + QStringLiteral("/.~") + info.fileName() +
           QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    if (!QFileInfo::exists(temp)) break;
  }
  return temp;
}

namespace {

// The finished file takes target's place; on failure it is removed when
// dropIt, else it stays where it is.
bool install(const QString& file, const QString& target, bool dropIt, QString* error) {
  const QString real = finalTarget(target);
  struct stat old;
  if (::stat(native(real).constData(), &old) == 0) ::chmod(native(file).constData(), old.st_mode & 07777);
  if (!syncPath(file, 0)) {
    const QString why = reason(QStringLiteral("cannot flush"), file);
    if (dropIt) QFile::remove(file);
    return fail(error, why);
  }
  if (::rename(native(file).constData(), native(real).constData()) != 0) {
    const QString why = reason(QStringLiteral("cannot replace"), real);
    if (dropIt) QFile::remove(file);
    return fail(error, why);
  }
  // The rename itself is durable only once the folder is. The new file is in
  // place by now, so a folder that cannot be flushed is no failure to report.
  syncPath(QFileInfo(real).absolutePath(), O_DIRECTORY);
  return true;
}

}  // namespace

bool replace(const QString& temporary, const QString& target, QString* error) {
  return install(temporary, target, true, error);
}

bool putInPlace(const QString& file, const QString& target, QString* error) {
  return install(file, target, false, error);
}

bool write(const QString& target, const QByteArray& data, Fallback fallback, QString* error) {
  QString temp;
  const int fd = createTemporary(target, temp);
  if (fd < 0) {
    if (fallback == Fallback::WriteInPlace && (errno == EACCES || errno == EPERM || errno == EROFS) &&
        QFileInfo(finalTarget(target)).isWritable())
      return writeInPlace(finalTarget(target), data, error);
    return fail(error, reason(QStringLiteral("cannot create a temporary file for"), target));
  }
  if (!writeAll(fd, data)) {
    const QString why = reason(QStringLiteral("cannot write"), temp);
    QFile::remove(temp);
    ::close(fd);
    return fail(error, why);
  }
  // The lock stays until the temporary has taken the target's place.
  const bool ok = replace(temp, target, error);
  ::close(fd);
  return ok;
}

bool copy(const QString& source, const QString& target, QString* error) {
  const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(error, reason(QStringLiteral("cannot read"), source));
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    errno = EINVAL;
    return fail(error, reason(QStringLiteral("cannot read"), source));
  }
  QString temp;
  const int fd = createTemporary(target, temp);
  if (fd < 0) {
    const QString why = reason(QStringLiteral("cannot create a temporary file for"), target);
    ::close(in);
    return fail(error, why);
  }
  ::fchmod(fd, st.st_mode & 07777);
  os::crashPoint("copy.data");
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = fail(error, reason(QStringLiteral("cannot read"), source));
      break;
    }
    if (n == 0) break;
    if (!writeAll(fd, QByteArray::fromRawData(buffer.constData(), n))) {
      ok = fail(error, reason(QStringLiteral("cannot write"), temp));
      break;
    }
  }
  ::close(in);
  if (!ok) {
    QFile::remove(temp);
    ::close(fd);
    return false;
  }
  os::crashPoint("copy.replace");
  ok = replace(temp, target, error);
  ::close(fd);
  return ok;
}

void removeLeftovers(const QString& folder, bool subfolders) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                  subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) {
    it.next();
    if (!isLeftoverName(it.fileName())) continue;
    const QByteArray path = native(it.filePath());
    // Only a plain file: a named pipe or a device of that name is not ours,
    // and opening one could wait for ever.
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // A write still running holds its temporary locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) ::unlink(path.constData());
    ::close(fd);
  }
}

Temporary::Temporary(const QString& target) : m_target(target) {
  removeLeftovers(QFileInfo(finalTarget(target)).absolutePath(), false);
  m_fd = createTemporary(target, m_path);
  if (m_fd < 0) {
    m_error = reason(QStringLiteral("cannot create a temporary file for"), target);
    m_path.clear();
  }
}

Temporary::~Temporary() {
  if (m_fd < 0) return;
  QFile::remove(m_path);
  ::close(m_fd);
}

bool Temporary::commit(QString* error) {
  if (m_fd < 0) return fail(error, m_error.isEmpty() ? QStringLiteral("no temporary file") : m_error);
  // The lock stays until the temporary has taken the target's place.
  const bool ok = replace(m_path, m_target, error);
  ::close(m_fd);
  m_fd = -1;
  return ok;
}

}  // namespace atomicfile
