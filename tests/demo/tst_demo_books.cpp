// The demonstrations after the set is built, headless on a fresh
// installation that holds a user's own set: the vouchers entered are the
// demonstration data's, the check and the period end touch the
// demonstration set alone, the export writes only into the demonstration's
// folder, and the user's set and settings stay as they were.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <memory>

#include "accountsets/MyZtAdd.h"
#include "books/widgets/MyScJd2.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScMxAndFz.h"
#include "books/widgets/MyScPz2.h"
#include "books/widgets/MyScPz4.h"
#include "books/widgets/MyScRjz2.h"
#include "books/widgets/MyScZz2.h"
#include "demo/DemoData.h"
#include "demo/DemoRunner.h"
#include "demo/DemoSafety.h"
#include "demo/DemoScripts.h"
#include "demo/DemoSet.h"
#include "demo/MyDemo.h"
#include "foundation/AppTitle.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcYe3.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/widgets/MyScBb.h"
#include "shell/MyMain.h"
#include "shell/TileWindows.h"
#include "spreadsheetio/MyQtExp2.h"
#include "tests/demo/DemoTestWindows.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/MyPzSr.h"

namespace {

// cw.ini's settings without the demonstration's own record of its set.
IniValues userSettings() {
  IniValues values = ReadIniValues(IniFileName());
  for (auto it = values.begin(); it != values.end();)
    it = it.key().startsWith(QStringLiteral("demo\n")) ? values.erase(it) : std::next(it);
  return values;
}

// The workbooks below folder, outside the demonstration's own folder, with their digests.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
  QMap<QString, QByteArray> out;
  const QString own = QDir::cleanPath(DemoOwnFolder());
  QDirIterator it(folder, {QStringLiteral("*.xlsx")}, QDir::Files | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).absolutePath() == own) continue;
    out.insert(QDir(folder).relativeFilePath(path), FileDigest(path));
  }
  return out;
}

}  // namespace

class TestDemoBooks : public QObject {
  Q_OBJECT

  DemoInstallation m_demo;

