#pragma once
// The one check of a table, query or field name before it is written into
// SQL text between brackets.

#include <QString>

namespace jetdb {

// True for a name that can stand between brackets without changing the
// statement: not blank, at most 64 characters, none of [ ] " ` ' . ; and no
// control character.
bool isValidName(const QString& name);

}  // namespace jetdb
