#include "reports/QtBBFiles.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/MyDBUtils.h"

namespace {

const QString& Prefix() {
  static const QString p = QString::fromUtf8(kQuickReportPrefix);
  return p;
}

}  // namespace

QStringList QuickReportNames(const QString& folder) {
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.xls*")});
  dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  QStringList out;
  for (const QString& name : dir.entryList())
    if (name.contains(Prefix())) out << name;
  return out;
}

QString QuickReportFileName(const QString& entered) {
  QString name = entered.trimmed().toLower();
  if (!name.endsWith(QStringLiteral(".xls")) && !name.endsWith(QStringLiteral(".xlsx")))
    name += QStringLiteral(".xlsx");
  return name;
}

QString QuickReportNameRefusal(const QString& name, const QStringList& listed, const QString& folder) {
  if (!name.startsWith(Prefix(), Qt::CaseInsensitive))
    return QStringLiteral("你所起的文件名字不符合要求！\r\r文件名必须以    快捷表_    几个字开头！");
  // A name is a file of the quick-report folder, nothing else.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QStringLiteral("..")))
    return QStringLiteral("你所起的文件名字不符合要求！\r\r文件名中不能含有  /  \\  ..  等字符！");
  const QString trimmed = name.trimmed();
  for (const QString& l : listed)
    if (l.trimmed() == trimmed) return QStringLiteral("文件夹中已经存在同名文件，不能重名！\r请另起文件名！");
  if (QuickReportFileExists(folder, trimmed))
    return QStringLiteral("文件夹中已经存在同名文件，不能重名！\r请另起文件名！");
  return {};
}

QString AddedQuickReportName(const QString& chosenPath) {
  const QString name = QFileInfo(chosenPath).fileName().toLower();
  return name.startsWith(Prefix(), Qt::CaseInsensitive) ? name : Prefix() + name;
}

bool QuickReportFileExists(const QString& folder, const QString& name) {
  for (const QString& f : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (f.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool HasMoneyAccounts(const QString& dbName) {
  return QueryRecordCount(dbName, QStringLiteral("select * from kjkmGL where hb ")) > 0;
}
