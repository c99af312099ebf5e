#pragma once
// What the voucher and book previews share: the surface that shows a page
// as the print engine draws it, holding as many cells of "汉" as the printed
// page, and the small stay-on-top toolbar that pages and prints. Escape in
// either window, or closing either, ends the preview: both windows go, and
// the engine's datasets with them; nothing shows a closed preview again.

#include <QImage>
#include <QWidget>
#include <functional>

class PrintCanvas;
class QLabel;
class QScrollArea;

class PreviewSurface : public QWidget {
  Q_OBJECT

 public:
  PreviewSurface(QWidget* parent, const char* name);

  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;

  // The surface as drawn last.
  const QImage& Surface() const { return m_surface; }
  // Pixels per inch of the surface.
  int SurfaceDpi() const;

 protected:
  // Sizes the surface: as many cells of "汉" in the font, plus one each way,
  // as the printer's page holds.
  void CreateSurface(const QString& fontName, int baseSize);
  // A white surface, draw(canvas) on it, shown.
  void DrawSurface(const std::function<void(PrintCanvas&)>& draw);
  // Both windows of the preview go.
  virtual void EndPreview() = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QImage m_surface;
};

class PreviewToolbar : public QWidget {
  Q_OBJECT

 public:
  PreviewToolbar(QWidget* parent, const char* name);
  // A third down the screen at its right edge.
  void PlaceOnScreen();

 protected:
  virtual void EndPreview() = 0;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// Hides the two windows, frees them once their events are done and clears
// the variables that hold them.
template <typename Surface, typename Toolbar>
void EndPreviewWindows(Surface*& surface, Toolbar*& toolbar) {
  for (QWidget* w : {static_cast<QWidget*>(surface), static_cast<QWidget*>(toolbar)})
    if (w) {
      w->hide();
      w->deleteLater();
    }
  surface = nullptr;
  toolbar = nullptr;
}

// Deletes the two windows at once and clears their variables.
template <typename Surface, typename Toolbar>
void DeletePreviewWindows(Surface*& surface, Toolbar*& toolbar) {
  delete toolbar;
  toolbar = nullptr;
  delete surface;
  surface = nullptr;
}

// A fresh preview of the settings window owner: the old windows go, the new
// ones are its children (so that they take input while it is modal), the
// surface maximised, the toolbar a third down the screen at its right edge.
template <typename Surface, typename Toolbar>
void StartPreviewWindows(QWidget* owner, Surface*& surface, Toolbar*& toolbar) {
  DeletePreviewWindows(surface, toolbar);
  surface = new Surface(owner);
  toolbar = new Toolbar(owner);
  surface->showMaximized();
  toolbar->show();
  toolbar->PlaceOnScreen();
  toolbar->raise();
}
