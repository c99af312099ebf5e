// Reading the binary .xls format through libfreexl: sheet names and cell
// values (dates as date serials with a date format). Widths, heights and
// formats of the file are not read.

#include <freexl.h>

#include <QDateTime>
#include <QFile>
#include <cmath>

#include "platform/os/DateText.h"
#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/WorkbookData.h"

namespace sheets {

namespace {

constexpr qint64 kMaxXlsCells = 20000000;

struct Handle {
  const void* h = nullptr;
  ~Handle() {
    if (h) freexl_close(h);
  }
};

}  // namespace

bool WorkbookData::openXls(const QString& file) {
  Handle x;
  if (freexl_open(QFile::encodeName(file).constData(), &x.h) != FREEXL_OK) {
    error = QStringLiteral("the .xls file cannot be read: ") + file;
    return false;
  }
  unsigned int count = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
    error = QStringLiteral("the .xls file holds no sheets: ") + file;
    return false;
  }
  createNew(0);
  StyleChange dateChange, timeChange, dateTimeChange;
  dateChange.numberFormat = QStringLiteral("yyyy-mm-dd");
  timeChange.numberFormat = QStringLiteral("hh:mm:ss");
  dateTimeChange.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
  qint64 cells = 0;
  for (unsigned int i = 0; i < count && i < 65535; ++i) {
    const char* rawName = nullptr;
    QString name;
    if (freexl_get_worksheet_name(x.h, (unsigned short)i, &rawName) == FREEXL_OK && rawName)
      name = QString::fromUtf8(rawName);
    Worksheet* ws = insertSheet(int(i), name);
    SheetModel* m = sheets[i]->model.get();
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(x.h, (unsigned short)i) != FREEXL_OK ||
        freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
      continue;
    cells += qint64(rows) * cols;
    if (cells > kMaxXlsCells) {
      error = QStringLiteral("the .xls file is too large: ") + file;
      return false;
    }
    for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
        const int row = int(r) + 1, col = int(c) + 1;
        auto put = [&](const Value& value, const StyleChange* change) {
          Cell& cell = m->rows[row].obtain(col, 0);
          ++m->cellCount;
          cell.setValue(value);
          if (change) cell.style = styles.derive(0, *change);
        };
        switch (v.type) {
          case FREEXL_CELL_INT:
            put(Value::number(v.value.int_value), nullptr);
            break;
          case FREEXL_CELL_DOUBLE:
            put(Value::number(v.value.double_value), nullptr);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            if (v.value.text_value && *v.value.text_value)
              put(Value::text(QString::fromUtf8(v.value.text_value)), nullptr);
            break;
          case FREEXL_CELL_DATE: {
            const double s = dateToSerial(datetext::parse(QString::fromLatin1(v.value.text_value)).date());
            if (!std::isnan(s)) put(Value::number(s), &dateChange);
            break;
          }
          case FREEXL_CELL_DATETIME: {
            const double s = dateTimeToSerial(datetext::parse(QString::fromLatin1(v.value.text_value)));
            if (!std::isnan(s)) put(Value::number(s), &dateTimeChange);
            break;
          }
          case FREEXL_CELL_TIME: {
            const QTime t = datetext::parse(QString::fromLatin1(v.value.text_value)).time();
            if (t.isValid()) put(Value::number(t.msecsSinceStartOfDay() / 86400000.0), &timeChange);
            break;
          }
          default:
            break;
        }
      }
    }
    (void)ws;
  }
  active = 0;
  activeChanged = true;
  modified = false;
  format = FileFormat::Xls;
  return true;
}

}  // namespace sheets
