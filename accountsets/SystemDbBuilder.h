#pragma once
// Builds one shipped database file (cwSys.mdb, cwFrm.mdb, cwWrk.mdb) from its
// text source in data/db: the tables, the shipped rows, the seed rows of the
// CSV files, the search codes, the administrator password hashed as login
// checks it (HashPassword) and the saved queries. Run by the build through
// MakeSystemDatabase.

#include <QString>

// The account-name search codes of a chart: pinyin initials of the first 30
// characters, or "yh" and the initials of characters 3 to 6 for a name that
// begins with 银行; Wubi first keys of the first 30 characters.
QString ChartPinyinCodes(const QString& name);
QString ChartWubiCodes(const QString& name);

// Builds targetPath from sourcePath, locked with password. CSV paths of the
// source are taken relative to dataDir, the queries file relative to the
// source's folder. The file is written under a temporary name and renamed
// over targetPath only when every step succeeded; nothing is left behind
// otherwise. False, with the source line and the reason in error.
bool BuildSystemDatabase(const QString& sourcePath, const QString& dataDir, const QString& targetPath,
                         const QString& password, QString* error);
