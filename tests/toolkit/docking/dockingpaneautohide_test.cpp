// Auto-hide under scripted input and the fake clock: the pin sends a
// container to the strip of its side, a tab slides its pane out on hover
// in steps and back after the mouse has left, the out pane's tab takes the
// focus, the inner edge resizes within limits, a drag resting on a tab
// slides it out, and a layout with a strip is stored and loaded key by key.
#include <algorithm>

#include "platform/base/archive.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/framework/afxole.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "tests/toolkit/docking/layout_ini_support.h"
#include "toolkit/docking/dockingpaneautohidepanel.h"
#include "toolkit/docking/dockingpaneautohidewnd.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace docktest {
namespace {

constexpr int kSteps = 8;     // 128 ms in steps of 16 ms
constexpr unsigned kStep = 16;

class AutoHideTest : public LookTest {
 protected:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    TabTwoPanes(6);
    // Focus and activation as a user has them: the frame in front.
    ::SetForegroundWindow(m_hwndFrame);
    pv::test::PumpUntilIdle();
  }
  void TearDown() override { pv::Clock::UseReal(); }

  CTKDockingPaneAutoHidePanel* Panel(int side) const {
    return static_cast<CTKDockingPaneAutoHidePanel*>(Layout()->GetAutoHidePanel(side));
  }
  // The docked tree and the strips: "L[T[4000*,4004]]" is the left strip
  // holding one group.
  std::string Strips() const {
    std::string text;
    static const char kSide[] = {'L', 'R', 'T', 'B'};
    for (int side = 0; side < 4; ++side) {
      CTKDockingPaneAutoHidePanel* pPanel = Panel(side);
      if (!pPanel || pPanel->IsEmpty()) continue;
      text += kSide[side];
      text += "[";
      bool first = true;
      for (const CTKDockingPaneBase* pChild : pPanel->GetChildren()) {
        if (!first) text += ",";
        first = false;
        text += Describe(pChild);
      }
      text += "]";
    }
    return text;
  }
  CTKDockingPaneCaptionButton* Button(CTKDockingPaneBase* pOwner, UINT nID) const {
    for (CTKDockingPaneCaptionButton* pButton : pOwner->GetCaptionButtons())
      if (pButton->GetID() == static_cast<int>(nID)) return pButton;
    return nullptr;
  }
  // Clicks the pin of the container that holds the pane.
  void ClickPin(int nID) {
    CTKDockingPaneTabbedContainer* pContainer = ContainerOf(nID);
    ASSERT_TRUE(pContainer);
    CTKDockingPaneCaptionButton* pPin = Button(pContainer, TK_IDS_DOCKINGPANE_AUTOHIDE);
    ASSERT_TRUE(pPin && pPin->IsVisible());
    const POINT pt = pv::test::ClientPoint(pContainer->GetSafeHwnd(), pPin->GetRect().CenterPoint().x,
                                           pPin->GetRect().CenterPoint().y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    RunLayout();
  }
  // A pane's tab and the strip that shows it.
  struct StripTab {
    CTKDockingPaneAutoHidePanel* pPanel = nullptr;
    CTKTabManagerItem* pItem = nullptr;
  };
  StripTab FindTab(int nID) const {
    for (int side = 0; side < 4; ++side) {
      CTKDockingPaneAutoHidePanel* pPanel = Panel(side);
      if (!pPanel) continue;
      for (const auto& pGroup : pPanel->GetTabGroups())
        for (int i = 0; i < pGroup->GetItemCount(); ++i) {
          CTKTabManagerItem* pItem = pGroup->GetItem(i);
          if (reinterpret_cast<CTKDockingPane*>(pItem->GetData())->GetID() == nID) return {pPanel, pItem};
        }
    }
    ADD_FAILURE() << "no tab for pane " << nID;
    return {};
  }
  // A pane's tab on its strip (the strip's client coordinates).
  CRect TabRect(int nID) const {
    const StripTab tab = FindTab(nID);
    return tab.pItem ? tab.pItem->GetRect() : CRect(0, 0, 0, 0);
  }
  // The screen point at the middle of a pane's tab on its strip.
  POINT TabPoint(int nID) const {
    const StripTab tab = FindTab(nID);
    if (!tab.pItem) return {-1, -1};
    const CPoint c = tab.pItem->GetRect().CenterPoint();
    return pv::test::ClientPoint(tab.pPanel->GetSafeHwnd(), c.x, c.y);
  }
  // The slid-out window, whichever strip it came from.
  CTKDockingPaneAutoHideWnd* OutWnd() const {
    for (int side = 0; side < 4; ++side)
      if (Panel(side) && Panel(side)->GetActiveWnd()) return Panel(side)->GetActiveWnd();
    return nullptr;
  }
  static CRect WindowRectOf(HWND hWnd) {
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    return rc;
  }
  // A point of the client area well away from the strip and the window.
  POINT Away() const {
    const CRect rc = WindowRectOf(m_hwndFrame);
    return {rc.right - 60, rc.bottom - 60};
  }
  // Hovers over the tab until its pane starts sliding out.
  CTKDockingPaneAutoHideWnd* HoverTab(int nID) {
    const POINT pt = TabPoint(nID);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::MouseMove(pt.x, pt.y + 1);
    pv::test::PumpUntilIdle();
    // In single milliseconds: the window's timers start in step with the
    // test's clock.
    for (int waited = 0; waited < 2000 && !OutWnd(); ++waited) pv::test::AdvanceAndPump(1);
    return OutWnd();
  }
  int Count(TKDockingPaneAction action) const {
    return static_cast<int>(std::count(m_pFrame->actions.begin(), m_pFrame->actions.end(), static_cast<int>(action)));
  }
};

// The pin sends the container to the left strip: an empty holder stays in
// the docked tree, the strip shows at the frame's left, and the client
// takes the room the container had.
TEST_F(AutoHideTest, PinSendsTheContainerToTheStripOfItsSide) {
  const CRect rcClientBefore = m_pManager->GetClientContainer()->GetScreenRect();
  ClickPin(4000);
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(Tree(), "H(T[],C)");
  EXPECT_EQ(Strips(), "L[T[4000*,4004]]");
  EXPECT_EQ(Count(TKDockingPaneAction::Pinning), 1);
  EXPECT_EQ(Count(TKDockingPaneAction::Pinned), 1);
  CTKDockingPaneAutoHidePanel* pPanel = Panel(0);
  ASSERT_TRUE(pPanel && pPanel->GetSafeHwnd());
  const CRect rcStrip = WindowRectOf(pPanel->GetSafeHwnd());
  const CRect rcClient = m_pManager->GetClientContainer()->GetScreenRect();
  EXPECT_EQ(rcStrip.Width(), pPanel->GetPanelThickness());
  EXPECT_GT(rcStrip.Height(), 300);
  EXPECT_EQ(rcClient.left, rcStrip.right);
  EXPECT_LT(rcClient.left, rcClientBefore.left);
  // Neither pane's window shows; the strip is painted where its tabs are.
  EXPECT_FALSE(::IsWindowVisible(m_pManager->FindPane(4000)->GetChild()));
  EXPECT_FALSE(::IsWindowVisible(ContainerWindow(4000)));
  const POINT pt = TabPoint(4000);
  CPoint ptStrip(pt);
  ::ScreenToClient(pPanel->GetSafeHwnd(), &ptStrip);
  EXPECT_NE(Pixel(pPanel->GetSafeHwnd(), ptStrip.x, ptStrip.y), kWorkFill);
  Shot("autohide-strip");
}

// A container hidden after one of its panes joins that pane's group on the
// strip; a pane that may not hide ("don't hide") stays docked where it was.
TEST_F(AutoHideTest, PanesJoiningTheirGroupKeepThePanesThatMayNotHide) {
  MakePane(7, u"Seven", RGB(20, 20, 200), TKDockingDirection::Right, m_pManager->FindPane(4000));
  m_pManager->AttachPane(m_pManager->FindPane(7), m_pManager->FindPane(4000));
  Layout()->RemoveEmptyNodes();
  RunLayout();
  ASSERT_EQ(Tree(), "H(T[4000,4004,7*],C)");
  m_pManager->FindPane(7)->SetOptions(OptNoHide);
  m_pManager->m_bHideGroupOnButtonClick = FALSE;
  m_pManager->HidePane(m_pManager->FindPane(4000));
  RunLayout();
  ASSERT_EQ(Strips(), "L[T[4000*]]");
  // The rest of the container goes after 4000 into its group, but for 7.
  m_pManager->HidePane(ContainerOf(4004));
  RunLayout();
  EXPECT_EQ(Strips(), "L[T[4000,4004*]]");
  EXPECT_EQ(Tree(), "H(T[7*],C)");
  EXPECT_EQ(Sanity(), "");
}

// Hovering a tab slides the pane out in 8 steps of 16 ms; the mouse away
// from window and strip brings it back 600 ms later, again in 8 steps.
TEST_F(AutoHideTest, HoverSlidesOutInStepsAndItSlidesBackAfterTheMouseLeft) {
  ClickPin(4000);
  CTKDockingPaneAutoHideWnd* pWnd = HoverTab(4000);
  ASSERT_TRUE(pWnd);
  HWND hWnd = pWnd->GetSafeHwnd();
  const CRect rcFull = pWnd->GetFullRect();
  EXPECT_EQ(pWnd->GetStepCount(), kSteps);
  std::vector<int> widths{WindowRectOf(hWnd).Width()};
  for (int i = 1; i < kSteps; ++i) {
    pv::test::AdvanceAndPump(kStep);
    widths.push_back(WindowRectOf(hWnd).Width());
  }
  for (int i = 0; i < kSteps; ++i) EXPECT_EQ(widths[static_cast<size_t>(i)], (i + 1) * rcFull.Width() / kSteps) << i;
  pv::test::AdvanceAndPump(kStep);
  EXPECT_EQ(Count(TKDockingPaneAction::Expanded), 1);
  // The pane shows inside, the strip's neighbour is covered.
  const CRect rcOut = WindowRectOf(hWnd);
  EXPECT_EQ(Pixel(hWnd, rcOut.Width() / 2, rcOut.Height() / 2), kWorkFill);
  Shot("autohide-out");

  const POINT away = Away();
  pv::test::MouseMove(away.x, away.y);
  // Six mouse checks of 100 ms outside: the slide back starts 500-600 ms
  // after the mouse left (the checks run on their own beat).
  int waited = 0;
  for (; waited < 2000 && !pWnd->IsClosing(); waited += 4) pv::test::AdvanceAndPump(4);
  EXPECT_GT(waited, 500);
  EXPECT_LE(waited, 604);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 1);
  // Back in steps of one eighth, within eight beats of 16 ms.
  std::vector<int> back;
  for (int beats = 0; beats <= kSteps && ::IsWindowVisible(hWnd); ++beats) {
    back.push_back(WindowRectOf(hWnd).Width());
    pv::test::AdvanceAndPump(kStep);
  }
  pv::test::PumpUntilIdle();
  ASSERT_GE(back.size(), 2u);
  for (size_t i = 1; i < back.size(); ++i) {
    EXPECT_LT(back[i], back[i - 1]);
    EXPECT_EQ(back[i] % (rcFull.Width() / kSteps), 0) << back[i];
  }
  EXPECT_EQ(back.back(), rcFull.Width() / kSteps);
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_EQ(OutWnd(), nullptr);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsed), 1);
  EXPECT_FALSE(::IsWindowVisible(ContainerWindow(4000)));
  EXPECT_EQ(::GetParent(ContainerWindow(4000)), m_hwndFrame);
  EXPECT_EQ(Sanity(), "");
}

