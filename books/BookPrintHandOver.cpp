#include "books/BookPrintHandOver.h"

// Waits for the book print engine.
void RunBookPrint(QWidget*, const LedgerSet&, const QString&, const QString&, const QString&,
                  const BookPrintRequest&) {}

void CloseBookPrint(QWidget*) {}
