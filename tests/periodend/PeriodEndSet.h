#pragma once
// The set the period-end tests run on: system 51 (or another system) with
// its report definition, as the wizard makes it, in an installation whose
// report folder exists.

#include <QDir>
#include <QString>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"

// The set made from input with its system's report definition; its
// database file name, empty after a failed check.
inline QString MakePeriodEndSetFrom(const InstallFixture& install, NewAccountSet input) {
  StartOnInstallation(install);
  const QString reports = install.path(QStringLiteral("报表"));
  if (!QDir().mkpath(reports)) return {};
  ReportDir = reports + QLatin1Char('/');
  input.templateFile = QStringLiteral("bbdy_zd%1.xlsx").arg(input.zdbh);
  const CreateResult created = CreateAccountSet(input);
  return created.outcome == CreateOutcome::Created ? created.dbname : QString();
}

// A set of the accounting system's seed chart and definition, named name,
// under codeRule (a government set for 41).
inline QString MakeSystemSet(const InstallFixture& install, const QString& name, int system,
                             const QString& codeRule) {
  NewAccountSet input = SeedSetInput(name, codeRule);
  input.zdbh = system;
  input.zdLX = system == 41 ? 1 : 0;
  input.systemEntry = QString::number(system);
  return MakePeriodEndSetFrom(install, input);
}

// The voucher window's one-time tips as seen already, so that the keys a
// test types reach the voucher; false when cw.ini did not take them.
inline bool MarkVoucherTipsSeen() {
  bool written = IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                                QStringLiteral("0"));
  for (const char* key : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                          "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
    written =
        IniWriteString(IniFileName(), QStringLiteral("First"), QLatin1String(key), QStringLiteral("1")) &&
        written;
  return written;
}

inline QString MakePeriodEndSet(const InstallFixture& install) {
  return MakePeriodEndSetFrom(install, SeedSetInput(QStringLiteral("商贸")));
}

// The system database's rows of a set, by its name: its bookkeeping month
// ("year.month"), set or read, and its id.
inline bool setBookMonth(const QString& name, int year, int month) {
  return ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET jzYear=%1, jzMonth=%2 WHERE mc=%3")
                                   .arg(year)
                                   .arg(month)
                                   .arg(SqlQuoted(name)));
}

inline QString bookMonth(const QString& name) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile,
                 QStringLiteral("select jzYear,jzMonth from ztGL where mc=") + SqlQuoted(name)))
    return {};
  const QString ym = q->fieldByName(QStringLiteral("jzYear")).asString() + QLatin1Char('.') +
                     q->fieldByName(QStringLiteral("jzMonth")).asString();
  CloseQuery(q, true);
  return ym;
}

inline int setId(const QString& name) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select id from ztGL where mc=") + SqlQuoted(name)))
    return 0;
  const int id = int(q->fieldByName(QStringLiteral("id")).asInteger());
  CloseQuery(q, true);
  return id;
}

// Packed rights with every right but those of the ids given.
inline QString rightsWithout(const QList<int>& ids) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& cat = RightsCatalogue();
  for (int i = 0; i < cat.size(); ++i)
    if (ids.contains(cat[i].id)) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}
