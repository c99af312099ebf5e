#include "platform/sheets/SheetPrinter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/Workbook.h"

namespace sheets {

namespace {

// Chinese font names of the files, drawn with the CJK fonts installed here.
void substituteFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")};
  const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                            QStringLiteral("Noto Serif CJK SC")};
  for (const char* n : {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong", "楷体",
                        "楷体_GB2312", "KaiTi"})
    QFont::insertSubstitutions(QString::fromUtf8(n), serif);
  for (const char* n : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "等线", "DengXian"})
    QFont::insertSubstitutions(QString::fromUtf8(n), sans);
}

QFont fontFor(const FontSpec& f, double scale, QPaintDevice* device) {
  substituteFonts();
  QFont font(f.name.isEmpty() ? QStringLiteral("宋体") : f.name);
  font.setPointSizeF(std::max(1.0, f.size * scale));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  return device ? QFont(font, device) : font;
}

double lineWidthPoints(LineStyle s) {
  switch (s) {
    case LineStyle::Medium:
    case LineStyle::MediumDashed:
    case LineStyle::MediumDashDot:
    case LineStyle::MediumDashDotDot:
    case LineStyle::SlantDashDot:
      return 1.5;
    case LineStyle::Thick:
      return 2.25;
    case LineStyle::Hair:
      return 0.5;
    default:
      return 0.75;
  }
}

