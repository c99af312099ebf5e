#include "platform/script/ScriptSandbox.h"

#include <QJSEngine>
#include <QJSValue>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace script {

namespace {

// One thread for the process that interrupts an engine whose evaluation
// outlasts its limit (an engine takes the interruption from another
// thread). Arming and disarming never wait for that thread to run.
class Watchdog {
 public:
  static Watchdog& instance() {
    static Watchdog w;
    return w;
  }

  void arm(QJSEngine* engine, int limitMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_engine = engine;
    m_fired = false;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    m_changed.notify_one();
  }

  // Once this returns the engine is not touched again; true when the limit
  // had been reached.
  bool disarm() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_engine = nullptr;
    return m_fired;
  }

 private:
  Watchdog() : m_thread([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_one();
    m_thread.join();
  }

  void run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
      if (!m_engine) {
        m_changed.wait(lock);
        continue;
      }
      QJSEngine* const watched = m_engine;
      const auto deadline = m_deadline;
      if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_engine == watched &&
          m_deadline == deadline) {
        m_fired = true;
        m_engine->setInterrupted(true);
        m_engine = nullptr;
      }
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  QJSEngine* m_engine = nullptr;
  std::chrono::steady_clock::time_point m_deadline;
  bool m_fired = false;
  bool m_stop = false;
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
  // "**" is the script's exponent: no arithmetic from outside means it.
  if (expression.contains(QLatin1String("**"))) {
    r.error = QStringLiteral("the exponent operator is not allowed");
    return r;
  }
  if (expression.trimmed().isEmpty()) {
    r.error = QStringLiteral("empty expression");
    return r;
  }

  QJSEngine engine;  // a global object of its own, dropped with the engine
  Watchdog& watchdog = Watchdog::instance();
  watchdog.arm(&engine, limits.timeLimitMs);
  // The directive and the expression are separate lines: an expression
  // ending in a line comment cannot swallow anything that follows.
  QStringList thrown;  // the stack of an exception, whatever was thrown
  const QJSValue value =
      engine.evaluate(QStringLiteral("'use strict';\n") + expression, QString(), 1, &thrown);
  if (watchdog.disarm()) {
    r.error = QStringLiteral("time limit of %1 ms reached").arg(limits.timeLimitMs);
    return r;
  }
  if (value.isError() || !thrown.isEmpty()) {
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
