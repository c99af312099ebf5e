// The voucher import from a workbook: a good sheet written line for line,
// each check refusing its row and leaving the set untouched (no item added,
// no line written), rights and closed months, the preparer, rows outside the
// period, a year of vouchers against the trial balance an independent script
// worked out from the same sheet, and an import killed at every step.

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTextStream>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "platform/db/Connection.h"
#include "spreadsheetio/MyToXls2.h"
#include "tests/spreadsheetio/ImportFixture.h"
#include "tests/support/ChildProcess.h"

using namespace importtest;

namespace {

const QString kFixtures = QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/spreadsheetio/import/");

// Two vouchers of March 2026: a sale to 甲公司 (an item the set lacks) with
// an amount typed as text "1,234.56", and goods bought with quantity and
// price, its first line without a day.
QList<QStringList> GoodSheet() {
  return {VoucherHeadings(),
          {"2026", "3", "15", "1", "2", u("销售"), "1122", u("应收账款"), u("甲公司"), "", "", "'1,234.56",
           "", "", "", u("柯会计")},
          {"2026", "3", "15", "1", "2", u("销售"), "5001", u("主营业务收入"), "", "", "", "", "", "",
           "1234.56", u("柯会计")},
          {"2026", "3", "", "2", "", u("购入"), "1405", u("库存商品"), u("电视机"), "2", "100.5", "201", "",
           "", "", u("柯会计")},
          {"2026", "3", "16", "2", "", u("购入"), "2202", u("应付账款"), u("东方供销"), "", "", "", "", "",
           "201", u("柯会计")}};
}

const QString kLines = QStringLiteral(
    "select [month], [day], pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, "
    "dfJE, "
    "zdRen, IsAuto, bz from pzGL order by pzh, XhinPzh");

int ChildImport(const QStringList& args) {
  DataRoot = args.value(0) + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
  ScriptedResponder r;
  SetImportCodeRule(QStringLiteral("433333"));
  ImportBeginYear = ImportYear = ImportBookYear = 2026;
  ImportBeginMonth = ImportMonthFrom = ImportBookMonth = 1;
  ImportMonthTo = 12;
  OperatorName = u("王会计");
  return ImportVouchersFromExcel(args.value(1), args.value(2)) ? 0 : 1;
}

}  // namespace

