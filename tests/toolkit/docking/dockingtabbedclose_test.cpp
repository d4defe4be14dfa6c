// The tabbed container's close button with and without the option that
// closes every pane of the container, the container going with its last
// pane, and the tab row a single pane does without.
#include <set>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

class TabbedCloseTest : public LookTest {
 protected:
  void ClickClose(int nID) {
    CTKDockingPaneTabbedContainer* pContainer = ContainerOf(nID);
    ASSERT_TRUE(pContainer);
    for (CTKDockingPaneCaptionButton* pButton : pContainer->GetCaptionButtons()) {
      if (pButton->GetID() != static_cast<int>(TK_IDS_DOCKINGPANE_CLOSE)) continue;
      ASSERT_FALSE(pButton->GetRect().IsRectEmpty());
      const POINT pt = pv::test::ClientPoint(pContainer->GetSafeHwnd(), pButton->GetRect().CenterPoint().x,
                                             pButton->GetRect().CenterPoint().y);
      pv::test::Click(pt.x, pt.y);
      pv::test::PumpUntilIdle();
      return;
    }
    ADD_FAILURE() << "no close button";
  }
  std::set<int> Closed() const {
    std::set<int> closed;
    for (int id : {4000, 4004, 7})
      if (CTKDockingPane* pPane = m_pManager->FindPane(id); pPane && m_pManager->IsPaneClosed(pPane)) closed.insert(id);
    return closed;
  }
  // The bottom of the selected pane's window, in the container's client.
  int PaneBottom(int nID) const {
    CRect rc;
    ::GetWindowRect(m_pManager->FindPane(nID)->GetChild(), &rc);
    ::MapWindowPoints(nullptr, ContainerWindow(nID), reinterpret_cast<POINT*>(&rc), 2);
    return rc.bottom;
  }
};

TEST_F(TabbedCloseTest, TheCloseButtonClosesTheSelectedPaneOrTheWholeContainer) {
  struct Case {
    const char* what;
    BOOL closeGroup;
    DWORD dateOptions;
    std::set<int> closed;
  };
  const Case cases[] = {
      {"the selected pane only", FALSE, 0, {4000}},
      {"every pane of the container", TRUE, 0, {4000, 4004, 7}},
      {"every pane but one that cannot close", TRUE, OptNoClose, {4000, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    m_pManager->m_bCloseGroupOnButtonClick = c.closeGroup;
    TabTwoPanes(6);
    CTKDockingPane* pSeven = MakePane(7, u"Seven", kWorkFill, TKDockingDirection::Right);
    m_pManager->AttachPane(pSeven, m_pManager->FindPane(4000));
    Layout()->RemoveEmptyNodes();
    m_pManager->FindPane(4004)->SetOptions(c.dateOptions);
    m_pManager->ShowPane(m_pManager->FindPane(4000), FALSE);
    RunLayout();
    ASSERT_EQ(Tree(), "H(T[4000*,4004,7],C)");
    ClickClose(4000);
    EXPECT_EQ(Closed(), c.closed);
    EXPECT_EQ(Sanity(), "");
  }
}

TEST_F(TabbedCloseTest, ClosingTheLastPaneTakesTheWindowAwayAndGivesTheFocusToTheFrame) {
  StackTwoPanes(6);
  HWND hWork = ContainerWindow(4000);
  FocusPane(4000);
  ASSERT_EQ(::GetFocus(), m_pManager->FindPane(4000)->GetChild());
  ClickClose(4000);
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)));
  EXPECT_FALSE(::IsWindow(hWork));
  EXPECT_EQ(::GetFocus(), m_hwndFrame);
  EXPECT_EQ(Sanity(), "");
}

// The active pane closed by its button while it has the focus: the owner is
// told it closes, is deactivated and closed (each record names it, and the
// next pane of its container is activated between), and the closed pane
// stays whole until the manager lets go of it with the layout.
TEST_F(TabbedCloseTest, TheActivePaneClosedWhileActiveIsDeactivatedByName) {
  struct Case {
    const char* name;
    bool tabbed;  // 4004 is the next tab of 4000's container
    std::vector<int> actions;
    std::vector<int> actionPanes;
    int active;  // 0: none
  };
  const int closing = static_cast<int>(TKDockingPaneAction::Closing);
  const int closed = static_cast<int>(TKDockingPaneAction::Closed);
  const int deactivated = static_cast<int>(TKDockingPaneAction::Deactivated);
  const int activated = static_cast<int>(TKDockingPaneAction::Activated);
  const Case cases[] = {
      {"the last pane of its container", false, {closing, deactivated, closed}, {4000, 4000, 4000}, 0},
      {"a tab beside another", true, {closing, deactivated, activated, closed}, {4000, 4000, 4004, 4000}, 4004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!m_pManager) {
      m_pManager = std::make_unique<CTKDockingPaneManager>();
      ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    }
    if (c.tabbed) TabTwoPanes(6);
    else StackTwoPanes(6);
    FocusPane(4000);
    ASSERT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(4000));
    m_pFrame->actions.clear();
    m_pFrame->actionPanes.clear();
    ClickClose(4000);
    FocusPane(c.active ? c.active : 0);
    EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)));
    EXPECT_EQ(m_pFrame->actions, c.actions);
    EXPECT_EQ(m_pFrame->actionPanes, c.actionPanes);
    EXPECT_EQ(m_pManager->GetActivePane(), c.active ? m_pManager->FindPane(c.active) : nullptr);
    EXPECT_EQ(Sanity(), "");
    // Shown again it is active again; the manager then goes while it is.
    m_pManager->ShowPane(4000, TRUE);
    FocusPane(4000);
    EXPECT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(4000));
    m_pManager.reset();
    pv::test::PumpUntilIdle();
  }
}

TEST_F(TabbedCloseTest, ASinglePaneShowsNoTabRowUnlessTheLookAsks) {
  struct Case {
    BOOL singleTab;
    bool tabs;  // a tab row under the one pane
  };
  for (const Case& c : {Case{FALSE, false}, Case{TRUE, true}}) {
    SCOPED_TRACE(c.singleTab);
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    StackTwoPanes(6);
    m_pManager->GetPaintManager()->m_bDrawSingleTab = c.singleTab;
    m_pManager->RedrawPanes();
    RunLayout();
    HWND hWork = ContainerWindow(4000);
    const int tabs = m_pManager->GetPaintManager()->GetTabsHeight();
    ASSERT_GT(tabs, 0);
    // Under the pane's window: the container's own bottom, or a row of tabs.
    EXPECT_EQ(Client(hWork).bottom - PaneBottom(4000) > 0, c.tabs);
    EXPECT_EQ(Pixel(hWork, Client(hWork).Width() / 2, Client(hWork).bottom - tabs / 2) == kWorkFill, !c.tabs);
  }
}

}  // namespace
}  // namespace docktest
