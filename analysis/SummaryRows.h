#pragma once
// What the universal summary computes without widgets: its seven grouping
// items, the checks of a choice, the statement built from a fixed list of
// column names with every typed value bound, and the plain and crossed
// grids of a result. Sums are kept in whole units of their last decimal
// (amounts in cents, quantities in ten-thousandths).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

constexpr int SummaryItemCount = 7;
constexpr int SummaryMinItems = 1;
constexpr int SummaryMaxItems = 5;

// The six fields a band may classify, in the order of the band choice:
// 借方数量, 借方单价, 借方金额, 贷方数量, 贷方单价, 贷方金额.
QStringList SummaryBandChoices();
// "jfSL" … "dfJE" and "借方数量区间" … "贷方金额区间"; the choice is clamped to 0 … 5.
QString SummaryBandField(int choice);
QString SummaryBandCaption(int choice);
// The caption (and column name) of item 1 … 7: "月", "日", "凭证号", "摘要",
// "会计科目", "辅助科目", the band caption.
QString SummaryItemCaption(int item, int bandChoice);
// The check box's own caption of an item (item 7: the band caption).
QString SummaryItemBoxCaption(int item, int bandChoice);

// Tick order: order[i] is item i+1's place (0 unticked). Ticking gives the
// item the greatest place plus 1; unticking closes the gap.
void SummaryTickOrder(QList<int>* order, int item, bool ticked);
// The ticked items (1 … 7) in tick order.
QList<int> SummaryTickedItems(const QList<int>& order);

struct SummaryChoice {
  QList<int> items;  // ticked items in tick order
  bool level1 = true;
  int bandChoice = 2;
  QString bounds[4];  // the band bounds as typed
  QString year, firstMonth, lastMonth;
  bool cross = false;
};

// 0 refused (the message in *message), 1 grouped summary, 9 all lines.
int CheckSummaryChoice(const SummaryChoice& choice, QString* message);

struct ScTotalStatement {
  QString sql;
  // The values of the statement's parameters by lower-case name.
  QHash<QString, QString> values;
  // With leaf names: the same statement naming the leaves through the set's
  // own query, run instead where a leaf's code begins with two codes of one
  // level.
  QString nestedSql;
};
// The statement of an accepted choice (kind 1 or 9): the year's lines grouped
// by the codes of the ticked items (and always the account code), the
// account, level-1 account and item names joined to those groups, which are
// then grouped by the items' own columns; the rows, order and texts are those
// of naming every line first. False, with the message
// to show, when the year, a month or a bound is no number; an empty bound
// before a given one is refused as a gap.
bool BuildSummaryStatement(const SummaryChoice& choice, int kind, ScTotalStatement* out, QString* message);

// The rows of an opened summary: its column names and every field as text.
struct SummaryResult {
  QStringList columns;
  QList<QStringList> rows;
};
SummaryResult ReadSummary(jetdb::Dataset& rows);
// Opens the statement on the set's database (its message shown on failure).
bool OpenSummary(const QString& dbName, const ScTotalStatement& st, SummaryResult* out);

// The number of key columns before the values: plain mode every ticked item
// (the account two), cross mode all but the last ticked item (the account
// two unless it is the last).
int SummaryFirstValueCol(const QList<int>& items, bool cross);

// The plain grid: row 0 "行号" and the column names (the account code
// headed "科目代码"), one row per result row numbered from 1 ("0" and
// "0.00" left empty), and the total row "合计".
QList<QStringList> SummaryPlainGrid(const SummaryResult& r);

// The column values of the cross mode: the last ticked item's texts, month
// and day padded to 2 and voucher numbers to 3 (longer numbers to the
// longest), blank ones "（空）", each once, sorted.
QStringList SummaryColumnValues(const SummaryResult& r, const QList<int>& items);

// The cross grid: rows 0 to 2 the headings, the data rows from 3, the total
// row "合计" last; six columns per column value and the "合计" group.
QList<QStringList> SummaryCrossGrid(const SummaryResult& r, const QList<int>& items,
                                    const QStringList& values);

// "<set>_凭证万能汇总统计表.xlsx"
QString SummaryExportName(const QString& setName);
