#include "reports/MyFuns_Kj.h"

#include "reports/FetchCodes.h"
#include "reports/MyFuns_Cw.h"

QString AccountText(FormulaContext& ctx, const QString& code, AccountTextKind kind) {
  const CodeTable<ChartAccount>& chart = ctx.chart();
  const QString key = code.trimmed().toCaseFolded();
  const auto it = std::lower_bound(chart.keys.begin(), chart.keys.end(), key);
  if (key.isEmpty() || it == chart.keys.end() || *it != key) return {};
  const ChartAccount& a = chart.rows[size_t(it - chart.keys.begin())];
  switch (kind) {
    case AccountTextKind::Code:
      return a.dm;
    case AccountTextKind::Name:
      return QString(QStringLiteral("  ")).repeated(std::clamp(a.jc - 1, 0, 20)) + a.mc;
    case AccountTextKind::Side:
      break;
  }
  return a.fx == 0 ? QStringLiteral("借方") : QStringLiteral("贷方");
}

double AccountSequenceAmount(FormulaContext& ctx, const QString& code, const QString& fetchCode,
                             const QString& month) {
  const QStringList prefixes = AccountPrefixes(code, false);
  const int fetch = FormulaInteger(fetchCode);
  int k = FormulaInteger(month);
  if (!SequenceFetchCode(fetch)) throw FormulaCallError();
  if (k > 12 || k > ctx.settings().month) return 0;
  if (k < -11) k = -11;
  if (prefixes.isEmpty()) return 0;
  int base = 0, sign = 0;
  if (SplitSignedCode(fetch, base, sign)) return SignFiltered(AccountAmount(ctx, prefixes, base, 0), sign);
  return AccountAmount(ctx, prefixes, fetch, k);
}
