// What the line detail dialog works out without its widgets: amount,
// quantity and price kept consistent after a field is left, the price the
// function keys fetch, and the quantity balance note and its warning.

#include <QTest>

#include "vouchers/LineDetail.h"

class TstLineDetail : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void recalc_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("changed");  // 1 amount, 2 quantity, 3 price left
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<bool>("goods");
    QTest::addColumn<QString>("wantAmount");
    QTest::addColumn<QString>("wantQuantity");
    QTest::addColumn<QString>("wantPrice");

    QTest::newRow("3 x 2.5 without amount") << "0"
                                            << "3"
                                            << "2.5" << 3 << false << true << "7.5"
                                            << "3"
                                            << "2.5";
    QTest::newRow("empty amount counts 0") << ""
                                           << "3"
                                           << "2.5" << 3 << false << true << "7.5"
                                           << "3"
                                           << "2.5";
    QTest::newRow("text amount counts 0") << "abc"
                                          << "3"
                                          << "2.5" << 2 << false << true << "7.5"
                                          << "3"
                                          << "2.5";
    QTest::newRow("100 / 3 after the quantity") << "100"
                                                << "3"
                                                << "0" << 2 << false << true << "100"
                                                << "3"
                                                << "33.3333";
    QTest::newRow("100 / 4 after the amount") << "100"
                                              << "4"
                                              << "9" << 1 << false << true << "100"
                                              << "4"
                                              << "25";
    QTest::newRow("negative amount") << "-100"
                                     << "4"
                                     << "0" << 1 << false << true << "-100"
                                     << "4"
                                     << "-25";
    QTest::newRow("33.34 within a cent kept") << "100"
                                              << "3"
                                              << "33.34" << 3 << false << true << "100"
                                              << "3"
                                              << "33.34";
    QTest::newRow("exactly a cent off kept") << "100"
                                             << "3"
                                             << "33.3433" << 3 << false << true << "100"
                                             << "3"
                                             << "33.3433";
    QTest::newRow("just over a cent: quantity") << "100"
                                                << "3"
                                                << "33.3434" << 3 << false << true << "100"
                                                << "2.9991"
                                                << "33.3434";
    QTest::newRow("price 40 gives quantity 2.5") << "100"
                                                 << "3"
                                                 << "40" << 3 << false << true << "100"
                                                 << "2.5"
                                                 << "40";
    QTest::newRow("rate 7 on 700: foreign 100") << "700"
                                                << "0"
                                                << "7" << 3 << false << false << "700"
                                                << "100"
                                                << "7";
    QTest::newRow("foreign amount keeps 2 decimals") << "100"
                                                     << "0"
                                                     << "3" << 3 << false << false << "100"
                                                     << "33.33"
                                                     << "3";
    QTest::newRow("goods quantity keeps 4 decimals") << "100"
                                                     << "0"
                                                     << "3" << 3 << false << true << "100"
                                                     << "33.3333"
                                                     << "3";
    QTest::newRow("price without amount and quantity") << "0"
                                                       << "0"
                                                       << "5" << 3 << false << true << "0"
                                                       << "0"
                                                       << "5";
    QTest::newRow("amount rounded to cents") << "7.555"
                                             << "0"
                                             << "0" << 1 << false << true << "7.56"
                                             << "0"
                                             << "0";
    QTest::newRow("price rounded to 4 places") << "0"
                                               << "2"
                                               << "1.23456" << 3 << false << true << "2.47"
                                               << "2"
                                               << "1.2346";
    QTest::newRow("all empty") << " "
                               << ""
                               << "" << 1 << false << false << "0"
                               << "0"
                               << "0";
    QTest::newRow("adjustment: nothing derived") << "100"
                                                 << "3"
                                                 << "0" << 2 << true << true << "100"
                                                 << "3"
                                                 << "0";
    QTest::newRow("adjustment: price left") << "100"
                                            << "3"
                                            << "40" << 3 << true << true << "100"
                                            << "3"
                                            << "40";
    QTest::newRow("adjustment: empty becomes 0") << ""
                                                 << "2"
                                                 << "" << 1 << true << true << "0"
                                                 << "2"
                                                 << "0";
  }
  void recalc() {
    QFETCH(QString, amount);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(int, changed);
    QFETCH(bool, adjust);
    QFETCH(bool, goods);
    LineDetailFields f{amount, quantity, price};
    RecalcLineDetail(f, changed, adjust, goods);
    QTEST(f.Amount, "wantAmount");
    QTEST(f.Quantity, "wantQuantity");
    QTEST(f.Price, "wantPrice");
  }

  void fetchPrice_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<double>("want");
    QTest::newRow("F5 month opening") << 5 << false << 2.5;
    QTest::newRow("F6 before this voucher") << 6 << false << 2.75;
    QTest::newRow("F7 last unit price") << 7 << false << 3.1;
    QTest::newRow("F7 last rate") << 7 << true << 6.9;
    QTest::newRow("other key") << 8 << false << 0.0;
  }
  void fetchPrice() {
    QFETCH(int, key);
    QFETCH(bool, foreign);
    const LineBalanceSet balances{10, 2.5, 25, 4, 2.75, 11};
    QTEST(FetchLinePrice(key, balances, foreign, 3.1, 6.9), "want");
  }

  void balanceText_data() {
    QTest::addColumn<bool>("goods");
    QTest::addColumn<double>("before");
    QTest::addColumn<QString>("want");
    QTest::newRow("goods") << true << 3.0 << QStringLiteral("【本笔凭证之前的数量余额为：3.0000】");
    QTest::newRow("thousands") << true << 12345.67891
                               << QStringLiteral("【本笔凭证之前的数量余额为：12,345.6789】");
    QTest::newRow("foreign negative")
        << false << -1234.5 << QStringLiteral("【本笔凭证之前的外币余额为：-1,234.5000】");
    QTest::newRow("zero") << false << 0.0 << QStringLiteral("【本笔凭证之前的外币余额为：0.0000】");
  }
  void balanceText() {
    QFETCH(bool, goods);
    QFETCH(double, before);
    QTEST(BalanceBeforeText(goods, before), "want");
  }

  void balanceAfter_data() {
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("normalSide");
    QTest::addColumn<bool>("isCredit");
    QTest::addColumn<bool>("negative");
    QTest::newRow("debit account, selling 5 of 3") << 3.0 << 5.0 << 0 << true << true;
    QTest::newRow("debit account, selling 3 of 3") << 3.0 << 3.0 << 0 << true << false;
    QTest::newRow("debit account, buying 5") << 3.0 << 5.0 << 0 << false << false;
    QTest::newRow("debit account, negative stock bought back") << -2.0 << 5.0 << 0 << false << false;
    QTest::newRow("credit account, credit adds") << 3.0 << 5.0 << 1 << true << false;
    QTest::newRow("credit account, debit takes") << 3.0 << 5.0 << 1 << false << true;
    QTest::newRow("fractions that meet at 0") << 0.3 << 0.1 + 0.2 << 0 << true << false;
  }
  void balanceAfter() {
    QFETCH(double, before);
    QFETCH(double, quantity);
    QFETCH(int, normalSide);
    QFETCH(bool, isCredit);
    QTEST(BalanceAfterNegative(before, quantity, normalSide, isCredit), "negative");
  }
};

QTEST_GUILESS_MAIN(TstLineDetail)
#include "tst_linedetail.moc"
