/*
 * Generates, deletes and numbers the budget lines that sit inside vouchers, driven by the rules
 * stored in the set. MatchBudgetRule picks, for one voucher, the first active rule whose key text
 * and financial lines the voucher meets. ComputeBudgetAmounts sums that rule's amount sources, and
 * WriteBudgetLines turns the rule lines into budget lines. A rule is refused when its entry would
 * not balance or would leave out a line that needs a budget line. run does an optional deletion
 * and the generation for a month or one voucher in one transaction, and rolls both back when a
 * matched rule books on an account ChartLeaves faults. The numbering functions rewrite pzh2 from
 * the ys_pzh_pzh2 query, touching only lines whose number changes.
 */
#include "vouchers/BudgetEntries.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <memory>

#include "foundation/ChartLeaves.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyStrUtils.h"
#include "foundation/MyUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "vouchers/PzSrSave.h"

namespace {

// Every generated line gets this in bz. Deletion mode 1 removes only rows with bz='ys_auto', so
// deletionSql's literal must stay equal to this constant.
const QString kAutoMark = QStringLiteral("ys_auto");
const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");
// A rule side that accepts a voucher amount on either side, used by lineMet.
const QString kEither = QStringLiteral("借或贷");

const QString kNumberNote =
    QStringLiteral("注：由于预算号会随主号、凭证内容实时改变，且期末处理时会自动再次全面生成，");
const QString kNumberNote2 = QStringLiteral("　　故平时可以不用管、让其在期末处理时自动生成。");

// The text as a whole number for SQL, or nothing.
std::optional<int> wholeNumber(const QString& text) {
  // Trims first, so " 7 " gives 7, while "7a" or an empty text gives nothing. Year, month and pzh
  // are formatted into SQL only after passing through here.
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

jetdb::ConnectionPtr openSet(const QString& DbName) {
  const QString path = DbFilePath(DbName);
  // The password is chosen for this path before open reads DbPassword on the next line.
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

void openOn(jetdb::Dataset& q, const jetdb::ConnectionPtr& db, const QString& sql,
            const QStringList& params = {}) {
  // Parameters are bound before open, so the ys_pzh_pzh2 query gets its year and month.
  q.setConnection(db);
  q.setSql(sql);
  q.setParameterValues(params);
  q.open();
}

QString text(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asString(); }
// A null field reads as 0, so a missing amount or number never stops a loop.
qlonglong integer(jetdb::Dataset& q, const char* name) {
  const jetdb::Field f = q.fieldByName(QLatin1String(name));
  return f.isNull() ? 0 : f.asInteger();
}
double number(jetdb::Dataset& q, const char* name) {
  const jetdb::Field f = q.fieldByName(QLatin1String(name));
  return f.isNull() ? 0.0 : f.asFloat();
}

// A prefix test, so code 1218 matches a line on 121801. An empty code matches every line, because
// every string begins with the empty one.
bool anyLineBeginsWith(const QList<BudgetVoucherLine>& lines, const QString& code) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const BudgetVoucherLine& l) { return l.kjdm.startsWith(code); });
}

// The first group that holds code exactly among its codes.
const QStringList* groupOf(const QList<QStringList>& groups, const QString& code) {
  // Matches exactly, not by prefix. When a code sits in several groups, only the earliest loaded
  // group counts.
  for (const QStringList& g : groups)
    for (const QString& c : g)
      if (!c.isEmpty() && c == code) return &g;
  return nullptr;
}

// A prefix test like anyLineBeginsWith, but empty codes are skipped, so an empty group slot never
// covers everything.
bool underAny(const QString& account, const QStringList& codes) {
  return std::any_of(codes.begin(), codes.end(),
                     [&](const QString& c) { return !c.isEmpty() && account.startsWith(c); });
}

// The codes a rule line's financial account stands for: the code itself,
// then the codes of the first group that holds it.
QStringList accountCodes(const QString& kjdm, const QList<QStringList>& groups) {
  // Example: kjdm "1001 " with a group {"1001","1002",""} gives {"1001","1002"}. The group's empty
  // slots and repeats are dropped.
  const QString code = kjdm.trimmed();
  QStringList codes{code};
  if (const QStringList* g = groupOf(groups, code))
    for (const QString& c : *g)
      if (!c.isEmpty() && !codes.contains(c)) codes << c;
  return codes;
}

// The accounts an amount source sums: its codes as split, then, for each,
// the codes of the first group that holds it that no item begins with yet.
QStringList sourceItems(const QString& je2Calc, const QList<QStringList>& groups) {
  QStringList items(50);  // SplitList fills at most as many items as given
  // When SplitList fails, the whole text is treated as one item.
  if (!SplitList(je2Calc, QStringLiteral(","), items)) items = QStringList{je2Calc};
  items.removeAll(QString());
  for (QString& item : items) item = item.trimmed();
  const QStringList given = items;
  // Only the items as given look up groups, not the codes added on the way. A group code is
  // skipped when an item already begins with it. Example: "1218,1011" with a group {"1011","1012"}
  // gives {"1218","1011","1012"}.
  for (const QString& item : given) {
    const QStringList* g = groupOf(groups, item);
    if (!g) continue;
    for (const QString& raw : *g) {
      const QString c = raw.trimmed();
      if (c.isEmpty()) continue;
      if (std::none_of(items.begin(), items.end(), [&](const QString& it) { return it.startsWith(c); }))
        items << c;
    }
  }
  return items;
}

