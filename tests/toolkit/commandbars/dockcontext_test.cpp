// Moving tool bars with the mouse: dragging docks a bar into the dock bar
// under the cursor or lets it float, a double click toggles between its
// docked and floating places, and a floating bar's edges resize it. The
// drags are scripted mouse input read by the bar's own loop.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/dockcontext.h"

namespace cbtest {

// A tool bar whose mouse handlers hand the bar to its dock context: a press
// drags it, a double click toggles it, a press on a floating bar's edge
// resizes it.
class DockProbeBar : public CTKToolBar {
  // Lets the command bars create this class from the RUNTIME_CLASS that AddProbeBar passes to Add.
  DECLARE_DYNCREATE(DockProbeBar)

 public:
  // Width in pixels of the sizing band along each side of a floating bar. GripPoint steps one
  // pixel past it, to client point (4, 4), so that a press there starts a drag and not a resize.
  static constexpr int kEdge = 3;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // StartDrag runs its own message loop, so this case returns only when the drag is over.
      // Other handlers, even one that removes this bar, can run in between.
      case WM_LBUTTONDOWN: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // WM_LBUTTONDOWN carries client coordinates, while the drag works in screen coordinates.
        ClientToScreen(&pt);
        // Held around the drag, as the tool bar's own handlers hold it.
        InternalAddRef();
        GetDockContext()->StartDrag(pt);
        // This may drop the last reference if the bar was removed during the drag, so nothing
        // after it touches a member.
        InternalRelease();
        return 0;
      }
      case WM_LBUTTONDBLCLK:
        // Counts only the toggles that ToggleDocking reports as done; a refused double click
        // leaves the counter alone.
        m_nToggled += GetDockContext()->ToggleDocking() ? 1 : 0;
        return 0;
      case WM_NCHITTEST: {
        // A docked bar has no sizing edges here, so its hit test goes to the base class.
        if (GetPosition() != TKBarPosition::Floating) break;
        // WM_NCHITTEST already carries screen coordinates, so the point compares directly with the
        // window rectangle.
        const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        CRect rc;
        GetWindowRect(&rc);
        // Top and bottom are tested before left and right, so a corner sizes vertically and no
        // diagonal code is returned here. The bottom and right of a rectangle lie one past its
        // last pixel: with a bottom of 100, rows 97 to 99 form the band.
        if (pt.y < rc.top + kEdge) return HTTOP;
        if (pt.y >= rc.bottom - kEdge) return HTBOTTOM;
        if (pt.x < rc.left + kEdge) return HTLEFT;
        if (pt.x >= rc.right - kEdge) return HTRIGHT;
        break;
      }
      case WM_NCLBUTTONDOWN:
        // HTLEFT to HTBOTTOM are the numbers 10 to 15, a range that holds the four sides returned
        // above and also the two top corners. Other codes, such as HTCAPTION, go to the base
        // class.
        if (wParam >= HTLEFT && wParam <= HTBOTTOM) {
          // No ClientToScreen here: non-client mouse messages bring screen coordinates. As with
          // StartDrag, the call comes back when the resize has ended.
          GetDockContext()->StartResize(static_cast<int>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
          return 0;
        }
        break;
      default:
        break;
    }
    return CTKToolBar::WindowProc(message, wParam, lParam);
  }
  int m_nToggled = 0;
};
IMPLEMENT_DYNCREATE(DockProbeBar, CTKToolBar)

namespace {

// The face colour the look paints, so that a pixel read back from the screen shows whether the bar
// was drawn there.
constexpr COLORREF kDockBarFace = RGB(40, 160, 90);

class DockContextTest : public OwnerTest {
 protected:
  DockContextTest() {
    m_pCommandBars->SetPaintManager(new SolidBackgroundLook(kDockBarFace));
    ::SetFocus(FrameHwnd());
  }

