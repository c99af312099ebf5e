#pragma once
// TfrmPreview_top: the small tool window that pages through the preview and
// prints the current page or all pages. Closing it ends the preview.

#include <QWidget>

class QLabel;
class QPushButton;

class TfrmPreview_top;
extern TfrmPreview_top* frmPreview_top;
extern int PreviewCurrentPage;
extern int PreviewPageCount;

class TfrmPreview_top : public QWidget {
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
  // Places the window a third down the screen at its right edge.
  void PlaceOnScreen();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void GoTo(int page);
  void PrintCurrent();
  void PrintAll();
};

// Deletes both preview windows (when they exist) and clears their variables.
void FreePreviewWindows();
