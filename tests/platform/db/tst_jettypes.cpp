// The Jet type table as the engine uses it: a column made with any type word
// reads back as that type, and the whole-number types hold their range and no
// more, in a column as in a declared parameter.

#include <QTest>

#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

// Each test function and each data row gets its own database from init(), so every row can create
// its own table t without meeting one made by an earlier row.
class TstJetTypes : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  // Counts the databases opened so far, so each init() opens a new file: first t0.mdb, then
  // t1.mdb, and so on.
  int m_case = 0;
  jetdb::ConnectionPtr m_db;

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(false); }
  // Runs before every test function and every data row, so m_db always points at a file no earlier
  // case has touched.
  void init() { m_db = m_files->open(QStringLiteral("t%1.mdb").arg(m_case++)); }
  // Drops this test's reference to the connection after each case; the next init() opens a
  // different file.
  void cleanup() { m_db.reset(); }

  void columnReadsBackAsDeclared_data() {
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<jetdb::FieldType>("type");
    QTest::addColumn<int>("size");
    // The size column is the declared text length read back: a bare "string" reads as 255, while a
    // bare "text" becomes a Memo of size 0, unlike "text(8)".
    QTest::newRow("string(20)") << "string(20)" << jetdb::FieldType::Text << 20;
    QTest::newRow("string") << "string" << jetdb::FieldType::Text << 255;
    QTest::newRow("text(8)") << "text(8)" << jetdb::FieldType::Text << 8;
    QTest::newRow("text") << "text" << jetdb::FieldType::Memo << 0;
    QTest::newRow("memo") << "memo" << jetdb::FieldType::Memo << 0;
    QTest::newRow("byte") << "byte" << jetdb::FieldType::Byte << 0;
    QTest::newRow("integer2") << "integer2" << jetdb::FieldType::Short << 0;
    QTest::newRow("long") << "long" << jetdb::FieldType::Long << 0;
    QTest::newRow("counter") << "counter" << jetdb::FieldType::AutoInc << 0;
    QTest::newRow("real") << "real" << jetdb::FieldType::Single << 0;
    QTest::newRow("float") << "float" << jetdb::FieldType::Double << 0;
    // A currency column reads back as Double, the same as float.
    QTest::newRow("currency") << "currency" << jetdb::FieldType::Double << 0;
    QTest::newRow("yesno") << "yesno" << jetdb::FieldType::Boolean << 0;
    QTest::newRow("timestamp") << "timestamp" << jetdb::FieldType::DateTime << 0;
    QTest::newRow("longbinary") << "longbinary" << jetdb::FieldType::Blob << 0;
    // A guid column reads back as Text 38 characters long.
    QTest::newRow("guid") << "guid" << jetdb::FieldType::Text << 38;
  }
  void columnReadsBackAsDeclared() {
    QFETCH(QString, declaration);
    QFETCH(jetdb::FieldType, type);
    QFETCH(int, size);
    // The declaration is spliced into the DDL as it stands, for example "CREATE TABLE t (c
    // string(20))".
    m_db->execute(QStringLiteral("CREATE TABLE t (c ") + declaration + QLatin1Char(')'));
    jetdb::Dataset q;
    q.setConnection(m_db);
    q.setSql(QStringLiteral("SELECT c FROM t"));
    // The table is empty, so the type and size come from the open result's column description, not
    // from any row.
    q.open();
    QCOMPARE(q.field(0).type(), type);
    QCOMPARE(q.field(0).size(), size);
  }

  void wholeNumbersHoldTheirRange_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("lo");
    QTest::addColumn<qint64>("hi");
    QTest::newRow("byte") << "byte" << qint64(0) << qint64(255);
    QTest::newRow("tinyint") << "tinyint" << qint64(0) << qint64(255);
    QTest::newRow("short") << "short" << qint64(-32768) << qint64(32767);
    QTest::newRow("smallint") << "smallint" << qint64(-32768) << qint64(32767);
    // The lower bound is written with LL so it is built in 64 bits; the literal 2147483648 does
    // not fit in an int.
    QTest::newRow("long") << "long" << qint64(-2147483648LL) << qint64(2147483647);
    QTest::newRow("integer4") << "integer4" << qint64(-2147483648LL) << qint64(2147483647);
  }
  void wholeNumbersHoldTheirRange() {
    QFETCH(QString, type);
    QFETCH(qint64, lo);
    QFETCH(qint64, hi);
    m_db->execute(QStringLiteral("CREATE TABLE t (n ") + type + QLatin1Char(')'));
    // The saved query declares p with the same type word as the column and returns p only where n
    // equals it, so each value must pass through both the column and the parameter.
    m_db->createQuery(QStringLiteral("q"), QStringLiteral("PARAMETERS p ") + type +
                                               QStringLiteral("; SELECT p AS v FROM t WHERE n = p"));
    for (const qint64 v : {lo, hi}) {
      const QString text = QString::number(v);
      m_db->execute(QStringLiteral("INSERT INTO t (n) VALUES (%1)").arg(text));
      // Each bound is inserted first and then bound to p, so the query finds exactly that row; for
      // byte, "255" comes back as "255".
      QCOMPARE(dbfixture::query(m_db, QStringLiteral("SELECT v FROM q"), {text}), QStringList({text}));
    }
    // One step past each bound, for example -1 and 256 for byte, must be refused both on insert
    // and when bound to the parameter; qint64 keeps hi + 1 from overflowing.
    for (const qint64 v : {lo - 1, hi + 1}) {
      const QString text = QString::number(v);
      QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                               m_db->execute(QStringLiteral("INSERT INTO t (n) VALUES (%1)").arg(text)));
      QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                               dbfixture::query(m_db, QStringLiteral("SELECT v FROM q"), {text}));
    }
  }

  // A parameter may be declared with any of Jet's type words; a binary one
  // takes no typed value.
  void parameterTypeWords_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nvarchar") << "nvarchar"
                              << "ab"
                              << "ab";
    QTest::newRow("longchar") << "longchar"
                              << "ab"
                              << "ab";
    QTest::newRow("integer1") << "integer1"
                              << "7"
                              << "7";
    QTest::newRow("float8") << "float8"
                            << "1.5"
                            << "1.5";
    QTest::newRow("decimal") << "decimal"
                             << "2.25"
                             << "2.25";
    // A true value given to a logical1 parameter reads back as -1.
    QTest::newRow("logical1") << "logical1"
                              << "true"
                              << "-1";
    QTest::newRow("counter") << "counter"
                             << "12"
                             << "12";
  }
  void parameterTypeWords() {
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    m_db->createQuery(QStringLiteral("q"),
                      QStringLiteral("PARAMETERS p ") + type + QStringLiteral("; SELECT p AS v"));
    // The saved query has no FROM clause, so it yields a single row holding the bound value as the
    // engine shows it.
    QCOMPARE(dbfixture::query(m_db, QStringLiteral("SELECT v FROM q"), {value}), QStringList({shown}));
  }
  void binaryParameterIsRefused() {
    // The error comes when the query is created, before any value is bound.
    QVERIFY_THROWS_EXCEPTION(
        jetdb::Error,
        m_db->createQuery(QStringLiteral("q"), QStringLiteral("PARAMETERS p longbinary; SELECT p AS v")));
  }
};

QTEST_GUILESS_MAIN(TstJetTypes)
#include "tst_jettypes.moc"
