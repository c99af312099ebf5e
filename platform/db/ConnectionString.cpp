#include "platform/db/ConnectionString.h"

#include "platform/db/JetError.h"

namespace jetdb {

QString quoteConnectionValue(const QString& value) {
  const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('=')) &&
                     !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')) &&
                     value == value.trimmed();
  if (plain) return value;
  QString doubled = value;
  doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QList<QPair<QString, QString>> parseConnectionString(const QString& text) {
  QList<QPair<QString, QString>> pairs;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype eq = text.indexOf(QLatin1Char('='), i);
    const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
    if (eq < 0 || (semi >= 0 && semi < eq)) {  // a part without "=": skipped
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    const QString key = text.mid(i, eq - i).trimmed().toLower();
    qsizetype j = eq + 1;
    while (j < n && text.at(j) == QLatin1Char(' ')) ++j;
    QString value;
    if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
      const QChar quote = text.at(j);
      qsizetype k = j + 1;
      for (;;) {
        if (k >= n) throw Error(QStringLiteral("连接字符串中的引号没有结束。"));
        if (text.at(k) == quote) {
          if (k + 1 < n && text.at(k + 1) == quote) {
            value += quote;
            k += 2;
            continue;
          }
          break;
        }
        value += text.at(k++);
      }
      i = k + 1;
      while (i < n && text.at(i) != QLatin1Char(';')) ++i;  // blanks after the quote
      ++i;
    } else {
      const qsizetype end = semi < 0 ? n : semi;
      value = text.mid(eq + 1, end - eq - 1).trimmed();
      i = end + 1;
    }
    pairs.append({key, value});
  }
  return pairs;
}

}  // namespace jetdb
