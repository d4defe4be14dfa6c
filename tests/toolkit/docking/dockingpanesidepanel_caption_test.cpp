// A side panel's caption under the mouse: its close and pin buttons (shown
// by the pane's options, hot and pressed frames, tips, what a click does),
// the right click that asks the owner for a menu, and rolling up: the
// panel shrinks to its caption strip in steps once the mouse and the focus
// have left it, and opens again when the mouse rests on the strip. Read
// from the pixels the window manager painted; timers on the fake clock.
#include <climits>
#include <functional>

#include "platform/base/clock.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "tests/toolkit/docking/layout_ini_support.h"
#include "tests/toolkit/docking/stayopen_support.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/common/tooltipwindow.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanesidepanel.h"

namespace docktest {
namespace {

const char* SideName(TKDockingDirection side) {
  switch (side) {
    case TKDockingDirection::Left:
      return "left";
    case TKDockingDirection::Right:
      return "right";
    case TKDockingDirection::Top:
      return "top";
    default:
      return "bottom";
  }
}

// Runs a check from a thread timer: the way to look at the screen while
// a modal press loop has the messages.
class TimerProbe {
 public:
  explicit TimerProbe(std::function<void()> probe) {
    Probe() = std::move(probe);
    m_id = ::SetTimer(nullptr, 0, 10, &Fire);
  }
  ~TimerProbe() {
    ::KillTimer(nullptr, m_id);
    Probe() = nullptr;
  }
  TimerProbe(const TimerProbe&) = delete;
  TimerProbe& operator=(const TimerProbe&) = delete;

 private:
  static std::function<void()>& Probe() {
    static std::function<void()> probe;
    return probe;
  }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (Probe()) Probe()();
  }
  UINT_PTR m_id = 0;
};

class SidePanelCaptionTest : public LookTest {
 protected:
  void SetUp() override {
    StackTwoPanes(6);
    MakePane(4008, u"Third View", RGB(120, 250, 120), TKDockingDirection::Right);
    RunLayout();
    ::SetForegroundWindow(m_hwndFrame);
    m_pFrame->actions.clear();
  }

