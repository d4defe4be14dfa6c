// Side panels reached through the library: docking panes as side panels,
// the arrangement of the panels of a side (overlaps pushed aside, too long
// sides shortened in proportion), the edges that size and those that do
// not, a drag onto a frame edge, and storing and loading key by key.
#include <numeric>

#include "platform/base/clock.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "tests/toolkit/docking/layout_ini_support.h"
#include "toolkit/docking/dockingpanesidepanel.h"

namespace docktest {
namespace {

class SidePanelTest : public LookTest {
 public:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    StackTwoPanes(6);
    MakePane(4008, u"Third View", RGB(120, 250, 120), TKDockingDirection::Right);
    RunLayout();
  }
  void TearDown() override { pv::Clock::UseReal(); }

  // The area the panels lie over: the client node (screen).
  CRect Area() const { return m_pManager->GetClientContainer()->GetScreenRect(); }
  CTKDockingPaneSidePanel* Dock(int nID, TKDockingDirection direction, CRect rc) {
    auto* pPanel = static_cast<CTKDockingPaneSidePanel*>(
        m_pManager->DockSidePanel(m_pManager->FindPane(nID), direction, rc));
    RunLayout();
    EXPECT_EQ(Sanity(), "");
    return pPanel;
  }
  CRect ScreenRectOf(const CTKDockingPaneSidePanel* pPanel) const {
    CRect rc(0, 0, 0, 0);
    if (pPanel && pPanel->GetSafeHwnd()) ::GetWindowRect(pPanel->GetSafeHwnd(), &rc);
    return rc;
  }
  // The panels' places along the left side: "top-bottom" relative to the area.
  std::string Along(const std::vector<CTKDockingPaneSidePanel*>& panels) const {
    std::string text;
    for (const CTKDockingPaneSidePanel* pPanel : panels) {
      const CRect rc = ScreenRectOf(pPanel);
      text += (text.empty() ? "" : " ") + std::to_string(rc.top - Area().top) + "-" + std::to_string(rc.bottom - Area().top);
    }
    return text;
  }
  std::vector<CTKDockingPaneSidePanel*> Panels() const {
    std::vector<CTKDockingPaneSidePanel*> panels;
    for (CTKDockingPaneBase* pNode : Layout()->GetNodeList())
      if (pNode->IsType(TKDockingPaneType::SidePanel)) panels.push_back(static_cast<CTKDockingPaneSidePanel*>(pNode));
    return panels;
  }
};

// A docked pane becomes a side panel: its own window over the client area
// at the left, the pane's window inside it under the panel's caption.
TEST_F(SidePanelTest, APaneDocksAsASidePanel) {
  CTKDockingPaneSidePanel* pPanel = Dock(4000, TKDockingDirection::Left, CRect(0, 50, 180, 250));
  ASSERT_NE(pPanel, nullptr);
  EXPECT_EQ(Tree(), "H(V(T[],T[4004*]),C,T[4008*])");
  const CRect rc = ScreenRectOf(pPanel);
  EXPECT_EQ(rc, CRect(Area().left, Area().top + 50, Area().left + 180, Area().top + 250));
  EXPECT_TRUE(::IsWindowVisible(pPanel->GetSafeHwnd()));
  // The pane's own colour fills the panel below the caption strip (at the
  // panel's left, as it lies on the left side).
  HWND hPane = m_pManager->FindPane(4000)->GetChild();
  ASSERT_NE(hPane, nullptr);
  EXPECT_TRUE(::IsChild(pPanel->GetSafeHwnd(), hPane));
  CRect rcPane;
  ::GetWindowRect(hPane, &rcPane);
  EXPECT_GE(rcPane.left, rc.left + pPanel->GetCaptionSize());
  EXPECT_EQ(Pixel(hPane, 5, 5), kWorkFill);
  EXPECT_EQ(pPanel->GetTitle(), CString(u"Work View"));
}

// Panels of one side never overlap: the one listed later keeps its place and
// pushes the other before or after it; panels longer than the side together
// are shortened in proportion to fit it exactly.
TEST_F(SidePanelTest, PanelsOfASideAreArranged) {
  struct Case {
    const char* what;
    std::vector<CRect> stored;  // relative to the area, in docking order
    std::string along;
  };
  const int h = Area().Height();
  const Case cases[] = {
      {"the later one overlaps from behind: the earlier moves up", {{0, 100, 150, 300}, {0, 200, 150, 400}}, "0-200 200-400"},
      {"the later one overlaps from before: the earlier moves down", {{0, 200, 150, 400}, {0, 100, 150, 300}}, "300-500 100-300"},
      {"apart: both stay", {{0, 0, 150, 100}, {0, 200, 150, 300}}, "0-100 200-300"},
      {"past the far end: moved back", {{0, h - 50, 150, h + 50}}, std::to_string(h - 100) + "-" + std::to_string(h)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CTKDockingPaneSidePanel*> panels;
    const int ids[] = {4000, 4004};
    for (size_t i = 0; i < c.stored.size(); ++i) panels.push_back(Dock(ids[i], TKDockingDirection::Left, c.stored[i]));
    EXPECT_EQ(Along(panels), c.along);
    // Back to the docked tree for the next case.
    for (size_t i = 0; i < c.stored.size(); ++i)
      m_pManager->DockPane(m_pManager->FindPane(ids[i]), TKDockingDirection::Left);
    RunLayout();
  }
}

TEST_F(SidePanelTest, TooLongSidesAreShortenedInProportion) {
  const int h = Area().Height();
  // Lengths 2:1:1 of the side's, 4/3 of it together.
  std::vector<CTKDockingPaneSidePanel*> panels = {
      Dock(4000, TKDockingDirection::Left, CRect(0, 0, 150, 2 * h / 3)),
      Dock(4004, TKDockingDirection::Left, CRect(0, 2 * h / 3, 150, h)),
      Dock(4008, TKDockingDirection::Left, CRect(0, h, 150, h + h / 3)),
  };
  std::vector<CRect> rects;
  for (CTKDockingPaneSidePanel* pPanel : panels) rects.push_back(ScreenRectOf(pPanel));
  std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.top < b.top; });
  // End to end from the near end to the far one exactly...
  EXPECT_EQ(rects.front().top, Area().top);
  for (size_t i = 1; i < rects.size(); ++i) EXPECT_EQ(rects[i].top, rects[i - 1].bottom);
  EXPECT_EQ(rects.back().bottom, Area().bottom);
  // ...each keeping its share (2:1:1) within a pixel.
  const int unit = h / 4;
  EXPECT_NEAR(rects[0].Height(), 2 * unit, 2);
  EXPECT_NEAR(rects[1].Height(), unit, 2);
  EXPECT_NEAR(rects[2].Height(), unit, 2);
}

