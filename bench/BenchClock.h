#pragma once
// Processor time for the benchmarks: on a shared machine, waiting for a
// processor that other work holds would otherwise count against whichever
// side ran at that moment.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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
struct Spent {
  double cpu = 0;
  double wall = 0;
};

inline Spent spent(const std::function<void()>& f) {
  const double cpu = processorSeconds();
  const auto wall = std::chrono::steady_clock::now();
  f();
  return {processorSeconds() - cpu,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
}

// The most memory this process has held at once so far, in MB.
inline double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

// A ratio against its goal, as the benchmarks print it.
inline const char* goalMet(double ratio, double goal) { return ratio <= goal ? "met" : "NOT MET"; }

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Two sides timed fairly: each once unmeasured (warm), then three rounds
// taking turns at going first; what each side spent in every round.
inline void Interleaved(const std::function<void()>& a, const std::function<void()>& b,
                        std::vector<Spent>* spentA, std::vector<Spent>* spentB) {
  a();
  b();
  for (int round = 0; round < 3; ++round) {
    if (round % 2 == 0) {
      spentA->push_back(spent(a));
      spentB->push_back(spent(b));
    } else {
      spentB->push_back(spent(b));
      spentA->push_back(spent(a));
    }
  }
}
