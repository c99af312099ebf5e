#include "shell/SelectKm2List.h"

#include <QStringList>

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "shell/MyMainTiles.h"

QString SelectKm2ListSql(const QString& Where) {
  return QStringLiteral("SELECT * FROM kjkmEndALL_sx ") + Where;
}

QString SelectKm2Filter(const QString& Text) {
  const QString terms = BuildSearchFilter(QStringLiteral("dm"), QStringLiteral("py"), QStringLiteral("wb"),
                                          QStringLiteral("mc"), Text);
  if (!terms.isEmpty()) return u'(' + terms + u')';
  // Without a text the range terms alone, from the empty text up to 做.
  const QString low = SqlQuoted(QString());
  const QString high = SqlQuoted(QStringLiteral("做"));
  QStringList ranges;
  for (const char* column : {"dm", "py", "wb", "mc"}) {
    const QString c = QLatin1String(column);
    ranges << QStringLiteral("( ") + c + QStringLiteral(" >= ") + low + QStringLiteral(" and ") + c +
                  QStringLiteral(" <= ") + high;
  }
  return u'(' + ranges.join(QStringLiteral(") or ")) + QStringLiteral("))");
}

const MainTile* AccountSetupTile() {
  const QString window = QLatin1String(AccountSetupWindow);
  for (const MainGroup& group : MainGroups())
    for (const MainTile& tile : group.tiles)
      if (tile.window == window) return &tile;
  return nullptr;
}