bool lineMet(const QList<BudgetVoucherLine>& voucher, const BudgetRuleLine& rl,
             const QList<QStringList>& groups) {
  // Met when some voucher line lies under one of the codes and has a nonzero amount on a side the
  // rule line allows. A 借 rule line is not met by a credit-only line.
  const QStringList codes = accountCodes(rl.kjdm, groups);
  const QString jd = rl.jd.trimmed();
  const bool debitSide = jd == kDebit || jd == kEither;
  const bool creditSide = jd == kCredit || jd == kEither;
  for (const BudgetVoucherLine& l : voucher) {
    if (!underAny(l.kjdm, codes)) continue;
    if ((l.jfje != 0 && debitSide) || (l.dfje != 0 && creditSide)) return true;
  }
  return false;
}

// A budget entry balances when its debits and credits agree to the cent.
bool balances(const QList<BudgetLineOut>& lines) {
  double debit = 0, credit = 0;
  // An empty list sums to zero on both sides and so balances. A match that writes no lines passes
  // this test.
  for (const BudgetLineOut& l : lines) (l.debit ? debit : credit) += l.amount;
  return RoundToDecimals(debit - credit, 2) == 0.0;
}

// The account's parent in the chart: the longest other code it begins with.
QString parentIn(const QHash<QString, int>& chart, const QString& account) {
  // Tries ever shorter prefixes, down to one character. For chart codes 5001 and 500101,
  // "50010102" gives "500101". When no prefix is in the chart, the result is empty.
  for (qsizetype n = account.size() - 1; n > 0; --n)
    if (chart.contains(account.left(n))) return account.left(n);
  return {};
}

// The accounts the active rules name, and the ones beside them: a code no
// rule names under a parent some of whose other sub-accounts a rule names
// (a sub-account added later, or one the rules forgot) cannot be told to
// need no budget line.
struct NamedAccounts {
  // The codes of every active rule's financial accounts, each widened by its group.
  QStringList named;
  // Points into the rule set's chart. The rule set must outlive this struct, as it does inside
  // MatchBudgetRule.
  const QHash<QString, int>* chart = nullptr;

  bool isNamed(const QString& account) const { return underAny(account, named); }
  // Example: named {"500101"} and a chart with 5001. Account 500102 is not named, but its parent
  // 5001 has the named sub-account 500101, so it is beside. An account with no parent in the chart
  // is never beside.
  bool besideNamed(const QString& account) const {
    if (!chart || isNamed(account)) return false;
    const QString parent = parentIn(*chart, account);
    return !parent.isEmpty() && std::any_of(named.begin(), named.end(), [&](const QString& c) {
      return c.size() > parent.size() && c.startsWith(parent);
    });
  }
  bool needsBudgetLine(const QString& account) const { return isNamed(account) || besideNamed(account); }
};

// Whether every voucher line that needs a budget line lies under one of the
// rule's financial accounts or amount sources, so that no part of the
// voucher is left out.
bool covers(const QList<BudgetVoucherLine>& voucher, const QList<BudgetRuleLine>& ruleLines,
            const NamedAccounts& named, const QList<QStringList>& groups) {
  // Both sides count as covered: the financial account codes, and the amount-source items of lines
  // that have a budget account.
  QStringList own;
  for (const BudgetRuleLine& rl : ruleLines) {
    if (!rl.kjdm.trimmed().isEmpty()) own << accountCodes(rl.kjdm, groups);
    if (!rl.kjdm2.trimmed().isEmpty() && !rl.je2Calc.trimmed().isEmpty())
      own << sourceItems(rl.je2Calc, groups);
  }
  return std::all_of(voucher.begin(), voucher.end(), [&](const BudgetVoucherLine& l) {
    // Lines with no amount on either side need nothing.
    if (l.jfje == 0 && l.dfje == 0) return true;
    return !named.needsBudgetLine(l.kjdm) || underAny(l.kjdm, own);
  });
}

QList<BudgetRuleLine> linesOf(const QList<BudgetRuleLine>& all, int bh) {
  QList<BudgetRuleLine> out;
  for (const BudgetRuleLine& l : all)
    if (l.bh == bh) out << l;
  // Stable, so lines with equal xh keep the order they were loaded in.
  std::stable_sort(out.begin(), out.end(),
                   [](const BudgetRuleLine& a, const BudgetRuleLine& b) { return a.xh < b.xh; });
  return out;
}

}  // namespace

