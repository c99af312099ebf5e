#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/AppClock.h"
#include "foundation/MyIniFile.h"
#include "platform/os/FileFaults.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class TstMyIniFile : public QObject {
  Q_OBJECT

  QTemporaryDir m_tmp;
  QString file(const char* name) const { return m_tmp.filePath(QString::fromLatin1(name)); }

 private Q_SLOTS:
  void missingFileGivesDefaultAndWriteCreatesIt() {
    const QString f = file("new.ini");
    QCOMPARE(
        IniReadString(f, QStringLiteral("PzSr"), QStringLiteral("Title"), QStringLiteral("记  账  凭  证")),
        QStringLiteral("记  账  凭  证"));
    QVERIFY(!IniValueExists(f, QStringLiteral("PzSr"), QStringLiteral("Title")));
    QVERIFY(IniDeleteKey(f, QStringLiteral("PzSr"), QStringLiteral("Title")));
    QVERIFY(!QFile::exists(f));
    QVERIFY(IniWriteString(f, QStringLiteral("PzSr"), QStringLiteral("Title"), QStringLiteral("收款凭证")));
    QCOMPARE(readAll(f), QByteArray("[PzSr]\nTitle=收款凭证\n"));
    QCOMPARE(IniReadString(f, QStringLiteral("PzSr"), QStringLiteral("Title"), {}),
             QStringLiteral("收款凭证"));
  }

  void reading_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");  // "<default>" when the default comes back
    const QByteArray base =
        "top=0\n[Screen]\nFit2Screen=1\n  Times = 120  \n[screen]\nTimes=999\n"
        "[RunParams]\n;XLS_WPS=0\nXLS_WPS=1\nXLS_WPS=2\nquoted=\"  a b \"\nsingle='x'\n"
        "half=\"x\nempty=\nspaced=　值　\n";
    QTest::newRow("case of section and key") << base << "SCREEN"
                                             << "fit2screen"
                                             << "1";
    QTest::newRow("blanks around key and value") << base << "Screen"
                                                 << "Times"
                                                 << "120";
    QTest::newRow("first section wins") << base << "screen"
                                        << "times"
                                        << "120";
    QTest::newRow("comment is no key") << base << "RunParams"
                                       << ";XLS_WPS"
                                       << "<default>";
    QTest::newRow("first key wins") << base << "RunParams"
                                    << "XLS_WPS"
                                    << "1";
    QTest::newRow("quotes stripped") << base << "RunParams"
                                     << "quoted"
                                     << "  a b ";
    QTest::newRow("single quotes stripped") << base << "RunParams"
                                            << "single"
                                            << "x";
    QTest::newRow("lone quote kept") << base << "RunParams"
                                     << "half"
                                     << "\"x";
    QTest::newRow("empty value is no default") << base << "RunParams"
                                               << "empty"
                                               << "";
    QTest::newRow("ideographic blanks are text") << base << "RunParams"
                                                 << "spaced"
                                                 << "　值　";
    QTest::newRow("key before any section") << base << ""
                                            << "top"
                                            << "<default>";
    QTest::newRow("missing section") << base << "Agent"
                                     << "ag0"
                                     << "<default>";
    QTest::newRow("missing key") << base << "Screen"
                                 << "FontName"
                                 << "<default>";
    QTest::newRow("CRLF and BOM") << QByteArray("\xEF\xBB\xBF[DATA]\r\nDataRootDir=/srv/账\r\n") << "data"
                                  << "datarootdir"
                                  << "/srv/账";
    QTest::newRow("last line without ending") << QByteArray("[a]\nk=v") << "a"
                                              << "k"
                                              << "v";
    QTest::newRow("blanks in brackets") << QByteArray("[ Agent ]\na1=\n") << "Agent"
                                        << "a1"
                                        << "";
  }
  void reading() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString f = file("read.ini");
    writeAll(f, content);
    const QString def = QStringLiteral("<default>");
    QCOMPARE(IniReadString(f, section, key, def), expected);
    QCOMPARE(IniValueExists(f, section, key), expected != def);
  }

  // A write touches one line; the rest of the file stays byte for byte.
  void writing_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    const QByteArray crlf =
        "; kept\r\n[general]\r\nver=95\r\n\r\n;upgrade=9\r\n\r\n[Screen]\r\n\r\nFit2Screen=1\r\n";
    QTest::newRow("change keeps the key's spelling")
        << crlf << "GENERAL"
        << "VER"
        << "0"
        << QByteArray(
               "; kept\r\n[general]\r\nver=0\r\n\r\n;upgrade=9\r\n"
               "\r\n[Screen]\r\n\r\nFit2Screen=1\r\n");
    QTest::newRow("new key after the section's last text") << crlf << "general"
                                                           << "upgrade"
                                                           << "0"
                                                           << QByteArray(
                                                                  "; kept\r\n[general]\r\nver=95\r\n\r\n"
                                                                  ";upgrade=9\r\nupgrade=0\r\n\r\n[Screen]"
                                                                  "\r\n\r\nFit2Screen=1\r\n");
    QTest::newRow("new key in the last section") << crlf << "screen"
                                                 << "WhichMode"
                                                 << "1" << QByteArray(crlf + "WhichMode=1\r\n");
    QTest::newRow("new section at the end") << crlf << "Dir"
                                            << "BackUpDir"
                                            << "/备份" << QByteArray(crlf + "[Dir]\r\nBackUpDir=/备份\r\n");
    QTest::newRow("file without final line ending") << QByteArray("[a]\nk=v") << "b"
                                                    << "x"
                                                    << "1" << QByteArray("[a]\nk=v\n[b]\nx=1\n");
    QTest::newRow("section header last") << QByteArray("[a]") << "A"
                                         << "k"
                                         << "v" << QByteArray("[a]\nk=v\n");
    QTest::newRow("other bytes survive") << QByteArray("[x]\nold=\xB5\xE7\xC4\xD4\n[y]\nk=1\n") << "y"
                                         << "k"
                                         << "2" << QByteArray("[x]\nold=\xB5\xE7\xC4\xD4\n[y]\nk=2\n");
    QTest::newRow("line breaks cannot add lines")
        << QByteArray("[Dir]\n") << "Dir"
        << "BackUpDir"
        << "/a\n[DATA]\r\nDataRootDir=/b" << QByteArray("[Dir]\nBackUpDir=/a [DATA]  DataRootDir=/b\n");
  }
  void writing() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QString f = file("write.ini");
    writeAll(f, before);
    QVERIFY(IniWriteString(f, section, key, value));
    QCOMPARE(readAll(f), after);
  }

  void deleteRemovesOnlyTheKey() {
    const QString f = file("delete.ini");
    writeAll(f, "[general]\r\nver=95\r\nupgrade=9\r\n\r\n[Agent]\r\na1=\r\n");
    QVERIFY(IniValueExists(f, QStringLiteral("Agent"), QStringLiteral("A1")));
    QVERIFY(IniDeleteKey(f, QStringLiteral("GENERAL"), QStringLiteral("Upgrade")));
    QCOMPARE(readAll(f), QByteArray("[general]\r\nver=95\r\n\r\n[Agent]\r\na1=\r\n"));
    QVERIFY(IniDeleteKey(f, QStringLiteral("general"), QStringLiteral("upgrade")));
    QVERIFY(IniDeleteKey(f, QStringLiteral("nosuch"), QStringLiteral("ver")));
    QCOMPARE(readAll(f), QByteArray("[general]\r\nver=95\r\n\r\n[Agent]\r\na1=\r\n"));
  }

  void outsideEditCountsAtNextRead() {
    const QString f = file("edit.ini");
    QVERIFY(IniWriteString(f, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("1")));
    writeAll(f, "[s]\nk=2\n");
    QCOMPARE(IniReadString(f, QStringLiteral("s"), QStringLiteral("k"), {}), QStringLiteral("2"));
  }

  void unwritableFileIsReported() {
    QVERIFY(!IniWriteString(file("nosuchdir/x.ini"), QStringLiteral("s"), QStringLiteral("k"),
                            QStringLiteral("1")));
    // A file that cannot be read (met as the file system gives it to a user
    // without the rights, whoever runs the test) is not replaced by one
    // holding only the new key, nor has a key taken out.
    const QString f = file("locked.ini");
    writeAll(f, "[s]\nk=1\nother=2\n");
    os::filefaults::denyReading(f);
    QVERIFY(!IniWriteString(f, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("9")));
    QVERIFY(!IniDeleteKey(f, QStringLiteral("s"), QStringLiteral("k")));
    QCOMPARE(IniReadString(f, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("none")),
             QStringLiteral("none"));
    os::filefaults::clear();
    QCOMPARE(readAll(f), QByteArray("[s]\nk=1\nother=2\n"));
    QVERIFY(IniWriteString(f, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("9")));
    QCOMPARE(readAll(f), QByteArray("[s]\nk=9\nother=2\n"));
  }

  void programIniAndItsMessage() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    ScriptedResponder r;
    QCOMPARE(IniFileName(), fx.dir() + QStringLiteral("/cw.ini"));
    QVERIFY(IniFileExists(true));
    QVERIFY(r.shown().isEmpty());
    QVERIFY(QFile::remove(IniFileName()));
    QVERIFY(!IniFileExists(false));
    QVERIFY(r.shown().isEmpty());
    QVERIFY(!IniFileExists(true));
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral("配置文件") + fx.dir() + QStringLiteral("/cw.ini 文件不存在！")});
  }

  // The configuration an installation ships.
  void shippedDefaults_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data version") << "general"
                                  << "ver"
                                  << "95";
    QTest::newRow("no upgrade switch") << "general"
                                       << "upgrade"
                                       << "<none>";
    QTest::newRow("quick buttons") << "PzSr"
                                   << "custom"
                                   << "设置/从税票等生成";
    QTest::newRow("no voucher title") << "PzSr"
                                      << "Title"
                                      << "<none>";
    QTest::newRow("no data root") << "DATA"
                                  << "DataRootDir"
                                  << "<none>";
    QTest::newRow("exe1") << "exitExe"
                          << "exe1"
                          << "360Tray.exe";
    QTest::newRow("pmp1") << "exitExe"
                          << "pmp1"
                          << "360";
    QTest::newRow("exe2") << "exitExe"
                          << "exe2"
                          << "QQPCTray.exe";
    QTest::newRow("pmp2") << "exitExe"
                          << "pmp2"
                          << "电脑管家";
    QTest::newRow("ShowMultiJD") << "RunParams"
                                 << "ShowMultiJD"
                                 << "1";
    QTest::newRow("CheckMultiJD") << "RunParams"
                                  << "CheckMultiJD"
                                  << "1";
    QTest::newRow("XLS_WPS") << "RunParams"
                             << "XLS_WPS"
                             << "1";
    QTest::newRow("no input-method tip yet") << "RunParams"
                                             << "IME_chn"
                                             << "<none>";
    QTest::newRow("Fit2Screen") << "Screen"
                                << "Fit2Screen"
                                << "1";
    QTest::newRow("WhichMode") << "Screen"
                               << "WhichMode"
                               << "1";
    QTest::newRow("no agent") << "Agent"
                              << "a1"
                              << "<none>";
  }
  void shippedDefaults() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    InstallFixture fx;
    QVERIFY(fx.isValid());
    QCOMPARE(IniReadString(IniFileName(), section, key, QStringLiteral("<none>")), expected);
  }
};

QTEST_GUILESS_MAIN(TstMyIniFile)
#include "tst_myinifile.moc"
