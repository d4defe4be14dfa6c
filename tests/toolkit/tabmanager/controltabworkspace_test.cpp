// The tab row carried by a command-bar control: a plain button until a tab
// client adopts it, then the client's tabs on the bar.
#include "tests/toolkit/tabmanager/tabclient_support.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/tabmanager/controltabworkspace.h"

namespace tabclienttest {
namespace {

// Fixture that puts a tab row control on a new command bar of the test frame. The control is
// handed to the bar's controls, and m_pControl is a plain pointer for the test to use, never
// deleted here.
class ControlTabWorkspaceTest : public TabClientFixture {
 public:
  CTKToolBar* BarWithRow(TKBarPosition position) {
    CTKToolBar* pBar = m_pFrame->GetCommandBars()->Add(u"Tabs", position);
    m_pControl = new CTKControlTabWorkspace();
    pBar->GetControls()->Add(m_pControl, 0);
    return pBar;
  }
  CTKControlTabWorkspace* m_pControl = nullptr;
};

TEST_F(ControlTabWorkspaceTest, APlainButtonUntilAdopted) {
  CTKToolBar* pBar = BarWithRow(TKBarPosition::Top);
  CClientDC dc(pBar);
  CTKControlButton button;
  button.SetCaption(m_pControl->GetCaption());
  EXPECT_EQ(m_pControl->GetPaintManager(), nullptr);
  EXPECT_EQ(m_pControl->GetClient(), nullptr);
  // The expected height is the control's own, so only the width can differ: an unadopted control
  // must not have the fixed row length.
  EXPECT_NE(m_pControl->GetSize(&dc), CSize(CTKControlTabWorkspace::kLength, m_pControl->GetSize(&dc).cy));
}

TEST_F(ControlTabWorkspaceTest, OnALeftBarTheRowStandsUpAndAClickActivates) {
  CTKToolBar* pBar = BarWithRow(TKBarPosition::Left);
  // The one object is passed for both arguments, as the control and as the workspace that shows
  // the client's tabs.
  m_client.SetHostedWorkspace(m_pControl, m_pControl);
  AnsweringChild* pFirst = AddChild(u"First");
  AddChild(u"Second");
  ASSERT_EQ(m_client.GetWorkspaceCount(), 1);
  // The cast selects the workspace base of the control, so that pointers of the same type are
  // compared.
  EXPECT_EQ(m_client.GetWorkspace(0), static_cast<CTKTabClientWnd::CWorkspace*>(m_pControl));
  EXPECT_EQ(m_pControl->GetItemCount(), 2);
  EXPECT_EQ(m_pControl->GetPosition(), TKTabPosition::Left);
  {
    CClientDC dc(pBar);
    const CSize sz = m_pControl->GetSize(&dc);
    EXPECT_EQ(sz.cy, CTKControlTabWorkspace::kLength);
    // On a left bar the axes swap: the fixed length is the height, and the width is the header's
    // height plus 2 when the paint manager draws a static frame.
    EXPECT_EQ(sz.cx, m_client.GetPaintManager()->GetHeaderHeight(m_pControl, &dc) +
                         (m_client.GetPaintManager()->m_bStaticFrame ? 2 : 0));
  }
  // The tabs get their rectangles from layout, so it must run before the item's rectangle is read.
  pBar->OnRecalcLayout();
  m_pFrame->RecalcLayout();
  pv::test::PumpUntilIdle();
  CTKTabManagerItem* pItem = m_client.FindItem(pFirst->GetSafeHwnd());
  ASSERT_NE(pItem, nullptr);
  ASSERT_FALSE(pItem->GetRect().IsRectEmpty());
  // The tabs lie along the bar's height: taller than wide.
  EXPECT_GT(pItem->GetRect().Height(), pItem->GetRect().Width());
  // The first tab must not be active yet, or the click would prove nothing.
  ASSERT_NE(ActiveChild(), pFirst->GetSafeHwnd());
  POINT p{pItem->GetRect().CenterPoint().x, pItem->GetRect().CenterPoint().y};
  ::ClientToScreen(pBar->GetSafeHwnd(), &p);
  pv::test::MouseMove(p.x, p.y);
  pv::test::Click(p.x, p.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(ActiveChild(), pFirst->GetSafeHwnd());
}

}  // namespace
}  // namespace tabclienttest
