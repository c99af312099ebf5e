/*
 * Checks and writes one voucher of the entry window. CheckSaveHeader reads the header, checks
 * rights, whether anything changed, the date and the number range, and asks the period reminders.
 * ValidateVoucher then cleans and rounds the grid's amount cells in place and checks the lines one
 * after another. WriteVoucher turns each line into pzGL values and writes them all in one
 * transaction. Row 0 of the grid is never a line: every loop starts at row 1. The "*" in the mark
 * column is shared state: ValidateVoucher and MarkAllLines set it, and WriteVoucher updates only
 * the kept lines that carry it.
 */
#include "vouchers/PzSrSave.h"

#include <QDate>
#include <QSet>
#include <cmath>

#include "foundation/AccountSide.h"
#include "foundation/AmountText.h"
#include "foundation/Decimal15.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Transaction.h"

namespace pzsr {

namespace {

// How a list without the needed item is helped: a new set has none yet.
const QString kAddFromList =
    QStringLiteral("\n\n（列表中还没有的，可在选择窗口中点击[增加]，加入后再选择。）");

// A journal line (not in a foreign currency) whose counterpart unit was not
// chosen from the list.
bool CounterpartMissing(const QStringList& row) {
  // True only when kjsx is "2", fzsx is not "1" and fzdm2 is empty or "0" after trimming.
  const QString counterpart = row.value(ColFzdm2).trimmed();
  return row.value(ColKjsx).trimmed() == QLatin1String("2") &&
         row.value(ColFzsx).trimmed() != QLatin1String("1") &&
         (counterpart.isEmpty() || counterpart == QLatin1String("0"));
}

// A row past the grid's end, or a column past the row's end, reads as an empty string instead of
// going out of range.
QString cell(const LineGrid& grid, int row, int column) {
  return row < grid.size() ? grid[row].value(column) : QString();
}

// The row must already exist. The row is padded with empty cells up to the column so that the
// assignment is in range.
void setCell(LineGrid& grid, int row, int column, const QString& text) {
  QStringList& r = grid[row];
  while (r.size() <= column) r.append(QString());
  r[column] = text;
}

// Reads base 10 after trimming, so " 07 " gives 7. On failure *out is left as it was.
bool readInt(const QString& text, int* out) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  if (ok) *out = v;
  return ok;
}

// Plain number text: digits with one optional sign and one optional point.
bool isPlainNumber(const QString& t) {
  int i = 0;
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
  int digits = 0, points = 0;
  for (; i < t.size(); ++i) {
    if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
      ++digits;
    else if (t[i] == QLatin1Char('.') && points == 0)
      ++points;
    else
      return false;
  }
  return digits > 0;
}

// The plain-number gate keeps out exponents, separators and other characters before decimal15
// reads the text. That leaves only ASCII, so toLatin1 loses nothing. Infinite results are refused
// too.
bool readNumber(const QString& text, double* out) {
  const QString t = text.trimmed();
  double v = 0;
  if (!isPlainNumber(t) || !decimal15::readNumber(t.toLatin1(), &v) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Money is kept to cents; quantities and prices, below, to four decimals.
double round2(double v) { return RoundToDecimals(v, 2); }
double round4(double v) { return RoundToDecimals(v, 4); }

// The grid row index is the line number shown to the user, because the first line is row 1.
QString line(int row) { return QString::number(row); }

// The attribute of a line needs a quantity (or foreign amount) with its amounts.
bool needsQuantity(const QStringList& row) {
  // kjsx "4" or "14", or fzsx "1".
  const QString attr = row.value(ColKjsx).trimmed();
  return attr == QLatin1String("4") || attr == QLatin1String("14") ||
         row.value(ColFzsx).trimmed() == QLatin1String("1");
}

}  // namespace

// The month counts as closed when ComparePeriods gives a negative result against the posting
// period (jzYear, jzMonth).
bool IsClosedMonth(int jzYear, int jzMonth, int year, int month) {
  return ComparePeriods(jzYear, jzMonth, year, month, false) < 0;
}

// Right items of group 50. Add gives 52 for an open month and 53 for a closed one, whoever owns
// the voucher. Delete gives 54/55 for one's own voucher and 56/57 for another's. Modify, and any
// action the switch does not return for, gives 58/59 for one's own and 60/61 for another's. For
// example, modifying another's voucher in a closed month checks item 61.
int VoucherRightItem(VoucherAction action, bool own, bool closed) {
  switch (action) {
    case VoucherAction::Add:
      return closed ? 53 : 52;
    case VoucherAction::Delete:
      return own ? (closed ? 55 : 54) : (closed ? 57 : 56);
    case VoucherAction::Modify:
      break;
  }
  return own ? (closed ? 59 : 58) : (closed ? 61 : 60);
}

bool CheckVoucherRight(VoucherAction action, bool own, bool closed) {
  return HasRight(50, VoucherRightItem(action, own, closed));
}

// Exact comparison with OperatorName, with no trimming.
bool IsOwnVoucher(const QString& preparer) { return preparer == OperatorName; }

// All five fields must read as integers. The day is only checked against 1..31 here;
// CheckSaveHeader checks it against the real month later. Zero or negative numbers pass here and
// are refused there.
std::optional<HeaderNumbers> ParseHeader(const VoucherHeader& header) {
  HeaderNumbers h;
  if (!readInt(header.year, &h.year) || !readInt(header.month, &h.month) || !readInt(header.day, &h.day) ||
      !readInt(header.number, &h.number) || !readInt(header.fjs, &h.fjs))
    return std::nullopt;
  if (h.year < 1 || h.year > 9999 || h.month < 1 || h.month > 12 || h.day < 1 || h.day > 31 || h.fjs < 0)
    return std::nullopt;
  return h;
}

bool AnyLineMarked(const LineGrid& grid) {
  for (int r = 1; r < grid.size(); ++r)
    if (cell(grid, r, ColMark) == QLatin1String("*")) return true;
  return false;
}

// WriteVoucher rewrites only marked lines that are kept, so a changed key or header value must
// mark every line, or unmarked lines would keep the old values.
void MarkAllLines(LineGrid& grid) {
  for (int r = 1; r < grid.size(); ++r) setCell(grid, r, ColMark, QStringLiteral("*"));
}

// The grid holds row 0 plus exactly one line, and that line has no account code.
bool IsSingleEmptyLine(const LineGrid& grid) {
  return grid.size() == 2 && cell(grid, 1, ColKjdm).trimmed().isEmpty();
}

// Checks run in order: empty fields, parsing, rights, the modified test (Modify only), day of
// month, the set's start period, the two reminders, then the number range. The first failure
// returns nullopt. An empty fjs is written back as "0" before the comparison with the start
// values, so blanking a "0" counts as no change.
std::optional<HeaderNumbers> CheckSaveHeader(SaveCheckInput& in, const LineGrid& grid) {
  VoucherHeader& h = in.header;
  if (h.fjs.trimmed().isEmpty()) h.fjs = QStringLiteral("0");
  if (h.year.trimmed().isEmpty() || h.month.trimmed().isEmpty() || h.day.trimmed().isEmpty() ||
      h.number.trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("请注意：年、月、日、凭证号都不能为空！"));
    return std::nullopt;
  }
  const std::optional<HeaderNumbers> parsed = ParseHeader(h);
  if (!parsed) {
    ShowMessage(QStringLiteral("请注意：年、月、日、凭证号都不能为空！"));
    return std::nullopt;
  }
  const HeaderNumbers n = *parsed;
  const SetPeriods& set = in.set;

  // For Modify the start month is checked as well, since leaving a closed month also changes it.
  // If the start year or month does not parse, only the target month counts.
  bool closed = IsClosedMonth(set.jzYear, set.jzMonth, n.year, n.month);
  if (in.state == EntryState::Add) {
    if (!CheckVoucherRight(VoucherAction::Add, true, closed)) return std::nullopt;
  } else {
    // Moving a voucher out of a month changes that month too.
    int startYear = 0, startMonth = 0;
    if (readInt(in.start.year, &startYear) && readInt(in.start.month, &startMonth))
      closed = closed || IsClosedMonth(set.jzYear, set.jzMonth, startYear, startMonth);
    if (!CheckVoucherRight(VoucherAction::Modify, IsOwnVoucher(in.preparer), closed)) return std::nullopt;

    const auto differs = [](const QString& a, const QString& b) { return a.trimmed() != b.trimmed(); };
    // in.modified may already be true from the caller. It is set here when a trimmed header field
    // differs from the start values or any line is marked.
    if (differs(h.year, in.start.year) || differs(h.month, in.start.month) || differs(h.day, in.start.day) ||
        differs(h.number, in.start.number) || differs(h.fjs, in.start.fjs) || AnyLineMarked(grid))
      in.modified = true;
    if (!in.modified) {
      ShowMessage(QStringLiteral("没有修改，不必保存！"));
      return std::nullopt;
    }
  }

  // QDate gives the month's real length: for February 2024 that is 29, so day 30 is refused.
  if (n.day > QDate(n.year, n.month, 1).daysInMonth()) {
    ShowMessage(QStringLiteral("日 大于该月份的最大日期，非法！请修改！"));
    return std::nullopt;
  }
  if (ComparePeriods(set.beginYear, set.beginMonth, n.year, n.month, false) < 0) {
    ShowMessage(QStringLiteral("年月小于账套的启用年月，非法！请修改！"));
    return std::nullopt;
  }
  // A month after the posting month is only a reminder. Answering No returns nullopt without a
  // further message.
  if (ComparePeriods(set.jzYear, set.jzMonth, n.year, n.month, false) > 0 &&
      !AskYesNo(
          QStringLiteral("你所输入的日期不是记账年月[即：默认输入凭证的年月]"
                         "，保存吗？\n\n注：软件允许增、删、改任何月份的凭证，"
                         "这里仅作为提醒。  \n\n\n　　记账年月的变化规律是：\n\n　　在【期末处理】处处理了 "
                         "4月份后，这里就会默认"
                         "处在 5月份，\n\n　　　　　　　　　　处理了 5月份后，这里就会默认处在 "
                         "6月份，\n\n　　　　　　　　　　......"
                         " 以此类推。\n\n　　　　　　　　　　再去处理了 4月份后，这里又会处在 5月份。")))
    return std::nullopt;
  if (IsClosedMonth(set.jzYear, set.jzMonth, n.year, n.month) &&
      !AskYesNo(QStringLiteral("该凭证是已经结账(即【期末处理】)"
                               "过的月份，保存吗？\n\n注：软件允许增、删、改任何月份的凭证，这里仅作为提"
                               "醒。\n\n    但是，对已结账(即[期末处理])过的月份的凭证再变动，\n    "
                               "在全部完成后，还应再去运行[期末处理]"
                               "，以确保正确。\n   (从变动的月份开始，一直运行到最近的月份)。")))
    return std::nullopt;
  // pzh is a 16-bit column.
  if (n.number <= 0 || n.number > 32767) {
    ShowMessage(QStringLiteral("非法凭证号，请更换！"));
    return std::nullopt;
  }
  return n;
}

// Returns an empty string when the text is acceptable, otherwise the message to show. With typing
// set, text ending in "." or "-" is judged without its last character, so "12." reads as "12" and
// a lone "-" reads as empty; both are let through while the user is still typing.
QString AmountCellRefusal(const QString& text, int row, int col, bool typing) {
  const QString side = col == ColJfJe ? QStringLiteral("借方") : QStringLiteral("贷方");
  QString cleaned;
  bool plain = CleanAmountText(text, &cleaned);
  // A number half typed: a sign or a point with no digit after it yet.
  if (!plain && typing && (cleaned.endsWith(QLatin1Char('.')) || cleaned.endsWith(QLatin1Char('-')))) {
    QString whole = cleaned;
    whole.chop(1);
    plain = whole.isEmpty() || whole == QLatin1String("-") || whole == QLatin1String("+") ||
            CleanAmountText(whole, &whole);
    cleaned = whole;
  }
  if (!plain)
    return QStringLiteral("第 ") + line(row) + QStringLiteral(" 行的") + side +
           QStringLiteral("含有非法字符，无法保存！") + QStringLiteral("\r") + QStringLiteral("\r") +
           QStringLiteral("注：从电子表复制而来的数字，往往包含非法字符。");
  // The cleaned text must also pass NumberKeepsDigits with two decimals; the refusal adds
  // AmountLimitNote.
  if (!NumberKeepsDigits(cleaned, 2))
    return QStringLiteral("第 ") + line(row) + QStringLiteral(" 行的") + side +
           QStringLiteral("金额为非法数值,请检查!") + QStringLiteral("\n\n") + AmountLimitNote();
  return {};
}

// Changes the grid as it checks it. It stops at the first problem: the message is shown, *cursor
// (when not null) gets the cell to go to, and false is returned. True means every pass finished.
// The passes run in this order: amount text, rounding and balance with per-line rules, the
// many-debits-and-credits warning, cell validity, then quantity × price.
bool ValidateVoucher(LineGrid& grid, const ValidateInput& in, CellPos* cursor) {
  const int lines = int(grid.size());
  const auto stop = [cursor](int row, int column) {
    if (cursor) *cursor = {row, column};
    return false;
  };

  // Amounts pasted from spreadsheets carry separators and line breaks.
  for (int r = 1; r < lines; ++r) {
    for (const int c : {ColJfJe, ColDfJe}) {
      const QString text = cell(grid, r, c);
      if (const QString refusal = AmountCellRefusal(text, r, c, false); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return stop(r, c);
      }
      QString cleaned;
      CleanAmountText(text, &cleaned);
      // Text changed by cleaning, beyond trimming, marks the line so that WriteVoucher rewrites
      // it. Trimming alone does not mark it.
      if (cleaned != text.trimmed()) setCell(grid, r, ColMark, QStringLiteral("*"));
      // More decimals than cents are rounded on the digits as written, so
      // that a long pasted number is not rounded by way of a binary value
      // near it.
      const qsizetype point = cleaned.indexOf(QLatin1Char('.'));
      // For example, "1.005" has three decimals after the point and is rounded as text to two.
      if (point >= 0 && cleaned.size() - point - 1 > 2) RoundNumberText(cleaned, 2, &cleaned);
      // The comparison is with the untrimmed original, so a trimmed value is still written back.
      if (cleaned != text) setCell(grid, r, c, cleaned);
    }
  }

  // Money is rounded once per cell; the sums are taken over the rounded cells.
  double debits = 0, credits = 0;
  for (int r = 1; r < lines; ++r) {
    NormalizeLineCells(grid[r]);
    QStringList& row = grid[r];
    const double d = round2(CellNumber(row[ColJfJe]));
    const double c = round2(CellNumber(row[ColDfJe]));
    row[ColJfJe] = NumberCellText(d);
    row[ColDfJe] = NumberCellText(c);
    // A side whose amount rounded to 0 has its quantity and price reset to "0", so no stale
    // quantity is left on an empty side.
    if (d == 0 && (row[ColJfSl] != QLatin1String("0") || row[ColJfDj] != QLatin1String("0"))) {
      row[ColJfSl] = QStringLiteral("0");
      row[ColJfDj] = QStringLiteral("0");
    }
    if (c == 0 && (row[ColDfSl] != QLatin1String("0") || row[ColDfDj] != QLatin1String("0"))) {
      row[ColDfSl] = QStringLiteral("0");
      row[ColDfDj] = QStringLiteral("0");
    }
    // The running sums are rounded after each step so that they stay on cents.
    debits = round2(debits + d);
    credits = round2(credits + c);

    const QString head = QStringLiteral("对[第 ") + line(r) + QStringLiteral(" 行]的提醒：");
    if (d == 0 && c == 0) {
      ShowMessage(head + QStringLiteral("\n") + QStringLiteral("\n") +
                  QStringLiteral("不允许借贷方都为 0 ！"));
      return stop(r, ColJfJe);
    }
    const QString category = row[ColLb].trimmed();
    const bool debitSide = IsDebitSideText(row[ColFx]);
    // For categories "3" and "5", an amount on the side opposite to ColFx's direction needs a Yes.
    // Answering No puts the cursor on the debit cell when the debit is non-zero, else on the
    // credit cell.
    if ((category == QLatin1String("3") || category == QLatin1String("5")) &&
        ((!debitSide && d != 0) || (debitSide && c != 0))) {
      if (!AskYesNo(
              head + QStringLiteral("\n\n") + QStringLiteral("对于收支类科目，要求： ") +
              QStringLiteral("\n\n") + QStringLiteral("除了期末收支结转凭证外，   ") + QStringLiteral("\n") +
              QStringLiteral("（注：收支结转凭证在创建账套时已自动设置好了，") + QStringLiteral("\n") +
              QStringLiteral("　　　在期末处理时将会自动生成，不需要手工录入！）") + QStringLiteral("\n\n") +
              QStringLiteral("其他的凭证所记入的方向必须与正常余额方向一致，") + QStringLiteral("\n") +
              QStringLiteral("方能保证损益表/利润表的正确性！") + QStringLiteral("\n") +
              QStringLiteral("(不一致时可以以负数记入另一方向以使一致)") + QStringLiteral("\n\n") +
              QStringLiteral("仍然要保存吗？")))
        return stop(r, d != 0 ? ColJfJe : ColDfJe);
    }
    // When modifying, a line whose kjsx differs from the value read with it is refused. So is a
    // line whose fzsx was read as something other than empty or "0" and is now "0".
    if (in.state == EntryState::Modify) {
      const QString attr = row[ColKjsx], storedAttr = row.value(ColKjsxRead);
      if (attr != storedAttr) {
        ShowMessage(QStringLiteral("[第 ") + line(r) + QStringLiteral(" 行]") + QStringLiteral("\n\n") +
                    QStringLiteral("原来对该会计科目设置了某种属性，并且已经使用，后来又改成另一种属性，") +
                    QStringLiteral("\n") + QStringLiteral("导致非法！") + QStringLiteral("\n\n") +
                    QStringLiteral("请在会计科目栏按 F5 重新选择，系统将自动纠正该错误！"));
        return stop(r, ColKmMc);
      }
      const QString fzAttr = row[ColFzsx], storedFz = row.value(ColFzsxRead);
      if (fzAttr != storedFz && fzAttr == QLatin1String("0") && !storedFz.isEmpty() &&
          storedFz != QLatin1String("0")) {
        ShowMessage(QStringLiteral("[第 ") + line(r) + QStringLiteral(" 行]") + QStringLiteral("\n\n") +
                    QStringLiteral("原来对该辅助科目设置了币种属性，并且已经使用，后来又改变了设置，") +
                    QStringLiteral("\n") + QStringLiteral("导致非法！") + QStringLiteral("\n\n") +
                    QStringLiteral("请在辅助科目栏按 F5 重新选择，系统将自动纠正该错误！"));
        return stop(r, ColFzMc);
      }
    }
  }

  // Cursor (0, 0) stands for the voucher as a whole rather than for one line.
  if (round2(debits) != round2(credits)) {
    ShowMessage(QStringLiteral("借贷方不平衡 ！"));
    return stop(0, 0);
  }

  // This is a warning only and never stops the save. isMoneyAccount may be empty and is tested
  // before it is called. Codes are gathered into sets, so several lines on the same code and side
  // count once. For example, debits on A and B and credits on C and D, with one of them a money
  // account, give the warning.
  if (in.setKind != 1 && in.multiDebitCreditWarning) {
    bool money = false;
    QSet<QString> debitCodes, creditCodes;
    for (int r = 1; r < lines; ++r) {
      const QString code = cell(grid, r, ColKjdm).trimmed();
      if (in.isMoneyAccount && in.isMoneyAccount(code)) money = true;
      if (CellNumber(cell(grid, r, ColJfJe)) != 0) debitCodes.insert(code);
      if (CellNumber(cell(grid, r, ColDfJe)) != 0) creditCodes.insert(code);
    }
    if (money && debitCodes.size() > 1 && creditCodes.size() > 1)
      ShowMessage(
          QStringLiteral("应尽量少用多借多贷！\n\n为了计算现金流量表等的需要，应尽量少用多借多贷。\n没有多借"
                         "多贷的凭证，会使得计算"
                         "结果更加准确。\n\n注：同一明细会计科目在同一方向的只算一个，\n　　同一会计科目下有"
                         "多个辅助科目也只算一个。"
                         "\n\n★★★ 若不需要该提示的，可在[其他功能]-[运行参数设置]中去掉 ★★★"));
  }

  // The first invalid cell is found in column order: account name, auxiliary name, debit, credit.
  // The message depends on the column, and an invalid amount cell is told apart as a missing
  // counterpart or other missing auxiliary data.
  for (int r = 1; r < lines; ++r) {
    for (const int c : {ColKmMc, ColFzMc, ColJfJe, ColDfJe}) {
      if (IsCellValid(c, grid[r])) continue;
      const QStringList& row = grid[r];
      int attr = 0;
      readInt(row.value(ColKjsx), &attr);
      const QString p = row.value(ColKjdm).trimmed() + QStringLiteral(" ") + row.value(ColKmMc).trimmed() +
                        QStringLiteral(" 属性为：") + AttributeName(attr, false);
      const QString head = QStringLiteral("第") + line(r) + QStringLiteral("行非法！") +
                           QStringLiteral("\n") + QStringLiteral("\n");
      if (c == ColKmMc)
        ShowMessage(head + QStringLiteral("请在该行的[会计科目]栏处按 F5 重新选择一个会计科目！"));
      else if (c == ColFzMc)
        ShowMessage(head + QStringLiteral("该行的会计科目：") + p + QStringLiteral("\n") +
                    QStringLiteral("\n") + QStringLiteral("所以，请在该行的[辅助科目]栏处按 F5 或回车，") +
                    QStringLiteral("\n") + QStringLiteral("以便选择一个具体的辅助科目！") + kAddFromList);
      else if (CounterpartMissing(row))
        ShowMessage(
            head + QStringLiteral("该行的会计科目：") + p + QStringLiteral("  还缺少对方单位，") +
            QStringLiteral("\n") + QStringLiteral("\n") +
            QStringLiteral("所以，请在该行的借方或贷方金额栏处按 F5 ，") + QStringLiteral("\n") +
            QStringLiteral("在[对方单位]框中按 F5，从列表中选择一个对方单位（手工录入的名称无效）！") +
            kAddFromList);
      else
        ShowMessage(head + QStringLiteral("该行的会计科目：") + p +
                    QStringLiteral("  需要录入额外的辅助账数据，") + QStringLiteral("\n") +
                    QStringLiteral("\n") + QStringLiteral("所以，请在该行的借方或贷方金额栏处按 F5 ，") +
                    QStringLiteral("\n") + QStringLiteral("以便输入相应的辅助账数据！"));
      return stop(r, c);
    }
  }

  // Lines whose bz is "1" skip this check. For each side with a non-zero amount, the quantity must
  // not be 0, and amount ÷ quantity must lie within 0.01 of the price. For example, 100 ÷ 3 =
  // 33.3333: a price of 33.33 passes, but 33.35 is 0.0167 off and is refused.
  for (int r = 1; r < lines; ++r) {
    const QStringList& row = grid[r];
    if (!needsQuantity(row) || row.value(ColBz).trimmed() == QLatin1String("1")) continue;
    struct Side {
      int amount, quantity, price;
      const char* again;
    };
    for (const Side& s : {Side{ColJfJe, ColJfSl, ColJfDj, "请在借方处按 F5 重新输入！"},
                          Side{ColDfJe, ColDfSl, ColDfDj, "请在贷方处按 F5 重新输入！"}}) {
      const double a = round2(CellNumber(row.value(s.amount)));
      if (a == 0) continue;
      const double q = round4(CellNumber(row.value(s.quantity)));
      const double p = round4(CellNumber(row.value(s.price)));
      const QString head = QStringLiteral("第") + line(r) + QStringLiteral("行非法！") +
                           QStringLiteral("\n") + QStringLiteral("\n");
      if (q == 0) {
        ShowMessage(head + QStringLiteral("非调账情况下，数量(或外币)不能为 0 ！") + QStringLiteral("\n") +
                    QString::fromUtf8(s.again));
        return stop(r, s.amount);
      }
      const double unit = round4(a / q);
      if (round4(std::fabs(unit - p)) > 0.01) {
        const bool debit = s.amount == ColJfJe;
        ShowMessage(head +
                    (debit ? QStringLiteral("借方金额 ≠借方数量(或外币) ×借方单价(或汇率)")
                           : QStringLiteral("贷方金额 ≠贷方数量(或外币) ×贷方单价(或汇率)")) +
                    QStringLiteral("\n") + NumberCellText(a) + QStringLiteral("≠") + NumberCellText(q) +
                    QStringLiteral("×") + NumberCellText(p) + QStringLiteral("\n") +
                    QString::fromUtf8(s.again));
        return stop(r, s.amount);
      }
    }
  }
  return true;
}

namespace {

// A line's values as pzGL takes them; false when a number column holds
// something else.
struct LineValues {
  // One line's values in pzGL's own types. Text columns go through SqlQuoted and numbers through
  // SqlNumber when the SQL is built.
  QString zy, kjdm, qtxx1, qtxx2, bz;
  double debit = 0, credit = 0, debitQty = 0, debitPrice = 0, creditQty = 0, creditPrice = 0;
  int kjsx = 0, fzsx = 0;
  qlonglong fzdm1 = 0, fzdm2 = 0, id = 0;  // id 0: a new line
};

bool readLong(const QString& text, qlonglong* out) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (ok) *out = v;
  return ok;
}

// The row is taken by copy, so normalizing it leaves the grid unchanged. zy is cut to 120
// characters, while qtxx1, qtxx2 and bz are kept untrimmed. Every number column must parse. An
// empty ID means a new line (id 0); a non-empty ID must be a positive integer.
bool lineValues(QStringList row, LineValues* v) {
  NormalizeLineCells(row);
  v->zy = Left(row[ColZy].trimmed(), 120);
  v->kjdm = row[ColKjdm].trimmed();
  v->qtxx1 = row[ColQtxx1];
  v->qtxx2 = row[ColQtxx2];
  v->bz = row[ColBz];
  if (!readNumber(row[ColJfJe], &v->debit) || !readNumber(row[ColDfJe], &v->credit) ||
      !readNumber(row[ColJfSl], &v->debitQty) || !readNumber(row[ColJfDj], &v->debitPrice) ||
      !readNumber(row[ColDfSl], &v->creditQty) || !readNumber(row[ColDfDj], &v->creditPrice) ||
      !readInt(row[ColKjsx], &v->kjsx) || !readInt(row[ColFzsx], &v->fzsx) ||
      !readLong(row[ColFzdm1], &v->fzdm1) || !readLong(row[ColFzdm2], &v->fzdm2))
    return false;
  const QString id = row[ColId].trimmed();
  return id.isEmpty() || (readLong(id, &v->id) && v->id > 0);
}

// The order must match fieldNames(preparer) exactly, because updateSql pairs names and values by
// index. xh is the line's position in the voucher, starting at 1.
QStringList valueList(const WriteRequest& w, int xh, const LineValues& v, bool preparer) {
  QStringList out;
  out << QString::number(w.header.year) << QString::number(w.header.month) << QString::number(w.header.day)
      << QString::number(w.header.number) << QString::number(w.header.fjs) << QString::number(xh)
      << SqlQuoted(v.zy) << SqlNumber(v.debit) << SqlNumber(v.credit) << SqlQuoted(v.kjdm)
      << QString::number(v.kjsx) << QString::number(v.fzdm1) << QString::number(v.fzsx)
      << QString::number(v.fzdm2) << SqlQuoted(v.qtxx1) << SqlQuoted(v.qtxx2) << SqlNumber(v.debitQty)
      << SqlNumber(v.debitPrice) << SqlNumber(v.creditQty) << SqlNumber(v.creditPrice) << SqlQuoted(v.bz);
  if (preparer)
    out << SqlQuoted(w.preparer) << SqlQuoted(w.reviewer) << SqlQuoted(w.poster) << SqlQuoted(w.supervisor);
  return out;
}

// Both lists are built once. The four person columns come last, matching valueList.
const QStringList& fieldNames(bool preparer) {
  static const QStringList base{
      QStringLiteral("[year]"), QStringLiteral("[month]"), QStringLiteral("[day]"), QStringLiteral("pzh"),
      QStringLiteral("fjs"),    QStringLiteral("XhInPzh"), QStringLiteral("zy"),    QStringLiteral("jfJE"),
      QStringLiteral("dfJE"),   QStringLiteral("kjdm"),    QStringLiteral("kjsx"),  QStringLiteral("fzdm1"),
      QStringLiteral("fzsx"),   QStringLiteral("fzdm2"),   QStringLiteral("qtxx1"), QStringLiteral("qtxx2"),
      QStringLiteral("jfsl"),   QStringLiteral("jfdj"),    QStringLiteral("dfsl"),  QStringLiteral("dfdj"),
      QStringLiteral("bz")};
  static const QStringList full = base + QStringList{QStringLiteral("zdRen"), QStringLiteral("shRen"),
                                                     QStringLiteral("jzRen"), QStringLiteral("zgRen")};
  return preparer ? full : base;
}

QString insertSql(const WriteRequest& w, int xh, const LineValues& v, bool preparer) {
  return QStringLiteral("INSERT INTO pzGL (") + fieldNames(preparer).join(QLatin1Char(',')) +
         QStringLiteral(") VALUES (") + valueList(w, xh, v, preparer).join(QLatin1Char(',')) +
         QStringLiteral(")");
}

// Matches on the ID together with the old year, month and number. If another window removed or
// moved the line, zero rows are updated.
QString updateSql(const WriteRequest& w, int xh, const LineValues& v, bool preparer) {
  const QStringList names = fieldNames(preparer);
  const QStringList values = valueList(w, xh, v, preparer);
  QStringList sets;
  for (int i = 0; i < names.size(); ++i) sets << names[i] + QLatin1Char('=') + values[i];
  return QStringLiteral("UPDATE pzGL SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE (ID=") +
         QString::number(v.id) + QStringLiteral(") AND ([year]=") + QString::number(w.oldYear) +
         QStringLiteral(") AND ([month]=") + QString::number(w.oldMonth) + QStringLiteral(") AND (pzh=") +
         QString::number(w.oldNumber) + QStringLiteral(")");
}

}  // namespace

