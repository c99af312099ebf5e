#pragma once
// What the automatic-voucher list and its copy window read and write,
// without widgets: the heads in list order and the texts of their grid rows,
// a saved order, the deletion of a definition and the copy of definitions
// from an accounting-system template (cwFrm.mdb) or another set. Every write
// is one transaction: a failure leaves the definitions as they were.

#include <QList>
#include <QString>
#include <QStringList>

#include "periodend/AutoVoucherDefs.h"

namespace autovoucherstore {

// The columns of the list grid StrGrd_mc.
enum ListColumn {
  ColXh = 0,
  ColClass,
  ColZy,
  ColInterval,
  ColWhen,
  ColContent,
  ColWay,
  ColBh,
  ColInBookMonth,
  ListColumnCount
};

// Every head of the set, every column but id, in the order xh, LB, bh.
// False after a database error (shown).
[[nodiscard]] bool ReadHeads(const QString& db, QList<AutoVoucherHead>* out);

// The list captions of the classes "0" to "6"; empty for another.
QString ClassCaption(const QString& lb);
// "永久", "开始→2025年12月", "2024年3月→永久" or "2024年3月→2025年12月".
QString IntervalText(const AutoVoucherHead& head);
// The texts of a head's grid row, ListColumnCount of them; the last is "F"
// when the bookkeeping month lies outside the head's interval, else "T".
QStringList ListRowTexts(const AutoVoucherHead& head, int bookYear, int bookMonth);

// Gives the heads xh 1, 2, … in the order of bhs. All or nothing; false
// with *error set after a failure.
[[nodiscard]] bool SaveOrder(const QString& db, const QList<int>& bhs, QString* error);

// Deletes the first head with that bh, then the definition's detail lines
// and tax entries. All or nothing; *found tells whether the head was there.
[[nodiscard]] bool DeleteDefinition(const QString& db, int bh, bool* found, QString* error);

// One accounting system of the templates database.
struct TemplateSystem {
  int zdbh = 0;
  QString mc;
  QString kjgs;
};
// The rows of zdGL0 in xh order; false after a database error (shown).
[[nodiscard]] bool ReadTemplateSystems(QList<TemplateSystem>* out);

// Where definitions are copied from: a template system or a set's database.
struct CopySource {
  bool fromTemplate = true;
  int zdbh = 0;   // template
  QString setDb;  // set
};

// The source's heads as the copy window lists them: bh and zy0, in xh order.
struct SourceHead {
  int bh = 0;
  QString zy0;
};
[[nodiscard]] bool ReadSourceHeads(const CopySource& source, QList<SourceHead>* out);

// An entry of the copy window's tick list: bh padded to 10 characters, a
// blank and the summary; and the bh back from it (-1 when it holds none).
QString SourceItemText(const SourceHead& head);
int SourceItemBh(const QString& text);

struct CopyRequest {
  CopySource source;
  QString targetDb;
  QList<int> bhs;  // source definitions, in the order they are copied
};

struct CopyResult {
  enum class Outcome { Copied, MissingAccounts, Failed };
  Outcome outcome = Outcome::Failed;
  // MissingAccounts: one line per code the target chart lacks, with the
  // summary of the first definition naming it.
  QStringList missing;
  QList<int> newBhs;  // Copied: the target bh of each copied definition
  QString error;      // Failed
};

// Copies the definitions with their detail lines and tax entries into the
// target: each gets the next bh after the target's largest, xh 0 and the
// summary "复制_" + its own; every other column keeps the source's value
// unless that is empty. Every account the definitions name (their heads'
// accounts, their lines', their tax entries' accounts and code lists) must
// be in the target's chart: otherwise nothing is written and the missing
// codes come back.
CopyResult CopyDefinitions(const CopyRequest& request);

// The text that reports missing accounts.
QString MissingAccountsMessage(const QStringList& missing);

}  // namespace autovoucherstore
