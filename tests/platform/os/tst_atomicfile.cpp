// Replacing a file whole: the new content or the old, never a torn file and
// never a temporary left behind.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

  // A file that cannot be flushed, or a target that cannot be replaced: a
  // temporary goes, a file put in place stays for the next try.
  void putInPlaceKeepsTheFileOnFailure_data() {
    QTest::addColumn<bool>("flushFails");  // else a folder stands in the target's place
    QTest::newRow("flush") << true;
    QTest::newRow("rename") << false;
  }
  void putInPlaceKeepsTheFileOnFailure() {
    QFETCH(bool, flushFails);
    const QString target = path(flushFails ? "book.xlsx" : "busy");
    if (flushFails)
      QVERIFY(put(target, "old"));
    else
      QVERIFY(QDir(m_dir.path()).mkpath("busy/inside"));
    QVERIFY(put(path(".book.xlsx.7.periodend"), "new"));
    QVERIFY(put(path(".~book.xlsx.0badf00d.tmp"), "new"));
    if (flushFails) {
      os::filefaults::denyReading(path(".book.xlsx.7.periodend"));
      os::filefaults::denyReading(path(".~book.xlsx.0badf00d.tmp"));
    }
    QString error;
    QVERIFY(!atomicfile::putInPlace(path(".book.xlsx.7.periodend"), target, &error));
    QVERIFY(error.startsWith(flushFails ? QStringLiteral("cannot flush") : QStringLiteral("cannot replace")));
    QVERIFY(!atomicfile::replace(path(".~book.xlsx.0badf00d.tmp"), target));
    os::filefaults::clear();
    QCOMPARE(contents(path(".book.xlsx.7.periodend")), QByteArray("new"));
    QVERIFY(!QFile::exists(path(".~book.xlsx.0badf00d.tmp")));
    if (flushFails) QCOMPARE(contents(target), QByteArray("old"));
    // The next try, the fault gone.
    if (!flushFails) QVERIFY(QDir(target).removeRecursively());
    QVERIFY(atomicfile::putInPlace(path(".book.xlsx.7.periodend"), target));
    QCOMPARE(contents(target), QByteArray("new"));
    QVERIFY(!QFile::exists(path(".book.xlsx.7.periodend")));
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
    QVERIFY(QDir(m_dir.path()).mkpath(".~dir.xlsx.0badf00d.tmp"));
    const QStringList left{".~cw1.mdb.0badf00d.tmp", "sub/.~报表.xlsx.12345678.tmp",
                           "sub/deeper/.~a.ini.abcdef01.tmp", "sub/.~借贷余一览表.xlsx.12345678.tmp.x1y2z3"};
    // Names of other files, the user's own ".~….tmp" among them.
    const QStringList kept{".~cw1.mdb.tmp",
                           "cw1.mdb.0badf00d.tmp",
                           ".~a.ini.ABCDEF01.tmp",
                           "held",
                           ".~notes.tmp",
                           ".~a.xlsx.0badf00d.tmp.X1Y2Z3",
                           ".~a.xlsx.0badf00d.tmp.x1y2z",
                           ".~a.xlsx.0badf00d.tmpx",
                           "a.xlsx.0badf00d.tmp.x1y2z3"};
    for (const QString& f : left + kept) QVERIFY(put(path(f), "x"));
    // A named pipe of such a name is no file of ours, and opening it would wait.
    const QString pipe = path(".~pipe.xlsx.0badf00d.tmp");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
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
    QVERIFY(QFileInfo(path(".~dir.xlsx.0badf00d.tmp")).isDir());
    QVERIFY(QFileInfo::exists(pipe));
    QVERIFY(QFile::exists(heldTemp));
    ::close(fd);
    atomicfile::removeLeftovers(m_dir.path(), false);
    QVERIFY(!QFile::exists(heldTemp));
  }

  // The temporary a writer fills itself: held from its creation to its
  // rename, so that a clean-up of this process or another leaves it alone;
  // the next one beside it clears what killed writes left in that folder only.
  void temporaryHeldUntilInPlace() {
    QVERIFY(QDir(m_dir.path()).mkdir("sub"));
    const QStringList left{".~book.xlsx.0badf00d.tmp", ".~book.xlsx.0badf00d.tmp.x1y2z3"};
    const QStringList kept{".~notes.tmp", "sub/.~book.xlsx.0badf00d.tmp"};
    for (const QString& f : left + kept) QVERIFY(put(path(f), "x"));
    QVERIFY(put(path("book.xlsx"), "old"));
    {
      atomicfile::Temporary first(path("book.xlsx"));
      QVERIFY2(first.isOpen(), qPrintable(first.error()));
      for (const QString& f : left) QVERIFY2(!QFile::exists(path(f)), qPrintable(f));
      for (const QString& f : kept) QVERIFY2(QFile::exists(path(f)), qPrintable(f));
      QCOMPARE(QFileInfo(first.path()).absolutePath(), m_dir.path());
      QCOMPARE(::write(first.handle(), "new", 3), 3);
      atomicfile::Temporary second(path("other.xlsx"));
      QVERIFY(second.isOpen());
      atomicfile::removeLeftovers(m_dir.path(), false);
      QVERIFY(QFile::exists(first.path()));
      QVERIFY(QFile::exists(second.path()));
      QString error;
      QVERIFY2(first.commit(&error), qPrintable(error));
    }
    // The one put in place is the file; the one dropped is gone.
    QCOMPARE(contents(path("book.xlsx")), QByteArray("new"));
    QCOMPARE(entries(m_dir.path()), (QStringList{".~notes.tmp", "book.xlsx", "sub"}));
    QCOMPARE(entries(path("sub")), QStringList{".~book.xlsx.0badf00d.tmp"});
    // A folder that takes no new file: no temporary, the reason told.
    QVERIFY(QDir(m_dir.path()).mkdir("closed"));
    os::filefaults::denyNewFilesIn(path("closed"));
    atomicfile::Temporary refused(path("closed/book.xlsx"));
    os::filefaults::clear();
    QVERIFY(!refused.isOpen());
    QVERIFY(refused.error().startsWith(QStringLiteral("cannot create a temporary file for")));
    QVERIFY(!refused.commit());
    QVERIFY(entries(path("closed")).isEmpty());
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
