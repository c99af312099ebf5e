#pragma once
// The environment check: whether this computer can run the program, told by
// what the program itself uses: the database engine on the system database,
// the workbook engine (a workbook written and read back in the other folder
// and removed), the .xls reader helper, a printer, a desktop program that
// opens workbooks, and the Chinese fonts. Nothing outside the installation
// is changed and no process is ended.

#include <QString>
#include <QStringList>
#include <functional>

struct EnvFindings {
  QString databaseError;     // empty when the system database answered
  QString workbookError;     // empty when a workbook was written and read back
  bool xlsReader = true;     // the .xls reader helper is there
  bool printer = true;       // a printer is installed
  bool sheetProgram = true;  // a desktop program opens .xlsx files
  bool chineseFont = true;   // a CJK font for the Chinese faces
  QString securityTool;      // a running desktop security tool, or empty
};

// The report's lines after the two empty ones it starts with; the closing
// line only when nothing that the program needs is missing.
QStringList EnvironmentReportLines(const EnvFindings& findings);

// Probes the machine. step runs after each check (eight in all).
EnvFindings CheckEnvironment(const std::function<void()>& step);

// Whether a desktop program takes .xlsx files; tests put their own answer
// in place, nullptr restores the search of the desktop's application entries.
void SetSheetProgramProbe(std::function<bool()> probe);
