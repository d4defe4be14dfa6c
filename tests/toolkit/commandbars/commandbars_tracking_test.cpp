// Popup menus tracked by the command bars: the modal loop opened at a point,
// what it returns, the right button and no-notify choices, and a quit
// message arriving while it runs.
#include <gtest/gtest.h>

#include <functional>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "toolkit/commandbars/controlpopup.h"

namespace cbtest {
namespace {

constexpr COLORREF kMenuBackground = RGB(250, 250, 250);
constexpr COLORREF kDisabledInk = RGB(190, 190, 190);
// Posted by the site once the popup is about to show: the user acts then.
constexpr UINT kUserActs = WM_APP + 17;

// Each item's ink is a colour of its own, as a user tells items apart by
// their captions; disabled items are grey.
COLORREF InkOf(int nId) { return RGB(nId % 256, 90, 170); }

class InkLook : public SolidBackgroundLook {
 public:
  InkLook() : SolidBackgroundLook(kMenuBackground) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (!bDraw) return TestPaintManager::DrawControl(pDC, pControl, FALSE);
    CRect rc = pControl->GetRect();
    rc.DeflateRect(4, 4);
    pDC->FillSolidRect(&rc, pControl->GetEnabled() ? InkOf(pControl->GetID()) : kDisabledInk);
    return CSize(0, 0);
  }
};

class TrackPopupTest : public OwnerTest {
 protected:
  TrackPopupTest() {
    m_pCommandBars->SetPaintManager(new InkLook());
    // The frame handles the menu's commands.
    m_pFrame->m_commands = {201, 202, 203};
    m_pFrame->m_handlers[TK_CBM_POPUPSHOWING] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      m_pShowing = reinterpret_cast<CTKPopupBar*>(lParam);
      ::PostMessage(FrameHwnd(), kUserActs, 0, 0);
      return 0;
    };
    m_pFrame->m_handlers[kUserActs] = [this](WPARAM, LPARAM) -> LRESULT {
      ++m_nActs;
      if (m_userActs) m_userActs();
      return 0;
    };
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_commands.push_back(LOWORD(wParam));
      return 0;
    };
  }
  ~TrackPopupTest() override { m_pMenu.reset(); }

  // A menu of Open (201), Save (202) and Close (203).
  CTKPopupBar* Menu() {
    m_pMenu.reset(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    const char16_t* captions[] = {u"&Open", u"&Save", u"&Close"};
    for (int i = 0; i < 3; ++i)
      m_pMenu->GetControls()->AddByType(TKControlType::Button, 201 + i)->SetCaption(captions[i]);
    return m_pMenu.get();
  }

  // Where the shown popup draws the ink: the screen point in its middle;
  // (-1, -1) when the popup shows no such ink.
  static CPoint FindInk(HWND hwnd, COLORREF ink) {
    CRect rcClient;
    ::GetClientRect(hwnd, &rcClient);
    CRect found;
    bool any = false;
    for (int y = 0; y < rcClient.bottom; ++y)
      for (int x = 0; x < rcClient.right; ++x) {
        if (pv::test::WindowPixel(hwnd, x, y) != ink) continue;
        if (!any) found = CRect(x, y, x + 1, y + 1);
        found.UnionRect(found, CRect(x, y, x + 1, y + 1));
        any = true;
      }
    if (!any) return CPoint(-1, -1);
    CPoint pt = found.CenterPoint();
    ::ClientToScreen(hwnd, &pt);
    return pt;
  }
  // The user looks at the shown popup: it is painted as the window manager
  // paints it.
  HWND ShownPopup() const {
    const HWND hwnd = m_pShowing ? m_pShowing->GetSafeHwnd() : nullptr;
    if (hwnd) ::UpdateWindow(hwnd);
    return hwnd;
  }

  PopupPtr m_pMenu;
  CTKPopupBar* m_pShowing = nullptr;
  std::function<void()> m_userActs;
  int m_nActs = 0;
  std::vector<UINT> m_commands;
};

