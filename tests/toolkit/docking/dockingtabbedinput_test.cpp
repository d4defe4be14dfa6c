// The tabbed container under scripted input, drawn in look 6: switching
// and swapping tabs, the help hit, actions 14/15 as the focus comes and
// goes, and the modal press of a caption button.
#include <algorithm>
#include <ostream>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/common/tooltipwindow.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

class TabbedInputTest : public LookTest {
 protected:
  void SetUp() override {
    TabTwoPanes(6);
    m_pContainer = ContainerOf(4000);
    ASSERT_TRUE(m_pContainer);
    m_hContainer = m_pContainer->GetSafeHwnd();
    m_pFrame->actions.clear();
  }
  // The centre of the tab of a pane, as the strip was last painted.
  CPoint TabCentre(int nID) const {
    for (int i = 0; i < m_pContainer->GetItemCount(); ++i) {
      CTKTabManagerItem* pItem = m_pContainer->GetItem(i);
      if (reinterpret_cast<CTKDockingPane*>(pItem->GetData())->GetID() == nID) return pItem->GetRect().CenterPoint();
    }
    ADD_FAILURE() << "no tab for " << nID;
    return CPoint(-1, -1);
  }
  POINT Screen(CPoint pt) const { return pv::test::ClientPoint(m_hContainer, pt.x, pt.y); }
  void ClickTab(int nID) {
    const POINT pt = Screen(TabCentre(nID));
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  // What the pane area shows, below the caption and above the tabs.
  COLORREF PaneArea() const {
    const CRect rc = Client(m_hContainer);
    return Pixel(m_hContainer, rc.Width() / 2, rc.Height() / 2);
  }
  CTKDockingPaneCaptionButton* Button(UINT nID) const {
    for (CTKDockingPaneCaptionButton* pButton : m_pContainer->GetCaptionButtons())
      if (pButton->GetID() == static_cast<int>(nID)) return pButton;
    return nullptr;
  }
  bool Saw(TKDockingPaneAction action) const {
    const std::vector<int>& a = m_pFrame->actions;
    return std::find(a.begin(), a.end(), static_cast<int>(action)) != a.end();
  }
  // The floating frames shown, as trees.
  std::string Floating() const {
    std::string text;
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames())
      if (pFrame->GetSafeHwnd() && pFrame->IsWindowVisible()) text += (text.empty() ? "" : " ") + Describe(pFrame);
    return text;
  }

  CTKDockingPaneTabbedContainer* m_pContainer = nullptr;
  HWND m_hContainer = nullptr;
};

TEST_F(TabbedInputTest, ClickingATabShowsItsPane) {
  EXPECT_EQ(PaneArea(), kWorkFill);
  Shot("tabbed6-work");
  ClickTab(4004);
  EXPECT_EQ(m_pContainer->GetSelected()->GetID(), 4004);
  EXPECT_EQ(PaneArea(), kDateFill);
  Shot("tabbed6-date");
  EXPECT_FALSE(::IsWindowVisible(m_pManager->FindPane(4000)->GetChild()));
  ClickTab(4000);
  EXPECT_EQ(PaneArea(), kWorkFill);
  EXPECT_EQ(Tree(), "H(T[4000*,4004],C)");
  EXPECT_EQ(Sanity(), "");
}

TEST_F(TabbedInputTest, DraggingATabOverAnotherSwapsThem) {
  const POINT from = Screen(TabCentre(4000)), to = Screen(TabCentre(4004));
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(to.x, to.y);
  pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Tree(), "H(T[4004,4000*],C)");
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(PaneArea(), kWorkFill);
  // The dragged tab now lies where the other one was.
  EXPECT_LT(TabCentre(4004).x, TabCentre(4000).x);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TabbedInputTest, RefusedDragOnlySelects) {
  m_pFrame->refuse.insert(static_cast<int>(TKDockingPaneAction::DragStarting));
  const POINT from = Screen(TabCentre(4004)), to = Screen(TabCentre(4000));
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(to.x, to.y);
  pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Tree(), "H(T[4000,4004*],C)");
  EXPECT_EQ(PaneArea(), kDateFill);
}

TEST_F(TabbedInputTest, DraggingOffTheTabsAsksToDetach) {
  const POINT from = Screen(TabCentre(4000));
  const POINT away = Screen(CPoint(Client(m_hContainer).Width() / 2, Client(m_hContainer).Height() / 2));
  pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
  pv::test::MouseMove(away.x, away.y);
  pv::test::MouseUp(pv::test::Button::Left, away.x, away.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Saw(TKDockingPaneAction::TabDetaching));
  // Let go far from the press, the pane floats.
  EXPECT_EQ(Tree(), "H(T[4004*],C)");
  EXPECT_EQ(Floating(), "F(H(T[4000*]))");
  EXPECT_EQ(::GetCapture(), nullptr);
}

