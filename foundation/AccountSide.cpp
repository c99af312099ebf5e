#include "foundation/AccountSide.h"

#include "platform/db/Dataset.h"

bool IsDebitSideValue(bool isNull, qlonglong value) { return !isNull && value == 0; }

bool IsDebitSide(const jetdb::Field& side) {
  return side.isValid() && IsDebitSideValue(side.isNull(), side.asInteger());
}

bool IsDebitSideText(const QString& side) { return side.trimmed() == QLatin1String("0"); }

int AccountSideOf(const jetdb::Field& side) { return IsDebitSide(side) ? 0 : 1; }

int AccountSideOfText(const QString& side) { return IsDebitSideText(side) ? 0 : 1; }

int StoredAccountSide(const jetdb::Field& side) {
  return !side.isValid() || side.isNull() ? -1 : int(side.asInteger());
}
