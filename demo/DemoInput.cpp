#include "demo/DemoInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWidget>

int CharToVirtualKey(QChar c) {
  const QChar u = c.toUpper();
  if (u >= QLatin1Char('0') && u <= QLatin1Char('9')) return u.unicode();
  if (u >= QLatin1Char('A') && u <= QLatin1Char('Z')) return u.unicode();
  return 0;
}

NamedKey KeyOfName(const QString& name) {
  const QString n = name.toUpper();
  NamedKey k;
  k.known = true;
  if (n == QLatin1String("LBUTTON")) {
    k.click = true;
  } else if (n == QLatin1String("ESC")) {
    k.key = Qt::Key_Escape;
  } else if (n == QLatin1String("RETURN")) {
    k.key = Qt::Key_Return;
  } else if (n == QLatin1String("DOWN")) {
    k.key = Qt::Key_Down;
  } else if (n == QLatin1String("F5")) {
    k.key = Qt::Key_F5;
  } else if (n == QLatin1String("F6")) {
    k.key = Qt::Key_F6;
  } else if (n == QLatin1String("F8")) {
    k.key = Qt::Key_F8;
  } else if (n.size() == 1 && n.at(0).isDigit()) {
    k.key = Qt::Key_0 + n.at(0).digitValue();
    k.modifiers = Qt::KeypadModifier;
  } else if (n == QLatin1String(".")) {
    k.key = Qt::Key_Period;
    k.modifiers = Qt::KeypadModifier;
  } else if (n == QLatin1String("A") || n == QLatin1String("B") || n == QLatin1String("Z")) {
    k.key = n.at(0).unicode();
  } else {
    k.known = false;
  }
  return k;
}

void SendClickAt(QWidget* w, const QPoint& pos) {
  const QPointF local(pos);
  const QPointF global(w->mapToGlobal(pos));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

void SendClick(QWidget* w) {
  // A check box or radio button takes clicks on its mark and text only,
  // which lie at its left.
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    SendClickAt(w, QPoint(qMin(8, w->width() / 2), w->height() / 2));
    return;
  }
  SendClickAt(w, w->rect().center());
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(w, &release);
}

QPoint SendPointerTo(QWidget* w) {
  const QPoint local(w->width() / 2, w->height() / 2);
  const QPoint global = w->mapToGlobal(local);
  QCursor::setPos(global);
  QEnterEvent enter{QPointF(local), QPointF(local), QPointF(global)};
  QCoreApplication::sendEvent(w, &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
  return global;
}

namespace {

bool chooseCombo(QComboBox* combo, int index) {
  if (index < 0 || index >= combo->count()) return false;
  combo->setCurrentIndex(index);
  // What a user's choice in the drop-down emits: the window's selection handler runs.
  Q_EMIT combo->activated(index);
  Q_EMIT combo->textActivated(combo->itemText(index));
  return true;
}

bool chooseList(QListWidget* list, int index, bool tick) {
  if (index < 0 || index >= list->count()) return false;
  QListWidgetItem* item = list->item(index);
  if (tick && (item->flags() & Qt::ItemIsUserCheckable)) {
    item->setCheckState(Qt::Checked);
    return true;
  }
  list->setCurrentRow(index);
  Q_EMIT list->itemClicked(item);
  return true;
}

}  // namespace

bool SelectListItemByIndex(QWidget* w, int index, bool tick) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) return chooseCombo(combo, index);
  if (auto* list = qobject_cast<QListWidget*>(w)) return chooseList(list, index, tick);
  return false;
}

bool SelectListItemByText(QWidget* w, const QString& text, bool tick) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemText(i) == text) return chooseCombo(combo, i);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == text) return chooseList(list, i, tick);
  }
  return false;
}
