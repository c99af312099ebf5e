#include "spreadsheetio/ExportSheets.h"

#include <QColor>
#include <QMap>
#include <algorithm>
#include <cmath>

#include "foundation/MyStrUtils.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"

using sheets::CellRange;
using sheets::HAlign;
using sheets::Worksheet;

namespace {

const QString kMoney = QStringLiteral("#,##0.00");
const sheets::BorderLine kThin{sheets::LineStyle::Thin, {}};

// Columns by letter.
enum Col { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S };

void put(Worksheet* ws, int row, int col, const QString& text) {
  if (!text.isEmpty()) ws->setValue(row, col, sheets::Value::text(text));
}
// A field of the query that is a whole number in the file (year, voucher number …).
void putField(Worksheet* ws, int row, int col, const QString& text) {
  const QString t = text.trimmed();
  bool whole = false;
  const qlonglong n = t.toLongLong(&whole);
  // A plain whole number is written as one; anything else as typed.
  if (whole && (t.size() == 1 || !t.startsWith(QLatin1Char('0'))))
    ws->setNumber(row, col, double(n));
  else
    ws->setText(row, col, t);
}
void putFigure(Worksheet* ws, int row, int col, double value, int places) {
  // A figure already on its decimal places reads back from its rounded text
  // as itself (0 without a sign): no text is needed for it.
  static constexpr double kScale[5] = {1, 10, 100, 1000, 10000};
  if (places >= 0 && places <= 4 && std::fabs(value) < 1e12) {
    const qint64 units = std::llround(value * kScale[places]);
    if (double(units) / kScale[places] == value) {
      ws->setNumber(row, col, units == 0 ? 0.0 : value);
      return;
    }
  }
  ws->setNumber(row, col, RoundedText(value, places).toDouble());
}

// A quantity (or foreign amount), its price and its amount from column col on.
void putTriple(Worksheet* ws, int row, int col, double quantity, double price, double amount) {
  putFigure(ws, row, col, quantity, 4);
  putFigure(ws, row, col + 1, price, 4);
  putFigure(ws, row, col + 2, amount, 2);
}
// Zero once rounded to places.
bool isZero(double value, int places) { return std::fabs(value) < 0.5 * std::pow(10.0, -places); }

QString numberFormat(int places) {
  if (places == 2) return kMoney;
  if (places == 3) return QStringLiteral("#,##0.000");
  return QStringLiteral("#,##0.0000");
}

QString directionText(int fx) {
  return fx == 0 ? QStringLiteral("余额方向：借方") : QStringLiteral("余额方向：贷方");
}

// How one kind of book prints.
struct Look {
  QString paper, fontName;
  bool landscape = false, centerH = false, centerV = false;
  int fontSize = 9;
  double rowHeight = 22.5, zyWidth = 22.5;
};
Look threeColumnLook(const ExportSettings& s) {
  return {s.Paper_MX_3L,       s.FontName_MX_3L, s.PageOrient_MX_3L, s.PageCenterH_MX_3L,
          s.PageCenterV_MX_3L, s.FontSize_MX_3L, s.RowHeight_MX_3L,  s.ColWidth_ZY_MX_3L};
}
Look monthlyLook(const ExportSettings& s) {
  return {s.Paper_ZZ,       s.FontName_ZZ, s.PageOrient_ZZ, s.PageCenterH_ZZ,
          s.PageCenterV_ZZ, s.FontSize_ZZ, s.RowHeight_ZZ,  s.ColWidth_ZY_ZZ};
}
Look quantityLook(const ExportSettings& s) {
  return {s.Paper_MX_SL,       s.FontName_MX_SL, s.PageOrient_MX_SL, s.PageCenterH_MX_SL,
          s.PageCenterV_MX_SL, s.FontSize_MX_SL, s.RowHeight_MX_SL,  s.ColWidth_ZY_MX_SL};
}
Look journalLook(const ExportSettings& s) {
  return {s.Paper_RJZ,       s.FontName_RJZ, s.PageOrient_RJZ, s.PageCenterH_RJZ,
          s.PageCenterV_RJZ, s.FontSize_RJZ, s.RowHeight_RJZ,  s.ColWidth_ZY_RJZ};
}

void pageSetUp(Worksheet* ws, const Look& look, int titleRows) {
  ws->setPrintTitleRows(1, titleRows);
  if (const int code = ExportPaperCode(look.paper)) ws->setPaperSize(code);
  ws->setOrientation(look.landscape ? sheets::Orientation::Landscape : sheets::Orientation::Portrait);
  ws->setCenterHorizontally(look.centerH);
  ws->setCenterVertically(look.centerV);
}

// The columns every ledger sheet shares: margin, date, voucher, attachments, entry text.
void dateColumns(Worksheet* ws, const Look& look, const ExportSettings& s) {
  ws->setColumnWidth(A, 1);
  ws->setColumnWidth(B, 4.5);
  ws->setColumnWidth(C, 2.75);
  ws->setColumnWidth(D, 2.75);
  ws->setColumnWidth(E, 4.5);
  ws->setColumnWidth(F, s.NO_Fjs ? 0 : 3.13);
  ws->setColumnWidth(G, look.zyWidth);
}

void dateCells(Worksheet* ws, int row, const LedgerQueryRow& r) {
  putField(ws, row, B, r.year);
  putField(ws, row, C, r.month);
  putField(ws, row, D, r.day);
  putField(ws, row, E, r.pzh);
  putField(ws, row, F, r.fjs);
  put(ws, row, G, r.zy);
}

bool isTotal(const LedgerQueryRow& r) {
  return r.flag == LedgerQueryRow::MonthTotal || r.flag == LedgerQueryRow::Cumulative;
}
bool carries(const LedgerQueryRow& r) { return r.flag <= LedgerQueryRow::Line; }

// The month numbers after the last row's up to 12.
QList<int> fillerMonths(const LedgerQueryRow& last) {
  QList<int> out;
  for (int m = last.month.trimmed().toInt() + 1; m <= 12; ++m) out << m;
  return out;
}

void fillerHead(Worksheet* ws, int row, const LedgerQueryRow& last, int month) {
  putField(ws, row, B, last.year);
  ws->setNumber(row, C, month);
  put(ws, row, G, QStringLiteral("累    计"));
  ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
}

// Three-column and monthly sheets: head, rows, fillers, finish.
void writeLedger(Worksheet* ws, const QList<LedgerQueryRow>& rows, const LedgerSheetHead& head,
                 int ledgerKind, bool monthly, const Look& look, const ExportSettings& s) {
  put(ws, 1, G, ledgerKind == 0 ? QStringLiteral("总分类账") : QStringLiteral("明细分类账"));
  put(ws, 2, B, QStringLiteral("单位名称：") + head.unitName);
  QString account = QStringLiteral("会计科目：") + head.code + QLatin1Char(' ') + head.name;
  if (ledgerKind == 2) account += QStringLiteral("－－") + head.itemName;
  put(ws, 3, B, account);
  put(ws, 3, J, directionText(head.fx));
  ws->setHorizontalAlignment(CellRange(3, J), HAlign::Right);
  if (head.zdLX == 1 && ledgerKind != 0) {
    ws->merge(CellRange(3, B, 3, I));
    ws->setWrapText(CellRange(3, B), true);
    ws->setFontSize(CellRange(3, B), 9);
  }
  const QStringList titles{QStringLiteral("年"),     QStringLiteral("月"),   QStringLiteral("日"),
                           QStringLiteral("凭证号"), QStringLiteral("附件"), QStringLiteral("摘要"),
                           QStringLiteral("借方"),   QStringLiteral("贷方"), QStringLiteral("余额")};
  for (int i = 0; i < titles.size(); ++i) put(ws, 4, B + i, titles[i]);
  ws->setHorizontalAlignment(CellRange(4, B, 4, J), HAlign::Center);

  double carry = 0;
  int row = 4;
  const LedgerQueryRow* last = nullptr;
  // Only the totals: every balance on the side the sheet names (the level-1
  // account's, as the window's 余额方向). Each query row holds the balance on
  // its own leaves' side, so for an account whose leaves have both sides the
  // row that carried a month's end may hold it with the sign turned; the
  // month's end comes from the window's own routine.
  const MonthEndBalances monthEnds = monthly ? MonthEndBalances(rows) : MonthEndBalances();
  for (const LedgerQueryRow& r : rows) {
    if (carries(r)) carry = r.yeje;
    if (monthly && r.flag == LedgerQueryRow::Line) continue;
    ++row;
    last = &r;
    if (monthly) {
      putField(ws, row, B, r.year);
      putField(ws, row, C, r.month);
      put(ws, row, G, r.zy);
      ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
      putFigure(ws, row, H, r.jfje, 2);
      putFigure(ws, row, I, r.dfje, 2);
      const QString monthEnd = carries(r) ? QString() : monthEnds.of(r.month, head.fx);
      if (carries(r) && r.kjfx != head.fx) carry = -r.yeje;
      if (!monthEnd.isEmpty()) carry = monthEnd.toDouble();
      ws->setNumber(row, J, carry);
    } else {
      dateCells(ws, row, r);
      if (!isZero(r.jfje, 2)) putFigure(ws, row, H, r.jfje, 2);
      if (!isZero(r.dfje, 2)) putFigure(ws, row, I, r.dfje, 2);
      putFigure(ws, row, J, r.yeje, 2);
      if (isTotal(r)) {
        ws->clearContents(CellRange(row, D, row, F));
        ws->clearContents(CellRange(row, J));
        ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
      }
    }
  }
  if (!monthly && row > 4) ws->setWrapText(CellRange(5, G, row, G), true);
  if (s.AddTo12LJ && last) {
    const LedgerQueryRow lastRow = *last;
    for (int m : fillerMonths(lastRow)) {
      ++row;
      fillerHead(ws, row, lastRow, m);
      putFigure(ws, row, H, lastRow.jfje, 2);
      putFigure(ws, row, I, lastRow.dfje, 2);
      ws->setNumber(row, J, carry);
    }
  }
  if (row > 4) ws->setNumberFormat(CellRange(5, H, row, J), kMoney);

  ws->setBorder(CellRange(4, B, row, J), sheets::BorderAll, kThin);
  ws->setVerticalAlignment(CellRange(4, B, row, J), sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, B, row, F), HAlign::Center);
  ws->setRowHeight(2, row + 1, look.rowHeight);
  dateColumns(ws, look, s);
  ws->setColumnWidth(H, J, s.ColWidth_JE_ZZnMX);
  ws->setFontName(CellRange::columns(A, J), look.fontName);
  ws->setFontSize(CellRange::columns(A, J), look.fontSize);
  if (head.zdLX == 1 && ledgerKind != 0) ws->setFontSize(CellRange(3, B), 9);
  ws->setBold(CellRange(1, G), true);
  ws->setHorizontalAlignment(CellRange(1, G), HAlign::Right);
  ws->setFontSize(CellRange(1, G), look.fontSize + 7);
  pageSetUp(ws, look, 4);
}

}  // namespace