// A tab pulled off its row past the drag distance and let go floats its
// pane, though the moves and the release were all queued behind the press
// (a quick hand, a busy program): the drag counts from the press, not from
// where the pane's drag took over, and the frame lands where the container
// was, moved as far as the mouse. Pulled less far, or with the owner
// refusing the detach, the press only selected the tab.
TEST_F(TabbedInputTest, ATabPulledOffItsRowWithEverythingQueuedFloatsItsPane) {
  struct Case {
    const char* what;
    int pressDy;  // the press, from the tab's top edge
    CPoint pull;  // the release, from the press
    bool refuseDetach;
    bool floats;
  };
  const Case cases[] = {
      {"pulled far up and right", 8, CPoint(250, -100), false, true},
      {"pulled just past the drag distance", 1, CPoint(0, -5), false, true},
      {"let go off the frame, over another program's window", 8, CPoint(850, -100), false, true},
      {"pulled off by the drag distance only", 1, CPoint(0, -4), false, false},
      {"the owner refusing the detach", 8, CPoint(250, -100), true, false},
  };
  CTKDockingPaneLayout initial(m_pManager.get());
  m_pManager->GetLayout(&initial);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pFrame->refuse.clear();
    if (c.refuseDetach) m_pFrame->refuse.insert(static_cast<int>(TKDockingPaneAction::TabDetaching));
    // Each case's layout brings containers of its own.
    m_pContainer = ContainerOf(4004);
    ASSERT_TRUE(m_pContainer);
    m_hContainer = m_pContainer->GetSafeHwnd();
    const CRect rcTab = m_pContainer->GetItem(1)->GetRect();
    const POINT from = Screen(CPoint(rcTab.CenterPoint().x, rcTab.top + c.pressDy));
    const CPoint to = CPoint(from) + c.pull;
    CRect rcContainer;
    ::GetWindowRect(m_hContainer, &rcContainer);
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(from.x + c.pull.x / 2, from.y + c.pull.y / 2);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
    RunLayout();
    EXPECT_EQ(Tree(), c.floats ? "H(T[4000*],C)" : "H(T[4000,4004*],C)");
    EXPECT_EQ(Floating(), c.floats ? "F(H(T[4004*]))" : "");
    if (c.floats && !m_pManager->GetFloatingFrames().empty()) {
      CRect rcFrame;
      m_pManager->GetFloatingFrames().front()->GetWindowRect(&rcFrame);
      rcContainer.OffsetRect(c.pull);
      const auto text = [](const CRect& rc) {
        return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.Width()) + "x" +
               std::to_string(rc.Height());
      };
      EXPECT_EQ(text(rcFrame), text(rcContainer)) << "the frame did not follow the mouse from the press";
    }
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Sanity(), "");
    // Back as it was for the next case.
    ASSERT_TRUE(m_pManager->SetLayout(&initial));
    RunLayout();
    pv::test::AdvanceAndPump(1000);  // the next press is no double-click
    ASSERT_EQ(Tree(), "H(T[4000*,4004],C)");
  }
}

TEST_F(TabbedInputTest, HelpHitOverTabs) {
  m_pManager->FindPane(4004)->SetHelpID(77);
  struct Case {
    int tab;
    LRESULT expected;
  };
  for (const Case& c : {Case{4000, 0x20FA0}, Case{4004, 0x20000 + 77}}) {
    const CPoint pt = TabCentre(c.tab);
    EXPECT_EQ(::SendMessageW(m_hContainer, WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y)), c.expected) << c.tab;
  }
  // Off the tabs: the selected pane.
  EXPECT_EQ(::SendMessageW(m_hContainer, WM_HELPHITTEST, 0, MAKELPARAM(5, 5)), 0x20FA0);
}

TEST_F(TabbedInputTest, FocusActivatesAndDeactivates) {
  const COLORREF active = ::GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF;
  const COLORREF inactive = ::GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF;
  EXPECT_EQ(Pixel(m_hContainer, 0, 2), inactive);
  FocusPane(4000);
  EXPECT_EQ(m_pFrame->actions, std::vector<int>{static_cast<int>(TKDockingPaneAction::Activated)});
  EXPECT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(4000));
  EXPECT_EQ(Pixel(m_hContainer, 0, 2), active);
  m_pFrame->actions.clear();
  FocusPane(0);
  EXPECT_EQ(m_pFrame->actions, std::vector<int>{static_cast<int>(TKDockingPaneAction::Deactivated)});
  EXPECT_EQ(m_pManager->GetActivePane(), nullptr);
  EXPECT_EQ(Pixel(m_hContainer, 0, 2), inactive);
}

