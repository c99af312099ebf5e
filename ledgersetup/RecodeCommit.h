#pragma once
// A new code for an account as one unit: the chart's rows, the places of
// the set's tables that named the old code (when carried) and the report
// definition rewritten for it go in together or not at all. The definition
// is staged inside the chart's transaction and put in place after its
// commit (reports/DefinitionCommit.h); a kill in between is settled at the
// next start, by whether the transaction committed.

#include <QString>

#include "ledgersetup/KmEditChecks.h"
#include "ledgersetup/KmLevels.h"
#include "platform/db/Dataset.h"

class DefinitionCarry;

enum class RecodeOutcome {
  Done,
  // The definition could not be staged: nothing changed.
  DefinitionNotStaged,
  // The chart and the tables changed; the definition stayed as it was.
  DefinitionNotInstalled,
};

// Old's rows (and those below it) give way to New's in Accounts (the chart,
// "select * from kjkmGL order by dm", on the set's connection); with carry,
// the tables' places take the new code; with Sibling (under another
// parent) the new code goes where that sibling goes (FollowNewAccount), and
// definition (prepared for both, may be null) is rewritten with them. error
// says why the definition was not staged or installed. Throws jetdb::Error
// after undoing the change.
RecodeOutcome CommitRecode(jetdb::Dataset& Accounts, const KmLevelTable& Levels, const KmAccountFields& Old,
                           const KmAccountFields& New, bool Carry, DefinitionCarry* Definition,
                           QString* Error, const QString& Sibling = {});
