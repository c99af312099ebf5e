#pragma once
// What keeps a demonstration from leaving traces on the user's installation:
// the cw.ini settings a run changes are put back when the demonstration
// closes, and files are deleted only when the demonstration wrote them into
// its own folder.

#include <QMap>
#include <QString>
#include <QStringList>

// The keys and values of an INI text, section and key names lower-cased.
using IniValues = QMap<QString, QString>;  // "section\nkey" -> value
IniValues ReadIniValues(const QString& file);

class DemoSettingsKeeper {
 public:
  // Notes cw.ini as it is before a run.
  void beginRun();
  // Notes every key the run changed, added or removed, with its value from
  // before the first run that changed it. Section [Demo], the
  // demonstration's own record, is left out.
  void endRun();
  // Writes the noted values back (a key that did not exist is removed) and
  // forgets them; false when cw.ini could not be written.
  bool restore();
  bool hasChanges() const { return !m_original.isEmpty(); }

 private:
  IniValues m_before;
  bool m_running = false;
  // The value before the demonstration; a null string: the key was absent.
  QMap<QString, QString> m_original;
};

// The folder the demonstration writes its own files into: "演示\" below the
// other-files folder.
QString DemoOwnFolder();

class DemoOwnFiles {
 public:
  explicit DemoOwnFiles(const QString& folder) : m_folder(folder) {}
  // Notes a file the demonstration wrote; refused (false) for a path outside
  // its folder.
  bool noteWritten(const QString& path);
  // Deletes the noted files that still exist; the number deleted.
  int removeWritten();
  const QStringList& written() const { return m_written; }

 private:
  QString m_folder;
  QStringList m_written;
};
