// The dock bar's rows, timed beside their baseline in the same iteration
// (manual time), with the fixed-size look of the command-bar tests:
//  - DockFrameResize20x20: a frame with 20 docked tool bars of 20 buttons
//    in four rows of five in its top dock bar gets a new width (a few
//    pixels more or less, so every row is laid out and every bar placed):
//    the frame's whole bar layout for its new client rectangle
//    (RepositionBars: the dock bar's rows and the deferred window
//    positions of the dock bar and its bars); "x_layout" = its time / the
//    calls the rows make to the bars' own layout (CalcDockingLayout for the
//    length, then committed at the length it got), made alone on the same
//    bars (the goal is at most 1.5).
//  - DockWindowResize20x20: the same through the window manager: the
//    frame's window resized (WM_SIZE, the same layout, and the window
//    manager's new surfaces for the frame and the dock bar);
//    "x_layout" as above, for comparison only.
#include <benchmark/benchmark.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include <memory>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/testpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/menusoundplayer.h"

namespace {

using Clock = BenchClock;

constexpr int kRows = 4;
constexpr int kBarsPerRow = 5;
constexpr int kButtons = 20;
// Wide enough for a row of five bars of twenty icon buttons.
constexpr int kFrameWidth = 2600;

class Bench {
 public:
  Bench() {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(4000, 2000, 40);
    GetMenuSoundPlayer()->EnableSound(FALSE);
    // The frame goes with its window.
    m_pFrame = new CFrameWnd();
    m_pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kFrameWidth, 800));
    m_commandBars = std::make_unique<CTKCommandBars>();
    m_commandBars->SetSite(m_pFrame);
    m_commandBars->CreateDockBars();
    CTKDockBar* pTop = m_commandBars->GetDockBar(TKBarPosition::Top);
    const int nButtons = BenchOnce() ? 2 : kButtons;
    for (int nRow = 0; nRow < kRows; ++nRow) {
      int nAt = 0;
      for (int nBar = 0; nBar < kBarsPerRow; ++nBar) {
        CTKToolBar* pBar = m_commandBars->Add(u"Bar", TKBarPosition::Top);
        for (int i = 0; i < nButtons; ++i) pBar->GetControls()->AddByType(TKControlType::Button, 1000 + i);
        Layout();
        CRect rc;
        ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
        // The first bar of a row opens it; the others are dropped into it
        // one after the other.
        if (nBar > 0) {
          CRect rcRow;
          ::GetWindowRect(m_bars.back()->GetSafeHwnd(), &rcRow);
          rc.OffsetRect(rcRow.left + nAt - rc.left, rcRow.top - rc.top);
          m_commandBars->DockCommandBar(pBar, &rc, pTop);
          Layout();
        }
        nAt += rc.Width();
        m_bars.push_back(pBar);
      }
    }
  }
  ~Bench() {
    m_commandBars.reset();
    m_pFrame->DestroyWindow();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  void Layout() {
    m_commandBars->RecalcFrameLayout();
    pv::test::PumpUntilIdle();
  }
  // The frame's bar layout for a client a few pixels wider or narrower.
  double Reposition() {
    m_nWidth = m_nWidth == kFrameWidth ? kFrameWidth - 7 : kFrameWidth;
    CRect rcClient(0, 0, m_nWidth, 760);
    auto a = Clock::now();
    m_pFrame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposDefault, nullptr, &rcClient);
    return Seconds(a, Clock::now());
  }
  // The frame's window a few pixels wider or narrower, laid out at once.
  double Resize() {
    m_nWidth = m_nWidth == kFrameWidth ? kFrameWidth - 7 : kFrameWidth;
    auto a = Clock::now();
    ::SetWindowPos(m_pFrame->GetSafeHwnd(), nullptr, 0, 0, m_nWidth, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return Seconds(a, Clock::now());
  }
  // The bars' own layouts the rows ask for, alone.
  double BarLayoutsOnly() {
    CRect rcDock;
    ::GetClientRect(m_commandBars->GetDockBar(TKBarPosition::Top)->GetSafeHwnd(), &rcDock);
    auto a = Clock::now();
    for (CTKToolBar* pBar : m_bars) {
      const DWORD dwMode = LM_HORZ | LM_HORZDOCK | kTKLayoutHideWrap;
      const CSize sz = pBar->CalcDockingLayout(rcDock.Width(), dwMode);
      benchmark::DoNotOptimize(pBar->CalcDockingLayout(sz.cx, dwMode | LM_COMMIT, sz.cy));
    }
    return Seconds(a, Clock::now());
  }

 private:
  cbtest::TestLookScope m_look;
  CFrameWnd* m_pFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_commandBars;
  std::vector<CTKToolBar*> m_bars;
  int m_nWidth = kFrameWidth;
};

// The layout timed by the step given, beside the bars' own layouts.
void TimeAgainstBarLayouts(benchmark::State& state, double (Bench::*pStep)()) {
  Bench bench;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double resize = (bench.*pStep)();
    const double layouts = bench.BarLayoutsOnly();
    ratios.push_back(layouts > 0 ? resize / layouts : 0);
    state.SetIterationTime(resize);
  }
  state.counters["x_layout"] = Median(ratios);
}

void DockFrameResize20x20(benchmark::State& state) { TimeAgainstBarLayouts(state, &Bench::Reposition); }
BENCHMARK(DockFrameResize20x20)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(500));

void DockWindowResize20x20(benchmark::State& state) { TimeAgainstBarLayouts(state, &Bench::Resize); }
BENCHMARK(DockWindowResize20x20)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(500));

}  // namespace
