#pragma once
// What the account picker computes without widgets: the SQL of its list and
// the filter that each change of its input box puts on the list.

#include <QString>

struct MainTile;

// The leaf accounts with their attribute names, narrowed by the caller's
// condition (for example " Where (sx=9)"; empty: every leaf account).
QString SelectKm2ListSql(const QString& Where);

// The list's filter for the typed text. A text that is not blank finds the
// accounts whose code, pinyin, Wubi or name begins with it or contains it,
// each character standing for itself. A blank text keeps every account whose
// columns sort up to 做, which is every ordinary code and name.
QString SelectKm2Filter(const QString& Text);

// The main window's tile of the chart-of-accounts window, whose caption and
// rights the picker's 增加、设置 uses; nullptr when the tiles have none.
const MainTile* AccountSetupTile();
inline constexpr const char* AccountSetupWindow = "TfrmJcKjFz";
