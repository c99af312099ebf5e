#include "reports/ReportWorkbook.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/MyFuns_Calc.h"

namespace {

// The texts of a value that could not be worked out: a call that failed,
// a sequence row whose arithmetic failed.
bool IsFailedValue(const QString& value) {
  return value == QString::fromUtf8(kCallFailedValue) || value == QString::fromUtf8(kArithmeticFailed);
}

// A value text written into a cell as a user would type it: a number
// becomes a number, a leading apostrophe keeps text, "=" starts a
// spreadsheet formula (the period dates), an empty text empties the cell.
// A failure's text is marked failed, so that no total is calculated over
// it; false then.
bool WriteValueText(sheets::Worksheet& sheet, int row, int column, const QString& value) {
  if (IsFailedValue(value)) {
    sheet.setFailedText(row, column, value);
    return false;
  }
  if (value.startsWith(QLatin1Char('=')))
    sheet.setFormula(row, column, value);
  else
    sheet.setText(row, column, value);
  return true;
}

void WriteFormulaError(sheets::Worksheet& sheet, int row, int column) {
  sheet.setFailedText(row, column, QString::fromUtf8(kFormulaErrorText));
}

// The rows of column within 1..lastRow from row from on that hold anything.
std::vector<int> HeldRows(const sheets::Worksheet& sheet, int column, int from, int lastRow) {
  std::vector<int> rows;
  if (from > lastRow) return rows;
  sheet.forEachHeldCell(sheets::CellRange(from, column, lastRow, column),
                        [&rows](int r, int) { rows.push_back(r); });
  return rows;
}

// The text a cell shows to the scan: only texts can hold a formula.
QString CellText(const sheets::Worksheet& sheet, int row, int column) {
  const sheets::Value v = sheet.value(row, column);
  return v.isText() ? v.textValue() : QString();
}

enum class SequenceKind { AuxItems, AuxItems2, Accounts };

// Writes a sequence's values from (row, column) down, or to the right up to
// the last report column; returns the number written downwards. *failed is
// set when a value written is a failure.
int WriteSequence(sheets::Worksheet& sheet, int row, int column, const QStringList& values, bool across,
                  bool* failed) {
  if (across) {
    for (int i = 0; i < values.size() && column + i <= kMaxReportColumns; ++i)
      if (!WriteValueText(sheet, row, column + i, values[i])) *failed = true;
    return 0;
  }
  for (int i = 0; i < values.size() && row + i <= sheets::kMaxRows; ++i)
    if (!WriteValueText(sheet, row + i, column, values[i])) *failed = true;
  return int(values.size());
}

// The spreadsheet formulas that give "#VALUE!", each now an error value of
// its own. A total over a failed cell gives that error only while the fill
// knows the cell failed: a file keeps the cell's text, and whoever reads the
// file calculates again. So the error is what the file keeps.
void KeepFailedTotals(sheets::Workbook& book) {
  const sheets::Value failed = sheets::Value::error(QStringLiteral("#VALUE!"));
  for (int i = 0; i < book.sheetCount(); ++i) {
    sheets::Worksheet* s = book.sheet(i);
    if (!s->isWorksheet()) continue;
    std::vector<std::pair<int, int>> formulas;  // first: calculating may add cells
    s->forEachHeldCell(s->usedRange(), [&](int r, int c) {
      if (s->hasFormula(r, c)) formulas.emplace_back(r, c);
    });
    std::vector<std::pair<int, int>> totals;
    for (const auto& [r, c] : formulas)
      if (s->value(r, c) == failed) totals.emplace_back(r, c);
    for (const auto& [r, c] : totals) s->setValue(r, c, failed);
  }
}

}  // namespace

bool ReportCellFormula(const QString& cellText, QString* formula) {
  QString t = cellText.trimmed();
  t.replace(QChar(0xFF1F), QLatin1Char('?'));
  t.remove(QStringLiteral("??"));
  if (!t.startsWith(QLatin1Char('?'))) return false;
  if (formula) *formula = t.mid(1);
  return true;
}

ReportScanArea ScanArea(const sheets::Worksheet& sheet) {
  // The used range counts from its own first row and column: the scan runs
  // to its last ones, however far down or right it begins.
  const sheets::CellRange used = sheet.usedRange();
  ReportScanArea a;
  a.rows = std::min(used.bottom + 15, sheets::kMaxRows);
  a.columns = std::min(used.right + 10, kMaxReportColumns);
  return a;
}

ReportSequences StandardSequences() {
  using Expand =
      bool (*)(FormulaContext&, const QString&, QStringList&, int, int&, QString&, const SequenceProgress&);
  auto wrap = [](Expand expand) -> SequenceExpander {
    return [expand](FormulaContext& ctx, const QString& formula, int maxCount, QStringList& values,
                    QString& errorText) {
      int count = 0;
      if (!expand(ctx, formula, values, maxCount, count, errorText, {})) return false;
      if (values.size() > maxCount) values.resize(maxCount);
      return true;
    };
  };
  return {wrap(&ExpandAuxSequence), wrap(&ExpandAuxSequence2), wrap(&ExpandAccountSequence)};
}