TEST_F(TrackPopupTest, ReturnCommandGivesTheChosenIdOrZero) {
  struct Case {
    const char* what;
    int nExpected;
  };
  const Case cases[] = {{"click Save", 202}, {"click Close", 203}, {"Escape", 0}, {"click outside", 0}};
  for (const Case& c : cases) {
    const std::string what = c.what;
    m_userActs = [&]() {
      const HWND hwnd = ShownPopup();
      ASSERT_NE(hwnd, nullptr);
      if (what == "Escape") {
        pv::test::KeyPress(VK_ESCAPE);
      } else if (what == "click outside") {
        pv::test::Click(1200, 700);
      } else {
        const CPoint pt = FindInk(hwnd, InkOf(c.nExpected));
        ASSERT_NE(pt, CPoint(-1, -1)) << "the item is painted";
        pv::test::MouseMove(pt.x, pt.y);
        pv::test::Click(pt.x, pt.y);
      }
    };
    m_nActs = 0;
    m_commands.clear();
    CTKPopupBar* pMenu = Menu();
    const int nResult = CTKCommandBars::TrackPopupMenu(pMenu, TPM_RETURNCMD, 300, 200, m_pFrame);
    EXPECT_EQ(nResult, c.nExpected) << c.what;
    EXPECT_EQ(m_nActs, 1) << c.what;
    EXPECT_TRUE(m_commands.empty()) << c.what << ": the id is returned, not sent";
    EXPECT_FALSE(pMenu->IsTrackingMode()) << c.what;
    EXPECT_FALSE(pMenu->GetSafeHwnd()) << c.what;
    EXPECT_EQ(pMenu->GetReturnCommand(), nullptr) << c.what;
    EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0) << c.what;
    ExpectSane(*pMenu);
  }
}

// The click that dismisses the menu is not lost: the window under it gets
// it from the program's loop.
TEST_F(TrackPopupTest, TheDismissingClickReachesTheWindowUnderIt) {
  CPoint ptFrame(20, 200);
  m_pFrame->ClientToScreen(&ptFrame);
  m_userActs = [&]() {
    ShownPopup();
    pv::test::Click(ptFrame.x, ptFrame.y);
  };
  EXPECT_EQ(CTKCommandBars::TrackPopupMenu(Menu(), TPM_RETURNCMD, 300, 200, m_pFrame), 0);
  m_pFrame->m_messages.clear();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pFrame->Count(WM_LBUTTONDOWN), 1);
}

TEST_F(TrackPopupTest, WithoutReturnCommandTheOwnerGetsTheCommand) {
  m_userActs = [&]() {
    const CPoint pt = FindInk(ShownPopup(), InkOf(201));
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
  };
  EXPECT_EQ(CTKCommandBars::TrackPopupMenu(Menu(), 0, 300, 200, m_pFrame), TRUE);
  EXPECT_EQ(m_commands, (std::vector<UINT>{201}));
}

TEST_F(TrackPopupTest, RightButtonChoosesOnlyWithTheRightButtonFlag) {
  struct Case {
    UINT nFlags;
    int nExpected;
  };
  // Without the flag the right button chooses nothing; the menu closes when
  // the user is done (the queue runs dry).
  const Case cases[] = {{TPM_RETURNCMD | TPM_RIGHTBUTTON, 202}, {TPM_RETURNCMD, 0}};
  for (const Case& c : cases) {
    m_userActs = [&]() {
      const CPoint pt = FindInk(ShownPopup(), InkOf(202));
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
    };
    CTKPopupBar* pMenu = Menu();
    EXPECT_EQ(CTKCommandBars::TrackPopupMenu(pMenu, c.nFlags, 300, 200, m_pFrame), c.nExpected) << c.nFlags;
    EXPECT_EQ(pMenu->IsRightButtonTracking(), (c.nFlags & TPM_RIGHTBUTTON) != 0);
  }
}

