#pragma once
// The named colours the windows share (money green for the current or picked
// cell, sky blue for generated lines …), one value per name everywhere.

#include <QColor>

inline constexpr QColor kMoneyGreen(192, 220, 192);
inline constexpr QColor kSkyBlue(166, 202, 240);
inline constexpr QColor kSilver(192, 192, 192);
inline constexpr QColor kLightGrey(211, 211, 211);
inline constexpr QColor kLightBlue(173, 216, 230);
