// The three sequence expanders: a formula that yields one value per account
// or auxiliary item.

#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/db/JetValue.h"
#include "reports/MyFuns_Calc.h"
#include "reports/MyFuns_Fz.h"

namespace {

constexpr int kMaxAuxArguments = 16;
constexpr int kMaxFilterCodes = 15;

// A call of a formula split into its name and arguments (quotes dropped);
// trailing empty arguments are not there.
struct Call {
  QString name;
  QStringList args;
};

Call SplitCall(const QString& text) {
  Call c;
  const qsizetype open = text.indexOf(QLatin1Char('('));
  c.name = open < 0 ? text : text.left(open);
  if (open < 0) return c;
  const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
  QString inner = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
  inner.remove(QLatin1Char('\''));
  inner.remove(QLatin1Char('"'));
  c.args = inner.split(QLatin1Char(','));
  while (!c.args.isEmpty() && c.args.last().isEmpty()) c.args.removeLast();
  return c;
}

// The parameters written name=value; the last of a name counts.
QHash<QString, QString> NamedParameters(const QStringList& args) {
  QHash<QString, QString> named;
  for (const QString& a : args) {
    const qsizetype eq = a.indexOf(QLatin1Char('='));
    if (eq > 0) named.insert(a.left(eq), a.mid(eq + 1));
  }
  return named;
}

QString Param(const QHash<QString, QString>& named, const char* name, const char* fallback) {
  return named.value(QString::fromUtf8(name), QString::fromUtf8(fallback));
}

bool IsSequenceCall(const QString& callText) {
  const qsizetype open = callText.indexOf(QLatin1Char('('));
  return (open < 0 ? callText : callText.left(open)).contains(QStringLiteral("序列"));
}

bool IsAmountName(const QString& name) {
  return name.contains(QStringLiteral("金额")) || name.contains(QStringLiteral("数量")) ||
         name.contains(QStringLiteral("单价"));
}

bool IsZ(const QString& value) { return value.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0; }

// The formula as every row shares it: the text between the sequence calls
// (every other call worked out once), and each sequence call rewritten with
// the marker as its first argument.
struct RowTemplate {
  QString label;
  QStringList pieces;  // one more than calls
  QStringList calls;
  bool hasText = false;  // a text went into the pieces
  bool failed = false;   // a call outside the sequence failed
};

// The common preparation. rewrite gives a sequence call's arguments after
// the marker.
bool Prepare(FormulaContext& ctx, const QString& formula, int maxCount,
             const std::function<QStringList(const Call&)>& rewrite, RowTemplate& t, QString& errorText) {
  if (maxCount < 0) {
    errorText = QString::fromUtf8(kSequenceBadCall);
    return false;
  }
  const QString upper = formula.trimmed().toUpper();
  t.label = QStringLiteral("↑　正在提取：") + upper;
  const QString normalized = NormalizeFormula(upper);
  if (normalized.size() > kMaxFormulaLength) {
    errorText = QString::fromUtf8(kFormulaTooLong);
    return false;
  }
  if (!CheckFormulaSyntax(normalized, errorText)) return false;
  QString text;
  if (WritesForeignOperator(upper) || !EvalFormulaArithmetic(normalized, text)) {
    errorText = QString::fromUtf8(kSequenceArithmeticFailed);
    return false;
  }
  const QList<FormulaCall> calls = ScanFormulaCalls(text, false, kMaxSequenceCalls);
  if (calls.size() > kMaxSequenceCalls) {
    errorText = QString::fromUtf8(kCallsFailed);
    return false;
  }
  QString piece;
  qsizetype pos = 0;
  for (const FormulaCall& call : calls) {
    piece += QStringView(text).mid(pos, call.start - pos);
    pos = call.start + call.length;
    const QString callText = text.mid(call.start, call.length);
    if (IsSequenceCall(callText)) {
      const Call c = SplitCall(callText);
      QStringList args{QString::fromUtf8(kSequenceMarker)};
      args += rewrite(c);
      t.pieces << piece;
      t.calls << c.name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
      piece.clear();
      continue;
    }
    QString value, error;
    if (!EvaluateFormula(ctx, callText, value, error) || value == QString::fromUtf8(kCallFailedValue)) {
      t.failed = true;
      continue;
    }
    double number = 0;
    Substituted s{piece, t.hasText};
    if (value.isEmpty())
      AppendCallValue(s, {});
    else if (jetdb::parseNumber(value, &number))
      AppendCallValue(s, FormulaValue::ofNumber(number));
    else
      AppendCallValue(s, FormulaValue::ofText(value));
    piece = s.text;
    t.hasText = s.hasText;
  }
  t.pieces << piece + QStringView(text).mid(pos);
  return true;
}

QString RowValue(FormulaContext& ctx, const RowTemplate& t, const QString& key) {
  if (t.failed) return QString::fromUtf8(kCallFailedValue);
  Substituted s{t.pieces.first(), t.hasText};
  for (qsizetype i = 0; i < t.calls.size(); ++i) {
    QString call = t.calls[i];
    call.replace(QString::fromUtf8(kSequenceMarker), key);
    FormulaValue v;
    if (!CallFormulaFunction(ctx, call, v)) return QString::fromUtf8(kCallFailedValue);
    AppendCallValue(s, v);
    s.text += t.pieces[i + 1];
  }
  QString value;
  if (!OwnArithmeticValue(s, value)) return QString::fromUtf8(kArithmeticFailed);
  return value;
}

// One value per key, reporting progress.
void Expand(FormulaContext& ctx, const RowTemplate& t, const QStringList& keys, QStringList& results,
            int& count, const SequenceProgress& progress) {
  const int n = int(keys.size());
  if (progress) progress(t.label, 0, n);
  for (int i = 0; i < n; ++i) {
    results << RowValue(ctx, t, keys[i]);
    if (progress) progress(t.label, i + 1, n);
  }
  count = n;
}

// The item ids used under the accounts that begin with one of the codes
// (folded; none: every account).
QSet<qint64> UsedItems(const std::vector<ItemUse>& uses, const QStringList& codes) {
  QSet<qint64> ids;
  for (const ItemUse& u : uses) {
    bool under = codes.isEmpty();
    for (const QString& c : codes) under = under || u.kjdm.startsWith(c);
    if (under) ids.insert(u.fzdm1);
  }
  return ids;
}

// The ids of the items of the class (0: every class) used under the codes,
// by class and pinyin code, at most rows of them.
QStringList ItemKeys(FormulaContext& ctx, int years, const QStringList& codes, int bh, qint64 rows) {
  const QSet<qint64> used = UsedItems(ctx.itemUses(years), codes);
  QStringList keys;
  for (const AuxItem& item : ctx.auxItems().rows) {
    if (qint64(keys.size()) >= rows) break;
    if ((bh == 0 || item.bh == bh) && used.contains(item.id)) keys << QString::number(item.id);
  }
  return keys;
}

// A code of a filter, folded; throws for one that is none.
QString FilterCode(QString code) {
  code = code.trimmed();
  if (!IsAccountCode(code)) throw FormulaCallError();
  return code.toCaseFolded();
}

// The rows of the items, or one empty value when there is none.
void ExpandItems(FormulaContext& ctx, const RowTemplate& t, const QStringList& keys, QStringList& results,
                 int& count, const SequenceProgress& progress) {
  if (!keys.isEmpty()) return Expand(ctx, t, keys, results, count, progress);
  results = QStringList{QString()};
  count = 1;
}

// An expander's run: the outputs cleared first, a code in its parameters
// that is none an error.
template <class Body>
bool Run(QStringList& results, int& count, QString& errorText, Body body) {
  results.clear();
  count = 0;
  errorText.clear();
  try {
    return body();
  } catch (const FormulaCallError&) {
    results.clear();
    count = 0;
    errorText = QString::fromUtf8(kCallsFailed);
    return false;
  }
}

}  // namespace

