// The aging analysis without its window: the bands' bounds and refusals, the
// tolerance, the listing of each counterpart's lines until its balance is
// explained, the automatic write-off's pairs, the manual selection's sum,
// the bands' table with the balance's unexplained part, and the netting.

#include <QTest>

#include "analysis/AgingRows.h"

namespace {

// A line "2024-3 D500" or "2023-6 C100" (a debit or a credit).
AgingLine Line(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(' '));
  const QStringList ym = parts[0].split(QLatin1Char('-'));
  AgingLine l;
  l.year = ym[0].toInt();
  l.month = ym[1].toInt();
  l.day = 1;
  l.pzh = QStringLiteral("1");
  const Units v = AmountUnits(parts[1].mid(1).toDouble());
  (parts[1].startsWith(QLatin1Char('D')) ? l.debit : l.credit) = v;
  return l;
}

// A counterpart of item id with its balance and lines, newest first.
void Add(AgingData* d, const QString& id, double balance, const QStringList& lines) {
  AgingCounterpart cp;
  cp.kjdm = QStringLiteral("1122");
  cp.kjkmmc = QStringLiteral("应收账款");
  cp.fzdm1 = id;
  cp.fzkmmc = QStringLiteral("单位") + id;
  cp.balance = AmountUnits(balance);
  d->counterparts << cp;
  QList<AgingLine> ls;
  for (const QString& l : lines) ls << Line(l);
  d->lines << ls;
}

// One counterpart per "|"-separated group: "balance: line, line".
AgingData Data(const QString& spec) {
  AgingData d;
  int id = 0;
  for (const QString& group : spec.split(QLatin1Char('|'))) {
    const QStringList head = group.split(QLatin1Char(':'));
    QStringList lines;
    for (const QString& l : head.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) lines << l.trimmed();
    Add(&d, QString::number(++id), head[0].trimmed().toDouble(), lines);
  }
  return d;
}

QString Bounds(const QList<AgingBand>& bands) {
  QStringList out;
  for (const AgingBand& b : bands)
    out << b.startYear + QLatin1Char('-') + b.startMonth + QStringLiteral("..") + b.endYear +
               QLatin1Char('-') + b.endMonth;
  return out.join(QLatin1Char('|'));
}

// The rows' debit/credit/balance columns, each row "D|C|B".
QStringList Amounts(const QList<QStringList>& rows) {
  QStringList out;
  for (const QStringList& r : rows)
    out << r[AgDebit] + QLatin1Char('|') + r[AgCredit] + QLatin1Char('|') + r[AgBalance];
  return out;
}

QList<AgingBand> DefaultBands(int year, int month) {
  QList<AgingBand> bands;
  QString message;
  AgingBands(DefaultAgingBands(), year, month, QString::number(year), QString::number(month), &bands,
             &message);
  return bands;
}

// The band cells and the balance of the table's rows, "balance:b1,b2,…".
QStringList TableLines(const QList<QStringList>& table, int bands) {
  QStringList out;
  for (int r = 1; r < table.size(); ++r)
    out << table[r][5] + QLatin1Char(':') + table[r].mid(AgingFirstBandCol, bands).join(QLatin1Char(','));
  return out;
}

}  // namespace

