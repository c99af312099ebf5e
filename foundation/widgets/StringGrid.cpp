#include "foundation/widgets/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cstdlib>

namespace {

constexpr Qt::ItemFlags kFixedFlags = Qt::ItemIsEnabled;
// What a cell of a table widget starts with.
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
  // is selected from here. A drag at a column's border resizes the column
  // when the grid lets the user do that.
  void mousePressEvent(QMouseEvent* event) override {
    if (m_grid->columnsResizable() && atBorder(event->position().toPoint())) {
      m_resizing = true;
      QHeaderView::mousePressEvent(event);
      return;
    }
    m_pressed = m_grid->frozenIndexAt(event->position().toPoint());
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (m_resizing) {
      m_resizing = false;
      QHeaderView::mouseReleaseEvent(event);
      return;
    }
    const QModelIndex index = m_grid->frozenIndexAt(event->position().toPoint());
    const bool click = index.isValid() && index == m_pressed && event->button() == Qt::LeftButton;
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (click) Q_EMIT m_grid->clicked(index);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (m_resizing || (m_grid->columnsResizable() && event->buttons() == Qt::NoButton)) {
      QHeaderView::mouseMoveEvent(event);
      return;
    }
    event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }

 private:
  // Whether the point lies on the right border of a shown column.
  bool atBorder(const QPoint& pos) const {
    const int c = logicalIndexAt(pos);
    if (c < 0) return false;
    const int right = sectionViewportPosition(c) + sectionSize(c);
    const int left = sectionViewportPosition(c);
    return std::abs(pos.x() - right) <= 3 || (std::abs(pos.x() - left) <= 3 && c > 0);
  }

  StringGrid* m_grid;
  QPersistentModelIndex m_pressed;
  bool m_resizing = false;
};

// The frozen fixed columns, drawn over the left of the grid: over the band of
// frozen rows (when it shows) and over the viewport. The cells are the
// grid's, drawn by its delegates where they lie before any sideways
// scrolling; the columns they cover scroll on underneath. A click on one is
// reported as a click on a fixed cell of the grid; the wheel scrolls the grid.
class FrozenColsPane : public QWidget {
 public:
  explicit FrozenColsPane(StringGrid* grid) : QWidget(grid), m_grid(grid) {}

  // The band's height: the frozen rows' header when it shows, else 0.
  int bandHeight() const {
    const QHeaderView* h = m_grid->horizontalHeader();
    return h->isVisible() ? h->height() : 0;
  }

  QModelIndex indexAt(const QPoint& pos) const {
    const QHeaderView* cols = m_grid->horizontalHeader();
    int col = -1;
    for (int c = 0; c < std::min(m_grid->fixedCols(), m_grid->columnCount()); ++c) {
      if (m_grid->isColumnHidden(c)) continue;
      const int x = cols->sectionPosition(c);
      if (pos.x() >= x && pos.x() < x + m_grid->columnWidth(c)) col = c;
    }
    if (col < 0) return {};
    const int band = bandHeight();
    if (pos.y() < band) {
      int top = 0;
      for (int r = 0; r < std::min(m_grid->fixedRows(), m_grid->rowCount()); ++r) {
        if (m_grid->isRowHidden(r)) continue;
        top += m_grid->rowHeight(r);
        if (pos.y() < top) return m_grid->model()->index(r, col);
      }
      return {};
    }
    const int row = m_grid->rowAt(pos.y() - band);
    return row < 0 ? QModelIndex() : m_grid->model()->index(row, col);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(),
                     m_grid->viewport()->palette().brush(m_grid->viewport()->backgroundRole()));
    QStyleOptionViewItem base;
    m_grid->initViewItemOption(&base);
    const QHeaderView* cols = m_grid->horizontalHeader();
    const int band = bandHeight();
    const int frozenCols = std::min(m_grid->fixedCols(), m_grid->columnCount());
    auto paintRow = [&](int r, int y) {
      for (int c = 0; c < frozenCols; ++c) {
        if (m_grid->isColumnHidden(c)) continue;
        const QRect cellRect(cols->sectionPosition(c), y, m_grid->columnWidth(c), m_grid->rowHeight(r));
        if (cellRect.intersects(event->rect()))
          m_grid->paintCell(painter, base, m_grid->model()->index(r, c), cellRect);
      }
    };
    if (band > 0) {
      painter.save();
      painter.setClipRect(QRect(0, 0, width(), band));
      int y = 0;
      for (int r = 0; r < std::min(m_grid->fixedRows(), m_grid->rowCount()); ++r) {
        if (m_grid->isRowHidden(r)) continue;
        paintRow(r, y);
        y += m_grid->rowHeight(r);
      }
      painter.restore();
    }
    painter.save();
    painter.setClipRect(QRect(0, band, width(), height() - band));
    const int shown = m_grid->viewport()->height();
    for (int r = std::max(0, m_grid->rowAt(0)); r >= 0 && r < m_grid->rowCount(); ++r) {
      if (m_grid->isRowHidden(r)) continue;
      const int y = m_grid->rowViewportPosition(r);
      if (y >= shown) break;
      paintRow(r, band + y);
    }
    painter.restore();
  }
  void mousePressEvent(QMouseEvent* event) override {
    m_pressed = indexAt(event->position().toPoint());
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool click = index.isValid() && index == m_pressed && event->button() == Qt::LeftButton;
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (click) Q_EMIT m_grid->clicked(index);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }

 private:
  StringGrid* m_grid;
  QPersistentModelIndex m_pressed;
};

