#pragma once
// Vouchers laid out on sheets of paper, as data: which voucher part lands in
// which slot of which sheet, which of its lines in which row, and every text
// the sheet prints (number, date, unit, cells, totals, signatures). Positions
// come in character cells and rows; the drawing code turns them into pixels
// with the metrics below. Nothing here draws.
//
// A page is one sheet (one print job) cut into ShtsPerPg slots; each slot
// holds one part of a voucher of at most LnsPerSht lines.

#include <QList>
#include <QString>
#include <QStringList>

#include "books/print/PrintCanvas.h"

// The engine's settings and range.
struct VoucherPrintConfig {
  QString dbName;
  QString unitName;
  int setKind = 0;  // zdLX; 1 government accounting rules
  int year = 0, month = 0, firstNo = 0, lastNo = 0;
  QString fontName = QStringLiteral("宋体");
  int baseSize = 9;
  int rowHeightEnlarge = 30;  // percent of the text height
  int left = 15, top = 15;    // millimetres
  bool centerW = false, centerH = false;
  int shtsPerPg = 1;
  int lnsPerSht = 5;
  int colWidthZY = 20, colWidthKjdm = 16, colWidthKjmc = 22, colWidthFzmc = 18, colWidthSLWB = 16,
      colWidthJE = 16;
  int dotSL = 2;
  bool gridLine = true, pzh2 = false, pause = true, kjdm = false, fzkm = true, slwb = false, merge = false;
};

// One voucher of the range as the totals query gives it.
struct VoucherTotal {
  int year = 0, month = 0, pzh = 0;
  int rows = 0;  // printed lines
  double debit = 0, credit = 0;
};

// One printed line as the lines query gives it.
struct VoucherLine {
  int year = 0, month = 0, day = 0, pzh = 0;
  QString pzh2, fjs, zgRen, jzRen, shRen, zdRen;
  QString zy, kjdm, kjkmmc, fzkmmc;
  double jfsl = 0, dfsl = 0, jfje = 0, dfje = 0;
};

// The seven possible columns, in print order.
enum VoucherField { FieldZy, FieldKjdm, FieldKjmc, FieldFzmc, FieldSlwb, FieldDebit, FieldCredit };

struct VoucherColumn {
  VoucherField field = FieldZy;
  QString title;  // with the form, or the blanks that stand for it
  int cells = 0;  // width in character cells
  PrintAlign align = AlignLeft;
};

// "1010011" … "1111111": which of the seven columns print.
QString VoucherColumnMask(bool kjdm, bool fzkm, bool slwb);
QList<VoucherColumn> ChooseVoucherColumns(const VoucherPrintConfig& config);

// A queried range with its columns and part counts.
struct VoucherRun {
  QList<VoucherTotal> totals;
  QList<VoucherLine> lines;
  QList<VoucherColumn> columns;
  QList<int> parts;  // per voucher of totals
  int totalParts = 0;
  int pages = 0;
};
// Columns, part counts and pages of the run.
void CountVoucherParts(VoucherRun& run, const VoucherPrintConfig& config);
// The slots used on a page: ShtsPerPg except on the last page.
int SlotsOnPage(const VoucherRun& run, const VoucherPrintConfig& config, int page);

// Row numbers of a voucher block (1-based, within its slot).
inline constexpr int TitleRow = 1;
inline constexpr int NumberRow = 5;
inline constexpr int DateRow = 6;
inline constexpr int ColumnTitleRow = 8;
inline int LineRow(int lineNo) { return 2 * lineNo + 8; }
inline int TotalsRow(const VoucherPrintConfig& c) { return 2 * c.lnsPerSht + 10; }
inline int SignatureRow(const VoucherPrintConfig& c) { return 2 * c.lnsPerSht + 12; }

// One line of a part: its row and its column texts.
struct PrintedLine {
  int lineNo = 0;     // 1 … LnsPerSht within the part
  int row = 0;        // LineRow(lineNo)
  int lineIndex = 0;  // into VoucherRun::lines
  QStringList cells;  // one per printed column
};

// What one slot of a page shows.
struct VoucherPart {
  bool valid = false;
  int page = 0, slot = 0;
  int voucherIndex = -1;  // into VoucherRun::totals
  int pzh = 0;
  int part = 0, parts = 0;
  bool endsVoucher = false;
  QList<PrintedLine> lines;
  QString debitTotal, creditTotal;  // printed only when the part ends the voucher
  QString title;                    // the voucher title
  QString numberText;               // "凭证号：12(1/2)"
  bool budgetShift = false;         // the number starts three cells further left
  QString attachmentsText, dateText, unitLabel, unitName;
  QString totalsLabel;     // "合    计" with the form, else empty
  QStringList signatures;  // 主管, 记账, 审核, 制单
  QStringList columnTitles;
};

VoucherPart LocateVoucherPart(const VoucherRun& run, const VoucherPrintConfig& config, const QString& title,
                              int page, int slot);
// Every slot of a page.
QList<VoucherPart> LayOutVoucherSheet(const VoucherRun& run, const VoucherPrintConfig& config,
                                      const QString& title, int page);

// "%14.2n" trimmed: thousands separators and two decimals; a blank for 0.
QString VoucherAmountText(double value);
// The quantity column: the credit quantity when not 0, else the debit
// quantity when not 0, else a blank; decimals as set.
QString VoucherQuantityText(double jfsl, double dfsl, int decimals);
// Thousands separators, decimals places, halves away from zero.
QString GroupedNumberText(double value, int decimals);

// Pixel metrics of one page.
struct VoucherMetrics {
  int cw = 0;  // width of "汉" at the base size
  int rh = 0;  // row height
  int slotHeight = 0;
  int blockRows = 0, blockHeight = 0;
  int tw = 0;  // table width
  int left = 0, top = 0;
  QList<int> x;  // column starts, shifted by left
  QList<int> w;  // column widths
  int numberX = 0, dateX = 0, unitX = 0, unitBoxX = 0, unitBoxW = 0;
  int signatureX[4] = {0, 0, 0, 0};
};
// leftPx and topPx are the margins in pixels of the target.
VoucherMetrics ComputeVoucherMetrics(const VoucherPrintConfig& config, const QList<VoucherColumn>& columns,
                                     int charWidth, int charHeight, int pageWidth, int pageHeight, int leftPx,
                                     int topPx);
// The y of row N of a slot (lineMode: N is a line number), half a row up
// unless atTop.
int VoucherRowY(const VoucherMetrics& m, int slot, int n, bool lineMode, bool atTop);