// The frame disables Close through its update handler; with no-notify the
// menu shows its items as they are.
TEST_F(TrackPopupTest, NoNotifyLeavesTheItemsAsTheyAre) {
  struct Case {
    UINT nFlags;
    COLORREF closeInk;
  };
  const Case cases[] = {{TPM_RETURNCMD, kDisabledInk}, {TPM_RETURNCMD | TPM_NONOTIFY, InkOf(203)}};
  for (const Case& c : cases) {
    m_pFrame->m_updates[203] = [](CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); };
    COLORREF seen = 0;
    m_userActs = [&]() {
      const HWND hwnd = ShownPopup();
      const CPoint ptOpen = FindInk(hwnd, InkOf(201));
      ASSERT_NE(ptOpen, CPoint(-1, -1));
      // Close is the row below Save, below Open.
      CPoint pt(ptOpen.x, ptOpen.y + 2 * TestPaintManager::kControlHeight);
      ::ScreenToClient(hwnd, &pt);
      seen = pv::test::WindowPixel(hwnd, pt.x, pt.y);
      pv::test::KeyPress(VK_ESCAPE);
    };
    CTKCommandBars::TrackPopupMenu(Menu(), c.nFlags, 300, 200, m_pFrame);
    EXPECT_EQ(seen, c.closeInk) << c.nFlags;
  }
}

TEST_F(TrackPopupTest, QuitWhileTrackingEndsTheLoopAndReachesTheProgramOnce) {
  CTKPopupBar* pMenu = Menu();
  m_userActs = [&]() { ::PostQuitMessage(7); };
  EXPECT_EQ(CTKCommandBars::TrackPopupMenu(pMenu, TPM_RETURNCMD, 300, 200, m_pFrame), 0);
  EXPECT_FALSE(pMenu->IsTrackingMode());
  EXPECT_FALSE(pMenu->GetSafeHwnd()) << "the menu closed";
  EXPECT_EQ(pMenu->GetReturnCommand(), nullptr);
  EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0);

  // The program's loop sees the quit, once, with its code.
  pv::test::PumpUntilIdle();
  int nCode = 0;
  EXPECT_TRUE(pv::test::TakeQuit(&nCode));
  EXPECT_EQ(nCode, 7);
  EXPECT_FALSE(pv::test::TakeQuit(&nCode));

  // Opened again without tracking, a chosen item runs its command: nothing
  // is written where the finished call kept its result.
  m_userActs = nullptr;
  ASSERT_TRUE(pMenu->PopupAt(300, 200));
  pv::test::PumpUntilIdle();
  const CPoint pt = FindInk(pMenu->GetSafeHwnd(), InkOf(202));
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_commands, (std::vector<UINT>{202}));
}

// Where the popup lies against its point: right-aligned for TPM_RIGHTALIGN
// and for an owner laid out right to left or right-aligned; bottom-aligned
// for TPM_BOTTOMALIGN.
TEST_F(TrackPopupTest, AlignmentFromTheFlagsAndTheOwner) {
  struct Case {
    const char* what;
    UINT nFlags;
    DWORD dwOwnerExStyle;
    bool bRightAligned;
    bool bBottomAligned;
  };
  const Case cases[] = {
      {"plain", 0, 0, false, false},
      {"right align", TPM_RIGHTALIGN, 0, true, false},
      {"bottom align", TPM_BOTTOMALIGN, 0, false, true},
      {"both", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 0, true, true},
      {"owner right to left", 0, WS_EX_LAYOUTRTL, true, false},
      {"owner right-aligned", 0, WS_EX_RIGHT, true, false},
  };
  const CPoint pt(640, 400);
  for (const Case& c : cases) {
    m_pFrame->ModifyStyleEx(WS_EX_LAYOUTRTL | WS_EX_RIGHT, c.dwOwnerExStyle);
    CRect rcShown;
    m_userActs = [&]() {
      ::GetWindowRect(ShownPopup(), &rcShown);
      pv::test::KeyPress(VK_ESCAPE);
    };
    CTKCommandBars::TrackPopupMenu(Menu(), TPM_RETURNCMD | c.nFlags, pt.x, pt.y, m_pFrame);
    ASSERT_FALSE(rcShown.IsRectEmpty()) << c.what;
    EXPECT_EQ(c.bRightAligned ? rcShown.right : rcShown.left, pt.x) << c.what;
    EXPECT_EQ(c.bBottomAligned ? rcShown.bottom : rcShown.top, pt.y) << c.what;
  }
  m_pFrame->ModifyStyleEx(WS_EX_LAYOUTRTL | WS_EX_RIGHT, 0);
}

