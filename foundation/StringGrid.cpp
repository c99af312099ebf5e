#include "foundation/StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

constexpr Qt::ItemFlags kFixedFlags = Qt::ItemIsEnabled;
// What QTableWidgetItem starts with.
constexpr Qt::ItemFlags kDataFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled |
                                     Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;

}  // namespace

// Paints fixed cells as headers (by position, so cells without an item look
// right too) and reports a user's edit once it is written into the cell.
class StringGridDelegate : public QStyledItemDelegate {
 public:
  explicit StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QStyledItemDelegate::setModelData(editor, model, index);
    Q_EMIT m_grid->cellEdited(index.column(), index.row(), index.data(Qt::DisplayRole).toString());
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_grid->isFixedIndex(index)) return;
    const QPalette& pal = m_grid->palette();
    if (!index.data(Qt::BackgroundRole).isValid()) option->backgroundBrush = pal.button();
    if (!index.data(Qt::ForegroundRole).isValid()) {
      option->palette.setColor(QPalette::Text, pal.color(QPalette::ButtonText));
    }
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  }

 private:
  StringGrid* m_grid;
};

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setDefaultSectionSize(64);
  verticalHeader()->setDefaultSectionSize(24);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(SingleSelection);
  setItemDelegate(new StringGridDelegate(this));
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    styleFixedRange(first, last, 0, columnCount() - 1);
  });
  connect(
      model(), &QAbstractItemModel::columnsInserted, this,
      [this](const QModelIndex&, int first, int last) { styleFixedRange(0, rowCount() - 1, first, last); });
}

bool StringGrid::isFixedIndex(const QModelIndex& index) const {
  return index.isValid() && isFixedCell(index.column(), index.row());
}

void StringGrid::setFixedRows(int n) {
  n = std::max(n, 0);
  if (n == m_fixedRows) return;
  const int old = m_fixedRows;
  m_fixedRows = n;
  restyleAfterChange(old, m_fixedCols);
}

void StringGrid::setFixedCols(int n) {
  n = std::max(n, 0);
  if (n == m_fixedCols) return;
  const int old = m_fixedCols;
  m_fixedCols = n;
  restyleAfterChange(m_fixedRows, old);
}

void StringGrid::restyleAfterChange(int oldRows, int oldCols) {
  const int rows = rowCount(), cols = columnCount();
  auto refresh = [this](int r, int c) {
    QTableWidgetItem* it = item(r, c);
    if (isFixedCell(c, r)) {
      if (!it) {
        it = new QTableWidgetItem;
        setItem(r, c, it);
      }
      it->setFlags(kFixedFlags);
    } else if (it) {
      it->setFlags(kDataFlags);
    }
  };
  for (int r = std::min(oldRows, m_fixedRows); r < std::min(std::max(oldRows, m_fixedRows), rows); ++r)
    for (int c = 0; c < cols; ++c) refresh(r, c);
  for (int c = std::min(oldCols, m_fixedCols); c < std::min(std::max(oldCols, m_fixedCols), cols); ++c)
    for (int r = 0; r < rows; ++r) refresh(r, c);

  const QModelIndex cur = currentIndex();
  if (isFixedIndex(cur) && m_fixedRows < rows && m_fixedCols < cols) {
    setCurrentCell(std::max(cur.row(), m_fixedRows), std::max(cur.column(), m_fixedCols));
  }
  viewport()->update();
}

void StringGrid::styleFixedRange(int firstRow, int lastRow, int firstCol, int lastCol) {
  for (int r = firstRow; r <= lastRow; ++r) {
    const int last = r < m_fixedRows ? lastCol : std::min(lastCol, m_fixedCols - 1);
    for (int c = firstCol; c <= last; ++c) {
      QTableWidgetItem* it = item(r, c);
      if (!it) {
        it = new QTableWidgetItem;
        setItem(r, c, it);
      }
      it->setFlags(kFixedFlags);
    }
  }
}

QString StringGrid::cell(int col, int row) const {
  const QTableWidgetItem* it = item(row, col);
  return it ? it->text() : QString();
}

void StringGrid::setCell(int col, int row, const QString& text) {
  if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return;
  if (QTableWidgetItem* it = item(row, col)) {
    it->setText(text);
    return;
  }
  auto* it = new QTableWidgetItem(text);
  if (isFixedCell(col, row)) it->setFlags(kFixedFlags);
  setItem(row, col, it);
}

QStringList StringGrid::rowTexts(int row) const {
  QStringList out;
  if (row < 0 || row >= rowCount()) return out;
  const int cols = columnCount();
  out.reserve(cols);
  for (int c = 0; c < cols; ++c) out.append(cell(c, row));
  return out;
}

void StringGrid::setRowTexts(int row, const QStringList& texts) {
  if (row < 0 || row >= rowCount()) return;
  const int cols = columnCount();
  for (int c = 0; c < cols; ++c) {
    const QString text = c < texts.size() ? texts[c] : QString();
    if (text.isEmpty() && !item(row, c)) continue;
    setCell(c, row, text);
  }
}

int StringGrid::colWidth(int col) const {
  if (col < 0 || col >= columnCount() || isColumnHidden(col)) return 0;
  return columnWidth(col);
}

void StringGrid::setColWidth(int col, int width) {
  if (col < 0 || col >= columnCount()) return;
  if (width <= 0) {
    setColumnHidden(col, true);
    return;
  }
  setColumnHidden(col, false);
  setColumnWidth(col, width);
}

void StringGrid::clearRows() {
  setRowCount(m_fixedRows + 1);
  const int row = m_fixedRows;
  for (int c = 0; c < columnCount(); ++c) {
    if (isFixedCell(c, row)) {
      if (QTableWidgetItem* it = item(row, c)) it->setText(QString());
    } else {
      delete takeItem(row, c);
    }
  }
}

void StringGrid::commitEditor() {
  if (state() != EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

QModelIndex StringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
  if (!isFixedIndex(next)) return next;
  const int row = std::max(next.row(), m_fixedRows);
  const int col = std::max(next.column(), m_fixedCols);
  if (row >= rowCount() || col >= columnCount()) return currentIndex();
  return model()->index(row, col, rootIndex());
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (isFixedIndex(index)) return false;
  return QTableWidget::edit(index, trigger, event);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (isFixedIndex(index)) {
    // A header cell: the current cell stays where it is.
    m_pressedFixed = index;
    event->accept();
    return;
  }
  m_pressedFixed = QPersistentModelIndex();
  QTableWidget::mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
  if (m_pressedFixed.isValid()) return;
  if (event->buttons() != Qt::NoButton && isFixedIndex(indexAt(event->position().toPoint()))) return;
  QTableWidget::mouseMoveEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (m_pressedFixed.isValid()) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool click = index == m_pressedFixed && event->button() == Qt::LeftButton;
    m_pressedFixed = QPersistentModelIndex();
    event->accept();
    if (click) Q_EMIT clicked(index);
    return;
  }
  QTableWidget::mouseReleaseEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isFixedIndex(indexAt(event->position().toPoint()))) {
    mousePressEvent(event);
    return;
  }
  QTableWidget::mouseDoubleClickEvent(event);
}
