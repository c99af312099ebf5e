#include "spreadsheetio/ImportSheet.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "foundation/SheetCellText.h"
#include "platform/sheets/CellRange.h"

namespace importsheet {

bool IsWorkbookName(const QString& path) {
  const QString name = path.trimmed();
  return name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ||
         name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

bool IsXlsName(const QString& path) {
  return path.trimmed().endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

int LeadingWhole(const QString& text, bool* found) {
  int i = 0;
  const int n = int(text.size());
  while (i < n && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  qint64 v = 0;
  int digits = 0;
  while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
    v = v * 10 + (text.at(i).unicode() - '0');
    ++digits;
    ++i;
    if (v > std::numeric_limits<int>::max()) {
      if (found) *found = false;
      return 0;
    }
  }
  if (found) *found = digits > 0;
  return int(negative ? -v : v);
}

QString HeadingKey(const QString& text) {
  QString key = text.trimmed();
  key.remove(QChar(0x3000));
  return key;
}

Sheet::Sheet() = default;
Sheet::~Sheet() = default;

bool Sheet::open(const QString& path) {
  m_book = std::make_unique<sheets::Workbook>();
  m_sheet = nullptr;
  if (!m_book->open(path)) {
    m_error = m_book->errorString();
    return false;
  }
  for (int i = 0; i < m_book->sheetCount(); ++i) {
    if (m_book->sheet(i)->isWorksheet()) {
      m_sheet = m_book->sheet(i);
      break;
    }
  }
  if (!m_sheet || m_book->sheet(0) != m_sheet) {
    m_error = QStringLiteral("第一张 sheet 不是工作表");
    return false;
  }
  m_book->setActiveSheet(0);
  const sheets::CellRange used = m_sheet->usedRange();
  m_rows = m_sheet->hasValues() ? used.bottom : 1;
  if (m_rows - 1 > MaxRows) {
    m_error = QStringLiteral("第一张 sheet 有 ") + QString::number(m_rows) +
              QStringLiteral(" 行，超过了可以导入的 ") + QString::number(MaxRows + 1) + QStringLiteral(" 行");
    return false;
  }
  m_columns = std::min(MaxColumns, (m_sheet->hasValues() ? used.right : 1) + 2);
  return true;
}

void Sheet::findHeadings(bool caseless) {
  m_caseless = caseless;
  m_headings.clear();
  for (int c = 1; c <= m_columns; ++c) {
    QString key = HeadingKey(text(1, c));
    if (key.isEmpty()) continue;
    if (caseless) key = key.toLower();
    m_headings.insert(key, c);
  }
}

int Sheet::column(const QString& heading) const {
  return m_headings.value(m_caseless ? heading.toLower() : heading, 0);
}

QString Sheet::text(int row, int column) const {
  if (!m_sheet || column < 1 || row < 1) return {};
  return SheetCellText(*m_sheet, row, column).trimmed();
}

QString Sheet::errorCode(int row, int column) const {
  if (!m_sheet || column < 1 || row < 1) return {};
  return SheetCellError(*m_sheet, row, column);
}

QString Sheet::errorNote(int row, int column) const {
  const QString code = errorCode(row, column);
  if (code.isEmpty()) return {};
  return SheetCellCodeNote(QStringLiteral("单元格 ") + sheets::cellName(row, column), code,
                           QStringLiteral("导入"));
}

int Sheet::whole(int row, int column) const {
  if (!m_sheet || column < 1 || row < 1) return 0;
  const sheets::Value v = m_sheet->value(row, column);
  // A number cell reads as its text would: its leading whole part.
  if (v.isNumber() && std::abs(v.toNumber()) < 1e9) return int(std::trunc(v.toNumber()));
  return LeadingWhole(text(row, column));
}

bool Sheet::isBlank(int row, int column) const {
  if (!m_sheet || column < 1 || row < 1) return true;
  const sheets::Value v = m_sheet->value(row, column);
  // An error value is no blank: its readers refuse it by its code.
  if (v.isEmpty()) return true;
  if (v.isError()) return false;
  return v.isText() && v.textValue().trimmed().isEmpty();
}

bool Sheet::isDamaged(int row, int column) const {
  return m_sheet && column >= 1 && row >= 1 && m_sheet->isTextDamaged(row, column);
}

}  // namespace importsheet
