#pragma once
// The invoice and statement wizard without its window: the five categories
// with their fields, the copy of a worksheet it maps, the rows taken from
// that copy under a mapping, the pairing lists of counterparts and goods,
// the goods name an item is looked up by, and the entry-text template.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace importxls {

// Category codes: sales invoices 11, 12, 13, purchase invoices 21, a bank or
// cash statement 31.
struct CategoryInfo {
  int code = 0;
  QString choice;          // the radio item
  QString kind;            // in the delete option's caption
  QString defaultEntry;    // the entry-text template a first use offers
  QString outputVatLabel;  // beside the output-VAT list; empty for 21 and 31
};
const QList<CategoryInfo>& Categories();
int CategoryCode(int index);  // 0 for an index outside 0..4
int CategoryIndex(int code);  // -1 for an unknown code
const CategoryInfo* FindCategory(int code);
inline bool IsInvoiceCategory(int code) { return code == 11 || code == 12 || code == 13 || code == 21; }
inline bool IsSalesCategory(int code) { return code == 11 || code == 12 || code == 13; }

struct Field {
  QString code;     // the staging column
  QString caption;  // what the user sees and the key of the mapping
  bool required = false;
};
// Nine fields for invoices, eight for a statement, in mapping order.
QList<Field> Fields(int category);
// The captions a voucher grouping may use.
QStringList GroupCaptions(int category);
// The staging column of a caption of the category; empty when none.
QString FieldCodeOfCaption(int category, const QString& caption);

// The first worksheet copied as the wizard shows it: rowCount() rows, row 0
// unused, columnCount() columns, column 0 unused; every cell trimmed, a
// number written out in full, an error value as its code ("#N/A") and
// marked as one, a cell whose text is damaged a single blank.
class SheetCopy {
 public:
  // A sheet whose copy would hold more than these is refused by name.
  static constexpr int kMaxRows = 65000;
  static constexpr int kMaxCells = 2000000;

  bool read(const QString& path, QString* error);
  bool isEmpty() const { return m_rows.isEmpty(); }
  int rowCount() const { return m_rowCount; }
  int columnCount() const { return m_colCount; }
  QString text(int row, int column) const;
  // The code of the error value the cell holds; empty for any other cell.
  QString errorCode(int row, int column) const;
  void clear();
  // For tests and the window: a copy from rows of texts (row 1 first).
  void setRows(const QList<QStringList>& rows, int rowCount, int columnCount);

 private:
  QVector<QStringList> m_rows;      // index row - 1, cell column - 1; may be short
  QHash<qint64, QString> m_errors;  // CellKey → the error value's code
  int m_rowCount = 0, m_colCount = 0;
};

// The sheet's titles in a header row: the column and the text of every
// non-empty cell of columns 1 to 99. Empty when the row is out of range
// (header row 0, negative, or not below the copy's row count - 2).
struct Title {
  int column = 0;
  QString text;
};
QList<Title> HeaderTitles(const SheetCopy& sheet, int headerRow);
bool HeaderRowInRange(const SheetCopy& sheet, int headerRow);

// One field's place in the sheet; column 0 when it is not mapped.
struct Mapping {
  QString caption;
  QString code;
  bool required = false;
  int column = 0;
  QString title;
};
QList<Mapping> EmptyMapping(int category);
// Maps the field to the title; with several columns of that title the
// right-most wins. An empty title removes the mapping.
void MapField(QList<Mapping>& mapping, int index, const QString& title, const QList<Title>& titles);

// A data row of the sheet with the values of the mapped fields, the
// account chosen for it and the items paired with its names.
struct Row {
  int sheetRow = 0;
  QHash<QString, QString> values;  // staging column → text
  // Staging column → the cell ("B5") of a mapped field holding an error
  // value, whose code its text is; such a row is refused, never booked.
  QHash<QString, QString> errorCells;
  QString account;  // row account (purchases, statements)
  QString accountName;
  int accountSx = 0;
  QString value(const QString& code) const { return values.value(code); }
};
// The rows under the header row up to the first row whose columns A to E
// are all empty.
QList<Row> RowsFromSheet(const SheetCopy& sheet, int headerRow, const QList<Mapping>& mapping);

// A pairing of a worksheet name (goods: name and model, 规格) with an
// auxiliary item; class 7 for counterparts, 3 for goods.
struct Pairing {
  int fzBH = 7;
  QString name, spec, unit;  // as in the sheet, trimmed
  QString itemName;          // the paired item's name; empty when not paired
  qlonglong itemId = 0;      // the item to use: paired, else found by name, else 0
  QString itemUnit;          // the paired item's unit (goods)
  QString factor;            // quantity conversion typed by the user (goods)
  QString parseName;         // the name an item is looked up or added by
  bool paired() const { return !itemName.trimmed().isEmpty(); }
};
// Counterparts in their first order of appearance, one per trimmed name.
QList<Pairing> CounterpartList(const QList<Row>& rows);
// Goods (invoice categories), one per trimmed name and model (规格).
QList<Pairing> GoodsList(const QList<Row>& rows);
// Item lookups by class and exact name: id, or 0.
using ItemIndex = QHash<QString, qlonglong>;  // ItemKey(bh, mc) → id
QString ItemIndexKey(int bh, const QString& mc);
// Rows not paired take the id of the item named like their parse name.
void ResolvePairingIds(QList<Pairing>& list, const ItemIndex& items);
// The quantity factor as a number; 1 when empty, 0 or no number.
double PairingFactor(const Pairing& p);

// The name of a goods item: the product name after the tax category
// ("*类别*名称"), with "_" and the model (规格, its "*" made "x").
QString ParseGoodsName(const QString& name, const QString& spec);

// The first "{{备用…}}" placeholder of text replaced by the spare value:
// whole, its first n bytes "{{备用(n)}}" or last n "{{备用(-n)}}" (GBK bytes;
// a character that would be cut in half is left out).
QString ExpandSpareField(const QString& text, const QString& spare);

// Values an entry text can take; a placeholder whose field is not offered
// is removed.
struct EntryValues {
  QString rq, zy, dfmc, goods, bz;
  bool hasRq = true, hasZy = true, hasDfmc = true, hasGoods = true, hasBz = true;
};
QString ExpandEntryText(const QString& tmpl, const EntryValues& v);

}  // namespace importxls
