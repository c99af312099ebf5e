#include "books/print/VoucherLayout.h"

#include <QHash>

#include "foundation/AmountText.h"
#include "platform/os/Decimal15.h"

namespace {

// A column's capacity in characters or digits; half of it in cells.
int capacityOf(const VoucherPrintConfig& c, VoucherField f) {
  switch (f) {
    case FieldZy:
      return c.colWidthZY;
    case FieldKjdm:
      return c.colWidthKjdm;
    case FieldKjmc:
      return c.colWidthKjmc;
    case FieldFzmc:
      return c.colWidthFzmc;
    case FieldSlwb:
      return c.colWidthSLWB;
    case FieldDebit:
    case FieldCredit:
      return c.colWidthJE;
  }
  return 0;
}

struct ColumnTitle {
  const char16_t* form;
  int blanks;
  PrintAlign align;
};
const ColumnTitle kTitles[7] = {
    {u"摘    要", 8, AlignLeft}, {u"科目代码", 8, AlignLeft},     {u"会计科目", 8, AlignLeft},
    {u"辅助科目", 8, AlignLeft}, {u"数量或外币", 10, AlignRight}, {u"借  方", 6, AlignRight},
    {u"贷  方", 6, AlignRight},
};

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

QString cellText(const VoucherPrintConfig& c, VoucherField f, const VoucherLine& l) {
  switch (f) {
    case FieldZy:
      return l.zy;
    case FieldKjdm:
      return l.kjdm;
    case FieldKjmc:
      return l.kjkmmc;
    case FieldFzmc:
      return l.fzkmmc;
    case FieldSlwb:
      return VoucherQuantityText(l.jfsl, l.dfsl, c.dotSL);
    case FieldDebit:
      return VoucherAmountText(l.jfje);
    case FieldCredit:
      return VoucherAmountText(l.dfje);
  }
  return {};
}

}  // namespace

QString VoucherColumnMask(bool kjdm, bool fzkm, bool slwb) {
  QString mask = QStringLiteral("1010011");
  if (kjdm) mask[1] = u'1';
  if (fzkm) mask[3] = u'1';
  if (slwb) mask[4] = u'1';
  return mask;
}

QList<VoucherColumn> ChooseVoucherColumns(const VoucherPrintConfig& config) {
  const QString mask = VoucherColumnMask(config.kjdm, config.fzkm, config.slwb);
  QList<VoucherColumn> out;
  for (int i = 0; i < 7; ++i) {
    if (mask[i] != u'1') continue;
    VoucherColumn col;
    col.field = VoucherField(i);
    col.title = config.gridLine ? QString::fromUtf16(kTitles[i].form) : blanks(kTitles[i].blanks);
    col.cells = capacityOf(config, col.field) / 2;
    col.align = kTitles[i].align;
    out << col;
  }
  return out;
}

void CountVoucherParts(VoucherRun& run, const VoucherPrintConfig& config) {
  run.columns = ChooseVoucherColumns(config);
  run.parts.clear();
  run.totalParts = 0;
  const int lns = std::max(config.lnsPerSht, 1);
  // A voucher prints the lines the lines query gives it: merged lines that
  // differ in day, attachments or signers stay apart there, so the count of
  // the totals query may fall short.
  if (!run.lines.isEmpty()) {
    QHash<int, int> counted;
    for (const VoucherLine& l : run.lines) ++counted[l.pzh];
    for (VoucherTotal& t : run.totals) t.rows = counted.value(t.pzh);
  }
  for (const VoucherTotal& t : run.totals) {
    const int parts = std::max((t.rows + lns - 1) / lns, 0);
    run.parts << parts;
    run.totalParts += parts;
  }
  const int shts = std::max(config.shtsPerPg, 1);
  run.pages = (run.totalParts + shts - 1) / shts;
}

int SlotsOnPage(const VoucherRun& run, const VoucherPrintConfig& config, int page) {
  const int shts = std::max(config.shtsPerPg, 1);
  if (page < 1 || page > run.pages) return 0;
  if (page < run.pages) return shts;
  const int rest = run.totalParts % shts;
  return rest == 0 ? shts : rest;
}

