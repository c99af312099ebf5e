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
// (".~name.1a2b3c4d.tmp") in folder, and with subfolders below it too; a
// temporary that a running write holds is left alone.
void removeLeftovers(const QString& folder, bool subfolders);

}  // namespace atomicfile