// A menu opened from a menu's command with TPM_RECURSE keeps that menu open
// (locked while it runs); without it every open menu closes first.
TEST_F(TrackPopupTest, RecurseKeepsTheOpenMenu) {
  struct Case {
    UINT nFlags;
    bool bOuterStays;
  };
  const Case cases[] = {{TPM_RETURNCMD | TPM_RECURSE, true}, {TPM_RETURNCMD, false}};
  for (const Case& c : cases) {
    PopupPtr pOuter(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    pOuter->GetControls()->AddByType(TKControlType::Button, 210)->SetCaption(u"Outer");
    ASSERT_TRUE(pOuter->PopupAt(100, 100));
    int nLockWhileInner = -1;
    bool bOuterOpenWhileInner = false;
    m_userActs = [&]() {
      nLockWhileInner = pOuter->m_nLockCount;
      bOuterOpenWhileInner = pOuter->IsTrackingMode() && ::IsWindowVisible(pOuter->GetSafeHwnd());
      pv::test::KeyPress(VK_ESCAPE);
    };
    CTKCommandBars::TrackPopupMenu(Menu(), c.nFlags, 600, 400, m_pFrame);
    EXPECT_EQ(bOuterOpenWhileInner, c.bOuterStays) << c.nFlags;
    if (c.bOuterStays) {
      EXPECT_EQ(nLockWhileInner, 1) << "locked while the inner menu runs";
      EXPECT_TRUE(pOuter->IsTrackingMode());
      EXPECT_EQ(pOuter->m_nLockCount, 0) << "unlocked after";
    }
    CTKCommandBars::ClosePopups();
  }
}

// Short menus: hidden commands stay out until used, and with
// "AutoHideUnusedPopups" a sub-menu whose every item is hidden stays out too.
TEST_F(TrackPopupTest, HiddenCommandsAndUnusedPopupsTable) {
  struct Case {
    std::vector<UINT> hidden;
    std::vector<UINT> used;
    bool bAutoHide;
    std::vector<int> shown;  // of Open 201, Save 202 and the sub-menu More 204
  };
  const Case cases[] = {
      {{202}, {}, true, {201, 204}},      {{202}, {202}, true, {201, 202, 204}},
      {{301, 302}, {}, true, {201, 202}}, {{301, 302}, {}, false, {201, 202, 204}},
      {{301}, {}, true, {201, 202, 204}}, {{301, 302}, {301}, true, {201, 202, 204}},
  };
  CTKCommandBarsOptions* pOptions = m_pCommandBars->GetCommandBarsOptions();
  pOptions->bAlwaysShowFullMenus = FALSE;
  m_pFrame->m_commands.insert({204, 301, 302});
  for (const Case& c : cases) {
    pOptions->m_mapHiddenCommands.RemoveAll();
    pOptions->m_mapUsedCommands.RemoveAll();
    for (UINT nId : c.hidden) pOptions->m_mapHiddenCommands.SetAt(nId, TRUE);
    for (UINT nId : c.used) pOptions->m_mapUsedCommands.SetAt(nId, TRUE);
    pOptions->bAutoHideUnusedPopups = c.bAutoHide;

    CTKPopupBar* pMenu = Menu();
    pMenu->GetControls()->Remove(pMenu->GetControl(2));  // Close
    CTKControl* pMore = pMenu->GetControls()->AddByType(TKControlType::Popup, 204);
    pMore->SetCaption(u"More");
    CTKPopupBar* pSubMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    pSubMenu->GetControls()->AddByType(TKControlType::Button, 301)->SetCaption(u"Print");
    pSubMenu->GetControls()->AddByType(TKControlType::Button, 302)->SetCaption(u"Export");
    static_cast<CTKControlPopup*>(pMore)->SetCommandBar(pSubMenu);
    pSubMenu->InternalRelease();

    std::vector<int> shown;
    m_userActs = [&]() {
      const HWND hwnd = ShownPopup();
      for (int nId : {201, 202, 204})
        if (FindInk(hwnd, InkOf(nId)) != CPoint(-1, -1)) shown.push_back(nId);
      pv::test::KeyPress(VK_ESCAPE);
    };
    CTKCommandBars::TrackPopupMenu(pMenu, TPM_RETURNCMD, 300, 200, m_pFrame);
    EXPECT_EQ(shown, c.shown) << "hidden " << c.hidden.size() << " used " << c.used.size() << " auto " << c.bAutoHide;
  }
}

}  // namespace
}  // namespace cbtest
