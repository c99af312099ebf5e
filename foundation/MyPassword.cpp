#include "foundation/MyPassword.h"

#include <stdexcept>

#include "foundation/MyRights.h"
#include "platform/db/PasswordHash.h"

QString NormalisedPassword(const QString& typed) { return typed.trimmed().toLower(); }

QString HashPassword(const QString& typed) {
  const QString hash = jetdb::passwordHash(NormalisedPassword(typed));
  if (hash.isEmpty()) throw std::runtime_error("out of memory while hashing a password");
  return hash;
}

bool PasswordMatches(const QString& stored, const QString& typed) {
  const QString password = NormalisedPassword(typed);
  const QString hash = stored.trimmed();
  if (hash.isEmpty()) return password.isEmpty();
  return jetdb::passwordHashMatches(hash, password);
}

bool ReenteredPasswordMatches(const QString& answer, bool wholeAnswer) {
  const QString typed = wholeAnswer ? answer.toLower() : NormalisedPassword(answer.left(PasswordMaxLength));
  const QString hash = OperatorPassword.trimmed();
  if (hash.isEmpty()) return typed.isEmpty();
  return jetdb::passwordHashMatches(hash, typed);
}