Qt::PenStyle penStyle(LineStyle s) {
  switch (s) {
    case LineStyle::Dashed:
    case LineStyle::MediumDashed:
      return Qt::DashLine;
    case LineStyle::Dotted:
    case LineStyle::Hair:
      return Qt::DotLine;
    case LineStyle::DashDot:
    case LineStyle::MediumDashDot:
    case LineStyle::SlantDashDot:
      return Qt::DashDotLine;
    case LineStyle::DashDotDot:
    case LineStyle::MediumDashDotDot:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

void drawEdge(QPainter& p, const BorderLine& line, QPointF a, QPointF b, double k) {
  if (line.style == LineStyle::None) return;
  QPen pen(line.color.isValid() ? line.color : QColor(Qt::black));
  pen.setWidthF(std::max(1.0, lineWidthPoints(line.style) * k));
  pen.setStyle(penStyle(line.style));
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  if (line.style == LineStyle::Double) {
    pen.setWidthF(std::max(1.0, 0.5 * k));
    p.setPen(pen);
    const double d = 1.0 * k;
    const bool horizontal = std::abs(a.y() - b.y()) < 0.5;
    const QPointF off = horizontal ? QPointF(0, d) : QPointF(d, 0);
    p.drawLine(a - off, b - off);
    p.drawLine(a + off, b + off);
    return;
  }
  p.drawLine(a, b);
}

quint64 key(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }

}  // namespace

double columnPoints(const Worksheet& sheet, int column) { return sheet.columnPixelWidth(column) * 0.75; }

double rowPoints(const Worksheet& sheet, int row) { return sheet.rowHeight(row); }

QPageSize pageSizeForPaper(int paperSize) {
  // The paper codes of the workbook format, as spreadsheet programs read
  // them: 12 and 13 are the Japanese B4 and B5, 42 the ISO B4; 48 and 49 are
  // reserved. Widths before heights, as the format lists them.
  struct Paper {
    double width, height;
    bool inches;
  };
  static const Paper papers[] = {
      {8.5, 11, true},       // 1 Letter
      {8.5, 11, true},       // 2 Letter small
      {11, 17, true},        // 3 Tabloid
      {17, 11, true},        // 4 Ledger
      {8.5, 14, true},       // 5 Legal
      {5.5, 8.5, true},      // 6 Statement
      {7.25, 10.5, true},    // 7 Executive
      {297, 420, false},     // 8 A3
      {210, 297, false},     // 9 A4
      {210, 297, false},     // 10 A4 small
      {148, 210, false},     // 11 A5
      {257, 364, false},     // 12 B4 (JIS)
      {182, 257, false},     // 13 B5 (JIS)
      {8.5, 13, true},       // 14 Folio
      {215, 275, false},     // 15 Quarto
      {10, 14, true},        // 16 10×14 in
      {11, 17, true},        // 17 11×17 in
      {8.5, 11, true},       // 18 Note
      {3.875, 8.875, true},  // 19 Envelope #9
      {4.125, 9.5, true},    // 20 Envelope #10
      {4.5, 10.375, true},   // 21 Envelope #11
      {4.75, 11, true},      // 22 Envelope #12
      {5, 11.5, true},       // 23 Envelope #14
      {17, 22, true},        // 24 C sheet
      {22, 34, true},        // 25 D sheet
      {34, 44, true},        // 26 E sheet
      {110, 220, false},     // 27 Envelope DL
      {162, 229, false},     // 28 Envelope C5
      {324, 458, false},     // 29 Envelope C3
      {229, 324, false},     // 30 Envelope C4
      {114, 162, false},     // 31 Envelope C6
      {114, 229, false},     // 32 Envelope C65
      {250, 353, false},     // 33 Envelope B4
      {176, 250, false},     // 34 Envelope B5
      {176, 125, false},     // 35 Envelope B6
      {110, 230, false},     // 36 Envelope Italy
      {3.875, 7.5, true},    // 37 Envelope Monarch
      {3.625, 6.5, true},    // 38 Envelope 6 3/4
      {14.875, 11, true},    // 39 US standard fanfold
      {8.5, 12, true},       // 40 German standard fanfold
      {8.5, 13, true},       // 41 German legal fanfold
      {250, 353, false},     // 42 B4 (ISO)
      {100, 148, false},     // 43 Japanese postcard
      {9, 11, true},         // 44 9×11 in
      {10, 11, true},        // 45 10×11 in
      {15, 11, true},        // 46 15×11 in
      {220, 220, false},     // 47 Envelope invite
      {0, 0, false},         // 48 reserved
      {0, 0, false},         // 49 reserved
      {9.5, 12, true},       // 50 Letter extra
      {9.5, 15, true},       // 51 Legal extra
      {11.69, 18, true},     // 52 Tabloid extra
      {9.27, 12.69, true},   // 53 A4 extra
      {8.5, 11, true},       // 54 Letter transverse
      {210, 297, false},     // 55 A4 transverse
      {9.5, 12, true},       // 56 Letter extra transverse
      {227, 356, false},     // 57 Super A (A4)
      {305, 487, false},     // 58 Super B (A3)
      {8.5, 12.69, true},    // 59 Letter plus
      {210, 330, false},     // 60 A4 plus
      {148, 210, false},     // 61 A5 transverse
      {182, 257, false},     // 62 B5 (JIS) transverse
      {322, 445, false},     // 63 A3 extra
      {174, 235, false},     // 64 A5 extra
      {201, 276, false},     // 65 B5 (ISO) extra
      {420, 594, false},     // 66 A2
      {297, 420, false},     // 67 A3 transverse
      {322, 445, false},     // 68 A3 extra transverse
  };
  constexpr int count = int(sizeof papers / sizeof papers[0]);
  if (paperSize < 1 || paperSize > count || papers[paperSize - 1].width <= 0) return QPageSize(QPageSize::A4);
  const Paper& p = papers[paperSize - 1];
  return QPageSize(QSizeF(p.width, p.height), p.inches ? QPageSize::Inch : QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
}

// ---------------------------------------------------------------- painting

void paintCells(QPainter& p, QPaintDevice* device, const Worksheet& ws, const QList<int>& rows,
                const QList<int>& cols, QPointF origin, double k, bool gridLines) {
  const int n = int(rows.size()), m = int(cols.size());
  if (n == 0 || m == 0) return;
  QList<double> xs(m + 1), ys(n + 1);
  xs[0] = origin.x();
  ys[0] = origin.y();
  QHash<int, int> colAt, rowAt;
  for (int j = 0; j < m; ++j) {
    xs[j + 1] = xs[j] + columnPoints(ws, cols[j]) * k;
    colAt.insert(cols[j], j);
  }
  for (int i = 0; i < n; ++i) {
    ys[i + 1] = ys[i] + rowPoints(ws, rows[i]) * k;
    rowAt.insert(rows[i], i);
  }
  const double scale = k / (device ? device->logicalDpiY() / 72.0 : 1.0);

  // merged areas on the page: their cells and the rectangle they cover here
  const QList<CellRange> merges = ws.mergedRanges();
  QHash<quint64, int> mergeOf;
  QList<QRectF> mergeRect;
  QList<CellRange> pageMerges;
  for (const CellRange& mr : merges) {
    int i0 = -1, i1 = -1, j0 = -1, j1 = -1;
    for (int i = 0; i < n; ++i)
      if (rows[i] >= mr.top && rows[i] <= mr.bottom) {
        if (i0 < 0) i0 = i;
        i1 = i;
      }
    for (int j = 0; j < m; ++j)
      if (cols[j] >= mr.left && cols[j] <= mr.right) {
        if (j0 < 0) j0 = j;
        j1 = j;
      }
    if (i0 < 0 || j0 < 0) continue;
    const int idx = int(pageMerges.size());
    pageMerges << mr;
    mergeRect << QRectF(QPointF(xs[j0], ys[i0]), QPointF(xs[j1 + 1], ys[i1 + 1]));
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) mergeOf.insert(key(rows[i], cols[j]), idx);
  }

  QList<CellStyle> styles(qsizetype(n) * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) styles[i * m + j] = ws.cellStyle(rows[i], cols[j]);
  auto styleAt = [&](int i, int j) -> const CellStyle& { return styles[i * m + j]; };
  auto cellRect = [&](int i, int j) { return QRectF(QPointF(xs[j], ys[i]), QPointF(xs[j + 1], ys[i + 1])); };

  p.save();
  // fills
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const CellStyle& s = styleAt(i, j);
      if (s.fill.isValid()) p.fillRect(cellRect(i, j), s.fill);
    }
  // grid lines, not inside merged areas
  if (gridLines) {
    QPen pen(QColor(218, 220, 224));
    pen.setWidthF(1);
    pen.setCosmetic(true);
    p.setPen(pen);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) {
        const auto mi = mergeOf.constFind(key(rows[i], cols[j]));
        const bool inMerge = mi != mergeOf.constEnd();
        const CellRange* mr = inMerge ? &pageMerges[mi.value()] : nullptr;
        if (!inMerge || cols[j] == mr->right)
          p.drawLine(QPointF(xs[j + 1], ys[i]), QPointF(xs[j + 1], ys[i + 1]));
        if (!inMerge || rows[i] == mr->bottom)
          p.drawLine(QPointF(xs[j], ys[i + 1]), QPointF(xs[j + 1], ys[i + 1]));
      }
  }

  // texts
  const double pad = 1.5 * k;
  QHash<int, bool> mergeDrawn;
  auto isEmptyCell = [&](int i, int j) {
    return !mergeOf.contains(key(rows[i], cols[j])) && ws.value(rows[i], cols[j]).isEmpty();
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      const int r = rows[i], c = cols[j];
      QRectF rect = cellRect(i, j);
      int mi = -1;
      if (auto it = mergeOf.constFind(key(r, c)); it != mergeOf.constEnd()) {
        mi = it.value();
        if (mergeDrawn.value(mi)) continue;
        mergeDrawn.insert(mi, true);
        rect = mergeRect[mi];
        const CellRange& mr = pageMerges[mi];
        // the merged area shows its top-left cell
        const Value v = ws.value(mr.top, mr.left);
        if (v.isEmpty()) continue;
      }
      if (rect.width() <= 0 || rect.height() <= 0) continue;
      const int vr = mi >= 0 ? pageMerges[mi].top : r;
      const int vc = mi >= 0 ? pageMerges[mi].left : c;
      const Value v = ws.value(vr, vc);
      if (v.isEmpty()) continue;
      const CellStyle& s = mi >= 0 ? ws.cellStyle(vr, vc) : styleAt(i, j);
      QColor formatColor;
      QString text = formatValue(v, s.numberFormat, ws.workbook()->date1904(), &formatColor);
      if (text.isEmpty()) continue;
      QFont font = fontFor(s.font, scale, device);
      QFontMetricsF fm(font, device);
      HAlign h = s.horizontal;
      if (h == HAlign::General) h = v.isNumber() ? HAlign::Right : v.isText() ? HAlign::Left : HAlign::Center;
      int flags = 0;
      switch (h) {
        case HAlign::Right:
          flags |= Qt::AlignRight;
          break;
        case HAlign::Center:
        case HAlign::CenterContinuous:
        case HAlign::Distributed:
          flags |= Qt::AlignHCenter;
          break;
        case HAlign::Justify:
          flags |= Qt::AlignJustify;
          break;
        default:
          flags |= Qt::AlignLeft;
          break;
      }
      switch (s.vertical) {
        case VAlign::Top:
          flags |= Qt::AlignTop;
          break;
        case VAlign::Center:
        case VAlign::Justify:
        case VAlign::Distributed:
          flags |= Qt::AlignVCenter;
          break;
        default:
          flags |= Qt::AlignBottom;
          break;
      }
      QRectF textRect = rect.adjusted(pad + s.indent * 9 * k, 0, -pad, 0);
      QRectF clip = rect;
      if (s.wrapText) {
        flags |= Qt::TextWordWrap;
      } else {
        text.replace(u'\n', u' ');
        const double w = fm.horizontalAdvance(text);
        if (w > textRect.width()) {
          if (v.isNumber()) {
            // a number that does not fit shows as #
            const double hw = std::max(1.0, fm.horizontalAdvance(u'#'));
            text = QString(std::max(1, int(textRect.width() / hw)), u'#');
          } else if (mi < 0) {
            // a text runs on into empty neighbours
            int jr = j, jl = j;
            const bool right = h == HAlign::Left || h == HAlign::Center || h == HAlign::CenterContinuous;
            const bool left = h == HAlign::Right || h == HAlign::Center || h == HAlign::CenterContinuous;
            while (right && clip.width() < w + 2 * pad && jr + 1 < m && isEmptyCell(i, jr + 1)) {
              ++jr;
              clip.setRight(xs[jr + 1]);
            }
            while (left && clip.width() < w + 2 * pad && jl - 1 >= 0 && isEmptyCell(i, jl - 1)) {
              --jl;
              clip.setLeft(xs[jl]);
            }
            if (h == HAlign::Center || h == HAlign::CenterContinuous) {
              // centred text stays centred on its own cell
              const double mid = rect.center().x();
              textRect = QRectF(mid - w / 2 - pad, rect.top(), w + 2 * pad, rect.height());
            } else if (h == HAlign::Left) {
              textRect.setRight(clip.right() - pad);
            } else {
              textRect.setLeft(clip.left() + pad);
            }
          }
        }
      }
      if (s.shrinkToFit && !s.wrapText) {
        const double w = fm.horizontalAdvance(text);
        if (w > textRect.width() && w > 0) {
          font.setPointSizeF(std::max(1.0, font.pointSizeF() * textRect.width() / w));
        }
      }
      p.setFont(font);
      p.setPen(formatColor.isValid()    ? formatColor
               : s.font.color.isValid() ? s.font.color
                                        : QColor(Qt::black));
      p.save();
      p.setClipRect(clip);
      p.drawText(textRect, flags, text);
      p.restore();
    }
  }

  // borders; inside a merged area only its outline counts
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const CellStyle& s = styleAt(i, j);
      const QRectF rc = cellRect(i, j);
      const int r = rows[i], c = cols[j];
      const auto mi = mergeOf.constFind(key(r, c));
      const CellRange* mr = mi != mergeOf.constEnd() ? &pageMerges[mi.value()] : nullptr;
      if (!mr || c == mr->left) drawEdge(p, s.left, rc.topLeft(), rc.bottomLeft(), k);
      if (!mr || c == mr->right) drawEdge(p, s.right, rc.topRight(), rc.bottomRight(), k);
      if (!mr || r == mr->top) drawEdge(p, s.top, rc.topLeft(), rc.topRight(), k);
      if (!mr || r == mr->bottom) drawEdge(p, s.bottom, rc.bottomLeft(), rc.bottomRight(), k);
    }
  p.restore();
}

