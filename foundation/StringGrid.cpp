#include "foundation/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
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

// The band above the scrolling rows of a grid whose fixed rows are frozen. It
// takes the place of the column header, so it lies where the view leaves room
// for one and follows the columns' widths and sideways scrolling by itself.
class FrozenRowsHeader : public QHeaderView {
 public:
  explicit FrozenRowsHeader(StringGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
  }

  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    if (m_grid->fixedRowsFrozen()) s.setHeight(m_grid->frozenHeight());
    return s;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!m_grid->fixedRowsFrozen()) return QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    m_grid->paintFrozenRows(painter, event->rect());
  }
  // A click on a fixed cell reports it as a click on the grid does; nothing
  // is resized or selected from here.
  void mousePressEvent(QMouseEvent* event) override {
    m_pressed = m_grid->frozenIndexAt(event->position().toPoint());
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QModelIndex index = m_grid->frozenIndexAt(event->position().toPoint());
    const bool click = index.isValid() && index == m_pressed && event->button() == Qt::LeftButton;
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (click) Q_EMIT m_grid->clicked(index);
  }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }

 private:
  StringGrid* m_grid;
  QPersistentModelIndex m_pressed;
};

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
  setHorizontalHeader(new FrozenRowsHeader(this));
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
  connect(model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
    if (m_frozen && topLeft.row() < m_fixedRows) horizontalHeader()->viewport()->update();
  });
}

void StringGrid::setFixedRowsFrozen(bool on) {
  if (on == m_frozen) return;
  // The rows below the band move by pixels, so that the first of them starts
  // right under it whatever the heights of the fixed rows.
  if (on) setVerticalScrollMode(ScrollPerPixel);
  m_frozen = on;
  if (!on) setVerticalScrollMode(ScrollPerItem);
  horizontalHeader()->setVisible(on);
  updateGeometries();
  scrollToTop();
  viewport()->update();
}

int StringGrid::frozenHeight() const {
  int h = 0;
  for (int r = 0; r < std::min(m_fixedRows, rowCount()); ++r)
    if (!isRowHidden(r)) h += rowHeight(r);
  return h;
}

void StringGrid::updateGeometries() {
  QTableWidget::updateGeometries();
  if (!m_frozen || verticalScrollMode() != ScrollPerPixel) return;
  // The fixed rows show in the band only: the scrolling part starts below them.
  QScrollBar* bar = verticalScrollBar();
  const int top = frozenHeight();
  bar->setRange(top, std::max(top, bar->maximum()));
}

void StringGrid::paintEvent(QPaintEvent* event) {
  QTableWidget::paintEvent(event);
  // What a window draws from its own state (a search, a mark) shows in the
  // band too.
  if (m_frozen) horizontalHeader()->viewport()->update();
}

QModelIndex StringGrid::frozenIndexAt(const QPoint& pos) const {
  int top = 0;
  for (int r = 0; r < std::min(m_fixedRows, rowCount()); ++r) {
    if (isRowHidden(r)) continue;
    const int h = rowHeight(r);
    if (pos.y() >= top && pos.y() < top + h) {
      const int c = columnAt(pos.x());
      return c < 0 ? QModelIndex() : model()->index(r, c);
    }
    top += h;
  }
  return {};
}

void StringGrid::paintFrozenRows(QPainter& painter, const QRect& area) const {
  painter.fillRect(area, viewport()->palette().brush(viewport()->backgroundRole()));
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const int gridLine = showGrid() ? 1 : 0;
  const QColor lineColour =
      QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this)));
  // Row tops in the band; the grid's own offset puts the fixed rows above
  // its viewport, so a cell's place comes from the rows' positions.
  const int offset = verticalOffset();
  for (int r = 0; r < std::min(m_fixedRows, rowCount()); ++r) {
    if (isRowHidden(r)) continue;
    for (int c = 0; c < columnCount(); ++c) {
      if (isColumnHidden(c)) continue;
      const QModelIndex index = model()->index(r, c);
      const QRect seen = visualRect(index);  // a span gives the whole span
      if (seen.isEmpty()) continue;
      const int y = seen.y() + offset;
      // A cell that a span covers is drawn with the span's first cell.
      if (seen.x() != columnViewportPosition(c) || y != rowViewportPosition(r) + offset) continue;
      const QRect cellRect(seen.x(), y, seen.width(), seen.height());
      if (!cellRect.intersects(area)) continue;
      QStyleOptionViewItem option = base;
      option.rect = cellRect.adjusted(0, 0, -gridLine, -gridLine);
      option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
      if (QAbstractItemDelegate* d = itemDelegateForIndex(index)) d->paint(&painter, option, index);
      if (gridLine) {
        painter.save();
        painter.setPen(QPen(lineColour, 0, gridStyle()));
        painter.drawLine(cellRect.left(), cellRect.bottom(), cellRect.right(), cellRect.bottom());
        painter.drawLine(cellRect.right(), cellRect.top(), cellRect.right(), cellRect.bottom());
        painter.restore();
      }
    }
  }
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
  if (m_frozen) updateGeometries();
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
