// What the paired benchmarks share: a steady clock, seconds between two of
// its points, and the median of per-round figures (ratios are reported as the
// median of each round's ratio, so one disturbed round does not move them).
#pragma once

#include <benchmark/benchmark.h>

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

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `ours` and `baseline` once per iteration, alternating which goes
// first, each timed by the thread's CPU time; our time is the iteration's
// (manual) time and counter `counter` the median of the rounds' ratios.
// Register the benchmark with UseManualTime().
template <class Ours, class Baseline>
void RunPairs(benchmark::State& state, const char* counter, Ours ours, Baseline baseline) {
  std::vector<double> ratios;
  bool oursFirst = true;
  auto timed = [](auto& side) {
    const double start = ThreadSeconds();
    side();
    return ThreadSeconds() - start;
  };
  for (auto _ : state) {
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
