#pragma once
// The program's widget style: the platform's style, with the common style's
// long scroll bars painted in short pieces. Qt's raster engine hands every
// translucent line or shaded fill of about a hundred pixels or more to its
// GUI thread pool and waits for it; the common style paints a scroll bar
// with several such lines along its length, so each repaint of a ledger
// window woke the pool dozens of times, and a bar cost most of a
// millisecond. Each piece is painted whole into an opaque image of its own
// (the style paints every pixel of a bar opaque) and laid in its place.

#include <QProxyStyle>

class AppStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Pixels along a bar per piece: under the raster engine's threshold.
  static constexpr int kPieceLength = 90;
  explicit AppStyle(QStyle* base = nullptr);
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  // Whether the control is painted in pieces through this painter.
  bool paintsInPieces(ComplexControl control, const QStyleOptionComplex* option, const QPainter* painter,
                      const QWidget* widget) const;

 private:
  bool m_pieceBars = false;  // the base style is the common one, whose bars are opaque
};

// Sets the program's style on the application (once, after QApplication).
void InstallAppStyle();
