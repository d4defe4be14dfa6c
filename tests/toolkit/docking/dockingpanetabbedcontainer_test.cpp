// The tabbed container under the mouse: switching tabs, help, the active
// caption and a caption button's press.
#include "platform/base/clock.h"
#include "tests/toolkit/docking/docking_test_support.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"

namespace docktest {
namespace {

// Docks two panes as tabs of one container, gives each a child window, and drives them with
// simulated clicks, focus changes and help messages. Results are read from the container's
// selection, the visibility of the child windows, and the lists in which the frame records shown
// panes and actions. Input is queued, so a test pumps messages before it checks what a click did.
class TabbedContainerTest : public DockingTest {
 protected:
  TabbedContainerTest() {
    m_pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
    m_pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, m_pWork);
    // The second pane is created at the right of the first and only then joins its container as a
    // tab, so empty nodes are removed from the layout afterwards.
    m_pManager->AttachPane(m_pDate, m_pWork);
    m_pManager->GetCurrentLayout()->RemoveEmptyNodes();
    m_pWork->SetTitle(u"Work View");
    m_pDate->SetTitle(u"Date View");
    m_hwndWork = MakeChild();
    m_hwndDate = MakeChild();
    m_pWork->Attach(m_hwndWork);
    m_pDate->Attach(m_hwndDate);
    // Makes the first tab the selected one, which the tests take as their starting state.
    m_pManager->ShowPane(m_pWork, FALSE);
    RunLayout();
    m_pContainer = ContainerOf(4000);
  }
  // The middle of a tab, in screen coordinates.
  POINT TabPoint(int index) const {
    // Item rectangles are in the container's client coordinates, while the simulated mouse takes
    // screen coordinates.
    const CPoint centre = m_pContainer->GetItem(index)->GetRect().CenterPoint();
    POINT pt{centre.x, centre.y};
    ::ClientToScreen(m_pContainer->GetSafeHwnd(), &pt);
    return pt;
  }
  CTKDockingPaneCaptionButton* CloseButton() const {
    for (CTKDockingPaneCaptionButton* pButton : m_pContainer->GetCaptionButtons())
      if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_CLOSE)) return pButton;
    return nullptr;
  }

  CTKDockingPane* m_pWork = nullptr;
  CTKDockingPane* m_pDate = nullptr;
  HWND m_hwndWork = nullptr;
  HWND m_hwndDate = nullptr;
  CTKDockingPaneTabbedContainer* m_pContainer = nullptr;
};

TEST_F(TabbedContainerTest, ClickingATabShowsItsPaneAndTellsTheOwner) {
  ASSERT_TRUE(m_pContainer->IsTabsVisible());
  ASSERT_EQ(m_pContainer->GetItemCount(), 2);
  // Drops anything recorded during set-up, so the list holds just what the clicks cause.
  m_pFrame->shown.clear();
  const POINT date = TabPoint(1);
  pv::test::Click(date.x, date.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pContainer->GetSelected(), m_pDate);
  EXPECT_TRUE(::IsWindowVisible(m_hwndDate));
  EXPECT_FALSE(::IsWindowVisible(m_hwndWork));
  EXPECT_EQ(m_pFrame->shown, std::vector<int>{4004});
  const POINT work = TabPoint(0);
  pv::test::Click(work.x, work.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pContainer->GetSelected(), m_pWork);
  EXPECT_TRUE(::IsWindowVisible(m_hwndWork));
  // The exact list also shows that each click reported one pane, once.
  EXPECT_EQ(m_pFrame->shown, (std::vector<int>{4004, 4000}));
  EXPECT_EQ(Sanity(), "");
}

