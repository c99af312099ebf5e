#pragma once
// The characters an account set's name may not hold: one rule for the
// windows that name a set and for the data check that reports a name.

#include <QString>

// The first character of Name that a set's name may not hold (the odd
// characters of FindOddChar), empty when none. The creation wizard and the
// set's information window refuse such a name; the data check reports one.
QString AccountSetNameOddChar(const QString& Name);
// The refusal those windows show for Name, or an empty text.
QString AccountSetNameRefusal(const QString& Name);
