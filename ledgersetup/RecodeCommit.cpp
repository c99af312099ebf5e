#include "ledgersetup/RecodeCommit.h"

#include "foundation/MyDBUtils.h"
#include "ledgersetup/MyJcKm2S.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "reports/AccountListChanges.h"
#include "reports/AccountPlaces.h"

RecodeOutcome CommitRecode(jetdb::Dataset& Accounts, const KmLevelTable& Levels, const KmAccountFields& Old,
                           const KmAccountFields& New, bool Carry, DefinitionCarry* Definition,
                           QString* Error) {
  jetdb::Connection& db = *Accounts.connection();
  {
    jetdb::Transaction tx(db);
    if (Carry) CarryRecodedAccount(db, Old.dm, New.dm);
    // The shared quick reports read the account under its new code, whether
    // or not the set's own places were carried.
    RecordAccountListChange(db, AccountListChange::renamed(Old.dm, New.dm, New.mc));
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
    // Last, so that the waiting workbook lives no longer than it must
    // before the commit.
    if (Carry && Definition && !Definition->stage(db, Error)) return RecodeOutcome::DefinitionNotStaged;
    tx.commit();
  }
  if (Carry && Definition && !Definition->finish(Error)) return RecodeOutcome::DefinitionNotInstalled;
  return RecodeOutcome::Done;
}
