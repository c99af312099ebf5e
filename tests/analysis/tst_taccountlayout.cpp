// The T-account layout as a pure model: the zoomed values, the count per
// row, the cells of one T-account, the packed and aligned places and the
// sheet positions; on the books' set a month's T-accounts against cells
// worked out by hand, each T-account's sides against the ledger, and the
// workbook read back.

#include <QTemporaryDir>
#include <QTest>

#include "analysis/TAccountLayout.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"

namespace {

// Joins the zoomed layout values into the order that zoom_data lists them, so each row compares as
// one string.
QString layoutText(const TLayout& l) {
  return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
      .arg(l.top)
      .arg(l.hGap)
      .arg(l.vGap)
      .arg(l.font)
      .arg(l.widths[0])
      .arg(l.widths[1])
      .arg(l.widths[2])
      .arg(l.widths[3])
      .arg(l.rowHeight);
}

// Writes each place as left:top, separated by spaces, in the order the places were arranged.
QString placesText(const QList<TPlace>& places) {
  QStringList out;
  for (const TPlace& p : places) out << QStringLiteral("%1:%2").arg(p.left).arg(p.top);
  return out.join(u' ');
}

// Gives each figure of the summary row its own distinct value (10, 11, 1, 2, 3, 4, 9), so an
// expected cell shows which field it came from; side goes into kjfx.
TSummaryRow account(const QString& code, int side) {
  TSummaryRow r;
  r.kjdm = code;
  r.mc = QStringLiteral("名称");
  r.kjfx = side;
  r.ncYE0 = QStringLiteral("10");
  r.ncYE1 = QStringLiteral("11");
  r.jfYJ = QStringLiteral("1");
  r.dfYJ = QStringLiteral("2");
  r.jfLJ = QStringLiteral("3");
  r.dfLJ = QStringLiteral("4");
  r.YE = QStringLiteral("9");
  return r;
}

// The lines of an expected file: voucher cells begin with "#", so only
// "# " starts a comment there.
QStringList ExpectedTAccounts(const QString& file) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/analysis/") + file);
  // An unreadable file yields one line naming it, so the comparison fails with that name instead
  // of against an empty list.
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + file};
  QStringList out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("# "))) out << line;
  return out;
}

// One string per row with cells joined by commas: an empty cell shows as nothing between two
// commas, as in the expected rows.
QStringList cellLines(const QList<QStringList>& cells) {
  QStringList out;
  for (const QStringList& r : cells) out << r.join(u',');
  return out;
}

}  // namespace

class TstTAccountLayout : public TemplateSetTest {
  Q_OBJECT

  // A month's T-accounts as the window builds them.
  QList<QList<QStringList>> month(int year, int m, const TContent& content, QList<TSummaryRow>* summary) {
    // Reads the summary rows of month mm for the whole set; the query is closed whether or not it
    // opened, and a failed open gives no rows.
    auto read = [&](int mm) {
      DbQuery q;
      QList<TSummaryRow> rows;
      if (OpenQuery(q, db(), QStringLiteral("select * from JDY_YM_Kmzz1"), false, QStringLiteral("0"),
                    QStringLiteral("z"), QString::number(year), QString::number(mm)))
        rows = ReadTSummary(*q);
      CloseQuery(q, true);
      return rows;
    };
    *summary = read(m);
    // January gets no previous month, so TMonthOpening must take its opening from the summary row
    // itself.
    const QList<TSummaryRow> previous = m > 1 ? read(m - 1) : QList<TSummaryRow>();
    DbQuery q;
    QList<TLine> lines;
    // The voucher lines are ordered by voucher number and then position, and each carries its
    // account's side from the account table through the left join.
    if (OpenQuery(
            q, db(),
            QStringLiteral("select a.year,a.month,a.pzh,a.kjdm,a.jfje,a.dfje,b.fx from pzGL as a left join "
                           "kjkmGL as b on a.kjdm=b.dm where (a.year=%1) and (a.month=%2) order by a.pzh, "
                           "a.XhInPzh")
                .arg(year)
                .arg(m)))
      lines = ReadTLines(*q);
    CloseQuery(q, true);
    QList<QList<QStringList>> out;
    // T-accounts keep the summary's order; i is both the number shown in the header and the index
    // TSplitBySide looks at. The set begins in April 2025.
    for (int i = 0; i < summary->size(); ++i)
      out << TAccountCells(i, (*summary)[i], TMonthOpening((*summary)[i], year, m, 2025, 4, previous), lines,
                           content, TSplitBySide(*summary, i));
    return out;
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"ledgerbooks.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void zoom_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("values");  // top, gaps, font, widths, row height
    // At 100 the values are the base ones; top stays 110 at every zoom.
    QTest::newRow("100") << 100 << "110 20 20 9 40 100 100 40 20";
    QTest::newRow("50 halves, rounding up") << 50 << "110 10 10 5 20 50 50 20 10";
    QTest::newRow("150") << 150 << "110 30 30 14 60 150 150 60 30";
    // At 33, the width 40 becomes 13.2 and is expected as 14, and the font 9 becomes 2.97 and is
    // expected as 3, so a fraction is taken upward.
    QTest::newRow("33") << 33 << "110 7 7 3 14 33 33 14 7";
    QTest::newRow("10") << 10 << "110 2 2 1 4 10 10 4 2";
  }
  void zoom() {
    QFETCH(int, zoom);
    QFETCH(QString, values);
    QCOMPARE(layoutText(ScaledTLayout(zoom, 100)), values);
  }