  // Clicks the list entry and lets the run go to its end (or its abort).
  static DemoRunner::State run(TfrmDemo* demo, const char* item) {
    auto* entry = demo->findChild<QPushButton*>(QLatin1String(item));
    if (!entry) return DemoRunner::State::Aborted;
    QTest::mouseClick(entry, Qt::LeftButton);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (demo->Runner()->state() == DemoRunner::State::Running) return;
      // An aborted run leaves its windows open for the user: closed here.
      if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
      }
      loop.quit();
    });
    poll.start();
    if (demo->Runner()->state() == DemoRunner::State::Running) loop.exec();
    return demo->Runner()->state();
  }

  static void noMishap(const ScriptedResponder& r) {
    for (const QString& text : r.shown())
      QVERIFY2(!text.startsWith(QStringLiteral("演示过程中出现意外")), qPrintable(text));
  }

  // The demonstration set's voucher lines: voucher|row|entry|account|item|debit|credit|quantity.
  static QStringList lines(const DemoSetInfo& set) {
    return DemoColumn(
        set.DbName, QStringLiteral("select p.pzh & '|' & p.XhInPzh & '|' & p.zy & '|' & p.kjdm & '|' & "
                                   "iif(f.mc is null, '', f.mc) & '|' & p.jfJE & '|' & p.dfJE & '|' & "
                                   "(p.jfSL + p.dfSL) as v from pzGL p left join fzkmGL f on p.fzdm1 = f.id "
                                   "where p.pzh <= 4 order by p.pzh, p.XhInPzh"));
  }

  // The lines of the demonstration data, as lines() reads them.
  static QStringList expectedLines(const QString& firstAmount) {
    QStringList out;
    for (const DemoLineEntry& l : DemoLine()) {
      const QString amount = l.voucherNo == 1 ? firstAmount : l.amount;
      const bool debit = l.side == DemoSide::Debit;
      out << QStringList{QString::number(l.voucherNo),
                         QString::number(l.lineNo),
                         l.entryText,
                         l.accountCode,
                         l.auxItem,
                         debit ? amount : QStringLiteral("0"),
                         debit ? QStringLiteral("0") : amount,
                         l.quantity}
                 .join(QLatin1Char('|'));
    }
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    SetApplicationTitle(DefaultApplicationTitle());
    TfrmDemo::TickIntervalOverride = 1;
  }

  void init() { m_demo.start(); }
  void cleanup() { m_demo.stop(); }

  // The whole process from the set's creation: the four vouchers are the
  // data's, the check and the period end work on the demonstration set
  // alone; then the modification adds 111 to the first voucher's two lines
  // and closes the month again. The user's set and settings stay as they were.
  void wholeProcessThenModification() {
    const IniValues settings = userSettings();
    const QByteArray user = FileDigest(SysDataDir + m_demo.userDb);
    QVERIFY(!user.isEmpty());
    const QStringList userSet = DemoColumn(
        SystemDbFile,
        QStringLiteral("select JzYear & '|' & JzMonth as v from ztGL where dbname='%1'").arg(m_demo.userDb));

    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    // The windows the run drives, as they come on screen.
    QSet<QString> seen;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&seen] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) seen.insert(w->objectName());
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    const DemoRunner::State end = run(demo, "sTxtTotal2");
    QCOMPARE(end, DemoRunner::State::Idle);
    qInfo("the whole process ran in %lld ms", clock.elapsed());
    noMishap(r);
    QVERIFY2(r.unexpected().isEmpty(), qPrintable(r.unexpected().join(QLatin1Char('\n'))));
    watch.stop();
    for (const char* name : {"frmPzSr", "frmSelectKm2", "frmSelect2", "frmPzSr2", "frmPzJc", "frmPzQm",
                             "frmScPz2", "frmScPz4", "frmScJd2", "frmScJdy2", "frmScZz2", "frmScMxAndFz",
                             "frmScRjz2", "frmScBb", "frmPrintZBSet", "frmPreviewZB_top"})
      QVERIFY2(seen.contains(QLatin1String(name)), name);
    // None is left open.
    QVERIFY(!QApplication::activeModalWidget());

    const DemoSetInfo set = ReadDemoSet(RecordedDemoSetId());
    QVERIFY(set.Found);
    QCOMPARE(lines(set), expectedLines(QStringLiteral("30000")));
    QVERIFY(r.shown().contains(QStringLiteral("保存成功！")));
    // The period end's transfers on the demonstration set: income 1950000
    // and expenses 5600 leave a profit of 1944400 for the year.
    QCOMPARE(DemoColumn(set.DbName,
                        QStringLiteral("select kjdm & '|' & jfJE & '|' & dfJE as v from pzGL where pzh = 7 "
                                       "order by XhInPzh")),
             QStringList({QStringLiteral("3103|1944400|0"), QStringLiteral("3104005|0|1944400")}));
    // The period end moved the demonstration set's bookkeeping month on, not the user's.
    QCOMPARE(
        DemoColumn(SystemDbFile,
                   QStringLiteral("select JzYear & '|' & JzMonth as v from ztGL where id=%1").arg(set.Id)),
        QStringList{QStringLiteral("2027|1")});
    QCOMPARE(DemoColumn(SystemDbFile,
                        QStringLiteral("select JzYear & '|' & JzMonth as v from ztGL where dbname='%1'")
                            .arg(m_demo.userDb)),
             userSet);
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);

    // The debit, credit and balance table on its own walks the three levels and closes.
    r.clear();
    QCOMPARE(run(demo, "sTxtJdy2"), DemoRunner::State::Idle);
    noMishap(r);
    QVERIFY(!QApplication::activeModalWidget());

    r.clear();
    // The start month is closed now: the save asks first, and the run's Enter says yes.
    r.answerYes();
    QCOMPARE(run(demo, "sTxtPzModi"), DemoRunner::State::Idle);
    QVERIFY(r.shown().contains(QStringLiteral("保存成功！")));
    noMishap(r);
    QCOMPARE(lines(set), expectedLines(QStringLiteral("30111")));
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);

    demo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(userSettings(), settings);
  }
  // The export goes into the demonstration's own folder only and reads
  // back; a second run first deletes what the first wrote for the
  // demonstration set, and nothing else, so it exports again.
  void exportTwiceDeletesOnlyItsOwnFiles() {
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    const IniValues settings = userSettings();
    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    const DemoSetInfo set = ReadDemoSet(RecordedDemoSetId());
    QVERIFY(set.Found);
    const QByteArray user = FileDigest(SysDataDir + m_demo.userDb);

    // Files of the user's in the demonstration's folder and beside it.
    const QString folder = DemoOwnFolder();
    QVERIFY(QDir().mkpath(folder));
    const QStringList mine{folder + QStringLiteral("我的文件.xlsx"),
                           folder + QStringLiteral("我的账套_2026_凭证.xlsx"),
                           folder + QStringLiteral("报表_帐套%1_2026_202612.xlsx").arg(set.Id + 100),
                           OtherDir + DemoSetName() + QStringLiteral("_2026_凭证.xlsx")};
    for (const QString& path : mine) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(path.toUtf8());
    }
    const auto mineDigests = [&mine] {
      QStringList out;
      for (const QString& path : mine) out << QString::fromLatin1(FileDigest(path).toHex());
      return out;
    };
    const QStringList mineBefore = mineDigests();
    const QMap<QString, QByteArray> elsewhere = filesBelow(m_demo.fx->dir());

    QStringList exported;
    for (int pass = 1; pass <= 2; ++pass) {
      r.clear();
      QCOMPARE(run(demo, "sTxtQtExp"), DemoRunner::State::Idle);
      noMishap(r);
      for (const QString& text : r.shown())
        QVERIFY2(!text.startsWith(QStringLiteral("存在一个旧的同名文件")), qPrintable(text));
      QVERIFY2(r.shown().contains(QStringLiteral("导出完毕！")),
               qPrintable(r.shown().join(QLatin1Char('\n'))));
      const QStringList now =
          QDir(folder).entryList({DemoSetName() + QStringLiteral("_*.xlsx")}, QDir::Files, QDir::Name);
      QVERIFY(now.contains(DemoSetName() + QStringLiteral("_2026_凭证.xlsx")));
      QVERIFY(now.contains(DemoSetName() + QStringLiteral("_2026_总账.xlsx")));
      if (pass == 2) QCOMPARE(now, exported);
      exported = now;
      for (const QString& name : now) {
        sheets::Workbook book;
        QVERIFY2(book.open(folder + name), qPrintable(name));
        QVERIFY(book.sheetCount() > 0);
      }
      QCOMPARE(mineDigests(), mineBefore);
    }
    // The vouchers' workbook holds the first voucher's entry text.
    {
      sheets::Workbook book;
      QVERIFY(book.open(folder + DemoSetName() + QStringLiteral("_2026_凭证.xlsx")));
      bool found = false;
      for (int s = 0; s < book.sheetCount() && !found; ++s)
        for (int row = 1; row <= 40 && !found; ++row)
          for (int col = 1; col <= 12 && !found; ++col)
            found = book.sheet(s)->value(row, col).textValue().contains(DemoLine().first().entryText);
      QVERIFY(found);
    }
    // No workbook was written or deleted outside the folder.
    QCOMPARE(filesBelow(m_demo.fx->dir()), elsewhere);
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);
    demo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(userSettings(), settings);
  }
  // The overlooked functions: both quick-function menus open and close
  // without a choice, the run parameters take the last input method, and
  // closing the demonstration puts the settings back.
  void tipsPutTheSettingsBack() {
    const IniValues settings = userSettings();
    const QByteArray user = FileDigest(SysDataDir + m_demo.userDb);
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtZTAdd"), DemoRunner::State::Idle);
    QSet<QString> seen;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&seen] {
      if (QWidget* menu = QApplication::activePopupWidget()) seen.insert(menu->window()->objectName());
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) seen.insert(w->objectName());
    });
    watch.start();
    QCOMPARE(run(demo, "sTxtOther"), DemoRunner::State::Idle);
    watch.stop();
    noMishap(r);
    for (const char* name : {"frmPzSr", "popOther", "frmJcKjFz", "frmParams", "frmQtXls"})
      QVERIFY2(seen.contains(QLatin1String(name)), name);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);
    demo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(userSettings(), settings);
  }
  // The quick-report design writes its nine rows into a workbook of its own
  // and generates it for the demonstration set: the bank's balance after the
  // start month is 5000000 - 30000 - 1000000 = 3970000. A second run finds
  // the workbook listed and rewrites the rows in place.
  void reportDesignWritesAndGenerates() {
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    const QByteArray user = FileDigest(SysDataDir + m_demo.userDb);
    for (int pass = 1; pass <= 2; ++pass) {
      r.clear();
      QCOMPARE(run(demo, "sTxtBB"), DemoRunner::State::Idle);
      noMishap(r);
      QVERIFY(!QApplication::activeModalWidget());
      sheets::Workbook design;
      QVERIFY(design.open(QuickReportDir + DemoQuickReportName()));
      const sheets::Worksheet* sheet = design.sheet(design.activeSheetIndex());
      QCOMPARE(sheet->value(2, 2).textValue(), QStringLiteral("取年月："));
      QCOMPARE(sheet->value(3, 3).textValue(), QStringLiteral("?cw(1002,6)"));
      QCOMPARE(sheet->value(7, 4).textValue(), QStringLiteral("?辅助科目金额序列(1122,6)"));
      QCOMPARE(sheet->value(13, 4).textValue(), QStringLiteral("?辅助科目金额序列(2202,6)"));
      QVERIFY(sheet->value(9, 2).isEmpty());  // the explanations were cleared before the rows
      sheets::Workbook generated;
      QVERIFY(generated.open(ReportDir + DemoQuickReportName()));
      const sheets::Worksheet* out = generated.sheet(generated.activeSheetIndex());
      QCOMPARE(out->value(3, 3).toNumber(), 3970000.0);
    }
    QCOMPARE(QDir(QuickReportDir).entryList({DemoQuickReportName()}, QDir::Files).size(), 1);
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);
    demo->close();
  }
  // Voucher entry on its own, once the start month is closed: each save asks
  // first. With the wipe ticked the set holds the four vouchers again; with
  // it unticked a second run adds four more under the next numbers.
  void entryAloneWipesOrAdds() {
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    const DemoSetInfo set = ReadDemoSet(RecordedDemoSetId());
    const QByteArray user = FileDigest(SysDataDir + m_demo.userDb);

    r.clear();
    for (int i = 0; i < 4; ++i) r.answerYes();
    QCOMPARE(run(demo, "sTxtPzSr"), DemoRunner::State::Idle);
    noMishap(r);
    QCOMPARE(r.pendingAnswers(), 0);
    QCOMPARE(lines(set), expectedLines(QStringLiteral("30000")));
    QCOMPARE(QueryRecordCount(set.DbName, QStringLiteral("select id from pzGL where pzh > 4")), 0);

    auto* wipe = demo->findChild<QCheckBox*>(QStringLiteral("chkDelPZ"));
    QVERIFY(wipe);
    QTest::mouseClick(wipe, Qt::LeftButton, {}, QPoint(8, wipe->height() / 2));
    QVERIFY(!wipe->isChecked());
    r.clear();
    for (int i = 0; i < 4; ++i) r.answerYes();
    QCOMPARE(run(demo, "sTxtPzSr"), DemoRunner::State::Idle);
    noMishap(r);
    QCOMPARE(lines(set), expectedLines(QStringLiteral("30000")));
    QCOMPARE(DemoColumn(set.DbName,
                        QStringLiteral("select pzh & '|' & count(*) as v from pzGL where pzh > 4 group by "
                                       "pzh order by pzh")),
             QStringList({QStringLiteral("5|2"), QStringLiteral("6|4"), QStringLiteral("7|5"),
                          QStringLiteral("8|2")}));
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);
    demo->close();
  }
};

QTEST_MAIN(TestDemoBooks)
#include "tst_demo_books.moc"
