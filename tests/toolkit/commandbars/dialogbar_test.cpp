// The dialog bar: a tool bar hosting one child window under a caption row
// with a caption (which may open a popup) and a hide button. It is resized
// by its edges, keeps its hosted window through docking and floating, and
// tells the mouse manager that its hosted window is not part of the bar.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/dialogbar.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {

// A dialog bar whose presses hand it to its dock context, as the tool bar's
// handlers do: a press off the controls drags it, a press on a sizing
// border resizes it.
class DialogProbeBar : public CTKDialogBar {
  // AddDialogBar hands RUNTIME_CLASS of this class to Add, which makes the bar from it, so the bar
  // has to be dynamically creatable.
  DECLARE_DYNCREATE(DialogProbeBar)

 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Windows numbers the eight sizing codes without gaps from HTLEFT (10) to HTBOTTOMRIGHT (17),
    // so one range test covers the four edges and four corners. HTCAPTION (2) and HTCLIENT (1)
    // fall outside it and go on to the base class.
    if (message == WM_NCLBUTTONDOWN && wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
      // A non-client mouse message carries screen coordinates, so the point goes to the dock
      // context unconverted.
      GetDockContext()->StartResize(static_cast<int>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    }
    if (message == WM_LBUTTONDOWN) {
      const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // The hit test needs the client point, so it comes before the conversion to the screen. A
      // press on a control falls through to the base class, which lets the caption and the hide
      // button still receive their clicks.
      if (!HitTestControl(pt)) {
        CPoint ptScreen(pt);
        ClientToScreen(&ptScreen);
        GetDockContext()->StartDrag(ptScreen);
        return 0;
      }
    }
    return CTKDialogBar::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(DialogProbeBar, CTKDialogBar)

namespace {

constexpr COLORREF kFace = RGB(200, 210, 220);
constexpr COLORREF kInk = RGB(0, 0, 0);
// The three colours differ from each other, so a single pixel tells the bar's face, its drawn
// marks and the hosted window apart.
constexpr COLORREF kHostedFace = RGB(250, 240, 60);

// The fixed look, with a dialog bar's caption band 16 high and its gripper
// 6 wide.
class DialogBarLook : public SolidBackgroundLook {
 public:
  // The layout checks add this band to the 3-pixel border: the hosted window's top is expected 3 +
  // 16 = 19 pixels below the bar's.
  static constexpr int kCaptionBand = 16;
  static constexpr int kGripperWidth = 6;
  DialogBarLook() : SolidBackgroundLook(kFace) {}
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override {
    // The size is the same whether or not drawing is asked for, and nothing is drawn here. Bars of
    // other kinds, such as the caption's popup, keep the base look's gripper.
    if (pBar && pBar->IsDialogBar()) return CSize(kGripperWidth, kCaptionBand);
    return SolidBackgroundLook::DrawCommandBarGripper(pDC, pBar, bDraw);
  }
};

// The window the bar hosts: painted in one colour, recording its clicks.
class HostedWindow : public CWnd {
 public:
  explicit HostedWindow(HWND hwndParent) {
    // The 10 by 10 size is a placeholder; the bar gives the window its real rectangle once it has
    // been passed to SetChild and laid out.
    CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwndParent, nullptr);
  }
  ~HostedWindow() override {
    // The handle is already null if the parent bar's window was destroyed first, since Windows
    // destroys children along with their parent.
    if (GetSafeHwnd()) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The paint handler fills the entire client area, so the background is reported as erased and
    // no other colour shows in between.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it Windows would go on sending
      // WM_PAINT and pumping until idle might not end.
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      HBRUSH hbr = ::CreateSolidBrush(kHostedFace);
      ::FillRect(hdc, &rc, hbr);
      ::DeleteObject(hbr);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // The press is counted and then still passed on, so default handling is unchanged.
    if (message == WM_LBUTTONDOWN) ++m_nClicks;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int m_nClicks = 0;
};

// Fixture with one bar and one hosted window at a time. The look is installed before a bar is
// added, so every measurement uses the fixed band and gripper, and the focus starts on the frame,
// outside the bar.
class DialogBarTest : public OwnerTest {
 protected:
  DialogBarTest() {
    m_pCommandBars->SetPaintManager(new DialogBarLook());
    ::SetFocus(FrameHwnd());
  }
  ~DialogBarTest() override { m_pHosted.reset(); }

  // Returns null after recording a failure, so callers assert on the result before using it. A
  // second call replaces m_pHosted and thereby destroys the window hosted by the earlier bar.
  DialogProbeBar* AddDialogBar(TKBarPosition position) {
    auto* pBar =
        static_cast<DialogProbeBar*>(m_pCommandBars->Add(u"Properties", position, RUNTIME_CLASS(DialogProbeBar)));
    EXPECT_NE(pBar, nullptr);
    if (!pBar) return nullptr;
    // The hosted window is created as a child of the bar's window, so the bar must already have a
    // handle here. The layout calls come after SetChild so that they take the hosted window into
    // account.
    m_pHosted = std::make_unique<HostedWindow>(pBar->GetSafeHwnd());
    pBar->SetChild(m_pHosted.get());
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  CTKControl* Control(CTKDialogBar* pBar, int nId) { return pBar->GetControls()->FindControl(nId); }
  // A control's rectangle on the screen.
  static CRect ScreenRectOf(CTKDialogBar* pBar, CTKControl* pControl) {
    CRect rc = pControl->GetRect();
    pBar->ClientToScreen(&rc);
    return rc;
  }
  static COLORREF Pixel(CTKCommandBar* pBar, int x, int y) { return pv::test::WindowPixel(pBar->GetSafeHwnd(), x, y); }
  // How many pixels of the rectangle (client) show the colour.
  static int CountPixels(CTKCommandBar* pBar, const CRect& rc, COLORREF clr) {
    int n = 0;
    // The right and bottom bounds are exclusive, as in any RECT: a 16 by 16 rectangle reads 256
    // pixels, and an empty one gives 0.
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) n += Pixel(pBar, x, y) == clr;
    return n;
  }
  // Drags with the left button between two screen points. The stop halfway makes the movement
  // arrive as more than one step: from (500, 300) to (540, 330) the mouse passes (520, 315).
  // Pumping and laying out afterwards let callers read settled rectangles.
  void Press(CPoint pt, CPoint ptTo) {
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    pv::test::MouseMove((pt.x + ptTo.x) / 2, (pt.y + ptTo.y) / 2);
    pv::test::MouseMove(ptTo.x, ptTo.y);
    pv::test::MouseUp(pv::test::Button::Left, ptTo.x, ptTo.y);
    pv::test::PumpUntilIdle();
    Layout();
  }

  std::unique_ptr<HostedWindow> m_pHosted;
};

TEST_F(DialogBarTest, HitTestOfTheSizingBorders) {
  struct Case {
    const char* what;
    TKBarPosition position;
    BOOL bResizable;
    BOOL bStretched;
    // Client-relative: negative counts from the right or bottom edge.
    int x;
    int y;
    LRESULT expected;
  };
  constexpr LRESULT kInside = HTCLIENT;
  // A docked bar can be sized at the edge facing away from its dock side and at the trailing edge
  // along its row; stretching takes the trailing one away. Docked at the top that leaves the
  // bottom edge, docked at the left the right edge. The floating border is 3 pixels deep, as x = 3
  // is already inside, while a docked border still answers at offset 3.
  const Case cases[] = {
      {"floating top left", TKBarPosition::Floating, TRUE, FALSE, 0, 0, HTTOPLEFT},
      {"floating top right", TKBarPosition::Floating, TRUE, FALSE, -1, 2, HTTOPRIGHT},
      {"floating bottom left", TKBarPosition::Floating, TRUE, FALSE, 2, -1, HTBOTTOMLEFT},
      {"floating bottom right", TKBarPosition::Floating, TRUE, FALSE, -3, -3, HTBOTTOMRIGHT},
      {"floating top", TKBarPosition::Floating, TRUE, FALSE, 50, 1, HTTOP},
      {"floating bottom", TKBarPosition::Floating, TRUE, FALSE, 50, -2, HTBOTTOM},
      {"floating left", TKBarPosition::Floating, TRUE, FALSE, 0, 60, HTLEFT},
      {"floating right", TKBarPosition::Floating, TRUE, FALSE, -1, 60, HTRIGHT},
      {"floating inside", TKBarPosition::Floating, TRUE, FALSE, 3, 60, kInside},
      {"docked top: bottom edge", TKBarPosition::Top, TRUE, FALSE, 50, -1, HTBOTTOM},
      {"docked top: right edge", TKBarPosition::Top, TRUE, FALSE, -1, 60, HTRIGHT},
      {"docked top: top edge is no border", TKBarPosition::Top, TRUE, FALSE, 50, 0, kInside},
      {"docked top: left edge is no border", TKBarPosition::Top, TRUE, FALSE, 0, 60, kInside},
      {"docked top, stretched: right edge", TKBarPosition::Top, TRUE, TRUE, -1, 60, kInside},
      {"docked top, stretched: bottom edge", TKBarPosition::Top, TRUE, TRUE, 50, -1, HTBOTTOM},
      {"docked bottom: top edge", TKBarPosition::Bottom, TRUE, FALSE, 50, 3, HTTOP},
      {"docked bottom: bottom edge is no border", TKBarPosition::Bottom, TRUE, FALSE, 50, -1, kInside},
      {"docked bottom, stretched: right edge", TKBarPosition::Bottom, TRUE, TRUE, -1, 60, kInside},
      {"docked left: right edge", TKBarPosition::Left, TRUE, FALSE, -3, 60, HTRIGHT},
      {"docked left: bottom edge", TKBarPosition::Left, TRUE, FALSE, 50, -1, HTBOTTOM},
      {"docked left, stretched: bottom edge", TKBarPosition::Left, TRUE, TRUE, 50, -1, kInside},
      {"docked left, stretched: right edge", TKBarPosition::Left, TRUE, TRUE, -1, 60, HTRIGHT},
      {"docked right: left edge", TKBarPosition::Right, TRUE, FALSE, 3, 60, HTLEFT},
      {"docked right: right edge is no border", TKBarPosition::Right, TRUE, FALSE, -1, 60, kInside},
      {"docked right, stretched: bottom edge", TKBarPosition::Right, TRUE, TRUE, 50, -1, kInside},
      {"docked top, not resizable", TKBarPosition::Top, FALSE, FALSE, 50, -1, kInside},
  };
  // One bar serves the whole table, so each case sets resizability, the stretched flag and the
  // position again instead of relying on what the previous case left.
  DialogProbeBar* pBar = AddDialogBar(TKBarPosition::Top);
  ASSERT_NE(pBar, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pBar->SetResizable(c.bResizable);
    // The first argument adds flags and the second removes them, so exactly one of the two carries
    // the stretched flag.
    pBar->ModifyFlags(c.bStretched ? kTKBarFlagStretched : 0, c.bStretched ? 0 : kTKBarFlagStretched);
    ASSERT_TRUE(pBar->SetPosition(c.position));
    Layout();
    const CRect rc = ScreenRect(pBar);
    // With more than 100 pixels each way, the probes at 50 and 60 stay clear of the corners and of
    // the opposite edge.
    ASSERT_GT(rc.Width(), 100);
    ASSERT_GT(rc.Height(), 100);
    // The right edge is exclusive, so -1 names the last pixel column: with right at 500, -1 probes
    // 499 and -3 probes 497.
    const int x = c.x >= 0 ? rc.left + c.x : rc.right + c.x;
    const int y = c.y >= 0 ? rc.top + c.y : rc.bottom + c.y;
    // WM_NCHITTEST takes screen coordinates and returns the code directly, so no real mouse
    // movement is needed.
    EXPECT_EQ(::SendMessage(pBar->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(x, y)), c.expected);
  }
}

TEST_F(DialogBarTest, ResizingByTheEdgesTable) {
  // Separate bits, so that a corner can name two edges at once.
  constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;
  struct Case {
    const char* what;
    TKBarPosition position;
    // Where the press is, client-relative (negative: from the right or
    // bottom), and how far the mouse goes.
    int x;
    int y;
    CSize move;
    // The edges that land on the cursor; none when the resize is refused.
    int edges;
    // The hosted window's requested size.
    CSize szClient = CSize(200, 200);
  };
  // The two ignored cases follow from the 200 by 200 hosted size. The bar is then 206 wide, and
  // moving its left edge 170 inwards would leave 36; it is 222 high with the caption, and moving
  // the top 190 down would leave 32. Both are under 50, so the bar must stay as it was.
  const Case cases[] = {
      {"floating, bottom-right corner", TKBarPosition::Floating, -1, -1, CSize(40, 30), kRight | kBottom},
      {"floating, left edge", TKBarPosition::Floating, 0, 80, CSize(-25, 10), kLeft},
      {"floating, top edge", TKBarPosition::Floating, 80, 0, CSize(10, -20), kTop},
      {"floating, below 50 wide: ignored", TKBarPosition::Floating, 0, 80, CSize(170, 0), 0},
      {"floating, below 50 high: ignored", TKBarPosition::Floating, 60, 0, CSize(0, 190), 0},
      {"docked left, right edge: width only", TKBarPosition::Left, -1, 80, CSize(40, 25), kRight},
      {"docked top, bottom edge: height only", TKBarPosition::Top, 80, -1, CSize(35, 30), kBottom},
      // Taller than the frame: the dock bar cuts it, its own height stays.
      {"docked left and cut, right edge: width only", TKBarPosition::Left, -1, 80, CSize(40, 25), kRight,
       CSize(200, 900)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new bar, because resizing changes the stored sizes and would otherwise
    // affect the next case.
    DialogProbeBar* pBar = AddDialogBar(c.position);
    ASSERT_NE(pBar, nullptr);
    pBar->SetSize(c.szClient);
    pBar->OnRecalcLayout();
    Layout();
    if (c.position == TKBarPosition::Floating) {
      ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, 400, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      pv::test::PumpUntilIdle();
    }
    // The rectangle and both stored sizes are taken before the press, as the expectations below
    // are differences from them.
    const CRect rcBefore = ScreenRect(pBar);
    const CSize szDocked = pBar->GetDockedSize();
    const CSize szFloating = pBar->GetFloatingSize();
    const CPoint pt(c.x >= 0 ? rcBefore.left + c.x : rcBefore.right + c.x,
                    c.y >= 0 ? rcBefore.top + c.y : rcBefore.bottom + c.y);
    const CPoint ptTo = pt + c.move;
    Press(pt, ptTo);

    CRect rcExpected = rcBefore;
    // The edge lands on the cursor itself, not at its old place plus the distance moved. Pressing
    // at -1 with right at 606 starts from 605; moving 40 puts the edge at 645, a growth of 39. A
    // press at offset 0 on the left edge has no such difference.
    if (c.edges & kLeft) rcExpected.left = ptTo.x;
    if (c.edges & kTop) rcExpected.top = ptTo.y;
    if (c.edges & kRight) rcExpected.right = ptTo.x;
    if (c.edges & kBottom) rcExpected.bottom = ptTo.y;
    const CRect rcAfter = ScreenRect(pBar);
    EXPECT_EQ(rcAfter, rcExpected);
    EXPECT_EQ(pBar->GetPosition(), c.position);
    const CSize growth = rcExpected.Size() - rcBefore.Size();
    if (c.position == TKBarPosition::Floating) {
      // Floating and docked sizes are stored apart: a resize changes the one for the current state
      // and must leave the other alone.
      EXPECT_EQ(pBar->GetFloatingSize(), szFloating + growth);
      EXPECT_EQ(pBar->GetDockedSize(), szDocked);
    } else {
      // In the cut case the visible bar is shorter than its stored height. Dragging the right edge
      // must not write that visible height back, so the expected height growth is 0.
      EXPECT_EQ(pBar->GetDockedSize(), szDocked + CSize(growth.cx, c.edges & kBottom ? growth.cy : 0));
      EXPECT_EQ(pBar->GetFloatingSize(), szFloating);
    }
    // The hosted window fills the bar below the caption row.
    CRect rcHosted;
    ::GetWindowRect(m_pHosted->GetSafeHwnd(), &rcHosted);
    // The inset is 3 pixels on each side plus the 16-pixel band on top, so a bar of 206 by 222
    // leaves 200 by 200 for the hosted window.
    EXPECT_EQ(rcHosted, CRect(rcAfter.left + 3, rcAfter.top + 3 + DialogBarLook::kCaptionBand, rcAfter.right - 3,
                              rcAfter.bottom - 3));
    // The resize must have given the mouse back, even when it was refused.
    EXPECT_EQ(::GetCapture(), nullptr);
    // The hosted window goes first, while its parent bar still exists; pBar is not used after
    // Remove.
    m_pHosted.reset();
    m_pCommandBars->Remove(pBar);
    Layout();
  }
}

TEST_F(DialogBarTest, TheHostedWindowStaysThroughDockingAndFloating) {
  DialogProbeBar* pBar = AddDialogBar(TKBarPosition::Top);
  ASSERT_NE(pBar, nullptr);
  // The handle is kept to prove that the same window survives, not one created again along the
  // way.
  const HWND hwndHosted = m_pHosted->GetSafeHwnd();
  // Dragged by its caption row onto the client area, then back to the top.
  const CRect rcClient = [&] {
    // A RECT is mapped as two points, and the null target window means screen coordinates.
    CRect rc;
    ::GetClientRect(FrameHwnd(), &rc);
    ::MapWindowPoints(FrameHwnd(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }();
  // A bar docked at the top has no sizing border on its left or top edge, so a press this close to
  // the corner starts a drag and not a resize.
  const CPoint ptGrip = pv::test::ClientPoint(pBar->GetSafeHwnd(), 2, 8);
  const CPoint ptFloat(rcClient.CenterPoint().x, rcClient.bottom - 60);
  Press(ptGrip, ptFloat);
  ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
  ASSERT_TRUE(::IsWindow(hwndHosted));
  EXPECT_EQ(::GetParent(hwndHosted), pBar->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowVisible(hwndHosted));
  // The user sees it inside the floating bar, below the caption.
  const CSize sz = pBar->GetFloatingSize();
  // The middle of the area below the caption: with a floating size of 200 by 200 the pixel read is
  // at (103, 119).
  const int y = 3 + DialogBarLook::kCaptionBand + sz.cy / 2;
  EXPECT_EQ(Pixel(pBar, 3 + sz.cx / 2, y), kHostedFace);

  // Off the floating bar's sizing border.
  const CPoint ptGrip2 = pv::test::ClientPoint(pBar->GetSafeHwnd(), 5, 8);
  Press(ptGrip2, CPoint(rcClient.CenterPoint().x, rcClient.top + 5));
  ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Top);
  ASSERT_TRUE(::IsWindow(hwndHosted));
  EXPECT_EQ(::GetParent(hwndHosted), pBar->GetSafeHwnd());
  EXPECT_EQ(Pixel(pBar, 3 + 100, 3 + DialogBarLook::kCaptionBand + 100), kHostedFace);
}

TEST_F(DialogBarTest, AClickInTheHostedWindowIsNotAClickOnTheBar) {
  DialogProbeBar* pBar = AddDialogBar(TKBarPosition::Top);
  ASSERT_NE(pBar, nullptr);
  // The popup needs an item before the layout below, since the caption opens nothing while its
  // popup is empty.
  pBar->GetCaptionPopupBar()->GetControls()->AddByType(TKControlType::Button, 300)->SetCaption(u"Sort");
  pBar->OnRecalcLayout();
  Layout();
  CTKControl* pCaption = Control(pBar, CTKDialogBar::kCaptionPopupId);
  ASSERT_NE(pCaption, nullptr);
  const CPoint ptCaption = ScreenRectOf(pBar, pCaption).CenterPoint();

  pv::test::Click(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  // Both bars must be tracked first, otherwise the later checks that tracking has ended would pass
  // without proving anything.
  ASSERT_TRUE(pBar->GetCaptionPopupBar()->IsTrackingMode());
  ASSERT_TRUE(pBar->IsTrackingMode());
  // A press in the hosted window: the window gets it, and the bar, tracked
  // with its open popup, does not take it for its own.
  CRect rcHosted;
  ::GetWindowRect(m_pHosted->GetSafeHwnd(), &rcHosted);
  const CPoint pt = rcHosted.CenterPoint();
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  // The checks run while the button is still down, so it is the press, not the release, that must
  // end the tracking.
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pHosted->m_nClicks, 1);
  EXPECT_FALSE(pBar->GetCaptionPopupBar()->IsTrackingMode());
  EXPECT_FALSE(pBar->IsTrackingMode());
  EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0);
  pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
}

TEST_F(DialogBarTest, TheHideButtonHidesTheBarAndShowsOnlyWhenCloseable) {
  DialogProbeBar* pBar = AddDialogBar(TKBarPosition::Floating);
  ASSERT_NE(pBar, nullptr);
  ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, 400, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pv::test::PumpUntilIdle();
  CTKControl* pHide = Control(pBar, CTKDialogBar::kHideButtonId);
  ASSERT_NE(pHide, nullptr);
  // Kept for the later pixel counts, which look at the same spot after the button has been hidden.
  const CRect rcHide = pHide->GetRect();
  // A 16-pixel square at the right end of the caption row, the cross in it.
  EXPECT_EQ(rcHide.Size(), CSize(16, 16));
  CRect rcClient;
  pBar->GetClientRect(&rcClient);
  EXPECT_EQ(rcHide.right, rcClient.right - 3);
  // The threshold shows that a cross is there without fixing its exact shape.
  EXPECT_GT(CountPixels(pBar, rcHide, kInk), 4);

  pBar->SetCloseable(FALSE);
  pBar->OnRecalcLayout();
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(pHide->IsVisible());
  EXPECT_EQ(CountPixels(pBar, rcHide, kInk), 0);

  pBar->SetCloseable(TRUE);
  pBar->OnRecalcLayout();
  pv::test::PumpUntilIdle();
  // Earlier steps may have sent messages to the frame, so they are dropped and the count below
  // covers the click alone.
  m_pFrame->m_messages.clear();
  const CPoint pt = ScreenRectOf(pBar, pHide).CenterPoint();
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(pBar->IsVisible());
  EXPECT_FALSE(::IsWindowVisible(pBar->GetSafeHwnd()));
  EXPECT_EQ(m_pFrame->Count(TK_CBM_TOOLBARVISIBLECHANGED), 1);
}

TEST_F(DialogBarTest, TheCaptionOpensItsPopupOnlyWhenThePopupHasItems) {
  DialogProbeBar* pBar = AddDialogBar(TKBarPosition::Top);
  ASSERT_NE(pBar, nullptr);
  CTKControl* pCaption = Control(pBar, CTKDialogBar::kCaptionPopupId);
  ASSERT_NE(pCaption, nullptr);
  // No caption text has been set yet, so the title given to Add is shown.
  EXPECT_EQ(pCaption->GetCaption(), CString(u"Properties"));
  CTKDialogBar::CCaptionPopupBar* pPopup = pBar->GetCaptionPopupBar();
  // Where the triangle is drawn while the popup has items.
  auto triangle = [&] {
    // The rectangle is read anew on each call, because a layout may move or resize the caption.
    const CRect rc = pCaption->GetRect();
    const int nMiddle = (rc.top + rc.bottom) / 2;
    // An area 6 wide and 2 high. With the caption's right at 180 and its top and bottom at 3 and
    // 19, the middle is 11 and the area runs from (168, 9) to (174, 11). It holds 12 pixels, so
    // the later check for more than 6 asks for over half of them in ink.
    return CRect(rc.right - 12, nMiddle - 2, rc.right - 6, nMiddle);
  };

  // Empty: no triangle, a click opens nothing.
  EXPECT_EQ(CountPixels(pBar, triangle(), kInk), 0);
  const CPoint pt = ScreenRectOf(pBar, pCaption).CenterPoint();
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  // The popup object exists from the start, but an empty one must not even get a window.
  EXPECT_EQ(pPopup->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(pPopup->IsTrackingMode());
  CTKCommandBars::ClosePopups();

  // One item: the next layout enables it.
  pPopup->GetControls()->AddByType(TKControlType::Button, 300)->SetCaption(u"Sort");
  pBar->OnRecalcLayout();
  Layout();
  EXPECT_GT(CountPixels(pBar, triangle(), kInk), 6);
  // It opens below the caption, right-aligned with it, on any side.
  for (TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    SCOPED_TRACE(static_cast<int>(position));
    ASSERT_TRUE(pBar->SetPosition(position));
    Layout();
    // Docking at another side moves the caption, so the click point is computed again on each
    // pass.
    const CPoint ptCaption = ScreenRectOf(pBar, pCaption).CenterPoint();
    pv::test::Click(ptCaption.x, ptCaption.y);
    pv::test::PumpUntilIdle();
    ASSERT_NE(pPopup->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(pPopup->GetSafeHwnd()));
    const CRect rcCaption = ScreenRectOf(pBar, pCaption);
    const CRect rcPopup = ScreenRect(pPopup);
    // Together with the next check this allows a gap of 0 to 2 pixels under the caption, but no
    // overlap.
    EXPECT_GE(rcPopup.top, rcCaption.bottom);
    EXPECT_LE(rcPopup.top, rcCaption.bottom + 2);
    EXPECT_EQ(rcPopup.right, rcCaption.right);
    // The popup is closed before the bar changes sides, so each pass begins with a click that
    // opens it.
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
  }

  // The bar's own caption text wins over its title.
  pBar->SetCaption(u"Details");
  pBar->OnRecalcLayout();
  Layout();
  EXPECT_EQ(pCaption->GetCaption(), CString(u"Details"));
}

TEST_F(DialogBarTest, TheBarIsActiveWhileTheFocusIsInside) {
  DialogProbeBar* pBar = AddDialogBar(TKBarPosition::Floating);
  ASSERT_NE(pBar, nullptr);
  // A window the floating bar owns, as a dialog's drop-down would be.
  CWnd owned;
  owned.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, pBar->GetSafeHwnd(), nullptr);
  // Windows makes the owner the top-level window of the handle passed in. This holds for the bar
  // because it floats; a docked bar is a child, and the owner would be a window above it.
  ASSERT_EQ(::GetWindow(owned.GetSafeHwnd(), GW_OWNER), pBar->GetSafeHwnd());
  struct Case {
    const char* what;
    HWND hwndFocus;
    BOOL bActive;
  };
  // The frame sits between cases inside the bar, so the active state has to go off and come back
  // on within one run.
  const Case cases[] = {
      {"hosted window", m_pHosted->GetSafeHwnd(), TRUE},
      {"frame", FrameHwnd(), FALSE},
      {"owned by the bar", owned.GetSafeHwnd(), TRUE},
      {"the bar", pBar->GetSafeHwnd(), TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetFocus(c.hwndFocus);
    ::SendMessage(pBar->GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    // The flag is read after the idle update message, which is sent by hand so the result doesn't
    // depend on when the message loop goes idle.
    EXPECT_EQ(pBar->IsActive(), c.bActive);
  }
  // Destroyed while the bar that owns it is still there and before the local CWnd goes out of
  // scope.
  owned.DestroyWindow();
}

}  // namespace
}  // namespace cbtest
