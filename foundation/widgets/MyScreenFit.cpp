#include "foundation/widgets/MyScreenFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <cmath>
#include <functional>

#include "foundation/AppTitle.h"
#include "foundation/MyIniFile.h"

ScreenFitSettings ScreenSettings;
int FitWidth = 1024;
int FitHeight = 768;
double ScreenFactorX = 1;
double ScreenFactorY = 1;
double ScreenFactorFont = 1;

namespace {

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;

int toIntDef(const QString& s, int def) {
  bool ok = false;
  const int v = s.toInt(&ok);
  return ok ? v : def;
}

QSize primaryScreenSize() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->size();
  }
  return {kDesignWidth, kDesignHeight};
}

int scaled(int v, double f) { return int(std::floor(v * f)); }

bool layoutHolds(const QLayout* layout, const QWidget* w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w) return true;
    if (item->layout() && layoutHolds(item->layout(), w)) return true;
  }
  return false;
}

bool managedByLayout(const QWidget* w) {
  const QWidget* p = w->parentWidget();
  return p && p->layout() && layoutHolds(p->layout(), w);
}

// The controls a window was built with: child widgets that are no windows of
// their own and no inner parts of Qt's composite widgets.
QList<QWidget*> designedControls(QWidget* form) {
  QList<QWidget*> out;
  const QList<QWidget*> all = form->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    bool inner = false;
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
      if (p->isWindow() || p->objectName().startsWith(QLatin1String("qt_"))) {
        inner = true;
        break;
      }
    }
    if (!inner) out.append(w);
  }
  return out;
}

// Moves a control's bounds through map (x and width with the X map, y and
// height with the Y map). Controls in a layout keep their place; only their
// fixed limits move.
void rebound(QWidget* w, const std::function<int(int)>& mapX, const std::function<int(int)>& mapY) {
  if (!managedByLayout(w)) {
    const QRect g = w->geometry();
    w->setGeometry(mapX(g.x()), mapY(g.y()), mapX(g.width()), mapY(g.height()));
    return;
  }
  const QSize mn = w->minimumSize();
  const QSize mx = w->maximumSize();
  w->setMinimumSize(mn.width() > 0 ? mapX(mn.width()) : 0, mn.height() > 0 ? mapY(mn.height()) : 0);
  w->setMaximumSize(mx.width() < QWIDGETSIZE_MAX ? mapX(mx.width()) : QWIDGETSIZE_MAX,
                    mx.height() < QWIDGETSIZE_MAX ? mapY(mx.height()) : QWIDGETSIZE_MAX);
}

bool ownsSize(const QWidget* w, const QWidget* form) {
  return w == form || (w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved));
}

// Font sizes scale by the exact factor, in fractions of a point: rounding
// them up made text grow faster than the boxes that hold it. A pixel size
// can only be whole and is rounded down.
void scaleFontSize(QFont& f, const std::function<double(double)>& mapSize, int add) {
  if (f.pointSizeF() > 0)
    f.setPointSizeF(qMax(1.0, mapSize(f.pointSizeF()) + add));
  else
    f.setPixelSize(qMax(1, int(std::floor(mapSize(f.pixelSize()))) + add));
}

// The face, size and weight changes of the settings on one window: the
// window's own font (which its controls take) and every control with a size
// of its own.
void refont(QWidget* form, const QList<QWidget*>& controls, const std::function<double(double)>& mapSize,
            int bold, int add) {
  QList<QWidget*> targets{form};
  for (QWidget* w : controls) {
    if (ownsSize(w, form)) targets.append(w);
  }
  // Sizes are read before any change: a control's font follows its window's.
  QList<QFont> fonts;
  for (QWidget* w : targets) fonts.append(w->font());
  for (qsizetype i = 0; i < targets.size(); ++i) {
    QFont f = fonts.at(i);
    if (FontNameSet()) f.setFamily(ScreenSettings.fontName);
    scaleFontSize(f, mapSize, add);
    if (bold > 0) f.setBold(true);
    if (bold < 0) f.setBold(false);
    targets.at(i)->setFont(f);
  }
}

QColor windowsColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

