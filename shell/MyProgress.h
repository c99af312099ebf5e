#pragma once
// The progress window that long steps show while they work: a centred title
// and two bars (typically an outer and an inner loop). The caller drives it:
// create it into frmProgress, set the title and the bars' maxima, show it
// (not modally), update the bars as the work goes on, delete it at the end.

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
namespace jetdb {
class LongWorkWatch;
}

class TfrmProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProgress(QWidget* parent = nullptr);
  ~TfrmProgress() override;

  // Long loops call these as they advance: each lets the window system's
  // exposures and the pending paints through (LetPaintEventsThrough) so that
  // the window stays drawn. Keystrokes and clicks wait until the work is
  // over, so that nothing starts another action halfway through.
  // Sets the bars' positions; a negative position leaves that bar as it is.
  void SetPositions(int Position1, int Position2 = -1);
  // One step forward on Bar (never beyond its maximum).
  void StepIt(QProgressBar* Bar);
  void ProcessMessages();

  QLabel* lblTitle = nullptr;
  QProgressBar* pBar1 = nullptr;
  QProgressBar* pBar2 = nullptr;

 public Q_SLOTS:
  // The window has no close button and does not close on Esc; its caller
  // deletes it when the work is done.
  void reject() override {}
};

// The window while it exists; cleared when it is deleted.
extern TfrmProgress* frmProgress;

// Lets through what keeps the shown windows drawn: the window system's
// exposures and geometry, and the pending paints and layouts. User input
// waits until the work is over; timers and requests to close a window are
// held back, so that nothing starts another action or reads the set
// halfway through a change.
void LetPaintEventsThrough();

// The progress window of a change that holds the windows for long (a chart
// change over hundreds of thousands of lines): start shows it modal over
// parent, drawn before the change's first statement, and re-titles it with
// a bar of count steps when the change starts another part; step moves the
// bar; while it is shown, a statement that runs long lets its paints
// through at a bounded rate. finish (or the end of the object) deletes it.
class LongChangeProgress {
 public:
  explicit LongChangeProgress(QWidget* parent);
  ~LongChangeProgress();
  LongChangeProgress(const LongChangeProgress&) = delete;
  LongChangeProgress& operator=(const LongChangeProgress&) = delete;

  void start(const QString& title, int count);
  void step();
  void finish();

 private:
  QWidget* m_parent;
  std::unique_ptr<jetdb::LongWorkWatch> m_watch;
};
