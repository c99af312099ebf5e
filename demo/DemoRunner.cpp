#include "demo/DemoRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <exception>

#include "demo/DemoInput.h"
#include "demo/DemoTiming.h"
#include "demo/MyDemoMemo.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyMain.h"

namespace {

// A step that cannot go on: the run aborts with the mishap message.
struct DemoAbortError {
  QString reason;
};
// A tick of a run that was stopped or ended meanwhile (its modal window was
// closed by the user): it ends quietly.
struct DemoStopped {};

QString qualified(const QString& window, const QString& control) {
  return control.isEmpty() ? window : window + QLatin1Char('.') + control;
}

}  // namespace

// The operator's rights are suspended only while a step runs (nested steps
// inside a modal window included), never between steps, and no longer once
// the run has ended while a window it opened is still open.
class DemoRunner::StepRights {
 public:
  explicit StepRights(DemoRunner& runner) : m_runner(runner) {
    if (m_runner.m_depth++ == 0) {
      m_runner.m_savedRights = OperatorRights;
      m_runner.m_rightsSuspended = true;
      OperatorRights.clear();
    }
  }
  ~StepRights() {
    if (--m_runner.m_depth == 0) m_runner.giveRightsBack();
  }

 private:
  DemoRunner& m_runner;
};

void DemoRunner::giveRightsBack() {
  if (!m_rightsSuspended) return;
  m_rightsSuspended = false;
  OperatorRights = m_savedRights;
}

DemoRunner::DemoRunner(TfrmDemoMemo* bubble, QObject* parent)
    : QObject(parent), m_bubble(bubble), m_timer(new QTimer(this)) {
  // The step runs from the event queue, not from the timer's own event: a
  // timer does not fire again while its handler runs, and a step may wait in
  // a modal window for the following ones.
  connect(m_timer, &QTimer::timeout, this,
          [this] { QMetaObject::invokeMethod(this, &DemoRunner::tick, Qt::QueuedConnection); });
  m_previousResponder = CurrentMessageResponder();
  SetMessageResponder(nullptr);
  m_previousWasDefault = CurrentMessageResponder() == m_previousResponder;
  SetMessageResponder(this);
}

DemoRunner::~DemoRunner() {
  m_timer->stop();
  if (CurrentMessageResponder() == this)
    SetMessageResponder(m_previousWasDefault ? nullptr : m_previousResponder);
}

PromptAnswer DemoRunner::respond(const PromptRequest& request) {
  ++m_prompts;
  MessageResponder* next = m_previousResponder;
  if (m_previousWasDefault) {
    // The default may have been replaced meanwhile (the program installs its dialogs).
    SetMessageResponder(nullptr);
    next = CurrentMessageResponder();
    SetMessageResponder(this);
  }
  return next->respond(request);
}

void DemoRunner::start(const DemoProgram& program, int intervalMs) {
  m_program = program;
  m_script = FindDemoScript(program.phases.value(0));
  m_phase = 1;
  m_step = 0;
  m_work = DemoWork{};
  ++m_run;
  m_state = State::Running;
  m_promptsAtTick = m_promptsAtLastTick = m_prompts;
  m_timer->setInterval(intervalMs);
  m_timer->start();
}

void DemoRunner::togglePause() {
  if (m_state == State::Running) {
    m_state = State::Paused;
    m_timer->stop();
  } else if (m_state == State::Paused) {
    m_state = State::Running;
    m_timer->start();
  }
}

void DemoRunner::stop() {
  m_timer->stop();
  m_state = State::Idle;
  ++m_run;
  giveRightsBack();
}

void DemoRunner::checkRunning() const {
  if (m_state != State::Running) throw DemoStopped{};
}

