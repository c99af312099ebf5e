#pragma once
// SetUp's prompts in a test: every text shown is recorded, questions are
// answered from a queue (a question with no queued answer fails the test),
// the folder picker gives the queued folder.

#include <QQueue>
#include <QStringList>
#include <QTest>

#include "setup/Payload.h"
#include "setup/SetupPrompts.h"

class RecordingPrompts final : public setup::Prompts {
 public:
  RecordingPrompts() { m_previous = setup::setPrompts(this); }
  ~RecordingPrompts() override { setup::setPrompts(m_previous); }
  RecordingPrompts(const RecordingPrompts&) = delete;
  RecordingPrompts& operator=(const RecordingPrompts&) = delete;

  void message(const QString&, const QString& text) override { shown << text; }
  bool askYesNo(const QString&, const QString& text) override {
    shown << text;
    if (answers.isEmpty()) {
      unexpected << text;
      return false;
    }
    return answers.dequeue();
  }
  QString chooseFolder(const QString& title) override {
    shown << title;
    return folders.isEmpty() ? QString() : folders.dequeue();
  }
  QString last() const { return shown.isEmpty() ? QString() : shown.last(); }

  QStringList shown;
  QStringList unexpected;
  QQueue<bool> answers;
  QQueue<QString> folders;

 private:
  setup::Prompts* m_previous = nullptr;
};

// The payload the build placed beside SetUp, checked once.
inline const setup::Payload& BuiltPayload() {
  static setup::Payload payload;
  static bool loaded = false;
  if (!loaded) {
    QString error;
    loaded = setup::LoadPayload(QStringLiteral(LEDGERLY_SETUP_PAYLOAD), &payload, &error);
    if (!loaded) qFatal("payload: %s", qPrintable(error));
  }
  return payload;
}
