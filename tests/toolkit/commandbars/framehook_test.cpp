// The skinned frame hook on a real frame: which caption buttons show and
// work for the frame's styles, what the frame answers to hit tests, its
// region, its least tracking size, the non-client paint it swallows after a
// resize, caption-button presses from scripted mouse input, the timer a
// change of z-order starts, and the composition branch through a fake
// desktop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/shell/shellapi.h"
#include "platform/system/modules.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/barframepaintmanager.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/notifyconnection.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/systemservices.h"

namespace cbtest {
namespace {

// Hooks a live frame window and judges the hook from outside, by hit tests, rectangles, region
// boxes, pixels and the messages the frame recorded. FrameHookTest gives the command bars a look
// whose painter fixes the caption height, cuts a recognisable region and counts its calls. Enable
// ties the hook to the bars and drains the queue; a test then changes the window and compares
// counters or geometry. The fake composition replaces the desktop's answers where a test installs
// it. A test that replaces the frame must bring the fixture's pointers and the bars' site along.
constexpr COLORREF kFrameInk = RGB(30, 60, 90);

// A frame painter of fixed metrics that fills the whole window in one
// colour and counts what it is asked; its region cuts one column off each
// side, so that it is told from others.
class TestFramePainter : public CTKBarFramePaintManager {
 public:
  explicit TestFramePainter(int nCaption) { m_nCaptionHeight = nCaption; }
  // The right edge of a region is exclusive, so a frame of 500 by 300 gets the box 1, 0, 499, 300.
  // A new region is made at each call, and no handle to it is kept here.
  HRGN CalcFrameRegion(CTKCommandBarsFrameHook*, int cx, int cy) override {
    ++m_nRegions;
    return ::CreateRectRgn(1, 0, cx - 1, cy);
  }
  // Fills from 0, 0 over the window's full size, so the device context is expected to have its
  // origin at the frame's corner and not at the client area's.
  void DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) override {
    ++m_nFrames;
    CRect rc;
    ::GetWindowRect(pHook->GetSite(), &rc);
    pDC->FillSolidRect(0, 0, rc.Width(), rc.Height(), kFrameInk);
  }
  // Buttons and caption text stay undrawn, so a pixel read in the caption shows kFrameInk and
  // nothing on top of it.
  void DrawFrameCaptionButton(CDC*, CRect, int, BOOL, BOOL, BOOL) override {}
  // Does nothing, so a refresh of the look cannot overwrite the caption height a test has set.
  void RefreshMetrics() override {}
  void DrawCaptionText(CDC*, CRect, CWnd*, BOOL) override {}
  void SetCaptionHeight(int n) { m_nCaptionHeight = n; }
  void SetStatusBarInFrame(BOOL bInFrame) { m_bStatusBarInFrame = bInFrame; }

  int m_nRegions = 0;
  int m_nFrames = 0;
};

// Holds its painter by value, so the pointer it hands out is good for as long as the look exists.
class FrameLook : public TestPaintManager {
 public:
  CTKBarFramePaintManager* GetFramePaintManager() override { return &m_painter; }
  TestFramePainter m_painter{20};
};

// A desktop with composition, answering the caption hit tests it is
// asked.
class FakeComposition : public CTKCommandBarsFrameHook::CCompositionApi {
 public:
  BOOL IsCompositionEnabled() override { return m_bOn; }
  // Claims every message it is given and answers as if the pointer were on the close button,
  // whatever the point.
  BOOL DefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT* pResult) override {
    ++m_nHitTests;
    *pResult = HTCLOSE;
    return TRUE;
  }
  void ExtendFrameIntoClientArea(HWND, int nLeft, int nRight, int nTop, int nBottom) override {
    // The call lists left, right, top, bottom, while CRect takes left, top, right, bottom, hence
    // the changed order.
    m_margins.push_back(CRect(nLeft, nTop, nRight, nBottom));
  }
  // A test flips this and then sends WM_DWMCOMPOSITIONCHANGED, since the hook is not told of the
  // flip in any other way.
  BOOL m_bOn = TRUE;
  int m_nHitTests = 0;
  std::vector<CRect> m_margins;
};

class FrameHookTest : public OwnerTest {
 protected:
  FrameHookTest() {
    // This setting lies outside the fixture, so the destructor turns it back on for the tests that
    // follow.
    pv::test::SetDesktopIconifies(false);
    m_pLook = new FrameLook();
    m_pCommandBars->SetPaintManager(m_pLook);
    // The frame's system commands stay recorded, not carried out.
    m_pFrame->m_handlers[WM_SYSCOMMAND] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
  }
  // The hook goes first, while the frame, the bars and the fake composition still exist. The
  // static composition pointer is cleared next, so that no later hook can reach a fake that is
  // gone.
  ~FrameHookTest() override {
    m_pHook.reset();
    CTKCommandBarsFrameHook::SetCompositionApi(nullptr);
    pv::test::SetDesktopIconifies(true);
  }

