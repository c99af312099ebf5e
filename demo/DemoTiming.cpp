#include "demo/DemoTiming.h"

namespace {

QString lastTwo(int n) { return QString(QStringLiteral("  ") + QString::number(n)).right(2); }

}  // namespace

QString DemoDurationText(int factorN, int speed) {
  const int s = factorN * speed;
  QString text;
  if (s < 60)
    text = lastTwo(s) + QStringLiteral(" 秒");
  else
    text = lastTwo(s / 60) + QStringLiteral(" 分 ") + lastTwo(s % 60) + QStringLiteral(" 秒");
  return text;
}

int DemoTickInterval(int speed) { return speed * 200; }

bool DemoSpeedTooFast(int speed) { return speed == 1 || speed == 2; }

int GbkByteLength(const QString& text) {
  int bytes = 0;
  for (const QChar c : text) {
    if (c.isLowSurrogate()) continue;
    bytes += c.unicode() < 0x80 ? 1 : 2;
  }
  return bytes;
}

QSize BubbleTextSize(const BubbleMetrics& m, int widthChars, int heightLines, const QStringList& lines) {
  const int width = widthChars > 0 ? m.charWidth * widthChars : m.designTextWidth;
  if (heightLines > 0) return {width, m.charHeight * heightLines};
  int total = 0;
  for (const QString& line : lines) total += (GbkByteLength(line) + 1) / 2;
  const int perLine = m.charWidth > 0 ? width / m.charWidth : 0;
  const int rows = perLine > 0 ? (total + perLine - 1) / perLine : 0;
  return {width, m.charHeight * rows};
}

QSize BubbleWindowSize(QSize textSize) { return textSize + QSize(12, 12); }

QPoint BubblePlace(QPoint pointer, QSize bubble, QSize screen) {
  const int left =
      screen.width() - bubble.width() < pointer.x() ? pointer.x() - bubble.width() - 10 : pointer.x() + 30;
  const int top = screen.height() - bubble.height() - 50 < pointer.y() ? pointer.y() - bubble.height() - 10
                                                                       : pointer.y() + 30;
  return {left, top};
}

QPoint ControlCentre(QSize size) { return {size.width() / 2, size.height() / 2}; }