// ---------------------------------------------------------------- vouchers

QList<ExportVoucherLine> MergeVoucherLines(const QList<ExportVoucherLine>& lines) {
  QList<ExportVoucherLine> out;
  QMap<QStringList, int> at;
  for (const ExportVoucherLine& l : lines) {
    const QStringList key{l.year,  l.month, l.day,   l.pzh, l.pzh2, l.fjs,   l.zgRen,
                          l.jzRen, l.shRen, l.zdRen, l.zy,  l.kjdm, l.kjkmmc};
    auto it = at.constFind(key);
    if (it == at.constEnd()) {
      ExportVoucherLine m = l;
      m.fzkmmc.clear();
      m.jfsl = m.dfsl = 0;
      at.insert(key, int(out.size()));
      out << m;
    } else {
      out[*it].jfje += l.jfje;
      out[*it].dfje += l.dfje;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const ExportVoucherLine& x, const ExportVoucherLine& y) {
    if (x.dfje != y.dfje) return x.dfje < y.dfje;
    return x.jfje < y.jfje;
  });
  return out;
}

QString VoucherPageSuffix(int first, int lineCount, int linesPerBlock) {
  const int k = (lineCount + linesPerBlock - 1) / linesPerBlock;
  const int i = (first + 1) / linesPerBlock + 1;
  return QStringLiteral("(%1/%2)").arg(i).arg(k);
}

