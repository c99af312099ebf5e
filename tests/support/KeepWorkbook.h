#pragma once
// With LEDGERLY_KEEP_LEDGERS naming a folder, a workbook a test wrote is also
// copied there under the given name, for scripts/check_libreoffice.sh to open
// in LibreOffice. Without it nothing happens.

#include <QDir>
#include <QFile>
#include <QString>

inline bool KeepWorkbookForCheck(const QString& file, const QString& name) {
  const QString keep = qEnvironmentVariable("LEDGERLY_KEEP_LEDGERS");
  if (keep.isEmpty()) return true;
  const QString target = keep + u'/' + name;
  QDir().mkpath(keep);
  QFile::remove(target);
  return QFile::copy(file, target);
}
