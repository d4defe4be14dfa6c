// Minimising the ribbon by double clicks on the selected tab, and the tab
// pop-up that shows a tab's groups while it is minimised.
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonpopups.h"

namespace ribbontest {
namespace {

// Drives minimising with simulated mouse input and with SetMinimized, then checks the ribbon's
// height, the frame message and the tab pop-up. The fixture builds the test ribbon anew for each
// test. Input is pumped through before state is read, and an open pop-up is found through the tab
// strip. Tests that open one close it and pump again before they end.
class RibbonMinimizeTest : public RibbonTest {
 protected:
  RibbonMinimizeTest() { BuildTestRibbon(); }
  void DoubleClickTab(int nIndex) {
    const CPoint pt = ScreenPoint(m_pRibbon, m_pRibbon->GetTab(nIndex)->GetRect().CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::DoubleClick(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    Idle();
  }
  // Null when the strip has nothing popped up, and also when its command bar is not a CTKPopupBar,
  // so a non-null result proves both.
  CTKPopupBar* TabPopup() const {
    CTKRibbonControlTab* pStrip = m_pRibbon->GetControlTab();
    return pStrip->GetPopuped() ? dynamic_cast<CTKPopupBar*>(pStrip->GetCommandBar()) : nullptr;
  }
};

TEST_F(RibbonMinimizeTest, ADoubleClickMinimisesOnlyATabThatWasAlreadySelected) {
  const int nHeight = RibbonHeight();
  DoubleClickTab(1);
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1);
  EXPECT_FALSE(m_pRibbon->IsMinimized()) << "the first click selected it";
  DoubleClickTab(1);
  EXPECT_TRUE(m_pRibbon->IsMinimized());
  EXPECT_LT(RibbonHeight(), nHeight);
  // The group height goes, but 2 pixels stay: a ribbon of 150 with groups of 90 would shrink to
  // 62.
  EXPECT_EQ(RibbonHeight(), nHeight - m_pRibbon->GetGroupHeight() + 2);
  ExpectRibbonSane();
  DoubleClickTab(1);
  EXPECT_FALSE(m_pRibbon->IsMinimized());
  EXPECT_EQ(RibbonHeight(), nHeight);
  ExpectRibbonSane();
}

TEST_F(RibbonMinimizeTest, AFrameMessageTellsOfEveryChange) {
  const int nBefore = m_pFrame->Count(kTKRibbonMinimizedChanged);
  m_pRibbon->SetMinimized(TRUE);
  m_pRibbon->SetMinimized(TRUE);
  m_pRibbon->SetMinimized(FALSE);
  // Three calls make two changes, as the second TRUE finds the ribbon minimised already and sends
  // nothing.
  EXPECT_EQ(m_pFrame->Count(kTKRibbonMinimizedChanged), nBefore + 2);
}

TEST_F(RibbonMinimizeTest, AClickOnATabOfTheMinimisedRibbonOpensItsGroupsBelowTheTabRow) {
  m_pRibbon->SetMinimized(TRUE);
  Idle();
  Click(m_pRibbon, m_pRibbon->GetTab(1)->GetRect().CenterPoint());
  CTKPopupBar* pPopup = TabPopup();
  ASSERT_NE(pPopup, nullptr);
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1);
  auto* pTabPopup = dynamic_cast<CTKRibbonTabPopupToolBar*>(pPopup);
  ASSERT_NE(pTabPopup, nullptr);
  EXPECT_EQ(pTabPopup->GetTabCopy()->GetGroups()->GetCount(), 1) << "a copy of the View tab's groups";
  CRect rcPopup, rcRibbon;
  ::GetWindowRect(pPopup->GetSafeHwnd(), &rcPopup);
  ::GetWindowRect(m_pRibbon->GetSafeHwnd(), &rcRibbon);
  // The tab row comes in client coordinates and the window rectangles in screen ones, so it is
  // converted before they are compared.
  CRect rcTabs = m_pRibbon->GetTabControlRect();
  m_pRibbon->ClientToScreen(&rcTabs);
  EXPECT_EQ(rcPopup.top, rcTabs.bottom);
  EXPECT_EQ(rcPopup.left, rcRibbon.left);
  EXPECT_EQ(rcPopup.Height(), m_pRibbon->GetGroupHeight());
  // The copy's controls show on the pop-up where a user looks.
  CTKRibbonGroup* pShow = pTabPopup->GetTabCopy()->GetGroups()->GetAt(0);
  ASSERT_EQ(pShow->GetCount(), 2);
  EXPECT_TRUE(pShow->GetAt(0)->IsVisible());
  // Either row of the client picture will do, plain (0) or highlighted (1), so the check does not
  // depend on where the mouse rests.
  EXPECT_TRUE(Shows(pPopup, pShow->GetRect(), CellColour(kGroupClient, 0)) ||
              Shows(pPopup, pShow->GetRect(), CellColour(kGroupClient, 1)));
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(TabPopup(), nullptr);
  ExpectRibbonSane();
}

TEST_F(RibbonMinimizeTest, NearTheBottomOfTheWorkAreaTheTabPopupOpensAboveTheTabRow) {
  CRect rcWork;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
  CRect rcFrame;
  ::GetWindowRect(FrameHwnd(), &rcFrame);
  // The frame reaches below the work area, high enough for the ribbon.
  ::SetWindowPos(FrameHwnd(), nullptr, rcFrame.left, rcWork.bottom - 120, rcFrame.Width(), 260, SWP_NOZORDER);
  Layout();
  m_pRibbon->SetMinimized(TRUE);
  Idle();
  CRect rcTabs = m_pRibbon->GetTabControlRect();
  m_pRibbon->ClientToScreen(&rcTabs);
  // The frame's top lies 120 pixels above the end of the work area. If the groups still fitted
  // below the tab row, the checks on the pop-up's place would not exercise the upward case.
  ASSERT_GT(rcTabs.bottom + m_pRibbon->GetGroupHeight(), rcWork.bottom) << "no room below";
  Click(m_pRibbon, m_pRibbon->GetTab(0)->GetRect().CenterPoint());
  CTKPopupBar* pPopup = TabPopup();
  ASSERT_NE(pPopup, nullptr);
  CRect rcPopup;
  ::GetWindowRect(pPopup->GetSafeHwnd(), &rcPopup);
  EXPECT_EQ(rcPopup.bottom, rcTabs.top);
  EXPECT_EQ(rcPopup.Height(), m_pRibbon->GetGroupHeight());
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
}

}  // namespace
}  // namespace ribbontest
