#pragma once
// What the chart-of-accounts and auxiliary-items screen (TfrmJcKjFz) reads,
// shows and writes, without widgets: its queries, the item classes of its
// class group, the texts of both grids' rows, the hints, the candidate code
// of a new sub-account, the first use that forbids a deletion, and the
// deletions themselves.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "ledgersetup/KmMigrate.h"

class DefinitionCarry;

namespace jetdb {
class Dataset;
}

// The screen's queries.
extern const QString ChartAccountsSql;  // every account in code order
extern const QString UsedAccountCodesSql;
extern const QString UsedItemIdsSql;
// All items (classIndex -1) or those of one class, by name.
QString ChartItemsSql(int classIndex);

// The class group of the item side: 户头, 实物, 项目, 部门, 单位, 固定资产,
// 摊销或预提 (indexes 0 to 6; -1 shows every item).
inline constexpr int ItemClassCount = 7;
inline constexpr int ItemClassFixedAssets = 5;
inline constexpr int ItemClassAmortisation = 6;
inline constexpr int ItemClassUnits = 4;
QStringList ItemClassCaptions();
// The condition on fzkmGL.bh; empty for -1.
QString ItemClassCondition(int classIndex);
// The class an account attribute uses; -1 for none (or no attribute).
int ItemClassOfAttribute(int attribute);
// The class of an item's bh as the item editor lists it: 3 or 4 实物, 5
// 项目, 6 部门, 7 单位, 9 摊销或预提, 13 or 14 固定资产, any other 户头.
int ItemClassOfBh(int bh);

// One account as the grid shows it.
struct ChartGridAccount {
  QString dm;  // trimmed
  QString mc;
  int jc = 1;
  int lb = 0;
  int fx = 0;
  int sx = 0;
  bool hb = false;
  bool mj = false;
  QString bz;
};
// The current row of an account dataset.
ChartGridAccount ReadChartAccount(jetdb::Dataset& accounts);

// Account grid: 9 columns.
inline constexpr int AccountGridColumns = 9;
QStringList AccountGridHeaders();
QStringList AccountRowTexts(int row, const ChartGridAccount& account);

// Item grid: 14 columns, column 13 the hidden item id.
inline constexpr int ItemGridColumns = 14;
inline constexpr int ItemIdColumn = 13;
QStringList ItemGridHeaders(int classIndex);
// Whether each column shows for the class (column 0 always, 13 never).
QList<bool> ItemColumnsShown(int classIndex);
// The texts of the item dataset's current row.
QStringList ItemRowTexts(int classIndex, int row, jetdb::Dataset& items);

// An account is painted as used when a used code begins with its code.
// usedCodes: trimmed, sorted ascending.
bool AccountCodeUsed(const QString& code, const QStringList& usedCodes);

// The hints of the two sides.
QStringList AccountSideHints();
QStringList ItemSideHints();
// After a click on an account; attribute 0 means none.
QStringList ClickedAccountHints(const QString& code, const QString& name, int attribute);

// The first free code prefix + the last partLength digits of n, for n from
// 1 to 10000; after 10000 the last one tried (prefix itself for a part of
// length 0).
QString ProposeSubCode(const QString& prefix, int partLength,
                       const std::function<bool(const QString&)>& taken);

// The first voucher and balance row that use the code or a code below it,
// as the refusal names them ("2024年3月5号凭证", "\r2024年初余额"); empty when
// neither does. Database errors throw jetdb::Error.
QString FirstAccountUse(const QString& dbName, const QString& code);
// The same for an item in fzdm1.
QString FirstItemUse(const QString& dbName, qlonglong id);

// The refusals and questions of the deletions.
QString DeleteAccountQuestion(const QString& code, const QString& name, bool leaf);
// The places (definitions, fixed-asset and amortisation items, budget
// rules) that name the code or a code below it, with their holders
// (PlacesNamingAccount on the set's file). Database errors throw.
QList<PlaceNaming> PlacesNamingAccount(const QString& dbName, const QString& code,
                                       bool carryForwardLinesApart = false);
// The carry-forwards listing the code or a code below it
// (CarryForwardsListingAccount on the set's file). Database errors throw.
QStringList CarryForwardsListingAccount(const QString& dbName, const QString& code);
// The cells of the report definition workbook file whose formulas name the
// code or a code below it ("报表定义【利润表】C33"); false with error when the
// workbook cannot be read, none when it is missing.
bool DefinitionCellsNamingAccount(const QString& file, const QString& code, QStringList* cells,
                                  QString* error);
// The second question when places, carry-forward lines or report cells
// name the account: they are listed by place, and what becomes of them said
// (the parent takes the code's place when it is a leaf again afterwards;
// otherwise those places no longer work, the carry-forwards' lines listing
// it go, and the report formulas lose the code).
QString DeleteNamedAccountQuestion(const QString& code, const QString& name, const QList<PlaceNaming>& places,
                                   const QStringList& carryForwards, const QStringList& reportCells,
                                   const QString& parentTakingOver);
QString AccountUsedRefusal(const QString& code, const QString& name, const QString& firstUse);
QString DeleteItemQuestion(const QString& name);
QString ItemUsedRefusal(const QString& name, const QString& firstUse);

// Deletes the account and every account below it in one transaction; with
// moveRowsToParent the voucher lines and balance rows of the code first move
// to the parent. The parent's leaf flag (parentCode not empty) follows in the
// same transaction; a parent that is a leaf again also takes the code's place
// in every place that names it or a code below it (MoveAccountEverywhere),
// otherwise the carry-forwards' lines listing them go
// (RemoveAccountFromCarryForwards). A
// prepared definition rewrite is staged in the same transaction (finished by
// the caller after it). Throws jetdb::Error, and then nothing has changed.
void DeleteAccountTree(const QString& dbName, const QString& code, const QString& parentCode,
                       bool moveRowsToParent, DefinitionCarry* definition = nullptr);

// A chart change the database refused (another program holds the set, a
// full disk at the commit): the reason, that notDone ("科目没有删除") and the
// rest stayed as they were, and what to do.
QString ChartChangeFailedMessage(const QString& reason, const QString& notDone);

// The not-yet message of a menu item whose window is not part of the program.
QString MenuItemNotReadyMessage(const QString& caption);

// The warning for a key in the item grid of fixed assets or amortisation items.
QString ItemSettingsElsewhereMessage(int classIndex);