// A panel sizes on the edge facing the client and on the edges across its
// side, never on the edge against the side: the hit codes and a drag.
TEST_F(SidePanelTest, OnlyEdgesAwayFromTheSideSize) {
  CTKDockingPaneSidePanel* pLeft = Dock(4000, TKDockingDirection::Left, CRect(0, 50, 180, 250));
  CTKDockingPaneSidePanel* pBottom = Dock(4004, TKDockingDirection::Bottom, CRect(250, 0, 450, 120));
  const CRect l = ScreenRectOf(pLeft), b = ScreenRectOf(pBottom);
  struct Case {
    const char* what;
    CTKDockingPaneSidePanel* pPanel;
    CPoint pt;
    LRESULT hit;
  };
  const Case cases[] = {
      {"left panel, left edge", pLeft, {l.left + 1, l.CenterPoint().y}, HTBORDER},
      {"left panel, right edge", pLeft, {l.right - 1, l.CenterPoint().y}, HTRIGHT},
      {"left panel, top edge", pLeft, {l.CenterPoint().x, l.top + 1}, HTTOP},
      {"left panel, bottom edge", pLeft, {l.CenterPoint().x, l.bottom - 1}, HTBOTTOM},
      {"left panel, top-left corner", pLeft, {l.left + 1, l.top + 1}, HTTOP},
      {"left panel, bottom-right corner", pLeft, {l.right - 1, l.bottom - 5}, HTBOTTOMRIGHT},
      {"left panel, inside", pLeft, l.CenterPoint(), HTCLIENT},
      {"bottom panel, bottom edge", pBottom, {b.CenterPoint().x, b.bottom - 1}, HTBORDER},
      {"bottom panel, top edge", pBottom, {b.CenterPoint().x, b.top + 1}, HTTOP},
      {"bottom panel, left edge", pBottom, {b.left + 1, b.CenterPoint().y}, HTLEFT},
      {"bottom panel, right edge", pBottom, {b.right - 1, b.CenterPoint().y}, HTRIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(::SendMessageW(c.pPanel->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(c.pt.x, c.pt.y)), c.hit);
  }
  // Dragged 40 pixels: the right edge of the left panel follows, its left
  // edge does not move at all. Escape ends a drag where it is: the moves
  // after it (`dxAfterEscape`) do nothing.
  auto drag = [](CPoint from, int dx, int dxAfterEscape = 0) {
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(from.x + dx, from.y);
    if (dxAfterEscape) {
      pv::test::KeyPress(VK_ESCAPE);
      dx += dxAfterEscape;
      pv::test::MouseMove(from.x + dx, from.y);
    }
    pv::test::MouseUp(pv::test::Button::Left, from.x + dx, from.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
  };
  drag(CPoint(l.right - 1, l.CenterPoint().y), 40);
  EXPECT_EQ(ScreenRectOf(pLeft), CRect(l.left, l.top, l.right + 40, l.bottom));
  drag(CPoint(l.left + 1, l.CenterPoint().y), 40);
  EXPECT_EQ(ScreenRectOf(pLeft), CRect(l.left, l.top, l.right + 40, l.bottom));
  drag(CPoint(l.right + 39, l.CenterPoint().y), -20, -30);
  EXPECT_EQ(ScreenRectOf(pLeft), CRect(l.left, l.top, l.right + 20, l.bottom));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Sanity(), "");
}

// A side panel holds one container and nothing beside it: a pane docked
// next to a pane in a panel docks at that side of the frame, in the docked
// tree, never in a container of its own that nothing holds.
TEST_F(SidePanelTest, DockingBesideAPaneInASidePanelDocksAtTheFrame) {
  Dock(4000, TKDockingDirection::Left, CRect(0, 50, 180, 250));
  m_pManager->DockPane(m_pManager->FindPane(4008), TKDockingDirection::Right, m_pManager->FindPane(4000));
  RunLayout();
  EXPECT_EQ(Sanity(), "");
  // 4008's old container waits, empty, as the place it docks back to.
  EXPECT_EQ(Tree(), "H(V(T[4004*]),C,T[],T[4008*])");
  CTKDockingPane* pPane = m_pManager->FindPane(4008);
  EXPECT_FALSE(m_pManager->IsPaneClosed(pPane));
  EXPECT_TRUE(::IsWindowVisible(pPane->GetChild()));
}

// Dragged by its caption with side-panel docking on, a pane dropped at the
// frame's left edge becomes a side panel there; dragged again by the
// panel's caption it moves along the side.
TEST_F(SidePanelTest, ADragToAFrameEdgeDocksASidePanel) {
  m_pManager->SetSideDocking(TRUE);
  const CRect area = Area();
  CRect rcStart;
  ::GetWindowRect(ContainerWindow(4008), &rcStart);
  const CPoint from(pv::test::ClientPoint(ContainerWindow(4008), 20, 5));
  // The floating rectangle keeps the grip's offset: put its left edge 3
  // pixels from the area's left.
  const CPoint to(area.left + 3 + (from.x - rcStart.left), area.top + 100);
  pv::test::MouseMove(from.x, from.y);
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(to.x - 30, to.y);
  pv::test::MouseMove(to.x, to.y);
  pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  const std::vector<CTKDockingPaneSidePanel*> panels = Panels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]->GetDirection(), TKDockingDirection::Left);
  EXPECT_EQ(ScreenRectOf(panels[0]).left, area.left);
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C,T[])");
  EXPECT_EQ(Sanity(), "");
}

