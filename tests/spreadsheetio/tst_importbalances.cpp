// The opening-balance import: a January set takes the year's openings only,
// a March set needs the month columns, quantities only where the account or
// item keeps them, rows left out by 是否导入, the ticks patched into the
// user's .xlsx (every other part of the file as it was) and none into an
// .xls, refusals that change nothing, and the openings of a sheet balancing.

#include <QApplication>
#include <QFile>
#include <QTest>

#include "platform/sheets/Workbook.h"
#include "spreadsheetio/MyToXls2.h"
#include "tests/spreadsheetio/ImportFixture.h"

using namespace importtest;

namespace {

const QString kBalances = QStringLiteral(
    "select y.[year], y.[month], y.kjdm, y.kjsx, f.mc, y.fzsx, y.ncJE, y.ncSL, y.jfjeLJ, y.dfjeLJ, y.JE, "
    "y.SL, y.jfslLJ, "
    "y.dfslLJ from yeGL as y left join fzkmGL as f on y.fzdm1 = f.ID order by y.kjdm, f.mc");

QStringList Heads(bool months, bool tick) {
  QStringList h{u("会计科目代码"), u("会计科目名称"), u("辅助科目名称"), u("年初余额"), u("年初数量余额")};
  if (months)
    h << u("月初借方累计") << u("月初贷方累计") << u("月初余额") << u("月初借方数量累计")
      << u("月初贷方数量累计") << u("月初数量余额");
  if (tick) h << u("是否导入");
  return h;
}

// A small balanced opening: cash and bank, goods with quantities, a
// customer (quantities given but not kept), against paid-in capital.
QList<QStringList> Sheet(bool months, bool tick) {
  QList<QStringList> s{Heads(months, tick)};
  auto row = [&](const char* code, const char* item, const char* nc, const char* ncSl, QStringList rest) {
    QStringList r{u(code), QString(), u(item), u(nc), u(ncSl)};
    if (months) r << rest;
    if (tick) r << QString();
    s << r;
  };
  row("1001", "现金", "5,000", "", {"300", "100", "5200", "", "", ""});
  row("1002", "基本户", "56000.58", "", {"60000", "20000", "96000.58", "", "", ""});
  row("1405", "电视机", "23500", "10", {"2350", "0", "25850", "1", "0", "11"});
  row("1122", "甲公司", "1000", "3", {"0", "0", "1000", "1", "1", "3"});
  row("3001", "", "85500.58", "", {"0", "0", "85500.58", "", "", ""});
  return s;
}

}  // namespace

