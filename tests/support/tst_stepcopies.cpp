// A routine checked from copies taken at its crash points is seen at each
// step as a kill there leaves it: the same steps, the same files with the
// same contents, and at its end the same as after a run without a kill.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/os/CrashPoint.h"
#include "tests/support/ChildProcess.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Child routine; args: two folders, the second made by the routine. Three
// steps over two folder levels, a file rewritten, one left half-way (written,
// not yet renamed) and one removed.
int writeInSteps(const QStringList& args) {
  const QString dir = args.value(0) + QStringLiteral("/sub");
  if (!QDir().mkpath(dir) || !writeFile(dir + QStringLiteral("/a.txt"), "first")) return 1;
  os::crashPoint("a.written");
  if (!writeFile(dir + QStringLiteral("/a.txt"), "second") ||
      !writeFile(dir + QStringLiteral("/.b.tmp"), "b") || !QDir().mkpath(args.value(1)) ||
      !writeFile(args.value(1) + QStringLiteral("/c.txt"), "c"))
    return 1;
  os::crashPoint("b.written");
  if (!QFile::rename(dir + QStringLiteral("/.b.tmp"), args.value(0) + QStringLiteral("/b.txt"))) return 1;
  os::crashPoint("b.renamed");
  if (!QFile::remove(dir + QStringLiteral("/a.txt"))) return 1;
  return 0;
}

// Every file below the folder with its contents, in order.
QStringList filesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    out << QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
               QString::fromUtf8(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
  }
  out.sort();
  return out;
}

}  // namespace

class TstStepCopies : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void copiesAreWhatAKillLeaves() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("data")),
                  later = dir.filePath(QStringLiteral("later"));
    const auto reset = [&] {
      QDir(folder).removeRecursively();
      QDir(later).removeRecursively();
      QVERIFY(QDir().mkpath(folder));
      QVERIFY(writeFile(folder + QStringLiteral("/kept.txt"), "kept"));
    };
    const auto seen = [&](const ChildEnd& end) -> QString {
      return (end.crashed ? end.step : QStringLiteral("end")) + QLatin1Char(':') +
             filesBelow(folder).join(QLatin1Char(' ')) + QLatin1Char('|') +
             (QFileInfo::exists(later) ? filesBelow(later).join(QLatin1Char(' ')) : QStringLiteral("none"));
    };
    QStringList killed, copied;
    const QStringList killedSteps =
        KillAtEveryStep(QStringLiteral("steps"), {folder, later}, 10, reset,
                        [&](const ChildEnd& end, const QString&) { killed << seen(end); });
    QVERIFY(!QTest::currentTestFailed());
    const QStringList copiedSteps =
        CheckEveryStepFromCopies(QStringLiteral("steps"), {folder, later}, {folder, later}, 10, reset,
                                 [&](const ChildEnd& end, const QString&) { copied << seen(end); });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(copiedSteps, (QStringList{QStringLiteral("a.written"), QStringLiteral("b.written"),
                                       QStringLiteral("b.renamed")}));
    QCOMPARE(copiedSteps, killedSteps);
    QCOMPARE(copied, killed);
    QCOMPARE(copied.value(0), QStringLiteral("a.written:kept.txt=kept sub/a.txt=first|none"));
    QCOMPARE(copied.value(1),
             QStringLiteral("b.written:kept.txt=kept sub/.b.tmp=b sub/a.txt=second|c.txt=c"));
    // The folders are left as the run ended.
    QCOMPARE(filesBelow(folder), (QStringList{QStringLiteral("b.txt=b"), QStringLiteral("kept.txt=kept")}));
    QCOMPARE(filesBelow(later), QStringList{QStringLiteral("c.txt=c")});
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("steps"), &writeInSteps}}); rc >= 0) return rc;
  QCoreApplication app(argc, argv);
  TstStepCopies t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_stepcopies.moc"
