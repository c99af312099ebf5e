#pragma once
// Copying an account set inside the installation (whole, or in part with
// opening balances built for a new start month) and receiving sets from
// another installation. Widget-free; the window (accountsets/MyZTCopy.h)
// collects the choices and shows the messages.
//
// Both are all or nothing: the new ztGL rows go in under one transaction,
// the new databases are built under temporary names while their creation
// marks are held (foundation/ZtCreateFiles.h) and take their names only once
// the rows are committed; any failure before that leaves neither rows nor
// files behind.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "accountsets/ZtMaint.h"

// Whether a set's database file name is a plain "cw<digits>.mdb" (letter
// case ignored): no folder, no other name.
bool PlainSetFileName(const QString& name);

// ---- copy ----

struct CopySource {
  AccountSetRow row;
  int zdLX = 0;
};
// The set's row with its kind; the caller's dataset stands on it.
CopySource ReadCopySource(jetdb::Dataset& sets);

struct CopyOptions {
  bool full = false;  // everything but the name, with vouchers
  // Partial copy:
  bool base = true;          // unit data
  bool items = true;         // auxiliary items
  bool openings = true;      // opening balances for the new start
  bool autoVouchers = true;  // period-end definitions
  bool reportDesign = true;  // the report-definition workbook
  bool dropItemsWithoutBalance = false;
  int beginYear = 0, beginMonth = 0;
};

// Where a partial copy takes its opening balances from.
struct OpeningFetch {
  bool ownOpening = false;  // the source's own opening rows of its start month
  int year = 0, month = 0;  // else the balances at the end of this month
  // The new start lies after the source's bookkeeping year: the balances at
  // the end of that year become the year opening, nothing cumulative.
  bool newYear = false;
};
OpeningFetch OpeningFetchFor(int newYear, int newMonth, const AccountSetRow& source);
// The statement that reads the source rows (JDY_YM_Kmfz5 takes "0", "z",
// year, month unless ownOpening).
QString OpeningRowsSql(const OpeningFetch& fetch, const AccountSetRow& source);

QString CopyNameTakenMessage();
QString CopySourceMissingMessage();
QString CopyFailedMessage();
QString CopyDoneMessage();
QString CopyFileExistsMessage(const QString& dbname);

enum class CopyOutcome { Copied, SourceMissing, FileExists, Failed };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::Failed;
  int id = 0;
  QString dbname;
  QString message;
};

// Progress of a copy: the step bar (0 to 100) and the row bar (value, maximum).
struct CopyProgress {
  std::function<void(int)> step;
  std::function<void(int, int)> rows;
};

// Makes the new set named name (trimmed) from the source. Throws nothing.
CopyResult CopyAccountSet(const CopySource& source, const QString& name, const CopyOptions& options,
                          const CopyProgress& progress = {});

// ---- receive ----

struct OtherInstallation {
  QString root;     // ends with "/"
  QString sysData;  // ends with "/"
};
// The chosen folder with a trailing "/", trimmed (letter case kept).
QString NormalisedFolder(const QString& folder);
// Whether the folder is this installation's data root.
bool IsThisInstallation(const QString& folder);
// The other installation of a normalised folder, which is its root or its
// system-data folder; false when neither holds cwSys.mdb.
bool LocateOtherInstallation(const QString& folder, OtherInstallation& other);
QString OtherFolderWrongMessage(const QString& folder);

// One row of the other installation's ztGL: every field as text, by its
// lower-cased name.
struct OtherSet {
  QHash<QString, QString> fields;
  QString name() const { return fields.value(QStringLiteral("mc")); }
  QString dbname() const { return fields.value(QStringLiteral("dbname")).trimmed(); }
  int id() const { return fields.value(QStringLiteral("id")).toInt(); }
};
// "select * from ztGL order by mc,id" of the other cwSys.mdb. Throws jetdb::Error.
QList<OtherSet> ReadOtherSets(const OtherInstallation& other);

QString ReceiveNameTakenMessage(const QString& name);

enum class ReceiveOutcome { Received, NameTaken, BadFile, FileExists, Failed };
struct ReceiveResult {
  ReceiveOutcome outcome = ReceiveOutcome::Failed;
  QList<int> ids;
  QString message;
};
// Takes the sets over in the given order: names are checked against every
// set here, hidden ones included, and the file names of all of them before
// anything is written. Throws nothing.
ReceiveResult ReceiveAccountSets(const OtherInstallation& other, const QList<OtherSet>& sets);

// Marks the data root's cw.ini for a data upgrade and runs it, which brings
// the received sets to the current layout. False, after its messages, when
// the markers cannot be written or the upgrade fails.
[[nodiscard]] bool UpgradeReceivedSets();
