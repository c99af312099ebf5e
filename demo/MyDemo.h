#pragma once
// TfrmDemo: the guided demonstration. It lists the demonstrations; a click on
// one shrinks the window to its stop button and runs the chosen script one
// step per timer tick on the demonstration set, driving the program's real
// windows under subtitles. Closing it puts back every cw.ini setting the runs
// changed.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include "demo/DemoSafety.h"
#include "demo/DemoSet.h"
#include "foundation/widgets/FormKit.h"

class DemoRunner;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TfrmDemoMemo;

class TfrmDemo : public FormDialog {
  Q_OBJECT

 public:
  // home: the top left the main window gives it (screen coordinates). The
  // main window's link makes a new one each time, freed when it closes.
  explicit TfrmDemo(QPoint home, QWidget* parent = nullptr);
  ~TfrmDemo() override;

  void StartDemo(int number);
  void FinishDemo();
  void AbortDemo(const QString& reason);
  void RestoreWindow();
  void ShrinkToStopButton();
  void TrackBar1Change();
  void chkDspWordsClick();
  void sTxtStopClick();
  void ShowDuration(QLabel* label, int factorN);

  // Milliseconds between steps in place of the track bar's (0: the track
  // bar's); tests run the scripts fast with it.
  static int TickIntervalOverride;

  DemoRunner* Runner() const { return m_runner; }
  TfrmDemoMemo* Bubble() const { return m_bubble; }
  QRect SavedBounds() const { return m_savedBounds; }
  // The mishap message, with the missing window or control named.
  static QString MishapMessage(const QString& reason);
  // The notice the bubble shows as a run starts, 7 lines × 15 characters.
  static QStringList StartNotice();

  // What the shrunk window must keep clear of, in screen coordinates: the
  // windows the run drives, the main window waiting behind a modal one, the
  // controls of the driven windows and the bubble.
  struct StripObstacles {
    QList<QRect> driven, behind, controls;
    QRect bubble;
  };
  // Where a shrunk window of this frame size goes on the screen: clear of
  // every window and the bubble when it can be, else clear of the driven
  // windows, else of their controls, else over as little of them as can
  // be; never over the bubble while there is room beside it. Among equal
  // places it stays where it is, else it goes nearest to preferred.
  static QPoint StripPlace(QSize frame, const QRect& screen, QPoint preferred, QPoint current,
                           const StripObstacles& obstacles);

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void buildControls();
  void setDemoRunningFlags(bool on);
  void restoreCursors();
  void setStaysOnTop(bool on);
  // The shrunk window moved where StripPlace puts it, now or (later) once
  // the events under way are handled; fresh: just shrunk, from nowhere.
  void placeStrip(bool fresh = false);
  void placeStripLater();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QPushButton* sTxtStop = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLabel* lblSpeedTooFast = nullptr;
  QCheckBox* chkDspWords = nullptr;
  QCheckBox* chkDelPZ = nullptr;
  QList<QLabel*> m_durationLabels;  // in the order of DemoPrograms()
  TfrmDemoMemo* m_bubble = nullptr;
  DemoRunner* m_runner = nullptr;
  QRect m_savedBounds;
  QString m_shape1Hint;
  // The main window's own cursor, while the overview shows the hand.
  bool m_handCursor = false;
  bool m_mainHadCursor = false;
  Qt::CursorShape m_mainCursor = Qt::ArrowCursor;
  bool m_closed = false;
  // Shrunk to the stop button, following the driven windows and the bubble.
  bool m_shrunk = false;
  bool m_placePending = false;
  bool m_raise = false;  // a window was shown since the last placing
};