// Clicking the tab slides the pane out with the focus; while its container
// is active it stays out wherever the mouse goes. A second click on the
// same tab focuses the pane again in the same window.
TEST_F(AutoHideTest, TheActiveContainerNeverSlidesBackAndItsTabFocusesIt) {
  ClickPin(4000);
  const POINT pt = TabPoint(4004);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  CTKDockingPaneAutoHideWnd* pWnd = OutWnd();
  ASSERT_TRUE(pWnd);
  EXPECT_EQ(::GetFocus(), m_pManager->FindPane(4004)->GetChild());
  m_pManager->SyncActiveCaptions();
  const POINT away = Away();
  pv::test::MouseMove(away.x, away.y);
  pv::test::AdvanceAndPump(3000);
  EXPECT_EQ(OutWnd(), pWnd);
  EXPECT_FALSE(pWnd->IsClosing());
  // The focus elsewhere: it slides back.
  ::SetFocus(m_hwndFrame);
  m_pManager->SyncActiveCaptions();
  pv::test::AdvanceAndPump(600 + kSteps * kStep + kStep);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(OutWnd(), nullptr);

  // Out by hover (no focus), then its own tab clicked: focused, not reopened.
  pWnd = HoverTab(4000);
  ASSERT_TRUE(pWnd);
  EXPECT_NE(::GetFocus(), m_pManager->FindPane(4000)->GetChild());
  const POINT tab = TabPoint(4000);
  pv::test::Click(tab.x, tab.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(OutWnd(), pWnd);
  EXPECT_EQ(::GetFocus(), m_pManager->FindPane(4000)->GetChild());
}

// The mouse back in the window while it slides back: it slides out again.
TEST_F(AutoHideTest, ReenteringDuringTheSlideBackReversesIt) {
  ClickPin(4000);
  CTKDockingPaneAutoHideWnd* pWnd = HoverTab(4000);
  ASSERT_TRUE(pWnd);
  HWND hWnd = pWnd->GetSafeHwnd();
  pv::test::AdvanceAndPump(kSteps * kStep);
  const int full = WindowRectOf(hWnd).Width();
  const POINT away = Away();
  pv::test::MouseMove(away.x, away.y);
  for (int waited = 0; waited < 2000 && !pWnd->IsClosing(); waited += 4) pv::test::AdvanceAndPump(4);
  ASSERT_TRUE(pWnd->IsClosing());
  pv::test::AdvanceAndPump(3 * kStep);
  const CRect rcNow = WindowRectOf(hWnd);
  EXPECT_LT(rcNow.Width(), full);
  // Onto the window's own edge (the rest is the pane's window).
  pv::test::MouseMove(rcNow.right - 2, rcNow.CenterPoint().y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(pWnd->IsClosing());
  pv::test::AdvanceAndPump(kSteps * kStep);
  EXPECT_EQ(WindowRectOf(hWnd).Width(), full);
  EXPECT_EQ(OutWnd(), pWnd);
}

// The inner edge drags the window's extent, kept between the container's
// minimum and the top container less a splitter's minimum pane; the new
// size is the container's docking size. Live and through the outline.
TEST_F(AutoHideTest, TheResizeEdgeStaysWithinLimits) {
  ClickPin(4000);
  CTKDockingPaneAutoHideWnd* pWnd = HoverTab(4000);
  ASSERT_TRUE(pWnd);
  HWND hWnd = pWnd->GetSafeHwnd();
  pv::test::AdvanceAndPump(kSteps * kStep);
  const CRect rcTop = m_pManager->GetTopContainer()->GetScreenRect();
  struct Case {
    int dx;
    int expected;  // window width; 0: moved by dx
  };
  const int minimum = 22 + CTKDockingPaneAutoHideWnd::kResizeEdge;  // at least a splitter's minimum pane
  const Case cases[] = {{40, 0}, {-60, 0}, {5000, rcTop.Width() - 22}, {-5000, -1}, {80, 0}};
  for (const BOOL bTracker : {FALSE, TRUE})
  for (const Case& c : cases) {
    m_pManager->m_bUseSplitterTracker = bTracker;
    const CRect rc = WindowRectOf(hWnd);
    const POINT from{rc.right - 2, rc.CenterPoint().y};
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(from.x + c.dx / 2, from.y);
    pv::test::MouseMove(from.x + c.dx, from.y);
    pv::test::MouseUp(pv::test::Button::Left, from.x + c.dx, from.y);
    pv::test::PumpUntilIdle();
    const int width = WindowRectOf(hWnd).Width();
    if (c.expected == 0) EXPECT_EQ(width, rc.Width() + c.dx) << c.dx << " tracker " << bTracker;
    else if (c.expected > 0) EXPECT_EQ(width, c.expected) << c.dx << " tracker " << bTracker;
    else EXPECT_GE(width, minimum) << c.dx << " tracker " << bTracker;
    EXPECT_LE(width, rcTop.Width() - 22) << c.dx;
    EXPECT_EQ(ContainerOf(4000)->GetDockingSize().cx, width - CTKDockingPaneAutoHideWnd::kResizeEdge) << c.dx;
  }
  EXPECT_EQ(Count(TKDockingPaneAction::SplitterResized), 10);
  // A refused resize leaves the edge.
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::SplitterResizing)};
  const CRect rc = WindowRectOf(hWnd);
  pv::test::MouseMove(rc.right - 2, rc.CenterPoint().y);
  pv::test::MouseDown(pv::test::Button::Left, rc.right - 2, rc.CenterPoint().y);
  pv::test::MouseMove(rc.right + 40, rc.CenterPoint().y);
  pv::test::MouseUp(pv::test::Button::Left, rc.right + 40, rc.CenterPoint().y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(WindowRectOf(hWnd).Width(), rc.Width());
}

// The owner refusing the slide-out: nothing shows.
TEST_F(AutoHideTest, ARefusedSlideOutShowsNothing) {
  ClickPin(4000);
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::Expanding)};
  const POINT pt = TabPoint(4000);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(OutWnd(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(ContainerWindow(4000)));
}

