// Reading the text sources of the shipped databases.

#include <QFile>
#include <QTest>

#include "accountsets/SystemDbSource.h"

namespace {

QString SourceFile(const QString& name) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/db/") + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

}  // namespace

class TstSystemDbSource : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void splitsStatementsAndSteps() {
    const QString text = QStringLiteral(
        "-- a comment; not a statement\n"
        "CREATE TABLE t (\n"
        "  a text(4),  -- trailing words\n"
        "  [b;c] short\n"
        ");\n"
        "\n"
        "INSERT INTO t (a) VALUES ('x;y'';\n-- z');\n"
        "@codes t 40\n"
        "@csv t seed/t/*.csv zdbh\n");
    QList<SourceStep> steps;
    QString error;
    QVERIFY2(ParseSqlSource(text, &steps, &error), qPrintable(error));
    QCOMPARE(steps.size(), 4);
    QCOMPARE(steps[0].kind, SourceStep::Statement);
    QCOMPARE(steps[0].line, 2);
    QVERIFY(steps[0].sql.startsWith(QLatin1String("CREATE TABLE t (")));
    QVERIFY(steps[0].sql.endsWith(QLatin1Char(')')));
    QCOMPARE(steps[1].sql, QStringLiteral("INSERT INTO t (a) VALUES ('x;y'';\n-- z')"));
    QCOMPARE(steps[2].kind, SourceStep::Codes);
    QCOMPARE(steps[2].args, QStringList({QStringLiteral("t"), QStringLiteral("40")}));
    QCOMPARE(steps[3].kind, SourceStep::Csv);
    QCOMPARE(steps[3].args.size(), 3);
  }

  // A ';' ends a statement where the engine would end it: not inside a
  // "double-quoted" text or a bracketed name.
  void readsStatementsAsTheEngineDoes() {
    const QString text = QStringLiteral(
        "INSERT INTO t (a, [b;1]) VALUES (\"x;\n-- y\", 2);\n"
        "-- between\n"
        "UPDATE t SET a = 'z' WHERE a = \"x\";  -- done\n");
    QList<SourceStep> steps;
    QString error;
    QVERIFY2(ParseSqlSource(text, &steps, &error), qPrintable(error));
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps[0].sql, QStringLiteral("INSERT INTO t (a, [b;1]) VALUES (\"x;\n-- y\", 2)"));
    QCOMPARE(steps[1].line, 4);
    QCOMPARE(steps[1].sql, QStringLiteral("UPDATE t SET a = 'z' WHERE a = \"x\""));
  }

  void refusesMalformedSources_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown step") << QStringLiteral("@load t\n")
                                  << QStringLiteral("line 1: unknown build step @load");
    QTest::newRow("missing argument")
        << QStringLiteral("\n@hash urGL\n") << QStringLiteral("line 2: wrong number of arguments for @hash");
    QTest::newRow("no semicolon") << QStringLiteral("CREATE TABLE t (a short)\n")
                                  << QStringLiteral("line 1: statement without ';'");
    QTest::newRow("open quote") << QStringLiteral("INSERT INTO t VALUES ('a);\n")
                                << QStringLiteral("line 1: statement without ';'");
    QTest::newRow("two on a line") << QStringLiteral("DROP TABLE a; DROP TABLE b;\n")
                                   << QStringLiteral("line 1: text after ';'");
  }
  void refusesMalformedSources() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QList<SourceStep> steps;
    QString got;
    QVERIFY(!ParseSqlSource(text, &steps, &got));
    QCOMPARE(got, error);
  }

  void readsColumnsOfCreateTable() {
    SourceTable t;
    QVERIFY(ParseCreateTable(QStringLiteral("CREATE TABLE wbGL2 (\n id counter PRIMARY KEY,\n mc text(20),\n"
                                            " [year] short DEFAULT 0,\n m1 double DEFAULT 0.0,\n"
                                            " pause bit,\n [memo] text ( 200 ))"),
                             &t));
    QCOMPARE(t.name, QStringLiteral("wbGL2"));
    QCOMPARE(t.columns.size(), 6);
    QCOMPARE(t.columns[0].type, QStringLiteral("counter"));
    QCOMPARE(t.columns[1].width, 20);
    QCOMPARE(t.columns[2].name, QStringLiteral("year"));
    QCOMPARE(t.columns[2].type, QStringLiteral("short"));
    QCOMPARE(t.columns[3].width, 0);
    QCOMPARE(t.columns[5].name, QStringLiteral("memo"));
    QCOMPARE(t.columns[5].width, 200);
    QCOMPARE(t.indexOf(QStringLiteral("YEAR")), 2);
    QVERIFY(!ParseCreateTable(QStringLiteral("CREATE UNIQUE INDEX a ON t (b)"), &t));
  }

  void readsSavedQueries() {
    const QString text = QStringLiteral(
        "-- header\n"
        "@family chart\n"
        "@query km0j\n"
        "SELECT * FROM kjkmGL\n"
        "ORDER BY [dm]\n"
        "\n"
        "@family base\n"
        "-- a note about the next query\n"
        "@query _1km1y_pzGL\n"
        "PARAMETERS myKjdm1 Text ( 255 ), myKjdm2 Text ( 255 ), myYear Short;\n"
        "SELECT * FROM pzGL WHERE (kjdm>=myKjdm1) And (kjdm<=myKjdm2) and (year=myYear)\n");
    QList<SavedQuerySource> queries;
    QString error;
    QVERIFY2(ParseQuerySource(text, &queries, &error), qPrintable(error));
    QCOMPARE(queries.size(), 2);
    QCOMPARE(queries[0].family, QStringLiteral("chart"));
    QCOMPARE(queries[0].sql, QStringLiteral("SELECT * FROM kjkmGL\nORDER BY [dm]"));
    QVERIFY(queries[0].parameters.isEmpty());
    QCOMPARE(queries[1].family, QStringLiteral("base"));
    QCOMPARE(queries[1].parameters.size(), 3);
    QCOMPARE(queries[1].parameters[0].name, QStringLiteral("myKjdm1"));
    QCOMPARE(queries[1].parameters[0].type, QStringLiteral("Text"));
    QCOMPARE(queries[1].parameters[2].type, QStringLiteral("Short"));
    QVERIFY(queries[1].sql.startsWith(QLatin1String("SELECT * FROM pzGL")));
  }

  void refusesMalformedQueries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("outside a family")
        << QStringLiteral("@query a\nSELECT 1\n") << QStringLiteral("line 1: a stands outside a family");
    QTest::newRow("twice, other case")
        << QStringLiteral("@family f\n@query Abc\nSELECT 1\n@query aBC\nSELECT 2\n")
        << QStringLiteral("line 4: aBC is defined twice");
    QTest::newRow("no sql") << QStringLiteral("@family f\n@query a\n\n@query b\nSELECT 1\n")
                            << QStringLiteral("line 4: a: no SQL");
    QTest::newRow("bad parameters") << QStringLiteral("@family f\n@query a\nPARAMETERS myYear;\nSELECT 1\n")
                                    << QStringLiteral("line 2: a: a parameter needs a name and a type");
    QTest::newRow("stray text") << QStringLiteral("SELECT 1\n")
                                << QStringLiteral("line 1: text outside a query");
  }
  void refusesMalformedQueries() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QList<SavedQuerySource> queries;
    QString got;
    QVERIFY(!ParseQuerySource(text, &queries, &got));
    QCOMPARE(got, error);
  }

  void readsCsv() {
    const QString text = QString(QChar(0xFEFF)) + QStringLiteral(
                                                      "# 会计制度目录, \"quoted\"\n"
                                                      "#\n"
                                                      "zdbh,mc,memo\r\n"
                                                      "1,   企业会计准则,\"a,\"\"b\"\"\nc\"\r\n"
                                                      "6,,\"\"\n"
                                                      "\n");
    QList<QStringList> rows;
    QString error;
    QVERIFY2(ParseCsv(text, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringList({QStringLiteral("zdbh"), QStringLiteral("mc"), QStringLiteral("memo")}));
    QCOMPARE(rows[1][1], QStringLiteral("   企业会计准则"));
    QCOMPARE(rows[1][2], QStringLiteral("a,\"b\"\nc"));
    QVERIFY(rows[2][1].isNull());
    QVERIFY(!rows[2][2].isNull());
    QVERIFY(rows[2][2].isEmpty());
  }

  void refusesMalformedCsv_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("open quote") << QStringLiteral("a,\"b\n");
    QTest::newRow("quote inside") << QStringLiteral("a,b\"c\n");
    QTest::newRow("text after quote") << QStringLiteral("a,\"b\"c\n");
    QTest::newRow("open quote after comment") << QStringLiteral("# x\na,\"b\n");
  }
  void refusesMalformedCsv() {
    QFETCH(QString, text);
    QList<QStringList> rows;
    QString error;
    QVERIFY(!ParseCsv(text, &rows, &error));
    QVERIFY(!error.isEmpty());
  }

  void convertsCsvFieldsByColumnType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text keeps blanks") << "text"
                                       << " a " << true << QVariant(QStringLiteral(" a "));
    QTest::newRow("byte") << "byte"
                          << "255" << true << QVariant(qint64(255));
    QTest::newRow("byte overflow") << "byte"
                                   << "256" << false << QVariant();
    QTest::newRow("byte negative") << "byte"
                                   << "-1" << false << QVariant();
    QTest::newRow("short") << "short"
                           << "-32768" << true << QVariant(qint64(-32768));
    QTest::newRow("short overflow") << "short"
                                    << "32768" << false << QVariant();
    QTest::newRow("long") << "long"
                          << "2147483647" << true << QVariant(qint64(2147483647));
    QTest::newRow("long overflow") << "long"
                                   << "2147483648" << false << QVariant();
    QTest::newRow("not whole") << "short"
                               << "1.5" << false << QVariant();
    QTest::newRow("double") << "double"
                            << "12.25" << true << QVariant(12.25);
    QTest::newRow("double text") << "double"
                                 << "x" << false << QVariant();
    QTest::newRow("yes -1") << "bit"
                            << "-1" << true << QVariant(-1);
    QTest::newRow("yes True") << "bit"
                              << "True" << true << QVariant(-1);
    QTest::newRow("no") << "bit"
                        << "false" << true << QVariant(0);
    QTest::newRow("yes/no other") << "bit"
                                  << "2" << false << QVariant();
  }
  void convertsCsvFieldsByColumnType() {
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(bool, ok);
    QFETCH(QVariant, value);
    SourceColumn c;
    c.name = QStringLiteral("c");
    c.type = type;
    QVariant got;
    QString error;
    QCOMPARE(CsvFieldValue(field, c, &got, &error), ok);
    if (ok) {
      QCOMPARE(got, value);
    } else {
      QVERIFY(error.contains(field));
    }
  }

  void nullFieldKeepsTheDefault() {
    SourceColumn c;
    c.type = QStringLiteral("short");
    QVariant got = 5;
    QVERIFY(CsvFieldValue(QString(), c, &got, nullptr));
    QVERIFY(got.isNull());
  }

  // The shipped sources themselves parse, declare every table's columns and
  // keep each saved query in a family.
  void shippedSourcesParse_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tables");
    QTest::newRow("cwSys") << "cwSys.sql" << 9;
    QTest::newRow("cwFrm") << "cwFrm.sql" << 10;
    QTest::newRow("cwWrk") << "cwWrk.sql" << 22;
  }
  void shippedSourcesParse() {
    QFETCH(QString, file);
    QFETCH(int, tables);
    QList<SourceStep> steps;
    QString error;
    QVERIFY2(ParseSqlSource(SourceFile(file), &steps, &error), qPrintable(error));
    int created = 0;
    for (const SourceStep& s : steps) {
      if (s.kind != SourceStep::Statement || !s.sql.startsWith(QLatin1String("CREATE TABLE"))) continue;
      SourceTable t;
      QVERIFY2(ParseCreateTable(s.sql, &t), qPrintable(s.sql));
      QVERIFY(!t.columns.isEmpty());
      ++created;
    }
    QCOMPARE(created, tables);
  }

  void shippedQueriesParse() {
    QList<SavedQuerySource> queries;
    QString error;
    QVERIFY2(ParseQuerySource(SourceFile(QStringLiteral("cwWrk.queries")), &queries, &error),
             qPrintable(error));
    QStringList declaring;
    for (const SavedQuerySource& q : queries)
      if (!q.parameters.isEmpty()) declaring << q.name;
    QCOMPARE(declaring,
             QStringList({QStringLiteral("_1km_kjkmGL"), QStringLiteral("fzkmGL_sx_1bh1kj"),
                          QStringLiteral("_1km1y_pzGL"), QStringLiteral("_1km1y_yeGL"),
                          QStringLiteral("JDY_YM_Kmfz1"), QStringLiteral("JDY_YM_Kmfz2"),
                          QStringLiteral("ys_pzh_pzh2"), QStringLiteral("JDY_YM_Kmzz1"),
                          QStringLiteral("gdzc_pcb"), QStringLiteral("yeGLy"), QStringLiteral("NC1")}));
  }
};

QTEST_GUILESS_MAIN(TstSystemDbSource)
#include "tst_systemdbsource.moc"
