#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "shell/MyMainFrame.h"
#include "shell/MyMainLayout.h"
#include "shell/MyMainPictures.h"
#include "shell/MyMainTiles.h"

// The widget-free arithmetic and texts of the main window.
class TstMainLayout : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The work area of the main window as designed: 540 x 480 at (190, 100).
  void tilePositions_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("arrowWidth");
    QTest::addColumn<QList<QPoint>>("images");  // top-left of every image
    const QRect area(190, 100, 540, 480);
    QTest::newRow("group 1: 5 tiles in 3 columns")
        << 5 << 3 << area << 0 << QList<QPoint>{{252, 210}, {412, 210}, {572, 210}, {252, 335}, {412, 335}};
    QTest::newRow("group 2: 2 rows of 2 shifted by the arrow")
        << 4 << 2 << area << 40 << QList<QPoint>{{257, 210}, {462, 210}, {257, 335}, {462, 335}};
    QTest::newRow("group 3: one row of 3")
        << 3 << 3 << area << 0 << QList<QPoint>{{252, 290}, {412, 290}, {572, 290}};
    QTest::newRow("group 4: 3 rows of 4")
        << 12 << 4 << area << 0
        << QList<QPoint>{{225, 170}, {358, 170}, {491, 170}, {624, 170}, {225, 301}, {358, 301},
                         {491, 301}, {624, 301}, {225, 432}, {358, 432}, {491, 432}, {624, 432}};
    QTest::newRow("group 5: 8 tiles in 3 columns")
        << 8 << 3 << area << 0 << QList<QPoint>{{252, 170}, {412, 170}, {572, 170}, {252, 301},
                                                {412, 301}, {572, 301}, {252, 432}, {412, 432}};
    QTest::newRow("group 6: 6 tiles in 3 columns")
        << 6 << 3 << area << 0
        << QList<QPoint>{{252, 210}, {412, 210}, {572, 210}, {252, 335}, {412, 335}, {572, 335}};
    // 334 / 3 leaves a fraction: the top margin is truncated before the row gap uses it.
    QTest::newRow("each step truncated")
        << 5 << 3 << QRect(0, 0, 500, 334) << 0
        << QList<QPoint>{{52, 61}, {202, 61}, {352, 61}, {52, 170}, {202, 170}};
  }
  void tilePositions() {
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(QRect, area);
    QFETCH(int, arrowWidth);
    QFETCH(QList<QPoint>, images);
    const QList<TileRects> tiles = LayoutTiles(count, columns, area, {50, 50}, {73, 45}, arrowWidth);
    QCOMPARE(tiles.size(), images.size());
    for (int i = 0; i < tiles.size(); ++i) {
      QCOMPARE(tiles.at(i).image, QRect(images.at(i), QSize(50, 50)));
      QCOMPARE(tiles.at(i).caption, QRect(images.at(i) + QPoint(-10, 50), QSize(73, 45)));
    }
  }

  void arrows_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<QPoint>>("expected");
    QTest::newRow("group 2") << 2 << QList<QPoint>{{417, 230}, {582, 230}, {417, 355}};
    QTest::newRow("group 3") << 3 << QList<QPoint>{{357, 310}, {517, 290}, {517, 325}};
    QTest::newRow("group 4 has none") << 4 << QList<QPoint>{};
  }
  void arrows() {
    QFETCH(int, group);
    QFETCH(QList<QPoint>, expected);
    const MainGroup* g = FindMainGroup(group);
    const QList<TileRects> tiles = LayoutTiles(int(g->tiles.size()), g->columns, QRect(190, 100, 540, 480),
                                               {50, 50}, {73, 45}, group == 2 ? 40 : 0);
    QList<QRect> images;
    for (const TileRects& t : tiles) images.append(t.image);
    QCOMPARE(ArrowPositions(group, images), expected);
  }

  void builtInPicture_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    // 539 wide leaves 1 pixel: half of it rounds to the even 0.
    QTest::newRow("designed work area") << QRect(190, 100, 540, 480) << QRect(190, 148, 539, 384);
    // 253 wide in 300: 23.5 rounds up to 24; 180 high in 225: 22.5 down to 22.
    QTest::newRow("halves to even, both ways") << QRect(0, 0, 300, 225) << QRect(24, 22, 253, 180);
  }
  void builtInPicture() {
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(BuiltInPictureRect(area), expected);
  }

  void roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("2.4") << 2.4 << 2;
    QTest::newRow("2.6") << 2.6 << 3;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-1.5") << -1.5 << -2;
  }
  void roundHalfEven() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(RoundHalfEven(value), expected);
  }

  // Twelve pixels a character in a box of 73: six to a line.
  void balancedCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fits") << QStringLiteral("凭证输入") << QStringLiteral("凭证输入");
    QTest::newRow("six fit") << QStringLiteral("运行参数设置") << QStringLiteral("运行参数设置");
    QTest::newRow("seven: one would stand alone")
        << QStringLiteral("复制与接收账套") << QStringLiteral("复制与接\n收账套");
    QTest::newRow("eight wrap as they do")
        << QStringLiteral("修改账套启用年月") << QStringLiteral("修改账套启用年月");
    QTest::newRow("thirteen: one would stand alone")
        << QStringLiteral("一二三四五六七八九十一二三") << QStringLiteral("一二三四五\n六七八九十\n一二三");
    QTest::newRow("eleven wrap as they do")
        << QStringLiteral("会计科目与辅助科目设置") << QStringLiteral("会计科目与辅助科目设置");
  }
  void balancedCaption() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(BalancedCaption(text, 73, [](const QString& t) { return int(t.size()) * 12; }), shown);
  }

  void marquee_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing at step 1 before a double-byte character") << "使用者：张三" << 1 << "";
    QTest::newRow("one character at step 2") << "使用者：张三" << 2 << "使";
    QTest::newRow("half a character is left out") << "使用者：张三" << 5 << "使用";
    QTest::newRow("after one byte the odd steps show it") << "a中文" << 3 << "a中";
    QTest::newRow("and the even ones do not") << "a中文" << 4 << "a中";
    QTest::newRow("beyond the end") << "ab" << 54 << "ab";
  }
  void marquee() {
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(QString, shown);
    QCOMPARE(MarqueeShown(text, step), shown);
  }

  void contrastRatio_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(95, 158, 160) << QColor(95, 158, 160) << 1.0;
    QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // The WCAG threshold colour: #767676 on white is 4.54.
    QTest::newRow("grey 118 on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
  }
  void contrastRatio() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
  }

  // The running text's colour reads on the whole header picture, and it still
  // varies.
  void readableRunningTextColour() {
    const QImage header = HeaderPicture({980, 78});
    const ColourRange range = PictureColourRange(header);
    QRandomGenerator rng(20261212);
    QSet<QRgb> colours;
    for (int i = 0; i < 2000; ++i) {
      const QColor c = ReadableRandomColour(rng, range);
      QVERIFY(c.red() <= 254 && c.green() <= 254 && c.blue() <= 254);
      QVERIFY(ContrastRatio(c, range.lightest) >= 4.5);
      QVERIFY(ContrastRatio(c, range.darkest) >= 4.5);
      colours.insert(c.rgb());
    }
    QVERIFY(colours.size() > 1000);
    // The ends are the picture's darkest and lightest colours.
    for (int y = 0; y < header.height(); y += 7)
      for (int x = 0; x < header.width(); x += 5) {
        const QColor c = header.pixelColor(x, y);
        // Against white, a lighter colour has the lower ratio.
        QVERIFY(ContrastRatio(c, Qt::white) >= ContrastRatio(range.lightest, Qt::white) - 1e-9);
        QVERIFY(ContrastRatio(c, Qt::white) <= ContrastRatio(range.darkest, Qt::white) + 1e-9);
      }
  }

  // Where no colour reads, the better of white and black is taken.
  void noReadableColour() {
    QRandomGenerator rng(1);
    const QColor c = ReadableRandomColour(rng, {QColor(60, 60, 60), QColor(200, 200, 200)});
    QCOMPARE(c, QColor(Qt::black));
  }

  void closingReminder_data() {
    QTest::addColumn<bool>("removable");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("ending");  // empty: no reminder
    const QString weekly = QStringLiteral("（每周一提示）");
    const QString monthly = QStringLiteral("（每月一日提示）");
    QTest::newRow("removable, Monday") << true << QDate(2026, 12, 7) << weekly;
    QTest::newRow("removable, Tuesday the 1st") << true << QDate(2026, 12, 1) << QString();
    QTest::newRow("removable, Monday the 1st") << true << QDate(2027, 2, 1) << weekly;
    QTest::newRow("fixed, the 1st") << false << QDate(2026, 12, 1) << monthly;
    QTest::newRow("fixed, Monday the 1st") << false << QDate(2027, 2, 1) << monthly;
    QTest::newRow("fixed, a Monday") << false << QDate(2026, 12, 7) << QString();
  }
  void closingReminder() {
    QFETCH(bool, removable);
    QFETCH(QDate, today);
    QFETCH(QString, ending);
    const QString text = ClosingReminder(removable, today);
    if (ending.isEmpty()) {
      QVERIFY(text.isEmpty());
      return;
    }
    QVERIFY(text.endsWith(ending));
    QVERIFY(text.contains(
        QStringLiteral("\r\r\r本软件的备份有两种方法，请见[其他功能－－数据备份与恢复]中的说明\r\r\r")));
    QCOMPARE(text.startsWith(QStringLiteral("你的软件安装在移动磁盘中，请注意务必定期备份！")), removable);
  }

  void iniSettings_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("rebrand");
    QTest::addColumn<QString>("marquee");  // empty: the designed text
    QTest::addColumn<QString>("header3");  // empty: the designed lines
    QTest::addColumn<bool>("siteClicksOff");
    QTest::newRow("nothing set") << "[Agent]\n" << false << QString() << QString() << false;
    QTest::newRow("rebranding on") << "[AppChange]\nchange=yes\n" << true << QString() << QString() << false;
    QTest::newRow("Yes in another letter case") << "[AppChange]\nchange=Yes\n"
                                                << false << QString() << QString() << false;
    QTest::newRow("ag1 present but empty") << "[Agent]\nag0=张三\nag1=\n"
                                           << false << "使用者：张三" << QString() << false;
    QTest::newRow("user lines") << "[Agent]\nag0=张三\nag1=甲公司\nag3=电话 123\n"
                                << false << "使用者：张三"
                                << "使用者信息\n甲公司\n\n电话 123" << false;
    QTest::newRow("ag2 alone without ag1") << "[Agent]\nag2=乙\n" << false << QString() << QString() << false;
    QTest::newRow("a1 empty still counts") << "[Agent]\na1=\n" << false << QString() << QString() << true;
  }
  void iniSettings() {
    QFETCH(QString, ini);
    QFETCH(bool, rebrand);
    QFETCH(QString, marquee);
    QFETCH(QString, header3);
    QFETCH(bool, siteClicksOff);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cw.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();
    const MainIniSettings s = ReadMainIniSettings(file);
    QCOMPARE(s.rebrand, rebrand);
    QCOMPARE(s.marqueeText, marquee.isEmpty() ? MakerSiteName().leftJustified(48) : marquee);
    QCOMPARE(s.header3, header3.isEmpty() ? DesignedHeader3() : header3);
    QCOMPARE(s.siteClicksOff, siteClicksOff);
  }

  // Each tile's item right belongs to its group in the rights catalogue.
  void tileRightsLieInTheirGroup() {
    InitRightsCatalogue();
    const auto position = [](int id) {
      const auto& c = RightsCatalogue();
      for (int i = 0; i < c.size(); ++i)
        if (c.at(i).id == id) return i;
      return -1;
    };
    for (int g = 1; g <= MainGroupCount; ++g) {
      const MainGroup* group = FindMainGroup(g);
      const int start = position(group->right);
      const int next =
          g < MainGroupCount ? position(FindMainGroup(g + 1)->right) : int(RightsCatalogue().size());
      QVERIFY(start >= 0);
      QVERIFY(group->tiles.size() <= MainTileSlots);
      for (const MainTile& t : group->tiles) {
        QCOMPARE(t.groupRight, group->right);
        const int item = position(t.itemRight);
        QVERIFY2(item > start && item < next, qPrintable(t.caption));
        QVERIFY(!t.window.isEmpty());
      }
    }
    QVERIFY(!FindMainTile(3, 4));
    QVERIFY(!FindMainTile(0, 1));
  }

  void paneLines() {
    QCOMPARE(PaneLines({QStringLiteral("●a："), QStringLiteral("  b"), QStringLiteral("●c")}),
             (QStringList{QStringLiteral("●a："), QStringLiteral("  b"), QString(), QStringLiteral("●c")}));
  }
};

QTEST_GUILESS_MAIN(TstMainLayout)
#include "tst_mainlayout.moc"
