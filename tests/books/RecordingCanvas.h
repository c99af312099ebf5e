#pragma once
// A canvas that records what a print engine draws: every text with its
// place and size, every line, every page begun. Its characters have fixed
// widths (a Chinese character twice the size in pixels, any other the size)
// and a line of text is 2 × size + 4 high, so a layout comes out the same on
// every machine.

#include <QList>
#include <QMap>
#include <QStringList>

#include "books/print/PrintCanvas.h"

class RecordingCanvas : public PrintCanvas {
 public:
  struct Text {
    int x = 0, y = 0, size = 0;
    QString text;
  };
  struct Line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };

  explicit RecordingCanvas(int width = 2400, int height = 3400, bool printer = false)
      : m_width(width), m_height(height), m_printer(printer) {}

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  int mmToPixels(double mm, bool) const override { return int(mm * 4); }
  bool isPrinter() const override { return m_printer; }
  void setFontName(const QString& name) override { fontName = name; }
  int textWidth(const QString& text, int size) override {
    int w = 0;
    for (QChar c : text) w += c.unicode() >= 0x2E80 ? 2 * size : size;
    return w;
  }
  int textHeight(int size) override { return 2 * size + 4; }
  void drawText(int x, int y, const QString& text, int size) override { texts << Text{x, y, size, text}; }
  void drawLine(int x1, int y1, int x2, int y2) override { lines << Line{x1, y1, x2, y2}; }
  void setPen(Pen pen, int w) override {
    lastPen = pen;
    penWidth = w;
  }
  void fillWhite(const QRect&) override { ++fills; }
  bool beginPage() override {
    ++pagesBegun;
    return true;
  }
  void endPage() override { ++pagesEnded; }

  void clear() {
    texts.clear();
    lines.clear();
    fills = pagesBegun = pagesEnded = 0;
  }

  // Every text drawn, joined in drawing order.
  QStringList allTexts() const {
    QStringList out;
    for (const Text& t : texts) out << t.text;
    return out;
  }
  // The texts whose top is at y, left to right, joined by "|".
  QString row(int y) const {
    QMap<int, QString> byX;
    for (const Text& t : texts)
      if (t.y == y) byX.insert(t.x, byX.value(t.x) + t.text);
    return QStringList(byX.values()).join(QLatin1Char('|'));
  }
  // The one text drawn as title, or an empty text with the reason when it
  // was drawn other than once or not wholly inside a page of the given width.
  Text titleInside(const QString& title, int pageWidth, QString* why) {
    QList<Text> found;
    for (const Text& t : texts)
      if (t.text == title) found << t;
    if (found.size() != 1) {
      *why = QStringLiteral("drawn %1 times").arg(found.size());
      return {};
    }
    const Text& t = found.first();
    const int tw = textWidth(t.text, t.size);
    if (t.x < 0 || t.x + tw > pageWidth || t.y < 0) {
      *why = QStringLiteral("%1 + %2 on %3, top %4").arg(t.x).arg(tw).arg(pageWidth).arg(t.y);
      return {};
    }
    return t;
  }
  // The horizontal lines, as their y.
  QList<int> horizontalLines() const {
    QList<int> out;
    for (const Line& l : lines)
      if (l.y1 == l.y2) out << l.y1;
    return out;
  }

  QList<Text> texts;
  QList<Line> lines;
  QString fontName;
  Pen lastPen = Pen::Solid;
  int penWidth = 0;
  int fills = 0, pagesBegun = 0, pagesEnded = 0;

 private:
  int m_width, m_height;
  bool m_printer;
};
