#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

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

bool replace(const QString& temporary, const QString& target, QString* error) {
  const QString real = finalTarget(target);
  struct stat old;
  if (::stat(native(real).constData(), &old) == 0)
    ::chmod(native(temporary).constData(), old.st_mode & 07777);
  if (!syncPath(temporary, 0)) {
    const QString why = reason(QStringLiteral("cannot flush"), temporary);
    QFile::remove(temporary);
    return fail(error, why);
  }
  if (::rename(native(temporary).constData(), native(real).constData()) != 0) {
    const QString why = reason(QStringLiteral("cannot replace"), real);
    QFile::remove(temporary);
    return fail(error, why);
  }
  // The rename itself is durable only once the folder is. The new file is in
  // place by now, so a folder that cannot be flushed is no failure to report.
  syncPath(QFileInfo(real).absolutePath(), O_DIRECTORY);
  return true;
}

bool write(const QString& target, const QByteArray& data, Fallback fallback, QString* error) {
  const QString temp = temporaryPath(target);
  const int fd = filefaults::newFilesDenied(QFileInfo(temp).absolutePath())
                     ? -1
                     : ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (fallback == Fallback::WriteInPlace && (errno == EACCES || errno == EPERM || errno == EROFS) &&
        QFileInfo(finalTarget(target)).isWritable())
      return writeInPlace(finalTarget(target), data, error);
    return fail(error, reason(QStringLiteral("cannot create a temporary file for"), target));
  }
  const bool written = writeAll(fd, data);
  const QString why = written ? QString() : reason(QStringLiteral("cannot write"), temp);
  if (::close(fd) != 0 || !written) {
    QFile::remove(temp);
    return fail(error, why.isEmpty() ? reason(QStringLiteral("cannot write"), temp) : why);
  }
  return replace(temp, target, error);
}

}  // namespace atomicfile