  // Returns only after the messages caused by the switch-on have been handled, so that counters
  // read next have settled.
  void Enable() {
    m_pHook->EnableFrameTheme(m_pCommandBars.get());
    pv::test::PumpUntilIdle();
  }
  TestFramePainter& Painter() { return m_pLook->m_painter; }
  CRect WindowRect() const { return ScreenRect(m_pFrame); }
  // The frame's border as the window manager sizes it for its styles.
  int SystemBorder() const {
    // The call grows a rectangle outwards by the frame its styles ask for. Starting from a left
    // edge of 0, a result of -4 means a border of 4. The styles are read at each call, so the
    // value follows ChangeStyle.
    CRect rc(0, 0, 100, 100);
    ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongW(FrameHwnd(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(FrameHwnd(), GWL_EXSTYLE)));
    return -rc.left;
  }
  // Bits are removed before others are added, so a bit named in both ends up set. New style bits
  // reach the frame's layout only with SWP_FRAMECHANGED; ChangeStyle(0, 0) therefore serves to
  // force a frame change with the styles as they are.
  void ChangeStyle(DWORD dwAdd, DWORD dwRemove, DWORD dwExAdd = 0) {
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(FrameHwnd(), GWL_STYLE));
    ::SetWindowLongW(FrameHwnd(), GWL_STYLE, static_cast<LONG>((dwStyle & ~dwRemove) | dwAdd));
    // Extended bits can only be added, so a row that sets one affects all later rows on the same
    // frame.
    if (dwExAdd) {
      const DWORD dwEx = static_cast<DWORD>(::GetWindowLongW(FrameHwnd(), GWL_EXSTYLE));
      ::SetWindowLongW(FrameHwnd(), GWL_EXSTYLE, static_cast<LONG>(dwEx | dwExAdd));
    }
    ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    pv::test::PumpUntilIdle();
  }
  CTKControl* Button(int nId) const { return m_pHook->GetCaptionButtons()->FindControl(nId); }
  // A point of the frame (frame coordinates) on the screen.
  POINT ScreenOf(CPoint pt) const {
    const CRect rc = WindowRect();
    return POINT{rc.left + pt.x, rc.top + pt.y};
  }
  LRESULT HitTest(CPoint ptFrame) const {
    const POINT pt = ScreenOf(ptFrame);
    // WM_NCHITTEST carries screen coordinates, while the tests and the button rectangles use the
    // frame's own; ScreenOf makes the change.
    return ::SendMessageW(FrameHwnd(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  }
  int Sent(UINT message, WPARAM wParam) const {
    int n = 0;
    // Each match adds 1. The record grows until it is cleared, so a test clears m_messages before
    // the step it wants to count.
    for (const auto& m : m_pFrame->m_messages) n += m.message == message && m.wParam == wParam;
    return n;
  }

  FrameLook* m_pLook = nullptr;
  // Outlives the hook, which may still ask it while it lets go.
  FakeComposition m_composition;
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
};

TEST_F(FrameHookTest, CaptionButtonsShowAndWorkByTheFramesStyles) {
  // What each button should show, and the hit code the restore button should give: it takes the
  // place of maximise in a maximised frame and of minimise in a minimised one.
  struct Case {
    const char* what;
    std::function<void()> apply;
    bool bClose, bCloseEnabled, bMax, bMaxEnabled, bRestore, bMin, bMinEnabled;
    LRESULT nRestoreHit;
  };
  auto style = [this](DWORD dwAdd, DWORD dwRemove, DWORD dwExAdd = 0) {
    // The values are captured by copy because the function runs later, from the case table, when
    // the parameters of this call are gone.
    return [=, this] { ChangeStyle(dwAdd, dwRemove, dwExAdd); };
  };
  auto show = [this](int nCmd) {
    return [=, this] {
      ::ShowWindow(FrameHwnd(), nCmd);
      pv::test::PumpUntilIdle();
    };
  };
  auto grayClose = [this] {
    ::EnableMenuItem(::GetSystemMenu(FrameHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // Graying the menu item changes no window style by itself, so a frame change is forced to
    // bring the button up to date.
    ChangeStyle(0, 0);
  };
  // The enabled values of a hidden button are not compared, so in such columns they carry no
  // meaning.
  const Case cases[] = {
      {"normal", style(0, 0), true, true, true, true, false, true, true, HTMAXBUTTON},
      {"maximised: restore instead of maximise", show(SW_MAXIMIZE), true, true, false, true, true, true, true,
       HTMAXBUTTON},
      {"minimised: restore as the minimise button, and maximise", show(SW_MINIMIZE), true, true, true, true, true,
       false, true, HTMINBUTTON},
      {"no system menu: no buttons", style(0, WS_SYSMENU), false, true, false, true, false, false, true, HTMAXBUTTON},
      {"no maximise box: shown, disabled", style(0, WS_MAXIMIZEBOX), true, true, true, false, false, true, true,
       HTMAXBUTTON},
      {"no minimise or maximise box: close alone", style(0, WS_MAXIMIZEBOX | WS_MINIMIZEBOX), true, true, false,
       false, false, false, false, HTMAXBUTTON},
      {"grayed close in the system menu", grayClose, true, false, true, true, false, true, true, HTMAXBUTTON},
      {"tool window: close alone", style(0, 0, WS_EX_TOOLWINDOW), true, true, false, true, false, false, true,
       HTMAXBUTTON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh frame for each case.
    FrameSite* pFrame = new FrameSite();
    // The old frame lets go of the bars before it is destroyed, because the same bars move on to
    // the new frame.
    m_pFrame->m_pCommandBars = nullptr;
    m_pFrame->DestroyWindow();
    m_pFrame = pFrame;
    m_hwndFrame = pFrame->GetSafeHwnd();
    m_pFrame->m_handlers[WM_SYSCOMMAND] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->SetSite(m_pFrame);
    // A new hook as well, so no state of the previous case is carried over. Enable comes before
    // apply: each row tests how a frame already hooked reacts to the change.
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    Enable();
    c.apply();
    ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();

    struct Expect {
      int nId;
      bool bVisible;
      bool bEnabled;
      LRESULT nHit;
    };
    // Restore is expected to be enabled whenever it shows, so the case table has no column for it.
    const Expect expects[] = {{SC_CLOSE, c.bClose, c.bCloseEnabled, HTCLOSE},
                              {SC_MAXIMIZE, c.bMax, c.bMaxEnabled, HTMAXBUTTON},
                              {SC_RESTORE, c.bRestore, true, c.nRestoreHit},
                              {SC_MINIMIZE, c.bMin, c.bMinEnabled, HTMINBUTTON}};
    for (const Expect& e : expects) {
      SCOPED_TRACE(e.nId);
      CTKControl* pButton = Button(e.nId);
      EXPECT_EQ(pButton->IsVisible() != FALSE, e.bVisible);
      if (!e.bVisible) continue;
      EXPECT_EQ(pButton->GetEnabled() != FALSE, e.bEnabled);
      // The frame reports the button's code over it, and it lies in the
      // caption band at the right.
      const CRect rc = pButton->GetRect();
      EXPECT_EQ(HitTest(rc.CenterPoint()), e.nHit);
      EXPECT_EQ(rc.top, m_pHook->GetFrameBorder());
      // The hook's caption height counts the top border in. With the painter's 20 and a border b
      // the button runs from b to 20 + b - 3, which makes it 17 pixels high and, by the next
      // check, as wide.
      EXPECT_EQ(rc.bottom, m_pHook->GetCaptionHeight() - 3);
      EXPECT_EQ(rc.Width(), rc.Height());
      EXPECT_LE(rc.right, WindowRect().Width() - 4);
    }
    // The rightmost shown button ends 4 pixels from the frame's edge.
    if (c.bClose) {
      // The check in the loop only limits each button to this edge; here the close button, the
      // rightmost, has to reach it exactly.
      EXPECT_EQ(Button(SC_CLOSE)->GetRect().right, WindowRect().Width() - 4);
    }
  }
}

TEST_F(FrameHookTest, HitTestsRemapTheCaptionToTheHooksButtons) {
  Enable();
  const int c = m_pHook->GetCaptionHeight();
  const CRect rcClose = Button(SC_CLOSE)->GetRect();
  const CRect rcMin = Button(SC_MINIMIZE)->GetRect();
  const int w = WindowRect().Width();
  struct Case {
    const char* what;
    CPoint pt;
    LRESULT expected;
  };
  // The button's bottom edge is at c - 3, so row c - 2 lies below the button and still above c,
  // where the caption ends. The points are in frame coordinates.
  const Case cases[] = {
      {"close button", rcClose.CenterPoint(), HTCLOSE},
      {"minimise button", rcMin.CenterPoint(), HTMINBUTTON},
      {"under the buttons, still in the caption band", CPoint(rcClose.CenterPoint().x, c - 2), HTCAPTION},
      {"the left border", CPoint(1, c + 50), HTLEFT},
      {"caption middle", CPoint(w / 2, c / 2), HTCAPTION},
      {"caption start: the window menu", CPoint(10, c / 2), HTSYSMENU},
      {"client area", CPoint(w / 2, c + 50), HTCLIENT},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(HitTest(k.pt), k.expected);
  }
  // Without a system menu there are no buttons: where the window manager
  // would place its own, the caption answers.
  ChangeStyle(0, WS_SYSMENU);
  EXPECT_EQ(HitTest(CPoint(10, c / 2)), HTCAPTION);
  EXPECT_EQ(HitTest(rcClose.CenterPoint()), HTCAPTION);
  EXPECT_EQ(HitTest(rcMin.CenterPoint()), HTCAPTION);
}

TEST_F(FrameHookTest, ARightClickOnTheCaptionOpensTheWindowMenuAtThePoint) {
  // The handler answers for the frame, so the message is recorded and no menu opens to hold up the
  // test.
  m_pFrame->m_handlers[WM_POPUPSYSTEMMENU] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
  Enable();
  const POINT ptButton = ScreenOf(Button(SC_CLOSE)->GetRect().CenterPoint());
  // On a button nothing opens; on the caption the menu opens at the point.
  const POINT ptCaption = ScreenOf(CPoint(200, m_pHook->GetCaptionHeight() / 2));
  m_pFrame->m_messages.clear();
  pv::test::Click(ptButton.x, ptButton.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Sent(WM_POPUPSYSTEMMENU, reinterpret_cast<WPARAM>(FrameHwnd())), 0);
  pv::test::Click(ptCaption.x, ptCaption.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  // The record is not cleared between the two clicks, so a count of one covers both: nothing from
  // the button and one message from the caption.
  ASSERT_EQ(Sent(WM_POPUPSYSTEMMENU, reinterpret_cast<WPARAM>(FrameHwnd())), 1);
  for (const auto& m : m_pFrame->m_messages)
    if (m.message == WM_POPUPSYSTEMMENU) {
      // The message carries the point in screen coordinates, packed as two 16-bit halves.
      EXPECT_EQ(m.lParam, MAKELPARAM(ptCaption.x, ptCaption.y));
    }
}

TEST_F(FrameHookTest, TheClientAreaLiesInsideTheBorderUnderTheCaptionAndLeavesARowForAnAutoHiddenTaskBar) {
  // A task bar that hides itself matters only to a maximised frame, which would otherwise cover
  // the row of pixels where the mouse calls the bar out; the second row shows that a normal frame
  // gives nothing up.
  struct Case {
    const char* what;
    bool bMaximised;
    UINT nTaskBarState;
    int nBottomLess;
  };
  const Case cases[] = {
      {"normal", false, ABS_ALWAYSONTOP, 0},
      {"normal, task bar hidden", false, ABS_AUTOHIDE, 0},
      {"maximised", true, ABS_ALWAYSONTOP, 0},
      {"maximised, task bar hidden: the last row stays free", true, ABS_AUTOHIDE, 1},
  };
  Enable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The task bar is set before the frame changes its size, because the client area is worked out
    // during that change.
    pv::shell::SetTaskbar(ABE_BOTTOM, CRect(0, 760, 1280, 800), c.nTaskBarState);
    ::ShowWindow(FrameHwnd(), SW_RESTORE);
    if (c.bMaximised) ::ShowWindow(FrameHwnd(), SW_MAXIMIZE);
    pv::test::PumpUntilIdle();
    const CRect rcWindow = WindowRect();
    CRect rcClient;
    ::GetClientRect(FrameHwnd(), &rcClient);
    ::ClientToScreen(FrameHwnd(), reinterpret_cast<POINT*>(&rcClient.left));
    ::ClientToScreen(FrameHwnd(), reinterpret_cast<POINT*>(&rcClient.right));
    // The two corners were converted to the screen; taking off the window's corner gives the
    // client area in frame coordinates.
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    const int b = SystemBorder();
    // With a border of 4 and the painter's caption of 20, a frame of 500 by 300 has the client
    // area 4, 24, 496, 296. The hidden task bar would take the bottom to 295, but only when
    // maximised.
    EXPECT_EQ(rcClient, CRect(b, Painter().GetCaptionHeight() + b, rcWindow.Width() - b,
                              rcWindow.Height() - b - c.nBottomLess));
  }
  // The task bar is shared by the whole program, so the usual one is put back for later tests.
  pv::shell::UseWorkAreaTaskbar();
}

TEST_F(FrameHookTest, AStatusBarTheLookDrawsInTheFrameReachesIntoTheBottomBorder) {
  struct Case {
    const char* what;
    const char16_t* className;
    bool bVisible;
    BOOL bPainterDrawsIt;
    BOOL bThemed;
    bool bMaximised;
    bool bIntoBorder;
  };
  // The first row meets every condition and each later row breaks one, so a condition dropped from
  // the hook shows up as one failing row.
  const Case cases[] = {
      {"a visible status bar the look draws", u"TKStatusBar", true, TRUE, TRUE, false, true},
      {"hidden", u"TKStatusBar", false, TRUE, TRUE, false, false},
      {"the painter does not draw status bars", u"TKStatusBar", true, FALSE, TRUE, false, false},
      {"the look's status bar is not themed", u"TKStatusBar", true, TRUE, FALSE, false, false},
      {"maximised", u"TKStatusBar", true, TRUE, TRUE, true, false},
      {"another window with the status bar's id", u"OtherBar", true, TRUE, TRUE, false, false},
  };
  // Stand-in classes for this test only: a real status bar made later must
  // register its own class, with its own styles.
  struct StandInClasses {
    StandInClasses() {
      for (const char16_t* name : {u"TKStatusBar", u"OtherBar"}) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.lpszClassName = name;
        ::RegisterClassW(&wc);
      }
    }
    // Runs at the end of the test, when each row has destroyed its window; a class cannot be
    // unregistered while a window of it exists.
    ~StandInClasses() {
      for (const char16_t* name : {u"TKStatusBar", u"OtherBar"}) ::UnregisterClassW(name, nullptr);
    }
  } standIns;
  Enable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The child's id goes in the menu parameter. Both classes use the same id, so the last row
    // shows that the id alone does not make a window a status bar.
    HWND hwndStatus = ::CreateWindowExW(0, c.className, u"", WS_CHILD | (c.bVisible ? WS_VISIBLE : 0), 0, 0, 100, 20,
                                        FrameHwnd(), reinterpret_cast<HMENU>(AFX_IDW_STATUS_BAR), nullptr, nullptr);
    Painter().SetStatusBarInFrame(c.bPainterDrawsIt);
    m_pLook->m_bThemedStatusBar = c.bThemed;
    ::ShowWindow(FrameHwnd(), SW_RESTORE);
    if (c.bMaximised) ::ShowWindow(FrameHwnd(), SW_MAXIMIZE);
    // The new child and the painter's settings change no layout by themselves; the forced frame
    // change makes the client area be worked out again with them.
    ChangeStyle(0, 0);
    // A maximised frame still has it, without the border to reach into.
    int nHeight = 0;
    // Having a status bar and reaching into the border are two answers: the maximised row expects
    // the first without the second.
    EXPECT_EQ(m_pHook->HasStatusBar(&nHeight) != FALSE, c.bIntoBorder || c.bMaximised);
    if (c.bIntoBorder) {
      EXPECT_EQ(nHeight, 20);
    }
    const CRect rcWindow = WindowRect();
    CRect rcClient;
    ::GetClientRect(FrameHwnd(), &rcClient);
    ::ClientToScreen(FrameHwnd(), reinterpret_cast<POINT*>(&rcClient.right));
    const int b = SystemBorder();
    // The client area takes 3 pixels of the border but leaves at least 1. A border of 8 shrinks to
    // 5, one of 4 to 1, and one of 3 stays at 1 instead of 0.
    EXPECT_EQ(rcWindow.bottom - rcClient.bottom, c.bIntoBorder ? std::max(b - 3, 1) : b);
    ::DestroyWindow(hwndStatus);
  }
}

TEST_F(FrameHookTest, TheRegionIsThePaintersOrClipsTheBorderOfAMaximisedFrame) {
  struct Case {
    const char* what;
    DWORD dwExStyle;
    bool bMaximised;
    int nLess;
  };
  // The client edge stays on the frame once it is added, so its row has to come last.
  const Case cases[] = {
      {"normal: the painter's shape", 0, false, 0},
      {"maximised: the border cut off", 0, true, 0},
      {"maximised with a client edge: 2 less", WS_EX_CLIENTEDGE, true, 2},
  };
  Enable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::ShowWindow(FrameHwnd(), SW_RESTORE);
    // The style changes while the frame is restored; maximising afterwards makes the region with
    // the new style in place.
    ChangeStyle(0, 0, c.dwExStyle);
    if (c.bMaximised) ::ShowWindow(FrameHwnd(), SW_MAXIMIZE);
    pv::test::PumpUntilIdle();
    const CRect rcWindow = WindowRect();
    CRect rcRegion;
    // ERROR is also the answer for a window without a region, so this check shows that one was
    // set.
    ASSERT_NE(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
    if (!c.bMaximised) {
      EXPECT_EQ(rcRegion, CRect(1, 0, rcWindow.Width() - 1, rcWindow.Height()));
      continue;
    }
    // A maximised frame's border hangs over the screen's edge, so the region cuts it off on all
    // four sides. A client edge is counted in the system border, and its 2 pixels are left in the
    // region.
    const int d = SystemBorder() - c.nLess;
    EXPECT_EQ(rcRegion, CRect(d, d, rcWindow.Width() - d, rcWindow.Height() - d));
    EXPECT_EQ(m_pHook->GetFrameBorder(), SystemBorder());
  }
}

// The switch-on's own frame change keeps the region made just before it;
// any later frame change of the same window makes it anew.
TEST_F(FrameHookTest, SwitchingTheLookOnMakesTheRegionOnceAndAFrameChangeMakesItAgain) {
  Enable();
  // The switch-on includes a frame change of its own, which would make this 2 if it asked the
  // painter again.
  EXPECT_EQ(Painter().m_nRegions, 1);
  const CRect rcWindow = WindowRect();
  CRect rcRegion;
  ASSERT_NE(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
  EXPECT_EQ(rcRegion, CRect(1, 0, rcWindow.Width() - 1, rcWindow.Height()));
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  pv::test::PumpUntilIdle();
  // Nothing but SWP_FRAMECHANGED was asked for, neither a move nor a new size, and the region is
  // still made anew.
  EXPECT_EQ(Painter().m_nRegions, 2);
  // A frame that grows gets the painter's shape at its new size.
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, rcWindow.Width() + 40, rcWindow.Height() + 30,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pv::test::PumpUntilIdle();
  ASSERT_NE(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
  // The frame grew by 40 and the region ends one column short of its right edge, hence 39; the
  // height is not cut, so the full 30 appears.
  EXPECT_EQ(rcRegion, CRect(1, 0, rcWindow.Width() + 39, rcWindow.Height() + 30));
}

// The child gets bars, a look and a hook of its own, and the fixture's hook stays off, so the
// counts read here come from the child alone.
TEST_F(FrameHookTest, AMaximisedMDIChildGetsNoRegionAndNoFramePainting) {
  auto pChild = std::make_unique<RecordingSite<CWnd>>();
  pChild->CreateEx(WS_EX_MDICHILD, AfxRegisterWndClass(0), u"child",
                   WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CRect(0, 0, 300, 200), m_pFrame, 0);
  CTKCommandBars childBars;
  childBars.SetPaintManager(new FrameLook());
  childBars.SetSite(pChild.get());
  auto* pLook = static_cast<FrameLook*>(childBars.GetPaintManager());
  CTKCommandBarsFrameHook hook;
  hook.EnableFrameTheme(&childBars);
  pv::test::PumpUntilIdle();
  // Taken after the hook is on and the queue is empty, so the forced redraw that follows is what
  // the later comparison measures.
  const int nFrames = pLook->m_painter.m_nFrames;
  ::RedrawWindow(pChild->GetSafeHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  CRect rcRegion;
  // ERROR here means that the window has no region at all.
  EXPECT_EQ(::GetWindowRgnBox(pChild->GetSafeHwnd(), &rcRegion), ERROR);
  EXPECT_EQ(pLook->m_painter.m_nFrames, nFrames);
  EXPECT_EQ(pLook->m_painter.m_nRegions, 0);
  // The hook lets go while the child window still exists; the window is then destroyed before the
  // object that stands for it.
  hook.EnableFrameTheme(nullptr);
  pChild->DestroyWindow();
}

TEST_F(FrameHookTest, TheLeastTrackingSizeFollowsTheCaption) {
  // Set before the hook is switched on, so the taller caption is already in the metrics it starts
  // with.
  Painter().SetCaptionHeight(40);
  Enable();
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  pv::test::PumpUntilIdle();
  // The frame was asked to be 10 by 10, so the size it has now is the least it allows. With a
  // border of 4 the height is 40 + 8 = 48, and the width is three times that plus the edges and
  // one caption button size.
  const int h = m_pHook->GetCaptionHeight() + m_pHook->GetFrameBorder();
  EXPECT_EQ(h, 40 + 2 * SystemBorder());
  EXPECT_EQ(WindowRect().Width(), 3 * h + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CYSIZE));
  EXPECT_EQ(WindowRect().Height(), h);
}

TEST_F(FrameHookTest, TheFirstNonClientPaintAfterAResizeIsSwallowed) {
  Enable();
  // The resize draws the frame once; the window manager's own paint of it
  // after the resize is not drawn again.
  int nFrames = Painter().m_nFrames;
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  pv::test::PumpUntilIdle();
  // The count would be 2 if the system's paint after the resize were drawn as well.
  EXPECT_EQ(Painter().m_nFrames - nFrames, 1);
  // The next one is drawn.
  nFrames = Painter().m_nFrames;
  ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  // Swallowing applies once: a hook that went on ignoring paints would leave the count at 0 here
  // and the frame stale.
  EXPECT_EQ(Painter().m_nFrames - nFrames, 1);
  // What the painter drew is what the frame shows.
  EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), 300, 10), kFrameInk);
  // Column 2 is clear of column 0, which the painter's region cuts off.
  EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), 2, 150), kFrameInk);
}

