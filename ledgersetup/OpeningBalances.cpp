#include "ledgersetup/OpeningBalances.h"

#include <algorithm>
#include <cmath>

#include "foundation/AccountSide.h"
#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "foundation/ProfitAccounts.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetValue.h"
#include "platform/db/Transaction.h"
#include "platform/os/Decimal15.h"

namespace opening {

void Table::setRowCount(int rows) {
  while (int(m_rows.size()) > rows) m_rows.removeLast();
  while (int(m_rows.size()) < rows) {
    QStringList r;
    for (int c = 0; c < ColumnCount; ++c) r << QString();
    m_rows << r;
  }
}

QString Table::cell(int col, int row) const {
  if (row < 0 || row >= int(m_rows.size()) || col < 0 || col >= ColumnCount) return {};
  return m_rows[row][col];
}

void Table::setCell(int col, int row, const QString& text) {
  if (row < 0 || row >= int(m_rows.size()) || col < 0 || col >= ColumnCount) return;
  m_rows[row][col] = text;
}

QString AccountsSql() { return QStringLiteral("select * from kjkmGL order by dm "); }

QString StartSumsSql(int year, int month) {
  return QStringLiteral(
             "select year,month,kjdm,sum(ncJE) as nc,sum(jfjeLJ) as jf,sum(dfjeLJ) as df,sum(JE) as yc from "
             "yeGL where (year=%1) and (month=%2)")
             .arg(year)
             .arg(month) +
         QStringLiteral("group by year,month,kjdm");
}

QString DuplicateRowsSql(int year) {
  return QStringLiteral(" SELECT [kjdm],count(*) AS cnt FROM yeGL WHERE (kjsx=0) and (year=%1)").arg(year) +
         QStringLiteral(" GROUP BY [kjdm] HAVING count(*)>=2");
}

namespace {

double readCell(const Cells& g, int col, int row) {
  double v = 0;
  if (!jetdb::parseNumber(g.cell(col, row).trimmed(), &v)) return 0;
  return v;
}

QString numberText(double v) { return jetdb::numberText(v); }

double identity(bool credit, double y, double d, double c, double m) {
  return RoundToDecimals(credit ? y - d + c - m : y + d - c - m, 2);
}

bool isNumberChar(QChar ch) { return ch == u'-' || ch == u'.' || ch.isDigit(); }

}  // namespace

bool IsAccountRow(const Cells& g, int row) {
  return row >= FirstAccountRow && row < g.rowCount() && !g.cell(ColCode, row).isEmpty();
}
bool IsLeaf(const Cells& g, int row) { return g.cell(ColNonLeaf, row).isEmpty(); }
bool HasAttribute(const Cells& g, int row) { return !g.cell(ColAttr, row).isEmpty(); }

bool AnyMarked(const Cells& g) {
  for (int r = FirstAccountRow; r < g.rowCount(); ++r)
    if (IsAccountRow(g, r) && g.cell(ColMark, r) == QLatin1String("*")) return true;
  return false;
}

void ClearRows(Cells& g) {
  for (int r = FirstAccountRow; r < g.rowCount(); ++r)
    for (int c = 1; c < ColumnCount; ++c) g.setCell(c, r, QString());
  g.setRowCount(FirstAccountRow + 1);
}

void FillRows(Cells& g, jetdb::Dataset& accounts, jetdb::Dataset& sums, int startMonth) {
  g.setRowCount(FirstAccountRow + 1);
  for (int c = 0; c < ColumnCount; ++c) g.setCell(c, FirstAccountRow, QString());
  int n = 0;
  for (accounts.first(); !accounts.eof(); accounts.next()) {
    ++n;
    const int row = FirstAccountRow + n - 1;
    if (g.rowCount() <= row) g.setRowCount(row + 1);
    const int level = int(accounts.fieldByName(QStringLiteral("jc")).asInteger());
    const bool leaf = accounts.fieldByName(QStringLiteral("mj")).asBoolean();
    const int sx = int(accounts.fieldByName(QStringLiteral("sx")).asInteger());
    g.setCell(0, row, QString::number(n));
    g.setCell(ColCode, row, accounts.fieldByName(QStringLiteral("dm")).asString().trimmed());
    g.setCell(ColName, row,
              QString(4 * qMax(0, level - 1), u' ') + accounts.fieldByName(QStringLiteral("mc")).asString());
    g.setCell(ColSide, row,
              IsDebitSide(accounts.fieldByName(QStringLiteral("fx"))) ? QStringLiteral("借")
                                                                      : QStringLiteral("贷"));
    g.setCell(ColNonLeaf, row, leaf ? QString() : QStringLiteral("否"));
    g.setCell(ColAttr, row, leaf ? AttributeName(sx, true) : QString());
    for (int c = 6; c <= 13; ++c) g.setCell(c, row, QString());
    g.setCell(ColCategory, row, accounts.fieldByName(QStringLiteral("lb")).asString());
    g.setCell(ColAttrCode, row, QString::number(sx));
  }
  for (sums.first(); !sums.eof(); sums.next()) {
    const QString code = sums.fieldByName(QStringLiteral("kjdm")).asString();
    const double nc = RoundToDecimals(sums.fieldByName(QStringLiteral("nc")).asFloat(), 2);
    const double jf = RoundToDecimals(sums.fieldByName(QStringLiteral("jf")).asFloat(), 2);
    const double df = RoundToDecimals(sums.fieldByName(QStringLiteral("df")).asFloat(), 2);
    const double yc = RoundToDecimals(sums.fieldByName(QStringLiteral("yc")).asFloat(), 2);
    for (int r = FirstAccountRow; r < g.rowCount(); ++r) {
      if (g.cell(ColCode, r) != code) continue;
      g.setCell(ColYear, r, numberText(nc));
      g.setCell(ColDebits, r, numberText(jf));
      g.setCell(ColCredits, r, numberText(df));
      g.setCell(ColMonth, r, numberText(yc));
      if (startMonth != 1) {
        const double d = identity(g.cell(ColSide, r) != QStringLiteral("借"), nc, jf, df, yc);
        if (d != 0) g.setCell(ColDiff, r, numberText(d));
      }
    }
  }
  RefreshTotals(g, 0, startMonth);
}

double RowDifference(Cells& g, int row, int startMonth) {
  for (int c = ColYear; c <= ColMonth; ++c) {
    const QString t = g.cell(c, row);
    bool dirty = false;
    for (int i = 0; i + 1 < t.size(); ++i)
      if (!isNumberChar(t[i])) dirty = true;
    if (!dirty) continue;
    QString kept;
    for (int i = 0; i + 2 < t.size(); ++i)
      if (isNumberChar(t[i])) kept += t[i];
    g.setCell(c, row, kept.isEmpty() ? QStringLiteral("0") : kept);
    g.setCell(ColDiff, row, QStringLiteral("*"));
  }
  if (startMonth <= 1 || row <= 1) return 0;
  const bool accountLeaf = IsAccountRow(g, row) && IsLeaf(g, row);
  if (row != 2 && row != 3 && !accountLeaf) return 0;
  bool credit;
  if (row == 2)
    credit = false;
  else if (row == 3)
    credit = true;
  else if (g.cell(ColSide, row) == QStringLiteral("借"))
    credit = false;
  else if (g.cell(ColSide, row) == QStringLiteral("贷"))
    credit = true;
  else
    return 0;
  return identity(
      credit, RoundToDecimals(readCell(g, ColYear, row), 2), RoundToDecimals(readCell(g, ColDebits, row), 2),
      RoundToDecimals(readCell(g, ColCredits, row), 2), RoundToDecimals(readCell(g, ColMonth, row), 2));
}

void SumColumn(Cells& g, int col) {
  double debit = 0, credit = 0;
  for (int r = FirstAccountRow; r < g.rowCount(); ++r) {
    if (!IsAccountRow(g, r)) continue;
    // Non-leaf rows hold no figures of their own: their children are summed.
    if (!IsLeaf(g, r)) continue;
    const double v = readCell(g, col, r);
    if (g.cell(ColSide, r) == QStringLiteral("借"))
      debit = RoundToDecimals(debit + v, 2);
    else
      credit = RoundToDecimals(credit + v, 2);
  }
  g.setCell(col, 2, numberText(debit));
  g.setCell(col, 3, numberText(credit));
  if (col == ColYear || col == ColMonth) {
    const double d = RoundToDecimals(debit - credit, 2);
    g.setCell(col, 4, d != 0 ? numberText(d) : QString());
  }
}

void SumParents(Cells& g, int col) {
  for (int p = FirstAccountRow; p < g.rowCount(); ++p) {
    if (!IsAccountRow(g, p) || IsLeaf(g, p)) continue;
    const QString code = g.cell(ColCode, p);
    double sum = 0;
    for (int r = p + 1; r < g.rowCount(); ++r) {
      if (!IsAccountRow(g, r) || !IsLeaf(g, r)) continue;
      if (g.cell(ColCode, r).startsWith(code)) sum = RoundToDecimals(sum + readCell(g, col, r), 2);
    }
    g.setCell(col, p, numberText(sum));
  }
}

void RefreshTotals(Cells& g, int col, int startMonth) {
  for (int c = ColYear; c <= ColMonth; ++c) {
    if (col != 0 && c != col) continue;
    SumParents(g, c);
    SumColumn(g, c);
  }
  if (startMonth != 1) {
    for (int r = 2; r <= 3; ++r) {
      const double d = RowDifference(g, r, startMonth);
      g.setCell(ColDiff, r, d != 0 ? numberText(d) : QString());
    }
    const bool off = !g.cell(ColYear, 4).isEmpty() || !g.cell(ColMonth, 4).isEmpty();
    g.setCell(ColDiff, 4, off ? QStringLiteral("不平") : QString());
  } else {
    g.setCell(ColDiff, 2, QString());
    g.setCell(ColDiff, 3, QString());
    g.setCell(ColDiff, 4, !g.cell(ColYear, 4).isEmpty() ? QStringLiteral("不平") : QString());
  }
}

void CellEdited(Cells& g, int col, int row, int startMonth) {
  RefreshTotals(g, col, startMonth);
  if (startMonth != 1) {
    const double d = RowDifference(g, row, startMonth);
    // The clean-up mark stays until the row balances.
    if (d != 0)
      g.setCell(ColDiff, row, numberText(d));
    else if (g.cell(ColDiff, row) != QLatin1String("*"))
      g.setCell(ColDiff, row, QString());
  }
}

bool CheckRows(const Cells& g, int startMonth, bool storedEmpty, const QStringList& profitAccounts,
               const QStringList& closingAccounts) {
  if (g.rowCount() <= FirstAccountRow || !IsAccountRow(g, FirstAccountRow)) {
    ShowMessage(QStringLiteral("没有任何会计科目！"));
    return false;
  }
  const QString sumNote = QStringLiteral(
      "！请见前两行！\r\r举例：\r银行存款属于借方余额的科目，\r如果只录入银行存款的数据，则肯定不平\r"
      "如果再录入贷方余额的科目[如：实收资本]"
      "，则可平衡\r\r请检查所有的科目是否录入完整，或者录入的数据是否准确");
  if (startMonth > 1) {
    for (int r = FirstAccountRow; r < g.rowCount(); ++r) {
      if (!IsAccountRow(g, r) || g.cell(ColDiff, r).isEmpty()) continue;
      ShowMessage(QStringLiteral("第 ") + g.cell(0, r).trimmed() + QStringLiteral(" 行的科目：") +
                  g.cell(ColCode, r).trimmed() + QStringLiteral(" ") + g.cell(ColName, r).trimmed() +
                  QStringLiteral(" 不平！") + QStringLiteral("\r\r") + QStringLiteral("注：") +
                  QStringLiteral("\r") + QStringLiteral("年初、借方、贷方、月初，这四列必须满足勾稽关系，") +
                  QStringLiteral("\r") + QStringLiteral("若只填写其中某一列，比如只填[月初]、则肯定不平，") +
                  QStringLiteral("\r") + QStringLiteral("[年初]、[月初]填写同一数字则可确保平衡。"));
      return false;
    }
    if (!g.cell(ColDiff, 2).isEmpty()) {
      ShowMessage(QStringLiteral("余额方向为借方的所有科目，自身必须平衡！请见前两行！"));
      return false;
    }
    if (!g.cell(ColDiff, 3).isEmpty()) {
      ShowMessage(QStringLiteral("余额方向为贷方的所有科目，自身必须平衡！请见前两行！"));
      return false;
    }
  }
  if (g.cell(ColYear, 2) != g.cell(ColYear, 3)) {
    ShowMessage(QStringLiteral("所有科目的年初借方余额必须等于贷方余额") + sumNote);
    return false;
  }
  if (startMonth > 1 && g.cell(ColMonth, 2) != g.cell(ColMonth, 3)) {
    ShowMessage(QStringLiteral("所有科目的月初借方余额必须等于贷方余额") + sumNote);
    return false;
  }
  if (startMonth > 1) {
    const QString fault = PreStartProfitFault(g, startMonth, profitAccounts, closingAccounts);
    if (!fault.isEmpty()) {
      const QString question = PreStartDirectBookingQuestion(g, profitAccounts, closingAccounts);
      if (question.isEmpty()) {
        ShowMessage(fault);
        return false;
      }
      // Only the user knows whether the amount went straight to those accounts.
      if (!AskYesNo(fault + question)) return false;
    }
  }
  if (!AnyMarked(g) && storedEmpty)
    ShowMessage(QStringLiteral("余额表为空！\r\r注：\r如果所有科目均无余额，则可以都不输入。"));
  return true;
}

namespace {

// An income or expense leaf with an amount on the side opposite its own.
struct OtherSideAccount {
  QString code, name;
  bool credit = false;  // its own side is the credit side
  double debits = 0, credits = 0;
  double other() const { return credit ? debits : credits; }
  double own() const { return credit ? credits : debits; }
  // Both columns less an amount move it from the other side onto the own
  // side as a negative figure: what the other side holds that is no
  // carry-forward, and a carry-forward booked on the own side (interest
  // income carried from 财务费用's debit). No more than the two columns hold.
  double room() const { return RoundToDecimals(debits + credits, 2); }
};

// A profit or closing account with cumulative figures.
struct ReceivingAccount {
  QString code, name;
  double debits = 0, credits = 0;
};

// The months before the start as the statements count them against what the
// profit accounts and the accounts they are closed into received.
struct PreStartFigures {
  double statement = 0;  // the normal sides of income and expense
  double received = 0;   // net credit of the profit and closing accounts
  double held = 0;       // what income and expense still hold
  double difference = 0;
  QList<OtherSideAccount> others;
  QList<ReceivingAccount> receiving;
};

bool UnderAny(const QString& code, const QStringList& prefixes) {
  for (const QString& p : prefixes)
    if (code.toUpper().startsWith(p)) return true;
  return false;
}

PreStartFigures ReadPreStart(const Cells& g, const QStringList& profitAccounts,
                             const QStringList& closingAccounts) {
  PreStartFigures f;
  long double normal = 0, received = 0, held = 0;
  for (int r = FirstAccountRow; r < g.rowCount(); ++r) {
    if (!IsAccountRow(g, r) || !IsLeaf(g, r)) continue;
    const QString code = g.cell(ColCode, r).trimmed();
    const double debits = RoundToDecimals(readCell(g, ColDebits, r), 2);
    const double credits = RoundToDecimals(readCell(g, ColCredits, r), 2);
    const QString category = g.cell(ColCategory, r).trimmed();
    if (category == QLatin1String("3") || category == QLatin1String("5")) {
      const bool credit = g.cell(ColSide, r) == QStringLiteral("贷");
      normal += credit ? credits : -debits;
      held += static_cast<long double>(credits) - debits;
      if ((credit ? debits : credits) != 0)
        f.others << OtherSideAccount{code, g.cell(ColName, r).trimmed(), credit, debits, credits};
      continue;
    }
    // Profit moved on from 本年利润 into the account the year end closes it
    // into (monthly, by some companies) was received all the same.
    if (UnderAny(code, profitAccounts) || UnderAny(code, closingAccounts)) {
      received += static_cast<long double>(credits) - debits;
      if (debits != 0 || credits != 0)
        f.receiving << ReceivingAccount{code, g.cell(ColName, r).trimmed(), debits, credits};
    }
  }
  f.statement = RoundToDecimals(double(normal), 2);
  f.received = RoundToDecimals(double(received), 2);
  f.held = RoundToDecimals(double(held), 2);
  f.difference = RoundToDecimals(f.statement - RoundToDecimals(double(received + held), 2), 2);
  return f;
}

// Non-carried movement on an expense's credit side (interest received)
// makes the profit read from the normal sides too small (difference below
// zero); on an income's debit side (returns) too large. The accounts of that
// side come first, and among them those whose other side exceeds their own:
// a carry-forward of the balance never leaves that much there.
int OtherSideTier(const OtherSideAccount& a, double difference) {
  return (a.credit == (difference > 0) ? 0 : 2) + (a.other() > a.own() ? 0 : 1);
}

void RankOtherSides(QList<OtherSideAccount>& accounts, double difference) {
  std::stable_sort(accounts.begin(), accounts.end(),
                   [&](const OtherSideAccount& a, const OtherSideAccount& b) {
                     return OtherSideTier(a, difference) < OtherSideTier(b, difference);
                   });
}

// Only an account of the side the difference points to can hold it. The
// figures single one out when it is the only one, or the only one whose
// other side exceeds its own, and its columns can hold the whole difference;
// a carried account's two sides are equal, so among carried accounts
// nothing tells which one holds the amount.
bool SingledOut(const QList<OtherSideAccount>& ranked, double difference) {
  if (ranked.isEmpty() || OtherSideTier(ranked.first(), difference) > 1) return false;
  if (ranked.first().room() < std::abs(difference)) return false;
  return ranked.size() == 1 ||
         OtherSideTier(ranked.at(1), difference) > OtherSideTier(ranked.first(), difference);
}

QString Amount(double v) { return ShownAmount(numberText(v)); }

// The entry as a rule for whichever account holds the difference, when the
// figures cannot tell which one it is; when no account's columns can hold
// all of it, only the rule for an amount spread over several.
QString RemedyRule(double difference, int startMonth, bool oneCanHold) {
  const QString p = QString::number(startMonth) + QStringLiteral("月初");
  const QString total = Amount(std::abs(difference));
  const QString columns =
      QStringLiteral("[") + p + QStringLiteral("借方累计]、[") + p + QStringLiteral("贷方累计]");
  const QString share = QStringLiteral(
      "一个科目所含的金额，是它另一方向上不是结转的金额，加上它正常方向上的结转金额"
      "（如利息收入结转时记在财务费用借方的金额）。");
  if (!oneCanHold)
    return QStringLiteral("以上没有一个科目的累计数容得下全部 ") + total +
           QStringLiteral("，这笔金额分在几个科目。\r请逐一查明每个科目所含的金额，在该科目的") + columns +
           QStringLiteral("两列各减去它，\r各科目所减合计 ") + total + QStringLiteral("（[年初余额]、[") + p +
           QStringLiteral("余额]不变），两者即相等。\r") + share;
  return QStringLiteral("请先查明不是结转的金额记在哪个科目，再在该科目的") + columns +
         QStringLiteral("两列各减 ") + total + QStringLiteral("\r（[年初余额]、[") + p +
         QStringLiteral("余额]不变），两者即相等。") +
         QStringLiteral("\r若这笔金额分在几个科目，每个科目两列各减它所含的金额，合计 ") + total +
         QStringLiteral("。\r") + share;
}

// The entry that moves the difference out of the other side of an account
// of the side it points to and onto its own side as a negative amount: both
// cumulative columns go down by it, so the month opening stays.
QString RemedyEntry(const OtherSideAccount& a, double difference, int startMonth) {
  const double shift = -std::abs(difference);
  const double debits = RoundToDecimals(a.debits + shift, 2);
  const double credits = RoundToDecimals(a.credits + shift, 2);
  const QString p = QString::number(startMonth) + QStringLiteral("月初");
  return QStringLiteral("例如这笔金额在 ") + a.code + u' ' + a.name + QStringLiteral(" 时，请在该科目的\r[") +
         p + QStringLiteral("借方累计]列录入 ") + Amount(debits) + QStringLiteral("，[") + p +
         QStringLiteral("贷方累计]列录入 ") + Amount(credits) + QStringLiteral("\r（两列各减 ") +
         Amount(-shift) + QStringLiteral("，[年初余额]、[") + p + QStringLiteral("余额]不变），两者即相等。");
}

constexpr int kNamed = 10;

// The candidates of the side at fault with their other-side totals, when
// the figures cannot single one out; empty when they can.
QString CandidatesText(const QList<OtherSideAccount>& others, double d, int startMonth) {
  QList<OtherSideAccount> candidates;
  for (const OtherSideAccount& a : others)
    if (a.credit == (d > 0)) candidates << a;
  bool oneCanHold = false;
  for (const OtherSideAccount& a : candidates) oneCanHold = oneCanHold || a.room() >= std::abs(d);
  // One candidate that cannot hold it all is no better told than several.
  if (candidates.size() <= 1 && oneCanHold) return {};
  if (candidates.isEmpty()) return {};
  // No worked figures: they would fit the first candidate, which may be the wrong one.
  const QString other = d > 0 ? QStringLiteral("借方累计 ") : QStringLiteral("贷方累计 ");
  QString text = candidates.size() == 1
                     ? QStringLiteral(
                           "\r\r报表把收入、费用科目另一方向的累计数视为结转。以下科目的另一方向有累计数，但"
                           "容不下全部 ") +
                           Amount(std::abs(d)) + QStringLiteral("，这笔金额不全在这个科目：\r")
                     : QStringLiteral("\r\r报表把收入、费用科目另一方向的累计数视为结转。以下 ") +
                           QString::number(candidates.size()) +
                           QStringLiteral(
                               " 个科目的另一方向都有累计数，这笔金额可能在其中任何一个或几个科目，"
                               "从余额表的数字上无法判断是哪一个：\r");
  QStringList named;
  for (int i = 0; i < candidates.size() && i < kNamed; ++i)
    named << candidates.at(i).code + u' ' + candidates.at(i).name + QStringLiteral("　") + other +
                 Amount(candidates.at(i).other());
  text += named.join(QStringLiteral("\r"));
  if (candidates.size() > kNamed)
    text += QStringLiteral("\r……等共 ") + QString::number(candidates.size()) + QStringLiteral(" 个科目");
  text += (d > 0 ? QStringLiteral("\r\r不是结转的金额（如记入收入借方的销售退回）应从借方移出，")
                 : QStringLiteral("\r\r不是结转的金额（如记入费用贷方的利息收入、费用退回）应从贷方移出，")) +
          QStringLiteral("\r以负数录入该科目正常方向的累计数。") + RemedyRule(d, startMonth, oneCanHold);
  return text;
}

}  // namespace

QString PreStartProfitFault(const Cells& g, int startMonth, const QStringList& profitAccounts,
                            const QStringList& closingAccounts) {
  // Without an account the carry-forward books into, what was carried cannot be told.
  if (profitAccounts.isEmpty()) return {};
  PreStartFigures f = ReadPreStart(g, profitAccounts, closingAccounts);
  const double d = f.difference;
  if (d == 0) return {};
  RankOtherSides(f.others, d);
  QString text =
      QStringLiteral(
          "启用月以前各月的损益与本年利润不符！\r\r按收入、费用科目正常方向的累计数，启用月以前的利润为 ") +
      Amount(f.statement) + QStringLiteral("；\r本年利润科目累计转入 ") + Amount(f.received);
  if (f.held != 0)
    text += QStringLiteral("，收入、费用科目尚未结转 ") + Amount(f.held) + QStringLiteral("，合计 ") +
            Amount(RoundToDecimals(f.received + f.held, 2));
  text += QStringLiteral("；\r两者相差 ") + Amount(d) + QStringLiteral("。");
  if (!SingledOut(f.others, d)) {
    const QString candidates = CandidatesText(f.others, d, startMonth);
    if (!candidates.isEmpty()) return text + candidates;
  }
  const QList<OtherSideAccount>& others = f.others;
  if (!others.isEmpty()) {
    QStringList named;
    for (int i = 0; i < others.size() && i < kNamed; ++i) {
      const OtherSideAccount& a = others.at(i);
      named << a.code + u' ' + a.name +
                   (a.credit ? QStringLiteral("　借方累计 ") : QStringLiteral("　贷方累计 ")) +
                   Amount(a.other());
    }
    text += QStringLiteral(
                "\r\r报表把收入、费用科目另一方向的累计数视为结转，以下科目的另一方向有累计数"
                "（最可能含有不是结转的金额的排在前面）：\r") +
            named.join(QStringLiteral("\r"));
    if (others.size() > kNamed)
      text += QStringLiteral("\r……等共 ") + QString::number(others.size()) + QStringLiteral(" 个科目");
  }
  text += QStringLiteral(
      "\r\r请把其中不是结转的金额（如记入费用贷方的利息收入）从另一方向移出，\r"
      "以负数录入该科目正常方向的累计数，使两者相等。");
  if (SingledOut(others, d)) text += QStringLiteral("\r") + RemedyEntry(others.first(), d, startMonth);
  return text;
}

QString PreStartDirectBookingQuestion(const Cells& g, const QStringList& profitAccounts,
                                      const QStringList& closingAccounts) {
  if (profitAccounts.isEmpty()) return {};
  const PreStartFigures f = ReadPreStart(g, profitAccounts, closingAccounts);
  const double d = f.difference;
  if (d == 0) return {};
  // Received short (d above zero): debits booked straight onto those
  // accounts; received too much: credits. They must hold that much.
  double room = 0;
  QStringList named;
  for (const ReceivingAccount& a : f.receiving) {
    const double side = d > 0 ? a.debits : a.credits;
    if (side == 0) continue;
    room = RoundToDecimals(room + side, 2);
    named << a.code + u' ' + a.name;
  }
  if (room < std::abs(d)) return {};
  return QStringLiteral("\r\r相差的金额也可能不在收入、费用科目：启用月以前直接记入 ") +
         named.join(QStringLiteral("、")) + (d > 0 ? QStringLiteral(" 借方") : QStringLiteral(" 贷方")) +
         QStringLiteral(
             "、没有经过收入、费用科目的金额，利润表本来就不含它。\r"
             "如果相差的 ") +
         Amount(std::abs(d)) +
         QStringLiteral(
             " 全是这样的金额，余额表不必修改，请点[是]；\r"
             "否则请点[否]，按上面的说明修改后再检测（其中只有一部分是这样的金额时，"
             "先改好其余部分）。\r\r相差的金额全是直接记入上述科目的吗？");
}

ProfitReceivers ReadProfitAccounts(const QString& dbName) {
  const QString path = DbFilePath(dbName, 0);
  SelectDbPassword(path);
  const auto db = jetdb::Connection::open(path, DbPassword);
  ProfitReceivers r;
  r.profits = ProfitAccountCodes(db);
  r.closing = ProfitClosingCodes(db, r.profits);
  return r;
}

QString IdentityText(bool creditSide, int startMonth) {
  if (startMonth == 1) return {};
  const QString p = QString::number(startMonth) + QStringLiteral("月初");
  if (!creditSide)
    return QStringLiteral("年初余额列 ＋ ") + p + QStringLiteral("借方累计列 － ") + p +
           QStringLiteral("贷方累计列 ＝ ") + p + QStringLiteral("余额列");
  return QStringLiteral("年初余额列 － ") + p + QStringLiteral("借方累计列 ＋ ") + p +
         QStringLiteral("贷方累计列 ＝ ") + p + QStringLiteral("余额列");
}

QString ShownAmount(const QString& cellText) { return FormatAmountText(cellText, 2); }

QList<SaveRow> MarkedRows(Cells& g, int startMonth) {
  QList<SaveRow> out;
  for (int r = FirstAccountRow; r < g.rowCount(); ++r) {
    if (!IsAccountRow(g, r) || !IsLeaf(g, r) || HasAttribute(g, r)) continue;
    if (g.cell(ColMark, r) != QLatin1String("*")) continue;
    if (startMonth == 1) g.setCell(ColMonth, r, g.cell(ColYear, r));
    SaveRow s;
    s.code = g.cell(ColCode, r);
    s.yearOpening = RoundToDecimals(readCell(g, ColYear, r), 2);
    s.debits = startMonth == 1 ? 0 : RoundToDecimals(readCell(g, ColDebits, r), 2);
    s.credits = startMonth == 1 ? 0 : RoundToDecimals(readCell(g, ColCredits, r), 2);
    s.monthOpening = startMonth == 1 ? s.yearOpening : RoundToDecimals(readCell(g, ColMonth, r), 2);
    out << s;
  }
  return out;
}

void SaveRows(const QString& dbName, int year, int month, const QList<SaveRow>& rows) {
  const QString path = DbFilePath(dbName, 0);
  SelectDbPassword(path);
  auto db = jetdb::Connection::open(path, DbPassword);
  const QString period = QStringLiteral("(year=%1) and (month=%2)").arg(year).arg(month);
  jetdb::Transaction tx(*db);
  for (const SaveRow& s : rows) {
    const QString where = period + QStringLiteral(" and (kjdm=") + SqlQuoted(s.code) + QStringLiteral(")");
    // The row kept: the first without item, else the first of the account.
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(QStringLiteral("select ID from yeGL where ") + where +
             QStringLiteral(" order by iif(fzdm1=0,0,1), ID"));
    q.open();
    const bool found = !q.isEmpty();
    const QString keptId = found ? q.fieldByName(QStringLiteral("ID")).asString() : QString();
    q.close();
    // Other rows of the account would add to the figure the grid showed.
    db->execute(
        QStringLiteral("DELETE * FROM yeGL WHERE ") + where +
        (found && !s.isZero() ? QStringLiteral(" and (ID<>") + keptId + QStringLiteral(")") : QString()));
    if (s.isZero()) continue;
    const QString values = QStringLiteral("fzdm1=0, fzsx=0, kjsx=0, ncJE=%1, jfjeLJ=%2, dfjeLJ=%3, JE=%4")
                               .arg(SqlNumber(s.yearOpening), SqlNumber(s.debits), SqlNumber(s.credits),
                                    SqlNumber(s.monthOpening));
    if (found)
      db->execute(QStringLiteral("UPDATE yeGL SET ") + values + QStringLiteral(" WHERE ID=") + keptId);
    else
      db->execute(
          QStringLiteral("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,jfjeLJ,dfjeLJ,JE) "
                         "VALUES (%1,%2,")
              .arg(year)
              .arg(month) +
          SqlQuoted(s.code) +
          QStringLiteral(",0,0,0,%1,%2,%3,%4)")
              .arg(SqlNumber(s.yearOpening), SqlNumber(s.debits), SqlNumber(s.credits),
                   SqlNumber(s.monthOpening)));
  }
  tx.commit();
}

}  // namespace opening
