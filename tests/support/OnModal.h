#pragma once
// Answers a modal window from a test: runs f once on the next modal window of
// class T while the code that opened it waits; the watch ends with owner.
// It waits for the window to become active first: on a loaded machine the
// focus a test checks arrives only then.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

template <typename T>
void onModal(QObject* owner, std::function<void(T*)> f) {
  auto* timer = new QTimer(owner);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, f] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      // The widget's own activation, not its native window's: that one counts
      // as active through its parent while the menu that opened it still is.
      if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }, 2000)) {
        // the checks that follow say what is wrong
      }
      f(w);
    }
  });
  timer->start();
}
