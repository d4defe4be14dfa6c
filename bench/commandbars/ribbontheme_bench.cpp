// Drawing a frame window in the ribbon look (theme 6) with the program's own
// blue package, each part timed beside its baseline in the same iteration
// (manual time). The frame (1000 x 700) has its command bars, a docked tool
// bar of 30 commands (one hot, one checked, every sixth starting a group)
// and a status bar of four panes inside the skinned border:
//  - RibbonFrame: the non-client area as the frame painter draws it
//    (`CTKFramePaintManager::DrawFrame`: borders, caption band, caption
//    buttons, title, the status bar's band and the rounded bottom corners)
//    into a memory DC of the window's size; "x_direct" = its time / the same
//    fills, nine-part images, glyphs and title drawn directly with
//    `CTKResourceImage::DrawImage` into the same DC.
//  - RibbonStatusBar: the status bar's painting (faces, divider, pane
//    separators, texts, gripper) into a memory DC of the bar's size;
//    "x_direct" = the same images and texts drawn directly.
//  - RibbonToolBar30: the tool bar's face image, gripper, separators and
//    controls into a memory DC of the bar's size; "x_direct" = the same
//    face and button-state images, dots, lines and captions drawn directly.
// "same_pixels" is the share of the painted pixels both draw alike; below
// 0.99 for the frame or 0.95 for a bar the run fails. The goal for each
// ratio is at most 1.3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/commandbars/lookbar_bench.h"

#include "platform/framework/afx.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/system/modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/paintmanager.h"
#include "toolkit/themes/ribbontheme.h"

namespace {

using Clock = BenchClock;

constexpr COLORREF kImageKey = RGB(255, 0, 255);
// The package's frame and glyph images stack their states.
constexpr int kFrameStates = 2;
constexpr int kGlyphStates = 5;
constexpr int kToolBarButtonStates = 4;
const CRect kCaptionMargins(0, 5, 0, 3);
const CRect kNoMargins(0, 0, 0, 0);
// The baseline must paint the look's picture for the ratio to mean
// anything: the frame's exactly, the bars' but for texts that sit a pixel
// apart.
constexpr double kFrameSamePixels = 0.99;
constexpr double kBarSamePixels = 0.95;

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

// The status bar's own painting, reachable from the bench.
class BenchStatusBar : public CTKStatusBar {
 public:
  using CTKStatusBar::PaintBar;
};

CTKResourceImage* Image(const char16_t* pszName) { return GetResourceImages()->GetImage(pszName); }

// One frame in the ribbon look: every part is drawn from it.
class RibbonFrameBench {
 public:
  explicit RibbonFrameBench(int nCommands) {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(1280, 800, 40);
    GetMenuSoundPlayer()->EnableSound(FALSE);
    GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), u"OFFICE2007BLUE_INI", FALSE);
    m_pFrame = new BenchFrame();
    m_pFrame->Create(nullptr, u"Pravenor - Notes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 1020, 720));
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->CreateDockBars();
    // Installed as the program installs it: the bars and the status bar
    // draw in the current look.
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pLook = static_cast<CTKRibbonTheme*>(CTKPaintManager::GetCurrent());
    m_pLook->InternalAddRef();
    m_pBar = m_pCommandBars->Add(u"Bench", TKBarPosition::Top);
    for (int i = 0; i < nCommands; ++i) {
      CTKControl* pControl = m_pBar->GetControls()->AddByType(TKControlType::Button, 1000 + i);
      CString strCaption;
      strCaption.Format(u"C%d", i);
      pControl->SetCaption(strCaption);
      if (i > 0 && i % 6 == 0) pControl->SetBeginGroup(TRUE);
    }
    static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    m_statusBar.Create(m_pFrame, 0x56008200, AFX_IDW_STATUS_BAR);
    m_statusBar.SetIndicators(kIndicators, 4);
    m_statusBar.GetPane(0)->SetText(u"Ready");
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    m_pHook->EnableFrameTheme(m_pCommandBars.get());
    m_pFrame->RecalcLayout();
    m_pBar->OnRecalcLayout();
    m_pCommandBars->FlushDelayedLayout();
    ::SetActiveWindow(m_pFrame->GetSafeHwnd());
    pv::test::PumpUntilIdle();
    m_pBar->GetControl(3)->SetSelected(TRUE);
    m_pBar->GetControl(8)->SetChecked(TRUE);
    m_pPainter = dynamic_cast<CTKFramePaintManager*>(m_pHook->GetFramePaintManager());
    // The title's font as the painter makes it: the caption face, normal
    // weight.
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    metrics.lfCaptionFont.lfWeight = FW_NORMAL;
    m_fntCaption.CreateFontIndirect(&metrics.lfCaptionFont);
  }
  ~RibbonFrameBench() {
    m_pHook.reset();
    m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    m_pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
    CTKBarPaintManager::SetCurrent(nullptr);
    m_pLook->InternalRelease();
    GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
  }
  RibbonFrameBench(const RibbonFrameBench&) = delete;
  RibbonFrameBench& operator=(const RibbonFrameBench&) = delete;

