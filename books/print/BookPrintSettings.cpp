#include "books/print/BookPrintSettings.h"

#include "books/print/PrintSettings.h"
#include "foundation/MyIniFile.h"

namespace {

const QString kSection = QStringLiteral("PrintZB");

QString read(const QString& file, const char* key, const char* fallback) {
  return IniReadString(file, kSection, QLatin1String(key), QString::fromUtf8(fallback));
}

// A box that a stored "0" unchecks.
void uncheckOnZero(const QString& file, const char* key, const char* fallback, bool& box) {
  if (read(file, key, fallback) == QLatin1String("0")) box = false;
}

}  // namespace

PrintZBValues DefaultPrintZBValues() { return PrintZBValues(); }

void ApplyStartPrintZBValues(PrintZBValues& v) {
  const PrintZBValues d;
  v.paper = d.paper;
  v.height = d.height;
  v.width = d.width;
  v.orient = d.orient;
  v.left = d.left;
  v.top = d.top;
  v.lnsPerPg = d.lnsPerPg;
  v.addTo12LJ = v.zzHz = v.pause = v.centerW = v.centerH = true;
  v.zoomIndex = 0;
}

PrintZBValues StartPrintZBValues() {
  PrintZBValues v;
  ApplyStartPrintZBValues(v);
  return v;
}

int ReadPrintZB(const QString& iniFile, PrintZBValues& v) {
  v.paper = read(iniFile, "Paper", "A4");
  const QString orient = read(iniFile, "Orient", "1");
  v.orient = OrientTextOfKey(orient);
  v.left = read(iniFile, "Left", "15");
  v.top = read(iniFile, "Top", "15");
  v.lnsPerPg = read(iniFile, "LnsPerPg", "25");
  uncheckOnZero(iniFile, "AddTo12LJ", "1", v.addTo12LJ);
  uncheckOnZero(iniFile, "ZZHz", "1", v.zzHz);
  uncheckOnZero(iniFile, "Pause", "1", v.pause);
  uncheckOnZero(iniFile, "Center_W", "1", v.centerW);
  uncheckOnZero(iniFile, "Center_H", "0", v.centerH);
  v.zoomIndex = ZoomIndexOfText(read(iniFile, "Zoom", "0"));
  v.fontName = read(iniFile, "FontName_ZB", "宋体");
  v.colZY = read(iniFile, "ColWidth_ZY_ZB", "20");
  v.colSLWB = read(iniFile, "ColWidth_SLWB_ZB", "16");
  v.colJE = read(iniFile, "ColWidth_JE_ZB", "16");
  v.dotSL = read(iniFile, "DotSL_ZB", "2");
  v.dotDJ = read(iniFile, "DotDJ_ZB", "4");
  v.rowHeightEnlarge = read(iniFile, "RowHeight_enlarge", "0");
  return orient != QLatin1String("0") ? 1 : 0;
}

bool WritePrintZB(const QString& iniFile, const PrintZBValues& v) {
  return WriteIniKeys(iniFile, kSection,
                      {
                          {"Paper", v.paper},
                          {"Orient", OrientKeyOfText(v.orient)},
                          {"Left", v.left},
                          {"Top", v.top},
                          {"LnsPerPg", v.lnsPerPg},
                          {"AddTo12LJ", FlagText(v.addTo12LJ)},
                          {"ZZHz", FlagText(v.zzHz)},
                          {"Pause", FlagText(v.pause)},
                          {"Center_W", FlagText(v.centerW)},
                          {"Center_H", FlagText(v.centerH)},
                          {"Zoom", QString::number(v.zoomIndex)},
                          {"FontName_ZB", v.fontName},
                          {"ColWidth_ZY_ZB", v.colZY},
                          {"ColWidth_SLWB_ZB", v.colSLWB},
                          {"ColWidth_JE_ZB", v.colJE},
                          {"DotSL_ZB", v.dotSL},
                          {"DotDJ_ZB", v.dotDJ},
                          {"RowHeight_enlarge", v.rowHeightEnlarge},
                      });
}

BookPrintConfig BookPrintConfigOf(const PrintZBValues& v, const QString& year, const QString& firstMonth,
                                  const QString& lastMonth) {
  BookPrintConfig c;
  c.year = IntegerOr(year, 0);
  c.m1 = IntegerOr(firstMonth, 1);
  c.m2 = IntegerOr(lastMonth, 12);
  c.fontName = v.fontName;
  c.baseSize = BaseFontSizeOfZoomIndex(v.zoomIndex);
  c.rowHeightEnlarge = IntegerOr(v.rowHeightEnlarge, 0);
  c.left = IntegerOr(v.left, 15);
  c.top = IntegerOr(v.top, 15);
  c.lnsPerPg = IntegerOr(v.lnsPerPg, 25);
  c.colWidthZY = IntegerOr(v.colZY, 20);
  c.colWidthSLWB = IntegerOr(v.colSLWB, 16);
  c.colWidthJE = IntegerOr(v.colJE, 16);
  c.dotSL = IntegerOr(v.dotSL, 2);
  c.dotDJ = IntegerOr(v.dotDJ, 4);
  c.centerW = v.centerW;
  c.centerH = v.centerH;
  c.pause = v.pause;
  c.zzHz = v.zzHz;
  c.addTo12LJ = v.addTo12LJ;
  return c;
}
