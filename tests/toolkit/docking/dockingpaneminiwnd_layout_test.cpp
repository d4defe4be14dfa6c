// Floating frames in stored layouts: the frame's keys, a load that brings
// the frame back, a frame stored off every screen, and what is refused.
#include <functional>

#include "tests/toolkit/docking/docking_test_support.h"
#include "tests/toolkit/docking/layout_ini_support.h"

namespace docktest {
namespace {

class FloatingLayoutTest : public DockingTest {
 protected:
  FloatingLayoutTest() {
    CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
    pWork->Attach(MakeChild());
    CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Bottom, pWork);
    pDate->Attach(MakeChild());
    RunLayout();
    m_pManager->FloatPane(pDate, CRect(300, 200, 560, 420));
    pv::test::PumpUntilIdle();
    CTKDockingPaneLayout detached(m_pManager.get());
    m_pManager->GetLayout(&detached);
    EXPECT_TRUE(m_file.Store(&detached));
    m_stored = m_file.Read();
    for (const auto& [name, keys] : m_stored) {
      auto it = keys.find("Type");
      if (it != keys.end() && it->second == "3") m_frameSection = name;
    }
  }
  // The live frames with windows, described.
  std::string Floating() const {
    std::string text;
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames()) {
      if (!pFrame->GetSafeHwnd() || !pFrame->IsWindowVisible()) continue;
      text += (text.empty() ? "" : " ") + Describe(pFrame);
    }
    return text;
  }
  CRect FrameWindowRect() const {
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames())
      if (pFrame->GetSafeHwnd() && pFrame->IsWindowVisible()) {
        CRect rc;
        pFrame->GetWindowRect(&rc);
        return rc;
      }
    return CRect(0, 0, 0, 0);
  }
  // Back to the docked arrangement, so that a load has something to change.
  void DockEverything() {
    m_pManager->ToggleDocking(m_pManager->FindPane(4004));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Floating(), "");
  }

  LayoutFile m_file;
  IniSections m_stored;
  std::string m_frameSection;
};

TEST_F(FloatingLayoutTest, TheFrameIsStoredKeyByKey) {
  ASSERT_FALSE(m_frameSection.empty());
  const auto& frame = m_stored[m_frameSection];
  EXPECT_EQ(frame.at("WindowRectTopPos"), "200");
  EXPECT_EQ(frame.at("WindowRectBottomPos"), "420");
  EXPECT_EQ(frame.at("WindowRectLeftPos"), "300");
  EXPECT_EQ(frame.at("WindowRectRightPos"), "560");
  const std::string top = "Pane-" + frame.at("TopContaner");
  ASSERT_TRUE(m_stored.count(top));
  EXPECT_EQ(m_stored[top].at("Type"), "2");
  const std::string tabbed = "Pane-" + m_stored[top].at("Pane-1");
  EXPECT_EQ(m_stored[tabbed].at("Type"), "1");
  EXPECT_EQ(m_stored["Pane-2"].at("ID"), "4004");
  EXPECT_EQ(m_stored["Pane-2"].at("FloatingHolder"), m_stored[top].at("Pane-1"));
}

TEST_F(FloatingLayoutTest, ALoadBringsTheFrameBack) {
  DockEverything();
  EXPECT_TRUE(m_file.Load(Layout()));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  EXPECT_EQ(FrameWindowRect(), CRect(300, 200, 560, 420));
  EXPECT_TRUE(m_pManager->FindPane(4004)->IsFloating());
  EXPECT_EQ(::GetAncestor(m_pManager->FindPane(4004)->GetChild(), GA_ROOT),
            m_pManager->GetFloatingFrames().front()->GetSafeHwnd());
  EXPECT_EQ(Sanity(), "");
  // The pane docks back into the holder the layout named.
  m_pManager->ToggleDocking(m_pManager->FindPane(4004));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Floating(), "");
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  EXPECT_EQ(Sanity(), "");
}