// The pin of the slid-out container docks it back where it was.
TEST_F(AutoHideTest, ThePinOfTheOutContainerDocksItBack) {
  const CRect rcBefore = ContainerOf(4000)->GetScreenRect();
  ClickPin(4000);
  ASSERT_TRUE(HoverTab(4000));
  pv::test::AdvanceAndPump(kSteps * kStep);
  ClickPin(4000);
  pv::test::AdvanceAndPump(100);
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(Tree(), "H(T[4000*,4004],C)");
  EXPECT_EQ(Strips(), "");
  EXPECT_EQ(OutWnd(), nullptr);
  HWND hContainer = ContainerWindow(4000);
  EXPECT_EQ(::GetParent(hContainer), m_hwndFrame);
  EXPECT_TRUE(::IsWindowVisible(hContainer));
  EXPECT_EQ(ContainerOf(4000)->GetScreenRect().Width(), rcBefore.Width());
  const CRect rc = Client(hContainer);
  EXPECT_EQ(Pixel(hContainer, rc.Width() / 2, rc.Height() / 2), kWorkFill);
  EXPECT_EQ(Panel(0)->GetSafeHwnd(), nullptr);
}

// A drag resting on a tab slides its pane out after 300 ms (activation 2);
// nothing is ever dropped on the strip.
TEST_F(AutoHideTest, ADragRestingOnATabSlidesItOut) {
  ClickPin(4000);
  COleDropTarget* pTarget = COleDropTarget::FromWindow(Panel(0)->GetSafeHwnd());
  ASSERT_TRUE(pTarget);
  m_pManager->GetPaintManager()->GetPanelPaintManager()->m_nDrawOverActivation = 2;
  POINT pt = TabPoint(4004);
  ::ScreenToClient(Panel(0)->GetSafeHwnd(), &pt);
  CWnd* pPanel = Panel(0);
  EXPECT_EQ(pTarget->OnDragEnter(pPanel, nullptr, 0, CPoint(pt)), DROPEFFECT_NONE);
  pv::test::AdvanceAndPump(200);
  EXPECT_EQ(pTarget->OnDragOver(pPanel, nullptr, 0, CPoint(pt)), DROPEFFECT_NONE);
  EXPECT_EQ(OutWnd(), nullptr);
  pv::test::AdvanceAndPump(150);
  pTarget->OnDragOver(pPanel, nullptr, 0, CPoint(pt));
  ASSERT_TRUE(OutWnd());
  EXPECT_EQ(OutWnd()->GetContainer()->GetSelected(), m_pManager->FindPane(4004));
  pTarget->OnDragLeave(pPanel);
  // Activation 0: nothing slides out.
  ::SetFocus(m_hwndFrame);
  Panel(0)->CloseActiveWindow(FALSE);
  m_pManager->GetPaintManager()->GetPanelPaintManager()->m_nDrawOverActivation = 0;
  pTarget->OnDragEnter(pPanel, nullptr, 0, CPoint(pt));
  pv::test::AdvanceAndPump(500);
  pTarget->OnDragOver(pPanel, nullptr, 0, CPoint(pt));
  EXPECT_EQ(OutWnd(), nullptr);
}

