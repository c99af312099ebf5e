#pragma once
// The grid of the two fixed-asset windows and, in its place when the set has
// no assets, the note that tells how to record them.

class QPlainTextEdit;
class QWidget;
class StringGrid;

// A panel named pnl_grid holding grid and a hidden read-only note
// mem_no_gdzc, which memo receives.
QWidget* MakeGdzcGridPanel(QWidget* parent, StringGrid* grid, QPlainTextEdit*& memo);