QString VoucherBudgetSuffix(const QString& pzh2, int zdLX, bool pzh2On) {
  if (zdLX != 1 || !pzh2On || pzh2.trimmed().toInt() == 0) return {};
  return QStringLiteral("[预") + pzh2.trimmed() + QStringLiteral("]");
}

QString VoucherBookkeeperText(const QString& jzRen, const QString& shRen) {
  return Left(QStringLiteral("记账：") + jzRen + QString(20, QLatin1Char(' ')), 20) +
         QStringLiteral("审核：") + shRen;
}

namespace {

// One block from line first of the voucher at sheet row r; returns the
// number of lines written.
int writeVoucherBlock(Worksheet* ws, int r, const ExportVoucher& v, int first, const VoucherSheetHead& head,
                      const ExportSettings& s) {
  const int count = int(v.lines.size());
  const int perBlock = s.LnsPerSht_PZ;
  const ExportVoucherLine& cur = v.lines[first];
  put(ws, r + 1, D, head.title);
  put(ws, r + 2, H,
      QStringLiteral("凭证号：") + cur.pzh.trimmed() + VoucherBudgetSuffix(cur.pzh2, head.zdLX, s.Pzh2) +
          VoucherPageSuffix(first, count, perBlock));
  ws->setHorizontalAlignment(CellRange(r + 2, H), HAlign::Right);
  put(ws, r + 3, B, QStringLiteral("单位名称：") + head.unitName);
  put(ws, r + 3, D,
      cur.year.trimmed() + QStringLiteral("年") + cur.month.trimmed() + QStringLiteral("月") +
          cur.day.trimmed() + QStringLiteral("日"));
  put(ws, r + 3, H, QStringLiteral("附件数：") + cur.fjs.trimmed());
  const QStringList titles{QStringLiteral("摘要"),       QStringLiteral("科目代码"),
                           QStringLiteral("科目名称"),   QStringLiteral("辅助科目"),
                           QStringLiteral("数量或外币"), QStringLiteral("借方金额"),
                           QStringLiteral("贷方金额")};
  for (int i = 0; i < titles.size(); ++i) put(ws, r + 4, B + i, titles[i]);
  ws->setHorizontalAlignment(CellRange(r + 4, B, r + 4, H), HAlign::Center);

  int a = r + 5, c = 0, p = first;
  const QString qtyFormat = numberFormat(s.DotSL_PZ);
  while (p < count && c < perBlock) {
    const ExportVoucherLine& l = v.lines[p];
    put(ws, a, B, l.zy);
    put(ws, a, C, l.kjdm.trimmed());
    put(ws, a, D, l.kjkmmc);
    put(ws, a, E, l.fzkmmc);
    if (!isZero(l.jfsl, 4)) putFigure(ws, a, F, l.jfsl, 4);
    if (!isZero(l.jfje, 2)) putFigure(ws, a, G, l.jfje, 2);
    if (!isZero(l.dfsl, 4)) putFigure(ws, a, F, l.dfsl, 4);
    if (!isZero(l.dfje, 2)) putFigure(ws, a, H, l.dfje, 2);
    ++a;
    ++c;
    ++p;
  }
  if (c > 0) {
    const int first5 = r + 5, lastLine = r + 4 + c;
    ws->setWrapText(CellRange(first5, B, lastLine, B), true);
    ws->setHorizontalAlignment(CellRange(first5, C, lastLine, C), HAlign::Center);
    ws->setWrapText(CellRange(first5, D, lastLine, E), true);
    ws->setNumberFormat(CellRange(first5, F, lastLine, F), qtyFormat);
    ws->setNumberFormat(CellRange(first5, G, lastLine, H), kMoney);
  }
  if (p >= count) {
    a += perBlock - c;
    put(ws, a, B, QStringLiteral("  合        计"));
    putFigure(ws, a, G, v.jfHJ, 2);
    putFigure(ws, a, H, v.dfHJ, 2);
    ws->setNumberFormat(CellRange(a, G, a, H), kMoney);
    ++a;
  }
  const ExportVoucherLine& sig = v.lines[std::min(p, count - 1)];
  put(ws, a, B, QStringLiteral("主管：") + sig.zgRen);
  put(ws, a, D, VoucherBookkeeperText(sig.jzRen, sig.shRen));
  put(ws, a, H, QStringLiteral("制单：") + sig.zdRen);
  ws->setHorizontalAlignment(CellRange(a, H), HAlign::Right);
  ws->setBorder(CellRange(r + 4, B, a - 1, H), sheets::BorderAll, kThin);
  return c;
}

}  // namespace

