// Floating frames under scripted input and the fake clock: floating a pane
// by a caption double-click and docking it back, the frame's caption and
// close entry, roll-up with its timers, opacity.
#include <algorithm>

#include "platform/base/clock.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "tests/toolkit/docking/layout_ini_support.h"
#include "tests/toolkit/docking/stayopen_support.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

class FloatingTest : public LookTest {
 protected:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    StackTwoPanes(6);
  }
  void TearDown() override { pv::Clock::UseReal(); }

  std::vector<CTKDockingPaneMiniWnd*> Frames() const { return m_pManager->GetFloatingFrames(); }
  // The floating frame holding the pane, if any.
  CTKDockingPaneMiniWnd* FrameHolding(int nID) const {
    for (CTKDockingPaneMiniWnd* p : Frames())
      if (p->GetTopContainer() && p->GetTopContainer()->ContainsPane(m_pManager->FindPane(nID))) return p;
    return nullptr;
  }
  // The floating frames whose windows show, described.
  std::string Floating() const {
    std::string text;
    for (CTKDockingPaneMiniWnd* pFrame : Frames()) {
      if (!pFrame->GetSafeHwnd() || !pFrame->IsWindowVisible()) continue;
      if (!text.empty()) text += " ";
      text += Describe(pFrame);
    }
    return text;
  }
  CTKDockingPaneMiniWnd* ShownFrame() const {
    for (CTKDockingPaneMiniWnd* pFrame : Frames())
      if (pFrame->GetSafeHwnd() && pFrame->IsWindowVisible()) return pFrame;
    return nullptr;
  }
  // A point of the frame's caption, as the frame answers the hit test.
  static POINT CaptionPoint(HWND hFrame) {
    CRect rc;
    ::GetWindowRect(hFrame, &rc);
    for (int y = rc.top; y < rc.bottom; ++y)
      if (::SendMessage(hFrame, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 20, y)) == HTCAPTION) return {rc.left + 20, y + 2};
    ADD_FAILURE() << "the frame has no caption";
    return {-1, -1};
  }
  static int Height(HWND hWnd) {
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    return rc.Height();
  }
  CTKDockingPaneMiniWnd* FloatDateView(CRect rc = CRect(400, 200, 660, 420)) {
    auto* pFrame = static_cast<CTKDockingPaneMiniWnd*>(m_pManager->FloatPane(m_pManager->FindPane(4004), rc));
    pv::test::PumpUntilIdle();
    return pFrame;
  }
  int Count(TKDockingPaneAction action) const {
    return static_cast<int>(std::count(m_pFrame->actions.begin(), m_pFrame->actions.end(), static_cast<int>(action)));
  }
  // A click into the docked pane 4000 (the focus goes there).
  void ClickWorkView() {
    HWND hWork = ContainerWindow(4000);
    const CRect rc = Client(hWork);
    const POINT pt = pv::test::ClientPoint(hWork, rc.Width() / 2, rc.Height() / 2);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  CTKDockingPaneCaptionButton* FrameButton(CTKDockingPaneMiniWnd* pFrame, UINT nID) const {
    for (CTKDockingPaneCaptionButton* pButton : pFrame->GetCaptionButtons())
      if (pButton->GetID() == static_cast<int>(nID)) return pButton;
    return nullptr;
  }
};

