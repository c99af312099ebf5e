#include "platform/db/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>

namespace jetdb {

namespace {

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

QString passwordHash(const QString& password) {
  if (!sodiumReady()) return {};
  const QByteArray p = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, p.constData(), size_t(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return QString::fromLatin1(out);
}

bool passwordHashMatches(const QString& hash, const QString& password) {
  if (!isPasswordHash(hash) || !sodiumReady()) return false;
  const QByteArray stored = hash.toLatin1();
  const QByteArray p = password.toUtf8();
  return crypto_pwhash_str_verify(stored.constData(), p.constData(), size_t(p.size())) == 0;
}

bool isPasswordHash(const QString& text) { return text.startsWith(QLatin1String("$argon2")); }

}  // namespace jetdb
