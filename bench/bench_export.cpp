// The full export of one busy set: vouchers, the general ledger, the detail
// and item ledgers (模式3) and the journals, each a saved workbook, against
// the floor: the same statements on the set, and the same workbooks written
// straight from their rows with the workbook engine, every cell the export
// holds (the blank bordered ones too) with the same formats, merges, widths,
// heights, page set-up and print titles, each format applied once over its
// range. Before any timing every workbook of the floor is compared with the
// export's, sheet by sheet and cell by cell (value and format), and the
// comparison is shown a planted format and a planted value; a difference
// ends the benchmark with exit code 1, naming workbook, sheet and cell.
// The goal: the export takes at most 1.5 times its floor. Also the peak
// memory of the export (VmHWM, reset before).
//   build/bench/bench_export [lines ...]   (scripts/bench.sh export; default 200000)
// Times are processor seconds; each side runs once unmeasured, then three
// times, interleaved and taking turns at going first; the medians compare.
// Measured on the shared development machine (load 12 to 22), three runs:
// 200,000 lines (5.0 million cells; 3,155 sheets in the detail workbook,
// where the export stops adding item sheets) export 23.4, 20.4 and 21.0 s
// against the floor's 24.0, 23.7 and 19.4 s (0.98x, 0.86x, 1.08x), peak
// 612 MB: the export takes what writing its cells takes.

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchWindows.h"
#include "books/LedgerRows.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ExportRun.h"
#include "spreadsheetio/ExportSettings.h"
#include "spreadsheetio/ExportSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;

// The bank accounts become journals of one holder item, so that the
// journals have rows.
void makeJournals(const QString& db) {
  const QStringList sql{QStringLiteral("insert into fzkmGL (bh, mc, py) values (2, '基本户', 'jbh')"),
                        QStringLiteral("update kjkmGL set sx = 2 where dm like '1002%' and jc = 3"),
                        QStringLiteral("update pzGL set kjsx = 2, fzdm1 = (select max(id) from fzkmGL where "
                                       "bh = 2) where kjdm like '1002%'"),
                        QStringLiteral("update yeGL set kjsx = 2, fzdm1 = (select max(id) from fzkmGL where "
                                       "bh = 2) where kjdm like '1002%'")};
  if (!ExecSqlBatch(db, sql, {}, QStringLiteral("journals"))) std::abort();
}

void clearFolder(const QString& folder) {
  for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + f);
}

long long peakKilobytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}
void resetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// ---------------------------------------------------------------- the floor
// The same workbooks written straight from the query rows: every cell the
// export holds, with its formats, merges, sizes and page set-up, each format
// applied once over its whole range. Only what this set needs: no merged
// voucher lines, no government-rules heads.

using sheets::CellRange;
using sheets::HAlign;
using sheets::StyleChange;
using sheets::Worksheet;

enum FloorCol { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S };
const QString kFloorMoney = QStringLiteral("#,##0.00");
const sheets::BorderLine kFloorThin{sheets::LineStyle::Thin, {}};

void floorText(Worksheet* ws, int r, int c, const QString& t) {
  if (!t.isEmpty()) ws->setValue(r, c, sheets::Value::text(t));
}
void floorField(Worksheet* ws, int r, int c, const QString& text) {
  const QString t = text.trimmed();
  bool whole = false;
  const qlonglong n = t.toLongLong(&whole);
  if (whole && (t.size() == 1 || !t.startsWith(QLatin1Char('0'))))
    ws->setNumber(r, c, double(n));
  else
    ws->setText(r, c, t);
}
void floorFigure(Worksheet* ws, int r, int c, double value, int places) {
  static constexpr double kScale[5] = {1, 10, 100, 1000, 10000};
  if (std::fabs(value) < 1e12) {
    const qint64 units = std::llround(value * kScale[places]);
    if (double(units) / kScale[places] == value) {
      ws->setNumber(r, c, units == 0 ? 0.0 : value);
      return;
    }
  }
  ws->setNumber(r, c, RoundedText(value, places).toDouble());
}
void floorTriple(Worksheet* ws, int r, int c, double q, double p, double a) {
  floorFigure(ws, r, c, q, 4);
  floorFigure(ws, r, c + 1, p, 4);
  floorFigure(ws, r, c + 2, a, 2);
}
QString floorPlaces(int places) {
  if (places == 2) return kFloorMoney;
  return places == 3 ? QStringLiteral("#,##0.000") : QStringLiteral("#,##0.0000");
}
bool floorZero(double v, int places) { return std::fabs(v) < 0.5 * std::pow(10.0, -places); }
bool floorTotal(const LedgerQueryRow& r) {
  return r.flag == LedgerQueryRow::MonthTotal || r.flag == LedgerQueryRow::Cumulative;
}
bool floorCarries(const LedgerQueryRow& r) { return r.flag <= LedgerQueryRow::Line; }
QString floorSide(int fx) {
  return fx == 0 ? QStringLiteral("余额方向：借方") : QStringLiteral("余额方向：贷方");
}
void floorDate(Worksheet* ws, int row, const LedgerQueryRow& r, bool total) {
  floorField(ws, row, B, r.year);
  floorField(ws, row, C, r.month);
  if (!total) {
    floorField(ws, row, D, r.day);
    floorField(ws, row, E, r.pzh);
    floorField(ws, row, F, r.fjs);
  }
  floorText(ws, row, G, r.zy);
}
void floorFiller(Worksheet* ws, int row, const LedgerQueryRow& last, int month) {
  floorField(ws, row, B, last.year);
  ws->setNumber(row, C, month);
  floorText(ws, row, G, QStringLiteral("累    计"));
  ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
}
// The balance a sheet with quantities carries into the months after its last line.
struct FloorBalance {
  double sl = 0, dj = 0, je = 0;
};
// One line's debit, credit and balance triples from column `debit` on (a
// total's summary centred instead of its balance), noting the balance carried.
void floorLineTriples(Worksheet* ws, int row, const LedgerQueryRow& r, int debit, FloorBalance& carry) {
  if (floorCarries(r)) carry = {r.yesl, r.yedj, r.yeje};
  if (!floorZero(r.jfje, 2)) floorTriple(ws, row, debit, r.jfsl, r.jfdj, r.jfje);
  if (!floorZero(r.dfje, 2)) floorTriple(ws, row, debit + 3, r.dfsl, r.dfdj, r.dfje);
  if (floorTotal(r))
    ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
  else
    floorTriple(ws, row, debit + 6, r.yesl, r.yedj, r.yeje);
}
// The months after the last line up to December, on a sheet with quantities:
// debit, credit and balance triples from column `debit` on. Returns the last row.
int floorQuantityFillers(Worksheet* ws, int row, const LedgerQueryRow& last, int debit,
                         const FloorBalance& carry) {
  for (int m = last.month.trimmed().toInt() + 1; m <= 12; ++m) {
    floorFiller(ws, ++row, last, m);
    floorTriple(ws, row, debit, last.jfsl, last.jfdj, last.jfje);
    floorTriple(ws, row, debit + 3, last.dfsl, last.dfdj, last.dfje);
    ws->setNumber(row, debit + 6, carry.sl);
    ws->setNumber(row, debit + 7, carry.dj);
    ws->setNumber(row, debit + 8, carry.je);
  }
  return row;
}
// Borders on every side and centred vertically: one change for the body.
void floorBody(Worksheet* ws, const CellRange& range) {
  StyleChange c;
  c.left = c.right = c.top = c.bottom = kFloorThin;
  c.vertical = sheets::VAlign::Center;
  ws->applyStyle(range, c);
}
void floorFont(Worksheet* ws, const CellRange& range, const QString& name, double size) {
  StyleChange c;
  c.fontName = name;
  c.fontSize = size;
  ws->applyStyle(range, c);
}
void floorPage(Worksheet* ws, int titleRows, const QString& paper, bool landscape, bool h, bool v) {
  ws->setPrintTitleRows(1, titleRows);
  if (const int code = ExportPaperCode(paper)) ws->setPaperSize(code);
  ws->setOrientation(landscape ? sheets::Orientation::Landscape : sheets::Orientation::Portrait);
  ws->setCenterHorizontally(h);
  ws->setCenterVertically(v);
}
void floorDateWidths(Worksheet* ws, double zy, const ExportSettings& s) {
  ws->setColumnWidth(A, 1);
  ws->setColumnWidth(B, 4.5);
  ws->setColumnWidth(C, D, 2.75);
  ws->setColumnWidth(E, 4.5);
  ws->setColumnWidth(F, s.NO_Fjs ? 0 : 3.13);
  ws->setColumnWidth(G, zy);
}
void floorHeads(Worksheet* ws, int row, int first, const QStringList& titles) {
  for (int i = 0; i < titles.size(); ++i) floorText(ws, row, first + i, titles[i]);
}

