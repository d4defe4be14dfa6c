// Registry writes and reads of 10^4 values, each against its baseline in
// the same iteration, the two sides taking turns at going first: one atomic
// write of the same bytes in the same folder (the least any durable store
// must do) and lookups in a std::unordered_map (the least any in-memory
// store must do). Counters are medians of the per-iteration ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"
#include "tests/support/temp_home.h"

namespace {

const int kValues = BenchSize(10000);

// A scratch settings folder for one benchmark; the registry is forgotten
// when it starts and ends.
struct Scratch {
  pvtest::TempFolder folder{"pv-registry-bench"};
  pvtest::EnvScope config{"XDG_CONFIG_HOME", folder.path()};
  std::string dir = folder.path();
  Scratch() { pv::ResetRegistryForTests(); }
  ~Scratch() { pv::ResetRegistryForTests(); }
};

std::vector<std::u16string> Names(int n) {
  std::vector<std::u16string> names;
  for (int i = 0; i < n; ++i) names.push_back(u"value" + pv::sys::FromUtf8(std::to_string(i)));
  return names;
}

std::string ReadRegistryText() {
  std::ifstream in(pv::RegistryFilePath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

HKEY OpenBenchKey() {
  HKEY k = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  return k;
}

// The same value under every name, in the bench key (returned open) and in
// `map`.
HKEY StoreValues(const std::vector<std::u16string>& names, std::unordered_map<std::u16string, DWORD>& map) {
  DWORD v = 42;
  for (const auto& n : names) map[n] = v;
  HKEY k = OpenBenchKey();
  pv::RegistryWriteBatch batch;
  for (const auto& n : names) RegSetValueExW(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  return k;
}

using Clock = BenchClock;

// Runs the two sides (each returns its own seconds) once per iteration,
// taking turns at going first, then `afterRound`. Sets the counters `ratio`
// (median of the rounds' ours / base), "ours_ms" and `baseMs`.
template <class Ours, class Base, class After>
void RunSides(benchmark::State& state, Ours ourSide, Base baseSide, After afterRound, const char* ratio,
              const char* baseMs) {
  std::vector<double> ratios, ours, base;
  bool oursFirst = true;
  for (auto _ : state) {
    double o, b;
    if (oursFirst) {
      o = ourSide();
      b = baseSide();
    } else {
      b = baseSide();
      o = ourSide();
    }
    afterRound();
    oursFirst = !oursFirst;
    ours.push_back(o);
    base.push_back(b);
    ratios.push_back(o / b);
    state.SetIterationTime(o);
  }
  state.counters[ratio] = Median(ratios);
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters[baseMs] = Median(base) * 1e3;
}

// One pair per iteration, both sides in a row, taking turns at going first
// (the side that runs second finds the file's pages and the allocator
// warm): "x_atomic" is the median of (10^4 values set and flushed, every
// one changed) / (one atomic write of the bytes of that flush, in the same
// folder). The flush is the end of a write batch (`batch` 1) or
// RegFlushKey after plain sets (`batch` 0).
void BM_SetAndFlushVsAtomicWrite(benchmark::State& state) {
  const bool inBatch = state.range(0) != 0;
  Scratch s;
  auto names = Names(kValues);
  HKEY k = OpenBenchKey();
  DWORD v = 42;
  auto ourSide = [&] {
    auto t0 = Clock::now();
    if (inBatch) {
      pv::RegistryWriteBatch batch;
      for (const auto& n : names) RegSetValueExW(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    } else {
      for (const auto& n : names) RegSetValueExW(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
      RegFlushKey(k);
    }
    auto t1 = Clock::now();
    ++v;  // every round changes every value
    return Seconds(t0, t1);
  };
  std::string text;  // what the last flush wrote (every round's file has the same size)
  auto baseSide = [&] {
    auto t0 = Clock::now();
    pv::sys::WriteFileAtomically(s.dir + "/baseline.txt", text);
    return Seconds(t0, Clock::now());
  };
  // Untimed rounds first: the values exist from here on, and the first
  // benchmark of the process does not pay for its heap's first growth.
  for (int warm = 0; warm < BenchIterations(3); ++warm) {
    ourSide();
    text = ReadRegistryText();
    baseSide();
  }
  RunSides(state, ourSide, baseSide, [&] { text = ReadRegistryText(); }, "x_atomic", "atomic_ms");
  state.counters["file_kb"] = static_cast<double>(text.size()) / 1024;
  RegCloseKey(k);
}
BENCHMARK(BM_SetAndFlushVsAtomicWrite)
    ->ArgName("batch")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(31));

// "x_map" is the median of (10^4 RegQueryValueEx through an open key) /
// (10^4 lookups of the same names in a std::unordered_map), the sides
// taking turns at going first.
void BM_ReadVsMapLookup(benchmark::State& state) {
  Scratch s;
  auto names = Names(kValues);
  std::unordered_map<std::u16string, DWORD> map;
  HKEY k = StoreValues(names, map);
  auto ourSide = [&] {
    auto t0 = Clock::now();
    for (const auto& n : names) {
      DWORD out = 0, size = 4, type = 0;
      RegQueryValueExW(k, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&out), &size);
      benchmark::DoNotOptimize(out);
    }
    return Seconds(t0, Clock::now());
  };
  auto baseSide = [&] {
    auto t0 = Clock::now();
    for (const auto& n : names) benchmark::DoNotOptimize(map.find(n));
    return Seconds(t0, Clock::now());
  };
  RunSides(state, ourSide, baseSide, [] {}, "x_map", "map_ms");
  RegCloseKey(k);
}
BENCHMARK(BM_ReadVsMapLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(51));

// "x_map" is the median of (10^4 times: the key opened, one value read,
// the key closed, as a settings reader does for each value) / (10^4
// lookups of the same names in a std::unordered_map), the sides taking
// turns at going first. The program goes idle once per iteration, as a
// message loop does between its turns.
void BM_OpenReadCloseVsMapLookup(benchmark::State& state) {
  Scratch s;
  auto names = Names(kValues);
  std::unordered_map<std::u16string, DWORD> map;
  HKEY k = StoreValues(names, map);
  RegCloseKey(k);
  auto ourSide = [&] {
    auto t0 = Clock::now();
    for (const auto& n : names) {
      HKEY key = nullptr;
      RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Bench", 0, KEY_READ, &key);
      DWORD out = 0, size = 4, type = 0;
      RegQueryValueExW(key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&out), &size);
      RegCloseKey(key);
      benchmark::DoNotOptimize(out);
    }
    auto t1 = Clock::now();
    pv::FlushRegistry();
    return Seconds(t0, t1);
  };
  auto baseSide = [&] {
    auto t0 = Clock::now();
    for (const auto& n : names) benchmark::DoNotOptimize(map.find(n));
    return Seconds(t0, Clock::now());
  };
  RunSides(state, ourSide, baseSide, [] {}, "x_map", "map_ms");
}
BENCHMARK(BM_OpenReadCloseVsMapLookup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(51));

// One value set, its key closed and the registry flushed per save: the
// cost of a durable save of one value.
void BM_SetAndClose(benchmark::State& state) {
  Scratch s;
  DWORD v = 42;
  for (auto _ : state) {
    HKEY k = OpenBenchKey();
    RegSetValueExW(k, u"one", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    RegCloseKey(k);
    pv::FlushRegistry();
  }
}
BENCHMARK(BM_SetAndClose)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

}  // namespace
