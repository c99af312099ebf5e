#pragma once
// Where a painted picture has ink, for the tests that check where text
// lands on the page.

#include <QImage>
#include <algorithm>
#include <utility>

// The leftmost and rightmost columns with a pixel darker than light grey;
// right is -1 when nothing was painted.
inline std::pair<int, int> InkSpan(const QImage& img) {
  int left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 160) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}
