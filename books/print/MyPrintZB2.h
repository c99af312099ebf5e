#pragma once
// The book print engine: the general ledger, detail ledgers, auxiliary
// ledgers and journals of one account set, one year and a range of months,
// one book per account (or per auxiliary item of one account), page by page
// onto the printer or onto the preview surface. The rows come from the
// ledger row queries; the layout from books/print/BookLayout.h. The settings
// window (books/print/MyPrintZBSet.h) loads the settings; the ledger window
// that prints fills the book lists before it shows that window:
//
//   general or detail ledger (source 1 or 2), one entry per ticked account:
//     BookPrintCodes = {"1001", "1002"};  BookPrintNames = {"库存现金", "银行存款"};
//     BookPrintAttrs = {0, 0};
//     BookPrintItemIds = {""};  BookPrintItemNames = {""};  BookPrintItemFlags = {0};
//     BookPrintItemUnits = {""};
//   auxiliary ledger or journal (source 3 or 4): the account in entry 1 of
//   the account lists, one entry per ticked item in the item lists (id, mc,
//   sx and, for the auxiliary ledger, the unit dwmc).

#include <QList>
#include <QString>
#include <QStringList>

#include "books/print/BookLayout.h"

// The book lists; entries in the order the books print.
extern QStringList BookPrintCodes;
extern QStringList BookPrintNames;
extern QList<int> BookPrintAttrs;
extern QStringList BookPrintItemIds;
extern QStringList BookPrintItemNames;
extern QList<int> BookPrintItemFlags;
extern QStringList BookPrintItemUnits;

// The engine's settings, loaded by ApplyBookPrintSettings.
extern BookPrintConfig BookPrint;
// 0 nothing prepared yet, 1 preview, 2 printer.
extern int BookPrintMode;

// Every page of every book (Mode 2 printer, 1 preview), with the pause
// setting's message between pages and between books.
void PrintAllBooks(int Mode);
// Every page of one book (1-based).
void PrintBookAccount(int Mode, int Book);
// One page of one book; on the printer one print job.
void DrawBookPage(int Mode, int Book, int Page);
// Closes the rows of the current book.
void CloseBookPrintQueries();

// The number of books: the items for sources 3 and 4, else the accounts.
int CountBookAccounts();
// The book drawn last (its pages known once a page of it was drawn).
const BookData& BookPrintCurrent();
int BookPrintPageCount();

// Where Mode 1 draws: the preview surface's canvas; nullptr draws nowhere.
void SetBookPreviewTarget(PrintCanvas* canvas);
