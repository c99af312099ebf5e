#pragma once
// Processor time for the benchmarks: on a shared machine, waiting for a
// processor that other work holds would otherwise count against whichever
// side ran at that moment.

#include <sys/resource.h>

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

// Processor time (user and system) of this process and its finished children.
inline double processorSeconds() {
  auto of = [](int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return of(RUSAGE_SELF) + of(RUSAGE_CHILDREN);
}

// The best of several runs.
inline double seconds(const std::function<void()>& f, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double start = processorSeconds();
    f();
    best = std::min(best, processorSeconds() - start);
  }
  return best;
}

// Processor and wall seconds of one run.
struct Timing {
  double cpu = 0, wall = 0;
};
inline Timing Timed(const std::function<void()>& f) {
  QElapsedTimer w;
  w.start();
  const double start = processorSeconds();
  f();
  return {processorSeconds() - start, double(w.nsecsElapsed()) / 1e9};
}

// The median of the runs' figures.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
