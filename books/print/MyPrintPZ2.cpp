#include "books/print/MyPrintPZ2.h"

#include <optional>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "platform/db/JetError.h"

VoucherPrintConfig VoucherPrint;
int VoucherPrintMode = 0;

namespace {

DbQuery g_totals;
DbQuery g_lines;
VoucherRun g_run;

PrintCanvas* g_preview = nullptr;

QString n(int v) { return QString::number(v); }

VoucherMetrics metricsFor(PrintCanvas& c) {
  const int cw = c.textWidth(QStringLiteral("汉"), VoucherPrint.baseSize);
  const int ch = c.textHeight(VoucherPrint.baseSize);
  return ComputeVoucherMetrics(VoucherPrint, g_run.columns, cw, ch, c.width(), c.height(),
                               c.mmToPixels(VoucherPrint.left, false), c.mmToPixels(VoucherPrint.top, true));
}

void drawGrid(PrintCanvas& c, const VoucherMetrics& m, int slot) {
  const int lns = VoucherPrint.lnsPerSht;
  const int y0 = VoucherRowY(m, slot, 7, false, true);
  for (int k = 0; k <= lns + 2; ++k) c.drawLine(m.left, y0 + 2 * k * m.rh, m.left + m.tw, y0 + 2 * k * m.rh);
  const int y1 = y0 + 2 * (lns + 2) * m.rh;
  for (int x : m.x) c.drawLine(x, y0, x, y1);
  c.drawLine(m.left + m.tw, y0, m.left + m.tw, y1);
}

void drawVoucher(PrintCanvas& c, const VoucherMetrics& m, const VoucherPart& part) {
  const int slot = part.slot;
  const int base = VoucherPrint.baseSize;
  if (!c.isPrinter()) {
    const int top = (slot - 1) * m.slotHeight;
    c.fillWhite(QRect(0, top, c.width(), c.height() - top));
  }
  if (!part.valid) return;
  // Lines.
  for (const PrintedLine& line : part.lines) {
    const int y = VoucherRowY(m, slot, line.lineNo, true, false);
    for (int i = 0; i < g_run.columns.size(); ++i)
      DrawFittedText(c, m.w[i], m.x[i] + m.cw - 3, y, base, line.cells.value(i), g_run.columns[i].align);
  }
  // Totals under the last part of a voucher.
  if (part.endsVoucher) {
    const int y = VoucherRowY(m, slot, TotalsRow(VoucherPrint), false, false);
    const int k = g_run.columns.size();
    if (!part.totalsLabel.isEmpty())
      DrawFittedText(c, m.w[0], m.x[0] + m.cw - 3, y, base, part.totalsLabel, AlignCentre);
    DrawFittedText(c, m.w[k - 2], m.x[k - 2] + m.cw - 3, y, base, part.debitTotal, AlignRight);
    DrawFittedText(c, m.w[k - 1], m.x[k - 1] + m.cw - 3, y, base, part.creditTotal, AlignRight);
  }
  // Column titles.
  const int yt = VoucherRowY(m, slot, ColumnTitleRow, false, false);
  for (int i = 0; i < g_run.columns.size(); ++i)
    DrawFittedText(c, m.w[i], m.x[i] + m.cw - 3, yt, base, part.columnTitles.value(i), AlignCentre);
  // Title.
  // The title has the rows up to the number's.
  DrawPageTitle(c, m.left, m.tw, VoucherRowY(m, slot, TitleRow, false, false), base + 8,
                (NumberRow - TitleRow) * m.rh, part.title);
  // Number, attachments, date, unit.
  const int numberX = m.numberX - (part.budgetShift ? 3 * m.cw : 0);
  const int yn = VoucherRowY(m, slot, NumberRow, false, false);
  DrawFittedText(c, m.tw, numberX, yn, base, part.numberText, AlignLeft);
  const int yd = VoucherRowY(m, slot, DateRow, false, false);
  DrawFittedText(c, m.tw, m.numberX, yd, base, part.attachmentsText, AlignLeft);
  DrawFittedText(c, m.tw, m.dateX, yd, base, part.dateText, AlignLeft);
  DrawFittedText(c, m.tw, m.unitX, yd, base, part.unitLabel, AlignLeft);
  DrawFittedText(c, m.unitBoxW, m.unitBoxX, yd, base, part.unitName, AlignLeft);
  // Signatures.
  const int ys = VoucherRowY(m, slot, SignatureRow(VoucherPrint), false, false);
  for (int i = 0; i < 4; ++i)
    DrawFittedText(c, m.tw, m.signatureX[i], ys, base, part.signatures.value(i), AlignLeft);
  if (VoucherPrint.gridLine) drawGrid(c, m, slot);
}

// Draws one page on the canvas.
void drawSheet(PrintCanvas& c, int page) {
  c.setFontName(VoucherPrint.fontName);
  const VoucherMetrics m = metricsFor(c);
  c.setPen(PrintCanvas::Pen::Solid, c.isPrinter() ? 2 : 1);
  const QString title = VoucherTitle.isEmpty() ? QStringLiteral("记  账  凭  证") : VoucherTitle;
  for (const VoucherPart& part : LayOutVoucherSheet(g_run, VoucherPrint, title, page))
    drawVoucher(c, m, part);
  if (c.isPrinter()) {
    for (int k = 1; k < VoucherPrint.shtsPerPg; ++k) {
      const int y = k * m.slotHeight;
      for (int x : {m.left, m.tw / 2, m.tw - 3})
        c.drawText(x, y, QStringLiteral("..."), VoucherPrint.baseSize);
    }
  } else {
    c.setPen(PrintCanvas::Pen::Guide, 1);
    for (int k = 1; k < VoucherPrint.shtsPerPg; ++k)
      c.drawLine(0, k * m.slotHeight, c.width(), k * m.slotHeight);
    c.setPen(PrintCanvas::Pen::Solid, 1);
  }
}

// Steps 1 and 2 of a run: queries when nothing is queried yet.
bool prepare() {
  if (VoucherPrintMode != 0) return true;
  if (!QueryVoucherPrintTotals()) return false;
  if (!QueryVoucherPrintLines()) return false;
  CountVoucherParts(g_run, VoucherPrint);
  return true;
}

}  // namespace

