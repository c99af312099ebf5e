#include "books/print/MyPreview_body.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "books/print/MyPrintPZ2.h"
#include "books/print/MyPrintUtils.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmPreview_body* frmPreview_body = nullptr;
int PreviewSurfaceWidth = 768;
int PreviewSurfaceHeight = 1092;

namespace {

QFont engineFont() {
  QFont f(VoucherPrint.fontName);
  f.setPointSize(std::max(VoucherPrint.baseSize, 1));
  return f;
}

}  // namespace

TfrmPreview_body::TfrmPreview_body(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmPreview_body"));
  setWindowTitle(QStringLiteral("【预览与实际打印的效果略有不同，请以实际打印为准！】"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  Image1 = new QLabel;
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->setWidget(Image1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(ScrollBox1);
  CreateSurface();
  resize(1000, 700);
  FitFormToScreen(this);
}

TfrmPreview_body::~TfrmPreview_body() {
  if (frmPreview_body == this) frmPreview_body = nullptr;
  SetVoucherPreviewTarget(nullptr, PreviewSurfaceWidth, PreviewSurfaceHeight, 96);
}

int TfrmPreview_body::SurfaceDpi() const { return logicalDpiY() > 0 ? logicalDpiY() : 96; }

void TfrmPreview_body::CreateSurface() {
  int w = 768, h = 1092;
  if (PrinterInstalled(false)) {
    // As many cells of "汉" as the printed page holds.
    QPrinter& printer = CurrentPrinter();
    const QFontMetrics pm(engineFont(), &printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int pw = std::max(pm.horizontalAdvance(QStringLiteral("汉")), 1);
    const int ph = std::max(pm.height(), 1);
    const int a = page.width() / pw, b = page.height() / ph;
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dpm = int(SurfaceDpi() / 0.0254);
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    const QFontMetrics sm(engineFont(), &probe);
    w = (a + 1) * sm.horizontalAdvance(QStringLiteral("汉"));
    h = (b + 1) * sm.height();
  }
  PreviewSurfaceWidth = std::clamp(w, 100, 8000);
  PreviewSurfaceHeight = std::clamp(h, 100, 12000);
  m_surface = QImage(PreviewSurfaceWidth, PreviewSurfaceHeight, QImage::Format_RGB32);
  const int dpm = int(SurfaceDpi() / 0.0254);
  m_surface.setDotsPerMeterX(dpm);
  m_surface.setDotsPerMeterY(dpm);
  m_surface.fill(Qt::white);
  Image1->setFixedSize(PreviewSurfaceWidth, PreviewSurfaceHeight);
  Image1->setPixmap(QPixmap::fromImage(m_surface));
}

void TfrmPreview_body::ShowPreviewPage(bool ToPrinter, int Page) {
  if (ToPrinter) {
    PrintVoucherSheet(2, Page);
    return;
  }
  m_surface.fill(Qt::white);
  SetVoucherPreviewTarget(&m_surface, PreviewSurfaceWidth, PreviewSurfaceHeight, SurfaceDpi());
  PrintVoucherSheet(1, Page);
  Image1->setPixmap(QPixmap::fromImage(m_surface));
  if (isHidden()) show();
}
