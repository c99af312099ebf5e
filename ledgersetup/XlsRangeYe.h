#pragma once
// Opening balances from a block of a workbook: the checks of a selected
// range, in the order the user meets them, and the rows written to yeGL for
// the start period. Account mode reads account codes in the first selected
// column and writes accounts without attribute; item mode reads item names
// of one account's class and writes that account's rows per item.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/SheetRangeRow.h"

struct RangeYeParams {
  QString dbName;
  int year = 0;  // the set's start period
  int month = 0;
  int mode = 1;  // 1 accounts, 2 items of one account
  bool quantityAllowed = false;
  QString accountCode;  // item mode
  int accountAttr = 0;  // item mode
  bool startJanuary() const { return month == 1; }
};

struct RangeYeOptions {
  bool nc = true;         // 年初余额
  bool jf = false;        // 月初借方累计
  bool df = false;        // 月初贷方累计
  bool yc = false;        // 月初余额
  bool quantity = false;  // 数量 instead of 金额
  bool autoAdd = false;   // 若辅助科目不存在则自动增加
  int ticked() const { return int(nc) + int(jf) + int(df) + int(yc); }
};

// One selected row: its row number in the grid and its texts, the code or
// name first, then the figures, with each cell's address in the workbook
// ("C7"; when missing the cell is named by its grid row and column).
using RangeYeRow = SheetRangeRow;

// The number a figure cell means, read as voucher entry reads amounts
// (foundation/AmountText.h: separators, blanks, full-width digits); an empty
// cell is 0. False when the text is no number, or one that would not keep
// decimals places once stored.
bool RangeYeFigure(const QString& text, int decimals, double* value);

enum class RangeYeMark { None, Missing, Grey };

// "*" for a missing code or name, "**" for a non-leaf account or one with
// an attribute.
QString RangeYeMarkText(RangeYeMark mark);
// "会计科目代码" or "辅助科目名称".
QString RangeYeKeyCaption(int mode);

struct RangeYeOutcome {
  bool stopped = true;  // refused, asked and stopped, or failed
  bool wrote = false;   // a balance written or an item added
  bool addedItems = false;
  int balancesWritten = 0;
  QString error;  // the database's message after a failure (already shown)
};

// What a selected code or name stands for: the chart (account mode) or the
// items of the account's class (item mode), read from the set's database.
class RangeYeLookup {
 public:
  // False after showing the database error.
  bool load(const RangeYeParams& params);
  RangeYeMark markOf(const QString& text) const;
  // The item's id and sx by exact name; id 0 when none.
  qlonglong itemId(const QString& name, int* sx = nullptr) const;
  int mode() const { return m_mode; }

 private:
  friend RangeYeOutcome FillOpeningFromRange(const RangeYeParams&, RangeYeOptions&, const QList<RangeYeRow>&,
                                             int, bool, RangeYeLookup&);
  struct Item {
    qlonglong id = 0;
    int sx = 0;
  };
  int m_mode = 1;
  QHash<QString, RangeYeMark> m_accounts;  // code → None or Grey
  QHash<QString, Item> m_items;            // name → first item of that name
};

// Fills the start period's balances from the selected rows (selectedColumns
// wide) and reports each refusal, question and the success through the
// message facade. With the start month January the options are reset to
// 年初余额 alone. Every write goes in one transaction; a failure leaves the
// balances and items as they were. The lookup is reloaded when items were added.
RangeYeOutcome FillOpeningFromRange(const RangeYeParams& params, RangeYeOptions& options,
                                    const QList<RangeYeRow>& rows, int selectedColumns, bool workbookOpened,
                                    RangeYeLookup& lookup);