bool QueryVoucherPrintTotals() {
  const VoucherPrintConfig& c = VoucherPrint;
  const QString y = n(c.year), m = n(c.month), p1 = n(c.firstNo), p2 = n(c.lastNo);
  QString sql;
  if (!c.merge)
    sql = QStringLiteral(
              "SELECT [year], [month], [pzh], count([pzh]) AS pzRows,        sum([jfje]) AS jfHJ, "
              "sum([dfje]) AS dfHJ FROM pzGL WHERE year = ") +
          y + QStringLiteral(" And month = ") + m + QStringLiteral(" And (pzh >= ") + p1 +
          QStringLiteral(" And  pzh <= ") + p2 +
          QStringLiteral(") GROUP BY [year], [month], [pzh] ORDER BY [year], [month], [pzh] ");
  else
    sql = QStringLiteral(
              "SELECT a.year, a.month, a.pzh, count(a.pzh) AS pzRows,        sum(a.jfje1) AS jfHJ, "
              "sum(a.dfje1) AS dfHJ FROM (SELECT [year], [month], [pzh], [zy], [kjdm],        "
              "sum([jfje]) AS jfje1, sum([dfje]) AS dfje1 FROM pzGL WHERE year = ") +
          y + QStringLiteral(" And month = ") + m + QStringLiteral(" And (pzh >= ") + p1 +
          QStringLiteral(" And  pzh <= ") + p2 +
          QStringLiteral(
              ") GROUP BY [year], [month], [pzh], [zy], [kjdm] ) AS a GROUP BY [a.year], [a.month], "
              "[a.pzh] ORDER BY [a.year], [a.month], [a.pzh] ");
  CloseQuery(g_totals, true);
  g_run = VoucherRun();
  if (!OpenQuery(g_totals, c.dbName, sql)) return false;
  try {
    for (g_totals->first(); !g_totals->eof(); g_totals->next()) {
      VoucherTotal t;
      t.year = int(g_totals->fieldByName(QStringLiteral("year")).asInteger());
      t.month = int(g_totals->fieldByName(QStringLiteral("month")).asInteger());
      t.pzh = int(g_totals->fieldByName(QStringLiteral("pzh")).asInteger());
      t.rows = int(g_totals->fieldByName(QStringLiteral("pzRows")).asInteger());
      t.debit = g_totals->fieldByName(QStringLiteral("jfHJ")).asFloat();
      t.credit = g_totals->fieldByName(QStringLiteral("dfHJ")).asFloat();
      g_run.totals << t;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(c.dbName));
    return false;
  }
  if (g_run.totals.isEmpty()) {
    ShowMessage(y + QStringLiteral("年") + m + QStringLiteral("月") + p1 + QStringLiteral("~") + p2 +
                QStringLiteral("号凭证不存在！"));
    return false;
  }
  return true;
}