// A press on the close button, what the mouse does before it is released,
// and whether the pane was closed.
struct PressCase {
  const char* what;
  enum class Then { ReleaseInside, ReleaseOutside, OutAndBack, Escape, RightClick } then;
  bool closed;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.what; }

class CaptionPressTest : public TabbedInputTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(CaptionPressTest, CloseButton) {
  CTKDockingPaneCaptionButton* pClose = Button(TK_IDS_DOCKINGPANE_CLOSE);
  ASSERT_TRUE(pClose);
  const CRect rc = pClose->GetRect();
  ASSERT_FALSE(rc.IsRectEmpty());
  const POINT in = Screen(rc.CenterPoint());
  const POINT out = Screen(CPoint(rc.left - 30, rc.CenterPoint().y + 40));
  pv::test::MouseDown(pv::test::Button::Left, in.x, in.y);
  switch (GetParam().then) {
    case PressCase::Then::ReleaseInside:
      pv::test::MouseUp(pv::test::Button::Left, in.x, in.y);
      break;
    case PressCase::Then::ReleaseOutside:
      pv::test::MouseMove(out.x, out.y);
      pv::test::MouseUp(pv::test::Button::Left, out.x, out.y);
      break;
    case PressCase::Then::OutAndBack:
      pv::test::MouseMove(out.x, out.y);
      pv::test::MouseMove(in.x, in.y);
      pv::test::MouseUp(pv::test::Button::Left, in.x, in.y);
      break;
    case PressCase::Then::Escape:
      pv::test::KeyPress(VK_ESCAPE);
      pv::test::MouseUp(pv::test::Button::Left, in.x, in.y);
      break;
    case PressCase::Then::RightClick:
      pv::test::MouseDown(pv::test::Button::Right, in.x, in.y);
      pv::test::MouseUp(pv::test::Button::Right, in.x, in.y);
      pv::test::MouseUp(pv::test::Button::Left, in.x, in.y);
      break;
  }
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)), GetParam().closed);
  EXPECT_EQ(Saw(TKDockingPaneAction::Closing), GetParam().closed);
  EXPECT_EQ(::GetCapture(), nullptr);
  if (!GetParam().closed) {
    EXPECT_FALSE(pClose->IsPressed());
    EXPECT_EQ(PaneArea(), kWorkFill);
  }
  EXPECT_EQ(Sanity(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Presses, CaptionPressTest,
    ::testing::Values(PressCase{"ReleaseInside", PressCase::Then::ReleaseInside, true},
                      PressCase{"ReleaseOutside", PressCase::Then::ReleaseOutside, false},
                      PressCase{"OutAndBack", PressCase::Then::OutAndBack, true},
                      PressCase{"Escape", PressCase::Then::Escape, false},
                      PressCase{"RightClick", PressCase::Then::RightClick, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A press loop ends on WM_QUIT and leaves it for the outer loop.
TEST_F(TabbedInputTest, PressLoopPassesQuitOn) {
  CTKDockingPaneCaptionButton* pClose = Button(TK_IDS_DOCKINGPANE_CLOSE);
  ASSERT_TRUE(pClose);
  const POINT in = Screen(pClose->GetRect().CenterPoint());
  const int dryBefore = pv::test::DryCancelCount();
  // The pressed button is repainted inside the loop: that paint posts the
  // quit, so the loop meets it.
  static WNDPROC s_proc = nullptr;
  s_proc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      m_hContainer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT && ::GetCapture() == h) ::PostQuitMessage(5);
        return ::CallWindowProcW(s_proc, h, m, w, l);
      })));
  pv::test::MouseDown(pv::test::Button::Left, in.x, in.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::DryCancelCount(), dryBefore);
  int code = 0;
  EXPECT_TRUE(pv::test::TakeQuit(&code));
  EXPECT_EQ(code, 5);
  EXPECT_FALSE(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)));
  EXPECT_EQ(::GetCapture(), nullptr);
}

