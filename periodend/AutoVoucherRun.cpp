#include <QDate>
#include <algorithm>
#include <cmath>

#include "foundation/AccountSide.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherGen.h"
#include "platform/db/Dataset.h"
#include "reports/MyFuns_Calc.h"

namespace {

qint64 Cents(double amount) { return qRound64(RoundToDecimals(amount, 2) * 100.0); }

QString MoneyText(qint64 cents) {
  const QString sign = cents < 0 ? QStringLiteral("-") : QString();
  const qint64 a = cents < 0 ? -cents : cents;
  return sign + QString::number(a / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

void AppendAutoVoucherLine(jetdb::Dataset& lines, const PeriodEndContext& pe, int day, int pzh, int fjs,
                           const AutoVoucherLine& line) {
  lines.append();
  auto set = [&lines](const char* name) { return lines.fieldByName(QLatin1String(name)); };
  set("IsAuto").setAsBoolean(true);
  set("zdRen").setAsString(pe.operatorName);
  set("shRen").setAsString(pe.dwsh);
  set("jzRen").setAsString(pe.dwjz);
  set("zgRen").setAsString(pe.dwzg);
  set("year").setAsInteger(pe.year);
  set("month").setAsInteger(pe.month);
  set("day").setAsInteger(day);
  set("pzh").setAsInteger(pzh);
  set("XhInPzh").setAsInteger(line.xh);
  set("fjs").setAsInteger(fjs);
  set("zy").setAsString(line.zy);
  set("kjdm").setAsString(line.kjdm);
  set("fzdm1").setAsInteger(line.fzdm1);
  set("kjsx").setAsInteger(line.kjsx);
  set("fzsx").setAsInteger(line.fzsx);
  set("jfSL").setAsFloat(RoundToDecimals(line.jfsl, 4));
  set("jfDJ").setAsFloat(RoundToDecimals(line.jfdj, 4));
  set("jfJE").setAsFloat(RoundToDecimals(line.jfje, 2));
  set("dfSL").setAsFloat(RoundToDecimals(line.dfsl, 4));
  set("dfDJ").setAsFloat(RoundToDecimals(line.dfdj, 4));
  set("dfJE").setAsFloat(RoundToDecimals(line.dfje, 2));
  if (line.adjustment) set("bz").setAsString(QStringLiteral("1"));
  lines.post();
}

double EvalAutoVoucherFormula(FormulaContext* formulas, const QString& text, bool& error) {
  QString t = text.trimmed();
  t.replace(QStringLiteral("？"), QStringLiteral("?"));
  if (!t.startsWith(QLatin1Char('?'))) return 0;
  const QString formula = t.mid(1);
  // A longer formula is refused rather than cut, which would change it.
  if (formula.size() > 1000 || formula.contains(QStringLiteral("序列")) || !formulas) {
    error = true;
    return 0;
  }
  QString value, errorText;
  if (!EvaluateFormula(*formulas, formula, value, errorText)) {
    error = true;
    return 0;
  }
  bool ok = false;
  const double v = value.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) {
    error = true;
    return 0;
  }
  return v;
}

CodeRange RangeOfCodes(const QStringList& codes) {
  CodeRange range;
  QString lo, hi;
  for (const QString& c : codes) {
    if (c.isEmpty()) continue;
    for (QChar ch : c)
      if (!(ch.isDigit() && ch.unicode() < 128) && !(ch.unicode() < 128 && ch.isLetter())) return CodeRange();
    const QString u = c.toUpper();
    if (lo.isEmpty() || u < lo) lo = u;
    if (hi.isEmpty() || u > hi) hi = u;
  }
  if (lo.isEmpty()) return range;
  range.from = lo;
  range.to = hi;
  return range;
}

AutoVoucherRun::AutoVoucherRun(PeriodEndContext& context, int last)
    : pe(context), day(QDate(context.year, context.month, 1).daysInMonth()), m_last(last) {}

AutoVoucherRun::~AutoVoucherRun() = default;

std::unique_ptr<jetdb::Dataset> AutoVoucherRun::Open(const QString& sql, const QStringList& params) {
  auto q = std::make_unique<jetdb::Dataset>();
  q->setConnection(pe.db);
  q->setSql(sql);
  q->setParameterValues(params);
  q->open();
  return q;
}

void AutoVoucherRun::LoadChart() {
  if (m_chartLoaded) return;
  m_chartLoaded = true;
  {
    auto q = Open(QStringLiteral("select dm,mc,sx,fx,mj from kjkmGL order by id"));
    for (q->first(); !q->eof(); q->next()) {
      ChartEntry e;
      e.dm = q->fieldByName(QStringLiteral("dm")).asString().trimmed();
      e.mc = q->fieldByName(QStringLiteral("mc")).asString();
      e.sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
      e.fx = AccountSideOf(q->fieldByName(QStringLiteral("fx")));
      e.mj = q->fieldByName(QStringLiteral("mj")).asBoolean();
      m_leaves.add(e.dm, e.mc, e.mj);
      const QString key = e.dm.toUpper();
      if (!m_chartIndex.contains(key)) m_chartIndex.insert(key, int(m_chart.size()));
      m_chart << e;
    }
  }
  auto q = Open(QStringLiteral("select id,bh,sx,mc from fzkmGL"));
  for (q->first(); !q->eof(); q->next())
    m_items.insert(q->fieldByName(QStringLiteral("id")).asInteger(),
                   ItemEntry{int(q->fieldByName(QStringLiteral("bh")).asInteger()),
                             int(q->fieldByName(QStringLiteral("sx")).asInteger()),
                             q->fieldByName(QStringLiteral("mc")).asString()});
}

const ChartEntry* AutoVoucherRun::Account(const QString& code) {
  LoadChart();
  const auto it = m_chartIndex.constFind(code.trimmed().toUpper());
  return it == m_chartIndex.constEnd() ? nullptr : &m_chart[*it];
}

const ItemEntry* AutoVoucherRun::Item(qint64 id) {
  LoadChart();
  const auto it = m_items.constFind(id);
  return it == m_items.constEnd() ? nullptr : &*it;
}

int AutoVoucherRun::LeafAttribute(const QString& code) {
  const ChartEntry* a = Account(code);
  return a && a->mj ? a->sx : 0;
}

const ChartLeaves& AutoVoucherRun::Leaves() {
  LoadChart();
  return m_leaves;
}

QList<ChartEntry> AutoVoucherRun::LeavesWithAttribute(int sx) {
  LoadChart();
  QList<ChartEntry> out;
  for (const ChartEntry& e : m_chart)
    if (e.mj && e.sx == sx) out << e;
  return out;
}

AutoVoucherRun::Booked AutoVoucherRun::Book(const QList<AutoVoucherLine>& lines, int fjs,
                                            const QString& zy0) {
  if (lines.isEmpty()) return Booked::Empty;
  QStringList faults;
  bool fromItems = false;
  for (const AutoVoucherLine& l : lines) {
    const QString fault = Leaves().fault(l.kjdm);
    if (fault.isEmpty()) continue;
    const QString text =
        QStringLiteral("　　") + fault + QStringLiteral("，不能在其上记账") +
        (l.source.isEmpty() ? QString() : QStringLiteral("（") + l.source + QStringLiteral("）")) +
        QStringLiteral("；");
    if (faults.contains(text)) continue;
    faults << text;
    fromItems = fromItems || !l.source.isEmpty();
  }
  if (!faults.isEmpty()) {
    pe.NoteProblem();
    pe.Memo(QStringLiteral("　▲错误："));
    pe.Memo(QStringLiteral("　　[") + zy0 + QStringLiteral("] 没有生成凭证，因为："));
    for (const QString& f : faults) pe.Memo(f);
    pe.Memo(
        fromItems
            ? QStringLiteral("　　请把这些项目所记的科目改为末级科目（固定资产在[基础设置－－辅助科目设置]，"
                             "摊销或预提在[录入摊销或预提基本信息]），再来运行此处。")
            : QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查、修改后再来运行此处。"));
    pe.Memo(QString());
    return Booked::Refused;
  }
  qint64 debit = 0, credit = 0;
  for (const AutoVoucherLine& l : lines) {
    debit += Cents(l.jfje);
    credit += Cents(l.dfje);
  }
  if (debit != credit) {
    pe.NoteProblem();
    pe.Memo(QStringLiteral("　▲错误："));
    pe.Memo(QStringLiteral("　　[") + zy0 + QStringLiteral("] 生成后借贷不平（借方 ") + MoneyText(debit) +
            QStringLiteral("，贷方 ") + MoneyText(credit) + QStringLiteral("），故没有生成凭证；"));
    pe.Memo(QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查。"));
    pe.Memo(QString());
    return Booked::Unbalanced;
  }
  if (!m_lines) m_lines = Open(QStringLiteral("select * from pzGL where (id=-1)"));
  const int pzh = m_last + 1;
  for (const AutoVoucherLine& l : lines) AppendAutoVoucherLine(*m_lines, pe, day, pzh, fjs, l);
  m_last = pzh;
  return Booked::Written;
}
