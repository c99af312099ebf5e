#pragma once
// Report workbooks: ordinary workbooks whose cells holding a text that begins
// with "?" are report formulas (MyFuns_Calc.h). Filling one replaces every
// such cell by the formula's value for the context's account set and month
// and keeps everything else of the file: other cells, styles, merges, sizes,
// page set-up, print titles, pictures, defined names, parts the workbook
// engine does not model. The spreadsheet formulas of the workbook (totals)
// are calculated again from the filled cells and saved with their results.
//
// The period-end run fills the month's report workbook of a set from its
// report definition, every sheet; the quick reports fill the first sheet of
// a quick-report workbook. Both write a filled copy and never change the
// workbook they read:
//
//   ctx.SetContext(settings);            // the set and month
//   ctx.OpenCwCache();  ctx.OpenAuxItemCache();  ctx.OpenCashFlowCache();
//   const ReportFillResult r = FillReportWorkbook(ctx, definition, target, ReportSheets::All);
//   ctx.CloseCwCache();  …  ctx.CloseCashFlowCache();   // every cache
//
// The caches must be opened after the last voucher of the month was written
// (the period-end run opens them again after its automatic vouchers): a
// formula sees the ledger as it was when the caches were opened.

#include <QString>
#include <QStringList>
#include <functional>

#include "reports/FormulaContext.h"

namespace sheets {
class Workbook;
class Worksheet;
}  // namespace sheets

// The texts a fill writes into a formula cell.
inline constexpr char kFormulaErrorText[] = "(公式错误)";

// The longest formula a cell holds (after its "?").
inline constexpr int kMaxCellFormulaLength = 1000;
// The most columns a sheet is scanned over and a sequence writes across.
inline constexpr int kMaxReportColumns = 200;
// The most values a sequence gives.
inline constexpr int kMaxSequenceValues = 3000;

// The formula a cell text holds: the text trimmed, every full-width "？" a
// "?", every "??" removed; when it then begins with "?" the rest is the
// formula (a fill refuses one of more than 1000 characters). False for every
// other text, so "??" in front of a formula turns it off without losing it.
bool ReportCellFormula(const QString& cellText, QString* formula);

// The cells a fill visits: rows 1 to the used range's last row + 15 and
// columns 1 to its last column + 10 (at most 200), wherever the used range
// begins.
struct ReportScanArea {
  int rows = 0;
  int columns = 0;
};
ReportScanArea ScanArea(const sheets::Worksheet& sheet);

// The three sequence expanders: the values of a sequence formula (one per
// account or auxiliary item), true with the values or with an error text.
using SequenceExpander = std::function<bool(FormulaContext& ctx, const QString& formula, int maxCount,
                                            QStringList& values, QString& errorText)>;
struct ReportSequences {
  SequenceExpander auxItems;   // 辅助…序列
  SequenceExpander auxItems2;  // 辅助…序列2
  SequenceExpander accounts;   // 会计科目…序列
};
// The expanders of the formula language.
ReportSequences StandardSequences();

// What a fill tells while it works: the cells of a sheet's scan area passed
// so far (column by column, each from row 1 down).
struct ReportFillProgress {
  std::function<void(int sheetIndex, qint64 cells)> sheetStarted;
  std::function<void(qint64 cellsPassed)> advanced;
};

// How many formula cells a fill met and how many of them failed: a
// formula refused ("(公式错误)"), a call that failed ("函数计算出错！"), a
// sequence with a failed value. A failed cell shows its text and is marked
// failed (Worksheet::setFailedText): a spreadsheet total over it is the
// error "#VALUE!", never a figure, and the filled copy keeps that error as
// the total's value (the file cannot keep the mark).
struct ReportFillCounts {
  int formulas = 0;
  int failed = 0;
};

// Fills the formula cells of one sheet in scan order: a single formula's
// value goes into its cell ("0" empties it, a failure writes
// "(公式错误)", as does a formula longer than 1000 characters); a sequence's
// values go into the cell and the cells below it (an auxiliary sequence with
// "横向": to its right, up to column 200).
void FillReportSheet(FormulaContext& ctx, sheets::Worksheet& sheet, const ReportSequences& sequences,
                     const ReportFillProgress& progress = {}, ReportFillCounts* counts = nullptr);

enum class ReportSheets { All, First };

struct ReportFillResult {
  enum class Outcome {
    Filled,
    SameFile,          // the target is the workbook read: nothing written
    TargetInUse,       // a spreadsheet program holds the target open
    SourceUnreadable,  // the workbook cannot be read (error says why)
    SaveFailed,        // the filled copy could not be written (error says why)
  };
  Outcome outcome = Outcome::Filled;
  QString error;
  // The file written: the target, with ".xlsx" for a target named ".xls".
  QString savedPath;
  // No sheet has more than 2 rows and 2 columns in use (the definition is
  // blank); the workbook is filled all the same.
  bool blank = false;
  ReportFillCounts counts;
  bool filled() const { return outcome == Outcome::Filled; }
};

// What a filled workbook with failed cells must not be without: the lines
// that say so (a memo's, or a message's joined by line breaks); none when no
// cell failed, or when nothing was filled.
QStringList ReportFillFailureLines(const ReportFillResult& result);

// Reads source, fills its sheets (or its first sheet) and writes the filled
// workbook to target through a temporary file renamed over it, so a failure
// leaves the target as it was. source is never changed.
ReportFillResult FillReportWorkbook(FormulaContext& ctx, const QString& source, const QString& target,
                                    ReportSheets which, const ReportFillProgress& progress = {},
                                    const ReportSequences& sequences = StandardSequences());
// The same with the workbook read taken through follow before its cells are
// filled (a quick report read as the set's chart has it:
// reports/AccountListChanges.h); the copy written holds what follow made.
using ReportSourceFollow = std::function<void(sheets::Workbook& book)>;
ReportFillResult FillReportWorkbook(FormulaContext& ctx, const QString& source, const QString& target,
                                    ReportSheets which, const ReportSourceFollow& follow,
                                    const ReportFillProgress& progress = {},
                                    const ReportSequences& sequences = StandardSequences());

// The files of the report workbooks: the set's report definition in the
// system-data folder and its month's report workbook in the report folder.
QString ReportDefinitionFileName(int setId);
QString MonthReportFileName(int setId, int year, int month);
