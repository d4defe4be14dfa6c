// The mini tool bar shown near the cursor: how it fades with the cursor's
// distance (blended, or shown and hidden where the desktop cannot blend),
// what closes it and where the closing input goes, and its showing with a
// context menu.
#include <functional>
#include <vector>

#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/minitoolbar.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

// Posted once the bar shows: the user acts then, inside the bar's loop.
constexpr UINT kUserActs = WM_APP + 21;

class MiniToolBarTest : public OwnerTest {
 protected:
  MiniToolBarTest() {
    m_pCommandBars->SetPaintManager(new SolidBackgroundLook(RGB(250, 250, 250)));
    // The frame lies under every point the cursor goes to.
    m_pFrame->SetWindowPos(nullptr, 0, 0, 1260, 740, SWP_NOZORDER | SWP_NOACTIVATE);
    m_pFrame->m_handlers[TK_CBM_POPUPSHOWING] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      if (reinterpret_cast<CTKCommandBar*>(lParam) == m_pShowsLast && !m_bActsPosted) {
        m_bActsPosted = true;
        ::PostMessage(FrameHwnd(), kUserActs, 0, 0);
      }
      return 0;
    };
    m_pFrame->m_handlers[kUserActs] = [this](WPARAM, LPARAM) -> LRESULT {
      m_hwndBar = m_pBar->GetSafeHwnd();
      ::GetWindowRect(m_hwndBar, &m_rcBar);
      if (m_pMenu && m_pMenu->GetSafeHwnd()) ::GetWindowRect(m_pMenu->GetSafeHwnd(), &m_rcMenu);
      if (m_userActs) m_userActs();
      return 0;
    };
    // The frame handles the commands of the bar and of the menus.
    m_pFrame->m_commands = {201, 202, 203, 301, 302, 303};
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_commands.push_back(LOWORD(wParam));
      return 0;
    };
    m_pBar = CTKMiniToolBar::CreateMiniToolBar(m_pCommandBars.get());
    m_pShowsLast = m_pBar;
    for (int i = 0; i < 3; ++i) m_pBar->GetControls()->AddByType(TKControlType::Button, 301 + i)->SetCaption(u"B");
  }
  ~MiniToolBarTest() override {
    m_pBar->InternalRelease();
    if (m_pMenu) m_pMenu->InternalRelease();
    pv::test::SetDesktopShowsAlpha(true);
  }

  // A context menu of Open (201), Save (202) and Close (203), the captions
  // as long as given.
  CTKPopupBar* NewContextMenu(const char16_t* longest) {
    m_pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    m_pMenu->GetControls()->AddByType(TKControlType::Button, 201)->SetCaption(u"&Open");
    m_pMenu->GetControls()->AddByType(TKControlType::Button, 202)->SetCaption(longest);
    m_pMenu->GetControls()->AddByType(TKControlType::Button, 203)->SetCaption(u"&Close");
    m_pShowsLast = m_pMenu;
    return m_pMenu;
  }
  // The point d pixels right of the bar's window, half-way down it.
  CPoint RightOf(int d) const { return CPoint(m_rcBar.right - 1 + d, m_rcBar.CenterPoint().y); }

  CTKMiniToolBar* m_pBar = nullptr;
  CTKPopupBar* m_pMenu = nullptr;
  CTKCommandBar* m_pShowsLast = nullptr;
  bool m_bActsPosted = false;
  std::function<void()> m_userActs;
  HWND m_hwndBar = nullptr;
  CRect m_rcBar, m_rcMenu;
  std::vector<UINT> m_commands;
};

// ---- fading ----

struct Seen {
  int nX;
  bool bBarAlive;
  bool bVisible;
  int nAlpha;  // -1: the window is not layered
};