TEST_F(TabbedContainerTest, HelpHitTestAnswersThePaneUnderThePoint) {
  const CPoint work = m_pContainer->GetItem(0)->GetRect().CenterPoint();
  const CPoint date = m_pContainer->GetItem(1)->GetRect().CenterPoint();
  HWND hwnd = m_pContainer->GetSafeHwnd();
  // The answer is 0x20000 plus the pane's ID while no help ID is set: 4000 is 0xFA0, giving
  // 0x20FA0, and 4004 gives 0x20FA4.
  EXPECT_EQ(::SendMessage(hwnd, WM_HELPHITTEST, 0, MAKELPARAM(work.x, work.y)), 0x20FA0);
  EXPECT_EQ(::SendMessage(hwnd, WM_HELPHITTEST, 0, MAKELPARAM(date.x, date.y)), 0x20FA4);
  // A help ID of its own replaces the pane ID in the sum.
  m_pDate->SetHelpID(77);
  EXPECT_EQ(::SendMessage(hwnd, WM_HELPHITTEST, 0, MAKELPARAM(date.x, date.y)), 0x20000 + 77);
  // Elsewhere: the selected pane.
  EXPECT_EQ(::SendMessage(hwnd, WM_HELPHITTEST, 0, MAKELPARAM(1, 1)), 0x20FA0);
}

TEST_F(TabbedContainerTest, TheFocusInAPaneMakesItActiveAndLeavingItEndsThat) {
  ::SetFocus(m_hwndWork);
  pv::test::PumpUntilIdle();
  // The manager compares its active pane with the focus here, so the checks on the active pane
  // come after this call.
  m_pManager->SyncActiveCaptions();
  EXPECT_EQ(m_pManager->GetActivePane(), m_pWork);
  EXPECT_TRUE(m_pContainer->IsActive());
  EXPECT_EQ(m_pFrame->actions, std::vector<int>{14});
  ::SetFocus(m_hwndFrame);
  m_pManager->SyncActiveCaptions();
  EXPECT_EQ(m_pManager->GetActivePane(), nullptr);
  EXPECT_FALSE(m_pContainer->IsActive());
  EXPECT_EQ(m_pFrame->actions, (std::vector<int>{14, 15}));
}

TEST_F(TabbedContainerTest, ACaptionButtonReleasedOutsideDoesNothing) {
  // Time moves when the test advances it, so the pause between the two presses does not depend on
  // how fast the test runs.
  pv::FakeClockScope clock;
  CTKDockingPaneCaptionButton* pClose = CloseButton();
  ASSERT_NE(pClose, nullptr);
  ::UpdateWindow(m_pContainer->GetSafeHwnd());
  // An empty rectangle would have a meaningless centre, and the press would miss the button.
  ASSERT_FALSE(pClose->GetRect().IsRectEmpty());
  POINT pt{pClose->GetRect().CenterPoint().x, pClose->GetRect().CenterPoint().y};
  ::ClientToScreen(m_pContainer->GetSafeHwnd(), &pt);
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  // The pointer leaves the button while it is still held, so the release lands 100 pixels to the
  // left and 100 below.
  pv::test::MouseMove(pt.x - 100, pt.y + 100);
  pv::test::MouseUp(pv::test::Button::Left, pt.x - 100, pt.y + 100);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(m_pManager->IsPaneClosed(m_pWork));
  EXPECT_TRUE(m_pFrame->actions.empty());
  // A second press soon after would be a double click.
  pv::test::AdvanceAndPump(2000);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pWork));
  // Both entries come from the second press, as the list was still empty after the first.
  EXPECT_EQ(m_pFrame->actions, (std::vector<int>{2, 3}));
  EXPECT_EQ(Sanity(), "");
}

TEST_F(TabbedContainerTest, APaneThatCannotCloseShowsNoCloseButton) {
  m_pWork->SetOptions(OptNoClose);
  EXPECT_FALSE(m_pContainer->IsCaptionButtonVisible(CloseButton()));
  // The button follows the selected pane's options: selecting the other pane, which lacks
  // OptNoClose, brings it back.
  m_pManager->ShowPane(m_pDate, FALSE);
  RunLayout();
  EXPECT_TRUE(m_pContainer->IsCaptionButtonVisible(CloseButton()));
}

}  // namespace
}  // namespace docktest