bool QueryVoucherPrintLines() {
  const VoucherPrintConfig& c = VoucherPrint;
  const QString m = n(c.month), p1 = n(c.firstNo), p2 = n(c.lastNo);
  const QString head = QStringLiteral(
      "SELECT [year] AS year1, [month] AS month1, [day] AS day1, [pzh] AS pzh1, [pzh2] AS pzh2_1, [fjs] AS "
      "fjs1, "
      "[zgRen] AS zgRen1, [jzRen] AS jzRen1, [shRen] AS shRen1, [zdRen] AS zdRen1, [zy] AS zy1, [kjdm] AS "
      "kjdm1, "
      "[kjkmmc] AS kjkmmc1,");
  const QString where = QStringLiteral("WHERE (month = ") + m + QStringLiteral(")   And  (pzh >= ") + p1 +
                        QStringLiteral("  And   pzh <= ") + p2 + QStringLiteral(") ");
  QString sql;
  if (!c.merge) {
    const QString order = IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"),
                                        QStringLiteral("0")) == QLatin1String("0")
                              ? QStringLiteral(" order by pzh, XhInPzh ")
                              : QStringLiteral(" order by [pzh],[dfje],[jfje] ");
    sql = head +
          QStringLiteral(
              " [fzkmmc1] AS fzkmmc11, [jfsl] AS jfsl1, [dfsl] AS dfsl1, [jfje] AS jfje1, [dfje] AS "
              "dfje1 FROM  A4 ") +
          where + order;
  } else {
    sql = head +
          QStringLiteral(
              "'' AS fzkmmc11, 0 AS jfsl1, 0 AS dfsl1, sum([jfje]) AS jfje1, sum([dfje]) AS dfje1 "
              "FROM  A4 ") +
          where +
          QStringLiteral(
              "GROUP BY [year],[month],[day],[pzh],[pzh2],[fjs],[zgRen],[jzRen],[shRen],[zdRen],[zy],"
              "[kjdm],[kjkmmc]  order by [pzh],sum([dfje]),sum([jfje])");
  }
  CloseQuery(g_lines, true);
  g_run.lines.clear();
  if (!OpenQuery(g_lines, c.dbName, sql, false, QStringLiteral("0"), QStringLiteral("z"), n(c.year)))
    return false;
  try {
    auto text = [](const jetdb::Field& f) { return f.isNull() ? QString() : f.asString(); };
    for (g_lines->first(); !g_lines->eof(); g_lines->next()) {
      VoucherLine l;
      l.year = int(g_lines->fieldByName(QStringLiteral("year1")).asInteger());
      l.month = int(g_lines->fieldByName(QStringLiteral("month1")).asInteger());
      l.day = int(g_lines->fieldByName(QStringLiteral("day1")).asInteger());
      l.pzh = int(g_lines->fieldByName(QStringLiteral("pzh1")).asInteger());
      l.pzh2 = text(g_lines->fieldByName(QStringLiteral("pzh2_1")));
      l.fjs = text(g_lines->fieldByName(QStringLiteral("fjs1")));
      l.zgRen = text(g_lines->fieldByName(QStringLiteral("zgRen1")));
      l.jzRen = text(g_lines->fieldByName(QStringLiteral("jzRen1")));
      l.shRen = text(g_lines->fieldByName(QStringLiteral("shRen1")));
      l.zdRen = text(g_lines->fieldByName(QStringLiteral("zdRen1")));
      l.zy = text(g_lines->fieldByName(QStringLiteral("zy1")));
      l.kjdm = text(g_lines->fieldByName(QStringLiteral("kjdm1")));
      l.kjkmmc = text(g_lines->fieldByName(QStringLiteral("kjkmmc1")));
      l.fzkmmc = text(g_lines->fieldByName(QStringLiteral("fzkmmc11")));
      l.jfsl = g_lines->fieldByName(QStringLiteral("jfsl1")).asFloat();
      l.dfsl = g_lines->fieldByName(QStringLiteral("dfsl1")).asFloat();
      l.jfje = g_lines->fieldByName(QStringLiteral("jfje1")).asFloat();
      l.dfje = g_lines->fieldByName(QStringLiteral("dfje1")).asFloat();
      g_run.lines << l;
    }
  } catch (const jetdb::Error&) {
    g_run.lines.clear();
    return false;
  }
  return !g_run.lines.isEmpty();
}

void CloseVoucherPrintQueries() {
  CloseQuery(g_totals, true);
  CloseQuery(g_lines, true);
}

const VoucherRun& VoucherPrintRun() { return g_run; }

int VoucherPrintPageCount() {
  if (!prepare()) return 0;
  return g_run.pages;
}

void SetVoucherPreviewTarget(PrintCanvas* canvas) { g_preview = canvas; }

void PrintVoucherSheet(int Mode, int Page) {
  if (!prepare()) return;
  VoucherPrintMode = Mode;
  if (Mode == 2) {
    PrinterRun run;  // one print job for the sheet, unless a run holds them all
    PrintCanvas& c = run.canvas();
    if (!c.beginPage()) return;
    drawSheet(c, Page);
    c.endPage();
    return;
  }
  if (g_preview) drawSheet(*g_preview, Page);
}

void PrintVouchers(int Mode) {
  if (!prepare()) return;
  VoucherPrintMode = Mode;
  std::optional<PrinterRun> run;
  if (Mode == 2) run.emplace();
  for (int page = 1; page <= g_run.pages; ++page) {
    PrintVoucherSheet(Mode, page);
    if (VoucherPrint.pause && page < g_run.pages) PauseBetweenSheets();
  }
}
