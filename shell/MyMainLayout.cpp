#include "shell/MyMainLayout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

int truncated(double v) { return int(std::trunc(v)); }

}  // namespace

int RoundHalfEven(double v) {
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return int(f) + 1;
  if (diff < 0.5) return int(f);
  return std::fmod(f, 2.0) == 0 ? int(f) : int(f) + 1;
}

QList<TileRects> LayoutTiles(int count, int columns, const QRect& workArea, const QSize& imageSize,
                             const QSize& captionSize, int arrowWidth) {
  QList<TileRects> out;
  if (count <= 0 || columns <= 0) return out;
  const double h = workArea.height();
  const double w = workArea.width();
  const int imageW = imageSize.width();
  const int imageH = imageSize.height();
  const int captionW = captionSize.width();
  const int captionH = captionSize.height();
  const int rows = (count + columns - 1) / columns;
  const int topMargin = truncated(h / (rows + 1) - imageH);
  const int leftOffset = truncated(w / (columns + 1) - captionW) - arrowWidth;
  const int rowGap = truncated((h - 2.0 * topMargin - imageH - captionH) / (rows + 1) - imageH / 2.0);
  const int colGap = truncated(w / (columns + 1) - imageW / 2.0);
  for (int i = 0; i < count; ++i) {
    const int left = (i % columns) * (colGap + imageW) + leftOffset + workArea.left();
    const int top = (i / columns) * (imageH + captionH + rowGap) + topMargin + workArea.top();
    out.append({QRect(left, top, imageW, imageH), QRect(left - 10, top + imageH, captionW, captionH)});
  }
  return out;
}

QList<QPoint> ArrowPositions(int group, const QList<QRect>& images) {
  const auto rightEdge = [](const QRect& r) { return r.left() + r.width(); };
  if (group == 2 && images.size() >= 3) {
    return {QPoint(rightEdge(images[0]) + 110, images[0].top() + 20),
            QPoint(rightEdge(images[1]) + 70, images[1].top() + 20),
            QPoint(rightEdge(images[2]) + 110, images[2].top() + 20)};
  }
  if (group == 3 && images.size() >= 3) {
    return {QPoint(rightEdge(images[0]) + 55, images[0].top() + 20),
            QPoint(rightEdge(images[1]) + 55, images[1].top()),
            QPoint(images[1].left() + images[2].width() + 55, images[2].top() + 35)};
  }
  return {};
}

QString BalancedCaption(const QString& text, int lineWidth,
                        const std::function<int(const QString&)>& advance) {
  if (text.isEmpty() || advance(text) <= lineWidth) return text;
  qsizetype perLine = 0;
  while (perLine < text.size() && advance(text.left(perLine + 1)) <= lineWidth) ++perLine;
  perLine = std::max<qsizetype>(perLine, 1);
  const qsizetype lines = (text.size() + perLine - 1) / perLine;
  if (lines < 2 || text.size() - (lines - 1) * perLine != 1) return text;
  const qsizetype even = (text.size() + lines - 1) / lines;
  QStringList parts;
  for (qsizetype i = 0; i < text.size(); i += even) parts << text.mid(i, even);
  return parts.join(QLatin1Char('\n'));
}

QRect BuiltInPictureRect(const QRect& workArea) {
  const int h = RoundHalfEven(0.8 * workArea.height());
  const int w = RoundHalfEven(double(h) * BuiltInPictureWidth / BuiltInPictureHeight);
  const int left = workArea.left() + RoundHalfEven((workArea.width() - w) / 2.0);
  const int top = workArea.top() + RoundHalfEven((workArea.height() - h) / 2.0);
  return {left, top, w, h};
}

QRect BackgroundRect(const QSize& clientSize, int bevelTop) {
  return {1, bevelTop + 1, clientSize.width(), clientSize.height() - bevelTop};
}