bool ExpandAccountSequence(FormulaContext& ctx, const QString& formula, QStringList& results, int maxCount,
                           int& count, QString& errorText, const SequenceProgress& progress) {
  return Run(results, count, errorText, [&] {
    QString filter = QStringLiteral("0");
    QString levelText = QStringLiteral("0");
    auto rewrite = [&](const Call& c) {
      const QHash<QString, QString> p = NamedParameters(c.args);
      // 科目代码 is read as the filter account when 过滤科目 is not given.
      filter = Param(p, "过滤科目", "");
      if (filter.isEmpty() && !p.contains(QStringLiteral("过滤科目"))) filter = Param(p, "科目代码", "0");
      levelText = Param(p, "取数级别", "0");
      if (IsAmountName(c.name))
        return QStringList{filter, Param(p, "取数代号", "6"), levelText, Param(p, "取数月份", "0")};
      return QStringList{filter, levelText};
    };
    RowTemplate t;
    ctx.CloseAccountSequenceCache();
    if (!Prepare(ctx, formula, maxCount, rewrite, t, errorText)) return false;
    const QStringList prefix = filter == QLatin1String("0") ? QStringList() : AccountPrefixes(filter, false);
    const int level = FormulaInteger(levelText);
    const CodeTable<ChartAccount>& chart = ctx.chart();
    QStringList keys;
    for (size_t i = 0; i < chart.rows.size() && qint64(keys.size()) <= qint64(maxCount); ++i) {
      const QString& key = chart.keys[i];
      if (!prefix.isEmpty() && (!key.startsWith(prefix.first()) || key.size() == prefix.first().size()))
        continue;
      if (level != 0 && chart.rows[i].jc > level) continue;
      keys << chart.rows[i].dm;
    }
    Expand(ctx, t, keys, results, count, progress);
    return true;
  });
}