// A frame hidden while it changes (the program's start: hooked, resized,
// restyled, re-skinned and activated before it is first shown) draws
// nothing until shown, then shows the hook's frame; activation keeps the
// frame's styles and draws only the hook's frame, once.
TEST_F(FrameHookTest, AFrameChangedWhileHiddenShowsTheHooksFrameOnceShownAndActivationKeepsIt) {
  ::ShowWindow(FrameHwnd(), SW_HIDE);
  pv::test::PumpUntilIdle();
  Enable();
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 480, 320, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Takes away a style bit with a forced frame change; with the resize, the new images and the
  // activation around it, the hidden frame goes through each way a redraw could start.
  ChangeStyle(0, WS_MAXIMIZEBOX);
  GetResourceImages()->GetConnection()->BroadcastEvent(CTKResourceImages::kEventImagesChanged, 0, 0);
  ::SendMessageW(FrameHwnd(), WM_NCACTIVATE, TRUE, 0);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Painter().m_nFrames, 0) << "nothing of a hidden frame can show";
  ::ShowWindow(FrameHwnd(), SW_SHOWNOACTIVATE);
  pv::test::PumpUntilIdle();
  // Showing may paint more than once, so only the least count is asked for; the exact counts
  // follow in the activation rows.
  EXPECT_GE(Painter().m_nFrames, 1);
  const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(FrameHwnd(), GWL_STYLE));
  // WS_CAPTION is made of two bits, so the masked value is compared with the whole; a test for
  // nonzero would pass with one of them lost.
  ASSERT_EQ(dwStyle & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  struct Case {
    const char* what;
    // -1 stands for a row that sends no activation message and only looks at the frame.
    BOOL bActivate;
    bool bWhileHidden;
  };
  const Case cases[] = {{"shown", -1, false},
                        {"deactivated", FALSE, false},
                        {"activated", TRUE, false},
                        {"deactivated while hidden", FALSE, true},
                        {"activated while hidden", TRUE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bWhileHidden) ::ShowWindow(FrameHwnd(), SW_HIDE);
    const int nFrames = Painter().m_nFrames;
    if (c.bActivate >= 0) ::SendMessageW(FrameHwnd(), WM_NCACTIVATE, c.bActivate, 0);
    if (!c.bWhileHidden && c.bActivate >= 0) {
      // Read straight after the message and before the queue is pumped, so the one drawing took
      // place inside WM_NCACTIVATE itself.
      EXPECT_EQ(Painter().m_nFrames - nFrames, 1);
    }
    if (c.bWhileHidden) {
      // Nothing is drawn for a hidden frame; the pixels checked below then come from showing it
      // again.
      EXPECT_EQ(Painter().m_nFrames, nFrames);
      ::ShowWindow(FrameHwnd(), SW_SHOWNOACTIVATE);
    }
    pv::test::PumpUntilIdle();
    // Compared after every row, so an activation that switched a style bit off and did not put it
    // back would be seen.
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(FrameHwnd(), GWL_STYLE)), dwStyle);
    // The caption row, the left border and the bottom border.
    EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), 240, 8), kFrameInk);
    // Column 1 is the first one the painter's region keeps. In a frame 320 high, row 318 of the
    // next check is the last but one.
    EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), 1, 160), kFrameInk);
    EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), 240, 318), kFrameInk);
  }
}

