// The places of a set that name an account code: a code is found and
// carried whole, in a formula only among a call's arguments, and a new code
// reaches every table that names the old one.

#include <QFile>
#include <QTest>
#include <cstring>

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/AccountPlaces.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

class TstAccountPlaces : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  jetdb::ConnectionPtr m_db;

  QString value(const QString& sql) {
    jetdb::Dataset q;
    q.setConnection(m_db);
    q.setSql(sql);
    q.open();
    return q.eof() ? QStringLiteral("(none)") : q.fieldByName(QStringLiteral("v")).asString().trimmed();
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    const QString db = MakeSeedSet(s("商贸"));
    QVERIFY(!db.isEmpty());
    m_db = jetdb::Connection::open(DbFilePath(db), AccountSetDbPassword());
  }
  void cleanup() {
    m_db.reset();
    m_install.reset();
  }

  // 5602008 is carried to 5602016 wherever it stands whole; 56020081, a
  // number outside a call and the value of a numeric parameter stay.
  void formulaTokens_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("carried");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("plain") << "?cw(5602008,6)"
                           << "?cw(5602016,6)" << QStringList{"5602008", "6"};
    QTest::newRow("longer code kept") << "?cw(56020081,6)+cw(5602008,6)"
                                      << "?cw(56020081,6)+cw(5602016,6)" << QStringList{"56020081", "6", "5602008"};
    QTest::newRow("prefix kept") << "?cw(560200,6)"
                                 << "?cw(560200,6)" << QStringList{"560200", "6"};
    QTest::newRow("profit and loss") << s("?本月损益净额(3103,5602008)") << s("?本月损益净额(3103,5602016)")
                                     << QStringList{"3103", "5602008"};
    QTest::newRow("or-joined") << s("?本年损益净额(3103或5602008,5602)") << s("?本年损益净额(3103或5602016,5602)")
                               << QStringList{"3103", "5602008", "5602"};
    QTest::newRow("number outside a call") << "?cw(5602,6)-5602008"
                                           << "?cw(5602,6)-5602008" << QStringList{"5602", "6"};
    QTest::newRow("bracketed number") << "?(5602008)*cw(5602008,6)"
                                      << "?(5602008)*cw(5602016,6)" << QStringList{"5602008", "6"};
    QTest::newRow("full-width") << s("?ｃｗ（５６０２００８，６）") << s("?ｃｗ（5602016，６）")
                                << QStringList{"5602008", "6"};
    QTest::newRow("numeric parameter") << s("?会计科目金额序列(过滤科目=5602008,取数代号=5602008)")
                                       << s("?会计科目金额序列(过滤科目=5602016,取数代号=5602008)")
                                       << QStringList{"5602008"};
    QTest::newRow("name with digit") << s("?辅助科目金额序列2(过滤科目=5602008)")
                                     << s("?辅助科目金额序列2(过滤科目=5602016)") << QStringList{"5602008"};
    QTest::newRow("nested") << s("?cwif(cw(5602008,6)>0,cw(5602008,6),0)")
                            << s("?cwif(cw(5602016,6)>0,cw(5602016,6),0)") << QStringList{"5602008", "6", "0"};
    QTest::newRow("letters") << "?cw(5602008A,6)"
                             << "?cw(5602008A,6)" << QStringList{"6"};
    QTest::newRow("unbalanced") << "?cw(5602008,6"
                                << "?cw(5602016,6" << QStringList{"5602008", "6"};
    QTest::newRow("no formula") << s("业务招待费 5602008") << s("业务招待费 5602008") << QStringList{};
  }
  void formulaTokens() {
    QFETCH(QString, formula);
    QFETCH(QString, carried);
    QFETCH(QStringList, codes);
    QCOMPARE(RenameAccountInFormula(formula, QStringLiteral("5602008"), QStringLiteral("5602016")), carried);
    QCOMPARE(AccountCodesInFormula(formula), codes);
  }

  void listTokens_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("carried");
    QTest::newRow("middle") << "1001,5602008,5602"
                            << "1001,5602016,5602";
    QTest::newRow("longer kept") << "56020081, 5602008"
                                 << "56020081, 5602016";
    QTest::newRow("absent") << "5602"
                            << "5602";
  }
  void listTokens() {
    QFETCH(QString, list);
    QFETCH(QString, carried);
    QCOMPARE(RenameAccountInList(list, QStringLiteral("5602008"), QStringLiteral("5602016")), carried);
  }

  // Every table and column that names a code: the place is found under its
  // name, the new code carried, a longer code beside it left.
  void everyPlaceCarried_data() {
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("read");  // the column as "v", after the carry
    QTest::addColumn<QString>("carried");
    QTest::addColumn<QString>("place");
    const QString head = s("INSERT INTO pzAutoMcGL2 (bh,xh,LB,zy0,iWhen) VALUES (90,90,'2','计提招待费',3)");
    auto row = [](const char* name, const QStringList& fixture, const char* read, const char* carried,
                  const char* place) {
      QTest::newRow(name) << fixture << s(read) << s(carried) << s(place);
    };
    row("automatic voucher head", {s("INSERT INTO pzAutoMcGL2 (bh,xh,LB,zy0,toKjdm) VALUES (90,90,'2','计提招待费','5602008')")},
        "select toKjdm as v from pzAutoMcGL2 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("automatic voucher line",
        {head, s("INSERT INTO pzAutoDyGL2 (bh,zdy_XhInBH,zdy_Kjdm) VALUES (90,1,'5602008')")},
        "select zdy_Kjdm as v from pzAutoDyGL2 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("carry-forward line", {head, s("INSERT INTO pzAutoDyGL2 (bh,fromKjdm) VALUES (90,'5602008')")},
        "select fromKjdm as v from pzAutoDyGL2 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("custom formula",
        {head, s("INSERT INTO pzAutoDyGL2 (bh,zdy_Kjdm,zdy_jfje) VALUES (90,'5602','cw(5602008,6)+cw(56020081,6)')")},
        "select zdy_jfje as v from pzAutoDyGL2 where bh=90", "cw(5602016,6)+cw(56020081,6)",
        "期末自动凭证【计提招待费】");
    row("tax accounts", {head, s("INSERT INTO pzAutoMcGL2_1 (bh,xh,df_Kjdm) VALUES (90,1,'5602008')")},
        "select df_Kjdm as v from pzAutoMcGL2_1 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("tax fetch list",
        {head, s("INSERT INTO pzAutoMcGL2_1 (bh,xh,num_kjdmStr) VALUES (90,1,'56020081,5602008')")},
        "select num_kjdmStr as v from pzAutoMcGL2_1 where bh=90", "56020081,5602016", "期末自动凭证【计提招待费】");
    row("voucher template",
        {s("INSERT INTO pzmodelMcGL (bh,mc) VALUES (3,'招待')"),
         s("INSERT INTO pzmodelDyGL (bh,zy,kjdm) VALUES (3,'招待客户','5602008')")},
        "select kjdm as v from pzmodelDyGL where bh=3", "5602016", "凭证模板【招待】");
    row("fetch scheme",
        {s("INSERT INTO pzmodelMcGL (bh,mc) VALUES (130,'招待取数')"),
         s("INSERT INTO pzmodelDyGL (bh,zy,kjdm) VALUES (130,'招待','5602008')")},
        "select kjdm as v from pzmodelDyGL where bh=130", "5602016", "取数方案【招待取数】");
    row("check rule", {s("INSERT INTO pzCheckGL (xh,kjdm) VALUES (4,'5602008')")},
        "select kjdm as v from pzCheckGL where xh=4", "5602016", "自定义检查第 4 条");
    row("budget rule line",
        {s("INSERT INTO pz2pzMcGL (bh,zy0) VALUES (7,'招待费支出')"),
         s("INSERT INTO pz2pzDyGL (bh,xh,jd,kjdm,jd2,kjdm2,je2Calc) VALUES (7,1,'借','5602008','借','720101',"
           "'1001,5602008')")},
        "select kjdm & '|' & je2Calc as v from pz2pzDyGL where bh=7", "5602016|1001,5602016",
        "预算分录规则【招待费支出】");
    row("budget group", {s("INSERT INTO pz2pzKmGL (LB,kjdm1,kjdm2) VALUES ('1','1001','5602008')")},
        "select kjdm2 as v from pz2pzKmGL where kjdm1='1001'", "5602016", "预算同类科目组（1001…）");
    row("fixed asset",
        {s("INSERT INTO fzkmGL (bh,mc,f_kjdm,f_no) VALUES (13,'轿车','5602008','5602008')")},
        "select f_kjdm & '|' & f_no as v from fzkmGL where mc='轿车'", "5602016|5602008", "固定资产【轿车】");
    row("amortisation item",
        {s("INSERT INTO fzkmGL (bh,mc,f_kjdm,f_no,f_tmp) VALUES (9,'会员费','5602008','1801','5602008')")},
        "select f_kjdm & '|' & f_no & '|' & f_tmp as v from fzkmGL where mc='会员费'", "5602016|1801|5602016",
        "摊销或预提【会员费】");
    row("wizard bank account", {s("INSERT INTO import_mainGL (LB,kjdm_yh) VALUES (31,'5602008')")},
        "select kjdm_yh as v from import_mainGL where LB=31", "5602016", "发票和对账单导入（类别 31）的银行或现金科目");
    row("wizard entry model", {s("INSERT INTO import_FL_GL (LB,kmlb,kjdm) VALUES (21,'LB2x_DF_YF','5602008')")},
        "select kjdm as v from import_FL_GL where LB=21", "5602016",
        "发票和对账单导入（类别 21）的分录科目 LB2x_DF_YF");
    row("wizard pairing",
        {s("INSERT INTO import_row2kmGL (LB,dfmc,to_kjdm,to_kjdm2,to_kjdm3) VALUES (31,'甲公司','5602008','5602008',"
           "'56020081')")},
        "select to_kjdm & '|' & to_kjdm2 & '|' & to_kjdm3 as v from import_row2kmGL where LB=31",
        "5602016|5602016|56020081", "发票和对账单导入（类别 31）的暂存行【甲公司】");
  }
  void everyPlaceCarried() {
    QFETCH(QStringList, fixture);
    QFETCH(QString, read);
    QFETCH(QString, carried);
    QFETCH(QString, place);
    for (const QString& sql : fixture) m_db->execute(sql);
    QVERIFY(PlacesNaming(AccountPlacesInTables(*m_db), QStringLiteral("5602008")).contains(place));
    {
      jetdb::Transaction tx(*m_db);
      CarryAccountInTables(*m_db, QStringLiteral("5602008"), QStringLiteral("5602016"));
      tx.commit();
    }
    QCOMPARE(value(read), carried);
    QVERIFY(!PlacesNaming(AccountPlacesInTables(*m_db), QStringLiteral("5602008")).contains(place));
    QVERIFY(PlacesNaming(AccountPlacesInTables(*m_db), QStringLiteral("5602016")).contains(place));
  }

  // A carrier of the chart follower replaces the module's own carry of its
  // kind.
  void carrierTakesItsKind() {
    m_db->execute(s("INSERT INTO fzkmGL (bh,mc,f_kjdm) VALUES (13,'轿车','5602008')"));
    QStringList called;
    AccountPlaceCarriers carriers;
    carriers.assetItems = [&](jetdb::Connection&, const QString& from, const QString& to) {
      called << from + QStringLiteral("→") + to;
    };
    CarryAccountInTables(*m_db, QStringLiteral("5602008"), QStringLiteral("5602016"), carriers);
    QCOMPARE(called, QStringList{s("5602008→5602016")});
    QCOMPARE(value(s("select f_kjdm as v from fzkmGL where mc='轿车'")), QStringLiteral("5602008"));
  }

  // The definition workbook: the formula cells are named by sheet and cell
  // and carried token by token; other cells and texts stay.
  void definitionCarried() {
    const QString file = m_install->path(s("报表定义_帐套9.xlsx"));
    {
      sheets::Workbook book(1);
      sheets::Worksheet* ws = book.sheet(0);
      QVERIFY(book.renameSheet(0, s("利润表")));
      QVERIFY(ws->setValue(20, 1, sheets::Value::text(s("业务招待费 5602008"))));
      QVERIFY(ws->setValue(20, 3, sheets::Value::text(s("?本年损益净额(3103,5602008)"))));
      QVERIFY(ws->setValue(20, 4, sheets::Value::text(s("?本月损益净额(3103,56020081)"))));
      QVERIFY(ws->setValue(21, 4, sheets::Value::text(s("??cw(5602008,6)"))));
      QVERIFY(book.saveAs(file));
    }
    QList<AccountPlace> places;
    QString error;
    QVERIFY(AccountPlacesInDefinition(file, &places, &error));
    QCOMPARE(PlacesNaming(places, QStringLiteral("5602008")), QStringList{s("报表定义【利润表】C20")});
    DefinitionCarry carry;
    QVERIFY(carry.prepare(file, QStringLiteral("5602008"), QStringLiteral("5602016"), &error));
    QCOMPARE(carry.cellsChanged(), 1);
    QVERIFY(carry.save(&error));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.sheet(0);
    QCOMPARE(ws->value(20, 1).textValue(), s("业务招待费 5602008"));
    QCOMPARE(ws->value(20, 3).textValue(), s("?本年损益净额(3103,5602016)"));
    QCOMPARE(ws->value(20, 4).textValue(), s("?本月损益净额(3103,56020081)"));
    QCOMPARE(ws->value(21, 4).textValue(), s("??cw(5602008,6)"));
  }

  // A workbook that is none: a clear refusal, the file left as it was.
  void definitionUnreadable() {
    const QString file = m_install->path(s("报表定义_帐套9.xlsx"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 not a workbook");
    f.close();
    QList<AccountPlace> places;
    QString error;
    QVERIFY(!AccountPlacesInDefinition(file, &places, &error));
    QVERIFY(!error.isEmpty());
    DefinitionCarry carry;
    QVERIFY(!carry.prepare(file, QStringLiteral("5602008"), QStringLiteral("5602016"), &error));
    QCOMPARE(f.size(), qint64(strlen("PK\x03\x04 not a workbook")));
  }
};

QTEST_GUILESS_MAIN(TstAccountPlaces)
#include "tst_accountplaces.moc"
