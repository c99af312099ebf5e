#pragma once
// What the account editor checks and writes, without its window: the fields
// of one account, the field checks in their order with their messages, the
// coding-rule check, the search codes of a name and the writes of an account
// row with the fields a level-1 account hands down to its sub-accounts.

#include <QString>

#include "ledgersetup/KmLevels.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

// One account as the editor sees it. Choices not made are -1.
struct KmAccountFields {
  QString dm;  // full code, trimmed
  QString mc;  // own level's name, trimmed
  QString bz;  // memo, trimmed
  QString py;
  QString wb;
  int jc = 0;
  bool mj = true;
  int hb = -1;  // money flag: 1 是, 0 否
  int lb = -1;  // category 0..5, budget 12, 13, 15
  int fx = -1;  // 0 借方, 1 贷方
  int sx = -1;  // attribute; 13 and 14 for 固定资产
  // 固定资产 chosen without 折旧 or 原值.
  bool fixedAssetOpen = false;
};

// The stored account at the dataset's current record.
KmAccountFields ReadAccountFields(jetdb::Dataset& Accounts);

// "资产" … "费用" for 0..5, "预算结余", "预算收入", "预算支出" for 12, 13, 15;
// any other value "费用".
QString CategoryName(int Lb);

// py: "yh" and the initials of characters 3 to 6 for a name beginning with
// "银行", else the initials of characters 1 to 30; wb: characters 1 to 30.
QString AccountPinyinCode(const QString& Name);
QString AccountWubiCode(const QString& Name);

struct KmCheckContext {
  jetdb::Dataset* Accounts = nullptr;  // the chart, code order
  jetdb::Connection* Db = nullptr;     // the set's file (the single 折旧 count)
  KmLevelTable Levels;
  bool Adding = false;
  // The caption of the chosen category as the window shows it (结余 for a
  // government set), for the level-1 question.
  QString CategoryCaption;
};

// The field checks in order; the first failure shows its message and gives
// false. Adding a level-1 code whose first digit differs from the accounts
// of its category asks whether to go on; No gives false. Database errors pass
// as jetdb::Error.
bool CheckAccountFields(const KmAccountFields& New, const KmCheckContext& Context);
// "代码 [x] 太长！" or "代码 [x] 不符合编码规则！" and false; true when the
// length is one of the level ends.
bool CheckCodeRule(const KmLevelTable& Levels, const QString& Code);

// Writes dm, mc, bz (a blank for an empty memo), lb, fx, hb, sx, jc and the
// search codes to the record being appended or edited; flMc, dj and mj stay.
void WriteAccountFields(jetdb::Dataset& Accounts, const KmAccountFields& New, const KmLevelTable& Levels);
// For a level-1 code: every longer account beginning with it takes its
// category, side and money flag where any of them differs. Dataset errors
// pass as jetdb::Error.
void PropagateLevelOneFields(jetdb::Dataset& Accounts, const KmLevelTable& Levels,
                             const KmAccountFields& New);
