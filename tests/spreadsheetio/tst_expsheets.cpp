// The export's sheet layouts on small rows worked out by hand: every cell
// with its number format, the merges, column widths, row heights, page
// breaks, print titles and page set-up of a voucher sheet, a three-column
// ledger with filler rows, a monthly ledger, a quantity and a foreign-currency
// ledger, a journal and the index sheet, against the expected files of
// tests/fixtures/spreadsheetio/export/; and the voucher blocks' geometry.

#include <QTest>

#include "platform/sheets/CellRange.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "spreadsheetio/ExportSheets.h"
#include "tests/spreadsheetio/ExportFixture.h"

namespace {

QString number(double v) { return QString::number(v, 'g', 15); }

// The sheet as lines: cells row by row ("B4|text", with "|format" for a
// number cell), then merges, widths of columns A..lastColumn, row heights as
// runs ("3-13:24"), page breaks, print titles and the page set-up.
QStringList Dump(const sheets::Worksheet* ws, int lastColumn) {
  QStringList out;
  const sheets::CellRange used = ws->usedRange();
  int lastRow = used.bottom;
  for (int r = 1; r <= used.bottom; ++r)
    for (int c = 1; c <= used.right; ++c) {
      const sheets::Value v = ws->value(r, c);
      if (v.isEmpty()) continue;
      QString line = sheets::cellName(r, c) + QLatin1Char('|') + ws->valueText(r, c);
      if (v.isNumber()) line += QLatin1Char('|') + ws->cellStyle(r, c).numberFormat;
      out << line;
    }
  for (const sheets::CellRange& m : ws->mergedRanges()) out << QStringLiteral("merge|") + m.toString();
  QStringList widths;
  for (int c = 1; c <= lastColumn; ++c)
    widths << sheets::columnName(c) + QLatin1Char(':') + number(ws->columnWidth(c));
  out << QStringLiteral("widths|") + widths.join(QLatin1Char(' '));
  QStringList heights;
  const QList<int> breaks = ws->pageBreaks();
  for (int b : breaks) lastRow = std::max(lastRow, b);
  for (int r = 1; r <= lastRow + 1;) {
    int e = r;
    while (e + 1 <= lastRow + 1 && ws->rowHeight(e + 1) == ws->rowHeight(r)) ++e;
    heights << QStringLiteral("%1-%2:%3").arg(r).arg(e).arg(number(ws->rowHeight(r)));
    r = e + 1;
  }
  out << QStringLiteral("heights|") + heights.join(QLatin1Char(' '));
  QStringList b;
  for (int r : breaks) b << QString::number(r);
  out << QStringLiteral("breaks|") + b.join(QLatin1Char(' '));
  const auto titles = ws->printTitleRows();
  out << QStringLiteral("titles|%1-%2").arg(titles.first).arg(titles.second);
  const sheets::PageSetup p = ws->pageSetup();
  out << QStringLiteral("page|paper %1|%2|centre %3 %4|margins %5 %6 %7 %8")
             .arg(p.paperSize)
             .arg(p.orientation == sheets::Orientation::Landscape ? QStringLiteral("landscape")
                                                                  : QStringLiteral("portrait"))
             .arg(int(p.centerHorizontally))
             .arg(int(p.centerVertically))
             .arg(number(p.margins.left), number(p.margins.right), number(p.margins.top),
                  number(p.margins.bottom));
  return out;
}

void compareDump(const sheets::Worksheet* ws, int lastColumn, const QString& file) {
  const QStringList actual = Dump(ws, lastColumn);
  const QStringList expected = FixtureLines(QStringLiteral("spreadsheetio/export/") + file);
  if (actual != expected) qWarning().noquote() << "\n" + actual.join(QLatin1Char('\n'));
  QCOMPARE(actual, expected);
}

LedgerQueryRow row(int flag, const char* month, const char* day, const char* pzh, const char* zy, double jf,
                   double df, double ye) {
  LedgerQueryRow r;
  r.flag = flag;
  r.year = QStringLiteral("2025");
  r.month = QLatin1String(month);
  r.day = QLatin1String(day);
  r.pzh = QLatin1String(pzh);
  r.fjs = QStringLiteral("0");
  r.zy = QString::fromUtf8(zy);
  r.jfje = jf;
  r.dfje = df;
  r.yeje = ye;
  return r;
}

ExportVoucherLine line(const char* pzh, const char* zy, const char* code, const char* name, double jf,
                       double df) {
  ExportVoucherLine l;
  l.year = QStringLiteral("2025");
  l.month = QStringLiteral("5");
  l.day = QStringLiteral("8");
  l.pzh = QLatin1String(pzh);
  l.pzh2 = QStringLiteral("0");
  l.fjs = QStringLiteral("2");
  l.zgRen = QStringLiteral("王主管");
  l.jzRen = QStringLiteral("李记账");
  l.shRen = QStringLiteral("赵审核");
  l.zdRen = QStringLiteral("张制单");
  l.zy = QString::fromUtf8(zy);
  l.kjdm = QLatin1String(code);
  l.kjkmmc = QString::fromUtf8(name);
  l.jfje = jf;
  l.dfje = df;
  return l;
}

}  // namespace

