// .xls files read through the reader helper: formula results, logical and
// error values, date-times kept whole, texts that run on in CONTINUE
// records; damaged files and faults of the helper end in a clear error
// naming the file, never in a fault of this process.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "BiffFixture.h"
#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/XlsReader.h"

using namespace sheets;

namespace {

// A date-time serial as the engine counts it.
double serialOf(const QDateTime& dt) { return dateTimeToSerial(dt); }

// 9001 characters: 3000 of U+4E2D, 6000 'x' and a final 尾. The text fills both a formula result
// and a shared text, and the final character shows the whole text arrived.
const QString kLongText = QString(3000, QChar(0x4E2D)) + QString(6000, u'x') + QStringLiteral("尾");

}  // namespace

class TstXlsReader : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  // Indexed by the bool: [false] is the 1900 file and [true] the 1904 file. Both are opened once
  // in initTestCase and shared by every row of cellsOfEveryKind.
  std::unique_ptr<Workbook> m_every[2];  // everyKind() read, in the 1900 and the 1904 date system

  // Returns an empty path when the file can't be opened or written in full.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
  }

  // A stand-in for the reader helper that runs the shell script.
  static bool fakeHelper(const QTemporaryDir& dir, const QByteArray& script) {
    // The script is written under the name the reader looks for in its folder.
    QFile helper(dir.filePath(QStringLiteral("ledgerly-xlsreader")));
    if (!helper.open(QIODevice::WriteOnly)) return false;
    helper.write("#!/bin/sh\n" + script + "\n");
    helper.close();
    // The reader folder is global and changes here even if the permission change below fails;
    // cleanup() puts it back after each test.
    setXlsReaderFolder(dir.path());
    return helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The sheet of every kind of cell the reader knows.
  QByteArray everyKind(bool date1904 = false) {
    using biff::Cell;
    using biff::Error;
    using biff::Shown;
    // In the 1904 system the same moment is stored 1462 lower, so both files describe 2024-08-01
    // 18:00. For date-formatted cells the reader must give back the same serial from either file.
    const double noon = date1904 ? serialOf(QDateTime(QDate(2024, 8, 1), QTime(18, 0))) - 1462
                                 : serialOf(QDateTime(QDate(2024, 8, 1), QTime(18, 0)));
    // Rows and columns here count from 0, one less than in the tests. As the rows of
    // cellsOfEveryKind_data show, the fifth field marks a formula, the sixth chooses how the value
    // is shown, and the seventh marks the cells named short.
    return biff::xlsFile({{QStringLiteral("公式"),
                           {{0, 0, 42.5, false, true},
                            {0, 1, QStringLiteral("合计"), false, true},
                            {0, 2, kLongText, false, true},
                            {0, 3, true, false, true},
                            {0, 4, Error{0x07}, false, true},
                            {0, 5, QString(), false, true},
                            {1, 0, true},
                            {1, 1, false},
                            {1, 2, Error{0x2A}},
                            {1, 3, kLongText},
                            {1, 4, QStringLiteral("Ünïcode ascii-range")},
                            {2, 0, noon, false, false, Shown::DateTime},
                            {2, 1, noon, false, true, Shown::DateTime},
                            {2, 2, 0.75, false, false, Shown::Time},
                            {2, 3, noon, false, false, Shown::OwnDateTime},
                            {2, 4, noon, true},
                            {2, 5, noon},
                            {3, 0, 7.0, false, false, Shown::General, true},
                            {3, 1, 12.34, false, false, Shown::General, true},
                            {3, 2, 0.125, false, false, Shown::General, true},
                            {3, 3, -3.0, false, false, Shown::General, true},
                            {3, 4, noon, false, false, Shown::DateTime, true},
                            {3, 6, -1234.5, false, false, Shown::General, true}}}},
                         date1904);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    setXlsReaderFolder(QStringLiteral(LEDGERLY_IMAGE_DIR));
    // The bool serves as the index into m_every.
    for (bool date1904 : {false, true}) {
      m_every[date1904] = std::make_unique<Workbook>();
      const QString path = write(QStringLiteral("every%1.xls").arg(date1904), everyKind(date1904));
      QVERIFY2(m_every[date1904]->open(path), qPrintable(m_every[date1904]->errorString()));
    }
  }
  // Runs after each test function and undoes fakeHelper and missingHelperIsNamed.
  void cleanup() { setXlsReaderFolder(QStringLiteral(LEDGERLY_IMAGE_DIR)); }

  void cellsOfEveryKind_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("shown");
    const int num = int(Value::Type::Number), text = int(Value::Type::Text),
              logical = int(Value::Type::Boolean), error = int(Value::Type::Error),
              empty = int(Value::Type::Empty);
    QTest::newRow("formula number") << 1 << 1 << num << "42.5";
    QTest::newRow("formula text") << 1 << 2 << text << "合计";
    QTest::newRow("formula text over CONTINUE") << 1 << 3 << text << kLongText;
    QTest::newRow("formula logical") << 1 << 4 << logical << "TRUE";
    QTest::newRow("formula error") << 1 << 5 << error << "#DIV/0!";
    // A formula whose result is an empty text reads back as an Empty value.
    QTest::newRow("formula empty text") << 1 << 6 << empty << "";
    QTest::newRow("logical true") << 2 << 1 << logical << "TRUE";
    QTest::newRow("logical false") << 2 << 2 << logical << "FALSE";
    QTest::newRow("error value") << 2 << 3 << error << "#N/A";
    QTest::newRow("shared text over CONTINUE") << 2 << 4 << text << kLongText;
    QTest::newRow("shared text, one byte a character") << 2 << 5 << text << "Ünïcode ascii-range";
    QTest::newRow("date and time") << 3 << 1 << num << "2024-08-01 18:00:00";
    QTest::newRow("formula date and time") << 3 << 2 << num << "2024-08-01 18:00:00";
    QTest::newRow("time") << 3 << 3 << num << "18:00:00";
    QTest::newRow("own date-time format") << 3 << 4 << num << "2024-08-01 18:00:00";
    QTest::newRow("short integer") << 4 << 1 << num << "7";
    QTest::newRow("short hundredths") << 4 << 2 << num << "12.34";
    QTest::newRow("short double") << 4 << 3 << num << "0.125";
    QTest::newRow("short negative") << 4 << 4 << num << "-3";
    QTest::newRow("short date-time") << 4 << 5 << num << "2024-08-01 18:00:00";
    QTest::newRow("short alone") << 4 << 7 << num << "-1234.5";
    // (3, 5) has only the date flag: its format shows the date, yet its value must still hold
    // 18:00.
    QTest::newRow("date format, time kept") << 3 << 5 << num << "2024-08-01 18:00:00";
  }
  void cellsOfEveryKind() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, type);
    QFETCH(QString, shown);
    for (bool date1904 : {false, true}) {
      const Workbook& wb = *m_every[date1904];
      const Worksheet* ws = wb.sheet(0);
      QCOMPARE(wb.sheet(0)->name(), QStringLiteral("公式"));
      QCOMPARE(int(ws->value(row, col).type()), type);
      // Error cells are compared by textValue and all other kinds by valueText.
      QCOMPARE(type == int(Value::Type::Error) ? ws->value(row, col).textValue() : ws->valueText(row, col),
               shown);
      // A date-time keeps its time, whatever the format shows.
      const double noon = serialOf(QDateTime(QDate(2024, 8, 1), QTime(18, 0)));
      // Row 3, columns 1, 2, 4 and 5 hold the date-time and must give the 1900 serial from both
      // files. Column 3 holds the time 0.75 and is left out.
      if (row == 3 && col != 3) QCOMPARE(ws->value(row, col).toNumber(), noon);
      // (3, 6) has no date format, so the 1904 file's number comes back unchanged, 1462 below.
      QCOMPARE(ws->value(3, 6).toNumber(), date1904 ? noon - 1462 : noon);  // no date format: a plain number
    }
  }

  // A workbook under 4096 bytes lives in the small pieces of the root stream.
  void smallWorkbookStream() {
    // The third argument true builds the small-piece layout the comment above describes, and the
    // size check confirms it stays under 4096 bytes.
    const QByteArray bytes = biff::xlsFile(
        {{QStringLiteral("小"), {{0, 0, 7.25}, {1, 1, QStringLiteral("文本")}, {2, 0, true}}}}, false, true);
    QVERIFY(bytes.size() < 4096);
    Workbook wb;
    QVERIFY2(wb.open(write(QStringLiteral("small.xls"), bytes)), qPrintable(wb.errorString()));
    QCOMPARE(wb.sheet(0)->name(), QStringLiteral("小"));
    QCOMPARE(wb.sheet(0)->valueText(1, 1), QStringLiteral("7.25"));
    QCOMPARE(wb.sheet(0)->valueText(2, 2), QStringLiteral("文本"));
    QCOMPARE(wb.sheet(0)->valueText(3, 1), QStringLiteral("TRUE"));
    // A loop in the chain of pieces is damage.
    QByteArray looped = bytes;
    // Writing zero into the 32 bits at 1024 + 4 makes the loop named above. readXlsFile is called
    // directly so its error text can be checked.
    qToLittleEndian(quint32(0), looped.data() + 1024 + 4);
    XlsBook book;
    QString error;
    QVERIFY(!readXlsFile(write(QStringLiteral("small-loop.xls"), looped), {}, book, &error));
    QVERIFY2(error.contains(QStringLiteral("is damaged")), qPrintable(error));
  }

  void damagedFilesGiveAClearError_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good =
        biff::xlsFile({{QStringLiteral("S"), {{0, 0, 1.0}, {1, 0, QStringLiteral("x")}}}});
    // Copies good and writes one little-endian 32-bit value at the given offset.
    auto patched = [&](qsizetype at, quint32 v) {
      QByteArray b = good;
      qToLittleEndian(v, b.data() + at);
      return b;
    };
    const qsizetype fat = 512, dirEntry1 = good.size() - 512 + 128;
    // Empty and plain-text files are reported as holding no workbook, not as damaged.
    QTest::newRow("empty") << QByteArray() << "holds no workbook";
    QTest::newRow("text") << QByteArray("just some text, no workbook at all") << "holds no workbook";
    QTest::newRow("cut in half") << good.left(good.size() / 2) << "is damaged";
    QTest::newRow("chain loops") << patched(fat + 4 * 3, 2) << "is damaged";
    QTest::newRow("chain leaves the file") << patched(fat + 4 * 3, 5000) << "is damaged";
    QTest::newRow("directory beyond the file") << patched(0x30, 0x00FFFFFF) << "is damaged";
    QTest::newRow("allocation table sectors beyond the file") << patched(0x2C, 100000) << "is damaged";
    QTest::newRow("stream longer than its chain") << patched(dirEntry1 + 0x78, 40000) << "is damaged";
    QTest::newRow("stream larger than the file") << patched(dirEntry1 + 0x78, 0x7FFFFFFF) << "is damaged";
    // The first sheet's position in BOUNDSHEET points past the stream.
    QByteArray far = good;
    // Finds the BOUNDSHEET record after byte 1024; its stream position, 4 bytes in, is set far
    // past the end.
    const qsizetype bs = far.indexOf(QByteArray("\x85\x00", 2), 512 + 512);
    qToLittleEndian(quint32(0x7FFFFF00), far.data() + bs + 4);
    QTest::newRow("sheet beyond the stream") << far << "is damaged";
    QTest::newRow("old version") << patched(512 + 512 + 4, 0x00050500) << "is of an Excel version before 97";
    QByteArray locked = good;
    const qsizetype cp = locked.indexOf(QByteArray("\x42\x00\x02\x00", 4), 1024);
    locked[cp] = 0x2F;  // the code-page record becomes FILEPASS
    QTest::newRow("password") << locked << "is protected by a password";
  }
  void damagedFilesGiveAClearError() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = write(QStringLiteral("damaged.xls"), bytes);
    XlsBook book;
    QString error;
    QVERIFY(!readXlsFile(path, {}, book, &error));
    // Every reason must end with the file's path, and a failed read must leave book without
    // sheets.
    QVERIFY2(error.contains(reason) && error.endsWith(path), qPrintable(error));
    QVERIFY(book.sheets.empty());
  }

  // Two sheets whose records overlap are damage, not twice the cells.
  void overlappingSheetsAreDamage() {
    QByteArray b =
        biff::xlsFile({{QStringLiteral("A"), {{0, 0, 1.0}}}, {QStringLiteral("B"), {{0, 0, 2.0}}}});
    const qsizetype first = b.indexOf(QByteArray("\x85\x00", 2), 1024);
    const qsizetype second = b.indexOf(QByteArray("\x85\x00", 2), first + 4);
    QVERIFY(first > 0 && second > first);
    // The second BOUNDSHEET gets the first one's stream position, so both sheets start at the same
    // records.
    memcpy(b.data() + second + 4, b.data() + first + 4, 4);
    XlsBook book;
    QString error;
    QVERIFY(!readXlsFile(write(QStringLiteral("overlap.xls"), b), {}, book, &error));
    QVERIFY2(error.contains(QStringLiteral("is damaged")), qPrintable(error));
  }

  void helperOverItsMemoryLimitEndsCleanly() {
    // Far more than the helper may use: reading it must end the helper, not this process.
    QByteArray big(24 << 20, '\0');
    memcpy(big.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QString path = write(QStringLiteral("huge.xls"), big);
    XlsBook book;
    QString error;
    XlsLimits limits;
    limits.memoryBytes = 16 << 20;
    QVERIFY(!readXlsFile(path, limits, book, &error));
    QVERIFY2(error.contains(QStringLiteral("memory")) && error.endsWith(path), qPrintable(error));
    // This process goes on reading.
    Workbook wb;
    QVERIFY2(wb.open(write(QStringLiteral("after.xls"), everyKind())), qPrintable(wb.errorString()));
    QCOMPARE(wb.sheet(0)->valueText(1, 2), QStringLiteral("合计"));
  }

  // A helper that crashes, hangs, floods or answers nonsense ends in an error.
  void helperFaultsAreContained_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "the reader stopped";
    // exec replaces the shell, so the process the reader started is the one that sleeps.
    QTest::newRow("hang") << QByteArray("exec sleep 30") << "takes too long";
    // cat of /dev/zero writes without end, so the limit on the answer's length must stop it.
    QTest::newRow("flood") << QByteArray("exec cat /dev/zero") << "answer is too long";
    QTest::newRow("nonsense") << QByteArray("echo hello") << "gave no answer";
    QTest::newRow("cut short") << QByteArray("printf 'LXLS01\\n\\000D\\001\\000\\000\\000'") << "malformed";
    QTest::newRow("text index out of range")
        << QByteArray(
               "printf 'LXLS01\\n\\000S\\002\\000\\000\\000A\\000C\\020\\000\\000\\000"
               "\\000\\000\\000\\000\\002\\000\\000\\000\\005\\000\\000\\000\\000\\000\\000\\000Z\\000\\000\\"
               "000\\000'")
        << "malformed";
  }
  void helperFaultsAreContained() {
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QTemporaryDir fake;
    QVERIFY(fakeHelper(fake, script));
    const QString path =
        write(QStringLiteral("any.xls"), biff::xlsFile({{QStringLiteral("S"), {{0, 0, 1.0}}}}));
    XlsBook book;
    QString error;
    XlsLimits limits;
    // A one-second limit makes the 30-second sleep hit the time limit quickly.
    limits.seconds = 1;
    QVERIFY(!readXlsFile(path, limits, book, &error));
    QVERIFY2(error.contains(reason) && error.endsWith(path), qPrintable(error));
  }

  void workbookOfAFailedReadIsKept() {
    QTemporaryDir fake;
    QVERIFY(fakeHelper(fake, "kill -SEGV $$"));
    const QString path = write(QStringLiteral("any.xls"), everyKind());
    Workbook wb;
    wb.sheet(0)->setText(1, 1, QStringLiteral("kept"));
    // The crashed helper fails the open, and the sheet written before it stays as it was.
    QVERIFY(!wb.open(path));
    QVERIFY2(
        wb.errorString().contains(QStringLiteral("the reader stopped")) && wb.errorString().endsWith(path),
        qPrintable(wb.errorString()));
    QCOMPARE(wb.sheet(0)->valueText(1, 1), QStringLiteral("kept"));
  }

  void missingHelperIsNamed() {
    // A folder that doesn't exist. The error must name the full path where the helper was looked
    // for.
    setXlsReaderFolder(m_dir.filePath(QStringLiteral("nowhere")));
    XlsBook book;
    QString error;
    QVERIFY(!readXlsFile(write(QStringLiteral("a.xls"), everyKind()), {}, book, &error));
    QVERIFY2(error.contains(QStringLiteral("nowhere/ledgerly-xlsreader")), qPrintable(error));
  }

  // Every answer of the helper cut short, and every single byte of it
  // changed, is refused or read without a fault.
  void decoderChecksTheAnswer() {
    QProcess p;
    // Runs the real helper on everyKind's file to get an answer to cut and alter, waiting up to 10
    // seconds.
    p.start(xlsReaderProgram(), {write(QStringLiteral("answer.xls"), everyKind())});
    QVERIFY(p.waitForFinished(10000));
    const QByteArray answer = p.readAllStandardOutput();
    XlsBook book;
    QString reason;
    QVERIFY2(decodeXlsOutput(answer, book, &reason), qPrintable(reason));
    QCOMPARE(book.sheets.size(), size_t(1));
    // Every prefix shorter than 200 bytes, then every 97th length, must be refused and leave book
    // empty; n = 0 tests the empty answer.
    for (qsizetype n = 0; n < answer.size(); n += n < 200 ? 1 : 97) {
      QVERIFY(!decodeXlsOutput(answer.left(n), book, &reason));
      QVERIFY(book.sheets.empty());
    }
    // Each of the first 400 bytes, then every 53rd, is XORed with 0x5A. Decoding may still
    // succeed, but then each kind-2 cell's payload must be an index within book.strings.
    for (qsizetype i = 0; i < answer.size(); i += i < 400 ? 1 : 53) {
      QByteArray changed = answer;
      changed[i] = char(changed[i] ^ 0x5A);
      if (decodeXlsOutput(changed, book, &reason))
        for (const XlsSheet& s : book.sheets)
          for (const XlsCell& c : s.cells) QVERIFY(c.kind != 2 || c.payload < book.strings.size());
    }
  }
};

QTEST_MAIN(TstXlsReader)
#include "tst_xlsreader.moc"
