#include "foundation/SetNames.h"

#include "foundation/MyDataDirs.h"

QString AccountSetNameOddChar(const QString& Name) { return FindOddChar(Name); }

QString AccountSetNameRefusal(const QString& Name) {
  const QString odd = AccountSetNameOddChar(Name);
  if (odd.isEmpty()) return {};
  QString all;
  for (const QChar c : OddChars())
    if (!all.contains(c)) all += c;
  return QStringLiteral("账套名称包含非法字符：　") + odd +
         QStringLiteral("\r\r账套名称不能包含以下字符：\r") + all +
         QStringLiteral("\r\r请另起一个账套名称。");
}
