#pragma once
// What the voucher and book print settings share: the page zoom list and the
// font size it gives, integer edits read with a fixed value, and cw.ini keys
// written as the settings windows store them.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The items of the zoom lists, in order: "100", "70", "80" … "150".
QStringList PrintZoomItems();
// Trunc(zoom ÷ 10) − 1: "100" 9, "150" 14, "70" 6.
int BaseFontSizeOfZoom(const QString& zoomText);
// The base font size of a zoom list index.
int BaseFontSizeOfZoomIndex(int index);
// The zoom list index stored as text; 0 when it is no index of the list.
int ZoomIndexOfText(const QString& text);

// The digits of an edit as a number, else the fixed value.
int IntegerOr(const QString& text, int fallback);
// A check box as stored: "1" or "0".
QString FlagText(bool on);
// The orientation as stored: "0" for "横向", else "1"; and back.
QString OrientKeyOfText(const QString& orient);
QString OrientTextOfKey(const QString& key);

// Writes the keys in order; false at the first that could not be written.
[[nodiscard]] bool WriteIniKeys(const QString& iniFile, const QString& section,
                                const QList<QPair<const char*, QString>>& keys);
