// The move of an older flat data layout into the data folders: which files
// move where, what never moves, and that it happens once.

#include <QDir>
#include <QFile>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/MyDataMigrate.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

bool touch(const QString& path, const QByteArray& content = "x") {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

class TstMigrateDataFolders : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A flat layout in the program folder: the data files go to their
  // folders; the program, its helper, libraries, cw.ini, other files and
  // folders stay.
  void flatLayoutInTheProgramFolder() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    const QString root = fx.dir() + QLatin1Char('/');
    for (const QString& folder : DataSubFolderNames()) QVERIFY(QDir(root + folder).removeRecursively());
    const QStringList data{"cwSys.mdb",
                           "cw3.mdb",
                           "cw3.ldb",
                           "bbdy_zd51.xlsx",
                           s("报表定义_帐套3.xls"),
                           s("报表_帐套3_2026年1月.xlsx"),
                           s("快捷表_资产负债表.xlsx"),
                           "Tarnwick.chm",
                           s("我的表格.xlsx")};
    for (const QString& f : data) QVERIFY(touch(root + f, f.toUtf8()));
    const QStringList stay{"ledgerly", "ledgerly-xlsreader", "libfoo.so.1", "notes.txt", "run.sh"};
    for (const QString& f : stay) QVERIFY(touch(root + f));
    QVERIFY(QDir(root).mkdir(QStringLiteral("plugins")));
    InitExeDir();
    DataRoot = root;
    MigrateDataFolders();

    QCOMPARE(filesIn(root + "sysdata"),
             (QStringList{"bbdy_zd51.xlsx", "cw3.ldb", "cw3.mdb", "cwSys.mdb", s("报表定义_帐套3.xls")}));
    QCOMPARE(filesIn(root + s("报表")), QStringList{s("报表_帐套3_2026年1月.xlsx")});
    QCOMPARE(filesIn(root + s("快捷报表")), QStringList{s("快捷表_资产负债表.xlsx")});
    QCOMPARE(filesIn(root + s("其他")), (QStringList{"Tarnwick.chm", s("我的表格.xlsx")}));
    QFile moved(root + "sysdata/cw3.mdb");
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("cw3.mdb"));
    for (const QString& f : stay) QVERIFY2(QFile::exists(root + f), qPrintable(f));
    QVERIFY(QFile::exists(root + "cw.ini"));
    QVERIFY(QDir(root + "plugins").exists());
  }

  // A folder that exists keeps the root's files of its kind where they are,
  // and they do not land in a later folder either.
  void existingFoldersAreLeftAlone() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    const QString root = fx.dir() + QLatin1Char('/');
    QVERIFY(QDir(root + s("其他")).removeRecursively());
    QVERIFY(touch(root + "cw9.mdb"));
    QVERIFY(touch(root + s("报表定义_帐套9.xlsx")));
    QVERIFY(touch(root + "Tarnwick.doc"));
    InitExeDir();
    DataRoot = root;
    MigrateDataFolders();
    QVERIFY(QFile::exists(root + "cw9.mdb"));
    QVERIFY(QFile::exists(root + s("报表定义_帐套9.xlsx")));
    QCOMPARE(filesIn(root + s("其他")), QStringList{"Tarnwick.doc"});
    // Once there, nothing moves again.
    QVERIFY(touch(root + "Tarnwick.chm"));
    MigrateDataFolders();
    QVERIFY(QFile::exists(root + "Tarnwick.chm"));
  }
};

QTEST_MAIN(TstMigrateDataFolders)
#include "tst_migratedatafolders.moc"
