// The manager's tree surgery, before and after: creating, docking,
// attaching, closing and showing panes.
#include <functional>

#include "tests/toolkit/docking/docking_test_support.h"

namespace docktest {
namespace {

using Steps = std::function<void(CTKDockingPaneManager&, DockingFrame&)>;

// One row of the table: steps run on a fresh manager and the tree they must leave, as text. H and
// V are splitters that place their children side by side or one above the other, T is a tabbed
// container with its pane IDs, the asterisk marks the selected pane, and C is the client.
struct SurgeryCase {
  const char* what;
  Steps steps;
  const char* expected;
};

CTKDockingPane* Pane(CTKDockingPaneManager& m, int nID) { return m.FindPane(nID); }

class TreeSurgeryTest : public DockingTest {};

TEST_F(TreeSurgeryTest, OperationsTable) {
  const SurgeryCase cases[] = {
      {"left of an empty layout",
       [](CTKDockingPaneManager& m, DockingFrame&) { m.CreatePane(4000, PaneRect(), TKDockingDirection::Left); },
       "H(T[4000*],C)"},
      {"left of a vertical top container",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         // Docking at a frame edge across the top splitter's direction wraps the whole tree in a
         // new splitter. Top turns H(C) into V(T[1*],H(C)), and Left then wraps that in an H with
         // 4000 in front.
         m.CreatePane(1, PaneRect(), TKDockingDirection::Top);
         m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
       },
       "H(T[4000*],V(T[1*],H(C)))"},
      {"right of 4000",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         // Right runs along the horizontal splitter that already holds 4000, so the new container
         // goes in as the next sibling and no splitter is added.
         m.CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
       },
       "H(T[4000*],T[4004*],C)"},
      {"attached as a tab: the emptied container stays until empty nodes go",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         CTKDockingPane* pDate = m.CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
         m.AttachPane(pDate, pWork);
       },
       "H(T[4000,4004*],T[],C)"},
      {"attached as a tab, empty nodes removed",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         CTKDockingPane* pDate = m.CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
         m.AttachPane(pDate, pWork);
         m.GetCurrentLayout()->RemoveEmptyNodes();
       },
       "H(T[4000,4004*],C)"},
      {"bottom of a pane in a horizontal splitter",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         // Bottom runs across the horizontal splitter, so a vertical one takes the place of 4000's
         // container and holds both panes; the client stays outside it.
         m.CreatePane(4004, PaneRect(), TKDockingDirection::Bottom, pWork);
       },
       "H(V(T[4000*],T[4004*]),C)"},
      {"top of a pane in a horizontal splitter",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         m.CreatePane(4004, PaneRect(), TKDockingDirection::Top, pWork);
       },
       "H(V(T[4004*],T[4000*]),C)"},
      {"relative to a closed pane: relative to the frame",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         m.ClosePane(pWork);
         // Closing 4000 left T[] in front of the client. The new pane does not go beside that
         // empty container but to the right edge of the frame, after the client.
         m.CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
       },
       "H(T[],C,T[4004*])"},
      {"close answered -1 keeps the pane",
       [](CTKDockingPaneManager& m, DockingFrame& f) {
         m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         // Makes the frame answer -1 to the closing notification, which the manager takes as a
         // refusal.
         f.keepOpen = true;
         m.ClosePane(Pane(m, 4000));
       },
       "H(T[4000*],C)"},
      {"a closed pane shown again returns to its container",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         CTKDockingPane* pDate = m.CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
         m.AttachPane(pDate, pWork);
         m.ClosePane(pDate);
         // The pane comes back as the selected tab. The T[] in the result is the container pDate
         // left when it was attached, not a trace of the close.
         m.ShowPane(pDate, FALSE);
       },
       "H(T[4000,4004*],T[],C)"},
      {"a container docked at the right of the frame",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         // The old place left of the client keeps an empty container, while 4000 ends up in one at
         // the right edge.
         m.DockPane(pWork->GetContainer(), TKDockingDirection::Right);
       },
       "H(T[],C,T[4000*])"},
      {"a pane docked below another one's container",
       [](CTKDockingPaneManager& m, DockingFrame&) {
         CTKDockingPane* pWork = m.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
         CTKDockingPane* pDate = m.CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
         m.AttachPane(pDate, pWork);
         // Drops the container that attaching emptied, so the docking starts from
         // H(T[4000,4004*],C) and no T[] shows up in the result.
         m.GetCurrentLayout()->RemoveEmptyNodes();
         m.DockPane(pDate, TKDockingDirection::Bottom, pWork);
       },
       "H(V(T[4000*],T[4004*]),C)"},
  };
  for (const SurgeryCase& c : cases) {
    // Each row needs a new manager: panes of the row before must not remain, and a manager that is
    // already installed refuses a second install.
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame)) << c.what;
    // The frame is shared by the rows, and one of them sets this flag; left on, it would block the
    // closes in later rows.
    m_pFrame->keepOpen = false;
    c.steps(*m_pManager, *m_pFrame);
    EXPECT_EQ(Tree(), c.expected) << c.what;
    EXPECT_EQ(Sanity(), "") << c.what;
    // The tree is checked both as the steps leave it and after a layout pass; the suffix in the
    // message tells which check failed.
    RunLayout();
    EXPECT_EQ(Sanity(), "") << c.what << " after a layout pass";
  }
}

