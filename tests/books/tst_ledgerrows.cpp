// What the ledger windows compute without widgets: the year and months they
// accept, the list entries, the filter taken literally, the texts of a row in
// each grid (rounding once, each column one format), the month-end balances
// of a general ledger over leaves of both sides, the export names, and the
// multi-column ledger's columns and rows.

#include <QTest>

#include "books/LedgerRows.h"
#include "books/ScMx3Rows.h"
#include "foundation/MyStrUtils.h"
#include "platform/os/Decimal15.h"

Q_DECLARE_METATYPE(LedgerQueryRow)

namespace {

LedgerQueryRow row(int flag, const char* month, const char* zy, double jf, double df, double ye,
                   int side = 0) {
  LedgerQueryRow r;
  r.flag = flag;
  r.kjfx = side;
  r.year = QStringLiteral("2025");
  r.month = QString::fromLatin1(month);
  r.day = flag == LedgerQueryRow::Line ? QStringLiteral("9") : QStringLiteral("0");
  r.pzh = flag == LedgerQueryRow::Line ? QStringLiteral("7") : QStringLiteral("0");
  r.fjs = QStringLiteral("2");
  r.zy = QString::fromUtf8(zy);
  r.jfje = jf;
  r.dfje = df;
  r.yeje = ye;
  return r;
}

}  // namespace

