// Building a database file from a source: the build steps, and failures
// that leave nothing behind.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "accountsets/SystemDbBuilder.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyPassword.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

const char* const kPassword = "1234567890";

bool Write(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// Rows of a file built here, read with its own password.
QStringList Rows(const QString& path, const QString& sql, const QStringList& columns) {
  QStringList out;
  try {
    jetdb::Dataset q;
    q.setConnection(jetdb::Connection::open(path, QString::fromLatin1(kPassword)));
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      QStringList row;
      for (const QString& c : columns) row << FieldText(q.fieldByName(c));
      out << row.join(QLatin1Char('|'));
    }
  } catch (const jetdb::Error& e) {
    out << QStringLiteral("error: ") + e.message();
  }
  return out;
}

const char* const kItems =
    "CREATE TABLE items (\n"
    "  zdbh byte DEFAULT 0,\n"
    "  bh   short DEFAULT 0,\n"
    "  mc   text(20),\n"
    "  py   text(20),\n"
    "  wb   text(20),\n"
    "  mm   text(128),\n"
    "  mj   bit\n"
    ");\n";

}  // namespace

class TstSystemDbBuilder : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

 private Q_SLOTS:
  void init() { QVERIFY(m_dir.isValid()); }

  void loadsCsvFilesAndFillsCodes() {
    QVERIFY(Write(path("db/t.sql"), QString::fromUtf8(kItems) +
                                        "INSERT INTO items (mc, py) VALUES ('银行存款', 'own');\n"
                                        "@csv items seed/items/*.csv zdbh\n"
                                        "@csv items seed/none.csv\n"
                                        "@codes items 2\n"));
    QVERIFY(Write(path("seed/items/7.csv"),
                  "# items of system 7\n"
                  "bh,mc,mj\n"
                  "5,\"  工程一\",1\n"
                  "6,,0\n"
                  "3,\"\",\n"));
    QVERIFY(Write(path("seed/items/12.csv"), "bh,mc\n1,现金\n"));
    QString error;
    QVERIFY2(BuildSystemDatabase(path("db/t.sql"), m_dir.path(), path("t.mdb"), kPassword, &error),
             qPrintable(error));
    QVERIFY(!QFile::exists(path("t.mdb.building")));
    QCOMPARE(Rows(path("t.mdb"), "select * from items order by zdbh, bh", Columns("zdbh bh mc py wb mj")),
             QStringList({"0|0|银行存款|own|" + WubiCodesMid("银行存款", 1, 2) + "|False", "7|3||||False",
                          "7|5|  工程一|" + PinyinInitialsMid("  工程一", 1, 2) + "|" +
                              WubiCodesMid("  工程一", 1, 2) + "|True",
                          "7|6|-|||False", "12|1|现金|xj|" + WubiCodesMid("现金", 1, 2) + "|False"}));
  }

  void savedQueriesWithParameters() {
    QVERIFY(Write(path("db/q.sql"), QString::fromUtf8(kItems) +
                                        "INSERT INTO items (bh, mc) VALUES (1, 'a');\n"
                                        "INSERT INTO items (bh, mc) VALUES (2, 'b');\n"
                                        "@queries q.queries\n"));
    QVERIFY(Write(path("db/q.queries"),
                  "@family test\n"
                  "@query base\n"
                  "PARAMETERS myFzBH Long;\n"
                  "SELECT * FROM items WHERE bh>=myFzBH\n"
                  "@query listing\n"
                  "SELECT mc FROM base ORDER BY mc DESC\n"));
    QString error;
    QVERIFY2(BuildSystemDatabase(path("db/q.sql"), m_dir.path(), path("q.mdb"), kPassword, &error),
             qPrintable(error));
    auto db = jetdb::Connection::open(path("q.mdb"), QString::fromLatin1(kPassword));
    QCOMPARE(db->queryNames().size(), 2);
    QCOMPARE(db->parameterNames("select * from listing"), QStringList({"myfzbh"}));
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql("select * from listing");
    q.setParameterValues({"1"});
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldByName("mc").asString(), QStringLiteral("b"));
  }

  // The @hash step hashes a shipped password as login reads a typed one
  // (trimmed, lower-cased), so the shipped password logs in.
  void hashedPasswordsLogIn() {
    QVERIFY(Write(path("db/h.sql"), QString::fromUtf8(kItems) +
                                        "INSERT INTO items (bh, mm) VALUES (1, ' Secret ');\n"
                                        "INSERT INTO items (bh, mm) VALUES (2, '');\n"
                                        "@hash items mm\n"));
    QString error;
    QVERIFY2(BuildSystemDatabase(path("db/h.sql"), m_dir.path(), path("h.mdb"), kPassword, &error),
             qPrintable(error));
    const QStringList stored = Rows(path("h.mdb"), "select mm from items order by bh", {"mm"});
    QCOMPARE(stored.size(), 2);
    QVERIFY2(PasswordMatches(stored[0], "secret"), qPrintable(stored[0]));
    QVERIFY(PasswordMatches(stored[0], " SECRET"));
    QVERIFY(!PasswordMatches(stored[0], "Secre"));
    QVERIFY(PasswordMatches(stored[1], ""));
    QVERIFY(!PasswordMatches(stored[1], "x"));
  }

  // A failed build names the source line and the reason, and leaves the
  // old file as it was and no partial file.
  void failuresLeaveNothing_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("csvName");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("error");
    QTest::newRow("statement") << "INSERT INTO nothing VALUES (1);\n"
                               << ""
                               << ""
                               << "f.sql:10: ";
    QTest::newRow("unknown column") << "@csv items seed/f.csv\n"
                                    << "f.csv"
                                    << "bh,xx\n1,2\n"
                                    << "items has no column xx";
    QTest::newRow("field count") << "@csv items seed/f.csv\n"
                                 << "f.csv"
                                 << "bh,mc\n1\n"
                                 << "row 2 has 1 fields, the header 2";
    QTest::newRow("file name out of range") << "@csv items seed/*.csv zdbh\n"
                                            << "300.csv"
                                            << "bh\n1\n"
                                            << "zdbh: out of range \"300\"";
    QTest::newRow("yes/no value") << "@csv items seed/f.csv\n"
                                  << "f.csv"
                                  << "bh,mj\n1,2\n"
                                  << "mj: not a yes/no value \"2\"";
    QTest::newRow("too wide") << "@csv items seed/f.csv\n"
                              << "f.csv"
                              << "mc\n" + QString(21, QLatin1Char('x')) + "\n"
                              << "row 2: ";
    QTest::newRow("bad csv") << "@csv items seed/f.csv\n"
                             << "f.csv"
                             << "bh,mc\n1,\"a\n"
                             << "a quoted field is not closed";
    QTest::newRow("codes of an unknown table") << "@codes nothing 40\n"
                                               << ""
                                               << ""
                                               << "no table nothing above";
    QTest::newRow("queries file missing") << "@queries none.queries\n"
                                          << ""
                                          << ""
                                          << "cannot read";
    QTest::newRow("query that does not translate") << "@queries bad.queries\n"
                                                   << ""
                                                   << ""
                                                   << "broken: ";
  }
  void failuresLeaveNothing() {
    QFETCH(QString, source);
    QFETCH(QString, csvName);
    QFETCH(QString, csv);
    QFETCH(QString, error);
    QVERIFY(Write(path("db/f.sql"), QString::fromUtf8(kItems) + source));
    if (!csvName.isEmpty()) QVERIFY(Write(path("seed/" + csvName), csv));
    QVERIFY(Write(path("db/bad.queries"), "@family f\n@query broken\nSELECT FROM WHERE\n"));
    QVERIFY(Write(path("f.mdb"), "the old file"));
    QString got;
    QVERIFY(!BuildSystemDatabase(path("db/f.sql"), m_dir.path(), path("f.mdb"), kPassword, &got));
    QVERIFY2(got.contains(error), qPrintable(got));
    QVERIFY2(got.startsWith(path("db/f.sql")), qPrintable(got));
    QVERIFY(!QFile::exists(path("f.mdb.building")));
    QFile old(path("f.mdb"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file"));
  }
};

QTEST_MAIN(TstSystemDbBuilder)
#include "tst_systemdbbuilder.moc"
