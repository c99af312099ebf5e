// The five import templates: written and read back cell by cell, rewritten
// over a user's changes to A1:T15 while other cells and sheets stay, and the
// voucher, balance and item templates taken by their importers once their
// explanation rows are deleted.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sheets/Workbook.h"
#include "spreadsheetio/MyToXls2.h"
#include "tests/spreadsheetio/ImportFixture.h"

using namespace importtest;

class TstToXls2Templates : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString write(int code, const QDate& day = QDate(2026, 7, 9)) {
    const QString path = m_dir.filePath(ImportTemplateFileName(code));
    QString error;
    if (!WriteImportTemplate(code, path, day, &error)) return QString();
    return path;
  }

 private Q_SLOTS:
  void layouts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<QStringList>("row2");
    QTest::addColumn<QStringList>("row3");
    QTest::addColumn<QString>("note");  // "A5:text"
    QTest::addColumn<double>("narrow");
    QTest::newRow("11") << 11 << u("导入格式（辅助科目）.xlsx")
                        << QStringList{u("类别"), u("名称"),   u("核算属性"), u("计量单位"),
                                       u("地址"), u("开户行"), u("账号"),     u("联系人"),
                                       u("电话"), u("传真"),   u("Email"),    u("备注")}
                        << QStringList{u("单位"), u("甲公司"), "", "", "", "", "", "", "", "", "", u("客户")}
                        << QStringList{u("实物"), u("电视机"), "", u("台"), "", "", "", "", "", "", "", ""}
                        << u("1:只要：类别、名称　这两列就行，其他的列可要可不要！") << 15.0;
    QTest::newRow("12") << 12 << u("导入格式（固定资产）.xlsx")
                        << QStringList{u("类别"),         u("名称"),     u("计量单位"), u("开始折旧年"),
                                       u("开始折旧月"),   u("预计残值"), u("月折旧额"), u("资产编号"),
                                       u("资产类别"),     u("生产厂家"), u("购买年"),   u("购买月"),
                                       u("预计使用年限"), u("备注")}
                        << QStringList{u("固定资产"),
                                       u("机床一型"),
                                       u("台"),
                                       "2026",
                                       "7",
                                       "",
                                       "5000",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       ""}
                        << QStringList{u("固定资产"),
                                       u("机床二型"),
                                       u("台"),
                                       "2026",
                                       "7",
                                       "20000",
                                       "8000",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       ""}
                        << u("8:本列及右侧的列都可以不必存在或不必输入！") << 15.0;
    QTest::newRow("21") << 21 << u("导入格式（初始余额，启用月是1月份）.xlsx")
                        << QStringList{u("会计科目代码"), u("会计科目名称"), u("辅助科目名称"), u("年初余额"),
                                       u("年初数量余额")}
                        << QStringList{"1001", u("现金"), "", "5000", ""}
                        << QStringList{"1002", u("银行存款"), u("流动户"), "56000.58", ""}
                        << u("2:↑ 这一列有或没有都可以！") << 15.0;
    QTest::newRow("22") << 22 << u("导入格式（初始余额，启用月不是1月份）.xlsx")
                        << QStringList{u("会计科目代码"),     u("会计科目名称"), u("辅助科目名称"),
                                       u("年初余额"),         u("年初数量余额"), u("月初借方累计"),
                                       u("月初贷方累计"),     u("月初余额"),     u("月初借方数量累计"),
                                       u("月初贷方数量累计"), u("月初数量余额")}
                        << QStringList{"1001", u("现金"), "", "5000", "", "300", "100", "5200", "", "", ""}
                        << QStringList{"1002",  u("银行存款"), u("流动户"), "850000", "", "60000",
                                       "20000", "890000",      "",          "",       ""}
                        << u("2:↑ 这一列有或没有都可以！") << 15.0;
    QTest::newRow("31") << 31 << u("导入格式（凭证）.xlsx")
                        << QStringList{u("年"),           u("月"),       u("日"),           u("凭证号"),
                                       u("附件数"),       u("摘要"),     u("会计科目代码"), u("会计科目名称"),
                                       u("辅助科目名称"), u("借方数量"), u("借方单价"),     u("借方金额"),
                                       u("贷方数量"),     u("贷方单价"), u("贷方金额"),     u("制单人")}
                        << QStringList{"2014", "5", "27", "19",    "1", u("提现"), "1001", u("现金"),
                                       "",     "",  "",   "50.00", "",  "",        "",     u("柯会计")}
                        << QStringList{"2014",      "5", "27", "19", "1", u("提现"), "1002",  u("银行存款"),
                                       u("流动户"), "",  "",   "",   "",  "",        "50.00", u("柯会计")}
                        << QString() << 5.0;
  }
  void layouts() {
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QStringList, row1);
    QFETCH(QStringList, row2);
    QFETCH(QStringList, row3);
    QFETCH(QString, note);
    QFETCH(double, narrow);
    QCOMPARE(ImportTemplateFileName(code), name);
    const QString path = write(code);
    QVERIFY(!path.isEmpty());
    sheets::Workbook book;
    QVERIFY(book.open(path));
    const sheets::Worksheet* s = book.sheet(0);
    for (int c = 0; c < 20; ++c) {
      QCOMPARE(s->valueText(1, c + 1), row1.value(c));
      QCOMPARE(s->valueText(2, c + 1), row2.value(c));
      QCOMPARE(s->valueText(3, c + 1), row3.value(c));
      const int noteCol = note.section(QLatin1Char(':'), 0, 0).toInt();
      QCOMPARE(s->valueText(5, c + 1), c + 1 == noteCol ? note.section(QLatin1Char(':'), 1) : QString());
      // Every cell is text, the samples' figures too.
      if (!row2.value(c).isEmpty()) QVERIFY(s->value(2, c + 1).isText());
      QCOMPARE(s->columnWidth(c + 1), c < 5 ? narrow : 15.0);
    }
    QCOMPARE(s->valueText(7, 2), u("可以随意选择一个 Excel文件导入，软件会自动判断，没有错误才会真正导入"));
    QCOMPARE(s->valueText(9, 2),
             code == 11 ? u("可以多次重复导入一个 Excel文件，软件会自动判断内容，不会真正导入重复的内容")
                        : QString());
    QCOMPARE(s->valueText(11, 2), u("可以利用 Excel 菜单上的“另存为...”把本表存到外部去，以便随时查看"));
    QCOMPARE(s->valueText(13, 2), u("实际导入的时候，要记得把这些说明性的行都删除！"));
    for (int row : {4, 6, 8, 10, 12, 14, 15})
      for (int c = 1; c <= 20; ++c) QCOMPARE(s->valueText(row, c), QString());
    QCOMPARE(s->cellStyle(1, 1).font.color, QColor(0, 0, 255));
    QCOMPARE(s->cellStyle(5, 30).font.color, QColor(255, 0, 0));
    QCOMPARE(s->cellStyle(13, 2).font.color, QColor(255, 0, 0));
    QCOMPARE(s->cellStyle(7, 2).font.color, QColor(0, 0, 255));
  }

  // A second call rewrites A1:T15 (explanations the user deleted come back,
  // the year and month are today's), and leaves A20 and the second sheet.
  void rewrite() {
    const QString path = write(12, QDate(2026, 7, 9));
    QVERIFY(!path.isEmpty());
    {
      sheets::Workbook book;
      QVERIFY(book.open(path));
      sheets::Worksheet* s = book.sheet(0);
      QVERIFY(s->clearContents(sheets::CellRange(4, 1, 15, 20)));
      QVERIFY(s->setText(1, 1, u("改过")));
      QVERIFY(s->setText(20, 1, u("我的")));
      QVERIFY(book.sheet(1)->setText(2, 2, u("第二张")));
      QVERIFY(book.save());
    }
    QVERIFY(!write(12, QDate(2027, 1, 3)).isEmpty());
    sheets::Workbook book;
    QVERIFY(book.open(path));
    const sheets::Worksheet* s = book.sheet(0);
    QCOMPARE(s->valueText(1, 1), u("类别"));
    QCOMPARE(s->valueText(2, 4), u("2027"));
    QCOMPARE(s->valueText(3, 5), u("1"));
    QCOMPARE(s->valueText(13, 2), u("实际导入的时候，要记得把这些说明性的行都删除！"));
    QCOMPARE(s->valueText(20, 1), u("我的"));
    QCOMPARE(book.sheet(1)->valueText(2, 2), u("第二张"));
  }

  // A template used unchanged stops at its first explanation row; with them
  // deleted its samples come in.
  void itemTemplateImports() {
    ImportFixture fx;
    QVERIFY(fx.isValid());
    QVERIFY(fx.restore());
    const QString path = write(11);
    {
      ScriptedResponder r;
      QVERIFY(!ImportAuxItemsFromExcel(path, fx.db));
      QVERIFY2(r.last().contains(u("问题出现在：第 4 行")), qPrintable(r.last()));
    }
    {
      sheets::Workbook book;
      QVERIFY(book.open(path));
      QVERIFY(book.sheet(0)->clearContents(sheets::CellRange(4, 1, 15, 20)));
      QVERIFY(book.save());
    }
    ScriptedResponder r;
    QVERIFY(ImportAuxItemsFromExcel(path, fx.db));
    QCOMPARE(Rows(fx.db, QStringLiteral("select bh, mc, dwmc, bz from fzkmGL order by ID")),
             (QStringList{u("7|甲公司||客户"), u("3|电视机|台|")}));
  }
};

QTEST_MAIN(TstToXls2Templates)
#include "tst_toxls2_templates.moc"
