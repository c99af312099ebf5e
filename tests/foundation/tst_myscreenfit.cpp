#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "foundation/AppTitle.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyScreenFit.h"
#include "tests/support/InstallFixture.h"

namespace {

void useFit(bool fit, double fx, double fy, ScreenFitSettings s = {}) {
  s.fit2Screen = fit;
  ScreenSettings = s;
  ScreenFactorX = fx;
  ScreenFactorY = fy;
  ScreenFactorFont = qMin(fx, fy);
}

}  // namespace

class TstMyScreenFit : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { SetApplicationTitle(QStringLiteral("澄川财务系统 V3.96.4")); }
  void cleanup() { useFit(false, 1, 1); }

  void compute_data() {
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("whichMode");
    QTest::addColumn<int>("times");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("fitted");
    QTest::addColumn<double>("factorX");
    QTest::addColumn<double>("factorY");
    QTest::newRow("times 0, 4:3, full HD")
        << true << true << 0 << QSize(1920, 1080) << QSize(1024, 768) << 1.0 << 1.0;
    QTest::newRow("times 300, 4:3, full HD")
        << true << true << 300 << QSize(1920, 1080) << QSize(1440, 1080) << 1.40625 << 1.40625;
    QTest::newRow("times 100, 4:3, 1600x900")
        << true << true << 100 << QSize(1600, 900) << QSize(1200, 900) << 1.171875 << 1.171875;
    QTest::newRow("times 300, screen's shape")
        << true << false << 300 << QSize(1920, 1080) << QSize(1920, 1080) << 1.875 << 1.40625;
    QTest::newRow("times 10, screen's shape")
        << true << false << 10 << QSize(1920, 1080) << QSize(1126, 633) << 1126.0 / 1024 << 1.0;
    QTest::newRow("tall screen, 4:3")
        << true << true << 300 << QSize(1200, 1600) << QSize(1200, 900) << 1200.0 / 1024 << 900.0 / 768;
    QTest::newRow("small screen") << true << true << 300 << QSize(800, 600) << QSize(800, 600) << 1.0 << 1.0;
    QTest::newRow("fitting off") << false << true << 300 << QSize(1920, 1080) << QSize(1920, 1080) << 1.875
                                 << 1.40625;
  }
  void compute() {
    QFETCH(bool, fit);
    QFETCH(bool, whichMode);
    QFETCH(int, times);
    QFETCH(QSize, screen);
    QFETCH(QSize, fitted);
    QFETCH(double, factorX);
    QFETCH(double, factorY);
    ScreenFitSettings s;
    s.fit2Screen = fit;
    s.whichMode = whichMode;
    s.times = times;
    const ScreenFit f = ComputeScreenFit(s, screen);
    QCOMPARE(QSize(f.fitWidth, f.fitHeight), fitted);
    QCOMPARE(f.factorX, factorX);
    QCOMPARE(f.factorY, factorY);
    QCOMPARE(f.factorFont, qMin(factorX, factorY));
  }

  void readSettings() {
    InstallFixture fx;
    const QString ini = IniFileName();
    ScreenFitSettings s = ReadScreenFitSettings(ini);
    QVERIFY(s.fit2Screen);  // the shipped file turns fitting on
    QVERIFY(s.whichMode);
    QCOMPARE(s.times, 300);
    QCOMPARE(s.fontName, QStringLiteral("默认"));
    auto put = [&](const char* k, const char* v) {
      QVERIFY(IniWriteString(ini, QStringLiteral("Screen"), QString::fromLatin1(k), QString::fromUtf8(v)));
    };
    put("Fit2Screen", "0");
    put("Times", "abc");
    put("FontColor", "255");
    put("FontBold", "yes");
    put("FontName", "文泉驿");
    s = ReadScreenFitSettings(ini);
    QVERIFY(!s.fit2Screen);
    QCOMPARE(s.times, 300);
    QCOMPARE(s.fontColor, 255);
    QVERIFY(s.fontBold);
    QVERIFY(!s.fontAdd1);
    QCOMPARE(s.fontName, QStringLiteral("文泉驿"));
    put("FontColor", "red");
    QCOMPARE(ReadScreenFitSettings(ini).fontColor, 0);
  }

  void caption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "澄川财务系统 V3.96.4";
    QTest::newRow("blank") << "  "
                           << "澄川财务系统 V3.96.4";
    QTest::newRow("own caption") << "运行参数设置"
                                 << "澄川财务系统 V3.96.4  之：运行参数设置";
    QTest::newRow("the title itself") << "澄川财务系统 V3.96.4"
                                      << "澄川财务系统 V3.96.4";
  }
  void caption() {
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QDialog d;
    d.setWindowTitle(caption);
    FitFormToScreen(&d);
    QCOMPARE(d.windowTitle(), expected);
  }

  void scalesWindowAndControls() {
    useFit(true, 1.5, 1.25);
    QDialog d;
    d.setGeometry(100, 100, 400, 300);
    auto* placed = new QPushButton(QStringLiteral("确定"), &d);
    placed->setObjectName(QStringLiteral("btnOK"));
    placed->setGeometry(10, 20, 75, 25);
    const double designed = d.font().pointSizeF();
    FitFormToScreen(&d);
    QCOMPARE(d.geometry(), QRect(150, 125, 600, 375));
    QCOMPARE(placed->geometry(), QRect(15, 25, 112, 31));
    // Exactly the factor, as the boxes grow: rounded up, text outgrew its box.
    QCOMPARE(d.font().pointSizeF(), designed * 1.25);
    QCOMPARE(placed->font().pointSize(), d.font().pointSize());  // the control takes its window's font
  }

  void layoutControlsKeepTheirPlace() {
    useFit(true, 2, 2);
    QDialog d;
    auto* lay = new QVBoxLayout(&d);
    auto* fixed = new QPushButton(QStringLiteral("保存"), &d);
    fixed->setFixedWidth(80);
    auto* own = new QLabel(QStringLiteral("说明"), &d);
    QFont f = own->font();
    f.setPointSize(12);
    own->setFont(f);
    auto* boldOnly = new QLabel(QStringLiteral("粗"), &d);
    QFont b;  // only the weight is its own
    b.setBold(true);
    boldOnly->setFont(b);
    lay->addWidget(fixed);
    lay->addWidget(own);
    lay->addWidget(boldOnly);
    const int base = d.font().pointSize();
    FitFormToScreen(&d);
    QCOMPARE(fixed->minimumWidth(), 160);
    QCOMPARE(fixed->maximumWidth(), 160);
    QCOMPARE(own->font().pointSize(), 24);
    QCOMPARE(boldOnly->font().pointSize(), base * 2);  // no size of its own: scaled once, with the window
  }

  // Labels placed by hand, sized to their text at the design size, still
  // hold it after fitting at the factors of common screens and with the font
  // settings that enlarge text.
  void placedLabelsHoldTheirText_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("add1");
    QTest::newRow("1280x800") << QSize(1280, 800) << false << false;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false << false;
    QTest::newRow("1600x900, bold, one point more") << QSize(1600, 900) << true << true;
    QTest::newRow("1024x768, bold") << QSize(1024, 768) << true << false;
  }
  void placedLabelsHoldTheirText() {
    QFETCH(QSize, screen);
    QFETCH(bool, bold);
    QFETCH(bool, add1);
    ScreenFitSettings s;
    s.fit2Screen = true;
    s.whichMode = true;
    s.fontBold = bold;
    s.fontAdd1 = add1;
    const ScreenFit f = ComputeScreenFit(s, screen);
    useFit(true, f.factorX, f.factorY, s);
    ScreenFactorFont = f.factorFont;
    QDialog d;
    d.resize(980, 700);
    QFont song(QStringLiteral("宋体"));
    song.setPointSize(10);
    auto* link = new QLabel(QStringLiteral("看演示、学操作"), &d);
    link->setFont(song);
    link->move(330, 606);
    link->adjustSize();
    auto* right = new QLabel(QStringLiteral("代理记账、中小单位的首选软件"), &d);
    right->setFont(song);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->adjustSize();
    right->move(600 - right->width(), 52);
    const int rightEdge =
        int(std::floor(right->x() * f.factorX)) + int(std::floor(right->width() * f.factorX));
    auto* caption = new QLabel(QStringLiteral("期末自动生成凭证的设置"), &d);
    caption->setWordWrap(true);
    caption->setGeometry(200, 300, 73, 45);
    FitFormToScreen(&d);
    for (QLabel* l : {link, right, caption}) {
      const QSize need = LabelTextSize(l, l->width());
      QVERIFY2(need.width() <= l->width() && need.height() <= l->height(),
               qPrintable(l->text() + QStringLiteral(": needs %1x%2, has %3x%4")
                                          .arg(need.width())
                                          .arg(need.height())
                                          .arg(l->width())
                                          .arg(l->height())));
    }
    QVERIFY(caption->width() == int(std::floor(73 * f.factorX)));  // wrapping: only the height grows
    QCOMPARE(right->x() + right->width(), rightEdge);              // right-aligned: the right edge stays
    QCOMPARE(link->x(), int(std::floor(330 * f.factorX)));         // left-aligned: the left edge stays
  }

  void fitLabelToText() {
    QWidget parent;
    auto* l = new QLabel(QStringLiteral("凭证输入与凭证检查"), &parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(10, 10, 20, 5);
    FitLabelToText(l);
    QCOMPARE(l->pos(), QPoint(10, 10));
    QVERIFY(l->width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()));
    const QRect fitted = l->geometry();
    FitLabelToText(l);  // a box that holds its text stays
    QCOMPARE(l->geometry(), fitted);
    auto* managed = new QLabel(QStringLiteral("一二三四五六七八九十"));
    auto* lay = new QVBoxLayout(&parent);
    lay->addWidget(managed);
    managed->resize(5, 5);
    FitLabelToText(managed);  // the layout sizes it
    QCOMPARE(managed->size(), QSize(5, 5));
  }

  void fontsApplyWithoutFitting() {
    ScreenFitSettings s;
    s.fontBold = true;
    s.fontAdd1 = true;
    s.fontName = QStringLiteral("Noto Sans CJK SC");
    s.fontColor = 0x0000FF;  // red as Windows writes it
    useFit(false, 2, 2, s);
    QDialog d;
    d.resize(300, 200);
    auto* own = new QLabel(QStringLiteral("金额"), &d);
    QFont f = own->font();
    f.setPointSize(10);
    own->setFont(f);
    const int base = d.font().pointSize();
    FitFormToScreen(&d);
    QCOMPARE(d.size(), QSize(300, 200));
    QCOMPARE(d.font().pointSize(), base + 1);
    QVERIFY(d.font().bold());
    QCOMPARE(d.font().family(), QStringLiteral("Noto Sans CJK SC"));
    QCOMPARE(own->font().pointSize(), 11);
    QVERIFY(own->font().bold());
    QCOMPARE(own->font().family(), QStringLiteral("Noto Sans CJK SC"));
    QCOMPARE(d.palette().color(QPalette::WindowText), QColor(255, 0, 0));

    QMainWindow m;  // the main window keeps its colours
    const QColor before = m.palette().color(QPalette::WindowText);
    FitFormToScreen(&m);
    QCOMPARE(m.palette().color(QPalette::WindowText), before);
  }

  void grid() {
    QTableWidget g(3, 3);
    g.setColumnWidth(0, 0);  // hidden column stays hidden
    g.setColumnWidth(1, 100);
    g.setColumnWidth(2, 51);
    g.setRowHeight(0, 30);
    g.setRowHeight(1, 20);
    g.setRowHeight(2, 20);
    useFit(false, 1.5, 1.5);
    FitGridToScreen(&g);
    QCOMPARE(g.columnWidth(1), 100);
    useFit(true, 1.5, 1.25);
    FitGridToScreen(&g);
    QCOMPARE(g.columnWidth(0), 0);
    QCOMPARE(g.columnWidth(1), 150);
    QCOMPARE(g.columnWidth(2), 76);
    QCOMPARE(g.rowHeight(0), 37);
    QCOMPARE(g.rowHeight(1), 25);
    QCOMPARE(g.rowHeight(2), 25);
    g.setRowCount(5);
    QCOMPARE(g.rowHeight(4), 25);
  }

  void refitValue_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("now");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // old factor 1.5, new factor 1.25
    QTest::newRow("fitted before and now") << true << true << 151 << 126;  // ceil(100.67)=101, floor(126.25)
    QTest::newRow("fitted now only") << false << true << 101 << 126;
    QTest::newRow("fitted before only") << true << false << 151 << 101;
    QTest::newRow("never fitted") << false << false << 151 << 151;
  }
  void refitValue() {
    QFETCH(bool, before);
    QFETCH(bool, now);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(RefitValue(value, before, now, 1.5, 1.25), expected);
  }

  void refitMainForm() {
    useFit(true, 1.5, 1.5);
    QMainWindow m;
    m.resize(980, 700);
    auto* panel = new QWidget(&m);
    m.setCentralWidget(panel);
    auto* tile = new QPushButton(QStringLiteral("凭证输入"), panel);
    tile->setGeometry(100, 100, 80, 40);
    const double design = m.font().pointSizeF();
    FitFormToScreen(&m);
    QCOMPARE(tile->geometry(), QRect(150, 150, 120, 60));

    // Fitting off, bold on: back to the design, bold added.
    ScreenFitSettings s;
    s.fontBold = true;
    useFit(false, 1.5, 1.5, s);
    RefitMainForm(&m, 980, 700, true, false, false, 1.5, 1.5);
    QCOMPARE(m.size(), QSize(980, 700));
    QCOMPARE(tile->geometry(), QRect(100, 100, 80, 40));
    QCOMPARE(m.font().pointSizeF(), design);
    QVERIFY(m.font().bold());

    // Fitting on again with other factors, bold off.
    useFit(true, 2, 1.25);
    RefitMainForm(&m, 980, 700, false, true, false, 1.5, 1.5);
    QCOMPARE(m.size(), QSize(1960, 875));
    QCOMPARE(tile->geometry(), QRect(200, 125, 160, 50));
    QCOMPARE(m.font().pointSizeF(), design * 1.25);
    QVERIFY(!m.font().bold());
  }
};

QTEST_MAIN(TstMyScreenFit)
#include "tst_myscreenfit.moc"
