#pragma once
// Character-wise access to GBK text and the two search codes every name
// carries: pinyin initials (column py) and Wubi-86 first keys (column wb).
//
// Positions are 1-based and count characters. Only the characters that begin
// within the first 500 GBK bytes of a text are seen; later ones are ignored.
// A character GBK cannot hold counts as one byte, as its '?' stand-in does.

#include <QString>

// The Index-th character; empty when Index lies outside 1 .. character count.
QString CharAt(const QString& Text, int Index);
// Count characters from position Start (Start below 1 means 1; Count of 0 or
// less, or beyond the end, means up to the end).
QString MidChars(const QString& Text, int Start, int Count);

// Code of the first character of Ch: an ASCII character in lower case, a
// Chinese character its letter, "z" for a double-byte character without one,
// "?" for a character GBK cannot hold; empty for an empty Ch.
QString PinyinInitial(const QString& Ch);
QString WubiFirstKey(const QString& Ch);

// One code per character. Pinyin reads a polyphone by its word where the
// word is known (行 in 工行 is h); the Mid forms read the words in the whole
// text, so 银行存款 from 2 gives "hc".
QString PinyinInitials(const QString& Text);
QString WubiCodes(const QString& Text);
QString PinyinInitialsMid(const QString& Text, int Start, int Count);
QString WubiCodesMid(const QString& Text, int Start, int Count);
