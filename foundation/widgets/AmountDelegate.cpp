#include "foundation/widgets/AmountDelegate.h"

#include "foundation/AmountText.h"
#include "foundation/widgets/StringGrid.h"

AmountDelegate::AmountDelegate(StringGrid* grid, int decimals)
    : QStyledItemDelegate(grid), m_grid(grid), m_decimals(decimals) {}

QString AmountDelegate::shownText(const QString& text) const { return FormatAmountText(text, m_decimals); }

void AmountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  QAbstractItemDelegate* own = m_grid->itemDelegate();
  if (own && own != this && m_grid->isFixedCell(index.column(), index.row())) {
    own->paint(painter, option, index);
    return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

void AmountDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
  // The grid's own delegate writes the text and reports the edit.
  QAbstractItemDelegate* own = m_grid->itemDelegate();
  if (own && own != this)
    own->setModelData(editor, model, index);
  else
    QStyledItemDelegate::setModelData(editor, model, index);
}

void AmountDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (m_grid->isFixedCell(index.column(), index.row())) return;
  option->text = shownText(index.data(Qt::DisplayRole).toString());
  if (!index.data(Qt::TextAlignmentRole).isValid())
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}
