#pragma once
// The set the period-end tests run on: system 51 with its report definition,
// as the wizard makes it, in an installation whose report folder exists.

#include <QDir>
#include <QString>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"

// The set's database file name; empty after a failed check.
inline QString MakePeriodEndSet(const InstallFixture& install) {
  StartOnInstallation(install);
  const QString reports = install.path(QStringLiteral("报表"));
  if (!QDir().mkpath(reports)) return {};
  ReportDir = reports + QLatin1Char('/');
  NewAccountSet input = SeedSetInput(QStringLiteral("商贸"));
  input.templateFile = QStringLiteral("bbdy_zd51.xlsx");
  const CreateResult created = CreateAccountSet(input);
  return created.outcome == CreateOutcome::Created ? created.dbname : QString();
}