struct FloorHead {
  QString unit, code, name, item, itemUnit;
  int fx = 0;
};

// Account (kind 0 general, 1 detail) and item (kind 2) three-column ledgers.
QString floorThreeColumn(Worksheet* ws, const QList<LedgerQueryRow>& rows, const FloorHead& h, int kind,
                         const ExportSettings& s) {
  floorText(ws, 1, G, kind == 0 ? QStringLiteral("总分类账") : QStringLiteral("明细分类账"));
  floorText(ws, 2, B, QStringLiteral("单位名称：") + h.unit);
  QString account = QStringLiteral("会计科目：") + h.code + QLatin1Char(' ') + h.name;
  if (kind == 2) account += QStringLiteral("－－") + h.item;
  floorText(ws, 3, B, account);
  floorText(ws, 3, J, floorSide(h.fx));
  ws->setHorizontalAlignment(CellRange(3, J), HAlign::Right);
  floorHeads(ws, 4, B,
             {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("凭证号"),
              QStringLiteral("附件"), QStringLiteral("摘要"), QStringLiteral("借方"), QStringLiteral("贷方"),
              QStringLiteral("余额")});
  ws->setHorizontalAlignment(CellRange(4, G, 4, J), HAlign::Center);
  double carry = 0;
  int row = 4;
  for (const LedgerQueryRow& r : rows) {
    if (floorCarries(r)) carry = r.yeje;
    const bool total = floorTotal(r);
    floorDate(ws, ++row, r, total);
    if (!floorZero(r.jfje, 2)) floorFigure(ws, row, H, r.jfje, 2);
    if (!floorZero(r.dfje, 2)) floorFigure(ws, row, I, r.dfje, 2);
    if (total)
      ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
    else
      floorFigure(ws, row, J, r.yeje, 2);
  }
  if (row > 4) ws->setWrapText(CellRange(5, G, row, G), true);
  if (s.AddTo12LJ && !rows.isEmpty()) {
    const LedgerQueryRow& last = rows.last();
    for (int m = last.month.trimmed().toInt() + 1; m <= 12; ++m) {
      floorFiller(ws, ++row, last, m);
      floorFigure(ws, row, H, last.jfje, 2);
      floorFigure(ws, row, I, last.dfje, 2);
      ws->setNumber(row, J, carry);
    }
  }
  if (row > 4) ws->setNumberFormat(CellRange(5, H, row, J), kFloorMoney);
  floorBody(ws, CellRange(4, B, row, J));
  ws->setHorizontalAlignment(CellRange(4, B, row, F), HAlign::Center);
  ws->setRowHeight(2, row + 1, s.RowHeight_MX_3L);
  floorDateWidths(ws, s.ColWidth_ZY_MX_3L, s);
  ws->setColumnWidth(H, J, s.ColWidth_JE_ZZnMX);
  floorFont(ws, CellRange::columns(A, J), s.FontName_MX_3L, s.FontSize_MX_3L);
  StyleChange title;
  title.bold = true;
  title.horizontal = HAlign::Right;
  title.fontSize = s.FontSize_MX_3L + 7;
  ws->applyStyle(CellRange(1, G), title);
  floorPage(ws, 4, s.Paper_MX_3L, s.PageOrient_MX_3L, s.PageCenterH_MX_3L, s.PageCenterV_MX_3L);
  return account;
}