// A frame stored where no screen is (a monitor that went away) comes back
// inside the nearest work area, at its size; one larger than the work
// area is cut to it, its tabs in reach; a frame partly on screen stays
// where the user put it while as much of its caption is in reach as a drag
// leaves, and comes inside when less is left to drag or double-click.
TEST_F(FloatingLayoutTest, AFrameOffEveryScreenMovesIntoTheWorkArea) {
  struct Case {
    const char* what;
    int left, top, right, bottom;
    CRect expected;
  };
  // The screen is 1280 x 800 with a 40-pixel task bar: work area 1280 x 760.
  const Case cases[] = {
      {"right of the screen", 5000, 200, 5260, 420, CRect(1020, 200, 1280, 420)},
      {"above and left", -3000, -2000, -2740, -1780, CRect(0, 0, 260, 220)},
      {"below, in the task bar's reach", 300, 900, 560, 1120, CRect(300, 540, 560, 760)},
      {"larger than the work area", 4000, 0, 6000, 2000, CRect(0, 0, 1280, 760)},
      {"partly on screen", 1200, 700, 1460, 920, CRect(1200, 700, 1460, 920)},
      {"a corner on screen, 6 pixels of the caption", 1274, 754, 1534, 974, CRect(1020, 540, 1280, 760)},
      {"the caption above the screen, the rest on it", -100, -30, 160, 190, CRect(0, 0, 260, 220)},
      {"the caption's top at the work area's foot", 300, 755, 560, 975, CRect(300, 540, 560, 760)},
      {"as much on screen as a drag leaves", 1270, 750, 1530, 970, CRect(1270, 750, 1530, 970)},
      {"taller than the work area, on screen", 300, 100, 560, 1300, CRect(300, 0, 560, 760)},
      {"wider than the work area, on screen", -100, 200, 1500, 420, CRect(0, 200, 1280, 420)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DockEverything();
    IniSections edited = m_stored;
    auto& frame = edited[m_frameSection];
    frame["WindowRectLeftPos"] = std::to_string(c.left);
    frame["WindowRectTopPos"] = std::to_string(c.top);
    frame["WindowRectRightPos"] = std::to_string(c.right);
    frame["WindowRectBottomPos"] = std::to_string(c.bottom);
    m_file.Write(edited);
    EXPECT_TRUE(m_file.Load(Layout()));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(FrameWindowRect(), c.expected);
    EXPECT_EQ(Sanity(), "");
  }
}

TEST_F(FloatingLayoutTest, RefusalsLeaveTheLiveLayout) {
  struct Refusal {
    const char* what;
    std::function<void(IniSections&, const std::string&)> edit;
  };
  const Refusal cases[] = {
      {"no top container", [](IniSections& s, const std::string& f) { s[f]["TopContaner"] = "0"; }},
      {"a tabbed container as top", [](IniSections& s, const std::string& f) {
         s[f]["TopContaner"] = s["Pane-" + s[f]["TopContaner"]]["Pane-1"];
       }},
      {"the docked top container", [](IniSections& s, const std::string& f) { s[f]["TopContaner"] = s["Summary"]["TopContainer"]; }},
      {"itself", [](IniSections& s, const std::string& f) { s[f]["TopContaner"] = f.substr(5); }},
      {"a missing edge", [](IniSections& s, const std::string& f) { s[f].erase("WindowRectLeftPos"); }},
      {"no width", [](IniSections& s, const std::string& f) { s[f]["WindowRectRightPos"] = s[f]["WindowRectLeftPos"]; }},
      {"upside down", [](IniSections& s, const std::string& f) { s[f]["WindowRectBottomPos"] = "-5"; }},
      {"beyond any size", [](IniSections& s, const std::string& f) { s[f]["WindowRectRightPos"] = "2000000000"; }},
      {"edges too far apart to subtract", [](IniSections& s, const std::string& f) {
         s[f]["WindowRectLeftPos"] = "-1907828271";
         s[f]["WindowRectRightPos"] = "1140872726";
       }},
      {"negative expanded height", [](IniSections& s, const std::string& f) { s[f]["ExpandedHeight"] = "-1"; }},
      {"the client moved into the frame", [](IniSections& s, const std::string& f) {
         // The docked top keeps its first child only; the frame's splitter
         // takes the client after its container.
         const std::string docked = "Pane-" + s["Summary"]["TopContainer"];
         s[docked]["Panes"] = "1";
         s[docked].erase("Pane-2");
         const std::string top = "Pane-" + s[f]["TopContaner"];
         s[top]["Panes"] = "2";
         s[top]["Pane-2"] = s["Summary"]["Client"];
       }},
  };
  DockEverything();
  const std::string before = Tree();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    IniSections edited = m_stored;
    c.edit(edited, m_frameSection);
    m_file.Write(edited);
    EXPECT_FALSE(m_file.Load(Layout()));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Floating(), "");
    EXPECT_EQ(Sanity(), "");
  }
}

}  // namespace
}  // namespace docktest