TEST_F(FrameHookTest, ACaptionButtonSendsItsCommandOnlyWhenReleasedOverIt) {
  // What happens between press and release. Leaving and coming back is a case of its own, because
  // the button must become pressed again before the release counts.
  enum class Then { Release, MoveOutRelease, OutAndBackRelease, Quit, HookGoes };
  struct Case {
    const char* what;
    Then then;
    int nCommands;
    int nQuits;
  };
  const Case cases[] = {
      {"released over it", Then::Release, 1, 0},
      {"moved out and released", Then::MoveOutRelease, 0, 0},
      {"out and back, then released", Then::OutAndBackRelease, 1, 0},
      {"a quit", Then::Quit, 0, 1},
      {"the hook deleted meanwhile", Then::HookGoes, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case deletes the hook, so a case placed after it would need a new one.
    if (!m_pHook) m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    Enable();
    m_pFrame->m_messages.clear();
    const POINT pt = ScreenOf(Button(SC_MINIMIZE)->GetRect().CenterPoint());
    // 100 pixels to the left and below the button, which takes the pointer well away from it.
    const POINT ptOut{pt.x - 100, pt.y + 100};
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_pHook->GetHotButton(), Button(SC_MINIMIZE));

    bool bHeld = false;
    std::vector<std::function<void()>> steps;
    // The first step runs while the mouse button is down. It only notes that the frame has the
    // capture and the button looks pressed; the check waits until the messages are drained.
    steps.push_back([&] { bHeld = ::GetCapture() == FrameHwnd() && Button(SC_MINIMIZE)->GetPressed(); });
    auto release = [&steps](POINT p) { steps.push_back([p] { pv::test::MouseUp(pv::test::Button::Left, p.x, p.y); }); };
    auto move = [&steps](POINT p) { steps.push_back([p] { pv::test::MouseMove(p.x, p.y); }); };
    switch (c.then) {
      case Then::Release:
        release(pt);
        break;
      case Then::MoveOutRelease:
        move(ptOut);
        release(ptOut);
        break;
      case Then::OutAndBackRelease:
        move(ptOut);
        move(pt);
        release(pt);
        break;
      case Then::Quit:
        // A quit that arrives during the press must still get through: the drain below has to
        // count it exactly once, and the later release must send no command.
        steps.push_back([] { ::PostQuitMessage(5); });
        release(pt);
        break;
      case Then::HookGoes:
        // Deletes the hook in the middle of its own press; capture and mouse lock must still be
        // given back, as the checks below ask in every case.
        steps.push_back([this] { m_pHook.reset(); });
        release(pt);
        break;
    }
    // The steps are handed over before the button goes down, so that they are ready to be played
    // while the messages are drained.
    tktest::ScriptTicker ticker(steps);
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    const QuitsSeen seen = DrainCountingQuits();
    EXPECT_TRUE(bHeld);
    EXPECT_EQ(Sent(WM_SYSCOMMAND, SC_MINIMIZE), c.nCommands);
    EXPECT_EQ(seen.nCount, c.nQuits);
    EXPECT_EQ(::GetCapture(), nullptr);
    // A lock left behind would outlast the press and reach other windows, since the mouse manager
    // is shared.
    EXPECT_EQ(GetMouseManager()->GetMouseMoveLockCount(), 0);
    // In the case that deleted the hook there is no button left to ask.
    if (m_pHook) {
      EXPECT_EQ(Button(SC_MINIMIZE)->GetPressed(), FALSE);
    }
    pv::test::MouseMove(10, 700);
    // The pointer is parked away from the frame and a second passes, so that the next case's press
    // is not taken for a double click.
    pv::test::AdvanceAndPump(1000);
  }
}

