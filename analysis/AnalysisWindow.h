#pragma once
// The frame the analytical windows share, on the ledger windows' pieces: the
// set choice with its search and the bracketed set label, the year and month
// fields with their checks, the grid look (figures with separators, negative
// figures on light red, the current cell money green), the "=" calculator
// and the copy on a right click, the drill-down into a ledger or a voucher,
// and the two export roads (the grid exporter, or a window's own workbook
// saved or shown in the print preview). A window adds its controls and its
// loading.

#include <functional>

#include "books/widgets/LedgerWindow.h"

namespace sheets {
class Worksheet;
}

// A shown column's width (above 0), at least what its title (row 0) needs.
int TitleWidth(const StringGrid* grid, int col, int width);

class AnalysisWindow : public LedgerWindow {
  Q_OBJECT
 public:
  ~AnalysisWindow() override;

  void btnPrintClick() override {}
  void btnToXLSClick() override {}

 protected:
  AnalysisWindow(QWidget* parent, const char* name, const QString& caption);

  // A single month field edtM1 with UpDownM1 (1 to 12) in Panel1, at the
  // current month.
  void makeMonth();
  // The grid look: data cells from column firstFigure to lastFigure drawn
  // "%12.2n", column leftColumn left-aligned (-1: none).
  void setGridLook(int firstFigure, int lastFigure, int leftColumn);
  // The month field's check ("月", 1 to 12).
  void edtM1Exit() override;

  // The ledger of an account (kind 0 level-1, 1 leaf, 2 leaf with item) in
  // the ledger view, at the year and month fields.
  void ShowLedger(int kind, const QString& code, const QString& name, const QString& itemId,
                  const QString& itemName, int attribute, bool quantityShown, const QString& heading = {});

  // Road B: the window's workbook written by writer, saved (mode 1) into a
  // folder the user chooses or shown in the print preview (mode 0).
  void ExportOrPreview(int mode, const QString& fileName,
                       const std::function<bool(sheets::Worksheet*)>& writer, const QString& failedExport,
                       const QString& failedPreview);

  // Road B in export mode into a path the window chose itself (its own
  // folder question): an existing file replaced only when the user says so.
  void ExportTo(const QString& path, const std::function<bool(sheets::Worksheet*)>& writer,
                const QString& failedExport);

  void FormClose() override;

 private:
  SpreadsheetAppPtr m_app;  // kept while a preview shows
};
