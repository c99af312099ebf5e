#include "setup/InstallFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"
#include "setup/MySetupUtils.h"

namespace setup {

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");

QStringList topFiles(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray sha256(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  return h.addData(&f) ? h.result().toHex() : QByteArray();
}

bool sameContent(const PayloadFile& file, const QString& target) {
  const QFileInfo info(target);
  return info.isFile() && !info.isSymLink() && info.size() == file.size && sha256(target) == file.sha256;
}

// The move rule: only onto a free name, by a rename, so the file is in one
// place or the other.
bool moveFile(const QString& from, const QString& to) {
  if (QFileInfo::exists(to)) return false;
  os::crashPoint("setup.move");
  return QFile::rename(from, to);
}

class Run {
 public:
  Run(const Payload& payload, const QString& folder, const InstallOptions& options)
      : m_payload(payload), m_folder(folder), m_options(options) {}

  InstallResult go() {
    if (!makeFolders()) {
      m_result.foldersMade = false;
      return m_result;
    }
    removeInterruptedWrites();
    // Older top-level copies first, so that the written files find their
    // places free and a live database is never replaced.
    keepTopSystemDatabase();
    writeFiles(/*programFiles=*/false);
    removeOldCopies();
    moveOldLayout();
    writeFiles(/*programFiles=*/true);
    if (m_options.mode == SetupMode::Install && m_options.launchers) makeLaunchers();
    return m_result;
  }

 private:
  bool makeFolders() {
    bool ok = QDir().mkpath(m_folder);
    for (const QString& sub : {QStringLiteral("sysdata"), QStringLiteral("报表"), QStringLiteral("快捷报表"),
                               QStringLiteral("其他")})
      ok = QDir().mkpath(m_folder + sub) && ok;
    return ok;
  }

  void fail(const QString& path) { m_result.failed.append(path); }

  // What a write cut short left (".~name.1a2b3c4d.tmp" beside its file) in
  // the folders this lay-down and the program write into; nothing else.
  void removeInterruptedWrites() {
    QStringList folders{QString(), QStringLiteral("报表")};
    for (const PayloadFile& file : m_payload.files) {
      const qsizetype slash = file.path.indexOf(QLatin1Char('/'));
      if (slash > 0 && !folders.contains(file.path.left(slash))) folders << file.path.left(slash);
    }
    for (const QString& sub : folders)
      if (QFileInfo(m_folder + sub).isDir()) atomicfile::removeLeftovers(m_folder + sub, !sub.isEmpty());
  }

  // An older system database at the top level: the installation's own when
  // sysdata/ has none; otherwise a stale copy, kept under a dated name
  // beside the live one.
  void keepTopSystemDatabase() {
    for (const QString& name : topFiles(m_folder, kSysDb)) {
      const QString from = m_folder + name;
      const QString live = m_folder + QStringLiteral("sysdata/") + kSysDb;
      if (!QFileInfo::exists(live)) {
        if (!moveFile(from, live)) fail(from);
        continue;
      }
      const QString stamp = m_options.now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
      QString kept;
      for (int n = 1; n < 100; ++n) {
        kept = m_folder + QStringLiteral("sysdata/旧cwSys_") + stamp +
               (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + QStringLiteral(".mdb");
        if (!QFileInfo::exists(kept)) break;
      }
      if (moveFile(from, kept))
        m_result.keptSystemDatabase = kept;
      else
        fail(from);
    }
  }

  static bool isProgramFile(const QString& path) { return !path.contains(QLatin1Char('/')); }

  void writeFiles(bool programFiles) {
    for (const PayloadFile& file : m_payload.files) {
      const bool program = isProgramFile(file.path) && PolicyFor(file.path) == WritePolicy::Always;
      if (program != programFiles) continue;
      const QString target = m_folder + file.path;
      switch (PolicyFor(file.path)) {
        case WritePolicy::WhenAbsent:
          if (QFileInfo::exists(target)) continue;
          break;
        case WritePolicy::SystemDatabase:
          if (QFileInfo::exists(target) || QFileInfo::exists(m_folder + kSysDb)) continue;
          break;
        case WritePolicy::Always:
          if (sameContent(file, target)) continue;
          break;
      }
      const QString parent = QFileInfo(target).absolutePath();
      QString error;
      if (!QDir().mkpath(parent) || !atomicfile::copy(m_payload.source(file.path), target, &error))
        fail(target);
    }
  }

  // Top-level copies of what now lives below the data folders.
  void removeOldCopies() {
    for (const QString& pattern :
         {QStringLiteral("tarnwick.chm"), QStringLiteral("tarnwick.doc"), QStringLiteral("cwFrm.mdb"),
          QStringLiteral("cwWrk.mdb"), QStringLiteral("bbdy_zd*.xlsx")}) {
      for (const QString& name : topFiles(m_folder, pattern)) {
        os::crashPoint("setup.remove");
        if (!QFile::remove(m_folder + name)) fail(m_folder + name);
      }
    }
  }

  // The program's own files of the older flat layout go to their data
  // folders, onto free names only; every other file stays where it is.
  void moveOldLayout() {
    const struct {
      const char* pattern;
      const char* folder;
    } moves[] = {{"cw*.mdb", "sysdata"},
                 {"cw*.ldb", "sysdata"},
                 {"报表定义_*.xlsx", "sysdata"},
                 {"报表_*.xlsx", "报表"},
                 {"快捷表_*.xlsx", "快捷报表"}};
    for (const auto& m : moves) {
      for (const QString& name : topFiles(m_folder, QString::fromUtf8(m.pattern))) {
        if (name.compare(kSysDb, Qt::CaseInsensitive) == 0) continue;
        const QString to = m_folder + QString::fromUtf8(m.folder) + QLatin1Char('/') + name;
        if (QFileInfo::exists(to)) continue;  // the name is taken: the file stays
        if (!moveFile(m_folder + name, to)) fail(m_folder + name);
      }
    }
  }

  void makeLaunchers() {
    const QString program = m_folder + QString::fromLatin1(kProgramFile);
    if (!QFileInfo(program).isFile()) return;
    const QString name = LauncherFileName(m_options.now);
    for (const int kind : {1, 2}) {
      const QString dir = GetSpecialFolder(kind);
      if (dir.isEmpty()) continue;
      const QString link = dir + QLatin1Char('/') + name;
      if (CreateShortcut(program, m_folder, QStringLiteral("澄川财务"), link))
        m_result.launchers.append(link);
    }
    const QString manual = m_folder + QStringLiteral("help/manual.html");
    const QString desktop = GetSpecialFolder(1);
    if (QFileInfo(manual).isFile() && !desktop.isEmpty()) {
      const QString link = desktop + QStringLiteral("/澄川财务软件操作流程.desktop");
      if (CreateShortcut(manual, m_folder + QStringLiteral("help/"), QStringLiteral("澄川财务软件操作流程"),
                         link,
                         /*openWith=*/true))
        m_result.manualLauncher = link;
    }
  }

  const Payload& m_payload;
  const QString m_folder;
  const InstallOptions m_options;
  InstallResult m_result;
};

}  // namespace

WritePolicy PolicyFor(const QString& path) {
  if (path == QStringLiteral("sysdata/cwSys.mdb")) return WritePolicy::SystemDatabase;
  static const QStringList always{QStringLiteral("ledgerly"), QStringLiteral("ledgerly-xlsreader"),
                                  QStringLiteral("ledgerly.version"), QStringLiteral("sysdata/cwFrm.mdb"),
                                  QStringLiteral("sysdata/cwWrk.mdb")};
  if (always.contains(path) || path.startsWith(QStringLiteral("help/"))) return WritePolicy::Always;
  if (path.startsWith(QStringLiteral("sysdata/")) && path.count(QLatin1Char('/')) == 1) {
    const QString name = path.mid(8);
    if (QDir::match(QStringLiteral("bbdy_zd*.xlsx"), name) ||
        QDir::match(QStringLiteral("cover_*.xlsx"), name))
      return WritePolicy::Always;
  }
  return WritePolicy::WhenAbsent;
}

QString LauncherFileName(const QDateTime& now) {
  return QStringLiteral("澄川财务_") + now.toString(QStringLiteral("yyyyMMdd_HHmm")) +
         QStringLiteral(".desktop");
}

InstallResult InstallFiles(const Payload& payload, const QString& folder, const InstallOptions& options) {
  return Run(payload, folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), options).go();
}

QString InstallMessage(const InstallResult& result, const QString& folder, SetupMode mode) {
  if (!result.foldersMade)
    return QStringLiteral("文件夹无法建立！\r\r系统没有被安装。\r\r请检查您所输入或选择的文件夹是否正确。");
  const bool upgrade = mode == SetupMode::Upgrade;
  if (!result.failed.isEmpty()) {
    QString text = upgrade ? QStringLiteral("升级没有完成！以下文件无法写入：\r\r")
                           : QStringLiteral("安装没有完成！以下文件无法写入：\r\r");
    for (const QString& f : result.failed) text += QStringLiteral("　") + f + QLatin1Char('\r');
    return text + QStringLiteral("\r请关闭正在使用这些文件的程序、检查文件夹的权限后，再运行一次。");
  }
  const QString run = QStringLiteral("　直接运行文件夹 ") + folder + QStringLiteral(" 中的 ") +
                      QString::fromLatin1(kProgramFile) + QLatin1Char(' ');
  if (upgrade) return QStringLiteral("恭喜您！升级成功！\r\r●运行方法：\r\r") + run;
  QString text = QStringLiteral("恭喜您！安装成功！\r\r●运行方法：");
  bool onDesktop = false;
  for (const QString& l : result.launchers)
    onDesktop = onDesktop || l.startsWith(GetSpecialFolder(1) + QLatin1Char('/'));
  if (onDesktop) text += QStringLiteral("双击电脑桌面的“澄川财务”图标，或");
  text += QStringLiteral("\r\r") + run;
  if (!result.manualLauncher.isEmpty() && QFileInfo::exists(result.manualLauncher))
    text += QStringLiteral("\r\r●使用方法：请参见电脑桌面的“澄川财务软件操作流程”");
  return text;
}

}  // namespace setup
