#include "demo/DemoSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"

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

void DemoSettingsKeeper::beginRun() {
  m_before = ReadIniValues(IniFileName());
  m_running = true;
}

void DemoSettingsKeeper::endRun() {
  if (!m_running) return;
  m_running = false;
  const IniValues after = ReadIniValues(IniFileName());
  QStringList keys = m_before.keys() + after.keys();
  keys.removeDuplicates();
  for (const QString& key : keys) {
    if (key.section(QLatin1Char('\n'), 0, 0) == kOwnSection || m_original.contains(key)) continue;
    const bool had = m_before.contains(key), has = after.contains(key);
    if (had == has && (!had || m_before.value(key) == after.value(key))) continue;
    m_original.insert(key, had ? m_before.value(key) : QString());
  }
}

bool DemoSettingsKeeper::restore() {
  endRun();
  bool ok = true;
  const QString file = IniFileName();
  for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) {
    const QString section = it.key().section(QLatin1Char('\n'), 0, 0);
    const QString key = it.key().section(QLatin1Char('\n'), 1);
    if (it.value().isNull())
      ok = IniDeleteKey(file, section, key) && ok;
    else
      ok = IniWriteString(file, section, key, it.value()) && ok;
  }
  m_original.clear();
  return ok;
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