VoucherPart LocateVoucherPart(const VoucherRun& run, const VoucherPrintConfig& config, const QString& title,
                              int page, int slot) {
  VoucherPart p;
  p.page = page;
  p.slot = slot;
  const int lns = std::max(config.lnsPerSht, 1);
  const int s = slot + (page - 1) * std::max(config.shtsPerPg, 1);
  int sum = 0;
  for (int v = 0; v < run.totals.size(); ++v) {
    sum += run.parts.value(v);
    if (sum >= s) {
      p.voucherIndex = v;
      p.parts = run.parts.value(v);
      p.part = p.parts - (sum - s);
      break;
    }
  }
  if (p.voucherIndex < 0 || p.part < 1) return p;
  const VoucherTotal& total = run.totals[p.voucherIndex];
  p.pzh = total.pzh;

  int firstOfVoucher = -1;
  for (int i = 0; i < run.lines.size(); ++i)
    if (run.lines[i].pzh == total.pzh) {
      firstOfVoucher = i;
      break;
    }
  if (firstOfVoucher < 0) return p;
  const int first = firstOfVoucher + (p.part - 1) * lns;
  if (first >= run.lines.size()) return p;
  p.valid = true;
  const VoucherLine& head = run.lines[first];

  // At most LnsPerSht lines; the part ends the voucher at its last line by
  // the count, where the next line belongs to another voucher, or at the end.
  for (int k = 0; k < lns && first + k < run.lines.size(); ++k) {
    const int index = first + k;
    if (run.lines[index].pzh != total.pzh) {
      p.endsVoucher = true;
      break;
    }
    PrintedLine line;
    line.lineNo = k + 1;
    line.row = LineRow(line.lineNo);
    line.lineIndex = index;
    for (const VoucherColumn& col : run.columns) line.cells << cellText(config, col.field, run.lines[index]);
    p.lines << line;
    if (index - firstOfVoucher + 1 >= total.rows || index + 1 >= run.lines.size()) {
      p.endsVoucher = true;
      break;
    }
  }
  if (!p.endsVoucher && first + lns < run.lines.size() && run.lines[first + lns].pzh != total.pzh)
    p.endsVoucher = true;

  const bool form = config.gridLine;
  p.title = title;
  p.debitTotal = GroupedNumberText(total.debit, 2);
  p.creditTotal = GroupedNumberText(total.credit, 2);
  p.totalsLabel = form ? QStringLiteral("合    计") : QString();
  QString budget;
  const QString b = head.pzh2.trimmed();
  if (config.setKind == 1 && config.pzh2 && !b.isEmpty() && b != QLatin1String("0")) {
    budget = QStringLiteral("[预") + b + QStringLiteral("]");
    p.budgetShift = true;
  }
  p.numberText = (form ? QStringLiteral("凭证号：") : blanks(8)) + QString::number(head.pzh) + budget +
                 QStringLiteral("(") + QString::number(p.part) + QStringLiteral("/") +
                 QString::number(p.parts) + QStringLiteral(")");
  p.attachmentsText = (form ? QStringLiteral("附件数：") : blanks(8)) + head.fjs;
  const QString y = QString::number(head.year), m = QString::number(head.month),
                d = QString::number(head.day);
  p.dateText = form ? y + QStringLiteral("年") + m + QStringLiteral("月") + d + QStringLiteral("日")
                    : y + blanks(2) + m + blanks(2) + d + blanks(2);
  p.unitLabel = form ? QStringLiteral("单位名称：") : blanks(10);
  p.unitName = config.unitName;
  if (form)
    p.signatures = {QStringLiteral("主管：") + head.zgRen, QStringLiteral("记账：") + head.jzRen,
                    QStringLiteral("审核：") + head.shRen, QStringLiteral("制单：") + head.zdRen};
  else
    p.signatures = {blanks(6) + head.zgRen, blanks(6) + head.jzRen, blanks(6) + head.shRen,
                    blanks(6) + head.zdRen};
  for (const VoucherColumn& col : run.columns) p.columnTitles << col.title;
  return p;
}

QList<VoucherPart> LayOutVoucherSheet(const VoucherRun& run, const VoucherPrintConfig& config,
                                      const QString& title, int page) {
  QList<VoucherPart> out;
  const int slots = SlotsOnPage(run, config, page);
  for (int slot = 1; slot <= slots; ++slot) out << LocateVoucherPart(run, config, title, page, slot);
  return out;
}

QString GroupedNumberText(double value, int decimals) { return FormatAmount(value, decimals); }

QString VoucherAmountText(double value) {
  return value == 0 ? QStringLiteral(" ") : GroupedNumberText(value, 2);
}

QString VoucherQuantityText(double jfsl, double dfsl, int decimals) {
  QString out = QStringLiteral(" ");
  if (jfsl != 0) out = GroupedNumberText(jfsl, decimals);
  if (dfsl != 0) out = GroupedNumberText(dfsl, decimals);
  return out;
}

VoucherMetrics ComputeVoucherMetrics(const VoucherPrintConfig& config, const QList<VoucherColumn>& columns,
                                     int charWidth, int charHeight, int pageWidth, int pageHeight, int leftPx,
                                     int topPx) {
  VoucherMetrics m;
  m.cw = charWidth;
  m.rh = int((config.rowHeightEnlarge / 100.0 + 1) * charHeight);
  m.slotHeight = pageHeight / std::max(config.shtsPerPg, 1);
  m.blockRows = 2 * config.lnsPerSht + 13;
  m.blockHeight = m.blockRows * m.rh;
  int x = 0;
  for (const VoucherColumn& col : columns) {
    const int w = col.cells * m.cw;
    m.x << x;
    m.w << w;
    x += w + m.cw;
  }
  m.tw = x;
  m.left = config.centerW ? (pageWidth - m.tw) / 2 : leftPx;
  m.top = config.centerH ? (m.slotHeight - m.blockHeight) / 2 : topPx;
  for (int& xi : m.x) xi += m.left;
  m.numberX = m.left + m.tw - 8 * m.cw;
  m.dateX = m.left + (m.tw - 7 * m.cw) / 2;
  m.unitX = m.left;
  m.unitBoxX = m.left + 5 * m.cw;
  m.unitBoxW = 10 * m.cw;
  const int q = m.tw / 4;
  for (int i = 0; i < 4; ++i) m.signatureX[i] = m.left + i * q;
  return m;
}

int VoucherRowY(const VoucherMetrics& m, int slot, int n, bool lineMode, bool atTop) {
  const int r = lineMode ? 2 * n + 8 : n;
  int y = (slot - 1) * m.slotHeight + m.top + (r - 1) * m.rh;
  if (!atTop) y -= m.rh / 2;
  return y;
}
