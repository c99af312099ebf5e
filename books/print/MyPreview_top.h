#pragma once
// TfrmPreview_top: the small tool window that pages through the voucher
// preview and prints the current page or all pages. Closing it, or Escape,
// ends the preview.

#include "books/print/PreviewWindows.h"

class QLabel;
class QPushButton;

class TfrmPreview_top;
extern TfrmPreview_top* frmPreview_top;
extern int PreviewCurrentPage;
extern int PreviewPageCount;

class TfrmPreview_top : public PreviewToolbar {
  Q_OBJECT

 public:
  explicit TfrmPreview_top(QWidget* parent = nullptr);
  ~TfrmPreview_top() override;

  QLabel* lblPgNO = nullptr;
  QPushButton* btnFirst = nullptr;
  QPushButton* btnPre = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnLast = nullptr;
  QPushButton* btnPrn_Cur = nullptr;
  QPushButton* btnPrn_ALL = nullptr;

  void ShowPreviewPageLabel();

 protected:
  void EndPreview() override;

 private:
  void GoTo(int page);
  void PrintCurrent();
  void PrintAll();
};

// Deletes both preview windows (when they exist) and clears their variables.
void FreePreviewWindows();
