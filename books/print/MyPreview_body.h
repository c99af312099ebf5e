#pragma once
// TfrmPreview_body: the preview surface of the voucher print range. It shows
// one page as the engine draws it; the surface holds as many character
// cells as the printer's page, so the screen shows what the sheet holds.

#include "books/print/PreviewWindows.h"

class TfrmPreview_body;
extern TfrmPreview_body* frmPreview_body;
// The surface size in pixels; the engine's page size in preview.
extern int PreviewSurfaceWidth;
extern int PreviewSurfaceHeight;

class TfrmPreview_body : public PreviewSurface {
  Q_OBJECT

 public:
  explicit TfrmPreview_body(QWidget* parent = nullptr);
  ~TfrmPreview_body() override;

  // ToPrinter: that page to the printer; otherwise drawn on the surface.
  void ShowPreviewPage(bool ToPrinter, int Page);

 protected:
  void EndPreview() override;
};

// Ends the voucher preview: both windows hidden and freed, the engine's
// datasets closed.
void EndVoucherPreview();
