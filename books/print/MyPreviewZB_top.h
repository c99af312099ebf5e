#pragma once
// TfrmPreviewZB_top: the small tool window of the book preview. It moves
// between the books (首个, 上个, 下个, 末个) and the pages of the current book
// (首页, 上页, 下页, 末页), and prints the current page, the current book or
// every book. Closing it, or Escape, ends the preview.

#include "books/print/PreviewWindows.h"

class QLabel;
class QPushButton;

class TfrmPreviewZB_top;
extern TfrmPreviewZB_top* frmPreviewZB_top;
extern int BookPreviewCurrentBook;
extern int BookPreviewBookCount;
extern int BookPreviewCurrentPage;
extern int BookPreviewPageCount;

class TfrmPreviewZB_top : public PreviewToolbar {
  Q_OBJECT

 public:
  explicit TfrmPreviewZB_top(QWidget* parent = nullptr);
  ~TfrmPreviewZB_top() override;

  QLabel* lblKmNO = nullptr;
  QPushButton* btnFirstKm = nullptr;
  QPushButton* btnPreKm = nullptr;
  QPushButton* btnNextKm = nullptr;
  QPushButton* btnLastKm = nullptr;
  QLabel* lblPgNO = nullptr;
  QPushButton* btnFirstPg = nullptr;
  QPushButton* btnPrePg = nullptr;
  QPushButton* btnNextPg = nullptr;
  QPushButton* btnLastPg = nullptr;
  QPushButton* btnPrn_1Km1Pg = nullptr;
  QPushButton* btnPrn_1KmPgs = nullptr;
  QPushButton* btnPrn_Kms = nullptr;

  void ShowBookLabel();
  void ShowBookPageLabel();

 protected:
  void EndPreview() override;

 private:
  void GoToBook(int book);
  void GoToPage(int page);
};
