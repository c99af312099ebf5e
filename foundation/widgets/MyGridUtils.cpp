#include "foundation/widgets/MyGridUtils.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/os/Gbk.h"

namespace {

// Trims what the bookkeeping texts treat as blank: blanks and control
// characters, but not the full-width blank.
QString trimBlanks(const QString& text) {
  qsizetype from = 0, to = text.size();
  while (from < to && text[from].unicode() <= 0x20) ++from;
  while (to > from && text[to - 1].unicode() <= 0x20) --to;
  return text.mid(from, to - from);
}

}  // namespace

void CopyToClipboard(const QString& text, bool showMessage) {
  const QString t = trimBlanks(text);
  if (t.isEmpty()) return;
  QGuiApplication::clipboard()->setText(t);
  if (showMessage) {
    ShowMessage(QStringLiteral("已将当前格子的内容：") + t + QStringLiteral("\r\r") +
                QStringLiteral("复制到剪贴板，可粘贴到需要的位置。"));
  }
}

void InsertGridRow(StringGrid* grid, int index, bool appendWhenOutside) {
  if (!grid) return;
  if (index >= 1 && index <= grid->rowCount() - 1) {
    const int row = grid->currentRow(), col = grid->currentColumn();
    grid->insertRow(index);
    if (row >= 0 && col >= 0) {
      const QSignalBlocker quiet(grid);
      grid->setCurrentCell(row, col);
    }
  } else if (appendWhenOutside) {
    grid->insertRow(grid->rowCount());
  }
}

void SortGridByColumn(StringGrid* grid, int column, bool descending) {
  if (!grid || descending || column < 0 || column > grid->columnCount() - 1) return;
  const int first = grid->fixedRows();
  const int n = grid->rowCount() - first;
  if (n < 2) return;

  std::vector<QByteArray> keys;
  std::vector<int> order;  // order[i]: the row that ends up at first + i
  keys.reserve(n);
  order.reserve(n);
  for (int i = 0; i < n; ++i) {
    keys.push_back(gbk::encode(grid->cell(column, first + i)));
    order.push_back(first + i);
  }
  // Selection sort with whole-row swaps: rows with equal texts end up in the
  // order this particular sort leaves them in.
  bool moved = false;
  for (int a = 0; a < n - 1; ++a) {
    int m = a + 1;
    for (int j = a + 2; j < n; ++j)
      if (keys[j] < keys[m]) m = j;
    if (keys[m] < keys[a]) {
      std::swap(keys[a], keys[m]);
      std::swap(order[a], order[m]);
      moved = true;
    }
  }
  if (!moved) return;

  const QSignalBlocker quiet(grid);
  grid->reorderRows(first, order);
}

void FitColumnsToTexts(StringGrid* grid, const QList<int>& cols, const QList<int>& design, int giving,
                       const QHash<int, QString>& floors) {
  if (!grid || giving < 0 || giving >= design.size()) return;
  const QFontMetrics metrics(grid->font());
  const int padding = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
  int taken = 0;
  for (int c : cols) {
    if (c < 0 || c >= design.size() || grid->isColumnHidden(c)) continue;
    int need = floors.contains(c) ? metrics.horizontalAdvance(floors.value(c)) : 0;
    for (int r = 0; r < grid->rowCount(); ++r)
      need = std::max(need, metrics.horizontalAdvance(grid->cell(c, r)));
    const int width = std::max(design.at(c), need + padding);
    taken += width - design.at(c);
    grid->setColWidth(c, width);
  }
  if (!grid->isColumnHidden(giving))
    grid->setColWidth(giving, std::max(design.at(giving) - taken, design.at(giving) / 2));
}
