#include "foundation/widgets/AppStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {
  m_pieceBars = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

int AppStyle::PieceLength(int thickness) {
  // Shorter pieces cost more paints of the bar's parts than they save.
  constexpr int kShortest = 16;
  const int length = (kHandOverLines - 1) / 2 - thickness;
  return length >= kShortest ? length : 0;
}

int AppStyle::pieceLength(ComplexControl control, const QStyleOptionComplex* option, const QPainter* painter,
                          const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !m_pieceBars || !bar || !painter || bar->rect.isEmpty()) return 0;
  const bool tall = bar->orientation == Qt::Vertical;
  const int length = tall ? bar->rect.height() : bar->rect.width();
  const int piece = PieceLength(tall ? bar->rect.width() : bar->rect.height());
  // Only where pieces were shown to give the same pixels: one device pixel
  // per pixel (scaled screens shade the pieces differently), no
  // transformation beyond a shift, nothing blended differently.
  const bool same =
      piece > 0 && length > piece && painter->deviceTransform().type() <= QTransform::TxTranslate &&
      painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
      !styleHint(SH_ScrollBar_Transient, option, widget);
  return same ? piece : 0;
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  const int step = pieceLength(control, option, painter, widget);
  if (step == 0) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  const QRect r = bar->rect;
  const bool tall = bar->orientation == Qt::Vertical;
  const int length = tall ? r.height() : r.width();
  QRect parts[7];
  const SubControl kinds[7] = {SC_ScrollBarAddLine, SC_ScrollBarSubLine, SC_ScrollBarAddPage,
                               SC_ScrollBarSubPage, SC_ScrollBarFirst,   SC_ScrollBarLast,
                               SC_ScrollBarSlider};
  for (int k = 0; k < 7; ++k)
    if (bar->subControls & kinds[k]) parts[k] = subControlRect(control, bar, kinds[k], widget);
  QStyleOptionSlider piece = *bar;
  for (int at = 0; at < length; at += step) {
    const QRect place = tall ? QRect(r.left(), r.top() + at, r.width(), qMin(step, length - at))
                             : QRect(r.left() + at, r.top(), qMin(step, length - at), r.height());
    // The groove runs the whole length; the rest only where they reach.
    piece.subControls = bar->subControls & SC_ScrollBarGroove;
    for (int k = 0; k < 7; ++k)
      if ((bar->subControls & kinds[k]) && parts[k].intersects(place)) piece.subControls |= kinds[k];
    QImage image(place.size(), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(painter->renderHints());
    p.translate(-place.topLeft());
    QProxyStyle::drawComplexControl(control, &piece, &p, widget);
    p.end();
    painter->drawImage(place.topLeft(), image);
  }
}

void InstallAppStyle() {
  if (qobject_cast<AppStyle*>(QApplication::style())) return;
  // The application takes the style and the style its base.
  QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
}

const QStyle* DrawingStyle(const QStyle* style) {
  if (const auto* own = qobject_cast<const AppStyle*>(style)) return own->baseStyle();
  return style;
}