// A point of the panel's caption strip, near its start (away from its
// buttons at the far end).
POINT PanelCaptionPoint(CTKDockingPaneSidePanel* pPanel) {
  const CRect rc = pPanel->GetCaptionRect();
  const bool bVertical = rc.Height() > rc.Width();
  const CPoint pt = bVertical ? CPoint(rc.CenterPoint().x, rc.top + 6) : CPoint(rc.left + 6, rc.CenterPoint().y);
  return pv::test::ClientPoint(pPanel->GetSafeHwnd(), pt.x, pt.y);
}

// A point of a floating frame's caption, as the frame answers the hit test.
POINT FrameCaptionPoint(HWND hFrame) {
  CRect rc;
  ::GetWindowRect(hFrame, &rc);
  for (int y = rc.top; y < rc.bottom; ++y)
    if (::SendMessage(hFrame, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 20, y)) == HTCAPTION) return {rc.left + 20, y + 2};
  ADD_FAILURE() << "the frame has no caption";
  return {-1, -1};
}

// A pane in a side panel is docked: a double-click on the panel's caption
// floats it (the panel leaves the screen but keeps its place), and a
// double-click on the floating frame's caption docks it back into the panel.
TEST_F(SidePanelTest, ADoubleClickFloatsThePaneAndAnotherDocksItBackIntoThePanel) {
  CTKDockingPaneSidePanel* pPanel = Dock(4000, TKDockingDirection::Left, CRect(0, 50, 180, 250));
  ASSERT_NE(pPanel, nullptr);
  const CRect shown = ScreenRectOf(pPanel);
  CPoint ptInside = shown.CenterPoint();
  ::ScreenToClient(m_hwndFrame, &ptInside);
  ASSERT_EQ(Pixel(m_hwndFrame, ptInside.x, ptInside.y), kWorkFill);
  CTKDockingPane* pPane = m_pManager->FindPane(4000);
  EXPECT_FALSE(pPane->IsFloating());
  EXPECT_EQ(m_pManager->GetPaneHolder(pPane, FALSE), pPanel->GetTabbedContainer());

  POINT pt = PanelCaptionPoint(pPanel);
  pv::test::DoubleClick(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  EXPECT_TRUE(pPane->IsFloating());
  const std::vector<CTKDockingPaneMiniWnd*> frames = m_pManager->GetFloatingFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0]->GetTopContainer()->ContainsPane(pPane));
  EXPECT_EQ(pPanel->GetSafeHwnd(), nullptr) << "the emptied panel leaves the screen";
  EXPECT_NE(Pixel(m_hwndFrame, ptInside.x, ptInside.y), kWorkFill);
  EXPECT_EQ(m_pManager->GetPaneHolder(pPane, FALSE), pPanel->GetTabbedContainer()) << "where it docks back";
  EXPECT_EQ(Sanity(), "");

  pt = FrameCaptionPoint(frames[0]->GetSafeHwnd());
  pv::test::DoubleClick(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  EXPECT_FALSE(pPane->IsFloating());
  EXPECT_EQ(pPane->GetParentTabbedContainer(), pPanel->GetTabbedContainer());
  EXPECT_EQ(ScreenRectOf(pPanel), shown);
  EXPECT_EQ(Pixel(m_hwndFrame, ptInside.x, ptInside.y), kWorkFill);
  for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames())
    EXPECT_FALSE(pFrame->GetSafeHwnd() && pFrame->IsWindowVisible()) << "no frame shows";
  EXPECT_EQ(Sanity(), "");
}

