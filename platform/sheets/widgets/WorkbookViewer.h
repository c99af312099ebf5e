#pragma once
// A window that shows a workbook as it looks: one tab per sheet, cells with
// their formats, and buttons for the print preview, printing and opening the
// file in the desktop's spreadsheet program. It never changes the workbook.

#include <QAbstractScrollArea>
#include <QDialog>
#include <memory>
#include <vector>

class QTabWidget;
class QPushButton;

namespace sheets {

class Workbook;
class Worksheet;

// One sheet, scrollable, with row numbers and column letters.
class SheetView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit SheetView(const Worksheet* sheet, QWidget* parent = nullptr);
  const Worksheet* sheet() const { return m_sheet; }
  // Rows and columns the view spans (what prints, and some room around it).
  int rowCount() const { return int(m_rowY.size()) - 1; }
  int columnCount() const { return int(m_colX.size()) - 1; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutSheet();
  void updateScrollBars();
  const Worksheet* m_sheet;
  std::vector<double> m_colX, m_rowY;  // pixel offsets from the sheet's corner
  double m_k = 1;                      // pixels per point
};

class WorkbookViewer : public QDialog {
  Q_OBJECT
 public:
  explicit WorkbookViewer(std::shared_ptr<Workbook> book, QWidget* parent = nullptr);
  ~WorkbookViewer() override;
  Workbook* workbook() const { return m_book.get(); }
  QTabWidget* tabs() const { return m_tabs; }

 Q_SIGNALS:
  // The user asks for the desktop's spreadsheet program.
  void openInProgramRequested();

 private:
  void preview();
  void print();
  std::shared_ptr<Workbook> m_book;
  QTabWidget* m_tabs = nullptr;
};

}  // namespace sheets