  CRect Area() const { return m_pManager->GetClientContainer()->GetScreenRect(); }
  CTKDockingPaneSidePanel* Dock(int nID, TKDockingDirection side, CRect rc) {
    auto* pPanel =
        static_cast<CTKDockingPaneSidePanel*>(m_pManager->DockSidePanel(m_pManager->FindPane(nID), side, rc));
    RunLayout();
    EXPECT_EQ(Sanity(), "");
    if (pPanel) Repaint(pPanel);
    m_pFrame->actions.clear();
    return pPanel;
  }
  // A panel of 200 along the side and 160 across it, 40 in from the corner.
  CTKDockingPaneSidePanel* DockWorkView(TKDockingDirection side) {
    const bool bHorizontal = side == TKDockingDirection::Top || side == TKDockingDirection::Bottom;
    return Dock(4000, side, bHorizontal ? CRect(40, 0, 240, 160) : CRect(0, 40, 160, 240));
  }
  void Repaint(CTKDockingPaneSidePanel* pPanel) {
    ::RedrawWindow(pPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }
  static CRect ScreenRectOf(const CTKDockingPaneSidePanel* pPanel) {
    CRect rc(0, 0, 0, 0);
    if (pPanel && pPanel->GetSafeHwnd()) ::GetWindowRect(pPanel->GetSafeHwnd(), &rc);
    return rc;
  }
  static int Thickness(const CTKDockingPaneSidePanel* pPanel) {
    const CRect rc = ScreenRectOf(pPanel);
    const TKDockingDirection side = pPanel->GetDirection();
    return side == TKDockingDirection::Top || side == TKDockingDirection::Bottom ? rc.Height() : rc.Width();
  }
  static CTKDockingPaneCaptionButton* ButtonOf(CTKDockingPaneSidePanel* pPanel, UINT nID) {
    for (CTKDockingPaneCaptionButton* pButton : pPanel->GetCaptionButtons())
      if (pButton->GetID() == static_cast<int>(nID)) return pButton;
    return nullptr;
  }
  static POINT Screen(CTKDockingPaneSidePanel* pPanel, CPoint pt) {
    return pv::test::ClientPoint(pPanel->GetSafeHwnd(), pt.x, pt.y);
  }
  // A point of the caption strip away from its buttons (near its start).
  static POINT CaptionPoint(CTKDockingPaneSidePanel* pPanel) {
    const CRect rc = pPanel->GetCaptionRect();
    const bool bVertical = rc.Height() > rc.Width();
    return Screen(pPanel, bVertical ? CPoint(rc.CenterPoint().x, rc.top + 6) : CPoint(rc.left + 6, rc.CenterPoint().y));
  }
  int Count(TKDockingPaneAction action) const {
    return static_cast<int>(std::count(m_pFrame->actions.begin(), m_pFrame->actions.end(), static_cast<int>(action)));
  }
  // The user goes on in the pane that stays docked (4004).
  void ClickDateView() { FocusPane(4004); }
  void MoveAway() {
    const CRect area = Area();
    pv::test::MouseMove(area.CenterPoint().x, area.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  // Pinned, then left by the focus and the mouse until it has rolled up to
  // its caption strip.
  void RollUp(CTKDockingPaneSidePanel* pPanel) {
    pPanel->ToggleRollUp();
    ClickDateView();
    MoveAway();
    pv::test::AdvanceAndPump(600 + 9 * 16);
    EXPECT_EQ(Thickness(pPanel), pPanel->GetCaptionSize());
  }

  pv::FakeClockScope m_clock;
};

// The caption shows close unless the selected pane cannot be closed and
// the pin unless it cannot be hidden; each shown glyph is ink over the
// strip where the bare strip (both hidden) has none.
TEST_F(SidePanelCaptionTest, ButtonsFollowThePanesOptions) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Left);
  ASSERT_NE(pPanel, nullptr);
  const HWND hPanel = pPanel->GetSafeHwnd();
  CTKDockingPane* pPane = m_pManager->FindPane(4000);
  struct Case {
    const char* what;
    DWORD options;
    bool close, pin;
  };
  const Case cases[] = {
      {"both", 0, true, true},
      {"no close", OptNoClose, false, true},
      {"no hide", OptNoHide, true, false},
  };
  pPane->SetOptions(OptNoClose | OptNoHide);
  Repaint(pPanel);
  CRect rcClient;
  ::GetClientRect(hPanel, &rcClient);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pPane->SetOptions(c.options);
    Repaint(pPanel);
    for (auto [nID, bShown] :
         {std::pair{TK_IDS_DOCKINGPANE_CLOSE, c.close}, std::pair{TK_IDS_DOCKINGPANE_AUTOHIDE, c.pin}}) {
      CTKDockingPaneCaptionButton* pButton = ButtonOf(pPanel, nID);
      ASSERT_NE(pButton, nullptr);
      EXPECT_EQ(pButton->IsVisible(), bShown);
      if (!bShown) {
        EXPECT_TRUE(pButton->GetRect().IsRectEmpty());
        continue;
      }
      // In the caption strip, at its far end (a left panel's strip runs
      // down its left edge), and drawn.
      const CRect rc = pButton->GetRect();
      EXPECT_TRUE(CRect(pPanel->GetCaptionRect()).PtInRect(rc.CenterPoint()));
      EXPECT_GT(rc.top, rcClient.Height() / 2);
      const COLORREF glyph = Pixel(hPanel, rc.CenterPoint().x, rc.CenterPoint().y);
      pPane->SetOptions(OptNoClose | OptNoHide);
      Repaint(pPanel);
      EXPECT_NE(Pixel(hPanel, rc.CenterPoint().x, rc.CenterPoint().y), glyph) << "the bare strip";
      pPane->SetOptions(c.options);
      Repaint(pPanel);
    }
  }
  EXPECT_EQ(Sanity(), "");
}

// On every side the mouse over a button frames it hot; pressed it is framed
// sunken while the press lasts; released off the button nothing happens.
TEST_F(SidePanelCaptionTest, HotAndPressedFramesOnEverySide) {
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
  const COLORREF dark = ::GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF;
  for (TKDockingDirection side :
       {TKDockingDirection::Left, TKDockingDirection::Right, TKDockingDirection::Top, TKDockingDirection::Bottom}) {
    SCOPED_TRACE(SideName(side));
    CTKDockingPaneSidePanel* pPanel = DockWorkView(side);
    ASSERT_NE(pPanel, nullptr);
    const HWND hPanel = pPanel->GetSafeHwnd();
    CTKDockingPaneCaptionButton* pClose = ButtonOf(pPanel, TK_IDS_DOCKINGPANE_CLOSE);
    const CRect rc = pClose->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    EXPECT_NE(Pixel(hPanel, rc.left, rc.top), light);
    const POINT in = Screen(pPanel, rc.CenterPoint());
    pv::test::MouseMove(in.x, in.y);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(pClose->IsHot());
    EXPECT_EQ(Pixel(hPanel, rc.left, rc.top), light) << "hot";
    MoveAway();
    EXPECT_FALSE(pClose->IsHot());
    EXPECT_NE(Pixel(hPanel, rc.left, rc.top), light);

    // Pressed: looked at while the press loop runs.
    COLORREF pressedCorner = CLR_INVALID;
    bool bPressed = false;
    {
      TimerProbe probe([&] {
        ::UpdateWindow(hPanel);
        bPressed = pClose->IsPressed();
        pressedCorner = Pixel(hPanel, rc.left, rc.top);
      });
      pv::test::MouseMove(in.x, in.y);
      pv::test::PumpUntilIdle();
      // Due when the press loop looks for messages after the press.
      pv::Clock::AdvanceBy(20);
      pv::test::MouseDown(pv::test::Button::Left, in.x, in.y);
      pv::test::PumpUntilIdle();
    }
    EXPECT_TRUE(bPressed);
    EXPECT_EQ(pressedCorner, dark) << "pressed";
    const POINT off = Screen(pPanel, CPoint(rc.left - 30, rc.top - 30));
    pv::test::MouseMove(off.x, off.y);
    pv::test::MouseUp(pv::test::Button::Left, off.x, off.y);
    pv::test::PumpUntilIdle();
    EXPECT_FALSE(pClose->IsPressed());
    EXPECT_EQ(Count(TKDockingPaneAction::Closing), 0) << "released off the button";
    EXPECT_FALSE(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)));
    EXPECT_EQ(::GetCapture(), nullptr);
    m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Left);
    RunLayout();
    EXPECT_EQ(Sanity(), "");
  }
}

