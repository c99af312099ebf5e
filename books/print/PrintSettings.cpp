#include "books/print/PrintSettings.h"

#include "foundation/MyIniFile.h"

QStringList PrintZoomItems() {
  return {QStringLiteral("100"), QStringLiteral("70"),  QStringLiteral("80"),
          QStringLiteral("90"),  QStringLiteral("110"), QStringLiteral("120"),
          QStringLiteral("130"), QStringLiteral("140"), QStringLiteral("150")};
}

int BaseFontSizeOfZoom(const QString& zoomText) { return IntegerOr(zoomText, 100) / 10 - 1; }

int BaseFontSizeOfZoomIndex(int index) {
  return BaseFontSizeOfZoom(PrintZoomItems().value(index, QStringLiteral("100")));
}

int ZoomIndexOfText(const QString& text) {
  const int index = IntegerOr(text, 0);
  return index < PrintZoomItems().size() ? index : 0;
}

int IntegerOr(const QString& text, int fallback) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 9) return fallback;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return fallback;
  return t.toInt();
}

QString FlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

QString OrientKeyOfText(const QString& orient) {
  return orient == QLatin1String("横向") ? QStringLiteral("0") : QStringLiteral("1");
}

QString OrientTextOfKey(const QString& key) {
  return key != QLatin1String("0") ? QStringLiteral("纵向") : QStringLiteral("横向");
}

bool WriteIniKeys(const QString& iniFile, const QString& section,
                  const QList<QPair<const char*, QString>>& keys) {
  for (const auto& [key, value] : keys)
    if (!IniWriteString(iniFile, section, QLatin1String(key), value)) return false;
  return true;
}
