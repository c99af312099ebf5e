#pragma once
// The accounts a set's carry-forward books income and expense into, for the
// checks that tell a carry-forward from an ordinary movement.

#include <QStringList>

#include "platform/db/Connection.h"

// Codes trimmed and upper-cased, each once: the receiving accounts of the
// set's carry-forward definitions that carry an income or expense account,
// then the accounts named 本年利润. An account below one of them counts as
// it. Throws jetdb::Error when the chart cannot be read.
QStringList ProfitAccountCodes(const jetdb::ConnectionPtr& Db);

// The accounts the set's carry-forward definitions move a profit account
// into (本年利润 into 利润分配——未分配利润 at the year end), read from the
// definitions themselves; codes as above, none of them in or below profits.
// Empty for a set without the definitions' tables.
QStringList ProfitClosingCodes(const jetdb::ConnectionPtr& Db, const QStringList& profits);