QList<double> ComputeBudgetAmounts(const QList<BudgetVoucherLine>& VoucherLines,
                                   const QList<BudgetRuleLine>& RuleLines, const QList<QStringList>& Groups) {
  QList<double> amounts;
  for (const BudgetRuleLine& rl : RuleLines) {
    // One amount per leading line with a budget account. Counting stops at the first line without
    // one, so a budget account after a gap gets no amount.
    if (rl.kjdm2.trimmed().isEmpty()) break;
    amounts << 0.0;
  }
  // Every line is checked, including those past the gap. One budget account without a source makes
  // all amounts zero.
  for (const BudgetRuleLine& rl : RuleLines)
    if (!rl.kjdm2.trimmed().isEmpty() && rl.je2Calc.trimmed().isEmpty()) return amounts;  // to fill by hand

  for (int i = 0; i < amounts.size(); ++i) {
    const BudgetRuleLine& rl = RuleLines[i];
    const QStringList items = sourceItems(rl.je2Calc, Groups);
    const bool budgetDebit = rl.jd2.trimmed() == kDebit;
    double sum = 0;
    for (const QString& item : items)
      for (const BudgetVoucherLine& l : VoucherLines) {
        if (!l.kjdm.startsWith(item)) continue;
        if (l.jfje != 0) sum += budgetDebit ? l.jfje : -l.jfje;
        if (l.dfje != 0) sum += budgetDebit ? -l.dfje : l.dfje;
      }
    // Rounded to cents, so balances compares like with like.
    amounts[i] = RoundToDecimals(sum, 2);
  }
  return amounts;
}

QList<BudgetLineOut> WriteBudgetLines(const QList<BudgetVoucherLine>& VoucherLines, const BudgetRule& Rule,
                                      const QList<BudgetRuleLine>& RuleLines, const QList<double>& Amounts,
                                      const BudgetRuleSet& Rules) {
  QList<BudgetLineOut> out;
  const auto sxOf = [&](const QString& code) { return Rules.chartSx.value(code, 0); };
  // Stops at the shorter of the rule lines and the amounts, and at the first line without a budget
  // account, as ComputeBudgetAmounts does.
  for (int i = 0; i < RuleLines.size() && i < Amounts.size(); ++i) {
    const BudgetRuleLine& rl = RuleLines[i];
    const QString kjdm2 = rl.kjdm2.trimmed();
    if (kjdm2.isEmpty()) break;
    QString source = rl.je2Calc.trimmed();
    // When no voucher line uses the source, or the source lists several codes, the source is
    // swapped for the first other code, in the first group holding the source, that the voucher
    // does use. Example: source 1011, group {"1011","1021"}, voucher on 1021 gives 1021. Only that
    // one group is tried; if nothing fits, the source stays.
    if (!anyLineBeginsWith(VoucherLines, source) || source.contains(QLatin1Char(','))) {
      for (const QStringList& g : Rules.groups) {
        const bool holds = std::any_of(g.begin(), g.end(), [&](const QString& c) {
          return !c.trimmed().isEmpty() && source.startsWith(c.trimmed());
        });
        if (!holds) continue;
        for (const QString& raw : g) {
          const QString c = raw.trimmed();
          if (c.isEmpty() || source.startsWith(c)) continue;
          if (anyLineBeginsWith(VoucherLines, c)) {
            source = c;
            break;
          }
        }
        break;
      }
    }
    BudgetLineOut line;
    line.position = i + 1;
    line.zy = Rule.zy0;
    line.kjdm = kjdm2;
    line.kjsx = sxOf(kjdm2);
    line.debit = rl.jd2.trimmed() == kDebit;
    // A single code of at least two characters, on a rule line with no fzdm1_2, whose chart sx is
    // nonzero and equals the budget account's sx, gets one budget line per voucher line under it.
    // Each copy carries that line's fzdm1 and its amount on the budget side. Otherwise one line
    // takes Amounts[i].
    const bool single = source.size() >= 2 && !source.contains(QLatin1Char(','));
    const int budgetSx = sxOf(kjdm2);
    const bool perSource = single && rl.fzdm1_2 == 0 && budgetSx != 0 && Rules.chartSx.contains(source) &&
                           Rules.chartSx.value(source) == budgetSx;
    if (perSource) {
      for (const BudgetVoucherLine& l : VoucherLines) {
        if (!l.kjdm.startsWith(source)) continue;
        // Every copy keeps position i + 1, so they share one offset in appendLines.
        BudgetLineOut each = line;
        each.fzdm1 = l.fzdm1;
        each.amount = line.debit ? l.jfje : l.dfje;
        out << each;
      }
    } else {
      line.fzdm1 = rl.fzdm1_2;
      line.amount = Amounts[i];
      out << line;
    }
  }
  return out;
}

