#pragma once
// Replacing a file so that a crash or a full disk leaves either the old file
// or the new one, never a torn one: the new content goes to a temporary file
// beside the target, reaches the disk, is renamed over the target, and the
// folder entry reaches the disk too. Where the target is a symbolic link,
// the file it points to is replaced and the link stays.

#include <QByteArray>
#include <QString>

namespace atomicfile {

// An unused name for a temporary file beside target (".~name.1a2b3c4d.tmp").
QString temporaryPath(const QString& target);

// Puts the finished file temporary (written beside target, closed) in the
// place of target. An existing target's permissions carry over. On failure
// the temporary is removed, target is as it was, and error says why.
[[nodiscard]] bool replace(const QString& temporary, const QString& target, QString* error = nullptr);

// The same for a file that is the only copy of what it holds (a waiting
// file of a committed change): on failure it stays where it is, for the
// next try, and target is as it was.
[[nodiscard]] bool putInPlace(const QString& file, const QString& target, QString* error = nullptr);

enum class Fallback {
  None,
  // When the folder takes no new file but the target may be written, the
  // target is overwritten in place (not atomic: the folder leaves no choice).
  WriteInPlace,
};

// Writes data as the new content of target through a temporary file.
[[nodiscard]] bool write(const QString& target, const QByteArray& data, Fallback fallback = Fallback::None,
                         QString* error = nullptr);

// Copies source over target through a temporary file beside it (the
// source's permissions, or an existing target's). On failure target is as
// it was and no temporary stays.
bool copy(const QString& source, const QString& target, QString* error = nullptr);

// Removes the temporary files of writes that a process ending cut short
// (".~name.1a2b3c4d.tmp", and ".~name.1a2b3c4d.tmp.x1y2z3" that the zip
// writer made of one) in folder, and with subfolders below it too; a
// temporary that a running write holds is left alone, and so is any file
// that is not a plain file.
void removeLeftovers(const QString& folder, bool subfolders);

// A temporary file beside target for a writer that fills it through its own
// handle (a workbook's package). It is created and locked at once, and the
// lock holds until it has taken target's place, so that removeLeftovers of
// this or another process leaves it alone. Before it is made, the leftovers
// of killed writes in target's folder are removed.
class Temporary {
 public:
  explicit Temporary(const QString& target);
  ~Temporary();  // one not put in place is removed
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // False when it could not be made; error() says why.
  bool isOpen() const { return m_fd >= 0; }
  // Open for writing, positioned at the start.
  int handle() const { return m_fd; }
  const QString& path() const { return m_path; }
  const QString& error() const { return m_error; }

  // Puts the written file in target's place as replace() does; on failure
  // target is as it was and the temporary is gone.
  [[nodiscard]] bool commit(QString* error = nullptr);

 private:
  QString m_target;
  QString m_path;
  QString m_error;
  int m_fd = -1;
};

}  // namespace atomicfile
