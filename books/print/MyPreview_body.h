#pragma once
// TfrmPreview_body: the preview surface. It shows one page of the voucher
// print range as the engine draws it; the surface holds as many character
// cells as the printer's page, so the screen shows what the sheet holds.

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;

class TfrmPreview_body;
extern TfrmPreview_body* frmPreview_body;
// The surface size in pixels; the engine's page size in preview.
extern int PreviewSurfaceWidth;
extern int PreviewSurfaceHeight;

class TfrmPreview_body : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmPreview_body(QWidget* parent = nullptr);
  ~TfrmPreview_body() override;

  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;

  // ToPrinter: that page to the printer; otherwise drawn on the surface.
  void ShowPreviewPage(bool ToPrinter, int Page);
  // The surface as drawn last.
  const QImage& Surface() const { return m_surface; }
  // Pixels per inch of the surface.
  int SurfaceDpi() const;

 private:
  void CreateSurface();

  QImage m_surface;
};