void DemoRunner::tick() {
  if (m_state != State::Running) return;
  // Inside a step, the next one runs only in a window that step opened
  // modally; never inside a loop of the step's own that lets events through
  // (the set creation's progress), where the program is half-way.
  QWidget* modal = QApplication::activeModalWidget();
  if (!m_modalAtStep.isEmpty() && m_modalAtStep.last() == modal) return;
  m_modalAtStep.append(modal);
  const int run = m_run;
  m_promptsAtLastTick = m_promptsAtTick;
  m_promptsAtTick = m_prompts;
  QString failure;
  {
    StepRights rights(*this);
    try {
      runStep();
    } catch (const DemoStopped&) {
    } catch (const DemoAbortError& e) {
      failure = e.reason;
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
  }
  m_modalAtStep.removeLast();
  if (!failure.isNull() && run == m_run && m_state == State::Running) {
    m_timer->stop();
    m_state = State::Aborted;
    ++m_run;
    giveRightsBack();
    if (onAborted) onAborted(failure);
  }
}

void DemoRunner::runStep() {
  const bool first = m_step == 0 && m_phase == 1;
  ++m_step;
  if (first) hideSubtitle();
  if (!m_script) {
    finish();
    return;
  }
  const int run = m_run;
  m_script->run(*this, m_step);
  if (run == m_run && m_state == State::Running && m_step >= m_script->lastStep) endPhase();
}

void DemoRunner::endPhase() {
  ++m_phase;
  m_step = 0;
  m_work.clearPhase();
  m_script = FindDemoScript(m_program.phases.value(m_phase - 1));
  if (!m_script) {
    finish();
    return;
  }
  refreshDemoSet();
}

void DemoRunner::finish() {
  m_timer->stop();
  m_state = State::Idle;
  ++m_run;
  giveRightsBack();
  if (onFinished) onFinished();
}

void DemoRunner::abort(const QString& reason) { throw DemoAbortError{reason}; }

void DemoRunner::refreshDemoSet() {
  const bool vouchers = m_set.HasVouchers;
  m_set = ReadDemoSet(RecordedDemoSetId());
  m_set.HasVouchers = vouchers && m_set.Found;
}

// ---------------------------------------------------------------------------
// Windows and controls

QWidget* DemoRunner::FindWindow(const QString& windowClass) {
  if (windowClass == QLatin1String("TfrmMain")) return frmMain;
  if (!windowClass.startsWith(QLatin1String("Tfrm"))) return nullptr;
  const QString name = QStringLiteral("frm") + windowClass.mid(4);
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != name || !w->isVisible()) continue;
    found = w;
    if (w == QApplication::activeModalWidget()) break;
  }
  return found;
}

bool DemoRunner::windowOpen(const QString& window) const { return FindWindow(window) != nullptr; }

QWidget* DemoRunner::control(const QString& window, const QString& name) {
  checkRunning();
  QWidget* w = FindWindow(window);
  if (!w) abort(window);
  if (name.isEmpty()) return w;
  QWidget* c = w->findChild<QWidget*>(name);
  if (!c) abort(qualified(window, name));
  return c;
}

void DemoRunner::subtitle(int lines, int chars, const QStringList& texts) {
  if (!m_subtitles || !m_bubble) return;
  m_bubble->hide();
  m_bubble->BubbleHeightLines = lines;
  m_bubble->BubbleWidthChars = chars;
  m_bubble->ShowLines(texts);
}

void DemoRunner::hideSubtitle() {
  if (m_bubble) m_bubble->hide();
}

void DemoRunner::pointerTo(const QString& window, const QString& name) {
  QWidget* c = control(window, name);
  m_pointer = SendPointerTo(c);
  if (!m_bubble) return;
  const QScreen* screen = c->screen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
  m_bubble->move(BubblePlace(m_pointer, m_bubble->size(), screenSize));
}

void DemoRunner::click(const QString& window, const QString& name) {
  QWidget* c = control(window, name);
  // A user cannot reach a window that another modal window blocks; the run
  // has lost its way and must not act behind that window's back.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && c->window() != modal)
    abort(qualified(window, name) + QStringLiteral(" / ") + modal->objectName());
  if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->isEnabled()) abort(qualified(window, name));
  SendClick(c);
  checkRunning();
}

void DemoRunner::choose(const QString& window, const QString& name, int index) {
  QWidget* c = control(window, name);
  QAbstractButton* button = nullptr;
  if (auto* group = qobject_cast<RadioGroup*>(c)) {
    button = group->button(index);
  } else if (auto* box = qobject_cast<QGroupBox*>(c)) {
    const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>();
    if (index >= 0 && index < radios.size()) button = radios.at(index);
  } else if (SelectListItemByIndex(c, index, false)) {
    return;
  }
  if (!button) abort(qualified(window, name) + QStringLiteral("[%1]").arg(index));
  if (!button->isChecked()) SendClick(button);
  checkRunning();
}

void DemoRunner::chooseDemoSet(const QString& window, const QString& name) {
  QWidget* c = control(window, name);
  QStringList listed;
  if (auto* combo = qobject_cast<QComboBox*>(c)) {
    for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
  } else if (auto* list = qobject_cast<QListWidget*>(c)) {
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
  }
  const int index = m_set.Found ? DemoSetListIndex(listed, m_set.Id) : -1;
  if (index < 0) abort(qualified(window, name) + QStringLiteral("：") + QStringLiteral("演示账套"));
  SelectListItemByIndex(c, index, false);
  checkRunning();
}

