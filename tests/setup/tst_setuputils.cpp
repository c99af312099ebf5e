/*
 * Tests the setup helpers: version numbers, reading an installed program's version, loading and
 * checking a payload manifest, editing INI files, xlsx detection, finding account-set databases,
 * process lookup, desktop Exec quoting and special folders. The payload cases start from the built
 * payload that LEDGERLY_SETUP_PAYLOAD names. Each one rebuilds the manifest with a single change,
 * writes it into a new folder whose files entry links to the built files, and loads that folder.
 * The anonymous helpers write files and rebuild manifest end lines; damagedPayload first checks
 * that withEndLine reproduces the built manifest byte for byte.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "setup/MySetupUtils.h"
#include "setup/Payload.h"
#include "tests/support/FileDigest.h"

namespace {

// Creates the parent folders first and ignores whether that worked. It succeeds only when the file
// opens truncated and the whole array is written; an empty array therefore succeeds whenever the
// open does.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The manifest's lines with an end line that vouches for them, as the build
// writes it; count -1 counts the file lines.
QByteArray withEndLine(const QList<QByteArray>& lines, int count = -1) {
  // Each line gets a '\n'. The end line is "end <count> <SHA-256 hex of the body>". For example,
  // {"v","file 1 h a"} gives the body "v\nfile 1 h a\n" and "end 1 <hex>". Passing a count lets a
  // test claim a file count that differs from the body while the digest still matches.
  QByteArray body;
  int files = 0;
  for (const QByteArray& l : lines) {
    body += l + '\n';
    // Only lines starting with "file " are counted; the header and version lines are not.
    files += l.startsWith("file ") ? 1 : 0;
  }
  return body + "end " + QByteArray::number(count < 0 ? files : count) + ' ' +
         QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

}  // namespace

class TstSetupUtils : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;

 private Q_SLOTS:
  void initTestCase() { QVERIFY(m_tmp.isValid()); }

  void versionNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown");
    // text() shows the first two numbers, then the last two inside full-width parentheses:
    // 3.96.4.2026 becomes "3.96（4.2026）".
    QTest::newRow("four numbers") << "3.96.4.2026" << true << "3.96（4.2026）";
    // Blanks and a line end around the text are accepted.
    QTest::newRow("line end") << " 3.96.4.2026\n" << true << "3.96（4.2026）";
    // Each part may range from 0 to 65535. Exactly four parts are needed, and an empty, signed or
    // non-digit part is refused.
    QTest::newRow("largest") << "65535.0.0.65535" << true << "65535.0（0.65535）";
    QTest::newRow("two numbers") << "3.96" << false << "";
    QTest::newRow("above 16 bits") << "3.96.4.70000" << false << "";
    QTest::newRow("sign") << "3.96.4.-1" << false << "";
    QTest::newRow("letters") << "3.96.x.1" << false << "";
    QTest::newRow("empty part") << "3..4.1" << false << "";
  }
  void versionNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    setup::VersionNumbers v;
    QCOMPARE(setup::ParseVersionNumbers(text, &v), valid);
    // The parsed value is checked only when parsing is expected to succeed.
    if (valid) QCOMPARE(v.text(), shown);
  }

  // compare() returns -1, 0 or 1 from the first field that differs. Against {3,95,9,9999}, 96 > 95
  // decides on 1 although both later fields are smaller.
  void versionOrder() {
    setup::VersionNumbers a{3, 96, 4, 2026};
    QCOMPARE(a.compare({3, 96, 4, 2026}), 0);
    QCOMPARE(a.compare({3, 96, 4, 2027}), -1);
    QCOMPARE(a.compare({3, 96, 5, 0}), -1);
    QCOMPARE(a.compare({3, 95, 9, 9999}), 1);
    QCOMPARE(a.compare({4, 0, 0, 0}), -1);
  }

  // A program without a version file, or with a damaged one, counts as 0.0.0.0.
  void installedVersion() {
    // The version is read from a sibling file, the program path plus ".version"; the program file
    // itself never exists here.
    const QString program = m_tmp.filePath(QStringLiteral("v/ledgerly"));
    QCOMPARE(setup::GetFileVersionNumbers(program).text(), QStringLiteral("0.0（0.0）"));
    QVERIFY(writeBytes(program + QStringLiteral(".version"), "3.97.1.2\n"));
    QCOMPARE(setup::GetFileVersionNumbers(program).text(), QStringLiteral("3.97（1.2）"));
    // A hundred nines form one part far beyond 16 bits, so parsing fails and the version falls
    // back to zeros.
    QVERIFY(writeBytes(program + QStringLiteral(".version"), QByteArray(100, '9')));
    QCOMPARE(setup::GetFileVersionNumbers(program).text(), QStringLiteral("0.0（0.0）"));
  }

  // A payload is taken only whole: every listed file there, of its size and
  // hash, under a path inside the payload, and the list itself whole and as
  // built (its end line counts its files and holds its digest).
  void damagedPayload_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");  // empty: accepted
    QTest::newRow("intact") << ""
                            << "";
    QTest::newRow("content changed") << "hash"
                                     << "安装文件已损坏：cw.ini";
    QTest::newRow("size changed") << "size"
                                  << "安装文件的大小不对：cw.ini";
    QTest::newRow("file missing") << "missing"
                                  << "缺少安装文件 cw.in";
    QTest::newRow("outside the payload") << "dotdot"
                                         << "无法识别";
    QTest::newRow("absolute path") << "absolute"
                                   << "无法识别";
    QTest::newRow("listed twice") << "twice"
                                  << "无法识别";
    QTest::newRow("no version") << "noversion"
                                << "安装文件清单中没有版本号";
    QTest::newRow("other format") << "header"
                                  << "安装文件清单的格式不对";
    QTest::newRow("no manifest") << "nomanifest"
                                 << "找不到安装文件清单";
    QTest::newRow("cut to 12 lines") << "cut"
                                     << "安装文件清单不完整（缺少结束行）";
    QTest::newRow("version edited") << "edited"
                                    << "安装文件清单已损坏（与其校验值不符）";
    QTest::newRow("a file line dropped, digest made again") << "dropped"
                                                            << "安装文件清单已损坏（文件数与结束行不符）";
  }
  void damagedPayload() {
    QFETCH(QString, change);
    QFETCH(QString, error);
    // LEDGERLY_SETUP_PAYLOAD is a compile-time definition holding the built payload folder.
    const QString built = QStringLiteral(LEDGERLY_SETUP_PAYLOAD);
    const QByteArray original = FileBytes(built + QStringLiteral("/manifest"));
    // The final '\n' leaves an empty last item, so the last two items are the end line and that
    // empty item.
    QList<QByteArray> lines = original.split('\n');
    // More than 14 lines means the 12-line cut below certainly leaves out the end line and some
    // file lines.
    QVERIFY(lines.size() > 14);
    // Proves the helper writes the build's format, so every rebuilt manifest differs from the
    // original only by the row's change.
    QCOMPARE(withEndLine(lines.mid(0, lines.size() - 2)), original);
    lines = lines.mid(0, lines.size() - 2);  // without the end line
    int ini = -1;
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].endsWith(" cw.ini")) ini = i;
    }
    QVERIFY(ini > 0);
    // A file line is "file <size> <hash> <path>", so parts[1], parts[2] and parts[3] are the size,
    // hash and path.
    QList<QByteArray> parts = lines[ini].split(' ');
    // 64 hex characters keep the length of a SHA-256 digest while changing its value.
    if (change == QStringLiteral("hash")) parts[2] = QByteArray(64, 'a');
    if (change == QStringLiteral("size")) parts[1] = QByteArray::number(parts[1].toLongLong() + 1);
    // cw.in is listed under its own size and hash, but no such file exists among the files.
    if (change == QStringLiteral("missing")) parts[3] = "cw.in";
    if (change == QStringLiteral("dotdot")) parts[3] = "../manifest";
    if (change == QStringLiteral("absolute")) parts[3] = "/etc/hostname";
    lines[ini] = parts.join(' ');
    // Inserting a copy before the line lists the same path twice.
    if (change == QStringLiteral("twice")) lines.insert(ini, lines[ini]);
    if (change == QStringLiteral("noversion")) lines.removeAt(1);
    if (change == QStringLiteral("header")) lines[0] = "ledgerly-payload 2";
    // Every rebuilt list gets a fresh end line with the right count and digest, so only the rule
    // the row targets can fail.
    QByteArray manifest = withEndLine(lines);
    // A list cut at a line end, or edited after it was built.
    if (change == QStringLiteral("cut")) manifest = original.split('\n').mid(0, 12).join('\n') + '\n';
    if (change == QStringLiteral("edited"))
      manifest = QByteArray(original).replace("\nversion 3.96.4.2026\n", "\nversion 3.99.4.2026\n");
    if (change == QStringLiteral("dropped")) {
      lines.removeAt(ini);
      // The digest is made again over the shorter list, but the count comes from the original's
      // file lines, one more than are listed now.
      manifest = withEndLine(lines, int(original.count("\nfile ")));
    }
    // Guards each changing row against a replacement that silently matched nothing.
    QVERIFY(change.isEmpty() || change == QStringLiteral("nomanifest") || manifest != original);
    const QString folder = m_tmp.filePath(QStringLiteral("payload-") + change);
    QVERIFY(QDir().mkpath(folder));
    // The built files entry is a symbolic link. The new folder links to its target, so the
    // payload's files are shared rather than copied.
    QVERIFY(QFile::link(QFileInfo(built + QStringLiteral("/files")).symLinkTarget(),
                        folder + QStringLiteral("/files")));
    if (change != QStringLiteral("nomanifest"))
      QVERIFY(writeBytes(folder + QStringLiteral("/manifest"), manifest));
    setup::Payload p;
    QString why;
    // LoadPayload should succeed only for the intact and unchanged rows. Failures are matched by a
    // part of the message in why.
    QCOMPARE(setup::LoadPayload(folder, &p, &why), error.isEmpty());
    if (error.isEmpty()) {
      QCOMPARE(p.version.text(), QStringLiteral("3.96（4.2026）"));
      // carries() takes paths relative to the files folder.
      QVERIFY(p.carries(QStringLiteral("ledgerly")));
      QVERIFY(p.carries(QStringLiteral("sysdata/cwSys.mdb")));
    } else {
      QVERIFY2(why.contains(error), qPrintable(why));
    }
  }

  void writeIniValue_data() {
    QTest::addColumn<QByteArray>("before");  // "-" for no file
    QTest::addColumn<QByteArray>("after");
    // The section and key are matched without regard to letter case. The matching line is
    // rewritten with the key as given, and all other lines stay byte for byte.
    QTest::newRow("replaced, letter case ignored")
        << QByteArray("[general]\nver=95\n\n[runparams]\nShowMultiJD=1\nxls_wps=0\n\n[Screen]\n")
        << QByteArray("[general]\nver=95\n\n[runparams]\nShowMultiJD=1\nXLS_WPS=1\n\n[Screen]\n");
    // ";XLS_WPS" is a comment and does not match. The new line goes after the section's last
    // non-blank line, before the blank line that separates sections.
    QTest::newRow("added to its section")
        << QByteArray("[RunParams]\nShowMultiJD=1\n;XLS_WPS=0\n\n[Screen]\nFit2Screen=1\n")
        << QByteArray("[RunParams]\nShowMultiJD=1\n;XLS_WPS=0\nXLS_WPS=1\n\n[Screen]\nFit2Screen=1\n");
    // A missing section is appended after a blank line, and the unterminated last line gets its
    // '\n'.
    QTest::newRow("section added") << QByteArray("[general]\nver=95")
                                   << QByteArray("[general]\nver=95\n\n[RunParams]\nXLS_WPS=1\n");
    // CRLF line ends in the file are kept in the rewritten line.
    QTest::newRow("line ends kept") << QByteArray("[RunParams]\r\nXLS_WPS=0\r\n[Temp]\r\n")
                                    << QByteArray("[RunParams]\r\nXLS_WPS=1\r\n[Temp]\r\n");
    // With no file but an existing folder, a new file holding only the section and key is created.
    QTest::newRow("no file") << QByteArray("-") << QByteArray("[RunParams]\nXLS_WPS=1\n");
  }
  void writeIniValue() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Each row writes its own file, named after its data tag, so rows cannot see each other's
    // results.
    const QString file =
        m_tmp.filePath(QStringLiteral("ini/") + QString::fromUtf8(QTest::currentDataTag()) + ".ini");
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    if (before != "-") QVERIFY(writeBytes(file, before));
    QVERIFY(setup::WriteIniValue(file, QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"),
                                 QStringLiteral("1")));
    QCOMPARE(FileBytes(file), after);
  }

  // Unlike the "no file" row, here the folder is missing, so the write fails and reports a
  // non-empty error.
  void iniInAMissingFolderIsAFailure() {
    QString error;
    QVERIFY(!setup::WriteIniValue(m_tmp.filePath(QStringLiteral("none/cw.ini")), QStringLiteral("RunParams"),
                                  QStringLiteral("XLS_WPS"), QStringLiteral("1"), &error));
    QVERIFY(!error.isEmpty());
  }

  void xlsxContent() {
    // The zip signature alone is not enough, and a missing file is not xlsx; the payload's own
    // xlsx file passes.
    QVERIFY(writeBytes(m_tmp.filePath(QStringLiteral("x/zip.xls")), QByteArray("PK\x03\x04 just a zip")));
    QVERIFY(!setup::IsXlsxContent(m_tmp.filePath(QStringLiteral("x/zip.xls"))));
    QVERIFY(!setup::IsXlsxContent(m_tmp.filePath(QStringLiteral("x/none.xls"))));
    QVERIFY(setup::IsXlsxContent(QStringLiteral(LEDGERLY_SETUP_PAYLOAD) +
                                 QStringLiteral("/files/sysdata/bbdy_zd1.xlsx")));
  }

  // cwN.mdb with N from 1 upward counts, either at the top level or in sysdata. cw0, the system
  // databases, .ldb files and deeper folders do not.
  void accountSetDatabases_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("found");
    QTest::newRow("system databases only")
        << QStringList{"sysdata/cwSys.mdb", "sysdata/cwFrm.mdb", "sysdata/cwWrk.mdb", "cwSys.mdb"} << false;
    QTest::newRow("cw0") << QStringList{"sysdata/cw0.mdb"} << false;
    QTest::newRow("in sysdata") << QStringList{"sysdata/cwSys.mdb", "sysdata/cw3.mdb"} << true;
    QTest::newRow("two digits, top level") << QStringList{"cw27.mdb"} << true;
    QTest::newRow("lock file only") << QStringList{"sysdata/cw1.ldb"} << false;
    QTest::newRow("deeper") << QStringList{"其他/cw1.mdb"} << false;
  }
  void accountSetDatabases() {
    QFETCH(QStringList, files);
    QFETCH(bool, found);
    // Each row gets its own folder named after its data tag, and the path is passed with a
    // trailing slash.
    const QString folder =
        m_tmp.filePath(QStringLiteral("sets-") + QString::fromUtf8(QTest::currentDataTag())) + '/';
    for (const QString& f : files) QVERIFY(writeBytes(folder + f, "x"));
    QCOMPARE(setup::HasAccountSetDatabases(folder), found);
  }

  void findProc() {
    // "ledgerly" is found despite the different letter case. A longer name that starts with it is
    // not found, and an empty process list finds nothing.
    os::ProcessInfo p;
    p.names = {QStringLiteral("LEDGERLY"), QStringLiteral("C:\\Program\\LEDGERLY")};
    QVERIFY(setup::FindProc(QStringLiteral("ledgerly"), {p}));
    QVERIFY(!setup::FindProc(QStringLiteral("ledgerly-xlsreader"), {p}));
    QVERIFY(!setup::FindProc(QStringLiteral("ledgerly"), {}));
  }

  void desktopExec_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/home/a/澄川财务/ledgerly"
                           << "\"/home/a/澄川财务/ledgerly\"";
    QTest::newRow("blank") << "/home/a/my books/ledgerly"
                           << "\"/home/a/my books/ledgerly\"";
    QTest::newRow("reserved") << "/h/a\"b`c$d/ledgerly"
                              << "\"/h/a\\\\\"b\\\\`c\\\\$d/ledgerly\"";
    // One backslash in the path becomes four in the value: one for quoting, then each one doubled.
    QTest::newRow("backslash") << "/h/a\\b/ledgerly"
                               << "\"/h/a\\\\\\\\b/ledgerly\"";
    // A % is doubled so that it does not read as a field code.
    QTest::newRow("percent") << "/h/100%/ledgerly"
                             << "\"/h/100%%/ledgerly\"";
  }
  void desktopExec() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(setup::DesktopExecValue(program), exec);
  }

  // GetSpecialFolder(1) gives HOME plus /Desktop here, since no user-dirs file exists under this
  // HOME. 2 gives XDG_DATA_HOME/applications, falling back to HOME/.local/share/applications. 7
  // and a relative HOME both give an empty string.
  void specialFolders() {
    const QString home = m_tmp.filePath(QStringLiteral("home"));
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("data")).toUtf8());
    QCOMPARE(setup::GetSpecialFolder(1), home + QStringLiteral("/Desktop"));
    QCOMPARE(setup::GetSpecialFolder(2), m_tmp.filePath(QStringLiteral("data/applications")));
    QCOMPARE(setup::GetSpecialFolder(7), QString());
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(setup::GetSpecialFolder(2), home + QStringLiteral("/.local/share/applications"));
    qputenv("HOME", "relative");
    QCOMPARE(setup::GetSpecialFolder(1), QString());
  }
};

// A core application is enough; none of these helpers needs widgets.
QTEST_GUILESS_MAIN(TstSetupUtils)
#include "tst_setuputils.moc"
