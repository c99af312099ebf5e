#pragma once
// The account-set lists that every function window shows, and the default
// set. There is no current account set: each window opens its own dataset
// over ztGL of cwSys.mdb, lists the names, preselects the default set and
// reads the chosen row's fields (id, dbname, beginYear, jzYear, kjgs, zdLX …).
//
//   DbQuery sets;
//   if (!FillAccountSetCombo(sets, cmbZT, false)) return;   // MyZtBoxes.h
//   const int d = DefaultAccountSetIndexCombo(sets, cmbZT);
//   cmbZT->setCurrentIndex(d < 0 ? 0 : d);
//   … on selection: LocateAccountSet(sets, cmbZT->currentText()), then
//   AccountSetDbExists(sets->fieldByName("dbname").asString().trimmed(), true).
//
// Hidden sets (IsSelect) are never listed; paused sets (pause) only where no
// data will be changed. The order is xh, then id; item i of a freshly filled
// list is row i + 1 of the dataset.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "foundation/MyDBUtils.h"

// ztGL.bbMode, the data version of a set's database, of a set the creation
// wizard has just made.
inline constexpr int NewAccountSetDataVersion = 82;

// The statement that lists the sets.
QString AccountSetListSql(bool IncludePaused);

// Opens the caller's dataset afresh on cwSys.mdb and leaves it open; Names
// := the sets' names in list order. No set: the no-set message (its wording
// depends on IncludePaused) and false; a database error shows its own
// message first.
[[nodiscard]] bool OpenAccountSets(DbQuery& SetsDataSet, bool IncludePaused, QStringList& Names);

// The index in Items of the default set (the row whose fax holds "default"),
// compared exactly with its name; -1 when there is none or it is not among
// Items. The dataset's filter is off afterwards.
int DefaultAccountSetIndex(DbQuery& SetsDataSet, const QStringList& Items);

// Makes the first row whose name equals Name (exactly) the current one;
// false when there is none. The way back from a list that a filter shrank.
bool LocateAccountSet(DbQuery& SetsDataSet, const QString& Name);

// The indexes of the names that contain the trimmed filter text, letter case
// ignored; every index when the text is blank.
QList<int> FilterAccountSetNames(const QStringList& Names, const QString& FilterText);

// Whether the account set's database file exists: an absolute name is taken
// as it stands, any other lies in SysDataDir (letter case of the file ignored).
// A missing file is reported when ShowMessage is true.
[[nodiscard]] bool AccountSetDbExists(const QString& DbName, bool ShowMessage);

// Every set of ztGL, in id order, with its database file name (trimmed), on
// the given connection or on one opened on cwSys.mdb; the settling of
// interrupted work at start-up walks them. Throws jetdb::Error.
QList<QPair<int, QString>> AccountSetFilesById(const jetdb::ConnectionPtr& Sys);
QList<QPair<int, QString>> AccountSetFilesById();