TEST_F(FrameHookTest, AChangeOfZOrderInsideAHookedFrameRecomputesTheSystemFrameAfter100ms) {
  struct Case {
    const char* what;
    bool bHooked;
    bool bWinEvents;
    int nRecomputed;
  };
  const Case cases[] = {{"hooked", true, true, 1},
                        {"no longer hooked", false, true, 0},
                        {"the system offers no window-event hooks", true, false, 0}};
  TKEnsureUser32Module();
  const HMODULE user32 = pv::RegisterBuiltinModule(u"user32", true);
  // The true export is kept, because the last row replaces it with null and the module has to be
  // whole again afterwards.
  const FARPROC realSetHook = ::GetProcAddress(user32, "SetWinEventHook");
  ASSERT_NE(realSetHook, nullptr);
  CWnd first, second;
  first.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), m_pFrame, 0);
  // Overlaps the first child, so bringing that one to the top is a visible change of order.
  second.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 80, 80), m_pFrame, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The hook is off while the export changes and is switched on afterwards, so each row starts
    // it under that row's system.
    m_pHook->EnableFrameTheme(nullptr);
    pv::AddModuleExport(user32, "SetWinEventHook", c.bWinEvents ? realSetHook : nullptr);
    if (c.bHooked) Enable();
    pv::test::PumpUntilIdle();
    m_pFrame->m_messages.clear();
    ::SetWindowPos(first.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // 99 ms and then 1 more pin the delay down: nothing may have come before, and the one
    // recomputation must have come by 100.
    pv::test::AdvanceAndPump(99);
    EXPECT_EQ(Sent(WM_NCCALCSIZE, FALSE), 0);
    pv::test::AdvanceAndPump(1);
    // A frame change made through SetWindowPos sends WM_NCCALCSIZE with TRUE, so counting FALSE
    // leaves those out.
    EXPECT_EQ(Sent(WM_NCCALCSIZE, FALSE), c.nRecomputed);
    // Once: the timer is gone.
    pv::test::AdvanceAndPump(500);
    EXPECT_EQ(Sent(WM_NCCALCSIZE, FALSE), c.nRecomputed);
  }
  m_pHook->EnableFrameTheme(nullptr);
  // Put back once the hook has let go. The module belongs to the whole program, and later tests
  // need the true export.
  pv::AddModuleExport(user32, "SetWinEventHook", realSetHook);
  first.DestroyWindow();
  second.DestroyWindow();
}

