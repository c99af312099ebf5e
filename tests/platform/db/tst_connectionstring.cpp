// Connection strings: any path or password is taken whole, whatever it
// holds; hand-written strings read as ADO reads them.

#include <QRandomGenerator>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "tests/platform/db/DbFixture.h"

using jetdb::Connection;
using jetdb::parseConnectionString;
using jetdb::quoteConnectionValue;
using Pairs = QList<QPair<QString, QString>>;

class TstConnectionString : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<dbfixture::Files> m_files;  // one file, copied into each folder

  // Both values go through quoteConnectionValue so that a ';', '=' or quote inside them cannot end
  // the value or start a key; the fuzz test relies on the pairs coming back in this order, data
  // source first.
  static QString connectionString(const QString& path, const QString& password) {
    return QStringLiteral("data source=") + quoteConnectionValue(path) +
           QStringLiteral(";database password=") + quoteConnectionValue(password) + QLatin1Char(';');
  }

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<dbfixture::Files>(false); }

  // A folder whose name holds separators, quotes or a key of its own.
  void pathsAreTakenWhole_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("semicolon") << QStringLiteral("a;b");
    // Left unquoted, this folder name would give the string a second data source key, and the path
    // compared below would come out cut short.
    QTest::newRow("a later data source") << QStringLiteral("x;data source=elsewhere");
    QTest::newRow("equals") << QStringLiteral("k=v");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("single quote") << QStringLiteral("O'Brien");
    // The parser trims blanks around unquoted values, so only quoting keeps these leading and
    // trailing blanks in the path.
    QTest::newRow("blanks around") << QStringLiteral(" padded ");
    QTest::newRow("plain") << QStringLiteral("账套数据");
  }
  void pathsAreTakenWhole() {
    QFETCH(QString, folder);
    const QString dir = m_dir.filePath(folder);
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/cw1.mdb");
    // QFile::copy does not overwrite an existing file, so anything already at this path is removed
    // first.
    QFile::remove(path);
    QVERIFY(QFile::copy(m_files->master(), path));
    auto db = Connection::openConnectionString(connectionString(path, dbfixture::kPassword));
    QCOMPARE(db->path(), path);
  }

  void readsAsAdoDoes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pairs>("pairs");
    QTest::newRow("plain") << QStringLiteral("data source=/d/cw1.mdb;database password=123;")
                           << Pairs{{"data source", "/d/cw1.mdb"}, {"database password", "123"}};
    // The key is matched without regard to case and comes back lower-case; blanks around the key
    // and an unquoted value are dropped, but the blank inside the value stays.
    QTest::newRow("blanks of unquoted values")
        << QStringLiteral(" Data Source = /d/a b.mdb ;") << Pairs{{"data source", "/d/a b.mdb"}};
    // Inside double quotes a ';' is part of the value, and each doubled quote reads as one quote.
    QTest::newRow("double quotes, doubled inside")
        << QStringLiteral("data source=\"/d/a;\"\"b\"\".mdb\";pwd=x")
        << Pairs{{"data source", "/d/a;\"b\".mdb"}, {"pwd", "x"}};
    QTest::newRow("single quotes") << QStringLiteral("pwd='a;b=c' ;data source=/x")
                                   << Pairs{{"pwd", "a;b=c"}, {"data source", "/x"}};
    // A part with no '=' gives no pair and is skipped without an error.
    QTest::newRow("part without equals") << QStringLiteral("junk;pwd=1") << Pairs{{"pwd", "1"}};
    QTest::newRow("empty") << QString() << Pairs{};
  }
  void readsAsAdoDoes() {
    QFETCH(QString, text);
    QFETCH(Pairs, pairs);
    QCOMPARE(parseConnectionString(text), pairs);
  }

  void unclosedQuoteIsRefused() {
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, parseConnectionString(QStringLiteral("data source=\"/d/a.mdb")));
    // Opening a connection from such a string fails with the same error as parsing it.
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::openConnectionString(QStringLiteral("pwd='x")));
  }

  // Any two values come back as they went in.
  void fuzzedValuesRoundTrip() {
    // A fixed seed makes each run use the same 3000 value pairs, so a failure can be repeated.
    QRandomGenerator rng(16);
    const QString alphabet = QStringLiteral(" ;=\"'a/\\.中\t");
    for (int i = 0; i < 3000; ++i) {
      QString a, b;
      // Lengths run from 0 to 11, so empty values are covered too.
      for (int n = int(rng.bounded(12)); n > 0; --n) a += alphabet.at(int(rng.bounded(int(alphabet.size()))));
      for (int n = int(rng.bounded(12)); n > 0; --n) b += alphabet.at(int(rng.bounded(int(alphabet.size()))));
      const Pairs pairs = parseConnectionString(connectionString(a, b));
      QCOMPARE(pairs.size(), 2);
      QCOMPARE(pairs.at(0).second, a);
      QCOMPARE(pairs.at(1).second, b);
    }
  }
};

QTEST_GUILESS_MAIN(TstConnectionString)
#include "tst_connectionstring.moc"