TEST_F(MiniToolBarTest, TheBarFadesWithTheCursorsDistanceAndClosesFarAway) {
  struct Move {
    int d;        // pixels right of the bar
    int nAlpha;   // the opacity the rule gives there
    bool bAlive;  // the bar still runs when the move arrives
  };
  // Not yet reached: visible within 16 pixels, closed beyond 110.
  const std::vector<Move> notReached = {{40, 0, true}, {16, 17, true}, {15, 31, true}, {8, 129, true},
                                        {1, 227, true}, {17, 0, true},  {110, 0, true}, {111, 0, false}};
  // Reached (the cursor starts on it): it fades over 90 pixels and closes
  // beyond 180.
  const std::vector<Move> reached = {{1, 252, true}, {45, 128, true}, {82, 23, true}, {83, 20, true},
                                     {89, 3, true},  {90, 0, true},    {180, 0, true}, {181, 0, false}};
  struct Case {
    const char* what;
    bool bBlends;
    bool bStartsOnBar;
    const std::vector<Move>* moves;
  } cases[] = {
      {"blended, not reached", true, false, &notReached},
      {"blended, reached", true, true, &reached},
      {"shown or hidden, not reached", false, false, &notReached},
      {"shown or hidden, reached", false, true, &reached},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::test::SetDesktopShowsAlpha(c.bBlends);
    // The bar will stand at 400-449 x 374-400: the cursor rests on it, or
    // 31 pixels below.
    const CPoint ptStart = c.bStartsOnBar ? CPoint(410, 390) : CPoint(400, 430);
    pv::test::MouseMove(ptStart.x, ptStart.y);
    pv::test::PumpUntilIdle();
    // The user moves on once the frame saw the last move (moves queued
    // together would arrive as one).
    std::vector<Seen> seen;
    size_t nNext = 0;
    const auto moveOn = [&]() {
      if (nNext >= c.moves->size()) return;
      const CPoint pt = RightOf((*c.moves)[nNext++].d);
      pv::test::MouseMove(pt.x, pt.y);
    };
    m_pFrame->m_handlers[WM_MOUSEMOVE] = [&](WPARAM, LPARAM lParam) -> LRESULT {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ::ClientToScreen(FrameHwnd(), &pt);
      Seen s{pt.x, ::IsWindow(m_hwndBar) != FALSE, false, -1};
      if (s.bBarAlive) {
        s.bVisible = ::IsWindowVisible(m_hwndBar) != FALSE;
        BYTE alpha = 0;
        DWORD dwFlags = 0;
        if ((::GetWindowLong(m_hwndBar, GWL_EXSTYLE) & WS_EX_LAYERED) &&
            ::GetLayeredWindowAttributes(m_hwndBar, nullptr, &alpha, &dwFlags) && (dwFlags & LWA_ALPHA))
          s.nAlpha = alpha;
      }
      seen.push_back(s);
      moveOn();
      return 0;
    };
    m_bActsPosted = false;
    m_userActs = moveOn;
    ASSERT_TRUE(m_pBar->TrackMiniBar(0, 400, 400));
    pv::test::PumpUntilIdle();
    m_pFrame->m_handlers.erase(WM_MOUSEMOVE);
    EXPECT_EQ(m_rcBar, CRect(400, 374, 449, 400)) << "the bar stands with its bottom at the point";
    EXPECT_FALSE(::IsWindow(m_hwndBar)) << "the bar's window goes when it closes";

    ASSERT_EQ(seen.size(), c.moves->size());
    for (size_t i = 0; i < seen.size(); ++i) {
      const Move& m = (*c.moves)[i];
      SCOPED_TRACE(testing::Message() << "d = " << m.d);
      EXPECT_EQ(seen[i].nX, RightOf(m.d).x);
      EXPECT_EQ(seen[i].bBarAlive, m.bAlive);
      if (!m.bAlive) continue;
      if (c.bBlends) {
        EXPECT_EQ(seen[i].nAlpha, m.nAlpha);
        EXPECT_TRUE(seen[i].bVisible);
      } else {
        EXPECT_EQ(seen[i].nAlpha, -1) << "a desktop that cannot blend gets no layered window";
        EXPECT_EQ(seen[i].bVisible, m.nAlpha > 20);
      }
    }
  }
}

// ---- what closes it ----

