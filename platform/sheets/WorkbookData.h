#pragma once
// Inside the workbook engine: the sheet model, the package of parts and the
// shared tables. Not for use outside platform/sheets.

#include <zip.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sheets/Formula.h"
#include "platform/sheets/StyleTable.h"
#include "platform/sheets/Workbook.h"

namespace sheets {

struct SharedStrings;

// What a cell of a file carried that the engine does not model; written back
// while the cell is not changed.
struct CellXml {
  std::string cellAttrs;     // e.g. ` cm="1"`, with a leading blank each
  std::string formulaAttrs;  // e.g. ` t="array" ref="A1:A3"`, other than a shared group's
  std::string inlineXml;     // an inline string's <is> element
  std::string tailXml;       // an <extLst> of the cell
};

// The part of a cell that plain cells do without.
struct CellDetail {
  QString formula;  // without "="; empty for a member of a shared group (see SheetModel::shared)
  QString text;     // a text value that is no shared string, or an error code
  std::uint32_t calcGen = 0;
  int sharedGroup = -1;
  std::unique_ptr<CellXml> xml;
};

// One cell: 24 bytes; empty cells, numbers, logical values and shared
// strings need nothing more.
struct Cell {
  enum Flag : std::uint8_t {
    HasFormula = 1,
    SharedText = 2,      // the text is the shared string number `number`
    Stale = 4,           // a formula result that may be out of date: saved without it
    NotComputed = 8,     // a formula the engine does not calculate (its result is the file's)
    ArrayFormula = 16,   // t="array"
    ResultChanged = 32,  // the engine's result differs from the one read
    DamagedText = 64,    // its text was no UTF-8 in the file (read with U+FFFD)
    Failed = 128         // its text stands for a value that could not be worked out
  };
  std::uint16_t col = 0;
  Value::Type type = Value::Type::Empty;
  std::uint8_t flags = 0;
  int style = 0;
  double number = 0;
  std::unique_ptr<CellDetail> detail;

  bool hasFormula() const { return flags & HasFormula; }
  bool hasValue() const { return type != Value::Type::Empty; }
  int sst() const { return flags & SharedText ? int(number) : -1; }
  Value value(const SharedStrings& strings) const;
  void setValue(const Value& v);
  void setSharedText(int index) {
    type = Value::Type::Text;
    flags = std::uint8_t((flags | SharedText) & ~DamagedText);
    number = index;
    if (detail) detail->text.clear();
  }
  CellDetail& ensureDetail() {
    if (!detail) detail = std::make_unique<CellDetail>();
    return *detail;
  }
  const CellXml* xml() const { return detail ? detail->xml.get() : nullptr; }
  int sharedGroup() const { return detail ? detail->sharedGroup : -1; }
};

struct Row {
  double height = 0;  // points; 0: the default
  int style = -1;     // row format, -1 when none
  bool customHeight = false;
  bool hidden = false;
  std::unique_ptr<std::string> extraAttrs;  // attributes the engine does not model, rare
  std::vector<Cell> cells;                  // sorted by column

