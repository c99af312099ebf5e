#pragma once
// The demonstration set: known by the id recorded when the demonstration
// created it, never looked up by its name, so a user's own set of the same
// name is never touched.

#include <QList>
#include <QString>
#include <QStringList>

struct DemoSetInfo {
  bool Found = false;
  bool HasVouchers = false;
  int Id = 0;
  QString DbName;
  int BeginYear = 0;
  int BeginMonth = 0;
  int BookMonth = 0;
  QString UnitName;
};

// The id cw.ini records for the demonstration set ([Demo] SetId); 0 for none.
int RecordedDemoSetId();
// False when cw.ini could not be written.
bool RecordDemoSetId(int id);

// Every id of ztGL, in no particular order.
QList<int> AccountSetIds();
// The one set named as the demonstration set whose id is not among before;
// 0 when there is none or more than one.
int NewDemoSetId(const QList<int>& before);
// Reads the recorded set's row; Found stays false when the id has no row.
DemoSetInfo ReadDemoSet(int id);
// A voucher line in the set's start period.
bool DemoSetHasVouchers(const DemoSetInfo& set);
// The index of the set among the names a window lists (its combo, list or
// check list, filled from ztGL in order, paused sets with or without); -1
// when the list is not one of those or does not hold the set.
int DemoSetListIndex(const QStringList& listed, int id);