StringGrid::StringGrid(int rows, int columns, QWidget* parent) : StringGrid(parent) {
  setColumnCount(columns);
  setRowCount(rows);
}

StringGrid::StringGrid(QWidget* parent) : QTableView(parent) {
  m_model = new StringGridModel(this);
  m_model->m_fixed = [this](int row, int col) { return isFixedCell(col, row); };
  setModel(m_model);
  setHorizontalHeader(new FrozenRowsHeader(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setDefaultSectionSize(64);
  verticalHeader()->setDefaultSectionSize(24);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(SingleSelection);
  setItemDelegate(new StringGridDelegate(this));
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { Q_EMIT cellClicked(i.row(), i.column()); });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { Q_EMIT cellDoubleClicked(i.row(), i.column()); });
  connect(this, &QAbstractItemView::pressed, this,
          [this](const QModelIndex& i) { Q_EMIT cellPressed(i.row(), i.column()); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            Q_EMIT currentCellChanged(now.row(), now.column(), before.row(), before.column());
          });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Q_EMIT itemSelectionChanged(); });
  connect(m_model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (m_frozen && topLeft.row() < m_fixedRows) horizontalHeader()->viewport()->update();
            if (topLeft == bottomRight) Q_EMIT cellChanged(topLeft.row(), topLeft.column());
          });
}

void StringGrid::setColumnsResizable(bool on) {
  m_resizable = on;
  horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
  horizontalHeader()->setMouseTracking(on);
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
  QTableView::updateGeometries();
  placeFrozenCols();
  if (!m_frozen || verticalScrollMode() != ScrollPerPixel) return;
  // The fixed rows show in the band only: the scrolling part starts below them.
  QScrollBar* bar = verticalScrollBar();
  const int top = frozenHeight();
  bar->setRange(top, std::max(top, bar->maximum()));
}

void StringGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // What a window draws from its own state (a search, a mark) shows in the
  // band too.
  if (m_frozen) horizontalHeader()->viewport()->update();
  if (m_frozenCols) m_frozenCols->update();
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

void StringGrid::paintCell(QPainter& painter, const QStyleOptionViewItem& base, const QModelIndex& index,
                           const QRect& cellRect) const {
  const int gridLine = showGrid() ? 1 : 0;
  QStyleOptionViewItem option = base;
  option.rect = cellRect.adjusted(0, 0, -gridLine, -gridLine);
  option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
  if (QAbstractItemDelegate* d = itemDelegateForIndex(index)) d->paint(&painter, option, index);
  if (gridLine) {
    const QColor lineColour =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this)));
    painter.save();
    painter.setPen(QPen(lineColour, 0, gridStyle()));
    painter.drawLine(cellRect.left(), cellRect.bottom(), cellRect.right(), cellRect.bottom());
    painter.drawLine(cellRect.right(), cellRect.top(), cellRect.right(), cellRect.bottom());
    painter.restore();
  }
}

void StringGrid::paintFrozenRows(QPainter& painter, const QRect& area) const {
  painter.fillRect(area, viewport()->palette().brush(viewport()->backgroundRole()));
  QStyleOptionViewItem base;
  initViewItemOption(&base);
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
      if (cellRect.intersects(area)) paintCell(painter, base, index, cellRect);
    }
  }
}

// ---------------------------------------------------------------- frozen columns

