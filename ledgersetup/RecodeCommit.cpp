#include "ledgersetup/RecodeCommit.h"

#include "foundation/MyDBUtils.h"
#include "ledgersetup/KmMigrate.h"
#include "ledgersetup/MyJcKm2S.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "reports/AccountListChanges.h"
#include "reports/AccountPlaces.h"

RecodeOutcome CommitRecode(jetdb::Dataset& Accounts, const KmLevelTable& Levels, const KmAccountFields& Old,
                           const KmAccountFields& New, bool Carry, DefinitionCarry* Definition,
                           QString* Error, const QString& Sibling) {
  jetdb::Connection& db = *Accounts.connection();
  const bool rewrite = (Carry || !Sibling.isEmpty()) && Definition;
  {
    jetdb::Transaction tx(db);
    if (Carry) CarryRecodedAccount(db, Old.dm, New.dm);
    // The shared quick reports read the account under its new code, whether
    // or not the set's own places were carried; under another parent, only
    // beside the sibling chosen, as the definition does.
    RecordAccountListChange(db, Sibling.isEmpty() ? AccountListChange::renamed(Old.dm, New.dm, New.mc)
                                                  : AccountListChange::removed(Old.dm, {}, Old.mc));
    db.execute(QStringLiteral("DELETE * FROM kjkmGL WHERE Left(dm,") + QString::number(Old.dm.size()) +
               QStringLiteral(")=") + SqlQuoted(Old.dm));
    Accounts.requery();
    Accounts.append();
    WriteAccountFields(Accounts, New, Levels);
    Accounts.post();
    PropagateLevelOneFields(Accounts, Levels, New);
    Accounts.requery();
    RefreshLeafFlags(Accounts, ParentCode(Levels, Old.dm, true));
    RefreshLeafFlags(Accounts, ParentCode(Levels, New.dm, true));
    if (!Sibling.isEmpty()) {
      FollowNewAccount(db, ParentCode(Levels, New.dm), New.dm, false, Sibling);
      // The quick reports join it where the set's own definition did.
      RecordAccountListChange(db, AccountListChange::besideSibling(New.dm, Sibling, New.mc));
    }
    // Last, so that the waiting workbook lives no longer than it must
    // before the commit.
    if (rewrite && !Definition->stage(db, Error)) return RecodeOutcome::DefinitionNotStaged;
    tx.commit();
  }
  if (rewrite && !Definition->finish(Error)) return RecodeOutcome::DefinitionNotInstalled;
  return RecodeOutcome::Done;
}
