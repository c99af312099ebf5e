#include "foundation/widgets/SheetRangeGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/SheetCellText.h"
#include "foundation/widgets/WorkbookWait.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/Workbook.h"

namespace {

// Marks a grid item that shows the code of a cell holding an error value.
constexpr int kErrorRole = Qt::UserRole + 1;

// A painted cell keeps its colour inside the selection, framed instead of
// highlighted, so that the marks stay readable while the range is selected.
class MarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant colour = index.data(Qt::BackgroundRole);
    if (!colour.isValid() || !(option.state & QStyle::State_Selected)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

}  // namespace

SheetRangeGrid::SheetRangeGrid(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new MarkDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  horizontalHeader()->setSectionsMovable(true);
  verticalHeader()->setSectionsMovable(true);
  horizontalHeader()->setFixedHeight(35);
  verticalHeader()->setFixedWidth(28);
  showEmpty();
}

SheetRangeGrid::~SheetRangeGrid() = default;

void SheetRangeGrid::showEmpty() {
  clear();
  setRowCount(1);
  setColumnCount(4);
  setHorizontalHeaderLabels(
      {QStringLiteral("列2"), QStringLiteral("列3"), QStringLiteral("列4"), QStringLiteral("列5")});
  setVerticalHeaderLabels({QStringLiteral("1")});
}

bool SheetRangeGrid::loadFile(const QString& path, QString* error) {
  sheets::Workbook book(1);
  if (!OpenWorkbookWaiting(book, path, window(), error)) return false;
  const sheets::Worksheet* sheet = nullptr;
  for (int i = 0; i < book.sheetCount() && !sheet; ++i)
    if (book.sheet(i)->isWorksheet()) sheet = book.sheet(i);
  if (!sheet) {
    if (error) *error = QStringLiteral("文件中没有工作表。");
    return false;
  }
  const sheets::CellRange used = sheet->usedRange();
  const qint64 rows = qint64(used.rowCount()) + 14;
  const int columns = std::min(used.columnCount() + 9, kMaxSheetColumns);
  if (rows > kMaxSheetRows) {
    if (error) *error = QStringLiteral("第一个工作表的行数太多（超过 %1 行），无法读入。").arg(kMaxSheetRows);
    return false;
  }
  // Cell texts first, so that a sheet holding too many cells leaves the grid
  // as it was.
  struct Text {
    int row, column;
    QString text;
    bool error;
  };
  std::vector<Text> texts;
  bool tooMany = false;
  QStringList damaged;
  int damagedCount = 0;
  sheet->forEachHeldCell(sheets::CellRange(1, 1, int(rows), columns), [&](int r, int c) {
    if (tooMany) return;
    // Bytes that are no text would show as U+FFFD: the cell is named instead.
    if (sheet->isTextDamaged(r, c)) {
      if (++damagedCount <= 10) damaged << sheets::cellName(r, c);
      return;
    }
    // A cell holding an error value shows its code and stays unreadable:
    // the fills refuse it, never reading it as an empty cell.
    QString code;
    const QString t = SheetCellText(*sheet, r, c, &code).trimmed();
    if (code.isEmpty() && t.isEmpty()) return;
    if (texts.size() >= size_t(kMaxSheetCells)) {
      tooMany = true;
      return;
    }
    texts.push_back({r, c, code.isEmpty() ? t : code, !code.isEmpty()});
  });
  if (tooMany) {
    if (error)
      *error = QStringLiteral("第一个工作表的数据太多（超过 %1 个单元格），无法读入。").arg(kMaxSheetCells);
    return false;
  }
  if (!damaged.isEmpty()) {
    if (error)
      *error = QStringLiteral("第一个工作表中有文字已经损坏的单元格（不是有效的 UTF-8 编码），无法读入：") +
               damaged.join(QStringLiteral("、")) +
               (damagedCount > damaged.size() ? QStringLiteral(" 等 %1 个").arg(damagedCount) : QString()) +
               QStringLiteral("\n\n请在电子表软件中改正这些单元格，保存后再读取。");
    return false;
  }

  clear();
  clearSelection();
  m_painted.clear();
  // Moved sections go back to their places before the new sheet shows.
  horizontalHeader()->reset();
  verticalHeader()->reset();
  setRowCount(0);
  setColumnCount(0);
  setRowCount(int(rows));
  setColumnCount(columns + 1);
  QStringList labels;
  for (int c = 1; c <= columns; ++c) labels << QString::number(c);
  labels << QString();
  setHorizontalHeaderLabels(labels);
  const double defaultHeight = std::max(1.0, sheet->defaultRowHeight());
  verticalHeader()->setDefaultSectionSize(int(defaultHeight * 3));
  for (int r = 1; r <= rows; ++r) {
    const double h = sheet->rowHeight(r);
    if (h != defaultHeight) setRowHeight(r - 1, int(std::max(1.0, h) * 3));
  }
  for (int c = 1; c <= columns; ++c) setColumnWidth(c - 1, int(std::max(1.0, sheet->columnWidth(c)) * 10));
  setColumnHidden(columns, true);
  for (const Text& t : texts) {
    auto* it = new QTableWidgetItem(t.text);
    if (t.error) it->setData(kErrorRole, true);
    setItem(t.row - 1, t.column - 1, it);
  }
  m_file = path;
  return true;
}

int SheetRangeGrid::logicalRow(int row) const {
  if (row < 1 || row > rowCount()) return -1;
  return verticalHeader()->logicalIndex(row - 1);
}

int SheetRangeGrid::logicalColumn(int column) const {
  if (column < 1 || column > columnCount()) return -1;
  return horizontalHeader()->logicalIndex(column - 1);
}

SheetGridRange SheetRangeGrid::selectedRange() const {
  SheetGridRange out;
  const QItemSelection sel = selectionModel() ? selectionModel()->selection() : QItemSelection();
  bool any = false;
  for (const QItemSelectionRange& r : sel) {
    for (int lr = r.top(); lr <= r.bottom(); ++lr) {
      const int v = verticalHeader()->visualIndex(lr) + 1;
      out.top = any ? std::min(out.top, v) : v;
      out.bottom = any ? std::max(out.bottom, v) : v;
      for (int lc = r.left(); lc <= r.right(); ++lc) {
        const int h = horizontalHeader()->visualIndex(lc) + 1;
        out.left = any ? std::min(out.left, h) : h;
        out.right = any ? std::max(out.right, h) : h;
        any = true;
      }
    }
  }
  if (!hasSheet() || !any) return {};
  return out;
}

QString SheetRangeGrid::selectionText() const {
  const SheetGridRange r = selectedRange();
  if (!r.isValid()) return {};
  return QStringLiteral("(%1,%2),(%3,%4)").arg(r.top).arg(r.left).arg(r.bottom).arg(r.right);
}

QList<SheetRangeRow> SheetRangeGrid::selectedRows(int maxColumns) const {
  const SheetGridRange r = selectedRange();
  QList<SheetRangeRow> rows;
  if (!r.isValid()) return rows;
  const int right = maxColumns > 0 ? std::min(r.right, r.left + maxColumns - 1) : r.right;
  for (int row = r.top; row <= r.bottom; ++row) {
    SheetRangeRow line{row, {}, {}, {}};
    for (int col = r.left; col <= right; ++col) {
      line.cells << text(row, col);
      line.addresses << cellAddress(row, col);
      line.errors << errorCode(row, col);
    }
    rows << line;
  }
  return rows;
}

SheetGridRange SheetRangeGrid::restartMarking(QLabel* shown) {
  clearMarkers();
  shown->setText(selectionText());
  return selectedRange();
}

void SheetRangeGrid::onSelection(QObject* context, QLabel* shown, std::function<void()> mark) {
  connect(this, &SheetRangeGrid::selectionStarted, context, [this, shown] {
    clearMarkers();
    shown->clear();
  });
  connect(this, &SheetRangeGrid::selectionMade, context, std::move(mark));
}

bool SheetRangeGrid::openFile(const QString& path) {
  QString error;
  if (loadFile(path, &error)) return true;
  ShowMessage(QStringLiteral("无法读取这个Excel文件：") + path + QStringLiteral("\n\n") + error);
  return false;
}

void SheetRangeGrid::selectRange(const SheetGridRange& range) {
  clearSelection();
  if (!range.isValid()) return;
  QItemSelection sel;
  for (int r = range.top; r <= range.bottom; ++r)
    for (int c = range.left; c <= range.right; ++c) {
      const QModelIndex i = model()->index(logicalRow(r), logicalColumn(c));
      if (i.isValid()) sel.select(i, i);
    }
  selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

QString SheetRangeGrid::text(int row, int column) const {
  const int r = logicalRow(row), c = logicalColumn(column);
  if (r < 0 || c < 0 || c == columnCount() - 1) return {};
  const QTableWidgetItem* it = item(r, c);
  return it ? it->text() : QString();
}

QString SheetRangeGrid::errorCode(int row, int column) const {
  const int r = logicalRow(row), c = logicalColumn(column);
  if (r < 0 || c < 0 || c == columnCount() - 1) return {};
  const QTableWidgetItem* it = item(r, c);
  return it && it->data(kErrorRole).toBool() ? it->text() : QString();
}

QString SheetRangeGrid::cellAddress(int row, int column) const {
  const int r = logicalRow(row), c = logicalColumn(column);
  if (r < 0 || c < 0 || c == columnCount() - 1 || !hasSheet()) return {};
  return sheets::cellName(r + 1, c + 1);
}

QString SheetRangeGrid::marker(int row) const {
  const int r = logicalRow(row);
  const QTableWidgetItem* it = r < 0 || !hasSheet() ? nullptr : item(r, columnCount() - 1);
  return it ? it->text() : QString();
}

void SheetRangeGrid::setMarker(int row, const QString& mark) {
  const int r = logicalRow(row);
  if (r < 0 || !hasSheet()) return;
  setItem(r, columnCount() - 1, new QTableWidgetItem(mark));
}

void SheetRangeGrid::paintCell(int row, int column, const QColor& color) {
  const int r = logicalRow(row), c = logicalColumn(column);
  if (r < 0 || c < 0 || !hasSheet()) return;
  QTableWidgetItem* it = item(r, c);
  if (!it) setItem(r, c, it = new QTableWidgetItem);
  it->setBackground(color);
  m_painted.append({r, c});
}

void SheetRangeGrid::clearMarkers() {
  if (!hasSheet()) return;
  for (const auto& [r, c] : std::as_const(m_painted))
    if (QTableWidgetItem* it = item(r, c)) it->setBackground(QBrush());
  m_painted.clear();
  for (int r = 0; r < rowCount(); ++r)
    if (item(r, columnCount() - 1)) delete takeItem(r, columnCount() - 1);
}

QPoint SheetRangeGrid::cellCentre(int row, int column) const {
  const int r = logicalRow(row), c = logicalColumn(column);
  if (r < 0 || c < 0) return {};
  return visualRect(model()->index(r, c)).center();
}

void SheetRangeGrid::mousePressEvent(QMouseEvent* event) {
  Q_EMIT selectionStarted();
  QTableWidget::mousePressEvent(event);
}

void SheetRangeGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  Q_EMIT selectionMade();
}

void SheetRangeGrid::keyPressEvent(QKeyEvent* event) {
  const QString before = selectionText();
  QTableWidget::keyPressEvent(event);
  if (selectionText() == before) return;
  Q_EMIT selectionStarted();
  Q_EMIT selectionMade();
}
