#pragma once
// Connection strings: "key=value;key=value;". A value holding ";", "=",
// quotes or outer blanks is written in double quotes, an inner double quote
// doubled (as ADO reads it), so that any path or password is taken whole.

#include <QList>
#include <QPair>
#include <QString>

namespace jetdb {

// The value as it goes into a connection string; plain values unchanged.
QString quoteConnectionValue(const QString& value);

// The key=value pairs in order, keys trimmed and lower-cased, values
// unquoted. A quoted value ends at its closing quote and is kept exactly; an
// unquoted one ends at the next ";" and loses its outer blanks. Throws Error for a quote that is never
// closed.
QList<QPair<QString, QString>> parseConnectionString(const QString& text);

}  // namespace jetdb
