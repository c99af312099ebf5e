#include "setup/SetupFolder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/os/Drives.h"
#include "setup/MySetupUtils.h"

namespace setup {

QString DefaultInstallFolder() { return HomeFolder() + QStringLiteral("/澄川财务/"); }

QString RetryHint(SetupMode mode) {
  return mode == SetupMode::Upgrade ? QStringLiteral("请重新选择一个文件夹。")
                                    : QStringLiteral("请重新输入，或选择一个文件夹。");
}

// The same set the program's start-up tests the data root's name and its
// data folders against (foundation's FolderNameChars), which SetUp may not
// link.
QString FolderNameChars() { return QStringLiteral("~#$%^&*()+-*/=,`\";!?[]<>{}|:'"); }

namespace {

QString trimControl(const QString& s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && (s[b].isSpace() || s[b].unicode() < 0x20)) ++b;
  while (e > b && (s[e - 1].isSpace() || s[e - 1].unicode() < 0x20)) --e;
  return s.mid(b, e - b);
}

QString withSlash(const QString& p) { return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'); }

bool sameFolder(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && withSlash(QDir::cleanPath(a)) == withSlash(QDir::cleanPath(b));
}

bool holdsInstallation(const QString& folder) {
  return QFileInfo(folder + QStringLiteral("sysdata/cwSys.mdb")).isFile() ||
         QFileInfo(folder + QStringLiteral("cwSys.mdb")).isFile();
}

}  // namespace

QString EnclosingInstallation(const QString& folder) {
  QString f = QDir::cleanPath(folder);
  while (true) {
    const qsizetype cut = f.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0) break;
    f = f.left(cut);
    if (holdsInstallation(withSlash(f))) return withSlash(f);
  }
  return holdsInstallation(QStringLiteral("/")) && QDir::cleanPath(folder) != QStringLiteral("/")
             ? QStringLiteral("/")
             : QString();
}

FolderCheck CheckInstallFolder(const QString& text, SetupMode mode) {
  const QString hint = RetryHint(mode);
  const QString nl2 = QStringLiteral("\n\n");
  FolderCheck r;
  r.folder = trimControl(text);
  if (r.folder.isEmpty()) {
    r.refusal = QStringLiteral("文件夹为空，请选择或输入文件夹名称，否则无法安装或升级！\n\n") + hint;
    return r;
  }
  const QString home = HomeFolder();
  if (r.folder == QStringLiteral("~") || r.folder.startsWith(QStringLiteral("~/"))) {
    if (!home.isEmpty()) r.folder = home + r.folder.mid(1);
  }
  for (const QChar c : r.folder) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      r.refusal = QStringLiteral("文件夹名称中不能有控制字符！\n\n") + hint;
      return r;
    }
  }
  if (!QDir::isAbsolutePath(r.folder)) {
    r.refusal = QStringLiteral("文件夹要从根文件夹写起，如：") + DefaultInstallFolder() + nl2 +
                QStringLiteral("否则无法安装或升级！") + nl2 + hint;
    return r;
  }
  r.folder = withSlash(QDir::cleanPath(r.folder));
  const bool install = mode == SetupMode::Install;
  if (install && r.folder == QStringLiteral("/")) {
    r.refusal = QStringLiteral("请不要直接安装在根文件夹下【如：/】\n\n而应该在一个具体的文件夹下【如：") +
                DefaultInstallFolder() + QStringLiteral("】\n\n") + hint;
    return r;
  }
  // The system-data folder chosen by mistake stands for its installation.
  if (r.folder.size() > 1) {
    const QString path = r.folder.chopped(1);
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (path.mid(cut + 1).compare(QStringLiteral("sysdata"), Qt::CaseInsensitive) == 0)
      r.folder = withSlash(path.left(cut));
  }
  if (install) {
    const QString lastName = QDir(r.folder).dirName();
    if (sameFolder(r.folder, GetSpecialFolder(1)) || lastName.compare(QStringLiteral("桌面")) == 0 ||
        lastName.compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0) {
      r.refusal =
          QStringLiteral(
              "请不要安装在电脑的桌面！\n\n否则软件中的所有文件都将直接散布在电脑桌面，\n从而导致整个电"
              "脑桌面非常混乱！\n\n") +
          hint;
      return r;
    }
    if (r.folder == QStringLiteral("/") || sameFolder(r.folder, home)) {
      r.refusal = QStringLiteral("请不要直接安装在用户的主文件夹【") + r.folder +
                  QStringLiteral("】\n\n而应该在一个具体的文件夹下【如：") + DefaultInstallFolder() +
                  QStringLiteral("】\n\n") + hint;
      return r;
    }
  }
  if (const QString outer = EnclosingInstallation(r.folder); !outer.isEmpty()) {
    r.refusal = QStringLiteral("你所选的文件夹：【") + r.folder +
                QStringLiteral("】\n位于另一个澄川财务软件的文件夹【") + outer +
                QStringLiteral("】里面，无法安装或升级！\n\n") + hint;
    return r;
  }
  // The program refuses to start from a folder whose own name holds one of
  // these characters; the folders above it are not tested there either.
  const QString name = QDir(r.folder).dirName();
  for (const QChar c : FolderNameChars()) {
    if (!name.contains(c)) continue;
    r.refusal =
        QStringLiteral("文件夹名称只允许包含：汉字、英文字母、数字，\n而不能包含以下奇怪的字符：\n\n") +
        FolderNameChars() + QStringLiteral("\n\n但你的文件夹名称中有一个奇怪字符是  ") + c + nl2 + hint;
    return r;
  }
  if (mode == SetupMode::Upgrade && drives::driveType(r.folder) == drives::DriveType::Removable) {
    r.refusal = QStringLiteral("为安全起见、不允许直接对Ｕ盘或移动盘升级！\n\n请拷贝到电脑、升级后再拷回。");
    return r;
  }
  return r;
}

}  // namespace setup
