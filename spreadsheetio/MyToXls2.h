#pragma once
// The import module: the five import workbook templates and the importers of
// vouchers, opening balances, auxiliary items and fixed assets, with the
// state the voucher and the opening-balance import share.
//
// Every importer reads the whole first sheet (spreadsheetio/ImportSheet.h)
// and runs every check over every row before anything is written; then one
// transaction writes all of it (items the sheet names included) or nothing.
// A refusal names the first faulty sheet row; nothing is shown as done after
// it. Messages go through the message facade.

#include <QDate>
#include <QString>
#include <functional>

// ---- shared state, filled by the dialogs before an import
extern QString ImportCodeRule;                          // one digit per level
extern int ImportMaxCodeLength;                         // the code length of the deepest level
extern int ImportLevelLengths[8];                       // digit of level 1..8, 0 beyond the rule
extern int ImportCodeLengths[8];                        // cumulative lengths, 0 beyond the rule
extern int ImportBeginYear, ImportBeginMonth;           // the set's start month
extern int ImportBookYear, ImportBookMonth;             // the set's bookkeeping month
extern int ImportYear, ImportMonthFrom, ImportMonthTo;  // the voucher period
extern bool ImportSucceeded;

// Fills the rule, the level lengths and the cumulative lengths from a coding
// rule (digits beyond the eighth are not levels).
void SetImportCodeRule(const QString& rule);
// The code's length is one of the cumulative lengths of the rule.
bool CheckAccountCodeLength(const QString& code);

// What a running import reports; unset members are not called.
struct ImportProgress {
  std::function<void(int stage)> stage;           // 0..20
  std::function<void(int done, int total)> rows;  // rows of the running pass
  std::function<void(const QString& pass, const QString& row)> labels;
};
// The sink of the next imports (nullptr: none); the caller keeps it alive.
void SetImportProgress(const ImportProgress* progress);

// ---- templates: code 11, 12, 21, 22 or 31
QString ImportTemplateFileName(int code);
// Writes the template's layout into A1:T15 of the first sheet of the workbook
// at path, creating the file when there is none; other cells and sheets stay
// as they were. today gives template 12 its year and month. False with the
// reason in error.
bool WriteImportTemplate(int code, const QString& path, const QDate& today, QString* error);
// Writes the template into the report folder and shows it to the user
// ("创建导入格式表失败！" when it cannot be written).
void OpenImportTemplate(int code);

// ---- importers; FileName is the workbook, DbName the set's database file
bool ImportVouchersFromExcel(const QString& fileName, const QString& dbName);
bool ImportOpeningBalancesFromExcel(const QString& fileName, const QString& dbName);
bool ImportAuxItemsFromExcel(const QString& fileName, const QString& dbName);
bool ImportFixedAssetsFromExcel(const QString& fileName, const QString& dbName);
