// The custom, carry-forward and offset classes of the automatic vouchers.

#include <QSet>
#include <algorithm>
#include <exception>
#include <optional>

#include "foundation/AmountText.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherGen.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetFunctions.h"

namespace {

const QString kBalancing = QStringLiteral("平衡数");

double R2(double v) { return RoundToDecimals(v, 2); }
double R4(double v) { return RoundToDecimals(v, 4); }

QString Folded(const QString& code) { return code.trimmed().toUpper(); }

// A plain number written in a definition; nothing for any other text.
std::optional<double> PlainNumber(const QString& text) {
  QString cleaned;
  if (!CleanAmountText(text, &cleaned)) return std::nullopt;
  if (cleaned.isEmpty() || cleaned == QLatin1String("-") || cleaned == QLatin1String("+"))
    return std::nullopt;
  bool ok = false;
  const double v = cleaned.toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

QString FormulaText(const QString& text) {
  QString t = text.trimmed();
  t.replace(QStringLiteral("？"), QStringLiteral("?"));
  return t;
}

// One side's figure of a custom line: a formula ("?…") evaluated, a plain
// number taken as it is, anything else 0.
double SideValue(AutoVoucherRun& run, const QString& text, bool& error) {
  if (text.startsWith(QLatin1Char('?'))) return EvalAutoVoucherFormula(run.pe.formulas, text, error);
  return PlainNumber(text).value_or(0.0);
}

QSet<QString> ListedCodes(const QList<AutoVoucherDetail>& lines, QStringList* codes) {
  QSet<QString> set;
  for (const AutoVoucherDetail& d : lines) {
    const QString c = Folded(d.fromKjdm);
    if (c.isEmpty() || set.contains(c)) continue;
    set.insert(c);
    *codes << c;
  }
  return set;
}

}  // namespace

void GenCustomAutoVoucher(AutoVoucherRun& run, const AutoVoucherHead& head,
                          const QList<AutoVoucherDetail>& details) {
  struct Balancing {
    AutoVoucherLine line;
    bool credit = false;
  };
  std::optional<Balancing> balancing;
  QList<AutoVoucherLine> lines;
  double D = 0, C = 0;
  bool failed = false;
  for (const AutoVoucherDetail& d : details) {
    const QString jfText = FormulaText(d.zdy_jfje);
    const QString dfText = FormulaText(d.zdy_dfje);
    AutoVoucherLine line;
    line.xh = d.zdy_XhInBH;
    line.zy = d.zdy_zy1.trimmed().isEmpty() ? head.zy0 : d.zdy_zy1;
    line.kjdm = d.zdy_Kjdm;
    line.fzdm1 = d.zdy_Fzdm1;
    const ChartEntry* account = run.Account(d.zdy_Kjdm);
    line.kjsx = account ? account->sx : 0;
    if (line.kjsx > 0 && d.zdy_Fzdm1 > 0) {
      const ItemEntry* item = run.Item(d.zdy_Fzdm1);
      line.fzsx = item ? item->sx : 0;
    }
    if (jfText.isEmpty() && dfText.isEmpty()) continue;
    if (jfText == kBalancing || dfText == kBalancing) {
      balancing = Balancing{line, dfText == kBalancing};
      continue;
    }
    // Each side on its own: a formula is evaluated, a plain number is the
    // side's amount, so a number beside a formula is not lost.
    try {
      line.jfje = R2(SideValue(run, jfText, failed));
      line.dfje = R2(SideValue(run, dfText, failed));
      line.jfsl = R4(SideValue(run, FormulaText(d.zdy_jfsl), failed));
      line.dfsl = R4(SideValue(run, FormulaText(d.zdy_dfsl), failed));
    } catch (const std::exception&) {
      failed = true;
    }
    if (failed) break;
    if (line.jfsl != 0) line.jfdj = R4(line.jfje / line.jfsl);
    if (line.dfsl != 0) line.dfdj = R4(line.dfje / line.dfsl);
    D += line.jfje;
    C += line.dfje;
    if (line.jfje != 0 || line.dfje != 0) {
      lines << line;
      run.pe.ProgressStep();
    }
  }
  D = R2(D);
  C = R2(C);
  if (failed) {
    run.pe.NoteProblem();
    run.pe.Memo(QStringLiteral("　▲错误："));
    run.pe.Memo(QStringLiteral("　　[") + head.zy0 + QStringLiteral("] 错误，没有自动生成，"));
    run.pe.Memo(QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查。"));
    run.pe.Memo(QString());
    return;
  }
  if (balancing && R2(C - D) != 0) {
    AutoVoucherLine b = balancing->line;
    if (balancing->credit)
      b.dfje = R2(D - C);
    else
      b.jfje = R2(C - D);
    lines << b;
  }
  if (lines.isEmpty()) {
    run.pe.Memo(QStringLiteral("　△提示："));
    run.pe.Memo(QStringLiteral("　　[") + head.zy0 + QStringLiteral("] 生成后没有数据，故没有生成凭证。"));
    run.pe.Memo(QString());
    return;
  }
  run.Book(lines, head.fjs, head.zy0);
}

namespace {

struct BalanceRow {
  QString kjdm;
  qint64 fzdm1 = 0;
  double SL = 0, JE = 0, slYE = 0, jeYE = 0;
  int kjfx = 1;
  int kjsx = 0;
  int fzsx = 0;
};

void SortByCodeAndItem(QList<BalanceRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const BalanceRow& a, const BalanceRow& b) {
    const QString x = Folded(a.kjdm), y = Folded(b.kjdm);
    return x != y ? x < y : a.fzdm1 < b.fzdm1;
  });
}

int NormalSide(const jetdb::Field& f) {
  // A code missing from the chart counts as credit-normal, as the balance
  // queries take it.
  return f.isNull() ? 1 : int(f.asInteger());
}

// A carried account's line and, when the receiving account has an
// attribute, the receiving line beside it (quantities carried for goods).
template <typename CarriedRow>
void AppendCarriedLines(QList<AutoVoucherLine>& lines, const AutoVoucherHead& head, const CarriedRow& r,
                        int p, double a, double qty, double u, int T, bool toCredit) {
  AutoVoucherLine row;
  row.xh = p;
  row.zy = head.zy0;
  row.kjdm = r.kjdm;
  row.fzdm1 = r.fzdm1;
  row.kjsx = r.kjsx;
  row.fzsx = r.fzsx;
  if (toCredit) {
    row.jfje = a;
    row.jfsl = qty;
    row.jfdj = u;
  } else {
    row.dfje = a;
    row.dfsl = qty;
    row.dfdj = u;
  }
  row.adjustment = qty == 0 && (r.kjsx == 4 || r.fzsx == 1);
  lines << row;
  if (T != 0) {
    AutoVoucherLine t;
    t.xh = toCredit ? p + 1 : 0;
    t.zy = head.zy0;
    t.kjdm = head.toKjdm;
    t.fzdm1 = r.fzdm1;
    t.fzsx = r.fzsx;
    t.kjsx = T;
    double tq = 0, tu = 0;
    if (T == 4) {
      tq = qty == 0 ? 1 : qty;
      tu = qty == 0 ? a : u;
    }
    if (toCredit) {
      t.dfje = a;
      t.dfsl = tq;
      t.dfdj = tu;
    } else {
      t.jfje = a;
      t.jfsl = tq;
      t.jfdj = tu;
    }
    lines << t;
  }
}

}  // namespace

