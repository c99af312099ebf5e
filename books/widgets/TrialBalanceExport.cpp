#include "books/widgets/TrialBalanceExport.h"

#include <algorithm>
#include <cmath>

#include "foundation/widgets/MyToXls.h"
#include "platform/sheets/Worksheet.h"
#include "platform/sheets/widgets/SheetPrinter.h"

namespace {

using sheets::CellRange;
using sheets::HAlign;

constexpr int kMonthOpening = -1;  // a source: the month-opening figure

struct Group {
  int column;  // first sheet column
  const char* heading;
  int quantitySource;  // formats 7 to 9: the group's quantity
  int amountSource;
};

struct Layout {
  QList<Group> groups;
  int last = 0, titleColumn = 0;
  QList<int> summed;
  bool grouped = false;
};

Layout layoutOf(int format) {
  const int f = format > 3 && format <= 6 ? format - 3 : format;
  Layout l;
  switch (f) {
    case 1:
      l.groups = {
          {8, "年初余额", 0, 5}, {9, "借方累计", 0, 8}, {10, "贷方累计", 0, 9}, {11, "月末余额", 0, 10}};
      l.last = 11, l.titleColumn = 7, l.summed = {9, 10};
      break;
    case 2:
      l.groups = {{8, "月初余额", 0, kMonthOpening},
                  {9, "借方月计", 0, 6},
                  {10, "贷方月计", 0, 7},
                  {11, "月末余额", 0, 10}};
      l.last = 11, l.titleColumn = 7, l.summed = {9, 10};
      break;
    case 3:
      l.groups = {{8, "年初余额", 0, 5},  {9, "月初余额", 0, kMonthOpening},
                  {10, "借方月计", 0, 6}, {11, "贷方月计", 0, 7},
                  {12, "借方累计", 0, 8}, {13, "贷方累计", 0, 9},
                  {14, "月末余额", 0, 10}};
      l.last = 14, l.titleColumn = 8, l.summed = {10, 11, 12, 13};
      break;
    case 7:
      l.groups = {
          {8, "年初余额", 11, 5}, {11, "借方累计", 14, 8}, {14, "贷方累计", 15, 9}, {17, "月末余额", 16, 10}};
      l.last = 19, l.titleColumn = 9, l.summed = {13, 16}, l.grouped = true;
      break;
    case 8:
      l.groups = {{8, "月初余额", kMonthOpening, kMonthOpening},
                  {11, "借方月计", 12, 6},
                  {14, "贷方月计", 13, 7},
                  {17, "月末余额", 16, 10}};
      l.last = 19, l.titleColumn = 9, l.summed = {13, 16}, l.grouped = true;
      break;
    default:
      l.groups = {{8, "年初余额", 11, 5},  {11, "月初余额", kMonthOpening, kMonthOpening},
                  {14, "借方月计", 12, 6}, {17, "贷方月计", 13, 7},
                  {20, "借方累计", 14, 8}, {23, "贷方累计", 15, 9},
                  {26, "月末余额", 16, 10}};
      l.last = 28, l.titleColumn = 12, l.summed = {16, 19, 22, 25}, l.grouped = true;
      break;
  }
  return l;
}

QString decimalsFormat(int places) {
  if (places == 3) return QStringLiteral("#,##0.000");
  if (places == 4) return QStringLiteral("#,##0.0000");
  return QStringLiteral("#,##0.00");
}

const sheets::BorderLine kThin{sheets::LineStyle::Thin, {}};
constexpr unsigned kAllLines =
    sheets::BorderLeft | sheets::BorderRight | sheets::BorderTop | sheets::BorderBottom;

// A figure of the grid (or a month opening) into a cell.
bool putSource(sheets::Worksheet* ws, int row, int col, const QStringList& g, int source, bool quantity) {
  if (source == kMonthOpening) return ws->setNumber(row, col, TrialMonthOpening(g, quantity));
  return ws->setText(row, col, g.value(source));
}

bool putCommon(sheets::Worksheet* ws, int row, const QStringList& g) {
  return ws->setText(row, 2, g.value(TrialNo)) &&
         ws->setValue(row, 3, sheets::Value::text(g.value(TrialItem))) &&
         ws->setText(row, 4, QStringLiteral("'") + g.value(TrialCode)) &&
         ws->setValue(row, 5, sheets::Value::text(g.value(TrialName))) &&
         ws->setValue(row, 6, sheets::Value::text(g.value(TrialItem))) &&
         ws->setText(row, 7, g.value(TrialSide));
}

// The title's size: 16 points unless it is too wide for the room its cell
// gives it on its printed page. The printer centres the title on its cell
// and lets it run on into the empty cells on either side, so the room is
// twice the nearer distance from the cell's middle to the page's first or
// last column. Widths are reckoned on the safe side: a Chinese character
// one em, any other 0.65 em, and a tenth more for bold.
double trialTitleSize(const sheets::Worksheet& ws, int titleColumn, const QString& title) {
  constexpr double kSize = 16;
  const sheets::PrintPlan plan = sheets::planPrint(ws);
  for (const sheets::SheetPage& page : plan.pages) {
    const qsizetype at = page.columns.indexOf(titleColumn);
    if (at < 0 || !page.rows.contains(1)) continue;
    const double half = sheets::columnPoints(ws, titleColumn) / 2;
    double left = half, right = half;
    for (qsizetype i = 0; i < at; ++i) left += sheets::columnPoints(ws, page.columns[i]);
    for (qsizetype i = at + 1; i < page.columns.size(); ++i)
      right += sheets::columnPoints(ws, page.columns[i]);
    const double room = 2 * std::min(left, right) - 4;  // the cell's padding each side
    double ems = 0;
    for (QChar c : title) ems += c.unicode() >= 0x2E80 ? 1.0 : 0.65;
    ems *= 1.1;
    if (ems * kSize <= room) return kSize;
    return std::max(1.0, std::floor(room / ems * 2) / 2);
  }
  return kSize;
}

bool writeFormats(sheets::Worksheet* ws, const QList<QStringList>& grid, const TrialExportOptions& o) {
  const Layout l = layoutOf(o.format);
  const int n = int(grid.size()) + 1;  // the window's grid rows, title row included
  const int t = n + 5;
  const int last = l.last;

  // 1, 2: widths and heights
  static const double widths[7] = {1, 3, 20, 8, 20, 20, 2.5};
  for (int c = 1; c <= 7; ++c) ws->setColumnWidth(c, widths[c - 1]);
  ws->setColumnWidth(8, last, 11.5);
  ws->setRowHeight(1, t, 23.25);
  ws->setRowHeight(1, 25);
  ws->setRowHeight(2, 23.25);
  if (!l.grouped) ws->setRowHeight(5, 0);
  // 3: font and alignment
  const CellRange all(1, 1, t, last);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setHorizontalAlignment(all, HAlign::Left);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, 2, 5, last), HAlign::Center);
  // 4, 5: unit and headings
  bool ok = ws->setValue(3, 2, sheets::Value::text(QStringLiteral("单位名称：") + o.unitName));
  static const char* const common[6] = {"行号", "辅助科目", "科目代码", "科目名称", "辅助科目", "方向"};
  for (int c = 2; c <= 7; ++c) {
    ok = ok && ws->setValue(4, c, sheets::Value::text(QString::fromUtf8(common[c - 2])));
    ok = ok && ws->merge(CellRange(4, c, 5, c));
  }
  const QString q = o.foreign ? QStringLiteral("外币") : QStringLiteral("数量");
  const QString p = o.foreign ? QStringLiteral("汇率") : QStringLiteral("单价");
  for (const Group& g : l.groups) {
    ok = ok && ws->setValue(4, g.column, sheets::Value::text(QString::fromUtf8(g.heading)));
    if (!l.grouped) continue;
    ok = ok && ws->merge(CellRange(4, g.column, 4, g.column + 2)) &&
         ws->setValue(5, g.column, sheets::Value::text(q)) &&
         ws->setValue(5, g.column + 1, sheets::Value::text(p)) &&
         ws->setValue(5, g.column + 2, sheets::Value::text(QStringLiteral("金额")));
  }
  // 6, 7: borders and number formats
  ws->setBorder(CellRange(4, 2, t, last), kAllLines, kThin);
  ws->setHorizontalAlignment(CellRange(6, 2, t, 2), HAlign::Center);
  ws->setHorizontalAlignment(CellRange(6, 7, t, 7), HAlign::Center);
  ws->setWrapText(CellRange(6, 3, t, 6), true);
  ws->setHorizontalAlignment(CellRange(6, 8, t, last), HAlign::Right);
  ws->setNumberFormat(CellRange(6, 8, t, last), QStringLiteral("#,##0.00"));
  if (l.grouped) {
    for (const Group& g : l.groups) {
      ws->setNumberFormat(CellRange(6, g.column, t, g.column), decimalsFormat(o.quantityDecimals));
      ws->setNumberFormat(CellRange(6, g.column + 1, t, g.column + 1), decimalsFormat(o.priceDecimals));
    }
  }
  // 8: the rows
  for (int i = 0; i < grid.size() && ok; ++i) {
    const QStringList& g = grid[i];
    const int r = i + 6;
    ok = putCommon(ws, r, g);
    for (const Group& grp : l.groups) {
      if (!l.grouped) {
        ok = ok && putSource(ws, r, grp.column, g, grp.amountSource, false);
        continue;
      }
      const QString qc = ColumnLetters(grp.column), ac = ColumnLetters(grp.column + 2);
      const QString row = QString::number(r);
      ok = ok && putSource(ws, r, grp.column, g, grp.quantitySource, true) &&
           putSource(ws, r, grp.column + 2, g, grp.amountSource, false) &&
           ws->setFormula(r, grp.column + 1,
                          QStringLiteral("=if(") + qc + row + QStringLiteral("<>0,") + ac + row +
                              QStringLiteral(" / ") + qc + row + QStringLiteral(",0)"));
    }
    if (o.zeroBlank) {
      for (int c = 8; c <= 27 && ok; ++c) {
        bool readable = false;
        const QString v = ws->valueText(r, c, &readable);
        if (readable && v.trimmed() == QLatin1String("0")) ok = ws->clearContents(CellRange(r, c));
      }
    }
  }
  // 9: the total row
  bool subtotals = false;
  for (const QStringList& g : grid) subtotals = subtotals || g.value(TrialName) == QStringLiteral("小计");
  ok = ok && ws->setValue(t, 5, sheets::Value::text(QStringLiteral("　　合　　计")));
  for (int c : l.summed) {
    const QString col = ColumnLetters(c);
    ok = ok &&
         ws->setFormula(t, c,
                        QStringLiteral("=sum(") + col + QStringLiteral("6:") + col + QString::number(t - 1) +
                            QStringLiteral(")") + (subtotals ? QStringLiteral("/2") : QString()));
  }
  // 10: the title
  const CellRange title(1, l.titleColumn);
  ok = ok && ws->setValue(1, l.titleColumn, sheets::Value::text(o.title));
  ws->setFontSize(title, 16);
  ws->setBold(title, true);
  ws->setHorizontalAlignment(title, HAlign::Center);
  ok = ok &&
       ws->setValue(2, l.titleColumn,
                    sheets::Value::text(o.year + QStringLiteral("年") + o.month + QStringLiteral("月.")));
  // 11: hidden columns
  if (o.format <= 3) {
    ws->setColumnWidth(3, 0);
    ws->setColumnWidth(6, 0);
  }
  ws->setColumnWidth(o.auxMode && o.itemFirst ? 6 : 3, 0);
  if (last < 28) ws->setColumnWidth(last + 1, 28, 0);
  // 12: page setup
  ws->setPrintTitleRows(1, 5);
  ws->setCenterHorizontally(true);
  ws->setOrientation(sheets::Orientation::Landscape);
  ws->setZoom(100);
  // Once the columns and the page are known, the title is made to fit them.
  ws->setFontSize(title, trialTitleSize(*ws, l.titleColumn, o.title));
  return ok;
}

