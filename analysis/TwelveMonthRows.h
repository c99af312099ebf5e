#pragma once
// The twelve-month table (TfrmSc12M): its periods and blocks, every month's
// balance rows from one read of the year, its rows and totals.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "analysis/AnalysisRows.h"
#include "books/LedgerRows.h"

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// ---------------------------------------------------------------- twelve months

struct YearMonth {
  int year = 0, month = 0;
  bool operator==(const YearMonth&) const = default;
};
// Slots 0 to 12: "本年1月至本月" (backwards false) or "从本月起，往前12个月".
// All (0, 0) when the year is below 1972 or the month below 1.
QList<YearMonth> TwelvePeriods(int year, int month, bool backwards);
// The block start column of slots 1 to 12 (index 0 unused): 12b − 8 when the
// slot lies from the set's start month to the query month, else 0.
QList<int> TwelveBlockColumns(const QList<YearMonth>& periods, YearMonth begin, YearMonth query);

// The accounts of the set as the table reads them.
struct TwelveAccount {
  QString dm, mc;
  int jc = 1, fx = 0, sx = 0;  // fx -1: no side (counted credit-side)
  bool leaf = true;
};

struct TwelveInput {
  int kind = 1;          // 1 accounts, 2 items of the ticked accounts, 3 accounts with their items
  int level = 5;         // kinds 1 and 3: levels 1 to level
  QStringList ticked;    // kind 2: the ticked account codes
  bool monthly = false;  // 月度表; else 年度表
  bool backwards = false;
  YearMonth query, begin;
  QList<TwelveAccount> accounts;      // code order
  QHash<QString, QString> itemNames;  // by id
};

// Reads the balance rows of a month (0: the year's opening); false when the
// query cannot be opened (its message already shown).
using BalanceFetch = std::function<bool(int year, int month, QList<BalanceRow>* rows)>;

// The figures of one account and item in a month, as BalanceRow has them.
struct TwelveFigures {
  int kjfx = 0;  // -1: no side (counted credit-side)
  Units ncSL = 0, ncJE = 0, SL = 0, JE = 0;
  Units jfslYJ = 0, jfjeYJ = 0, dfslYJ = 0, dfjeYJ = 0;
  Units jfslLJ = 0, jfjeLJ = 0, dfslLJ = 0, dfjeLJ = 0;
  Units slYE = 0, jeYE = 0;
};

// The balance rows of every month of one year from one read of the year's
// lines grouped by account, item and month, the year's opening rows and the
// chart: month(m) gives the rows JDY_YM_Kmfz5 gives for the year and month m
// (0: the year's opening), without a query per month.
class YearBalances {
 public:
  // False when a statement cannot be opened (its message shown).
  bool read(const QString& dbName, int year);
  QList<BalanceRow> month(int month) const;

  // Its accounts and items, in code and item order.
  int keyCount() const { return int(m_keys.size()); }
  const QString& code(int key) const { return m_keys[size_t(key)].kjdm; }
  const QString& item(int key) const { return m_keys[size_t(key)].fzdm1; }
  // A key's figures in a month; false when the month does not show it.
  bool figures(int key, int month, TwelveFigures* out) const;

 private:
  struct Key {
    QString kjdm, fzdm1;
    int side = -1, attribute = 0;
    bool opened = false;  // has an opening row
    int firstLines = 0;   // the first month with lines
    Units ncSL = 0, ncJE = 0, SL = 0, JE = 0;
    int firstChange = 0, endChange = 0;  // its changes in m_changes
  };
  // An opening row's cumulative sums from its month on, or a month's lines.
  struct Change {
    int month = 0;
    bool lines = false;
    Units jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
  };
  std::vector<Key> m_keys;
  std::vector<Change> m_changes;
};

// The year a month lies in, read once per run; null when it cannot be read
// (its message shown). Asked once for every month the table reads.
using YearFetch = std::function<const YearBalances*(int year, int month)>;

constexpr int TwelveColumns = 151;
constexpr int TwelveCodeCol = 148, TwelveItemIdCol = 149, TwelveItemNameCol = 150;

// The grid's header rows 0 to 3. The group labels go into the price column,
// else the amount column, else the quantity column, as shown says.
QList<QStringList> TwelveHeader(const QList<YearMonth>& periods, bool monthly, bool priceShown,
                                bool amountShown);
// The data rows (each TwelveColumns cells, row numbers in column 0) and the
// total row "合计" last. A balance summed under a parent is taken on the
// parent's side: a leaf of the other side counts against it.
QList<QStringList> TwelveRows(const TwelveInput& in, const BalanceFetch& fetch);
QList<QStringList> TwelveRows(const TwelveInput& in, const YearFetch& fetch);

// "<set>_<year>_科目12个月数据表.xlsx"
QString TwelveExportName(const QString& setName, const QString& year);
