// The three system databases as the build lays them down: passwords by
// role, tables, keys and shipped rows.

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "accountsets/SystemDbBuilder.h"
#include "foundation/MyHzUtils.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

// A statement that the database refuses.
bool Refused(const QString& db, const QString& sql) {
  DbConnection c;
  if (!OpenDbConnection(c, db)) return false;
  try {
    c->execute(sql);
  } catch (const jetdb::Error&) {
    return true;
  }
  return false;
}

int SeedRows(const QString& csv) {
  QFile f(csv);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  QList<QStringList> rows;
  QString error;
  if (!ParseCsv(QString::fromUtf8(f.readAll()), &rows, &error)) return -1;
  return int(rows.size()) - 1;
}

}  // namespace

class TstSystemDatabases : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<TemplateSetFixture> m_set;  // an installation; cw1.mdb a fresh copy of the template

 private Q_SLOTS:
  void init() {
    m_set = std::make_unique<TemplateSetFixture>(QStringList());
    QVERIFY(m_set->isValid());
  }
  void cleanup() { m_set.reset(); }

  void eachFileOpensWithItsRolePassword_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("system") << "cwSys.mdb";
    QTest::newRow("templates") << "cwFrm.mdb";
    QTest::newRow("account-set template") << "cwWrk.mdb";
    QTest::newRow("account set") << "cw1.mdb";
  }
  void eachFileOpensWithItsRolePassword() {
    QFETCH(QString, file);
    DbConnection c;
    QVERIFY(OpenDbConnection(c, file));
    QVERIFY(m_set->responder().shown().isEmpty());
    CloseDbConnection(c, true);
  }

  // A file opened under another role's name meets the wrong password.
  void anotherPasswordIsRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("as");
    QTest::newRow("templates as an account set") << "cwFrm.mdb"
                                                 << "cw7.mdb";
    QTest::newRow("system as an account set") << "cwSys.mdb"
                                              << "cw8.mdb";
    QTest::newRow("template as the system") << "cwWrk.mdb"
                                            << "other/cwSys.mdb";
    QTest::newRow("system as the templates") << "cwSys.mdb"
                                             << "other/cwFrm.mdb";
  }
  void anotherPasswordIsRefused() {
    QFETCH(QString, file);
    QFETCH(QString, as);
    const QString target = SysDataDir + as;
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(QFile::copy(SysDataDir + file, target));
    DbConnection c;
    QVERIFY(!OpenDbConnection(c, target));
    const QString shown = m_set->responder().last();
    QVERIFY2(shown.startsWith(QStringLiteral("●错误信息：\n\n")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("\n\n●财务数据所在位置：\n\n") + DbFilePath(target)),
             qPrintable(shown));
  }

  void systemDatabaseTables_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("cwSys") << "cwSys.mdb"
                           << QStringList({"billGL", "erGL", "noteGL", "prnGL", "sjGL", "urGL", "wbGL2",
                                           "zyGL", "ztGL"});
    QTest::newRow("cwFrm") << "cwFrm.mdb"
                           << QStringList({"bbdyGL0", "bbmcGL0", "fzkmGL0", "kjkmGL0", "pz2pzDyGL0",
                                           "pz2pzMcGL0", "pzautoDyGL2_0", "pzautoMcGL2_0", "pzautoMcGL2_1_0",
                                           "zdGL0"});
    QTest::newRow("cwWrk")
        << "cwWrk.mdb"
        << QStringList(
               {"bbdyGL",           "bbmcGL",        "bbnrGL",           "flGL",          "fzkmGL",
                "import_col2fldGL", "import_FL_GL",  "import_fz_1to1GL", "import_mainGL", "import_row2kmGL",
                "kjkmGL",           "pz2pzDyGL",     "pz2pzKmGL",        "pz2pzMcGL",     "pzautoDyGL2",
                "pzautoMcGL2",      "pzautoMcGL2_1", "pzCheckGL",        "pzGL",          "pzmodelDyGL",
                "pzmodelMcGL",      "yeGL"});
  }
  void systemDatabaseTables() {
    QFETCH(QString, file);
    QFETCH(QStringList, tables);
    DbConnection c;
    QVERIFY(OpenDbConnection(c, file));
    QStringList names = c->tableNames();
    QStringList expected = tables;
    auto byName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::sort(names.begin(), names.end(), byName);
    std::sort(expected.begin(), expected.end(), byName);
    QCOMPARE(names, expected);
    CloseDbConnection(c, true);
  }

  // The administrator: code 1, no rights string, an empty password kept as
  // its hash only.
  void shippedAdministrator() {
    QCOMPARE(QueryRows("cwSys.mdb", "select * from urGL", Columns("bh mc IsAdmin qx UseCode")),
             QStringList({"1|管理员|True|-|0"}));
    QCOMPARE(QueryRows("cwSys.mdb", "select bh from urGL where IsAdmin=True", Columns("bh")),
             QStringList({"1"}));
    const QStringList mm = QueryRows("cwSys.mdb", "select mm from urGL", Columns("mm"));
    QCOMPARE(mm.size(), 1);
    const QByteArray hash = mm[0].toLatin1();
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(sodium_init() >= 0);
    QCOMPARE(crypto_pwhash_str_verify(hash.constData(), "", 0), 0);
    QVERIFY(crypto_pwhash_str_verify(hash.constData(), "1", 1) != 0);
  }

  void operatorCodesAreUnique() {
    QVERIFY(Refused("cwSys.mdb", "INSERT INTO urGL (bh, mc) VALUES ('1', '张三')"));
    QVERIFY(ExecSql("cwSys.mdb", "INSERT INTO urGL (bh, mc) VALUES ('2', '张三')"));
  }

  void entryTextsWithTheirCodes() {
    const QStringList names{
        "提取现金", "支付费用",         "发放工资",         "收回货款",     "销售产品",     "购材料",
        "水电费",   "生产耗用五金配件", "产成品入库",       "上缴地税",     "上缴增值税",   "开办费摊销",
        "计提工资", "计提福利费",       "计提职工教育经费", "计提折旧",     "支付货款",     "现金存银行",
        "利息收入", "利息支出",         "结转生产成本",     "结转销售成本", "结转制造费用", "结转本年利润"};
    QStringList expected;
    for (int i = 0; i < names.size(); ++i)
      expected << QStringLiteral("%1|%2|%3|%4")
                      .arg(i + 1)
                      .arg(names[i], PinyinInitialsMid(names[i], 1, 40), WubiCodesMid(names[i], 1, 40));
    QCOMPARE(QueryRows("cwSys.mdb", "select * from zyGL order by id", Columns("id mc py wb")), expected);
    QCOMPARE(QueryRows("cwSys.mdb", "select py from zyGL where id=1", Columns("py")), QStringList({"tqxj"}));
  }

  void billTypes() {
    QCOMPARE(QueryRows("cwSys.mdb", "select * from billGL order by id", Columns("id mc xh py wb")),
             QStringList({"1|其他|-|-|-", "2|现金支票|-|-|-", "3|转帐支票|-|-|-", "4|电汇|-|-|-",
                          "5|信汇|-|-|-", "6|现金解款单|-|-|-", "7|进帐单|-|-|-", "8|银行本票|-|-|-",
                          "9|银行汇票|-|-|-", "10|商业承兑汇票|-|-|-", "11|银行承兑汇票|-|-|-"}));
  }

  void emptyTables_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    for (const char* t : {"ztGL", "wbGL2", "erGL", "noteGL", "prnGL", "sjGL"})
      QTest::newRow(t) << "cwSys.mdb" << t;
    for (const char* t : {"bbmcGL0", "bbdyGL0"}) QTest::newRow(t) << "cwFrm.mdb" << t;
    for (const char* t : {"pzGL", "kjkmGL", "fzkmGL", "yeGL", "pzmodelMcGL", "pzautoMcGL2", "pz2pzMcGL",
                          "import_row2kmGL", "bbnrGL"})
      QTest::newRow(t) << "cwWrk.mdb" << t;
  }
  void emptyTables() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    QCOMPARE(QueryRecordCount(file, "select * from " + table), 0);
  }

  // Account-set names are unique without regard to letter case.
  void accountSetNamesAreUnique() {
    const QString insert = QStringLiteral("INSERT INTO ztGL (mc, dbname) VALUES ('%1', 'cw%2.mdb')");
    QVERIFY(ExecSql("cwSys.mdb", insert.arg("Abc公司").arg(1)));
    QVERIFY(Refused("cwSys.mdb", insert.arg("Abc公司").arg(2)));
    QVERIFY(Refused("cwSys.mdb", insert.arg("aBC公司").arg(3)));
    QVERIFY(ExecSql("cwSys.mdb", insert.arg("Abd公司").arg(4)));
    // The id is numbered by the database; new sets start as not hidden, not paused.
    QCOMPARE(QueryRows("cwSys.mdb", "select * from ztGL where (not IsSelect) and (not pause) order by id",
                       Columns("mc zdLX")),
             QStringList({"Abc公司|0", "Abd公司|0"}));
  }

  void textWidthsHold() {
    QVERIFY(ExecSql("cwSys.mdb", "INSERT INTO ztGL (mc) VALUES ('" + QString(40, QChar(0x8D26)) + "')"));
    QVERIFY(Refused("cwSys.mdb", "INSERT INTO ztGL (mc) VALUES ('" + QString(41, QChar(0x5957)) + "')"));
  }

  void templateKeysAndDefaults() {
    const QString db = m_set->dbName();
    QVERIFY(ExecSql(db, "INSERT INTO kjkmGL (dm, mc) VALUES ('1001', '库存现金')"));
    QVERIFY(Refused(db, "INSERT INTO kjkmGL (dm, mc) VALUES ('1001', '现金')"));
    QVERIFY(ExecSql(db, "INSERT INTO pzGL ([year], [month], pzh, kjdm) VALUES (2024, 1, 1, '1001')"));
    QCOMPARE(QueryRows(db, "select * from pzGL where IsAuto=False", Columns("pzh pzh2 fzdm1 jfJE IsAuto bz")),
             QStringList({"1|0|0|0|False|-"}));
  }

  // The template ships the three account groups of the budget rules.
  void budgetAccountGroups() {
    QCOMPARE(QueryRows(m_set->dbName(), "select * from pz2pzKmGL order by id",
                       Columns("LB kjdm1 kjdm2 kjdm3 kjdm4")),
             QStringList({"1|100101|100201|1021|-", "1|1211|1212|1214|-", "1|2301|2302|2305|-"}));
  }

  // Every saved query of the catalogue, and the families the program reads
  // by name.
  void savedQueriesOfTheTemplate() {
    QList<SavedQuerySource> sources;
    QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/db/cwWrk.queries"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString error;
    QVERIFY2(ParseQuerySource(QString::fromUtf8(f.readAll()), &sources, &error), qPrintable(error));
    DbConnection c;
    QVERIFY(OpenDbConnection(c, m_set->dbName()));
    QStringList stored = c->queryNames();
    QStringList expected;
    for (const SavedQuerySource& q : sources) expected << q.name;
    auto byName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::sort(stored.begin(), stored.end(), byName);
    std::sort(expected.begin(), expected.end(), byName);
    QCOMPARE(stored, expected);
    for (const char* name : {"kjkmEndALL", "kjkmEndALL_sx", "fzkmGL_sx_1bh1kj", "fzkmGL_sx_all",
                             "YE_NC_Kmzz1", "JDY_YM_Kmfz5", "JDY_YM_Kmmx1", "Pzh_YMPzhALL", "Pzh_YMPzhSum"})
      QVERIFY2(c->hasQuery(QString::fromLatin1(name).toLower()), name);
    // Parameters as the balance family's callers fill them.
    QCOMPARE(c->parameterNames("select * from JDY_YM_Kmfz5"),
             QStringList({"mykjdm1", "mykjdm2", "myyear", "mymonth"}));
    CloseDbConnection(c, true);
  }

  // The accounting systems in list order, names with their leading blanks.
  void accountingSystems() {
    const QStringList rows =
        QueryRows("cwFrm.mdb", "select * from zdGL0 order by xh,zdbh", Columns("xh zdbh mc zdLX kjgs bbXls"));
    if (rows.isEmpty()) QSKIP("no seed rows in this checkout");
    const QStringList expected{
        "0001|51|小企业会计准则(小规模、一般)|0|433333",
        "0002|1|   企业会计准则(小规模、一般)|0|433333",
        "0003|55|个体工商户|0|433333",
        "0005|41|政府会计制度|1|42222222",
        "0025|6| 民间非盈利组织|0|42222222",
        "0026|26|民间非盈利组织（2026年起启用）|0|42222222",
        "0031|72|村集体经济组织（2024年起启用）|0|32222222",
        "0032|32|农民专业合作社（2023年起启用）|0|32222222",
        "0041|29|工会（基层、2022年起启用）|0|32222222",
        "0042|39|工会（县级、2022年起启用）|0|32222222",
        "0051|10|房地产开发企业|0|333333",
        "0055|14|施工企业|0|433333",
        "0060|12|旅游、饮食服务业|0|333333",
        "0065|16|保险中介公司|0|433333",
        "0070|18|担保企业|0|433333",
        "0072|19|小额贷款公司|0|433333",
        "0075|27|食堂|0|32222222",
        "9005|24|行政单位（2014年起启用）|0|42222222",
        "9006|25|事业单位（2013年起启用）|0|42222222",
        "9030|7| 村集体经济组织|0|32222222",
        "9031|31|农民专业合作社|0|32222222",
        "9035|28|中小学校（2014年起启用）|0|42222222",
        "9040|9| 工会|0|32222222",
        "9081|20|医院|0|42222222",
        "9082|22|基层卫生医疗机构|0|333333",
    };
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
      const QString zdbh = expected[i].section(QLatin1Char('|'), 1, 1);
      QCOMPARE(rows[i], expected[i] + "|bbdy_zd" + zdbh + ".xlsx");
    }
    QVERIFY(Refused("cwFrm.mdb", "INSERT INTO zdGL0 (zdbh, mc) VALUES (51, 'x')"));
    QCOMPARE(QueryRows("cwFrm.mdb", "select memo from zdGL0 where zdbh=55", Columns("memo")),
             QStringList({"●适用于：[\\][\\]  个体工商户"}));
  }

  // Every seed file's rows, under the system its file names, with their
  // search codes filled.
  void seedCharts() {
    const QDir seed(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/kjkm"));
    const QStringList files = seed.entryList({"*.csv"}, QDir::Files);
    if (files.isEmpty()) QSKIP("no seed rows in this checkout");
    for (const QString& file : files) {
      const QString zdbh = QFileInfo(file).completeBaseName();
      QCOMPARE(QueryRecordCount("cwFrm.mdb", "select * from kjkmGL0 where zdbh=" + zdbh),
               SeedRows(seed.filePath(file)));
    }
    QCOMPARE(
        QueryRecordCount("cwFrm.mdb", "select * from kjkmGL0 where (py is null) or (py='') or (wb is null)"),
        0);
    QCOMPARE(QueryRows("cwFrm.mdb", "select mc,py from kjkmGL0 where zdbh=1 and dm='1002'", Columns("mc py")),
             QStringList({"银行存款|yhck"}));
    const QDir items(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/fzkm"));
    for (const QString& file : items.entryList({"*.csv"}, QDir::Files)) {
      const QString zdbh = QFileInfo(file).completeBaseName();
      QCOMPARE(QueryRecordCount("cwFrm.mdb", "select * from fzkmGL0 where zdbh=" + zdbh),
               SeedRows(items.filePath(file)));
    }
  }

  void chartCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("py");
    QTest::newRow("plain") << "库存现金"
                           << "kcxj";
    QTest::newRow("bank") << "银行存款"
                          << "yhck";
    QTest::newRow("bank, characters 3 to 6 only") << "银行中国工商银行"
                                                  << "yhzggs";
    // Past the start the rule does not apply; the word still reads hang.
    QTest::newRow("bank not at the start") << "存银行"
                                           << "cyh";
    QTest::newRow("30 characters") << QString(31, QChar(0x6C34)) << QString(30, QLatin1Char('s'));
  }
  void chartCodes() {
    QFETCH(QString, name);
    QFETCH(QString, py);
    QCOMPARE(ChartPinyinCodes(name), py);
    QCOMPARE(ChartWubiCodes(name), WubiCodesMid(name, 1, 30));
  }
};

QTEST_MAIN(TstSystemDatabases)
#include "tst_systemdatabases.moc"