TEST_F(FrameHookTest, WhileLockedTheFrameHearsNothingOfItsOwnFrameChanges) {
  Enable();
  struct Case {
    const char* what;
    int nLock;
    bool bHeard;
  };
  const Case cases[] = {{"locked", 1, false}, {"unlocked", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is set directly, to stand for a hook that is in the middle of changing its own
    // frame.
    m_pHook->m_nLockCount = c.nLock;
    m_pFrame->m_messages.clear();
    ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Unlocked before the check, so that a failure cannot leave the frame deaf to later messages.
    // No pumping is needed, because SetWindowPos sends its messages before it returns.
    m_pHook->m_nLockCount = 0;
    EXPECT_EQ(m_pFrame->Count(WM_WINDOWPOSCHANGED) > 0, c.bHeard);
  }
}

TEST_F(FrameHookTest, APostedFrameUpdateLaysTheFrameOutAtItsNextIdleUpdate) {
  Enable();
  m_pFrame->m_messages.clear();
  // An idle update with nothing pending changes nothing.
  // The frame is refreshed (a frame change reaches it) only for a posted
  // update.
  ::SendMessageW(FrameHwnd(), WM_IDLEUPDATECMDUI, 0, 0);
  EXPECT_EQ(m_pFrame->Count(WM_WINDOWPOSCHANGED), 0);
  m_pHook->PostFrameUpdate();
  // Posting only leaves a mark; the frame is not touched until the next idle update.
  EXPECT_EQ(m_pFrame->Count(WM_WINDOWPOSCHANGED), 0);
  pv::test::PumpUntilIdle();
  // Exactly one: the mark is used up by the first idle update, which the repeated message below
  // confirms.
  EXPECT_EQ(m_pFrame->Count(WM_WINDOWPOSCHANGED), 1);
  m_pFrame->m_messages.clear();
  ::SendMessageW(FrameHwnd(), WM_IDLEUPDATECMDUI, 0, 0);
  EXPECT_EQ(m_pFrame->Count(WM_WINDOWPOSCHANGED), 0);
}

TEST_F(FrameHookTest, OtherPartsFindTheHookThroughTheRegisteredMessage) {
  // A registered name gives the same number to everyone who asks, so a caller needs the name and
  // the window but not the hook's class to find out whether a frame is hooked.
  const UINT nMessage = ::RegisterWindowMessageW(u"WM_GETFRAMEHOOK");
  EXPECT_EQ(CTKCommandBarsFrameHook::GetFrameHookMessage(), nMessage);
  EXPECT_EQ(::SendMessageW(FrameHwnd(), nMessage, 0, 0), 0);
  Enable();
  // The answer is the hook's address, and 0 from a frame without one, so a caller must test it
  // before using it as a pointer.
  EXPECT_EQ(::SendMessageW(FrameHwnd(), nMessage, 0, 0), reinterpret_cast<LRESULT>(m_pHook.get()));
  EXPECT_EQ(::SendMessageW(FrameHwnd(), ::RegisterWindowMessageW(u"WM_SKINFRAMEWORK_QUERYSTATE"), 0, 0), 1);
  // Let go: no region, the window manager's frame again.
  m_pHook->EnableFrameTheme(nullptr);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(::SendMessageW(FrameHwnd(), nMessage, 0, 0), 0);
  CRect rcRegion;
  EXPECT_EQ(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
  // The count is taken after letting go, so the redraw below must leave it alone; the pixel check
  // then shows that someone else has painted the caption.
  const int nFrames = Painter().m_nFrames;
  ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Painter().m_nFrames, nFrames);
  EXPECT_NE(pv::test::WindowPixelNc(FrameHwnd(), 300, 10), kFrameInk);
}

TEST_F(FrameHookTest, ANewThemeImageSetRefreshesTheLookAndRedrawsTheFrame) {
  struct Case {
    const char* what;
    bool bEnabled;
    UINT nEvent;
    int nRefreshes;
  };
  // The second row sends the neighbouring event number to a live hook, and the third sends the
  // right event after it has let go, so neither the event test nor the disconnecting can be
  // missing unnoticed.
  const Case cases[] = {
      {"the images changed", true, CTKResourceImages::kEventImagesChanged, 1},
      {"another event", true, CTKResourceImages::kEventImagesChanged + 1, 0},
      {"the hook let go", false, CTKResourceImages::kEventImagesChanged, 0},
  };
  CTKNotifyConnection* pConnection = GetResourceImages()->GetConnection();
  ASSERT_NE(pConnection, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bEnabled) Enable();
    else m_pHook->EnableFrameTheme(nullptr);
    pv::test::PumpUntilIdle();
    const int nRefreshed = m_pLook->m_nRefreshed;
    const int nFrames = Painter().m_nFrames;
    pConnection->BroadcastEvent(c.nEvent, 0, 0);
    // Read without pumping: both the refresh and the redraw happen before the broadcast returns.
    EXPECT_EQ(m_pLook->m_nRefreshed - nRefreshed, c.nRefreshes);
    EXPECT_EQ(Painter().m_nFrames - nFrames, c.nRefreshes);
  }
}

