#include "accountsets/RunParams.h"

#include "foundation/MyIniFile.h"

namespace {

const QString kSection = QStringLiteral("RunParams");

QString read(const QString& file, const char* key) {
  return IniReadString(file, kSection, QLatin1String(key), QStringLiteral("0"));
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

RunParams ReadRunParams(const QString& iniFile) {
  RunParams p;
  p.xlsFirst = read(iniFile, "XLS_WPS") == QLatin1String("0");
  p.autoAddPz = read(iniFile, "AutoAddPZ") == QLatin1String("1");
  p.autoBalance = read(iniFile, "AutoBalance") == QLatin1String("1");
  p.pzEntryOrder = read(iniFile, "PZOrder") == QLatin1String("0");
  p.showMultiJD = read(iniFile, "ShowMultiJD") == QLatin1String("0");
  bool ok = false;
  const int ime = read(iniFile, "IME_chn").trimmed().toInt(&ok);
  p.imeChn = ok ? ime : -1;
  p.imeSelectKJ = read(iniFile, "IME_SelectKJ") != QLatin1String("0");
  p.imeSelectFZ = read(iniFile, "IME_SelectFZ") != QLatin1String("0");
  p.imeForce = read(iniFile, "IME_force") == QLatin1String("1");
  p.qmMultiMonth = read(iniFile, "QM_multiMon") == QLatin1String("1");
  return p;
}

bool WriteRunParams(const QString& iniFile, const RunParams& p) {
  const auto put = [&](const char* key, const QString& value) {
    return IniWriteString(iniFile, kSection, QLatin1String(key), value);
  };
  bool ok = put("XLS_WPS", p.xlsFirst ? QStringLiteral("0") : QStringLiteral("1"));
  ok = put("AutoAddPZ", flag(p.autoAddPz)) && ok;
  ok = put("AutoBalance", flag(p.autoBalance)) && ok;
  ok = put("PZOrder", flag(!p.pzEntryOrder)) && ok;
  ok = put("ShowMultiJD", flag(!p.showMultiJD)) && ok;
  ok = put("IME_chn", QString::number(p.imeChn)) && ok;
  ok = put("IME_SelectKJ", flag(p.imeSelectKJ)) && ok;
  ok = put("IME_SelectFZ", flag(p.imeSelectFZ)) && ok;
  ok = put("IME_force", flag(p.imeForce)) && ok;
  ok = put("QM_multiMon", flag(p.qmMultiMonth)) && ok;
  return ok;
}

int WindowsColourValue(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
