// A new code given in the chart editor reaches every table of the set that
// names the old one, through the one call the editor makes (the chart
// follower's places and the rest): each place is found under its name, the
// code carried, a longer code beside it left.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "ledgersetup/MyJcKm2S.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "reports/AccountPlaces.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

class TstRecodeCarry : public QObject {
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

  // Every table and column that names a code: the place is found under its
  // name, the new code carried, a longer code beside it left.
  void everyPlaceCarried_data() {
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("read");  // the column as "v", after the carry
    QTest::addColumn<QString>("carried");
    QTest::addColumn<QString>("place");
    const QString head = s("INSERT INTO pzAutoMcGL2 (bh,xh,LB,zy0,iWhen) VALUES (90,90,'2','计提招待费',3)");
    auto row = [](const char* name, const QStringList& fixture, const char* read, const char* carried,
                  const char* place) { QTest::newRow(name) << fixture << s(read) << s(carried) << s(place); };
    row("automatic voucher head",
        {s("INSERT INTO pzAutoMcGL2 (bh,xh,LB,zy0,toKjdm) VALUES (90,90,'2','计提招待费','5602008')")},
        "select toKjdm as v from pzAutoMcGL2 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("automatic voucher line",
        {head, s("INSERT INTO pzAutoDyGL2 (bh,zdy_XhInBH,zdy_Kjdm) VALUES (90,1,'5602008')")},
        "select zdy_Kjdm as v from pzAutoDyGL2 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("carry-forward line", {head, s("INSERT INTO pzAutoDyGL2 (bh,fromKjdm) VALUES (90,'5602008')")},
        "select fromKjdm as v from pzAutoDyGL2 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("custom formula",
        {head, s("INSERT INTO pzAutoDyGL2 (bh,zdy_Kjdm,zdy_jfje) VALUES "
                 "(90,'5602','cw(5602008,6)+cw(56020081,6)')")},
        "select zdy_jfje as v from pzAutoDyGL2 where bh=90", "cw(5602016,6)+cw(56020081,6)",
        "期末自动凭证【计提招待费】");
    row("tax accounts", {head, s("INSERT INTO pzAutoMcGL2_1 (bh,xh,df_Kjdm) VALUES (90,1,'5602008')")},
        "select df_Kjdm as v from pzAutoMcGL2_1 where bh=90", "5602016", "期末自动凭证【计提招待费】");
    row("tax fetch list",
        {head, s("INSERT INTO pzAutoMcGL2_1 (bh,xh,num_kjdmStr) VALUES (90,1,'56020081,5602008')")},
        "select num_kjdmStr as v from pzAutoMcGL2_1 where bh=90", "56020081,5602016",
        "期末自动凭证【计提招待费】");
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
    row("fixed asset", {s("INSERT INTO fzkmGL (bh,mc,f_kjdm,f_no) VALUES (13,'轿车','5602008','5602008')")},
        "select f_kjdm & '|' & f_no as v from fzkmGL where mc='轿车'", "5602016|5602008", "固定资产【轿车】");
    row("amortisation item",
        {s("INSERT INTO fzkmGL (bh,mc,f_kjdm,f_no,f_tmp) VALUES (9,'会员费','5602008','1801','5602008')")},
        "select f_kjdm & '|' & f_no & '|' & f_tmp as v from fzkmGL where mc='会员费'", "5602016|1801|5602016",
        "摊销或预提【会员费】");
    row("wizard bank account", {s("INSERT INTO import_mainGL (LB,kjdm_yh) VALUES (31,'5602008')")},
        "select kjdm_yh as v from import_mainGL where LB=31", "5602016",
        "发票和对账单导入（类别 31）的银行或现金科目");
    row("wizard entry model",
        {s("INSERT INTO import_FL_GL (LB,kmlb,kjdm) VALUES (21,'LB2x_DF_YF','5602008')")},
        "select kjdm as v from import_FL_GL where LB=21", "5602016",
        "发票和对账单导入（类别 21）的分录科目 LB2x_DF_YF");
    row("wizard pairing",
        {s("INSERT INTO import_row2kmGL (LB,dfmc,to_kjdm,to_kjdm2,to_kjdm3) VALUES "
           "(31,'甲公司','5602008','5602008',"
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
      CarryRecodedAccount(*m_db, QStringLiteral("5602008"), QStringLiteral("5602016"));
      tx.commit();
    }
    QCOMPARE(value(read), carried);
    QVERIFY(!PlacesNaming(AccountPlacesInTables(*m_db), QStringLiteral("5602008")).contains(place));
    QVERIFY(PlacesNaming(AccountPlacesInTables(*m_db), QStringLiteral("5602016")).contains(place));
  }
};

QTEST_MAIN(TstRecodeCarry)
#include "tst_recodecarry.moc"
