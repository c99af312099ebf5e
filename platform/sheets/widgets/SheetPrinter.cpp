#include "platform/sheets/widgets/SheetPrinter.h"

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
#include <functional>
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

namespace {

// The cells of a page: where each row and column lies, the merged areas on
// the page with the rectangles they cover here, and each cell's style.
struct PageGrid {
  PageGrid(const QList<int>& r, const QList<int>& c) : rows(r), cols(c), n(int(r.size())), m(int(c.size())) {}
  const QList<int>& rows;
  const QList<int>& cols;
  int n = 0, m = 0;
  QList<double> xs, ys;
  QHash<quint64, int> mergeOf;
  QList<QRectF> mergeRect;
  QList<CellRange> pageMerges;
  QList<CellStyle> styles;

  const CellStyle& styleAt(int i, int j) const { return styles[i * m + j]; }
  QRectF cellRect(int i, int j) const { return QRectF(QPointF(xs[j], ys[i]), QPointF(xs[j + 1], ys[i + 1])); }
  // The merged area a cell of the page lies in; nullptr for none.
  const CellRange* mergeAt(int i, int j) const {
    const auto mi = mergeOf.constFind(key(rows[i], cols[j]));
    return mi != mergeOf.constEnd() ? &pageMerges[mi.value()] : nullptr;
  }
  bool isEmptyCell(const Worksheet& ws, int i, int j) const {
    return !mergeOf.contains(key(rows[i], cols[j])) && ws.value(rows[i], cols[j]).isEmpty();
  }
};

PageGrid layOutPage(const Worksheet& ws, const QList<int>& rows, const QList<int>& cols, QPointF origin,
                    double k) {
  PageGrid g(rows, cols);
  const int n = g.n, m = g.m;
  g.xs.resize(m + 1);
  g.ys.resize(n + 1);
  g.xs[0] = origin.x();
  g.ys[0] = origin.y();
  for (int j = 0; j < m; ++j) g.xs[j + 1] = g.xs[j] + columnPoints(ws, cols[j]) * k;
  for (int i = 0; i < n; ++i) g.ys[i + 1] = g.ys[i] + rowPoints(ws, rows[i]) * k;
  for (const CellRange& mr : ws.mergedRanges()) {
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
    const int idx = int(g.pageMerges.size());
    g.pageMerges << mr;
    g.mergeRect << QRectF(QPointF(g.xs[j0], g.ys[i0]), QPointF(g.xs[j1 + 1], g.ys[i1 + 1]));
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) g.mergeOf.insert(key(rows[i], cols[j]), idx);
  }
  g.styles.resize(qsizetype(n) * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) g.styles[i * m + j] = ws.cellStyle(rows[i], cols[j]);
  return g;
}

// Grid lines, not inside merged areas.
void paintGridLines(QPainter& p, const PageGrid& g) {
  QPen pen(QColor(218, 220, 224));
  pen.setWidthF(1);
  pen.setCosmetic(true);
  p.setPen(pen);
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      const CellRange* mr = g.mergeAt(i, j);
      if (!mr || g.cols[j] == mr->right)
        p.drawLine(QPointF(g.xs[j + 1], g.ys[i]), QPointF(g.xs[j + 1], g.ys[i + 1]));
      if (!mr || g.rows[i] == mr->bottom)
        p.drawLine(QPointF(g.xs[j], g.ys[i + 1]), QPointF(g.xs[j + 1], g.ys[i + 1]));
    }
}