// Quantity (columnKind 1) and foreign-currency (2) item ledgers.
QString floorQuantity(Worksheet* ws, const QList<LedgerQueryRow>& rows, const FloorHead& h, int columnKind,
                      const ExportSettings& s) {
  floorText(ws, 1, J, columnKind == 1 ? QStringLiteral("数量明细账") : QStringLiteral("外币明细账"));
  floorText(ws, 2, B, QStringLiteral("单位名称：") + h.unit);
  const QString account =
      QStringLiteral("会计科目：") + h.code + QLatin1Char(' ') + h.name + QStringLiteral("－－") + h.item;
  floorText(ws, 3, B, account);
  if (!h.itemUnit.isEmpty()) floorText(ws, 3, J, QStringLiteral("计量单位：") + h.itemUnit);
  floorText(ws, 3, P, floorSide(h.fx));
  ws->setHorizontalAlignment(CellRange(3, P), HAlign::Right);
  floorHeads(ws, 4, B,
             {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("凭证号"),
              QStringLiteral("附件"), QStringLiteral("摘要")});
  for (int c = B; c <= G; ++c) ws->merge(CellRange(4, c, 5, c));
  const QStringList sides{QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("余额")};
  const QStringList parts =
      columnKind == 1 ? QStringList{QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}
                      : QStringList{QStringLiteral("外币"), QStringLiteral("汇率"), QStringLiteral("金额")};
  for (int i = 0; i < 3; ++i) {
    floorText(ws, 4, H + 3 * i, sides[i]);
    ws->merge(CellRange(4, H + 3 * i, 4, J + 3 * i));
    floorHeads(ws, 5, H + 3 * i, parts);
  }
  FloorBalance carry;
  int row = 5;
  for (const LedgerQueryRow& r : rows) {
    floorDate(ws, ++row, r, floorTotal(r));
    floorLineTriples(ws, row, r, H, carry);
  }
  if (row > 5) ws->setWrapText(CellRange(6, G, row, G), true);
  if (s.AddTo12LJ && !rows.isEmpty()) row = floorQuantityFillers(ws, row, rows.last(), H, carry);
  floorFont(ws, CellRange(2, B, row, P), s.FontName_MX_SL, s.FontSize_MX_SL);
  StyleChange title;
  title.bold = true;
  title.fontSize = s.FontSize_MX_SL + 7;
  ws->applyStyle(CellRange(1, J), title);
  floorBody(ws, CellRange(4, B, row, P));
  ws->setHorizontalAlignment(CellRange(4, G, 5, P), HAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, B, row, F), HAlign::Center);
  if (row >= 6) {
    const QString qty = floorPlaces(s.DotSL_MX_SL), price = floorPlaces(s.DotDJ_MX_SL);
    for (int i = 0; i < 3; ++i) {
      ws->setNumberFormat(CellRange(6, H + 3 * i, row, H + 3 * i), qty);
      ws->setNumberFormat(CellRange(6, I + 3 * i, row, I + 3 * i), price);
      ws->setNumberFormat(CellRange(6, J + 3 * i, row, J + 3 * i), kFloorMoney);
    }
  }
  ws->setRowHeight(2, row + 1, s.RowHeight_MX_SL);
  floorDateWidths(ws, s.ColWidth_ZY_MX_SL, s);
  for (int i = 0; i < 3; ++i) {
    ws->setColumnWidth(H + 3 * i, s.ColWidth_SL_MX_SL);
    ws->setColumnWidth(I + 3 * i, s.DJCol_MX_SL ? s.ColWidth_DJ_MX_SL : 0);
    ws->setColumnWidth(J + 3 * i, s.ColWidth_JE_MX_SL);
  }
  floorPage(ws, 5, s.Paper_MX_SL, s.PageOrient_MX_SL, s.PageCenterH_MX_SL, s.PageCenterV_MX_SL);
  return account;
}

QString floorJournal(Worksheet* ws, const QList<LedgerQueryRow>& rows, const FloorHead& h, int kind,
                     const ExportSettings& s) {
  static const int titleCol[4] = {G, I, L, K};
  floorText(ws, 1, titleCol[kind & 3], QStringLiteral("日记账"));
  floorText(ws, 2, B, QStringLiteral("单位名称：") + h.unit);
  const QString account =
      QStringLiteral("会计科目：") + h.code + QLatin1Char(' ') + h.name + QStringLiteral("--") + h.item;
  floorText(ws, 3, B, account);
  floorText(ws, 3, S, floorSide(h.fx));
  ws->setHorizontalAlignment(CellRange(3, S), HAlign::Right);
  floorHeads(ws, 4, B,
             {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("凭证号"),
              QStringLiteral("附件"), QStringLiteral("摘要"), QStringLiteral("对方单位"),
              QStringLiteral("票据类型"), QStringLiteral("票据号码")});
  floorText(ws, 4, M, QStringLiteral("收入金额"));
  floorText(ws, 4, P, QStringLiteral("支出金额"));
  floorText(ws, 4, S, QStringLiteral("余额"));
  if (kind >= 2) {
    floorText(ws, 4, K, QStringLiteral("收入外币"));
    floorText(ws, 4, L, QStringLiteral("收入汇率"));
    floorText(ws, 4, N, QStringLiteral("支出外币"));
    floorText(ws, 4, O, QStringLiteral("支出汇率"));
    floorText(ws, 4, Q, QStringLiteral("余额外币"));
    floorText(ws, 4, R, QStringLiteral("余额汇率"));
  }
  ws->setHorizontalAlignment(CellRange(4, G, 4, S), HAlign::Center);
  FloorBalance carry;
  int row = 4;
  for (const LedgerQueryRow& r : rows) {
    floorDate(ws, ++row, r, floorTotal(r));
    floorText(ws, row, H, r.fzkmmc2);
    floorText(ws, row, I, r.qtxx1.trimmed());
    floorText(ws, row, J, r.qtxx2.trimmed());
    floorLineTriples(ws, row, r, K, carry);
  }
  if (row > 4) ws->setWrapText(CellRange(5, G, row, H), true);
  if (s.AddTo12LJ && !rows.isEmpty()) row = floorQuantityFillers(ws, row, rows.last(), K, carry);
  if (row > 4) ws->setNumberFormat(CellRange(5, K, row, S), kFloorMoney);
  floorBody(ws, CellRange(4, B, row, S));
  ws->setHorizontalAlignment(CellRange(4, B, row, F), HAlign::Center);
  ws->setRowHeight(2, row + 1, s.RowHeight_RJZ);
  floorDateWidths(ws, s.ColWidth_ZY_RJZ, s);
  ws->setColumnWidth(K, S, 11.25);
  floorFont(ws, CellRange::columns(A, S), s.FontName_RJZ, s.FontSize_RJZ);
  StyleChange title;
  title.bold = true;
  title.fontSize = s.FontSize_RJZ + 7;
  ws->applyStyle(CellRange(1, G, 1, L), title);
  floorPage(ws, 4, s.Paper_RJZ, s.PageOrient_RJZ, s.PageCenterH_RJZ, s.PageCenterV_RJZ);
  static const QList<int> hidden[4] = {{H, I, J, K, L, N, O, Q, R}, {K, L, N, O, Q, R}, {H, I, J}, {}};
  for (int c : hidden[kind & 3]) ws->setColumnWidth(c, 0);
  return account;
}

