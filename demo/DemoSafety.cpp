#include "demo/DemoSafety.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "demo/DemoSet.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"

namespace {

const QString kOwnSection = QStringLiteral("demo");

QString joinKey(const QString& section, const QString& key) { return section + QLatin1Char('\n') + key; }

}  // namespace

IniValues ReadIniValues(const QString& file) {
  IniValues values;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return values;
  QString section;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      section = line.mid(1, line.size() - 2).trimmed().toLower();
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = joinKey(section, line.left(eq).trimmed().toLower());
    // The first occurrence counts, as when the program reads the key.
    if (!values.contains(key)) values.insert(key, line.mid(eq + 1).trimmed());
  }
  return values;
}

namespace {

// The keys whose value differs between before and after, with their value
// before (null: absent); the demonstration's own section left out.
QMap<QString, QString> changedKeys(const IniValues& before, const IniValues& after) {
  QMap<QString, QString> changed;
  QStringList keys = before.keys() + after.keys();
  keys.removeDuplicates();
  for (const QString& key : keys) {
    if (key.section(QLatin1Char('\n'), 0, 0) == kOwnSection) continue;
    const bool had = before.contains(key), has = after.contains(key);
    if (had == has && (!had || before.value(key) == after.value(key))) continue;
    changed.insert(key, had ? before.value(key) : QString());
  }
  return changed;
}

// Puts right what the journal holds: the set it created is recorded, the
// settings go back. False when cw.ini could not be written.
bool settle(const DemoJournal& journal) {
  bool ok = true;
  const QString file = IniFileName();
  if (journal.creating) {
    // The wizard may have added the set before the process ended.
    const int id = NewDemoSetId(journal.setsBefore);
    if (id > 0 && RecordedDemoSetId() != id) ok = RecordDemoSetId(id);
  }
  QMap<QString, QString> back = journal.original;
  if (journal.running) {
    const QMap<QString, QString> run = changedKeys(journal.before, ReadIniValues(file));
    for (auto it = run.cbegin(); it != run.cend(); ++it)
      if (!back.contains(it.key())) back.insert(it.key(), it.value());
  }
  for (auto it = back.cbegin(); it != back.cend(); ++it) {
    const QString section = it.key().section(QLatin1Char('\n'), 0, 0);
    const QString key = it.key().section(QLatin1Char('\n'), 1);
    if (it.value().isNull())
      ok = IniDeleteKey(file, section, key) && ok;
    else
      ok = IniWriteString(file, section, key, it.value()) && ok;
  }
  return ok;
}

QJsonObject valuesObject(const QMap<QString, QString>& values) {
  QJsonObject o;
  for (auto it = values.cbegin(); it != values.cend(); ++it)
    o.insert(it.key(), it.value().isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(it.value()));
  return o;
}

QMap<QString, QString> valuesOf(const QJsonObject& o) {
  QMap<QString, QString> values;
  for (auto it = o.constBegin(); it != o.constEnd(); ++it)
    values.insert(it.key(), it.value().isNull() ? QString() : it.value().toString());
  return values;
}

const QString kJournalPrefix = QStringLiteral("cw.ini.demo.");
const QString kLockSuffix = QStringLiteral(".lock");

QString lockFileOf(const QString& journal) { return journal + kLockSuffix; }

// The journal's lock, taken without waiting; -1 when its process holds it.
int takeLock(const QString& journal) {
  const QByteArray path = QFile::encodeName(lockFileOf(journal));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the journal and its lock file while holding the lock.
void dropJournal(const QString& journal, int& lock) {
  QFile::remove(journal);
  if (lock < 0) return;
  QFile::remove(lockFileOf(journal));
  ::close(lock);
  lock = -1;
}

}  // namespace

QByteArray DemoJournal::toJson() const {
  QJsonObject o;
  if (creating) {
    QJsonArray ids;
    for (const int id : setsBefore) ids.append(id);
    o.insert(QStringLiteral("setsBefore"), ids);
  }
  if (running) o.insert(QStringLiteral("before"), valuesObject(before));
  o.insert(QStringLiteral("original"), valuesObject(original));
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool DemoJournal::fromJson(const QByteArray& text, DemoJournal* journal) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject o = doc.object();
  DemoJournal j;
  j.creating = o.value(QStringLiteral("setsBefore")).isArray();
  for (const QJsonValue v : o.value(QStringLiteral("setsBefore")).toArray()) j.setsBefore.append(v.toInt());
  j.running = o.value(QStringLiteral("before")).isObject();
  j.before = valuesOf(o.value(QStringLiteral("before")).toObject());
  j.original = valuesOf(o.value(QStringLiteral("original")).toObject());
  *journal = j;
  return true;
}

QString DemoSettingsKeeper::JournalFile() {
  return QFileInfo(IniFileName()).absolutePath() + QLatin1Char('/') + kJournalPrefix +
         QString::number(QCoreApplication::applicationPid());
}

DemoSettingsKeeper::~DemoSettingsKeeper() {
  // A journal not settled stays for the next start.
  if (m_lock >= 0) ::close(m_lock);
}

bool DemoSettingsKeeper::save() {
  const QString file = JournalFile();
  if (m_journal.isEmpty()) {
    dropJournal(file, m_lock);
    return true;
  }
  if (m_lock < 0) m_lock = takeLock(file);
  if (m_lock < 0) return false;
  os::crashPoint("demo.journal");
  return atomicfile::write(file, m_journal.toJson());
}

bool DemoSettingsKeeper::beginRun() {
  m_journal.before = ReadIniValues(IniFileName());
  m_journal.running = true;
  if (save()) return true;
  m_journal.running = false;
  m_journal.before.clear();
  return false;
}

void DemoSettingsKeeper::endRun() {
  if (!m_journal.running) return;
  const QMap<QString, QString> run = changedKeys(m_journal.before, ReadIniValues(IniFileName()));
  for (auto it = run.cbegin(); it != run.cend(); ++it)
    if (!m_journal.original.contains(it.key())) m_journal.original.insert(it.key(), it.value());
  m_journal.running = false;
  m_journal.before.clear();
  // Should the journal stay as it was, the next start still puts back what it names.
  save();
}

bool DemoSettingsKeeper::beginSetCreation(const QList<int>& before) {
  m_journal.creating = true;
  m_journal.setsBefore = before;
  if (save()) return true;
  m_journal.creating = false;
  m_journal.setsBefore.clear();
  return false;
}

void DemoSettingsKeeper::endSetCreation() {
  if (!m_journal.creating) return;
  m_journal.creating = false;
  m_journal.setsBefore.clear();
  save();
}

bool DemoSettingsKeeper::restore() {
  endRun();
  if (m_journal.isEmpty()) return true;
  if (!settle(m_journal)) {
    save();
    return false;
  }
  m_journal = DemoJournal{};
  return save();
}

void RecoverInterruptedDemo() {
  const QDir folder(QFileInfo(IniFileName()).absolutePath());
  for (const QString& name : folder.entryList({kJournalPrefix + QLatin1Char('*')}, QDir::Files)) {
    QString journal = folder.filePath(name);
    // A lock without its journal: the process ended before it wrote one.
    if (name.endsWith(kLockSuffix)) {
      journal.chop(kLockSuffix.size());
      if (QFileInfo::exists(journal)) continue;
    }
    int lock = takeLock(journal);
    if (lock < 0) continue;  // its process still runs
    if (!QFileInfo::exists(journal)) {
      dropJournal(journal, lock);
      continue;
    }
    QFile f(journal);
    DemoJournal j;
    const bool read = f.open(QIODevice::ReadOnly) && DemoJournal::fromJson(f.readAll(), &j);
    f.close();
    if (read && settle(j))
      dropJournal(journal, lock);
    else
      ::close(lock);
  }
}

QString DemoOwnFolder() { return OtherDir + QStringLiteral("演示/"); }

bool DemoOwnFiles::noteWritten(const QString& path) {
  const QString folder = QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath());
  const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (folder.isEmpty() || QFileInfo(file).absolutePath() != folder) return false;
  if (!m_written.contains(file)) m_written.append(file);
  return true;
}

int DemoOwnFiles::removeWritten() {
  int removed = 0;
  for (const QString& file : m_written)
    if (QFileInfo(file).isFile() && QFile::remove(file)) ++removed;
  m_written.clear();
  return removed;
}
