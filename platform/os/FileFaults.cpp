#include "platform/os/FileFaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace os::filefaults {

namespace {

struct Faults {
  std::mutex mutex;
  QSet<QString> unreadable;
  QSet<QString> closedFolders;
  QSet<QString> fullFolders;
  std::atomic<bool> any{false};
};

Faults& faults() {
  static Faults f;
  return f;
}

QString key(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool denied(const QSet<QString>& set, const QString& path, int error = EACCES) {
  Faults& f = faults();
  if (!f.any.load()) return false;
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!set.contains(key(path))) return false;
  errno = error;
  return true;
}

}  // namespace

void denyReading(const QString& file) {
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.unreadable.insert(key(file));
  f.any = true;
}

void denyNewFilesIn(const QString& folder) {
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.closedFolders.insert(key(folder));
  f.any = true;
}

void fillDisk(const QString& folder) {
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.fullFolders.insert(key(folder));
  f.any = true;
}

void clear() {
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.unreadable.clear();
  f.closedFolders.clear();
  f.fullFolders.clear();
  f.any = false;
}

bool readingDenied(const QString& file) { return denied(faults().unreadable, file); }

bool newFilesDenied(const QString& folder) {
  return denied(faults().closedFolders, folder) || denied(faults().fullFolders, folder, ENOSPC);
}

}  // namespace os::filefaults
