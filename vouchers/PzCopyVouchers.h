#pragma once
// Copying or moving a range of vouchers of one month into a month of the
// entry window's account set: from a set of another installation, from
// another set of this installation, or within the set itself. What the copy
// window TfrmPzSr_FrmOther runs; no widgets here.
//
// Everything the copy writes (auxiliary items added to the target, the copied
// or moved lines) goes in under one transaction on the target database: an
// error leaves the target as it was.

#include <QList>
#include <QString>

namespace pzcopy {

// What one confirmation copies.
struct CopyParams {
  int mode = 3;      // 1 another installation, 2 another set here, 3 this set
  QString sourceDb;  // a bare file name (modes 2, 3) or a full path (mode 1)
  QString targetDb;  // the entry window's set
  int sourceYear = 0, sourceMonth = 0, firstNumber = 0, lastNumber = 0;
  int targetYear = 0, targetMonth = 0;
  int policy = 0;     // duplicate numbers: 0 copy nothing, 1 skip, 2 to the month's end
  bool move = false;  // mode 3: the source vouchers leave their month
};

// "((year = Y) and (month = M)) and ((pzh >= P1) and (pzh  <= P2))".
QString SourceRange(const CopyParams& p);
// "((year = Y2) and (month = M2))".
QString TargetMonth(const CopyParams& p);

// Whether source and target are one database file (canonical paths).
bool SameDatabase(const QString& dbA, const QString& dbB);

// Whether the source range holds a voucher line. Throws jetdb::Error.
bool HasSourceVouchers(const CopyParams& p);

// The account check of copies from another set: empty when every account
// the range uses is a leaf of the target with the same attribute, else the
// message for the first that is not. Throws jetdb::Error.
QString CheckSourceAccounts(const CopyParams& p, const QString& targetName);

// Whether the source range holds a voucher made by the period end.
bool SourceHasAutomatic(const CopyParams& p);

// The group-50 rights a copy or move within one set needs, in the order they
// are checked: adding to the target month (53 closed, else 52) and, for a
// move, deleting each source voucher (own 55 closed / 54 open, another
// operator's 57 / 56). A month is closed when it lies before the bookkeeping
// month; a voucher is the operator's own when its first line's preparer is
// OperatorName. Throws jetdb::Error.
QList<int> CopyRightsNeeded(const CopyParams& p, int bookYear, int bookMonth, const QString& operatorName);

struct CopyOutcome {
  enum Kind { Copied, Refused, Failed } kind = Copied;
  QString message;  // the refusal or the database error
  int count = 0;    // vouchers copied or moved
};

// The copy (modes 1 and 2 first add the auxiliary items the target lacks).
// Source numbers are tested against the target month as it stands, numbers
// given out by the same run included, so no two vouchers share a number.
// Copied lines are ordinary vouchers: not automatic, budget number 0; line
// order, preparer, signatures and amounts come over unchanged; the day is cut
// to the target month's last day; items of another set are mapped by class
// and name (0 when the target has none).
CopyOutcome CopyVouchers(const CopyParams& p);

// Mode 1: whether file lies in sysDataFolder under a plain cw<digits>.mdb name
// (folders compared by canonical paths, the file must exist).
bool IsPlainSetFile(const QString& sysDataFolder, const QString& file);

}  // namespace pzcopy