// ---- the top strip -------------------------------------------------------------------------------

// One pane docked along the frame's top, hidden to the top strip.
class AutoHideTopTest : public AutoHideTest {
 protected:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2005Beta1);
    MakePane(4000, u"Work View", kWorkFill, TKDockingDirection::Top);
    RunLayout();
    ::SetForegroundWindow(m_hwndFrame);
    pv::test::PumpUntilIdle();
  }
};

// The pin sends a top pane to the strip across the frame's top; its tab
// slides the pane down out of the strip in steps, the window's lower edge
// is drawn as the look's edge and drags the height, and the pane slides
// back up after the mouse left.
TEST_F(AutoHideTopTest, TheTopStripSlidesItsPaneDownAndItsLowerEdgeResizes) {
  ClickPin(4000);
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(Strips(), "T[T[4000*]]");
  CTKDockingPaneAutoHidePanel* pPanel = Panel(2);
  ASSERT_TRUE(pPanel && pPanel->GetSafeHwnd());
  const CRect rcStrip = WindowRectOf(pPanel->GetSafeHwnd());
  const CRect rcFrame = WindowRectOf(m_hwndFrame);
  EXPECT_EQ(rcStrip.Height(), pPanel->GetPanelThickness());
  EXPECT_GT(rcStrip.Width(), rcFrame.Width() / 2);
  EXPECT_EQ(m_pManager->GetClientContainer()->GetScreenRect().top, rcStrip.bottom);
  EXPECT_FALSE(::IsWindowVisible(ContainerWindow(4000)));
  Shot("autohide-top-strip");
  // The tab hangs from the frame's edge: its face reaches the strip's top
  // row and its outline closes it towards the frame's inside.
  {
    HWND hPanel = pPanel->GetSafeHwnd();
    const CRect rcTab = TabRect(4000);
    const int x = rcTab.left + 3;
    const COLORREF face = Pixel(hPanel, x, rcTab.CenterPoint().y);
    EXPECT_EQ(Pixel(hPanel, x, 0), face);
    int closing = 0;
    while (closing < rcStrip.Height() && Pixel(hPanel, x, closing) == face) ++closing;
    EXPECT_GT(closing, rcTab.CenterPoint().y);
    EXPECT_LT(closing, rcStrip.Height());
  }

  // The tab on the top strip is where the pointer finds it.
  CTKDockingPaneAutoHideWnd* pWnd = HoverTab(4000);
  ASSERT_TRUE(pWnd);
  EXPECT_EQ(pWnd->GetPanel(), pPanel);
  HWND hWnd = pWnd->GetSafeHwnd();
  const CRect rcFull = pWnd->GetFullRect();
  ASSERT_EQ(pWnd->GetStepCount(), kSteps);
  for (int i = 0; i < kSteps; ++i) {
    const CRect rc = WindowRectOf(hWnd);
    EXPECT_EQ(rc.top, rcStrip.bottom) << i;
    EXPECT_EQ(rc.Width(), rcFull.Width()) << i;
    EXPECT_EQ(rc.Height(), (i + 1) * rcFull.Height() / kSteps) << i;
    pv::test::AdvanceAndPump(kStep);
  }
  EXPECT_EQ(Count(TKDockingPaneAction::Expanded), 1);

  // Fully out: the container (caption, then the pane) from the strip down
  // to the edge, then the edge (the look's dark line at the bottom, its
  // shadow above, the client colour above that).
  const CRect rcWndOut = WindowRectOf(hWnd);
  const CRect rcContainer = WindowRectOf(ContainerWindow(4000));
  EXPECT_EQ(::GetParent(ContainerWindow(4000)), hWnd);
  EXPECT_EQ(rcContainer.top, rcWndOut.top);
  EXPECT_EQ(rcContainer.bottom, rcWndOut.bottom - CTKDockingPaneAutoHideWnd::kResizeEdge);
  EXPECT_EQ(rcContainer.Width(), rcWndOut.Width());
  const CRect rcOut = Client(hWnd);
  const int x = rcOut.Width() / 2, h = rcOut.Height();
  const int edge = CTKDockingPaneAutoHideWnd::kResizeEdge;
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  constexpr int kLookClient = 51, kLookEdgeDark = 18, kLookEdgeShadow = 16;
  EXPECT_EQ(Pixel(hWnd, x, h / 2), kWorkFill);
  EXPECT_EQ(Pixel(hWnd, x, h - edge - 1), kWorkFill);
  EXPECT_EQ(Pixel(hWnd, x, h - 1), pLook->GetColor(kLookEdgeDark) & 0xFFFFFF);
  EXPECT_EQ(Pixel(hWnd, x, h - 2), pLook->GetColor(kLookEdgeShadow) & 0xFFFFFF);
  EXPECT_EQ(Pixel(hWnd, x, h - edge), pLook->GetColor(kLookClient) & 0xFFFFFF);
  Shot("autohide-top-out");

  // The lower edge drags the height, live and through the outline; the
  // new height is the container's docking height.
  for (const BOOL bTracker : {FALSE, TRUE})
    for (const int dy : {40, -30}) {
      m_pManager->m_bUseSplitterTracker = bTracker;
      const CRect rc = WindowRectOf(hWnd);
      const POINT from{rc.CenterPoint().x, rc.bottom - 2};
      pv::test::MouseMove(from.x, from.y);
      pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
      pv::test::MouseMove(from.x, from.y + dy / 2);
      pv::test::MouseMove(from.x, from.y + dy);
      pv::test::MouseUp(pv::test::Button::Left, from.x, from.y + dy);
      pv::test::PumpUntilIdle();
      const CRect rcNow = WindowRectOf(hWnd);
      EXPECT_EQ(rcNow.top, rc.top) << dy << " tracker " << bTracker;
      EXPECT_EQ(rcNow.Height(), rc.Height() + dy) << dy << " tracker " << bTracker;
      EXPECT_EQ(ContainerOf(4000)->GetDockingSize().cy, rcNow.Height() - edge) << dy << " tracker " << bTracker;
      EXPECT_EQ(Pixel(hWnd, x, rcNow.Height() - 1), pLook->GetColor(kLookEdgeDark) & 0xFFFFFF) << dy;
    }
  EXPECT_EQ(Count(TKDockingPaneAction::SplitterResized), 4);

  // Away from window and strip: back up into the strip in steps.
  const POINT away = Away();
  pv::test::MouseMove(away.x, away.y);
  for (int waited = 0; waited < 2000 && !pWnd->IsClosing(); waited += 4) pv::test::AdvanceAndPump(4);
  ASSERT_TRUE(pWnd->IsClosing());
  std::vector<int> back;
  for (int beats = 0; beats <= kSteps && ::IsWindowVisible(hWnd); ++beats) {
    EXPECT_EQ(WindowRectOf(hWnd).top, rcStrip.bottom);
    back.push_back(WindowRectOf(hWnd).Height());
    pv::test::AdvanceAndPump(kStep);
  }
  pv::test::PumpUntilIdle();
  ASSERT_GE(back.size(), 2u);
  for (size_t i = 1; i < back.size(); ++i) EXPECT_LT(back[i], back[i - 1]);
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsed), 1);
  EXPECT_FALSE(::IsWindowVisible(ContainerWindow(4000)));
  EXPECT_EQ(Sanity(), "");
}

