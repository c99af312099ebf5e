#include "foundation/widgets/MyIme.h"

#include <QApplication>
#include <QInputMethod>
#include <QWidget>

#include "platform/os/Gbk.h"

QStringList KeyboardLayoutHandles;
QStringList KeyboardLayoutNames;
QString SavedKeyboardLayout;
int ImeChineseIndex = 0;
bool ImeForce = false;

namespace {

QList<os::KeyboardLayout> g_layouts;
int g_active = -1;

void applyHints(QWidget* w, bool latin) {
  Qt::InputMethodHints hints = w->inputMethodHints();
  if (latin)
    hints |= Qt::ImhPreferLatin;
  else
    hints &= ~(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
  if (hints != w->inputMethodHints()) w->setInputMethodHints(hints);
  if (w->hasFocus() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::inputMethod()->update(Qt::ImHints | Qt::ImEnabled);
}

}  // namespace

void ListKeyboardLayouts() { ListKeyboardLayoutsFrom(os::keyboardLayouts()); }

void ListKeyboardLayoutsFrom(const QList<os::KeyboardLayout>& layouts) {
  g_layouts = layouts.mid(0, MaxKeyboardLayouts);
  g_active = -1;
  KeyboardLayoutHandles.clear();
  KeyboardLayoutNames.clear();
  for (const os::KeyboardLayout& l : g_layouts) {
    KeyboardLayoutHandles.append(l.id);
    const QString name = l.description.isEmpty() ? QStringLiteral("英语(美国)") : l.description;
    KeyboardLayoutNames.append(name.left(gbk::charsWithinBytes(name, 28)));
  }
}

void SaveKeyboardLayout(int mode) {
  Q_UNUSED(mode);
  SavedKeyboardLayout = g_active >= 0 ? KeyboardLayoutHandles.value(g_active) : QString();
}

void ActivateFirstKeyboardLayout() { ActivateKeyboardLayoutAt(0); }

void ActivateKeyboardLayoutAt(int index) {
  if (index > MaxKeyboardLayouts - 1) index = MaxKeyboardLayouts - 1;
  if (index < 0 || index >= g_layouts.size()) return;
  g_active = index;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (QWidget* w = QApplication::focusWidget()) applyHints(w, !g_layouts.at(index).inputMethod);
}

int ActiveKeyboardLayout() { return g_active; }

void SetImeMode(QWidget* control, bool open) {
  if (!control) return;
  control->setAttribute(Qt::WA_InputMethodEnabled, open);
  applyHints(control, !open);
}
