#include "platform/db/SqlName.h"

namespace jetdb {

bool isValidName(const QString& name) {
  if (name.trimmed().isEmpty() || name.size() > 64) return false;
  for (QChar ch : name)
    if (ch == QLatin1Char('[') || ch == QLatin1Char(']') || ch == QLatin1Char('"') ||
        ch == QLatin1Char('`') || ch == QLatin1Char('.') || ch == QLatin1Char('\'') ||
        ch == QLatin1Char(';') || ch.unicode() < 0x20)
      return false;
  return true;
}

}  // namespace jetdb
