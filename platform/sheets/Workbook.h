#pragma once
// A workbook: opened from an .xlsx file (edited in place: every part of the
// file the engine does not model is written back as it was) or an .xls file
// (values and sheet names), or new with three sheets "Sheet1" to "Sheet3".
// Saves write a temporary file in the target's folder and rename it over the
// target. The binary .xls format is never written: a save to a name ending
// in ".xls" writes an .xlsx file under the name ending in ".xlsx".

#include <QString>
#include <memory>

#include "platform/sheets/Worksheet.h"

namespace sheets {

enum class FileFormat { None, Xlsx, Xls };

struct WorkbookData;

class Workbook {
 public:
  // A new workbook with sheets "Sheet1" … "Sheet<sheets>" (at least one).
  explicit Workbook(int sheets = 3);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Opens a file, whatever its name says, by what it holds. On failure the
  // workbook is left as it was and errorString() says why.
  bool open(const QString& path);
  static FileFormat detectFormat(const QString& path);
  QString errorString() const;
  // The format of the file the workbook was opened from (None when new).
  FileFormat sourceFormat() const;

  // The file the workbook was opened from or last saved to; empty when new.
  QString fileName() const;
  // Saves to fileName(); false for a new workbook never saved.
  bool save();
  // Saves to path (".xls" becomes ".xlsx"; fileName() tells the name used).
  bool saveAs(const QString& path);
  // The name a save to path writes.
  static QString writableFileName(const QString& path);
  // Whether a desktop spreadsheet program holds the file open: its lock file
  // (".~lock.<name>#", "~$<name>") lies beside it.
  static bool isOpenElsewhere(const QString& path);

  // Changed since opened or saved.
  bool isModified() const;
  // Marks the workbook as saved without saving it.
  void setSaved();

  int sheetCount() const;
  // From 0; nullptr outside.
  Worksheet* sheet(int index) const;
  // By name, letter case ignored; nullptr when none.
  Worksheet* sheet(const QString& name) const;
  Worksheet* activeSheet() const;
  int activeSheetIndex() const;
  void setActiveSheet(int index);
  // A new empty sheet at index (at the end when out of range), named
  // "Sheet<n>" with the next free n when name is empty. It becomes active.
  Worksheet* insertSheet(int index, const QString& name = {});
  // Gives the sheet at index a new name: 1 to 31 characters, none of
  // : \\ / ? * [ ], not beginning or ending with an apostrophe, and no other
  // sheet's name (letter case ignored). The workbook's defined names (print
  // titles) follow; formulas in cells that name the sheet do not. False, and
  // nothing changes, for a name that may not be used.
  bool renameSheet(int index, const QString& name);
  // What a spreadsheet's "add a worksheet" does: a new sheet in front of the
  // active one, which it becomes.
  Worksheet* addSheet() { return insertSheet(activeSheetIndex()); }

  // Dates count from 1904 instead of 1900.
  bool date1904() const;

  // How many cells the sheets may keep unpacked in memory; beyond it the
  // sheets used longest ago are packed away (and unpacked when used again).
  void setCellMemoryLimit(int cells);

 private:
  friend class Worksheet;
  std::unique_ptr<WorkbookData> d;
};

}  // namespace sheets
