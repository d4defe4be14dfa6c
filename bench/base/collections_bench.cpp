// CArray and CMap against std::vector and std::unordered_map, 10^6 items
// (10^4 when CI runs each benchmark once). Each benchmark is a pair: both
// sides run in every iteration, alternating which goes first, timed by the
// thread's CPU time; counter "x_std" is the median of the iterations'
// ratios (ours / std::). The layer aims to stay within 2x of the baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/base/collections.h"

namespace {

const int kItems = BenchSize(1000000);

// Keys spread like record ids: not sequential, no collisions.
std::vector<int> Keys() {
  std::vector<int> keys(kItems);
  std::uint32_t x = 12345;
  for (int i = 0; i < kItems; ++i) {
    x = x * 1664525u + 1013904223u;
    keys[i] = static_cast<int>((x & 0x7FFFFF00u) | static_cast<std::uint32_t>(i & 0xFF));
  }
  return keys;
}

void BM_Add(benchmark::State& state) {
  RunPairs(
      state, "x_std",
      [] {
        CArray<int, int> a;
        for (int i = 0; i < kItems; ++i) a.Add(i);
        benchmark::DoNotOptimize(a.GetData());
      },
      [] {
        std::vector<int> v;
        for (int i = 0; i < kItems; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
      });
}

void BM_Index(benchmark::State& state) {
  CArray<int, int> a;
  std::vector<int> v;
  for (int i = 0; i < kItems; ++i) {
    a.Add(i);
    v.push_back(i);
  }
  RunPairs(
      state, "x_std",
      [&] {
        long long sum = 0;
        for (INT_PTR i = 0; i < a.GetSize(); ++i) sum += a[i];
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        long long sum = 0;
        for (std::size_t i = 0; i < v.size(); ++i) sum += v[i];
        benchmark::DoNotOptimize(sum);
      });
}

void BM_MapInsert(benchmark::State& state) {
  const std::vector<int> keys = Keys();
  RunPairs(
      state, "x_std",
      [&] {
        CMap<int, int, int, int> m;
        for (int k : keys) m.SetAt(k, k);
        benchmark::DoNotOptimize(m.GetCount());
      },
      [&] {
        std::unordered_map<int, int> m;
        for (int k : keys) m[k] = k;
        benchmark::DoNotOptimize(m.size());
      });
}

// Every key found, then every key missed.
void BM_MapLookup(benchmark::State& state) {
  const std::vector<int> keys = Keys();
  CMap<int, int, int, int> ours;
  std::unordered_map<int, int> theirs;
  for (int k : keys) {
    ours.SetAt(k, k);
    theirs[k] = k;
  }
  RunPairs(
      state, "x_std",
      [&] {
        long long sum = 0;
        int v;
        for (int k : keys)
          if (ours.Lookup(k, v)) sum += v;
        for (int k : keys)
          if (ours.Lookup(k ^ 0x40000000, v)) sum += v;
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        long long sum = 0;
        for (int k : keys) {
          auto it = theirs.find(k);
          if (it != theirs.end()) sum += it->second;
        }
        for (int k : keys) {
          auto it = theirs.find(k ^ 0x40000000);
          if (it != theirs.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
      });
}

// String keys, as the string maps are used (names to objects): each key
// inserted, then looked up.
std::vector<CString> StringKeys(int n) {
  std::vector<CString> keys;
  keys.reserve(n);
  for (int i = 0; i < n; ++i) {
    CString s;
    s.Format(u"Record%d", i * 7);
    keys.push_back(s);
  }
  return keys;
}

void BM_StringMapInsertLookup(benchmark::State& state) {
  const std::vector<CString> keys = StringKeys(static_cast<int>(state.range(0)));
  RunPairs(
      state, "x_std",
      [&] {
        CMapStringToPtr m;
        for (const CString& k : keys) m.SetAt(k, const_cast<CString*>(&k));
        void* v = nullptr;
        std::size_t found = 0;
        for (const CString& k : keys) found += m.Lookup(k, v) ? 1 : 0;
        benchmark::DoNotOptimize(found);
      },
      [&] {
        std::unordered_map<std::u16string, void*> m;
        for (const CString& k : keys) m[k.Str()] = const_cast<CString*>(&k);
        std::size_t found = 0;
        for (const CString& k : keys) found += m.count(k.Str());
        benchmark::DoNotOptimize(found);
      });
}

}  // namespace

BENCHMARK(BM_Add)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(15));
BENCHMARK(BM_Index)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(15));
BENCHMARK(BM_MapInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(9));
BENCHMARK(BM_MapLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(9));
BENCHMARK(BM_StringMapInsertLookup)
    ->Arg(BenchSize(100000))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(9));