BudgetMatch MatchBudgetRule(const QList<BudgetVoucherLine>& VoucherLines, const BudgetRuleSet& Rules) {
  // The accounts the active rules name: a voucher line on one of them needs
  // its budget line from the rule that fits.
  QSet<int> active;
  // Rules.rules holds only unpaused rules, so lines of paused rules never feed the named accounts.
  for (const BudgetRule& rule : Rules.rules) active << rule.bh;
  NamedAccounts named;
  named.chart = &Rules.chartSx;
  for (const BudgetRuleLine& rl : Rules.lines)
    if (active.contains(rl.bh) && !rl.kjdm.trimmed().isEmpty())
      named.named << accountCodes(rl.kjdm, Rules.groups);
  named.named.removeDuplicates();

  BudgetMatch refused;
  for (const BudgetRule& rule : Rules.rules) {
    // A nonempty zyYes1 must appear in some line's zy, ignoring case. An empty key lets the rule
    // be tried on any voucher.
    const QString key = rule.zyYes1.trimmed();
    if (!key.isEmpty() &&
        std::none_of(VoucherLines.begin(), VoucherLines.end(),
                     [&](const BudgetVoucherLine& l) { return l.zy.contains(key, Qt::CaseInsensitive); }))
      continue;
    const QList<BudgetRuleLine> lines = linesOf(Rules.lines, rule.bh);
    bool any = false;
    bool all = true;
    // Lines without a financial account are skipped. A rule with none never matches, because any
    // stays false.
    for (const BudgetRuleLine& rl : lines) {
      if (rl.kjdm.trimmed().isEmpty()) continue;
      any = true;
      if (!lineMet(VoucherLines, rl, Rules.groups)) {
        all = false;
        break;
      }
    }
    if (!any || !all) continue;
    BudgetMatch match;
    match.bh = rule.bh;
    const int budgetLines = int(std::count_if(
        lines.begin(), lines.end(), [](const BudgetRuleLine& l) { return !l.kjdm2.trimmed().isEmpty(); }));
    // With fewer than two budget lines, match.lines stays empty; such a match balances trivially
    // and is returned with nothing to write.
    if (budgetLines >= 2)
      match.lines = WriteBudgetLines(VoucherLines, rule, lines,
                                     ComputeBudgetAmounts(VoucherLines, lines, Rules.groups), Rules);
    // A rule that would write an unbalanced entry, or leave a line that
    // needs a budget line out, does not fit this voucher.
    if (!balances(match.lines) || !covers(VoucherLines, lines, named, Rules.groups)) {
      // A refused rule does not end the search. A later rule that fits is returned as a new match,
      // which does not carry this flag.
      refused.refused = true;
      continue;
    }
    return match;
  }
  // No rule fits a voucher that touches what the rules name: a line beside
  // the named accounts may well need a budget line, so it is told.
  if (!refused.refused &&
      std::any_of(VoucherLines.begin(), VoucherLines.end(), [&](const BudgetVoucherLine& l) {
        return (l.jfje != 0 || l.dfje != 0) && named.isNamed(l.kjdm);
      }))
    for (const BudgetVoucherLine& l : VoucherLines)
      if ((l.jfje != 0 || l.dfje != 0) && named.besideNamed(l.kjdm) && !refused.unmatched.contains(l.kjdm))
        refused.unmatched << l.kjdm;
  return refused;
}