// The close button closes the pane (asked first); the emptied panel leaves
// the screen, and the pane shown again comes back into it where it was.
TEST_F(SidePanelCaptionTest, CloseClosesThePaneAndShowingItBringsThePanelBack) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Left);
  ASSERT_NE(pPanel, nullptr);
  const CRect shown = ScreenRectOf(pPanel);
  CTKDockingPane* pPane = m_pManager->FindPane(4000);
  const CPoint inside = shown.CenterPoint();
  CPoint ptFrame = inside;
  ::ScreenToClient(m_hwndFrame, &ptFrame);
  EXPECT_EQ(Pixel(m_hwndFrame, ptFrame.x, ptFrame.y), kWorkFill);

  // Refused: nothing closes.
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::Closing)};
  const POINT ptClose = Screen(pPanel, ButtonOf(pPanel, TK_IDS_DOCKINGPANE_CLOSE)->GetRect().CenterPoint());
  pv::test::Click(ptClose.x, ptClose.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Count(TKDockingPaneAction::Closing), 1);
  EXPECT_FALSE(m_pManager->IsPaneClosed(pPane));

  m_pFrame->refuse.clear();
  pv::test::AdvanceAndPump(1000);  // a second click, not a double-click
  pv::test::Click(ptClose.x, ptClose.y);
  pv::test::PumpUntilIdle();
  RunLayout();
  EXPECT_EQ(Count(TKDockingPaneAction::Closing), 2);
  EXPECT_EQ(Count(TKDockingPaneAction::Closed), 1);
  EXPECT_TRUE(m_pManager->IsPaneClosed(pPane));
  EXPECT_EQ(pPanel->GetSafeHwnd(), nullptr) << "an empty panel has no window";
  EXPECT_NE(Pixel(m_hwndFrame, ptFrame.x, ptFrame.y), kWorkFill);
  EXPECT_EQ(Sanity(), "");

  m_pManager->ShowPane(pPane, TRUE);
  RunLayout();
  EXPECT_FALSE(m_pManager->IsPaneClosed(pPane));
  EXPECT_EQ(pPane->GetParentTabbedContainer(), pPanel->GetTabbedContainer());
  EXPECT_EQ(ScreenRectOf(pPanel), shown);
  EXPECT_EQ(Pixel(m_hwndFrame, ptFrame.x, ptFrame.y), kWorkFill);
  EXPECT_EQ(Sanity(), "");
}

