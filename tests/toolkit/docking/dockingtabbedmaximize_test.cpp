// Maximising a container among its siblings with the caption's maximise
// button (shown with the manager's option): the siblings shrink to
// nothing, and the restore button brings the sizes they had back.
#include "platform/base/clock.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

class MaximizeTest : public LookTest {
 protected:
  void SetUp() override {
    m_pManager->m_bShowMaximizeButton = TRUE;
    StackTwoPanes(0);
    ASSERT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  }
  int HeightOf(int nID) const {
    CRect rc;
    ::GetWindowRect(ContainerWindow(nID), &rc);
    return ::IsWindowVisible(ContainerWindow(nID)) ? rc.Height() : 0;
  }
  // Clicks the caption button of the container of nID; false when it does
  // not show.
  bool ClickButton(int nID, UINT nButton) {
    CTKDockingPaneTabbedContainer* pContainer = ContainerOf(nID);
    for (CTKDockingPaneCaptionButton* pButton : pContainer->GetCaptionButtons()) {
      if (pButton->GetID() != static_cast<int>(nButton)) continue;
      if (pButton->GetRect().IsRectEmpty()) return false;
      const POINT pt = pv::test::ClientPoint(pContainer->GetSafeHwnd(), pButton->GetRect().CenterPoint().x,
                                             pButton->GetRect().CenterPoint().y);
      pv::test::Click(pt.x, pt.y);
      pv::test::PumpUntilIdle();
      RunLayout();
      // The next click on the same spot is a click of its own, not the
      // second half of a double-click (which buttons ignore).
      pv::test::AdvanceAndPump(1000);
      return true;
    }
    return false;
  }
  pv::FakeClockScope m_clock;
};

TEST_F(MaximizeTest, TheSiblingShrinksToNothingAndRestoringBringsItsSizeBack) {
  const int work = HeightOf(4000), date = HeightOf(4004);
  ASSERT_GT(work, 0);
  ASSERT_GT(date, 0);
  EXPECT_FALSE(ClickButton(4000, TK_IDS_DOCKINGPANE_RESTORE));
  ASSERT_TRUE(ClickButton(4000, TK_IDS_DOCKINGPANE_MAXIMIZE));
  EXPECT_TRUE(ContainerOf(4000)->IsMaximized());
  EXPECT_EQ(HeightOf(4004), 0);
  // The maximised one takes the column but the bar's gap.
  EXPECT_EQ(HeightOf(4000), work + date);
  // Maximised, it offers restore instead.
  EXPECT_FALSE(ClickButton(4000, TK_IDS_DOCKINGPANE_MAXIMIZE));
  ASSERT_TRUE(ClickButton(4000, TK_IDS_DOCKINGPANE_RESTORE));
  EXPECT_FALSE(ContainerOf(4000)->IsMaximized());
  EXPECT_EQ(HeightOf(4000), work);
  EXPECT_EQ(HeightOf(4004), date);
  EXPECT_EQ(Sanity(), "");
}

// Containers side by side with the client offer no maximise button: the
// client's space is not theirs to take.
TEST_F(MaximizeTest, NoMaximiseButtonBesideTheClient) {
  CTKDockingPane* pSeven = MakePane(7, u"Seven", kWorkFill, TKDockingDirection::Right);
  MakePane(8, u"Eight", kDateFill, TKDockingDirection::Right, pSeven);
  RunLayout();
  ASSERT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C,T[7*],T[8*])");
  for (int id : {7, 8}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ClickButton(id, TK_IDS_DOCKINGPANE_MAXIMIZE));
    EXPECT_FALSE(ContainerOf(id)->IsMaximized());
  }
  // The stacked pair beside them still has its own.
  EXPECT_TRUE(ClickButton(4004, TK_IDS_DOCKINGPANE_MAXIMIZE));
  EXPECT_TRUE(ContainerOf(4004)->IsMaximized());
  EXPECT_EQ(Sanity(), "");
}

}  // namespace
}  // namespace docktest