namespace {

BudgetRuleSet loadRules(const jetdb::ConnectionPtr& db) {
  BudgetRuleSet set;
  jetdb::Dataset q;
  // Rules changed or added in the editor come first; id keeps the rest stable.
  openOn(q, db, QStringLiteral("select * from pz2pzMcGL where (pause=false) order by addMode DESC, id"));
  for (q.first(); !q.eof(); q.next())
    set.rules << BudgetRule{int(integer(q, "bh")), int(integer(q, "addMode")), text(q, "zy0"),
                            text(q, "zy_yes1")};
  openOn(q, db, QStringLiteral("select * from pz2pzDyGL order by bh,xh"));
  for (q.first(); !q.eof(); q.next())
    set.lines << BudgetRuleLine{int(integer(q, "bh")), int(integer(q, "xh")), text(q, "jd"),
                                text(q, "kjdm"),       text(q, "jd2"),        text(q, "kjdm2"),
                                integer(q, "fzdm1_2"), text(q, "je2Calc")};
  openOn(q, db, QStringLiteral("select * from pz2pzKmGL order by id"));
  for (q.first(); !q.eof(); q.next()) {
    QStringList g;
    // Each group row gives six codes, kept even when empty; the users trim and skip empties.
    for (int k = 1; k <= 6; ++k) g << q.fieldByName(QStringLiteral("kjdm%1").arg(k)).asString();
    set.groups << g;
  }
  openOn(q, db, QStringLiteral("select dm,sx from kjkmGL order by dm"));
  for (q.first(); !q.eof(); q.next()) set.chartSx.insert(text(q, "dm"), int(integer(q, "sx")));
  return set;
}

// A voucher's lines together with the header fields taken from its first line.
struct Voucher {
  QList<BudgetVoucherLine> lines;
  // The fields a budget line takes from the voucher's first line.
  int year = 0, month = 0, day = 0, pzh = 0, fjs = 0;
  QString shRen, jzRen, zgRen;
};

// The month's vouchers (or voucher pzh) by number, lines in entry order.
std::map<int, Voucher> readVouchers(const jetdb::ConnectionPtr& db, int year, int month,
                                    std::optional<int> pzh) {
  jetdb::Dataset q;
  QString sql = QStringLiteral("select * from pzGL where (year=%1) and (month=%2)").arg(year).arg(month);
  if (pzh) sql += QStringLiteral(" and (pzh=%1)").arg(*pzh);
  openOn(q, db, sql + QStringLiteral(" order by pzh, XhinPzh, id"));
  std::map<int, Voucher> out;
  for (q.first(); !q.eof(); q.next()) {
    const int n = int(integer(q, "pzh"));
    // Only the first line of each number fills the header fields.
    auto [it, added] = out.try_emplace(n);
    Voucher& v = it->second;
    if (added) {
      v.year = year;
      v.month = month;
      v.day = int(integer(q, "day"));
      v.pzh = n;
      v.fjs = int(integer(q, "fjs"));
      v.shRen = text(q, "shRen");
      v.jzRen = text(q, "jzRen");
      v.zgRen = text(q, "zgRen");
    }
    v.lines << BudgetVoucherLine{text(q, "kjdm"), integer(q, "fzdm1"), number(q, "jfJE"), number(q, "dfJE"),
                                 text(q, "zy")};
  }
  return out;
}

void appendLines(const jetdb::ConnectionPtr& db, const Voucher& v, const QList<BudgetLineOut>& lines) {
  if (lines.isEmpty()) return;
  jetdb::Dataset q;
  // id=-1 opens an empty dataset just to append to.
  openOn(q, db, QStringLiteral("select * from pzGL where (id=-1)"));
  // Budget lines follow the voucher's own: with 3 lines there, position 2 is written as XhinPzh 5.
  const int before = int(v.lines.size());
  for (const BudgetLineOut& l : lines) {
    q.append();
    q.fieldByName(QStringLiteral("year")).setAsInteger(v.year);
    q.fieldByName(QStringLiteral("month")).setAsInteger(v.month);
    q.fieldByName(QStringLiteral("day")).setAsInteger(v.day);
    q.fieldByName(QStringLiteral("pzh")).setAsInteger(v.pzh);
    q.fieldByName(QStringLiteral("fjs")).setAsInteger(v.fjs);
    q.fieldByName(QStringLiteral("shRen")).setAsString(v.shRen);
    q.fieldByName(QStringLiteral("jzRen")).setAsString(v.jzRen);
    q.fieldByName(QStringLiteral("zgRen")).setAsString(v.zgRen);
    q.fieldByName(QStringLiteral("XhinPzh")).setAsInteger(before + l.position);
    q.fieldByName(QStringLiteral("zy")).setAsString(l.zy);
    q.fieldByName(QStringLiteral("kjdm")).setAsString(l.kjdm);
    q.fieldByName(QStringLiteral("kjsx")).setAsInteger(l.kjsx);
    q.fieldByName(QStringLiteral("fzdm1")).setAsInteger(l.fzdm1);
    q.fieldByName(QStringLiteral("jfJE")).setAsFloat(l.debit ? l.amount : 0.0);
    q.fieldByName(QStringLiteral("dfJE")).setAsFloat(l.debit ? 0.0 : l.amount);
    q.fieldByName(QStringLiteral("bz")).setAsString(kAutoMark);
    q.fieldByName(QStringLiteral("zdRen")).setAsString(OperatorName);
    q.fieldByName(QStringLiteral("IsAuto")).setAsBoolean(false);
    q.post();
  }
}

// Mode 1 deletes only lines marked as generated. Any other mode deletes every line whose account
// has lb > 6 in the chart, typed by hand or not.
QString deletionSql(int year, int month, int mode, std::optional<int> pzh) {
  QString where = QStringLiteral("([year]=%1) and ([month]=%2)").arg(year).arg(month);
  if (pzh) where += QStringLiteral(" and (pzh=%1)").arg(*pzh);
  if (mode == 1)
    return QStringLiteral("DELETE FROM pzGL WHERE ") + where + QStringLiteral(" and (bz='ys_auto')");
  return QStringLiteral("DELETE FROM pzGL WHERE ") + where +
         QStringLiteral(" and (kjdm IN (SELECT dm FROM kjkmGL WHERE lb>6))");
}

QString head(const QString& Year, const QString& Month) {
  return Year + QStringLiteral("年") + Month + QStringLiteral("月");
}

struct Generated {
  int matched = 0;        // vouchers that got their rule's lines
  QList<int> refused;     // vouchers no rule covers whole, by number
  QStringList unmatched;  // "n号凭证：codes" of vouchers no rule fits, with lines beside the named accounts
  QStringList unfit;      // rules that would write on a parent or a missing account
};

// Generates for the vouchers given, inside the caller's transaction.
Generated generate(const jetdb::ConnectionPtr& db, int year, int month, std::optional<int> pzh) {
  Generated out;
  const std::map<int, Voucher> vouchers = readVouchers(db, year, month, pzh);
  // An empty month or a missing voucher returns before the rules and chart are read.
  if (vouchers.empty()) return out;
  const BudgetRuleSet rules = loadRules(db);
  const ChartLeaves chart(db);
  for (const auto& [n, v] : vouchers) {
    const BudgetMatch m = MatchBudgetRule(v.lines, rules);
    if (m.refused) out.refused << n;
    if (!m.unmatched.isEmpty())
      out.unmatched << QString::number(n) + QStringLiteral("号凭证：") +
                           m.unmatched.join(QStringLiteral("、"));
    // A voucher with no matching rule (bh <= 0) gets nothing appended, though its refusal or
    // unmatched lines are still recorded above.
    if (m.bh <= 0) continue;
    // A rule that names a parent or a gone account writes nothing: the
    // generation is refused with the rule named.
    QStringList faults;
    // Each distinct fault is listed once. The rule's name is its zy0, taken from the last loaded
    // rule with that bh.
    for (const BudgetLineOut& l : m.lines) {
      const QString fault = chart.fault(l.kjdm);
      if (!fault.isEmpty() && !faults.contains(fault)) faults << fault;
    }
    if (!faults.isEmpty()) {
      QString name;
      for (const BudgetRule& r : rules.rules)
        if (r.bh == m.bh) name = r.zy0.trimmed();
      const QString text = QStringLiteral("规则[") + name + QStringLiteral("]（编号 ") +
                           QString::number(m.bh) + QStringLiteral("）：") + faults.join(QStringLiteral("；"));
      if (!out.unfit.contains(text)) out.unfit << text;
      // Other vouchers still get their lines here, but run rolls the whole transaction back when
      // any rule is unfit.
      continue;
    }
    ++out.matched;
    appendLines(db, v, m.lines);
  }
  return out;
}

void showDeleted(const QString& Year, const QString& Month, int Mode) {
  ShowMessage(head(Year, Month) + QStringLiteral("的预算分录") +
              (Mode == 1 ? QStringLiteral("（仅删除自动生成的）") : QStringLiteral("（全部）")) +
              QStringLiteral("删除完毕！"));
}

void showGenerated(const QString& Year, const QString& Month, const QString& Pzh, int matched) {
  // One voucher is told whether it got lines; a month is told that nothing matched, or how many
  // vouchers got lines.
  if (!Pzh.isEmpty()) {
    ShowMessage(head(Year, Month) + Pzh +
                (matched > 0 ? QStringLiteral("号凭证对应的预算分录已生成！")
                             : QStringLiteral("号凭证没有匹配的预算分录！")));
  } else if (matched < 1) {
    ShowMessage(head(Year, Month) + QStringLiteral("都没有匹配的预算分录！"));
  } else {
    ShowMessage(head(Year, Month) + QStringLiteral("共生成了预算分录数为：") + QString::number(matched));
  }
}

// The vouchers that got no budget lines because no rule covers them whole.
void showRefused(const QString& Year, const QString& Month, const QList<int>& refused) {
  QStringList numbers;
  for (int n : refused) numbers << QString::number(n);
  ShowWarning(head(Year, Month) + numbers.join(QStringLiteral("、")) +
              QStringLiteral("号凭证的财务分录没有能完整对应的匹配规则（预算分录会缺行或借贷不平），"
                             "未生成预算分录！\n请在[设置规则]中增加相应的规则，或手工录入预算分录。"));
}

// The vouchers no rule fits that book on a sub-account no rule names beside
// ones the rules name.
void showUnmatched(const QString& Year, const QString& Month, const QStringList& unmatched) {
  ShowWarning(
      head(Year, Month) +
      QStringLiteral("以下凭证中的科目没有匹配规则（其同级科目有匹配规则），未生成预算分录：\n\n") +
      unmatched.join(u'\n') +
      QStringLiteral("\n\n请在[设置规则]中增加相应的规则，或手工录入预算分录；不需要预算分录的可不必理会。"));
}

int run(const QString& DbName, const QString& Year, const QString& Month, const QString& Pzh,
        std::optional<int> deleteMode, bool ShowMsg) {
  const auto year = wholeNumber(Year), month = wholeNumber(Month);
  std::optional<int> pzh;
  if (!Pzh.isEmpty()) pzh = wholeNumber(Pzh);
  // A year, month or given voucher number that is not a whole number returns 0 before the set is
  // opened; a failure to open returns -1.
  if (!year || !month || (!Pzh.isEmpty() && !pzh)) return 0;
  jetdb::ConnectionPtr db;
  try {
    db = openSet(DbName);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbName);
    return -1;
  }
  // Deletion and generation share this transaction, so a rollback for an unfit rule undoes the
  // deletion too.
  jetdb::Transaction tx(*db);
  if (deleteMode) {
    // One voucher gives up only its own generated lines: the month's other
    // vouchers and lines typed by hand are not its to remove.
    if (pzh) deleteMode = 1;
    try {
      db->execute(deletionSql(*year, *month, *deleteMode, pzh));
    } catch (const jetdb::Error& e) {
      ShowError(head(Year, Month) + QStringLiteral("的预算分录删除失败，未生成预算分录：") + e.message());
      return -1;
    }
  }
  Generated done;
  bool any = true;
  try {
    if (pzh) {
      // For one voucher, whether it has lines. For a month, whether pzh_YMPzhALL lists any
      // voucher. Either way, generation is skipped when there is none.
      any = !readVouchers(db, *year, *month, pzh).empty();
    } else {
      jetdb::Dataset numbers;
      openOn(
          numbers, db,
          QStringLiteral("select * from pzh_YMPzhALL where (year=%1) and (month=%2)").arg(*year).arg(*month));
      any = !numbers.isEmpty();
    }
    if (any) done = generate(db, *year, *month, pzh);
    if (!done.unfit.isEmpty()) {
      tx.rollback();
      ShowError(head(Year, Month) +
                QStringLiteral("的预算分录没有生成（也没有删除任何分录），因为以下匹配规则的") +
                QStringLiteral("预算科目不是末级科目或已不存在：\n\n") + done.unfit.join(u'\n') +
                QStringLiteral("\n\n请到[设置规则]中把这些规则的科目改为末级科目后再生成。"));
      return -1;
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbName);
    return -1;
  }
  // Deletion is reported only for a whole month. The warnings below are shown even when ShowMsg is
  // false.
  if (deleteMode && !pzh && ShowMsg) showDeleted(Year, Month, *deleteMode);
  // A refused voucher of its own is not reported as matched or unmatched.
  if (any && ShowMsg && !(pzh && (!done.refused.isEmpty() || !done.unmatched.isEmpty())))
    showGenerated(Year, Month, Pzh, done.matched);
  if (!done.refused.isEmpty()) showRefused(Year, Month, done.refused);
  if (!done.unmatched.isEmpty()) showUnmatched(Year, Month, done.unmatched);
  // Returns the number of vouchers that got a rule's lines.
  return done.matched;
}

}  // namespace