TEST_F(TreeSurgeryTest, AShownPaneReturnsToTheVeryContainerItLeft) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
  m_pManager->AttachPane(pDate, pWork);
  // Taken before the close, because the tree's text would look the same if the pane came back in a
  // new container; only the pointer tells them apart.
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4000);
  m_pManager->ClosePane(pDate);
  EXPECT_TRUE(m_pManager->IsPaneClosed(pDate));
  m_pManager->ShowPane(pDate, FALSE);
  EXPECT_EQ(ContainerOf(4004), pContainer);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(TreeSurgeryTest, ClosingAPaneHidesItsWindowUnderTheManagerAndShowingPutsItBack) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  HWND hwndChild = MakeChild();
  pWork->Attach(hwndChild);
  RunLayout();
  EXPECT_EQ(::GetParent(hwndChild), ContainerOf(4000)->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowVisible(hwndChild));
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4000);
  // The window checks follow with no layout pass between, so the close itself must hide the child
  // window and move it under the manager's. The window is kept, not destroyed, and can be shown
  // again.
  m_pManager->ClosePane(pWork);
  EXPECT_EQ(::GetParent(hwndChild), m_pManager->GetSafeHwnd());
  EXPECT_FALSE(::IsWindowVisible(hwndChild));
  m_pManager->ShowPane(pWork, FALSE);
  // The child's parent and visibility are checked after a layout pass, as they were when it was
  // first attached.
  RunLayout();
  EXPECT_EQ(ContainerOf(4000), pContainer);
  EXPECT_EQ(::GetParent(hwndChild), pContainer->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowVisible(hwndChild));
  EXPECT_EQ(Sanity(), "");
}

TEST_F(TreeSurgeryTest, ClosingSendsNotificationThreeAndTheAnswerDecides) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  // Refuses first and accepts afterwards on the same pane, which shows that a refused close leaves
  // it open and able to be closed later.
  m_pFrame->keepOpen = true;
  m_pManager->ClosePane(pWork);
  EXPECT_FALSE(m_pManager->IsPaneClosed(pWork));
  // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
  ASSERT_FALSE(m_pFrame->codes.empty());
  EXPECT_EQ(m_pFrame->codes.back(), TKDockingPaneNotifyClosing);
  m_pFrame->keepOpen = false;
  m_pManager->ClosePane(pWork);
  EXPECT_TRUE(m_pManager->IsPaneClosed(pWork));
  EXPECT_EQ(Sanity(), "");
}

