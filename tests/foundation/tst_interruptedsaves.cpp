// A workbook save into a folder of the user's, ended by a kill before each
// of its steps: the workbook is the old one or the new one, whole, and the
// temporary file the kill left goes at the next save into that folder or at
// the next start. A temporary a running save holds, and files that only look
// like ours, stay.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/os/AtomicFile.h"
#include "platform/sheets/Workbook.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallFixture.h"

namespace {

// A save cannot take more steps than this.
const int kMostSteps = 20;

// Child routines. args: the workbook, the text its first cell gets.
int saveWorkbook(const QStringList& args) {
  sheets::Workbook book(1);
  book.sheet(0)->setText(1, 1, args.value(1));
  return book.saveAs(args.value(0)) ? 0 : 1;
}

// args: a workbook. Holds a temporary beside it, says where, and lets it go
// when its input ends.
int holdTemporary(const QStringList& args) {
  atomicfile::Temporary temp(args.value(0));
  if (!temp.isOpen()) return 1;
  std::printf("%s\n", qPrintable(temp.path()));
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}

// The first cell of the workbook's first sheet; "(unreadable)" when it does
// not open whole.
QString firstCell(const QString& path) {
  sheets::Workbook book;
  if (!book.open(path) || book.sheetCount() < 1) return QStringLiteral("(unreadable)");
  return book.sheet(0)->valueText(1, 1);
}

QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

QStringList hiddenTemporaries(const QString& dir) {
  return entries(dir).filter(QRegularExpression(QStringLiteral("^\\.~.*\\.tmp")));
}

bool saveIn(const QString& path, const QString& text) { return saveWorkbook({path, text}) == 0; }

}  // namespace

class TstInterruptedSaves : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  std::unique_ptr<QTemporaryDir> m_user;  // the user's own folders

  QString userPath(const QString& relative) const { return m_user->filePath(relative); }

  // Kills the save of target at each of its steps; after each run, target
  // holds the old workbook or (run to its end) the new one, the kill left a
  // temporary beside it, and clear() takes it away. The steps killed at.
  QStringList killEachStep(const QString& target, const std::function<void()>& clear) {
    const QString folder = QFileInfo(target).absolutePath();
    return KillAtEveryStep(
        QStringLiteral("save"), {target, QStringLiteral("新")}, kMostSteps,
        [&] {
          QDir(folder).removeRecursively();
          QVERIFY(QDir().mkpath(folder));
          QVERIFY(saveIn(target, QStringLiteral("旧")));
        },
        [&](const ChildEnd& end, const QString& where) {
          QCOMPARE(firstCell(target), end.crashed ? QStringLiteral("旧") : QStringLiteral("新"));
          if (!end.crashed) {
            QCOMPARE(entries(folder), QStringList{QFileInfo(target).fileName()});
            return;
          }
          QVERIFY2(!hiddenTemporaries(folder).isEmpty(), qPrintable(where));
          clear();
          QVERIFY2(hiddenTemporaries(folder).isEmpty(),
                   qPrintable(where + QStringLiteral(": ") + hiddenTemporaries(folder).join(u' ')));
          QCOMPARE(firstCell(target), QStringLiteral("旧"));
        });
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_install->useAsDataRoot();
    InitDataSubDirs();
    m_user = std::make_unique<QTemporaryDir>();
    QVERIFY(m_user->isValid());
  }

  // The next save into the folder, of another workbook, clears what the
  // killed one left.
  void clearedByTheNextSave() {
    const QString folder = userPath(QStringLiteral("导出"));
    const QString later = folder + QStringLiteral("/报表_帐套1_202606.xlsx");
    const QStringList steps = killEachStep(folder + QStringLiteral("/借贷余一览表.xlsx"), [&] {
      QVERIFY(saveIn(later, QStringLiteral("后")));
      QCOMPARE(firstCell(later), QStringLiteral("后"));
      QVERIFY(QFile::remove(later));
    });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(steps, (QStringList{QStringLiteral("workbook.write"), QStringLiteral("workbook.part"),
                                 QStringLiteral("workbook.replace")}));
  }

  // The next start clears the folders the program knows it writes into: the
  // data folders, and those cw.ini notes for the last backup (its copies of
  // the data folders) and the last month-report export.
  void clearedAtTheNextStart_data() {
    QTest::addColumn<QString>("noteKey");
    QTest::addColumn<QString>("noted");   // below the user's folder; empty: the data root
    QTest::addColumn<QString>("target");  // below the noted folder
    QTest::newRow("data folder") << QString() << QString() << QStringLiteral("报表/报表_帐套1_202606.xlsx");
    QTest::newRow("month reports exported") << QStringLiteral("ExpBBDir") << QStringLiteral("报表导出")
                                            << QStringLiteral("报表_帐套1_202606.xlsx");
    QTest::newRow("backup") << QStringLiteral("BackUpDir") << QStringLiteral("备份")
                            << QStringLiteral("报表/报表_帐套1_202606.xlsx");
  }

  void clearedAtTheNextStart() {
    QFETCH(QString, noteKey);
    QFETCH(QString, noted);
    QFETCH(QString, target);
    const QString root = noted.isEmpty() ? DataRoot : userPath(noted) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root));
    if (!noteKey.isEmpty()) QVERIFY(IniWriteString(IniFileName(), QStringLiteral("Dir"), noteKey, root));
    // A folder nobody noted keeps what is in it: the start walks no more.
    const QString elsewhere = userPath(QStringLiteral("别处/.~a.xlsx.0badf00d.tmp"));
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    QFile f(elsewhere);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QStringList steps = killEachStep(root + target, [] { RemoveInterruptedFileWrites(); });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(steps.size(), 3);
    QVERIFY(QFile::exists(elsewhere));
  }

  // A temporary a save in another process holds stays through the next
  // save beside it and the start; so do files that only look like ours.
  void heldAndLookAlikesStay() {
    const QString folder = userPath(QStringLiteral("报表导出"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("Dir"), QStringLiteral("ExpBBDir"), folder));
    const QStringList lookAlikes{QStringLiteral(".~我的笔记.tmp"),
                                 QStringLiteral(".~借贷余一览表.xlsx.0BADF00D.tmp"),
                                 QStringLiteral("借贷余一览表.xlsx.0badf00d.tmp"),
                                 QStringLiteral(".~借贷余一览表.xlsx.0badf00d.tmp.bak")};
    for (const QString& name : lookAlikes) {
      QFile f(folder + u'/' + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("the user's");
    }
    const auto holder = StartChild(QStringLiteral("hold"), {folder + QStringLiteral("/借贷余一览表.xlsx")});
    QVERIFY(holder->waitForReadyRead(60000));
    const QString held = QString::fromUtf8(holder->readLine()).trimmed();
    QVERIFY2(QFile::exists(held), qPrintable(held));
    QVERIFY(saveIn(folder + QStringLiteral("/报表_帐套1_202606.xlsx"), QStringLiteral("后")));
    RemoveInterruptedFileWrites();
    QVERIFY(QFile::exists(held));
    for (const QString& name : lookAlikes) QVERIFY2(QFile::exists(folder + u'/' + name), qPrintable(name));
    holder->closeWriteChannel();
    QCOMPARE(FinishChild(*holder).exitCode, 0);
    QVERIFY(!QFile::exists(held));
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(
          argc, argv, {{QStringLiteral("save"), &saveWorkbook}, {QStringLiteral("hold"), &holdTemporary}});
      rc >= 0)
    return rc;
  QCoreApplication app(argc, argv);
  TstInterruptedSaves t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_interruptedsaves.moc"