// A panel whose pane is dragged into another container leaves the screen
// at once; the layout drops it (and its container) at its next clean-up,
// and a stored layout never holds it.
TEST_F(SidePanelTest, APanelLeftEmptyGoes) {
  CTKDockingPaneSidePanel* pPanel = Dock(4000, TKDockingDirection::Left, CRect(0, 50, 180, 250));
  ASSERT_NE(pPanel, nullptr);
  const HWND hPanel = pPanel->GetSafeHwnd();
  CPoint ptInside = ScreenRectOf(pPanel).CenterPoint();
  ::ScreenToClient(m_hwndFrame, &ptInside);
  const size_t nodes = Layout()->GetNodeList().size();

  // The panel's caption dropped on the caption of 4008's container.
  const POINT from = PanelCaptionPoint(pPanel);
  const POINT to = pv::test::ClientPoint(ContainerWindow(4008), 30, 6);
  pv::test::MouseMove(from.x, from.y);
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(from.x + 20, from.y + 20);
  pv::test::MouseMove(to.x - 5, to.y);
  pv::test::MouseMove(to.x, to.y);
  pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  EXPECT_EQ(ContainerOf(4000), ContainerOf(4008));
  EXPECT_FALSE(::IsWindow(hPanel));
  EXPECT_NE(Pixel(m_hwndFrame, ptInside.x, ptInside.y), kWorkFill);
  EXPECT_EQ(Sanity(), "");

  LayoutFile file;
  CTKDockingPaneLayout stored(m_pManager.get());
  m_pManager->GetLayout(&stored);
  ASSERT_TRUE(file.Store(&stored));
  for (const auto& [name, keys] : file.Read())
    EXPECT_FALSE(keys.count("Type") && keys.at("Type") == "6") << name << " is a side panel";

  Layout()->RemoveEmptyNodes();
  EXPECT_TRUE(Panels().empty());
  EXPECT_LE(Layout()->GetNodeList().size(), nodes - 2) << "the panel and its container";
  EXPECT_EQ(Sanity(), "");
}

