#pragma once
// The voucher print engine: lays out the vouchers of one account set, year,
// month and number range on sheets (books/print/VoucherLayout.h) and draws
// them onto the printer or onto the preview surface. The settings window
// (books/print/MyPrintSet2.h) loads the settings and the range.

#include <QString>

#include "books/print/VoucherLayout.h"

// The engine's settings and range, loaded by ApplyVoucherPrintSettings.
extern VoucherPrintConfig VoucherPrint;
// 0 nothing queried yet, 1 preview, 2 printer.
extern int VoucherPrintMode;

// Every page of the prepared range: Mode 2 on the printer, 1 on the preview
// surface. With the pause setting the user confirms between sheets.
void PrintVouchers(int Mode);
// One page (on the printer one print job).
void PrintVoucherSheet(int Mode, int Page);
// Closes the two datasets of the run.
void CloseVoucherPrintQueries();

// The pages of the prepared range (queries first when nothing is queried
// yet); 0 when the range holds no voucher.
int VoucherPrintPageCount();

// Where Mode 1 draws: the preview surface's canvas; nullptr draws nowhere.
void SetVoucherPreviewTarget(PrintCanvas* canvas);

// Runs the queries of the range; false (with the message of an empty range)
// when it holds no voucher.
bool QueryVoucherPrintTotals();
bool QueryVoucherPrintLines();
// The laid-out run as it stands after the queries.
const VoucherRun& VoucherPrintRun();
