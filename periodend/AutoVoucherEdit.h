#pragma once
// What the automatic-voucher definition editor checks and writes, without
// widgets: the accounts and items its pickers list, the refusals of the
// common fields and of each class, and the writing of a definition (its head
// with its detail lines or one tax entry) in one transaction, so that a
// failure leaves the stored definition as it was.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "periodend/AutoVoucherDefs.h"

// An account of the chart: a leaf with its full name (kjkmEndALL) or any
// account with the name of its own level (kjkmGL).
struct AutoPzAccount {
  QString dm;
  QString mc;
  int jc = 1;
  int lb = 0;
  int sx = 0;
};

// An auxiliary item (fzkmGL), in the order class, pinyin.
struct AutoPzItem {
  qint64 id = 0;
  int bh = 0;
  QString mc;
};

// What the editor reads of a set once per window.
struct AutoPzSetData {
  QList<AutoPzAccount> leaves;    // by code
  QList<AutoPzAccount> accounts;  // by code
  QList<AutoPzItem> items;
  QHash<QString, int> leafIndex;  // code -> index in leaves

  const AutoPzAccount* leaf(const QString& code) const;
  const AutoPzItem* item(qint64 id) const;
};

// Reads the chart and the items; false after showing the database error.
[[nodiscard]] bool ReadAutoPzSetData(const QString& dbName, AutoPzSetData& out);
// Every head of the set (all iWhere), by xh, lb, bh; false after the error.
[[nodiscard]] bool ReadAutoPzHeads(const QString& dbName, QList<AutoVoucherHead>& out);
// The detail lines of one definition by zdy_XhInBH, and its tax entries by
// xh with their ids; false after the error.
[[nodiscard]] bool ReadAutoPzDetails(const QString& dbName, int bh, QList<AutoVoucherDetail>& out);
struct AutoPzTaxRow {
  qint64 id = 0;
  AutoVoucherTaxEntry entry;
};
[[nodiscard]] bool ReadAutoPzTaxEntries(const QString& dbName, int bh, QList<AutoPzTaxRow>& out);

// A picker's line: the code left-justified in width characters, then the
// name; and the code taken back from such a line.
QString AutoPzPickerText(const QString& code, const QString& name, int width = 20);
QString AutoPzPickerCode(const QString& text, int width = 20);
// A tick-list line of the whole chart: the code in 20 characters, four
// blanks for each level below the first, the name.
QString AutoPzChartText(const AutoPzAccount& account);

// The fixed lists of the tax page.
const QStringList& AutoPzFetchModeTexts();  // "   01) 0----月末余额" …
const QStringList& AutoPzCalcModeTexts();   // 0 to 12
const QStringList& AutoPzConditionTexts();  // 0 to 5
const QStringList& AutoPzRoundToTexts();    // "保留0位小数" …
int AutoPzRoundToValue(int index);          // 0, 1, 2, -1, -2, -3
int AutoPzRoundToIndex(int roundTo);

// The common fields as the form holds them.
struct AutoPzHeadInput {
  int bh = -1;  // 0 or below: a new definition
  int lb = -1;
  QString zy0;
  QString fjs;
  int iWhen = 0;
  int periodMode = 0;  // 0 永久, 1 to an end, 2 from a start, 3 both
  QString y1, m1, y2, m2;
};

// The first refusal of the summary and the interval, empty when none; empty
// interval fields become "0". others: the set's heads.
QString AutoPzCommonRefusal(AutoPzHeadInput& in, const QList<AutoVoucherHead>& others);
// The head's values from the fields; false when a number cannot be read.
bool AutoPzHeadFromInput(const AutoPzHeadInput& in, AutoVoucherHead& head);

// Class 0: one grid row. itemId is the item picked for the row (kept by id:
// two classes may hold items of one name).
struct AutoPzCustomRow {
  QString zy, account, item, jf, df;
  qint64 itemId = 0;
};
// Trims the cells in place; lastValid is the lowest row (1-based) with an
// account and a formula.
QString AutoPzCustomRefusal(QList<AutoPzCustomRow>& rows, const AutoPzSetData& set, int codeWidth,
                            int& lastValid);
// The detail lines of rows 1 .. lastValid.
QList<AutoVoucherDetail> AutoPzCustomLines(const QList<AutoPzCustomRow>& rows, int lastValid, int codeWidth,
                                           const QString& zy0);

// Class 1: the three codes (empty when not chosen).
QString AutoPzSalesCostRefusal(const QString& sp, const QString& sr, const QString& cb,
                               const AutoPzSetData& set);
// Class 2: side -1 none; receiving the picker's line, empty when none.
QString AutoPzCarryForwardRefusal(int side, const QString& receiving, int useYe, const QStringList& ticked,
                                  const AutoPzSetData& set);
// Class 4.
QString AutoPzOffsetRefusal(const QString& left, const QString& right, const AutoPzSetData& set);

// Class 6: one entry as the page holds it.
struct AutoPzTaxInput {
  QString zy1;
  QString jf, df;  // codes, empty when not chosen
  int roundIndex = -1;
  int condition = 0;  // 0 否, 1 是
  int fetchMode = -1, negMode = -1, calcMode = -1;
  QStringList numCodes;
  int condFetchMode = -1, condCalcMode = -1;
  QStringList condCodes;
  QString m, n, rate, seg1, seg2, r1, r2, r3, condM, condN;
};
// The first refusal of the entry checks, empty when none; empty numeric
// fields become "0".
QString AutoPzTaxRefusal(AutoPzTaxInput& in);

// A definition to write.
struct AutoPzDefinition {
  AutoVoucherHead head;                  // bh 0 or below: a new head
  QList<AutoVoucherDetail> customLines;  // class 0: replace the lines
  QStringList fromCodes;                 // class 2: the ticked accounts
  // class 6: the entry, when one is stored with the head
  bool withTaxEntry = false;
  qint64 taxEntryId = 0;  // 0: append
  AutoPzTaxInput tax;
  int taxXh = 0;
};

enum class AutoPzWriteResult { Saved, OnlyOneDepreciation, OnlyOneAmortisation, Failed };
// Writes the head and what belongs to it in one transaction; a new head's
// bh goes back into def.head.bh. Failed: nothing was written (error holds
// the database's reason).
AutoPzWriteResult WriteAutoPzDefinition(const QString& dbName, AutoPzDefinition& def, QString* error);

// Tax entries: delete one; number the given ids 1..n in their order. Each
// in one transaction; false after showing the database error.
[[nodiscard]] bool DeleteAutoPzTaxEntry(const QString& dbName, qint64 id);
[[nodiscard]] bool SaveAutoPzTaxOrder(const QString& dbName, const QList<qint64>& ids);
