#pragma once
// Draws the figure cells of a StringGrid with thousands separators and a
// fixed number of decimals ("%12.2n" without its padding) while the cell keeps the text as stored or
// typed, so the editor and every reader of the cell see the plain number.
// Set it per column (setItemDelegateForColumn); fixed cells, painting of
// headers and the grid's cellEdited signal stay the grid's own. A figure is
// right-aligned unless its cell has an alignment of its own.

#include <QStyledItemDelegate>

class StringGrid;

class AmountDelegate : public QStyledItemDelegate {
 public:
  explicit AmountDelegate(StringGrid* grid, int decimals = 2);

  // The text a data cell shows for its stored text.
  QString shownText(const QString& text) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  StringGrid* grid() const { return m_grid; }

 private:
  StringGrid* m_grid;
  int m_decimals;
};
