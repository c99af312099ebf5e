#include "platform/db/LongWork.h"

#include <sqlite3.h>

#include <utility>

namespace jetdb {
namespace {

thread_local LongWorkWatch* t_watch = nullptr;

// Virtual machine steps between looks at the clock: a fraction of a
// millisecond of work, so that the note comes in time and the look costs
// nothing that can be measured.
constexpr int kStepsBetweenLooks = 1000;

}  // namespace

int LongWorkWatch::tick(void*) {
  LongWorkWatch* w = t_watch;
  if (!w) return 0;
  const qint64 now = w->m_clock.elapsed();
  if (w->m_fired ? w->m_everyMs <= 0 || now - w->m_lastMs < w->m_everyMs : now < w->m_afterMs) return 0;
  w->m_fired = true;
  w->m_lastMs = now;
  w->m_onLong();
  return 0;  // never ends the statement
}

LongWorkWatch::LongWorkWatch(int afterMs, std::function<void()> onLong, int everyMs)
    : m_afterMs(afterMs), m_onLong(std::move(onLong)), m_everyMs(everyMs), m_outer(t_watch) {
  m_clock.start();
  t_watch = this;
}

LongWorkWatch::~LongWorkWatch() {
  // Watches usually end in the order opposite to their start; one that ends
  // early (its window closed first) is taken out of the chain where it is.
  LongWorkWatch** link = &t_watch;
  while (*link && *link != this) link = &(*link)->m_outer;
  if (*link) *link = m_outer;
}

void watchLongWork(sqlite3* db) {
  sqlite3_progress_handler(db, kStepsBetweenLooks, LongWorkWatch::tick, nullptr);
}

}  // namespace jetdb