// Stored key by key ("Direction", "WindowRect", "Collapsed", "TopContaner"),
// loaded back into the live layout as windows at the same places; a
// damaged section is refused and leaves the live layout as it was.
TEST_F(SidePanelTest, StoredAndLoadedKeyByKey) {
  CTKDockingPaneSidePanel* pPanel = Dock(4000, TKDockingDirection::Right, CRect(0, 40, 160, 240));
  const CRect shown = ScreenRectOf(pPanel);
  LayoutFile file;
  CTKDockingPaneLayout stored(m_pManager.get());
  m_pManager->GetLayout(&stored);
  ASSERT_TRUE(file.Store(&stored));
  IniSections sections = file.Read();
  std::string panelSection;
  for (const auto& [name, keys] : sections)
    if (keys.count("Type") && keys.at("Type") == "6") panelSection = name;
  ASSERT_FALSE(panelSection.empty()) << Dump(sections);
  const auto& keys = sections[panelSection];
  SCOPED_TRACE(Dump(sections));
  EXPECT_EQ(keys.at("Direction"), "1");
  EXPECT_EQ(keys.count("Collapsed"), 0u) << "not rolled up: the default";
  EXPECT_EQ(keys.at("WindowRect"), "0, 40, 160, 240");
  ASSERT_TRUE(keys.count("TopContaner"));
  const std::string container = "Pane-" + keys.at("TopContaner");
  ASSERT_TRUE(sections.count(container));
  EXPECT_EQ(sections[container].at("Type"), "1");

  // Back into the docked tree, then the stored layout loads the panel again.
  m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Left);
  RunLayout();
  ASSERT_TRUE(Panels().empty() || Panels().front()->IsEmpty());
  CTKDockingPaneLayout loaded(m_pManager.get());
  ASSERT_TRUE(file.Load(&loaded));
  ASSERT_TRUE(m_pManager->SetLayout(&loaded));
  RunLayout();
  std::vector<CTKDockingPaneSidePanel*> panels;
  for (CTKDockingPaneSidePanel* p : Panels())
    if (!p->IsEmpty()) panels.push_back(p);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(ScreenRectOf(panels[0]), shown);
  EXPECT_TRUE(::IsChild(panels[0]->GetSafeHwnd(), m_pManager->FindPane(4000)->GetChild()));
  EXPECT_EQ(Sanity(), "");

  // Damaged stores: each is refused whole.
  struct Damage {
    const char* key;
    std::string value;
  };
  const Damage damages[] = {
      {"Direction", "7"},
      {"Direction", "-1"},
      {"TopContaner", "0"},
      {"TopContaner", keys.count("TopContaner") ? "9999" : "0"},
      {"WindowRect", "5,5,1,1"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(std::string(d.key) + "=" + d.value);
    IniSections damaged = sections;
    damaged[panelSection][d.key] = d.value;
    file.Write(damaged);
    CTKDockingPaneLayout bad(m_pManager.get());
    EXPECT_FALSE(file.Load(&bad));
  }
}

}  // namespace
}  // namespace docktest
