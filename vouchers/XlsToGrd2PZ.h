#pragma once
// Voucher lines from a block of a workbook, without widgets: each selected
// row names an auxiliary item of one account's class and gives its amount,
// or its quantity with an amount or a price. The checks of a fill in the
// order the user meets them, the items added on request, the lines built for
// the entry grid and where they go there.
//
// The entry grid keeps what was typed: the lines go after the lines already
// there, except that a bare line holding only the account the tool was
// opened on (no item, no figures) is taken by the first of them.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/SheetRangeRow.h"
#include "vouchers/PzSrLines.h"

// What the entry window passes: its set and the current line.
struct RangePzParams {
  QString dbName;
  QString entryText;
  QString accountCode;
  QString accountName;
  int attribute = 0;
  // Columns 21-24 of the current line (attributes as stored, category,
  // normal side), which every line written repeats.
  QStringList lineTail;
};

struct RangePzOptions {
  bool credit = false;         // 作为贷方
  bool autoAdd = false;        // 若辅助科目不存在则自动增加
  bool quantityPrice = false;  // 有三列时为数量单价（不勾则数量金额）
};

// One selected row: its number in the sheet grid and its texts, the item
// name first, then the figures.
using RangePzRow = SheetRangeRow;

// One fill reads at most this many selected rows.
inline constexpr int kMaxRangePzRows = 1000;
// fzkmGL.mc holds at most this many characters.
inline constexpr int kMaxItemNameLength = 50;

struct RangePzOutcome {
  bool filled = false;      // lines were made (or items added)
  QList<pzsr::Line> lines;  // for the entry grid, top to bottom
  QStringList addedItems;   // names added to fzkmGL, in sheet order
  bool capped = false;      // the selection was longer than kMaxRangePzRows
};

// The items of the account's class by exact name (the first of a name).
class RangePzItems {
 public:
  // False after showing the database error.
  bool load(const QString& dbName, int attribute);
  bool contains(const QString& name) const { return m_items.contains(name.trimmed()); }
  // The item's id and sx; id 0 when there is none of that name.
  qlonglong id(const QString& name, QString* sx = nullptr) const;
  int itemClass() const { return m_class; }

 private:
  friend RangePzOutcome FillVoucherFromRange(const RangePzParams&, const RangePzOptions&,
                                             const QList<RangePzRow>&, int, bool, RangePzItems&);
  struct Item {
    qlonglong id = 0;
    QString sx;
  };
  int m_class = 0;
  QHash<QString, Item> m_items;
};

// Runs the checks and questions of a fill through the message facade, adds
// the missing items when asked to (all of them in one transaction, nothing
// on failure) and returns the lines. Only the first kMaxRangePzRows rows are
// read, after a message saying so. The items are reloaded after an addition.
RangePzOutcome FillVoucherFromRange(const RangePzParams& params, const RangePzOptions& options,
                                    const QList<RangePzRow>& rows, int selectedColumns, bool workbookOpened,
                                    RangePzItems& items);

// "填入成功！" and the reminder; names the items added, which stay even when
// the voucher is not saved.
QString RangePzSuccessMessage(const QStringList& addedItems, int itemClass);

// The grid row (1-based) that the first new line goes to. lines holds the
// grid's line rows from row 1; currentRow is the entry grid's current row.
int RangePzFirstRow(const QList<pzsr::Line>& lines, int currentRow, const RangePzParams& params);

// Whether a grid line holds nothing typed.
bool RangePzLineEmpty(const pzsr::Line& line);

// The entry window's refusal to open the tool on currentRow; empty when it
// may open.
QString XlsRangeEntryRefusal(const QList<pzsr::Line>& lines, int currentRow);
