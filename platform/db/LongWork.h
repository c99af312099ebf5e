#pragma once
// Noticing a long statement while it runs. A window that waits on the data
// layer can tell the user it is busy only from inside the statement (its
// event loop does not run meanwhile), and only when the wait is long enough
// to be seen: a note painted for a quick load is a flash.

#include <QElapsedTimer>
#include <functional>

struct sqlite3;

namespace jetdb {

// While a watch lives, statements run on this thread call `onLong` once,
// from inside the statement, when `afterMs` have passed since the watch
// began; with `everyMs` above 0, again each time `everyMs` have passed since
// its last call (a window kept painted through a long change, at a bounded
// rate). `onLong` must not run statements. A watch made while another lives
// replaces it until it ends, whichever of the two ends first.
class LongWorkWatch {
 public:
  LongWorkWatch(int afterMs, std::function<void()> onLong, int everyMs = 0);
  ~LongWorkWatch();
  LongWorkWatch(const LongWorkWatch&) = delete;
  LongWorkWatch& operator=(const LongWorkWatch&) = delete;

  bool fired() const { return m_fired; }

 private:
  static int tick(void*);
  friend void watchLongWork(sqlite3* db);
  QElapsedTimer m_clock;
  int m_afterMs;
  std::function<void()> m_onLong;
  int m_everyMs;
  qint64 m_lastMs = 0;
  bool m_fired = false;
  LongWorkWatch* m_outer;
};

// Lets the watches of this thread see the statements of `db`.
void watchLongWork(sqlite3* db);

}  // namespace jetdb
