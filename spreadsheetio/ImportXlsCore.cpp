/*
 * Provides the windowless logic of the invoice and statement import wizard. SheetCopy::read copies
 * the first worksheet into trimmed text rows and keeps error cells aside. HeaderTitles lists a
 * header row's titles, MapField ties each category field to a title's column, and RowsFromSheet
 * takes the data rows below under that mapping. CounterpartList and GoodsList reduce those rows to
 * distinct names for pairing, which ResolvePairingIds looks up by class and parse name.
 * ExpandEntryText fills a template's placeholders from row values, cutting texts by GBK byte
 * counts.
 */
#include "spreadsheetio/ImportXlsCore.h"

#include <algorithm>

#include "foundation/AmountText.h"
#include "foundation/SheetCellText.h"
#include "platform/os/Gbk.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/Worksheet.h"
#include "spreadsheetio/ImportSheet.h"

namespace importxls {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QList<CategoryInfo> makeCategories() {
  return {
      {11, u("销项发票(一般纳税人)"), u("销项票据(一般)"), u("{{日期}}销{{商品名称}}"),
       u("<--选择销项(一般)")},
      {12, u("销项发票(小规模、专票)"), u("销项票据(小规模、专票)"), u("{{日期}}销{{商品名称}}，专票"),
       u("<--选择销项(小规模、专票)")},
      {13, u("销项发票(小规模、普票)"), u("销项票据(小规模、普票)"), u("{{日期}}销{{商品名称}}，普票"),
       u("<--选择销项(小规模、普票)")},
      {21, u("进项发票(小规模、一般)"), u("进项票据"), u("{{日期}}购{{商品名称}}"), QString()},
      {31, u("银行或现金流水"), u("银行流水"), u("{{摘要}}{{单位名称}}"), QString()},
  };
}

// Packs the row into the high 32 bits and the column into the low ones; the quint32 cast keeps a
// column from sign-extending over the row. Row 2, column 3 gives (2<<32)|3 = 8589934595.
qint64 CellKey(int row, int column) { return qint64(row) << 32 | quint32(column); }

// Drops what would cut a character in half.
QString firstBytes(const QString& value, int n) { return value.left(gbk::charsWithinBytes(value, n)); }

// Walks back from the end, adding each character's GBK byte count, and stops before one that would
// pass n. With n = 3 and a text ending in two 2-byte characters, only the last survives, because 4
// bytes would exceed 3.
QString lastBytes(const QString& value, int n) {
  int bytes = 0, i = value.size();
  while (i > 0) {
    const int b = gbk::charBytes(value.at(i - 1));
    if (bytes + b > n) break;
    bytes += b;
    --i;
  }
  return value.mid(i);
}

}  // namespace

// Built once on first use; the list's order defines the indexes that CategoryCode and
// CategoryIndex convert.
const QList<CategoryInfo>& Categories() {
  static const QList<CategoryInfo> list = makeCategories();
  return list;
}

int CategoryCode(int index) {
  return index >= 0 && index < Categories().size() ? Categories().at(index).code : 0;
}

int CategoryIndex(int code) {
  for (int i = 0; i < Categories().size(); ++i)
    if (Categories().at(i).code == code) return i;
  return -1;
}

const CategoryInfo* FindCategory(int code) {
  const int i = CategoryIndex(code);
  // Points into the static list, so it stays valid for the rest of the run.
  return i < 0 ? nullptr : &Categories().at(i);
}

// Any code that is neither 31 nor an invoice category yields an empty list, so EmptyMapping and
// FieldCodeOfCaption give nothing for it either.
QList<Field> Fields(int category) {
  if (category == 31)
    return {{u("rq"), u("日期"), true},      {u("dfmc"), u("对方名称"), true},
            {u("je1"), u("收入金额"), true}, {u("je2"), u("支出金额"), true},
            {u("zy"), u("摘要"), true},      {u("WB"), u("外币"), false},
            {u("HL"), u("汇率"), false},     {u("bz"), u("备用"), false}};
  if (!IsInvoiceCategory(category)) return {};
  // Purchases (21) name the seller as counterpart and sales name the buyer; the staging code stays
  // dfmc either way.
  return {
      {u("rq"), u("开票日期"), true},       {u("dfmc"), category == 21 ? u("销方名称") : u("购方名称"), true},
      {u("je1"), u("不含税金额"), true},    {u("je2"), u("税额"), true},
      {u("sp_mc"), u("商品名称"), false},   {u("sp_gg"), u("规格"), false},
      {u("sp_unit"), u("计量单位"), false}, {u("SL"), u("数量"), false},
      {u("bz"), u("备用"), false}};
}