TEST_F(FrameHookTest, AFrameDestroyedUnderItsHookIsForgotten) {
  Enable();
  ASSERT_TRUE(m_pHook->IsEnabled());
  // The frame drops its pointer to the bars first, since they outlive it and are used again for
  // the next frame.
  m_pFrame->m_pCommandBars = nullptr;
  m_pFrame->DestroyWindow();
  EXPECT_FALSE(m_pHook->IsEnabled());
  EXPECT_EQ(m_pHook->GetSite(), nullptr);
  // Another frame hooked later works as the first did, and letting go of
  // the first hook touches nothing.
  auto* pOther = new FrameSite();
  // The fixture's pointers follow the new frame, because FrameHwnd and the teardown work with
  // them.
  m_pFrame = pOther;
  m_hwndFrame = pOther->GetSafeHwnd();
  m_pCommandBars->SetSite(pOther);
  CTKCommandBarsFrameHook other;
  other.EnableFrameTheme(m_pCommandBars.get());
  pv::test::PumpUntilIdle();
  // The first hook is destroyed while the second is at work. The region and the answer to the
  // message, checked next, would be gone if it still acted on the bars' present frame.
  m_pHook.reset();
  CRect rcRegion;
  EXPECT_NE(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
  EXPECT_EQ(::SendMessageW(FrameHwnd(), CTKCommandBarsFrameHook::GetFrameHookMessage(), 0, 0),
            reinterpret_cast<LRESULT>(&other));
  // Lets go while the frame and the bars still exist; the hook itself is destroyed at the end of
  // this body, before the fixture.
  other.EnableFrameTheme(nullptr);
}

TEST_F(FrameHookTest, UnderCompositionTheDesktopDrawsTheFrameUntilCompositionGoes) {
  FakeComposition& composition = m_composition;
  // Installed before the hook is switched on, so the hook finds composition running from its first
  // layout.
  CTKCommandBarsFrameHook::SetCompositionApi(&composition);
  Enable();
  EXPECT_TRUE(m_pHook->IsDwmEnabled());
  CRect rcRegion;
  EXPECT_EQ(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
  ASSERT_FALSE(composition.m_margins.empty());
  // The frame draws its own caption: nothing of the frame reaches into the
  // client area.
  EXPECT_EQ(composition.m_margins.back(), CRect(0, 0, 0, 0));
  const int nFrames = Painter().m_nFrames;
  ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  // The painter is not asked for anything: under composition a forced frame redraw is the
  // desktop's business.
  EXPECT_EQ(Painter().m_nFrames, nFrames);
  EXPECT_EQ(m_pHook->GetFrameBorder(), 4);

  // Composition goes: the region and the system frame come back at once.
  composition.m_bOn = FALSE;
  // Cleared so that the recomputation counted below can only come from the change of composition.
  m_pFrame->m_messages.clear();
  ::SendMessageW(FrameHwnd(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(m_pHook->IsDwmEnabled());
  EXPECT_EQ(Sent(WM_NCCALCSIZE, FALSE), 1);
  ASSERT_NE(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
  // A left edge of 1 is the mark of the painter's region, so the shape comes from the look again
  // and is no plain rectangle of the window.
  EXPECT_EQ(rcRegion.left, 1);
  EXPECT_EQ(pv::test::WindowPixelNc(FrameHwnd(), 300, 10), kFrameInk);

  // And when it comes back, the region goes at once.
  composition.m_bOn = TRUE;
  ::SendMessageW(FrameHwnd(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
  // Checked without pumping: the region is already gone when the message returns.
  EXPECT_EQ(::GetWindowRgnBox(FrameHwnd(), &rcRegion), ERROR);
}

}  // namespace
}  // namespace cbtest