int alignmentFlags(HAlign h, VAlign vertical) {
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
  switch (vertical) {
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
  return flags;
}

// The text of one cell of the page (a merged area's once, from its top-left
// cell): aligned, wrapped, shown as # or run on into empty neighbours when
// it does not fit.
void paintCellText(QPainter& p, QPaintDevice* device, const Worksheet& ws, const PageGrid& g, int i, int j,
                   double k, double scale, QHash<int, bool>& mergeDrawn) {
  const double pad = 1.5 * k;
  const int r = g.rows[i], c = g.cols[j];
  QRectF rect = g.cellRect(i, j);
  int mi = -1;
  if (auto it = g.mergeOf.constFind(key(r, c)); it != g.mergeOf.constEnd()) {
    mi = it.value();
    if (mergeDrawn.value(mi)) return;
    mergeDrawn.insert(mi, true);
    rect = g.mergeRect[mi];
    const CellRange& mr = g.pageMerges[mi];
    // the merged area shows its top-left cell
    const Value v = ws.value(mr.top, mr.left);
    if (v.isEmpty()) return;
  }
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const int vr = mi >= 0 ? g.pageMerges[mi].top : r;
  const int vc = mi >= 0 ? g.pageMerges[mi].left : c;
  const Value v = ws.value(vr, vc);
  if (v.isEmpty()) return;
  const CellStyle& s = mi >= 0 ? ws.cellStyle(vr, vc) : g.styleAt(i, j);
  QColor formatColor;
  QString text = formatValue(v, s.numberFormat, ws.workbook()->date1904(), &formatColor);
  if (text.isEmpty()) return;
  QFont font = fontFor(s.font, scale, device);
  QFontMetricsF fm(font, device);
  HAlign h = s.horizontal;
  if (h == HAlign::General) h = v.isNumber() ? HAlign::Right : v.isText() ? HAlign::Left : HAlign::Center;
  int flags = alignmentFlags(h, s.vertical);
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
        // a text runs on into empty neighbours; a centred one stays centred
        // on its own cell, so it needs room on each side of it
        int jr = j, jl = j;
        const bool centred = h == HAlign::Center || h == HAlign::CenterContinuous;
        const double mid = rect.center().x();
        const double needLeft = centred ? mid - w / 2 - pad : rect.right() - w - 2 * pad;
        const double needRight = centred ? mid + w / 2 + pad : rect.left() + w + 2 * pad;
        const bool right = h == HAlign::Left || centred;
        const bool left = h == HAlign::Right || centred;
        while (right && clip.right() < needRight && jr + 1 < g.m && g.isEmptyCell(ws, i, jr + 1)) {
          ++jr;
          clip.setRight(g.xs[jr + 1]);
        }
        while (left && clip.left() > needLeft && jl - 1 >= 0 && g.isEmptyCell(ws, i, jl - 1)) {
          --jl;
          clip.setLeft(g.xs[jl]);
        }
        if (centred) {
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
  p.setPen(formatColor.isValid() ? formatColor : s.font.color.isValid() ? s.font.color : QColor(Qt::black));
  p.save();
  p.setClipRect(clip);
  p.drawText(textRect, flags, text);
  p.restore();
}

// Borders; inside a merged area only its outline counts.
void paintBorders(QPainter& p, const PageGrid& g, double k) {
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      const CellStyle& s = g.styleAt(i, j);
      const QRectF rc = g.cellRect(i, j);
      const int r = g.rows[i], c = g.cols[j];
      const CellRange* mr = g.mergeAt(i, j);
      if (!mr || c == mr->left) drawEdge(p, s.left, rc.topLeft(), rc.bottomLeft(), k);
      if (!mr || c == mr->right) drawEdge(p, s.right, rc.topRight(), rc.bottomRight(), k);
      if (!mr || r == mr->top) drawEdge(p, s.top, rc.topLeft(), rc.topRight(), k);
      if (!mr || r == mr->bottom) drawEdge(p, s.bottom, rc.bottomLeft(), rc.bottomRight(), k);
    }
}

}  // namespace

void paintCells(QPainter& p, QPaintDevice* device, const Worksheet& ws, const QList<int>& rows,
                const QList<int>& cols, QPointF origin, double k, bool gridLines) {
  if (rows.isEmpty() || cols.isEmpty()) return;
  const PageGrid g = layOutPage(ws, rows, cols, origin, k);
  const double scale = k / (device ? device->logicalDpiY() / 72.0 : 1.0);
  p.save();
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      const CellStyle& s = g.styleAt(i, j);
      if (s.fill.isValid()) p.fillRect(g.cellRect(i, j), s.fill);
    }
  if (gridLines) paintGridLines(p, g);
  QHash<int, bool> mergeDrawn;
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) paintCellText(p, device, ws, g, i, j, k, scale, mergeDrawn);
  paintBorders(p, g, k);
  p.restore();
}

