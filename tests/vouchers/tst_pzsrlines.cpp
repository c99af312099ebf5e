// The voucher lines without the grid: complete cells, lines needing detail
// data, automatic balancing, the space bar, totals (the budget lines' apart),
// amount drawing, the typed account lookup and the checks of 新增一行.

#include <QTest>

#include "vouchers/PzSrLines.h"

using namespace pzsr;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// A line from column/text pairs; every other cell empty.
Line lineOf(std::initializer_list<std::pair<int, const char*>> cells) {
  Line l;
  PadLine(l);
  for (const auto& [col, text] : cells) l[col] = QString::fromUtf8(text);
  return l;
}

}  // namespace

Q_DECLARE_METATYPE(pzsr::Line)

class TstPzSrLines : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void normalize() {
    Line l = lineOf({{ColJfJe, " "}, {ColDfJe, "5"}, {ColKjsx, ""}, {ColFzdm1, "3"}, {ColBz, ""}});
    NormalizeLineCells(l);
    for (int c : {ColJfJe, ColKjsx, ColFzsx, ColFzdm2, ColJfSl, ColJfDj, ColDfSl, ColDfDj})
      QCOMPARE(l[c], QStringLiteral("0"));
    QCOMPARE(l[ColDfJe], QStringLiteral("5"));
    QCOMPARE(l[ColFzdm1], QStringLiteral("3"));
    QCOMPARE(l[ColBz], QString());
    QCOMPARE(l[ColFzMc], QString());
  }

  void needsDetail_data() {
    QTest::addColumn<QString>("sx");
    QTest::addColumn<QString>("fzsx");
    QTest::addColumn<bool>("needs");
    QTest::newRow("plain") << "0"
                           << "0" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("journal") << "2"
                             << "0" << true;
    QTest::newRow("goods") << "4"
                           << "0" << true;
    QTest::newRow("fixed asset value") << " 14 "
                                       << "0" << true;
    QTest::newRow("unit") << "7"
                          << "0" << false;
    QTest::newRow("foreign currency item") << "1"
                                           << "1" << true;
  }
  void needsDetail() {
    QFETCH(QString, sx);
    QFETCH(QString, fzsx);
    QFETCH(bool, needs);
    Line l = lineOf({});
    l[ColKjsx] = sx;
    l[ColFzsx] = fzsx;
    QCOMPARE(LineNeedsDetail(l), needs);
  }

  void cellValid_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("entry text") << int(ColZy) << lineOf({}) << true;
    QTest::newRow("account complete")
        << int(ColKmMc) << lineOf({{ColKmMc, "库存现金"}, {ColKjdm, "1001"}}) << true;
    QTest::newRow("account name only") << int(ColKmMc) << lineOf({{ColKmMc, "库存现金"}}) << false;
    QTest::newRow("account code only")
        << int(ColKmMc) << lineOf({{ColKjdm, "1001"}, {ColKmMc, " "}}) << false;
    QTest::newRow("item, no attribute") << int(ColFzMc) << lineOf({{ColKjsx, "0"}}) << true;
    QTest::newRow("item, attribute empty") << int(ColFzMc) << lineOf({}) << false;
    QTest::newRow("item chosen") << int(ColFzMc) << lineOf({{ColKjsx, "7"}, {ColFzdm1, "3"}, {ColFzMc, "甲"}})
                                 << true;
    QTest::newRow("item missing") << int(ColFzMc)
                                  << lineOf({{ColKjsx, "7"}, {ColFzdm1, "0"}, {ColFzMc, "甲"}}) << false;
    QTest::newRow("item deleted") << int(ColFzMc) << lineOf({{ColKjsx, "7"}, {ColFzdm1, "99"}}) << false;
    QTest::newRow("plain debit") << int(ColJfJe) << lineOf({{ColKjsx, "0"}, {ColJfJe, "abc"}}) << true;
    // Quantity line, nothing entered: Enter on the debit moves on, on the credit asks for detail.
    QTest::newRow("goods debit empty") << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColFzdm1, "4"}}) << true;
    QTest::newRow("goods credit empty") << int(ColDfJe) << lineOf({{ColKjsx, "4"}, {ColFzdm1, "4"}}) << false;
    QTest::newRow("goods debit, quantity without amount")
        << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColJfSl, "2"}}) << false;
    QTest::newRow("goods debit consistent")
        << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColJfJe, "100"}, {ColJfSl, "3"}, {ColJfDj, "33.33"}})
        << true;
    QTest::newRow("goods debit inconsistent")
        << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColJfJe, "100"}, {ColJfSl, "3"}, {ColJfDj, "30"}})
        << false;
    QTest::newRow("goods debit adjustment")
        << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColJfJe, "100"}, {ColBz, "1"}}) << true;
    QTest::newRow("goods credit with a debit")
        << int(ColDfJe) << lineOf({{ColKjsx, "4"}, {ColJfJe, "100"}}) << true;
    QTest::newRow("goods credit consistent")
        << int(ColDfJe) << lineOf({{ColKjsx, "14"}, {ColDfJe, "50"}, {ColDfSl, "5"}, {ColDfDj, "10"}})
        << true;
    QTest::newRow("goods credit inconsistent")
        << int(ColDfJe) << lineOf({{ColKjsx, "14"}, {ColDfJe, "50"}, {ColDfSl, "5"}, {ColDfDj, "11"}})
        << false;
    QTest::newRow("foreign credit adjustment")
        << int(ColDfJe) << lineOf({{ColKjsx, "1"}, {ColFzsx, "1"}, {ColDfJe, "50"}, {ColBz, "1"}}) << true;
    QTest::newRow("journal with counterpart")
        << int(ColDfJe) << lineOf({{ColKjsx, "2"}, {ColFzsx, "0"}, {ColFzdm2, "5"}}) << true;
    QTest::newRow("journal without counterpart") << int(ColDfJe) << lineOf({{ColKjsx, "2"}}) << false;
    QTest::newRow("hidden column") << int(ColKjdm) << lineOf({{ColKjdm, "1001"}}) << false;
  }
  void cellValid() {
    QFETCH(int, col);
    QFETCH(Line, line);
    QFETCH(bool, valid);
    QCOMPARE(IsCellValid(col, line), valid);
  }

  // A lone sign left in an amount cell becomes 0.00 when the cell is tested.
  void loneSign_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::newRow("minus debit") << int(ColJfJe) << " - "
                                 << "0.00";
    QTest::newRow("plus credit") << int(ColDfJe) << "+"
                                 << "0.00";
    QTest::newRow("number") << int(ColDfJe) << "-5"
                            << "-5";
  }
  void loneSign() {
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, after);
    Line l = lineOf({{ColKjsx, "0"}});
    l[col] = text;
    QVERIFY(IsCellValid(col == ColJfJe ? ColDfJe : ColJfJe, l));  // either amount test cleans both
    QCOMPARE(l[col], after);
  }

  void totals() {
    const QList<Line> lines{lineOf({{ColJfJe, "33.333"}}), lineOf({{ColJfJe, "66.667"}}),
                            lineOf({{ColDfJe, " 100 "}}), lineOf({{ColDfJe, "x"}, {ColJfJe, "-"}})};
    const Totals t = SumLines(lines);
    QCOMPARE(t.debit, 100.0);
    QCOMPARE(t.credit, 100.0);
    QCOMPARE(DifferenceText(t), QString());
    QCOMPARE(DifferenceText(Totals{1234.5, 0.25}), s("借贷差＝1,234.25"));
    QCOMPARE(DifferenceText(Totals{0, 1000000}), s("借贷差＝-1,000,000.00"));
  }

  void amountDisplay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("thousands") << "1234.5"
                               << "1,234.50";
    QTest::newRow("millions negative") << "-1234567.891"
                                       << "-1,234,567.89";
    QTest::newRow("half away from zero") << "2.675"
                                         << "2.68";
    QTest::newRow("small") << "0.5"
                           << "0.50";
    QTest::newRow("zero") << "0"
                          << "0.00";
    QTest::newRow("minus zero") << "-0.001"
                                << "0.00";
    QTest::newRow("blanks") << " 12 "
                            << "12.00";
    QTest::newRow("lone sign") << "-"
                               << "-";
    QTest::newRow("text") << "abc"
                          << "abc";
    QTest::newRow("empty") << ""
                           << "";
  }
  void amountDisplay() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(AmountDisplayText(text), shown);
    // A line's amount cell draws zero blank, anything else the same.
    const bool zero = shown == QLatin1String("0.00");
    QCOMPARE(LineAmountText(text), zero ? QString() : shown);
  }

  // Under the government rules the budget lines are summed apart.
  void voucherTotals() {
    const QList<Line> lines{lineOf({{ColJfJe, "50"}, {ColLb, "0"}}), lineOf({{ColDfJe, "50"}, {ColLb, "3"}}),
                            lineOf({{ColJfJe, "50"}, {ColLb, "12"}}),
                            lineOf({{ColDfJe, "20"}, {ColLb, "13"}})};
    const VoucherTotals government = SumVoucherLines(lines, true);
    QCOMPARE(government.financial.debit, 50.0);
    QCOMPARE(government.financial.credit, 50.0);
    QCOMPARE(government.budget.debit, 50.0);
    QCOMPARE(government.budget.credit, 20.0);
    const VoucherTotals other = SumVoucherLines(lines, false);
    QCOMPARE(other.financial.debit, 100.0);
    QCOMPARE(other.financial.credit, 70.0);
    QCOMPARE(other.budget.debit, 0.0);
  }

  void autoBalance_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<double>("debitTotal");
    QTest::addColumn<double>("creditTotal");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    const Line fresh = lineOf({{ColKjdm, "1131"}, {ColKjsx, "0"}});
    QTest::newRow("debits exceed") << fresh << 300.0 << 0.0 << true << "0"
                                   << "300";
    QTest::newRow("credits exceed") << fresh << 0.0 << 120.25 << true << "120.25"
                                    << "0";
    QTest::newRow("balanced") << fresh << 5.0 << 5.0 << false << ""
                              << "";
    QTest::newRow("zero texts count as empty")
        << lineOf({{ColKjsx, "0"}, {ColJfJe, "0.00"}, {ColDfJe, "0.0"}}) << 10.0 << 0.0 << true << "0"
        << "10";
    QTest::newRow("debit typed") << lineOf({{ColKjsx, "0"}, {ColJfJe, "5"}}) << 10.0 << 0.0 << false << ""
                                 << "";
    QTest::newRow("credit typed") << lineOf({{ColDfJe, "0.01"}}) << 10.0 << 0.0 << false << ""
                                  << "";
    QTest::newRow("complete line") << lineOf({{ColKjsx, "7"}, {ColFzdm1, "3"}}) << 10.0 << 0.0 << false << ""
                                   << "";
    QTest::newRow("income, credits exceed")
        << lineOf({{ColKjsx, "0"}, {ColLb, "3"}}) << 0.0 << 100.0 << true << "0"
        << "-100";
    QTest::newRow("income, debits exceed")
        << lineOf({{ColKjsx, "0"}, {ColLb, "3"}}) << 100.0 << 0.0 << true << "0"
        << "100";
    QTest::newRow("expense, debits exceed")
        << lineOf({{ColKjsx, "0"}, {ColLb, "5"}}) << 100.0 << 0.0 << true << "-100"
        << "0";
    QTest::newRow("expense, credits exceed")
        << lineOf({{ColKjsx, "0"}, {ColLb, "5"}}) << 0.0 << 100.0 << true << "100"
        << "0";
    QTest::newRow("cents rounded") << fresh << 0.1 + 0.2 << 0.0 << true << "0"
                                   << "0.3";
  }
  void autoBalance() {
    QFETCH(Line, line);
    QFETCH(double, debitTotal);
    QFETCH(double, creditTotal);
    QFETCH(bool, apply);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    const BalanceFill fill = AutoBalanceAmounts(line, Totals{debitTotal, creditTotal});
    QCOMPARE(fill.apply, apply);
    QCOMPARE(fill.debit, debit);
    QCOMPARE(fill.credit, credit);
  }

  void spaceBar_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<Line>("line");
    QTest::addColumn<int>("move");
    QTest::addColumn<QStringList>("amounts");  // debit, credit, 13-16 after
    const Line debit50 = lineOf({{ColJfJe, "50"}, {ColJfSl, "5"}, {ColJfDj, "10"}, {ColDfJe, ""}});
    QTest::newRow("debit to credit") << int(ColJfJe) << debit50 << int(SpaceMove::ToCredit)
                                     << QStringList{"0", "50", "0", "0", "5", "10"};
    QTest::newRow("credit cell of a debit line")
        << int(ColDfJe) << debit50 << int(SpaceMove::None) << QStringList{"50", "", "5", "10", "", ""};
    const Line credit7 = lineOf({{ColDfJe, "7"}, {ColDfSl, "1"}, {ColDfDj, "7"}});
    QTest::newRow("credit to debit") << int(ColDfJe) << credit7 << int(SpaceMove::ToDebit)
                                     << QStringList{"7", "0", "1", "7", "0", "0"};
    QTest::newRow("empty debit balances")
        << int(ColJfJe) << lineOf({}) << int(SpaceMove::Balance) << QStringList{"-20.5", "", "", "", "", ""};
    QTest::newRow("empty credit balances")
        << int(ColDfJe) << lineOf({{ColJfJe, "0"}}) << int(SpaceMove::Balance)
        << QStringList{"0", "20.5", "", "", "", ""};
    QTest::newRow("both sides") << int(ColJfJe) << lineOf({{ColJfJe, "1"}, {ColDfJe, "2"}})
                                << int(SpaceMove::None) << QStringList{"1", "2", "", "", "", ""};
    QTest::newRow("entry text") << int(ColZy) << lineOf({}) << int(SpaceMove::None)
                                << QStringList{"", "", "", "", "", ""};
  }
  void spaceBar() {
    QFETCH(int, col);
    QFETCH(Line, line);
    QFETCH(int, move);
    QFETCH(QStringList, amounts);
    QCOMPARE(int(ApplySpace(line, col, Totals{120.5, 100})), move);
    QCOMPARE((QStringList{line[ColJfJe], line[ColDfJe], line[ColJfSl], line[ColJfDj], line[ColDfSl],
                          line[ColDfDj]}),
             amounts);
  }

  void typedAccount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    QTest::newRow("code") << "1001" << 0;
    QTest::newRow("pinyin upper case") << "YHCK" << 1;
    QTest::newRow("wubi") << "qtdf" << 1;
    QTest::newRow("blanks") << "  1002 " << 1;
    QTest::newRow("prefix only") << "100" << -1;
    QTest::newRow("chinese") << "现金" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("first of two") << "dup" << 2;
    QTest::newRow("cut at 20 bytes") << "abcdefghijklmnopqrstuvwxyz" << 4;
  }
  void typedAccount() {
    QFETCH(QString, typed);
    QFETCH(int, found);
    QList<CachedAccount> accounts(5);
    accounts[0].dm = QStringLiteral("1001");
    accounts[0].py = QStringLiteral("kcxj");
    accounts[1].dm = QStringLiteral("1002");
    accounts[1].py = QStringLiteral("yhck");
    accounts[1].wb = QStringLiteral("qtdf");
    accounts[2].dm = QStringLiteral("2001");
    accounts[2].py = QStringLiteral("dup");
    accounts[3].dm = QStringLiteral("2002");
    accounts[3].wb = QStringLiteral("DUP");
    accounts[4].dm = QStringLiteral("9");
    accounts[4].py = QStringLiteral("abcdefghijklmnopqrst");
    QCOMPARE(FindTypedAccount(accounts, TypedAccountKey(typed)), found);
    // All that match, for the picker when there are several.
    const QList<int> all = FindTypedAccounts(accounts, TypedAccountKey(typed));
    QCOMPARE(all.value(0, -1), found);
    QCOMPARE(all.size(), typed == QLatin1String("dup") ? 2 : found < 0 ? 0 : 1);
  }

  void putAccountAndItem() {
    Line l = lineOf({{ColZy, "摘要"},
                     {ColJfJe, "9"},
                     {ColFzdm1, "3"},
                     {ColFzMc, "甲"},
                     {ColId, "77"},
                     {ColMark, "*"},
                     {ColFzdm2Mc, "乙"},
                     {ColFzsxRead, "1"}});
    PutAccount(l, QStringLiteral("1122"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("0"),
               s("应收账款"));
    QCOMPARE(l[ColZy], s("摘要"));
    QCOMPARE(l[ColId], QStringLiteral("77"));
    QCOMPARE(l[ColMark], QStringLiteral("*"));
    for (int c : {ColJfJe, ColFzdm1, ColFzMc, ColFzdm2Mc, ColFzsxRead}) QCOMPARE(l[c], QString());
    QCOMPARE((QStringList{l[ColKjdm], l[ColKjsx], l[ColKjsxRead], l[ColLb], l[ColFx], l[ColKmMc]}),
             (QStringList{"1122", "7", "7", "0", "0", s("应收账款")}));
    l[ColBz] = QStringLiteral("1");
    l[ColQtxx1] = QStringLiteral("x");
    PutItem(l, QStringLiteral("2"), QStringLiteral("0"), s("乙公司"));
    QCOMPARE((QStringList{l[ColFzdm1], l[ColFzsx], l[ColFzMc], l[ColFzsxRead], l[ColBz], l[ColQtxx1]}),
             (QStringList{"2", "0", s("乙公司"), "0", "", ""}));
  }

  void staleItem_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("attribute removed") << "7"
                                       << "0" << true;
    QTest::newRow("attribute empty") << "4"
                                     << "" << true;
    QTest::newRow("attribute kept") << "7"
                                    << "7" << false;
    QTest::newRow("never had one") << "0"
                                   << "0" << false;
  }
  void staleItem() {
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(bool, dropped);
    Line l = lineOf({{ColFzdm1, "3"}, {ColFzMc, "甲"}, {ColJfSl, "2"}, {ColBz, "1"}});
    l[ColKjsxRead] = stored;
    l[ColKjsx] = current;
    QCOMPARE(DropStaleItem(l), dropped);
    QCOMPARE(l[ColFzdm1], dropped ? QStringLiteral("0") : QStringLiteral("3"));
    QCOMPARE(l[ColJfSl], dropped ? QStringLiteral("0") : QStringLiteral("2"));
    QCOMPARE(l[ColFzMc].isEmpty(), dropped);
  }

  void addLineChecks() {
    QString message;
    const Line good = lineOf({{ColKjdm, "1001"}, {ColKmMc, "库存现金"}});
    QCOMPARE(RefusedLineForAdd({good, good}, &message), -1);
    QCOMPARE(RefusedLineForAdd({good, lineOf({{ColKmMc, "现金"}})}, &message), 1);
    QCOMPARE(message,
             s("第2行非法！\n\n输入会计科目代码(或拼音码/五笔码)后请回车，\n\n这样会计科目名称才能出现！"));
    QCOMPARE(RefusedLineForAdd({lineOf({{ColKmMc, " "}}), good}, &message), 0);
    QCOMPARE(message, s("第1行非法！\n\n该行的会计科目为空！\n\n如果不需要，请删除该空行；否则请完整输入。"));
  }

  void warnings_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<Line>("line");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("warn");
    QTest::newRow("item missing") << int(ColFzMc) << lineOf({{ColKjsx, "7"}, {ColFzdm1, "0"}}) << 2 << true;
    QTest::newRow("item without attribute")
        << int(ColFzMc) << lineOf({{ColKjsx, "0"}, {ColFzdm1, "3"}}) << 2 << true;
    QTest::newRow("item fine") << int(ColFzMc) << lineOf({{ColKjsx, "7"}, {ColFzdm1, "3"}}) << 2 << false;
    QTest::newRow("no account name") << int(ColKmMc) << lineOf({{ColKjdm, "1012"}}) << 2 << true;
    QTest::newRow("no account name, one line") << int(ColKmMc) << lineOf({}) << 1 << false;
    QTest::newRow("quantity formula broken")
        << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColJfJe, "100"}, {ColJfSl, "3"}, {ColJfDj, "30"}}) << 2
        << true;
    QTest::newRow("quantity formula adjustment")
        << int(ColJfJe) << lineOf({{ColKjsx, "4"}, {ColJfJe, "100"}, {ColJfSl, "3"}, {ColBz, " 1"}}) << 2
        << false;
    QTest::newRow("foreign credit broken")
        << int(ColDfJe) << lineOf({{ColFzsx, "1"}, {ColDfJe, "70"}, {ColDfSl, "10"}, {ColDfDj, "6"}}) << 2
        << true;
    QTest::newRow("plain amount") << int(ColJfJe) << lineOf({{ColKjsx, "0"}, {ColJfJe, "100"}}) << 2 << false;
  }
  void warnings() {
    QFETCH(int, col);
    QFETCH(Line, line);
    QFETCH(int, rows);
    QFETCH(bool, warn);
    QCOMPARE(CellWarning(col, line, rows), warn);
  }

  void budgetAndClasses() {
    QVERIFY(BudgetLine(lineOf({{ColLb, "11"}})));
    QVERIFY(!BudgetLine(lineOf({{ColLb, "1"}})));
    QVERIFY(!BudgetLine(lineOf({{ColLb, "21"}})));
    QCOMPARE(ItemClassOfAttribute(QStringLiteral("2")), QStringLiteral("1"));
    QCOMPARE(ItemClassOfAttribute(QStringLiteral("4")), QStringLiteral("3"));
    QCOMPARE(ItemClassOfAttribute(QStringLiteral("14")), QStringLiteral("13"));
    QCOMPARE(ItemClassOfAttribute(QStringLiteral(" 7")), QStringLiteral("7"));
  }
};

QTEST_APPLESS_MAIN(TstPzSrLines)
#include "tst_pzsrlines.moc"
