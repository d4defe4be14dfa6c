// Loading a stored layout: what is refused, and that a refusal leaves the
// layout (detached or live) as it was.
#include <functional>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "tests/toolkit/docking/docking_test_support.h"
#include "toolkit/common/propexchange_backends.h"
#include "tests/toolkit/docking/layout_ini_support.h"

namespace docktest {
namespace {

class LayoutLoadTest : public DockingTest {
 protected:
  LayoutLoadTest() {
    CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
    CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
    m_pManager->AttachPane(pDate, pWork);
    m_pManager->GetCurrentLayout()->RemoveEmptyNodes();
    CTKDockingPaneLayout detached(m_pManager.get());
    m_pManager->GetLayout(&detached);
    EXPECT_TRUE(m_file.Store(&detached));
    // Pane-1 4000, Pane-2 4004, Pane-3 the top splitter, Pane-4 the
    // container, Pane-5 the client.
    m_stored = m_file.Read();
  }
  // The edited store loaded into the live layout: the date tree's pane.
  CTKDockingPane* LoadLive(const IniSections& edited, const char* what) {
    m_file.Write(edited);
    EXPECT_TRUE(m_file.Load(m_pManager->GetCurrentLayout())) << what;
    return m_pManager->FindPane(4004);
  }
  LayoutFile m_file;
  IniSections m_stored;
};

struct Refusal {
  const char* what;
  std::function<void(IniSections&)> edit;
};

TEST_F(LayoutLoadTest, TheStoredFormLoadsAsItIs) {
  CTKDockingPaneLayout loaded(m_pManager.get());
  EXPECT_TRUE(m_file.Load(&loaded));
  EXPECT_EQ(DescribeLayout(&loaded), "H(T[4000,4004*],C)");
}

TEST_F(LayoutLoadTest, ALoadReplacesWhatADetachedLayoutHeld) {
  CTKDockingPaneLayout target(m_pManager.get());
  CTKDockingPane* pOther = m_pManager->CreatePane(7, PaneRect(), TKDockingDirection::Top);
  m_pManager->GetLayout(&target);
  EXPECT_EQ(DescribeLayout(&target), "V(T[7*],H(T[4000,4004*],C))");
  m_pManager->ClosePane(pOther);
  EXPECT_TRUE(m_file.Load(&target));
  EXPECT_EQ(DescribeLayout(&target), "H(T[4000,4004*],C)");
  EXPECT_EQ(target.GetPaneList().size(), 2u);
  EXPECT_EQ(LayoutInvariants(&target), "");
}

TEST_F(LayoutLoadTest, RefusalsLeaveTheLayoutAsItWas) {
  const Refusal cases[] = {
      {"no nodes", [](IniSections& s) { s["Summary"]["Panes"] = "0"; }},
      {"one node", [](IniSections& s) { s["Summary"]["Panes"] = "1"; }},
      {"no count", [](IniSections& s) { s["Summary"].erase("Panes"); }},
      {"type 7", [](IniSections& s) { s["Pane-5"]["Type"] = "7"; }},
      {"no type", [](IniSections& s) { s["Pane-5"].erase("Type"); }},
      {"the client stored as a floating frame", [](IniSections& s) { s["Pane-5"]["Type"] = "3"; }},
      {"dangling child number", [](IniSections& s) { s["Pane-3"]["Pane-1"] = "99"; }},
      {"child number 0", [](IniSections& s) { s["Pane-3"]["Pane-1"] = "0"; }},
      {"the client under a tabbed container", [](IniSections& s) { s["Pane-4"]["Pane-2"] = "5"; }},
      {"a pane straight in a splitter", [](IniSections& s) { s["Pane-3"]["Pane-2"] = "1"; }},
      // A node of the wrong kind that no other container lists: only its
      // type refuses it.
      {"a splitter under a tabbed container",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "6";
         s["Pane-6"] = {{"Type", "2"}, {"Panes", "0"}};
         s["Pane-4"]["Panes"] = "3";
         s["Pane-4"]["Pane-3"] = "6";
       }},
      {"a tabbed container under a tabbed container",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "6";
         s["Pane-6"] = {{"Type", "1"}, {"Panes", "0"}};
         s["Pane-4"]["Panes"] = "3";
         s["Pane-4"]["Pane-3"] = "6";
       }},
      {"a pane of its own straight in a splitter",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "6";
         s["Pane-6"] = {{"Type", "0"}, {"ID", "9"}, {"Title", "Nine"}};
         s["Pane-3"]["Panes"] = "3";
         s["Pane-3"]["Pane-3"] = "6";
       }},
      {"a pane listed twice", [](IniSections& s) { s["Pane-4"]["Pane-2"] = "1"; }},
      {"a container in two splitters",
       [](IniSections& s) {
         s["Pane-3"]["Panes"] = "3";
         s["Pane-3"]["Pane-3"] = "4";
       }},
      {"a splitter holding itself",
       [](IniSections& s) {
         s["Pane-3"]["Panes"] = "3";
         s["Pane-3"]["Pane-3"] = "3";
       }},
      {"two splitters holding each other",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "7";
         s["Pane-6"] = {{"Type", "2"}, {"Panes", "1"}, {"Pane-1", "7"}};
         s["Pane-7"] = {{"Type", "2"}, {"Panes", "1"}, {"Pane-1", "6"}};
       }},
      // The loop is read before the container below it, which tells its
      // parents that it changed as its pane is added: refused at the
      // claim, the telling never goes round.
      {"two splitters holding each other above a container",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "9";
         s["Pane-6"] = {{"Type", "2"}, {"Panes", "1"}, {"Pane-1", "7"}};
         s["Pane-7"] = {{"Type", "2"}, {"Panes", "2"}, {"Pane-1", "6"}, {"Pane-2", "8"}};
         s["Pane-8"] = {{"Type", "1"}, {"Panes", "1"}, {"Pane-1", "9"}};
         s["Pane-9"] = {{"Type", "0"}, {"ID", "9"}, {"Title", "Nine"}};
       }},
      {"the top container inside another",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "6";
         s["Pane-6"] = {{"Type", "2"}, {"Panes", "1"}, {"Pane-1", "3"}};
       }},
      {"a huge node count", [](IniSections& s) { s["Summary"]["Panes"] = "100000000"; }},
      {"more nodes than sections", [](IniSections& s) { s["Summary"]["Panes"] = "50"; }},
      {"a huge child count", [](IniSections& s) { s["Pane-4"]["Panes"] = "1000000"; }},
      {"a negative child count", [](IniSections& s) { s["Pane-3"]["Panes"] = "-1"; }},
      {"pane id 0", [](IniSections& s) { s["Pane-1"].erase("ID"); }},
      {"negative pane id", [](IniSections& s) { s["Pane-2"]["ID"] = "-4"; }},
      {"top container naming a pane", [](IniSections& s) { s["Summary"]["TopContainer"] = "1"; }},
      {"top container naming a tabbed container", [](IniSections& s) { s["Summary"]["TopContainer"] = "4"; }},
      {"client naming a container", [](IniSections& s) { s["Summary"]["Client"] = "4"; }},
      {"no client", [](IniSections& s) { s["Summary"].erase("Client"); }},
      {"the client outside the tree",
       [](IniSections& s) {
         s["Pane-3"]["Panes"] = "1";
         s["Pane-3"].erase("Pane-2");
       }},
      {"a docking size beyond 32000", [](IniSections& s) { s["Pane-1"]["DockingCX"] = "40000"; }},
      {"a negative docking size", [](IniSections& s) { s["Pane-4"]["DockingCY"] = "-5"; }},
      {"a track size beyond 32000", [](IniSections& s) { s["Pane-2"]["MaxTrackX"] = "99999"; }},
      {"a holder that is a splitter", [](IniSections& s) { s["Pane-1"]["DockingHolder"] = "3"; }},
      {"a dangling holder", [](IniSections& s) { s["Pane-2"]["LastHolder"] = "12"; }},
      {"a minimum width above the maximum",
       [](IniSections& s) {
         s["Pane-1"]["MinTrackX"] = "5000";
         s["Pane-1"]["MaxTrackX"] = "10";
       }},
      {"a minimum height above the maximum",
       [](IniSections& s) {
         s["Pane-2"]["MinTrackY"] = "300";
         s["Pane-2"]["MaxTrackY"] = "299";
       }},
      {"a title of 5000 characters", [](IniSections& s) { s["Pane-1"]["Title"] = std::string(5000, 'W'); }},
      {"a selected pane that does not exist", [](IniSections& s) { s["Pane-4"]["Selected"] = "999"; }},
      {"a selected node that is not listed", [](IniSections& s) { s["Pane-4"]["Selected"] = "3"; }},
  };
  for (const Refusal& c : cases) {
    // A layout of its own per case: one wrongly accepted load shows as that
    // case alone.
    CTKDockingPaneLayout target(m_pManager.get());
    m_pManager->GetLayout(&target);
    const std::string before = DescribeLayout(&target);
    const size_t nodes = target.GetNodeList().size();
    const CTKDockingPaneSplitterContainer* pTop = target.GetTopContainer();
    IniSections edited = m_stored;
    c.edit(edited);
    m_file.Write(edited);
    EXPECT_FALSE(m_file.Load(&target)) << c.what;
    EXPECT_EQ(DescribeLayout(&target), before) << c.what;
    EXPECT_EQ(target.GetNodeList().size(), nodes) << c.what;
    EXPECT_EQ(target.GetTopContainer(), pTop) << c.what;
    EXPECT_EQ(LayoutInvariants(&target), "") << c.what;
  }
}