int WriteVoucherSheet(Worksheet* ws, const QList<ExportVoucher>& vouchers, const VoucherSheetHead& head,
                      const ExportSettings& s) {
  const int perBlock = std::max(2, s.LnsPerSht_PZ);
  const int perPage = std::max(1, s.ShtsPerPg_PZ);
  ExportSettings look = s;
  look.LnsPerSht_PZ = perBlock;
  const int blockRows = perBlock + 8;
  int n = 0;
  for (const ExportVoucher& v : vouchers) {
    for (int first = 0; first < v.lines.size(); first += perBlock) {
      writeVoucherBlock(ws, n * blockRows + 1, v, first, head, look);
      ++n;
      if (n % perPage == 0) ws->setPageBreak(n * blockRows + 1, true);
    }
  }
  int lastRow = n * blockRows;
  if (s.PageCenterV_PZ && perPage > 1 && n % perPage != 0) {
    const int m = n + perPage - n % perPage;
    put(ws, m * blockRows, A, QStringLiteral("."));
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
  ws->setFontName(CellRange::columns(A, H), s.FontName_PZ);
  ws->setFontSize(CellRange::columns(A, H), s.FontSize_PZ);
  for (int b = 0; b < n; ++b) {
    const CellRange title(b * blockRows + 2, D);
    ws->setFontSize(title, s.FontSize_PZ + 7);
    ws->setBold(title, true);
    ws->setHorizontalAlignment(CellRange(b * blockRows + 4, D), HAlign::Center);
    ws->setHorizontalAlignment(CellRange(b * blockRows + 4, H), HAlign::Right);
  }
  sheets::PageMargins margins = ws->pageSetup().margins;
  margins.top = margins.bottom = 0;
  margins.left = margins.right = s.LeftMargin_PZ / 72.0;
  ws->setMargins(margins);
  ws->setCenterHorizontally(s.PageCenterH_PZ);
  ws->setCenterVertically(s.PageCenterV_PZ);
  if (lastRow > 0) ws->setVerticalAlignment(CellRange(1, A, lastRow, H), sheets::VAlign::Center);
  ws->setOrientation(s.PageOrient_PZ ? sheets::Orientation::Landscape : sheets::Orientation::Portrait);
  return n;
}

// ---------------------------------------------------------------- ledgers

void WriteThreeColumnSheet(Worksheet* ws, const QList<LedgerQueryRow>& rows, const LedgerSheetHead& head,
                           int ledgerKind, const ExportSettings& s) {
  writeLedger(ws, rows, head, ledgerKind, false, threeColumnLook(s), s);
}

void WriteMonthlyLedgerSheet(Worksheet* ws, const QList<LedgerQueryRow>& rows, const LedgerSheetHead& head,
                             const ExportSettings& s) {
  writeLedger(ws, rows, head, 0, true, monthlyLook(s), s);
}

void WriteQuantityForeignSheet(Worksheet* ws, const QList<LedgerQueryRow>& rows, const LedgerSheetHead& head,
                               int columnKind, const ExportSettings& s) {
  const Look look = quantityLook(s);
  put(ws, 1, J, columnKind == 1 ? QStringLiteral("数量明细账") : QStringLiteral("外币明细账"));
  put(ws, 2, B, QStringLiteral("单位名称：") + head.unitName);
  put(ws, 3, B,
      QStringLiteral("会计科目：") + head.code.trimmed() + QLatin1Char(' ') + head.name +
          QStringLiteral("－－") + head.itemName);
  if (!head.itemUnit.trimmed().isEmpty()) put(ws, 3, J, QStringLiteral("计量单位：") + head.itemUnit);
  put(ws, 3, P, directionText(head.fx));
  ws->setHorizontalAlignment(CellRange(3, P), HAlign::Right);
  const QStringList left{QStringLiteral("年"),     QStringLiteral("月"),   QStringLiteral("日"),
                         QStringLiteral("凭证号"), QStringLiteral("附件"), QStringLiteral("摘要")};
  for (int i = 0; i < left.size(); ++i) {
    put(ws, 4, B + i, left[i]);
    ws->merge(CellRange(4, B + i, 5, B + i));
  }
  const QStringList sides{QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("余额")};
  const QStringList parts =
      columnKind == 1 ? QStringList{QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}
                      : QStringList{QStringLiteral("外币"), QStringLiteral("汇率"), QStringLiteral("金额")};
  for (int i = 0; i < 3; ++i) {
    put(ws, 4, H + 3 * i, sides[i]);
    ws->merge(CellRange(4, H + 3 * i, 4, J + 3 * i));
    for (int j = 0; j < 3; ++j) put(ws, 5, H + 3 * i + j, parts[j]);
  }

  double carrySl = 0, carryDj = 0, carryJe = 0;
  int row = 5;
  const LedgerQueryRow* last = nullptr;
  for (const LedgerQueryRow& r : rows) {
    ++row;
    last = &r;
    if (carries(r)) {
      carrySl = r.yesl;
      carryDj = r.yedj;
      carryJe = r.yeje;
    }
    dateCells(ws, row, r);
    if (!isZero(r.jfje, 2)) {
      putTriple(ws, row, H, r.jfsl, r.jfdj, r.jfje);
    }
    if (!isZero(r.dfje, 2)) {
      putTriple(ws, row, K, r.dfsl, r.dfdj, r.dfje);
    }
    if (isTotal(r)) {
      ws->clearContents(CellRange(row, D, row, F));
      ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
    } else {
      putTriple(ws, row, N, r.yesl, r.yedj, r.yeje);
    }
  }
  if (row > 5) ws->setWrapText(CellRange(6, G, row, G), true);
  if (s.AddTo12LJ && last) {
    const LedgerQueryRow lastRow = *last;
    for (int m : fillerMonths(lastRow)) {
      ++row;
      fillerHead(ws, row, lastRow, m);
      putTriple(ws, row, H, lastRow.jfsl, lastRow.jfdj, lastRow.jfje);
      putTriple(ws, row, K, lastRow.dfsl, lastRow.dfdj, lastRow.dfje);
      ws->setNumber(row, N, carrySl);
      ws->setNumber(row, O, carryDj);
      ws->setNumber(row, P, carryJe);
    }
  }
  ws->setFontName(CellRange(2, B, row, P), look.fontName);
  ws->setFontSize(CellRange(2, B, row, P), look.fontSize);
  ws->setBold(CellRange(1, J), true);
  ws->setFontSize(CellRange(1, J), look.fontSize + 7);
  ws->setBorder(CellRange(4, B, row, P), sheets::BorderAll, kThin);
  ws->setVerticalAlignment(CellRange(4, B, row, P), sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, B, 5, P), HAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, B, row, F), HAlign::Center);
  if (row >= 6) {
    const QString qty = numberFormat(s.DotSL_MX_SL), price = numberFormat(s.DotDJ_MX_SL);
    for (int i = 0; i < 3; ++i) {
      ws->setNumberFormat(CellRange(6, H + 3 * i, row, H + 3 * i), qty);
      ws->setNumberFormat(CellRange(6, I + 3 * i, row, I + 3 * i), price);
      ws->setNumberFormat(CellRange(6, J + 3 * i, row, J + 3 * i), kMoney);
    }
  }
  ws->setRowHeight(2, row + 1, look.rowHeight);
  dateColumns(ws, look, s);
  for (int i = 0; i < 3; ++i) {
    ws->setColumnWidth(H + 3 * i, s.ColWidth_SL_MX_SL);
    ws->setColumnWidth(I + 3 * i, s.DJCol_MX_SL ? s.ColWidth_DJ_MX_SL : 0);
    ws->setColumnWidth(J + 3 * i, s.ColWidth_JE_MX_SL);
  }
  pageSetUp(ws, look, 5);
}

