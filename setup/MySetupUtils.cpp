#include "setup/MySetupUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"

namespace setup {

int VersionNumbers::compare(const VersionNumbers& o) const {
  const quint16 a[] = {major, minor, release, build};
  const quint16 b[] = {o.major, o.minor, o.release, o.build};
  for (int i = 0; i < 4; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

QString VersionNumbers::text() const {
  return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QStringLiteral("（") +
         QString::number(release) + QLatin1Char('.') + QString::number(build) + QStringLiteral("）");
}

bool ParseVersionNumbers(const QString& text, VersionNumbers* out) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  quint16 n[4];
  for (int i = 0; i < 4; ++i) {
    const QString& p = parts[i];
    if (p.isEmpty() || p.size() > 5) return false;
    for (const QChar c : p) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    const uint v = p.toUInt();
    if (v > 65535) return false;
    n[i] = quint16(v);
  }
  *out = {n[0], n[1], n[2], n[3]};
  return true;
}

QString VersionFileOf(const QString& programFile) { return programFile + QStringLiteral(".version"); }

VersionNumbers GetFileVersionNumbers(const QString& programFile) {
  VersionNumbers v;
  QFile f(VersionFileOf(programFile));
  if (!f.open(QIODevice::ReadOnly)) return v;
  // A version line is short; anything longer is no version file.
  const QByteArray bytes = f.read(64);
  VersionNumbers read;
  if (ParseVersionNumbers(QString::fromUtf8(bytes), &read)) v = read;
  return v;
}

QString HomeFolder() {
  QString home = qEnvironmentVariable("HOME");
  while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
  return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QString();
}

namespace {

QString withoutSlash(QString path) {
  path = QDir::cleanPath(path);
  return path;
}

// XDG_DESKTOP_DIR of user-dirs.dirs: "$HOME/Desktop" or an absolute path.
QString desktopFromUserDirs(const QString& home) {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(config)) config = home + QStringLiteral("/.config");
  QFile f(config + QStringLiteral("/user-dirs.dirs"));
  if (f.size() > 64 * 1024 || !f.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (!line.startsWith(QStringLiteral("XDG_DESKTOP_DIR="))) continue;
    QString value = line.mid(16).trimmed();
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
      return {};
    value = value.mid(1, value.size() - 2);
    if (value.startsWith(QStringLiteral("$HOME"))) value = home + value.mid(5);
    if (!QDir::isAbsolutePath(value) || value.contains(QLatin1Char('"'))) return {};
    return withoutSlash(value);
  }
  return {};
}

}  // namespace

QString GetSpecialFolder(int kind) {
  const QString home = HomeFolder();
  if (home.isEmpty()) return {};
  switch (kind) {
    case 1: {
      const QString d = desktopFromUserDirs(home);
      return d.isEmpty() ? home + QStringLiteral("/Desktop") : d;
    }
    case 2: {
      const QString data = qEnvironmentVariable("XDG_DATA_HOME");
      return withoutSlash((QDir::isAbsolutePath(data) ? data : home + QStringLiteral("/.local/share")) +
                          QStringLiteral("/applications"));
    }
    default:
      return {};
  }
}

namespace {

// A value of a desktop entry's string: backslash and line breaks escaped.
QString entryString(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if (c == QLatin1Char('\\'))
      out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r'))
      out += QStringLiteral("\\r");
    else if (c == QLatin1Char('\t'))
      out += QStringLiteral("\\t");
    else
      out += c;
  }
  return out;
}

}  // namespace

QString DesktopExecValue(const QString& program) {
  // One argument in double quotes, with ", `, $ and \ escaped inside, and %
  // doubled (field codes); then escaped once more as a string value.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  return entryString(quoted);
}