  // Null, or why the look would not draw what the baseline draws.
  const char* Unfit() const {
    if (!GetResourceImages()->IsLoaded()) return "the blue package is not loaded";
    if (!m_pPainter) return "the frame has no image painter";
    if (m_statusBar.GetPaintManager() != m_pLook) return "the status bar does not draw in the ribbon look";
    if (!m_pHook->HasStatusBar()) return "the status bar is not in the frame";
    for (const char16_t* pszName : {u"FRAMETOPLEFT", u"FRAMETOPCENTER", u"FRAMETOPRIGHT", u"STATUSBARLIGHT",
                                    u"STATUSBARDARK", u"TOOLBARFACEHORIZONTAL", u"TOOLBARBUTTONS22"})
      if (!Image(pszName)) return "the package lacks an image the looks draw";
    return nullptr;
  }

  // ---- the frame's non-client area ----
  CSize FrameSize() const {
    CRect rc;
    ::GetWindowRect(m_pFrame->GetSafeHwnd(), &rc);
    return rc.Size();
  }
  double ThemeFrame(CDC& dc) {
    auto a = Clock::now();
    m_pPainter->DrawFrame(&dc, m_pHook.get());
    return Seconds(a, Clock::now());
  }
  double DirectFrame(CDC& dc) {
    auto a = Clock::now();
    const HWND hwnd = m_pFrame->GetSafeHwnd();
    CRect rcWindow;
    ::GetWindowRect(hwnd, &rcWindow);
    CRect rcClient;
    ::GetClientRect(hwnd, &rcClient);
    ::ClientToScreen(hwnd, reinterpret_cast<POINT*>(&rcClient.left));
    ::ClientToScreen(hwnd, reinterpret_cast<POINT*>(&rcClient.right));
    const int w = rcWindow.Width();
    const int h = rcWindow.Height();
    const int b = rcClient.left - rcWindow.left;
    const int bb = rcWindow.bottom - rcClient.bottom;
    const int c = m_pHook->GetCaptionHeight();
    int s = 0;
    m_pHook->HasStatusBar(&s);
    const COLORREF* clr = m_pPainter->m_clrFrameBorderActive;
    // The border columns, the bottom band and the outer bottom line.
    for (int col = 0; col < b; ++col) {
      const COLORREF clrColumn = col < 3 ? clr[col] : clr[3];
      const int nBottom = col == 0 ? h : h - s - 1;
      dc.FillSolidRect(col, c, 1, nBottom - c, clrColumn);
      dc.FillSolidRect(w - 1 - col, c, 1, nBottom - c, clrColumn);
    }
    dc.FillSolidRect(1, h - bb, w - 2, bb - 1, clr[3]);
    dc.FillSolidRect(0, h - 1, w, 1, clr[0]);
    // The caption band: left, right and middle pieces.
    CTKResourceImage* pTopLeft = Image(u"FRAMETOPLEFT");
    CTKResourceImage* pTopRight = Image(u"FRAMETOPRIGHT");
    CTKResourceImage* pTopCenter = Image(u"FRAMETOPCENTER");
    const int cxLeft = pTopLeft->GetExtent().cx;
    const int cxRight = pTopRight->GetExtent().cx;
    pTopLeft->DrawImage(&dc, CRect(0, 0, cxLeft, c), pTopLeft->GetStateRect(0, kFrameStates), kCaptionMargins);
    pTopRight->DrawImage(&dc, CRect(w - cxRight, 0, w, c), pTopRight->GetStateRect(0, kFrameStates), kCaptionMargins);
    pTopCenter->DrawImage(&dc, CRect(cxLeft, 0, w - cxRight, c), pTopCenter->GetStateRect(0, kFrameStates),
                          kCaptionMargins);
    // The icon, the caption buttons' glyphs and the title.
    const int cxIcon = ::GetSystemMetrics(SM_CXSMICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYSMICON);
    const int t = m_pHook->GetFrameBorder();
    ::DrawIconEx(dc.GetSafeHdc(), 7, (t - 1 + c - cyIcon) / 2, CTKFramePaintManager::GetFrameSmallIcon(hwnd), cxIcon,
                 cyIcon, 0, nullptr, DI_NORMAL);
    CRect rcTitle(cxIcon + 12, t, w - b, c - 3);
    CTKControls* pButtons = m_pHook->GetCaptionButtons();
    for (int i = 0; i < pButtons->GetCount(); ++i) {
      CTKControl* pButton = pButtons->GetAt(i);
      if (!pButton->IsVisible()) continue;
      const CRect rc = pButton->GetRect();
      CString strGlyph;
      const char16_t* pszName = pButton->GetID() == SC_CLOSE      ? u"CLOSE"
                                : pButton->GetID() == SC_MINIMIZE ? u"MINIMIZE"
                                : pButton->GetID() == SC_MAXIMIZE ? u"MAXIMIZE"
                                                                  : u"RESTORE";
      strGlyph.Format(u"FRAMECAPTION%s%i", pszName, CTKFramePaintManager::GetCaptionGlyphSize(rc.Width()));
      if (CTKResourceImage* pGlyph = Image(strGlyph)) {
        const CRect rcSrc = pGlyph->GetStateRect(0, kGlyphStates);
        const CPoint pt(rc.left + (rc.Width() - rcSrc.Width()) / 2, rc.top + (rc.Height() - rcSrc.Height()) / 2);
        pGlyph->DrawImageTransparent(&dc, CRect(pt, rcSrc.Size()), rcSrc, kNoMargins, kImageKey);
      }
      rcTitle.right = std::min<LONG>(rcTitle.right, rc.left - b);
    }
    CFont* pOldFont = dc.SelectObject(&m_fntCaption);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_pPainter->m_clrCaptionTextActive);
    dc.DrawText(u"Pravenor - Notes", &rcTitle, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(pOldFont);
    // The status bar's band in the side borders and the rounded corners.
    const int nTop = h - bb - s;
    CTKResourceImage* pLight = Image(u"STATUSBARLIGHT");
    CTKResourceImage* pDark = Image(u"STATUSBARDARK");
    pLight->DrawImage(&dc, CRect(1, nTop, b, h - bb), CRect(0, 0, b - 1, pLight->GetExtent().cy));
    pDark->DrawImage(&dc, CRect(w - b, nTop, w - 1, h - bb), CRect(0, 0, b - 1, pDark->GetExtent().cy));
    if (CTKResourceImage* pLeft = Image(u"FRAMEBOTTOMLEFT")) {
      const CRect rcSrc = pLeft->GetStateRect(0, kFrameStates);
      pLeft->DrawImageTransparent(&dc, CRect(CPoint(0, h - rcSrc.Height()), rcSrc.Size()), rcSrc, kNoMargins,
                                  kImageKey);
    }
    if (CTKResourceImage* pRight = Image(u"FRAMEBOTTOMRIGHT")) {
      const CRect rcSrc = pRight->GetStateRect(0, kFrameStates);
      pRight->DrawImageTransparent(&dc, CRect(CPoint(w - rcSrc.Width(), h - rcSrc.Height()), rcSrc.Size()), rcSrc,
                                   kNoMargins, kImageKey);
    }
    return Seconds(a, Clock::now());
  }

