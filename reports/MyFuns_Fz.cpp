#include "reports/MyFuns_Fz.h"

#include <optional>

#include "foundation/MyKmUtils.h"

namespace {

std::optional<qint64> ItemId(const QString& text) {
  bool ok = false;
  const qint64 id = text.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

double ItemAmount(FormulaContext& ctx, const QString& id, const QStringList& prefixes, int fetchCode,
                  int month, AuxKind kind) {
  const std::optional<qint64> item = ItemId(id);
  return AuxAmount(ctx, prefixes, fetchCode, month, kind,
                   [&](qint64 rowItem, const QString&) { return item && rowItem == *item; });
}

}  // namespace

int AuxClassOfWord(const QString& word) {
  static const struct {
    const char* word;
    int bh;
  } kWords[] = {{"户头", 1},       {"实物", 3},       {"项目", 5},     {"部门", 6},   {"单位", 7},
                {"摊销或预提", 9}, {"待摊或预提", 9}, {"摊提项目", 9}, {"摊提项", 9}, {"固定资产", 13}};
  for (const auto& w : kWords)
    if (word == QString::fromUtf8(w.word)) return w.bh;
  return 0;
}

int AuxClassOfAccount(FormulaContext& ctx, const QStringList& prefixes) {
  const ChartAccount* first = nullptr;
  const CodeTable<ChartAccount>& chart = ctx.chart();
  ForEachMatchingRow(chart, prefixes, [&](const ChartAccount& a) {
    if (!a.mj || a.sx <= 0) return;
    if (!first || a.sx < first->sx || (a.sx == first->sx && a.dm.toCaseFolded() < first->dm.toCaseFolded()))
      first = &a;
  });
  return first ? AuxClassOfAttribute(first->sx) : 0;
}

QString AuxItemText(FormulaContext& ctx, const QString& id, AuxTextKind kind) {
  const std::optional<qint64> item = ItemId(id);
  const AuxItem* a = item ? ctx.auxItems().find(*item) : nullptr;
  if (!a) return {};
  switch (kind) {
    case AuxTextKind::Name:
      return a->mc;
    case AuxTextKind::Note:
      return a->bz;
    case AuxTextKind::Unit:
      break;
  }
  return a->dwmc;
}

double AuxSequenceAmount(FormulaContext& ctx, const QString& id, const QString& account,
                         const QString& fetchCode, AuxKind kind) {
  const int code = FormulaInteger(fetchCode);
  if (!SequenceFetchCode(code)) throw FormulaCallError();
  return ItemAmount(ctx, id, AccountPrefixes(account, false), code, 0, kind);
}

double AuxSequence2Amount(FormulaContext& ctx, const QString& id, const QString& account,
                          const QString& fetchCode, const QString& month, AuxKind kind) {
  const QStringList prefixes = account.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0
                                   ? QStringList{QString()}
                                   : AccountPrefixes(account, false);
  return ItemAmount(ctx, id, prefixes, FormulaInteger(fetchCode), FormulaInteger(month), kind);
}
