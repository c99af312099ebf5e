#pragma once
// The demonstration's runner: one step of the running script per timer
// tick, also inside the nested loops of modal windows and message boxes. It
// carries out the scripts' steps (DemoScript.h) with synthetic input, turns
// a missing window or control into an abort that names it, suspends the
// operator's rights only while a step runs, and counts the messages shown so
// that a wait knows when its message was already answered.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

#include "demo/DemoSafety.h"
#include "demo/DemoScript.h"
#include "demo/DemoScripts.h"
#include "foundation/MessageFacade.h"

class QMessageBox;
class QTimer;
class TfrmDemoMemo;

class DemoRunner : public QObject, public DemoSteps, private MessageResponder {
  Q_OBJECT

 public:
  DemoRunner(TfrmDemoMemo* bubble, QObject* parent = nullptr);
  ~DemoRunner() override;

  enum class State { Idle, Running, Paused, Aborted };
  State state() const { return m_state; }
  QTimer* timer() const { return m_timer; }
  int phase() const { return m_phase; }
  void setSubtitlesOn(bool on) { m_subtitles = on; }
  void setDemoSet(const DemoSetInfo& set) { m_set = set; }
  // The settings the runs change and the set creation under way, journalled.
  DemoSettingsKeeper& settings() { return m_settings; }
  // Where the pointer was moved last (screen coordinates).
  QPoint pointer() const { return m_pointer; }

  // Starts the program's first phase (the set read already).
  void start(const DemoProgram& program, int intervalMs);
  // Escape on the bubble: pause or resume.
  void togglePause();
  // The stop button: the timer stops, the windows stay.
  void stop();
  // Runs one tick (the timer's slot).
  void tick();

  std::function<void()> onFinished;
  std::function<void(const QString& reason)> onAborted;

  // DemoSteps
  int number() const override { return m_program.number; }
  int step() const override { return m_step; }
  void gotoStep(int k) override { m_step = k; }
  void repeatStep() override { --m_step; }
  DemoWork& work() override { return m_work; }
  const DemoSetInfo& demoSet() const override { return m_set; }
  void refreshDemoSet() override;
  bool subtitlesOn() const override { return m_subtitles; }
  void subtitle(int lines, int chars, const QStringList& texts) override;
  void hideSubtitle() override;
  QWidget* control(const QString& window, const QString& control = {}) override;
  bool windowOpen(const QString& window) const override;
  void pointerTo(const QString& window, const QString& control) override;
  void click(const QString& window, const QString& control) override;
  void choose(const QString& window, const QString& control, int index) override;
  void chooseDemoSet(const QString& window, const QString& control) override;
  void chooseText(const QString& window, const QString& control, const QString& text, bool tick) override;
  void tickOnlyDemoSet(const QString& window, const QString& control) override;
  void setText(const QString& window, const QString& control, const QString& text) override;
  QString text(const QString& window, const QString& control) override;
  int chosenIndex(const QString& window, const QString& control) override;
  bool enabled(const QString& window, const QString& control) override;
  void setFocus(const QString& window, const QString& control) override;
  int rowCount(const QString& window, const QString& grid) override;
  int fixedRows(const QString& window, const QString& grid) override;
  void clickCell(const QString& window, const QString& grid, int col, int row) override;
  QString cell(const QString& window, const QString& grid, int col, int row) override;
  void setCell(const QString& window, const QString& grid, int col, int row, const QString& text) override;
  void setCurrentCell(const QString& window, const QString& grid, int col, int row) override;
  void setTopRow(const QString& window, const QString& grid, int row) override;
  int findRow(const QString& window, const QString& grid, int col, const QString& text, int fromRow) override;
  void key(const QString& window, const QString& control, int qtKey) override;
  void enter() override;
  void enterOnMessage() override;
  bool messageOpen() const override;
  void typeText(const QString& window, const QString& control, const QString& text) override;
  void typeIntoGrid(const QString& window, const QString& control, const QString& keyName) override;
  void waitForMessage() override;
  void message(const QString& text) override;
  void closeWindow(const QString& window) override;
  int countOnDemoSet(const QString& sql) override;
  void noteSetsBeforeCreation() override;
  void recordCreatedSet() override;
  [[noreturn]] void abort(const QString& reason) override;

  // The top-level window of a class now on screen (the main window for
  // "TfrmMain"); nullptr when none.
  static QWidget* FindWindow(const QString& windowClass);

 private:
  PromptAnswer respond(const PromptRequest& request) override;
  void runStep();
  void endPhase();
  void finish();
  void checkRunning() const;
  void giveRightsBack();
  // Enter on a message box: a question is confirmed.
  void answer(QMessageBox* box);
  class StepRights;
  friend class StepRights;

  TfrmDemoMemo* m_bubble;
  QTimer* m_timer;
  State m_state = State::Idle;
  DemoProgram m_program;
  const DemoScript* m_script = nullptr;
  int m_phase = 0;
  int m_step = 0;
  int m_run = 0;  // counts the starts, so a tick of an ended run stops quietly
  DemoWork m_work;
  DemoSetInfo m_set;
  bool m_subtitles = true;
  QPoint m_pointer;
  DemoSettingsKeeper m_settings;
  // The messages shown: all of them, and at the start of this and the last tick.
  int m_prompts = 0;
  int m_promptsAtTick = 0;
  int m_promptsAtLastTick = 0;
  int m_depth = 0;
  QString m_savedRights;
  bool m_rightsSuspended = false;
  // The modal window on screen when each step now running began.
  QList<QPointer<QWidget>> m_modalAtStep;
  MessageResponder* m_previousResponder = nullptr;
  bool m_previousWasDefault = false;
};