// A right click on the caption asks the owner for the pane's menu at the
// point, naming the panel; no rectangle goes with it.
TEST_F(SidePanelCaptionTest, RightClickAsksTheOwnerForAMenu) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Top);
  ASSERT_NE(pPanel, nullptr);
  struct Seen {
    int count = 0;
    TK_DOCKINGPANE_MENU menu{};
    WNDPROC previous = nullptr;
  };
  static Seen seen;
  seen = Seen{};
  seen.previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      m_hwndFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == TK_WM_DOCKINGPANE_NOTIFY && w == TKDockingPaneNotifyContextMenu) {
          ++seen.count;
          seen.menu = *reinterpret_cast<TK_DOCKINGPANE_MENU*>(l);
        }
        return ::CallWindowProcW(seen.previous, h, m, w, l);
      })));
  const POINT pt = CaptionPoint(pPanel);
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  ::SetWindowLongPtrW(m_hwndFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(seen.previous));
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.menu.pPane, m_pManager->FindPane(4000));
  EXPECT_EQ(seen.menu.pContainer, static_cast<CTKDockingPaneBase*>(pPanel));
  EXPECT_EQ(CPoint(seen.menu.pt), CPoint(pt));
  EXPECT_TRUE(CRect(seen.menu.rcButton).IsRectEmpty());
}

// Tips name the buttons under the pointer.
TEST_F(SidePanelCaptionTest, ButtonsShowTheirTips) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Right);
  ASSERT_NE(pPanel, nullptr);
  CTKToolTipContext* pContext = m_pManager->GetToolTipContext();
  pContext->SetStyle(TKToolTipStyle::Own);
  struct Case {
    CPoint pt;
    const char16_t* tip;
  };
  const Case cases[] = {
      {ButtonOf(pPanel, TK_IDS_DOCKINGPANE_CLOSE)->GetRect().CenterPoint(), u"Close"},
      {ButtonOf(pPanel, TK_IDS_DOCKINGPANE_AUTOHIDE)->GetRect().CenterPoint(), u"Auto Hide"},
      {CPoint(pPanel->GetCaptionRect().CenterPoint().x, pPanel->GetCaptionRect().top + 6), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CStringA(c.tip)));
    MoveAway();
    pv::test::AdvanceAndPump(1000);
    const POINT pt = Screen(pPanel, c.pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(600);
    auto* pTip = dynamic_cast<CTKToolTipContextToolTip*>(pContext->GetToolTip());
    const bool bShown = pTip && pTip->GetSafeHwnd() && pTip->IsWindowVisible();
    EXPECT_EQ(bShown ? std::u16string(pTip->GetCurrentItem().strText) : std::u16string(), std::u16string(c.tip));
  }
}

