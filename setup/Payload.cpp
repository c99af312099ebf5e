#include "setup/Payload.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace setup {

namespace {

// A manifest of a few hundred lines; anything far larger is not ours.
constexpr qint64 kMostManifestBytes = 4 * 1024 * 1024;

bool safeRelativePath(const QString& path) {
  if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) return false;
  for (const QChar c : path) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  }
  const QStringList parts = path.split(QLatin1Char('/'));
  for (const QString& p : parts) {
    if (p.isEmpty() || p == QStringLiteral(".") || p == QStringLiteral("..")) return false;
  }
  return true;
}

bool isHex64(const QByteArray& s) {
  if (s.size() != 64) return false;
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

QByteArray sha256Of(QFile& f) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  return h.addData(&f) ? h.result().toHex() : QByteArray();
}

// The lines above the manifest's end line ("end <file lines> <sha256>"),
// with listed set to the number it gives; empty without an end line, listed
// -1 when the digest does not match.
QByteArray listBody(const QByteArray& text, qint64* listed) {
  if (!text.endsWith('\n')) return {};
  const qsizetype start = text.lastIndexOf('\n', text.size() - 2) + 1;
  const QList<QByteArray> end = text.mid(start, text.size() - 1 - start).split(' ');
  bool ok = false;
  const qint64 count = end.size() == 3 ? end[1].toLongLong(&ok) : -1;
  if (end.size() != 3 || end[0] != "end" || !ok || count < 0 || !isHex64(end[2])) return {};
  const QByteArray body = text.left(start);
  *listed = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() == end[2] ? count : -1;
  return body;
}

}  // namespace

bool Payload::carries(const QString& path) const {
  for (const PayloadFile& f : files) {
    if (f.path == path) return true;
  }
  return false;
}

QString DefaultPayloadFolder() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/SetUp.payload/");
}

bool LoadPayload(const QString& folder, Payload* payload, QString* error) {
  Payload p;
  p.folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  QFile manifest(p.folder + QStringLiteral("manifest"));
  if (!manifest.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("找不到安装文件清单 ") + manifest.fileName());
  if (manifest.size() > kMostManifestBytes) return fail(QStringLiteral("安装文件清单过大"));
  const QByteArray text = manifest.readAll();
  if (!text.startsWith("ledgerly-payload 1\n")) return fail(QStringLiteral("安装文件清单的格式不对"));
  // The end line vouches for the list above it: a list cut at a line end has
  // none, an edited one no longer matches its digest.
  qint64 listed = -1;
  const QByteArray body = listBody(text, &listed);
  if (body.isEmpty()) return fail(QStringLiteral("安装文件清单不完整（缺少结束行）"));
  if (listed < 0) return fail(QStringLiteral("安装文件清单已损坏（与其校验值不符）"));
  const QList<QByteArray> lines = body.split('\n');
  bool haveVersion = false;
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    if (line.isEmpty()) continue;
    const QString where = QStringLiteral("安装文件清单第 %1 行").arg(i + 1);
    if (line.startsWith("version ")) {
      if (haveVersion || !ParseVersionNumbers(QString::fromUtf8(line.mid(8)), &p.version))
        return fail(where + QStringLiteral("的版本号不对"));
      haveVersion = true;
      continue;
    }
    if (!line.startsWith("file ")) return fail(where + QStringLiteral("无法识别"));
    const QByteArray rest = line.mid(5);
    const qsizetype s1 = rest.indexOf(' ');
    const qsizetype s2 = s1 < 0 ? -1 : rest.indexOf(' ', s1 + 1);
    if (s2 < 0) return fail(where + QStringLiteral("无法识别"));
    PayloadFile f;
    bool ok = false;
    f.size = rest.left(s1).toLongLong(&ok);
    f.sha256 = rest.mid(s1 + 1, s2 - s1 - 1);
    f.path = QString::fromUtf8(rest.mid(s2 + 1));
    if (!ok || f.size < 0 || !isHex64(f.sha256) || !safeRelativePath(f.path) || p.carries(f.path))
      return fail(where + QStringLiteral("无法识别"));
    p.files.append(f);
  }
  if (p.files.size() != listed) return fail(QStringLiteral("安装文件清单已损坏（文件数与结束行不符）"));
  if (!haveVersion) return fail(QStringLiteral("安装文件清单中没有版本号"));
  if (p.files.isEmpty()) return fail(QStringLiteral("安装文件清单中没有文件"));
  for (const PayloadFile& f : p.files) {
    QFile file(p.source(f.path));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("缺少安装文件 ") + f.path);
    if (file.size() != f.size) return fail(QStringLiteral("安装文件的大小不对：") + f.path);
    if (sha256Of(file) != f.sha256) return fail(QStringLiteral("安装文件已损坏：") + f.path);
  }
  *payload = p;
  return true;
}

QString DamagedPayloadMessage(const QString& error) {
  return QStringLiteral("本安装程序所带的文件不完整或已损坏，无法安装或升级！\n\n") + error +
         QStringLiteral("\n\n请重新取得完整的安装程序。");
}

}  // namespace setup