// Errors from opening the set are not caught here; they reach the caller.
BudgetRuleSet LoadBudgetRules(const QString& DbName) { return loadRules(openSet(DbName)); }

bool DeleteBudgetEntries(const QString& DbName, const QString& Year, const QString& Month, int Mode,
                         bool ShowMsg, const QString& Pzh) {
  const auto year = wholeNumber(Year), month = wholeNumber(Month);
  std::optional<int> pzh;
  if (!Pzh.isEmpty()) pzh = wholeNumber(Pzh);
  if (!year || !month || (!Pzh.isEmpty() && !pzh)) return false;
  try {
    const jetdb::ConnectionPtr db = openSet(DbName);
    db->execute(deletionSql(*year, *month, Mode, pzh));
  } catch (const jetdb::Error& e) {
    ShowError(head(Year, Month) + QStringLiteral("的预算分录删除失败：") + e.message());
    return false;
  }
  if (ShowMsg) showDeleted(Year, Month, Mode);
  return true;
}

int GenerateBudgetEntriesVoucher(const QString& DbName, const QString& Year, const QString& Month,
                                 const QString& Pzh, bool ShowMsg) {
  // A blank number returns 0 without opening the set.
  if (Pzh.trimmed().isEmpty()) return 0;
  return run(DbName, Year, Month, Pzh.trimmed(), std::nullopt, ShowMsg);
}

