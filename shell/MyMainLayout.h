#pragma once
// Where the main window puts its tiles, arrows and pictures. Widget-free.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

struct TileRects {
  QRect image;
  QRect caption;
};

// The first count tiles of a group laid out in columns within the work area.
// arrowWidth is taken off the left offset (the group with arrows between
// rows of two). Every division is done in floating point and each result is
// truncated towards zero.
QList<TileRects> LayoutTiles(int count, int columns, const QRect& workArea, const QSize& imageSize,
                             const QSize& captionSize, int arrowWidth = 0);

// Top-left corners of ImgArrow1 to ImgArrow3 for the groups with arrows (2
// and 3), from the images of their first three tiles; empty for the others.
QList<QPoint> ArrowPositions(int group, const QList<QRect>& images);

// A tile caption for a box lineWidth wide, advance giving a text's width:
// when wrapping would leave one character alone on the last line, the text
// comes back cut into even lines with explicit breaks; else as it is.
QString BalancedCaption(const QString& text, int lineWidth,
                        const std::function<int(const QString&)>& advance);

// The built-in picture: 0.8 of the work area's height, in its proportions,
// centred in the work area; halves round to the even integer.
inline constexpr int BuiltInPictureWidth = 313;
inline constexpr int BuiltInPictureHeight = 223;
QRect BuiltInPictureRect(const QRect& workArea);

// A custom background: the client area below the rule under the header.
QRect BackgroundRect(const QSize& clientSize, int bevelTop);

// Round to the nearest integer, a half to the even one.
int RoundHalfEven(double v);