void DemoRunner::chooseText(const QString& window, const QString& name, const QString& text, bool tick) {
  QWidget* c = control(window, name);
  if (text.trimmed().isEmpty()) {
    if (auto* list = qobject_cast<QListWidget*>(c); list && tick) {
      tickOnlyDemoSet(window, name);
      return;
    }
    chooseDemoSet(window, name);
    return;
  }
  SelectListItemByText(c, text, tick);
  checkRunning();
}

void DemoRunner::tickOnlyDemoSet(const QString& window, const QString& name) {
  auto* list = qobject_cast<QListWidget*>(control(window, name));
  if (!list) abort(qualified(window, name));
  QStringList listed;
  for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
  const int index = m_set.Found ? DemoSetListIndex(listed, m_set.Id) : -1;
  if (index < 0) abort(qualified(window, name) + QStringLiteral("：") + QStringLiteral("演示账套"));
  // Every other set unticked first: a run over the ticked sets touches only ours.
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
  list->setCurrentRow(index);
}

void DemoRunner::setText(const QString& window, const QString& name, const QString& value) {
  QWidget* c = control(window, name);
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    e->setText(value);
  } else if (auto* l = qobject_cast<QLabel*>(c)) {
    l->setText(value);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
    p->setPlainText(value);
  } else {
    abort(qualified(window, name));
  }
}

QString DemoRunner::text(const QString& window, const QString& name) {
  QWidget* c = control(window, name);
  if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text();
  if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentText();
  return {};
}

int DemoRunner::chosenIndex(const QString& window, const QString& name) {
  QWidget* c = control(window, name);
  if (auto* group = qobject_cast<RadioGroup*>(c)) return group->itemIndex();
  if (auto* box = qobject_cast<QGroupBox*>(c)) {
    const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
      if (radios.at(i)->isChecked()) return i;
    return -1;
  }
  if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(c)) return list->currentRow();
  abort(qualified(window, name));
  return -1;
}

bool DemoRunner::enabled(const QString& window, const QString& name) {
  return control(window, name)->isEnabled();
}

void DemoRunner::setFocus(const QString& window, const QString& name) {
  control(window, name)->setFocus(Qt::OtherFocusReason);
}

namespace {

StringGrid* asGrid(QWidget* c) { return qobject_cast<StringGrid*>(c); }

}  // namespace

int DemoRunner::rowCount(const QString& window, const QString& grid) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g) abort(qualified(window, grid));
  return g->rowCount();
}

int DemoRunner::fixedRows(const QString& window, const QString& grid) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g) abort(qualified(window, grid));
  return g->fixedRows();
}

void DemoRunner::clickCell(const QString& window, const QString& grid, int col, int row) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g || row < 0 || row >= g->rowCount() || col < 0 || col >= g->columnCount())
    abort(qualified(window, grid) + QStringLiteral("[%1,%2]").arg(col).arg(row));
  g->setCurrentCell(row, col);
  g->scrollToCell(row, col);
  const QRect r = g->visualCellRect(row, col);
  if (r.isValid())
    SendClickAt(g->viewport(), r.center());
  else
    Q_EMIT g->cellClicked(row, col);
  checkRunning();
}

QString DemoRunner::cell(const QString& window, const QString& grid, int col, int row) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g) abort(qualified(window, grid));
  return g->cell(col, row);
}

void DemoRunner::setCell(const QString& window, const QString& grid, int col, int row, const QString& value) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g || row < 0 || row >= g->rowCount() || col < 0 || col >= g->columnCount())
    abort(qualified(window, grid) + QStringLiteral("[%1,%2]").arg(col).arg(row));
  g->setCell(col, row, value);
  g->viewport()->update();
}

void DemoRunner::setCurrentCell(const QString& window, const QString& grid, int col, int row) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g || row < 0 || row >= g->rowCount() || col < 0 || col >= g->columnCount())
    abort(qualified(window, grid) + QStringLiteral("[%1,%2]").arg(col).arg(row));
  g->setCurrentCell(row, col);
}

void DemoRunner::setTopRow(const QString& window, const QString& grid, int row) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g) abort(qualified(window, grid));
  if (row >= 0 && row < g->rowCount())
    g->scrollToCell(row, qMax(0, g->currentColumn()), QAbstractItemView::PositionAtTop);
}

