#pragma once
// Next year's opening balances after a December: every account and item's
// closing balance of the year (its recorded opening plus the year's net
// movement on its normal side, read through the saved query NC6) becomes
// both the year opening and January's month opening of the next year.
// Profit-and-loss accounts closed by the year's carry-forward vouchers end at
// zero and get no row.

#include <QString>
#include <functional>

#include "platform/db/Connection.h"

// A set made from an older template may lack the step's saved queries: they
// are taken from today's template (throws jetdb::Error when it cannot be read).
void AddMissingYearEndQueries(const jetdb::ConnectionPtr& db);

// Replaces the next year's opening rows of yeGL on the connection, all or
// nothing: inside the caller's open transaction it is a savepoint of it. A
// failure writes the memo lines of the December step and leaves the next
// year's rows as they were. fault, when given, is called after the old rows
// are deleted and after each new row (a test interrupts the step there).
[[nodiscard]] bool BuildNextYearOpening(const jetdb::ConnectionPtr& db, int year,
                                        const std::function<void(const QString&)>& memo,
                                        const std::function<void()>& fault = {});
