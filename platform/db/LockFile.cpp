#include "platform/db/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <thread>

namespace jetdb {
namespace {

struct Mark {
  int fd = -1;
  int count = 0;
  bool exclusive = false;
};

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

QHash<QString, Mark>& registry() {
  static QHash<QString, Mark> r;
  return r;
}

QString key(const QString& path) {
  const QFileInfo fi(path);
  const QString canonical = fi.canonicalFilePath();
  return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

bool sameFile(int fd, const QByteArray& path) {
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || stat(path.constData(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

QString lockFilePath(const QString& databasePath) {
  if (databasePath.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
    return databasePath.left(databasePath.size() - 4) + QLatin1String(".ldb");
  return databasePath + QLatin1String(".ldb");
}

namespace {

enum class Take { Taken, Held, NoMark };

// Opens the mark and locks it; a mark removed between open and lock is
// opened again.
Take takeMark(const QByteArray& ldb, int operation, int* fdOut) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(ldb.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Take::NoMark;
    if (flock(fd, operation | LOCK_NB) != 0) {
      ::close(fd);
      return Take::Held;
    }
    if (!sameFile(fd, ldb)) {
      ::close(fd);
      continue;
    }
    *fdOut = fd;
    return Take::Taken;
  }
  return Take::Held;
}

}  // namespace

bool acquireInUseMark(const QString& databasePath, int waitMs) {
  const QString k = key(databasePath);
  const QByteArray ldb = QFile::encodeName(lockFilePath(k));
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(registryMutex());
      auto it = registry().find(k);
      if (it != registry().end() && !it->exclusive) {
        ++it->count;
        return true;
      }
      if (it == registry().end()) {
        int fd = -1;
        // A shared lock fails only while one holds the mark exclusively, or
        // for the moment another process checks or removes its mark.
        const Take t = takeMark(ldb, LOCK_SH, &fd);
        if (t != Take::Held) {
          registry().insert(k, Mark{fd, 1, false});
          return true;
        }
      }
    }
    if (waited.elapsed() >= waitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool acquireExclusiveMark(const QString& databasePath) {
  const QString k = key(databasePath);
  std::lock_guard<std::mutex> lock(registryMutex());
  if (registry().contains(k)) return false;
  int fd = -1;
  const Take t = takeMark(QFile::encodeName(lockFilePath(k)), LOCK_EX, &fd);
  if (t == Take::Held) return false;
  registry().insert(k, Mark{fd, 1, true});
  return true;
}

void releaseInUseMark(const QString& databasePath) {
  const QString k = key(databasePath);
  std::lock_guard<std::mutex> lock(registryMutex());
  auto it = registry().find(k);
  if (it == registry().end()) return;
  if (--it->count > 0) return;
  const int fd = it->fd;
  registry().erase(it);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    const QByteArray ldb = QFile::encodeName(lockFilePath(k));
    if (sameFile(fd, ldb)) ::unlink(ldb.constData());
  }
  ::close(fd);
}

bool isDatabaseInUse(const QString& databasePath) {
  const QString k = key(databasePath);
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    if (registry().contains(k)) return true;
  }
  const QByteArray ldb = QFile::encodeName(lockFilePath(k));
  const int fd = ::open(ldb.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool inUse = true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds the mark: a leftover of a process that ended.
    inUse = false;
    if (sameFile(fd, ldb)) ::unlink(ldb.constData());
  }
  ::close(fd);
  return inUse;
}

}  // namespace jetdb
