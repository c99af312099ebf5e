#pragma once
// The two pickers that function windows share: created by their first user
// without an owner, kept open across uses, and freed by the main window after
// each function window it opened has closed.

#include <QPointer>

class QDialog;

extern QPointer<QDialog> frmSelectKm2;  // the account picker
extern QPointer<QDialog> frmSelect2;    // the item and entry-text picker

// Frees both pickers when they exist and clears their variables.
void FreeSharedPickers();