bool writeImport(sheets::Worksheet* ws, const QList<QStringList>& grid, const TrialExportOptions& o) {
  const int n = int(grid.size()) + 1;
  ws->setColumnWidth(5, 19, 20);
  ws->setRowHeight(1, n, 23.25);
  struct Heading {
    int column;
    const char* text;
    int source;
  };
  static const Heading headings[] = {{2, "行号", 0},          {4, "会计科目代码", 1},
                                     {5, "会计科目名称", 2},  {6, "辅助科目名称", 3},
                                     {7, "方向", 4},          {8, "年初数量余额", 11},
                                     {10, "年初余额", 5},     {11, "月初借方数量累计", 14},
                                     {13, "月初借方累计", 8}, {14, "月初贷方数量累计", 15},
                                     {16, "月初贷方累计", 9}, {17, "月初数量余额", 16},
                                     {19, "月初余额", 10}};
  bool ok = true;
  for (const Heading& h : headings)
    ok = ok && ws->setValue(1, h.column, sheets::Value::text(QString::fromUtf8(h.text)));
  ws->setBorder(CellRange(1, 2, n, 19), kAllLines, kThin);
  ws->setHorizontalAlignment(CellRange(2, 8, n, 19), HAlign::Right);
  ws->setNumberFormat(CellRange(2, 8, n, 19), QStringLiteral("#,##0.00"));
  if (n >= 2) {
    for (int c : {8, 11, 14, 17, 20, 23, 26})
      ws->setNumberFormat(CellRange(2, c, n, c), decimalsFormat(o.quantityDecimals));
    for (int c : {9, 12, 15, 18}) ws->setNumberFormat(CellRange(2, c, n, c), decimalsFormat(o.priceDecimals));
  }
  for (int i = 0; i < grid.size() && ok; ++i) {
    const QStringList& g = grid[i];
    for (const Heading& h : headings) {
      const QString v = g.value(h.source);
      if (h.source == TrialCode)
        ok = ok && ws->setText(i + 2, h.column, QStringLiteral("'") + v);
      else if (h.source == TrialName || h.source == TrialItem)
        ok = ok && ws->setValue(i + 2, h.column, sheets::Value::text(v));
      else
        ok = ok && ws->setText(i + 2, h.column, v);
    }
  }
  return ok;
}

}  // namespace