// Left and right panels carry their caption down their outer edge: the
// title reads downward in the strip (its ink taller than wide), the
// container beside the strip; in the default look and the Office 2003 one.
TEST_F(SidePanelCaptionTest, LeftAndRightPanelsReadTheirTitleDownward) {
  for (int nTheme : {0, 2}) {
    for (TKDockingDirection side : {TKDockingDirection::Left, TKDockingDirection::Right}) {
      SCOPED_TRACE(std::string(SideName(side)) + " in look " + std::to_string(nTheme));
      m_pManager->SetTheme(TKDockingPaneThemeFromNumber(nTheme).value());
      CTKDockingPaneSidePanel* pPanel = Dock(4000, side, CRect(0, 40, 180, 300));
      ASSERT_NE(pPanel, nullptr);
      const HWND hPanel = pPanel->GetSafeHwnd();
      CRect rc;
      ::GetClientRect(hPanel, &rc);
      const int c = m_pManager->GetPaintManager()->GetCaptionHeight();
      // The pane's window lies beside the strip, 3 in from the other edges.
      CRect rcPane;
      ::GetWindowRect(m_pManager->FindPane(4000)->GetChild(), &rcPane);
      ::MapWindowPoints(nullptr, hPanel, reinterpret_cast<POINT*>(&rcPane), 2);
      EXPECT_EQ(rcPane.top, 3);
      if (side == TKDockingDirection::Left) {
        EXPECT_EQ(rcPane.left, 3 + c);
      } else {
        EXPECT_EQ(rcPane.right, rc.right - 3 - c);
      }
      // The title's ink: what the strip shows with the title and without.
      const CRect strip = pPanel->GetCaptionRect();
      std::vector<COLORREF> titled;
      for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x) titled.push_back(Pixel(hPanel, x, y));
      m_pManager->FindPane(4000)->SetTitle(u"");
      Repaint(pPanel);
      CRect ink(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
      size_t i = 0;
      for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x, ++i)
          if (titled[i] != Pixel(hPanel, x, y))
            ink = CRect(std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
                        std::max<int>(ink.bottom, y + 1));
      m_pManager->FindPane(4000)->SetTitle(u"Work View");
      ASSERT_FALSE(ink.IsRectEmpty()) << "no title ink";
      EXPECT_GT(ink.Height(), 2 * ink.Width()) << "read downward";
      EXPECT_GE(ink.left, strip.left);
      EXPECT_LE(ink.right, strip.right);
      EXPECT_LT(ink.top, strip.top + 30) << "from the strip's start";
      m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Left);
      RunLayout();
    }
  }
}

// The pin rolls the panel up: once the focus and the mouse have left it for
// 6 ticks of 100 ms it shrinks towards its side in 8 steps of 16 ms to its
// caption strip, the outer edge staying put; the mouse resting on the strip
// opens it at once, and 8 ticks after the mouse and focus leave it rolls up
// again. The pin lies while rolled up.
TEST_F(SidePanelCaptionTest, RollUpCollapsesInStepsAndHoverOpens) {
  for (TKDockingDirection side : {TKDockingDirection::Left, TKDockingDirection::Bottom}) {
    SCOPED_TRACE(SideName(side));
    CTKDockingPaneSidePanel* pPanel = DockWorkView(side);
    ASSERT_NE(pPanel, nullptr);
    const HWND hPanel = pPanel->GetSafeHwnd();
    const CRect full = ScreenRectOf(pPanel);
    const int nFull = Thickness(pPanel);
    const int nCaption = pPanel->GetCaptionSize();
    // The far edge, against the frame's side, must not move.
    auto outerEdge = [&] {
      const CRect rc = ScreenRectOf(pPanel);
      return side == TKDockingDirection::Left ? rc.left : rc.bottom;
    };
    const int outer = outerEdge();
    EXPECT_EQ(outer, side == TKDockingDirection::Left ? Area().left : Area().bottom);

    CTKDockingPaneCaptionButton* pPin = ButtonOf(pPanel, TK_IDS_DOCKINGPANE_AUTOHIDE);
    const CPoint pinCentre = pPin->GetRect().CenterPoint();
    // The standing pin's left leg is ink where the lying pin has none.
    const CPoint leg(pinCentre.x - 2, pinCentre.y - 3);
    const COLORREF standing = Pixel(hPanel, leg.x, leg.y);
    const POINT ptPin = Screen(pPanel, pinCentre);
    pv::test::Click(ptPin.x, ptPin.y);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(pPanel->IsRollUp());
    EXPECT_EQ(Count(TKDockingPaneAction::Pinning), 1);
    EXPECT_EQ(Count(TKDockingPaneAction::Pinned), 1);
    EXPECT_NE(Pixel(hPanel, leg.x, leg.y), standing) << "the pin lies";

    ClickDateView();
    MoveAway();
    pv::test::AdvanceAndPump(500);
    EXPECT_EQ(Thickness(pPanel), nFull) << "5 ticks: still open";
    pv::test::AdvanceAndPump(100);
    EXPECT_TRUE(pPanel->IsCollapsing());
    EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 1);
    pv::test::AdvanceAndPump(4 * 16);
    EXPECT_EQ(Thickness(pPanel), std::max(nCaption, 4 * nFull / 8));
    EXPECT_EQ(outerEdge(), outer);
    pv::test::AdvanceAndPump(4 * 16);
    EXPECT_EQ(Thickness(pPanel), nCaption);
    pv::test::AdvanceAndPump(16);
    EXPECT_FALSE(pPanel->IsCollapsing());
    EXPECT_EQ(Count(TKDockingPaneAction::Collapsed), 1);
    EXPECT_EQ(outerEdge(), outer);
    Shot((std::string("sidepanel-rolled-") + SideName(side)).c_str());
    // Where the pane showed, the frame's client now shows.
    CPoint ptFrame = full.CenterPoint();
    ::ScreenToClient(m_hwndFrame, &ptFrame);
    EXPECT_NE(Pixel(m_hwndFrame, ptFrame.x, ptFrame.y), kWorkFill);
    EXPECT_EQ(Sanity(), "");

    // Resting on the strip opens it; passing over it does not.
    const POINT ptCaption = CaptionPoint(pPanel);
    pv::test::MouseMove(ptCaption.x, ptCaption.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(100);
    EXPECT_EQ(Thickness(pPanel), nCaption);
    pv::test::AdvanceAndPump(400);
    EXPECT_EQ(Thickness(pPanel), nFull);
    EXPECT_EQ(ScreenRectOf(pPanel), full);
    EXPECT_EQ(Count(TKDockingPaneAction::Expanding), 1);
    EXPECT_EQ(Count(TKDockingPaneAction::Expanded), 1);
    EXPECT_EQ(Pixel(m_hwndFrame, ptFrame.x, ptFrame.y), kWorkFill);
    Shot((std::string("sidepanel-opened-") + SideName(side)).c_str());

    MoveAway();
    pv::test::AdvanceAndPump(700);
    EXPECT_FALSE(pPanel->IsCollapsing()) << "7 ticks after an expansion";
    pv::test::AdvanceAndPump(100);
    EXPECT_TRUE(pPanel->IsCollapsing());
    pv::test::AdvanceAndPump(9 * 16);
    EXPECT_EQ(Thickness(pPanel), nCaption);
    EXPECT_EQ(Sanity(), "");
    m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Left);
    RunLayout();
    m_pFrame->actions.clear();
  }
}