TEST_F(TreeSurgeryTest, TheFirstLayoutPassShowsEachSelectedPaneAndTellsTheOwner) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
  m_pManager->AttachPane(pDate, pWork);
  // Both windows are hidden before they are attached, so one that is visible later was shown by
  // the docking code.
  HWND hwndWork = MakeChild(), hwndDate = MakeChild();
  ::ShowWindow(hwndWork, SW_HIDE);
  ::ShowWindow(hwndDate, SW_HIDE);
  pWork->Attach(hwndWork);
  pDate->Attach(hwndDate);
  // Attaching left pDate selected. Selecting pWork before the first pass means that the owner must
  // hear of 4000 alone.
  m_pManager->ShowPane(pWork, FALSE);
  RunLayout();
  EXPECT_EQ(m_pFrame->shown, std::vector<int>{4000});
  EXPECT_TRUE(::IsWindowVisible(hwndWork));
  EXPECT_FALSE(::IsWindowVisible(hwndDate));
  m_pManager->ShowPane(pDate, FALSE);
  RunLayout();
  // The list accumulates: 4000 from the first pass, then 4004 once its tab is selected. The pane
  // that got hidden adds no entry.
  EXPECT_EQ(m_pFrame->shown, (std::vector<int>{4000, 4004}));
  EXPECT_FALSE(::IsWindowVisible(hwndWork));
  EXPECT_TRUE(::IsWindowVisible(hwndDate));
}

TEST_F(TreeSurgeryTest, InstallingTwiceOrOnNothingFails) {
  // The fixture has already installed this manager, so this is the second call.
  EXPECT_FALSE(m_pManager->InstallDockingPanes(m_pFrame));
  CTKDockingPaneManager other;
  EXPECT_FALSE(other.InstallDockingPanes(nullptr));
  EXPECT_EQ(other.FindPane(4000), nullptr);
  // Without an install the queries still answer. A null pane gives Top here, unlike the client and
  // a closed pane, which give None in the next test.
  EXPECT_EQ(other.GetPaneDirection(nullptr), TKDockingDirection::Top);
}

TEST_F(TreeSurgeryTest, PaneDirectionFollowsThePlaceBesideTheClient) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Bottom);
  // Each edge wraps the tree again, as in the table above: Bottom gives V(H(T[4000*],C),T[4004*]),
  // and Right puts that into an H with 7 behind it. 4000 must still count as left although it now
  // sits two splitters down.
  CTKDockingPane* pRight = m_pManager->CreatePane(7, PaneRect(), TKDockingDirection::Right);
  EXPECT_EQ(m_pManager->GetPaneDirection(pWork), TKDockingDirection::Left);
  EXPECT_EQ(m_pManager->GetPaneDirection(pDate), TKDockingDirection::Bottom);
  EXPECT_EQ(m_pManager->GetPaneDirection(pRight), TKDockingDirection::Right);
  EXPECT_EQ(m_pManager->GetPaneDirection(m_pManager->GetClientContainer()), TKDockingDirection::None);
  m_pManager->ClosePane(pRight);
  // A closed pane has no place in the tree, so the side it was docked on is no longer reported.
  EXPECT_EQ(m_pManager->GetPaneDirection(pRight), TKDockingDirection::None);
}

TEST_F(TreeSurgeryTest, ActivatingPanesSendsActionsFourteenAndFifteenAndHoldsTheActivePane) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
  m_pManager->SetActivePane(TRUE, pWork);
  m_pManager->SetActivePane(TRUE, pDate);
  m_pManager->SetActivePane(FALSE, pDate);
  // Three calls give four codes: 14 for pWork, then 15 for pWork and 14 for pDate as the activity
  // moves over, then 15 for pDate.
  EXPECT_EQ(m_pFrame->actions, (std::vector<int>{14, 15, 14, 15}));
  EXPECT_EQ(m_pManager->GetActivePane(), nullptr);
  // The active pane is held: closing and freeing the layout leaves no stale pointer.
  m_pManager->SetActivePane(TRUE, pWork);
  m_pManager->ClosePane(pWork);
  // Closing does not clear the active pane; only deactivating it or activating another does so in
  // this test.
  EXPECT_EQ(m_pManager->GetActivePane(), pWork);
  // Destroys the manager inside the test, while the active pane is a closed one.
  m_pManager.reset();
}

}  // namespace
}  // namespace docktest