  void perRow_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("typed");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perRow");
    QTest::newRow("typed") << 100 << 4 << false << 500 << 20 << 4;
    // With fit set, the typed count is ignored and the count comes from the window width: the four
    // widths 280 plus the gap 20 make a step of 300.
    QTest::newRow("fits the window") << 100 << 4 << true << 1018 << 20 << 3;              // 1008 / 300
    QTest::newRow("half size fits twice as many") << 50 << 4 << true << 1018 << 20 << 6;  // 1008 / 160
    QTest::newRow("narrower than one") << 100 << 4 << true << 200 << 20 << 1;
    QTest::newRow("fewer accounts") << 100 << 4 << false << 500 << 2 << 2;
    // A typed count below one still gives one T-account per row.
    QTest::newRow("typed 0") << 100 << 0 << false << 500 << 20 << 1;
  }
  void perRow() {
    QFETCH(int, zoom);
    QFETCH(int, typed);
    QFETCH(bool, fit);
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, perRow);
    QCOMPARE(TPerRow(ScaledTLayout(zoom, 100), typed, fit, width, count), perRow);
  }

  void arrange_data() {
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QString>("places");
    // W = 283, step 303; rows from 110, gap 20.
    const QList<int> five{100, 60, 60, 80, 40};
    // The first four fill the top row with bottoms at 210, 170, 170 and 190; the two columns at
    // 170 tie and the leftmost, at 313, takes the fifth at 170 + 20.
    QTest::newRow("packed: the fifth under the shortest, leftmost on a tie")
        << five << 4 << false << "10:110 313:110 616:110 919:110 313:190";
    QTest::newRow("aligned: the next row under the tallest")
        << five << 4 << true << "10:110 313:110 616:110 919:110 10:230";
    // In two columns the third goes under the 60 (bottom 250), the fourth under the 100 (bottom
    // 310) and the fifth back under the right column at 250 + 20.
    QTest::newRow("packed in two columns") << five << 2 << false << "10:110 313:110 313:190 10:230 313:270";
    // Rows start under the tallest T-account of the row above: 110 + 100 + 20 = 230, then 230 + 80
    // + 20 = 330.
    QTest::newRow("aligned in two columns") << five << 2 << true << "10:110 313:110 10:230 313:230 10:330";
    QTest::newRow("one per row") << QList<int>{20, 40} << 1 << false << "10:110 10:150";
  }
  void arrange() {
    QFETCH(QList<int>, heights);
    QFETCH(int, perRow);
    QFETCH(bool, aligned);
    QFETCH(QString, places);
    QCOMPARE(placesText(ArrangeTAccounts(heights, perRow, ScaledTLayout(100, 100), aligned)), places);
  }

  void sheetPositions() {
    const TLayout l = ScaledTLayout(100, 100);
    const QList<TPlace> places = ArrangeTAccounts({100, 60, 60}, 2, l, false);
    QList<QPair<int, int>> at;
    for (const TPlace& p : places) {
      // The two slots land on columns 2 and 7, so each slot takes five sheet columns from its left
      // edge.
      const TSheetCell c = TSheetPosition(p, l, 100);
      at << qMakePair(c.row, c.col);
    }
    // Row 110 → 3; 190 → ceiling(90 / 20) + 2 = 7; slot 1 → column 7.
    QCOMPARE(at, (QList<QPair<int, int>>{{3, 2}, {3, 7}, {7, 7}}));
    const TLayout half = ScaledTLayout(50, 100);
    // Top stays 110 at half zoom, so a single T-account still starts on sheet row 3.
    QCOMPARE(TSheetPosition(ArrangeTAccounts({10}, 1, half, false)[0], half, 100).row, 3);
  }

  void openings_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("beginMonth");
    QTest::addColumn<QString>("previousCode");
    QTest::addColumn<QString>("opening");
    // In January the opening is the year opening, ncYE0 of the row itself (10), whatever the start
    // month is.
    QTest::newRow("January takes the year opening") << 2025 << 1 << 4 << "1001"
                                                    << "10";
    QTest::newRow("also as the start month") << 2025 << 1 << 1 << "1001"
                                             << "10";
    // In the start month the opening is ncYE1 of the row itself (11).
    QTest::newRow("the start month") << 2025 << 4 << 4 << "1001"
                                     << "11";
    // After the start month the opening is YE (9) of the previous month's row with the same code.
    QTest::newRow("a later month") << 2025 << 5 << 4 << "1001"
                                   << "9";
    // With no row for the code last month, the opening is zero written with two decimals.
    QTest::newRow("absent last month") << 2025 << 5 << 4 << "1002"
                                       << "0.00";
  }
  void openings() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, beginMonth);
    QFETCH(QString, previousCode);
    QFETCH(QString, opening);
    QCOMPARE(TMonthOpening(account(QStringLiteral("1001"), 0), year, month, 2025, beginMonth,
                           {account(previousCode, 0)}),
             opening);
  }

  void cells_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected");
    // Header: the index 2 shows as ( 3 ). Each voucher row pairs the n-th debit with the n-th
    // credit, so debits run out after three rows. Balances sit in the side's column.
    QTest::newRow("debit side, default content")
        << 0 << false << QStringList{",( 3 ) 1001,名称,", "月初,5,,", "#1,7,8,#2", "#2,1,2,#3",
                                     "#4,3,4,#4",         ",,6,#5",   ",,9,#6",    "月计,1,2,",
                                     "月末,9,,"};
    // The credit side puts the opening and closing balances in column 2; 年初 and 累计 appear only
    // when yearOpening and cumulative are ticked.
    QTest::newRow("credit side, every row")
        << 1 << true << QStringList{",( 3 ) 1001,名称,", "年初,,10,", "月初,,5,", "#1,7,8,#2",
                                    "#2,1,2,#3",         "#4,3,4,#4", ",,6,#5",   ",,9,#6",
                                    "月计,1,2,",         "累计,3,4,", "月末,,9,"};
  }
  // Three debit lines and five credit lines give five voucher rows; lines
  // of other accounts and zero amounts stay out.
  void cells() {
    QFETCH(int, side);
    QFETCH(bool, all);
    QFETCH(QStringList, expected);
    // The 100101 line counts toward 1001 (#1, 7 and 8); 1002 is left out, and the amounts 0, 0.00
    // and empty are not shown.
    const QList<TLine> lines{{"1", "100101", "7", "0"},  {"2", "1001", "0", "8"}, {"2", "1001", "1", "0"},
                             {"3", "1001", "0", "2"},    {"4", "1001", "3", "4"}, {"5", "1002", "50", "50"},
                             {"5", "1001", "0.00", "6"}, {"6", "1001", "", "9"}};
    TContent c;
    if (all) c.yearOpening = c.cumulative = true;
    QCOMPARE(
        cellLines(TAccountCells(2, account(QStringLiteral("1001"), side), QStringLiteral("5"), lines, c)),
        expected);
    // Nothing ticked: the header row alone.
    const TContent none{false, false, false, false, false, false};
    // With all six content flags off, no opening, total or voucher rows remain.
    QCOMPARE(TAccountCells(0, account(QStringLiteral("1001"), side), QString(), lines, none).size(), 1);
  }

  // A month on the books' set: every T-account as worked out by hand.
  void monthOnTheSet_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("withoutSide");
    QTest::newRow("May") << 5 << "taccounts/2025_5.csv" << QString();
    QTest::newRow("June: a level-1 account on both sides") << 6 << "taccounts/2025_6.csv" << QString();
    // Without a side the credit-side leaf is on the credit side's T-account,
    // as the trial balance counts it: the same T-accounts as with its side.
    QTest::newRow("June: the credit-side leaf without a side") << 6 << "taccounts/2025_6.csv"
                                                               << "112202";
  }
  void monthOnTheSet() {
    QFETCH(int, month);
    QFETCH(QString, file);
    QFETCH(QString, withoutSide);
    // Holds the given code's side as not set while the test runs, so the June file serves both
    // June rows.
    SideNotSet unset(db(), withoutSide);
    QList<TSummaryRow> summary;
    QStringList shown;
    // All T-accounts of the month are flattened into one list of lines, to be compared with the
    // file in order.
    for (const QList<QStringList>& t : this->month(2025, month, TContent(), &summary)) shown += cellLines(t);
    QCOMPARE(shown, ExpectedTAccounts(file));
  }

  // Each T-account's voucher sides add up to its month totals, its
  // opening, totals and balance agree, and it opens at the balance it
  // closed with the month before, for every month of the set.
  // 112202, the credit-side leaf of 应收账款, also with its side not set (a
  // stored NULL): the balance query counts it credit-side, and so do its
  // T-accounts, which then show what the credit side showed.
  void sidesEqualTheLedger_data() {
    QTest::addColumn<QString>("withoutSide");
    QTest::newRow("every leaf with its side") << QString();
    QTest::newRow("a leaf without a side") << QStringLiteral("112202");
  }
  void sidesEqualTheLedger() {
    QFETCH(QString, withoutSide);
    SideNotSet unset(db(), withoutSide);
    // Keyed by code and side as code|side, since one code may have a T-account on each side.
    QHash<QString, Units> closedWith;  // by code and side, the month before
    for (int m = 4; m <= 7; ++m) {
      QList<TSummaryRow> summary;
      const QList<QList<QStringList>> ts = month(2025, m, TContent(), &summary);
      QCOMPARE(ts.size(), summary.size());
      QHash<QString, Units> closing;
      for (int i = 0; i < ts.size(); ++i) {
        const QList<QStringList>& t = ts[i];
        Units debit = 0, credit = 0;
        for (const QStringList& r : t) {
          // A voucher row carries the debit voucher number in column 0 and the credit voucher
          // number in column 3; AmountUnits compares the amounts as whole units, not as doubles.
          if (r[0].startsWith(u'#')) debit += AmountUnits(r[1].toDouble());
          if (r[3].startsWith(u'#')) credit += AmountUnits(r[2].toDouble());
        }
        const QString what = QStringLiteral("%1 in month %2").arg(summary[i].kjdm).arg(m);
        QVERIFY2(debit == AmountUnits(summary[i].jfYJ.toDouble()), qPrintable(what));
        QVERIFY2(credit == AmountUnits(summary[i].dfYJ.toDouble()), qPrintable(what));
        // Column 1 holds debit-side balances and column 2 credit-side ones; 3 - side picks the
        // other column.
        const int side = summary[i].kjfx == 0 ? 1 : 2;
        // Balances stand in their side's column only.
        QVERIFY2(t[1][3 - side].isEmpty() && t.last()[3 - side].isEmpty(), qPrintable(what));
        // Row 1 is the month opening and the last row the month closing, as the default content
        // gives.
        const Units opening = AmountUnits(t[1][side].toDouble()),
                    closed = AmountUnits(t.last()[side].toDouble());
        QVERIFY2(closed == (side == 1 ? opening + debit - credit : opening - debit + credit),
                 qPrintable(what));
        const QString key = summary[i].kjdm + QLatin1Char('|') + QString::number(side);
        // A code with debit and credit T-accounts must not repeat a side.
        QVERIFY2(!closing.contains(key), qPrintable(what + QStringLiteral(": one T-account a side")));
        closing.insert(key, closed);
        // April, the start month, has no month before in the set, so the chain is checked from
        // May.
        if (m > 4) QVERIFY2(opening == closedWith.value(key), qPrintable(what));
      }
      // Codes missing this month drop out of the chain; value() would give zero for them next
      // month.
      closedWith = closing;
      // The month's lines are all shown once.
      const QStringList sums = QueryRows(
          db(),
          QStringLiteral("select sum(jfJE) as jf, sum(dfJE) as df from pzGL where year=2025 and month=%1")
              .arg(m),
          Columns("jf df"));
      Units debit = 0, credit = 0;
      for (const TSummaryRow& r : summary) {
        debit += AmountUnits(r.jfYJ.toDouble());
        credit += AmountUnits(r.dfYJ.toDouble());
      }
      // QueryRows returns each row as its columns joined by |.
      const QStringList s = sums.value(0).split(u'|');
      QCOMPARE(debit, AmountUnits(s.value(0).toDouble()));
      QCOMPARE(credit, AmountUnits(s.value(1).toDouble()));
    }
  }

  // The workbook keeps the T shapes: cells from each T-account's position,
  // the header's bottom line and the stem, the column widths.
  void workbookReadBack() {
    QList<TSummaryRow> summary;
    const QList<QList<QStringList>> ts = month(2025, 5, TContent(), &summary);
    const TLayout l = ScaledTLayout(100, 100);
    QList<int> heights;
    // Each T-account's height in pixels is its row count times the row height, as arrange expects.
    for (const auto& t : ts) heights << int(t.size()) * l.rowHeight;
    const QList<TPlace> places = ArrangeTAccounts(heights, 4, l, false);
    QTemporaryDir out;
    const QString file = out.filePath(TExportName(QStringLiteral("测试账套"), "2025", "5"));
    {
      // The block destroys the written workbook before the file is opened again for reading.
      sheets::Workbook book;
      QVERIFY(WriteTSheet(book.activeSheet(), ts, places, l, 4, 100, 100));
      QVERIFY(book.saveAs(file));
    }
    KeepForCheck(file);
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    // The first T-account's slot starts at column 2, so its header code is in column 3 and its
    // opening (1624.5) is in the row below.
    QCOMPARE(ws->valueText(3, 3), QStringLiteral("( 1 ) 1001"));
    QCOMPARE(ws->valueText(4, 3), QStringLiteral("1624.5"));
    QCOMPARE(ws->valueText(5, 2), QStringLiteral("#1"));
    // The second slot starts at column 7, so its header is in column 8; its credit amount and
    // voucher number are in columns 9 and 10.
    QCOMPARE(ws->valueText(3, 8), QStringLiteral("( 2 ) 1002"));
    QCOMPARE(ws->valueText(5, 10), QStringLiteral("#2"));
    QCOMPARE(ws->valueText(5, 9), QStringLiteral("71"));
    // Borders show the T: a line under the header and a line left of the credit column.
    QVERIFY(ws->cellStyle(3, 2).bottom.style != sheets::LineStyle::None);
    QVERIFY(ws->cellStyle(4, 4).left.style != sheets::LineStyle::None);
    QCOMPARE(ws->columnWidth(1), 3.0);
    QCOMPARE(ws->columnWidth(2), 4.0);
    QCOMPARE(ws->columnWidth(3), 12.0);
    // Amounts are written as numbers with a thousands format, not as text.
    QCOMPARE(ws->cellStyle(4, 3).numberFormat, QStringLiteral("#,##0.00"));
  }
};

QTEST_MAIN(TstTAccountLayout)
#include "tst_taccountlayout.moc"
