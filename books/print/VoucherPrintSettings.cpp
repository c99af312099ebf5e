#include "books/print/VoucherPrintSettings.h"

#include <QStringList>

#include "foundation/MyIniFile.h"

namespace {

const QString kSection = QStringLiteral("PrintPZ");

QString read(const QString& file, const char* key, const char* fallback) {
  return IniReadString(file, kSection, QLatin1String(key), QString::fromUtf8(fallback));
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Digits only (the edits take nothing else), else the fixed value.
int intOr(const QString& text, int fallback) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 9) return fallback;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return fallback;
  return t.toInt();
}

}  // namespace

QStringList VoucherZoomItems() {
  return {QStringLiteral("100"), QStringLiteral("70"),  QStringLiteral("80"),
          QStringLiteral("90"),  QStringLiteral("110"), QStringLiteral("120"),
          QStringLiteral("130"), QStringLiteral("140"), QStringLiteral("150")};
}

int BaseFontSizeOfZoom(const QString& zoomText) { return intOr(zoomText, 100) / 10 - 1; }

PrintPZValues DefaultPrintPZValues() {
  PrintPZValues v;
  v.kjdm = false;
  v.fzkm = true;
  return v;
}

int ReadPrintPZ(const QString& iniFile, PrintPZValues& v) {
  v.paper = read(iniFile, "Paper", "A4");
  const bool portrait = read(iniFile, "Orient", "1") != QLatin1String("0");
  v.orient = portrait ? QStringLiteral("纵向") : QStringLiteral("横向");
  v.left = read(iniFile, "Left", "15");
  v.top = read(iniFile, "Top", "15");
  v.shtsPerPg = read(iniFile, "ShtsPerPg", "1");
  v.lnsPerSht = read(iniFile, "LnsPerSht", "5");
  v.rowHeightEnlarge = read(iniFile, "RowHeight_enlarge", "30");
  const int zoom = intOr(read(iniFile, "Zoom", "0"), 0);
  v.zoomIndex = zoom < VoucherZoomItems().size() ? zoom : 0;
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
  const QList<QPair<const char*, QString>> keys = {
      {"Paper", v.paper},
      {"Orient", v.orient == QLatin1String("横向") ? QStringLiteral("0") : QStringLiteral("1")},
      {"Left", v.left},
      {"Top", v.top},
      {"ShtsPerPg", v.shtsPerPg},
      {"LnsPerSht", v.lnsPerSht},
      {"RowHeight_enlarge", v.rowHeightEnlarge},
      {"Zoom", QString::number(v.zoomIndex)},
      {"Center_W", flag(v.centerW)},
      {"Center_H", flag(v.centerH)},
      {"GridLine", flag(v.gridLine)},
      {"Pzh2", flag(v.pzh2)},
      {"Pause", flag(v.pause)},
      {"Kjdm", flag(v.kjdm)},
      {"Fzkm", flag(v.fzkm)},
      {"SLWB", flag(v.slwb)},
      {"MERGE", flag(v.merge)},
      {"FontName_PZ", v.fontName},
      {"ColWidth_ZY_PZ", v.colZY},
      {"ColWidth_kjmc_PZ", v.colKjmc},
      {"ColWidth_fzmc_PZ", v.colFzmc},
      {"ColWidth_kjdm_PZ", v.colKjdm},
      {"ColWidth_SLWB_PZ", v.colSLWB},
      {"ColWidth_JE_PZ", v.colJE},
      {"DotSL_PZ", v.dotSL},
  };
  for (const auto& [key, value] : keys)
    if (!IniWriteString(iniFile, kSection, QLatin1String(key), value)) return false;
  return true;
}

VoucherPrintConfig VoucherPrintConfigOf(const PrintPZValues& v, const QString& year, const QString& month,
                                        const QString& firstNo, const QString& lastNo) {
  VoucherPrintConfig c;
  c.year = intOr(year, 0);
  c.month = intOr(month, 0);
  c.firstNo = intOr(firstNo, 0);
  c.lastNo = intOr(lastNo, 0);
  c.fontName = v.fontName;
  c.baseSize = BaseFontSizeOfZoom(VoucherZoomItems().value(v.zoomIndex, QStringLiteral("100")));
  c.rowHeightEnlarge = intOr(v.rowHeightEnlarge, 30);
  c.left = intOr(v.left, 15);
  c.top = intOr(v.top, 15);
  c.shtsPerPg = intOr(v.shtsPerPg, 1);
  c.lnsPerSht = intOr(v.lnsPerSht, 5);
  c.colWidthZY = intOr(v.colZY, 20);
  c.colWidthKjmc = intOr(v.colKjmc, 22);
  c.colWidthFzmc = intOr(v.colFzmc, 18);
  c.colWidthKjdm = intOr(v.colKjdm, 16);
  c.colWidthSLWB = intOr(v.colSLWB, 16);
  c.colWidthJE = intOr(v.colJE, 16);
  c.dotSL = intOr(v.dotSL, 2);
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
