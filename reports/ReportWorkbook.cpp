#include "reports/ReportWorkbook.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/MyFuns_Calc.h"

namespace {

// A value text written into a cell as a user would type it: a number
// becomes a number, a leading apostrophe keeps text, "=" starts a
// spreadsheet formula (the period dates), an empty text empties the cell.
void WriteValueText(sheets::Worksheet& sheet, int row, int column, const QString& value) {
  if (value.startsWith(QLatin1Char('=')))
    sheet.setFormula(row, column, value);
  else
    sheet.setText(row, column, value);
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
// the last report column; returns the number written downwards.
int WriteSequence(sheets::Worksheet& sheet, int row, int column, const QStringList& values, bool across) {
  if (across) {
    for (int i = 0; i < values.size() && column + i <= kMaxReportColumns; ++i)
      WriteValueText(sheet, row, column + i, values[i]);
    return 0;
  }
  for (int i = 0; i < values.size() && row + i <= sheets::kMaxRows; ++i)
    WriteValueText(sheet, row + i, column, values[i]);
  return int(values.size());
}

}  // namespace

bool ReportCellFormula(const QString& cellText, QString* formula) {
  QString t = cellText.trimmed();
  t.replace(QChar(0xFF1F), QLatin1Char('?'));
  t.remove(QStringLiteral("??"));
  if (!t.startsWith(QLatin1Char('?'))) return false;
  if (formula) *formula = t.mid(1, kMaxCellFormulaLength);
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
      if (!formula.contains(QStringLiteral("序列"))) {
        QString value, error;
        if (!EvaluateFormula(ctx, formula, value, error)) {
          ++n.failed;
          sheet.setText(r, c, QString::fromUtf8(kFormulaErrorText));
        } else if (value == QLatin1String("0")) {
          sheet.clearContents(sheets::CellRange(r, c));
        } else {
          WriteValueText(sheet, r, c, value);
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
      for (const auto& [expand, right] : kinds) {
        if (!*expand) continue;
        QStringList values;
        QString error;
        if (!(*expand)(ctx, formula, kMaxSequenceValues, values, error) || !error.isEmpty()) {
          ++n.failed;
          sheet.setText(r, c, QString::fromUtf8(kFormulaErrorText));
          continue;
        }
        down = std::max(down, WriteSequence(sheet, r, c, values, right));
      }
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
  book.setActiveSheet(0);
  if (!book.saveAs(result.savedPath)) {
    result.outcome = ReportFillResult::Outcome::SaveFailed;
    result.error = book.errorString();
    return result;
  }
  result.savedPath = book.fileName();
  return result;
}

QString ReportDefinitionFileName(int setId) {
  return QStringLiteral("报表定义_帐套") + QString::number(setId) + QStringLiteral(".xlsx");
}

QString MonthReportFileName(int setId, int year, int month) {
  return QStringLiteral("报表_帐套%1_%2%3.xlsx").arg(setId).arg(year).arg(month, 2, 10, QLatin1Char('0'));
}
