#pragma once
// The step vocabulary of the demonstration scripts.
//
// How a script is written: one source file DemoScript_<Name>.cpp defines a
// function returning a DemoScript (declared in demo/DemoScripts.h and listed
// in DemoScripts()). Its run function is called once per timer tick with the
// step counter already advanced, so it is a switch over the step numbers: a
// number without a case is a pause of one tick. The script reaches the
// program only through DemoSteps: it names windows by their class
// ("TfrmJcKjFz", the main window "TfrmMain") and controls by their object
// name; a window or control that is not there aborts the run with its name.
// Every window and control a script names goes into its controls list, which
// the contract test checks against the real windows. Composed
// demonstrations and the phases they run are listed in DemoScripts.cpp.
//
//   DemoScript ScriptExample() {
//     DemoScript s;
//     s.name = QStringLiteral("DemoExample");
//     s.lastStep = 3;
//     s.controls = {{"TfrmMain", "LabelB"}, {"TfrmMain", "Image1"}, {"TfrmJcKjFz", "btnClose"}};
//     s.run = [](DemoSteps& d, int step) {
//       switch (step) {
//         case 1: d.pointerTo("TfrmMain", "LabelB"); break;
//         case 2: d.click("TfrmMain", "Image1"); break;  // returns when a later tick closed it
//         case 3: d.click("TfrmJcKjFz", "btnClose"); break;
//       }
//     };
//     return s;
//   }

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "demo/DemoSet.h"

class QWidget;

// Work fields of the scripts. The integers and StepFlag are cleared at each
// phase change; CurrentLine and CurrentVoucher only when a demonstration
// starts.
struct DemoWork {
  int CurrentLine = 0;
  int CurrentVoucher = 0;
  int LoopIndex = 0;
  int SavedValue = 0;
  int RememberedRow = 0;
  bool StepFlag = false;
  QString LineAttribute;
  void clearPhase() {
    LoopIndex = SavedValue = RememberedRow = 0;
    StepFlag = false;
  }
};

struct DemoControlRef {
  QString window;   // the window's class name, "TfrmMain" for the main window
  QString control;  // the control's object name; empty: the window itself
};

class DemoSteps {
 public:
  virtual ~DemoSteps() = default;

  // The running demonstration's number, the step counter.
  virtual int number() const = 0;
  virtual int step() const = 0;
  // step := k: the next tick runs step k + 1.
  virtual void gotoStep(int k) = 0;
  // The same step runs again at the next tick.
  virtual void repeatStep() = 0;
  virtual DemoWork& work() = 0;
  // The demonstration set as last read (by its recorded id).
  virtual const DemoSetInfo& demoSet() const = 0;
  // Reads the recorded set again.
  virtual void refreshDemoSet() = 0;
  virtual bool subtitlesOn() const = 0;

  // Subtitle of lines × chars (only while subtitles are on); hide.
  virtual void subtitle(int lines, int chars, const QStringList& texts) = 0;
  virtual void hideSubtitle() = 0;

  // The control (or the window when control is empty); aborts the run,
  // naming it, when it is not there.
  virtual QWidget* control(const QString& window, const QString& control = {}) = 0;
  virtual bool windowOpen(const QString& window) const = 0;

  // The pointer moves onto the control's centre (the widgets there see the
  // pointer enter) and the bubble goes beside it.
  virtual void pointerTo(const QString& window, const QString& control) = 0;
  // A left click on the control's centre. A click that opens a modal window
  // returns when a later tick has closed it.
  virtual void click(const QString& window, const QString& control) = 0;
  // The entry of a radio group, list or combo box becomes the chosen one as
  // a user chooses it (a combo box's selection handler runs).
  virtual void choose(const QString& window, const QString& control, int index) = 0;
  // Chooses the demonstration set, by its id, in the window's set list; a
  // list without it aborts the run: the scripts never work on another set.
  virtual void chooseDemoSet(const QString& window, const QString& control) = 0;
  // The entry whose text equals text (a blank text: the demonstration set);
  // nothing when there is none. With tick a check list's entry is ticked.
  virtual void chooseText(const QString& window, const QString& control, const QString& text, bool tick) = 0;
  // Only the demonstration set ticked in a check list of sets.
  virtual void tickOnlyDemoSet(const QString& window, const QString& control) = 0;
  virtual void setText(const QString& window, const QString& control, const QString& text) = 0;
  virtual QString text(const QString& window, const QString& control) = 0;
  // The chosen entry of a radio group, list or combo box; -1 for none.
  virtual int chosenIndex(const QString& window, const QString& control) = 0;
  virtual bool enabled(const QString& window, const QString& control) = 0;
  virtual void setFocus(const QString& window, const QString& control) = 0;

  // Grids.
  virtual int rowCount(const QString& window, const QString& grid) = 0;
  virtual int fixedRows(const QString& window, const QString& grid) = 0;
  // A click on the cell (the grid's click handler runs).
  virtual void clickCell(const QString& window, const QString& grid, int col, int row) = 0;
  virtual QString cell(const QString& window, const QString& grid, int col, int row) = 0;
  virtual void setCell(const QString& window, const QString& grid, int col, int row, const QString& text) = 0;
  virtual void setCurrentCell(const QString& window, const QString& grid, int col, int row) = 0;
  virtual void setTopRow(const QString& window, const QString& grid, int row) = 0;
  // The first row from fromRow whose column col holds exactly text; -1.
  virtual int findRow(const QString& window, const QString& grid, int col, const QString& text,
                      int fromRow) = 0;

  // Keys: a press and release sent to the control; Enter to whatever has the
  // focus (a message box first); each character of a text as a key. Enter
  // on a question confirms it: its 是 is pressed (its default is 否).
  virtual void key(const QString& window, const QString& control, int qtKey) = 0;
  virtual void enter() = 0;
  // Enter to the program's message box on screen; nothing when none is
  // (a stray Enter would press a window's default button).
  virtual void enterOnMessage() = 0;
  virtual bool messageOpen() const = 0;
  virtual void typeText(const QString& window, const QString& control, const QString& text) = 0;
  // Focus and a click, then the named key ("LBUTTON", "RETURN", "F5" ...).
  virtual void typeIntoGrid(const QString& window, const QString& control, const QString& keyName) = 0;

  // The wait step: a message box on screen gets Enter; when the action
  // before showed its message and it was answered already, the wait is
  // over; otherwise the step runs again at the next tick.
  virtual void waitForMessage() = 0;
  // A message of the demonstration's own.
  virtual void message(const QString& text) = 0;
  virtual void closeWindow(const QString& window) = 0;

  // Rows of a query on the demonstration set's database.
  virtual int countOnDemoSet(const QString& sql) = 0;

  // The set creation: notes the sets that exist before the wizard's "确定",
  // and records the one it added as the demonstration set; aborts when it
  // added none.
  virtual void noteSetsBeforeCreation() = 0;
  virtual void recordCreatedSet() = 0;

  // Stops the run with the mishap message; the reason is named in it.
  [[noreturn]] virtual void abort(const QString& reason) = 0;
};

struct DemoScript {
  QString name;
  // The script ends when a tick has run this step (or jumped past it).
  int lastStep = 0;
  std::function<void(DemoSteps&, int step)> run;
  QList<DemoControlRef> controls;
};