// ---- stored layouts with a strip -----------------------------------------------------------------

class AutoHideLayoutTest : public AutoHideTest {};

// The strip's keys as stored, a load giving back the same arrangement, and
// refusals that leave the live layout as it was.
TEST_F(AutoHideLayoutTest, AStripIsStoredAndLoadedKeyByKey) {
  ClickPin(4000);
  LayoutFile file;
  CTKDockingPaneLayout detached(m_pManager.get());
  m_pManager->GetLayout(&detached);
  ASSERT_TRUE(file.Store(&detached));
  const IniSections stored = file.Read();
  std::string panelSection, groupNumber;
  for (const auto& [name, keys] : stored) {
    auto type = keys.find("Type");
    if (type != keys.end() && type->second == "5") panelSection = name;
  }
  ASSERT_FALSE(panelSection.empty()) << Dump(stored);
  const auto& panel = stored.at(panelSection);
  EXPECT_EQ(panel.size(), 4u) << Dump(stored);
  EXPECT_EQ(panel.at("Direction"), "0");
  EXPECT_EQ(panel.at("Panes"), "1");
  groupNumber = panel.at("Pane-1");
  const auto& group = stored.at("Pane-" + groupNumber);
  EXPECT_EQ(group.at("Type"), "1");
  EXPECT_EQ(group.at("Panes"), "2");

  CTKDockingPaneLayout loaded(m_pManager.get());
  ASSERT_TRUE(file.Load(&loaded));
  EXPECT_EQ(LayoutInvariants(&loaded), "");
  ASSERT_TRUE(loaded.GetAutoHidePanel(0));
  EXPECT_EQ(Describe(static_cast<CTKDockingPaneAutoHidePanel*>(loaded.GetAutoHidePanel(0))->GetChildren().front()),
            "T[4000*,4004]");

  // Damaged stores: the live layout stays as it is.
  const std::string tree = Tree(), strips = Strips();
  struct Damage {
    const char* what;
    std::function<void(IniSections&)> edit;
  };
  const std::string p = panelSection, g = groupNumber;
  const Damage cases[] = {
      {"a side beyond the four", [p](IniSections& s) { s[p]["Direction"] = "4"; }},
      {"a negative side", [p](IniSections& s) { s[p]["Direction"] = "-1"; }},
      {"no side", [p](IniSections& s) { s[p].erase("Direction"); }},
      {"no count", [p](IniSections& s) { s[p].erase("Panes"); }},
      {"a group that is a pane", [p](IniSections& s) { s[p]["Pane-1"] = "1"; }},
      {"a group number naming nothing", [p](IniSections& s) { s[p]["Pane-1"] = "99"; }},
      {"more groups than listed", [p](IniSections& s) { s[p]["Panes"] = "2"; }},
      {"a huge group count", [p](IniSections& s) { s[p]["Panes"] = "100000"; }},
      {"the group listed twice",
       [p, g](IniSections& s) {
         s[p]["Panes"] = "2";
         s[p]["Pane-2"] = g;
       }},
      {"two strips on one side",
       [p, g](IniSections& s) {
         const int n = std::stoi(s["Summary"]["Panes"]) + 1;
         s["Summary"]["Panes"] = std::to_string(n);
         s["Pane-" + std::to_string(n)] = {{"Type", "5"}, {"Direction", "0"}, {"Panes", "0"}};
       }},
      {"a strip inside a splitter",
       [p](IniSections& s) {
         const std::string top = s["Summary"]["TopContainer"];
         auto& splitter = s["Pane-" + top];
         const int n = std::stoi(splitter["Panes"]) + 1;
         splitter["Panes"] = std::to_string(n);
         splitter["Pane-" + std::to_string(n)] = p.substr(5);
       }},
  };
  for (const Damage& c : cases) {
    IniSections edited = stored;
    c.edit(edited);
    file.Write(edited);
    EXPECT_FALSE(file.Load(Layout())) << c.what;
    EXPECT_EQ(Tree(), tree) << c.what;
    EXPECT_EQ(Strips(), strips) << c.what;
    EXPECT_EQ(Sanity(), "") << c.what;
  }
}

