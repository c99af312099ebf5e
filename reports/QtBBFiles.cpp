#include "reports/QtBBFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "platform/db/JetError.h"
#include "platform/sheets/Workbook.h"
#include "reports/AccountPlaces.h"
#include "reports/ReportWorkbook.h"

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

bool CellsNamingGoneCodes(const QString& file, bool firstSheetOnly, const QSet<QString>& chart,
                          QList<GoneCodeCell>* out, QString* error) {
  if (file.isEmpty() || !QFileInfo::exists(file)) return true;
  sheets::Workbook book;
  if (!book.open(file)) {
    if (error) *error = book.errorString();
    return false;
  }
  QSet<int> lengths;
  QSet<QString> parents;
  for (const QString& code : chart) {
    lengths.insert(int(code.size()));
    for (int n = 1; n < code.size(); ++n)
      if (chart.contains(code.left(n))) parents.insert(code.left(n));
  }
  // Told unless the longest account above it in the chart has no sub-account.
  auto gone = [&](const QString& code) {
    if (chart.contains(code) || !lengths.contains(int(code.size()))) return false;
    QString above;
    for (int n = int(code.size()) - 1; n > 0 && above.isEmpty(); --n)
      if (chart.contains(code.left(n))) above = code.left(n);
    return above.isEmpty() || parents.contains(above);
  };
  const int sheets = firstSheetOnly ? std::min(1, book.sheetCount()) : book.sheetCount();
  for (int i = 0; i < sheets; ++i) {
    const sheets::Worksheet* ws = book.sheet(i);
    if (!ws->isWorksheet()) continue;
    QList<GoneCodeCell> found;
    ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
      const sheets::Value v = ws->value(r, c);
      QString formula;
      if (!v.isText() || !ReportCellFormula(v.textValue(), &formula)) return;
      for (const QString& code : AccountCodesInFormula(formula))
        if (gone(code)) found.append({ws->name(), sheets::cellName(r, c), code});
    });
    out->append(found);
  }
  return true;
}

bool ChartCodes(const QString& dbName, QSet<QString>* codes) {
  DbQuery q;
  if (!OpenQuery(q, dbName, QStringLiteral("select dm from kjkmGL"))) return false;
  try {
    for (q->first(); !q->eof(); q->next())
      codes->insert(q->fieldByName(QStringLiteral("dm")).asString().trimmed());
  } catch (const jetdb::Error&) {
    CloseQuery(q, true);
    return false;
  }
  CloseQuery(q, true);
  return true;
}
