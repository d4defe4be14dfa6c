// Drawing a menu in the gradient look (theme 2), timed beside its baseline
// in the same iteration (manual time):
//  - Office2003Menu30: a menu of 30 commands, one of them hot, laid out by
//    opening it once, drawn control by control into a memory DC of the
//    popup's size, its back and icon column included; "x_direct" = its
//    time / the same back, icon-column gradient, hot fill and captions
//    issued directly through the draw helpers into the same DC (the goal
//    is at most 1.5).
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
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/themes/office2003theme.h"

namespace {

using Clock = BenchClock;

class Bench {
 public:
  explicit Bench(int nCommands) {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(1280, 4000, 40);
    GetMenuSoundPlayer()->EnableSound(FALSE);
    m_site.CreateEx(0, AfxRegisterWndClass(0), u"site", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
    m_commandBars.SetSite(&m_site);
    m_commandBars.GetCommandBarsOptions()->nAnimationType = static_cast<int>(TKPopupAnimation::None);
    m_pLook = static_cast<CTKOffice2003Theme*>(CTKPaintManager::CreateTheme(2));
    m_pLook->RefreshMetrics();
    m_pLook->InternalAddRef();
    m_commandBars.SetPaintManager(m_pLook);
    m_pMenu = CTKPopupBar::CreatePopupBar(&m_commandBars);
    for (int i = 0; i < nCommands; ++i) {
      CTKControl* pControl = m_pMenu->GetControls()->AddByType(TKControlType::Button, 1000 + i);
      CString strCaption;
      strCaption.Format(u"&Command %d", i);
      pControl->SetCaption(strCaption);
    }
    m_pMenu->PopupAt(100, 100);
    pv::test::PumpUntilIdle();
    ::GetClientRect(m_pMenu->GetSafeHwnd(), &m_rcClient);
    m_pMenu->GetControl(3)->SetSelected(TRUE);
  }
  ~Bench() {
    m_pMenu->SetTrackingMode(TKTrackingMode::Off);
    m_pMenu->InternalRelease();
    m_pLook->InternalRelease();
    m_site.DestroyWindow();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  double ThemeDraw(CDC& dc) {
    auto a = Clock::now();
    CFont* pOldFont = dc.SelectObject(m_pLook->GetCommandBarFont(m_pMenu));
    m_pLook->FillCommandBarEntry(&dc, m_pMenu);
    m_pLook->DrawCommandBarGripper(&dc, m_pMenu, TRUE);
    for (int i = 0; i < m_pMenu->GetControlCount(); ++i) m_pMenu->GetControl(i)->Draw(&dc);
    dc.SelectObject(pOldFont);
    return Seconds(a, Clock::now());
  }
  double DirectDraw(CDC& dc) {
    auto a = Clock::now();
    CFont* pOldFont = dc.SelectObject(m_pLook->GetCommandBarFont(m_pMenu));
    dc.FillSolidRect(m_rcClient, m_pLook->GetColor(41));
    dc.Draw3dRect(m_rcClient, m_pLook->GetColor(43), m_pLook->GetColor(43));
    const int nColumn = m_pLook->GetPopupBarGripperWidth(m_pMenu);
    CRect rcColumn(1, 1, 1 + nColumn, m_rcClient.bottom - 1);
    GetDrawHelpers()->FillGradientColor(&dc, &rcColumn, m_pLook->m_grcPopupIconColumn, TRUE);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < m_pMenu->GetControlCount(); ++i) {
      CTKControl* pControl = m_pMenu->GetControl(i);
      CRect rc = pControl->GetRect();
      if (pControl->GetSelected()) {
        dc.FillSolidRect(rc, m_pLook->GetColor(31));
        dc.Draw3dRect(rc, m_pLook->GetColor(32), m_pLook->GetColor(32));
      }
      rc.left += nColumn + 8;
      dc.SetTextColor(m_pLook->GetColor(44));
      dc.DrawText(pControl->GetCaption(), &rc, DT_SINGLELINE | DT_VCENTER);
    }
    dc.SelectObject(pOldFont);
    return Seconds(a, Clock::now());
  }
  CRect Client() const { return m_rcClient; }

 private:
  CWnd m_site;
  CTKCommandBars m_commandBars;
  CTKOffice2003Theme* m_pLook = nullptr;
  CTKPopupBar* m_pMenu = nullptr;
  CRect m_rcClient;
};

void Office2003Menu30(benchmark::State& state) {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
  Bench bench(30);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(bench.Client().Width(), bench.Client().Height(), 1, 32, nullptr);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double theme = bench.ThemeDraw(dc);
    const double direct = bench.DirectDraw(dc);
    ratios.push_back(direct > 0 ? theme / direct : 0);
    state.SetIterationTime(theme);
  }
  dc.SelectObject(pOld);
  state.counters["x_direct"] = Median(ratios);
}
BENCHMARK(Office2003Menu30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

}  // namespace