// The user's round trip: a caption double-click floats the pane into a
// frame of its own, which shows the pane; a double-click on the frame's
// caption puts it back where it was.
TEST_F(FloatingTest, CaptionDoubleClickFloatsAndAnotherDocksBack) {
  const std::string docked = Tree();
  HWND hContainer = ContainerWindow(4004);
  const POINT ptCaption = pv::test::ClientPoint(hContainer, 20, 5);
  pv::test::DoubleClick(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  EXPECT_EQ(Sanity(), "");
  CTKDockingPaneMiniWnd* pFrame = ShownFrame();
  ASSERT_TRUE(pFrame);
  CString title;
  pFrame->GetWindowText(title);
  EXPECT_EQ(std::u16string(title), u"Date View");
  EXPECT_TRUE(m_pManager->FindPane(4004)->IsFloating());
  // The pane's window shows in the frame; the container lends its title
  // to the frame and shows no caption of its own.
  CTKDockingPaneTabbedContainer* pFloating = ContainerOf(4004);
  ASSERT_TRUE(pFloating);
  EXPECT_FALSE(pFloating->IsCaptionVisible());
  EXPECT_EQ(::GetAncestor(pFloating->GetSafeHwnd(), GA_ROOT), pFrame->GetSafeHwnd());
  const CRect rcPane = Client(pFloating->GetSafeHwnd());
  EXPECT_EQ(Pixel(pFloating->GetSafeHwnd(), rcPane.Width() / 2, rcPane.Height() / 2), kDateFill);

  const POINT ptFrame = CaptionPoint(pFrame->GetSafeHwnd());
  pv::test::DoubleClick(ptFrame.x, ptFrame.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  EXPECT_EQ(Floating(), "");
  EXPECT_EQ(Tree(), docked);
  EXPECT_EQ(Sanity(), "");
  EXPECT_FALSE(m_pManager->FindPane(4004)->IsFloating());
  HWND hBack = ContainerWindow(4004);
  ASSERT_TRUE(hBack);
  EXPECT_EQ(::GetAncestor(hBack, GA_ROOT), m_hwndFrame);
  const CRect rcBack = Client(hBack);
  EXPECT_EQ(Pixel(hBack, rcBack.Width() / 2, rcBack.Height() / 2), kDateFill);

  // And out again into the frame it had.
  pv::test::DoubleClick(pv::test::ClientPoint(hBack, 20, 5).x, pv::test::ClientPoint(hBack, 20, 5).y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  EXPECT_EQ(Frames().size(), 1u);
  EXPECT_EQ(Sanity(), "");
}

// One container gives the frame its caption; a second one docked into the
// frame brings the containers' own captions back and empties the frame's.
TEST_F(FloatingTest, CaptionFromASingleContainerOnly) {
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Bottom, m_pManager->FindPane(4004));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Floating(), "F(H(V(T[4004*],T[4000*])))");
  EXPECT_EQ(Sanity(), "");
  CString title;
  pFrame->GetWindowText(title);
  EXPECT_EQ(std::u16string(title), u"");
  EXPECT_TRUE(ContainerOf(4000)->IsCaptionVisible());
  EXPECT_TRUE(ContainerOf(4004)->IsCaptionVisible());
}

// The close entry and button follow whether any pane may close; closing
// the frame closes the panes that may, and the frame goes with the last.
TEST_F(FloatingTest, CloseFollowsThePanesOptions) {
  struct Case {
    const char* what;
    DWORD options;
    bool greyed;
    bool closes;
  };
  const Case cases[] = {
      {"closable", 0, false, true},
      {"no pane may close", OptNoClose, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pManager->FindPane(4004)->SetOptions(c.options);
    CTKDockingPaneMiniWnd* pFrame = FloatDateView();
    ASSERT_TRUE(pFrame);
    HMENU hMenu = ::GetSystemMenu(pFrame->GetSafeHwnd(), FALSE);
    ASSERT_TRUE(hMenu);
    EXPECT_EQ((::GetMenuState(hMenu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0, c.greyed);
    EXPECT_EQ(FrameButton(pFrame, TK_IDS_DOCKINGPANE_CLOSE)->IsVisible() != FALSE, !c.greyed);
    ::SendMessage(pFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_pManager->IsPaneClosed(m_pManager->FindPane(4004)) != FALSE, c.closes);
    EXPECT_EQ(Floating(), c.closes ? "" : "F(H(T[4004*]))");
    EXPECT_EQ(Sanity(), "");
    m_pManager->ShowPane(m_pManager->FindPane(4004), FALSE);
    m_pManager->ToggleDocking(m_pManager->FindPane(4004));
    pv::test::PumpUntilIdle();
  }
}

// Roll-up: the pin starts a watch of 6 ticks; away from the frame it then
// collapses in 8 steps of 16 ms to caption + 8; hovering the caption
// expands it at once, and 8 ticks away collapse it again.
TEST_F(FloatingTest, RollUpCollapsesInStepsAndHoverExpands) {
  m_pManager->SetThemedFloatingFrames(TRUE);
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  HWND hFrame = pFrame->GetSafeHwnd();
  const int full = Height(hFrame);
  const int rolled = m_pManager->GetPaintManager()->GetCaptionHeight() + 8;
  ::RedrawWindow(hFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  CTKDockingPaneCaptionButton* pPin = FrameButton(pFrame, TK_IDS_DOCKINGPANE_AUTOHIDE);
  ASSERT_TRUE(pPin);
  CRect rcFrame;
  ::GetWindowRect(hFrame, &rcFrame);
  const CPoint ptPin = pPin->GetRect().CenterPoint() + rcFrame.TopLeft();
  ASSERT_FALSE(pPin->GetRect().IsRectEmpty());
  pv::test::Click(ptPin.x, ptPin.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(pFrame->IsRollUp());
  EXPECT_EQ(Count(TKDockingPaneAction::Pinned), 1);
  EXPECT_EQ(pPin->GetState(), CTKDockingPaneCaptionButton::kStatePinLying);
  ClickWorkView();  // the focus leaves the frame
  pv::test::AdvanceAndPump(500);
  EXPECT_EQ(Height(hFrame), full);
  pv::test::AdvanceAndPump(100);  // the 6th tick starts the collapse
  EXPECT_TRUE(pFrame->IsCollapsing());
  pv::test::AdvanceAndPump(4 * 16);
  EXPECT_EQ(Height(hFrame), std::max(rolled, 4 * full / 8));
  pv::test::AdvanceAndPump(4 * 16);
  EXPECT_EQ(Height(hFrame), rolled);
  pv::test::AdvanceAndPump(16);
  EXPECT_FALSE(pFrame->IsCollapsing());
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsed), 1);
  EXPECT_EQ(Height(hFrame), rolled);

  const POINT ptCaption = CaptionPoint(hFrame);
  pv::test::MouseMove(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Height(hFrame), full);
  EXPECT_EQ(Count(TKDockingPaneAction::Expanded), 1);
  ClickWorkView();
  pv::test::AdvanceAndPump(700);
  EXPECT_FALSE(pFrame->IsCollapsing());
  pv::test::AdvanceAndPump(100);  // 8 ticks after an expansion
  EXPECT_TRUE(pFrame->IsCollapsing());
  pv::test::AdvanceAndPump(200);
  EXPECT_EQ(Height(hFrame), rolled);
  EXPECT_EQ(Sanity(), "");
}

// An owner refusing the collapse keeps the frame open; it is asked again
// 600 ms later.
TEST_F(FloatingTest, RefusedCollapseIsRetried) {
  m_pManager->SetThemedFloatingFrames(TRUE);
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  HWND hFrame = pFrame->GetSafeHwnd();
  const int full = Height(hFrame);
  pFrame->ToggleRollUp();
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::Collapsing)};
  ClickWorkView();
  pv::test::AdvanceAndPump(600);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 1);
  pv::test::AdvanceAndPump(500);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 1);
  pv::test::AdvanceAndPump(100);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 2);
  EXPECT_EQ(Height(hFrame), full);
  m_pFrame->refuse.clear();
  pv::test::AdvanceAndPump(600 + 8 * 16 + 16);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 3);
  EXPECT_LT(Height(hFrame), full);
}

