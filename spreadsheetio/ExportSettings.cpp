#include "spreadsheetio/ExportSettings.h"

#include <cmath>

#include "foundation/MyIniFile.h"

namespace {

const QString kSection = QStringLiteral("ExpALL");

using S = ExportSettings;

ExportKey text(const char* name, QString S::*f, const char* def) {
  ExportKey k;
  k.name = QLatin1String(name);
  k.control = QStringLiteral("cmb") + k.name;
  k.kind = ExportKey::Text;
  k.dialogDefault = k.runDefault = QString::fromUtf8(def);
  k.field = f;
  return k;
}
ExportKey flag(const char* name, bool S::*f, bool dialogOn, bool runOn) {
  ExportKey k;
  k.name = QLatin1String(name);
  k.control = QStringLiteral("chk") + k.name;
  k.kind = ExportKey::Bool;
  k.dialogDefault = dialogOn ? QStringLiteral("1") : QStringLiteral("0");
  k.runDefault = runOn ? QStringLiteral("1") : QStringLiteral("0");
  k.field = f;
  return k;
}
ExportKey whole(const char* name, int S::*f, const char* def, double low, double high, const char* caption) {
  ExportKey k;
  k.name = QLatin1String(name);
  k.control = QStringLiteral("edt") + k.name;
  k.kind = ExportKey::Int;
  k.dialogDefault = k.runDefault = QLatin1String(def);
  k.low = low;
  k.high = high;
  k.caption = QString::fromUtf8(caption);
  k.field = f;
  return k;
}
ExportKey decimal(const char* name, double S::*f, const char* def, double low, double high,
                  const char* caption) {
  ExportKey k = whole(name, nullptr, def, low, high, caption);
  k.kind = ExportKey::Dec;
  k.field = f;
  return k;
}

QList<ExportKey> makeKeys() {
  const char* rowHeight = "行高";
  const char* width = "列宽";
  const char* fontSize = "字体大小";
  QList<ExportKey> k{
      text("Paper_PZ", &S::Paper_PZ, "A4"),
      text("Paper_ZZ", &S::Paper_ZZ, "A4"),
      text("Paper_MX_3L", &S::Paper_MX_3L, "A4"),
      text("Paper_MX_SL", &S::Paper_MX_SL, "A4"),
      text("Paper_RJZ", &S::Paper_RJZ, "A4"),
      flag("PageOrient_PZ", &S::PageOrient_PZ, false, false),
      flag("PageOrient_ZZ", &S::PageOrient_ZZ, false, false),
      flag("PageOrient_MX_3L", &S::PageOrient_MX_3L, false, false),
      flag("PageOrient_MX_SL", &S::PageOrient_MX_SL, true, false),
      flag("PageOrient_RJZ", &S::PageOrient_RJZ, false, false),
      flag("PageCenterH_PZ", &S::PageCenterH_PZ, true, true),
      flag("PageCenterH_ZZ", &S::PageCenterH_ZZ, false, false),
      flag("PageCenterH_MX_3L", &S::PageCenterH_MX_3L, false, false),
      flag("PageCenterH_MX_SL", &S::PageCenterH_MX_SL, false, false),
      flag("PageCenterH_RJZ", &S::PageCenterH_RJZ, false, false),
      flag("PageCenterV_PZ", &S::PageCenterV_PZ, false, false),
      flag("PageCenterV_ZZ", &S::PageCenterV_ZZ, false, false),
      flag("PageCenterV_MX_3L", &S::PageCenterV_MX_3L, false, false),
      flag("PageCenterV_MX_SL", &S::PageCenterV_MX_SL, false, false),
      flag("PageCenterV_RJZ", &S::PageCenterV_RJZ, false, false),
      flag("AddTo12LJ", &S::AddTo12LJ, true, true),
      flag("NO_Fjs", &S::NO_Fjs, true, true),
      flag("Pzh2", &S::Pzh2, true, true),
      text("FontName_PZ", &S::FontName_PZ, "宋体"),
      text("FontName_ZZ", &S::FontName_ZZ, "宋体"),
      text("FontName_MX_3L", &S::FontName_MX_3L, "宋体"),
      text("FontName_MX_SL", &S::FontName_MX_SL, "宋体"),
      text("FontName_RJZ", &S::FontName_RJZ, "宋体"),
      whole("FontSize_PZ", &S::FontSize_PZ, "9", 7, 12, fontSize),
      whole("FontSize_ZZ", &S::FontSize_ZZ, "9", 7, 12, fontSize),
      whole("FontSize_MX_3L", &S::FontSize_MX_3L, "9", 7, 12, fontSize),
      whole("FontSize_MX_SL", &S::FontSize_MX_SL, "9", 7, 12, fontSize),
      whole("FontSize_RJZ", &S::FontSize_RJZ, "9", 7, 12, fontSize),
      whole("LeftMargin_PZ", &S::LeftMargin_PZ, "0", 0, 100, "凭证左边距"),
      whole("TopHeightPerSht_PZ", &S::TopHeightPerSht_PZ, "50", 0, 100, "每页凭证上边距"),
      decimal("RowHeight_PZ", &S::RowHeight_PZ, "24", 10, 30, rowHeight),
      decimal("RowHeight_ZZ", &S::RowHeight_ZZ, "22.5", 10, 50, rowHeight),
      decimal("RowHeight_MX_3L", &S::RowHeight_MX_3L, "22.5", 10, 50, rowHeight),
      decimal("RowHeight_MX_SL", &S::RowHeight_MX_SL, "22.5", 10, 50, rowHeight),
      decimal("RowHeight_RJZ", &S::RowHeight_RJZ, "22.5", 10, 50, rowHeight),
      decimal("ColWidth_ZY_PZ", &S::ColWidth_ZY_PZ, "19.5", 10, 50, width),
      decimal("ColWidth_ZY_ZZ", &S::ColWidth_ZY_ZZ, "22.5", 10, 50, width),
      decimal("ColWidth_ZY_MX_3L", &S::ColWidth_ZY_MX_3L, "22.5", 10, 50, width),
      decimal("ColWidth_ZY_MX_SL", &S::ColWidth_ZY_MX_SL, "22.5", 10, 50, width),
      decimal("ColWidth_ZY_rjz", &S::ColWidth_ZY_RJZ, "22.5", 10, 50, width),
      decimal("ColWidth_kjmc_PZ", &S::ColWidth_kjmc_PZ, "19.5", 10, 50, width),
      decimal("ColWidth_SL_PZ", &S::ColWidth_SL_PZ, "10.25", 5, 15, width),
      decimal("ColWidth_SL_MX_SL", &S::ColWidth_SL_MX_SL, "11.25", 6, 20, width),
      decimal("ColWidth_DJ_MX_SL", &S::ColWidth_DJ_MX_SL, "11.25", 6, 20, width),
      decimal("ColWidth_JE_MX_SL", &S::ColWidth_JE_MX_SL, "11.25", 6, 20, width),
      decimal("ColWidth_JE_ZZnMX", &S::ColWidth_JE_ZZnMX, "11.25", 6, 20, width),
      flag("DJCol_MX_SL", &S::DJCol_MX_SL, true, true),
      whole("DotSL_MX_SL", &S::DotSL_MX_SL, "4", 2, 4, "数量账的数量[外币]的小数个数"),
      whole("DotDJ_MX_SL", &S::DotDJ_MX_SL, "4", 2, 4, "数量账的单价[汇率]的小数个数"),
      whole("ShtsPerPg_PZ", &S::ShtsPerPg_PZ, "2", 1, 5, "每张纸中的凭证页数"),
      whole("LnsPerSht_PZ", &S::LnsPerSht_PZ, "5", 2, 50, "凭证行数"),
      whole("DotSL_PZ", &S::DotSL_PZ, "2", 2, 4, "凭证数量[外币]的小数个数"),
      flag("CodeCol_PZ", &S::CodeCol_PZ, true, true),
      flag("FzCol_PZ", &S::FzCol_PZ, true, true),
      flag("SLCol_PZ", &S::SLCol_PZ, false, false),
      flag("Merge_PZ", &S::Merge_PZ, false, false),
  };
  return k;
}

// A number as the dialog's fields take it: plain decimal text.
bool readNumber(const QString& text, bool whole, double* out) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  const double v = whole ? double(t.toInt(&ok)) : t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

ExportSettings::ExportSettings()
    : Paper_PZ(QStringLiteral("A4")),
      Paper_ZZ(QStringLiteral("A4")),
      Paper_MX_3L(QStringLiteral("A4")),
      Paper_MX_SL(QStringLiteral("A4")),
      Paper_RJZ(QStringLiteral("A4")),
      FontName_PZ(QStringLiteral("宋体")),
      FontName_ZZ(QStringLiteral("宋体")),
      FontName_MX_3L(QStringLiteral("宋体")),
      FontName_MX_SL(QStringLiteral("宋体")),
      FontName_RJZ(QStringLiteral("宋体")) {}

const QList<ExportKey>& ExportKeys() {
  static const QList<ExportKey> keys = makeKeys();
  return keys;
}

const ExportKey* FindExportKey(const QString& name) {
  for (const ExportKey& k : ExportKeys())
    if (k.name.compare(name, Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

QString ExportKeyRestoreDefault(const ExportKey& key) {
  if (key.name == QLatin1String("Pzh2")) return QStringLiteral("0");
  return key.dialogDefault;
}

bool SetExportValue(ExportSettings& s, const ExportKey& key, const QString& value) {
  switch (key.kind) {
    case ExportKey::Text:
      s.*std::get<QString S::*>(key.field) = value;
      return true;
    case ExportKey::Bool:
      s.*std::get<bool S::*>(key.field) = value == QLatin1String("1");
      return true;
    case ExportKey::Int:
    case ExportKey::Dec: {
      double v = 0;
      if (!readNumber(value, key.kind == ExportKey::Int, &v) || v < key.low || v > key.high) return false;
      if (key.kind == ExportKey::Int)
        s.*std::get<int S::*>(key.field) = int(v);
      else
        s.*std::get<double S::*>(key.field) = v;
      return true;
    }
  }
  return false;
}

QString ExportValueText(const ExportSettings& s, const ExportKey& key) {
  switch (key.kind) {
    case ExportKey::Text:
      return s.*std::get<QString S::*>(key.field);
    case ExportKey::Bool:
      return s.*std::get<bool S::*>(key.field) ? QStringLiteral("1") : QStringLiteral("0");
    case ExportKey::Int:
      return QString::number(s.*std::get<int S::*>(key.field));
    case ExportKey::Dec:
      return QString::number(s.*std::get<double S::*>(key.field), 'g', 15);
  }
  return {};
}

ExportSettings LoadExportSettings(const QString& iniFile) {
  ExportSettings s;
  for (const ExportKey& k : ExportKeys()) {
    if (!SetExportValue(s, k, k.runDefault)) continue;
    const QString stored = IniReadString(iniFile, kSection, k.name, k.runDefault);
    // A refused number keeps the default set just before.
    (void)SetExportValue(s, k, stored);
  }
  s.BlockRows_PZ = s.LnsPerSht_PZ + 8;
  return s;
}

bool SaveExportValues(const QString& iniFile, const QStringList& values) {
  const QList<ExportKey>& keys = ExportKeys();
  for (int i = 0; i < keys.size(); ++i)
    if (!IniWriteString(iniFile, kSection, keys[i].name, values.value(i))) return false;
  return true;
}

int ExportPaperCode(const QString& paper) {
  if (paper == QLatin1String("A3")) return 8;
  if (paper == QLatin1String("A4")) return 9;
  if (paper == QLatin1String("A5")) return 11;
  if (paper == QLatin1String("B4")) return 12;
  if (paper == QLatin1String("B5")) return 13;
  return 0;
}
