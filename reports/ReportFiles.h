#pragma once
// The files behind the report browser and the replacement of a set's report
// definition: which month's report workbooks a set has, copying one out,
// deleting one, and putting another definition workbook in place of a set's
// own. Names come from folders and from the templates database: a name never
// leads out of its folder, and nothing is overwritten without a way back.

#include <QDateTime>
#include <QString>
#include <QStringList>

// The month's report workbooks of the set in folder: the files whose name
// begins with "报表_帐套<id>_" (so set 1 never lists set 12's), by name; with
// newestFirst the reverse (the names end in year and month).
QStringList MonthReportFiles(const QString& folder, int setId, bool newestFirst);

// A plain file name: not empty, no "/", "\\" or "..".
bool IsPlainFileName(const QString& name);

// Why a workbook may not be exported to targetFolder, or an empty text: no
// folder chosen, a missing folder, a folder inside the data root (letter case
// ignored), a file-system root.
QString ReportExportRefusal(const QString& targetFolder, const QString& dataRoot);

// The name an exported workbook gets: the unit's name, "_" and the
// workbook's name, through SafeFileName.
QString ExportedReportName(const QString& unitName, const QString& reportName);

struct ReportCopyResult {
  enum class Outcome {
    Done,
    TargetExists,  // a file of that name is there and overwrite was not asked
    SourceMissing,
    TargetInUse,  // a spreadsheet program holds the target open
    Failed,       // the copy could not be written or does not match
  };
  Outcome outcome = Outcome::Done;
  QString targetPath;
  QString backupPath;  // the replaced file kept beside it, when there was one
  bool done() const { return outcome == Outcome::Done; }
};

// Copies the workbook reportName of reportFolder into targetFolder under
// ExportedReportName. An existing file there is replaced only with
// overwrite. The copy is written to a temporary file, compared with the
// source and then renamed into place, so a failure leaves nothing behind.
ReportCopyResult ExportMonthReport(const QString& reportFolder, const QString& reportName,
                                   const QString& targetFolder, const QString& unitName, bool overwrite);

// Deletes the workbook name of folder; true when it is gone (also when it
// was not there). False for a name that is not a plain file name.
bool DeleteMonthReport(const QString& folder, const QString& name);

// The name a replaced definition workbook is kept under beside it:
// "<name>.<yyyyMMdd-hhmmss>.bak".
QString ReportDefinitionBackupName(const QString& fileName, const QDateTime& when);

// Puts source in place of targetFolder + targetFile. An existing target is
// first copied to its dated backup beside it; the new workbook is written to
// a temporary file, compared with source and renamed over the target.
ReportCopyResult ReplaceReportDefinition(const QString& source, const QString& targetFolder,
                                         const QString& targetFile, const QDateTime& when);

// The checks of a replacement before anything is asked or written, in their
// order. The source is a system's template (file name from the templates
// database) or another set's definition workbook.
struct ReportDefSource {
  bool fromSystem = true;
  QString comboText;   // the chosen entry as shown; empty: nothing chosen
  QString setName;     // from a set: its name
  QString fileName;    // the source workbook's name in the system-data folder
  QString codingRule;  // its coding rule
};
// The refusal text of steps that need no answer from the user (nothing
// chosen, the set itself, a missing source workbook), or an empty text.
QString ReportDefSourceRefusal(const ReportDefSource& source, const QString& targetSetName,
                               const QString& sysDataFolder);
// The refusal when the source's coding rule differs from the target's, or an
// empty text.
QString ReportDefRuleRefusal(const QString& sourceRule, const QString& targetRule,
                             const QString& targetSetName);