class TstAging : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void bands_data() {
    QTest::addColumn<QStringList>("rows");  // "起,止,名称" per row; the rest of ten empty
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("expected");  // the bounds, or the refusal
    QStringList defaults;
    for (const AgingBandRow& r : DefaultAgingBands())
      if (!r.from.isEmpty()) defaults << r.from + QLatin1Char(',') + r.to + QLatin1Char(',') + r.name;
    QTest::newRow("defaults")
        << defaults << 2024 << 3
        << "2024-3..2023-10|2023-9..2023-4|2023-3..2022-4|2022-3..2021-4|2021-3..2019-4|"
           "2019-3..1111-1";
    QStringList nine, ten;
    for (int i = 0; i < 10; ++i)
      (i < 9 ? nine : ten) << QStringLiteral("%1,%2,b").arg(i == 0 ? 0 : i + 1).arg(i + 1);
    ten = nine + ten;
    QTest::newRow("nine rows, the tenth empty")
        << nine << 2024 << 3
        << "2024-3..2024-3|2024-2..2024-2|2024-1..2024-1|2023-12..2023-12|"
           "2023-11..2023-11|2023-10..2023-10|2023-9..2023-9|"
           "2023-8..2023-8|2023-7..1111-1";
    const QString count = QStringLiteral("有效行数不能少于2行！\r注：[起]列为空即表示结束！");
    QTest::newRow("ten filled rows") << ten << 2024 << 3 << count;
    QTest::newRow("one row") << QStringList{"0,6,a"} << 2024 << 3 << count;
    const QString gap = QStringLiteral("下一行的起始月数必须比上一行的截止月数大 1");
    QTest::newRow("8 does not follow 6") << QStringList{"0,6,a", "8,12,b"} << 2024 << 3 << gap;
    QTest::newRow("an empty 止 inside") << QStringList{"0,,a", "7,12,b"} << 2024 << 3 << gap;
    QTest::newRow("a 止 that is no number") << QStringList{"0,6x,a", "7,12,b"} << 2024 << 3 << gap;
    QTest::newRow("起 18 starts 17 months back") << QStringList{"0,17,a", "18,30,b", "31,,c"} << 2024 << 3
                                                 << "2024-3..2022-11|2022-10..2021-10|2021-9..1111-1";
    QTest::newRow("止 30 in May ends in December 2021")
        << QStringList{"0,30,a", "31,,b"} << 2024 << 5 << "2024-5..2021-12|2021-11..1111-1";
  }
  void bands() {
    QFETCH(QStringList, rows);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, expected);
    QList<AgingBandRow> table;
    for (const QString& r : rows) {
      const QStringList c = r.split(QLatin1Char(','));
      table << AgingBandRow{c[0], c[1], c[2]};
    }
    while (table.size() < AgingBandRows) table << AgingBandRow{};
    QList<AgingBand> out;
    QString message;
    const bool ok =
        AgingBands(table, year, month, QString::number(year), QString::number(month), &out, &message);
    QCOMPARE(ok ? Bounds(out) : message, expected);
  }

  void tolerance_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("default") << "0.0" << true << qint64(0);
    QTest::newRow("half") << "0.5" << true << qint64(50);
    QTest::newRow("empty") << "" << true << qint64(0);
    QTest::newRow("two decimals") << "12.25" << true << qint64(1225);
    QTest::newRow("a lone sign") << "-" << false << qint64(0);
    QTest::newRow("a lone point") << "." << false << qint64(0);
  }
  void tolerance() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, cents);
    Units got = -1;
    QCOMPARE(ParseAgingTolerance(text, &got), ok);
    if (ok) QCOMPARE(got, cents);
  }

  // A counterpart's lines are listed until its balance is explained.
  void listing_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("creditSide");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("older line not listed") << "800: 2024-3 D500, 2024-2 D300, 2023-1 D100" << false << 0.0
                                           << QStringList{"||800", "500||300", "300||0"};
    QTest::newRow("no line: the balance row only") << "700:" << false << 0.0 << QStringList{"||700"};
    QTest::newRow("0.30 within 0.5 is not listed") << "0.3: 2024-1 D0.3" << false << 0.5 << QStringList{};
    QTest::newRow("0.30 with 0 is listed")
        << "0.3: 2024-1 D0.3" << false << 0.0 << QStringList{"||0.3", "0.3||0"};
    QTest::newRow("listing stops within the tolerance")
        << "100.3: 2024-2 D100, 2024-1 D0.3" << false << 0.5 << QStringList{"||100.3", "100||0.3"};
    QTest::newRow("credit side") << "1000: 2024-2 C800, 2023-8 D200, 2023-5 C400" << true << 0.0
                                 << QStringList{"||1000", "|800|200", "200||400", "|400|0"};
    QTest::newRow("lines not making up the balance")
        << "650: 2023-8 D250, 2020-2 C200" << false << 0.0 << QStringList{"||650", "250||400", "|200|600"};
  }
  void listing() {
    QFETCH(QString, data);
    QFETCH(bool, creditSide);
    QFETCH(double, tolerance);
    QFETCH(QStringList, rows);
    const QList<QStringList> got = AgingWriteOffRows(Data(data), creditSide, AmountUnits(tolerance),
                                                     QStringLiteral("2024"), QStringLiteral("3"));
    QCOMPARE(Amounts(got), rows);
    for (const QStringList& r : got) QCOMPARE(r.size(), qsizetype(AgColumns));
    if (!got.isEmpty()) {
      QCOMPARE(got[0][AgIsBalance], QStringLiteral("*"));
      QCOMPARE(got[0][AgText], QStringLiteral("月末余额"));
      QCOMPARE(got[0][AgEffect], got[0][AgBalance]);
    }
  }

  // A credit-side leaf under a debit-side account is explained on its own side.
  void leafSide() {
    AgingData d = Data(QStringLiteral("60: 2025-6 C60, 2025-5 D10"));
    d.counterparts[0].side = 1;
    const QList<QStringList> rows =
        AgingWriteOffRows(d, false, 0, QStringLiteral("2025"), QStringLiteral("7"));
    QCOMPARE(Amounts(rows), (QStringList{"||60", "|60|0"}));
    QCOMPARE(rows[1][AgEffect], QStringLiteral("60"));
  }

  // Which rows the automatic write-off takes, in the order they go down.
  void autoWriteOff_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("two debits, two credits")
        << "0: 2024-3 D100, 2024-2 D100, 2024-1 C100, 2023-12 C100" << QList<int>{1, 3, 2, 4};
    QTest::newRow("interleaved") << "0: 2024-4 D100, 2024-3 C100, 2024-2 D100, 2024-1 C100"
                                 << QList<int>{1, 2, 3, 4};
    QTest::newRow("debit and negative debit") << "0: 2024-3 D100, 2024-2 D-100" << QList<int>{1, 2};
    QTest::newRow("credit and negative credit") << "0: 2024-3 C100, 2024-2 C-100" << QList<int>{1, 2};
    QTest::newRow("100 and 100.01 do not pair") << "-0.01: 2024-3 D100, 2024-2 C100.01" << QList<int>{};
    QTest::newRow("a single line never") << "100: 2024-3 D100" << QList<int>{};
    QTest::newRow("a credit pairs with an older debit")
        << "300: 2024-3 C100, 2024-2 D300, 2024-1 D100" << QList<int>{1, 3};
    QTest::newRow("the last counterpart too")
        << "100: 2024-3 D100|50: 2024-3 D50, 2024-2 D100, 2024-1 C100" << QList<int>{4, 5};
  }
  void autoWriteOff() {
    QFETCH(QString, data);
    QFETCH(QList<int>, order);
    // Balances chosen so that every line is listed: listing stops only at 0.
    AgingData d = Data(data);
    const QList<QStringList> rows =
        AgingWriteOffRows(d, false, -1, QStringLiteral("2024"), QStringLiteral("3"));
    QList<bool> off;
    QCOMPARE(AgingAutoWriteOff(rows, &off), order);
    for (int r = 0; r < rows.size(); ++r) QCOMPARE(off[r], order.contains(r));
    // A second run pairs nothing more.
    QCOMPARE(AgingAutoWriteOff(rows, &off), QList<int>{});
  }

  void selection_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("difference");
    QTest::newRow("-300 + 100 + 200") << "0: 2024-3 C300, 2024-2 D100, 2024-1 D200" << QList<int>{3, 1, 2}
                                      << "-300 + 100 + 200" << qint64(0);
    QTest::newRow("100.3 - 100") << "0.3: 2024-3 D100.3, 2024-2 C100" << QList<int>{1, 2} << "100.3 - 100"
                                 << qint64(30);
    QTest::newRow("one debit") << "0: 2024-3 D100, 2024-2 C100" << QList<int>{1} << "100" << qint64(10000);
  }
  void selection() {
    QFETCH(QString, data);
    QFETCH(QList<int>, marked);
    QFETCH(QString, expression);
    QFETCH(qint64, difference);
    const QList<QStringList> rows =
        AgingWriteOffRows(Data(data), false, -1, QStringLiteral("2024"), QStringLiteral("3"));
    const AgingSelection s = AgingSelectionOf(rows, marked);
    QCOMPARE(s.expression, expression);
    QCOMPARE(s.difference, difference);
  }

  void writtenOffRowTakesTheNames() {
    const QList<QStringList> rows = AgingWriteOffRows(Data(QStringLiteral("100: 2024-3 D100")), false, 0,
                                                      QStringLiteral("2024"), QStringLiteral("3"));
    const QStringList down = AgingWrittenOffRow(rows[1], rows[0]);
    QCOMPARE(down[AgAccount], QStringLiteral("应收账款"));
    QCOMPARE(down[AgItem], QStringLiteral("单位1"));
    QCOMPARE(down[AgDebit], QStringLiteral("100"));
    QVERIFY(down[AgNo].isEmpty());
  }

  // Lines in their bands at the bounds; the unexplained part is the oldest.
  void table_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("autoOff");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("bounds") << "900: 2023-10 D100, 2023-9 D300, 2019-4 D200, 2019-3 D300" << false << false
                            << QStringList{"900:100,300,,,200,300", "900:100,300,0,0,200,300"};
    QTest::newRow("no line: the oldest band")
        << "700:" << false << false << QStringList{"700:,,,,,700", "700:0,0,0,0,0,700"};
    QTest::newRow("the opening's part is the oldest")
        << "650: 2023-8 D250, 2020-2 C200" << false << false
        << QStringList{"650:,250,,,-200,600", "650:0,250,0,0,-200,600"};
    QTest::newRow("netted") << "650: 2023-8 D250, 2020-2 C200" << false << true
                            << QStringList{"650:,50,,,,600", "650:0,50,0,0,0,600"};
    QTest::newRow("written-off lines left out") << "300: 2024-3 D100, 2023-6 C100, 2023-1 D300" << true
                                                << false << QStringList{"300:,,300,,,", "300:0,0,300,0,0,0"};
    QTest::newRow("a negative balance is not netted")
        << "-50: 2024-3 D100, 2023-1 C150" << false << true
        << QStringList{"-50:100,,-150,,,", "-50:100,0,-150,0,0,0"};
    QTest::newRow("a negative newest band is not netted")
        << "50: 2024-3 C100, 2023-1 D150" << false << true
        << QStringList{"50:-100,,150,,,", "50:-100,0,150,0,0,0"};
    QTest::newRow("two counterparts, the last spread too")
        << "100: 2024-3 D100|250: 2024-1 D50, 2023-5 D200" << false << false
        << QStringList{"100:100,,,,,", "250:50,200,,,,", "350:150,200,0,0,0,0"};
  }
  void table() {
    QFETCH(QString, data);
    QFETCH(bool, autoOff);
    QFETCH(bool, net);
    QFETCH(QStringList, lines);
    QList<AgingFigures> figures;
    const QList<QStringList> rows =
        AgingWriteOffRows(Data(data), false, 0, QStringLiteral("2024"), QStringLiteral("3"), &figures);
    QList<bool> off(rows.size(), false);
    if (autoOff) AgingAutoWriteOff(rows, &off);
    const QList<QStringList> t = AgingTable(rows, figures, off, DefaultBands(2024, 3), net, 0);
    QCOMPARE(t[0][AgingFirstBandCol], QStringLiteral("6个月以内"));
    QCOMPARE(t[0][AgingFirstBandCol + 5], QStringLiteral("5年以上"));
    QCOMPARE(TableLines(t, 6), lines);
    QCOMPARE(t.last()[4], QStringLiteral("合____计"));
    QCOMPARE(t.last()[0], QString::number(t.size() - 1));
    QCOMPARE(t.last()[6], QStringLiteral("0"));
  }

  // The spec's example of netting: 40 over 100, -30, 50, -80 (newest first).
  void netting_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("netted");
    QTest::newRow("40") << QStringList{"100", "-30", "50", "-80"} << QStringList{"40", "", "", ""};
    QTest::newRow("zero and empty cells stay")
        << QStringList{"100", "0", "", "-30"} << QStringList{"70", "0", "", ""};
    QTest::newRow("a carry left negative goes to the newest")
        << QStringList{"", "20", "-50"} << QStringList{"", "-30", ""};
  }
  void netting() {
    QFETCH(QStringList, cells);
    QFETCH(QStringList, netted);
    std::vector<std::optional<Units>> amounts;
    for (const QString& c : cells)
      amounts.push_back(c.isEmpty() ? std::nullopt : std::optional<Units>(AmountUnits(c.toDouble())));
    AgingNetBands(&amounts);
    QStringList got;
    for (const auto& a : amounts) got << (a ? AmountUnitsText(*a) : QString());
    QCOMPARE(got, netted);
  }

  // A second analysis with fewer bands has as many band columns as bands.
  void fewerBands() {
    QList<AgingBandRow> rows{{"0", "12", "一年内"}, {"13", "", "一年以上"}};
    while (rows.size() < AgingBandRows) rows << AgingBandRow{};
    QList<AgingBand> bands;
    QString message;
    QVERIFY(AgingBands(rows, 2024, 3, QStringLiteral("2024"), QStringLiteral("3"), &bands, &message));
    QList<AgingFigures> figures;
    const QList<QStringList> r =
        AgingWriteOffRows(Data(QStringLiteral("300: 2024-1 D100, 2023-2 D200")), false, 0,
                          QStringLiteral("2024"), QStringLiteral("3"), &figures);
    const QList<QStringList> t = AgingTable(r, figures, QList<bool>(r.size(), false), bands, false, 0);
    QCOMPARE(t[0].mid(AgingFirstBandCol, 3), (QStringList{"一年内", "一年以上", ""}));
    QCOMPARE(TableLines(t, 2), (QStringList{"300:100,200", "300:100,200"}));
  }

  void exportName() {
    QCOMPARE(AgingExportName(QStringLiteral("测试 账套"), QStringLiteral("1122      应收账款"),
                             QStringLiteral("2024"), QStringLiteral("3")),
             QStringLiteral("测试账套_1122应收账款_账龄分析_2024年3月.xlsx"));
  }
};

QTEST_GUILESS_MAIN(TstAging)
#include "tst_aging.moc"