class TstLedgerRows : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A year or month reaches a statement only as a checked number.
  void period_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");   // 0: refused
    QTest::addColumn<int>("month");  // 0: refused
    QTest::newRow("a year") << "2025" << 2025 << 0;
    QTest::newRow("a month") << "12" << 12 << 12;
    QTest::newRow("a leading zero") << "01" << 1 << 1;
    QTest::newRow("blanks around") << " 3 " << 3 << 3;
    QTest::newRow("month 13") << "13" << 13 << 0;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("a statement") << "1) or (1=1" << 0 << 0;
    QTest::newRow("a sign") << "-1" << 0 << 0;
    QTest::newRow("a point") << "2.5" << 0 << 0;
    QTest::newRow("full-width digits") << "１２" << 0 << 0;
    QTest::newRow("five digits") << "20251" << 0 << 0;
  }
  void period() {
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);
    int y = 0, m = 0;
    QCOMPARE(ParseYear(text, &y), year != 0);
    if (year) QCOMPARE(y, year);
    QCOMPARE(ParseMonth(text, &m), month != 0);
    if (month) QCOMPARE(m, month);
  }

  void entries() {
    const QString a = AccountEntry(QStringLiteral("1002"), QStringLiteral("银行存款"), 8);
    QCOMPARE(a, QStringLiteral("1002    银行存款"));
    QCOMPARE(EntryCode(a, 8), QStringLiteral("1002"));
    QCOMPARE(EntryName(a, 8), QStringLiteral("银行存款"));
    // The multi-column ledger's: cut to 14, two blanks per level.
    QCOMPARE(AccountEntry(QStringLiteral("660201"), QStringLiteral("办公费"), 14, 2),
             QStringLiteral("660201            办公费"));
    // A code longer than the width is cut, so its name still follows it.
    QCOMPARE(EntryCode(AccountEntry(QStringLiteral("12345678901"), QStringLiteral("x"), 10), 10),
             QStringLiteral("1234567890"));
    const QString item = ItemEntry(QStringLiteral("甲公司"), QStringLiteral("12"), 50);
    QCOMPARE(ItemEntryId(item), QStringLiteral("12"));
    QCOMPARE(ItemEntryName(item, 50), QStringLiteral("甲公司"));
    // An item deleted from the chart of items shows blank and has no id.
    QCOMPARE(ItemEntryId(ItemEntry(QString(), QString(), 50)), QString());
  }

  // The filter finds the text as it is typed: no character is a wildcard.
  void filterIsLiteral_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("found");
    QTest::newRow("blank takes all") << " " << true;
    QTest::newRow("pinyin, any case") << "YH" << true;
    QTest::newRow("percent signs around") << "%存%" << false;
    QTest::newRow("an underscore") << "10_2" << false;
    QTest::newRow("a bracket") << "[1]" << false;
    QTest::newRow("an asterisk") << "1*" << false;
    QTest::newRow("a quote") << "'" << false;
    QTest::newRow("the percent sign it holds") << "5%" << true;
  }
  void filterIsLiteral() {
    QFETCH(QString, filter);
    QFETCH(bool, found);
    QCOMPARE(MatchesFilter({QStringLiteral("1002"), QStringLiteral("银行存款 5%"), QStringLiteral("yhck")},
                           filter),
             found);
  }

  // Every figure rounded once into its cell; debit and credit (with their
  // quantities) only when not 0; day, number and attachments only on lines;
  // the balance only on carried-forward rows and lines.
  void rowTexts_data() {
    QTest::addColumn<LedgerQueryRow>("row");
    QTest::addColumn<int>("layout");  // 0 general, 1 item ledger, 2 journal
    QTest::addColumn<QString>("monthEnd");
    QTest::addColumn<QStringList>("texts");  // columns 3 onwards
    LedgerQueryRow line = row(LedgerQueryRow::Line, "4", "应收", 20.005, 0.004, 1234.565);
    line.jfsl = 1.23456;
    line.jfdj = 16.2042;
    line.yesl = 3.14159;
    line.yedj = 0;
    line.fzkmmc2 = QStringLiteral("乙公司");
    line.qtxx1 = QStringLiteral("电汇");
    line.qtxx2 = QStringLiteral("D003");
    QTest::newRow("a line") << line << 0 << QString()
                            << QStringList{"9", "7", "2", "应收", "20.01", "", "1234.57"};
    QTest::newRow("an item's line") << line << 1 << QString()
                                    << QStringList{"9",      "7",       "2", "应收", "20.01",  "", "1234.57",
                                                   "1.2346", "16.2042", "",  "",     "3.1416", "0"};
    QTest::newRow("a journal's line: foreign amounts to 2")
        << line << 2 << QString()
        << QStringList{"9", "7",       "2",    "应收",    "乙公司", "电汇", "D003", "20.01",
                       "",  "1234.57", "1.23", "16.2042", "",       "",     "3.14", "0"};
    QTest::newRow("a month total") << row(LedgerQueryRow::MonthTotal, "4", "月    计", 500, 75.5, 0) << 0
                                   << QString() << QStringList{"", "", "", "月    计", "500", "75.5", ""};
    QTest::newRow("a month total with the month's end")
        << row(LedgerQueryRow::MonthTotal, "4", "月    计", 500, 75.5, 0) << 0 << QStringLiteral("1624.5")
        << QStringList{"", "", "", "月    计", "500", "75.5", "1624.5"};
    QTest::newRow("a zero balance shows") << row(LedgerQueryRow::FromLastMonth, "4", "上月结转", 0, 0, 0) << 0
                                          << QString() << QStringList{"", "", "", "上月结转", "", "", "0"};
    QTest::newRow("a negative balance")
        << row(LedgerQueryRow::Line, "6", "预收", 0, 60, -1190.25, 1) << 0 << QString()
        << QStringList{"9", "7", "2", "预收", "", "60", "-1190.25"};
  }
  void rowTexts() {
    QFETCH(LedgerQueryRow, row);
    QFETCH(int, layout);
    QFETCH(QString, monthEnd);
    QFETCH(QStringList, texts);
    BookGridColumns cols;
    if (layout == 1) {
      cols.count = 16;
      cols.quantityFrom = 10;
    }
    if (layout == 2) {
      cols.count = 19;
      cols.debitCol = 10;
      cols.journal = true;
      cols.quantityFrom = 13;
      cols.quantityPlaces = 2;
    }
    const QStringList t = BookRowTexts(row, 5, cols, monthEnd);
    QCOMPARE(t.size(), cols.count);
    QCOMPARE(t[0], QStringLiteral("5"));
    QCOMPARE(t.mid(1, 2), (QStringList{"2025", row.month}));
    QCOMPARE(t.mid(3), texts);
  }

  // A figure's text: rounded half away from zero on its decimal digits
  // (2.675 is 2.675, not the double below it), no trailing zeros, no
  // exponent, one "0" for zero and for what rounds to it.
  void figureText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 500.0 << 2 << "500";
    QTest::newRow("cents") << 1234.05 << 2 << "1234.05";
    QTest::newRow("a trailing zero dropped") << 75.50 << 2 << "75.5";
    QTest::newRow("a half cent up") << 2.675 << 2 << "2.68";
    QTest::newRow("a negative half cent away from zero") << -2.675 << 2 << "-2.68";
    QTest::newRow("below a half cent") << 0.004 << 2 << "0";
    QTest::newRow("minus below a half cent") << -0.004 << 2 << "0";
    QTest::newRow("negative zero") << -0.0 << 2 << "0";
    QTest::newRow("under one") << -0.07 << 2 << "-0.07";
    QTest::newRow("a price to 4") << 16.20425 << 4 << "16.2043";
    QTest::newRow("a quantity to 4") << 0.0001 << 4 << "0.0001";
    QTest::newRow("a carry through nines") << 9999.995 << 2 << "10000";
    QTest::newRow("large") << 123456789012.34 << 2 << "123456789012.34";
    QTest::newRow("beyond the short form") << 12345678901234.5 << 2 << "12345678901234.5";
    QTest::newRow("none") << 7.5 << 0 << "8";
  }
  void figureText() {
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(RoundedText(value, places), text);
  }
  // Whole cents and ten-thousandths (the short form) and every other figure
  // come out as the decimal routines write the rounded figure.
  void figureTextAgreesWithRounding() {
    quint32 seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed;
    };
    for (int i = 0; i < 20000; ++i) {
      const int places = i % 2 == 0 ? 2 : 4;
      const double scale = places == 2 ? 100.0 : 10000.0;
      const qint64 units = qint64(next() % 2000000000u) - 1000000000;
      double value = double(units) / scale;
      if (i % 3 == 0) value += double(next() % 1000u) / 1e7;  // further decimals
      const QString expected = decimal15::plainText(RoundToDecimals(value, places));
      QCOMPARE(RoundedText(value, places), expected == QLatin1String("-0") ? QStringLiteral("0") : expected);
    }
  }

  // A month ends with its last carried-forward row or line. In a general
  // ledger over leaves of both sides each row carries the whole account's
  // balance on its own side: the other side's month total turns it.
  void monthEndBalances() {
    const QList<LedgerQueryRow> rows{row(LedgerQueryRow::FromLastMonth, "4", "上月结转", 0, 0, 1100.25),
                                     row(LedgerQueryRow::Line, "4", "冲抵", 0, 200, -900.25, 1),
                                     row(LedgerQueryRow::Line, "4", "应收", 200, 0, 1100.25),
                                     row(LedgerQueryRow::MonthTotal, "4", "月    计", 200, 0, 0),
                                     row(LedgerQueryRow::MonthTotal, "4", "月    计", 0, 200, 0, 1),
                                     row(LedgerQueryRow::Line, "6", "收款", 0, 50, 1050.25),
                                     row(LedgerQueryRow::MonthTotal, "6", "月    计", 0, 50, 0)};
    const MonthEndBalances m(rows);
    QCOMPARE(m.of(QStringLiteral("4"), 0), QStringLiteral("1100.25"));
    QCOMPARE(m.of(QStringLiteral("4"), 1), QStringLiteral("-1100.25"));
    QCOMPARE(m.of(QStringLiteral("6"), 0), QStringLiteral("1050.25"));
    QCOMPARE(m.of(QStringLiteral("5"), 0), QString());
  }

  void exportNames() {
    QCOMPARE(
        BookExportName(QStringLiteral("测试 账套"), QStringLiteral("总分类账"), QStringLiteral("2025"),
                       QStringLiteral("1"), QStringLiteral("12"), {QStringLiteral("1001      库存现金")}),
        QStringLiteral("测试账套_总分类账_2025_1～12_1001库存现金.xlsx"));
    QVERIFY(TickedExportRefusal(0).isEmpty());
    QVERIFY(TickedExportRefusal(1).startsWith(QStringLiteral("提示：")));
    QVERIFY(TickedExportRefusal(3).startsWith(QStringLiteral("你勾选了多个科目")));
  }

  // By name the columns follow the names' GBK order, equal names keeping
  // their code order; the columns stay with the positions.
  void mx3Columns() {
    const QStringList codes{"660201", "660202", "660203", "660204"};
    const QList<Mx3Account> names{
        {"660201", "租金"}, {"660202", "办公费"}, {"660203", "办公费"}, {"660204", "差旅费"}};
    const QList<Mx3Column> byCode = Mx3Columns(codes, names, false);
    QCOMPARE(byCode[0].code, QStringLiteral("660201"));
    QCOMPARE(byCode[0].debitCol, 10);
    QCOMPARE(byCode[0].creditCol, 14);
    const QList<Mx3Column> byName = Mx3Columns(codes, names, true);
    QStringList order;
    for (const Mx3Column& c : byName) order << c.code;
    QCOMPARE(order, (QStringList{"660202", "660203", "660204", "660201"}));
    QCOMPARE(byName[0].debitCol, 10);
    QCOMPARE(byName[3].creditCol, 17);
    QCOMPARE(Mx3Titles(byName, 0).mid(10), (QStringList{"办公费", "办公费", "差旅费", "租金", "办公费_d",
                                                        "办公费_d", "差旅费_d", "租金_d"}));
    QVERIFY(Mx3ColumnShown(11, 4, 0));
    QVERIFY(!Mx3ColumnShown(14, 4, 0));
    QVERIFY(!Mx3ColumnShown(11, 4, 1));
    QVERIFY(Mx3ColumnShown(14, 4, 2));
  }

  // The balance runs on the account's side from the leaves' opening
  // balances, each leaf counted on its own side; figures add up as decimals.
  void mx3Rows() {
    Mx3Input in;
    in.side = 0;
    in.columns = Mx3Columns({"112201", "112202"}, {{"112201", "甲"}, {"112202", "乙"}}, false);
    auto frame = [](const char* month, const char* flag, const char* pzh, const char* zy, double jf,
                    double df, double ye) {
      return Mx3FrameRow{"2025", month, flag, pzh, QString::fromUtf8(zy), jf, df, ye};
    };
    auto amount = [](const char* dm, const char* month, const char* flag, const char* pzh, const char* zy,
                     int side, double jf, double df, double ye) {
      return Mx3AmountRow{dm, "2025", month, flag, pzh, QString::fromUtf8(zy), "9", "1", side, jf, df, ye};
    };
    // Both leaves carried into the year: 1000 on the debit side, 100 on
    // the credit side; the account starts at 900.
    in.frame << frame("1", "0", "0", "上年结转", 0, 0, 1100);
    in.amounts << amount("112201", "1", "0", "0", "上年结转", 0, 0, 0, 1000)
               << amount("112202", "1", "0", "0", "上年结转", 1, 0, 0, 100);
    for (int i = 1; i <= 10; ++i) {
      const QByteArray pzh = QByteArray::number(i);
      in.frame << frame("1", "3", pzh.constData(), "零头", 0.1, 0, 0);
      in.amounts << amount("112201", "1", "3", pzh.constData(), "零头", 0, 0.1, 0, 0);
    }
    in.frame << frame("1", "8", "0", "月    计", 1, 0, 0) << frame("1", "9", "0", "累    计", 1, 0, 0);
    in.amounts << amount("112201", "1", "8", "0", "月    计", 0, 1, 0, 0);
    const QList<QStringList> rows = Mx3GridRows(in);
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows[0][9], QStringLiteral("900"));
    QCOMPARE(rows[0][3], QString());  // no day on a carried-forward row
    QCOMPARE(rows[1][3], QStringLiteral("9"));
    QCOMPARE(rows[10][9], QStringLiteral("901"));
    QCOMPARE(rows[11][9], QString());
    QCOMPARE(rows[12][7], QStringLiteral("1"));
    QCOMPARE(rows[12][10], QStringLiteral("1"));
    QCOMPARE(rows[12][11], QStringLiteral("0"));
  }

  // A figure goes into its cell rounded once to the cent, halves away from
  // zero on its decimal digits, whether or not it is already whole cents.
  void mx3FigureCents_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("cell");
    QTest::newRow("whole cents") << 1234.5 << "1234.5";
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.3";
    QTest::newRow("half up") << 1.005 << "1.01";
    QTest::newRow("half up again") << 2.675 << "2.68";
    QTest::newRow("negative half") << -0.125 << "-0.13";
    QTest::newRow("mills") << 1234567.891 << "1234567.89";
    QTest::newRow("largest cents") << 999999999999.99 << "999999999999.99";
    QTest::newRow("beyond") << 5000000000000.5 << "5000000000000.5";
  }
  void mx3FigureCents() {
    QFETCH(double, value);
    QFETCH(QString, cell);
    Mx3Input in;
    in.columns = Mx3Columns({"112201"}, {{"112201", "甲"}}, false);
    in.frame << Mx3FrameRow{"2025", "1", "3", "1", QStringLiteral("收款"), value, 0, 0};
    in.amounts << Mx3AmountRow{"112201", "2025", "1", "3",   "1", QStringLiteral("收款"),
                               "9",      "1",    0,   value, 0,   0};
    const QList<QStringList> rows = Mx3GridRows(in);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][7], cell);
    QCOMPARE(rows[0][10], cell);
  }
};

QTEST_MAIN(TstLedgerRows)
#include "tst_ledgerrows.moc"
