// The demonstration's tables: durations and tick intervals, the bubble's
// size and place, the keys of the input, the demonstration data, and the
// settings and files a run must leave as it found them.
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

#include "demo/DemoData.h"
#include "demo/DemoInput.h"
#include "demo/DemoSafety.h"
#include "demo/DemoScripts.h"
#include "demo/DemoSet.h"
#include "demo/DemoTiming.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

// Checks the demonstration's pure tables and helpers against hand-worked values, then runs the
// settings, set-id, account-set and file helpers against a fresh installation or temporary folder.
// Qt Test pairs each `_data` slot with the slot of the same name and runs it once per row,
// fetching that row's columns by name. Each row sets its own inputs, so the rows depend on nothing
// outside themselves. The slots that touch cw.ini or account sets each build their own
// InstallFixture and call StartOnInstallation before any ini or set helper, so no slot sees
// another's changes.
class TestDemoTables : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void durations_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("text");
    // Each row expects n × speed seconds shown as minutes and seconds, each padded to two places,
    // with the minutes left out under a minute: 148 × 20 = 2960 s gives 49 min 20 s, and 3 × 20 =
    // 60 s gives " 1 分  0 秒".
    QTest::newRow("whole process") << 148 << 20 << QStringLiteral("49 分 20 秒");
    QTest::newRow("overview") << 4 << 20 << QStringLiteral(" 1 分 20 秒");
    QTest::newRow("under a minute") << 5 << 7 << QStringLiteral("35 秒");
    QTest::newRow("one digit") << 4 << 1 << QStringLiteral(" 4 秒");
    QTest::newRow("exactly a minute") << 3 << 20 << QStringLiteral(" 1 分  0 秒");
    QTest::newRow("slowest") << 148 << 25 << QStringLiteral("61 分 40 秒");
  }
  void durations() {
    QFETCH(int, n);
    QFETCH(int, speed);
    QFETCH(QString, text);
    QCOMPARE(DemoDurationText(n, speed), text);
  }

  void speeds_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("tooFast");
    // The rows expect 200 ms of tick per unit of speed (3 → 600, 25 → 5000), and only speeds 1 and
    // 2 count as too fast.
    QTest::newRow("1") << 1 << 200 << true;
    QTest::newRow("2") << 2 << 400 << true;
    QTest::newRow("3") << 3 << 600 << false;
    QTest::newRow("no subtitles") << DemoSpeedNoSubtitles << 1400 << false;
    QTest::newRow("25") << 25 << 5000 << false;
  }
  void speeds() {
    QFETCH(int, speed);
    QFETCH(int, interval);
    QFETCH(bool, tooFast);
    QCOMPARE(DemoTickInterval(speed), interval);
    QCOMPARE(DemoSpeedTooFast(speed), tooFast);
  }

  void bubbleSize_data() {
    QTest::addColumn<int>("chars");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QSize>("size");
    // Characters 20 wide, lines 25 high, the memo designed 300 wide (15 a line).
    QTest::newRow("both given") << 13 << 3 << QStringList{QStringLiteral("一二三")} << QSize(260, 75);
    QTest::newRow("width given, lines counted")
        << 5 << 0 << QStringList{QStringLiteral("一二三四五六"), QStringLiteral("ab")} << QSize(100, 50);
    // With no width given, the design width of 300 holds 15 characters, so 16 characters wrap onto
    // a second line: 2 × 25 = 50 high.
    QTest::newRow("design width") << 0 << 0 << QStringList{QString(16, QChar(0x6C49))} << QSize(300, 50);
    QTest::newRow("half a character counts whole")
        << 0 << 0 << QStringList{QStringLiteral("abc")} << QSize(300, 25);
    // Empty texts add no lines, so the height is 0 while the width stays at the design width.
    QTest::newRow("empty lines take none") << 0 << 0 << QStringList{QString(), QString()} << QSize(300, 0);
  }
  void bubbleSize() {
    QFETCH(int, chars);
    QFETCH(int, lines);
    QFETCH(QStringList, texts);
    QFETCH(QSize, size);
    const BubbleMetrics m{20, 25, 300};
    QCOMPARE(BubbleTextSize(m, chars, lines, texts), size);
    // The window is the text area plus 12 in each dimension.
    QCOMPARE(BubbleWindowSize(size), size + QSize(12, 12));
  }

  void bubblePlace_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("place");
    // A bubble of 200 × 100 on a screen of 1024 × 768.
    QTest::newRow("right and below") << QPoint(100, 100) << QPoint(130, 130);
    // Here 900 + 200 passes 1024, so the bubble moves to the pointer's left: 900 − 200 − 10 = 690.
    QTest::newRow("right edge: to the left") << QPoint(900, 100) << QPoint(690, 130);
    QTest::newRow("bottom: above") << QPoint(100, 700) << QPoint(130, 590);
    QTest::newRow("corner") << QPoint(1000, 760) << QPoint(790, 650);
    // Here 824 + 200 = 1024 and 618 + 100 = 718 stay within the screen, so the bubble keeps its
    // usual place, 30 right and below, although it then reaches past the edge.
    QTest::newRow("just fits") << QPoint(824, 618) << QPoint(854, 648);
  }
  void bubblePlace() {
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, place);
    QCOMPARE(BubblePlace(pointer, QSize(200, 100), QSize(1024, 768)), place);
  }

  void centre() {
    // Each coordinate is half the size, rounded down: 97 / 2 = 48 and 21 / 2 = 10.
    QCOMPARE(ControlCentre(QSize(97, 21)), QPoint(48, 10));
    QCOMPARE(ControlCentre(QSize(95, 20)), QPoint(47, 10));
  }

  void characterKeys_data() {
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("key");
    // Letters of either case give the upper-case ASCII code, so k and K both give 75. Digits give
    // their own code.
    QTest::newRow("k") << QStringLiteral("k") << 75;
    QTest::newRow("K") << QStringLiteral("K") << 75;
    QTest::newRow("a") << QStringLiteral("a") << 65;
    QTest::newRow("z") << QStringLiteral("z") << 90;
    QTest::newRow("0") << QStringLiteral("0") << 48;
    QTest::newRow("9") << QStringLiteral("9") << 57;
    // Any other character gives 0, full-width digits and Chinese characters included.
    QTest::newRow("-") << QStringLiteral("-") << 0;
    QTest::newRow("blank") << QStringLiteral(" ") << 0;
    QTest::newRow("full-width digit") << QStringLiteral("５") << 0;
    QTest::newRow("Chinese") << QStringLiteral("汉") << 0;
  }
  void characterKeys() {
    QFETCH(QString, c);
    QFETCH(int, key);
    QCOMPARE(CharToVirtualKey(c.at(0)), key);
  }

  void namedKeys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    // Names match in any case (f5, Return, ESC). A mouse button is a click with key 0.
    QTest::newRow("lbutton") << QStringLiteral("lbutton") << true << true << 0 << false;
    QTest::newRow("ESC") << QStringLiteral("ESC") << true << false << int(Qt::Key_Escape) << false;
    QTest::newRow("RETURN") << QStringLiteral("Return") << true << false << int(Qt::Key_Return) << false;
    QTest::newRow("DOWN") << QStringLiteral("DOWN") << true << false << int(Qt::Key_Down) << false;
    QTest::newRow("F5") << QStringLiteral("f5") << true << false << int(Qt::Key_F5) << false;
    QTest::newRow("F6") << QStringLiteral("F6") << true << false << int(Qt::Key_F6) << false;
    QTest::newRow("F8") << QStringLiteral("F8") << true << false << int(Qt::Key_F8) << false;
    // Digits and the period come back with the keypad modifier. Letters come back without it.
    QTest::newRow("0") << QStringLiteral("0") << true << false << int(Qt::Key_0) << true;
    QTest::newRow("7") << QStringLiteral("7") << true << false << int(Qt::Key_7) << true;
    QTest::newRow(".") << QStringLiteral(".") << true << false << int(Qt::Key_Period) << true;
    QTest::newRow("b") << QStringLiteral("b") << true << false << int(Qt::Key_B) << false;
    // Unknown names come back with known false and key 0.
    QTest::newRow("C sends nothing") << QStringLiteral("C") << false << false << 0 << false;
    QTest::newRow("F7 sends nothing") << QStringLiteral("F7") << false << false << 0 << false;
  }
  void namedKeys() {
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(bool, click);
    QFETCH(int, key);
    QFETCH(bool, keypad);
    const NamedKey k = KeyOfName(name);
    QCOMPARE(k.known, known);
    QCOMPARE(k.click, click);
    QCOMPARE(k.key, key);
    QCOMPARE(bool(k.modifiers & Qt::KeypadModifier), keypad);
  }

  // Each voucher balances to the cent, as the figures worked out by hand.
  void vouchersBalance() {
    QMap<int, qint64> debit, credit;
    for (const DemoLineEntry& l : DemoLine()) {
      bool ok = false;
      // Amounts are decimal strings, so each is scaled to whole cents and rounded. Debit and
      // credit totals are then compared exactly, with no floating-point drift.
      const qint64 cents = qRound64(l.amount.toDouble(&ok) * 100);
      QVERIFY(ok);
      (l.side == DemoSide::Debit ? debit : credit)[l.voucherNo] += cents;
    }
    QCOMPARE(debit, (QMap<int, qint64>{{1, 3000000}, {2, 125000000}, {3, 200850000}, {4, 560000}}));
    // Equal maps mean all four vouchers balance, and no voucher appears on only one side.
    QCOMPARE(credit, debit);
    QCOMPARE(DemoLine().size(), 13);
    // The goods lines' prices: amount over quantity.
    QStringList prices;
    for (const DemoLineEntry& l : DemoLine())
      if (l.quantity != QLatin1String("0"))
        prices << QString::number(l.amount.toDouble() / l.quantity.toDouble());
    // The prices are compared as QString::number text, so each quotient must come out whole.
    QCOMPARE(prices, (QStringList{QStringLiteral("550"), QStringLiteral("350"), QStringLiteral("1250"),
                                  QStringLiteral("950")}));
  }

  void itemClasses() {
    // Indices 0 to 5 each give a condition on bh, with its own spacing. Outside that range the
    // result is empty.
    QCOMPARE(DemoItemClassCondition(0), QStringLiteral(" ((bh = 1) or (bh = 2)) "));
    QCOMPARE(DemoItemClassCondition(4), QStringLiteral("  (bh = 7) "));
    QCOMPARE(DemoItemClassCondition(5), QStringLiteral(" ((bh =13) or (bh =14)) "));
    QVERIFY(DemoItemClassCondition(6).isEmpty());
    QVERIFY(DemoItemClassCondition(-1).isEmpty());
  }

  void needsMessages() {
    // With DemoNeeds::Nothing there is no message, whatever the flag.
    QVERIFY(DemoNeedsMessage(DemoNeeds::Nothing, false).isEmpty());
    QVERIFY(DemoNeedsMessage(DemoNeeds::SetForAccounts, false)
                .startsWith(QStringLiteral("系统中没有演示账套，请先演示：")));
    QVERIFY(DemoNeedsMessage(DemoNeeds::SetWithVouchers, true).contains(QStringLiteral("4) 演示凭证的输入")));
    // A set without vouchers in its start period, and no set at all.
    QVERIFY(DemoNeedsMessage(DemoNeeds::SetAndVouchersInStart, true)
                .startsWith(QStringLiteral("演示账套中没有凭证")));
    // The same need with the flag false gives the no-set message instead of the no-vouchers one.
    QVERIFY(DemoNeedsMessage(DemoNeeds::SetAndVouchersInStart, false)
                .startsWith(QStringLiteral("系统中没有演示账套")));
  }

  // Every phase of every demonstration that has a script names one that exists,
  // and every script is reachable from the list.
  void programsAndScripts() {
    QCOMPARE(DemoPrograms().size(), 14);
    QStringList used;
    // Collects every phase of all 14 programs into one list, so each script can be checked against
    // it.
    for (const DemoProgram& p : DemoPrograms()) used += p.phases;
    for (const DemoScript& s : DemoScripts()) {
      QVERIFY2(used.contains(s.name), qPrintable(s.name));
      // Each script must have at least one step and a function to run it.
      QVERIFY(s.lastStep > 0);
      QVERIFY(s.run);
    }
    QVERIFY(DemoProgramAvailable(*FindDemoProgram(2)));
    QCOMPARE(FindDemoProgram(12)->phases,
             (QStringList{QStringLiteral("DemoAccountAttributes"), QStringLiteral("DemoAuxItems"),
                          QStringLiteral("DemoAttributeLinks")}));
    // Program 12 runs DemoAttributeLinks after its two set-up phases, and program 2 never reaches
    // it.
    QVERIFY(!FindDemoProgram(2)->phases.contains(QStringLiteral("DemoAttributeLinks")));
  }

  // What a run changed in cw.ini goes back; the demonstration's own record stays.
  void settingsPutBack() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    StartOnInstallation(fx);
    const QString ini = IniFileName();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("0")));
    QVERIFY(IniDeleteKey(ini, QStringLiteral("PzSr"), QStringLiteral("TipShown")));
    const QString title =
        IniReadString(ini, QStringLiteral("PzSr"), QStringLiteral("Title"), QStringLiteral("?"));

    DemoSettingsKeeper keeper;
    keeper.beginRun();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("1")));
    // The section is written in lower case. It is later checked under PzSr, so the keeper must
    // match section names in any case.
    QVERIFY(IniWriteString(ini, QStringLiteral("pzsr"), QStringLiteral("TipShown"), QStringLiteral("1")));
    // The recorded set id is written during the run, and the test expects it to survive restore.
    QVERIFY(RecordDemoSetId(7));
    keeper.endRun();
    // A second run changes a key again: the value from before the first stays the one to restore.
    keeper.beginRun();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("2")));
    keeper.endRun();
    // The user's change between runs is the user's.
    QVERIFY(IniWriteString(ini, QStringLiteral("PzSr"), QStringLiteral("Title"), QStringLiteral("转账凭证")));
    QVERIFY(keeper.hasChanges());
    // After restore ShowMultiJD is back to 0, TipShown is gone again, the user's Title stays, and
    // the recorded id is still 7.
    QVERIFY(keeper.restore());

    QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
             QStringLiteral("0"));
    QVERIFY(!IniValueExists(ini, QStringLiteral("PzSr"), QStringLiteral("TipShown")));
    QCOMPARE(IniReadString(ini, QStringLiteral("PzSr"), QStringLiteral("Title"), {}),
             QStringLiteral("转账凭证"));
    QVERIFY(title != QStringLiteral("转账凭证"));
    QCOMPARE(RecordedDemoSetId(), 7);
    // Restore empties the keeper's record of changes.
    QVERIFY(!keeper.hasChanges());
  }

  void recordedId_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("id");
    QTest::newRow("a number") << QStringLiteral("12") << 12;
    // Blank, negative and non-numeric values all read back as 0.
    QTest::newRow("blank") << QStringLiteral(" ") << 0;
    QTest::newRow("negative") << QStringLiteral("-3") << 0;
    QTest::newRow("text") << QStringLiteral("3;drop") << 0;
  }
  void recordedId() {
    QFETCH(QString, stored);
    QFETCH(int, id);
    InstallFixture fx;
    QVERIFY(fx.isValid());
    StartOnInstallation(fx);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("Demo"), QStringLiteral("SetId"), stored));
    QCOMPARE(RecordedDemoSetId(), id);
    // In every row the test expects no set to be found under the id read back.
    QVERIFY(!ReadDemoSet(id).Found);
  }

  // The set made after the note is found by id; the index follows the
  // window's list of sets, and a list that is not it gives none.
  void setListIndex() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    StartOnInstallation(fx);
    ScriptedResponder r;
    QVERIFY(!MakeSeedSet(QStringLiteral("我的账套")).isEmpty());
    const QList<int> before = AccountSetIds();
    // Only ids missing from the list passed in count. With just the user's set made, none is new,
    // so the result is 0.
    QCOMPARE(NewDemoSetId(before), 0);
    QVERIFY(!MakeSeedSet(DemoSetName()).isEmpty());
    const int ours = NewDemoSetId(before);
    QVERIFY(ours > 0);
    QVERIFY(!before.contains(ours));
    // Made before the note: not the demonstration's.
    QCOMPARE(NewDemoSetId(AccountSetIds()), 0);
    const QStringList listed{QStringLiteral("我的账套"), DemoSetName()};
    // The index counts only when the listed names match the sets in order. The demonstration set
    // is second here, so its index is 1.
    QCOMPARE(DemoSetListIndex(listed, ours), 1);
    QCOMPARE(DemoSetListIndex(listed, before.first()), 0);
    // A list that leaves out a set, or gives the names in another order, yields −1. So does id 0.
    QCOMPARE(DemoSetListIndex({DemoSetName()}, ours), -1);
    QCOMPARE(DemoSetListIndex({DemoSetName(), QStringLiteral("我的账套")}, ours), -1);
    QCOMPARE(DemoSetListIndex(listed, 0), -1);
    const DemoSetInfo info = ReadDemoSet(ours);
    QVERIFY(info.Found);
    // The seeded demonstration set begins in January 2026 and has no vouchers yet.
    QCOMPARE(info.BeginYear, 2026);
    QCOMPARE(info.BeginMonth, 1);
    QVERIFY(!DemoSetHasVouchers(info));
  }

  // Files are deleted only when the demonstration wrote them into its folder.
  void ownFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("演示"));
    QVERIFY(QDir().mkpath(own));
    const auto write = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    const QString mine = own + QStringLiteral("/凭证.xlsx");
    const QString outside = dir.filePath(QStringLiteral("用户.xlsx"));
    // Sits one folder below the demonstration's folder, to show that only direct children count as
    // its own.
    const QString below = own + QStringLiteral("/sub/x.xlsx");
    QVERIFY(write(mine));
    QVERIFY(write(outside));
    QVERIFY(QDir().mkpath(own + QStringLiteral("/sub")));
    QVERIFY(write(below));
    DemoOwnFiles files(own);
    QVERIFY(files.noteWritten(mine));
    QVERIFY(!files.noteWritten(outside));
    QVERIFY(!files.noteWritten(below));
    // A path that leaves the folder through ".." is refused, although it starts with the folder's
    // path.
    QVERIFY(!files.noteWritten(own + QStringLiteral("/../用户.xlsx")));
    // Only the one accepted file is deleted, and the count says so. The outside file and the
    // subfolder file remain.
    QCOMPARE(files.removeWritten(), 1);
    QVERIFY(!QFile::exists(mine));
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(below));
  }
};

// Builds the test program's main, which runs every private slot, and each `_data` row, in order.
QTEST_MAIN(TestDemoTables)
#include "tst_demotables.moc"