int JournalKindOf(int accountSx, int itemSx) { return (accountSx == 2 ? 1 : 0) + (itemSx == 1 ? 2 : 0); }

void WriteJournalSheet(Worksheet* ws, const QList<LedgerQueryRow>& rows, const LedgerSheetHead& head,
                       int journalKind, const ExportSettings& s) {
  const Look look = journalLook(s);
  static const int titleCol[4] = {G, I, L, K};
  put(ws, 1, titleCol[journalKind & 3], QStringLiteral("日记账"));
  put(ws, 2, B, QStringLiteral("单位名称：") + head.unitName);
  put(ws, 3, B,
      QStringLiteral("会计科目：") + head.code.trimmed() + QLatin1Char(' ') + head.name +
          QStringLiteral("--") + head.itemName);
  put(ws, 3, S, directionText(head.fx));
  ws->setHorizontalAlignment(CellRange(3, S), HAlign::Right);
  const QStringList titles{
      QStringLiteral("年"),       QStringLiteral("月"),       QStringLiteral("日"),
      QStringLiteral("凭证号"),   QStringLiteral("附件"),     QStringLiteral("摘要"),
      QStringLiteral("对方单位"), QStringLiteral("票据类型"), QStringLiteral("票据号码")};
  for (int i = 0; i < titles.size(); ++i) put(ws, 4, B + i, titles[i]);
  put(ws, 4, M, QStringLiteral("收入金额"));
  put(ws, 4, P, QStringLiteral("支出金额"));
  put(ws, 4, S, QStringLiteral("余额"));
  const bool foreign = journalKind >= 2;
  if (foreign) {
    put(ws, 4, K, QStringLiteral("收入外币"));
    put(ws, 4, L, QStringLiteral("收入汇率"));
    put(ws, 4, N, QStringLiteral("支出外币"));
    put(ws, 4, O, QStringLiteral("支出汇率"));
    put(ws, 4, Q, QStringLiteral("余额外币"));
    put(ws, 4, R, QStringLiteral("余额汇率"));
  }
  ws->setHorizontalAlignment(CellRange(4, B, 4, S), HAlign::Center);

  double carrySl = 0, carryDj = 0, carryJe = 0;
  int row = 4;
  const LedgerQueryRow* last = nullptr;
  for (const LedgerQueryRow& r : rows) {
    ++row;
    last = &r;
    if (carries(r)) {
      carrySl = r.yesl;
      carryDj = r.yedj;
      carryJe = r.yeje;
    }
    dateCells(ws, row, r);
    put(ws, row, H, r.fzkmmc2);
    put(ws, row, I, r.qtxx1.trimmed());
    put(ws, row, J, r.qtxx2.trimmed());
    if (!isZero(r.jfje, 2)) {
      putTriple(ws, row, K, r.jfsl, r.jfdj, r.jfje);
    }
    if (!isZero(r.dfje, 2)) {
      putTriple(ws, row, N, r.dfsl, r.dfdj, r.dfje);
    }
    if (isTotal(r)) {
      ws->clearContents(CellRange(row, D, row, F));
      ws->setHorizontalAlignment(CellRange(row, G), HAlign::Center);
    } else {
      putTriple(ws, row, Q, r.yesl, r.yedj, r.yeje);
    }
  }
  if (row > 4) ws->setWrapText(CellRange(5, G, row, H), true);
  if (s.AddTo12LJ && last) {
    const LedgerQueryRow lastRow = *last;
    for (int m : fillerMonths(lastRow)) {
      ++row;
      fillerHead(ws, row, lastRow, m);
      putTriple(ws, row, K, lastRow.jfsl, lastRow.jfdj, lastRow.jfje);
      putTriple(ws, row, N, lastRow.dfsl, lastRow.dfdj, lastRow.dfje);
      ws->setNumber(row, Q, carrySl);
      ws->setNumber(row, R, carryDj);
      ws->setNumber(row, S, carryJe);
    }
  }
  if (row > 4) ws->setNumberFormat(CellRange(5, K, row, S), kMoney);
  ws->setBorder(CellRange(4, B, row, S), sheets::BorderAll, kThin);
  ws->setVerticalAlignment(CellRange(4, B, row, S), sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, B, row, F), HAlign::Center);
  ws->setRowHeight(2, row + 1, look.rowHeight);
  dateColumns(ws, look, s);
  ws->setColumnWidth(K, S, 11.25);
  ws->setFontName(CellRange::columns(A, S), look.fontName);
  ws->setFontSize(CellRange::columns(A, S), look.fontSize);
  ws->setBold(CellRange(1, G, 1, L), true);
  ws->setFontSize(CellRange(1, G, 1, L), look.fontSize + 7);
  pageSetUp(ws, look, 4);
  QList<int> hidden;
  switch (journalKind) {
    case 0:
      hidden = {H, I, J, K, L, N, O, Q, R};
      break;
    case 1:
      hidden = {K, L, N, O, Q, R};
      break;
    case 2:
      hidden = {H, I, J};
      break;
    default:
      break;
  }
  for (int c : hidden) ws->setColumnWidth(c, 0);
}