int DemoRunner::findRow(const QString& window, const QString& grid, int col, const QString& value,
                        int fromRow) {
  StringGrid* g = asGrid(control(window, grid));
  if (!g) abort(qualified(window, grid));
  for (int r = qMax(0, fromRow); r < g->rowCount(); ++r)
    if (g->cell(col, r) == value) return r;
  return -1;
}

// ---------------------------------------------------------------------------
// Keys and messages

void DemoRunner::key(const QString& window, const QString& name, int qtKey) {
  QWidget* c = control(window, name);
  c->setFocus(Qt::OtherFocusReason);
  // A grid takes its keys in the cell view.
  QWidget* target = c;
  if (auto* g = asGrid(c)) target = g->viewport()->hasFocus() ? g->viewport() : g;
  SendKey(target, qtKey);
  checkRunning();
}

void DemoRunner::enter() {
  checkRunning();
  QWidget* target = QApplication::activeModalWidget();
  if (auto* box = qobject_cast<QMessageBox*>(target)) {
    answer(box);
    checkRunning();
    return;
  }
  if (QWidget* f = QApplication::focusWidget()) target = f;
  if (!target) target = QApplication::activeWindow();
  if (target) SendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  checkRunning();
}

void DemoRunner::answer(QMessageBox* box) {
  // The scripts' Enter confirms, as a question's first button did; here a
  // question's default is 否, so its 是 is pressed as a user presses it.
  if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
    SendClick(yes);
    return;
  }
  SendKey(box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

bool DemoRunner::messageOpen() const {
  QWidget* modal = QApplication::activeModalWidget();
  return qobject_cast<QMessageBox*>(modal) && modal->windowTitle() == MessageTitle();
}

void DemoRunner::enterOnMessage() {
  checkRunning();
  if (messageOpen()) answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
  checkRunning();
}

void DemoRunner::typeText(const QString& window, const QString& name, const QString& value) {
  QWidget* c = control(window, name);
  if (!c->isAncestorOf(QApplication::focusWidget())) c->setFocus(Qt::OtherFocusReason);
  for (const QChar ch : value) {
    // The first key may open a cell's editor: the next ones go to it.
    QWidget* target = c;
    if (auto* g = asGrid(c)) {
      target = g->viewport();
      for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) target = e;
    }
    SendKey(target, CharToVirtualKey(ch), Qt::NoModifier, QString(ch));
  }
  checkRunning();
}

void DemoRunner::typeIntoGrid(const QString& window, const QString& name, const QString& keyName) {
  QWidget* c = control(window, name);
  c->setFocus(Qt::OtherFocusReason);
  QWidget* target = c;
  QPoint at = c->rect().center();
  if (auto* g = asGrid(c)) {
    target = g->viewport();
    const QRect r = g->visualCellRect(g->currentRow(), g->currentColumn());
    at = r.isValid() ? r.center() : target->rect().center();
  }
  SendClickAt(target, at);
  const NamedKey k = KeyOfName(keyName);
  if (k.click)
    SendClickAt(target, at);
  else if (k.known)
    SendKey(target, k.key, k.modifiers);
  checkRunning();
}

void DemoRunner::waitForMessage() {
  checkRunning();
  if (messageOpen()) {
    answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    return;
  }
  // Answered already (a responder that shows no box) during the step before.
  if (m_promptsAtTick > m_promptsAtLastTick) return;
  repeatStep();
}

void DemoRunner::message(const QString& value) {
  checkRunning();
  ShowMessage(value);
}

void DemoRunner::closeWindow(const QString& window) {
  control(window)->close();
  checkRunning();
}

int DemoRunner::countOnDemoSet(const QString& sql) {
  checkRunning();
  if (!m_set.Found || m_set.DbName.isEmpty()) abort(QStringLiteral("演示账套"));
  return QueryRecordCount(m_set.DbName, sql);
}

void DemoRunner::noteSetsBeforeCreation() {
  // In the journal before the wizard creates: a process ending before the
  // set is recorded leaves it to the next start to record.
  if (!m_settings.beginSetCreation(AccountSetIds())) abort(QStringLiteral("cw.ini"));
}

void DemoRunner::recordCreatedSet() {
  const int id = NewDemoSetId(m_settings.journal().setsBefore);
  // The wizard refused (a set of that name is there, not ours): stop here
  // rather than go on with no set or another one.
  if (id <= 0) {
    m_settings.endSetCreation();
    abort(QStringLiteral("TfrmZtAdd.ButtonD2：演示账套"));
  }
  // Recorded before the journal forgets the creation.
  if (!RecordDemoSetId(id)) abort(QStringLiteral("cw.ini"));
  m_settings.endSetCreation();
  refreshDemoSet();
}