// The index in front of a workbook of more than three sheets; titles are the
// account lines of sheets 1 … in the workbook's order.
void floorIndex(sheets::Workbook& book, const QStringList& titles) {
  const int n = book.sheetCount();
  if (n <= 3) return;
  Worksheet* ws = book.insertSheet(0);
  floorText(ws, 2, C, QStringLiteral("本表导出的科目清单"));
  ws->setFontSize(CellRange(2, C), 16);
  ws->setRowHeight(2, 22.5);
  floorHeads(ws, 4, B, {QStringLiteral("序号"), QStringLiteral("科目名称"), QStringLiteral("对应sheet")});
  ws->setRowHeight(4, 18);
  ws->setColumnWidth(C, 40);
  ws->setHorizontalAlignment(CellRange::columns(B, B), HAlign::Center);
  for (int p = 2; p <= n; ++p) {
    ws->setNumber(p + 3, B, p - 1);
    floorText(ws, p + 3, C, titles[p - 2].trimmed().remove(QStringLiteral("会计科目：")));
    floorText(ws, p + 3, D, book.sheet(p - 1)->name());
  }
  ws->setRowHeight(5, n + 3, 18);
  StyleChange table;
  table.left = table.right = table.top = table.bottom = kFloorThin;
  table.fontSize = 9;
  ws->applyStyle(CellRange(4, B, n + 3, D), table);
  ws->setPrintTitleRows(1, 4);
  const QList<std::pair<int, const char*>> tips{
      {8, "▲一次性编制账页页码、并全部打印的方法："},
      {10, "　【WPS】："},
      {11, "─→在打印设置中，勾选“整个工作簿”"},
      {13, "　【Excel】："},
      {14, "─→右键点击最下方任一个sheet"},
      {15, "─→选择：选定全部工作表；然后针对不同版本选择以下操作："},
      {17, "　【Excel2003及以前版本】："},
      {18, "─→选择最上方菜单的“视图”　　─→页眉和页脚"},
      {19, "─→在页眉处选择：第１页，共？页─→确定"},
      {21, "　【Excel2007及以后版本】："},
      {22, "─→选择最上方菜单的“插入”　　─→页眉和页脚"},
      {23, "─→根据需要点击：页眉、或页脚"},
      {24, "─→选择下拉菜单：第１页，共？页"},
      {26, "─→选择最上方菜单的“文件”　　─→打印预览"},
      {27, "─→选择“下一页”“上一页”即可看到效果，并可选择“打印”"},
      {29, "　注：实际打印前，可将这些说明性文字删除。"},
  };
  for (const auto& [offset, text] : tips) floorText(ws, n + offset, C, QString::fromUtf8(text));
  StyleChange tip;
  tip.fontSize = 9;
  tip.fontColor = QColor(0, 128, 0);
  ws->applyStyle(CellRange(n + 7, B, n + 32, D), tip);
  book.setActiveSheet(0);
}

struct FloorLine {
  QString year, month, day, pzh, fjs, zgRen, jzRen, shRen, zdRen, zy, kjdm, kjkmmc, fzkmmc;
  double jfsl = 0, dfsl = 0, jfje = 0, dfje = 0;
};
struct FloorVoucher {
  QString year, month, pzh;
  double jfHJ = 0, dfHJ = 0;
  QList<FloorLine> lines;
};

