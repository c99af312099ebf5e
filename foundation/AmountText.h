#pragma once
// Figures as the program shows them ("%12.2n"): thousands separated by ",",
// a fixed number of decimals, padded on the left to a width.

#include <QString>

// The value rounded to decimals places (RoundToDecimals) with thousands
// separators, padded with blanks to at least width characters.
QString FormatAmount(double value, int decimals = 2, int width = 0);

// The same for a number kept as text (a grid cell); text that is not a
// number, an empty one included, comes back as it is.
QString FormatAmountText(const QString& text, int decimals = 2, int width = 0);

// Text given for a number (typed, pasted, or a workbook cell holding text),
// cleaned to the plain number it means: blanks of every kind, line breaks
// and thousands separators ("," "，") dropped; full-width digits, signs and
// point ("１２３．４５", "－") read as their plain forms. True with the plain
// text in cleaned ("1,234.56" -> "1234.56") when what is left is digits with
// one leading sign and one point, or nothing, or a lone sign (both count as
// 0); false, with what is left in cleaned, otherwise ("12abc", "1E15").
bool CleanAmountText(const QString& text, QString* cleaned);

// Whether a plain number text (as CleanAmountText leaves it) keeps every
// place down to its last decimal once rounded to decimals places and
// stored: 15 significant digits at most, every decimal place counted, so an
// amount (2 decimals) stays below 10,000,000,000,000 and a quantity (4)
// below 100,000,000,000. 12345678901234.56 would be stored as
// 12345678901234.6: false. Empty text or a lone sign (0): true; other text
// that is no plain number: false.
bool NumberKeepsDigits(const QString& plain, int decimals);
// The plain number text rounded to decimals places (a half away from zero),
// on its digits as written: "33.335" -> "33.34", "-0.004" -> "0.00",
// "1.00499999999999999999" -> "1.00". False when the result would not keep
// its digits (see NumberKeepsDigits); empty text or a lone sign stays as it
// is (true); other text that is no plain number gives false.
bool RoundNumberText(const QString& plain, int decimals, QString* rounded);

// A figure a workbook cell gives as text (an import's, a range fill's),
// read as above: separators and blanks dropped, full-width digits read,
// then rounded to decimals places (0 to 4). Empty text reads 0. False for
// text that is no number or a figure beyond what the program keeps; value
// and scaled are then 0.
struct TextFigure {
  double value = 0;
  qint64 scaled = 0;  // value × 10^decimals, exact
};
bool ReadFigureText(const QString& text, int decimals, TextFigure* out);

// The line a refusal of such an amount (2 decimals) or quantity (4) adds,
// telling the limit.
QString AmountLimitNote(int decimals = 2);

// Text typed or pasted into a cell taking a figure with decimals places:
// true with the plain number text to keep in cleaned ("1,234.5" ->
// "1234.5"; empty stays empty); false after a message for text that is no
// number once cleaned, or a figure the program cannot keep. With typing, a
// number half typed ("-", "12.") passes.
bool AcceptFigureText(const QString& text, int decimals, bool typing, QString* cleaned);

// For a cell taking a figure with decimals places, after the key filter
// (FilterNumberKey): a digit key that would make a figure the program
// cannot keep (NumberKeepsDigits) is refused (#0) with a message. True when
// refused.
bool RefuseFigureKey(const QString& text, int selStart, int selLength, QChar& key, int decimals);
