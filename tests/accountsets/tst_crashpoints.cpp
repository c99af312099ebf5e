// Account-set creation, compaction and backup ended by a kill before each
// step that changes a file, in turn: the next start finds either no trace of
// the set or the complete set, the old or the new compacted file, and whole
// copies in the backup folder, never a temporary copy.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "accountsets/BackUpCopy.h"
#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/Checked.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Selects the accounting system in the catalogue and, through workbookOfSystem, names its template
// workbook bbdy_zd51.xlsx.
const int kSystem = 51;
const QString kName = QStringLiteral("澄川商贸");
// A kill at every step cannot take more steps than this.
const int kMostSteps = 100;

// Points the globals DataRoot and SysDataDir at an installation, each ending in a slash because
// paths are built by appending file names; the test and every child routine call it so both sides
// see the same folder.
void useInstallation(const QString& dir) {
  DataRoot = dir + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
}

QString workbookOfSystem() {
  return QStringLiteral("bbdy_zd") + QString::number(kSystem) + QStringLiteral(".xlsx");
}

// Reads the system catalogue from cwFrm.mdb, takes the entry numbered kSystem and fills the set's
// fixed name, start, company details and template workbook from it, so every run gets the same
// input.
NewAccountSet newSet() {
  DbQuery catalogue;
  CHECKED(OpenQuery(catalogue, QStringLiteral("cwFrm.mdb"), SystemCatalogueSql));
  const QList<AccountingSystem> systems = ReadSystemCatalogue(*catalogue);
  CloseQuery(catalogue, true);
  const AccountingSystem* system = FindSystem(systems, kSystem);
  NewAccountSet input;
  input.name = kName;
  input.beginYear = QStringLiteral("2026");
  input.beginMonth = QStringLiteral("1");
  input.dwmc = QStringLiteral("澄川市第一商贸有限公司");
  input.kjgs = QStringLiteral("433333");
  input.systemEntry = SystemListEntry(*system);
  input.zdbh = kSystem;
  input.zdLX = system->zdLX;
  input.templateFile = workbookOfSystem();
  return input;
}

// Child routines; args: the installation folder.
int createSet(const QStringList& args) {
  useInstallation(args.value(0));
  return CreateAccountSet(newSet()).outcome == CreateOutcome::Created ? 0 : 1;
}

int compactSet(const QStringList& args) {
  useInstallation(args.value(0));
  return CompactDatabase(QStringLiteral("cw1.mdb"), false) ? 0 : 1;
}

// args: the installation folder, the backup folder.
int backUp(const QStringList& args) {
  // An empty string from RunBackUp counts as success, exit code 0.
  useInstallation(args.value(0));
  return RunBackUp(DataRoot, args.value(1), nullptr).isEmpty() ? 0 : 1;
}

// The files below folder, by their path in it.
QStringList filesBelow(const QString& folder) {
  // Hidden files are listed too, so dot-prefixed temporary copies in the backup folder are seen;
  // the sorted relative paths can be appended to either root.
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Returns -1 when no row comes back, so that case is told apart from a count of zero; the SQL must
// name its count column n.
int count(const QString& db, const QString& sql) {
  const QStringList rows = QueryRows(db, sql, {QStringLiteral("n")});
  return rows.isEmpty() ? -1 : rows.first().toInt();
}

// Files an interrupted piece of work may leave: none may stay.
QStringList leftovers() {
  // A name containing .creating or .compact- anywhere counts, hidden ones included, so a single
  // leftover of either kind fails the check.
  const QRegularExpression temp(QStringLiteral("\\.creating|\\.compact-"));
  return QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden).filter(temp);
}

}  // namespace

