#pragma once
// Auxiliary items from a block of a workbook: which names of the block a
// class lacks, the checks of a fill in the order the user meets them, and
// the items added (and, for goods and fixed assets, the units set) in one
// transaction. Names are compared in memory; nothing typed builds SQL.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "foundation/SheetRangeRow.h"

// The classes offered, in their radio order, and the bh each gives.
struct RangeFzClass {
  int bh = 0;
  QString caption;
};
const QList<RangeFzClass>& RangeFzClasses();
// Goods and fixed assets take a unit of measure.
inline bool RangeFzTakesUnit(int bh) { return bh == 3 || bh == 13; }

// The set's items by class and name.
class RangeFzLookup {
 public:
  // False after the data layer's message.
  bool load(const QString& dbName);
  bool exists(int bh, const QString& name) const;

 private:
  QSet<QString> m_items;
};

// "*" when the trimmed name is empty or the class lacks it.
QString RangeFzMark(const RangeFzLookup& lookup, int bh, const QString& name);

struct RangeFzRequest {
  QString dbName;
  bool workbookChosen = false;
  int classIndex = -1;      // into RangeFzClasses(), -1 none chosen
  bool unitOption = false;  // 有两列时为名称、计量单位
  bool selectionMade = false;
  int selectedColumns = 0;
  QList<SheetRangeRow> rows;  // the selected rows, name first, unit second
};

struct RangeFzOutcome {
  bool wrote = false;
  int added = 0, unitsSet = 0;
};

// The checks and the fill, each refusal and the success through the message
// facade; "填入成功！" only when something was written. The lookup is loaded
// again after a write.
RangeFzOutcome FillItemsFromRange(const RangeFzRequest& request, RangeFzLookup& lookup);
