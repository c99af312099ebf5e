#include "foundation/MyDataDirs.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"

QString ExeDir;
QString DataRoot;
QString SysDataDir;
QString ReportDir;
QString QuickReportDir;
QString OtherDir;
QString VoucherTitle = QStringLiteral("记  账  凭  证");

namespace {

const QChar kSep = QLatin1Char('/');

QString withSeparator(const QString& dir) { return dir.endsWith(kSep) ? dir : dir + kSep; }

// Trims as the profile routines' callers did: control characters and blanks
// at both ends, but not the ideographic blank.
QString trimControl(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

QString programFolder() { return withSeparator(ProgramDir()); }

QString subDir(const QString& name) {
  const QString dir = DataRoot + name;
  return QFileInfo(dir).isDir() ? dir + kSep : DataRoot;
}

}  // namespace

QString OddChars() { return QStringLiteral("~#@$%^&*()+-*/\\=,`\";!?[]<>{}|:'"); }

QString FolderNameChars() { return QStringLiteral("~#$%^&*()+-*/=,`\";!?[]<>{}|:'"); }

QString FileNameChars() { return QStringLiteral("`~!@#$%^&*()+-=/\\|?<>:;,"); }

QString ProgramFileName() { return QStringLiteral("ledgerly"); }

void InitExeDir() { ExeDir = programFolder(); }

namespace {

// cw.ini's DataRootDir of the installation, trimmed; empty when it names none.
QString configuredDataRoot(const QString& exeFolder) {
  const QString ini = exeFolder + QStringLiteral("cw.ini");
  if (!QFileInfo(ini).isFile()) return {};
  return trimControl(IniReadString(ini, QStringLiteral("DATA"), QStringLiteral("DataRootDir"), exeFolder));
}

QString dataRootFolder(const QString& exeFolder, const QString& value) {
  return QDir::isAbsolutePath(value) ? value : exeFolder + value;
}

}  // namespace

QString DataRootOfInstallation(const QString& programFolder) {
  const QString exeFolder = withSeparator(programFolder);
  const QString value = configuredDataRoot(exeFolder);
  if (value.isEmpty()) return exeFolder;
  const QString folder = dataRootFolder(exeFolder, value);
  return QFileInfo(folder).isDir() ? withSeparator(folder) : exeFolder;
}

void LoadDataRoot() {
  const QString exeFolder = programFolder();
  DataRoot = exeFolder;
  const QString ini = exeFolder + QStringLiteral("cw.ini");
  if (!QFileInfo(ini).isFile()) return;
  const QString value = configuredDataRoot(exeFolder);
  VoucherTitle =
      IniReadString(ini, QStringLiteral("PzSr"), QStringLiteral("Title"), QStringLiteral("记  账  凭  证"));
  if (value.isEmpty()) return;
  const QString folder = dataRootFolder(exeFolder, value);
  if (QFileInfo(folder).isDir()) {
    DataRoot = withSeparator(folder);
    return;
  }
  const QString nl = QStringLiteral("\n");
  ShowMessage(QStringLiteral("配置文件:") + exeFolder + QStringLiteral("cw.ini  内容有误！其中的：") + nl +
              nl + QStringLiteral("[DATA] ") + nl + QStringLiteral("DataRootDir=") + value + nl + nl +
              QStringLiteral("中的 ") + value + nl + nl +
              QStringLiteral("规定了澄川财务软件的主文件夹的位置，而该文件夹却不存在！") + nl + nl +
              QStringLiteral("系统将用 ") + exeFolder + QStringLiteral(" 作为主文件夹") + nl + nl +
              QStringLiteral("注：如果主文件夹和程序 ") + ProgramFileName() +
              QStringLiteral(" 是在同一个位置，则上述两行可以没有"));
}

QStringList DataSubFolderNames() {
  return {QStringLiteral("sysdata"), QStringLiteral("报表"), QStringLiteral("快捷报表"),
          QStringLiteral("其他")};
}

void InitDataSubDirs() {
  const QStringList names = DataSubFolderNames();
  SysDataDir = subDir(names.at(0));
  ReportDir = subDir(names.at(1));
  QuickReportDir = subDir(names.at(2));
  OtherDir = subDir(names.at(3));
}

bool CheckFolderName(const QString& path) {
  // Only the names the installation brings count: the data root's own name
  // and the folders the program makes below it. The folders above the data
  // root are not the user's choice on Linux (a home folder such as
  // /home/john-doe), and databases and workbooks are reached under any path.
  const QStringList parts = path.split(kSep, Qt::SkipEmptyParts);
  const QString names = (parts.isEmpty() ? QString() : parts.last()) + DataSubFolderNames().join(QString());
  const QString set = FolderNameChars();
  for (const QChar c : set) {
    if (!names.contains(c)) continue;
    const QString nl = QStringLiteral("\n");
    ShowMessage(QStringLiteral("你把软件安装在以下的文件夹里：\n\n") + path + nl + nl + nl +
                QStringLiteral("文件夹名称只允许包含：汉字、英文字母、数字，") + nl +
                QStringLiteral("而不能包含以下奇怪的字符：") + nl + nl + set + nl + nl + nl +
                QStringLiteral("但你的文件夹名称中有一个奇怪字符是  ") + c + nl + nl + nl +
                QStringLiteral("请先将你的文件夹名称中奇怪的字符删除后，再运行软件。") + nl +
                QStringLiteral("　　不删除的话，以后将产生错误！"));
    return false;
  }
  return true;
}

QString FindDataFolder(const QString& root) {
  const QString base = withSeparator(root);
  const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (QFileInfo(base + name + QStringLiteral("/sysdata/") + SystemDbFile).isFile()) return name;
  }
  return {};
}

QString FindOddChar(const QString& text) {
  for (const QChar c : OddChars()) {
    if (text.contains(c, Qt::CaseInsensitive)) return QString(c);
  }
  return {};
}

QString SafeFileName(const QString& text) {
  const QString set = FileNameChars();
  QString out = text;
  for (QChar& c : out) {
    // Besides the fixed set: what Windows forbids in names as well (the
    // double quotation mark and control characters).
    if (set.contains(c) || c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7F)
      c = QLatin1Char('_');
  }
  // A name of dots only would name the folder itself or its parent.
  if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size()) out.fill(QLatin1Char('_'));
  return out;
}