// Loaded into the live layout: the strip shows, its container stays hidden
// until hovered, and its pane slides out with its window.
TEST_F(AutoHideLayoutTest, ALoadedStripWorksInTheLiveLayout) {
  ClickPin(4000);
  LayoutFile file;
  CTKDockingPaneLayout detached(m_pManager.get());
  m_pManager->GetLayout(&detached);
  ASSERT_TRUE(file.Store(&detached));
  // Back to docked, then the stored arrangement loaded over it.
  m_pManager->ToggleDocking(ContainerOf(4000));
  RunLayout();
  ASSERT_EQ(Strips(), "");
  ASSERT_TRUE(file.Load(Layout()));
  RunLayout();
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(Strips(), "L[T[4000*,4004]]");
  EXPECT_FALSE(::IsWindowVisible(ContainerWindow(4000)));
  ASSERT_TRUE(Panel(0)->GetSafeHwnd());
  CTKDockingPaneAutoHideWnd* pWnd = HoverTab(4000);
  ASSERT_TRUE(pWnd);
  pv::test::AdvanceAndPump(kSteps * kStep);
  const CRect rc = WindowRectOf(pWnd->GetSafeHwnd());
  EXPECT_EQ(Pixel(pWnd->GetSafeHwnd(), rc.Width() / 2, rc.Height() / 2), kWorkFill);
  // Without a holder (none is stored) the pin docks it at its strip's side.
  ClickPin(4000);
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(Strips(), "");
  EXPECT_EQ(m_pManager->GetPaneDirection(m_pManager->FindPane(4000)), TKDockingDirection::Left);
  EXPECT_TRUE(::IsWindowVisible(m_pManager->FindPane(4000)->GetChild()));
}