void StringGrid::setFixedColsFrozen(bool on) {
  if (on == fixedColsFrozen()) return;
  if (on) {
    // Sideways by pixels: the scrolling columns move on under the pane.
    setHorizontalScrollMode(ScrollPerPixel);
    m_frozenCols = new FrozenColsPane(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_frozenCols, [this] { placeFrozenCols(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, m_frozenCols, qOverload<>(&QWidget::update));
    m_frozenCols->show();
  } else {
    delete m_frozenCols;
    m_frozenCols = nullptr;
    setHorizontalScrollMode(ScrollPerItem);
  }
  placeFrozenCols();
  viewport()->update();
}

int StringGrid::frozenWidth() const {
  if (!m_frozenCols) return 0;
  int w = 0;
  for (int c = 0; c < std::min(m_fixedCols, columnCount()); ++c)
    if (!isColumnHidden(c)) w += columnWidth(c);
  return w;
}

void StringGrid::placeFrozenCols() {
  if (!m_frozenCols) return;
  const QRect port = viewport()->geometry();
  const int top = horizontalHeader()->isVisible() ? horizontalHeader()->geometry().top() : port.top();
  m_frozenCols->setGeometry(port.left(), top, std::min(frozenWidth(), port.width()), port.bottom() + 1 - top);
  m_frozenCols->raise();
  m_frozenCols->update();
}

void StringGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (m_frozenCols && dy != 0) m_frozenCols->update();
}

void StringGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  placeFrozenCols();
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (!m_frozenCols || !index.isValid() || index.column() < m_fixedCols) return;
  const int hidden = frozenWidth() - columnViewportPosition(index.column());
  if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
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
  placeFrozenCols();
}

void StringGrid::restyleAfterChange(int oldRows, int oldCols) {
  // Flags come from a cell's place; those a window gave cells that changed
  // between fixed and not fixed go.
  const int rows = rowCount(), cols = columnCount();
  auto reset = [this](int r, int c) {
    auto& extras = m_model->m_rows[size_t(r)].extras;
    const auto it = extras.find(c);
    if (it != extras.end()) it->ownFlags = false;
  };
  for (int r = std::min(oldRows, m_fixedRows); r < std::min(std::max(oldRows, m_fixedRows), rows); ++r)
    for (int c = 0; c < cols; ++c) reset(r, c);
  for (int c = std::min(oldCols, m_fixedCols); c < std::min(std::max(oldCols, m_fixedCols), cols); ++c)
    for (int r = 0; r < rows; ++r) reset(r, c);

  const QModelIndex cur = currentIndex();
  if (isFixedIndex(cur) && m_fixedRows < rows && m_fixedCols < cols) {
    setCurrentCell(std::max(cur.row(), m_fixedRows), std::max(cur.column(), m_fixedCols));
  }
  viewport()->update();
}

// ---------------------------------------------------------------- the texts

namespace {
const QString kEmpty;
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

const QString& StringGridModel::text(int row, int col) const {
  const QStringList& texts = m_rows[size_t(row)].texts;
  return col < texts.size() ? texts.at(col) : kEmpty;
}

void StringGridModel::putText(int row, int col, const QString& text) {
  QStringList& texts = m_rows[size_t(row)].texts;
  if (col >= texts.size()) {
    if (text.isEmpty()) return;
    texts.reserve(m_cols);
    while (texts.size() <= col) texts.append(QString());
  }
  texts[col] = text;
}

void StringGridModel::putRow(int row, const QStringList& texts) {
  QStringList& own = m_rows[size_t(row)].texts;
  own = texts.size() > m_cols ? texts.mid(0, m_cols) : texts;
}

void StringGridModel::clearCell(int row, int col) {
  Row& r = m_rows[size_t(row)];
  if (col < r.texts.size()) r.texts[col].clear();
  r.extras.remove(col);
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !inside(index.row(), index.column())) return {};
  const Row& r = m_rows[size_t(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    // A cell that never held a text has no value, as an empty table cell.
    if (index.column() >= r.texts.size()) return {};
    return r.texts.at(index.column());
  }
  if (r.extras.isEmpty()) return {};
  const auto it = r.extras.constFind(index.column());
  return it == r.extras.constEnd() ? QVariant() : it->roles.value(role);
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !inside(index.row(), index.column())) return false;
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    putText(index.row(), index.column(), value.toString());
  } else {
    Extra& e = m_rows[size_t(index.row())].extras[index.column()];
    if (value.isValid())
      e.roles.insert(role, value);
    else
      e.roles.remove(role);
  }
  Q_EMIT dataChanged(index, index, {role});
  return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || !inside(index.row(), index.column())) return Qt::NoItemFlags;
  if (m_fixed && m_fixed(index.row(), index.column())) return kFixedFlags;
  const Row& r = m_rows[size_t(index.row())];
  if (!r.extras.isEmpty()) {
    const auto it = r.extras.constFind(index.column());
    if (it != r.extras.constEnd() && it->ownFlags) return it->flags;
  }
  return kDataFlags;
}