bool WriteTrialBalanceWorkbook(sheets::Worksheet* ws, const QList<QStringList>& grid,
                               const TrialExportOptions& options) {
  if (!ws || options.format < 1 || options.format > 10) return false;
  return options.format == 10 ? writeImport(ws, grid, options) : writeFormats(ws, grid, options);
}

QString TrialFormatSketch(int format, bool itemFirst, bool foreign) {
  if (format < 1 || format > 9) return {};
  const Layout l = layoutOf(format);
  const QString nl = QStringLiteral("\n");
  QStringList captions;
  for (const Group& g : l.groups) captions << QString::fromUtf8(g.heading);
  auto rule = [](const QList<int>& widths, QChar left, QChar mid, QChar right) {
    QString s = left;
    for (int i = 0; i < widths.size(); ++i) {
      s += QString(widths[i], QChar(0x2500));
      s += i + 1 < widths.size() ? mid : right;
    }
    return s;
  };
  if (!l.grouped) {
    QStringList cells{QStringLiteral("行号")};
    if (format <= 3)
      cells << QStringLiteral("科目代码") << QStringLiteral("科目名称");
    else if (itemFirst)
      cells << QStringLiteral("辅助科目") << QStringLiteral("科目代码") << QStringLiteral("科目名称");
    else
      cells << QStringLiteral("科目代码") << QStringLiteral("科目名称") << QStringLiteral("辅助科目");
    cells << QStringLiteral("方向") << captions;
    QList<int> widths;
    for (const QString& c : cells) widths << c.size();
    const QString line = QStringLiteral("│") + cells.join(QStringLiteral("│")) + QStringLiteral("│");
    return nl + rule(widths, QChar(0x250C), QChar(0x252C), QChar(0x2510)) + nl + line + nl +
           rule(widths, QChar(0x2514), QChar(0x2534), QChar(0x2518));
  }
  const QString top = itemFirst ? QStringLiteral("辅助│科目│科目│") : QStringLiteral("科目│科目│辅助│");
  const QString bottom = itemFirst ? QStringLiteral("科目│代码│名称│") : QStringLiteral("代码│名称│科目│");
  const QString sub = foreign ? QStringLiteral("外币│汇率│金额│") : QStringLiteral("数量│单价│金额│");
  QString first = QStringLiteral("│行│") + top + QStringLiteral("方│");
  QString second = QStringLiteral("│号│") + bottom + QStringLiteral("向│");
  const QList<int> lead{1, 2, 2, 2, 1};
  QList<int> topWidths = lead, bottomWidths = lead;
  QString underGroups = QStringLiteral("├─┼──┼──┼──┼─┼");
  for (int i = 0; i < captions.size(); ++i) {
    first += captions[i] + QStringLiteral("│");
    second += sub;
    topWidths << captions[i].size();
    bottomWidths << 2 << 2 << 2;
    underGroups +=
        QStringLiteral("──┬──┬──") + (i + 1 < captions.size() ? QStringLiteral("┼") : QStringLiteral("┤"));
  }
  return nl + rule(topWidths, QChar(0x250C), QChar(0x252C), QChar(0x2510)) + nl + first + nl + underGroups +
         nl + second + nl + rule(bottomWidths, QChar(0x2514), QChar(0x2534), QChar(0x2518));
}
