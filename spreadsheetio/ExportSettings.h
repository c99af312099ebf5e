#pragma once
// The formats of the full export: the 61 keys of cw.ini section [ExpALL],
// their defaults and the ranges the format dialog enforces, read into one
// record for a run and written back by the dialog. Key names match without
// regard to letter case. A run reads a number that is no number, or lies
// outside the dialog's range, as the key's default: the voucher layout
// divides by the lines per block and the blocks per page.

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

struct ExportSettings {
  QString Paper_PZ, Paper_ZZ, Paper_MX_3L, Paper_MX_SL, Paper_RJZ;
  bool PageOrient_PZ = false, PageOrient_ZZ = false, PageOrient_MX_3L = false, PageOrient_MX_SL = false,
       PageOrient_RJZ = false;
  bool PageCenterH_PZ = true, PageCenterH_ZZ = false, PageCenterH_MX_3L = false, PageCenterH_MX_SL = false,
       PageCenterH_RJZ = false;
  bool PageCenterV_PZ = false, PageCenterV_ZZ = false, PageCenterV_MX_3L = false, PageCenterV_MX_SL = false,
       PageCenterV_RJZ = false;
  bool AddTo12LJ = true, NO_Fjs = true, Pzh2 = true;
  QString FontName_PZ, FontName_ZZ, FontName_MX_3L, FontName_MX_SL, FontName_RJZ;
  int FontSize_PZ = 9, FontSize_ZZ = 9, FontSize_MX_3L = 9, FontSize_MX_SL = 9, FontSize_RJZ = 9;
  int LeftMargin_PZ = 0, TopHeightPerSht_PZ = 50;
  double RowHeight_PZ = 24, RowHeight_ZZ = 22.5, RowHeight_MX_3L = 22.5, RowHeight_MX_SL = 22.5,
         RowHeight_RJZ = 22.5;
  double ColWidth_ZY_PZ = 19.5, ColWidth_ZY_ZZ = 22.5, ColWidth_ZY_MX_3L = 22.5, ColWidth_ZY_MX_SL = 22.5,
         ColWidth_ZY_RJZ = 22.5;
  double ColWidth_kjmc_PZ = 19.5, ColWidth_SL_PZ = 10.25;
  double ColWidth_SL_MX_SL = 11.25, ColWidth_DJ_MX_SL = 11.25, ColWidth_JE_MX_SL = 11.25,
         ColWidth_JE_ZZnMX = 11.25;
  bool DJCol_MX_SL = true;
  int DotSL_MX_SL = 4, DotDJ_MX_SL = 4;
  int ShtsPerPg_PZ = 2, LnsPerSht_PZ = 5, DotSL_PZ = 2;
  bool CodeCol_PZ = true, FzCol_PZ = true, SLCol_PZ = false, Merge_PZ = false;
  // Sheet rows of one voucher block: LnsPerSht_PZ + 8.
  int BlockRows_PZ = 13;

  ExportSettings();
};

// One key of the section, in the order the dialog writes them.
struct ExportKey {
  enum Kind { Text, Bool, Int, Dec };
  QString name;     // as the dialog writes it
  QString control;  // the dialog's control
  Kind kind = Text;
  QString dialogDefault;  // what the dialog shows for a missing key
  QString runDefault;     // what a run takes for a missing or refused value
  double low = 0, high = 0;
  QString caption;  // of the range message (numbers only)
  std::variant<QString ExportSettings::*, bool ExportSettings::*, int ExportSettings::*,
               double ExportSettings::*>
      field;
};
const QList<ExportKey>& ExportKeys();
const ExportKey* FindExportKey(const QString& name);  // letter case ignored

// The dialog's restore-defaults value of a key (Pzh2 off, PageOrient_MX_SL on).
QString ExportKeyRestoreDefault(const ExportKey& key);

// Reads every key of [ExpALL] of iniFile into a record; BlockRows_PZ follows.
ExportSettings LoadExportSettings(const QString& iniFile);
// A value typed or stored for key as a run takes it: texts as they are,
// Booleans on for "1", numbers checked against the dialog's range. False
// (and the field unchanged) for a number that is no number or out of range.
bool SetExportValue(ExportSettings& s, const ExportKey& key, const QString& value);
// The field's value as the dialog writes it.
QString ExportValueText(const ExportSettings& s, const ExportKey& key);

// Writes the values (one per key of ExportKeys(), in that order) to iniFile.
// False at the first key that could not be written.
[[nodiscard]] bool SaveExportValues(const QString& iniFile, const QStringList& values);

// The paper code of a paper text: "A3" 8, "A4" 9, "A5" 11, "B4" 12, "B5" 13;
// 0 for any other text (the paper is left as it is).
int ExportPaperCode(const QString& paper);
