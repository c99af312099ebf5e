#include "books/print/VoucherPrintSettings.h"

#include <QStringList>

#include "books/print/PrintSettings.h"
#include "foundation/MyIniFile.h"

namespace {

const QString kSection = QStringLiteral("PrintPZ");

QString read(const QString& file, const char* key, const char* fallback) {
  return IniReadString(file, kSection, QLatin1String(key), QString::fromUtf8(fallback));
}

}  // namespace

PrintPZValues DefaultPrintPZValues() {
  PrintPZValues v;
  v.kjdm = false;
  v.fzkm = true;
  return v;
}

int ReadPrintPZ(const QString& iniFile, PrintPZValues& v) {
  v.paper = read(iniFile, "Paper", "A4");
  const bool portrait = read(iniFile, "Orient", "1") != QLatin1String("0");
  v.orient = OrientTextOfKey(read(iniFile, "Orient", "1"));
  v.left = read(iniFile, "Left", "15");
  v.top = read(iniFile, "Top", "15");
  v.shtsPerPg = read(iniFile, "ShtsPerPg", "1");
  v.lnsPerSht = read(iniFile, "LnsPerSht", "5");
  v.rowHeightEnlarge = read(iniFile, "RowHeight_enlarge", "30");
  v.zoomIndex = ZoomIndexOfText(read(iniFile, "Zoom", "0"));
  // Only the stored value that differs from the start value counts.
  if (read(iniFile, "Center_W", "0") == QLatin1String("1")) v.centerW = true;
  if (read(iniFile, "Center_H", "0") == QLatin1String("1")) v.centerH = true;
  if (read(iniFile, "GridLine", "1") == QLatin1String("0")) v.gridLine = false;
  if (read(iniFile, "Pzh2", "0") == QLatin1String("0")) v.pzh2 = false;
  if (read(iniFile, "Pause", "1") == QLatin1String("0")) v.pause = false;
  if (read(iniFile, "Kjdm", "0") == QLatin1String("0")) v.kjdm = false;
  if (read(iniFile, "Fzkm", "1") == QLatin1String("1")) v.fzkm = true;
  if (read(iniFile, "SLWB", "0") == QLatin1String("1")) v.slwb = true;
  if (read(iniFile, "MERGE", "0") == QLatin1String("1")) v.merge = true;
  v.fontName = read(iniFile, "FontName_PZ", "宋体");
  v.colZY = read(iniFile, "ColWidth_ZY_PZ", "20");
  v.colKjmc = read(iniFile, "ColWidth_kjmc_PZ", "22");
  v.colFzmc = read(iniFile, "ColWidth_fzmc_PZ", "18");
  v.colKjdm = read(iniFile, "ColWidth_kjdm_PZ", "16");
  v.colSLWB = read(iniFile, "ColWidth_SLWB_PZ", "16");
  v.colJE = read(iniFile, "ColWidth_JE_PZ", "16");
  v.dotSL = read(iniFile, "DotSL_PZ", "2");
  return portrait ? 1 : 0;
}

bool WritePrintPZ(const QString& iniFile, const PrintPZValues& v) {
  return WriteIniKeys(iniFile, kSection,
                      {
                          {"Paper", v.paper},
                          {"Orient", OrientKeyOfText(v.orient)},
                          {"Left", v.left},
                          {"Top", v.top},
                          {"ShtsPerPg", v.shtsPerPg},
                          {"LnsPerSht", v.lnsPerSht},
                          {"RowHeight_enlarge", v.rowHeightEnlarge},
                          {"Zoom", QString::number(v.zoomIndex)},
                          {"Center_W", FlagText(v.centerW)},
                          {"Center_H", FlagText(v.centerH)},
                          {"GridLine", FlagText(v.gridLine)},
                          {"Pzh2", FlagText(v.pzh2)},
                          {"Pause", FlagText(v.pause)},
                          {"Kjdm", FlagText(v.kjdm)},
                          {"Fzkm", FlagText(v.fzkm)},
                          {"SLWB", FlagText(v.slwb)},
                          {"MERGE", FlagText(v.merge)},
                          {"FontName_PZ", v.fontName},
                          {"ColWidth_ZY_PZ", v.colZY},
                          {"ColWidth_kjmc_PZ", v.colKjmc},
                          {"ColWidth_fzmc_PZ", v.colFzmc},
                          {"ColWidth_kjdm_PZ", v.colKjdm},
                          {"ColWidth_SLWB_PZ", v.colSLWB},
                          {"ColWidth_JE_PZ", v.colJE},
                          {"DotSL_PZ", v.dotSL},
                      });
}

VoucherPrintConfig VoucherPrintConfigOf(const PrintPZValues& v, const QString& year, const QString& month,
                                        const QString& firstNo, const QString& lastNo) {
  VoucherPrintConfig c;
  c.year = IntegerOr(year, 0);
  c.month = IntegerOr(month, 0);
  c.firstNo = IntegerOr(firstNo, 0);
  c.lastNo = IntegerOr(lastNo, 0);
  c.fontName = v.fontName;
  c.baseSize = BaseFontSizeOfZoomIndex(v.zoomIndex);
  c.rowHeightEnlarge = IntegerOr(v.rowHeightEnlarge, 30);
  c.left = IntegerOr(v.left, 15);
  c.top = IntegerOr(v.top, 15);
  c.shtsPerPg = IntegerOr(v.shtsPerPg, 1);
  c.lnsPerSht = IntegerOr(v.lnsPerSht, 5);
  c.colWidthZY = IntegerOr(v.colZY, 20);
  c.colWidthKjmc = IntegerOr(v.colKjmc, 22);
  c.colWidthFzmc = IntegerOr(v.colFzmc, 18);
  c.colWidthKjdm = IntegerOr(v.colKjdm, 16);
  c.colWidthSLWB = IntegerOr(v.colSLWB, 16);
  c.colWidthJE = IntegerOr(v.colJE, 16);
  c.dotSL = IntegerOr(v.dotSL, 2);
  c.centerW = v.centerW;
  c.centerH = v.centerH;
  c.gridLine = v.gridLine;
  c.pause = v.pause;
  c.merge = v.merge;
  c.slwb = v.slwb;
  c.fzkm = v.fzkm;
  c.kjdm = v.kjdm;
  c.pzh2 = v.pzh2;
  return c;
}