// Open while rolled up, the frame stays while the user works in it (the
// focus), points at it or drags something (the capture); let go, it counts
// its 6 ticks afresh and collapses.
TEST_F(FloatingTest, ARolledUpFrameStaysOpenWhileHeld) {
  m_pManager->SetThemedFloatingFrames(TRUE);
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  HWND hFrame = pFrame->GetSafeHwnd();
  auto pointAt = [](HWND hWnd) {
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    pv::test::MouseMove(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  };
  ExpectHeldOpen(pFrame, [&] { return Height(hFrame); },
                 {
                     {"the focus inside", [&] { FocusPane(4004); pointAt(ContainerWindow(4000)); },
                      [&] { ClickWorkView(); }},
                     {"the pointer over it", [&] { ClickWorkView(); pointAt(hFrame); }, [&] { ClickWorkView(); }},
                     {"a capture", [&] { ClickWorkView(); ::SetCapture(m_hwndFrame); }, [&] { ::ReleaseCapture(); }},
                 });
  EXPECT_EQ(Sanity(), "");
}

// The themed caption's close button closes the frame's pane (asked first),
// and the frame goes with it.
TEST_F(FloatingTest, TheCaptionsCloseButtonClosesThePane) {
  m_pManager->SetThemedFloatingFrames(TRUE);
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  HWND hFrame = pFrame->GetSafeHwnd();
  ::RedrawWindow(hFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  CTKDockingPaneCaptionButton* pClose = FrameButton(pFrame, TK_IDS_DOCKINGPANE_CLOSE);
  ASSERT_TRUE(pClose);
  ASSERT_FALSE(pClose->GetRect().IsRectEmpty());
  CRect rcFrame;
  ::GetWindowRect(hFrame, &rcFrame);
  const CPoint ptClose = pClose->GetRect().CenterPoint() + rcFrame.TopLeft();
  m_pFrame->actions.clear();
  pv::test::Click(ptClose.x, ptClose.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Count(TKDockingPaneAction::Closing), 1);
  EXPECT_EQ(Count(TKDockingPaneAction::Pinning), 0) << "the close button, not the pin";
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4004)));
  EXPECT_EQ(Floating(), "");
  EXPECT_EQ(Sanity(), "");
}

