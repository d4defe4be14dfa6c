// Measuring controls in the default look, timed beside its baseline in the
// same iteration (manual time):
//  - MeasureControls200: 200 controls of mixed kinds (buttons with and
//    without shortcuts, popups, split buttons, check boxes, labels), half on
//    a tool bar and half in a menu, measured by the look (draw flag off);
//    "x_extent" = its time / GetTextExtentPoint32 of the same 200 captions
//    in the same font (the goal is at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include "platform/framework/afx.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/themes/paintmanager.h"

namespace {

using Clock = BenchClock;

constexpr int kControls = 200;

class Bench {
 public:
  Bench() {
    pv::test::ResetWindowManager();
    m_pLook = CTKPaintManager::CreateTheme(TKPaintTheme::Default);
    m_pLook->RefreshMetrics();
    m_commandBars.SetPaintManager(m_pLook);
    m_pToolBar = new CTKToolBar();
    m_pToolBar->SetCommandBars(&m_commandBars);
    m_pMenu = CTKPopupBar::CreatePopupBar(&m_commandBars);
    // Kinds repeat every 5 controls and bars alternate every 2, so the pattern repeats every 10
    // and each bar gets 20 controls of each kind. Index 0 is a button on the tool bar, index 5 a
    // button in the menu.
    const TKControlType kinds[] = {TKControlType::Button, TKControlType::Popup, TKControlType::SplitButtonPopup,
                                   TKControlType::CheckBox, TKControlType::Label};
    for (int i = 0; i < kControls; ++i) {
      // The two bar types need the cast to meet in their common base within one conditional
      // expression.
      CTKCommandBar* pBar = i % 2 ? static_cast<CTKCommandBar*>(m_pMenu) : m_pToolBar;
      CTKControl* pControl = pBar->GetControls()->AddByType(kinds[i % 5], 1000 + i);
      CString strCaption;
      strCaption.Format(u"&Command number %d", i);
      pControl->SetCaption(strCaption);
      // Every seventh control from 0 to 196 has a shortcut, 29 in all; 7 shares no factor with 10,
      // so they spread over both bars and the five kinds.
      if (i % 7 == 0) pControl->SetShortcutText(u"Ctrl+Shift+K");
      // Stripped here, ahead of the timing, so that the baseline pays only for measuring the text.
      m_captions.push_back(CTKBarPaintManager::StripMnemonics(strCaption));
    }
    // No bitmap is selected, as both sides only measure text and draw nothing.
    m_dc.CreateCompatibleDC(nullptr);
  }
  ~Bench() {
    // Both bars are released in the destructor's body, while m_commandBars, a member, still
    // exists.
    m_pMenu->InternalRelease();
    m_pToolBar->InternalRelease();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  double Measure() {
    auto a = Clock::now();
    // The casts give the braced list a single element type. Summing the widths makes use of each
    // measurement.
    for (CTKCommandBar* pBar : {static_cast<CTKCommandBar*>(m_pToolBar), static_cast<CTKCommandBar*>(m_pMenu)})
      for (int i = 0; i < pBar->GetControlCount(); ++i) m_nSum += m_pLook->DrawControl(&m_dc, pBar->GetControl(i), FALSE).cx;
    return Seconds(a, Clock::now());
  }
  double Extents() {
    auto a = Clock::now();
    // The font is selected once for all captions and put back afterwards, because Measure() uses
    // the same DC in the next iteration.
    CFont* pOld = m_dc.SelectObject(m_pLook->GetRegularFont());
    for (const CString& strCaption : m_captions) {
      SIZE sz{};
      ::GetTextExtentPoint32(m_dc.GetSafeHdc(), strCaption.GetString(), strCaption.GetLength(), &sz);
      m_nSum += sz.cx;
    }
    m_dc.SelectObject(pOld);
    return Seconds(a, Clock::now());
  }
  long long Sum() const { return m_nSum; }

 private:
  CTKCommandBars m_commandBars;
  CTKPaintManager* m_pLook = nullptr;
  CTKToolBar* m_pToolBar = nullptr;
  CTKPopupBar* m_pMenu = nullptr;
  std::vector<CString> m_captions;
  CDC m_dc;
  // Grows over all iterations from both sides; its value is not a result, only a reason to keep
  // the measuring.
  long long m_nSum = 0;
};

void MeasureControls200(benchmark::State& state) {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
  Bench bench;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double measure = bench.Measure();
    const double extents = bench.Extents();
    // A zero baseline time yields 0 rather than a division by zero.
    ratios.push_back(extents > 0 ? measure / extents : 0);
    state.SetIterationTime(measure);
  }
  // Reads the sum after the loop, so the compiler cannot regard the measured widths as unused.
  benchmark::DoNotOptimize(bench.Sum());
  state.counters["x_extent"] = Median(ratios);
}
BENCHMARK(MeasureControls200)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

}  // namespace
