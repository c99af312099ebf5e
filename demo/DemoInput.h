#pragma once
// The demonstration's input: synthetic Qt events sent to the widgets a user
// would reach, the pointer moved onto them, list entries chosen by text.

#include <QString>
#include <Qt>

class QPoint;
class QWidget;

// The key of a character: "0" to "9" and "A" to "Z" (either case) their
// Qt key, which equals the system's virtual-key code; any other 0.
int CharToVirtualKey(QChar c);

// A key named in a script's TypeIntoGrid: "LBUTTON" is the click (no key);
// the digits and the point are the numeric pad's.
struct NamedKey {
  bool known = false;
  bool click = false;
  int key = 0;
  Qt::KeyboardModifiers modifiers;
};
NamedKey KeyOfName(const QString& name);

// A left press and release on the widget's centre (or at pos).
void SendClick(QWidget* w);
void SendClickAt(QWidget* w, const QPoint& pos);
// A key press and release; text is what the key types.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
// The pointer enters and moves onto the widget's centre; the global point
// where it is now.
QPoint SendPointerTo(QWidget* w);
// Combo box, list box or check list: the first entry whose text equals text
// becomes the current one (a combo box's selection handler runs), or with
// tick the check list's entry is ticked; false when none has it.
bool SelectListItemByText(QWidget* w, const QString& text, bool tick);
// The same by index; false when the widget has no such entry.
bool SelectListItemByIndex(QWidget* w, int index, bool tick);
