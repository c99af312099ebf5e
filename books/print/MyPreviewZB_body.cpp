#include "books/print/MyPreviewZB_body.h"

#include "books/print/MyPreviewZB_top.h"
#include "books/print/MyPrintZB2.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmPreviewZB_body* frmPreviewZB_body = nullptr;

TfrmPreviewZB_body::TfrmPreviewZB_body(QWidget* parent) : PreviewSurface(parent, "frmPreviewZB_body") {
  CreateSurface(BookPrint.fontName, BookPrint.baseSize);
  FitFormToScreen(this);
}

TfrmPreviewZB_body::~TfrmPreviewZB_body() {
  if (frmPreviewZB_body == this) frmPreviewZB_body = nullptr;
}

void TfrmPreviewZB_body::ShowBookPreviewPage(bool ToPrinter, int Book, int Page) {
  if (ToPrinter) {
    DrawBookPage(2, Book, Page);
    return;
  }
  DrawSurface([Book, Page](PrintCanvas& canvas) {
    SetBookPreviewTarget(&canvas);
    DrawBookPage(1, Book, Page);
    SetBookPreviewTarget(nullptr);
  });
}

void TfrmPreviewZB_body::EndPreview() { EndBookPreview(); }

void EndBookPreview() {
  EndPreviewWindows(frmPreviewZB_body, frmPreviewZB_top);
  CloseBookPrintQueries();
}

void FreeBookPreviewWindows() { DeletePreviewWindows(frmPreviewZB_body, frmPreviewZB_top); }
