#pragma once
// The text a grid cell is drawn with: what its delegate shows, which may
// differ from the text the cell keeps (figures with thousands separators).

#include <QAbstractItemView>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace drawn_text_detail {
// Reaches the delegate's protected routine through its base class, so that
// the call still goes to the window's own delegate.
struct Probe : QStyledItemDelegate {
  using QStyledItemDelegate::initStyleOption;
};
}  // namespace drawn_text_detail

inline QString DrawnText(const QAbstractItemView* view, int row, int col) {
  const QModelIndex index = view->model()->index(row, col);
  auto* d = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index));
  if (!d) return index.data().toString();
  QStyleOptionViewItem option;
  void (QStyledItemDelegate::*init)(QStyleOptionViewItem*, const QModelIndex&) const =
      &drawn_text_detail::Probe::initStyleOption;
  (d->*init)(&option, index);
  return option.text;
}
