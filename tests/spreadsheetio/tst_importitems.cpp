// The auxiliary-item and fixed-asset imports: each class word and its
// fields, a second run updating instead of adding, the three check passes
// refusing with nothing written, and the asset register's settings.

#include <QTest>

#include "spreadsheetio/MyToXls2.h"
#include "tests/spreadsheetio/ImportFixture.h"

using namespace importtest;

namespace {

QList<QStringList> AuxSheet() {
  return {{u("类别"), u("名称"), u("核算属性"), u("计量单位"), u("地址"), u("开户行"), u("账号"), u("联系人"),
           u("电话"), u("传真"), u("Email"), u("备注")},
          {u("单位"), u("甲公司"), u("外币"), u("箱"), u("澄川路1号"), u("工商银行"), u("6222"), u("张三"),
           u("123"), u("456"), u("a@b.cn"), u("客户")},
          {u("实物"), u("电视机"), u("外币"), u("台"), u("某地"), u("建设银行"), u("9"), u("李四"), u("1"),
           u("2"), u("c@d.cn"), QString()},
          {u("日记帐"), u("基本户"), QString(), QString(), QString(), u("农业银行"), u("77"), QString(),
           QString(), QString(), QString(), QString()},
          {u("项目"), u("一号楼"), QString(), QString(), QString(), QString(), QString(), u("王五"), u("3"),
           QString(), u("e@f.cn"), QString()}};
}

const QString kAux = QStringLiteral(
    "select bh, mc, sx, py, dwmc, address, bankDetail, bankNo, Ren, tel, fax, eMail, bz from fzkmGL order by "
    "ID");

QList<QStringList> AssetSheet() {
  return {{u("类别"), u("名称"), u("计量单位"), u("开始折旧年"), u("开始折旧月"), u("预计残值"),
           u("月折旧额"), u("资产编号"), u("购买年"), u("预计使用年限")},
          {u("固定资产"), u("机床一型"), u("台"), u("2026"), u("3"), QString(), u("5000"), u("GD-01"),
           u("2025"), u("10")},
          {u("固定资产"), u("机床二型"), u("台"), u("2026"), u("4"), u("20000"), u("'1,500"), QString(),
           QString(), QString()}};
}

const QString kAssets = QStringLiteral(
    "select bh, mc, sx, dwmc, f_y1, f_m1, f_resi_v, f_per_per, f_no, f_buy_y, f_use_y from fzkmGL order by "
    "ID");

}  // namespace

