#pragma once
// The one password hash of the program: Argon2id hash strings, for the
// passwords of database files and of operators alike. Callers decide how a
// typed password is normalised before it reaches these routines.

#include <QString>

namespace jetdb {

// An Argon2id hash string of password; empty when none can be made (the
// library does not start, or memory runs out).
QString passwordHash(const QString& password);
// True when hash is a hash string and password is the one it stands for.
bool passwordHashMatches(const QString& hash, const QString& password);
// True for a text in the form of a hash string.
bool isPasswordHash(const QString& text);

}  // namespace jetdb