class TstCrashPoints : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  std::unique_ptr<ScriptedResponder> m_responder;  // no message may show
  QString m_pristine;                              // the system-data folder before each run

  // Deletes SysDataDir before copying the pristine tree back, so files that a killed run created
  // cannot survive into the next run.
  void restore() {
    QDir(SysDataDir).removeRecursively();
    QVERIFY(CopyTree(m_pristine, SysDataDir));
  }

 private Q_SLOTS:
  // The template workbook is written before the pristine copy is taken, so every restore brings
  // back the template bytes that creation() compares with a created set's workbook.
  void initTestCase() {
    m_responder = std::make_unique<ScriptedResponder>();
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    useInstallation(m_install->dir());
    QFile f(SysDataDir + workbookOfSystem());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("template");
    f.close();
    m_pristine = m_install->path(QStringLiteral("pristine"));
    QVERIFY(CopyTree(SysDataDir, m_pristine));
  }

  // Killed at each step, then started again: no set (its name free, its
  // files gone), or the complete set.
  void creation() {
    // The number of chart rows for kSystem in the catalogue; a complete set must hold exactly this
    // many in its own kjkmGL.
    const int accounts =
        count(QStringLiteral("cwFrm.mdb"),
              QStringLiteral("select count(*) as n from kjkmGL0 where zdbh=") + QString::number(kSystem));
    QVERIFY(accounts > 0);
    QStringList steps;
    // Run number at kills the child at its at-th step. The loop ends with the first run that
    // finishes before being killed, and fails if that takes more than kMostSteps runs.
    for (int at = 1;; ++at) {
      QVERIFY2(at <= kMostSteps, "the creation never ran to its end");
      restore();
      const ChildEnd end = RunChild(QStringLiteral("create"), {m_install->dir()}, at);
      // A crash with no step name was not caused by the scripted kill.
      QVERIFY2(!end.crashed || !end.step.isEmpty(), "the creation crashed by itself");
      if (!end.crashed) {
        QCOMPARE(end.exitCode, 0);
        break;
      }
      steps << end.step;
      // Stands for the next start, whose recovery must leave either no set or a complete one.
      RecoverInterruptedWork();
      const QString where = QStringLiteral("killed at %1 (%2)").arg(at).arg(end.step);
      QVERIFY2(leftovers().isEmpty(), qPrintable(where + QStringLiteral(": ") + leftovers().join(' ')));
      const QStringList sets =
          QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"),
                    {QStringLiteral("id"), QStringLiteral("dbname"), QStringLiteral("bbXls")});
      const QStringList setFiles =
          QDir(SysDataDir)
              .entryList({QStringLiteral("cw*.mdb"), QStringLiteral("报表定义_帐套*")}, QDir::Files);
      if (sets.isEmpty()) {
        // The pattern needs a digit after cw, so cwSys.mdb and cwFrm.mdb are not counted, while
        // cw1.mdb would be.
        QVERIFY2(setFiles.filter(QRegularExpression(QStringLiteral("^(cw[0-9]|报表)"))).isEmpty(),
                 qPrintable(where));
        continue;
      }
      QCOMPARE(sets.size(), 1);
      // The fields are id, dbname and bbXls; id 1 must go with dbname cw1.mdb.
      const QStringList row = sets.first().split(QLatin1Char('|'));
      QVERIFY2(row.value(1) == QStringLiteral("cw") + row.value(0) + QStringLiteral(".mdb"),
               qPrintable(where));
      QVERIFY2(QFile::exists(SysDataDir + row.value(1)), qPrintable(where));
      QCOMPARE(count(row.value(1), QStringLiteral("select count(*) as n from kjkmGL")), accounts);
      QFile workbook(SysDataDir + row.value(2));
      QVERIFY2(workbook.open(QIODevice::ReadOnly), qPrintable(where));
      QCOMPARE(workbook.readAll(), QByteArray("template"));
    }
    // Every kind of step was passed: the row, the copies, the seeding, the moves.
    QVERIFY2(steps.contains(QStringLiteral("create.copy")) &&
                 steps.contains(QStringLiteral("create.workbook")) &&
                 steps.contains(QStringLiteral("move")) && steps.count(QStringLiteral("commit")) >= 3,
             qPrintable(steps.join(' ')));
  }

  // Killed at each step of a compaction: the set's file opens with every
  // row, and no copy is left.
  void compaction() {
    restore();
    // The set is made in this process, and the rows left after deleting the accounts beginning
    // with 5 are the reference that every run must keep.
    QVERIFY(CreateAccountSet(newSet()).outcome == CreateOutcome::Created);
    QVERIFY(ExecSql(QStringLiteral("cw1.mdb"), QStringLiteral("delete * from kjkmGL where dm like '5%'")));
    const QStringList rows =
        QueryRows(QStringLiteral("cw1.mdb"), QStringLiteral("select * from kjkmGL order by dm"),
                  {QStringLiteral("dm"), QStringLiteral("mc")});
    QVERIFY(!rows.isEmpty());
    const QString compacted = m_install->path(QStringLiteral("compacted"));
    QDir(compacted).removeRecursively();
    // The copy holds the uncompacted cw1.mdb that each run starts from.
    QVERIFY(CopyTree(SysDataDir, compacted));
    const QString before = compacted + QStringLiteral("/cw1.mdb");
    QStringList steps;
    for (int at = 1;; ++at) {
      QVERIFY2(at <= kMostSteps, "the compaction never ran to its end");
      // QFile::copy does not overwrite an existing file, so the previous run's file is removed
      // first.
      QFile::remove(SysDataDir + QStringLiteral("cw1.mdb"));
      QVERIFY(QFile::copy(before, SysDataDir + QStringLiteral("cw1.mdb")));
      const ChildEnd end = RunChild(QStringLiteral("compact"), {m_install->dir()}, at);
      QVERIFY2(!end.crashed || !end.step.isEmpty(), "the compaction crashed by itself");
      const QString where = QStringLiteral("killed at %1 (%2)").arg(at).arg(end.step);
      // A killed run gets the recovery of a next start; the run that ends by itself is checked the
      // same way before the loop stops.
      if (end.crashed) {
        steps << end.step;
        RecoverInterruptedWork();
      } else {
        QCOMPARE(end.exitCode, 0);
      }
      QVERIFY2(leftovers().isEmpty(), qPrintable(where + QStringLiteral(": ") + leftovers().join(' ')));
      QCOMPARE(QueryRows(QStringLiteral("cw1.mdb"), QStringLiteral("select * from kjkmGL order by dm"),
                         {QStringLiteral("dm"), QStringLiteral("mc")}),
               rows);
      if (!end.crashed) break;
    }
    QVERIFY(m_responder->shown().isEmpty());
    QVERIFY2(
        steps.contains(QStringLiteral("compact.copy")) && steps.contains(QStringLiteral("compact.rename")),
        qPrintable(steps.join(' ')));
  }

  // Killed at each step of a backup, then started from the backup folder:
  // every file there is a whole copy, and no temporary copy is left.
  void backUpStartedFrom() {
    restore();
    for (const QString& folder : DataSubFolderNames()) QVERIFY(QDir(DataRoot).mkpath(folder));
    QFile report(DataRoot + QStringLiteral("报表/报表_帐套1_2026_1.xlsx"));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.write(QByteArray(300000, 'r'));
    report.close();
    const QString source = DataRoot;
    const QString target = m_install->path(QStringLiteral("backup")) + QLatin1Char('/');
    // KillAtEveryStep gets the routine, its arguments, the step limit, a reset that empties the
    // backup folder before each attempt, and a check that runs after each kill.
    const QStringList steps = KillAtEveryStep(
        QStringLiteral("backup"), {m_install->dir(), target}, kMostSteps,
        [&target] {
          QDir(target).removeRecursively();
          QVERIFY(QDir().mkpath(target));
        },
        [&](const ChildEnd&, const QString& where) {
          // RemoveInterruptedFileWrites works on DataRoot, so DataRoot points at the backup folder
          // for the call and is then set back so that source paths still resolve.
          DataRoot = target;
          RemoveInterruptedFileWrites();
          DataRoot = source;
          // Files not yet copied are simply absent; each file that is present must not be a .~
          // temporary and must match its source byte for byte.
          for (const QString& f : filesBelow(target)) {
            QVERIFY2(!f.contains(QStringLiteral("/.~")) && !f.startsWith(QStringLiteral(".~")),
                     qPrintable(where + QStringLiteral(": ") + f));
            QVERIFY2(FileBytes(target + f) == FileBytes(source + f),
                     qPrintable(where + QStringLiteral(": ") + f));
          }
        });
    // A QVERIFY inside the lambdas returns only from the lambda, so their failures are caught
    // here.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(steps.contains(QStringLiteral("copy.replace")), qPrintable(steps.join(' ')));
  }
};

int main(int argc, char** argv) {
  const QHash<QString, ChildRoutine> routines{{QStringLiteral("create"), &createSet},
                                              {QStringLiteral("compact"), &compactSet},
                                              {QStringLiteral("backup"), &backUp}};
  // A non-negative result means the process was started as a child and ran a routine, so it exits
  // with that code without running the tests.
  if (const int rc = RunIfChild(argc, argv, routines); rc >= 0) return rc;
  QApplication app(argc, argv);
  TstCrashPoints t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_crashpoints.moc"