void floorVouchers(Worksheet* ws, const QList<FloorVoucher>& vouchers, const QString& unit,
                   const QString& title, const ExportSettings& s) {
  const int perBlock = std::max(2, s.LnsPerSht_PZ), perPage = std::max(1, s.ShtsPerPg_PZ);
  const int blockRows = perBlock + 8;
  const QStringList heads{QStringLiteral("摘要"),       QStringLiteral("科目代码"),
                          QStringLiteral("科目名称"),   QStringLiteral("辅助科目"),
                          QStringLiteral("数量或外币"), QStringLiteral("借方金额"),
                          QStringLiteral("贷方金额")};
  const QString qtyFormat = floorPlaces(s.DotSL_PZ);
  StyleChange voucherTitle;
  voucherTitle.fontSize = s.FontSize_PZ + 7;
  voucherTitle.bold = true;
  int n = 0;
  for (const FloorVoucher& v : vouchers) {
    const int count = int(v.lines.size());
    const int pages = (count + perBlock - 1) / perBlock;
    for (int first = 0; first < count; first += perBlock) {
      const int r = n * blockRows + 1;
      const FloorLine& cur = v.lines[first];
      floorText(ws, r + 1, D, title);
      floorText(ws, r + 2, H,
                QStringLiteral("凭证号：") + cur.pzh.trimmed() +
                    QStringLiteral("(%1/%2)").arg((first + 1) / perBlock + 1).arg(pages));
      ws->setHorizontalAlignment(CellRange(r + 2, H), HAlign::Right);
      floorText(ws, r + 3, B, QStringLiteral("单位名称：") + unit);
      floorText(ws, r + 3, D,
                cur.year.trimmed() + QStringLiteral("年") + cur.month.trimmed() + QStringLiteral("月") +
                    cur.day.trimmed() + QStringLiteral("日"));
      floorText(ws, r + 3, H, QStringLiteral("附件数：") + cur.fjs.trimmed());
      floorHeads(ws, r + 4, B, heads);
      const int last = std::min(count, first + perBlock);
      int a = r + 5;
      for (int p = first; p < last; ++p, ++a) {
        const FloorLine& l = v.lines[p];
        floorText(ws, a, B, l.zy);
        floorText(ws, a, C, l.kjdm.trimmed());
        floorText(ws, a, D, l.kjkmmc);
        floorText(ws, a, E, l.fzkmmc);
        if (!floorZero(l.dfsl, 4))
          floorFigure(ws, a, F, l.dfsl, 4);
        else if (!floorZero(l.jfsl, 4))
          floorFigure(ws, a, F, l.jfsl, 4);
        if (!floorZero(l.jfje, 2)) floorFigure(ws, a, G, l.jfje, 2);
        if (!floorZero(l.dfje, 2)) floorFigure(ws, a, H, l.dfje, 2);
      }
      const int lastLine = a - 1;
      ws->setWrapText(CellRange(r + 5, B, lastLine, B), true);
      ws->setWrapText(CellRange(r + 5, D, lastLine, E), true);
      ws->setNumberFormat(CellRange(r + 5, F, lastLine, F), qtyFormat);
      ws->setNumberFormat(CellRange(r + 5, G, lastLine, H), kFloorMoney);
      StyleChange centred;
      centred.horizontal = HAlign::Center;
      ws->applyStyle(CellRange(r + 4, B, r + 4, H), centred);
      ws->applyStyle(CellRange(r + 5, C, lastLine, C), centred);
      if (last >= count) {
        a = r + 5 + perBlock;
        floorText(ws, a, B, QStringLiteral("  合        计"));
        floorFigure(ws, a, G, v.jfHJ, 2);
        floorFigure(ws, a, H, v.dfHJ, 2);
        ws->setNumberFormat(CellRange(a, G, a, H), kFloorMoney);
        ++a;
      }
      const FloorLine& sig = v.lines[std::min(last, count - 1)];
      floorText(ws, a, B, QStringLiteral("主管：") + sig.zgRen);
      floorText(ws, a, D, VoucherBookkeeperText(sig.jzRen, sig.shRen));
      floorText(ws, a, H, QStringLiteral("制单：") + sig.zdRen);
      ws->setHorizontalAlignment(CellRange(a, H), HAlign::Right);
      StyleChange box;
      box.left = box.right = box.top = box.bottom = kFloorThin;
      ws->applyStyle(CellRange(r + 4, B, a - 1, H), box);
      ++n;
      if (n % perPage == 0) ws->setPageBreak(n * blockRows + 1, true);
    }
  }
  int lastRow = n * blockRows;
  if (s.PageCenterV_PZ && perPage > 1 && n % perPage != 0) {
    const int m = n + perPage - n % perPage;
    floorText(ws, m * blockRows, A, QStringLiteral("."));
    ws->setPageBreak(m * blockRows + 1, true);
    lastRow = m * blockRows;
  }
  if (lastRow > 0) ws->setRowHeight(1, lastRow, s.RowHeight_PZ);
  for (int b = 0; b < n; ++b) {
    ws->setRowHeight(b * blockRows + 1, s.TopHeightPerSht_PZ);
    ws->setRowHeight(b * blockRows + 2, int(s.RowHeight_PZ * 1.6));
  }
  const double extra = (!s.CodeCol_PZ && !s.FzCol_PZ && !s.SLCol_PZ) ? 5 : 0;
  ws->setColumnWidth(A, 0.35);
  ws->setColumnWidth(B, s.ColWidth_ZY_PZ + extra);
  ws->setColumnWidth(C, s.CodeCol_PZ ? 8 : 0);
  ws->setColumnWidth(D, s.ColWidth_kjmc_PZ + extra);
  ws->setColumnWidth(E, s.FzCol_PZ ? 15 : 0);
  ws->setColumnWidth(F, s.SLCol_PZ ? s.ColWidth_SL_PZ : 0);
  ws->setColumnWidth(G, H, 10.25);
  floorFont(ws, CellRange::columns(A, H), s.FontName_PZ, s.FontSize_PZ);
  StyleChange dateCentre, numberRight;
  dateCentre.horizontal = HAlign::Center;
  numberRight.horizontal = HAlign::Right;
  for (int b = 0; b < n; ++b) {
    ws->applyStyle(CellRange(b * blockRows + 2, D), voucherTitle);
    ws->applyStyle(CellRange(b * blockRows + 4, D), dateCentre);
    ws->applyStyle(CellRange(b * blockRows + 4, H), numberRight);
  }
  sheets::PageMargins margins = ws->pageSetup().margins;
  margins.top = margins.bottom = 0;
  margins.left = margins.right = s.LeftMargin_PZ / 72.0;
  ws->setMargins(margins);
  ws->setCenterHorizontally(s.PageCenterH_PZ);
  ws->setCenterVertically(s.PageCenterV_PZ);
  if (lastRow > 0) ws->setVerticalAlignment(CellRange(1, A, lastRow, H), sheets::VAlign::Center);
  ws->setOrientation(s.PageOrient_PZ ? sheets::Orientation::Landscape : sheets::Orientation::Portrait);
}

struct FloorAccount {
  QString dm, mc;
  int fx = 0, sx = 0;
};
struct FloorItem {
  qint64 id = 0;
  int sx = 0;
  QString mc, dwmc;
};

