#pragma once
// The voucher print settings as the settings window holds them, and their
// 25 keys of cw.ini section [PrintPZ]. Values stay text as the window's edits
// hold them; the engine's numbers come from VoucherPrintConfigOf.

#include <QString>

#include "books/print/VoucherLayout.h"

struct PrintPZValues {
  QString paper = QStringLiteral("A4");
  QString height = QStringLiteral("296"), width = QStringLiteral("209");
  QString orient = QStringLiteral("纵向");  // "纵向" or "横向"
  QString left = QStringLiteral("15"), top = QStringLiteral("15");
  QString shtsPerPg = QStringLiteral("1"), lnsPerSht = QStringLiteral("5");
  QString rowHeightEnlarge = QStringLiteral("30");
  int zoomIndex = 0;
  bool centerW = false, centerH = false, gridLine = true, pzh2 = false, pause = true, kjdm = false,
       fzkm = true, slwb = false, merge = false;
  QString fontName = QStringLiteral("宋体");
  QString colZY = QStringLiteral("20"), colKjmc = QStringLiteral("22"), colFzmc = QStringLiteral("18"),
          colKjdm = QStringLiteral("16"), colSLWB = QStringLiteral("16"), colJE = QStringLiteral("16");
  QString dotSL = QStringLiteral("2");
};

// What 恢复默认设置 puts in the window.
PrintPZValues DefaultPrintPZValues();
// Applies the stored keys to the values as a showing does (missing keys take
// their defaults); returns the stored orientation as 1 portrait, 0 landscape.
int ReadPrintPZ(const QString& iniFile, PrintPZValues& values);
// Writes all 25 keys; false when the file could not be written.
[[nodiscard]] bool WritePrintPZ(const QString& iniFile, const PrintPZValues& values);

// The engine's settings from the window's values and range texts; an integer
// edit that does not hold an integer takes its fixed value.
VoucherPrintConfig VoucherPrintConfigOf(const PrintPZValues& values, const QString& year,
                                        const QString& month, const QString& firstNo, const QString& lastNo);
