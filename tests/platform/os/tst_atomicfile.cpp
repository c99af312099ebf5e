// Replacing a file whole: the new content or the old, never a torn file and
// never a temporary left behind.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/os/AtomicFile.h"
#include "platform/os/FileFaults.h"

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool put(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

}  // namespace

class TstAtomicFile : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  QString path(const QString& name) const { return m_dir.filePath(name); }

 private Q_SLOTS:
  void init() {
    QVERIFY(m_dir.isValid());
    for (const QString& e : entries(m_dir.path())) {
      QFile::remove(path(e));
      QDir(path(e)).removeRecursively();
    }
  }

  void writesANewFile() {
    QString error;
    QVERIFY2(atomicfile::write(path("a.ini"), "x=1\n", atomicfile::Fallback::None, &error),
             qPrintable(error));
    QCOMPARE(contents(path("a.ini")), QByteArray("x=1\n"));
    QCOMPARE(entries(m_dir.path()), QStringList{"a.ini"});
  }

  void replacementKeepsPermissions() {
    QVERIFY(put(path("a.ini"), "old"));
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path("a.ini"), perms));
    QVERIFY(atomicfile::write(path("a.ini"), "new"));
    QCOMPARE(contents(path("a.ini")), QByteArray("new"));
    const QFile::Permissions ownerGroupOther(0x7077);  // without the "current user" copies
    QCOMPARE(QFile::permissions(path("a.ini")) & ownerGroupOther, perms);
    QCOMPARE(entries(m_dir.path()), QStringList{"a.ini"});
  }

  // The file behind a link is replaced; the link stays a link.
  void linkStays() {
    QVERIFY(QDir(m_dir.path()).mkdir("real"));
    QVERIFY(put(path("real/cw.ini"), "old"));
    QVERIFY(QFile::link(path("real/cw.ini"), path("cw.ini")));
    QVERIFY(atomicfile::write(path("cw.ini"), "new"));
    QVERIFY(QFileInfo(path("cw.ini")).isSymLink());
    QCOMPARE(contents(path("real/cw.ini")), QByteArray("new"));
    QCOMPARE(entries(path("real")), QStringList{"cw.ini"});
  }

  // A finished temporary put in place, as the workbook save and the
  // database builder do it.
  void replaceMovesTheTemporary() {
    QVERIFY(put(path("book.xlsx"), "old"));
    const QString temp = atomicfile::temporaryPath(path("book.xlsx"));
    QCOMPARE(QFileInfo(temp).absolutePath(), m_dir.path());
    QVERIFY(!QFile::exists(temp));
    QVERIFY(put(temp, "new"));
    QVERIFY(atomicfile::replace(temp, path("book.xlsx")));
    QCOMPARE(contents(path("book.xlsx")), QByteArray("new"));
    QCOMPARE(entries(m_dir.path()), QStringList{"book.xlsx"});
  }

  void failureLeavesTheTargetAndNoTemporary() {
    // A folder in the target's place cannot be replaced by a file.
    QVERIFY(QDir(m_dir.path()).mkpath("busy/inside"));
    QString error;
    QVERIFY(!atomicfile::write(path("busy"), "new", atomicfile::Fallback::None, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(path("busy/inside")).isDir());
    QCOMPARE(entries(m_dir.path()), QStringList{"busy"});
    // No folder to write in.
    QVERIFY(!atomicfile::write(path("missing/a.ini"), "new", atomicfile::Fallback::None, &error));
    QCOMPARE(entries(m_dir.path()), QStringList{"busy"});
  }

  // A copy over an older one: the source's bytes and permissions, no temporary.
  void copyReplaces() {
    QVERIFY(put(path("from.mdb"), QByteArray(3 << 20, 'n')));
    QVERIFY(QFile::setPermissions(path("from.mdb"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(put(path("to.mdb"), "old"));
    QString error;
    QVERIFY2(atomicfile::copy(path("from.mdb"), path("to.mdb"), &error), qPrintable(error));
    QCOMPARE(contents(path("to.mdb")), contents(path("from.mdb")));
    QCOMPARE(entries(m_dir.path()), (QStringList{"from.mdb", "to.mdb"}));
    QVERIFY(!atomicfile::copy(path("missing.mdb"), path("to.mdb"), &error));
    QCOMPARE(contents(path("to.mdb")), contents(path("from.mdb")));
    QCOMPARE(entries(m_dir.path()), (QStringList{"from.mdb", "to.mdb"}));
  }

  // What writes cut short left is removed, below the folder too; a
  // temporary that a running write holds, and names of other files, stay.
  void leftoversGo() {
    QVERIFY(QDir(m_dir.path()).mkpath("sub/deeper"));
    const QStringList left{".~cw1.mdb.0badf00d.tmp", "sub/.~报表.xlsx.12345678.tmp",
                           "sub/deeper/.~a.ini.abcdef01.tmp"};
    const QStringList kept{".~cw1.mdb.tmp", "cw1.mdb.0badf00d.tmp", ".~a.ini.ABCDEF01.tmp", "held"};
    for (const QString& f : left + kept) QVERIFY(put(path(f), "x"));
    // A write of another process holding its temporary: this process's lock
    // on its own file counts the same.
    const QString heldTemp = path(".~held.ini.00000001.tmp");
    const int fd = ::open(QFile::encodeName(heldTemp).constData(), O_WRONLY | O_CREAT, 0666);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    atomicfile::removeLeftovers(m_dir.path(), false);
    QVERIFY(!QFile::exists(path(left[0])));
    QVERIFY(QFile::exists(path(left[1])));
    atomicfile::removeLeftovers(m_dir.path(), true);
    for (const QString& f : left) QVERIFY2(!QFile::exists(path(f)), qPrintable(f));
    for (const QString& f : kept) QVERIFY2(QFile::exists(path(f)), qPrintable(f));
    QVERIFY(QFile::exists(heldTemp));
    ::close(fd);
    atomicfile::removeLeftovers(m_dir.path(), false);
    QVERIFY(!QFile::exists(heldTemp));
  }

  // A folder that takes no new file (met as the file system gives it to a
  // user without the rights, whoever runs the test): only with the fallback
  // is the writable target overwritten in place, and nothing else is left.
  void lockedFolder() {
    QVERIFY(QDir(m_dir.path()).mkdir("locked"));
    QVERIFY(put(path("locked/cw.ini"), "old"));
    os::filefaults::denyNewFilesIn(path("locked"));
    QString error;
    QVERIFY(!atomicfile::write(path("locked/cw.ini"), "new", atomicfile::Fallback::None, &error));
    QVERIFY(error.startsWith(QStringLiteral("cannot create a temporary file for")));
    QCOMPARE(contents(path("locked/cw.ini")), QByteArray("old"));
    QCOMPARE(entries(path("locked")), QStringList{"cw.ini"});
    QVERIFY(atomicfile::write(path("locked/cw.ini"), "new", atomicfile::Fallback::WriteInPlace));
    QCOMPARE(contents(path("locked/cw.ini")), QByteArray("new"));
    QCOMPARE(entries(path("locked")), QStringList{"cw.ini"});
    // Another folder takes files as before.
    QVERIFY(atomicfile::write(path("open.ini"), "new"));
    os::filefaults::clear();
    QVERIFY(atomicfile::write(path("locked/cw.ini"), "again"));
    QCOMPARE(contents(path("locked/cw.ini")), QByteArray("again"));
  }
};

QTEST_MAIN(TstAtomicFile)
#include "tst_atomicfile.moc"
