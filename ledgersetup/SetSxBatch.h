#pragma once
// The batch attributes of leaf accounts: which attribute each tick column
// stands for, which accounts count as used, and the save, all in one
// transaction under the rule that only one account carries 折旧 (13).

#include <QList>
#include <QString>
#include <QStringList>

// Grid columns 5 to 15: （无）, 户头, 日记账, 实物, 数量, 项目, 部门, 单位, 折旧, 原值, 摊提.
inline constexpr int SetSxFirstTickColumn = 5;
inline constexpr int SetSxLastTickColumn = 15;
const QStringList& SetSxTickCaptions();
// The attribute of a tick column; -1 outside the tick columns.
int SetSxAttributeOfColumn(int col);
// The tick column of an attribute; -1 for a value no column shows.
int SetSxColumnOfAttribute(int sx);

// Whether an account is used: some used code begins with its code.
bool SetSxCodeUsed(const QString& code, const QStringList& usedCodes);

struct SetSxChange {
  QString code;
  int sx = 0;
};

// The refusal when the set would hold more than one 折旧 account.
QString SetSxDepreciationMessage();

// Rewrites kjkmGL.sx of each account in one transaction. Refuses, with the
// account editor's message, a batch that gives 折旧 to an account while
// another account (stored or in the batch) has it. A database error is shown
// after the rollback. False when nothing was written.
[[nodiscard]] bool SaveBatchAttributes(const QString& dbName, const QList<SetSxChange>& changes);
