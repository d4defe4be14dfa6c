// Drawing a menu and a tool bar in the gradient look (theme 2), each timed
// beside its baseline in the same iteration (manual time):
//  - Office2003Menu30: a menu of 30 commands, one of them hot, laid out by
//    opening it once, drawn control by control into a memory DC of the
//    popup's size, its back and icon column included; "x_direct" = its
//    time / the same back, icon-column gradient, hot fill and captions
//    issued directly through the draw helpers into the same DC (the goal
//    is at most 1.5).
//  - Office2003ToolBar30: a tool bar of 30 commands docked along a frame's
//    top, one of them hot and one checked, every sixth starting a group,
//    laid out by the frame, drawn into a memory DC of the bar's size: its
//    back (dock gradient, face gradient, shadow line), gripper dots,
//    separators and controls; "x_direct" = its time / the same gradients,
//    fills, frames, dots, lines and captions issued directly into the same
//    DC (the goal is at most 1.5).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/commandbars/lookbar_bench.h"

#include "platform/framework/afx.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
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
    m_pLook = static_cast<CTKOffice2003Theme*>(CTKPaintManager::CreateTheme(TKPaintTheme::Office2003));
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

// Draws the bench's picture through the look and directly, into one
// bitmap, and reports the median ratio of the two.
template <class BenchT>
void RunThemeAgainstDirect(benchmark::State& state) {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
  BenchT bench(30);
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

void Office2003Menu30(benchmark::State& state) { RunThemeAgainstDirect<Bench>(state); }
BENCHMARK(Office2003Menu30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

// A frame whose command bars see its messages first, as the program's do;
// it deletes itself when its window goes.
class BenchFrame : public CFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT lResult = 0;
    if (m_pCommandBars && m_pCommandBars->OnFrameWndMsg(message, wParam, lParam, &lResult)) return lResult;
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  CTKCommandBars* m_pCommandBars = nullptr;
};

class ToolBarBench {
 public:
  explicit ToolBarBench(int nCommands) {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(1280, 800, 40);
    GetMenuSoundPlayer()->EnableSound(FALSE);
    m_pFrame = new BenchFrame();
    m_pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1260, 400));
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->CreateDockBars();
    m_pLook = static_cast<CTKOffice2003Theme*>(CTKPaintManager::CreateTheme(TKPaintTheme::Office2003));
    m_pLook->RefreshMetrics();
    m_pLook->InternalAddRef();
    m_pCommandBars->SetPaintManager(m_pLook);
    m_pBar = m_pCommandBars->Add(u"Bench", TKBarPosition::Top);
    for (int i = 0; i < nCommands; ++i) {
      CTKControl* pControl = m_pBar->GetControls()->AddByType(TKControlType::Button, 1000 + i);
      CString strCaption;
      strCaption.Format(u"C%d", i);
      pControl->SetCaption(strCaption);
      if (i > 0 && i % 6 == 0) pControl->SetBeginGroup(TRUE);
    }
    m_pBar->OnRecalcLayout();
    m_pCommandBars->FlushDelayedLayout();
    pv::test::PumpUntilIdle();
    ::GetClientRect(m_pBar->GetSafeHwnd(), &m_rcClient);
    m_pBar->GetControl(3)->SetSelected(TRUE);
    m_pBar->GetControl(8)->SetChecked(TRUE);
  }
  ~ToolBarBench() {
    m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    m_pLook->InternalRelease();
    m_pFrame->DestroyWindow();
  }
  ToolBarBench(const ToolBarBench&) = delete;
  ToolBarBench& operator=(const ToolBarBench&) = delete;

  double ThemeDraw(CDC& dc) {
    auto a = Clock::now();
    DrawBarThroughLook(m_pLook, m_pBar, dc);
    return Seconds(a, Clock::now());
  }
  double DirectDraw(CDC& dc) {
    auto a = Clock::now();
    CFont* pOldFont = dc.SelectObject(m_pLook->GetCommandBarFont(m_pBar));
    CTKDrawHelpers* pHelpers = GetDrawHelpers();
    // The dock's gradient behind, the face's over the body, its shadow.
    dc.FillSolidRect(m_rcClient, m_pLook->GetColor(15));
    CRect rcDock(m_rcClient);
    pHelpers->FillGradientColor(&dc, &rcDock, m_pLook->m_grcDockBar, TRUE);
    CRect rcBody(m_rcClient.left + 3, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
    pHelpers->FillGradientColor(&dc, &rcBody, m_pLook->m_grcToolBarFace, FALSE);
    const COLORREF clrShadow = m_pLook->m_clrToolBarShadow.GetColor();
    dc.FillSolidRect(rcBody.left + 5, rcBody.bottom - 1, rcBody.Width() - 7, 1, clrShadow);
    for (int y = 5; y < m_rcClient.Height() - 7; y += 4) {
      dc.FillSolidRect(7, y + 1, 2, 2, m_pLook->GetColor(5));
      dc.FillSolidRect(6, y, 2, 2, m_pLook->GetColor(38));
    }
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < m_pBar->GetControlCount(); ++i) {
      CTKControl* pControl = m_pBar->GetControl(i);
      if (!pControl->IsVisible()) continue;
      CRect rc = pControl->GetRect();
      if (pControl->GetBeginGroup()) {
        const CRect rcRow = pControl->GetRowRect();
        dc.FillSolidRect(rc.left - 4, rcRow.top + 4, 1, rcRow.Height() - 8, m_pLook->GetColor(39));
        dc.FillSolidRect(rc.left - 3, rcRow.top + 5, 1, rcRow.Height() - 8, m_pLook->GetColor(20));
      }
      if (pControl->GetSelected() || pControl->GetChecked()) {
        pHelpers->FillGradientColor(&dc, &rc,
                                    pControl->GetSelected() ? m_pLook->m_grcSelected : m_pLook->m_grcChecked, FALSE);
        const COLORREF clrFrame = m_pLook->GetColor(pControl->GetSelected() ? 32 : 37);
        dc.Draw3dRect(rc, clrFrame, clrFrame);
      }
      dc.SetTextColor(m_pLook->GetColor(46));
      dc.DrawText(pControl->GetCaption(), &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    dc.SelectObject(pOldFont);
    return Seconds(a, Clock::now());
  }
  CRect Client() const { return m_rcClient; }

 private:
  BenchFrame* m_pFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
  CTKOffice2003Theme* m_pLook = nullptr;
  CTKToolBar* m_pBar = nullptr;
  CRect m_rcClient;
};

void Office2003ToolBar30(benchmark::State& state) { RunThemeAgainstDirect<ToolBarBench>(state); }
BENCHMARK(Office2003ToolBar30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

}  // namespace
