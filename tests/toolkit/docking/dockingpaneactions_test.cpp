// Panes whose actions are switched off (enabled state without the actions
// bit): every action they would take reaches the owner already refused, so
// the gestures that ask for them leave the tree as it was. The same
// gestures on panes in the default state go through.
#include <algorithm>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

class PaneActionsTest : public LookTest {
 protected:
  // 4000 above 4004 at the left, both in the given enabled state.
  void SetUpPanes(int enabledState) {
    StackTwoPanes(0);
    for (int id : {4000, 4004}) m_pManager->FindPane(id)->SetEnabledState(enabledState);
    RunLayout();
    m_pFrame->actions.clear();
  }
  CRect ScreenRectOf(int nID) const {
    CRect rc;
    ::GetWindowRect(ContainerWindow(nID), &rc);
    return rc;
  }
  void ClickCloseOf(int nID) {
    CTKDockingPaneTabbedContainer* pContainer = ContainerOf(nID);
    for (CTKDockingPaneCaptionButton* pButton : pContainer->GetCaptionButtons()) {
      if (pButton->GetID() != static_cast<int>(TK_IDS_DOCKINGPANE_CLOSE)) continue;
      const POINT pt = pv::test::ClientPoint(pContainer->GetSafeHwnd(), pButton->GetRect().CenterPoint().x,
                                             pButton->GetRect().CenterPoint().y);
      pv::test::Click(pt.x, pt.y);
      pv::test::PumpUntilIdle();
      return;
    }
    ADD_FAILURE() << "no close button";
  }
  // Drags the bar between 4000 and 4004 down by dy.
  void DragBarBetween(int dy) {
    const CRect rcWork = ScreenRectOf(4000), rcDate = ScreenRectOf(4004);
    const CPoint start(rcWork.CenterPoint().x, (rcWork.bottom + rcDate.top) / 2);
    pv::test::MouseMove(start.x, start.y);
    pv::test::MouseDown(pv::test::Button::Left, start.x, start.y);
    pv::test::MouseMove(start.x, start.y + dy / 2);
    pv::test::MouseMove(start.x, start.y + dy);
    pv::test::MouseUp(pv::test::Button::Left, start.x, start.y + dy);
    pv::test::PumpUntilIdle();
    RunLayout();
  }
  bool Saw(TKDockingPaneAction action) const {
    const std::vector<int>& a = m_pFrame->actions;
    return std::find(a.begin(), a.end(), static_cast<int>(action)) != a.end();
  }
};

TEST_F(PaneActionsTest, TheCloseButtonClosesOnlyWhileActionsAreOn) {
  struct Case {
    int enabledState;
    bool closed;
  };
  for (const Case& c : {Case{TKDockingPaneEnabledDefault, true}, Case{TKDockingPaneEnabledClient, false}}) {
    SCOPED_TRACE(c.enabledState);
    SetUpPanes(c.enabledState);
    ClickCloseOf(4000);
    EXPECT_EQ(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)), c.closed);
    // The owner was asked either way; only a close that happened is told.
    EXPECT_TRUE(Saw(TKDockingPaneAction::Closing));
    EXPECT_EQ(Saw(TKDockingPaneAction::Closed), c.closed);
    EXPECT_EQ(Sanity(), "");
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
  }
}

TEST_F(PaneActionsTest, TheBarMovesOnlyWhileActionsAreOn) {
  struct Case {
    int enabledState;
    int grows;  // how much taller 4000 gets
  };
  for (const Case& c : {Case{TKDockingPaneEnabledDefault, 40}, Case{TKDockingPaneEnabledClient, 0}}) {
    SCOPED_TRACE(c.enabledState);
    SetUpPanes(c.enabledState);
    const int before = ScreenRectOf(4000).Height();
    DragBarBetween(40);
    EXPECT_EQ(ScreenRectOf(4000).Height(), before + c.grows);
    EXPECT_TRUE(Saw(TKDockingPaneAction::SplitterResizing));
    EXPECT_EQ(Saw(TKDockingPaneAction::SplitterResized), c.grows != 0);
    EXPECT_EQ(Sanity(), "");
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
  }
}

}  // namespace
}  // namespace docktest