// Every line is read before the connection opens, so one bad cell means nothing is written. The
// person columns are written when adding, or when modifying with a preparerDialog other than
// Other. A jetdb::Error shows the database message and returns false before tx.commit is reached.
bool WriteVoucher(const WriteRequest& request, const LineGrid& grid) {
  QList<LineValues> lines;
  for (int r = 1; r < grid.size(); ++r) {
    LineValues v;
    if (!lineValues(grid[r], &v)) {
      ShowMessage(QStringLiteral("第 ") + line(r) + QStringLiteral(" 行含有不是数字的数据，无法保存！"));
      return false;
    }
    lines << v;
  }
  const bool preparer = request.state == EntryState::Add || request.preparerDialog != PreparerDialog::Other;

  DbConnection db;
  if (!OpenDbConnection(db, request.dbName)) return false;
  try {
    jetdb::Transaction tx(*db);
    if (request.state == EntryState::Add) {
      // Opens a gap at insertAt: with insertAt 5, the month's vouchers 5, 6 and 7 become 6, 7 and
      // 8 before the new lines go in.
      if (request.insertAt > 0)
        db->execute(
            QStringLiteral("UPDATE pzGL SET [pzh]=[pzh]+1 WHERE (year=%1) and (month=%2) and (pzh>=%3)")
                .arg(request.header.year)
                .arg(request.header.month)
                .arg(request.insertAt));
      for (int i = 0; i < lines.size(); ++i) db->execute(insertSql(request, i + 1, lines[i], preparer));
    } else {
      const QString oldKey = QStringLiteral("([year]=%1) AND ([month]=%2) AND (pzh=%3)")
                                 .arg(request.oldYear)
                                 .arg(request.oldMonth)
                                 .arg(request.oldNumber);
      QStringList kept;
      for (const LineValues& v : lines)
        if (v.id > 0) kept << QString::number(v.id);
      // Lines under the old key whose IDs are no longer in the grid are deleted first; with no
      // kept IDs, every line of the old voucher is deleted. The kept lines are updated onto the
      // new key afterwards.
      db->execute(QStringLiteral("DELETE FROM pzGL WHERE ") + oldKey +
                  (kept.isEmpty() ? QString()
                                  : QStringLiteral(" AND ID NOT IN (") + kept.join(QLatin1Char(',')) +
                                        QStringLiteral(")")));
      // lines[i] came from grid row i + 1, which holds its mark. Kept lines without a mark are not
      // touched, XhInPzh included.
      for (int i = 0; i < lines.size(); ++i) {
        const LineValues& v = lines[i];
        if (v.id == 0) {
          db->execute(insertSql(request, i + 1, v, preparer));
        } else if (grid[i + 1].value(ColMark) == QLatin1String("*")) {
          // A line another window removed meanwhile goes in again.
          if (db->execute(updateSql(request, i + 1, v, preparer)) == 0)
            db->execute(insertSql(request, i + 1, v, preparer));
        }
      }
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(request.dbName));
    return false;
  }
  return true;
}

}  // namespace pzsr
