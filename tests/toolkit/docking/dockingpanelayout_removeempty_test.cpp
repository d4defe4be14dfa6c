// Removing the nodes that became empty from a layout: containers nobody
// holds or shows, splitters without children, and chains of splitters with
// one child each, collapsed until nothing changes.
#include <functional>

#include "tests/toolkit/docking/docking_test_support.h"

namespace docktest {
namespace {

class RemoveEmptyTest : public DockingTest {
 public:
  // The builders the table's cases call.
  CTKDockingPaneSplitterContainer* Splitter(CTKDockingPaneLayout& layout, CTKDockingPaneBase* pChild, BOOL bHoriz) {
    auto* pSplitter = static_cast<CTKDockingPaneSplitterContainer*>(
        m_pManager->CreatePaneObject(TKDockingPaneType::SplitterContainer, &layout));
    if (pChild) pSplitter->Init(pChild, bHoriz, nullptr);
    else pSplitter->SetHorizontal(bHoriz);
    return pSplitter;
  }
  CTKDockingPaneTabbedContainer* Tabbed(CTKDockingPaneLayout& layout) {
    return static_cast<CTKDockingPaneTabbedContainer*>(
        m_pManager->CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout));
  }
  // A pane in the pane list; in the container when one is given, with the
  // holder as its docking holder.
  CTKDockingPane* Pane(CTKDockingPaneLayout& layout, int nID, CTKDockingPaneTabbedContainer* pContainer,
                       CTKDockingPaneTabbedContainer* pHolder) {
    auto* pPane = static_cast<CTKDockingPane*>(m_pManager->CreatePaneObject(TKDockingPaneType::Pane, &layout));
    pPane->SetID(nID);
    if (pContainer) pContainer->AddPane(pPane, FALSE);
    TK_DOCKINGPANE_INFO info;
    info.pPane = pPane;
    info.pDockingHolder = info.pLastHolder = pHolder;
    layout.GetPaneList().push_back(info);
    return pPane;
  }
};

TEST_F(RemoveEmptyTest, Table) {
  using Build = std::function<void(RemoveEmptyTest&, CTKDockingPaneLayout&)>;
  struct Case {
    const char* what;
    Build build;  // puts nodes in front of the client
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"a chain of single-child splitters becomes one level",
       [](RemoveEmptyTest& t, CTKDockingPaneLayout& l) {
         CTKDockingPaneTabbedContainer* pTabbed = t.Tabbed(l);
         t.Pane(l, 1, pTabbed, pTabbed);
         l.GetTopContainer()->InsertPane(t.Splitter(l, t.Splitter(l, t.Splitter(l, pTabbed, FALSE), TRUE), FALSE),
                                         nullptr, FALSE);
       },
       "H(V(H(V(T[1*]))),C)", "H(V(T[1*]),C)"},
      {"a container nobody holds or shows goes",
       [](RemoveEmptyTest& t, CTKDockingPaneLayout& l) { l.GetTopContainer()->InsertPane(t.Tabbed(l), nullptr, FALSE); },
       "H(T[],C)", "H(C)"},
      {"an empty container that is a pane's docking holder stays",
       [](RemoveEmptyTest& t, CTKDockingPaneLayout& l) {
         CTKDockingPaneTabbedContainer* pHolder = t.Tabbed(l);
         t.Pane(l, 2, nullptr, pHolder);
         l.GetTopContainer()->InsertPane(pHolder, nullptr, FALSE);
       },
       "H(T[],C)", "H(T[],C)"},
      {"a splitter without children goes, and then its emptied parent",
       [](RemoveEmptyTest& t, CTKDockingPaneLayout& l) {
         CTKDockingPaneSplitterContainer* pInner = t.Splitter(l, nullptr, FALSE);
         CTKDockingPaneSplitterContainer* pOuter = t.Splitter(l, pInner, TRUE);
         l.GetTopContainer()->InsertPane(pOuter, nullptr, FALSE);
       },
       "H(H(V()),C)", "H(C)"},
      {"a splitter with one child among others stays",
       [](RemoveEmptyTest& t, CTKDockingPaneLayout& l) {
         CTKDockingPaneTabbedContainer* pTabbed = t.Tabbed(l);
         t.Pane(l, 3, pTabbed, pTabbed);
         l.GetTopContainer()->InsertPane(t.Splitter(l, pTabbed, FALSE), nullptr, FALSE);
       },
       "H(V(T[3*]),C)", "H(V(T[3*]),C)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTKDockingPaneLayout layout(m_pManager.get());
    c.build(*this, layout);
    ASSERT_EQ(DescribeLayout(&layout), c.before);
    layout.RemoveEmptyNodes();
    EXPECT_EQ(DescribeLayout(&layout), c.after);
    EXPECT_EQ(LayoutInvariants(&layout), "");
  }
}

// The check of a layout sees an open pane that no root reaches: its
// container belongs to no tree, no frame, panel or strip.
TEST_F(RemoveEmptyTest, TheCheckFlagsAPaneNoRootReaches) {
#ifdef NDEBUG
  GTEST_SKIP() << "the invariant check is compiled into debug builds only";
#endif
  CTKDockingPaneLayout layout(m_pManager.get());
  CTKDockingPaneTabbedContainer* pDocked = Tabbed(layout);
  Pane(layout, 1, pDocked, pDocked);
  layout.GetTopContainer()->InsertPane(pDocked, nullptr, FALSE);
  EXPECT_EQ(LayoutInvariants(&layout), "");
  CTKDockingPaneTabbedContainer* pOrphan = Tabbed(layout);
  Pane(layout, 2, pOrphan, pOrphan);
  EXPECT_EQ(LayoutInvariants(&layout), "pane 2 is unreachable from any root");
}

}  // namespace
}  // namespace docktest