TEST_F(MiniToolBarTest, TypingOrClickingElsewhereClosesItAndTheInputStillArrives) {
  struct Case {
    const char* what;
    std::function<void(const CRect&)> act;
    UINT nArrives;
  } cases[] = {
      {"a key", [](const CRect&) { pv::test::KeyPress('A'); }, WM_KEYDOWN},
      {"a wheel turn", [](const CRect&) { pv::test::Wheel(120, 700, 500); }, WM_MOUSEWHEEL},
      {"a click elsewhere", [](const CRect&) { pv::test::Click(700, 500); }, WM_LBUTTONDOWN},
      {"the program losing activation", [](const CRect&) { pv::test::AppDeactivate(); }, WM_ACTIVATEAPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int nArrived = 0;
    bool bBarGoneFirst = false;
    m_pFrame->m_handlers[c.nArrives] = [&](WPARAM, LPARAM) -> LRESULT {
      ++nArrived;
      bBarGoneFirst = !::IsWindow(m_hwndBar) || !::IsWindowVisible(m_hwndBar);
      return 0;
    };
    ::SetFocus(FrameHwnd());
    pv::test::MouseMove(400, 430);
    pv::test::PumpUntilIdle();
    m_bActsPosted = false;
    m_userActs = [&]() {
      // The cursor comes onto the bar first: it is opaque, and stays open.
      pv::test::MouseMove(m_rcBar.CenterPoint().x, m_rcBar.CenterPoint().y);
      c.act(m_rcBar);
    };
    ASSERT_TRUE(m_pBar->TrackMiniBar(0, 400, 400));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(nArrived, 1) << "the input reaches its window once";
    EXPECT_TRUE(bBarGoneFirst) << "the bar no longer showed when the input was handled";
    EXPECT_FALSE(::IsWindow(m_hwndBar));
    m_pFrame->m_handlers.erase(c.nArrives);
  }
}

TEST_F(MiniToolBarTest, AQuitEndsTheLoopAndReachesTheProgramOnce) {
  pv::test::MouseMove(400, 430);
  pv::test::PumpUntilIdle();
  m_userActs = [] { ::PostQuitMessage(5); };
  ASSERT_TRUE(m_pBar->TrackMiniBar(0, 400, 400));
  EXPECT_FALSE(::IsWindow(m_hwndBar));
  const QuitsSeen quits = DrainCountingQuits();
  EXPECT_EQ(quits.nCount, 1);
  EXPECT_EQ(quits.nCode, 5u);
}

// ---- with a context menu ----

TEST_F(MiniToolBarTest, WithAContextMenuBothTakeTheWiderWidthFifteenPixelsApart) {
  struct Case {
    const char* what;
    const char16_t* menuCaption;
    int y;
    bool bAbove;
    bool bRightToLeft = false;
  } cases[] = {
      {"a wide menu, room above", u"&Save the whole document as something else", 400, true},
      {"a narrow menu, room above", u"&S", 400, true},
      {"a wide menu, no room above", u"&Save the whole document as something else", 30, false},
      {"a frame laid out from the right", u"&Save the whole document as something else", 400, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mini bar's widest control is wider than the narrow menu.
    m_pBar->GetControl(0)->SetCaption(u"A rather wide button");
    CTKPopupBar* pMenu = NewContextMenu(c.menuCaption);
    const LONG nExStyle = ::GetWindowLong(FrameHwnd(), GWL_EXSTYLE);
    ::SetWindowLong(FrameHwnd(), GWL_EXSTYLE, c.bRightToLeft ? (nExStyle | WS_EX_RIGHT) : (nExStyle & ~WS_EX_RIGHT));
    m_bActsPosted = false;
    m_userActs = [] { pv::test::KeyPress(VK_ESCAPE); };
    const int x = c.bRightToLeft ? 900 : 300;
    EXPECT_EQ(m_pBar->TrackMiniBarWithContextMenu(pMenu, TPM_RETURNCMD, x, c.y), 0);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_rcBar.Width(), m_rcMenu.Width());
    // Both open to the right of the point, or end at it from the right.
    if (c.bRightToLeft) EXPECT_EQ(CPoint(m_rcMenu.right, m_rcMenu.top), CPoint(x, c.y));
    else EXPECT_EQ(m_rcMenu.TopLeft(), CPoint(x, c.y));
    EXPECT_EQ(m_rcBar.left, m_rcMenu.left);
    if (c.bAbove) EXPECT_EQ(m_rcMenu.top - m_rcBar.bottom, 15);
    else EXPECT_EQ(m_rcBar.top - m_rcMenu.bottom, 15);
    EXPECT_FALSE(::IsWindow(m_hwndBar));
    EXPECT_FALSE(pMenu->IsTrackingMode());
    m_pMenu->InternalRelease();
    m_pMenu = nullptr;
  }
}

TEST_F(MiniToolBarTest, TheContextMenusChoiceIsReturnedAndAClickOnTheBarKeepsOnlyTheBar) {
  struct Case {
    const char* what;
    int nExpected;
  } cases[] = {{"choose Save", 202}, {"Escape", 0}, {"click the bar, then type", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    CTKPopupBar* pMenu = NewContextMenu(u"&Save");
    bool bMenuClosedBarShown = false;
    m_commands.clear();
    m_bActsPosted = false;
    m_userActs = [&]() {
      if (what == "Escape") {
        pv::test::KeyPress(VK_ESCAPE);
        return;
      }
      if (what == "choose Save") {
        CRect rc = pMenu->GetControl(1)->GetRect();
        pMenu->ClientToScreen(&rc);
        pv::test::MouseMove(rc.CenterPoint().x, rc.CenterPoint().y);
        pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
        return;
      }
      // On the bar's border, away from its buttons.
      const CPoint pt(m_rcBar.left + 1, m_rcBar.top + 1);
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::Click(pt.x, pt.y);
    };
    // Looked at once the click closed the menu; then a key closes the bar.
    m_pFrame->m_handlers[TK_CBM_POPUPCLOSED] = [&](WPARAM, LPARAM lParam) -> LRESULT {
      if (reinterpret_cast<CTKPopupBar*>(lParam) == pMenu && what == "click the bar, then type")
        ::PostMessage(FrameHwnd(), kUserActs + 1, 0, 0);
      return 0;
    };
    m_pFrame->m_handlers[kUserActs + 1] = [&](WPARAM, LPARAM) -> LRESULT {
      bMenuClosedBarShown = !pMenu->IsTrackingMode() && ::IsWindowVisible(m_hwndBar);
      pv::test::KeyPress('A');
      return 0;
    };
    EXPECT_EQ(m_pBar->TrackMiniBarWithContextMenu(pMenu, TPM_RETURNCMD, 300, 400), c.nExpected);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(m_commands.empty()) << "the id is returned, not sent";
    if (what == "click the bar, then type") {
      EXPECT_TRUE(bMenuClosedBarShown);
    }
    EXPECT_FALSE(::IsWindow(m_hwndBar));
    EXPECT_FALSE(pMenu->IsTrackingMode());
    m_pMenu->InternalRelease();
    m_pMenu = nullptr;
  }
}

}  // namespace
}  // namespace cbtest
