#pragma once
// The book print settings as the settings window holds them, and their 18
// keys of cw.ini section [PrintZB]. Values stay text as the window's edits
// hold them; the engine's numbers come from BookPrintConfigOf.

#include <QString>

#include "books/print/BookLayout.h"

struct PrintZBValues {
  QString paper = QStringLiteral("A4");
  QString height = QStringLiteral("296"), width = QStringLiteral("209");
  QString orient = QStringLiteral("纵向");  // "纵向" or "横向"
  QString left = QStringLiteral("15"), top = QStringLiteral("15");
  QString lnsPerPg = QStringLiteral("25");
  bool addTo12LJ = true, zzHz = true, pause = true, centerW = true, centerH = false;
  int zoomIndex = 0;
  QString fontName = QStringLiteral("宋体");
  QString colZY = QStringLiteral("20"), colSLWB = QStringLiteral("16"), colJE = QStringLiteral("16");
  QString dotSL = QStringLiteral("2"), dotDJ = QStringLiteral("4");
  QString rowHeightEnlarge = QStringLiteral("0");
};

// What 恢复默认设置 puts in the window.
PrintZBValues DefaultPrintZBValues();
// What a showing puts in the window before cw.ini is read: paper A4 upright,
// margins 15, 25 rows a page, every box checked, zoom 100; the font and the
// columns stay as they are.
void ApplyStartPrintZBValues(PrintZBValues& values);
PrintZBValues StartPrintZBValues();
// Applies the stored keys to the values as a showing does (missing keys take
// their defaults); returns the stored orientation as 1 portrait, 0 landscape.
int ReadPrintZB(const QString& iniFile, PrintZBValues& values);
// Writes all 18 keys; false when the file could not be written.
[[nodiscard]] bool WritePrintZB(const QString& iniFile, const PrintZBValues& values);

// The engine's settings from the window's values and range texts; an integer
// edit that does not hold an integer takes its fixed value.
BookPrintConfig BookPrintConfigOf(const PrintZBValues& values, const QString& year, const QString& firstMonth,
                                  const QString& lastMonth);
