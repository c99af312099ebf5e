#pragma once
// A system or library error said in the user's words. The English phrases of
// the file routines and the workbook engine, the system's error texts (as
// strerror and Qt's file errors give them), libzip's and SQLite's become
// Chinese; paths, names and Chinese text stay as they are. A workbook that
// cannot be read (a password, a version before Excel 97, damage, no
// workbook at all) gets what the user does next after the text. The message
// facade passes every message through it, so a caller may put an error text
// into a message as it got it.

#include <QString>

QString SystemErrorText(const QString& text);