int GenerateBudgetEntriesMonth(const QString& DbName, const QString& Year, const QString& Month,
                               bool ShowMsg) {
  return run(DbName, Year, Month, {}, std::nullopt, ShowMsg);
}

int RegenerateBudgetEntries(const QString& DbName, const QString& Year, const QString& Month,
                            const QString& Pzh, int Mode, bool ShowMsg) {
  // A blank Pzh regenerates the whole month. A given one keeps only mode 1, as run forces.
  return run(DbName, Year, Month, Pzh.trimmed(), Mode, ShowMsg);
}

bool MayNumberBudgetVouchers(const QString& DbName, const QString& Year, const QString& Month,
                             bool ClosedMonth, const QString& Pzh) {
  const auto year = wholeNumber(Year), month = wholeNumber(Month);
  std::optional<int> pzh;
  if (!Pzh.trimmed().isEmpty()) pzh = wholeNumber(Pzh);
  if (!year || !month || (!Pzh.trimmed().isEmpty() && !pzh)) return false;
  bool own = false, others = false;
  try {
    const jetdb::ConnectionPtr db = openSet(DbName);
    jetdb::Dataset q;
    QString sql = QStringLiteral("select distinct zdRen from pzGL where (year=%1) and (month=%2)")
                      .arg(*year)
                      .arg(*month);
    if (pzh) sql += QStringLiteral(" and (pzh=%1)").arg(*pzh);
    openOn(q, db, sql);
    for (q.first(); !q.eof(); q.next()) (pzsr::IsOwnVoucher(text(q, "zdRen")) ? own : others) = true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbName);
    return false;
  }
  using pzsr::VoucherAction;
  if (own && !pzsr::CheckVoucherRight(VoucherAction::Modify, true, ClosedMonth)) return false;
  if (others && !pzsr::CheckVoucherRight(VoucherAction::Modify, false, ClosedMonth)) return false;
  return true;
}

