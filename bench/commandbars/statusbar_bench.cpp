// The prompt pane of the status bar while the pointer runs over a menu,
// timed beside its baseline in the same iteration (manual time), with the
// default look:
//  - StatusBarPrompts: 10,000 prompts set through the frame (as hovering
//    menu items does: WM_SETMESSAGESTRING, the bar's window text, the
//    pane), each painted by the window manager before the next;
//    "x_paint" = its time / drawing the same texts into a memory DC of the
//    pane's size with the same look's colours and font (the goal is at
//    most 3).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/themes/paintmanager.h"

namespace {

using Clock = BenchClock;

// Prompts of menu items, as long as a program's are.
const char16_t* const kPrompts[] = {
    u"Create a new document",         u"Open an existing document",
    u"Close the active document",     u"Save the active document",
    u"Save the active document with a new name", u"Print the active document",
    u"Undo the last action",          u"Cut the selection and put it on the Clipboard",
    u"Copy the selection and put it on the Clipboard", u"Insert Clipboard contents",
    u"Ready",                         u"Arrange windows so they overlap",
};
constexpr int kPromptCount = static_cast<int>(sizeof(kPrompts) / sizeof(kPrompts[0]));

class Bench {
 public:
  Bench() {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(1280, 1024, 40);
    CTKPaintManager* pLook = CTKPaintManager::CreateTheme(TKPaintTheme::Default);
    pLook->RefreshMetrics();
    CTKBarPaintManager::SetCurrent(pLook);
    m_pFrame = new CFrameWnd();
    m_pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 600));
    static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    m_bar.Create(m_pFrame, 0x56008200, AFX_IDW_STATUS_BAR);
    m_bar.SetIndicators(kIndicators, 4);
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    m_rcPane = m_bar.GetPane(0)->GetRect();
  }
  ~Bench() {
    m_pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
    CTKBarPaintManager::SetCurrent(nullptr);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // Prompts through the frame, each painted.
  double Prompts(int nCount) {
    auto a = Clock::now();
    for (int i = 0; i < nCount; ++i) {
      m_pFrame->SetMessageText(kPrompts[i % kPromptCount]);
      m_bar.UpdateWindow();
    }
    return Seconds(a, Clock::now());
  }
  // The same texts drawn into a memory DC of the pane's size.
  double DrawOnly(int nCount) {
    auto a = Clock::now();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(m_rcPane.Width(), m_rcPane.Height(), 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    CTKBarPaintManager* pLook = CTKBarPaintManager::GetCurrent();
    CFont* pFont = pLook->GetStatusBarFont();
    HGDIOBJ hOldFont = pFont ? dc.SelectObject(pFont)->GetSafeHandle() : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(pLook->GetColor(COLOR_BTNTEXT));
    CRect rc(0, 0, m_rcPane.Width(), m_rcPane.Height());
    for (int i = 0; i < nCount; ++i) {
      dc.FillSolidRect(&rc, pLook->GetColor(COLOR_3DFACE));
      CRect rcText(rc.left + 3, rc.top + 1, rc.right - 3, rc.bottom - 1);
      dc.DrawText(CString(kPrompts[i % kPromptCount]), &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (hOldFont) ::SelectObject(dc.GetSafeHdc(), hOldFont);
    dc.SelectObject(pOld);
    return Seconds(a, Clock::now());
  }
  const CTKStatusBar& Bar() const { return m_bar; }

 private:
  CFrameWnd* m_pFrame = nullptr;
  CTKStatusBar m_bar;
  CRect m_rcPane;
};

void StatusBarPrompts(benchmark::State& state) {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
  Bench bench;
  const int nCount = BenchSize(10000);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double prompts = bench.Prompts(nCount);
    const double draw = bench.DrawOnly(nCount);
    ratios.push_back(draw > 0 ? prompts / draw : 0);
    state.SetIterationTime(prompts);
  }
  if (bench.Bar().GetPaneText(0).IsEmpty()) state.SkipWithError("the prompts did not reach the pane");
  state.counters["x_paint"] = Median(ratios);
}
BENCHMARK(StatusBarPrompts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}  // namespace