// A detached layout hides a container too (the fuzz seed is made so), and
// an archive, which has no keys, carries the strip in order.
TEST(AutoHideDetachedTest, ADetachedStripTravelsThroughAnArchive) {
  CTKDockingPaneManager manager;
  CTKDockingPaneLayout layout(&manager);
  auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
      manager.CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout));
  layout.GetTopContainer()->InsertPane(pTabbed, nullptr, FALSE);
  for (int id : {4000, 4004}) {
    auto* pPane = static_cast<CTKDockingPane*>(manager.CreatePaneObject(TKDockingPaneType::Pane, &layout));
    pPane->SetID(id);
    TK_DOCKINGPANE_INFO info;
    info.pPane = pPane;
    info.pDockingHolder = info.pLastHolder = pTabbed;
    layout.GetPaneList().push_back(info);
    pTabbed->AddPane(pPane, FALSE);
  }
  layout.HideNode(pTabbed);
  EXPECT_EQ(LayoutInvariants(&layout), "");
  ASSERT_TRUE(layout.GetAutoHidePanel(0));
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    layout.Serialize(ar);
  }
  file.SeekToBegin();
  CTKDockingPaneLayout loaded(&manager);
  {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  EXPECT_EQ(LayoutInvariants(&loaded), "");
  ASSERT_TRUE(loaded.GetAutoHidePanel(0));
  const auto* pPanel = static_cast<const CTKDockingPaneAutoHidePanel*>(loaded.GetAutoHidePanel(0));
  ASSERT_EQ(pPanel->GetChildCount(), 1);
  EXPECT_EQ(Describe(pPanel->GetChildren().front()), "T[4000,4004*]");
}

}  // namespace
}  // namespace docktest