// ---------------------------------------------------------------- index

void AddSubjectIndexSheet(sheets::Workbook* book, const SheetTitles& titles) {
  int n = book->sheetCount();
  if (n <= 3) return;
  Worksheet* ws = book->insertSheet(0);
  put(ws, 2, C, QStringLiteral("本表导出的科目清单"));
  ws->setFontSize(CellRange(2, C), 16);
  ws->setRowHeight(2, 22.5);
  put(ws, 4, B, QStringLiteral("序号"));
  put(ws, 4, C, QStringLiteral("科目名称"));
  put(ws, 4, D, QStringLiteral("对应sheet"));
  ws->setRowHeight(4, 18);
  ws->setColumnWidth(C, 40);
  ws->setHorizontalAlignment(CellRange::columns(B, B), HAlign::Center);
  const int sheets = n;
  for (int p = 2; p <= sheets; ++p) {
    const Worksheet* listed = book->sheet(p - 1);
    const auto known = titles.constFind(listed);
    const QString b3 = known != titles.constEnd() ? known->trimmed()
                       : listed                   ? listed->valueText(3, B).trimmed()
                                                  : QString();
    if (b3.isEmpty()) {
      --n;
      continue;
    }
    ws->setNumber(p + 3, B, p - 1);
    put(ws, p + 3, C, QString(b3).remove(QStringLiteral("会计科目：")));
    put(ws, p + 3, D, listed->name());
    ws->setRowHeight(p + 3, 18);
  }
  ws->setBorder(CellRange(4, B, n + 3, D), sheets::BorderAll, kThin);
  ws->setFontSize(CellRange(4, B, n + 3, D), 9);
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
  for (const auto& [offset, text] : tips) put(ws, n + offset, C, QString::fromUtf8(text));
  ws->setFontSize(CellRange(n + 7, B, n + 32, D), 9);
  ws->setFontColor(CellRange(n + 7, B, n + 32, D), QColor(0, 128, 0));
  book->setActiveSheet(0);
}