bool StringGridModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || row > int(m_rows.size()) || count <= 0) return false;
  beginInsertRows({}, row, row + count - 1);
  m_rows.insert(m_rows.begin() + row, size_t(count), Row());
  endInsertRows();
  return true;
}

bool StringGridModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_rows.size())) return false;
  beginRemoveRows({}, row, row + count - 1);
  m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
  endRemoveRows();
  return true;
}

bool StringGridModel::insertColumns(int column, int count, const QModelIndex& parent) {
  if (parent.isValid() || column < 0 || column > m_cols || count <= 0) return false;
  beginInsertColumns({}, column, column + count - 1);
  for (Row& r : m_rows) {
    if (column < r.texts.size())
      for (int i = 0; i < count; ++i) r.texts.insert(column, QString());
    if (r.extras.isEmpty()) continue;
    QHash<int, Extra> moved;
    for (auto it = r.extras.cbegin(); it != r.extras.cend(); ++it)
      moved.insert(it.key() >= column ? it.key() + count : it.key(), it.value());
    r.extras = moved;
  }
  m_cols += count;
  endInsertColumns();
  return true;
}

bool StringGridModel::removeColumns(int column, int count, const QModelIndex& parent) {
  if (parent.isValid() || column < 0 || count <= 0 || column + count > m_cols) return false;
  beginRemoveColumns({}, column, column + count - 1);
  for (Row& r : m_rows) {
    if (column < r.texts.size()) r.texts.remove(column, std::min(count, int(r.texts.size()) - column));
    if (r.extras.isEmpty()) continue;
    QHash<int, Extra> kept;
    for (auto it = r.extras.cbegin(); it != r.extras.cend(); ++it) {
      if (it.key() < column)
        kept.insert(it.key(), it.value());
      else if (it.key() >= column + count)
        kept.insert(it.key() - count, it.value());
    }
    r.extras = kept;
  }
  m_cols -= count;
  endRemoveColumns();
  return true;
}

int StringGrid::rowCount() const { return int(m_model->m_rows.size()); }

void StringGrid::setRowCount(int rows) {
  rows = std::max(rows, 0);
  const int now = rowCount();
  if (rows > now)
    m_model->insertRows(now, rows - now);
  else if (rows < now)
    m_model->removeRows(rows, now - rows);
}

int StringGrid::columnCount() const { return m_model->m_cols; }

void StringGrid::setColumnCount(int columns) {
  columns = std::max(columns, 0);
  const int now = columnCount();
  if (columns > now)
    m_model->insertColumns(now, columns - now);
  else if (columns < now)
    m_model->removeColumns(columns, now - columns);
}

int StringGrid::currentRow() const { return currentIndex().row(); }

int StringGrid::currentColumn() const { return currentIndex().column(); }

void StringGrid::setCurrentCell(int row, int column) {
  setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags command) {
  selectionModel()->setCurrentIndex(m_model->index(row, column), command);
}

void StringGrid::insertRow(int row) { m_model->insertRows(row, 1); }

void StringGrid::removeRow(int row) { m_model->removeRows(row, 1); }

void StringGrid::clearContents() {
  for (auto& r : m_model->m_rows) r = StringGridModel::Row();
  if (rowCount() > 0 && columnCount() > 0)
    Q_EMIT m_model->dataChanged(m_model->index(0, 0), m_model->index(rowCount() - 1, columnCount() - 1));
}

QRect StringGrid::visualCellRect(int row, int column) const {
  return visualRect(m_model->index(row, column));
}

void StringGrid::scrollToCell(int row, int column, ScrollHint hint) {
  const QModelIndex index = m_model->index(row, column);
  if (index.isValid()) scrollTo(index, hint);
}

void StringGrid::editCell(int row, int column) {
  const QModelIndex index = m_model->index(row, column);
  if (index.isValid()) QAbstractItemView::edit(index);
}

QString StringGrid::cell(int col, int row) const {
  if (!m_model->inside(row, col)) return {};
  return m_model->text(row, col);
}

void StringGrid::setCell(int col, int row, const QString& text) {
  if (!m_model->inside(row, col)) return;
  m_model->setData(m_model->index(row, col), text, Qt::EditRole);
}

QStringList StringGrid::rowTexts(int row) const {
  QStringList out;
  if (row < 0 || row >= rowCount()) return out;
  const int cols = columnCount();
  out.reserve(cols);
  for (int c = 0; c < cols; ++c) out.append(m_model->text(row, c));
  return out;
}