// ---------------------------------------------------------------- pages

PrintPlan planPrint(const Worksheet& ws) {
  PrintPlan plan;
  const PageSetup ps = ws.pageSetup();
  QSizeF paper = pageSizeForPaper(ps.paperSize).size(QPageSize::Point);
  if (ps.orientation == Orientation::Landscape) paper.transpose();
  plan.paper = paper;
  const PageMargins& g = ps.margins;
  plan.content = QRectF(g.left * 72, g.top * 72, paper.width() - (g.left + g.right) * 72,
                        paper.height() - (g.top + g.bottom) * 72);
  if (plan.content.width() < 36 || plan.content.height() < 36)
    plan.content = QRectF(36, 36, paper.width() - 72, paper.height() - 72);
  const CellRange range = ws.printRange();
  if (!range.isValid()) return plan;

  // The page grid is kept as the bands' first rows and columns; which pages
  // show something is found from what the sheet holds, so neither a sparse
  // sheet spanning the whole grid nor its empty pages cost anything.
  std::vector<int> cols, rows;  // the visible ones, in order
  double totalW = 0, totalH = 0;
  for (int c = range.left; c <= range.right; ++c)
    if (const double w = columnPoints(ws, c); w > 0) {
      cols.push_back(c);
      totalW += w;
    }
  for (int r = range.top; r <= range.bottom; ++r)
    if (const double h = rowPoints(ws, r); h > 0) {
      rows.push_back(r);
      totalH += h;
    }
  if (cols.empty() || rows.empty()) return plan;

  double scale = ps.zoom / 100.0;
  if (ps.fitToPage) {
    scale = 1.0;
    if (ps.fitToWidth > 0 && totalW > 0)
      scale = std::min(scale, plan.content.width() * ps.fitToWidth / totalW);
    if (ps.fitToHeight > 0 && totalH > 0)
      scale = std::min(scale, plan.content.height() * ps.fitToHeight / totalH);
    scale = std::max(scale, 0.1);
  }
  plan.scale = scale;
  const double availW = plan.content.width() / scale, availH = plan.content.height() / scale;

  const auto [t1, t2] = ws.printTitleRows();
  QList<int> titles;
  double titleH = 0;
  for (int r = t1; t1 > 0 && r <= t2; ++r)
    if (rowPoints(ws, r) > 0) {
      titles << r;
      titleH += rowPoints(ws, r);
    }
  const auto sorted = [](QList<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  const QList<int> rowBreaks = sorted(ws.pageBreaks());
  const QList<int> colBreaks = sorted(ws.columnBreaks());

  // bands: the index (in rows or cols) each one starts at, plus the end
  std::vector<qsizetype> rowBand, colBand;
  std::vector<bool> bandTitles;
  for (qsizetype i = 0; i < qsizetype(rows.size());) {
    const bool withTitles = !titles.isEmpty() && rows[i] > t2;
    rowBand.push_back(i);
    bandTitles.push_back(withTitles);
    double used = withTitles ? titleH : 0;
    const qsizetype first = i;
    while (i < qsizetype(rows.size())) {
      const int r = rows[i];
      const double h = rowPoints(ws, r);
      if (i > first &&
          (used + h > availH + 0.01 || std::binary_search(rowBreaks.begin(), rowBreaks.end(), r)))
        break;
      used += h;
      ++i;
    }
  }
  rowBand.push_back(qsizetype(rows.size()));
  for (qsizetype j = 0; j < qsizetype(cols.size());) {
    colBand.push_back(j);
    double used = 0;
    const qsizetype first = j;
    while (j < qsizetype(cols.size())) {
      const int c = cols[j];
      const double w = columnPoints(ws, c);
      if (j > first &&
          (used + w > availW + 0.01 || std::binary_search(colBreaks.begin(), colBreaks.end(), c)))
        break;
      used += w;
      ++j;
    }
  }
  colBand.push_back(qsizetype(cols.size()));
  const int rowBands = int(rowBand.size()) - 1, colBands = int(colBand.size()) - 1;
  auto bandSize = [](const std::vector<qsizetype>& band, int b) { return band[b + 1] - band[b]; };
  // the band of a visible row or column, -1 for a hidden one or one outside
  auto bandOf = [](const std::vector<int>& items, const std::vector<qsizetype>& band, int x) {
    const auto it = std::lower_bound(items.begin(), items.end(), x);
    if (it == items.end() || *it != x) return -1;
    const qsizetype at = it - items.begin();
    return int(std::upper_bound(band.begin(), band.end(), at) - band.begin()) - 1;
  };
  // the bands holding visible items of first..last, as [from, to]
  auto bandsOver = [](const std::vector<int>& items, const std::vector<qsizetype>& band, int first,
                      int last) {
    const qsizetype i = std::lower_bound(items.begin(), items.end(), first) - items.begin();
    const qsizetype j = std::upper_bound(items.begin(), items.end(), last) - items.begin() - 1;
    if (i > j) return std::pair<int, int>(0, -1);
    const auto of = [&](qsizetype at) {
      return int(std::upper_bound(band.begin(), band.end(), at) - band.begin()) - 1;
    };
    return std::pair<int, int>(of(i), of(j));
  };
  const auto drawsSomething = [](const CellStyle& s) {
    return s.fill.isValid() || s.left.style != LineStyle::None || s.right.style != LineStyle::None ||
           s.top.style != LineStyle::None || s.bottom.style != LineStyle::None;
  };

  // pages showing something, as (column band, row band): down, then across
  std::set<std::pair<int, int>> shown;
  // A hostile sheet could ask for millions of pages: planning stops at the cap.
  auto show = [&](int cb, int rb) {
    shown.insert({cb, rb});
    return shown.size() <= kMaxPrintPages;
  };
  auto tooMany = [&] {
    plan.tooManyPages = true;
    return plan;
  };

  // a cell the sheet does not hold shows its row's format, else its column's
  const QList<Worksheet::LineFormat> rowFormats = ws.rowFormats(range);
  const QList<Worksheet::LineFormat> colFormats = ws.columnFormats(range);
  std::set<int> drawnRows;                     // rows whose own format draws something
  std::vector<qsizetype> formatted(rowBands);  // rows with a format of their own, per row band
  for (const Worksheet::LineFormat& f : rowFormats) {
    const int rb = bandOf(rows, rowBand, f.first);
    if (rb < 0) continue;
    ++formatted[rb];
    if (drawsSomething(f.style)) drawnRows.insert(f.first);
  }
  std::set<int> drawnCols;  // visible columns whose own format draws something
  for (const Worksheet::LineFormat& f : colFormats)
    if (drawsSomething(f.style)) {
      const auto from = std::lower_bound(cols.begin(), cols.end(), f.first);
      const auto to = std::upper_bound(cols.begin(), cols.end(), f.last);
      drawnCols.insert(from, to);
    }
  // held cells cover the row's or column's format: counted per row and column band
  std::map<std::pair<int, int>, qsizetype> heldInRow;  // (row, column band)
  std::map<std::pair<int, int>, qsizetype> heldInCol;  // (row band, column) of rows without a format
  std::set<int> formattedRows;
  for (const Worksheet::LineFormat& f : rowFormats) formattedRows.insert(f.first);

  ws.forEachHeldCell(range, [&](int r, int c) {
    const int rb = bandOf(rows, rowBand, r), cb = bandOf(cols, colBand, c);
    if (rb < 0 || cb < 0) return;
    if (drawnRows.count(r)) ++heldInRow[{r, cb}];
    if (drawnCols.count(c) && !formattedRows.count(r)) ++heldInCol[{rb, c}];
    if (shown.count({cb, rb}) || shown.size() > kMaxPrintPages) return;
    if (!ws.value(r, c).isEmpty() || drawsSomething(ws.cellStyle(r, c))) show(cb, rb);
  });
  if (shown.size() > kMaxPrintPages) return tooMany();
  for (const CellRange& mr : ws.mergedRanges()) {
    if (!mr.intersects(range)) continue;
    const auto [rb0, rb1] =
        bandsOver(rows, rowBand, std::max(mr.top, range.top), std::min(mr.bottom, range.bottom));
    const auto [cb0, cb1] =
        bandsOver(cols, colBand, std::max(mr.left, range.left), std::min(mr.right, range.right));
    for (int cb = cb0; cb <= cb1; ++cb)
      for (int rb = rb0; rb <= rb1; ++rb)
        if (!show(cb, rb)) return tooMany();
  }
  // a row's format shows on a page where the row has a cell the sheet does not hold
  std::map<int, std::vector<int>> drawnRowsOfBand;
  for (int r : drawnRows) drawnRowsOfBand[bandOf(rows, rowBand, r)].push_back(r);
  for (const auto& [rb, bandRows] : drawnRowsOfBand)
    for (int cb = 0; cb < colBands; ++cb)
      for (int r : bandRows) {
        const auto it = heldInRow.find({r, cb});
        if (it == heldInRow.end() || it->second < bandSize(colBand, cb)) {
          if (!show(cb, rb)) return tooMany();
          break;
        }
      }
  // a column's format shows where a row of the band has neither a format nor a cell there
  std::map<int, std::vector<int>> drawnColsOfBand;
  for (int c : drawnCols) drawnColsOfBand[bandOf(cols, colBand, c)].push_back(c);
  for (const auto& [cb, bandCols] : drawnColsOfBand)
    for (int rb = 0; rb < rowBands; ++rb)
      for (int c : bandCols) {
        const auto it = heldInCol.find({rb, c});
        const qsizetype covered = formatted[rb] + (it == heldInCol.end() ? 0 : it->second);
        if (covered < bandSize(rowBand, rb)) {
          if (!show(cb, rb)) return tooMany();
          break;
        }
      }

  for (const auto& [cb, rb] : shown) {
    SheetPage page;
    if (bandTitles[rb]) {
      page.rows = titles;
      page.titleRows = int(titles.size());
    }
    for (qsizetype i = rowBand[rb]; i < rowBand[rb + 1]; ++i) page.rows << rows[i];
    for (qsizetype j = colBand[cb]; j < colBand[cb + 1]; ++j) page.columns << cols[j];
    plan.pages << page;
  }
  return plan;
}

HeaderText expandHeaderFooter(const QString& code, int page, int pages, const QString& sheetName,
                              const QString& fileName) {
  HeaderText out;
  QString* cur = &out.center;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    if (ch != u'&' || i + 1 >= code.size()) {
      *cur += ch;
      continue;
    }
    const QChar c = code[++i];
    switch (c.toUpper().unicode()) {
      case u'L':
        cur = &out.left;
        break;
      case u'C':
        cur = &out.center;
        break;
      case u'R':
        cur = &out.right;
        break;
      case u'P':
        *cur += QString::number(page);
        break;
      case u'N':
        *cur += QString::number(pages);
        break;
      case u'D':
        *cur += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
      case u'T':
        *cur += QTime::currentTime().toString(QStringLiteral("hh:mm"));
        break;
      case u'A':
        *cur += sheetName;
        break;
      case u'F':
        *cur += QFileInfo(fileName).fileName();
        break;
      case u'Z':
        *cur += QFileInfo(fileName).absolutePath() + u'/';
        break;
      case u'&':
        *cur += u'&';
        break;
      case u'"': {
        const qsizetype end = code.indexOf(u'"', i + 1);
        i = end < 0 ? code.size() : end;
        break;
      }
      default:
        if (c.isDigit()) {
          while (i + 1 < code.size() && code[i + 1].isDigit()) ++i;
        }
        break;  // bold, italic and other switches are not drawn
    }
  }
  return out;
}

