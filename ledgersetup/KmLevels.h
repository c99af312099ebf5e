#pragma once
// The level table of an account set's coding rule and what the chart of
// accounts asks of it: a code's level and parent, whether an account exists
// or is used, and the leaf flags (kjkmGL.mj) kept right as accounts come and
// go. Shared by the account editor and the chart screen.
//
//   KmLevelTable levels = BuildLevelTable("4333");   // ends 4, 7, 10, 13
//   CodeLevelOf(levels, "6005001") == 2;  ParentCode(levels, "6005001") == "6005"

#include <QList>
#include <QString>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

struct KmLevelTable {
  QList<int> Lengths;  // L1..Ln, one per digit of the rule (at most 8)
  QList<int> Ends;     // E1..En, Ek = L1 + … + Lk
  // En, the length of a code of the last level; 0 for an empty rule.
  int Total() const { return Ends.isEmpty() ? 0 : Ends.last(); }
  // The cumulative end of level k (1-based); 0 outside 1..n.
  int End(int Level) const { return Level >= 1 && Level <= Ends.size() ? Ends[Level - 1] : 0; }
};

// Digits of the rule, up to eight; other characters end the rule.
KmLevelTable BuildLevelTable(const QString& CodeRule);

// The level k from 2 to 8 whose end equals the trimmed code's length; any
// other length (the level-1 length included) gives 1.
int CodeLevelOf(const KmLevelTable& Levels, const QString& Code);
// The first E(k-1) characters of a code of level k >= 2; a level-1 code is its
// own parent. With LevelOne the first E1 characters.
QString ParentCode(const KmLevelTable& Levels, const QString& Code, bool LevelOne = false);

// Over the account list (trimmed codes, whatever filter is on): mode 0 the
// code itself, 1 its parent, -1 any longer code that begins with it.
bool AccountExists(jetdb::Dataset& Accounts, const KmLevelTable& Levels, const QString& Code, int Mode);
// pzGL or yeGL holds a row whose kjdm is, in mode 0, the code; 1, its parent;
// -1, longer than the code and beginning with it; -2, beginning with it.
// Throws jetdb::Error when the tables cannot be read.
bool AccountUsed(jetdb::Connection& Db, const KmLevelTable& Levels, const QString& Code, int Mode);
// The same on the account set's file; false after showing the error when the
// file cannot be read.
bool AccountUsed(const QString& DbName, const KmLevelTable& Levels, const QString& Code, int Mode);

// Moves to the account with the trimmed code (all rows, whatever filter is
// on; the filter stays off when found); false when there is none.
bool LocateAccount(jetdb::Dataset& Accounts, const QString& Code);

// The account is a leaf when no longer code begins with it; its mj is
// rewritten only when it differs. A code without account changes nothing.
// Dataset errors pass to the caller as jetdb::Error.
void UpdateLeafFlag(jetdb::Dataset& Accounts, const QString& Code);
// UpdateLeafFlag for every account whose code begins with Prefix (every
// account for an empty prefix).
void RefreshLeafFlags(jetdb::Dataset& Accounts, const QString& Prefix = {});