void StringGrid::setRowTexts(int row, const QStringList& texts) {
  if (row < 0 || row >= rowCount()) return;
  m_model->putRow(row, texts);
  if (columnCount() > 0)
    Q_EMIT m_model->dataChanged(m_model->index(row, 0), m_model->index(row, columnCount() - 1));
}

void StringGrid::setRowsTexts(int firstRow, const QList<QStringList>& rows) {
  const int last = std::min(rowCount() - 1, firstRow + int(rows.size()) - 1);
  if (firstRow < 0 || last < firstRow || columnCount() == 0) return;
  // A long ledger holds tens of thousands of cells: one signal for the block.
  for (int r = firstRow; r <= last; ++r) m_model->putRow(r, rows[r - firstRow]);
  Q_EMIT m_model->dataChanged(m_model->index(firstRow, 0), m_model->index(last, columnCount() - 1));
}

void StringGrid::reorderRows(int first, const std::vector<int>& order) {
  auto& rows = m_model->m_rows;
  const int n = int(order.size());
  if (first < 0 || first + n > rowCount() || n == 0) return;
  std::vector<StringGridModel::Row> moved;
  moved.reserve(size_t(n));
  for (int from : order) {
    if (from < first || from >= first + n) return;
    moved.push_back(rows[size_t(from)]);
  }
  for (int i = 0; i < n; ++i) rows[size_t(first + i)] = std::move(moved[size_t(i)]);
  if (columnCount() > 0)
    Q_EMIT m_model->dataChanged(m_model->index(first, 0), m_model->index(first + n - 1, columnCount() - 1));
}

QVariant StringGrid::cellData(int col, int row, int role) const {
  if (!m_model->inside(row, col)) return {};
  return m_model->data(m_model->index(row, col), role);
}

void StringGrid::setCellData(int col, int row, int role, const QVariant& value) {
  if (!m_model->inside(row, col)) return;
  m_model->setData(m_model->index(row, col), value, role);
}

QBrush StringGrid::cellBackground(int col, int row) const {
  return cellData(col, row, Qt::BackgroundRole).value<QBrush>();
}

void StringGrid::setCellBackground(int col, int row, const QBrush& brush) {
  setCellData(col, row, Qt::BackgroundRole, brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush));
}

QBrush StringGrid::cellForeground(int col, int row) const {
  return cellData(col, row, Qt::ForegroundRole).value<QBrush>();
}

void StringGrid::setCellForeground(int col, int row, const QBrush& brush) {
  setCellData(col, row, Qt::ForegroundRole, brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush));
}

void StringGrid::setCellAlignment(int col, int row, Qt::Alignment alignment) {
  setCellData(col, row, Qt::TextAlignmentRole, QVariant::fromValue(int(alignment)));
}

Qt::ItemFlags StringGrid::cellFlags(int col, int row) const {
  if (!m_model->inside(row, col)) return Qt::NoItemFlags;
  return m_model->flags(m_model->index(row, col));
}

void StringGrid::setCellFlags(int col, int row, Qt::ItemFlags flags) {
  if (!m_model->inside(row, col) || isFixedCell(col, row)) return;
  StringGridModel::Extra& e = m_model->m_rows[size_t(row)].extras[col];
  e.flags = flags;
  e.ownFlags = true;
  const QModelIndex index = m_model->index(row, col);
  Q_EMIT m_model->dataChanged(index, index);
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
    if (isFixedCell(c, row))
      m_model->putText(row, c, QString());
    else
      m_model->clearCell(row, c);
  }
  if (columnCount() > 0)
    Q_EMIT m_model->dataChanged(m_model->index(row, 0), m_model->index(row, columnCount() - 1));
}

void StringGrid::commitEditor() {
  if (state() != EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

QModelIndex StringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
  if (!isFixedIndex(next)) return next;
  const int row = std::max(next.row(), m_fixedRows);
  const int col = std::max(next.column(), m_fixedCols);
  if (row >= rowCount() || col >= columnCount()) return currentIndex();
  return model()->index(row, col, rootIndex());
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (isFixedIndex(index)) return false;
  return QTableView::edit(index, trigger, event);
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
  QTableView::mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
  if (m_pressedFixed.isValid()) return;
  if (event->buttons() != Qt::NoButton && isFixedIndex(indexAt(event->position().toPoint()))) return;
  QTableView::mouseMoveEvent(event);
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
  QTableView::mouseReleaseEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isFixedIndex(indexAt(event->position().toPoint()))) {
    mousePressEvent(event);
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}
