#pragma once
// An account's normal side as the chart keeps it (kjkmGL.fx, and kjfx of the
// balance and ledger queries): 0 is debit. Any other value, and none at all
// (a side never set, or a code the chart does not hold), is credit, as the
// saved balance and ledger queries count it. Every reader takes the side
// through here, so no window, export or check shows or sums such an
// account on the other side.

#include <QString>

namespace jetdb {
class Field;
}

// From a stored value, isNull when there is none.
bool IsDebitSideValue(bool isNull, qlonglong value);
bool IsDebitSide(const jetdb::Field& side);
// A side kept as text (a grid cell, a voucher line's column, a field read
// as a string): "0" is debit; an empty text is no side.
bool IsDebitSideText(const QString& side);

// 0 debit, 1 credit.
int AccountSideOf(const jetdb::Field& side);
int AccountSideOfText(const QString& side);
// For readers that keep an account without a side apart (it still counts
// credit-side): the stored value, -1 when there is none.
int StoredAccountSide(const jetdb::Field& side);