  // A bar of buttons of the captions, docked on the side or floating.
  DockProbeBar* AddProbeBar(const char16_t* title, TKBarPosition position, int nButtons = 1) {
    // The cast relies on Add making an object of the runtime class it is given.
    auto* pBar = static_cast<DockProbeBar*>(m_pCommandBars->Add(title, position, RUNTIME_CLASS(DockProbeBar)));
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this helper has
    // to return the bar.
    EXPECT_NE(pBar, nullptr);
    for (int i = 0; i < nButtons; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, 100 + i)->SetCaption(title);
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  CTKDockBar* Dock(TKBarPosition position) const { return m_pCommandBars->GetDockBar(position); }
  // The frame's client area on the screen.
  CRect ClientArea() const {
    // GetClientRect puts the top left at (0, 0). The two corners are then converted one at a time,
    // each pair of LONGs in the rectangle being read as a POINT.
    CRect rc;
    ::GetClientRect(FrameHwnd(), &rc);
    ::ClientToScreen(FrameHwnd(), reinterpret_cast<POINT*>(&rc.left));
    ::ClientToScreen(FrameHwnd(), reinterpret_cast<POINT*>(&rc.right));
    return rc;
  }
  // A point near the bar's top left corner, off its sizing edges.
  static CPoint GripPoint(const CTKToolBar* pBar) {
    // Both coordinates are kEdge + 1 = 4, just beyond the three-pixel band, so the point also
    // works on a floating bar. It follows the window's present place, so take it again after the
    // bar has moved.
    return pv::test::ClientPoint(pBar->GetSafeHwnd(), DockProbeBar::kEdge + 1, DockProbeBar::kEdge + 1);
  }

  // What the user sees at the moment a key is pressed during a drag.
  struct Seen {
    // Null while the bar floats.
    CTKDockBar* pDockBar = nullptr;
    TKBarPosition position = TKBarPosition::None;
    CRect rcBar;
    bool bCaptured = false;
    // How often the mouse manager is suspended: 1 is expected during a drag and 0 once it has
    // ended, however it ended.
    int nSuspend = 0;
  };
  // Pressing F5 during a drag notes what the bar looks like then.
  void WatchDuringDrag(CTKToolBar* pBar) {
    // The frame has the focus from the constructor, so the key reaches this handler while the drag
    // loop is dispatching messages. The handler keeps the bar's pointer and must be erased before
    // the bar is removed.
    m_pFrame->m_handlers[WM_KEYDOWN] = [this, pBar](WPARAM wParam, LPARAM) -> LRESULT {
      if (wParam != VK_F5) return 0;
      m_seen.pDockBar = pBar->GetDockBar();
      m_seen.position = pBar->GetPosition();
      m_seen.rcBar = ScreenRect(pBar);
      // The null test matters: with no capture and no window for the bar, both sides would be null
      // and compare equal.
      m_seen.bCaptured = ::GetCapture() == pBar->GetSafeHwnd() && ::GetCapture() != nullptr;
      m_seen.nSuspend = GetMouseManager()->GetSuspendCount();
      // Lets a test tell a fresh note from one left by an earlier case, since m_seen is not
      // cleared.
      ++m_nSeen;
      return 0;
    };
  }
  void PressF5() {
    pv::test::KeyDown(VK_F5);
    pv::test::KeyUp(VK_F5);
  }

  Seen m_seen;
  int m_nSeen = 0;
};

TEST_F(DockContextTest, APressAndReleaseWithoutMovingChangesNothing) {
  DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
  CTKDockContext* pContext = pBar->GetDockContext();
  const CRect rcBefore = ScreenRect(pBar);
  const CRect rcDockBefore = pContext->m_rectMRUDockPos;
  const CPoint ptFloatBefore = pContext->m_ptMRUFloatPos;
  // A changed handle would show that the bar's window had been made anew by a mere click.
  const HWND hwndBefore = pBar->GetSafeHwnd();
  const CPoint pt = GripPoint(pBar);

  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
  // The press and release wait in the queue until now. Pumping dispatches the press, and the loop
  // inside StartDrag then reads the release.
  pv::test::PumpUntilIdle();

  EXPECT_EQ(pBar->GetDockBar(), Dock(TKBarPosition::Top));
  EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Top);
  EXPECT_EQ(pBar->GetSafeHwnd(), hwndBefore);
  EXPECT_EQ(ScreenRect(pBar), rcBefore);
  // A click must not overwrite the remembered docked and floating places, because a later double
  // click goes back to them.
  EXPECT_EQ(pContext->m_rectMRUDockPos, rcDockBefore);
  EXPECT_EQ(pContext->m_ptMRUFloatPos, ptFloatBefore);
  // Mode 0 means that no drag or resize is in progress.
  EXPECT_EQ(pContext->GetMode(), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
}

TEST_F(DockContextTest, DraggingNearAnotherDockBarDocksThereWhileStillDragging) {
  struct Case {
    const char* what;
    TKBarPosition target;
    // Flags taken from the bar before the drag. Without the target side's flag the bar floats
    // instead; without the floating flag as well, it keeps its old dock bar.
    DWORD dwRemoveFlags;
    TKBarPosition expected;
  };
  const Case cases[] = {
      {"bottom", TKBarPosition::Bottom, 0, TKBarPosition::Bottom},
      {"left", TKBarPosition::Left, 0, TKBarPosition::Left},
      {"right", TKBarPosition::Right, 0, TKBarPosition::Right},
      {"bottom not allowed: floats", TKBarPosition::Bottom, kTKBarFlagAlignBottom, TKBarPosition::Floating},
      {"left not allowed, no floating: stays", TKBarPosition::Left, kTKBarFlagAlignLeft | kTKBarFlagFloating,
       TKBarPosition::Top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
    pBar->ModifyFlags(0, c.dwRemoveFlags);
    WatchDuringDrag(pBar);
    m_nSeen = 0;
    const CRect rcClient = ClientArea();
    // 10 pixels inside the client area from the target edge: within the
    // 20 pixels that still dock there.
    CPoint ptTarget = rcClient.CenterPoint();
    // Only one coordinate moves to the edge. The other stays at the centre, so no second dock bar
    // competes for the cursor. With a client left of 100, the Left case aims at x = 110.
    switch (c.target) {
      case TKBarPosition::Bottom:
        ptTarget.y = rcClient.bottom - 10;
        break;
      case TKBarPosition::Left:
        ptTarget.x = rcClient.left + 10;
        break;
      default:
        ptTarget.x = rcClient.right - 10;
        break;
    }
    const CPoint ptStart = GripPoint(pBar);
    pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
    pv::test::MouseMove(ptTarget.x, ptTarget.y);
    // Pressed between the move and the release, so the handler sees the bar with the button still
    // down.
    PressF5();
    pv::test::MouseUp(pv::test::Button::Left, ptTarget.x, ptTarget.y);
    pv::test::PumpUntilIdle();

    // Stops here if the key never arrived, as m_seen would then hold nothing from this case.
    ASSERT_EQ(m_nSeen, 1);
    EXPECT_TRUE(m_seen.bCaptured);
    EXPECT_EQ(m_seen.nSuspend, 1);
    // The same place is expected during the drag and after it: the move docks or floats the bar,
    // and the release changes nothing.
    EXPECT_EQ(m_seen.position, c.expected);
    EXPECT_EQ(pBar->GetPosition(), c.expected);
    if (c.expected != TKBarPosition::Floating) {
      CTKDockBar* pDock = Dock(c.expected);
      EXPECT_EQ(m_seen.pDockBar, pDock);
      EXPECT_EQ(pBar->GetDockBar(), pDock);
      // The frame laid its bars out during the drag: the dock bar holds the
      // bar where the user sees it.
      CRect rcMeet;
      // The intersection equals the bar's rectangle only if the bar lies wholly inside the dock
      // bar. The dock bar is measured after the release, the bar during the drag, so the two
      // layouts must also agree.
      EXPECT_TRUE(rcMeet.IntersectRect(m_seen.rcBar, ScreenRect(pDock)) && rcMeet == m_seen.rcBar);
      EXPECT_FALSE(m_seen.rcBar.IsRectEmpty());
      EXPECT_EQ(::GetParent(pBar->GetSafeHwnd()), pDock->GetSafeHwnd());
    } else {
      EXPECT_TRUE(m_seen.rcBar.PtInRect(ptTarget));
    }
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    EXPECT_TRUE(m_pCommandBars->GetCommandBarsOptions()->bDirty);
    // Erased before Remove because the handler still holds this bar's pointer.
    m_pFrame->m_handlers.erase(WM_KEYDOWN);
    // Each case needs a new bar with its full flags, alone in the top dock bar.
    m_pCommandBars->Remove(pBar);
    Layout();
  }
}

TEST_F(DockContextTest, DraggingOverTheClientAreaFloatsTheBarUnderTheCursor) {
  DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
  CTKDockContext* pContext = pBar->GetDockContext();
  const CRect rcDockMemory = pContext->m_rectMRUDockPos;
  const TKBarPosition dockMemory = pContext->m_uMRUDockPosition;
  const CPoint ptStart = GripPoint(pBar);
  const CPoint ptEnd = ClientArea().CenterPoint();

  pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
  // Two moves, so that the second has to carry on from where the first left the bar.
  pv::test::MouseMove(ptEnd.x - 30, ptEnd.y - 20);
  pv::test::MouseMove(ptEnd.x, ptEnd.y);
  pv::test::MouseUp(pv::test::Button::Left, ptEnd.x, ptEnd.y);
  pv::test::PumpUntilIdle();

  ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
  EXPECT_EQ(pBar->GetDockBar(), nullptr);
  // A docked bar is a child of its dock bar; a floating one must be a top-level window, free to
  // leave the frame.
  EXPECT_EQ(::GetWindowLong(pBar->GetSafeHwnd(), GWL_STYLE) & WS_CHILD, 0);
  const CRect rcBar = ScreenRect(pBar);
  EXPECT_TRUE(rcBar.PtInRect(ptEnd));
  // Its floating size, and the bar painted where the cursor is.
  EXPECT_EQ(rcBar.Size(), pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH));
  // The screen position of the client area's origin. Subtracting it turns the cursor into client
  // coordinates: origin (500, 300) and cursor (520, 310) give pixel (20, 10).
  const CPoint ptClient = pv::test::ClientPoint(pBar->GetSafeHwnd(), 0, 0);
  EXPECT_EQ(pv::test::WindowPixel(pBar->GetSafeHwnd(), ptEnd.x - ptClient.x, ptEnd.y - ptClient.y), kDockBarFace);
  // The floating place is remembered; the docked one is left as it was.
  EXPECT_EQ(pContext->m_ptMRUFloatPos, rcBar.TopLeft());
  EXPECT_EQ(pContext->m_rectMRUDockPos, rcDockMemory);
  EXPECT_EQ(pContext->m_uMRUDockPosition, dockMemory);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DockContextTest, AFloatingBarKeepsTenPixelsOnTheWorkArea) {
  // A second monitor whose work area leaves a panel on its left and a task
  // bar at its bottom.
  const CRect rcWork(1580, 0, 2560, 700);
  pv::test::AddMonitor(RECT{1280, 0, 2560, 800}, RECT{rcWork.left, rcWork.top, rcWork.right, rcWork.bottom});
  struct Case {
    const char* what;
    CPoint pt;
    // Names the edge of the bar's rectangle to check, so one comparison serves both cases.
    LONG CRect::*edge;
    LONG expected;
  };
  // Going down, the bar's top stops at 700 - 10 = 690 though the cursor is at 790. Going left, its
  // right edge stops at 1580 + 10 = 1590 though the cursor is at 1290. Ten pixels stay within
  // reach either way.
  const Case cases[] = {
      {"below the work area", CPoint(2000, 790), &CRect::top, rcWork.bottom - 10},
      {"left of the work area", CPoint(1290, 300), &CRect::right, rcWork.left + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DockProbeBar* pBar = AddProbeBar(u"Float", TKBarPosition::Floating);
    // Picked up on the first monitor and carried onto the second.
    ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, 900, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CPoint ptStart = GripPoint(pBar);
    pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
    // Stops first inside the second monitor's work area, so the next move crosses that area's edge
    // and not the one between the monitors.
    pv::test::MouseMove(2000, 300);
    pv::test::MouseMove(c.pt.x, c.pt.y);
    pv::test::MouseUp(pv::test::Button::Left, c.pt.x, c.pt.y);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
    const CRect rcBar = ScreenRect(pBar);
    EXPECT_EQ(rcBar.*(c.edge), c.expected);
    EXPECT_FALSE(rcBar.IsRectEmpty());
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(DockContextTest, EscapeEndsTheDragWhereTheLastMoveLeftTheBar) {
  DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
  const CPoint ptStart = GripPoint(pBar);
  const CPoint ptFloat = ClientArea().CenterPoint();
  // Far enough from ptFloat that the bar cannot cover both points, which lets the checks below
  // tell which move placed it.
  const CPoint ptAfter(ptFloat.x + 150, ptFloat.y + 100);

  pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
  pv::test::MouseMove(ptFloat.x, ptFloat.y);
  // Escape comes after the bar has floated. It ends the loop but does not put the bar back in its
  // dock bar, and the later move finds no drag to feed.
  pv::test::KeyDown(VK_ESCAPE);
  pv::test::MouseMove(ptAfter.x, ptAfter.y);
  pv::test::MouseUp(pv::test::Button::Left, ptAfter.x, ptAfter.y);
  pv::test::KeyUp(VK_ESCAPE);
  pv::test::PumpUntilIdle();

  ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
  const CRect rcBar = ScreenRect(pBar);
  EXPECT_TRUE(rcBar.PtInRect(ptFloat));
  EXPECT_FALSE(rcBar.PtInRect(ptAfter));
  // The floating place is remembered after Escape just as after a release.
  EXPECT_EQ(pBar->GetDockContext()->m_ptMRUFloatPos, rcBar.TopLeft());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
}

TEST_F(DockContextTest, AQuitDuringTheDragEndsItAndReachesTheProgramOnce) {
  DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
  // The program is asked to quit while the bar is being dragged.
  m_pFrame->m_handlers[WM_KEYDOWN] = [](WPARAM wParam, LPARAM) -> LRESULT {
    // The quit is posted while the drag loop is reading messages, so that loop is the one to meet
    // WM_QUIT. It has to stop and also pass the quit on.
    if (wParam == VK_F5) ::PostQuitMessage(7);
    return 0;
  };
  const CPoint ptStart = GripPoint(pBar);
  const CPoint ptFloat = ClientArea().CenterPoint();
  const CPoint ptAfter(ptFloat.x + 150, ptFloat.y + 100);
  pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
  pv::test::MouseMove(ptFloat.x, ptFloat.y);
  PressF5();
  pv::test::MouseMove(ptAfter.x, ptAfter.y);
  pv::test::MouseUp(pv::test::Button::Left, ptAfter.x, ptAfter.y);

  // Used in place of PumpUntilIdle to count the quits. A loop that swallowed the message would
  // give 0, and one that passed it on twice would give 2.
  const cbtest::QuitsSeen quits = cbtest::DrainCountingQuits();
  m_pFrame->m_handlers.erase(WM_KEYDOWN);

  EXPECT_EQ(quits.nCount, 1);
  // The exit code given to PostQuitMessage must survive being passed on by the drag loop.
  EXPECT_EQ(quits.nCode, 7u);
  EXPECT_FALSE(pv::test::TakeQuit());
  // The drag ended at the quit: the later move did not carry the bar.
  ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
  EXPECT_TRUE(ScreenRect(pBar).PtInRect(ptFloat));
  EXPECT_FALSE(ScreenRect(pBar).PtInRect(ptAfter));
  EXPECT_EQ(pBar->GetDockContext()->GetMode(), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
}

TEST_F(DockContextTest, ABarRemovedDuringItsDragEndsTheDrag) {
  DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
  // A second bar stays behind, so the frame still has a bar in place after the dragged one goes.
  AddProbeBar(u"Other", TKBarPosition::Top);
  const int nCount = m_pCommandBars->GetCount();
  m_pFrame->m_handlers[WM_KEYDOWN] = [this, pBar](WPARAM wParam, LPARAM) -> LRESULT {
    // Removes the bar while its own StartDrag is still on the stack. The reference taken in
    // DockProbeBar's press handler keeps the object alive until the loop returns.
    if (wParam == VK_F5) m_pCommandBars->Remove(pBar);
    return 0;
  };
  const CPoint ptStart = GripPoint(pBar);
  const CPoint ptFloat = ClientArea().CenterPoint();
  pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
  pv::test::MouseMove(ptFloat.x, ptFloat.y);
  PressF5();
  // The cursor moves on after the removal; the loop must not try to carry a bar that is gone.
  pv::test::MouseMove(ptFloat.x + 40, ptFloat.y + 40);
  pv::test::MouseUp(pv::test::Button::Left, ptFloat.x + 40, ptFloat.y + 40);
  pv::test::PumpUntilIdle();
  m_pFrame->m_handlers.erase(WM_KEYDOWN);

  // From here on the bar may have been destroyed, so only the collection, the capture and the
  // mouse manager are checked.
  EXPECT_EQ(m_pCommandBars->GetCount(), nCount - 1);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
}

TEST_F(DockContextTest, ADoubleClickTogglesBetweenDockedAndFloating) {
  struct Case {
    const char* what;
    bool bStartFloating;
    // Governs only the way from docked to floating. The floating cases have it off, and one of
    // them still docks back.
    BOOL bDblClickFloat;
    DWORD dwRemoveFlags;
    TKBarPosition expected;
  };
  const Case cases[] = {
      {"docked, option off: stays", false, FALSE, 0, TKBarPosition::Top},
      {"docked, option on: floats", false, TRUE, 0, TKBarPosition::Floating},
      {"docked, option on, may not float: stays", false, TRUE, kTKBarFlagFloating, TKBarPosition::Top},
      {"floating: docks back", true, FALSE, 0, TKBarPosition::Top},
      {"floating, no side allowed: stays", true, FALSE, 0xF, TKBarPosition::Floating},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pCommandBars->GetCommandBarsOptions()->bDblClickFloat = c.bDblClickFloat;
    DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
    const CRect rcDocked = ScreenRect(pBar);
    if (c.bStartFloating) {
      // Dragged off its dock bar by the user first.
      const CPoint ptStart = GripPoint(pBar);
      const CPoint ptFloat = ClientArea().CenterPoint();
      pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
      pv::test::MouseMove(ptFloat.x, ptFloat.y);
      pv::test::MouseUp(pv::test::Button::Left, ptFloat.x, ptFloat.y);
      pv::test::PumpUntilIdle();
      ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
    }
    // Taken away only now, so the drag that sets up the floating cases runs with the bar's full
    // flags.
    pBar->ModifyFlags(0, c.dwRemoveFlags);
    const CPoint pt = GripPoint(pBar);
    // The first press of the double click also goes through StartDrag. It ends there without a
    // move, so only the second click can change the bar's place.
    pv::test::DoubleClick(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    Layout();

    EXPECT_EQ(pBar->GetPosition(), c.expected);
    // The comparison gives 1 when the expected place differs from the starting one and 0 when the
    // bar should stay. Docked with the option on, for example, Floating differs from Top and one
    // toggle is expected.
    EXPECT_EQ(pBar->m_nToggled, c.expected != (c.bStartFloating ? TKBarPosition::Floating : TKBarPosition::Top));
    if (c.expected == TKBarPosition::Top) {
      EXPECT_EQ(pBar->GetDockBar(), Dock(TKBarPosition::Top));
      // Docking back must restore the exact rectangle, not just the side.
      EXPECT_EQ(ScreenRect(pBar), rcDocked);
    } else if (!c.bStartFloating) {
      // Floated where it stood docked.
      EXPECT_EQ(ScreenRect(pBar).TopLeft(), rcDocked.TopLeft());
      EXPECT_EQ(::GetWindowLong(pBar->GetSafeHwnd(), GWL_STYLE) & WS_CHILD, 0);
    }
    EXPECT_EQ(::GetCapture(), nullptr);
    m_pCommandBars->Remove(pBar);
    Layout();
  }
}

TEST_F(DockContextTest, DoubleClicksTakeABarBetweenItsLastDockedAndFloatingPlaces) {
  // Needed for the docked to floating half of each round; docking back works without it.
  m_pCommandBars->GetCommandBarsOptions()->bDblClickFloat = TRUE;
  DockProbeBar* pBar = AddProbeBar(u"Standard", TKBarPosition::Top);
  const CRect rcDocked = ScreenRect(pBar);
  // Floated by a drag to a place of the user's choosing.
  const CPoint ptStart = GripPoint(pBar);
  // Off the centre, so the bar can return here only if its place was remembered.
  const CPoint ptFloat(ClientArea().CenterPoint() + CSize(70, 40));
  pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
  pv::test::MouseMove(ptFloat.x, ptFloat.y);
  pv::test::MouseUp(pv::test::Button::Left, ptFloat.x, ptFloat.y);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
  const CRect rcFloating = ScreenRect(pBar);

  // A second round shows that each toggle leaves both remembered places intact for the next.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    CPoint pt = GripPoint(pBar);
    pv::test::DoubleClick(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    Layout();
    EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Top);
    EXPECT_EQ(ScreenRect(pBar), rcDocked);
    // Taken again, because the bar now stands in the dock bar.
    pt = GripPoint(pBar);
    pv::test::DoubleClick(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    Layout();
    EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
    EXPECT_EQ(ScreenRect(pBar).TopLeft(), rcFloating.TopLeft());
  }
  // Two rounds of two double clicks make 4. The drag that first floated the bar is not counted.
  EXPECT_EQ(pBar->m_nToggled, 4);
}

TEST_F(DockContextTest, ResizingAFloatingBarByAnEdgeKeepsTheOppositeEdge) {
  enum class Edge { Left, Right, Top, Bottom };
  struct Case {
    const char* what;
    Edge edge;
  };
  // Each drag asks for a narrower or a taller bar.
  const Case cases[] = {
      {"left edge in", Edge::Left},
      {"right edge in", Edge::Right},
      {"top edge up", Edge::Top},
      {"bottom edge down", Edge::Bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Six buttons give the bar something to wrap into more rows when it is made narrower.
    DockProbeBar* pBar = AddProbeBar(u"Tools", TKBarPosition::Floating, 6);
    ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect rcBefore = ScreenRect(pBar);
    // Makes a third of the width at least 50 pixels, a move large enough to force a new row.
    ASSERT_GT(rcBefore.Width(), 150);
    const CPoint ptCentre = rcBefore.CenterPoint();
    CPoint pt;
    CSize move;
    // The press lies inside the three-pixel band of the chosen side and at the middle of the other
    // axis, away from the corners. With a right edge of 600 the band is 597 to 599, and right - 2
    // presses at 598.
    switch (c.edge) {
      case Edge::Left:
        pt = CPoint(rcBefore.left + 1, ptCentre.y);
        move = CSize(rcBefore.Width() / 3, 0);
        break;
      case Edge::Right:
        pt = CPoint(rcBefore.right - 2, ptCentre.y);
        move = CSize(-rcBefore.Width() / 3, 0);
        break;
      case Edge::Top:
        pt = CPoint(ptCentre.x, rcBefore.top + 1);
        // Upwards is negative. Asking for three more heights makes room for more rows, and the
        // width then shrinks to fit them.
        move = CSize(0, -3 * rcBefore.Height());
        break;
      case Edge::Bottom:
        pt = CPoint(ptCentre.x, rcBefore.bottom - 2);
        move = CSize(0, 3 * rcBefore.Height());
        break;
    }
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    // A halfway stop, so the opposite edge has to hold through repeated resizing and not only in a
    // single step.
    pv::test::MouseMove(pt.x + move.cx / 2, pt.y + move.cy / 2);
    pv::test::MouseMove(pt.x + move.cx, pt.y + move.cy);
    pv::test::MouseUp(pv::test::Button::Left, pt.x + move.cx, pt.y + move.cy);
    pv::test::PumpUntilIdle();

    // The buttons went to more rows, the bar narrower and taller.
    const CRect rcAfter = ScreenRect(pBar);
    EXPECT_LT(rcAfter.Width(), rcBefore.Width());
    EXPECT_GT(rcAfter.Height(), rcBefore.Height());
    // The edge opposite the dragged one stays; the top left corner stays
    // unless the left or top edge was dragged.
    if (c.edge == Edge::Left) EXPECT_EQ(rcAfter.right, rcBefore.right);
    else EXPECT_EQ(rcAfter.left, rcBefore.left);
    if (c.edge == Edge::Top) EXPECT_EQ(rcAfter.bottom, rcBefore.bottom);
    else EXPECT_EQ(rcAfter.top, rcBefore.top);
    // The remembered width must match the window as it now stands, since the floating layout is
    // worked out from it.
    EXPECT_EQ(pBar->GetMRUWidth(), rcAfter.Width());
    EXPECT_EQ(pBar->GetDockContext()->m_ptMRUFloatPos, rcAfter.TopLeft());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(DockContextTest, TheFloatingPopupBarFloatsOnlyAndIsMadeByItsClassName) {
  auto* pBar = static_cast<CTKFloatingPopupBar*>(
      m_pCommandBars->Add(u"Colors", TKBarPosition::Floating, RUNTIME_CLASS(CTKFloatingPopupBar)));
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(pBar->GetType(), TKBarType::Popup);
  // An exact comparison: no alignment flag is set, so no side will take the bar.
  EXPECT_EQ(pBar->GetFlags(), kTKBarFlagFloating);
  // No width is remembered until the bar has been resized.
  EXPECT_EQ(pBar->GetMRUWidth(), 0);
  // The pointers can be compared because a class has a single CRuntimeClass object; the lookup
  // finds it by name in the registered classes.
  EXPECT_EQ(CRuntimeClass::FromName("CTKFloatingPopupBar"), RUNTIME_CLASS(CTKFloatingPopupBar));
  CTKCommandBar* pClone = pBar->Clone();
  EXPECT_TRUE(pClone->IsKindOf(RUNTIME_CLASS(CTKFloatingPopupBar)));
  EXPECT_EQ(pClone->GetTitle(), CString(u"Colors"));
  // The test owns the reference that Clone returned and gives it back here; the clone must not be
  // used afterwards.
  pClone->InternalRelease();
  EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
}

}  // namespace
}  // namespace cbtest
