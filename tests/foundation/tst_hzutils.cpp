#include <QTest>
#include <algorithm>

#include "foundation/MyHzTables.h"
#include "foundation/MyHzUtils.h"
#include "platform/os/Gbk.h"

namespace {

QString gbkChar(quint16 code) {
  const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
  return gbk::decode(QByteArrayView(bytes, 2));
}

bool isIdeograph(QChar c) {
  const ushort u = c.unicode();
  return (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
         u == 0x3007;
}

}  // namespace

class TstHzUtils : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void searchCodesOfNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("py");
    QTest::addColumn<QString>("wb");
    QTest::newRow("two characters") << QStringLiteral("北京") << QStringLiteral("bj") << QStringLiteral("uy");
    QTest::newRow("mixed with ascii")
        << QStringLiteral("北京ABC1") << QStringLiteral("bjabc1") << QStringLiteral("uyabc1");
    // 行 has two readings; its code lies in the x range, and a bank's name reads hang.
    QTest::newRow("bank reads hang") << QStringLiteral("银行存款") << QStringLiteral("yhck")
                                     << QStringLiteral("qtdf");
    QTest::newRow("system name") << QStringLiteral("澄川财务系统") << QStringLiteral("cccwxt")
                                 << QStringLiteral("ikmttx");
    QTest::newRow("full-width letters digits signs")
        << QStringLiteral("Ａ１，（") << QStringLiteral("zzzz") << QStringLiteral("zzzz");
    QTest::newRow("signs and blanks stay")
        << QStringLiteral("a-b c.") << QStringLiteral("a-b c.") << QStringLiteral("a-b c.");
    // Level-one Wubi shortcuts (c for 以) are not the code; the code's first key is.
    QTest::newRow("shortcut is not the code")
        << QStringLiteral("以") << QStringLiteral("y") << QStringLiteral("n");
    QTest::newRow("not in GBK") << QStringLiteral("a😀b") << QStringLiteral("a?b") << QStringLiteral("a?b");
    QTest::newRow("empty") << QString() << QString() << QString();
  }
  void searchCodesOfNames() {
    QFETCH(QString, name);
    QFETCH(QString, py);
    QFETCH(QString, wb);
    QCOMPARE(PinyinInitialsMid(name, 1, 40), py);
    QCOMPARE(WubiCodesMid(name, 1, 40), wb);
    QCOMPARE(PinyinInitials(name), py);
    QCOMPARE(WubiCodes(name), wb);
  }

  void polyphonesReadInWords_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("py");
    QTest::newRow("工行") << QStringLiteral("工行") << QStringLiteral("gh");
    QTest::newRow("banks by their short names")
        << QStringLiteral("农行建行中行交行招行") << QStringLiteral("nhjhzhjhzh");
    QTest::newRow("branch of a bank") << QStringLiteral("工行城南支行") << QStringLiteral("ghcnzh");
    QTest::newRow("trading house") << QStringLiteral("上海商行") << QStringLiteral("shsh");
    QTest::newRow("bank inside a name")
        << QStringLiteral("其他货币资金银行汇票") << QStringLiteral("qthbzjyhhp");
    QTest::newRow("administration keeps xing") << QStringLiteral("其中行政支出") << QStringLiteral("qzxzzc");
    QTest::newRow("issuing keeps xing") << QStringLiteral("债务发行费用") << QStringLiteral("zwfxfy");
    QTest::newRow("running keeps xing")
        << QStringLiteral("公务用车运行维护费") << QStringLiteral("gwycyxwhf");
    QTest::newRow("alone keeps the table's reading") << QStringLiteral("行") << QStringLiteral("x");
    QTest::newRow("cut by the window")
        << QString(499, QLatin1Char('a')) + QStringLiteral("工行") << QString(499, QLatin1Char('a')) + u'g';
  }
  void polyphonesReadInWords() {
    QFETCH(QString, name);
    QFETCH(QString, py);
    QCOMPARE(PinyinInitials(name), py);
    QCOMPARE(PinyinInitialsMid(name, 1, 0), py);
    QCOMPARE(PinyinInitialsMid(name, 2, 0), py.mid(1));
  }

  void pinyinInitialOfOneCharacter_data() {
    QTest::addColumn<quint16>("code");
    QTest::addColumn<QString>("letter");
    QTest::newRow("first of a") << quint16(0xB0A1) << QStringLiteral("a");  // 啊
    QTest::newRow("last of y") << quint16(0xD4D0) << QStringLiteral("y");
    QTest::newRow("first of z") << quint16(0xD4D1) << QStringLiteral("z");         // 匝
    QTest::newRow("last of the table") << quint16(0xD7F9) << QStringLiteral("z");  // 座
    QTest::newRow("o range") << quint16(0xC5B6) << QStringLiteral("o");            // 哦
    QTest::newRow("x range") << quint16(0xCEF4) << QStringLiteral("x");            // 昔
    // Extension characters take the letter of the range their code lies in,
    // whatever their reading: 盄 (zhao) sits in b, 聾 (long) in m.
    QTest::newRow("extension inside b") << quint16(0xB140) << QStringLiteral("b");
    QTest::newRow("extension inside m") << quint16(0xC340) << QStringLiteral("m");
    // Outside the ranges the lists decide.
    QTest::newRow("extension below the table") << quint16(0xB0A0) << QStringLiteral("b");  // 盃
    QTest::newRow("first of level two") << quint16(0xD8A1) << QStringLiteral("c");         // 亍
    QTest::newRow("extension above the table") << quint16(0xD840) << QStringLiteral("q");  // 谸
    QTest::newRow("extension list a") << quint16(0x81B4) << QStringLiteral("a");           // 伌
    QTest::newRow("ling zero") << quint16(0xA996) << QStringLiteral("l");                  // 〇
    QTest::newRow("compatibility form") << quint16(0xFD9C) << QStringLiteral("l");         // 郎
    QTest::newRow("reading begins with z") << quint16(0xD8B4) << QStringLiteral("z");      // 卮
  }
  void pinyinInitialOfOneCharacter() {
    QFETCH(quint16, code);
    QFETCH(QString, letter);
    const QString ch = gbkChar(code);
    QCOMPARE(gbk::code(ch[0]), code);
    QCOMPARE(PinyinInitial(ch), letter);
  }

  void firstCharacterOnly() {
    QCOMPARE(PinyinInitial(QStringLiteral("北京")), QStringLiteral("b"));
    QCOMPARE(WubiFirstKey(QStringLiteral("北京")), QStringLiteral("u"));
    QCOMPARE(PinyinInitial(QStringLiteral("Ab")), QStringLiteral("a"));
    QCOMPARE(WubiFirstKey(QStringLiteral("7")), QStringLiteral("7"));
    QCOMPARE(PinyinInitial(QString()), QString());
    QCOMPARE(WubiFirstKey(QString()), QString());
  }

  // Every Chinese character of GBK has a Wubi key, so a name's wb code is one
  // letter per character; the tables are sorted for the binary search.
  void everyChineseCharacterHasAWubiKey() {
    int chinese = 0;
    QStringList missing;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const QString ch = gbkChar(quint16(lead << 8 | trail));
        if (ch.size() != 1 || !isIdeograph(ch[0])) continue;
        ++chinese;
        const QString key = WubiFirstKey(ch);
        if (key.size() != 1 || key[0] < QLatin1Char('a') || key[0] > QLatin1Char('y')) missing << ch;
      }
    }
    QVERIFY(chinese > 20000);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QString())));
    const auto sorted = [](const hztables::CodeList* lists, int n) {
      for (int i = 0; i < n; ++i) {
        if (lists[i].size < 1 || !std::is_sorted(lists[i].codes, lists[i].codes + lists[i].size))
          return false;
      }
      return true;
    };
    QVERIFY(sorted(hztables::kPinyinLists, 22));
    QVERIFY(sorted(hztables::kWubiLists, 25));
  }

  void charAt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double-byte in the middle") << QStringLiteral("a北b") << 2 << QStringLiteral("北");
    QTest::newRow("after a double-byte") << QStringLiteral("a北b") << 3 << QStringLiteral("b");
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
    QTest::newRow("past the end") << QStringLiteral("abc") << 4 << QString();
    QTest::newRow("negative") << QStringLiteral("abc") << -1 << QString();
    QTest::newRow("empty text") << QString() << 1 << QString();
    QTest::newRow("surrogate pair is one character") << QStringLiteral("a😀b") << 2 << QStringLiteral("😀");
    QTest::newRow("after a surrogate pair") << QStringLiteral("a😀b") << 3 << QStringLiteral("b");
  }
  void charAt() {
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(CharAt(text, index), expected);
  }

  void midChars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    const QString abc = QStringLiteral("abcdef");
    QTest::newRow("start below 1") << abc << 0 << 2 << QStringLiteral("ab");
    QTest::newRow("count beyond the end") << abc << 5 << 9 << QStringLiteral("ef");
    QTest::newRow("count 0 means the rest") << abc << 3 << 0 << QStringLiteral("cdef");
    QTest::newRow("negative count means the rest") << abc << 3 << -4 << QStringLiteral("cdef");
    QTest::newRow("start past the end") << abc << 7 << 1 << QString();
    QTest::newRow("last character") << abc << 6 << 1 << QStringLiteral("f");
    QTest::newRow("double-byte counted as one")
        << QStringLiteral("会计科目abc") << 2 << 3 << QStringLiteral("计科目");
    QTest::newRow("empty") << QString() << 1 << 5 << QString();
  }
  void midChars() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(MidChars(text, start, count), expected);
  }

  void codesOfAPart() {
    // The word is read in the whole text, though the part cuts it.
    QCOMPARE(PinyinInitialsMid(QStringLiteral("银行存款"), 2, 2), QStringLiteral("hc"));
    QCOMPARE(WubiCodesMid(QStringLiteral("银行存款"), 3, 0), QStringLiteral("df"));
    // Only the first 40 characters of a long name get codes.
    const QString name = QString(45, QChar(0x5317));  // 北
    QCOMPARE(PinyinInitialsMid(name, 1, 40), QString(40, QLatin1Char('b')));
    QCOMPARE(WubiCodesMid(name, 1, 40), QString(40, QLatin1Char('u')));
  }

  // Characters that begin beyond byte 500 are not seen.
  void fiveHundredByteWindow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("last");
    const QString a499(499, QLatin1Char('a'));
    const QString bei = QStringLiteral("北");
    QTest::newRow("double-byte beginning at byte 500") << a499 + bei + QStringLiteral("x") << 500 << bei;
    QTest::newRow("double-byte beginning at byte 501")
        << a499 + QStringLiteral("a") + bei << 500 << QStringLiteral("a");
    QTest::newRow("250 double-bytes fill the window")
        << QString(250, QChar(0x5317)) + QStringLiteral("x") << 250 << bei;
    QTest::newRow("600 single bytes") << QString(600, QLatin1Char('c')) << 500 << QStringLiteral("c");
  }
  void fiveHundredByteWindow() {
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QString, last);
    QCOMPARE(CharAt(text, chars), last);
    QCOMPARE(CharAt(text, chars + 1), QString());
    const QString seen = MidChars(text, 1, 0);
    QVERIFY(text.startsWith(seen));
    QVERIFY(seen.endsWith(last));
    QCOMPARE(PinyinInitials(text).size(), chars);
    QCOMPARE(WubiCodes(text).size(), chars);
    QCOMPARE(MidChars(text, chars, 5), last);
  }
};

QTEST_GUILESS_MAIN(TstHzUtils)
#include "tst_hzutils.moc"
