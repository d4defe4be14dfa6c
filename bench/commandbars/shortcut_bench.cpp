// Key messages through the shortcut manager against the platform's
// ::TranslateAccelerator on the same table and the same messages, timed in
// the same round (manual time); the goal is at most 2 for both:
//  - SCProgramTable: the program's own accelerator table (its frame's
//    resource, copied here as data); "x_platform" = the manager's time /
//    the platform's for 10^5 key messages, half of them accelerators.
//  - SCLargeTable: a table of 1,000 accelerators, the messages hitting it
//    early, in the middle, late, or missing it; "x_platform" as above.
#include <benchmark/benchmark.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include <vector>

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/shortcutmanager.h"

namespace {

using Clock = BenchClock;

// The program's frame accelerators: Ctrl+D new completed task, Ctrl+P new
// scheduled task.
const ACCEL kProgramTable[] = {{FVIRTKEY | FCONTROL, 'D', 333}, {FVIRTKEY | FCONTROL, 'P', 302}};

// A site that takes the commands and does nothing with them.
class Site : public CWnd {
 public:
  Site() { CreateEx(0, AfxRegisterWndClass(0), u"site", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr); }
  ~Site() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      ++m_nCommands;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  long m_nCommands = 0;
};

// One table on both sides, with Ctrl held down.
class Bench {
 public:
  Bench(std::vector<ACCEL> table, std::vector<UINT> keys) : m_table(std::move(table)) {
    m_bars.SetSite(&m_site);
    m_bars.GetShortcutManager()->SetAccelerators(m_table.data(), static_cast<int>(m_table.size()));
    m_hAccel = ::CreateAcceleratorTable(m_table.data(), static_cast<int>(m_table.size()));
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(state);
    for (UINT key : keys) m_messages.push_back(MSG{m_site.m_hWnd, WM_KEYDOWN, key, 1});
  }
  ~Bench() {
    ::DestroyAcceleratorTable(m_hAccel);
    BYTE state[256] = {};
    ::SetKeyboardState(state);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  double Manager(int nMessages) {
    CTKShortcutManager* pManager = m_bars.GetShortcutManager();
    auto a = Clock::now();
    int nUsed = 0;
    for (int i = 0; i < nMessages; ++i) nUsed += pManager->TranslateAccelerator(&m_messages[i % m_messages.size()]);
    benchmark::DoNotOptimize(nUsed);
    return Seconds(a, Clock::now());
  }
  double Platform(int nMessages) {
    auto a = Clock::now();
    int nUsed = 0;
    for (int i = 0; i < nMessages; ++i)
      nUsed += ::TranslateAccelerator(m_site.m_hWnd, m_hAccel, &m_messages[i % m_messages.size()]);
    benchmark::DoNotOptimize(nUsed);
    return Seconds(a, Clock::now());
  }

 private:
  std::vector<ACCEL> m_table;
  Site m_site;
  CTKCommandBars m_bars;
  HACCEL m_hAccel = nullptr;
  std::vector<MSG> m_messages;
};

void RunPaired(benchmark::State& state, Bench& bench) {
  const int nMessages = BenchSize(100000);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double platform = bench.Platform(nMessages);
    const double manager = bench.Manager(nMessages);
    ratios.push_back(platform > 0 ? manager / platform : 0);
    state.SetIterationTime(manager);
  }
  state.counters["x_platform"] = Median(ratios);
}

void SCProgramTable(benchmark::State& state) {
  // Ctrl+D and Ctrl+P run their commands; Ctrl+A and Ctrl+X are no
  // accelerators.
  Bench bench(std::vector<ACCEL>(std::begin(kProgramTable), std::end(kProgramTable)), {'D', 'A', 'P', 'X'});
  RunPaired(state, bench);
}
BENCHMARK(SCProgramTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void SCLargeTable(benchmark::State& state) {
  // 1,000 distinct strokes: 125 keys under each of the eight sets of
  // Shift, Ctrl and Alt; with Ctrl held the messages find the Ctrl rows.
  std::vector<ACCEL> table;
  const BYTE sets[] = {
      0, FSHIFT, FALT, FSHIFT | FALT, FCONTROL | FSHIFT, FCONTROL | FALT, FCONTROL | FSHIFT | FALT, FCONTROL};
  for (BYTE mods : sets)
    for (WORD key = 0x30; key < 0x30 + 125; ++key)
      table.push_back(ACCEL{static_cast<BYTE>(FVIRTKEY | mods), key, static_cast<WORD>(1000 + table.size())});
  // Found among the last 125 rows (early, middle, late among them), or
  // nowhere (the whole table is read).
  Bench bench(std::move(table), {0x30, 0x6D, 0xAC, 0x10, 0x20});
  RunPaired(state, bench);
}
BENCHMARK(SCLargeTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}  // namespace
