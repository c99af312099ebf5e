#include "books/print/MyPrintPZ2.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include "books/print/MyPrintUtils.h"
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

QPaintDevice* g_previewDevice = nullptr;
int g_previewWidth = 768, g_previewHeight = 1092, g_previewDpi = 96;
// The painter of a run that puts every page into one file.
QPainter* g_runPainter = nullptr;

const QString kPauseText = QStringLiteral(
    "页间暂停！\r\r点击 [OK] 继续打印\r\r（若不需该提示，可在设置界面不勾选 [每次打印完一张纸后暂停]）");

QString n(int v) { return QString::number(v); }

QFont fontAt(int size) {
  QFont f(VoucherPrint.fontName);
  f.setPointSize(std::max(size, 1));
  return f;
}

// Draws text fitted into a box of width at (x, y), y the top of the text.
void drawFitted(QPainter& p, int width, int x, int y, int size, const QString& text, VoucherAlign align) {
  if (text.isEmpty()) return;
  QPaintDevice* dev = p.device();
  auto widthAt = [dev](const QString& t, int s) { return QFontMetrics(fontAt(s), dev).horizontalAdvance(t); };
  const FittedText fit = FitText(text, width, size, align, widthAt);
  const QFont f = fontAt(fit.size);
  const QFontMetrics fm(f, dev);
  p.setFont(f);
  if (fit.splitAt > 0) {
    const int w = QFontMetrics(fontAt(size), dev).horizontalAdvance(QStringLiteral("汉"));
    const int ws = fm.horizontalAdvance(QStringLiteral("汉"));
    p.drawText(x, y + w / 2 - ws - 2 + fm.ascent(), text.left(fit.splitAt));
    p.drawText(x, y + w / 2 + 2 + fm.ascent(), text.mid(fit.splitAt));
  } else {
    const int tw = fm.horizontalAdvance(text);
    int tx = x;
    if (align == AlignRight) tx = x + width - tw;
    if (align == AlignCentre) tx = x + int(width / 2.0 - tw / 2.0);
    p.drawText(tx, y + fm.ascent(), text);
  }
  p.setFont(fontAt(size));
}

VoucherMetrics metricsFor(QPaintDevice* dev, int mode, int pageWidth, int pageHeight) {
  const QFontMetrics fm(fontAt(VoucherPrint.baseSize), dev);
  const int cw = fm.horizontalAdvance(QStringLiteral("汉"));
  const int ch = fm.height();
  int leftPx, topPx;
  if (mode == 2) {
    leftPx = MmToPixels(false, VoucherPrint.left);
    topPx = MmToPixels(true, VoucherPrint.top);
  } else {
    leftPx = int(VoucherPrint.left * g_previewDpi / 25.4);
    topPx = int(VoucherPrint.top * g_previewDpi / 25.4);
  }
  return ComputeVoucherMetrics(VoucherPrint, g_run.columns, cw, ch, pageWidth, pageHeight, leftPx, topPx);
}

void drawGrid(QPainter& p, const VoucherMetrics& m, int slot) {
  const int lns = VoucherPrint.lnsPerSht;
  const int y0 = VoucherRowY(m, slot, 7, false, true);
  for (int k = 0; k <= lns + 2; ++k) p.drawLine(m.left, y0 + 2 * k * m.rh, m.left + m.tw, y0 + 2 * k * m.rh);
  const int y1 = y0 + 2 * (lns + 2) * m.rh;
  for (int x : m.x) p.drawLine(x, y0, x, y1);
  p.drawLine(m.left + m.tw, y0, m.left + m.tw, y1);
}