QStringList GroupCaptions(int category) {
  if (category == 31) return {u("日期"), u("对方名称"), u("摘要")};
  if (!IsInvoiceCategory(category)) return {};
  return {u("开票日期"), category == 21 ? u("销方名称") : u("购方名称"), u("商品名称")};
}

QString FieldCodeOfCaption(int category, const QString& caption) {
  for (const Field& f : Fields(category))
    if (f.caption == caption) return f.code;
  return {};
}

// ---- the sheet copy

bool SheetCopy::read(const QString& path, QString* error) {
  importsheet::Sheet sheet;
  if (!sheet.open(path)) {
    if (error) *error = sheet.errorString();
    return false;
  }
  sheets::Worksheet* ws = sheet.workbook().sheet(0);
  const bool any = ws->hasValues();
  const sheets::CellRange used = ws->usedRange();
  // With no values the copy still gets 14 empty rows and 10 columns of padding.
  const int usedRows = any ? used.bottom : 0;
  const int usedCols = any ? used.right : 0;
  // Fifteen rows of padding: with used bottom 40, rows = 55 and the loop copies rows 1 to 54, row
  // 0 being unused.
  const int rows = usedRows + 15;
  // A used count above 110 is read as 100 columns; up to 110 all of it, plus 10.
  const int cols = usedCols > 110 ? 100 : usedCols + 10;
  // The check uses the padded count, so the message subtracts the 15 spare rows: at most 64985
  // used rows pass the row limit.
  if (rows > kMaxRows || qint64(rows) * cols > kMaxCells) {
    if (error)
      *error = u("第一张 sheet 有 ") + QString::number(usedRows) + u(" 行、") + QString::number(usedCols) +
               u(" 列，超过了可以读取的范围（最多 ") + QString::number(kMaxRows - 15) + u(" 行）");
    return false;
  }
  QVector<QStringList> copy;
  QHash<qint64, QString> errors;
  copy.reserve(rows - 1);
  for (int r = 1; r < rows; ++r) {
    QStringList cells;
    if (r <= usedRows) {
      // When more than 110 columns are used, only the first 100 are read and the rest are dropped.
      const int last = std::min(cols, usedCols);
      for (int c = 1; c <= last; ++c) {
        // A number in full (never "4E-05"); an error value shows its code
        // and is marked, so that every field read from it is refused
        // rather than taken as that text or as empty.
        QString code;
        const QString t = SheetCellText(*ws, r, c, &code);
        if (!code.isEmpty()) errors.insert(CellKey(r, c), code);
        cells << (!code.isEmpty() ? code : !ws->isTextDamaged(r, c) ? t.trimmed() : QStringLiteral(" "));
      }
      while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
    }
    // Rows past the used range are still pushed, empty, so m_rows holds rows 1 to rowCount - 1.
    copy << cells;
  }
  m_rows = std::move(copy);
  m_errors = std::move(errors);
  m_rowCount = rows;
  // One column more than the padded width, because column 0 is unused and HeaderTitles loops while
  // c < columnCount.
  m_colCount = cols + 1;
  return true;
}

QString SheetCopy::text(int row, int column) const {
  // Rows and columns are 1-based; a cell past the end of a short row reads as empty.
  if (row < 1 || column < 1 || row > m_rows.size()) return {};
  const QStringList& cells = m_rows.at(row - 1);
  return column <= cells.size() ? cells.at(column - 1) : QString();
}

QString SheetCopy::errorCode(int row, int column) const { return m_errors.value(CellKey(row, column)); }

void SheetCopy::clear() {
  m_rows.clear();
  m_errors.clear();
  m_rowCount = m_colCount = 0;
}