  Cell* find(int col);
  const Cell* find(int col) const;
  Cell& obtain(int col, int initialStyle);
  bool isBare() const {
    return height == 0 && !customHeight && !hidden && style < 0 && !extraAttrs && cells.empty();
  }
};

struct ColumnInfo {
  double width = -1;  // width as the file stores it; -1: the default
  bool customWidth = false;
  bool hidden = false;
  int style = -1;
  std::string extraAttrs;
  bool operator==(const ColumnInfo& o) const {
    return width == o.width && customWidth == o.customWidth && hidden == o.hidden && style == o.style &&
           extraAttrs == o.extraAttrs;
  }
};

// Column formats as runs of equal columns, so a format spanning every column
// costs one entry.
class ColumnRuns {
 public:
  struct Run {
    int last;
    ColumnInfo info;
  };
  bool empty() const { return m_runs.empty(); }
  const ColumnInfo* find(int col) const;
  // Columns first..last take info.
  void assign(int first, int last, const ColumnInfo& info);
  // Calls change for every column first..last (in runs); columns without a
  // format get one first unless onlyExisting.
  template <typename F>
  void update(int first, int last, F change, bool onlyExisting = false) {
    if (first > last) return;
    split(first);
    split(last + 1);
    int next = first;
    auto it = m_runs.lower_bound(first);
    while (next <= last) {
      if (it != m_runs.end() && it->first == next) {
        change(it->second.info);
        next = it->second.last + 1;
        ++it;
        continue;
      }
      const int gapEnd = std::min(last, it != m_runs.end() ? it->first - 1 : last);
      if (!onlyExisting) {
        auto made = m_runs.emplace_hint(it, next, Run{gapEnd, ColumnInfo()});
        change(made->second.info);
      }
      next = gapEnd + 1;
    }
  }
  // Runs in order: first column → run.
  const std::map<int, Run>& runs() const { return m_runs; }

 private:
  void split(int at);  // a run boundary in front of column at
  std::map<int, Run> m_runs;
};

// A shared formula group: the formula as its first cell holds it.
struct SharedFormula {
  int row = 0, col = 0;
  QString text;
  std::string attrs;  // the master's <f> attributes
};

struct SheetModel {
  pugi::xml_document dom;  // the sheet without its cells
  std::string prefix;      // element prefix of the document ("" or "x:")
  std::map<int, Row> rows;
  ColumnRuns cols;
  std::vector<CellRange> merges;
  PageSetup page;
  bool hasMargins = false;
  std::set<int> rowBreaks;  // rows that start a page
  std::vector<int> colBreaks;
  double defaultRowHeight = 0;  // 0: from the font
  double defaultColWidth = -1;  // stored width; -1: from baseColWidth
  int baseColWidth = 8;
  int mdw = 7;  // pixels of the widest digit of the workbook's standard font
  std::map<int, SharedFormula> shared;
  std::set<int> brokenShared;  // shared formula groups no longer intact
  // The ranges of the array formulas over more than one cell: none of their
  // cells takes a value of its own.
  std::vector<CellRange> arrays;
  size_t cellCount = 0;
  size_t* tally = nullptr;  // the workbook's count of cells in memory
  // A cell was marked failed: the file cannot hold the mark, so the sheet
  // stays in memory.
  bool holdsFailed = false;

  // The formula of a cell (without "="), empty when it has none.
  QString formulaOf(int row, const Cell& c) const;
};
enum class SheetKind { Worksheet, Other };
enum class SheetState { Archived, Loaded, Spilled };

struct WorkbookData;

struct SheetEntry {
  WorkbookData* wb = nullptr;
  std::unique_ptr<Worksheet> api;
  QString name;
  std::string part;  // e.g. "xl/worksheets/sheet1.xml"
  std::string relId;
  SheetKind kind = SheetKind::Worksheet;
  SheetState state = SheetState::Loaded;
  bool dirty = false;
  bool broken = false;  // its part could not be read
  std::unique_ptr<SheetModel> model;
  QByteArray spilled;  // compressed XML of a spilled sheet
  std::uint64_t lastUse = 0;
  int xmlSelected = -1;  // the selection mark of the stored part (archive or spill); -1 unknown
  // Its print titles' defined names, in the workbook part's order: the first counts.
  std::vector<pugi::xml_node> printTitleNames;

  // nullptr for a sheet that holds no cells, or one whose part could not be
  // read (then broken is set and the workbook's error says why).
  SheetModel* load();
};

// The shared strings, kept as one block of text: a file of many short
// strings costs little more than its characters.
struct SharedStrings {
  bool modified = false;