void drawVoucher(QPainter& p, const VoucherMetrics& m, const VoucherPart& part, int mode, int pageWidth,
                 int pageHeight) {
  const int slot = part.slot;
  const int base = VoucherPrint.baseSize;
  if (mode == 1) {
    const int top = (slot - 1) * m.slotHeight;
    p.fillRect(0, top, pageWidth, pageHeight - top, Qt::white);
  }
  if (!part.valid) return;
  // Lines.
  for (const PrintedLine& line : part.lines) {
    const int y = VoucherRowY(m, slot, line.lineNo, true, false);
    for (int i = 0; i < g_run.columns.size(); ++i)
      drawFitted(p, m.w[i], m.x[i] + m.cw - 3, y, base, line.cells.value(i), g_run.columns[i].align);
  }
  // Totals under the last part of a voucher.
  if (part.endsVoucher) {
    const int y = VoucherRowY(m, slot, TotalsRow(VoucherPrint), false, false);
    const int c = g_run.columns.size();
    if (!part.totalsLabel.isEmpty())
      drawFitted(p, m.w[0], m.x[0] + m.cw - 3, y, base, part.totalsLabel, AlignCentre);
    drawFitted(p, m.w[c - 2], m.x[c - 2] + m.cw - 3, y, base, part.debitTotal, AlignRight);
    drawFitted(p, m.w[c - 1], m.x[c - 1] + m.cw - 3, y, base, part.creditTotal, AlignRight);
  }
  // Column titles.
  const int yt = VoucherRowY(m, slot, ColumnTitleRow, false, false);
  for (int i = 0; i < g_run.columns.size(); ++i)
    drawFitted(p, m.w[i], m.x[i] + m.cw - 3, yt, base, part.columnTitles.value(i), AlignCentre);
  // Title.
  drawFitted(p, m.tw, m.left, VoucherRowY(m, slot, TitleRow, false, false), base + 8, part.title,
             AlignCentre);
  // Number, attachments, date, unit.
  const int numberX = m.numberX - (part.budgetShift ? 3 * m.cw : 0);
  const int yn = VoucherRowY(m, slot, NumberRow, false, false);
  drawFitted(p, m.left + m.tw - numberX, numberX, yn, base, part.numberText, AlignLeft);
  const int yd = VoucherRowY(m, slot, DateRow, false, false);
  drawFitted(p, m.left + m.tw - m.numberX, m.numberX, yd, base, part.attachmentsText, AlignLeft);
  drawFitted(p, m.left + m.tw - m.dateX, m.dateX, yd, base, part.dateText, AlignLeft);
  drawFitted(p, m.tw, m.unitX, yd, base, part.unitLabel, AlignLeft);
  drawFitted(p, m.unitBoxW, m.unitBoxX, yd, base, part.unitName, AlignLeft);
  // Signatures.
  const int ys = VoucherRowY(m, slot, SignatureRow(VoucherPrint), false, false);
  for (int i = 0; i < 4; ++i)
    drawFitted(p, m.left + m.tw - m.signatureX[i], m.signatureX[i], ys, base, part.signatures.value(i),
               AlignLeft);
  if (VoucherPrint.gridLine) drawGrid(p, m, slot);
}

// Draws one page with the painter on its target.
void drawSheet(QPainter& p, int mode, int page, int pageWidth, int pageHeight) {
  const VoucherMetrics m = metricsFor(p.device(), mode, pageWidth, pageHeight);
  p.setFont(fontAt(VoucherPrint.baseSize));
  p.setPen(QPen(Qt::black, mode == 2 ? 2 : 1));
  const QString title = VoucherTitle.isEmpty() ? QStringLiteral("记  账  凭  证") : VoucherTitle;
  for (const VoucherPart& part : LayOutVoucherSheet(g_run, VoucherPrint, title, page))
    drawVoucher(p, m, part, mode, pageWidth, pageHeight);
  if (mode == 2) {
    for (int k = 1; k < VoucherPrint.shtsPerPg; ++k) {
      const int y = k * m.slotHeight;
      for (int x : {m.left, m.tw / 2, m.tw - 3}) p.drawText(x, y, QStringLiteral("..."));
    }
  } else {
    p.setPen(QPen(Qt::green, 1, Qt::DashDotLine));
    for (int k = 1; k < VoucherPrint.shtsPerPg; ++k)
      p.drawLine(0, k * m.slotHeight, pageWidth, k * m.slotHeight);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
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

QSize printerPage() {
  const QRect r = CurrentPrinter().pageRect(QPrinter::DevicePixel).toRect();
  return r.size();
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

void SetVoucherPreviewTarget(QPaintDevice* device, int width, int height, int dpi) {
  g_previewDevice = device;
  g_previewWidth = width;
  g_previewHeight = height;
  g_previewDpi = dpi > 0 ? dpi : 96;
}

void PrintVoucherSheet(int Mode, int Page) {
  if (!prepare()) return;
  VoucherPrintMode = Mode;
  if (Mode == 2) {
    if (g_runPainter) {
      const QSize page = printerPage();
      drawSheet(*g_runPainter, 2, Page, page.width(), page.height());
      return;
    }
    QPainter p;
    if (!p.begin(&CurrentPrinter())) return;  // one print job per page
    const QSize page = printerPage();
    drawSheet(p, 2, Page, page.width(), page.height());
    p.end();
    return;
  }
  if (!g_previewDevice) return;
  QPainter p(g_previewDevice);
  drawSheet(p, 1, Page, g_previewWidth, g_previewHeight);
}

void PrintVouchers(int Mode) {
  if (!prepare()) return;
  VoucherPrintMode = Mode;
  // A file holds the whole run; a printer gets one job per page.
  QPrinter& printer = CurrentPrinter();
  QPainter filePainter;
  const bool toFile = Mode == 2 && printer.outputFormat() == QPrinter::PdfFormat;
  if (toFile) {
    if (!filePainter.begin(&printer)) return;
    g_runPainter = &filePainter;
  }
  for (int page = 1; page <= g_run.pages; ++page) {
    if (toFile && page > 1) printer.newPage();
    PrintVoucherSheet(Mode, page);
    if (VoucherPrint.pause && page < g_run.pages) ShowMessage(kPauseText);
  }
  if (toFile) {
    g_runPainter = nullptr;
    filePainter.end();
  }
}