// Translucent while another window has the focus, opaque while the frame
// has it; 255 takes the layered style away.
TEST_F(FloatingTest, OpacityExceptWhileActive) {
  m_pManager->SetFloatingFramesOpacity(180);
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  HWND hFrame = pFrame->GetSafeHwnd();
  ::SetFocus(m_hwndFrame);
  m_pManager->SyncActiveCaptions();
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetWindowLongW(hFrame, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(::GetLayeredWindowAttributes(hFrame, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 180);
  const CRect rcPane = Client(ContainerWindow(4004));
  const POINT pt = pv::test::ClientPoint(ContainerWindow(4004), rcPane.Width() / 2, rcPane.Height() / 2);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(pFrame->IsActive());
  ASSERT_TRUE(::GetLayeredWindowAttributes(hFrame, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 255);
  m_pManager->SetFloatingFramesOpacity(255);
  EXPECT_FALSE(::GetWindowLongW(hFrame, GWL_EXSTYLE) & WS_EX_LAYERED);
}

// Dragged by its caption to the client's top edge, the frame's content
// docks there whole: the pane shows in its new container, the frame hides.
TEST_F(FloatingTest, AFramesContentDocksWhereItIsDropped) {
  CTKDockingPaneMiniWnd* pFrame = FloatDateView();
  ASSERT_TRUE(pFrame);
  RunLayout();
  // First moved in the open, as a user would.
  const POINT start = CaptionPoint(pFrame->GetSafeHwnd());
  const CRect rcMid = m_pManager->GetClientContainer()->GetScreenRect();
  pv::test::MouseMove(start.x, start.y);
  pv::test::MouseDown(pv::test::Button::Left, start.x, start.y);
  pv::test::MouseMove(rcMid.CenterPoint().x, rcMid.CenterPoint().y);
  pv::test::MouseUp(pv::test::Button::Left, rcMid.CenterPoint().x, rcMid.CenterPoint().y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  const POINT from = CaptionPoint(pFrame->GetSafeHwnd());
  const CRect rcClient = m_pManager->GetClientContainer()->GetScreenRect();
  const CPoint to(rcClient.CenterPoint().x, rcClient.top + 5);
  pv::test::MouseMove(from.x, from.y);
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(to.x, to.y);
  pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Floating(), "");
  EXPECT_EQ(Sanity(), "");
  HWND hDocked = ContainerWindow(4004);
  ASSERT_TRUE(hDocked);
  EXPECT_EQ(::GetAncestor(hDocked, GA_ROOT), m_hwndFrame);
  EXPECT_TRUE(::IsWindowVisible(m_pManager->FindPane(4004)->GetChild()));
  const CRect rc = Client(hDocked);
  EXPECT_EQ(Pixel(hDocked, rc.Width() / 2, rc.Height() / 2), kDateFill);
}

}  // namespace
}  // namespace docktest

namespace docktest {
namespace {

class FloatingTabsTest : public FloatingTest {
 protected:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    TabTwoPanes(6);
  }
  // Each pane floated by itself, as a tab dragged into the open does.
  void FloatEachPaneAlone() {
    m_pManager->ToggleDocking(m_pManager->FindPane(4000));
    m_pManager->ToggleDocking(m_pManager->FindPane(4004));
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
  }
};

// The caption's double-click floats the tabs together, in one frame, the
// selected tab still selected; the frame's double-click docks them back as
// they were.
TEST_F(FloatingTabsTest, TheCaptionsDoubleClickFloatsTheTabsTogetherAndBack) {
  const std::string before = Tree();
  const POINT ptCaption = pv::test::ClientPoint(ContainerWindow(4000), 20, 5);
  pv::test::DoubleClick(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(Floating(), "F(H(T[4000*,4004]))");
  EXPECT_EQ(Sanity(), "");
  ASSERT_EQ(Frames().size(), 1u);
  const POINT ptFrame = CaptionPoint(Frames().front()->GetSafeHwnd());
  pv::test::DoubleClick(ptFrame.x, ptFrame.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  EXPECT_EQ(Floating(), "");
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(Sanity(), "");
}

// Each tab floated by itself gets a frame of its own; the top frame dragged
// to the client's top edge docks there showing its pane.
TEST_F(FloatingTabsTest, TabsFloatedAloneDockOneByOne) {
  FloatEachPaneAlone();
  EXPECT_EQ(Floating(), "F(H(T[4000*])) F(H(T[4004*]))");
  EXPECT_EQ(Sanity(), "");
  CTKDockingPaneMiniWnd* pFrame = FrameHolding(4004);
  ASSERT_TRUE(pFrame);
  ::SetWindowPos(pFrame->GetSafeHwnd(), HWND_TOP, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  pv::test::PumpUntilIdle();
  const POINT from = CaptionPoint(pFrame->GetSafeHwnd());
  const CRect rcClient = m_pManager->GetClientContainer()->GetScreenRect();
  const CPoint to(rcClient.CenterPoint().x, rcClient.top + 5);
  pv::test::MouseMove(from.x, from.y);
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(to.x, to.y);
  pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(Floating(), "F(H(T[4000*]))");
  EXPECT_EQ(Tree(), "H(T[],V(T[4004*],C))");
  HWND hDocked = ContainerWindow(4004);
  ASSERT_TRUE(hDocked);
  EXPECT_EQ(::GetAncestor(hDocked, GA_ROOT), m_hwndFrame);
  EXPECT_TRUE(::IsWindowVisible(m_pManager->FindPane(4004)->GetChild()));
  const CRect rc = Client(hDocked);
  EXPECT_EQ(Pixel(hDocked, rc.Width() / 2, rc.Height() / 2), kDateFill);
  CString title;
  ::GetWindowTextW(hDocked, title.GetBuffer(64), 64);
  title.ReleaseBuffer();
  EXPECT_EQ(std::u16string(title), u"Date View");
}

// The program's gesture: both tabs floated alone, the top frame first dragged
// into the open and then, holding the focus, onto the client's top edge
// while the other frame still floats. Everyone told on the way sees a
// whole tree (the emptied container named the pane it had just given
// away), and the new container shows its pane's title and window.
TEST_F(FloatingTabsTest, AFrameMovedInTheOpenThenDockedShowsItsPane) {
  std::vector<std::string> broken;
  m_pFrame->onAction = [this, &broken](int action) {
    const std::string sanity = Sanity();
    if (!sanity.empty()) broken.push_back(std::to_string(action) + ": " + sanity);
  };
  FloatEachPaneAlone();
  ASSERT_EQ(Floating(), "F(H(T[4000*])) F(H(T[4004*]))");
  CTKDockingPaneMiniWnd* pFrame = FrameHolding(4004);
  ASSERT_TRUE(pFrame);
  const auto drag = [](POINT from, CPoint to) {
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
  };
  const CRect rcOpen = m_pManager->GetClientContainer()->GetScreenRect();
  drag(CaptionPoint(pFrame->GetSafeHwnd()), CPoint(rcOpen.CenterPoint().x, rcOpen.CenterPoint().y + 40));
  ASSERT_EQ(Floating(), "F(H(T[4000*])) F(H(T[4004*]))");
  pv::test::ClickClient(m_pManager->FindPane(4004)->GetChild(), 30, 30);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(4004));
  const CRect rcClient = m_pManager->GetClientContainer()->GetScreenRect();
  drag(CaptionPoint(pFrame->GetSafeHwnd()), CPoint(rcClient.CenterPoint().x, rcClient.top + 5));
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(broken, std::vector<std::string>());
  EXPECT_EQ(Floating(), "F(H(T[4000*]))");
  HWND hDocked = ContainerWindow(4004);
  ASSERT_TRUE(hDocked);
  EXPECT_EQ(::GetAncestor(hDocked, GA_ROOT), m_hwndFrame);
  EXPECT_TRUE(::IsWindowVisible(hDocked));
  EXPECT_TRUE(::IsWindowVisible(m_pManager->FindPane(4004)->GetChild()));
  EXPECT_EQ(::GetParent(m_pManager->FindPane(4004)->GetChild()), hDocked);
  const CRect rc = Client(hDocked);
  EXPECT_EQ(Pixel(hDocked, rc.Width() / 2, rc.Height() / 2), kDateFill);
  CString title;
  ::GetWindowTextW(hDocked, title.GetBuffer(64), 64);
  title.ReleaseBuffer();
  EXPECT_EQ(std::u16string(title), u"Date View");
  Shot("moved-then-docked");
}

}  // namespace
}  // namespace docktest

namespace docktest {
namespace {

// A session that floated its panes and docked them back stores the emptied
// frames with the layout (they are still the panes' floating holders); the
// next start restores them empty.
class FloatingAfterRestoreTest : public FloatingTest {
 protected:
  // Each docked container's caption double-clicked in turn; each frame is
  // moved out of the frame's way, as the user does, before the next one.
  void FloatBothByCaption(int nRight) {
    int y = 120;
    for (int nID : {4000, 4004}) {
      HWND hContainer = ContainerWindow(nID);
      ASSERT_TRUE(hContainer) << nID;
      ASSERT_EQ(::GetAncestor(hContainer, GA_ROOT), m_hwndFrame) << nID;
      const POINT pt = pv::test::ClientPoint(hContainer, 20, 5);
      pv::test::DoubleClick(pt.x, pt.y);
      pv::test::PumpUntilIdle();
      CTKDockingPaneMiniWnd* pFrame = FrameHolding(nID);
      ASSERT_TRUE(pFrame && pFrame->GetSafeHwnd()) << nID;
      ::SetWindowPos(pFrame->GetSafeHwnd(), HWND_TOP, nRight, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      pv::test::PumpUntilIdle();
      y += 300;
    }
    pv::test::AdvanceAndPump(1000);
  }
  // Each shown frame's caption double-clicked.
  void DockShownFramesByCaption() {
    for (int i = 0; i < 2; ++i) {
      CTKDockingPaneMiniWnd* pFrame = ShownFrame();
      if (!pFrame) return;
      const POINT pt = CaptionPoint(pFrame->GetSafeHwnd());
      pv::test::DoubleClick(pt.x, pt.y);
      pv::test::PumpUntilIdle();
    }
    pv::test::AdvanceAndPump(1000);
    RunLayout();
  }
  // The live layout stored as at the program's close and applied again as
  // at its next start.
  void StoreAndRestart() {
    CTKDockingPaneLayout stored(m_pManager.get());
    m_pManager->GetLayout(&stored);
    ASSERT_TRUE(m_file.Store(&stored));
    ASSERT_TRUE(m_file.Load(Layout()));
    RunLayout();
    pv::test::AdvanceAndPump(1000);
  }
  // The stored sections of one type ("3": floating frames).
  int StoredOfType(const char* type) const {
    int count = 0;
    for (const auto& [name, keys] : m_file.Read()) {
      auto it = keys.find("Type");
      if (it != keys.end() && it->second == type) ++count;
    }
    return count;
  }
  LayoutFile m_file;
};

// Floated and docked back, stored, restarted: the panes float into the
// restored frames and the frames' caption double-clicks dock them again,
// for as many restarts as the user makes.
TEST_F(FloatingAfterRestoreTest, PanesFloatedAfterARestartDockBackByTheFramesCaption) {
  const std::string docked = Tree();
  FloatBothByCaption(920);
  ASSERT_EQ(Floating(), "F(H(T[4000*])) F(H(T[4004*]))");
  DockShownFramesByCaption();
  ASSERT_EQ(Floating(), "");
  ASSERT_EQ(Tree(), docked);
  for (int restart = 1; restart <= 2; ++restart) {
    SCOPED_TRACE(restart);
    StoreAndRestart();
    ASSERT_EQ(StoredOfType("3"), 2) << "the emptied frames are stored";
    EXPECT_EQ(Tree(), docked);
    EXPECT_EQ(Floating(), "");
    EXPECT_EQ(Sanity(), "");

    FloatBothByCaption(920);
    EXPECT_EQ(Floating(), "F(H(T[4000*])) F(H(T[4004*]))");
    EXPECT_EQ(Sanity(), "");
    for (int nID : {4000, 4004}) {
      CTKDockingPane* pPane = m_pManager->FindPane(nID);
      EXPECT_TRUE(pPane->IsFloating()) << nID;
      CTKDockingPaneMiniWnd* pFrame = FrameHolding(nID);
      ASSERT_TRUE(pFrame) << nID;
      EXPECT_EQ(::GetAncestor(ContainerWindow(nID), GA_ROOT), pFrame->GetSafeHwnd()) << nID;
      EXPECT_NE(m_pManager->GetPaneHolder(pPane, FALSE), m_pManager->GetPaneHolder(pPane, TRUE)) << nID;
    }

    DockShownFramesByCaption();
    EXPECT_EQ(Floating(), "");
    EXPECT_EQ(Tree(), docked);
    EXPECT_EQ(Sanity(), "");
    for (int nID : {4000, 4004}) {
      CTKDockingPane* pPane = m_pManager->FindPane(nID);
      EXPECT_FALSE(pPane->IsFloating()) << nID;
      HWND hBack = ContainerWindow(nID);
      ASSERT_TRUE(hBack) << nID;
      EXPECT_EQ(::GetAncestor(hBack, GA_ROOT), m_hwndFrame) << nID;
      EXPECT_EQ(::GetParent(pPane->GetChild()), hBack) << nID;
      EXPECT_TRUE(::IsWindowVisible(pPane->GetChild())) << nID;
    }
  }
  // What the last session stores names a docked container as each pane's
  // docking holder, apart from the frame it floats into.
  CTKDockingPaneLayout stored(m_pManager.get());
  m_pManager->GetLayout(&stored);
  ASSERT_TRUE(m_file.Store(&stored));
  const IniSections sections = m_file.Read();
  for (const char* pane : {"Pane-1", "Pane-2"}) {
    const auto& keys = sections.at(pane);
    ASSERT_TRUE(keys.count("DockingHolder")) << pane;
    ASSERT_TRUE(keys.count("FloatingHolder")) << pane;
    EXPECT_NE(keys.at("DockingHolder"), keys.at("FloatingHolder")) << pane;
    EXPECT_EQ(sections.at("Pane-" + keys.at("DockingHolder")).at("Type"), "1") << pane;
  }
}

}  // namespace
}  // namespace docktest