// Hover: the look's thin frame around the button under the mouse (its
// light top-left edge), gone when the mouse leaves; a pane whose actions
// are refused never lights its buttons and draws their glyphs greyed.
TEST_F(TabbedInputTest, HoverFramesTheButtonUnlessActionsAreRefused) {
  struct Case {
    int enabledState;
    bool framed;
    COLORREF glyph;
  };
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
  for (const Case& c : {Case{TKDockingPaneEnabledDefault, true, ::GetSysColor(COLOR_INACTIVECAPTIONTEXT) & 0xFFFFFF},
                        Case{TKDockingPaneEnabledClient, false, ::GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFF}}) {
    SCOPED_TRACE(c.enabledState);
    m_pManager->FindPane(4000)->SetEnabledState(c.enabledState);
    m_pContainer->Invalidate();
    pv::test::PumpUntilIdle();
    CTKDockingPaneCaptionButton* pClose = Button(TK_IDS_DOCKINGPANE_CLOSE);
    const CRect rc = pClose->GetRect();
    EXPECT_EQ(Pixel(m_hContainer, rc.CenterPoint().x, rc.CenterPoint().y), c.glyph);
    const POINT in = Screen(rc.CenterPoint());
    pv::test::MouseMove(in.x, in.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pClose->IsHot(), c.framed);
    EXPECT_EQ(Pixel(m_hContainer, rc.left, rc.top) == light, c.framed);
    const POINT away = Screen(CPoint(rc.left - 40, rc.bottom + 40));
    pv::test::MouseMove(away.x, away.y);
    pv::test::PumpUntilIdle();
    EXPECT_FALSE(pClose->IsHot());
    EXPECT_NE(Pixel(m_hContainer, rc.left, rc.top), light);
  }
}

// The menu button asks the owner for its menu at the button, drawn pressed
// meanwhile.
TEST_F(TabbedInputTest, MenuButtonAsksForTheMenu) {
  CTKDockingPane* pWork = m_pManager->FindPane(4000);
  pWork->SetOptions(OptMenuButton);
  m_pContainer->Invalidate();
  pv::test::PumpUntilIdle();
  CTKDockingPaneCaptionButton* pMenu = Button(TK_IDS_DOCKINGPANE_MENU);
  ASSERT_FALSE(pMenu->GetRect().IsRectEmpty());
  m_pFrame->codes.clear();
  const POINT in = Screen(pMenu->GetRect().CenterPoint());
  pv::test::Click(in.x, in.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(std::count(m_pFrame->codes.begin(), m_pFrame->codes.end(), TKDockingPaneNotifyContextMenu), 1);
  EXPECT_FALSE(pMenu->IsPressed());
  EXPECT_FALSE(m_pManager->IsPaneClosed(pWork));
}

// Tips under the pointer: a caption button's name, a tab's pane title,
// nothing over the pane itself.
class TabbedTipsTest : public TabbedInputTest {
 protected:
  pv::FakeClockScope m_clock;
};

TEST_F(TabbedTipsTest, ButtonsAndTabsShowTheirTips) {
  CTKToolTipContext* pContext = m_pManager->GetToolTipContext();
  pContext->SetStyle(TKToolTipStyle::Own);
  ::SetForegroundWindow(m_hwndFrame);
  const CRect rcClient = Client(m_hContainer);
  struct Case {
    CPoint pt;
    const char16_t* tip;
  };
  const Case cases[] = {
      {Button(TK_IDS_DOCKINGPANE_CLOSE)->GetRect().CenterPoint(), u"Close"},
      {Button(TK_IDS_DOCKINGPANE_AUTOHIDE)->GetRect().CenterPoint(), u"Auto Hide"},
      {TabCentre(4004), u"Date View"},
      {rcClient.CenterPoint(), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CStringA(c.tip)));
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
    const POINT pt = Screen(c.pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(600);
    auto* pTip = dynamic_cast<CTKToolTipContextToolTip*>(pContext->GetToolTip());
    const bool bShown = pTip && pTip->GetSafeHwnd() && pTip->IsWindowVisible();
    EXPECT_EQ(bShown ? std::u16string(pTip->GetCurrentItem().strText) : std::u16string(), std::u16string(c.tip));
  }
}

// A double-click on the caption toggles the whole container (each pane is
// asked to float), on a tab only that pane; the panes' options refuse.
TEST_F(TabbedInputTest, DoubleClicksToggleUnlessRefused) {
  struct Case {
    const char* what;
    bool onCaption;
    DWORD options;  // of both panes
    int floatAsks;  // action 0 records sent
  };
  const Case cases[] = {
      // The first press on the caption starts a drag, which asks both panes
      // whether they may float (2) before the double-click toggles (2).
      {"caption", true, 0, 4},
      {"caption, no caption double-click", true, OptNoCaptionDblClick, 2},
      {"tab", false, 0, 1},
      {"tab, no tab double-click", false, OptNoTabDblClick, 0},
  };
  // The owner refuses to float so that every case starts from the same tabs.
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::Floating)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int id : {4000, 4004}) m_pManager->FindPane(id)->SetOptions(c.options);
    m_pFrame->actions.clear();
    const POINT pt = Screen(c.onCaption ? CPoint(20, 5) : TabCentre(4004));
    pv::test::DoubleClick(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(std::count(m_pFrame->actions.begin(), m_pFrame->actions.end(),
                         static_cast<int>(TKDockingPaneAction::Floating)),
              c.floatAsks);
    EXPECT_EQ(Sanity(), "");
  }
}