TEST_F(LayoutLoadTest, ARefusedLoadLeavesTheLiveLayoutAndItsWindows) {
  HWND hwndWork = MakeChild();
  m_pManager->FindPane(4000)->Attach(hwndWork);
  RunLayout();
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4000);
  HWND hwndContainer = pContainer->GetSafeHwnd();
  IniSections edited = m_stored;
  edited["Pane-4"]["Pane-2"] = "1";
  m_file.Write(edited);
  EXPECT_FALSE(m_file.Load(m_pManager->GetCurrentLayout()));
  EXPECT_EQ(Tree(), "H(T[4000,4004*],C)");
  EXPECT_EQ(ContainerOf(4000), pContainer);
  EXPECT_EQ(::GetParent(hwndWork), hwndContainer);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(LayoutLoadTest, ALoadedLayoutIsAppliedToTheLivePanesAndTheirWindows) {
  // Stored: 4004 below 4000 in a vertical splitter at the left.
  {
    CTKDockingPaneManager other;
    ASSERT_TRUE(other.InstallDockingPanes(m_pFrame));
    CTKDockingPane* pWork = other.CreatePane(4000, PaneRect(), TKDockingDirection::Left);
    other.CreatePane(4004, CRect(0, 0, 300, 200), TKDockingDirection::Bottom, pWork);
    CTKDockingPaneLayout copy(&other);
    other.GetLayout(&copy);
    ASSERT_TRUE(m_file.Store(&copy));
  }
  CTKDockingPane* pWork = m_pManager->FindPane(4000);
  CTKDockingPane* pDate = m_pManager->FindPane(4004);
  HWND hwndWork = MakeChild(), hwndDate = MakeChild();
  pWork->Attach(hwndWork);
  pDate->Attach(hwndDate);
  RunLayout();
  ASSERT_TRUE(m_file.Load(m_pManager->GetCurrentLayout()));
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  EXPECT_EQ(Sanity(), "");
  // The same pane objects, their windows in the new containers.
  EXPECT_EQ(m_pManager->FindPane(4000), pWork);
  EXPECT_EQ(m_pManager->FindPane(4004), pDate);
  RunLayout();
  EXPECT_EQ(::GetParent(hwndWork), ContainerOf(4000)->GetSafeHwnd());
  EXPECT_EQ(::GetParent(hwndDate), ContainerOf(4004)->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowVisible(hwndWork));
  EXPECT_TRUE(::IsWindowVisible(hwndDate));
  CRect rcWork, rcDate;
  ::GetWindowRect(ContainerOf(4000)->GetSafeHwnd(), &rcWork);
  ::GetWindowRect(ContainerOf(4004)->GetSafeHwnd(), &rcDate);
  EXPECT_LT(rcWork.bottom, rcDate.top);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(LayoutLoadTest, ALayoutNamingAPaneTheManagerLacksIsNotApplied) {
  IniSections edited = m_stored;
  edited["Pane-2"]["ID"] = "5555";
  m_file.Write(edited);
  EXPECT_FALSE(m_file.Load(m_pManager->GetCurrentLayout()));
  EXPECT_EQ(Tree(), "H(T[4000,4004*],C)");
  EXPECT_EQ(Sanity(), "");
}

// Two stored panes with one id would both claim the one live pane: the
// layout is not applied, and the live tree and its pane list stay.
TEST_F(LayoutLoadTest, ALayoutNamingOnePaneTwiceIsNotApplied) {
  IniSections edited = m_stored;
  edited["Pane-2"]["ID"] = "4000";
  m_file.Write(edited);
  CTKDockingPaneLayout detached(m_pManager.get());
  ASSERT_TRUE(m_file.Load(&detached)) << "a detached layout keeps what it reads";
  EXPECT_FALSE(m_file.Load(m_pManager->GetCurrentLayout()));
  EXPECT_EQ(Tree(), "H(T[4000,4004*],C)");
  EXPECT_EQ(Layout()->GetPaneList().size(), 2u);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(LayoutLoadTest, AContainerThatGoesLeavesItsClosedPaneTheHolderItDocksBackTo) {
  // 4004 closed, last held by an empty container of its own beside the client.
  IniSections edited = m_stored;
  edited["Summary"]["Panes"] = "6";
  edited["Pane-6"] = {{"Type", "1"}, {"Panes", "0"}};
  edited["Pane-3"]["Panes"] = "3";
  edited["Pane-3"]["Pane-3"] = "6";
  edited["Pane-4"]["Panes"] = "1";
  edited["Pane-4"]["Selected"] = "1";
  edited["Pane-4"].erase("Pane-2");
  edited["Pane-2"]["LastHolder"] = "6";
  m_file.Write(edited);
  ASSERT_TRUE(m_file.Load(m_pManager->GetCurrentLayout()));
  EXPECT_EQ(Tree(), "H(T[4000*],C,T[])");
  // The empty container is nobody's docking holder: it goes.
  Layout()->RemoveEmptyNodes();
  EXPECT_EQ(Tree(), "H(T[4000*],C)");
  EXPECT_EQ(Sanity(), "");
  CTKDockingPane* pDate = m_pManager->FindPane(4004);
  EXPECT_EQ(m_pManager->GetPaneHolder(pDate, FALSE), ContainerOf(4000));
  // Its last holder went: it comes back to the container it docks back to.
  m_pManager->ShowPane(pDate, FALSE);
  EXPECT_FALSE(m_pManager->IsPaneClosed(pDate));
  EXPECT_EQ(Tree(), "H(T[4000,4004*],C)");
  EXPECT_EQ(Sanity(), "");
}

// A closed pane is shown again in its last holder. A store that leaves it
// none, or one outside every tree, gives it the holder it docks back to,
// else the one it floats back to: it stays closed until shown, and then
// comes back where the user sees it.
TEST_F(LayoutLoadTest, AClosedPaneWithoutALastHolderToShowItInTakesItsOtherHolder) {
  const Refusal cases[] = {
      {"no last holder", [](IniSections& s) { s["Pane-2"].erase("LastHolder"); }},
      {"a last holder outside every tree",
       [](IniSections& s) {
         s["Summary"]["Panes"] = "6";
         s["Pane-6"] = {{"Type", "1"}, {"Panes", "0"}};
         s["Pane-2"]["LastHolder"] = "6";
       }},
      {"a floating holder only",
       [](IniSections& s) {
         s["Pane-2"].erase("LastHolder");
         s["Pane-2"].erase("DockingHolder");
         s["Pane-2"]["FloatingHolder"] = "4";
       }},
  };
  for (const Refusal& c : cases) {
    IniSections edited = m_stored;
    // 4004 out of the container, which holds 4000 alone.
    edited["Pane-4"]["Panes"] = "1";
    edited["Pane-4"]["Selected"] = "1";
    edited["Pane-4"].erase("Pane-2");
    c.edit(edited);
    CTKDockingPane* pDate = LoadLive(edited, c.what);
    ASSERT_NE(pDate, nullptr) << c.what;
    EXPECT_TRUE(m_pManager->IsPaneClosed(pDate)) << c.what;
    m_pManager->ShowPane(pDate, FALSE);
    EXPECT_FALSE(m_pManager->IsPaneClosed(pDate)) << c.what;
    EXPECT_EQ(Tree(), "H(T[4000,4004*],C)") << c.what;
    EXPECT_EQ(Sanity(), "") << c.what;
  }
}

TEST_F(LayoutLoadTest, APaneTheLayoutLeavesWithNothingToReturnToDocksAgain) {
  // Both stores name 4000 in its container and leave 4004 closed for good.
  const Refusal cases[] = {
      {"4004 left out",
       [](IniSections& s) {
         // Pane-2 (4004) becomes a second client-less splitter's place: the
         // store names one pane only.
         s["Summary"]["Panes"] = "4";
         s["Pane-2"] = s["Pane-3"];
         s["Pane-3"] = s["Pane-4"];
         s["Pane-4"] = s["Pane-5"];
         s.erase("Pane-5");
         s["Pane-2"]["Pane-1"] = "3";
         s["Pane-2"]["Pane-2"] = "4";
         s["Pane-3"]["Panes"] = "1";
         s["Pane-3"]["Selected"] = "1";
         s["Pane-3"].erase("Pane-2");
         s["Pane-1"]["DockingHolder"] = "3";
         s["Pane-1"]["LastHolder"] = "3";
         s["Summary"]["TopContainer"] = "2";
         s["Summary"]["Client"] = "4";
       }},
      {"4004 closed with no holder",
       [](IniSections& s) {
         s["Pane-4"]["Panes"] = "1";
         s["Pane-4"]["Selected"] = "1";
         s["Pane-4"].erase("Pane-2");
         s["Pane-2"].erase("DockingHolder");
         s["Pane-2"].erase("FloatingHolder");
         s["Pane-2"].erase("LastHolder");
       }},
  };
  for (const Refusal& c : cases) {
    IniSections edited = m_stored;
    c.edit(edited);
    CTKDockingPane* pDate = LoadLive(edited, c.what);
    ASSERT_NE(pDate, nullptr) << c.what;
    EXPECT_FALSE(m_pManager->IsPaneClosed(pDate)) << c.what;
    EXPECT_EQ(Tree(), "H(T[4004*],T[4000*],C)") << c.what;
    EXPECT_EQ(m_pManager->GetPaneHolder(pDate, FALSE), ContainerOf(4004)) << c.what;
    EXPECT_EQ(Sanity(), "") << c.what;
  }
}

// A docking holder inside a floating frame: the store of a pane floated
// into a frame restored empty. The rest of the layout is sound, so the load
// mends it: the container is where the pane floats, and the pane docks anew
// (at the left) when it docks.
TEST_F(LayoutLoadTest, ADockingHolderInAFloatingFrameIsMendedAtLoad) {
  struct Mend {
    const char* what;
    std::function<void(IniSections&)> edit;
    const char* live;  // the tree applied, the floating frame included
  };
  // Pane-6 a floating frame, Pane-7 its splitter, Pane-8 its container.
  const auto addFrame = [](IniSections& s, bool bHoldsDate) {
    s["Summary"]["Panes"] = "8";
    s["Pane-6"] = {{"Type", "3"},
                   {"WindowRectLeftPos", "900"},
                   {"WindowRectTopPos", "200"},
                   {"WindowRectRightPos", "1120"},
                   {"WindowRectBottomPos", "400"},
                   {"TopContaner", "7"}};
    s["Pane-7"] = s["Pane-3"];
    s["Pane-7"]["Panes"] = "1";
    s["Pane-7"]["Pane-1"] = "8";
    s["Pane-7"].erase("Pane-2");
    s["Pane-8"] = s["Pane-4"];
    s["Pane-8"]["Panes"] = bHoldsDate ? "1" : "0";
    s["Pane-8"].erase("Pane-2");
    if (bHoldsDate) {
      s["Pane-8"]["Pane-1"] = "2";
      s["Pane-8"]["Selected"] = "2";
      s["Pane-4"]["Panes"] = "1";
      s["Pane-4"]["Selected"] = "1";
      s["Pane-4"].erase("Pane-2");
    } else {
      s["Pane-8"].erase("Pane-1");
      s["Pane-8"].erase("Selected");
    }
  };
  const Mend cases[] = {
      {"floating, docking back into its own frame",
       [&](IniSections& s) {
         addFrame(s, true);
         s["Pane-2"]["DockingHolder"] = "8";
         s["Pane-2"]["FloatingHolder"] = "8";
         s["Pane-2"]["LastHolder"] = "8";
       },
       "H(T[4000*],C) F(H(T[4004*]))"},
      {"docked, docking back into an empty frame",
       [&](IniSections& s) {
         addFrame(s, false);
         s["Pane-2"]["DockingHolder"] = "8";
         s["Pane-2"].erase("FloatingHolder");
       },
       "H(T[4000,4004*],C) F(H(T[]))"},
  };
  for (const Mend& c : cases) {
    IniSections edited = m_stored;
    c.edit(edited);
    m_file.Write(edited);
    CTKDockingPaneLayout loaded(m_pManager.get());
    ASSERT_TRUE(m_file.Load(&loaded)) << c.what;
    EXPECT_EQ(LayoutInvariants(&loaded), "") << c.what;
    const TK_DOCKINGPANE_INFO* pInfo = nullptr;
    for (const TK_DOCKINGPANE_INFO& info : loaded.GetPaneList())
      if (info.pPane->GetID() == 4004) pInfo = &info;
    ASSERT_TRUE(pInfo) << c.what;
    EXPECT_EQ(pInfo->pDockingHolder, nullptr) << c.what;
    ASSERT_TRUE(pInfo->pFloatingHolder) << c.what;
    EXPECT_TRUE(loaded.IsFloatingNode(pInfo->pFloatingHolder)) << c.what;

    // Applied to the live panes: docked and floated by the toggle, and
    // docked again.
    CTKDockingPane* pDate = LoadLive(edited, c.what);
    ASSERT_TRUE(pDate) << c.what;
    std::string live = Tree();
    for (CTKDockingPaneBase* pNode : Layout()->GetNodeList())
      if (pNode->IsType(TKDockingPaneType::MiniWnd)) live += " " + Describe(pNode);
    EXPECT_EQ(live, c.live) << c.what;
    EXPECT_EQ(Sanity(), "") << c.what;
    // Each toggle moves it to the other side, its window with it (the
    // frame's empty container names the frame as its site).
    const BOOL bFloating = Layout()->IsFloatingNode(pDate->GetContainer());
    for (int toggle = 1; toggle <= 3; ++toggle) {
      m_pManager->ToggleDocking(pDate);
      const BOOL bNowFloating = Layout()->IsFloatingNode(pDate->GetContainer());
      EXPECT_EQ(bNowFloating, (toggle % 2) ? !bFloating : bFloating) << c.what << " toggle " << toggle;
      EXPECT_EQ(pDate->IsFloating(), bNowFloating) << c.what << " toggle " << toggle;
    }
    EXPECT_EQ(Sanity(), "") << c.what;
  }
}

// Archive forms the stored-state fuzzing found: whatever loads is a sound
// tree.
TEST_F(DockingTest, ArchivedLayoutsThatLoadAreSound) {
  const std::vector<std::vector<BYTE>> inputs = {
      // Counts and kinds of a small stored tree shuffled.
      {5, 0, 0, 0, 38, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
       6, 0, 0, 0, 44, 1, 0, 0, 120, 0, 0, 0, 255, 254, 255, 9, 80, 0, 34, 0, 110, 0, 101, 0,
       10, 0, 84, 0, 97, 0, 98, 0, 10, 0, 6, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0,
       0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 125, 0, 0, 0, 125,
       0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 3, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 220, 0, 0, 0, 120, 0, 0, 0, 0, 0,
       0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0},
      // Containers whose stored children make a loop of parents: the nodes
      // tell their parents of changes while they load, so the loop went
      // round before any check after the load could see it.
      {12, 0, 0, 0, 38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
       1, 0, 0, 0, 1, 0, 0, 0, 44, 1, 0, 0, 120, 0, 0, 0, 255, 254, 255, 0, 1, 0, 0, 0,
       255, 255, 255, 255, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 0, 125, 0, 0, 0, 125, 0, 0, 255, 255, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0,
       44, 1, 0, 0, 120, 0, 0, 0, 0, 2, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 8, 0, 0,
       0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 125, 0, 0, 0, 125, 0,
       0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 44, 1, 0, 0, 120, 0, 0, 0, 0, 3, 0,
       0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 0, 0, 0, 125, 0, 0, 0, 125, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0,
       0, 0, 44, 1, 0, 0, 120, 0, 0, 0, 0, 4, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 11,
       0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 125, 0, 0, 0,
       125, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 44, 1, 0, 0, 120, 0, 0, 0, 0,
       5, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0,
       0, 0, 0, 0, 0, 0, 0, 0, 0, 125, 0, 0, 0, 125, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0,
       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
       4, 0, 0, 0, 8, 0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 1, 0, 0, 0, 98, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 1, 0, 0, 0, 252, 255, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<BYTE> bytes = inputs[i];
    CTKDockingPaneLayout layout(m_pManager.get());
    bool loaded = false;
    try {
      CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
      CArchive ar(&file, CArchive::load, 4096);
      CTKPropExchangeArchive px(ar);
      loaded = layout.DoPropExchange(&px) != FALSE;
    } catch (CException* e) {
      e->Delete();
    }
    EXPECT_EQ(LayoutInvariants(&layout), "") << (loaded ? "loaded" : "refused");
  }
}

}  // namespace
}  // namespace docktest
