#pragma once
// Copying or reversing a found voucher into the entry grid, without the
// window: the year's voucher list, a voucher's stored lines, and the mapping
// of lines that come from another account set (accounts must exist in the
// entry window's set with the same attribute; auxiliary items are found by
// class and name, and added to that set when it lacks them).

#include <QList>
#include <QString>

#include "vouchers/PzTools.h"

namespace pzcopyrev {

// One row per voucher of the year with its first line's text and preparer.
QString VoucherListSql(const QString& year);

// The voucher's lines in line order; false after the message.
bool ReadVoucherLines(const QString& db, const QString& year, const QString& month, const QString& pzh,
                      QList<pztools::StoredLine>* out);

// Whether two set files are the same file (name compared without letter case).
bool SameSetFile(const QString& a, const QString& b);

// The refusal for a line whose account the target set lacks or holds with
// another attribute; empty when the account is there as the line has it.
QString AccountRefusal(const pztools::StoredLine& line, const pztools::AccountMap& target,
                       const QString& targetName);

// Lines of sourceDb made fit for targetDb: every account checked (the first
// refusal is shown, false), every item id replaced by the id of the item of
// the same class and name in the target, items the target lacks added to it
// in one transaction. False after a message.
bool MapLinesToTarget(const QString& sourceDb, const QString& targetDb, const QString& targetName,
                      const pztools::AccountMap& targetAccounts, QList<pztools::StoredLine>* lines,
                      bool* itemsAdded);

}  // namespace pzcopyrev
