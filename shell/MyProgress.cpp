#include "shell/MyProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/db/LongWork.h"

TfrmProgress* frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmProgress"));
  setModal(false);

  // Without a title bar a frame shows where the window ends.
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);

  lblTitle = new QLabel(QStringLiteral("正在完成升级的后续工作，请勿中断！"), frame);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  pBar1 = new QProgressBar(frame);
  pBar1->setObjectName(QStringLiteral("pBar1"));
  pBar2 = new QProgressBar(frame);
  pBar2->setObjectName(QStringLiteral("pBar2"));
  for (QProgressBar* bar : {pBar1, pBar2}) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }

  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(8);
  layout->addWidget(lblTitle);
  layout->addWidget(pBar1);
  layout->addWidget(pBar2);
  resize(460, 118);
}

TfrmProgress::~TfrmProgress() {
  if (frmProgress == this) frmProgress = nullptr;
}

void TfrmProgress::SetPositions(int Position1, int Position2) {
  if (Position1 >= 0) pBar1->setValue(Position1);
  if (Position2 >= 0) pBar2->setValue(Position2);
  ProcessMessages();
}

void TfrmProgress::StepIt(QProgressBar* Bar) {
  // A bar that was just given a range stands below its minimum.
  Bar->setValue(qBound(Bar->minimum(), Bar->value() + 1, Bar->maximum()));
  ProcessMessages();
}

void TfrmProgress::ProcessMessages() { LetPaintEventsThrough(); }

namespace {

// Holds back, while it is installed, the events besides user input that
// could start something: timers (a timer comes again) and the window
// system's requests to close a window.
class HoldBackFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Timer:
      case QEvent::Close:
      case QEvent::Quit:
        event->ignore();
        return true;
      default:
        return false;
    }
  }
};

// How often a long statement lets the paints through.
constexpr int kPaintEveryMs = 100;

}  // namespace

void LetPaintEventsThrough() {
  HoldBackFilter holdBack;
  QCoreApplication::instance()->installEventFilter(&holdBack);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  QCoreApplication::instance()->removeEventFilter(&holdBack);
}

LongChangeProgress::LongChangeProgress(QWidget* parent) : m_parent(parent) {}

LongChangeProgress::~LongChangeProgress() { finish(); }

void LongChangeProgress::start(const QString& title, int count) {
  if (!frmProgress) {
    frmProgress = new TfrmProgress(m_parent);
    frmProgress->setWindowModality(Qt::ApplicationModal);
    frmProgress->pBar2->hide();
  }
  frmProgress->lblTitle->setText(title);
  frmProgress->pBar1->setRange(0, qMax(count, 1));  // an empty range would animate
  frmProgress->pBar1->setValue(0);
  frmProgress->show();
  frmProgress->ProcessMessages();
  if (!m_watch)
    m_watch = std::make_unique<jetdb::LongWorkWatch>(kPaintEveryMs, LetPaintEventsThrough, kPaintEveryMs);
}

void LongChangeProgress::step() {
  if (frmProgress) frmProgress->StepIt(frmProgress->pBar1);
}

void LongChangeProgress::finish() {
  m_watch.reset();
  delete frmProgress;
}
