#include "demo/MyDemoMemo.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QtMath>

namespace {
constexpr int kDesignWidth = 312;
constexpr int kDesignHeight = 142;

// The height the lines take wrapped at width in the memo's own font, its
// document margins and frame included. The measured character height does
// not foresee a line that wraps, nor a font whose lines are taller than
// "汉", so the memo grows to this.
int WrappedHeight(const QPlainTextEdit* memo, int width) {
  const QMargins chrome = memo->contentsMargins();
  const qreal margin = memo->document()->documentMargin();
  const qreal room = qMax<qreal>(1, width - chrome.left() - chrome.right() - 2 * margin);
  const QString text = memo->toPlainText();
  const QFontMetrics fm(memo->font());
  const int wrapped = fm.boundingRect(QRect(0, 0, qFloor(room), 1 << 20), Qt::TextWordWrap, text).height();
  // As the memo lays its lines out.
  qreal laidOut = 0;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, memo->font());
    layout.setTextOption(memo->document()->defaultTextOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(room);
      laidOut += line.height();
    }
    layout.endLayout();
  }
  return qMax(wrapped, qCeil(laidOut)) + chrome.top() + chrome.bottom() + qCeil(2 * margin);
}
}  // namespace

TfrmDemoMemo::TfrmDemoMemo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmDemoMemo"));
  resize(kDesignWidth, kDesignHeight);
  QFont f = font();
  f.setPointSize(14);
  setFont(f);

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setStyleSheet(
      QStringLiteral("QFrame#Shape1 { border: 2px solid rgb(0, 128, 0); background: white; }"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setFocusPolicy(Qt::NoFocus);
  QFont mf(QStringLiteral("楷体_GB2312"), 14);
  mf.setBold(true);
  Memo1->setFont(mf);
  QPalette p = Memo1->palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::red);
  Memo1->setPalette(p);
  Memo1->setGeometry(6, 6, kDesignWidth - 12, kDesignHeight - 12);

  const QFontMetrics fm(Memo1->font());
  m_metrics.charHeight = fm.height() + 3;
  m_metrics.charWidth = fm.horizontalAdvance(QStringLiteral("汉")) + 2;
  m_metrics.designTextWidth = Memo1->width();
  setFocusPolicy(Qt::StrongFocus);
}

void TfrmDemoMemo::ShowLines(const QStringList& lines) {
  hide();
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  FormShow();
  show();
  raise();
  activateWindow();
  setFocus();
  repaint();
}

QStringList TfrmDemoMemo::Lines() const { return Memo1->toPlainText().split(QLatin1Char('\n')); }

void TfrmDemoMemo::FormShow() {
  QSize text = BubbleTextSize(m_metrics, BubbleWidthChars, BubbleHeightLines, Lines());
  BubbleWidthChars = 0;
  BubbleHeightLines = 0;
  text.setHeight(qMax(text.height(), WrappedHeight(Memo1, text.width())));
  Memo1->setGeometry(6, 6, text.width(), text.height());
  Shape1->setGeometry(1, 1, text.width() + 10, text.height() + 10);
  resize(BubbleWindowSize(text));
}

void TfrmDemoMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (onEscape) onEscape();
    return;
  }
  QWidget::keyPressEvent(event);
}