class TstImportItems : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;
  QString m_sheet;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    m_sheet = m_fx->file(QStringLiteral("items.xlsx"));
  }
  void init() { QVERIFY(m_fx->restore()); }
  void cleanupTestCase() { m_fx.reset(); }

  // Each class keeps the fields it takes: goods no 核算属性 and only the
  // unit of measure, 日记帐 (a holder by another word) no bank fields, a
  // project the contact fields.
  void auxItems() {
    QVERIFY(WriteSheet(m_sheet, AuxSheet()));
    ScriptedResponder r;
    QVERIFY(ImportAuxItemsFromExcel(m_sheet, m_fx->db));
    QCOMPARE(r.last(), u("导入完毕！可以点击界面上的各个类别查看数据。"));
    const QStringList first = Rows(m_fx->db, kAux);
    QCOMPARE(first, (QStringList{u("7|甲公司|1|jgs||澄川路1号|工商银行|6222|张三|123|456|a@b.cn|客户"),
                                 u("3|电视机|0|dsj|台||||||||"), u("1|基本户|0|jbh|||||||||"),
                                 u("5|一号楼|0|yhl|||||王五|3||e@f.cn|")}));
    // Again with a changed remark: no item is added, the fields rewritten.
    QList<QStringList> again = AuxSheet();
    again[1][11] = u("老客户");
    QVERIFY(WriteSheet(m_sheet, again));
    QVERIFY(ImportAuxItemsFromExcel(m_sheet, m_fx->db));
    QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 4);
    QVERIFY(Rows(m_fx->db, kAux).first().endsWith(u("|老客户")));
  }

  void fixedAssets() {
    QVERIFY(WriteSheet(m_sheet, AssetSheet()));
    ScriptedResponder r;
    QVERIFY(ImportFixedAssetsFromExcel(m_sheet, m_fx->db));
    QCOMPARE(Rows(m_fx->db, kAssets), (QStringList{u("13|机床一型|0|台|2026|3|0|5000|GD-01|2025|10"),
                                                   u("13|机床二型|0|台|2026|4|20000|1500||0|0")}));
    // A sheet without 开始折旧年 leaves it as it was.
    QList<QStringList> less = AssetSheet();
    for (QStringList& row : less) row.removeAt(3);
    less[1][5] = u("6000");
    QVERIFY(WriteSheet(m_sheet, less));
    QVERIFY(ImportFixedAssetsFromExcel(m_sheet, m_fx->db));
    QCOMPARE(Rows(m_fx->db, kAssets).first(), u("13|机床一型|0|台|2026|3|0|6000|GD-01|2025|10"));
  }

  void refusals_data() {
    QTest::addColumn<bool>("assets");
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<QString>("message");
    auto aux = [](int row, int col, const QString& text) {
      QList<QStringList> s = AuxSheet();
      s[row][col] = text;
      return s;
    };
    QTest::newRow("no name heading") << false << aux(0, 1, u("名字"))
                                     << u("要导入的 Excel 文件的第一行必须存在以下２列：类别、名称");
    QTest::newRow("empty name")
        << false << aux(3, 1, QString())
        << u("以下２列的内容不能为空：类别、名称\n\n问题出现在：第 4 行\n\n注：系统检测出总行数＝5");
    QTest::newRow("fixed asset among items")
        << false << aux(2, 0, u("固定资产"))
        << u("【类别】的内容只能是以下之一：户头、实物、项目、部门、单位、摊销或预提\n\n问题出现在：第 3 行");
    QList<QStringList> twice = AuxSheet();
    twice[2] = twice[1];
    QTest::newRow("same row twice") << false << twice
                                    << u("类别、名称　不能有重复的多行！\n\n问题出现在：第 2 行 和 第 3 行");
    QTest::newRow("remark too long") << false << aux(1, 11, QString(21, QLatin1Char('x')))
                                     << u("【备注】的内容太长，最多 20 个字符！\n\n请检查：第 2 行");
    QList<QStringList> notAsset = AssetSheet();
    notAsset[2][0] = u("单位");
    QTest::newRow("not an asset") << true << notAsset
                                  << u("【类别】的内容只能是：固定资产\n\n问题出现在：第 3 行");
    QList<QStringList> badFigure = AssetSheet();
    badFigure[1][6] = u("五千");
    QTest::newRow("no number") << true << badFigure
                               << u("【月折旧额】的内容[五千]不是可以接收的数字！\n\n请检查：第 2 行");
    QList<QStringList> month13 = AssetSheet();
    month13[2][4] = u("13");
    QTest::newRow("start month 13") << true << month13
                                    << u("【开始折旧月】的内容[13]不是 1 到 12 的月份！\n\n请检查：第 3 行");
    QList<QStringList> month0 = AssetSheet();
    month0[1][4] = u("0");
    QTest::newRow("start month 0") << true << month0
                                   << u("【开始折旧月】的内容[0]不是 1 到 12 的月份！\n\n请检查：第 2 行");
  }
  void refusals() {
    QFETCH(bool, assets);
    QFETCH(QList<QStringList>, sheet);
    QFETCH(QString, message);
    QVERIFY(WriteSheet(m_sheet, sheet));
    ScriptedResponder r;
    QVERIFY(!(assets ? ImportFixedAssetsFromExcel(m_sheet, m_fx->db)
                     : ImportAuxItemsFromExcel(m_sheet, m_fx->db)));
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(r.last(), message);
    QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 0);
  }
};

QTEST_MAIN(TstImportItems)
#include "tst_importitems.moc"