// Only the window the user works in opens under a resting mouse; a click
// opens the strip at once, whatever window was active.
TEST_F(SidePanelCaptionTest, HoverOpensOnlyInTheActiveWindow) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Right);
  ASSERT_NE(pPanel, nullptr);
  const int nFull = Thickness(pPanel);
  RollUp(pPanel);
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.lpszClassName = u"SidePanelOtherWindow";
  ::RegisterClassW(&wc);
  HWND hOther = ::CreateWindowExW(0, u"SidePanelOtherWindow", u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hOther, nullptr);
  ::SetForegroundWindow(hOther);
  ASSERT_EQ(::GetForegroundWindow(), hOther);
  const POINT ptCaption = CaptionPoint(pPanel);
  pv::test::MouseMove(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(600);
  EXPECT_EQ(Thickness(pPanel), pPanel->GetCaptionSize()) << "another window is active";
  ::DestroyWindow(hOther);
  ::SetForegroundWindow(m_hwndFrame);
  // A click opens it; the press stays on the strip the user pressed (a
  // right panel grows leftward under the mouse) and starts no drag.
  pv::test::Click(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Thickness(pPanel), nFull);
  EXPECT_TRUE(pPanel->IsExpanded());
  EXPECT_TRUE(pPanel->IsActive() || ::IsChild(pPanel->GetSafeHwnd(), ::GetFocus()));
  EXPECT_EQ(Sanity(), "");
}

// Open while rolled up, the panel stays while the user works in it (the
// focus), points at it or drags something (the capture); let go, it counts
// its 6 ticks afresh and collapses.
TEST_F(SidePanelCaptionTest, ARolledUpPanelStaysOpenWhileHeld) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Left);
  ASSERT_NE(pPanel, nullptr);
  const CPoint ptInside = ScreenRectOf(pPanel).CenterPoint();
  ExpectHeldOpen(pPanel, [&] { return Thickness(pPanel); },
                 {
                     {"the focus inside", [&] { FocusPane(4000); MoveAway(); }, [&] { ClickDateView(); }},
                     {"the pointer over it",
                      [&] {
                        ClickDateView();
                        pv::test::MouseMove(ptInside.x, ptInside.y);
                        pv::test::PumpUntilIdle();
                      },
                      [&] { MoveAway(); }},
                     {"a capture", [&] { ClickDateView(); MoveAway(); ::SetCapture(m_hwndFrame); },
                      [&] { ::ReleaseCapture(); }},
                 });
  EXPECT_EQ(Sanity(), "");
}