class TstImportBalances : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_jan, m_mar;
  QString m_sheet;

 private Q_SLOTS:
  void initTestCase() {
    m_jan = std::make_unique<ImportFixture>(1);
    QVERIFY(m_jan->isValid());
    m_sheet = m_jan->file(QStringLiteral("余额.xlsx"));
  }
  void init() { QVERIFY(m_jan->restore(1)); }
  void cleanupTestCase() {
    m_mar.reset();
    m_jan.reset();
  }

  // Month columns present or not, a January set books the year's openings.
  void january_data() {
    QTest::addColumn<bool>("months");
    QTest::newRow("without month columns") << false;
    QTest::newRow("month columns ignored") << true;
  }
  void january() {
    QFETCH(bool, months);
    QVERIFY(WriteSheet(m_sheet, Sheet(months, false)));
    const QByteArray before = [&] {
      QFile f(m_sheet);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ScriptedResponder r;
    QVERIFY(ImportOpeningBalancesFromExcel(m_sheet, m_jan->db));
    QVERIFY2(r.last().startsWith(u("导入或更新完毕！共涉及【5】条记录。")), qPrintable(r.last()));
    QCOMPARE(Rows(m_jan->db, kBalances),
             (QStringList{u("2026|1|1001|2|现金|0|5000|0|0|0|5000|0|0|0"),
                          u("2026|1|1002|2|基本户|0|56000.58|0|0|0|56000.58|0|0|0"),
                          u("2026|1|1122|7|甲公司|0|1000|0|0|0|1000|0|0|0"),
                          u("2026|1|1405|4|电视机|0|23500|10|0|0|23500|10|0|0"),
                          u("2026|1|3001|0||0|85500.58|0|0|0|85500.58|0|0|0")}));
    // Without a 是否导入 column the user's file is not touched.
    QFile f(m_sheet);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Debits equal credits: 5000 + 56000.58 + 1000 + 23500 = 85500.58.
    QCOMPARE(Rows(m_jan->db, QStringLiteral("select sum(ncJE) from yeGL where kjdm <> '3001'")),
             Rows(m_jan->db, QStringLiteral("select sum(ncJE) from yeGL where kjdm = '3001'")));
  }

  void marchNeedsMonthColumns() {
    m_mar = std::make_unique<ImportFixture>(3);
    QVERIFY(m_mar->isValid());
    QVERIFY(m_mar->restore(3));
    const QString sheet = m_mar->file(QStringLiteral("余额.xlsx"));
    QVERIFY(WriteSheet(sheet, Sheet(false, false)));
    {
      ScriptedResponder r;
      QVERIFY(!ImportOpeningBalancesFromExcel(sheet, m_mar->db));
      QVERIFY(r.last().startsWith(u("账套的启用月份不是 1 月份时，")));
      QCOMPARE(Count(m_mar->db, QStringLiteral("yeGL")), 0);
    }
    QVERIFY(WriteSheet(sheet, Sheet(true, false)));
    ScriptedResponder r;
    QVERIFY(ImportOpeningBalancesFromExcel(sheet, m_mar->db));
    QCOMPARE(Rows(m_mar->db, kBalances),
             (QStringList{u("2026|3|1001|2|现金|0|5000|0|300|100|5200|0|0|0"),
                          u("2026|3|1002|2|基本户|0|56000.58|0|60000|20000|96000.58|0|0|0"),
                          u("2026|3|1122|7|甲公司|0|1000|0|0|0|1000|0|0|0"),
                          u("2026|3|1405|4|电视机|0|23500|10|2350|0|25850|11|1|0"),
                          u("2026|3|3001|0||0|85500.58|0|0|0|85500.58|0|0|0")}));
    m_mar.reset();
  }

  // Rows marked "*" or "否" are neither checked nor written; the rows taken
  // are ticked in the workbook, whose other cells and sheets stay; a second
  // run updates the same rows.
  void ticks() {
    QList<QStringList> rows = Sheet(false, true);
    rows[2][0] = QString();  // an empty code, left out
    rows[2][5] = u("否");
    rows[4][5] = u("*");
    {
      sheets::Workbook book(2);
      sheets::Worksheet* s = book.sheet(0);
      for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
          if (!rows[r][c].isEmpty()) QVERIFY(s->setText(r + 1, c + 1, rows[r][c]));
      s->setBold(sheets::CellRange(1, 1, 1, 6), true);
      s->setColumnWidth(2, 30);
      QVERIFY(s->setText(2, 9, u("我的备注")));
      QVERIFY(book.sheet(1)->setText(1, 1, u("另一张表")));
      QVERIFY(book.saveAs(m_sheet));
    }
    ScriptedResponder r;
    QVERIFY2(ImportOpeningBalancesFromExcel(m_sheet, m_jan->db), qPrintable(r.last()));
    QVERIFY2(r.last().startsWith(u("导入或更新完毕！共涉及【3】条记录。")), qPrintable(r.last()));
    QCOMPARE(Rows(m_jan->db, QStringLiteral("select kjdm from yeGL order by kjdm")),
             (QStringList{u("1001"), u("1405"), u("3001")}));
    sheets::Workbook book;
    QVERIFY(book.open(m_sheet));
    const sheets::Worksheet* s = book.sheet(0);
    QCOMPARE(s->valueText(2, 6), u("√"));
    QCOMPARE(s->valueText(3, 6), u("否"));
    QCOMPARE(s->valueText(4, 6), u("√"));
    QCOMPARE(s->valueText(5, 6), u("*"));
    QCOMPARE(s->valueText(6, 6), u("√"));
    QCOMPARE(s->valueText(2, 9), u("我的备注"));
    QVERIFY(s->cellStyle(1, 1).font.bold);
    QCOMPARE(s->columnWidth(2), 30.0);
    QCOMPARE(book.sheet(1)->valueText(1, 1), u("另一张表"));

    // Again: the same rows, updated.
    QVERIFY2(ImportOpeningBalancesFromExcel(m_sheet, m_jan->db), qPrintable(r.last()));
    QCOMPARE(Count(m_jan->db, QStringLiteral("yeGL")), 3);
  }

  // A workbook named .xls is read but never written: no ticks, and the
  // message says so.
  void xlsLeftUnmarked() {
    const QString xls = m_jan->file(QStringLiteral("余额.xls"));
    QVERIFY(WriteSheet(m_sheet, Sheet(false, true)));
    QFile::remove(xls);
    QVERIFY(QFile::copy(m_sheet, xls));
    const QByteArray before = [&] {
      QFile f(xls);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ScriptedResponder r;
    QVERIFY(ImportOpeningBalancesFromExcel(xls, m_jan->db));
    QVERIFY2(r.last().endsWith(u("注：该文件是 .xls 格式，导入的行没有打勾(√)。")), qPrintable(r.last()));
    QFile f(xls);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(Count(m_jan->db, QStringLiteral("yeGL")), 5);
  }

  void refusals_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A cell holding an error value, in any column read, refuses the import.
    QTest::newRow("error value as code")
        << 2 << 0 << u("#REF!") << u("单元格 A3 是错误值“#REF!”，无法导入！\n\n请检查：第 3 行");
    QTest::newRow("error value as item")
        << 4 << 2 << u("#N/A") << u("单元格 C5 是错误值“#N/A”，无法导入！\n\n请检查：第 5 行");
    QTest::newRow("error value as tick")
        << 4 << 5 << u("#VALUE!") << u("单元格 F5 是错误值“#VALUE!”，无法导入！\n\n请检查：第 5 行");
    // A formula without a result is named as such, not as an error value.
    QTest::newRow("formula without a result")
        << 5 << 3 << u("=VLOOKUP(A6,余额!A:B,2,FALSE)")
        << u("单元格 D6 的公式没有计算结果，请在电子表格程序中打开并保存后再导入！\n\n请检查：第 6 行");
    QTest::newRow("empty code") << 3 << 0 << QString()
                                << u("以下列的内容不能为空：会计科目代码\n\n请检查：第 4 行");
    QTest::newRow("star in item") << 4 << 2 << u("电视%")
                                  << u("辅助科目名称不能含有以下字符：*  % \n\n请检查：第 5 行");
    QTest::newRow("code length") << 2 << 0 << u("10020")
                                 << u("会计科目代码[10020]不符合编码规则(长度不对)！\n\n请检查：第 3 行");
    QTest::newRow("no such account") << 2 << 0 << u("1003") << u("请检查电子表中的：第 3 行：");
    QTest::newRow("item missing") << 4 << 2 << QString() << u("代码为：1122的会计科目设置了属性，");
    QTest::newRow("amount no number")
        << 5 << 3 << u("八万") << u("【年初余额】的内容[八万]不是可以接收的数字！\n\n请检查：第 6 行");
  }
  void refusals() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QList<QStringList> rows = Sheet(false, true);
    rows[row][col] = text;
    QVERIFY(WriteSheetValues(m_sheet, rows));
    ScriptedResponder r;
    QVERIFY(!ImportOpeningBalancesFromExcel(m_sheet, m_jan->db));
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.last().startsWith(message), qPrintable(r.last()));
    QCOMPARE(Count(m_jan->db, QStringLiteral("yeGL")), 0);
    QCOMPARE(Count(m_jan->db, QStringLiteral("fzkmGL")), 0);
  }
};

QTEST_MAIN(TstImportBalances)
#include "tst_importbalances.moc"
