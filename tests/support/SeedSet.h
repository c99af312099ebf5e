#pragma once
// An account set made as the creation wizard makes it, from system 51's seed
// chart (or system 41's, the government rules), in the installation the test
// uses as its data root. Tests that
// include this link the accountsets library.

#include <QString>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDataDirs.h"
#include "tests/support/InstallFixture.h"

// Starts the program's folders on the installation, as start-up does, with
// its data root the installation itself.
inline void StartOnInstallation(const InstallFixture& install) {
  InitExeDir();
  LoadDataRoot();
  InitDataSubDirs();
  install.useAsDataRoot();
}

// Starts in January 2026 unless told another start month.
inline NewAccountSet SeedSetInput(const QString& name, const QString& codeRule = QStringLiteral("433333"),
                                  int beginMonth = 1) {
  NewAccountSet input;
  input.name = name;
  input.beginYear = QStringLiteral("2026");
  input.beginMonth = QString::number(beginMonth);
  input.dwmc = QStringLiteral("澄川市第一商贸有限公司");
  input.kjgs = codeRule;
  input.zdbh = 51;
  input.systemEntry = QStringLiteral("51    小企业会计准则(小规模、一般)");
  return input;
}

// The new set's database file name; empty when it was not created.
inline QString MakeSeedSet(const QString& name, const QString& codeRule = QStringLiteral("433333"),
                           int beginMonth = 1) {
  const CreateResult created = CreateAccountSet(SeedSetInput(name, codeRule, beginMonth));
  return created.outcome == CreateOutcome::Created ? created.dbname : QString();
}

// A set of system 41, the government accounting rules, starting in January 2026.
inline NewAccountSet GovSeedSetInput(const QString& name) {
  NewAccountSet input = SeedSetInput(name, QStringLiteral("42222222"));
  input.dwmc = QStringLiteral("澄川市第一中学");
  input.zdbh = 41;
  input.zdLX = 1;
  input.systemEntry = QStringLiteral("41    政府会计制度");
  return input;
}

// The new government-rules set's database file name; empty when it was not created.
inline QString MakeGovSeedSet(const QString& name) {
  const CreateResult created = CreateAccountSet(GovSeedSetInput(name));
  return created.outcome == CreateOutcome::Created ? created.dbname : QString();
}
