// The one check of a name written into SQL between brackets, and the places
// that rely on it: saved-query names and the names a CREATE TABLE defines.

#include <QTemporaryDir>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/db/SqlName.h"

class TstSqlName : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  jetdb::ConnectionPtr m_tables, m_queries;
  jetdb::ConnectionPtr database(const QString& name) {
    const QString path = m_dir.filePath(name);
    jetdb::Connection::create(path, QStringLiteral("pw"));
    return jetdb::Connection::open(path, QStringLiteral("pw"));
  }

 private Q_SLOTS:
  void initTestCase() {
    m_tables = database(QStringLiteral("tables.mdb"));
    m_queries = database(QStringLiteral("queries.mdb"));
  }
  void names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "kjkmGL" << true;
    QTest::newRow("Chinese") << "凭证_2024" << true;
    QTest::newRow("inner blank") << "my table" << true;
    QTest::newRow("64 characters") << QString(64, u'a') << true;
    QTest::newRow("65 characters") << QString(65, u'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("closing bracket") << "a]; drop table x" << false;
    QTest::newRow("opening bracket") << "a[b" << false;
    QTest::newRow("double quote") << "a\"b" << false;
    QTest::newRow("single quote") << "a'b" << false;
    QTest::newRow("back quote") << "a`b" << false;
    QTest::newRow("point") << "a.b" << false;
    QTest::newRow("semicolon") << "a;b" << false;
    QTest::newRow("line break") << "a\nb" << false;
  }
  void names() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(jetdb::isValidName(name), valid);
    // A saved query and a created table take exactly the names the check lets through.
    bool created = true;
    try {
      m_tables->execute(QStringLiteral("CREATE TABLE [%1] (x long)").arg(name));
    } catch (const jetdb::Error&) {
      created = false;
    }
    QCOMPARE(created, valid);
    bool saved = true;
    try {
      m_queries->createQuery(name, QStringLiteral("SELECT 1 AS one"));
    } catch (const jetdb::Error&) {
      saved = false;
    }
    QCOMPARE(saved, valid && name == name.trimmed());
  }
};

QTEST_MAIN(TstSqlName)
#include "tst_sqlname.moc"
