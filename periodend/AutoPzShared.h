#pragma once
// The chosen account set and definition of the automatic-voucher list, read
// by the editor and the copy window it opens.

#include <QString>

#include "periodend/AutoVoucherDefs.h"

// ztGL.dbname of the chosen set, trimmed; empty while none is chosen or when
// its file is missing.
extern QString AutoPzDbName;
extern QString AutoPzSetName;                        // mc
extern QString AutoPzSetCodeRule;                    // kjgs
extern QString AutoPzSetSystem;                      // eMail: the set's accounting-system note
extern int AutoPzSetStartYear, AutoPzSetStartMonth;  // beginYear, beginMonth
extern int AutoPzSetBookYear, AutoPzSetBookMonth;    // jzYear, jzMonth
// The head row under the list's cursor (every column but id); bz "0" when
// the list is empty.
extern AutoVoucherHead AutoPzCurrent;

// The copy window's: the database copied into, the chosen template system
// (zdbh as text), the chosen source set's database, 1 after a copy.
extern QString AutoPzCopyTargetDb;
extern QString AutoPzCopySystem;
extern QString AutoPzCopySourceDb;
extern int AutoPzCopyDone;