bool NumberBudgetVouchersMonth(const QString& DbName, const QString& Year, const QString& Month, bool ShowMsg,
                               std::optional<bool> ClosedMonth) {
  const auto year = wholeNumber(Year), month = wholeNumber(Month);
  if (!year || !month) return false;
  if (ClosedMonth && !MayNumberBudgetVouchers(DbName, Year, Month, *ClosedMonth)) return false;
  bool numbered = false;
  try {
    numbered = NumberBudgetVouchersMonthOn(openSet(DbName), *year, *month);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbName);
    return false;
  }
  if (!numbered) return false;
  if (ShowMsg)
    ShowMessage(Year + QStringLiteral("年") + Month + QStringLiteral("月的预算号生成完毕！\r\r") +
                kNumberNote + QStringLiteral("\r") + kNumberNote2);
  return true;
}

bool NumberBudgetVouchersMonthOn(const jetdb::ConnectionPtr& db, int year, int month) {
  jetdb::Transaction tx(*db);
  // The numbers the month gets as if cleared first, counted once per
  // voucher; only lines whose number changes are written, so a second run
  // writes nothing.
  jetdb::Dataset numbers;
  openOn(numbers, db, QStringLiteral("select * from ys_pzh_pzh2"),
         {QString::number(year), QString::number(month)});
  // Numbers from 1 by first appearance. Example: rows with pzh 3, 3, 7 give 3 to 1 and 7 to 2. A
  // voucher missing from the query gets 0 on its lines.
  QHash<qlonglong, int> given;
  for (numbers.first(); !numbers.eof(); numbers.next()) {
    const qlonglong pzh = integer(numbers, "pzh");
    if (!given.contains(pzh)) given.insert(pzh, int(given.size()) + 1);
  }
  jetdb::Dataset lines;
  openOn(lines, db,
         QStringLiteral("select id,pzh,pzh2 from pzGL where (year=%1) and (month=%2) order by pzh")
             .arg(year)
             .arg(month));
  for (lines.first(); !lines.eof(); lines.next()) {
    const int k = given.value(integer(lines, "pzh"), 0);
    if (integer(lines, "pzh2") == k) continue;
    lines.edit();
    lines.fieldByName(QStringLiteral("pzh2")).setAsInteger(k);
    lines.post();
  }
  tx.commit();
  // The zero numbers are committed even when the query gave no voucher and the result is false.
  // Errors are not caught here; they reach the caller.
  return !given.isEmpty();
}

int NumberBudgetVoucher(const QString& DbName, const QString& Year, const QString& Month, const QString& Pzh,
                        bool ShowMsg) {
  const auto year = wholeNumber(Year), month = wholeNumber(Month), pzh = wholeNumber(Pzh);
  if (!year || !month || !pzh) return 0;
  int number = 0;
  try {
    const jetdb::ConnectionPtr db = openSet(DbName);
    jetdb::Transaction tx(*db);
    jetdb::Dataset numbers;
    openOn(numbers, db, QStringLiteral("select * from ys_pzh_pzh2"),
           {QString::number(*year), QString::number(*month)});
    int position = 0;
    for (numbers.first(); !numbers.eof(); numbers.next()) {
      ++position;
      if (text(numbers, "pzh") == Pzh) number = position;
    }
    jetdb::Dataset lines;
    openOn(lines, db,
           QStringLiteral("select id,pzh2 from pzGL where (year=%1) and (month=%2) and (pzh=%3)")
               .arg(*year)
               .arg(*month)
               .arg(*pzh));
    for (lines.first(); !lines.eof(); lines.next()) {
      if (integer(lines, "pzh2") == number) continue;
      lines.edit();
      lines.fieldByName(QStringLiteral("pzh2")).setAsInteger(number);
      lines.post();
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbName);
    return 0;
  }
  if (ShowMsg)
    ShowMessage(head(Year, Month) + Pzh + QStringLiteral("号凭证对应的预算号为：") + QString::number(number) +
                QStringLiteral("号，已生成完毕！\r\r") + kNumberNote + QStringLiteral("\r") + kNumberNote2);
  // Returns 0 for a bad Year, Month or Pzh and on a database error.
  return number;
}
