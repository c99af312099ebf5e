#pragma once
// The spreadsheet layer. Workbooks are read and written inside the program
// by platform/sheets; SpreadsheetApp stands where the automation object of
// a spreadsheet application stood: it holds the open workbooks, and
// "making it visible" shows a workbook in the built-in viewer or in the
// desktop's spreadsheet program, as cw.ini [RunParams] XLS_WPS prefers ("0",
// the default: the desktop program when the workbook has a file; any other
// value: the viewer). Nothing is started or ended outside the program.

#include <QString>
#include <memory>
#include <vector>

#include "platform/sheets/Workbook.h"

class StringGrid;
class QWidget;

class SpreadsheetApp {
 public:
  SpreadsheetApp();
  ~SpreadsheetApp();
  SpreadsheetApp(const SpreadsheetApp&) = delete;
  SpreadsheetApp& operator=(const SpreadsheetApp&) = delete;

  // A new workbook of three sheets "Sheet1" to "Sheet3"; it becomes active.
  sheets::Workbook* addWorkbook();
  // Opens a workbook (.xlsx or .xls, told by content); it becomes active.
  // nullptr when the file cannot be read; errorString() says why.
  sheets::Workbook* openWorkbook(const QString& path);
  int workbookCount() const;
  sheets::Workbook* workbook(int index) const;
  sheets::Workbook* activeWorkbook() const;
  void setActiveWorkbook(sheets::Workbook* book);
  // The active sheet of the active workbook; nullptr without workbooks.
  sheets::Worksheet* activeSheet() const;
  // Drops every workbook without saving (a workbook still shown stays with
  // its window).
  void closeAll();
  QString errorString() const;

  // Shows the workbook to the user (see above); the window stays when the
  // application is quit. A workbook of this application only.
  void show(sheets::Workbook* book, QWidget* parent = nullptr);
  // Lets the user edit the workbook in the built-in editor, modal: cells are
  // typed as in a spreadsheet program and saved to the workbook's file; the
  // editor hands the file to the desktop's spreadsheet program on request.
  // Unsaved changes are asked about before it closes.
  void edit(sheets::Workbook* book, QWidget* parent = nullptr);
  // The print preview of the workbook's active sheet, modal.
  void printPreview(sheets::Workbook* book, QWidget* parent = nullptr);

 private:
  std::shared_ptr<sheets::Workbook> shared(sheets::Workbook* book) const;
  std::vector<std::shared_ptr<sheets::Workbook>> m_books;
  sheets::Workbook* m_active = nullptr;
  QString m_error;
};

using SpreadsheetAppPtr = std::unique_ptr<SpreadsheetApp>;

// The message shown when no spreadsheet program can show a workbook.
QString MissingSpreadsheetMessage();

// The built-in engine is always there: true.
bool CheckSpreadsheetApp(bool showMessage, bool showDetails);
// A fresh application in app (with releaseOld the one held is dropped
// first; killRunning ends nothing). Always true.
bool StartSpreadsheetApp(SpreadsheetAppPtr& app, bool releaseOld, bool showMessage, bool killRunning);
// Closes the workbooks and empties app; nothing when app is empty.
void QuitSpreadsheetApp(SpreadsheetAppPtr& app);
// Clears sheet and book, then QuitSpreadsheetApp.
void CloseSpreadsheet(sheets::Worksheet*& sheet, sheets::Workbook*& book, SpreadsheetAppPtr& app);
// Ends nothing: no spreadsheet program runs for this program.
void KillSpreadsheetProcesses();

// Saves the workbook under path. A name ending in ".xls" is saved as ".xlsx"
// (the old binary format is never written) and the user is told the name.
// False after a failure (nothing is told; the caller reports).
[[nodiscard]] bool SaveWorkbookAs(sheets::Workbook* book, const QString& path);
// Opens the workbook file in a fresh app and lets the user edit it (see
// SpreadsheetApp::edit); says so when the file cannot be read. The app is
// quit afterwards.
void EditWorkbookFile(SpreadsheetAppPtr& app, const QString& path, QWidget* parent);
// Opens the file in the desktop's spreadsheet program; false (after the
// missing-spreadsheet message when showMessage) when none takes it.
bool OpenInSpreadsheetProgram(const QString& path, bool showMessage);

// Asks for a folder ("请选择数据要导出的文件夹") and makes an export's path
// there: the name through SafeFileName (so it stays in that folder), ".xlsx"
// added unless it ends in ".xls" or ".xlsx". Empty when the user cancels, or
// chooses the system-data folder (after saying so).
QString ChooseExportPath(const QString& fileName);

// Exports the grid to the workbook fileName in a folder the user chooses.
// formatCode 0: plain table; 1: with title; 11-14, 21-24: ledger layouts
// with title, unit, account and direction lines and print formatting.
void ExportGridToExcel(StringGrid* grid, const QString& fileName, const QString& title, int formatCode,
                       const QString& unitName, const QString& accountText, const QString& direction);

// "A" … "Z" for 1 … 26, "AA" … "ZZ" for 27 … 702; empty otherwise.
QString ColumnLetters(int columnNumber);
