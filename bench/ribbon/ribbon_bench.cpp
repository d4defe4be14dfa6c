// Laying a ribbon out, timed beside its baseline in the same iteration
// (manual time):
//  - LayoutAtEveryWidth: a ribbon of 40 controls in 8 groups (in theme 6)
//    laid out at every width from 1600 to 250 pixels in 10-pixel steps
//    (each layout measures, reduces step by step and places the groups);
//    "x_measure" = its time / measuring every control once in each of its
//    three size classes at each of those widths, the measuring a layout
//    cannot avoid (goal: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace {

using Clock = BenchClock;

// Builds one frame window with a ribbon and keeps it for the whole run, so both timed sides work
// on the same 40 controls. Layouts and Measures each return their own seconds and add their
// results to m_nSum, which the benchmark reads at the end.
class Bench {
 public:
  Bench() {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(2000, 1000, 40);
    m_pFrame = new CFrameWnd();
    m_pFrame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1700, 500));
    m_commandBars.SetSite(m_pFrame);
    m_commandBars.CreateDockBars();
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pRibbon = static_cast<CTKRibbonBar*>(m_commandBars.Add(u"Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    CTKRibbonTab* pTab = m_pRibbon->AddTab(1);
    CTKImageManager* pImages = m_commandBars.GetImageManager();
    const char16_t* captions[] = {u"Paste", u"Cut", u"Copy", u"Format Painter", u"Bold"};
    int nId = 1000;
    for (int g = 0; g < 8; ++g) {
      CTKRibbonGroup* pGroup = pTab->GetGroups()->Add(u"Group", -1);
      // nId runs on across the groups, from 1000 to 1039, so every control has its own id and its
      // own icons even though the captions repeat.
      for (int i = 0; i < 5; ++i, ++nId) {
        CTKControl* pControl = pGroup->AddByType(TKControlType::Button, nId);
        pControl->SetCaption(captions[i]);
        pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
        if (i == 4) pControl->SetBeginGroup(TRUE);
        SetIcon(pImages, nId, 16);
        // Only the first three controls of a group get a 32-pixel icon as well; the last two have
        // just the 16-pixel one.
        if (i < 3) SetIcon(pImages, nId, 32);
        m_controls.push_back(pControl);
      }
    }
  }
  // m_commandBars is a member, so its destructor runs after this body, when the window is already
  // destroyed.
  ~Bench() {
    m_pFrame->DestroyWindow();
    CTKPaintManager::ReleasePaintManager();
  }

  // One pass is 136 layouts: (1600 - 250) / 10 + 1.
  double Layouts() {
    auto a = Clock::now();
    for (int w = 1600; w >= 250; w -= 10) m_nSum += m_pRibbon->CalcDockingLayout(w, LM_HORZ | LM_HORZDOCK | LM_COMMIT).cy;
    return Seconds(a, Clock::now());
  }
  // One pass is 136 * 40 * 3 = 16320 calls of GetSize. The device context and font are set up
  // before the clock starts, so they are not timed.
  double Measures() {
    CClientDC dc(m_pRibbon);
    CFont* pOld = dc.SelectObject(m_pRibbon->GetPaintManager()->GetRegularFont());
    auto a = Clock::now();
    for (int w = 1600; w >= 250; w -= 10)
      for (CTKControl* pControl : m_controls)
        for (TKButtonStyle style : {TKButtonStyle::IconAboveCaption, TKButtonStyle::IconAndCaption, TKButtonStyle::Icon}) {
          pControl->SetReducedStyle(style);
          m_nSum += pControl->GetSize(&dc).cx;
        }
    const double s = Seconds(a, Clock::now());
    // The old font goes back before dc is destroyed on return, as GDI requires of a selected
    // object.
    dc.SelectObject(pOld);
    return s;
  }
  long long Sum() const { return m_nSum; }

 private:
  static void SetIcon(CTKImageManager* pImages, UINT nId, int nSize) {
    LPBYTE bits = nullptr;
    HBITMAP hBitmap = CTKImageManager::CreateDIB32(nullptr, nSize, nSize, &bits);
    // Sets every byte of the 32-bit pixels to 255: 1024 bytes at size 16, 4096 at size 32.
    std::fill(bits, bits + nSize * nSize * 4, BYTE{255});
    CTKImageHandle image(hBitmap);
    pImages->SetIcon(image, nId, nSize, nSize, tkImageNormal);
    ::DeleteObject(hBitmap);
  }
  CFrameWnd* m_pFrame = nullptr;
  CTKCommandBars m_commandBars;
  CTKRibbonBar* m_pRibbon = nullptr;
  std::vector<CTKControl*> m_controls;
  long long m_nSum = 0;
};

void Register() {
  // A function-local static is initialised once, so repeated calls register the modules a single
  // time.
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
}

void LayoutAtEveryWidth(benchmark::State& state) {
  Register();
  Bench bench;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double t = bench.Layouts();
    const double m = bench.Measures();
    // A measuring time of 0 gives the ratio 0 instead of a division by zero; 6 ms against 3 ms
    // gives 2.
    ratios.push_back(m > 0 ? t / m : 0);
    state.SetIterationTime(t);
  }
  benchmark::DoNotOptimize(bench.Sum());
  state.counters["x_measure"] = Median(ratios);
}
BENCHMARK(LayoutAtEveryWidth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

}  // namespace
