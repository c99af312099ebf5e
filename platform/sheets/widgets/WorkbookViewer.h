#pragma once
// A window that shows a workbook as it looks: one tab per sheet, cells with
// their formats, and buttons for the print preview, printing and opening the
// file in the desktop's spreadsheet program. In its editing form a cell is
// chosen with the mouse or the arrow keys and written through the bar above
// the sheets, as the user types it; saving and the question before closing
// are left to the owner, which is told through signals and the close guard.

#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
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

  // With a cell cursor: click or arrow keys choose a cell, a typed character
  // or F2 asks for editing, Delete for emptying.
  void setCursorShown(bool on);
  int currentRow() const { return m_row; }
  int currentColumn() const { return m_column; }
  void setCurrentCell(int row, int column);
  // Where the cell lies in the viewport's coordinates.
  QRect cellRect(int row, int column) const;
  // Lays the sheet out again after its contents changed.
  void refresh();

 Q_SIGNALS:
  void currentCellChanged(int row, int column);
  // typed: the character that started the edit (empty for F2 or a double click)
  void editRequested(const QString& typed);
  void clearRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layoutSheet();
  void updateScrollBars();
  void ensureVisible(int row, int column);
  bool cellAt(const QPoint& pos, int& row, int& column) const;
  const Worksheet* m_sheet;
  std::vector<double> m_colX, m_rowY;  // pixel offsets from the sheet's corner
  double m_k = 1;                      // pixels per point
  bool m_cursor = false;
  int m_row = 1, m_column = 1;
};

class WorkbookViewer : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { View, Edit };
  explicit WorkbookViewer(std::shared_ptr<Workbook> book, QWidget* parent = nullptr, Mode mode = Mode::View);
  ~WorkbookViewer() override;
  Workbook* workbook() const { return m_book.get(); }
  QTabWidget* tabs() const { return m_tabs; }
  SheetView* currentView() const;
  // Asked before the window closes; false keeps it open.
  void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
  void reject() override;

 Q_SIGNALS:
  // The user asks for the desktop's spreadsheet program.
  void openInProgramRequested();
  // Editing form: the user asks to save.
  void saveRequested();
  // Editing form: the workbook refused what was typed into the cell.
  void editRefused(const QString& cellName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void preview();
  void print();
  void showCell();
  bool commitEdit();
  std::shared_ptr<Workbook> m_book;
  Mode m_mode;
  QTabWidget* m_tabs = nullptr;
  QLabel* m_cellName = nullptr;
  QLineEdit* m_cellText = nullptr;
  int m_shownTab = 0;  // the sheet whose cell the bar shows
  std::function<bool()> m_closeGuard;
};

}  // namespace sheets
