#pragma once
// Inside the workbook engine: the sheet model, the package of parts and the
// shared tables. Not for use outside platform/sheets.

#include <zip.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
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

// What a cell of a file carried that the engine does not model; written back
// while the cell is not changed.
struct CellExtra {
  std::string cellAttrs;     // e.g. ` cm="1"`, with a leading blank each
  std::string formulaAttrs;  // e.g. ` t="shared" si="0" ref="A2:A9"`
  std::string formulaText;   // the formula text as the file had it
  std::string inlineXml;     // an inline string's <is> element
  std::string tailXml;       // an <extLst> of the cell
  int sharedGroup = -1;
};

struct Cell {
  int col = 0;
  int style = 0;
  int sst = -1;  // shared-string index of a text value, -1 while it has none
  mutable std::uint32_t calcGen = 0;
  mutable Value value;  // a formula's last result (first the file's cached one)
  QString formula;      // without "="; empty when none
  std::unique_ptr<CellExtra> extra;
};

struct Row {
  double height = 0;  // points; 0: the default
  bool customHeight = false;
  bool hidden = false;
  int style = -1;  // row format, -1 when none
  std::string extraAttrs;
  std::vector<Cell> cells;  // sorted by column

  Cell* find(int col);
  const Cell* find(int col) const;
  Cell& obtain(int col, int initialStyle);
  bool isBare() const {
    return height == 0 && !customHeight && !hidden && style < 0 && extraAttrs.empty() && cells.empty();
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

struct SheetModel {
  pugi::xml_document dom;  // the sheet without its cells
  std::string prefix;      // element prefix of the document ("" or "x:")
  std::map<int, Row> rows;
  std::map<int, ColumnInfo> cols;
  std::vector<CellRange> merges;
  PageSetup page;
  bool hasMargins = false;
  std::set<int> rowBreaks;  // rows that start a page
  std::vector<int> colBreaks;
  double defaultRowHeight = 0;  // 0: from the font
  double defaultColWidth = -1;  // stored width; -1: from baseColWidth
  int baseColWidth = 8;
  int mdw = 7;                 // pixels of the widest digit of the workbook's standard font
  std::set<int> brokenShared;  // shared formula groups no longer intact
  size_t cellCount = 0;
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
  std::unique_ptr<SheetModel> model;
  QByteArray spilled;  // compressed XML of a spilled sheet
  std::uint64_t lastUse = 0;
  int xmlSelected = -1;  // the selection mark of the stored part (archive or spill); -1 unknown

  SheetModel* load();  // nullptr for a sheet that holds no cells
};

struct SharedStrings {
  std::vector<QString> texts;
  std::vector<std::string> raw;  // the <si> of items kept as they were (rich text); empty otherwise
  QHash<QString, int> lookup;
  bool lookupBuilt = false;
  bool modified = false;

  bool load(const QByteArray& xml);
  int add(const QString& text);
  std::string save() const;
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
  int active = 0;
  bool activeChanged = false;
  bool date1904 = false;
  bool modified = false;
  bool formulasChanged = false;

  std::uint32_t calcGen = 1;
  std::uint64_t useClock = 0;
  QHash<QString, std::shared_ptr<const Formula>> formulas;
  std::set<std::tuple<const SheetEntry*, int, int>> evaluating;  // cells being calculated
  std::vector<std::tuple<const SheetEntry*, int, int>> deferred;  // asked for before they were calculated

  void reset();
  void createNew(int sheetCount);
  bool openXlsx(const QString& file);
  bool openXls(const QString& file);
  bool saveTo(const QString& target);
  QByteArray readPart(const std::string& name, bool* ok = nullptr) const;
  bool hasPart(const std::string& name) const;

  SheetEntry* entryOf(const QString& sheetName, const SheetEntry* self);
  std::shared_ptr<const Formula> formula(const QString& text);
  void touch(SheetEntry* e);  // note a use; may spill other sheets
  void spillIfNeeded(const SheetEntry* keep);
  void changed(SheetEntry* e);  // a sheet's contents changed
  QString uniqueSheetName() const;
  Worksheet* insertSheet(int index, const QString& name);
  void patchSheetSelection();
  // Print title rows of the sheet at index; (0, 0) clears them.
  bool setPrintTitles(int sheetIndex, int first, int last);
  std::pair<int, int> printTitles(int sheetIndex) const;
  bool noSpill = false;
  size_t spillCells = 1500000;
  // Calculates every stale formula of the sheets in memory, from the top
  // down (onlyChanged: of the changed sheets only).
  void calculateAll(bool onlyChanged);
};

// Reads a worksheet part into the model; false (with error) when it is no worksheet.
bool parseSheetXml(const QByteArray& xml, SheetModel& model, const SharedStrings& strings, QString* error);
// Writes the model as a worksheet part; texts without a shared-string index
// get one. selected: the sheet carries the mark of the selected sheet.
std::string writeSheetXml(SheetModel& model, SharedStrings& strings, bool selected);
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
