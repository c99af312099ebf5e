#pragma once
// Copying the auxiliary items of one account set into another: every item
// whose class and exact name the target lacks, optionally only those with a
// balance (amount or quantity) at the end of a month in the source. All
// items go in one transaction: an error leaves the target as it was.

#include <QString>
#include <functional>

struct FzCopyResult {
  bool ok = false;
  int copied = 0;
  QString error;  // the database's message when ok is false
};

struct FzCopyRequest {
  QString sourceDb;
  QString targetDb;
  bool onlyWithBalance = false;
  int year = 0;
  int month = 0;
};

// progress(done, total) after each source item; total is the number of
// source items. The source's fields are copied by name, except id; a
// reservation (flMC) to an account the target's chart lacks is dropped.
FzCopyResult CopyAuxItems(const FzCopyRequest& request, const std::function<void(int, int)>& progress = {});