ScreenFitSettings ReadScreenFitSettings(const QString& iniFile) {
  auto read = [&](const char* key, const QString& def) {
    return IniReadString(iniFile, QStringLiteral("Screen"), QString::fromLatin1(key), def);
  };
  const QString zero = QStringLiteral("0");
  ScreenFitSettings s;
  s.fit2Screen = read("Fit2Screen", zero) != zero;
  s.whichMode = read("WhichMode", zero) != zero;
  s.times = toIntDef(read("Times", QStringLiteral("300")), 300);
  s.fontBold = read("FontBold", zero) != zero;
  s.fontAdd1 = read("FontAdd1", zero) != zero;
  s.fontName = read("FontName", QStringLiteral("默认"));
  s.fontColor = toIntDef(read("FontColor", zero), 0);
  return s;
}

ScreenFit ComputeScreenFit(const ScreenFitSettings& s, QSize screen) {
  const qint64 sw = qMax(1, screen.width());
  const qint64 sh = qMax(1, screen.height());
  qint64 w = sw;
  qint64 h = sh;
  if (s.fit2Screen) {
    w = (qint64(s.times) + 100) * kDesignWidth / 100;
    h = (qint64(s.times) + 100) * kDesignHeight / 100;
    w = qMin(qMax(w, qint64(kDesignWidth)), sw);
    h = qMin(qMax(h, qint64(kDesignHeight)), sh);
    if (s.whichMode) {
      if (w * 3 <= h * 4)
        h = w * 3 / 4;
      else
        w = h * 4 / 3;
    } else {
      if (w * sh > sw * h)
        w = sw * h / sh;
      else
        h = sh * w / sw;
    }
  }
  ScreenFit f;
  f.fitWidth = int(w);
  f.fitHeight = int(h);
  f.factorX = qMax(double(w) / kDesignWidth, 1.0);
  f.factorY = qMax(double(h) / kDesignHeight, 1.0);
  f.factorFont = qMin(f.factorX, f.factorY);
  return f;
}

void LoadScreenFitSettings() {
  ScreenSettings = ReadScreenFitSettings(IniFileName());
  const ScreenFit f = ComputeScreenFit(ScreenSettings, primaryScreenSize());
  FitWidth = f.fitWidth;
  FitHeight = f.fitHeight;
  ScreenFactorX = f.factorX;
  ScreenFactorY = f.factorY;
  ScreenFactorFont = f.factorFont;
}

bool FontNameSet() { return ScreenSettings.fontName != QStringLiteral("默认"); }

bool FontColorSet() { return ScreenSettings.fontColor != 0; }

void FitFormToScreen(QWidget* form) {
  if (!form) return;
  const QString title = ApplicationTitle();
  const QString caption = form->windowTitle();
  if (caption.trimmed().isEmpty())
    form->setWindowTitle(title);
  else if (caption != title)
    form->setWindowTitle(title + QStringLiteral("  之：") + caption);

  const bool fit = ScreenSettings.fit2Screen;
  const QList<QWidget*> controls = designedControls(form);
  if (fit) {
    const QSize size = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    if (form->testAttribute(Qt::WA_Moved))
      form->move(scaled(form->x(), ScreenFactorX), scaled(form->y(), ScreenFactorY));
    form->resize(scaled(size.width(), ScreenFactorX), scaled(size.height(), ScreenFactorY));
    const auto mapX = [](int v) { return scaled(v, ScreenFactorX); };
    const auto mapY = [](int v) { return scaled(v, ScreenFactorY); };
    for (QWidget* w : controls) rebound(w, mapX, mapY);
  }
  if (FontColorSet() && !qobject_cast<QMainWindow*>(form)) {
    QPalette p = form->palette();
    const QColor c = windowsColor(ScreenSettings.fontColor);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, c);
    form->setPalette(p);
  }
  const auto mapSize = [fit](double v) { return fit ? v * ScreenFactorFont : v; };
  refont(form, controls, mapSize, ScreenSettings.fontBold ? 1 : 0, ScreenSettings.fontAdd1 ? 1 : 0);
  for (QWidget* w : controls) {
    if (auto* label = qobject_cast<QLabel*>(w)) FitLabelToText(label);
  }
}

QSize LabelTextSize(const QLabel* label, int width) {
  const QString text = label->text();
  if (text.isEmpty() || !label->pixmap().isNull()) return {0, 0};
  const int frame = 2 * (label->frameWidth() + label->margin());
  const QFontMetrics fm(label->font());
  if (label->wordWrap()) {
    const int inner = qMax(1, width - frame);
    // Measured from the top: centring in the tall measuring box would round.
    const int flags = int(label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap;
    const QRect r = fm.boundingRect(QRect(0, 0, inner, 1 << 20), flags, text);
    return {r.width() + frame, r.height() + frame};
  }
  const QRect r = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), int(Qt::AlignLeft | Qt::AlignTop), text);
  return {r.width() + frame, r.height() + frame};
}

