#include "books/TrialBalanceRows.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "books/LedgerRows.h"
#include "foundation/AccountSide.h"
#include "platform/db/Dataset.h"
#include "platform/os/Decimal15.h"

namespace {

qint64 cents(double v) { return std::llround(v * 100); }

QString figure(double value, int places) {
  const QString t = RoundedText(value, places);
  return t == QLatin1String("0") ? QString() : t;
}

// A grid text as a number; empty or unreadable counts 0.
double gridNumber(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

QString sqlText(const QString& s) {
  QString q = s;
  q.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + q + QLatin1Char('\'');
}

template <typename Keep>
QList<TrialRow> rowsWhere(const QList<TrialRow>& rows, Keep keep) {
  QList<TrialRow> out;
  for (const TrialRow& r : rows)
    if (keep(r)) out << r;
  return out;
}

}  // namespace

// ---------------------------------------------------------------- rows

QString TrialQueryName(TrialCategory category) {
  switch (category) {
    case TrialCategory::Level1:
      return QStringLiteral("JDY_YM_kmzz2");
    case TrialCategory::Leaf:
      return QStringLiteral("JDY_YM_kmmx2");
    case TrialCategory::Item:
      break;
  }
  return QStringLiteral("JDY_YM_kmfz6");
}

QString TrialQuerySql(TrialCategory category, bool itemFirst) {
  const QString from = QStringLiteral("select * from ") + TrialQueryName(category);
  if (category != TrialCategory::Item) return from + QStringLiteral(" order by 科目代码,余额方向");
  return from + (itemFirst ? QStringLiteral(" order by fzkmmc,kjdm,fzdm1")
                           : QStringLiteral(" order by kjdm,fzkmmc,fzdm1"));
}

QList<TrialRow> ReadTrialRows(jetdb::Dataset& rows, TrialCategory category) {
  const bool items = category == TrialCategory::Item;
  static const char* const named[10] = {"科目代码", "科目名称", "余额方向", "年初余额", "借方月计",
                                        "贷方月计", "借方累计", "贷方累计", "余额",     nullptr};
  static const char* const source[10] = {"kjdm",   "kjkmmc", "kjfx",   "ncJE", "jfjeYJ",
                                         "dfjeYJ", "jfjeLJ", "dfjeLJ", "jeYE", nullptr};
  static const char* const quantities[6] = {"ncSL", "jfslYJ", "dfslYJ", "jfslLJ", "dfslLJ", "slYE"};
  const char* const* names = items ? source : named;
  int at[9], qt[6];
  for (int c = 0; c < 9; ++c) at[c] = rows.fieldIndex(QString::fromUtf8(names[c]));
  for (int c = 0; c < 6; ++c) qt[c] = items ? rows.fieldIndex(QLatin1String(quantities[c])) : -1;
  const int itemAt = items ? rows.fieldIndex(QStringLiteral("fzkmmc")) : -1;
  const int idAt = items ? rows.fieldIndex(QStringLiteral("fzdm1")) : -1;
  const int sxAt = rows.fieldIndex(QStringLiteral("kjsx"));
  auto text = [&](int i) {
    if (i < 0) return QString();
    const jetdb::Field f = rows.field(i);
    return f.isNull() ? QString() : f.asString().trimmed();
  };
  auto number = [&](int i) { return i < 0 ? 0.0 : rows.field(i).asFloat(); };
  QList<TrialRow> out;
  out.reserve(rows.recordCount());
  for (rows.first(); !rows.eof(); rows.next()) {
    TrialRow r;
    r.code = text(at[0]);
    r.name = text(at[1]);
    r.side = at[2] < 0 ? 1 : AccountSideOf(rows.field(at[2]));
    for (int c = 0; c < 6; ++c) r.amount[c] = number(at[3 + c]);
    for (int c = 0; c < 6; ++c) r.quantity[c] = number(qt[c]);
    r.item = text(itemAt);
    r.itemId = text(idAt);
    r.kjsx = int(number(sxAt));
    out << r;
  }
  return out;
}

QStringList TrialGridTitles() {
  return {QStringLiteral("行号"),       QStringLiteral("科目代码"),   QStringLiteral("科目名称"),
          QStringLiteral("辅助科目"),   QStringLiteral("方向"),       QStringLiteral("年初余额"),
          QStringLiteral("借方月计"),   QStringLiteral("贷方月计"),   QStringLiteral("借方累计"),
          QStringLiteral("贷方累计"),   QStringLiteral("月末余额"),   QStringLiteral("☆ 年初余额"),
          QStringLiteral("☆ 借方月计"), QStringLiteral("☆ 贷方月计"), QStringLiteral("☆ 借方累计"),
          QStringLiteral("☆ 贷方累计"), QStringLiteral("☆ 月末余额")};
}

QStringList TrialRowTexts(const TrialRow& row, int position) {
  QStringList t;
  t.reserve(TrialColumns);
  t << QString::number(position) << row.code << row.name << row.item
    << (row.side == 0 ? QStringLiteral("借") : QStringLiteral("贷"));
  for (double v : row.amount) t << figure(v, 2);
  for (double v : row.quantity) t << figure(v, 4);
  return t;
}

QList<QStringList> TrialGridTexts(const QList<TrialRow>& rows) {
  QList<QStringList> out;
  out.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) out << TrialRowTexts(rows[i], i + 1);
  return out;
}