bool CreateShortcut(const QString& target, const QString& workingFolder, const QString& name,
                    const QString& linkFile, bool openWith) {
  QString text = QStringLiteral("[Desktop Entry]\nVersion=1.0\n");
  if (openWith) {
    text += QStringLiteral("Type=Link\nName=") + entryString(name) + QStringLiteral("\nURL=") +
            entryString(QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)) + QLatin1Char('\n');
  } else {
    text += QStringLiteral("Type=Application\nName=") + entryString(name) + QStringLiteral("\nExec=") +
            DesktopExecValue(target) + QStringLiteral("\nPath=") + entryString(workingFolder) +
            QStringLiteral("\nTerminal=false\nCategories=Office;Finance;\n");
  }
  if (!QDir().mkpath(QFileInfo(linkFile).absolutePath())) return false;
  if (!atomicfile::write(linkFile, text.toUtf8())) return false;
  // Desktops start only launchers that may be executed.
  return QFile::setPermissions(linkFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value,
                   QString* error) {
  QByteArray bytes;
  QFile f(file);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly)) {
      if (error) *error = f.errorString();
      return false;
    }
    bytes = f.readAll();
    f.close();
  }
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const bool crlf = bytes.contains("\r\n");
  const QByteArray eol = crlf ? QByteArray("\r") : QByteArray();
  const QByteArray newLine = key.toUtf8() + '=' + value.toUtf8() + eol;

  auto text = [](const QByteArray& l) { return QString::fromUtf8(l).trimmed(); };
  int sectionAt = -1;
  int lastInSection = -1;
  bool written = false;
  for (int i = 0; i < lines.size() && !written; ++i) {
    const QString t = text(lines[i]);
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
      if (sectionAt >= 0) break;
      if (t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
        sectionAt = lastInSection = i;
      continue;
    }
    if (sectionAt < 0) continue;
    if (!t.isEmpty()) lastInSection = i;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq > 0 && !t.startsWith(QLatin1Char(';')) &&
        t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
      lines[i] = newLine;
      written = true;
    }
  }
  if (!written) {
    if (sectionAt < 0) {
      if (!lines.isEmpty() && !text(lines.last()).isEmpty()) lines.append(eol);
      lines.append('[' + section.toUtf8() + ']' + eol);
      lines.append(newLine);
    } else {
      lines.insert(lastInSection + 1, newLine);
    }
  }
  QByteArray out = lines.join('\n');
  out += '\n';
  os::crashPoint("setup.ini");
  return atomicfile::write(file, out, atomicfile::Fallback::None, error);
}

bool IsXlsxContent(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  if (f.read(4) != QByteArray("PK\x03\x04", 4)) return false;
  // A workbook package names its content types and its workbook part; the
  // names are searched chunk by chunk, so a large file costs no memory.
  const QByteArray names[] = {QByteArrayLiteral("[Content_Types].xml"), QByteArrayLiteral("xl/workbook.xml")};
  bool found[] = {false, false};
  QByteArray tail;
  f.seek(0);
  while (!f.atEnd()) {
    const QByteArray chunk = tail + f.read(1 << 16);
    for (int i = 0; i < 2; ++i) found[i] = found[i] || chunk.contains(names[i]);
    if (found[0] && found[1]) return true;
    tail = chunk.right(32);
  }
  return false;
}

void RenameXlsToXlsx(const QString& folder, QStringList* failed) {
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*.xls")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    // Only the lower-case ending, and only a workbook that is really .xlsx:
    // an old binary .xls stays as it is, so that it still opens.
    if (!name.endsWith(QStringLiteral(".xls"))) continue;
    const QString from = dir.filePath(name);
    if (!IsXlsxContent(from)) continue;
    const QString to = from + QLatin1Char('x');
    if (QFileInfo::exists(to)) continue;
    os::crashPoint("setup.renamexls");
    if (!QFile::rename(from, to) && failed) failed->append(from);
  }
}

void RenameXlsUnderFolders(const QString& folder, QStringList* failed) {
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  for (const QString& sub : {QString(), QStringLiteral("sysdata"), QStringLiteral("报表"),
                             QStringLiteral("快捷报表"), QStringLiteral("其他")}) {
    const QString d = base + sub;
    if (QFileInfo(d).isDir()) RenameXlsToXlsx(d, failed);
  }
}

namespace {

bool holdsAccountSet(const QString& folder) {
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("cw*.mdb")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (name.size() > 2 && name[2] >= QLatin1Char('1') && name[2] <= QLatin1Char('9')) return true;
  }
  return false;
}

}  // namespace

bool HasAccountSetDatabases(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return false;
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return holdsAccountSet(base) || holdsAccountSet(base + QStringLiteral("sysdata"));
}

bool FindProc(const QString& exeName, const QList<os::ProcessInfo>& processes) {
  for (const os::ProcessInfo& p : processes) {
    for (const QString& n : p.names) {
      if (n.compare(exeName, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

bool FindProc(const QString& exeName) { return FindProc(exeName, os::runningProcesses()); }

}  // namespace setup
