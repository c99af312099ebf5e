#pragma once
// The pictures of the main window, drawn here or decoded from the program's
// own resources.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

// ImageList1: one 50 x 50 tile picture per group (index = group - 1).
QList<QImage> GroupTilePictures();
// ImageList2: the picture of ImgArrow3 for group 2 (index 0) and group 3 (index 1).
QList<QImage> ThirdArrowPictures();
// The designed picture of ImgArrow1, ImgArrow2 (in group 3) and ImgArrow4.
QImage ArrowRightPicture();
inline constexpr QSize ArrowPictureSize{40, 20};
// The arrow in a picture of the given size, turned to point along direction.
QImage ArrowPictureTowards(const QSize& size, const QPointF& direction);
// The header band.
QImage HeaderPicture(const QSize& size);
// The built-in background picture (313:223).
QImage BuiltInMainPicture();
// A picture file: JPEG through libjpeg, other formats through Qt's readers.
// A null image when the file cannot be read.
QImage LoadPictureFile(const QString& fileName);
