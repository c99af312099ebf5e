#pragma once
// The data upgrade: every account set's database brought to the current
// table layout and saved queries (data version 95), and the columns cwSys.mdb
// gained. Start-up runs it once the system databases are found; the markers
// are [general] ver and upgrade of the data root's cw.ini.

#include <QString>
#include <QStringList>

inline constexpr int CurrentDataVersion = 95;

// The tables a rebuild carries over from a set's old file, in order.
const QStringList& UpgradeTables();
// The coding rule after widening; other rules stay.
QString WidenedCodingRule(const QString& rule);

// True when nothing had to be done or every pass succeeded for every set.
// Whether or not the passes run, every set's saved queries that an earlier
// template shipped then take today's texts (accountsets/ShippedQueries.h).
bool UpgradeData();
// The three passes over the sets; each true when it failed for no set. A set
// is marked upgraded (bbMode 95) by the third pass only when every pass of
// this run succeeded for it.
bool RebuildAccountSets();
bool UpgradeAccountSetTables();
bool WidenAccountSetColumns();

// One set's file made a copy of the template holding the set's rows. Only a
// table the old file lacks is skipped; the file is replaced only when every
// table came over whole (same row counts), not while it is in use, and not
// when it is no set's database (empty, without tables, of another program).
bool RebuildAccountSetDatabase(const QString& DbName);
// One set's missing tables created, the old transfer tables moved over and dropped.
bool CreateMissingTables(const QString& DbName);
// One set's columns widened and added.
bool WidenColumns(const QString& DbName);
bool MigrateTransferDefinitions(const QString& FileName);
// Kind 0 tables, 1 saved queries, 2 both; letter case ignored.
bool MdbHasTable(const QString& FileName, const QString& Name, int Kind);
