#pragma once
// cw.ini access. The file behaves as a Windows profile file: sections and keys
// match without regard to letter case, values are trimmed of surrounding
// blanks and one pair of enclosing quotes, lines starting with ";" are
// comments, and the first matching section and key win. A write changes one
// line and keeps every other line byte for byte. Every call opens the file,
// does one thing and closes it; nothing is cached, so an outside edit counts
// at the next read. The text on disk is UTF-8.

#include <QString>

// The program folder's cw.ini.
QString IniFileName();
// False when IniFileName() does not exist; with showMessage the user is told.
bool IniFileExists(bool showMessage);

// True when the key is present in the section, even with an empty value.
bool IniValueExists(const QString& file, const QString& section, const QString& key);
// The value, or defaultValue when the file, the section or the key is missing.
QString IniReadString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue);
// Creates the file, the section or the key as needed. Line breaks in the value
// become blanks so that a value can never add lines to the file. False when
// the file could not be written; the file is then unchanged.
[[nodiscard]] bool IniWriteString(const QString& file, const QString& section, const QString& key,
                                  const QString& value);
// Removes the key; a missing file, section or key is no failure, a file that
// cannot be read or written is.
[[nodiscard]] bool IniDeleteKey(const QString& file, const QString& section, const QString& key);

// Writes a value whose loss costs only a repeat (a one-time hint shown, the
// last picture or backup folder chosen): a file that cannot be written stays
// as it is, and the hint shows, or the older choice stands, next time.
void IniNote(const QString& file, const QString& section, const QString& key, const QString& value);
// Tells the user that a setting could not be written to file.
void ShowIniWriteFailed(const QString& file);