// Unlike read, it records no error cells and stores columnCount as given, without adding an unused
// column.
void SheetCopy::setRows(const QList<QStringList>& rows, int rowCount, int columnCount) {
  m_rows.clear();
  m_errors.clear();
  for (int r = 1; r < rowCount; ++r) {
    QStringList cells = r <= rows.size() ? rows.at(r - 1) : QStringList();
    for (QString& c : cells) c = c.trimmed();
    m_rows << cells;
  }
  m_rowCount = rowCount;
  m_colCount = columnCount;
}

bool HeaderRowInRange(const SheetCopy& sheet, int headerRow) {
  // At least two rows must follow the header below rowCount: with rowCount 55 the header may be
  // row 1 to 52.
  return headerRow > 0 && headerRow < sheet.rowCount() - 2;
}

QList<Title> HeaderTitles(const SheetCopy& sheet, int headerRow) {
  QList<Title> out;
  if (!HeaderRowInRange(sheet, headerRow)) return out;
  // Stops at column 99 even when the copy is wider.
  for (int c = 1; c <= 99 && c < sheet.columnCount(); ++c) {
    const QString t = sheet.text(headerRow, c).trimmed();
    if (!t.isEmpty()) out << Title{c, t};
  }
  return out;
}

QList<Mapping> EmptyMapping(int category) {
  QList<Mapping> out;
  for (const Field& f : Fields(category)) out << Mapping{f.caption, f.code, f.required, 0, {}};
  return out;
}

void MapField(QList<Mapping>& mapping, int index, const QString& title, const QList<Title>& titles) {
  if (index < 0 || index >= mapping.size()) return;
  Mapping& m = mapping[index];
  // The old mapping is cleared first, so a title that is not found leaves the field unmapped
  // rather than on its previous column.
  m.column = 0;
  m.title.clear();
  if (title.trimmed().isEmpty()) return;
  for (const Title& t : titles)
    if (t.text == title) m.column = t.column;
  if (m.column > 0) m.title = title;
}

QList<Row> RowsFromSheet(const SheetCopy& sheet, int headerRow, const QList<Mapping>& mapping) {
  QList<Row> out;
  if (!HeaderRowInRange(sheet, headerRow)) return out;
  for (int r = headerRow + 1; r < sheet.rowCount(); ++r) {
    bool any = false;
    // Data ends at a row whose columns A to E are all empty, even if a mapped column further right
    // holds text.
    for (int c = 1; c <= 5 && !any; ++c) any = !sheet.text(r, c).isEmpty();
    if (!any) break;
    Row row;
    row.sheetRow = r;
    for (const Mapping& m : mapping) {
      if (m.column <= 0) continue;
      row.values.insert(m.code, sheet.text(r, m.column));
      // Only mapped columns are checked; an error value in an unmapped column does not mark the
      // row.
      if (!sheet.errorCode(r, m.column).isEmpty())
        row.errorCells.insert(m.code, sheets::cellName(r, m.column));
    }
    out << row;
  }
  return out;
}

// ---- pairings

QString ItemIndexKey(int bh, const QString& mc) { return QString::number(bh) + QLatin1Char('\x1f') + mc; }

QList<Pairing> CounterpartList(const QList<Row>& rows) {
  QList<Pairing> out;
  QHash<QString, int> seen;
  for (const Row& r : rows) {
    const QString name = r.value(QStringLiteral("dfmc")).trimmed();
    // Names are compared exactly after trimming, so differences in case give separate entries.
    if (name.isEmpty() || seen.contains(name)) continue;
    seen.insert(name, int(out.size()));
    Pairing p;
    p.fzBH = 7;
    p.name = name;
    p.parseName = name;
    out << p;
  }
  return out;
}