// ---------------------------------------------------------------- pages

namespace {

// The visible rows and columns of the printed range, in order, and their
// whole height and width in points.
struct VisibleLines {
  std::vector<int> cols, rows;
  double totalW = 0, totalH = 0;
};

VisibleLines visibleLines(const Worksheet& ws, const CellRange& range) {
  VisibleLines v;
  for (int c = range.left; c <= range.right; ++c)
    if (const double w = columnPoints(ws, c); w > 0) {
      v.cols.push_back(c);
      v.totalW += w;
    }
  for (int r = range.top; r <= range.bottom; ++r)
    if (const double h = rowPoints(ws, r); h > 0) {
      v.rows.push_back(r);
      v.totalH += h;
    }
  return v;
}

double printScale(const PageSetup& ps, const QRectF& content, const VisibleLines& v) {
  if (!ps.fitToPage) return ps.zoom / 100.0;
  double scale = 1.0;
  if (ps.fitToWidth > 0 && v.totalW > 0) scale = std::min(scale, content.width() * ps.fitToWidth / v.totalW);
  if (ps.fitToHeight > 0 && v.totalH > 0)
    scale = std::min(scale, content.height() * ps.fitToHeight / v.totalH);
  return std::max(scale, 0.1);
}

// The page grid, kept as the bands' first rows and columns: the index (in
// rows or cols) each band starts at, plus the end; whether a row band
// repeats the title rows.
struct Bands {
  std::vector<qsizetype> row, col;
  std::vector<bool> titled;
  QList<int> titles;
  int rowBands() const { return int(row.size()) - 1; }
  int colBands() const { return int(col.size()) - 1; }
  static qsizetype size(const std::vector<qsizetype>& band, int b) { return band[b + 1] - band[b]; }
};

QList<int> sortedBreaks(QList<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Lines (rows or columns) go into bands of at most avail points, a band
// starting anew at a page break; used is what each band holds already.
std::vector<qsizetype> cutBands(const std::vector<int>& lines, const QList<int>& breaks, double avail,
                                const std::function<double(int)>& points,
                                const std::function<double(qsizetype)>& used0 = {}) {
  std::vector<qsizetype> band;
  for (qsizetype i = 0; i < qsizetype(lines.size());) {
    band.push_back(i);
    double used = used0 ? used0(i) : 0;
    const qsizetype first = i;
    while (i < qsizetype(lines.size())) {
      const int x = lines[size_t(i)];
      const double h = points(x);
      if (i > first && (used + h > avail + 0.01 || std::binary_search(breaks.begin(), breaks.end(), x)))
        break;
      used += h;
      ++i;
    }
  }
  band.push_back(qsizetype(lines.size()));
  return band;
}

Bands bandsOf(const Worksheet& ws, const VisibleLines& v, double availW, double availH) {
  Bands b;
  const auto [t1, t2] = ws.printTitleRows();
  double titleH = 0;
  for (int r = t1; t1 > 0 && r <= t2; ++r)
    if (rowPoints(ws, r) > 0) {
      b.titles << r;
      titleH += rowPoints(ws, r);
    }
  const int lastTitle = t2;
  const auto withTitles = [&](qsizetype i) { return !b.titles.isEmpty() && v.rows[size_t(i)] > lastTitle; };
  b.row = cutBands(
      v.rows, sortedBreaks(ws.pageBreaks()), availH, [&](int r) { return rowPoints(ws, r); },
      [&](qsizetype i) { return withTitles(i) ? titleH : 0.0; });
  for (size_t k = 0; k + 1 < b.row.size(); ++k) b.titled.push_back(withTitles(b.row[k]));
  b.col =
      cutBands(v.cols, sortedBreaks(ws.columnBreaks()), availW, [&](int c) { return columnPoints(ws, c); });
  return b;
}

// The band of a visible row or column, -1 for a hidden one or one outside.
int bandOf(const std::vector<int>& items, const std::vector<qsizetype>& band, int x) {
  const auto it = std::lower_bound(items.begin(), items.end(), x);
  if (it == items.end() || *it != x) return -1;
  const qsizetype at = it - items.begin();
  return int(std::upper_bound(band.begin(), band.end(), at) - band.begin()) - 1;
}

// The bands holding visible items of first..last, as [from, to].
std::pair<int, int> bandsOver(const std::vector<int>& items, const std::vector<qsizetype>& band, int first,
                              int last) {
  const qsizetype i = std::lower_bound(items.begin(), items.end(), first) - items.begin();
  const qsizetype j = std::upper_bound(items.begin(), items.end(), last) - items.begin() - 1;
  if (i > j) return {0, -1};
  const auto of = [&](qsizetype at) {
    return int(std::upper_bound(band.begin(), band.end(), at) - band.begin()) - 1;
  };
  return {of(i), of(j)};
}

bool drawsSomething(const CellStyle& s) {
  return s.fill.isValid() || s.left.style != LineStyle::None || s.right.style != LineStyle::None ||
         s.top.style != LineStyle::None || s.bottom.style != LineStyle::None;
}

// The pages that show something, as (column band, row band): down, then
// across. Found from what the sheet holds, so that neither a sparse sheet
// spanning the whole grid nor its empty pages cost anything. False once
// there are more than a print takes (a hostile sheet could ask for
// millions).
class ShownPages {
 public:
  ShownPages(const Worksheet& ws, const CellRange& range, const VisibleLines& v, const Bands& b)
      : m_ws(ws), m_range(range), m_v(v), m_b(b) {}

  bool find() {
    scanFormats();
    m_ws.forEachHeldCell(m_range, [&](int r, int c) { heldCell(r, c); });
    if (shown.size() > kMaxPrintPages) return false;
    return merged() && rowFormatsShow() && columnFormatsShow();
  }

  std::set<std::pair<int, int>> shown;

 private:
  bool show(int cb, int rb) {
    shown.insert({cb, rb});
    return shown.size() <= kMaxPrintPages;
  }

  // A cell the sheet does not hold shows its row's format, else its column's.
  void scanFormats() {
    const QList<Worksheet::LineFormat> rowFormats = m_ws.rowFormats(m_range);
    const QList<Worksheet::LineFormat> colFormats = m_ws.columnFormats(m_range);
    m_formatted.assign(size_t(std::max(0, m_b.rowBands())), 0);
    for (const Worksheet::LineFormat& f : rowFormats) {
      m_formattedRows.insert(f.first);
      const int rb = bandOf(m_v.rows, m_b.row, f.first);
      if (rb < 0) continue;
      ++m_formatted[size_t(rb)];
      if (drawsSomething(f.style)) m_drawnRows.insert(f.first);
    }
    for (const Worksheet::LineFormat& f : colFormats)
      if (drawsSomething(f.style)) {
        const auto from = std::lower_bound(m_v.cols.begin(), m_v.cols.end(), f.first);
        const auto to = std::upper_bound(m_v.cols.begin(), m_v.cols.end(), f.last);
        m_drawnCols.insert(from, to);
      }
  }

  // Held cells cover the row's or column's format: counted per row and
  // column band.
  void heldCell(int r, int c) {
    const int rb = bandOf(m_v.rows, m_b.row, r), cb = bandOf(m_v.cols, m_b.col, c);
    if (rb < 0 || cb < 0) return;
    if (m_drawnRows.count(r)) ++m_heldInRow[{r, cb}];
    if (m_drawnCols.count(c) && !m_formattedRows.count(r)) ++m_heldInCol[{rb, c}];
    if (shown.count({cb, rb}) || shown.size() > kMaxPrintPages) return;
    if (!m_ws.value(r, c).isEmpty() || drawsSomething(m_ws.cellStyle(r, c))) show(cb, rb);
  }

  bool merged() {
    for (const CellRange& mr : m_ws.mergedRanges()) {
      if (!mr.intersects(m_range)) continue;
      const auto [rb0, rb1] =
          bandsOver(m_v.rows, m_b.row, std::max(mr.top, m_range.top), std::min(mr.bottom, m_range.bottom));
      const auto [cb0, cb1] =
          bandsOver(m_v.cols, m_b.col, std::max(mr.left, m_range.left), std::min(mr.right, m_range.right));
      for (int cb = cb0; cb <= cb1; ++cb)
        for (int rb = rb0; rb <= rb1; ++rb)
          if (!show(cb, rb)) return false;
    }
    return true;
  }

  // A row's format shows on a page where the row has a cell the sheet does
  // not hold.
  bool rowFormatsShow() {
    std::map<int, std::vector<int>> drawnRowsOfBand;
    for (int r : m_drawnRows) drawnRowsOfBand[bandOf(m_v.rows, m_b.row, r)].push_back(r);
    for (const auto& [rb, bandRows] : drawnRowsOfBand)
      for (int cb = 0; cb < m_b.colBands(); ++cb)
        for (int r : bandRows) {
          const auto it = m_heldInRow.find({r, cb});
          if (it == m_heldInRow.end() || it->second < Bands::size(m_b.col, cb)) {
            if (!show(cb, rb)) return false;
            break;
          }
        }
    return true;
  }

  // A column's format shows where a row of the band has neither a format nor
  // a cell there.
  bool columnFormatsShow() {
    std::map<int, std::vector<int>> drawnColsOfBand;
    for (int c : m_drawnCols) drawnColsOfBand[bandOf(m_v.cols, m_b.col, c)].push_back(c);
    for (const auto& [cb, bandCols] : drawnColsOfBand)
      for (int rb = 0; rb < m_b.rowBands(); ++rb)
        for (int c : bandCols) {
          const auto it = m_heldInCol.find({rb, c});
          const qsizetype covered = m_formatted[size_t(rb)] + (it == m_heldInCol.end() ? 0 : it->second);
          if (covered < Bands::size(m_b.row, rb)) {
            if (!show(cb, rb)) return false;
            break;
          }
        }
    return true;
  }

  const Worksheet& m_ws;
  const CellRange m_range;
  const VisibleLines& m_v;
  const Bands& m_b;
  std::set<int> m_drawnRows;           // rows whose own format draws something
  std::vector<qsizetype> m_formatted;  // rows with a format of their own, per row band
  std::set<int> m_drawnCols;           // visible columns whose own format draws something
  std::set<int> m_formattedRows;
  std::map<std::pair<int, int>, qsizetype> m_heldInRow;  // (row, column band)
  std::map<std::pair<int, int>, qsizetype> m_heldInCol;  // (row band, column) of rows without a format
};

}  // namespace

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
  const VisibleLines v = visibleLines(ws, range);
  if (v.cols.empty() || v.rows.empty()) return plan;
  plan.scale = printScale(ps, plan.content, v);
  const Bands b = bandsOf(ws, v, plan.content.width() / plan.scale, plan.content.height() / plan.scale);
  ShownPages pages(ws, range, v, b);
  if (!pages.find()) {
    plan.tooManyPages = true;
    return plan;
  }
  for (const auto& [cb, rb] : pages.shown) {
    SheetPage page;
    if (b.titled[size_t(rb)]) {
      page.rows = b.titles;
      page.titleRows = int(b.titles.size());
    }
    for (qsizetype i = b.row[size_t(rb)]; i < b.row[size_t(rb) + 1]; ++i) page.rows << v.rows[size_t(i)];
    for (qsizetype j = b.col[size_t(cb)]; j < b.col[size_t(cb) + 1]; ++j) page.columns << v.cols[size_t(j)];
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
