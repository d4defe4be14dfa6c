// The pointer over a splitter bar: the side-by-side cursor over a bar
// between children laid out side by side, the stacked one over a bar
// between children one above the other.
#include "tests/toolkit/docking/docking_test_support.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

class SplitterCursorTest : public DockingTest {};

TEST_F(SplitterCursorTest, EachBarShowsTheCursorOfItsDirection) {
  // 4004 below 4000 at the left: a vertical splitter beside the client.
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, CRect(0, 0, 200, 150), TKDockingDirection::Left);
  m_pManager->CreatePane(4004, CRect(0, 0, 200, 150), TKDockingDirection::Bottom, pWork);
  RunLayout();
  ASSERT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  const HCURSOR hSideBySide = GetResourceManager()->LoadCursor(TK_IDC_DOCKINGPANE_VSPLITBAR);
  const HCURSOR hStacked = GetResourceManager()->LoadCursor(TK_IDC_DOCKINGPANE_HSPLITBAR);
  ASSERT_TRUE(hSideBySide && hStacked);
  ASSERT_NE(hSideBySide, hStacked);

  CRect rcWork, rcDate;
  ::GetWindowRect(ContainerOf(4000)->GetSafeHwnd(), &rcWork);
  ::GetWindowRect(ContainerOf(4004)->GetSafeHwnd(), &rcDate);
  struct Case {
    const char* what;
    CPoint pt;  // in the gap the layout left between two neighbours
    HCURSOR expected;
  };
  const Case cases[] = {
      {"between 4000 and 4004", CPoint(rcWork.CenterPoint().x, (rcWork.bottom + rcDate.top) / 2), hStacked},
      {"between the panes and the client", CPoint(rcWork.right + 1, rcWork.CenterPoint().y), hSideBySide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::test::MouseMove(c.pt.x, c.pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(::GetCursor(), c.expected);
    // Away from the bar the pointer is the frame's again.
    pv::test::MouseMove(rcWork.CenterPoint().x, rcWork.CenterPoint().y);
    pv::test::PumpUntilIdle();
    EXPECT_NE(::GetCursor(), c.expected);
  }
  EXPECT_EQ(Sanity(), "");
}

}  // namespace
}  // namespace docktest