QList<Pairing> GoodsList(const QList<Row>& rows) {
  QList<Pairing> out;
  QHash<QString, int> seen;
  for (const Row& r : rows) {
    const QString name = r.value(QStringLiteral("sp_mc")).trimmed();
    if (name.isEmpty()) continue;
    const QString spec = r.value(QStringLiteral("sp_gg")).trimmed();
    // The 0x1F separator keeps name and model apart, so "ab" with "c" and "a" with "bc" make
    // different keys.
    const QString key = name + QLatin1Char('\x1f') + spec;
    if (seen.contains(key)) continue;
    seen.insert(key, int(out.size()));
    Pairing p;
    p.fzBH = 3;
    p.name = name;
    p.spec = spec;
    // The unit comes from the first row of that name and model; units in later rows are not
    // compared.
    p.unit = r.value(QStringLiteral("sp_unit")).trimmed();
    p.parseName = ParseGoodsName(name, spec);
    out << p;
  }
  return out;
}

void ResolvePairingIds(QList<Pairing>& list, const ItemIndex& items) {
  for (Pairing& p : list)
    if (!p.paired()) p.itemId = items.value(ItemIndexKey(p.fzBH, p.parseName), 0);
}

double PairingFactor(const Pairing& p) {
  TextFigure f;
  // A blank text, one ReadFigureText rejects, or one whose scaled figure is 0 gives 1, so a
  // quantity is never multiplied by zero.
  if (p.factor.trimmed().isEmpty() || !ReadFigureText(p.factor, 4, &f) || f.scaled == 0) return 1;
  return f.value;
}

// ---- names and texts

QString ParseGoodsName(const QString& name, const QString& spec) {
  const QString n = name.trimmed();
  if (n.isEmpty()) return {};
  QString s = spec.trimmed();
  // Stars in the model become x before the search, so the last star found belongs to the name:
  // "*cat*Mouse" with "M*2" gives "*cat*Mouse_Mx2", then "Mouse_Mx2".
  s.replace(QLatin1Char('*'), QLatin1Char('x'));
  const QString text = s.isEmpty() ? n : n + QLatin1Char('_') + s;
  const int star = int(text.lastIndexOf(QLatin1Char('*')));
  return star < 0 ? text : text.mid(star + 1);
}

QString ExpandSpareField(const QString& text, const QString& spare) {
  const QString head = u("{{备用");
  const int at = int(text.indexOf(head));
  if (at < 0) return text;
  const int close = int(text.indexOf(QLatin1Char('}'), at + head.size()));
  // Up to the first "}" and one character more, as far as the text goes.
  const int end = close < 0 ? int(text.size()) : std::min(int(text.size()), close + 2);
  // For "{{备用(4)}}x", close is the first "}" at 7 and end is 9, so holder is "{{备用(4)}}". With a
  // single "}", holder swallows the next character.
  const QString holder = text.mid(at, end - at);
  QString value = spare;
  const int open = int(holder.indexOf(QLatin1Char('(')));
  const int shut = open < 0 ? -1 : int(holder.indexOf(QLatin1Char(')'), open + 1));
  if (open >= 0 && shut > open) {
    // LeadingWhole reads the number between the parentheses: a positive n keeps the first n GBK
    // bytes, a negative n the last, and 0 empties the placeholder.
    const int n = importsheet::LeadingWhole(holder.mid(open + 1, shut - open - 1));
    value = n > 0 ? firstBytes(spare, n) : n < 0 ? lastBytes(spare, -n) : QString();
  }
  QString out = text;
  // Every occurrence of the holder text is replaced, case-insensitively, not only the first.
  out.replace(holder, value, Qt::CaseInsensitive);
  return out;
}

QString ExpandEntryText(const QString& tmpl, const EntryValues& v) {
  QString out = tmpl;
  // A placeholder whose field is not offered becomes empty text; the spare placeholder goes
  // through ExpandSpareField next.
  out.replace(u("{{摘要}}"), v.hasZy ? v.zy : QString(), Qt::CaseInsensitive);
  out = ExpandSpareField(out, v.hasBz ? v.bz : QString());
  out.replace(u("{{单位名称}}"), v.hasDfmc ? v.dfmc.trimmed() : QString(), Qt::CaseInsensitive);
  out.replace(u("{{商品名称}}"), v.hasGoods ? v.goods : QString(), Qt::CaseInsensitive);
  // The date is cut to its first 10 GBK bytes.
  out.replace(u("{{日期}}"), v.hasRq ? firstBytes(v.rq, 10) : QString(), Qt::CaseInsensitive);
  return out;
}

}  // namespace importxls
