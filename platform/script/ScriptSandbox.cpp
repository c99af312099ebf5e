#include "platform/script/ScriptSandbox.h"

#include <QJSEngine>
#include <QJSValue>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace script {

namespace {

// Interrupts the engine when the evaluation outlasts the limit; the engine
// takes the interruption from another thread.
class Watchdog {
 public:
  Watchdog(QJSEngine& engine, int limitMs)
      : m_thread([this, &engine, limitMs] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_done.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_finished; })) {
            m_fired = true;
            engine.setInterrupted(true);
          }
        }) {}
  ~Watchdog() { finish(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Stops the watch; true when the limit had been reached.
  bool finish() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_finished = true;
    }
    m_done.notify_one();
    if (m_thread.joinable()) m_thread.join();
    return m_fired;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
  bool m_fired = false;
  std::thread m_thread;  // last: starts once the members above exist
};

}  // namespace

SandboxResult evaluateSandboxed(const QString& expression, const SandboxLimits& limits) {
  SandboxResult r;
  if (expression.size() > limits.maxLength) {
    r.error = QStringLiteral("expression longer than %1 characters").arg(limits.maxLength);
    return r;
  }
  for (QChar c : expression) {
    if (!limits.allowedCharacters.contains(c)) {
      r.error = QStringLiteral("character U+%1 not allowed").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      return r;
    }
  }
  if (expression.trimmed().isEmpty()) {
    r.error = QStringLiteral("empty expression");
    return r;
  }

  QJSEngine engine;  // a global object of its own, dropped with the engine
  QJSValue value;
  bool timedOut = false;
  {
    Watchdog watchdog(engine, limits.timeLimitMs);
    // The directive and the expression are separate lines: an expression
    // ending in a line comment cannot swallow anything that follows.
    value = engine.evaluate(QStringLiteral("'use strict';\n") + expression);
    timedOut = watchdog.finish();
  }
  if (timedOut) {
    r.error = QStringLiteral("time limit of %1 ms reached").arg(limits.timeLimitMs);
    return r;
  }
  if (value.isError() || engine.hasError()) {
    r.error = value.toString();
    return r;
  }
  r.ok = true;
  r.text = value.toString();
  r.number = value.toNumber();
  r.boolean = value.toBool();
  if (value.isNumber())
    r.kind = ResultKind::Number;
  else if (value.isBool())
    r.kind = ResultKind::Boolean;
  return r;
}

}  // namespace script