// A new title lays the strip out at once, before it is drawn again: the tabs
// stand where the next paint draws them, and a click that comes before that
// paint finds the tab under it.
TEST_F(TabbedInputTest, RetitledTabsStandWhereTheyAreDrawn) {
  const char16_t* const titles[] = {u"W", u"A much longer title for the work", u"Work View"};
  for (const char16_t* title : titles) {
    SCOPED_TRACE(pv::Utf16ToUtf8(title));
    ClickTab(4000);
    m_pManager->FindPane(4000)->SetTitle(title);
    const auto tabs = [this] {
      std::string text;
      for (int i = 0; i < m_pContainer->GetItemCount(); ++i) {
        const CRect rc = m_pContainer->GetItem(i)->GetRect();
        text += "[" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
                std::to_string(rc.bottom) + "]";
      }
      return text;
    };
    const std::string laidOut = tabs();
    const POINT pt = Screen(TabCentre(4004));
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_pContainer->GetSelected()->GetID(), 4004);
    EXPECT_EQ(tabs(), laidOut);
    EXPECT_EQ(PaneArea(), kDateFill);
  }
}

// A new look lays out the tabs of every container at once, before anything
// is drawn again: each container's tabs stand where the next paint draws
// them, the second container's as well as the first's.
TEST_F(LookTest, ANewLookLaysOutTheTabsOfEveryContainer) {
  m_pManager->SetTheme(TKDockingPaneTheme::Default);
  CTKDockingPane* pWork = MakePane(4000, u"Work View", kWorkFill, TKDockingDirection::Left);
  m_pManager->AttachPane(MakePane(4004, u"Date View", kDateFill, TKDockingDirection::Left), pWork);
  CTKDockingPane* pNotes = MakePane(4010, u"Notes", kWorkFill, TKDockingDirection::Right);
  m_pManager->AttachPane(MakePane(4014, u"A much longer caption", kDateFill, TKDockingDirection::Right), pNotes);
  Layout()->RemoveEmptyNodes();
  m_pManager->ShowPane(pWork, FALSE);
  m_pManager->ShowPane(pNotes, FALSE);
  RunLayout();
  pv::test::PumpUntilIdle();
  ASSERT_NE(ContainerOf(4000), ContainerOf(4010));
  const auto tabs = [this] {
    std::string text;
    for (int nID : {4000, 4010}) {
      CTKDockingPaneTabbedContainer* pContainer = ContainerOf(nID);
      text += "{";
      for (int i = 0; pContainer && i < pContainer->GetItemCount(); ++i) {
        const CRect rc = pContainer->GetItem(i)->GetRect();
        text += "[" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
                std::to_string(rc.bottom) + "]";
      }
      text += "}";
    }
    return text;
  };
  const TKDockingPaneTheme looks[] = {TKDockingPaneTheme::Office2007Word, TKDockingPaneTheme::VisualStudio2005,
                                      TKDockingPaneTheme::Default, TKDockingPaneTheme::Office2007Word};
  std::string before = tabs();
  for (TKDockingPaneTheme look : looks) {
    SCOPED_TRACE(static_cast<int>(look));
    m_pManager->SetTheme(look);
    const std::string laidOut = tabs();
    EXPECT_NE(laidOut, before) << "the looks' tabs differ";
    pv::test::PumpUntilIdle();
    EXPECT_EQ(tabs(), laidOut);
    before = laidOut;
  }
}

// A right click on a tab selects its pane, then the owner hears of the
// click on the container (2) and is asked for its menu (5).
TEST_F(TabbedInputTest, RightClickSelectsThenAsksForTheMenu) {
  m_pFrame->codes.clear();
  const POINT pt = Screen(TabCentre(4004));
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pContainer->GetSelected()->GetID(), 4004);
  std::vector<int> asked;
  for (int code : m_pFrame->codes)
    if (code == TKDockingPaneNotifyRClick || code == TKDockingPaneNotifyContextMenu) asked.push_back(code);
  EXPECT_EQ(asked, (std::vector<int>{TKDockingPaneNotifyRClick, TKDockingPaneNotifyContextMenu}));
  EXPECT_EQ(PaneArea(), kDateFill);
}

}  // namespace
}  // namespace docktest