void FitLabelToText(QLabel* label) {
  if (!label || managedByLayout(label) || label->text().isEmpty() || !label->pixmap().isNull()) return;
  const QSize need = LabelTextSize(label, label->width());
  const QSize size = label->size();
  if (need.width() <= size.width() && need.height() <= size.height()) return;
  // A box that grows keeps its place on the side its text is aligned to.
  QRect g = label->geometry();
  const int dw = label->wordWrap() ? 0 : qMax(0, need.width() - size.width());
  const int dh = qMax(0, need.height() - size.height());
  const Qt::Alignment a = label->alignment();
  if (a & Qt::AlignRight)
    g.setLeft(g.left() - dw);
  else if (a & Qt::AlignHCenter)
    g.adjust(-dw / 2, 0, dw - dw / 2, 0);
  else
    g.setRight(g.right() + dw);
  if (a & Qt::AlignBottom)
    g.setTop(g.top() - dh);
  else if (a & Qt::AlignVCenter)
    g.adjust(0, -dh / 2, 0, dh - dh / 2);
  else
    g.setBottom(g.bottom() + dh);
  label->setGeometry(g);
}

void FitGridToScreen(QTableView* grid) {
  if (!grid || !ScreenSettings.fit2Screen) return;
  const auto* model = grid->model();
  if (!model) return;
  if (ScreenFactorX > 1) {
    for (int c = 0; c < model->columnCount(); ++c)
      grid->setColumnWidth(c, int(grid->columnWidth(c) * ScreenFactorX));
  }
  if (ScreenFactorY > 1) {
    const int rows = model->rowCount();
    const int row1 = rows > 1 ? grid->rowHeight(1) : grid->verticalHeader()->defaultSectionSize();
    const int row0 = rows > 0 ? grid->rowHeight(0) : 0;
    grid->verticalHeader()->setDefaultSectionSize(int(row1 * ScreenFactorY));
    for (int r = 1; r < rows; ++r) grid->setRowHeight(r, int(row1 * ScreenFactorY));
    if (rows > 0) grid->setRowHeight(0, int(row0 * ScreenFactorY));
  }
}

int RefitValue(int value, bool fittedBefore, bool fittedNow, double oldFactor, double newFactor) {
  if (fittedBefore && fittedNow) return int(std::floor(std::ceil(value / oldFactor) * newFactor));
  if (!fittedBefore && fittedNow) return int(std::floor(value * newFactor));
  if (fittedBefore && !fittedNow) return int(std::ceil(value / oldFactor));
  return value;
}

void RefitMainForm(QWidget* mainWindow, int designWidth, int designHeight, bool oldFit2Screen,
                   bool oldFontBold, bool oldFontAdd1, double oldFactorX, double oldFactorY) {
  if (!mainWindow) return;
  const bool fit = ScreenSettings.fit2Screen;
  const int w = fit ? int(designWidth * ScreenFactorX) : designWidth;
  const int h = fit ? int(designHeight * ScreenFactorY) : designHeight;
  const QScreen* screen = mainWindow->screen();
  const QSize area = screen ? screen->size() : QSize(w, h);
  mainWindow->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);

  const QList<QWidget*> controls = designedControls(mainWindow);
  const auto mapX = [&](int v) { return RefitValue(v, oldFit2Screen, fit, oldFactorX, ScreenFactorX); };
  const auto mapY = [&](int v) { return RefitValue(v, oldFit2Screen, fit, oldFactorY, ScreenFactorY); };
  for (QWidget* c : controls) rebound(c, mapX, mapY);

  const double oldFont = qMin(oldFactorX, oldFactorY);
  const auto mapSize = [&](double v) {
    const double design = oldFit2Screen ? v / oldFont : v;
    return fit ? design * ScreenFactorFont : design;
  };
  const int bold = ScreenSettings.fontBold == oldFontBold ? 0 : ScreenSettings.fontBold ? 1 : -1;
  const int add = ScreenSettings.fontAdd1 == oldFontAdd1 ? 0 : ScreenSettings.fontAdd1 ? 1 : -1;
  refont(mainWindow, controls, mapSize, bold, add);
  for (QWidget* c : controls) {
    if (auto* label = qobject_cast<QLabel*>(c)) FitLabelToText(label);
  }
}
