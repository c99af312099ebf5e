#pragma once
// Making a new account set: the accounting-system catalogue of cwFrm.mdb as
// the creation wizard lists it, the coding-rule check, and the creation
// itself (the ztGL row, the set's database copied from cwWrk.mdb, the chosen
// system's seed rows and report template). Widget-free; the wizard
// (accountsets/MyZtAdd.h) collects the input and shows the messages.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace jetdb {
class Dataset;
}

// One accounting system, a row of zdGL0.
struct AccountingSystem {
  int zdbh = 0;
  QString mc;
  int zdLX = 0;
  QString xh;
  QString kjgs;
  QString bbXls;
  QString memo;
};

// The catalogue query on cwFrm.mdb.
extern const QString SystemCatalogueSql;
// The rows of an open catalogue query, in its order.
QList<AccountingSystem> ReadSystemCatalogue(jetdb::Dataset& catalogue);
// nullptr when no system has the number.
const AccountingSystem* FindSystem(const QList<AccountingSystem>& catalogue, int zdbh);

// Entry 0 of the system list: no system.
QString NoSystemEntry();
// zdbh + four blanks + mc.
QString SystemListEntry(const AccountingSystem& system);
// "( 不选择 )" first, then every system, or only those whose xh does not
// begin with "9" unless showAll.
QStringList SystemListEntries(const QList<AccountingSystem>& catalogue, bool showAll);
// The system number of a list entry: its first `chars` characters, trimmed;
// 0 for "( 不选择 )".
int SystemNumberOfEntry(const QString& entry, int chars = 5);
// The system's report template as the wizard names it: bbXls trimmed, an
// ".xls" name turned into ".xlsx".
QString SystemTemplateFile(const AccountingSystem& system);
// The description shown for a system: two line breaks, then memo with each
// "[\]" as a line break.
QString SystemDescription(const AccountingSystem& system);
// The number of the report template the preview opens: 2 shows 1, 4 shows 3,
// 52 shows 51.
int PreviewTemplateNumber(int zdbh);

// The coding rule's first fault as its message; empty when the rule is sound.
// The rule is checked as typed (the caller trims).
QString CodingRuleError(const QString& rule);

// One account of the chart preview.
struct PreviewAccount {
  QString dm;
  QString mc;  // indented by four blanks per level below 1
};
// "select * from kjkmGL0 where zdbh=<n> order by dm"
QString PreviewAccountsSql(int zdbh);
QList<PreviewAccount> ReadPreviewAccounts(jetdb::Dataset& accounts);

// For each source row a target row: every source field but "id" and "zdbh"
// (letter case ignored) whose text is not empty goes to the target field of
// the same name. Throws jetdb::Error.
void CopyTemplateRows(jetdb::Dataset& source, jetdb::Dataset& target);

// Whether two set names are the same to the set list's unique index, which
// ignores the letter case of ASCII letters.
bool SameSetName(const QString& a, const QString& b);

// What the wizard collected.
struct NewAccountSet {
  QString name;  // trimmed by the creation
  QString beginYear;
  QString beginMonth;
  QString dwmc;  // trimmed by the creation
  QString dwzg;
  QString dwkj;
  QString dwsh;
  QString dwjz;
  QString tid;
  QString kjgs;
  QString systemEntry;   // the chosen list entry
  int zdbh = 0;          // 0: no system
  int zdLX = 0;          // the system's type; 0 without a system
  QString templateFile;  // the system's report template in the system-data folder; may be empty
};

enum class CreateOutcome {
  Created,
  CannotOpen,  // the set list could not be opened: nothing was written
  FileExists,  // "cw<id>.mdb" exists already: nothing was written, the file is untouched
  Failed,      // nothing of the new set is left
};

struct CreateResult {
  CreateOutcome outcome = CreateOutcome::Failed;
  int id = 0;
  QString dbname;   // "cw<id>.mdb"
  QString bbXls;    // "报表定义_帐套<id>.xlsx"
  QString message;  // the message the user is shown
};

// Messages of the creation.
QString CreateCannotOpenMessage();
QString CreateFailedMessage();
QString CreateDoneMessage();
QString CreateFileExistsMessage(const QString& dbname);

// Makes the set in the system-data folder. progress(n) reports the bar's
// position (0 to 100) after each step. The database and the copied template
// are built complete under temporary names and take their names only after
// the row names them (foundation/ZtCreateFiles.h tells what start-up does
// with an interrupted creation). Every failure removes what was made before
// it: the ztGL row, the database file and the copied template.
CreateResult CreateAccountSet(const NewAccountSet& input, const std::function<void(int)>& progress = {});
