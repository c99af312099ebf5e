#pragma once
// How the voucher tools reach the entry window: its accounts and items as
// lookups, and the filling of its grid with lines a tool made.

#include <QList>

#include "vouchers/PzTools.h"

class TfrmPzSr;

pztools::AccountMap EntryAccounts(const TfrmPzSr* entry);
pztools::ItemMap EntryItems(TfrmPzSr* entry);

// Puts the lines into the entry grid (a grid of one line is replaced, else
// they are appended), renumbers the lines, sets the modified flag and
// recomputes the totals.
void PutLinesIntoEntryGrid(TfrmPzSr* entry, const QList<pzsr::Line>& lines);
