// The frame margin: bars along the frame's four edges, drawn by the look,
// with the docked tree inside them; gone again when the margin is 0.
#include "tests/toolkit/docking/docking_look_support.h"

namespace docktest {
namespace {

class MarginTest : public LookTest {
 protected:
  CRect InFrame(HWND hWnd) const {
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, m_hwndFrame, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
};

TEST_F(MarginTest, BarsLineTheFrameAndThePanesSitInside) {
  constexpr int kMargin = 6;
  m_pManager->m_nFrameMargin = kMargin;
  StackTwoPanes(0);
  const CRect rcFrame = Client(m_hwndFrame);
  // Two bars of the splitters (between the stacked panes, and between them
  // and the client) and the four of the margin.
  ASSERT_EQ(SplitterBars().size(), 6u);
  struct Side {
    const char* name;
    CRect expected;
  };
  const Side sides[] = {
      {"left", CRect(0, 0, kMargin, rcFrame.bottom)},
      {"right", CRect(rcFrame.right - kMargin, 0, rcFrame.right, rcFrame.bottom)},
      {"top", CRect(kMargin, 0, rcFrame.right - kMargin, kMargin)},
      {"bottom", CRect(kMargin, rcFrame.bottom - kMargin, rcFrame.right - kMargin, rcFrame.bottom)},
  };
  for (int side = 0; side < 4; ++side) {
    SCOPED_TRACE(sides[side].name);
    CTKDockingPaneSplitterWnd* pBar = Layout()->GetMarginSplitter(side);
    ASSERT_TRUE(pBar);
    EXPECT_EQ(pBar->IsHorizontal(), side >= 2);
    EXPECT_EQ(InFrame(pBar->GetSafeHwnd()), sides[side].expected);
    // Painted by the look, as the bars between panes are.
    const CRect rcBar = Client(pBar->GetSafeHwnd());
    EXPECT_EQ(Pixel(pBar->GetSafeHwnd(), rcBar.Width() / 2, rcBar.Height() / 2), ::GetSysColor(COLOR_BTNFACE));
  }
  // The panes begin inside the margin.
  const CRect rcWork = InFrame(ContainerWindow(4000));
  EXPECT_EQ(rcWork.left, kMargin);
  EXPECT_EQ(rcWork.top, kMargin);
  const CRect rcDate = InFrame(ContainerWindow(4004));
  EXPECT_EQ(rcDate.bottom, rcFrame.bottom - kMargin);
  // The margin bars neither show a sizing cursor nor drag anything.
  CTKDockingPaneSplitterWnd* pLeft = Layout()->GetMarginSplitter(0);
  int low = 0, high = 0;
  EXPECT_FALSE(pLeft->GetTrackingBounds(&low, &high));
  const CSize before = m_pManager->FindPane(4000)->GetContainer()->GetDockingSize();
  const POINT pt = pv::test::ClientPoint(pLeft->GetSafeHwnd(), kMargin / 2, 200);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::MouseMove(pt.x + 80, pt.y);
  pv::test::MouseUp(pv::test::Button::Left, pt.x + 80, pt.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  EXPECT_EQ(m_pManager->FindPane(4000)->GetContainer()->GetDockingSize(), before);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(MarginTest, NoMarginNoBars) {
  m_pManager->m_nFrameMargin = 5;
  StackTwoPanes(0);
  ASSERT_TRUE(Layout()->GetMarginSplitter(0));
  const HWND hLeft = Layout()->GetMarginSplitter(0)->GetSafeHwnd();
  m_pManager->m_nFrameMargin = 0;
  RunLayout();
  for (int side = 0; side < 4; ++side) EXPECT_FALSE(Layout()->GetMarginSplitter(side)) << side;
  EXPECT_FALSE(::IsWindow(hLeft));
  EXPECT_EQ(SplitterBars().size(), 2u);
  EXPECT_EQ(InFrame(ContainerWindow(4000)).left, 0);
}

}  // namespace
}  // namespace docktest
