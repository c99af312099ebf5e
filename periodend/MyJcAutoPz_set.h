#pragma once

#include <QWidget>

// Shows the definition editor over owner, for a new definition or for
// AutoPzCurrent; true when it saved.
bool ShowAutoPzEditor(QWidget* owner, bool isNew);
