// A splitter container's track limits from its children's: along the split
// they add up (with a gap between two children), across it the tightest
// wins; empty children do not count.
#include "tests/toolkit/docking/docking_test_support.h"
#include "toolkit/docking/dockingpanepaintmanager.h"

namespace docktest {
namespace {

// Builds splitter containers from a table of child limits and compares what GetMinMaxInfo reports
// with sizes worked out by hand. Child() wraps a pane in a splitter of its own, so the limits pass
// through a nested container before the outer one combines them. Each case gets its own layout, so
// nothing carries over from the case before.
class SplitterLimitsTest : public DockingTest {
 protected:
  // A bare splitter around a pane with these limits (both directions).
  CTKDockingPaneBase* Child(CTKDockingPaneLayout& layout, int minimum, int maximum) {
    auto* pPane = static_cast<CTKDockingPane*>(m_pManager->CreatePaneObject(TKDockingPaneType::Pane, &layout));
    // Using the same number for width and height lets one pair of limits test both the summed
    // direction and the tightest one.
    pPane->SetMinTrackSize(CSize(minimum, minimum));
    pPane->SetMaxTrackSize(CSize(maximum, maximum));
    auto* pSplitter = static_cast<CTKDockingPaneSplitterContainer*>(
        m_pManager->CreatePaneObject(TKDockingPaneType::SplitterContainer, &layout));
    pSplitter->Init(pPane, TRUE, nullptr);
    return pSplitter;
  }
};

TEST_F(SplitterLimitsTest, Table) {
  const int gap = m_pManager->GetPaintManager()->GetSplitterGap();
  // With a gap of zero, the cases could not tell whether gaps are counted.
  ASSERT_GT(gap, 0);
  struct Case {
    const char* what;
    BOOL horiz;
    std::vector<std::pair<int, int>> children;  // minimum, maximum; -1 -1 an empty child
    CSize minimum, maximum;
  };
  // In the first case the widths give 50 + 70 = 120 and 300 + 400 = 700, each plus one gap. The
  // height takes the larger minimum, 70, and the smaller maximum, 300.
  const Case cases[] = {
      {"side by side", TRUE, {{50, 300}, {70, 400}}, CSize(120 + gap, 70), CSize(700 + gap, 300)},
      {"stacked", FALSE, {{50, 300}, {70, 400}}, CSize(70, 120 + gap), CSize(300, 700 + gap)},
      {"three side by side", TRUE, {{10, 100}, {20, 200}, {30, 50}}, CSize(60 + 2 * gap, 30), CSize(350 + 2 * gap, 50)},
      {"an empty child adds neither limits nor a gap", TRUE, {{50, 300}, {-1, -1}, {70, 400}}, CSize(120 + gap, 70),
       CSize(700 + gap, 300)},
      {"one child: its own limits", FALSE, {{50, 300}}, CSize(50, 50), CSize(300, 300)},
      {"no child that shows: no limits", TRUE, {{-1, -1}}, CSize(0, 0), CSize(32000, 32000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTKDockingPaneLayout layout(m_pManager.get());
    auto* pSplitter = static_cast<CTKDockingPaneSplitterContainer*>(
        m_pManager->CreatePaneObject(TKDockingPaneType::SplitterContainer, &layout));
    pSplitter->SetHorizontal(c.horiz);
    for (const auto& [minimum, maximum] : c.children) {
      // A negative minimum selects a tabbed container that is given no pane, which is the empty
      // child.
      CTKDockingPaneBase* pChild = minimum < 0
                                       ? m_pManager->CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout)
                                       : Child(layout, minimum, maximum);
      pSplitter->InsertPane(pChild, nullptr, TRUE);
    }
    layout.GetTopContainer()->InsertPane(pSplitter, nullptr, FALSE);
    // Starts zeroed, so the 32000 expected when no child shows has to come from the call.
    MINMAXINFO info{};
    pSplitter->GetMinMaxInfo(&info);
    EXPECT_EQ(CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y), c.minimum);
    EXPECT_EQ(CSize(info.ptMaxTrackSize.x, info.ptMaxTrackSize.y), c.maximum);
  }
}

}  // namespace
}  // namespace docktest
