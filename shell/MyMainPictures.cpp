#include "shell/MyMainPictures.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

#include "platform/os/JpegImage.h"

namespace {

QImage blank(const QSize& size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// A rounded square in the group's colour with a white glyph.
QImage tilePicture(const QColor& top, const QColor& bottom, const std::function<void(QPainter&)>& glyph) {
  QImage img = blank({50, 50});
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 50);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QPen(bottom.darker(130), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, 47, 47), 9, 9);
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  glyph(p);
  return img;
}

// A shaft with a head pointing right, in a 40 x 20 box.
QPainterPath arrowPath() {
  QPainterPath path;
  path.moveTo(2, 7);
  path.lineTo(26, 7);
  path.lineTo(26, 2);
  path.lineTo(38, 10);
  path.lineTo(26, 18);
  path.lineTo(26, 13);
  path.lineTo(2, 13);
  path.closeSubpath();
  return path;
}

QImage drawnArrow(const QSize& size, const QTransform& place, const QColor& colour) {
  QImage img = blank(size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(140), 1));
  p.setBrush(colour);
  p.drawPath(place.map(arrowPath()));
  return img;
}

const QColor kArrowColour(255, 140, 0);

QImage arrowPicture(bool pointsRight, const QColor& colour) {
  QTransform t;
  if (!pointsRight) {
    t.translate(40, 0);
    t.scale(-1, 1);
  }
  return drawnArrow(ArrowPictureSize, t, colour);
}

}  // namespace

QList<QImage> GroupTilePictures() {
  QList<QImage> out;
  // 1 account sets: a stack of books
  out.append(tilePicture(QColor(79, 148, 205), QColor(35, 92, 150), [](QPainter& p) {
    for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(11, 12 + i * 9, 28, 7), 2, 2);
  }));
  // 2 basic settings: an account tree
  out.append(tilePicture(QColor(102, 187, 106), QColor(46, 125, 50), [](QPainter& p) {
    p.drawLine(QPointF(15, 13), QPointF(15, 37));
    p.drawLine(QPointF(15, 21), QPointF(25, 21));
    p.drawLine(QPointF(15, 33), QPointF(25, 33));
    p.drawLine(QPointF(29, 21), QPointF(38, 21));
    p.drawLine(QPointF(29, 33), QPointF(38, 33));
    p.drawLine(QPointF(11, 13), QPointF(19, 13));
  }));
  // 3 daily work: a voucher and a pen
  out.append(tilePicture(QColor(255, 167, 38), QColor(230, 110, 0), [](QPainter& p) {
    p.drawRect(QRectF(11, 10, 22, 30));
    p.drawLine(QPointF(15, 18), QPointF(29, 18));
    p.drawLine(QPointF(15, 25), QPointF(29, 25));
    p.drawLine(QPointF(15, 32), QPointF(24, 32));
    p.drawLine(QPointF(40, 14), QPointF(30, 38));
  }));
  // 4 basic output: a ruled table
  out.append(tilePicture(QColor(77, 182, 172), QColor(0, 121, 107), [](QPainter& p) {
    p.drawRect(QRectF(10, 12, 30, 26));
    p.drawLine(QPointF(10, 20), QPointF(40, 20));
    p.drawLine(QPointF(10, 29), QPointF(40, 29));
    p.drawLine(QPointF(21, 12), QPointF(21, 38));
  }));
  // 5 enhanced output: a bar chart
  out.append(tilePicture(QColor(149, 117, 205), QColor(94, 53, 177), [](QPainter& p) {
    p.drawLine(QPointF(10, 39), QPointF(40, 39));
    p.drawLine(QPointF(15, 39), QPointF(15, 28));
    p.drawLine(QPointF(22, 39), QPointF(22, 18));
    p.drawLine(QPointF(29, 39), QPointF(29, 24));
    p.drawLine(QPointF(36, 39), QPointF(36, 12));
  }));
  // 6 other functions: a gear
  out.append(tilePicture(QColor(144, 164, 174), QColor(84, 110, 122), [](QPainter& p) {
    p.drawEllipse(QPointF(25, 25), 9, 9);
    p.drawEllipse(QPointF(25, 25), 3, 3);
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(25, 25);
      p.rotate(i * 45);
      p.drawLine(QPointF(0, -10), QPointF(0, -14));
      p.restore();
    }
  }));
  return out;
}

QList<QImage> ThirdArrowPictures() {
  return {arrowPicture(true, kArrowColour), arrowPicture(false, kArrowColour)};
}

QImage ArrowRightPicture() { return arrowPicture(true, kArrowColour); }

QImage ArrowPictureTowards(const QSize& size, const QPointF& direction) {
  const double scale = size.width() / double(ArrowPictureSize.width());
  QTransform t;
  t.translate(size.width() / 2.0, size.height() / 2.0);
  t.rotateRadians(std::atan2(direction.y(), direction.x()));
  t.scale(scale, scale);
  t.translate(-ArrowPictureSize.width() / 2.0, -ArrowPictureSize.height() / 2.0);
  return drawnArrow(size, t, kArrowColour);
}

QImage HeaderPicture(const QSize& size) {
  QImage img(size.expandedTo({1, 1}), QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, img.width(), 0);
  g.setColorAt(0, QColor(8, 36, 64));
  g.setColorAt(0.55, QColor(20, 70, 104));
  g.setColorAt(1, QColor(10, 44, 72));
  p.fillRect(img.rect(), g);
  p.setPen(QPen(QColor(255, 255, 255, 18), 1));
  for (int x = -img.height(); x < img.width(); x += 14) p.drawLine(x, img.height(), x + img.height(), 0);
  return img;
}

QImage BuiltInMainPicture() {
  QFile f(QStringLiteral(":/shell/mainpicture.jpg"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return jpeg::decode(f.readAll());
}

QImage LoadPictureFile(const QString& fileName) {
  QFile f(fileName);
  if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.readAll();
  if (jpeg::looksLikeJpeg(data)) return jpeg::decode(data);
  return QImage::fromData(data);
}