  bool load(const QByteArray& xml, QString* error = nullptr);
  int add(const QString& text);
  std::string save() const;
  int size() const { return int(m_starts.size()) - 1; }
  QString text(int index) const;
  QStringView view(int index) const;  // valid until the next add
  // An item whose text was no UTF-8 in the file.
  bool isDamaged(int index) const { return std::binary_search(m_damaged.begin(), m_damaged.end(), index); }

 private:
  void grow();
  int findInTable(QStringView text, size_t hash, size_t* slot) const;
  std::vector<char16_t> m_chars;
  std::vector<std::uint32_t> m_starts{0};  // item i is m_chars[m_starts[i], m_starts[i + 1])
  std::map<int, std::string> m_raw;        // the <si> of items kept as they were (rich text)
  std::vector<int> m_table;                // open hash of plain items, -1 empty; built on the first add
  std::vector<int> m_damaged;              // items read with U+FFFD, ascending
};

struct WorkbookData {
  explicit WorkbookData(Workbook* q);
  ~WorkbookData();

  Workbook* q;
  QString path;
  FileFormat format = FileFormat::None;
  QString error;
  zip_t* archive = nullptr;
  std::vector<std::string> entryOrder;          // part names as the package lists them
  std::map<std::string, std::string> replaced;  // parts rewritten in memory
  std::set<std::string> removed;
  std::string workbookPart = "xl/workbook.xml";
  pugi::xml_document workbookXml;
  pugi::xml_document workbookRels;
  pugi::xml_document contentTypes;
  bool workbookDirty = false;
  bool relsDirty = false;
  bool typesDirty = false;
  StyleTable styles;
  std::string stylesPart;
  SharedStrings strings;
  std::string stringsPart;
  std::vector<std::unique_ptr<SheetEntry>> sheets;
  // Where the search for a free sheet part and relationship id starts: a
  // workbook of thousands of sheets would otherwise probe from 1 each time.
  int nextSheetPart = 1;
  int nextRelId = 1;
  // What is in use, looked up by insertSheet and sheet names: made on first
  // use and kept by insertSheet, so adding a sheet scans no other sheet.
  // Whatever changes them otherwise sets the flag back.
  std::set<std::string> partsInUse, relIdsInUse;
  bool partsKnown = false, relIdsKnown = false;
  int maxSheetId = -1;                 // -1: not yet known
  QHash<QString, SheetEntry*> byName;  // case-folded name → the first sheet of that name
  bool namesKnown = false;
  int active = 0;
  bool activeChanged = false;
  bool date1904 = false;
  bool modified = false;
  bool formulasChanged = false;
  // Cell contents changed since the file was read or last saved: results
  // the engine does not calculate may be out of date.
  bool inputsChanged = false;
  bool taint = false;  // a stale result was read while calculating
  // The cells written since the file was read or last saved, per sheet: a
  // result the engine does not calculate stays the file's while its formula
  // reads none of them, directly or through other formulas.
  struct Written {
    std::set<std::pair<int, int>> cells;  // (row, column)
    std::vector<CellRange> ranges;        // emptied blocks
  };
  std::map<const SheetEntry*, Written> written;
  size_t writtenCount = 0;
  bool writtenUnknown = false;  // too many to follow: every such result may be out of date
  // For readsWritten, of calcGen readsGen: by cell, and by range read (many
  // lookups read one table).
  std::map<std::tuple<const SheetEntry*, int, int>, bool> readsMemo;
  std::map<std::tuple<const SheetEntry*, int, int, int, int>, bool> rangeMemo;
  std::uint32_t readsGen = 0;
  void noteWritten(const SheetEntry* e, const CellRange& range);
  void forgetWritten();
  // Whether the formula of the cell reads a written cell, directly or
  // through the formulas of the cells it reads; true when that cannot be told.
  bool readsWritten(SheetEntry* e, int row, int column, int depth = 0);

