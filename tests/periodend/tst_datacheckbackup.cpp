// The copy the data check makes of a set before its first repair, ended by a
// kill before each of its steps: after the next start's clean-up the set's
// folder holds no temporary, and a file under the backup's name is always the
// whole set.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/ZtCreateFiles.h"
#include "periodend/DataCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

const QString kSetFile = QStringLiteral("cw1.mdb");

void useInstallation(const QString& dir) {
  DataRoot = dir + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
}

// Child routine; args: the installation folder. Makes the copy a repair needs.
int copyBeforeRepair(const QStringList& args) {
  useInstallation(args.value(0));
  const QString path = DbFilePath(kSetFile);
  SelectDbPassword(path);
  DataCheckRun run;
  run.db = jetdb::Connection::open(path, DbPassword);
  return run.BeforeRepair() ? 0 : 1;
}

int accounts(const QString& path) {
  jetdb::Dataset q;
  q.setConnection(jetdb::Connection::open(path, DbPassword));
  q.setSql(QStringLiteral("select count(*) as n from kjkmGL"));
  q.open();
  return int(q.fieldByName(QStringLiteral("n")).asInteger());
}

}  // namespace

class TstDataCheckBackup : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void killedWhileCopying() {
    ScriptedResponder responder;
    InstallFixture install;
    QVERIFY(install.isValid());
    StartOnInstallation(install);
    QCOMPARE(MakeSeedSet(QStringLiteral("商贸")), kSetFile);
    useInstallation(install.dir());
    const QString set = DbFilePath(kSetFile);
    SelectDbPassword(set);
    const int whole = accounts(set);
    QVERIFY(whole > 0);
    const QRegularExpression backupName(QStringLiteral("^cw1\\.mdb\\.检查前"));

    auto clear = [&] {
      for (const QString& f : QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden))
        if (f.contains(QStringLiteral("检查前"))) QVERIFY(QFile::remove(SysDataDir + f));
    };
    const QStringList steps = KillAtEveryStep(
        QStringLiteral("copy"), {install.dir()}, 10, clear, [&](const ChildEnd& end, const QString& where) {
          RemoveInterruptedFileWrites();
          const QStringList files = QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden);
          QVERIFY2(files.filter(QStringLiteral("检查前")).size() == files.filter(backupName).size(),
                   qPrintable(where + QStringLiteral(": ") + files.join(u' ')));
          const QStringList backups = files.filter(backupName);
          QVERIFY2(backups.size() <= 1, qPrintable(where));
          for (const QString& b : backups)
            QVERIFY2(accounts(SysDataDir + b) == whole, qPrintable(where + QStringLiteral(": ") + b));
          if (!end.crashed) QCOMPARE(int(backups.size()), 1);
        });
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(steps.contains(QStringLiteral("datacheck.backup.rename")), qPrintable(steps.join(u' ')));
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("copy"), &copyBeforeRepair}}); rc >= 0)
    return rc;
  QApplication app(argc, argv);
  TstDataCheckBackup t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_datacheckbackup.moc"