void GenCarryForwardByBalance(AutoVoucherRun& run, const AutoVoucherHead& head,
                              const QList<AutoVoucherDetail>& details) {
  const PeriodEndContext& pe = run.pe;
  int by = pe.year, bm = pe.month;
  if (head.toUseYe == 2) PreviousPeriod(pe.beginYear, pe.beginMonth, pe.year, pe.month, by, bm, true);
  const bool opening = head.toUseYe == 2 && pe.year == pe.beginYear && pe.month == pe.beginMonth;

  QStringList codes;
  const QSet<QString> listed = ListedCodes(details, &codes);
  if (listed.isEmpty()) return;
  const CodeRange range = RangeOfCodes(codes);
  const QByteArray lowest = range.from.toUtf8(), highest = range.to.toUtf8();
  // The month's balances as the month's other steps and its report read
  // them (once, with what the carry-forwards before this one wrote): the
  // rows of the listed codes in their range that meet the condition.
  QList<BalanceRow> rows;
  for (const ItemBalance& b : pe.MonthEndBalances(by, bm).rows) {
    const QByteArray code = b.kjdm.toUtf8();
    if (jetdb::compareJetText(code.constData(), int(code.size()), lowest.constData(), int(lowest.size())) <
            0 ||
        jetdb::compareJetText(code.constData(), int(code.size()), highest.constData(), int(highest.size())) >
            0)
      continue;
    const double carried = opening ? b.JE : b.jeYE;
    if ((head.bz == QLatin1String("1") && !(carried > 0)) ||
        (head.bz == QLatin1String("2") && !(carried < 0)))
      continue;
    BalanceRow r;
    r.kjdm = b.kjdm.trimmed();
    if (!listed.contains(Folded(r.kjdm))) continue;
    r.fzdm1 = b.fzdm1;
    r.SL = b.SL;
    r.JE = b.JE;
    r.slYE = b.slYE;
    r.jeYE = b.jeYE;
    // A code missing from the chart, or without a side, counts as credit-normal.
    r.kjfx = b.kjfxNull ? 1 : b.kjfx;
    r.kjsx = b.kjsx;
    const ItemEntry* item = run.Item(b.fzdm1);
    r.fzsx = item ? item->sx : 0;
    rows << r;
  }
  if (rows.isEmpty()) return;
  SortByCodeAndItem(rows);

  const ChartEntry* to = run.Account(head.toKjdm);
  const int T = to ? to->sx : 0;
  const bool toCredit = head.toKjfx == 1;
  QList<AutoVoucherLine> lines;
  double S = 0;
  int p = 0;
  for (const BalanceRow& r : rows) {
    ++p;
    const double s = R4(opening ? r.SL : r.slYE);
    double a = R2(opening ? r.JE : r.jeYE);
    double qty = a != 0 ? s : 0;
    const double u = qty != 0 ? R4(a / qty) : 0;
    if (r.kjfx != head.toKjfx) {
      a = -a;
      qty = -qty;
    }
    if (a == 0) continue;
    AppendCarriedLines(lines, head, r, p, a, qty, u, T, toCredit);
    S += a;
  }
  S = R2(S);
  if (T == 0 && S != 0) {
    AutoVoucherLine t;
    t.xh = toCredit ? int(rows.size()) + 1 : 0;
    t.zy = head.zy0;
    t.kjdm = head.toKjdm;
    (toCredit ? t.dfje : t.jfje) = S;
    lines << t;
  }
  run.Book(lines, head.fjs, head.zy0);
}

