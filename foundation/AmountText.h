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
