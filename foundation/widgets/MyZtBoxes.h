#pragma once
// The account-set lists of the windows: a combo box, a list box, or a check
// list box (a QListWidget whose items carry check boxes). The boxes are
// filled from the caller's dataset (MyZtUtils.h) without emitting their
// change signals and with nothing selected: the caller then selects the
// default set (or item 0) and runs its own selection.

#include <QString>

#include "foundation/MyDBUtils.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

// Clear the box, open the dataset afresh and list the sets' names; false,
// after the no-set message, when no set is listed.
bool FillAccountSetCombo(DbQuery& SetsDataSet, QComboBox* Combo, bool IncludePaused);
bool FillAccountSetList(DbQuery& SetsDataSet, QListWidget* ListBox, bool IncludePaused);
bool FillAccountSetCheckList(DbQuery& SetsDataSet, QListWidget* CheckListBox, bool IncludePaused);

// The check list of the sets not paused with, side by side, each set's start
// month and first open month ("year.month") in their own lists, the rows of
// the three lists of one height; false as FillAccountSetCheckList.
bool FillAccountSetCheckListWithMonths(DbQuery& SetsDataSet, QListWidget* CheckListBox,
                                       QListWidget* StartMonths, QListWidget* BookMonths);
// Ticks and makes current the only set when it is alone and no
// demonstration runs, else the default set, if any.
void TickDefaultAccountSet(DbQuery& SetsDataSet, QListWidget* CheckListBox, bool DemoRunning);

// The default set's index among the box's items, or -1; right after the
// matching Fill with the same dataset.
int DefaultAccountSetIndexCombo(DbQuery& SetsDataSet, QComboBox* Combo);
int DefaultAccountSetIndexList(DbQuery& SetsDataSet, QListWidget* ListBox);
int DefaultAccountSetIndexCheckList(DbQuery& SetsDataSet, QListWidget* CheckListBox);

// Adds an unticked entry to a check list box.
QListWidgetItem* AddCheckListItem(QListWidget* CheckListBox, const QString& Text);