void GenCarryForwardByMovement(AutoVoucherRun& run, const AutoVoucherHead& head,
                               const QList<AutoVoucherDetail>& details) {
  const PeriodEndContext& pe = run.pe;
  QStringList codes;
  const QSet<QString> listed = ListedCodes(details, &codes);
  if (listed.isEmpty()) return;
  const CodeRange range = RangeOfCodes(codes);
  auto q = run.Open(
      QStringLiteral(
          "PARAMETERS pFrom Text, pTo Text; SELECT year, kjdm, fzdm1, kjsx, fzsx, sum(jfsl) AS "
          "jfslHJ, sum(jfje) AS jfjeHJ, sum(dfsl) AS dfslHJ, sum(dfje) AS dfjeHJ  FROM pzGL WHERE ((year "
          "= ") +
          QString::number(pe.year) + QStringLiteral(") and (month <= ") + QString::number(pe.month) +
          QStringLiteral(
              ")) and (kjdm >= pFrom) and (kjdm <= pTo) GROUP BY year, kjdm, fzdm1, kjsx, fzsx ORDER "
              "BY year, kjdm, fzdm1 "),
      {range.from, range.to});
  struct Row {
    QString kjdm;
    qint64 fzdm1;
    int kjsx, fzsx;
    double jq, ja, cq, ca;
  };
  QList<Row> rows;
  for (q->first(); !q->eof(); q->next()) {
    const QString kjdm = q->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
    if (!listed.contains(Folded(kjdm))) continue;
    rows << Row{kjdm,
                q->fieldByName(QStringLiteral("fzdm1")).asInteger(),
                int(q->fieldByName(QStringLiteral("kjsx")).asInteger()),
                int(q->fieldByName(QStringLiteral("fzsx")).asInteger()),
                R4(q->fieldByName(QStringLiteral("jfslHJ")).asFloat()),
                R2(q->fieldByName(QStringLiteral("jfjeHJ")).asFloat()),
                R4(q->fieldByName(QStringLiteral("dfslHJ")).asFloat()),
                R2(q->fieldByName(QStringLiteral("dfjeHJ")).asFloat())};
  }
  if (rows.isEmpty()) return;
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const QString x = Folded(a.kjdm), y = Folded(b.kjdm);
    return x != y ? x < y : a.fzdm1 < b.fzdm1;
  });

  const ChartEntry* to = run.Account(head.toKjdm);
  const int T = to ? to->sx : 0;
  const bool toCredit = head.toKjfx == 1;
  QList<AutoVoucherLine> lines;
  double Sd = 0, Sc = 0;
  int p = 0;
  for (const Row& r : rows) {
    ++p;
    double a = toCredit ? R2(r.ca - r.ja) : R2(r.ja - r.ca);
    double qty = toCredit ? R4(r.cq - r.jq) : R4(r.jq - r.cq);
    double u = qty != 0 ? R4(a / qty) : 0;
    if (a == 0) {
      qty = 0;
      u = 0;
    }
    (toCredit ? Sd : Sc) += a;
    if (a == 0) continue;
    AppendCarriedLines(lines, head, r, p, a, qty, u, T, toCredit);
  }
  Sd = R2(Sd);
  Sc = R2(Sc);
  if (T == 0 && (Sd != 0 || Sc != 0)) {
    AutoVoucherLine t;
    t.xh = toCredit ? int(rows.size()) + 1 : 0;
    t.zy = head.zy0;
    t.kjdm = head.toKjdm;
    t.jfje = Sc;
    t.dfje = Sd;
    lines << t;
  }
  run.Book(lines, head.fjs, head.zy0);
}