DbQuery floorOpen(const QString& db, const QString& sql, const QString& p1 = {}, const QString& p2 = {},
                  const QString& p3 = {}) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, p1, p2, p3, {}, true)) {
    std::fprintf(stderr, "floor cannot open: %s\n", qPrintable(sql));
    std::exit(1);
  }
  return q;
}
QList<FloorAccount> floorAccounts(const QString& db, const QString& sql) {
  DbQuery q = floorOpen(db, sql);
  QList<FloorAccount> out;
  const int dm = q->fieldIndex(QStringLiteral("dm")), mc = q->fieldIndex(QStringLiteral("mc")),
            fx = q->fieldIndex(QStringLiteral("fx")), sx = q->fieldIndex(QStringLiteral("sx"));
  for (q->first(); !q->eof(); q->next())
    out.append({q->field(dm).asString().trimmed(), q->field(mc).asString().trimmed(),
                int(q->field(fx).asInteger()), int(q->field(sx).asInteger())});
  CloseQuery(q, true);
  return out;
}
QList<FloorItem> floorItems(const QString& db, const QString& sql) {
  DbQuery q = floorOpen(db, sql);
  QList<FloorItem> out;
  const int id = q->fieldIndex(QStringLiteral("id")), sx = q->fieldIndex(QStringLiteral("sx")),
            mc = q->fieldIndex(QStringLiteral("mc")), dw = q->fieldIndex(QStringLiteral("dwmc"));
  for (q->first(); !q->eof(); q->next())
    out.append({q->field(id).asInteger(), int(q->field(sx).asInteger()), q->field(mc).asString().trimmed(),
                q->field(dw).asString().trimmed()});
  CloseQuery(q, true);
  return out;
}
QList<LedgerQueryRow> floorRows(const QString& db, const QString& sql, const QString& p1, const QString& p2,
                                const QString& p3) {
  DbQuery q = floorOpen(db, sql, p1, p2, p3);
  QList<LedgerQueryRow> rows = ReadBookRows(*q);
  CloseQuery(q, true);
  return rows;
}
QHash<qint64, QList<LedgerQueryRow>> floorItemRows(const QString& db, const QString& sql, const QString& code,
                                                   const QString& year) {
  DbQuery q = floorOpen(db, sql, code, code, year);
  const QList<LedgerQueryRow> rows = ReadBookRows(*q);
  const int at = q->fieldIndex(QStringLiteral("fzdm1"));
  QHash<qint64, QList<LedgerQueryRow>> out;
  int i = 0;
  for (q->first(); !q->eof() && i < rows.size(); q->next(), ++i)
    out[q->field(at).asInteger()].append(rows[i]);
  CloseQuery(q, true);
  return out;
}
void floorSave(sheets::Workbook& book, const QString& path) {
  if (!book.saveAs(path)) {
    std::fprintf(stderr, "floor cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

constexpr int kFloorMaxSheets = 3000;

struct FloorSet {
  QString db, name, unit, year, voucherTitle;
  int year0 = 0;
};

// The four workbooks of the set: vouchers, general ledger, detail and item
// ledgers, journals.
void floorExport(const FloorSet& set, const QString& folder, const ExportSettings& s) {
  const QString& db = set.db;
  const QString& y = set.year;
  const QString months = MonthCondition(1, 12);
  auto path = [&](const QString& word) { return ExportFilePath(folder, set.name, y, word); };

  // The accounts and items used in the year.
  QSet<QString> used, pairs;
  {
    DbQuery q =
        floorOpen(db, QStringLiteral("select kjdm,fzdm1,kjsx,fzsx from yeGL WHERE (year=") + y +
                          QStringLiteral(") and ") + months +
                          QStringLiteral(" UNION select kjdm,fzdm1,kjsx,fzsx from pzGL WHERE (year=") + y +
                          QStringLiteral(") and ") + months + QStringLiteral(" ORDER BY kjdm"));
    const int dm = q->fieldIndex(QStringLiteral("kjdm")), item = q->fieldIndex(QStringLiteral("fzdm1"));
    for (q->first(); !q->eof(); q->next()) {
      const QString code = q->field(dm).asString().trimmed();
      used.insert(code);
      pairs.insert(code + QLatin1Char('|') + QString::number(q->field(item).asInteger()));
    }
    CloseQuery(q, true);
  }
  auto usedPair = [&](const QString& code, qint64 item) {
    return pairs.contains(code + QLatin1Char('|') + QString::number(item));
  };

  {  // vouchers
    DbQuery q = floorOpen(
        db,
        QStringLiteral("SELECT year, month, pzh, count(pzh) AS zsPzh, sum(jfje) AS jfHJ, sum(dfje) AS dfHJ "
                       " FROM pzGL  WHERE (year = ") +
            y +
            QStringLiteral(") and (month >= 1) and (month <= 12)  GROUP BY year, month, pzh ORDER BY "
                           "year, month, pzh"));
    QList<FloorVoucher> vouchers;
    QHash<QString, int> at;
    auto key = [](const QString& yy, const QString& mm, const QString& pzh) -> QString {
      return yy.trimmed() + QLatin1Char('.') + mm.trimmed() + QLatin1Char('#') + pzh.trimmed();
    };
    for (q->first(); !q->eof(); q->next()) {
      FloorVoucher v{q->field(0).asString(), q->field(1).asString(), q->field(2).asString(),
                     q->field(4).asFloat(),  q->field(5).asFloat(),  {}};
      at.insert(key(v.year, v.month, v.pzh), int(vouchers.size()));
      vouchers << v;
    }
    CloseQuery(q, true);
    q = floorOpen(db,
                  QStringLiteral("select * from A4 where ") + months +
                      QStringLiteral(" order by year, month, pzh, XhInPzh, id "),
                  QStringLiteral("0"), QStringLiteral("z"), y);
    const char* const names[] = {"year",    "month", "day",   "pzh",  "fjs",  "zgRen",
                                 "jzRen",   "shRen", "zdRen", "zy",   "kjdm", "kjkmmc",
                                 "fzkmmc1", "jfsl",  "dfsl",  "jfje", "dfje"};
    int f[17];
    for (int i = 0; i < 17; ++i) f[i] = q->fieldIndex(QLatin1String(names[i]));
    auto text = [&](int i) {
      const jetdb::Field v = q->field(f[i]);
      return v.isNull() ? QString() : v.asString();
    };
    for (q->first(); !q->eof(); q->next()) {
      FloorLine l{text(0),
                  text(1),
                  text(2),
                  text(3),
                  text(4),
                  text(5),
                  text(6),
                  text(7),
                  text(8),
                  text(9),
                  text(10),
                  text(11),
                  text(12),
                  q->field(f[13]).asFloat(),
                  q->field(f[14]).asFloat(),
                  q->field(f[15]).asFloat(),
                  q->field(f[16]).asFloat()};
      const auto it = at.constFind(key(l.year, l.month, l.pzh));
      if (it != at.constEnd()) vouchers[*it].lines << l;
    }
    CloseQuery(q, true);
    sheets::Workbook book(3);
    floorVouchers(book.sheet(0), vouchers, set.unit, set.voucherTitle, s);
    book.setActiveSheet(0);
    floorSave(book, path(QStringLiteral("凭证")));
  }

  {  // general ledger
    const QList<FloorAccount> accs =
        floorAccounts(db, QStringLiteral("select * from kjkmGL where jc=1 order by dm DESC"));
    const int len = int(accs.first().dm.size());
    QSet<QString> tops;
    for (const QString& code : used) tops.insert(code.left(len));
    sheets::Workbook book(1);
    QStringList titles;
    for (const FloorAccount& a : accs) {
      if (!tops.contains(a.dm.left(len))) continue;
      const auto rows = floorRows(db, QStringLiteral("select * from zbzz13 where ") + months, a.dm,
                                  a.dm + QStringLiteral("z"), y);
      titles.prepend(floorThreeColumn(book.addSheet(), rows, {set.unit, a.dm, a.mc, {}, {}, a.fx}, 0, s));
    }
    floorIndex(book, titles);
    floorSave(book, path(QStringLiteral("总账")));
  }

  {  // detail and item ledgers
    const QList<FloorAccount> accs =
        floorAccounts(db, QStringLiteral("select * from kjkmEndALL order by dm DESC"));
    const QList<FloorItem> its =
        floorItems(db, QStringLiteral("select id,bh,mc,sx,dwmc,py from fzkmGL order by py DESC"));
    sheets::Workbook book(1);
    QStringList titles;
    for (const FloorAccount& a : accs) {
      if (a.sx == 0) {
        if (!used.contains(a.dm)) continue;
        const auto rows =
            floorRows(db, QStringLiteral("select * from zbmxA13 where ") + months, a.dm, a.dm, y);
        titles.prepend(floorThreeColumn(book.addSheet(), rows, {set.unit, a.dm, a.mc, {}, {}, a.fx}, 1, s));
        continue;
      }
      QHash<qint64, QList<LedgerQueryRow>> byItem;
      bool read = false;
      for (const FloorItem& it : its) {
        if (!usedPair(a.dm, it.id)) continue;
        if (book.sheetCount() > kFloorMaxSheets) break;  // where the export stops adding item sheets
        if (!read) {
          byItem = floorItemRows(db, QStringLiteral("select * from zbmf14 where ") + months, a.dm, y);
          read = true;
        }
        const FloorHead head{set.unit, a.dm, a.mc, it.mc, it.dwmc, a.fx};
        Worksheet* ws = book.addSheet();
        const QList<LedgerQueryRow> rows = byItem.value(it.id);
        if (a.sx == 4)
          titles.prepend(floorQuantity(ws, rows, head, 1, s));
        else if (it.sx == 1)
          titles.prepend(floorQuantity(ws, rows, head, 2, s));
        else
          titles.prepend(floorThreeColumn(ws, rows, head, 2, s));
      }
    }
    floorIndex(book, titles);
    floorSave(book, path(QStringLiteral("明细账")));
  }

  {  // journals
    const QList<FloorAccount> accs = floorAccounts(
        db, QStringLiteral("select * from kjkmEndALL where (sx = 1) or (sx = 2)  order by dm DESC"));
    const QList<FloorItem> its = floorItems(
        db, QStringLiteral("select id,bh,mc,sx,dwmc,py from fzkmGL where (bh <= 2) order by py DESC"));
    sheets::Workbook book(1);
    QStringList titles;
    for (const FloorAccount& a : accs) {
      QHash<qint64, QList<LedgerQueryRow>> byItem;
      bool read = false;
      for (const FloorItem& it : its) {
        if (!usedPair(a.dm, it.id)) continue;
        if (!read) {
          byItem = floorItemRows(db, QStringLiteral("select * from zbmf15 where ") + months, a.dm, y);
          read = true;
        }
        const int kind = (a.sx == 2 ? 1 : 0) + (it.sx == 1 ? 2 : 0);
        titles.prepend(floorJournal(book.addSheet(), byItem.value(it.id),
                                    {set.unit, a.dm, a.mc, it.mc, it.dwmc, a.fx}, kind, s));
      }
    }
    floorIndex(book, titles);
    floorSave(book, path(QStringLiteral("日记账")));
  }
}

// ---------------------------------------------------------------- comparison

QString floorCellName(int row, int column) {
  QString letters;
  for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row);
}
QString lineText(const sheets::BorderLine& l) {
  return QString::number(int(l.style)) + QLatin1Char('/') + (l.color.isValid() ? l.color.name() : QString());
}
QString styleText(const sheets::CellStyle& st) {
  return QStringLiteral(
             "font %1 %2 %3%4%5 %6 borders %7 %8 %9 %10 align %11 %12 wrap %13 format %14 fill %15")
      .arg(st.font.name)
      .arg(st.font.size)
      .arg(st.font.bold)
      .arg(st.font.italic)
      .arg(st.font.underline)
      .arg(st.font.color.isValid() ? st.font.color.name() : QString())
      .arg(lineText(st.left), lineText(st.right), lineText(st.top), lineText(st.bottom))
      .arg(int(st.horizontal))
      .arg(int(st.vertical))
      .arg(st.wrapText)
      .arg(st.numberFormat, st.fill.isValid() ? st.fill.name() : QString());
}
// What a cell holds and shows, as one text: two cells look alike when theirs are equal.
QString cellText(const Worksheet* ws, int r, int c) {
  const sheets::Value v = ws->value(r, c);
  return QStringLiteral("value %1:%2:%3 ")
             .arg(int(v.type()))
             .arg(v.toNumber(), 0, 'g', 17)
             .arg(v.textValue()) +
         styleText(ws->cellStyle(r, c));
}
QString pageText(const Worksheet* ws) {
  const sheets::PageSetup p = ws->pageSetup();
  QString t = QStringLiteral(
                  "paper %1 orientation %2 zoom %3 fit %4 %5 %6 margins %7 %8 %9 %10 %11 %12 centre "
                  "%13 %14 grid %15 header %16 footer %17")
                  .arg(p.paperSize)
                  .arg(int(p.orientation))
                  .arg(p.zoom)
                  .arg(p.fitToPage)
                  .arg(p.fitToWidth)
                  .arg(p.fitToHeight)
                  .arg(p.margins.left)
                  .arg(p.margins.right)
                  .arg(p.margins.top)
                  .arg(p.margins.bottom)
                  .arg(p.margins.header)
                  .arg(p.margins.footer)
                  .arg(p.centerHorizontally)
                  .arg(p.centerVertically)
                  .arg(p.printGridLines)
                  .arg(p.header, p.footer);
  const auto titles = ws->printTitleRows();
  t += QStringLiteral(" titles %1-%2 breaks").arg(titles.first).arg(titles.second);
  for (int b : ws->pageBreaks()) t += QLatin1Char(' ') + QString::number(b);
  t += QStringLiteral(" merges");
  for (const CellRange& m : ws->mergedRanges())
    t +=
        QLatin1Char(' ') + floorCellName(m.top, m.left) + QLatin1Char(':') + floorCellName(m.bottom, m.right);
  return t;
}

// Where two workbooks differ first ("sheet Sheet3 cell H12: …"); empty when
// every sheet's cells, values and formats, merges, sizes and page set-up are equal.
QString firstDifference(const QString& pathA, const QString& pathB) {
  sheets::Workbook a, b;
  if (!a.open(pathA) || !b.open(pathB)) return QStringLiteral("cannot be opened");
  if (a.sheetCount() != b.sheetCount())
    return QStringLiteral("%1 sheets against %2").arg(a.sheetCount()).arg(b.sheetCount());
  if (a.activeSheetIndex() != b.activeSheetIndex()) return QStringLiteral("active sheet");
  for (int i = 0; i < a.sheetCount(); ++i) {
    const Worksheet* x = a.sheet(i);
    const Worksheet* y = b.sheet(i);
    const QString where = QStringLiteral("sheet %1 (%2)").arg(i + 1).arg(x->name());
    if (x->name() != y->name()) return where + QStringLiteral(": named ") + y->name();
    if (pageText(x) != pageText(y))
      return where + QStringLiteral(": ") + pageText(x) + QStringLiteral(" / ") + pageText(y);
    // Every cell either sheet holds, blank ones too, looked up on both.
    QString diff;
    int lastRow = 0;
    const CellRange all(1, 1, sheets::kMaxRows, sheets::kMaxColumns);
    for (const Worksheet* held : {x, y}) {
      held->forEachHeldCell(all, [&](int r, int c) {
        lastRow = std::max(lastRow, r);
        if (!diff.isEmpty()) return;
        const QString tx = cellText(x, r, c), ty = cellText(y, r, c);
        if (tx != ty) diff = QStringLiteral("cell %1: %2 / %3").arg(floorCellName(r, c), tx, ty);
      });
      if (!diff.isEmpty()) return where + QStringLiteral(" ") + diff;
    }
    for (int c = 1; c <= 30; ++c)
      if (x->columnWidth(c) != y->columnWidth(c))
        return where + QStringLiteral(" width of column %1").arg(floorCellName(1, c).chopped(1));
    for (int r = 1; r <= lastRow + 2; ++r)
      if (x->rowHeight(r) != y->rowHeight(r)) return where + QStringLiteral(" height of row %1").arg(r);
    for (const CellRange& range : {CellRange::columns(1, 30), CellRange::rows(1, lastRow + 2)}) {
      const auto fx = range.wholeColumns() ? x->columnFormats(range) : x->rowFormats(range);
      const auto fy = range.wholeColumns() ? y->columnFormats(range) : y->rowFormats(range);
      QString tx, ty;
      for (const auto& l : fx) tx += QStringLiteral("%1-%2 ").arg(l.first).arg(l.last) + styleText(l.style);
      for (const auto& l : fy) ty += QStringLiteral("%1-%2 ").arg(l.first).arg(l.last) + styleText(l.style);
      if (tx != ty)
        return where + QStringLiteral(" row or column formats: ") + tx + QStringLiteral(" / ") + ty;
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  QApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000};
  ScriptedResponder quiet;
  std::printf("%-9s %-22s %8s %10s %10s %7s %9s\n", "lines", "what", "cells", "export s", "floor s", "ratio",
              "peak MB");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    LayDownBenchSet(install, kYear, lines, &db);
    makeJournals(db);
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');

    ExportRequest request;
    request.folder = folder;
    request.year = QString::number(kYear);
    request.vouchers = request.generalLedger = request.journals = true;
    request.totalsOnly = false;
    request.mode = 3;
    request.detail[0] = true;
    ExportSetInfo set;
    set.dbName = db;
    set.name = QStringLiteral("基准账套");
    set.unitName = QStringLiteral("基准单位");
    set.id = 1;
    auto exportAll = [&] {
      clearFolder(folder);
      ExportRun run(request, ExportSettings());
      run.exportSet(set);
      if (!run.failures().isEmpty() || run.written().size() != 4) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(run.failures().join(QLatin1Char(' '))));
        std::abort();
      }
    };

    // What the export wrote: its sheets and cells, and the statements it
    // runs, read back from the set as the export chooses them.
    resetPeak();
    exportAll();
    const long long peak = peakKilobytes();
    QList<int> sheetCells;
    for (const QString& f : QDir(folder).entryList(QDir::Files)) {
      sheets::Workbook book;
      if (!book.open(folder + f)) std::abort();
      for (int i = 0; i < book.sheetCount(); ++i) {
        int cells = 0;
        const sheets::Worksheet* ws = book.sheet(i);
        ws->forEachHeldCell(ws->usedRange(),
                            [&](int r, int c) { cells += ws->value(r, c).isEmpty() ? 0 : 1; });
        sheetCells << cells;
      }
    }
    qint64 cellCount = 0;
    for (int c : sheetCells) cellCount += c;

    // The floor writes the same workbooks into a folder of its own; before
    // any timing, every workbook must equal the export's.
    QTemporaryDir floorOut;
    const QString floorFolder = floorOut.path() + QLatin1Char('/');
    const FloorSet floorSet{db, set.name, set.unitName, QString::number(kYear),
                            VoucherTitle.isEmpty() ? QStringLiteral("记  账  凭  证") : VoucherTitle};
    auto floor = [&] {
      clearFolder(floorFolder);
      floorExport(floorSet, floorFolder, ExportSettings());
    };
    floor();
    const QStringList books = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (books != QDir(floorFolder).entryList(QDir::Files, QDir::Name)) {
      std::fprintf(stderr, "the floor wrote other workbooks: %s\n",
                   qPrintable(QDir(floorFolder).entryList().join(' ')));
      return 1;
    }
    for (const QString& f : books) {
      const QString diff = firstDifference(folder + f, floorFolder + f);
      if (!diff.isEmpty()) {
        std::fprintf(stderr, "the floor differs from the export: workbook %s, %s\n", qPrintable(f),
                     qPrintable(diff));
        return 1;
      }
    }
    // The comparison must see a difference of one cell's format and one value.
    {
      const QString f = books.last();
      sheets::Workbook planted;
      if (!planted.open(floorFolder + f)) std::abort();
      sheets::Worksheet* ws = planted.sheet(planted.sheetCount() - 2);
      const QString plantedPath = out.path() + QStringLiteral("/planted.xlsx");
      ws->setBold(sheets::CellRange(6, 8), true);
      if (!planted.saveAs(plantedPath) || firstDifference(folder + f, plantedPath).isEmpty()) {
        std::fprintf(stderr, "the comparison missed a planted format\n");
        return 1;
      }
      ws->setBold(sheets::CellRange(6, 8), false);
      ws->setNumber(6, 12, ws->value(6, 12).toNumber() + 0.01);
      QFile::remove(plantedPath);
      if (!planted.saveAs(plantedPath) || firstDifference(folder + f, plantedPath).isEmpty()) {
        std::fprintf(stderr, "the comparison missed a planted value\n");
        return 1;
      }
      QFile::remove(plantedPath);
    }
    std::fprintf(stderr, "the floor's %d workbooks equal the export's\n", int(books.size()));

    exportAll();
    floor();
    std::vector<double> te, tf;
    for (int run = 0; run < 3; ++run) {
      auto e = [&] {
        const double start = processorSeconds();
        exportAll();
        te.push_back(processorSeconds() - start);
      };
      auto f = [&] {
        const double start = processorSeconds();
        floor();
        tf.push_back(processorSeconds() - start);
      };
      if (run % 2 == 0) {
        e();
        f();
      } else {
        f();
        e();
      }
    }
    const double e = median(te), f = median(tf);
    std::printf("%-9d %-22s %8lld %10.3f %10.3f %6.2fx %9.0f\n", lines, "full export", (long long)cellCount,
                e, f, e / f, double(peak) / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
