// What the paired benchmarks share: a steady clock, seconds between two of
// its points, and the median of per-round figures (ratios are reported as the
// median of each round's ratio, so one disturbed round does not move them).
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <vector>

using BenchClock = std::chrono::steady_clock;

inline double Seconds(BenchClock::time_point a, BenchClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The calling thread's CPU time in seconds: on a loaded machine the time
// the thread waited for a core is not counted against either side.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Gives every free page of the heap back to the system, so that the side
// run next starts on fresh memory as a program's start does, and pays for
// its own pages: without it a side that runs after another has freed
// megabytes finds them warm and the other side pays for its first touches.
inline void ReleaseFreeHeap() { malloc_trim(0); }

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `ours` and `baseline` once per iteration, alternating which goes
// first, each timed by the thread's CPU time; our time is the iteration's
// (manual) time and counter `counter` the median of the rounds' ratios.
// `between`, if given, runs before each round outside the timing (to put
// both sides back where a round starts). Register the benchmark with
// UseManualTime().
struct NothingBetween {
  void operator()() const {}
};
template <class Ours, class Baseline, class Between = NothingBetween>
void RunPairs(benchmark::State& state, const char* counter, Ours ours, Baseline baseline, Between between = {}) {
  std::vector<double> ratios;
  bool oursFirst = true;
  auto timed = [](auto& side) {
    const double start = ThreadSeconds();
    side();
    return ThreadSeconds() - start;
  };
  for (auto _ : state) {
    between();
    double o, b;
    if (oursFirst) {
      o = timed(ours);
      b = timed(baseline);
    } else {
      b = timed(baseline);
      o = timed(ours);
    }
    oursFirst = !oursFirst;
    ratios.push_back(b > 0 ? o / b : 0);
    state.SetIterationTime(o);
  }
  state.counters[counter] = Median(ratios);
}