  std::uint32_t calcGen = 1;
  std::uint64_t useClock = 0;
  QHash<QString, std::shared_ptr<const Formula>> formulas;
  std::set<std::tuple<const SheetEntry*, int, int>> evaluating;   // cells being calculated
  std::vector<std::tuple<const SheetEntry*, int, int>> deferred;  // asked for before they were calculated

  void reset();
  void createNew(int sheetCount);
  bool openXlsx(const QString& file);
  bool openXls(const QString& file);
  bool saveTo(const QString& target);
  // The steps of saveTo.
  bool recalculateForSave();
  void assignSharedStrings();
  void prepareWorkbookParts(bool anyDirty);
  std::vector<std::string> partsToWrite(std::map<std::string, SheetEntry*>& sheetParts);
  // Writes the package into file, an open handle of the save's temporary.
  bool writePackage(int file, const std::vector<std::string>& order,
                    const std::map<std::string, SheetEntry*>& sheetParts);
  void adoptSavedFile(const QString& target, const std::vector<std::string>& order);
  // why: the reason when the part is missing or cannot be read.
  QByteArray readPart(const std::string& name, bool* ok = nullptr, QString* why = nullptr) const;
  bool hasPart(const std::string& name) const;

  SheetEntry* entryOf(const QString& sheetName, const SheetEntry* self);
  std::shared_ptr<const Formula> formula(const QString& text);
  void touch(SheetEntry* e);  // note a use; may spill other sheets
  void spillIfNeeded(const SheetEntry* keep);
  void changed(SheetEntry* e, bool contents = false);  // a sheet changed (its cell contents)
  QString uniqueSheetName();
  Worksheet* insertSheet(int index, const QString& name);
  void patchSheetSelection();
  // Print title rows of the sheet; (0, 0) clears them.
  bool setPrintTitles(SheetEntry* e, int first, int last);
  std::pair<int, int> printTitles(const SheetEntry* e) const;
  // The defined names local to a sheet follow the sheet, not its place:
  // their localSheetId is written from where the sheet stands when the
  // workbook part is written, so inserting a sheet renumbers nothing. A name
  // past the last sheet keeps its distance from the end.
  struct LocalName {
    SheetEntry* owner = nullptr;
    int beyond = 0;
  };
  std::map<pugi::xml_node_struct*, LocalName> localNames;
  void indexLocalNames();
  void writeLocalSheetIds();
  bool noSpill = false;
  size_t spillCells = 1500000;
  size_t loadedCells = 0;  // cells of the sheets in memory, as last counted (writes add unseen)
  // Calculates every stale formula of the sheets in memory, from the top
  // down (onlyChanged: of the changed sheets only).
  void calculateAll(bool onlyChanged);
  // Before a save after changes: marks unchanged sheets whose formula
  // results are out of date as changed.
  void checkFormulaResults();
};

// Reads a worksheet part into the model; false (with error) when it is no worksheet.
bool parseSheetXml(const QByteArray& xml, SheetModel& model, const SharedStrings& strings, QString* error);
// Writes the model as a worksheet part; texts without a shared-string index
// get one. selected: the sheet carries the mark of the selected sheet.
std::string writeSheetXml(SheetModel& model, SharedStrings& strings, bool selected);
// The range an array formula's <f> attributes name; invalid when none.
CellRange arrayRangeOf(const std::string& formulaAttrs);
// Marks the cells of the ranges of array formulas whose results may be out
// of date as such too; true when it marked any.
bool markStaleArrays(SheetModel& model);
// Whether the sheet's document carries the selected-sheet mark.
bool sheetSelected(const SheetModel& model);
// A new sheet's model.
std::unique_ptr<SheetModel> newSheetModel(double defaultRowHeight);

// Column width conversions between characters and the file's stored width.
double widthFromCharacters(double characters, int maxDigitWidth);
double charactersFromWidth(double width, int maxDigitWidth);
// The standard width of the sheet's columns, in characters.
double standardCharacters(const SheetModel& model);

constexpr const char* kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kNsTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

}  // namespace sheets