void GenOffsetVoucher(AutoVoucherRun& run, const AutoVoucherHead& head) {
  const PeriodEndContext& pe = run.pe;
  const QString A = head.km_sp.trimmed(), B = head.toKjdm.trimmed();
  if (A.isEmpty() || B.isEmpty()) return;
  const CodeRange range = RangeOfCodes({A, B});
  auto q = run.Open(
      QStringLiteral("PARAMETERS pA Text, pB Text; SELECT [year],[month],[kjdm],[fzdm1],[kjsx],[fzkmsx],"
                     "[kjfx],[slYE],[jeYE]  FROM JDY_YM_Kmfz6 WHERE (kjdm=pA) or (kjdm=pB) ORDER BY "
                     "[fzdm1], [kjdm]"),
      {A, B, range.from, range.to, QString::number(pe.year), QString::number(pe.month)});
  QList<BalanceRow> rows;
  QHash<QPair<QString, qint64>, int> byKey;
  for (q->first(); !q->eof(); q->next()) {
    BalanceRow r;
    r.kjdm = q->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
    r.fzdm1 = q->fieldByName(QStringLiteral("fzdm1")).asInteger();
    r.kjsx = int(q->fieldByName(QStringLiteral("kjsx")).asInteger());
    r.fzsx = int(q->fieldByName(QStringLiteral("fzkmsx")).asInteger());
    r.kjfx = NormalSide(q->fieldByName(QStringLiteral("kjfx")));
    r.slYE = q->fieldByName(QStringLiteral("slYE")).asFloat();
    r.jeYE = q->fieldByName(QStringLiteral("jeYE")).asFloat();
    byKey.insert({Folded(r.kjdm), r.fzdm1}, int(rows.size()));
    rows << r;
  }
  if (rows.isEmpty()) return;

  QList<AutoVoucherLine> lines;
  std::optional<qint64> lastPair;
  int k = 0;
  const QString a = Folded(A);
  for (const BalanceRow& r : rows) {
    if (lastPair && *lastPair == r.fzdm1) continue;
    const bool isA = Folded(r.kjdm) == a;
    const QString other = isA ? B : A;
    // The counterpart is looked up among both accounts' balances, so the
    // pair is judged alike whichever of its rows comes first.
    const auto it = byKey.constFind({Folded(other), r.fzdm1});
    BalanceRow cp;
    cp.kjdm = other;
    cp.fzdm1 = r.fzdm1;
    cp.kjfx = 0;
    if (it != byKey.constEnd()) cp = rows[*it];
    const double b = r.jeYE, c = cp.jeYE;
    const BalanceRow* source = nullptr;
    switch (head.toKjfx) {
      case 0:
        if (!(b >= 0 && c >= 0)) source = b > c ? &cp : &r;
        break;
      case 1:
        source = b > c ? &cp : &r;
        break;
      case 2:
        if (!((b >= 0 && c >= 0) || (isA && b >= 0) || (!isA && c >= 0))) source = isA ? &r : &cp;
        break;
      case 3:
        source = isA ? &r : &cp;
        break;
      default:
        source = &r;
        break;
    }
    if (!source) continue;
    const double amount = R2(source->jeYE);
    if (amount == 0) continue;
    const double qty = R4(source->slYE);
    const double price = qty != 0 ? R4(amount / qty) : 0;
    const QString target = Folded(source->kjdm) == a ? B : A;
    AutoVoucherLine debit, credit;
    for (AutoVoucherLine* l : {&debit, &credit}) {
      l->zy = head.zy0;
      l->fzdm1 = r.fzdm1;
      l->kjsx = r.kjsx;
      l->fzsx = r.fzsx;
    }
    debit.jfje = credit.dfje = amount;
    debit.jfsl = credit.dfsl = qty;
    debit.jfdj = credit.dfdj = price;
    debit.xh = k + 1;
    credit.xh = k + 2;
    if (source->kjfx == 0) {
      debit.kjdm = target;
      credit.kjdm = source->kjdm;
    } else {
      debit.kjdm = source->kjdm;
      credit.kjdm = target;
    }
    lines << debit << credit;
    k += 2;
    lastPair = r.fzdm1;
  }
  run.Book(lines, head.fjs, head.zy0);
}
