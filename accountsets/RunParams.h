#pragma once
// cw.ini [RunParams]: the run parameters that voucher entry, the spreadsheet
// layer, the input methods and the period end read. Each key is "0" or "1"
// (IME_chn an index); a missing key reads as "0".

#include <QString>

struct RunParams {
  bool xlsFirst = true;       // XLS_WPS "0": Excel first
  bool autoAddPz = false;     // AutoAddPZ
  bool autoBalance = false;   // AutoBalance
  bool pzEntryOrder = true;   // PZOrder "0": lines in entry order
  bool showMultiJD = true;    // ShowMultiJD "0": warn of many debits and credits
  int imeChn = 0;             // IME_chn; -1 when the stored value is no number
  bool imeSelectKJ = false;   // IME_SelectKJ: Chinese input for the account picker
  bool imeSelectFZ = false;   // IME_SelectFZ
  bool imeForce = false;      // IME_force
  bool qmMultiMonth = false;  // QM_multiMon
};

RunParams ReadRunParams(const QString& iniFile);
// The ten keys; false when the file could not be written.
[[nodiscard]] bool WriteRunParams(const QString& iniFile, const RunParams& params);

// A colour as cw.ini keeps it (0x00BBGGRR, decimal) and back.
int WindowsColourValue(int red, int green, int blue);
