#pragma once
// What keeps a demonstration from leaving traces on the user's installation:
// the cw.ini settings a run changes are put back when the demonstration
// closes (or, after a crash, at the next start), and files are deleted only
// when the demonstration wrote them into its own folder.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The keys and values of an INI text, section and key names lower-cased.
using IniValues = QMap<QString, QString>;  // "section\nkey" -> value
IniValues ReadIniValues(const QString& file);

// What a run is about to create and change, written to a journal beside
// cw.ini before it does it, so that a process ending anywhere leaves nothing
// the next start cannot put right (RecoverInterruptedDemo).
struct DemoJournal {
  // A set creation was begun: the set ids there were before it.
  bool creating = false;
  QList<int> setsBefore;
  // A run is under way: cw.ini as it was when it began.
  bool running = false;
  IniValues before;
  // Keys the ended runs changed, with their values from before the
  // demonstration (a null string: the key was absent).
  QMap<QString, QString> original;

  bool isEmpty() const { return !creating && !running && original.isEmpty(); }
  QByteArray toJson() const;
  // False for a text that is no journal.
  static bool fromJson(const QByteArray& text, DemoJournal* journal);
};

// Keeps the cw.ini settings the runs change, and the set creation under
// way, in this process's journal (written through a temporary file, locked
// while the process lives) as well as in memory.
class DemoSettingsKeeper {
 public:
  DemoSettingsKeeper() = default;
  ~DemoSettingsKeeper();
  DemoSettingsKeeper(const DemoSettingsKeeper&) = delete;
  DemoSettingsKeeper& operator=(const DemoSettingsKeeper&) = delete;

  // Notes cw.ini as it is before a run, in the journal first; false when
  // the journal could not be written: the run must then change nothing.
  bool beginRun();
  // Notes every key the run changed, added or removed, with its value from
  // before the first run that changed it. Section [Demo], the
  // demonstration's own record, is left out.
  void endRun();
  // Writes the noted values back (a key that did not exist is removed),
  // records a set whose creation was not recorded yet, and forgets them,
  // the journal too; false when cw.ini could not be written (the journal
  // then stays for the next start).
  bool restore();
  bool hasChanges() const { return !m_journal.original.isEmpty(); }

  // Before the set wizard creates the set: the ids there are now, in the
  // journal; false when it could not be written.
  bool beginSetCreation(const QList<int>& before);
  // The created set is recorded (or none was created).
  void endSetCreation();

  const DemoJournal& journal() const { return m_journal; }
  // This process's journal file.
  static QString JournalFile();

 private:
  bool save();
  DemoJournal m_journal;
  int m_lock = -1;
};

// At start: the journals of processes that ended without putting their
// runs right (a crash, a kill) are settled: a set they created and did not
// record is recorded as the demonstration set, the settings their runs
// changed are put back, and the journal goes. A journal whose process still
// runs is left alone.
void RecoverInterruptedDemo();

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
