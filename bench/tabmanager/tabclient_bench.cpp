// Keeping the MDI tab client's tabs in step with the children, timed beside
// its baseline in the same iteration (manual time):
//  - UpdateContents/<n>: n MDI children, one caption changed, then one
//    update (a new caption lays the tab row out again and measures every
//    tab, most from kept widths); "x_walk" = its time / walking the MDI client's
//    children reading each window's text, which every update must do anyway
//    (goal: at most 3). "x_walk_steady" = an update with nothing changed /
//    the same walk. Times growing in step with n (100, 200, 400) show the
//    update is linear in the children.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/framework/afxframe.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/mdiframewnd.h"
#include "toolkit/tabmanager/tabclientwnd.h"
#include "toolkit/themes/paintmanager.h"

namespace {

using Clock = BenchClock;

void Register() {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
}

class Bench {
 public:
  explicit Bench(int nChildren) {
    pv::test::ResetWindowManager();
    CTKPaintManager::SetTheme(TKPaintTheme::Office2003);
    m_pFrame = new CTKMDIFrameWnd();
    m_pFrame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 700));
    m_pFrame->InitCommandBars();
    m_client.Attach(m_pFrame, FALSE);
    for (int i = 0; i < nChildren; ++i) {
      CString title;
      title.Format(u"Form %d", i);
      auto* pChild = new CMDIChildWnd();
      pChild->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, m_pFrame);
      m_children.push_back(pChild->GetSafeHwnd());
    }
    pv::test::PumpUntilIdle();
  }
  ~Bench() {
    m_pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
    CTKPaintManager::ReleasePaintManager();
  }

  double Update() {
    CString title;
    title.Format(u"Form %d (%d)", static_cast<int>(m_nRound % m_children.size()), m_nRound);
    ::SetWindowTextW(m_children[m_nRound % m_children.size()], title);
    ++m_nRound;
    auto a = Clock::now();
    m_client.UpdateContents();
    const double s = Seconds(a, Clock::now());
    m_nSum += m_client.GetItemCount();
    return s;
  }
  double Walk() {
    auto a = Clock::now();
    for (HWND h = ::GetWindow(m_pFrame->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      CString text;
      CWnd::FromHandle(h)->GetWindowText(text);
      m_nSum += text.GetLength();
    }
    return Seconds(a, Clock::now());
  }
  long long Sum() const { return m_nSum; }
  // An update that finds every tab as it was.
  double Steady() {
    auto a = Clock::now();
    m_client.UpdateContents();
    const double s = Seconds(a, Clock::now());
    m_nSum += m_client.GetItemCount();
    return s;
  }

 private:
  CTKTabClientWnd m_client;
  CTKMDIFrameWnd* m_pFrame = nullptr;
  std::vector<HWND> m_children;
  int m_nRound = 0;
  long long m_nSum = 0;
};

void UpdateContents(benchmark::State& state) {
  Register();
  Bench bench(BenchSize(static_cast<int>(state.range(0))));
  std::vector<double> ratios, steady;
  for (auto _ : state) {
    const double t = bench.Update();
    const double w = bench.Walk();
    const double u = bench.Steady();
    ratios.push_back(w > 0 ? t / w : 0);
    steady.push_back(w > 0 ? u / w : 0);
    state.SetIterationTime(t);
  }
  benchmark::DoNotOptimize(bench.Sum());
  state.counters["x_walk"] = Median(ratios);
  state.counters["x_walk_steady"] = Median(steady);
}
BENCHMARK(UpdateContents)->Arg(100)->Arg(200)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(
    BenchIterations(200));

}  // namespace