int printWorkbook(const Workbook& book, QPrinter& printer, int sheetIndex) {
  QPainter painter;
  int printed = 0;
  bool refused = false;
  const int first = sheetIndex >= 0 ? sheetIndex : 0;
  const int last = sheetIndex >= 0 ? sheetIndex : book.sheetCount() - 1;
  printer.setFullPage(true);
  for (int si = first; si <= last; ++si) {
    const Worksheet* ws = book.sheet(si);
    if (!ws || !ws->isWorksheet()) continue;
    const PrintPlan plan = planPrint(*ws);
    refused = refused || plan.tooManyPages;
    if (plan.pages.isEmpty()) continue;
    const PageSetup ps = ws->pageSetup();
    const QPageLayout layout(
        pageSizeForPaper(ps.paperSize),
        ps.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setPageLayout(layout);
    for (int pi = 0; pi < plan.pages.size(); ++pi) {
      if (printed == 0) {
        if (!painter.begin(&printer)) return 0;
      } else if (!printer.newPage()) {
        painter.end();
        return printed;
      }
      const SheetPage& page = plan.pages[pi];
      const double k = printer.resolution() / 72.0;
      double bandW = 0, bandH = 0;
      for (int c : page.columns) bandW += columnPoints(*ws, c);
      for (int r : page.rows) bandH += rowPoints(*ws, r);
      double x0 = plan.content.left(), y0 = plan.content.top();
      if (ps.centerHorizontally) x0 += std::max(0.0, (plan.content.width() - bandW * plan.scale) / 2);
      if (ps.centerVertically) y0 += std::max(0.0, (plan.content.height() - bandH * plan.scale) / 2);
      paintCells(painter, &printer, *ws, page.rows, page.columns, QPointF(x0 * k, y0 * k), k * plan.scale,
                 ps.printGridLines);
      // header and footer
      FontSpec hfSpec;
      hfSpec.name = QStringLiteral("宋体");
      hfSpec.size = 10;
      QFont hf = fontFor(hfSpec, 1.0, &printer);
      painter.setFont(hf);
      painter.setPen(Qt::black);
      const double side = ps.margins.left * 72 * k, sideR = ps.margins.right * 72 * k;
      const double width = plan.paper.width() * k - side - sideR;
      auto drawLine = [&](const HeaderText& t, double y, int vflag) {
        const QRectF band(side, y, width, QFontMetricsF(hf, &printer).height() * 1.2);
        const QRectF r = vflag == Qt::AlignBottom ? band.translated(0, -band.height()) : band;
        painter.drawText(r, Qt::AlignLeft | vflag, t.left);
        painter.drawText(r, Qt::AlignHCenter | vflag, t.center);
        painter.drawText(r, Qt::AlignRight | vflag, t.right);
      };
      const QString fileName = book.fileName();
      if (!ps.header.isEmpty())
        drawLine(expandHeaderFooter(ps.header, pi + 1, int(plan.pages.size()), ws->name(), fileName),
                 ps.margins.header * 72 * k, Qt::AlignTop);
      if (!ps.footer.isEmpty())
        drawLine(expandHeaderFooter(ps.footer, pi + 1, int(plan.pages.size()), ws->name(), fileName),
                 (plan.paper.height() - ps.margins.footer * 72) * k, Qt::AlignBottom);
      ++printed;
    }
  }
  if (printed > 0) painter.end();
  return refused ? -1 : printed;
}

void previewWorkbook(const Workbook& book, int sheetIndex, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  if (const Worksheet* ws = book.sheet(sheetIndex >= 0 ? sheetIndex : 0)) {
    const PageSetup ps = ws->pageSetup();
    printer.setPageLayout(
        QPageLayout(pageSizeForPaper(ps.paperSize),
                    ps.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Point));
  }
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [&book, sheetIndex](QPrinter* p) { printWorkbook(book, *p, sheetIndex); });
  dialog.exec();
}

}  // namespace sheets
