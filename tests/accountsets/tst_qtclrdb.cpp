// The compaction window on three sets: the ticked ones are compacted in
// place, one whose database is open is passed over untouched, one whose
// file is no database is named as failed, and nothing ticked does nothing.

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "accountsets/MyQtClrDB.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

// Leaves about a megabyte of free pages in the file.
void bloat(const QString& db) {
  DbConnection c;
  QVERIFY(OpenDbConnection(c, db));
  c->execute(QStringLiteral("CREATE TABLE bloatGL (t memo)"));
  const QString big(200000, QLatin1Char('x'));
  for (int i = 0; i < 5; ++i) c->execute(QStringLiteral("INSERT INTO bloatGL (t) VALUES ('") + big + "')");
  c->execute(QStringLiteral("DROP TABLE bloatGL"));
  CloseDbConnection(c, true);
}

qint64 sizeOf(const QString& db) { return QFileInfo(SysDataDir + db).size(); }

void tick(QListWidget* list, const QString& name) {
  const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  const QRect r = list->visualItemRect(found.first());
  // The box at the entry's left edge.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
  QCOMPARE(found.first()->checkState(), Qt::Checked);
}

}  // namespace

class TstQtClrDB : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
  }
  void cleanup() { m_install.reset(); }

  void compactsTickedSetsPassingOverOneInUse() {
    ScriptedResponder r;
    const QString a = MakeSeedSet(QStringLiteral("甲账套"));
    const QString b = MakeSeedSet(QStringLiteral("乙账套"));
    const QString c = MakeSeedSet(QStringLiteral("丙账套"));
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
    for (const QString& db : {a, b, c}) bloat(db);
    const qint64 before = sizeOf(a);
    const qint64 beforeInUse = sizeOf(b);

    DbConnection open;  // another window has the second set open
    QVERIFY(OpenDbConnection(open, b));
    TfrmQtClrDB w;
    w.show();
    auto* list = child<QListWidget>(&w, "CheckListBox1");
    QCOMPARE(list->count(), 3);
    QTest::mouseClick(child<QPushButton>(&w, "btnALLYes"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnStart"), Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("清理完毕！")});
    QVERIFY2(sizeOf(a) < before - 500000, qPrintable(QString::number(sizeOf(a))));
    QVERIFY(sizeOf(c) < before - 500000);
    QCOMPARE(sizeOf(b), beforeInUse);
    CloseDbConnection(open, true);
    // The compacted file still holds its set.
    QVERIFY(QueryRecordCount(a, QStringLiteral("select * from kjkmGL")) > 0);
  }

  void failedSetIsNamed() {
    ScriptedResponder r;
    const QString a = MakeSeedSet(QStringLiteral("甲账套"));
    const QString b = MakeSeedSet(QStringLiteral("乙账套"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    {
      QFile f(SysDataDir + b);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("not a database");
    }
    TfrmQtClrDB w;
    w.show();
    auto* list = child<QListWidget>(&w, "CheckListBox1");
    tick(list, QStringLiteral("乙账套"));
    QTest::mouseClick(child<QPushButton>(&w, "btnStart"), Qt::LeftButton);
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral("清理完毕！\n\n以下账套清理失败（数据未改动）：\n乙账套")});
    QFile f(SysDataDir + b);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a database"));
  }

  void nothingTicked() {
    ScriptedResponder r;
    QVERIFY(!MakeSeedSet(QStringLiteral("甲账套")).isEmpty());
    TfrmQtClrDB w;
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "btnALLYes"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnALLNot"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnStart"), Qt::LeftButton);
    QVERIFY(r.shown().isEmpty());
  }
};

QTEST_MAIN(TstQtClrDB)
#include "tst_qtclrdb.moc"
