#pragma once
// The voucher lines of a used account handed to another code a month at a
// time, inside the caller's transaction, so that a hand-over of hundreds of
// thousands of lines can show how far it has come: each month's lines are
// found through the month index, and a last statement takes whatever no
// month held.

#include <QList>
#include <QString>

#include "ledgersetup/KmMigrate.h"

namespace jetdb {
class Connection;
}

// The months (year, month) that hold From's lines in pzGL, in order.
struct LineMonth {
  int year = 0;
  int month = 0;
};
QList<LineMonth> AccountLineMonths(jetdb::Connection& Db, const QString& From);

// From's lines in pzGL take the code To, month by month: Progress.start
// with the number of months, Progress.step after each. Throws jetdb::Error.
void HandOverLinesByMonth(jetdb::Connection& Db, const QString& From, const QString& To,
                          const KmProgress& Progress);