// An owner refusing the collapse keeps the panel open; it is asked again
// 600 ms later. Unpinning a rolled-up panel gives it its full thickness.
TEST_F(SidePanelCaptionTest, RefusedCollapseIsRetriedAndUnpinningRestores) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Left);
  ASSERT_NE(pPanel, nullptr);
  const int nFull = Thickness(pPanel);
  pPanel->ToggleRollUp();
  m_pFrame->refuse = {static_cast<int>(TKDockingPaneAction::Collapsing)};
  ClickDateView();
  MoveAway();
  pv::test::AdvanceAndPump(600);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 1);
  pv::test::AdvanceAndPump(500);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 1);
  pv::test::AdvanceAndPump(100);
  EXPECT_EQ(Count(TKDockingPaneAction::Collapsing), 2);
  EXPECT_EQ(Thickness(pPanel), nFull);
  m_pFrame->refuse.clear();
  pv::test::AdvanceAndPump(600 + 9 * 16);
  EXPECT_EQ(Thickness(pPanel), pPanel->GetCaptionSize());

  // Unpinned while rolled up (as a program may): full thickness at once.
  pPanel->ToggleRollUp();
  EXPECT_FALSE(pPanel->IsRollUp());
  EXPECT_EQ(Thickness(pPanel), nFull);
  Repaint(pPanel);
  RollUp(pPanel);
  m_pFrame->actions.clear();

  // The pin on the strip: the press opens the panel, the click unpins it.
  const POINT ptPin = Screen(pPanel, ButtonOf(pPanel, TK_IDS_DOCKINGPANE_AUTOHIDE)->GetRect().CenterPoint());
  pv::test::Click(ptPin.x, ptPin.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(pPanel->IsRollUp());
  EXPECT_EQ(Count(TKDockingPaneAction::Unpinning), 1);
  EXPECT_EQ(Count(TKDockingPaneAction::Unpinned), 1);
  ClickDateView();
  MoveAway();
  pv::test::AdvanceAndPump(2000);
  EXPECT_EQ(Thickness(pPanel), nFull) << "stays open";
  EXPECT_EQ(Sanity(), "");
}

// Showing a pane of a rolled-up panel opens the panel, on every side.
TEST_F(SidePanelCaptionTest, ShowingAPaneOpensItsRolledUpPanel) {
  for (TKDockingDirection side :
       {TKDockingDirection::Left, TKDockingDirection::Right, TKDockingDirection::Top, TKDockingDirection::Bottom}) {
    SCOPED_TRACE(SideName(side));
    CTKDockingPaneSidePanel* pPanel = DockWorkView(side);
    ASSERT_NE(pPanel, nullptr);
    const int nFull = Thickness(pPanel);
    RollUp(pPanel);
    m_pFrame->actions.clear();
    m_pManager->ShowPane(m_pManager->FindPane(4000), FALSE);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Thickness(pPanel), nFull);
    EXPECT_EQ(Count(TKDockingPaneAction::Expanded), 1);
    EXPECT_EQ(Sanity(), "");
    m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Left);
    RunLayout();
  }
}

