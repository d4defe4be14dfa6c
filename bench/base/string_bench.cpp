// CString::Format against the C library's snprintf on the same
// narrow-equivalent formats (the baseline builds a string object too, as
// Format does). Each case is a pair: 10^4 formats on each side per
// iteration, alternating which goes first, timed by the thread's CPU time;
// counter "x_snprintf" is the median of the iterations' ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/base/cstring.h"

namespace {

enum Case { kInt, kFloat, kMixed, kPadded, kLongString };
const char* kNames[] = {"int", "float", "mixed", "padded", "long_string"};

const char16_t* const kWideLong = u"The quick brown fox jumps over the lazy dog, again and again and again";
const char* const kNarrowLong = "The quick brown fox jumps over the lazy dog, again and again and again";

constexpr int kCalls = 10000;

void FormatOnce(Case c, int i) {
  CString s;
  switch (c) {
    case kInt:
      s.Format(u"%d", 123456 + i);
      break;
    case kFloat:
      s.Format(u"%.3f", 3.14159 * i);
      break;
    case kMixed:
      s.Format(u"%s=%d (0x%08X)", u"count", i, i);
      break;
    case kPadded:
      s.Format(u"[%-12s|%+10d|%10.4e]", u"name", -i, 1.5 * i);
      break;
    case kLongString:
      s.Format(u"%s: %s", kWideLong, kWideLong);
      break;
  }
  benchmark::DoNotOptimize(s.GetString());
}

void SnprintfOnce(Case c, int i) {
  char buf[256];
  int n = 0;
  switch (c) {
    case kInt:
      n = std::snprintf(buf, sizeof buf, "%d", 123456 + i);
      break;
    case kFloat:
      n = std::snprintf(buf, sizeof buf, "%.3f", 3.14159 * i);
      break;
    case kMixed:
      n = std::snprintf(buf, sizeof buf, "%s=%d (0x%08X)", "count", i, i);
      break;
    case kPadded:
      n = std::snprintf(buf, sizeof buf, "[%-12s|%+10d|%10.4e]", "name", -i, 1.5 * i);
      break;
    case kLongString:
      n = std::snprintf(buf, sizeof buf, "%s: %s", kNarrowLong, kNarrowLong);
      break;
  }
  std::string s(buf, static_cast<std::size_t>(n));
  benchmark::DoNotOptimize(s.data());
}

void BM_Format(benchmark::State& state) {
  const auto c = static_cast<Case>(state.range(0));
  state.SetLabel(kNames[c]);
  RunPairs(
      state, "x_snprintf",
      [c] {
        for (int i = 0; i < kCalls; ++i) FormatOnce(c, i);
      },
      [c] {
        for (int i = 0; i < kCalls; ++i) SnprintfOnce(c, i);
      });
}

}  // namespace

BENCHMARK(BM_Format)
    ->DenseRange(kInt, kLongString)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(BenchIterations(21));
