#pragma once
// Keyboard layouts and input methods. Codes and amounts are typed on the
// Latin keyboard, names and entry texts with a Chinese input method. Windows
// activate the first layout when they open and when a code or number field
// takes the focus, and the operator's Chinese layout in text fields. The
// program cannot switch the desktop's layout; activating a layout gives the
// focused control the matching input-method hints instead.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/os/KeyboardLayouts.h"

class QWidget;

constexpr int MaxKeyboardLayouts = 10;

// Up to ten layouts, in the order the desktop gives them.
extern QStringList KeyboardLayoutHandles;
// Their descriptions, cut to 28 GBK bytes; "英语(美国)" where there is none.
extern QStringList KeyboardLayoutNames;
// The layout SaveKeyboardLayout recorded.
extern QString SavedKeyboardLayout;
// Set at login from [RunParams] IME_chn and IME_force, and by the run parameters.
extern int ImeChineseIndex;
extern bool ImeForce;

// Fills the two lists from the desktop.
void ListKeyboardLayouts();
// Fills them from the given layouts (the first ten count).
void ListKeyboardLayoutsFrom(const QList<os::KeyboardLayout>& layouts);
// Records the active layout; mode has no further effect.
void SaveKeyboardLayout(int mode);
void ActivateFirstKeyboardLayout();
// An index above 9 means 9; an index outside the list, negative ones
// included, activates nothing.
void ActivateKeyboardLayoutAt(int index);
// Position of the active layout; -1 before any was activated.
int ActiveKeyboardLayout();

// A control's own input-method mode: open lets the input method compose in
// it, closed keeps it to the keyboard's Latin letters.
void SetImeMode(QWidget* control, bool open);
