#include "foundation/MyIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <optional>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/FileFaults.h"

namespace {

// One line of the file as it lies on disk, with its own line ending, so that
// lines we do not change are written back exactly.
struct RawLine {
  QByteArray text;
  QByteArray eol;
};

struct Profile {
  QList<RawLine> lines;
  QByteArray eol = "\n";  // ending for lines we add: the file's own
};

const QByteArray kBom("\xEF\xBB\xBF");

// Profile files trim ASCII blanks only; an ideographic blank is text.
QString trimBlanks(const QString& s) {
  auto blank = [](QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f');
  };
  qsizetype b = 0, e = s.size();
  while (b < e && blank(s.at(b))) ++b;
  while (e > b && blank(s.at(e - 1))) --e;
  return s.mid(b, e - b);
}

std::optional<Profile> load(const QString& file) {
  if (os::filefaults::readingDenied(file)) return std::nullopt;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray all = f.readAll();
  Profile p;
  qsizetype start = 0;
  bool eolSeen = false;
  while (start < all.size()) {
    qsizetype nl = all.indexOf('\n', start);
    RawLine line;
    if (nl < 0) {
      line.text = all.mid(start);
      start = all.size();
    } else {
      qsizetype end = nl;
      if (end > start && all.at(end - 1) == '\r') --end;
      line.text = all.mid(start, end - start);
      line.eol = all.mid(end, nl + 1 - end);
      start = nl + 1;
      if (!eolSeen) {
        p.eol = line.eol;
        eolSeen = true;
      }
    }
    p.lines.append(line);
  }
  return p;
}

enum class Kind { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  QString name;   // section or key name, trimmed
  QString value;  // key value, trimmed, quotes kept
};

Parsed parse(const RawLine& raw, bool first) {
  QByteArray bytes = raw.text;
  if (first && bytes.startsWith(kBom)) bytes.remove(0, kBom.size());
  const QString t = trimBlanks(QString::fromUtf8(bytes));
  Parsed r;
  if (t.startsWith(QLatin1Char('['))) {
    qsizetype close = t.indexOf(QLatin1Char(']'));
    r.kind = Kind::Section;
    r.name = trimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
    return r;
  }
  if (t.startsWith(QLatin1Char(';'))) return r;
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  if (eq <= 0) return r;
  r.kind = Kind::Key;
  r.name = trimBlanks(t.left(eq));
  r.value = trimBlanks(t.mid(eq + 1));
  if (r.name.isEmpty()) r.kind = Kind::Other;
  return r;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

struct Location {
  qsizetype header = -1;    // line of the section header
  qsizetype key = -1;       // line of the key
  qsizetype lastText = -1;  // last non-blank line of the section (the header when none)
  QString value;
};

Location locate(const Profile& p, const QString& section, const QString& key) {
  Location loc;
  const QString sec = trimBlanks(section);
  const QString k = trimBlanks(key);
  for (qsizetype i = 0; i < p.lines.size(); ++i) {
    const Parsed line = parse(p.lines.at(i), i == 0);
    if (loc.header < 0) {
      if (line.kind == Kind::Section && sameName(line.name, sec)) {
        loc.header = i;
        loc.lastText = i;
      }
      continue;
    }
    if (line.kind == Kind::Section) break;
    if (!trimBlanks(QString::fromUtf8(p.lines.at(i).text)).isEmpty()) loc.lastText = i;
    if (loc.key < 0 && line.kind == Kind::Key && sameName(line.name, k)) {
      loc.key = i;
      loc.value = line.value;
    }
  }
  return loc;
}

QString unquote(const QString& v) {
  if (v.size() >= 2) {
    const QChar q = v.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) return v.mid(1, v.size() - 2);
  }
  return v;
}

bool save(const QString& file, const Profile& p) {
  QByteArray data;
  for (const RawLine& l : p.lines) data.append(l.text).append(l.eol);
  return atomicfile::write(file, data, atomicfile::Fallback::WriteInPlace);
}

QByteArray oneLine(const QString& s) {
  QString t = s;
  t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t.toUtf8();
}

// Inserts a line after index `after`, giving that line an ending when it had none.
void insertAfter(Profile& p, qsizetype after, const QByteArray& text) {
  if (after >= 0 && p.lines[after].eol.isEmpty()) p.lines[after].eol = p.eol;
  p.lines.insert(after + 1, RawLine{text, p.eol});
}

}  // namespace

QString IniFileName() { return ProgramDir() + QStringLiteral("/cw.ini"); }

bool IniFileExists(bool showMessage) {
  const QString name = IniFileName();
  if (QFileInfo(name).isFile()) return true;
  if (showMessage) ShowMessage(QStringLiteral("配置文件") + name + QStringLiteral(" 文件不存在！"));
  return false;
}

bool IniValueExists(const QString& file, const QString& section, const QString& key) {
  const auto p = load(file);
  return p && locate(*p, section, key).key >= 0;
}

QString IniReadString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue) {
  const auto p = load(file);
  if (!p) return defaultValue;
  const Location loc = locate(*p, section, key);
  return loc.key >= 0 ? unquote(loc.value) : defaultValue;
}

bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value) {
  const QByteArray k = oneLine(trimBlanks(key));
  const QByteArray line = k + '=' + oneLine(value);
  const std::optional<Profile> loaded = load(file);
  // A file that exists but cannot be read is never replaced.
  if (!loaded && QFileInfo::exists(file)) return false;
  Profile p = loaded.value_or(Profile{});
  const Location loc = locate(p, QString::fromUtf8(oneLine(section)), QString::fromUtf8(k));
  if (loc.key >= 0) {
    // Keep the key as the file spells it.
    const Parsed old = parse(p.lines.at(loc.key), false);
    const QByteArray text = old.name.toUtf8() + '=' + oneLine(value);
    if (p.lines[loc.key].text == text) return true;
    p.lines[loc.key].text = text;
  } else if (loc.header >= 0) {
    insertAfter(p, loc.lastText, line);
  } else {
    const QByteArray header = '[' + oneLine(trimBlanks(section)) + ']';
    insertAfter(p, p.lines.size() - 1, header);
    insertAfter(p, p.lines.size() - 1, line);
  }
  return save(file, p);
}

bool IniDeleteKey(const QString& file, const QString& section, const QString& key) {
  auto p = load(file);
  if (!p) return !QFileInfo::exists(file);
  const Location loc = locate(*p, section, key);
  if (loc.key < 0) return true;
  p->lines.removeAt(loc.key);  // a key always follows its section's header
  return save(file, *p);
}

void IniNote(const QString& file, const QString& section, const QString& key, const QString& value) {
  if (!IniWriteString(file, section, key, value)) return;  // asked or shown once more next time
}

void ShowIniWriteFailed(const QString& file) {
  ShowMessage(QStringLiteral("配置文件") + file + QStringLiteral(" 无法写入，设置未能保存！"));
}
