#pragma once
// How a sheet prints: paper, orientation, zoom, margins, centring and the
// header and footer codes.

#include <QString>

namespace sheets {

enum class Orientation { Default, Portrait, Landscape };

// Paper size codes of the file format.
enum PaperSize : int {
  PaperLetter = 1,
  PaperLegal = 5,
  PaperA3 = 8,
  PaperA4 = 9,
  PaperA5 = 11,
  PaperB4 = 12,  // JIS B4, 257 × 364 mm
  PaperB5 = 13,  // JIS B5, 182 × 257 mm
};

// In inches, as the file keeps them.
struct PageMargins {
  double left = 0.7;
  double right = 0.7;
  double top = 0.75;
  double bottom = 0.75;
  double header = 0.3;
  double footer = 0.3;
  bool operator==(const PageMargins&) const = default;
};

struct PageSetup {
  int paperSize = 0;  // 0: not set; prints on A4
  Orientation orientation = Orientation::Default;
  int zoom = 100;  // percent, 10 to 400
  bool fitToPage = false;
  int fitToWidth = 1;   // pages across (0: as many as needed)
  int fitToHeight = 1;  // pages down (0: as many as needed)
  PageMargins margins;
  bool centerHorizontally = false;
  bool centerVertically = false;
  bool printGridLines = false;
  QString header;  // odd-page header code such as "&C&P"
  QString footer;
};

}  // namespace sheets
