#pragma once
// The program's widget style: the platform's style, with the common style's
// long scroll bars painted in short pieces. Qt's raster engine hands every
// translucent line, outline or shaded fill of `kHandOverLines` lines or
// more to its GUI thread pool and waits for it; the common style paints a
// scroll bar with several such along its length, so each repaint of a
// ledger window woke the pool dozens of times. Each piece is painted into an
// opaque image of its own (the style paints every pixel of a bar opaque),
// with only the parts of the bar that reach into it, and laid in its place.

#include <QProxyStyle>

class AppStyle : public QProxyStyle {
  Q_OBJECT

 public:
  static constexpr int kHandOverLines = 96;
  explicit AppStyle(QStyle* base = nullptr);
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  // Pixels along a bar of this thickness per piece: a piece's outline stays
  // under the hand-over; 0 when the bar is too thick for pieces.
  static int PieceLength(int thickness);
  // Whether the control is painted in pieces through this painter.
  bool paintsInPieces(ComplexControl control, const QStyleOptionComplex* option, const QPainter* painter,
                      const QWidget* widget) const {
    return pieceLength(control, option, painter, widget) > 0;
  }

 private:
  // The length of the pieces the control is painted in through this
  // painter; 0 when it is painted whole.
  int pieceLength(ComplexControl control, const QStyleOptionComplex* option, const QPainter* painter,
                  const QWidget* widget) const;
  bool m_pieceBars = false;  // the base style is the common one, whose bars are opaque
};

// Sets the program's style on the application (once, after QApplication).
void InstallAppStyle();

// The style that draws for `style` all but scroll bars: its base when it is
// the program's.
const QStyle* DrawingStyle(const QStyle* style);