class TstImportVouchers : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;
  QString m_sheet;

  // Rows typed as WriteSheet types them, except that "=…" is a formula and
  // "#N/A" (a code starting with "#") an error value.
  bool write(const QList<QStringList>& rows) {
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.sheet(0);
    for (int r = 0; r < rows.size(); ++r)
      for (int c = 0; c < rows[r].size(); ++c) {
        const QString& t = rows[r][c];
        const bool ok = t.isEmpty()          ? true
                        : t.startsWith(u'=') ? ws->setFormula(r + 1, c + 1, t)
                        : t.startsWith(u'#') ? ws->setValue(r + 1, c + 1, sheets::Value::error(t))
                                             : ws->setText(r + 1, c + 1, t);
        if (!ok) return false;
      }
    return book.saveAs(m_sheet);
  }

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    m_sheet = m_fx->file(QStringLiteral("导入凭证.xlsx"));
  }
  void init() { QVERIFY(m_fx->restore()); }
  void cleanupTestCase() { m_fx.reset(); }

  void goodSheet() {
    QVERIFY(write(GoodSheet()));
    ScriptedResponder r;
    QVERIFY(ImportVouchersFromExcel(m_sheet, m_fx->db));
    QVERIFY(ImportSucceeded);
    QVERIFY2(r.last().startsWith(u("导入完毕！共导入【2】份凭证")), qPrintable(r.last()));
    // The items the sheet names are added in their classes: 甲公司 a unit,
    // 电视机 goods, 东方供销 a unit.
    const QStringList items = Rows(m_fx->db, QStringLiteral("select ID, bh, mc, py from fzkmGL order by ID"));
    QCOMPARE(items.size(), 3);
    QVERIFY(items[0].endsWith(u("|7|甲公司|jgs")));
    QVERIFY(items[1].endsWith(u("|3|电视机|dsj")));
    QVERIFY(items[2].endsWith(u("|7|东方供销|dfgx")));
    const QString id1 = items[0].section(QLatin1Char('|'), 0, 0),
                  id2 = items[1].section(QLatin1Char('|'), 0, 0),
                  id3 = items[2].section(QLatin1Char('|'), 0, 0);
    // Line order is the sheet row; the preparer the operator, not the sheet's.
    QCOMPARE(Rows(m_fx->db, kLines),
             (QStringList{u("3|15|1|2|2|销售|1122|7|") + id1 + u("|0|0|0|1234.56|0|0|0|王会计|False|"),
                          u("3|15|1|3|2|销售|5001|0|0|0|0|0|0|0|0|1234.56|王会计|False|"),
                          u("3|1|2|4|0|购入|1405|4|") + id2 + u("|0|2|100.5|201|0|0|0|王会计|False|"),
                          u("3|16|2|5|0|购入|2202|7|") + id3 + u("|0|0|0|0|0|0|201|王会计|False|")}));
  }

  // Each faulty sheet is refused with its row named; the set is untouched.
  void refusals_data() {
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<QString>("message");
    auto edit = [](int row, int col, const char* text) {
      QList<QStringList> s = GoodSheet();
      s[row][col] = u(text);
      return s;
    };
    QTest::newRow("one line") << GoodSheet().mid(0, 2)
                              << u("要导入的 Excel 文件的第一张 sheet 的行数[少于3行]太少，不予导入！");
    QList<QStringList> noHead = GoodSheet();
    noHead[0][6] = u("科目代码");
    QTest::newRow("heading") << noHead << u("要导入的 Excel 文件的第一行必须存在以下列名：");
    QTest::newRow("empty code")
        << edit(3, 6, "") << u("以下几列的内容不能为空：年、月、凭证号、会计科目代码\n\n请检查：第 4 行");
    QTest::newRow("number 0") << edit(2, 3, "0")
                              << u("以下几列的内容不能为 0：年、月、凭证号！\n\n请检查：第 3 行");
    QTest::newRow("month 13") << edit(4, 1, "13") << u("月份非法[不在 1--12 之间]！\n\n请检查：第 5 行");
    QTest::newRow("before start") << edit(2, 0, "2025")
                                  << u("要导入的年月不能早于账套的启用年月！\n\n请检查：第 3 行");
    QTest::newRow("zero amounts") << edit(2, 14, "0") << u("借贷方金额不能都是0或空！\n\n请检查：第 3 行");
    QTest::newRow("day that does not exist") << [&] {
      QList<QStringList> s = GoodSheet();
      for (int r = 1; r <= 2; ++r) {
        s[r][1] = u("2");
        s[r][2] = u("30");
      }
      return s;
    }() << u("日期不存在：2026.2.30\n\n请检查：第 2 行");
    QTest::newRow("amount no number")
        << edit(4, 14, "二百零一")
        << u("【贷方金额】的内容[二百零一]不是可以接收的数字！\n\n请检查：第 5 行");
    QTest::newRow("amount too large")
        << edit(4, 14, "'12345678901234.56")
        << u("【贷方金额】的内容[12345678901234.56]不是可以接收的数字！\n\n请检查：第 5 行");
    QTest::newRow("code length") << edit(2, 6, "50010")
                                 << u("会计科目代码[50010]不符合编码规则(长度不对)！\n\n请检查：第 3 行");
    QTest::newRow("not a leaf") << edit(2, 6, "2221")
                                << u("请检查电子表中的：第 3 行：\n\n会计科目代码 [2221]");
    QTest::newRow("item without attribute")
        << edit(2, 8, "甲公司") << u("代码为：5001的会计科目并没有设置属性，");
    QTest::newRow("item missing") << edit(4, 8, "") << u("代码为：2202的会计科目设置了属性，");
    QTest::newRow("unbalanced")
        << edit(4, 14, "200.99")
        << u("借贷方不平衡：2026.3#2\n\n借方合计 201.00，贷方合计 200.99\n\n请检查：第 4、5 行");
    // A cell holding an error value is named, never read as an empty one.
    QTest::newRow("amount not available")
        << edit(4, 14, "#N/A") << u("单元格 O5 是错误值“#N/A”，无法导入！\n\n请检查：第 5 行");
    QTest::newRow("quantity divided by zero")
        << edit(3, 9, "=1/0") << u("单元格 J4 是错误值“#DIV/0!”，无法导入！\n\n请检查：第 4 行");
    QTest::newRow("code an error value")
        << edit(2, 6, "#VALUE!") << u("单元格 G3 是错误值“#VALUE!”，无法导入！\n\n请检查：第 3 行");
    QTest::newRow("entry text too long") << edit(1, 5, QString(121, QLatin1Char('x')).toUtf8().constData())
                                         << u("【摘要】的内容太长，最多 120 个字符！\n\n请检查：第 2 行");
  }
  void refusals() {
    QFETCH(QList<QStringList>, sheet);
    QFETCH(QString, message);
    QVERIFY(write(sheet));
    ScriptedResponder r;
    QVERIFY(!ImportVouchersFromExcel(m_sheet, m_fx->db));
    QVERIFY(!ImportSucceeded);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.last().startsWith(message), qPrintable(r.last()));
    QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 0);
    QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 0);
  }

  // A number however small is the number it is, rounded as its column
  // rounds: a formula's residue, a tiny quantity, a tiny negative one.
  void tinyFigures() {
    QList<QStringList> sheet = GoodSheet();
    sheet[1][10] = QStringLiteral("=0.1+0.2-0.3");  // 借方单价
    sheet[3][9] = QStringLiteral("0.00005");        // 借方数量
    sheet[4][12] = QStringLiteral("-0.000004");     // 贷方数量
    QVERIFY(write(sheet));
    ScriptedResponder r;
    QVERIFY2(ImportVouchersFromExcel(m_sheet, m_fx->db), qPrintable(r.last()));
    const QStringList items = Rows(m_fx->db, QStringLiteral("select ID from fzkmGL order by ID"));
    QCOMPARE(items.size(), 3);
    QCOMPARE(
        Rows(m_fx->db, kLines),
        (QStringList{u("3|15|1|2|2|销售|1122|7|") + items[0] + u("|0|0|0|1234.56|0|0|0|王会计|False|"),
                     u("3|15|1|3|2|销售|5001|0|0|0|0|0|0|0|0|1234.56|王会计|False|"),
                     u("3|1|2|4|0|购入|1405|4|") + items[1] + u("|0|0.0001|100.5|201|0|0|0|王会计|False|"),
                     u("3|16|2|5|0|购入|2202|7|") + items[2] + u("|0|0|0|0|0|0|201|王会计|False|")}));
  }

  void takenNumber() {
    QVERIFY(write(GoodSheet()));
    {
      ScriptedResponder r;
      QVERIFY(ImportVouchersFromExcel(m_sheet, m_fx->db));
    }
    const QStringList before = Rows(m_fx->db, kLines);
    ScriptedResponder r;
    QVERIFY(!ImportVouchersFromExcel(m_sheet, m_fx->db));
    QCOMPARE(r.last(), u("要导入的凭证号已经存在：2026.3#1\n\n请检查：第 2 行\n\n请改号后再导入！"));
    QCOMPARE(Rows(m_fx->db, kLines), before);
    QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 3);
  }

  void fileChecks() {
    ScriptedResponder r;
    // The name keeps its case; only the extension is compared without it.
    const QString upper = m_fx->file(QStringLiteral("Vouchers.XLSX"));
    QVERIFY(WriteSheet(upper, GoodSheet()));
    QVERIFY(ImportVouchersFromExcel(upper, m_fx->db));
    QVERIFY(!ImportVouchersFromExcel(m_fx->file(QStringLiteral("Vouchers.csv")), m_fx->db));
    QCOMPARE(r.last(), m_fx->file(QStringLiteral("Vouchers.csv")) + u("不是 Excel 文件，无法接收！"));
    QVERIFY(!ImportVouchersFromExcel(m_fx->file(QStringLiteral("None.xlsx")), m_fx->db));
    QCOMPARE(r.last(),
             u("该 Excel 文件：") + m_fx->file(QStringLiteral("None.xlsx")) + u("不存在，无法接收！"));
    QFile junk(m_fx->file(QStringLiteral("junk.xlsx")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("PK\x03\x04 not really a workbook");
    junk.close();
    QVERIFY(!ImportVouchersFromExcel(junk.fileName(), m_fx->db));
    QVERIFY2(r.last().startsWith(u("无法读取该 Excel 文件：")), qPrintable(r.last()));
    // An .xls the reader cannot take: its reason in Chinese too.
    QFile text(m_fx->file(QStringLiteral("junk.xls")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // A compound file's signature, then nothing a workbook holds.
    text.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\x7f'));
    text.close();
    QVERIFY(!ImportVouchersFromExcel(text.fileName(), m_fx->db));
    QCOMPARE(r.last(),
             u("无法读取该 Excel 文件：") + text.fileName() + u("\n\n.xls 文件已损坏：") + text.fileName() +
                 u("\n\n请在电子表格程序中打开并修复这个文件（修复后另存为 .xlsx 格式），再选择修复后"
                   "的文件；无法修复时，请换用一份完好的副本。"));
  }

  // Rows outside the chosen months are checked but not written, and the
  // message counts them.
  void outsidePeriod() {
    QVERIFY(write(GoodSheet()));
    ImportMonthFrom = ImportMonthTo = 4;
    ScriptedResponder r;
    QVERIFY(ImportVouchersFromExcel(m_sheet, m_fx->db));
    QVERIFY2(r.last().contains(u("导入完毕！共导入【0】份凭证")), qPrintable(r.last()));
    QVERIFY2(r.last().contains(u("另有【4】行不在要导入的年月范围内，没有导入。")), qPrintable(r.last()));
    QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 0);
  }

  void closedMonth() {
    QVERIFY(write(GoodSheet()));
    ImportBookMonth = 5;  // March is closed
    {
      ScriptedResponder r;
      r.answerNo();
      QVERIFY(!ImportVouchersFromExcel(m_sheet, m_fx->db));
      QVERIFY(r.shown().last().startsWith(
          u("要导入的凭证中有已经结账(即【期末处理】)过的月份：2026.3，导入吗？")));
      QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 0);
      QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 0);
    }
    {
      // Without the right to add vouchers in a closed month (item 53) nothing is asked.
      InitRightsCatalogue();
      QString flags(RightsCatalogueSize, QLatin1Char('1'));
      for (int i = 0; i < RightsCatalogue().size(); ++i)
        if (RightsCatalogue()[i].id == 53) flags[i] = QLatin1Char('0');
      OperatorRights = PackRights(flags);
      ScriptedResponder r;
      QVERIFY(!ImportVouchersFromExcel(m_sheet, m_fx->db));
      QVERIFY2(r.last().startsWith(u("对不起！你没有")), qPrintable(r.last()));
      QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 0);
      OperatorRights.clear();
    }
    ScriptedResponder r;
    r.answerYes();
    QVERIFY(ImportVouchersFromExcel(m_sheet, m_fx->db));
    QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 4);
  }

  // A year of a small company's vouchers: the set's totals per account and
  // item equal those the script worked out from the sheet; the same sheet
  // with one bad row changes nothing and names the row.
  void yearAgainstScript() {
    QFile csv(kFixtures + QStringLiteral("year_vouchers.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QStringList> rows;
    QTextStream in(&csv);
    while (!in.atEnd()) {
      // The fixture quotes only grouped amounts ("12,349.35").
      const QString line = in.readLine();
      QStringList cells;
      QString cell;
      bool quoted = false;
      for (QChar ch : line) {
        if (ch == QLatin1Char('"'))
          quoted = !quoted;
        else if (ch == QLatin1Char(',') && !quoted) {
          cells << cell;
          cell.clear();
        } else
          cell += ch;
      }
      cells << cell;
      rows << cells;
    }
    QVERIFY(rows.size() > 200);

    QList<QStringList> bad = rows;
    bad[150][2] = u("32");
    QVERIFY(write(bad));
    {
      ScriptedResponder r;
      QVERIFY(!ImportVouchersFromExcel(m_sheet, m_fx->db));
      QVERIFY2(r.last().startsWith(u("日期不存在：")) && r.last().endsWith(u("请检查：第 151 行")),
               qPrintable(r.last()));
      QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 0);
      QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 0);
    }

    QVERIFY(write(rows));
    ScriptedResponder r;
    QVERIFY(ImportVouchersFromExcel(m_sheet, m_fx->db));
    QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), rows.size() - 1);
    QStringList got{QStringLiteral("kjdm,item,debit,credit,debit_qty,credit_qty")};
    QMap<QString, QString> names;
    for (const QString& row : Rows(m_fx->db, QStringLiteral("select ID, mc from fzkmGL")))
      names.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1));
    QMap<QString, QString> sorted;
    for (const QString& row :
         Rows(m_fx->db,
              QStringLiteral("select kjdm, fzdm1, sum(jfJE), sum(dfJE), sum(jfSL), sum(dfSL) from pzGL "
                             "group by kjdm, fzdm1"))) {
      const QStringList c = row.split(QLatin1Char('|'));
      const QString item = names.value(c[1]);
      sorted.insert(c[0] + QLatin1Char('\x01') + item,
                    c[0] + QLatin1Char(',') + item + QLatin1Char(',') +
                        QString::number(c[2].toDouble(), 'f', 2) + QLatin1Char(',') +
                        QString::number(c[3].toDouble(), 'f', 2) + QLatin1Char(',') +
                        QString::number(c[4].toDouble(), 'f', 4) + QLatin1Char(',') +
                        QString::number(c[5].toDouble(), 'f', 4));
    }
    got << sorted.values();
    QFile expected(kFixtures + QStringLiteral("year_trial_balance.csv"));
    QVERIFY(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList want = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(got, want);
  }

  // The line order is a 16-bit column: a sheet longer than it numbers each
  // voucher's lines from 1 in sheet order instead of by sheet row.
  void longSheet() {
    QList<QStringList> rows{VoucherHeadings()};
    for (int n = 1; n <= 16385; ++n) {
      const QString pzh = QString::number(n);
      rows << QStringList{"2026", "3", "1", pzh, "", "", "5001", "", "", "", "", "", "", "", "1", ""}
           << QStringList{"2026", "3", "1", pzh, "", "", "1131", "", "", "", "", "1", "", "", "", ""};
    }
    QVERIFY(write(rows));
    ScriptedResponder r;
    QVERIFY2(ImportVouchersFromExcel(m_sheet, m_fx->db), qPrintable(r.last()));
    QCOMPARE(
        Rows(m_fx->db, QStringLiteral("select XhinPzh, kjdm, count(*) from pzGL group by XhinPzh, kjdm")),
        (QStringList{u("1|5001|16385"), u("2|1131|16385")}));
  }

  // Killed at any step, the import leaves the set as it was or complete.
  void killed() {
    QVERIFY(write(GoodSheet()));
    const QStringList steps = KillAtEveryStep(
        QStringLiteral("import"), {m_fx->dir(), m_sheet, m_fx->db}, 30, [&] { QVERIFY(m_fx->restore()); },
        [&](const ChildEnd& end, const QString& where) {
          jetdb::Connection::closeIdle();
          const int lines = Count(m_fx->db, QStringLiteral("pzGL")),
                    items = Count(m_fx->db, QStringLiteral("fzkmGL"));
          const bool none = lines == 0 && items == 0, all = lines == 4 && items == 3;
          QVERIFY2(none || all,
                   qPrintable(where + QStringLiteral(": %1 lines, %2 items").arg(lines).arg(items)));
          if (!end.crashed) QVERIFY2(all, qPrintable(where));
        });
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!steps.isEmpty());
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("import"), &ChildImport}}); rc >= 0) return rc;
  QApplication app(argc, argv);
  TstImportVouchers t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_importvouchers.moc"