void FillReportSheet(FormulaContext& ctx, sheets::Worksheet& sheet, const ReportSequences& sequences,
                     const ReportFillProgress& progress, ReportFillCounts* counts) {
  ReportFillCounts local;
  ReportFillCounts& n = counts ? *counts : local;
  const ReportScanArea area = ScanArea(sheet);
  for (int c = 1; c <= area.columns; ++c) {
    const qint64 columnStart = qint64(c - 1) * area.rows;
    std::vector<int> rows = HeldRows(sheet, c, 1, area.rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int r = rows[i];
      if (progress.advanced) progress.advanced(columnStart + r);
      QString formula;
      if (!ReportCellFormula(CellText(sheet, r, c), &formula)) continue;
      ++n.formulas;
      // A longer formula is refused rather than cut, which would change it.
      if (formula.size() > kMaxCellFormulaLength) {
        ++n.failed;
        WriteFormulaError(sheet, r, c);
        continue;
      }
      if (!formula.contains(QStringLiteral("序列"))) {
        QString value, error;
        if (!EvaluateFormula(ctx, formula, value, error)) {
          ++n.failed;
          WriteFormulaError(sheet, r, c);
        } else if (value == QLatin1String("0")) {
          sheet.clearContents(sheets::CellRange(r, c));
        } else if (!WriteValueText(sheet, r, c, value)) {
          ++n.failed;
        }
        continue;
      }
      // A sequence: each kind it names, in this order.
      const bool aux = formula.contains(QStringLiteral("辅助"));
      const bool second = formula.contains(QStringLiteral("序列2"));
      std::vector<std::pair<const SequenceExpander*, bool>> kinds;  // expander, across
      const bool across = formula.contains(QStringLiteral("横向"));
      if (aux && !second) kinds.emplace_back(&sequences.auxItems, across);
      if (aux && second) kinds.emplace_back(&sequences.auxItems2, across);
      if (formula.contains(QStringLiteral("会计"))) kinds.emplace_back(&sequences.accounts, false);
      int down = 0;
      bool failed = false;
      for (const auto& [expand, right] : kinds) {
        if (!*expand) continue;
        QStringList values;
        QString error;
        if (!(*expand)(ctx, formula, kMaxSequenceValues, values, error) || !error.isEmpty()) {
          failed = true;
          WriteFormulaError(sheet, r, c);
          continue;
        }
        down = std::max(down, WriteSequence(sheet, r, c, values, right, &failed));
      }
      if (failed) ++n.failed;
      if (down == 0) continue;
      // Written down to the end of the scan: the rest of the column is done.
      if (r + down >= area.rows) break;
      // The cells written are visited like any other.
      rows = HeldRows(sheet, c, r + 1, area.rows);
      rows.insert(rows.begin(), r);
      i = 0;
    }
    if (progress.advanced) progress.advanced(columnStart + area.rows);
  }
}

ReportFillResult FillReportWorkbook(FormulaContext& ctx, const QString& source, const QString& target,
                                    ReportSheets which, const ReportFillProgress& progress,
                                    const ReportSequences& sequences) {
  return FillReportWorkbook(ctx, source, target, which, {}, progress, sequences);
}

ReportFillResult FillReportWorkbook(FormulaContext& ctx, const QString& source, const QString& target,
                                    ReportSheets which, const ReportSourceFollow& follow,
                                    const ReportFillProgress& progress, const ReportSequences& sequences) {
  ReportFillResult result;
  result.savedPath = sheets::Workbook::writableFileName(target);
  const QFileInfo from(source), to(result.savedPath);
  if (from.exists() && to.exists() && from.canonicalFilePath() == to.canonicalFilePath()) {
    result.outcome = ReportFillResult::Outcome::SameFile;
    return result;
  }
  if (sheets::Workbook::isOpenElsewhere(result.savedPath)) {
    result.outcome = ReportFillResult::Outcome::TargetInUse;
    return result;
  }
  sheets::Workbook book;
  if (!book.open(source)) {
    result.outcome = ReportFillResult::Outcome::SourceUnreadable;
    result.error = book.errorString();
    return result;
  }
  result.blank = true;
  for (int i = 0; i < book.sheetCount(); ++i) {
    const sheets::Worksheet* s = book.sheet(i);
    if (!s->isWorksheet()) continue;
    const sheets::CellRange used = s->usedRange();
    if (used.rowCount() > 2 && std::min(used.right, kMaxReportColumns) - used.left + 1 > 2)
      result.blank = false;
  }
  if (follow) follow(book);
  const int last = which == ReportSheets::First ? std::min(1, book.sheetCount()) : book.sheetCount();
  for (int i = 0; i < last; ++i) {
    sheets::Worksheet* s = book.sheet(i);
    if (!s->isWorksheet()) continue;
    if (progress.sheetStarted) {
      const ReportScanArea a = ScanArea(*s);
      progress.sheetStarted(i, qint64(a.rows) * a.columns);
    }
    FillReportSheet(ctx, *s, sequences, progress, &result.counts);
  }
  if (result.counts.failed > 0) KeepFailedTotals(book);
  book.setActiveSheet(0);
  if (!book.saveAs(result.savedPath)) {
    result.outcome = ReportFillResult::Outcome::SaveFailed;
    result.error = book.errorString();
    return result;
  }
  result.savedPath = book.fileName();
  return result;
}

QStringList ReportFillFailureLines(const ReportFillResult& result) {
  if (!result.filled() || result.counts.failed == 0) return {};
  return {QStringLiteral("　▲错误：报表中有 %1 个公式未能算出，").arg(result.counts.failed),
          QStringLiteral("　　这些单元格写着“函数计算出错！”或“(公式错误)”，合计它们的公式显示 #VALUE!，"),
          QStringLiteral("　　报表中的数字不可直接使用。"), QStringLiteral("　　处理方法："),
          QStringLiteral("　　请在[基础设置]－[报表设计]中检查这些公式，并确认账套数据可以读取。")};
}

QString ReportDefinitionFileName(int setId) {
  return QStringLiteral("报表定义_帐套") + QString::number(setId) + QStringLiteral(".xlsx");
}

QString MonthReportFileName(int setId, int year, int month) {
  return QStringLiteral("报表_帐套%1_%2%3.xlsx").arg(setId).arg(year).arg(month, 2, 10, QLatin1Char('0'));
}