// ---------------------------------------------------------------- totals

TrialTotals ComputeTrialTotals(const QList<TrialRow>& rows, const QString& code) {
  qint64 sum[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (const TrialRow& r : rows) {
    if (!code.isEmpty() && r.code != code) continue;
    sum[r.side == 0 ? 0 : 1] += cents(r.amount[0]);
    for (int c = 1; c <= 4; ++c) sum[c + 1] += cents(r.amount[c]);
    sum[r.side == 0 ? 6 : 7] += cents(r.amount[5]);
  }
  TrialTotals t;
  for (int i = 0; i < 8; ++i) t.total[i] = double(sum[i]) / 100;
  return t;
}

QString TrialColumnSumText(const TrialTotals& totals, int column) {
  auto n = [&](int i) { return RoundedText(totals.total[i], 2); };
  switch (column) {
    case 5:
      return QStringLiteral("本列借方合计=") + n(0) + QStringLiteral("\n本列贷方合计=") + n(1);
    case 6:
    case 7:
    case 8:
    case 9:
      return QStringLiteral("本列合计=") + n(column - 4);
    case 10:
      return QStringLiteral("本列借方合计=") + n(6) + QStringLiteral("\n本列贷方合计=") + n(7);
    default:
      return {};
  }
}

// ---------------------------------------------------------------- filters

QStringList TrialAttributeMenu() {
  return {QStringLiteral("以下1至6表示设置为相应属性的表"),
          QString(),
          QStringLiteral("1.往来余额表"),
          QStringLiteral("2.部门汇总表"),
          QStringLiteral("3.项目汇总表"),
          QStringLiteral("4.摊销或预提项目表"),
          QStringLiteral("5.实物汇总表"),
          QStringLiteral("6.固定资产表"),
          QString(),
          QStringLiteral("自选科目表")};
}

bool TrialAttributeTableAt(int position, TrialAttributeTable* table) {
  struct Entry {
    const char* label;
    QList<int> attributes;
  };
  static const Entry entries[6] = {{"[单位]", {7}},       {"[部门]", {6}},          {"[项目]", {5}},
                                   {"[摊销或预提]", {9}}, {"[实物加数量]", {3, 4}}, {"[固定资产]", {13, 14}}};
  if (position < 2 || position > 7) return false;
  table->caption = TrialAttributeMenu().at(position);
  table->label = QString::fromUtf8(entries[position - 2].label);
  table->attributes = entries[position - 2].attributes;
  return true;
}

QList<TrialRow> RowsWithAttributes(const QList<TrialRow>& rows, const QList<int>& attributes) {
  return rowsWhere(rows, [&](const TrialRow& r) { return attributes.contains(r.kjsx); });
}

QString TrialNoAttributeRowsMessage(const QString& label) {
  return QStringLiteral("没有查得相应数据，原因有以下一个或多个：\r\r1)没有对某些会计科目设置 ") + label +
         QStringLiteral(
             " 属性；\r2)所查年月之前尚未发生数据\r3)没有点击账套(改变年月、或选中辅助科目后，"
             "须再点击账套名称)\r\r点击账套可以显示全部科目");
}

QList<TrialRow> RowsMatching(const QList<TrialRow>& rows, const QString& text, TrialCategory category) {
  return rowsWhere(rows, [&](const TrialRow& r) {
    QStringList fields{r.code, r.name};
    if (category == TrialCategory::Item) fields << r.item;
    return MatchesFilter(fields, text);
  });
}

QStringList TrialPickEntries(const QList<TrialRow>& rows) {
  QStringList out;
  QSet<QString> seen;
  for (const TrialRow& r : rows) {
    const QString entry = AccountEntry(r.code, r.name, 20);
    const QString head = entry.left(20);
    if (seen.contains(head)) continue;
    seen.insert(head);
    out << entry;
  }
  out.sort();
  return out;
}

bool TrialPickCodes(const QStringList& tickedEntries, TrialCategory category, QSet<QString>* codes) {
  const QString field =
      category == TrialCategory::Item ? QStringLiteral("(kjdm = ") : QStringLiteral("(科目代码 = ");
  QStringList conditions;
  QSet<QString> picked;
  for (const QString& e : tickedEntries) {
    const QString code = EntryCode(e, 20);
    conditions << field + sqlText(code) + QLatin1Char(')');
    picked.insert(code);
  }
  if (conditions.join(QStringLiteral(" or ")).size() >= 800) return false;
  *codes = picked;
  return true;
}

QList<TrialRow> RowsOfCodes(const QList<TrialRow>& rows, const QSet<QString>& codes) {
  return rowsWhere(rows, [&](const TrialRow& r) { return codes.contains(r.code); });
}

QList<QStringList> WithSubtotals(const QList<QStringList>& grid, const QList<TrialRow>& shownRows,
                                 bool itemFirst) {
  if (itemFirst || grid.size() < 2) return grid;
  QList<QStringList> out = grid;
  for (int i = grid.size() - 1; i >= 0; --i) {
    const QString code = grid[i].value(TrialCode);
    if (i + 1 < grid.size() && grid[i + 1].value(TrialCode) == code) continue;
    const TrialTotals t = ComputeTrialTotals(shownRows, code);
    const QString side = grid[i].value(TrialSide);
    const bool debit = side == QStringLiteral("借");
    QStringList sub(TrialColumns);
    sub[TrialName] = QStringLiteral("小计");
    sub[TrialSide] = side;
    sub[5] = RoundedText(t.total[debit ? 0 : 1], 2);
    for (int c = 6; c <= 9; ++c) sub[c] = RoundedText(t.total[c - 4], 2);
    sub[10] = RoundedText(t.total[debit ? 6 : 7], 2);
    out.insert(i + 1, sub);
  }
  return out;
}

// ---------------------------------------------------------------- exports

QStringList TrialFormatList(bool auxMode, bool showQty) {
  QStringList out{QStringLiteral("格式一"), QStringLiteral("格式二"), QStringLiteral("格式三")};
  if (auxMode) out << QStringLiteral("格式四") << QStringLiteral("格式五") << QStringLiteral("格式六");
  if (auxMode && showQty)
    out << QStringLiteral("格式七") << QStringLiteral("格式八") << QStringLiteral("格式九")
        << QStringLiteral("专用于导入到初始余额");
  return out;
}

int TrialDefaultFormat(bool auxMode, bool showQty) {
  if (auxMode && showQty) return 8;
  return auxMode ? 5 : 2;
}

double TrialMonthOpening(const QStringList& gridRow, bool quantity) {
  const int base = quantity ? TrialQuantityFrom : TrialAmountFrom;
  const double end = gridNumber(gridRow.value(base + 5));
  const double debit = gridNumber(gridRow.value(base + 1));
  const double credit = gridNumber(gridRow.value(base + 2));
  const double v =
      gridRow.value(TrialSide) == QStringLiteral("借") ? end - debit + credit : end + debit - credit;
  return decimal15::toDouble(
      decimal15::rounded(decimal15::fromDouble(v), 4, decimal15::Halves::AwayFromZero));
}

QString TrialExportName(const QString& setName, const QString& year, const QString& month) {
  return setName + QStringLiteral("_") + year + QStringLiteral("年") + month + QStringLiteral("月") +
         QStringLiteral("_借贷余一览表.xlsx");
}
