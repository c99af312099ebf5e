#include <QTest>

#include "platform/os/Gbk.h"

class TstGbk : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void codesAndLengths_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("abc1") << QByteArray("abc1");
    QTest::newRow("chinese") << QStringLiteral("会计") << QByteArray("\xbb\xe1\xbc\xc6");
    QTest::newRow("mixed") << QStringLiteral("a北b")
                           << QByteArray(
                                  "a\xb1\xb1"
                                  "b");
    QTest::newRow("full-width A") << QStringLiteral("Ａ") << QByteArray("\xa3\xc1");
    QTest::newRow("not in GBK") << QStringLiteral("x😀y") << QByteArray("x?y");
    QTest::newRow("empty") << QString() << QByteArray();
  }
  void codesAndLengths() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(gbk::encode(text), bytes);
    QCOMPARE(gbk::byteLength(text), int(bytes.size()));
    if (!text.contains(QChar(0xD83D))) QCOMPARE(gbk::decode(bytes), text);
  }

  void charsWithinBytesNeverSplitsACharacter() {
    QCOMPARE(gbk::charsWithinBytes(QStringLiteral("会计科目"), 3), 1);
    QCOMPARE(gbk::charsWithinBytes(QStringLiteral("会计科目"), 4), 2);
    QCOMPARE(gbk::charsWithinBytes(QStringLiteral("a会"), 2), 1);
  }

  void compareInGbkOrderIgnoringCase_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("case") << QStringLiteral("ABC") << QStringLiteral("abc") << 0;
    QTest::newRow("prefix") << QStringLiteral("10") << QStringLiteral("1001") << -1;
    // 做 (D7F6) sorts after common characters such as 银 (D2F8) and 北 (B1B1).
    QTest::newRow("zuo after yin") << QStringLiteral("银行") << QStringLiteral("做") << -1;
    QTest::newRow("zuo after bei") << QStringLiteral("北京") << QStringLiteral("做") << -1;
    QTest::newRow("ascii before chinese") << QStringLiteral("z") << QStringLiteral("啊") << -1;
    QTest::newRow("10 range") << QStringLiteral("1002") << QStringLiteral("10做") << -1;
    QTest::newRow("unmappable differ") << QStringLiteral("😀") << QStringLiteral("😁") << -1;
  }
  void compareInGbkOrderIgnoringCase() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int c = gbk::compare(a, b);
    QCOMPARE(c < 0 ? -1 : c > 0 ? 1 : 0, sign);
    const int r = gbk::compare(b, a);
    QCOMPARE(r < 0 ? -1 : r > 0 ? 1 : 0, -sign);
  }
};

QTEST_GUILESS_MAIN(TstGbk)
#include "tst_gbk.moc"
