#include "tests/support/ScriptedResponder.h"

#include <QTest>

ScriptedResponder::ScriptedResponder() { SetMessageResponder(this); }

ScriptedResponder::~ScriptedResponder() { SetMessageResponder(nullptr); }

void ScriptedResponder::enqueue(Slot slot, PromptAnswer answer) {
  m_queue.enqueue({slot, std::move(answer)});
}

void ScriptedResponder::answerYes() { enqueue(Slot::YesNo, {PromptButton::Yes, {}}); }
void ScriptedResponder::answerNo() { enqueue(Slot::YesNo, {PromptButton::No, {}}); }
void ScriptedResponder::answerCancel() { enqueue(Slot::Cancel, {PromptButton::Cancel, {}}); }
void ScriptedResponder::answerPassword(const QString& password) {
  enqueue(Slot::Password, {PromptButton::Ok, password});
}
void ScriptedResponder::answerText(const QString& text) { enqueue(Slot::Text, {PromptButton::Ok, text}); }
void ScriptedResponder::answerPath(const QString& path) { enqueue(Slot::Path, {PromptButton::Ok, path}); }

void ScriptedResponder::clear() {
  m_shown.clear();
  m_requests.clear();
}

PromptAnswer ScriptedResponder::respond(const PromptRequest& r) {
  m_shown << r.text;
  m_requests << r;
  bool fits = false;
  Slot want = Slot::YesNo;
  switch (r.kind) {
    case PromptKind::Information:
    case PromptKind::Warning:
    case PromptKind::Error:
      return {};
    case PromptKind::YesNo:
      want = Slot::YesNo;
      break;
    case PromptKind::YesNoCancel:
      want = Slot::YesNo;
      break;
    case PromptKind::Password:
      want = Slot::Password;
      break;
    case PromptKind::Text:
      want = Slot::Text;
      break;
    case PromptKind::OpenFile:
    case PromptKind::SaveFile:
    case PromptKind::Folder:
      want = Slot::Path;
      break;
  }
  if (!m_queue.isEmpty()) {
    const Slot s = m_queue.head().slot;
    fits = s == want || (s == Slot::Cancel && r.kind != PromptKind::YesNo);
  }
  if (!fits) {
    m_unexpected << r.text;
    if (m_unexpected.size() == 1)
      QTest::qFail(qPrintable(QStringLiteral("unexpected prompt: ") + r.text), __FILE__, __LINE__);
    return {r.kind == PromptKind::YesNo ? PromptButton::No : PromptButton::Cancel, {}};
  }
  return m_queue.dequeue().answer;
}