  // ---- the status bar ----
  CSize StatusBarSize() const {
    CRect rc;
    m_statusBar.GetClientRect(&rc);
    return rc.Size();
  }
  double ThemeStatusBar(CDC& dc) {
    auto a = Clock::now();
    CFont* pOldFont = dc.SelectObject(m_pLook->GetStatusBarFont());
    m_statusBar.PaintBar(&dc);
    dc.SelectObject(pOldFont);
    return Seconds(a, Clock::now());
  }
  double DirectStatusBar(CDC& dc) {
    auto a = Clock::now();
    CFont* pOldFont = dc.SelectObject(m_pLook->GetStatusBarFont());
    CRect rc;
    m_statusBar.GetClientRect(&rc);
    // Light up to the panes after the divider, the divider, dark after it.
    const int xLight = m_statusBar.GetPane(1)->GetRect().left - 6;
    CTKResourceImage* pLight = Image(u"STATUSBARLIGHT");
    pLight->DrawImage(&dc, CRect(rc.left, rc.top, xLight, rc.bottom), pLight->GetStateRect(0, 1));
    int xDark = xLight;
    if (CTKResourceImage* pDivider = Image(u"STATUSBARDEVIDER")) {
      xDark += pDivider->GetExtent().cx;
      pDivider->DrawImage(&dc, CRect(xLight, rc.top, xDark, rc.bottom), pDivider->GetStateRect(0, 1));
    }
    CTKResourceImage* pDark = Image(u"STATUSBARDARK");
    pDark->DrawImage(&dc, CRect(xDark, rc.top, rc.right, rc.bottom), pDark->GetStateRect(0, 1));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_pLook->GetColor(COLOR_BTNTEXT));
    for (int i = 0; i < m_statusBar.GetPaneCount(); ++i) {
      CTKStatusBarPane* pPane = m_statusBar.GetPane(i);
      if (!pPane->IsVisible()) continue;
      CRect rcPane = pPane->GetRect();
      if (i < m_statusBar.GetDividerIndex())
        if (CTKResourceImage* pSeparator = Image(u"STATUSBARSEPARATOR"))
          pSeparator->DrawImage(&dc, CRect(rcPane.right - 1, rcPane.top - 2, rcPane.right + 1, rcPane.bottom),
                                pSeparator->GetStateRect(0, 1), CRect(0, 2, 0, 2));
      rcPane.DeflateRect(3, 1);
      dc.DrawText(pPane->GetText(), &rcPane, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (CTKResourceImage* pGripper = Image(u"STATUSBARGRIPPER")) {
      const CSize sz = pGripper->GetExtent();
      pGripper->DrawImageTransparent(&dc, CRect(CPoint(rc.right - sz.cx, rc.bottom - 3 - sz.cy), sz),
                                     pGripper->GetStateRect(0, 1), kNoMargins, kImageKey);
    }
    dc.SelectObject(pOldFont);
    return Seconds(a, Clock::now());
  }

  // ---- the tool bar ----
  CSize ToolBarSize() const {
    CRect rc;
    ::GetClientRect(m_pBar->GetSafeHwnd(), &rc);
    return rc.Size();
  }
  double ThemeToolBar(CDC& dc) {
    auto a = Clock::now();
    DrawBarThroughLook(m_pLook, m_pBar, dc);
    return Seconds(a, Clock::now());
  }
  double DirectToolBar(CDC& dc) {
    auto a = Clock::now();
    CFont* pOldFont = dc.SelectObject(m_pLook->GetCommandBarFont(m_pBar));
    CRect rcClient;
    ::GetClientRect(m_pBar->GetSafeHwnd(), &rcClient);
    CTKResourceImage* pFace = Image(u"TOOLBARFACEHORIZONTAL");
    pFace->DrawImage(&dc, rcClient, pFace->GetStateRect(0, 1), CRect(5, 5, 5, 5));
    for (int y = 5; y < rcClient.Height() - 7; y += 4) {
      dc.FillSolidRect(7, y + 1, 2, 2, m_pLook->GetColor(5));
      dc.FillSolidRect(6, y, 2, 2, m_pLook->GetColor(38));
    }
    CTKResourceImage* pButtons = Image(u"TOOLBARBUTTONS22");
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < m_pBar->GetControlCount(); ++i) {
      CTKControl* pControl = m_pBar->GetControl(i);
      if (!pControl->IsVisible()) continue;
      const CRect rc = pControl->GetRect();
      if (pControl->GetBeginGroup()) {
        const CRect rcRow = pControl->GetRowRect();
        dc.FillSolidRect(rc.left - 4, rcRow.top + 4, 1, rcRow.Height() - 8, m_pLook->GetColor(39));
        dc.FillSolidRect(rc.left - 3, rcRow.top + 5, 1, rcRow.Height() - 8, m_pLook->GetColor(20));
      }
      if (pControl->GetSelected() || pControl->GetChecked())
        pButtons->DrawImage(&dc, rc, pButtons->GetStateRect(pControl->GetSelected() ? 0 : 2, kToolBarButtonStates),
                            CRect(8, 8, 8, 8));
      dc.SetTextColor(m_pLook->GetControlTextColor(pControl));
      CRect rcText = rc;
      dc.DrawText(pControl->GetCaption(), &rcText, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    dc.SelectObject(pOldFont);
    return Seconds(a, Clock::now());
  }

 private:
  BenchFrame* m_pFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
  CTKRibbonTheme* m_pLook = nullptr;
  CTKFramePaintManager* m_pPainter = nullptr;
  CTKToolBar* m_pBar = nullptr;
  BenchStatusBar m_statusBar;
  CFont m_fntCaption;
};

using DrawPart = double (RibbonFrameBench::*)(CDC&);
using PartSize = CSize (RibbonFrameBench::*)() const;

constexpr COLORREF kClear = RGB(1, 2, 3);

// The picture one way of drawing leaves on a cleared bitmap.
std::vector<DWORD> Picture(RibbonFrameBench& bench, DrawPart draw, CDC& dc, CBitmap& bitmap, CSize sz) {
  dc.FillSolidRect(0, 0, sz.cx, sz.cy, kClear);
  (bench.*draw)(dc);
  std::vector<DWORD> bits(static_cast<size_t>(sz.cx) * sz.cy);
  bitmap.GetBitmapBits(static_cast<DWORD>(bits.size() * sizeof(DWORD)), bits.data());
  return bits;
}

// Of the pixels either way paints, the share both paint alike: a baseline
// that drew far less (or other things) than the look would make the ratio
// meaningless.
double SamePixels(RibbonFrameBench& bench, DrawPart theme, DrawPart direct, CDC& dc, CBitmap& bitmap, CSize sz) {
  const std::vector<DWORD> a = Picture(bench, theme, dc, bitmap, sz);
  const std::vector<DWORD> b = Picture(bench, direct, dc, bitmap, sz);
  // Bitmap bits are blue, green, red from the low byte up.
  const DWORD clear = (GetRValue(kClear) << 16) | (GetGValue(kClear) << 8) | GetBValue(kClear);
  size_t nPainted = 0;
  size_t nSame = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const DWORD pa = a[i] & 0xFFFFFF;
    const DWORD pb = b[i] & 0xFFFFFF;
    if (pa == clear && pb == clear) continue;
    ++nPainted;
    nSame += pa == pb;
  }
  return nPainted ? static_cast<double>(nSame) / static_cast<double>(nPainted) : 0;
}

// Draws one part through the look and directly, into one bitmap of the
// part's size, and reports the median ratio of the two.
void RunThemeAgainstDirect(benchmark::State& state, PartSize size, DrawPart theme, DrawPart direct, double leastSame) {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
  RibbonFrameBench bench(30);
  if (const char* pszUnfit = bench.Unfit()) {
    state.SkipWithError(pszUnfit);
    return;
  }
  const CSize sz = (bench.*size)();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(sz.cx, sz.cy, 1, 32, nullptr);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double tTheme = (bench.*theme)(dc);
    const double tDirect = (bench.*direct)(dc);
    ratios.push_back(tDirect > 0 ? tTheme / tDirect : 0);
    state.SetIterationTime(tTheme);
  }
  const double same = SamePixels(bench, theme, direct, dc, bitmap, sz);
  dc.SelectObject(pOld);
  state.counters["x_direct"] = Median(ratios);
  state.counters["same_pixels"] = same;
  if (same < leastSame) state.SkipWithError("the direct draws do not paint what the look paints");
}

void RibbonFrame(benchmark::State& state) {
  RunThemeAgainstDirect(state, &RibbonFrameBench::FrameSize, &RibbonFrameBench::ThemeFrame,
                        &RibbonFrameBench::DirectFrame, kFrameSamePixels);
}
BENCHMARK(RibbonFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

void RibbonStatusBar(benchmark::State& state) {
  RunThemeAgainstDirect(state, &RibbonFrameBench::StatusBarSize, &RibbonFrameBench::ThemeStatusBar,
                        &RibbonFrameBench::DirectStatusBar, kBarSamePixels);
}
BENCHMARK(RibbonStatusBar)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

void RibbonToolBar30(benchmark::State& state) {
  RunThemeAgainstDirect(state, &RibbonFrameBench::ToolBarSize, &RibbonFrameBench::ThemeToolBar,
                        &RibbonFrameBench::DirectToolBar, kBarSamePixels);
}
BENCHMARK(RibbonToolBar30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

}  // namespace