bool ExpandAuxSequence(FormulaContext& ctx, const QString& formula, QStringList& results, int maxCount,
                       int& count, QString& errorText, const SequenceProgress& progress) {
  return Run(results, count, errorText, [&] {
    qint64 rows = qint64(maxCount) + 1;
    bool tooFew = false;
    bool amounts = false;
    QString first;
    QStringList codes;
    auto rewrite = [&](const Call& c) {
      const QStringList args = c.args.mid(0, kMaxAuxArguments);
      amounts = IsAmountName(c.name);
      const int rowsAt = amounts ? 2 : 1;  // index of the rows argument
      if (args.size() < rowsAt || args.first().isEmpty()) {
        tooFew = true;
        return args;
      }
      int r = kMaxSequenceRows;
      if (args.size() > rowsAt) {
        bool ok = false;
        r = args[rowsAt].trimmed().toInt(&ok);
        if (!ok) r = 2000;
        if (r <= 0 || r > kMaxSequenceRows) r = kMaxSequenceRows;
      }
      rows = std::min<qint64>(r, qint64(maxCount) + 1);
      first = args.first();
      codes.clear();
      for (const QString& code : args.mid(rowsAt + 1))
        if (!code.trimmed().isEmpty()) codes << FilterCode(code);
      QStringList rewritten = args.mid(0, rowsAt);
      rewritten << QString::number(r) << codes;
      return rewritten;
    };
    RowTemplate t;
    ctx.CloseAuxSequenceCache();
    if (!Prepare(ctx, formula, maxCount, rewrite, t, errorText)) return false;
    if (tooFew) {
      errorText = QString::fromUtf8(kSequenceTooFewArguments);
      return true;
    }
    const int bh = amounts ? AuxClassOfAccount(ctx, AccountPrefixes(first, false)) : AuxClassOfWord(first);
    ExpandItems(ctx, t, bh == 0 ? QStringList() : ItemKeys(ctx, 2, codes, bh, rows), results, count,
                progress);
    return true;
  });
}

bool ExpandAuxSequence2(FormulaContext& ctx, const QString& formula, QStringList& results, int maxCount,
                        int& count, QString& errorText, const SequenceProgress& progress) {
  return Run(results, count, errorText, [&] {
    QString filter = QStringLiteral("z");
    QString rowsText, yearsText;
    auto rewrite = [&](const Call& c) {
      QHash<QString, QString> p = NamedParameters(c.args);
      for (const char* alias : {"取数科目", "取数科目代码"})
        if (p.contains(QString::fromUtf8(alias)))
          p.insert(QStringLiteral("科目代码"), p.value(QString::fromUtf8(alias)));
      filter = Param(p, "过滤科目", "z");
      rowsText = Param(p, "过滤行数", "3000");
      yearsText = Param(p, "过滤年份", "2");
      if (IsAmountName(c.name))
        return QStringList{Param(p, "科目代码", "z"), Param(p, "取数代号", "6"), Param(p, "取数月份", "0")};
      return QStringList();
    };
    RowTemplate t;
    ctx.CloseAuxSequence2Cache();
    if (!Prepare(ctx, formula, maxCount, rewrite, t, errorText)) return false;
    int r = FormulaInteger(rowsText);
    if (r < 1 || r > kMaxSequenceRows) r = kMaxSequenceRows;
    const int years = std::clamp(FormulaInteger(yearsText), 0, 2);
    QStringList codes;
    if (!IsZ(filter)) {
      const QStringList parts = filter.split(QStringLiteral("或"));
      if (parts.size() > kMaxFilterCodes) throw FormulaCallError();
      for (const QString& code : parts)
        if (!code.trimmed().isEmpty()) codes << FilterCode(code);
    }
    ExpandItems(ctx, t, ItemKeys(ctx, years, codes, 0, std::min<qint64>(r, qint64(maxCount) + 1)), results,
                count, progress);
    return true;
  });
}