class TstExpSheets : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A voucher of six lines (two blocks) and one of two lines: three blocks,
  // two to a printed sheet, the end marker filling the last sheet's slots.
  void voucherSheet() {
    ExportVoucher a;
    a.year = QStringLiteral("2025");
    a.month = QStringLiteral("5");
    a.pzh = QStringLiteral("1");
    for (int i = 1; i <= 5; ++i) a.lines << line("1", "报销", "660201", "办公费", 10 * i, 0);
    a.lines << line("1", "报销", "1001", "库存现金", 0, 150);
    a.jfHJ = a.dfHJ = 150;
    ExportVoucher b;
    b.year = QStringLiteral("2025");
    b.month = QStringLiteral("5");
    b.pzh = QStringLiteral("2");
    b.lines << line("2", "提现", "1001", "库存现金", 1234.5, 0)
            << line("2", "提现", "1002", "银行存款", 0, 1234.5);
    b.lines[0].jfsl = 3;
    b.jfHJ = b.dfHJ = 1234.5;
    ExportSettings s;
    s.PageCenterV_PZ = true;
    s.SLCol_PZ = true;
    s.LeftMargin_PZ = 36;
    sheets::Workbook book(1);
    QCOMPARE(WriteVoucherSheet(book.sheet(0), {a, b},
                               {QStringLiteral("澄川市测试公司"), QStringLiteral("记账凭证"), 0}, s),
             3);
    compareDump(book.sheet(0), 8, QStringLiteral("vouchers.txt"));
  }

  void voucherGeometry_data() {
    QTest::addColumn<QList<int>>("lineCounts");
    QTest::addColumn<int>("linesPerBlock");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<bool>("centreV");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QList<int>>("breaks");
    QTest::addColumn<QString>("marker");  // the cell holding "." or empty
    QTest::newRow("five lines, one block") << QList<int>{5} << 5 << 2 << false << 1 << QList<int>{} << "";
    QTest::newRow("six lines, two blocks") << QList<int>{6} << 5 << 2 << false << 2 << QList<int>{27} << "";
    QTest::newRow("three blocks, centred")
        << QList<int>{6, 1} << 5 << 2 << true << 3 << QList<int>{27, 53} << "A52";
    QTest::newRow("one block a page")
        << QList<int>{1, 1, 1} << 5 << 1 << true << 3 << QList<int>{14, 27, 40} << "";
    QTest::newRow("twelve lines") << QList<int>{25} << 12 << 2 << true << 3 << QList<int>{41, 81} << "A80";
    QTest::newRow("full page, no marker") << QList<int>{2, 2} << 2 << 2 << true << 2 << QList<int>{21} << "";
  }
  void voucherGeometry() {
    QFETCH(QList<int>, lineCounts);
    QFETCH(int, linesPerBlock);
    QFETCH(int, perPage);
    QFETCH(bool, centreV);
    QFETCH(int, blocks);
    QFETCH(QList<int>, breaks);
    QFETCH(QString, marker);
    QList<ExportVoucher> vouchers;
    for (int n = 0; n < lineCounts.size(); ++n) {
      ExportVoucher v;
      for (int i = 0; i < lineCounts[n]; ++i) v.lines << line("1", "摘要", "1001", "库存现金", 1, 0);
      vouchers << v;
    }
    ExportSettings s;
    s.LnsPerSht_PZ = linesPerBlock;
    s.ShtsPerPg_PZ = perPage;
    s.PageCenterV_PZ = centreV;
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.sheet(0);
    QCOMPARE(WriteVoucherSheet(ws, vouchers, {}, s), blocks);
    QCOMPARE(ws->pageBreaks(), breaks);
    QString found;
    for (int r = 1; r <= 200 && found.isEmpty(); ++r)
      if (ws->valueText(r, 1) == QLatin1String(".")) found = sheets::cellName(r, 1);
    QCOMPARE(found, marker);
    // The last block of the first voucher carries its totals in row r + 5 + L.
    const int blockRows = linesPerBlock + 8;
    const int last = (lineCounts[0] - 1) / linesPerBlock;
    QCOMPARE(ws->valueText(last * blockRows + 6 + linesPerBlock, 2), QStringLiteral("  合        计"));
  }

  void voucherTexts() {
    QCOMPARE(VoucherPageSuffix(5, 6, 5), QStringLiteral("(2/2)"));
    QCOMPARE(VoucherPageSuffix(0, 1, 5), QStringLiteral("(1/1)"));
    QCOMPARE(VoucherBudgetSuffix(QStringLiteral("12"), 1, true), QStringLiteral("[预12]"));
    QCOMPARE(VoucherBudgetSuffix(QStringLiteral("0"), 1, true), QString());
    QCOMPARE(VoucherBudgetSuffix(QStringLiteral("12"), 0, true), QString());
    QCOMPARE(VoucherBudgetSuffix(QStringLiteral("12"), 1, false), QString());
    // Eight characters of a name: cut where the 20 bytes end.
    QCOMPARE(VoucherBookkeeperText(QStringLiteral("欧阳一二三四五六"), QStringLiteral("赵")),
             QStringLiteral("记账：欧阳一二三四五审核：赵"));
    QCOMPARE(VoucherBookkeeperText(QStringLiteral("李"), QStringLiteral("赵")),
             QStringLiteral("记账：李            审核：赵"));
  }

  void mergedLines() {
    QList<ExportVoucherLine> lines{line("1", "报销", "660201", "办公费", 10, 0),
                                   line("1", "报销", "1001", "库存现金", 0, 30),
                                   line("1", "报销", "660201", "办公费", 20, 0)};
    lines[0].fzkmmc = QStringLiteral("甲");
    lines[0].jfsl = 2;
    const QList<ExportVoucherLine> merged = MergeVoucherLines(lines);
    QCOMPARE(merged.size(), 2);
    QCOMPARE(merged[0].kjdm, QStringLiteral("660201"));
    QCOMPARE(merged[0].jfje, 30.0);
    QVERIFY(merged[0].fzkmmc.isEmpty() && merged[0].jfsl == 0);
    QCOMPARE(merged[1].dfje, 30.0);
  }

  // A detail ledger of a government-rules set from May, with filler rows to December.
  void threeColumnSheet() {
    const QList<LedgerQueryRow> rows{
        row(1, "4", "0", "0", "上月结转", 0, 0, 1000), row(3, "5", "12", "3", "应收", 100.5, 0, 1100.5),
        row(3, "5", "20", "4", "收款", 0, 60, 1040.5), row(8, "5", "0", "0", "月    计", 100.5, 60, 0),
        row(9, "5", "0", "0", "累    计", 300.5, 60, 0)};
    ExportSettings s;
    s.Paper_MX_3L = QStringLiteral("B5");
    s.PageCenterH_MX_3L = true;
    s.NO_Fjs = false;
    sheets::Workbook book(1);
    WriteThreeColumnSheet(book.sheet(0), rows,
                          {QStringLiteral("澄川市测试公司"),
                           QStringLiteral("112201"),
                           QStringLiteral("应收账款  单位往来"),
                           0,
                           QStringLiteral("甲公司"),
                           {},
                           1},
                          2, s);
    compareDump(book.sheet(0), 10, QStringLiteral("threecolumn.txt"));
  }

  // The general ledger's totals only: the lines are skipped, the balance carried.
  void monthlySheet() {
    QList<LedgerQueryRow> rows{
        row(0, "1", "0", "0", "上年结转", 0, 0, 500),    row(3, "1", "3", "1", "提现", 200, 0, 700),
        row(8, "1", "0", "0", "月    计", 200, 0, 0),    row(9, "1", "0", "0", "累    计", 200, 0, 0),
        row(3, "2", "9", "1", "报销", 0, 75.25, 624.75), row(8, "2", "0", "0", "月    计", 0, 75.25, 0),
        row(9, "2", "0", "0", "累    计", 200, 75.25, 0)};
    for (LedgerQueryRow& r : rows) r.kjfx = 0;  // 库存现金 keeps its balance debit-side
    ExportSettings s;
    s.AddTo12LJ = false;
    s.Paper_ZZ = QStringLiteral("[不设置]");
    s.PageOrient_ZZ = true;
    s.RowHeight_ZZ = 18;
    sheets::Workbook book(1);
    WriteMonthlyLedgerSheet(
        book.sheet(0), rows,
        {QStringLiteral("澄川市测试公司"), QStringLiteral("1001"), QStringLiteral("库存现金"), 0, {}, {}, 0},
        s);
    compareDump(book.sheet(0), 10, QStringLiteral("monthly.txt"));
  }

  void quantitySheet() {
    QList<LedgerQueryRow> rows{row(1, "4", "0", "0", "上月结转", 0, 0, 150),
                               row(3, "5", "3", "1", "销售", 0, 20, 130),
                               row(8, "5", "0", "0", "月    计", 0, 20, 0)};
    rows[0].yesl = 15;
    rows[0].yedj = 10;
    rows[1].dfsl = 1.5;
    rows[1].dfdj = 13.3333;
    rows[1].yesl = 13.5;
    rows[1].yedj = 9.6296;
    rows[2].dfsl = 1.5;
    rows[2].dfdj = 13.3333;
    ExportSettings s;
    s.AddTo12LJ = false;
    s.DotSL_MX_SL = 3;
    s.DJCol_MX_SL = false;
    sheets::Workbook book(1);
    WriteQuantityForeignSheet(
        book.sheet(0), rows,
        {QStringLiteral("澄川市测试公司"), QStringLiteral("1405"), QStringLiteral("库存商品"), 0,
         QStringLiteral("商品A"), QStringLiteral("件"), 0},
        1, s);
    compareDump(book.sheet(0), 16, QStringLiteral("quantity.txt"));
  }

  // A holder account with a local-currency item: counterpart, bills and the
  // foreign columns hidden.
  void journalSheet() {
    QList<LedgerQueryRow> rows{row(1, "4", "0", "0", "上月结转", 0, 0, 3000),
                               row(3, "4", "5", "1", "提取现金", 0, 500, 2500),
                               row(3, "4", "6", "2", "调整", 0, 0, 2500)};
    rows[1].qtxx1 = QStringLiteral("现金支票");
    rows[1].qtxx2 = QStringLiteral("X001");
    ExportSettings s;
    s.AddTo12LJ = false;
    sheets::Workbook book(1);
    WriteJournalSheet(book.sheet(0), rows,
                      {QStringLiteral("澄川市测试公司"),
                       QStringLiteral("1221"),
                       QStringLiteral("其他应收款"),
                       0,
                       QStringLiteral("张三"),
                       {},
                       0},
                      JournalKindOf(1, 0), s);
    compareDump(book.sheet(0), 19, QStringLiteral("journal.txt"));
  }

  void indexSheet() {
    sheets::Workbook book(1);
    const QStringList heads{"会计科目：1001 库存现金", "会计科目：1002 银行存款", "会计科目：1122 应收账款"};
    for (int i = int(heads.size()) - 1; i >= 0; --i)
      book.addSheet()->setValue(3, 2, sheets::Value::text(heads[i]));
    AddSubjectIndexSheet(&book);
    QCOMPARE(book.sheetCount(), 5);
    compareDump(book.sheet(0), 4, QStringLiteral("index.txt"));
    // Two ledger sheets and the blank one: no index.
    sheets::Workbook small(1);
    small.addSheet()->setValue(3, 2, sheets::Value::text(heads[0]));
    small.addSheet()->setValue(3, 2, sheets::Value::text(heads[1]));
    AddSubjectIndexSheet(&small);
    QCOMPARE(small.sheetCount(), 3);
  }
};

QTEST_MAIN(TstExpSheets)
#include "tst_expsheets.moc"
