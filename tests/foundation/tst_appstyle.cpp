#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/widgets/AppStyle.h"

// The program's style paints long scroll bars in pieces: what a user sees
// must be what the base style paints in one go.
class TestAppStyle : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void barsPaintAsTheBaseStyle_data();
  void barsPaintAsTheBaseStyle();
  void otherStylesPaintTheirOwnBars();
  void installOnce();
};

namespace {

struct Bar {
  Qt::Orientation orientation = Qt::Vertical;
  QSize size;
  int value = 0;
  bool pressed = false;
  bool enabled = true;
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

// A bar of `style` as it paints itself into its window at `at`, on white.
QImage paintBar(QStyle* style, const Bar& b, QPoint at, qreal ratio) {
  QScrollBar bar{b.orientation};
  bar.setStyle(style);
  bar.setRange(0, 1000);
  bar.setPageStep(120);
  bar.setValue(b.value);
  bar.resize(b.size);
  bar.setEnabled(b.enabled);
  bar.setLayoutDirection(b.direction);
  if (b.pressed) {
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = b.orientation;
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = opt.sliderValue = bar.value();
    opt.pageStep = bar.pageStep();
    const QRect handle = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar);
    QTest::mousePress(&bar, Qt::LeftButton, {}, handle.center());
  }
  QImage img((b.size + QSize(at.x() + 4, at.y() + 4)) * int(ratio), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::white);
  bar.render(&img, at);
  return img;
}

// The program's style, noting whether it painted a bar in pieces.
class WatchedStyle : public AppStyle {
 public:
  using AppStyle::AppStyle;
  mutable int pieces = 0, whole = 0;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control == CC_ScrollBar) ++(paintsInPieces(control, option, painter, widget) ? pieces : whole);
    AppStyle::drawComplexControl(control, option, painter, widget);
  }
};

struct Difference {
  int pixels = 0;
  int worst = 0;
};
Difference compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p == q) continue;
      ++d.pixels;
      d.worst = std::max({d.worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  return d;
}

}  // namespace

void TestAppStyle::barsPaintAsTheBaseStyle_data() {
  QTest::addColumn<int>("orientation");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("value");
  QTest::addColumn<bool>("pressed");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("rightToLeft");
  QTest::addColumn<qreal>("ratio");
  QTest::addColumn<bool>("inPieces");
  QTest::addColumn<int>("allowed");  // pixels that may differ by a few levels
  const int kPiece = AppStyle::PieceLength(16);
  // Upright bars give the very pixels. Across a lying bar the line drawer
  // shades the first pixel of a line cut into pieces a few levels apart
  // from the line drawn whole; a piece out of place or missing differs in
  // hundreds of pixels.
  QTest::newRow("tall, top") << int(Qt::Vertical) << QSize(16, 487) << 0 << false << true << false << 1.0
                             << true << 0;
  QTest::newRow("tall, middle") << int(Qt::Vertical) << QSize(14, 700) << 480 << false << true << false << 1.0
                                << true << 0;
  QTest::newRow("tall, end, held") << int(Qt::Vertical) << QSize(16, 300) << 1000 << true << true << false
                                   << 1.0 << true << 0;
  QTest::newRow("tall, disabled") << int(Qt::Vertical) << QSize(16, 400) << 200 << false << false << false
                                  << 1.0 << true << 0;
  QTest::newRow("tall, a piece and a pixel")
      << int(Qt::Vertical) << QSize(16, kPiece + 1) << 700 << false << true << false << 1.0 << true << 0;
  QTest::newRow("tall, scaled screen, whole")
      << int(Qt::Vertical) << QSize(16, 333) << 600 << false << true << false << 2.0 << false << 0;
  QTest::newRow("wide, start") << int(Qt::Horizontal) << QSize(734, 14) << 0 << false << true << false << 1.0
                               << true << 6;
  QTest::newRow("wide, middle") << int(Qt::Horizontal) << QSize(734, 14) << 100 << false << true << false
                                << 1.0 << true << 6;
  QTest::newRow("wide, end, held") << int(Qt::Horizontal) << QSize(600, 16) << 1000 << true << true << false
                                   << 1.0 << true << 6;
  QTest::newRow("wide, right to left")
      << int(Qt::Horizontal) << QSize(500, 16) << 300 << false << true << true << 1.0 << true << 6;
  QTest::newRow("short, whole") << int(Qt::Vertical) << QSize(16, kPiece) << 10 << false << true << false
                                << 1.0 << false << 0;
}

void TestAppStyle::barsPaintAsTheBaseStyle() {
  QFETCH(int, orientation);
  QFETCH(QSize, size);
  QFETCH(int, value);
  QFETCH(bool, pressed);
  QFETCH(bool, enabled);
  QFETCH(bool, rightToLeft);
  QFETCH(qreal, ratio);
  QFETCH(bool, inPieces);
  QFETCH(int, allowed);
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
  QVERIFY(base);
  WatchedStyle own(QStyleFactory::create(QStringLiteral("Fusion")));
  const Bar bar{Qt::Orientation(orientation),
                size,
                value,
                pressed,
                enabled,
                rightToLeft ? Qt::RightToLeft : Qt::LeftToRight};
  for (QPoint at : {QPoint(0, 0), QPoint(5, 7)}) {
    const QImage expected = paintBar(base.get(), bar, at, ratio), got = paintBar(&own, bar, at, ratio);
    QCOMPARE(got.size(), expected.size());
    const Difference d = compare(got, expected);
    QVERIFY2(d.pixels <= allowed && d.worst <= 24,
             qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(d.pixels).arg(d.worst)));
    QImage blank(expected.size(), expected.format());
    blank.fill(Qt::white);
    QVERIFY(compare(expected, blank).pixels > size.width() * size.height() / 2);
  }
  QVERIFY(own.pieces + own.whole > 0);
  QCOMPARE(own.whole == 0, inPieces);
}

// A style whose bars are not known to be opaque paints them itself.
void TestAppStyle::otherStylesPaintTheirOwnBars() {
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Windows")));
  if (!base) QSKIP("no second style in this Qt");
  AppStyle own(QStyleFactory::create(QStringLiteral("Windows")));
  const Bar bar{Qt::Vertical, QSize(16, 500), 300};
  QCOMPARE(paintBar(&own, bar, QPoint(1, 1), 1.0), paintBar(base.get(), bar, QPoint(1, 1), 1.0));
}

void TestAppStyle::installOnce() {
  const QString before = QApplication::style()->name();
  InstallAppStyle();
  InstallAppStyle();
  auto* own = qobject_cast<AppStyle*>(QApplication::style());
  QVERIFY(own);
  QVERIFY(!qobject_cast<AppStyle*>(own->baseStyle()));
  QCOMPARE(own->baseStyle()->name(), before);
  // What draws everything but the bars is the base.
  QCOMPARE(DrawingStyle(own), own->baseStyle());
  QCOMPARE(DrawingStyle(own->baseStyle()), own->baseStyle());
}

QTEST_MAIN(TestAppStyle)
#include "tst_appstyle.moc"
