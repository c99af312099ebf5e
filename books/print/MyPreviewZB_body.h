#pragma once
// TfrmPreviewZB_body: the preview surface of the books the book print
// settings prepared. It shows one page of one book as the engine draws it,
// on a surface that holds as many character cells as the printer's page.

#include "books/print/PreviewWindows.h"

class TfrmPreviewZB_body;
extern TfrmPreviewZB_body* frmPreviewZB_body;

class TfrmPreviewZB_body : public PreviewSurface {
  Q_OBJECT

 public:
  explicit TfrmPreviewZB_body(QWidget* parent = nullptr);
  ~TfrmPreviewZB_body() override;

  // ToPrinter: that page of that book to the printer; otherwise drawn on the
  // surface.
  void ShowBookPreviewPage(bool ToPrinter, int Book, int Page);

 protected:
  void EndPreview() override;
};

// Ends the book preview: both windows hidden and freed, the engine's rows
// closed.
void EndBookPreview();
// Deletes both windows of the book preview (when they exist) at once.
void FreeBookPreviewWindows();
