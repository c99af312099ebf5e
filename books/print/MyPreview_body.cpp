#include "books/print/MyPreview_body.h"

#include "books/print/MyPreview_top.h"
#include "books/print/MyPrintPZ2.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmPreview_body* frmPreview_body = nullptr;
int PreviewSurfaceWidth = 768;
int PreviewSurfaceHeight = 1092;

TfrmPreview_body::TfrmPreview_body(QWidget* parent) : PreviewSurface(parent, "frmPreview_body") {
  CreateSurface(VoucherPrint.fontName, VoucherPrint.baseSize);
  PreviewSurfaceWidth = Surface().width();
  PreviewSurfaceHeight = Surface().height();
  FitFormToScreen(this);
}

TfrmPreview_body::~TfrmPreview_body() {
  if (frmPreview_body == this) frmPreview_body = nullptr;
}

void TfrmPreview_body::ShowPreviewPage(bool ToPrinter, int Page) {
  if (ToPrinter) {
    PrintVoucherSheet(2, Page);
    return;
  }
  DrawSurface([Page](PrintCanvas& canvas) {
    SetVoucherPreviewTarget(&canvas);
    PrintVoucherSheet(1, Page);
    SetVoucherPreviewTarget(nullptr);
  });
}

void TfrmPreview_body::EndPreview() { EndVoucherPreview(); }

void EndVoucherPreview() {
  EndPreviewWindows(frmPreview_body, frmPreview_top);
  CloseVoucherPrintQueries();
}
