#include "foundation/widgets/AppStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {
  m_pieceBars = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

bool AppStyle::paintsInPieces(ComplexControl control, const QStyleOptionComplex* option,
                              const QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !m_pieceBars || !bar || !painter || bar->rect.isEmpty()) return false;
  const int length = bar->orientation == Qt::Vertical ? bar->rect.height() : bar->rect.width();
  // Only where pieces were shown to give the same pixels: one device pixel
  // per pixel (scaled screens shade the pieces differently), no
  // transformation beyond a shift, nothing blended differently.
  return length > kPieceLength && painter->deviceTransform().type() <= QTransform::TxTranslate &&
         painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
         !styleHint(SH_ScrollBar_Transient, option, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  if (!paintsInPieces(control, option, painter, widget)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QRect r = option->rect;
  const bool tall = qstyleoption_cast<const QStyleOptionSlider*>(option)->orientation == Qt::Vertical;
  const int length = tall ? r.height() : r.width();
  for (int at = 0; at < length; at += kPieceLength) {
    const int piece = qMin(kPieceLength, length - at);
    const QRect place = tall ? QRect(r.left(), r.top() + at, r.width(), piece)
                             : QRect(r.left() + at, r.top(), piece, r.height());
    QImage image(place.size(), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(painter->renderHints());
    p.translate(-place.topLeft());
    QProxyStyle::drawComplexControl(control, option, &p, widget);
    p.end();
    painter->drawImage(place.topLeft(), image);
  }
}

void InstallAppStyle() {
  if (qobject_cast<AppStyle*>(QApplication::style())) return;
  // The application takes the style and the style its base.
  QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
}