// A rolled-up panel is stored as "Collapsed" (at its full size) and loads
// back as a caption strip with its pin lying, opening under a resting mouse.
TEST_F(SidePanelCaptionTest, ARolledUpPanelIsStoredAndLoadsRolledUp) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Right);
  ASSERT_NE(pPanel, nullptr);
  const CRect full = ScreenRectOf(pPanel);
  RollUp(pPanel);
  LayoutFile file;
  {
    CTKDockingPaneLayout stored(m_pManager.get());
    m_pManager->GetLayout(&stored);
    ASSERT_TRUE(file.Store(&stored));
  }
  std::string panelSection;
  IniSections sections = file.Read();
  for (const auto& [name, keys] : sections)
    if (keys.count("Type") && keys.at("Type") == "6") panelSection = name;
  ASSERT_FALSE(panelSection.empty()) << Dump(sections);
  EXPECT_EQ(sections[panelSection]["Collapsed"], "1");
  EXPECT_EQ(sections[panelSection]["WindowRect"], "0, 40, 160, 240");

  m_pManager->DockPane(m_pManager->FindPane(4000), TKDockingDirection::Left);
  RunLayout();
  CTKDockingPaneLayout loaded(m_pManager.get());
  ASSERT_TRUE(file.Load(&loaded));
  ASSERT_TRUE(m_pManager->SetLayout(&loaded));
  RunLayout();
  CTKDockingPaneSidePanel* pBack = nullptr;
  for (CTKDockingPaneBase* pNode : Layout()->GetNodeList())
    if (pNode->IsType(TKDockingPaneType::SidePanel) && !pNode->IsEmpty())
      pBack = static_cast<CTKDockingPaneSidePanel*>(pNode);
  ASSERT_NE(pBack, nullptr);
  EXPECT_TRUE(pBack->IsRollUp());
  EXPECT_EQ(Thickness(pBack), pBack->GetCaptionSize());
  EXPECT_EQ(ScreenRectOf(pBack).right, full.right) << "against its side";
  EXPECT_EQ(ButtonOf(pBack, TK_IDS_DOCKINGPANE_AUTOHIDE)->GetState(), CTKDockingPaneCaptionButton::kStatePinLying);
  EXPECT_EQ(Sanity(), "");
  const POINT ptCaption = CaptionPoint(pBack);
  pv::test::MouseMove(ptCaption.x, ptCaption.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(500);
  EXPECT_EQ(ScreenRectOf(pBack), full);
  EXPECT_EQ(Sanity(), "");
}

// An owner may replace the whole arrangement while it is told about the
// panel (the pin, the collapse, the opening): the panel goes with the old
// layout and nothing of it is touched afterwards.
TEST_F(SidePanelCaptionTest, AnOwnerReplacingTheLayoutMidwayIsSafe) {
  CTKDockingPaneLayout before(m_pManager.get());
  m_pManager->GetLayout(&before);
  const std::string docked = Tree();
  struct Case {
    const char* what;
    TKDockingPaneAction action;
    bool bArrange;  // a new arrangement ends the collapse
  };
  const Case cases[] = {
      {"rolled up by the pin", TKDockingPaneAction::Pinned, false},
      {"about to collapse", TKDockingPaneAction::Collapsing, false},
      {"the last collapse step", TKDockingPaneAction::Collapsed, false},
      {"a collapse ended by the frame's layout", TKDockingPaneAction::Collapsed, true},
      {"about to open", TKDockingPaneAction::Expanding, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Left);
    ASSERT_NE(pPanel, nullptr);
    bool replaced = false;
    m_pFrame->onAction = [&](int action) {
      if (replaced || action != static_cast<int>(c.action)) return;
      replaced = true;
      m_pManager->SetLayout(&before);
    };
    const POINT ptPin = Screen(pPanel, ButtonOf(pPanel, TK_IDS_DOCKINGPANE_AUTOHIDE)->GetRect().CenterPoint());
    const POINT ptCaption = CaptionPoint(pPanel);
    pv::test::Click(ptPin.x, ptPin.y);
    pv::test::PumpUntilIdle();
    if (!replaced) {
      ClickDateView();
      MoveAway();
      pv::test::AdvanceAndPump(600);
      if (c.bArrange) {
        ASSERT_TRUE(pPanel->IsCollapsing());
        RunLayout();
      }
    }
    if (!replaced) pv::test::AdvanceAndPump(9 * 16);
    if (!replaced) {
      pv::test::MouseMove(ptCaption.x, ptCaption.y);
      pv::test::PumpUntilIdle();
      pv::test::AdvanceAndPump(500);
    }
    m_pFrame->onAction = nullptr;
    RunLayout();
    pv::test::AdvanceAndPump(1000);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(Tree(), docked);
    EXPECT_EQ(Sanity(), "");
    for (CTKDockingPaneBase* pNode : Layout()->GetNodeList()) EXPECT_FALSE(pNode->IsType(TKDockingPaneType::SidePanel));
  }
}

}  // namespace
}  // namespace docktest
