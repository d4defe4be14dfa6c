// Keyboard tips as a user meets them: a menu opened from the keyboard labels
// its items with small windows showing the letters that reach them; typing
// those letters narrows the tips and runs the item, a disabled item or a
// letter no tip has beeps. Clashing captions get second letters that are
// all different and all typeable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "toolkit/commandbars/keyboardtip.h"

namespace {

using cbtest::AttachSubMenu;
using cbtest::Narrow;
using cbtest::RowBar;
using cbtest::SubMenuBar;
using cbtest::TestPaintManager;

constexpr COLORREF kTipBack = RGB(255, 255, 225);
constexpr COLORREF kTipInk = RGB(0, 0, 0);
constexpr COLORREF kTipGreyInk = RGB(128, 128, 128);

// The fixed-size look with tip colours a test can tell apart.
class TipLook : public TestPaintManager {
 public:
  COLORREF GetColor(int nIndex) override {
    switch (nIndex) {
      case COLOR_INFOBK:
        return kTipBack;
      case COLOR_INFOTEXT:
        return kTipInk;
      case COLOR_GRAYTEXT:
        return kTipGreyInk;
      default:
        return TestPaintManager::GetColor(nIndex);
    }
  }
};

class KeyboardTipsTest : public cbtest::BarWindowFixture {
 protected:
  KeyboardTipsTest() {
    m_commandBars.SetSite(&m_site);
    m_commandBars.SetPaintManager(new TipLook());
    m_commandBars.GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    m_site.SetActiveWindow();
    m_site.SetFocus();
  }
  ~KeyboardTipsTest() override { m_commandBars.HideKeyboardTips(); }

  std::unique_ptr<RowBar> MakeBar(TKBarType type) {
    auto bar = std::make_unique<RowBar>(type, TKBarPosition::Top, &m_site, CRect(100, 100, 600, 140));
    bar->SetCommandBars(&m_commandBars);
    return bar;
  }

  // The letters of the tips shown, in their order.
  std::vector<std::string> Tips() const {
    std::vector<std::string> tips;
    for (int i = 0; i < m_commandBars.GetKeyboardTipCount(); ++i)
      tips.push_back(Narrow(m_commandBars.GetKeyboardTip(i)->m_strTip));
    return tips;
  }
  int CommandsRun(int nId) const {
    int n = 0;
    for (const auto& m : m_site.m_messages) n += m.message == WM_COMMAND && LOWORD(m.wParam) == nId;
    return n;
  }

  CTKCommandBars m_commandBars;
};

// ---- letters ----------------------------------------------------------------------------------

struct LetterCase {
  const char* name;
  std::vector<const char16_t*> captions;
  std::vector<std::string> tips;
};

TEST_F(KeyboardTipsTest, ClashingCaptionsGetDistinctTypeableSecondLetters) {
  const LetterCase cases[] = {
      {"mnemonics on the same letter", {u"&Save", u"&Send"}, {"SA", "SE"}},
      {"later word without mnemonic", {u"Sort Text", u"Send"}, {"ST", "SE"}},
      {"no free character: the counter", {u"S", u"S"}, {"S1", "S2"}},
      {"counter skips a taken digit", {u"S 1", u"S", u"S"}, {"S1", "S2", "S3"}},
      {"other letters keep one", {u"&Open", u"&Save", u"Se&nd", u"Send"}, {"O", "SA", "N", "SE"}},
      {"twelve clashing captions",
       {u"S", u"S", u"S", u"S", u"S", u"S", u"S", u"S", u"S", u"S", u"S", u"S"},
       {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S0", "SA", "SB"}},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = MakeBar(TKBarType::Normal);
    int nId = 100;
    for (const char16_t* caption : c.captions) bar->Add(TKControlType::Button, nId++, caption);
    m_commandBars.ShowKeyboardTips(bar.get());
    EXPECT_EQ(Tips(), c.tips);
    EXPECT_EQ(bar->GetKeyboardTipsLevel(), 1);

    // Every tip is reachable: its letters are characters keys type, and no
    // tip is the start of another.
    std::set<std::string> distinct(c.tips.begin(), c.tips.end());
    EXPECT_EQ(distinct.size(), c.tips.size());
    for (const std::string& tip : Tips())
      for (char ch : tip) EXPECT_NE(::VkKeyScan(static_cast<WCHAR>(ch)) & 0xFF, 0xFF) << tip;
    m_commandBars.HideKeyboardTips();
    EXPECT_EQ(bar->GetKeyboardTipsLevel(), 0);
  }
}

TEST_F(KeyboardTipsTest, OwnLettersAndSkippedControlsAreKept) {
  auto bar = MakeBar(TKBarType::Normal);
  bar->Add(TKControlType::Button, 100, u"&Save")->SetKeyboardTip(u"Q");
  bar->Add(TKControlType::Button, 101, u"&Send");
  bar->Add(TKControlType::Button, 102, u"Skipped")->SetFlags(kTKControlFlagSkipFocus);
  bar->Add(TKControlType::Button, 103, u"");
  CTKControl* pHidden = bar->Add(TKControlType::Button, 104, u"Hidden");
  pHidden->SetHideFlag(kTKHideGeneric, TRUE);
  m_commandBars.ShowKeyboardTips(bar.get());
  EXPECT_EQ(Tips(), (std::vector<std::string>{"Q", "S"}));

  // Tips stay off while the options do not allow them.
  m_commandBars.GetCommandBarsOptions()->bShowKeyboardTips = FALSE;
  m_commandBars.ShowKeyboardTips(bar.get());
  EXPECT_EQ(m_commandBars.GetKeyboardTipCount(), 0);
}

TEST_F(KeyboardTipsTest, ATipStandsRightOfItsAnchorOrLeftOfItRightToLeft) {
  for (const bool bRightToLeft : {false, true}) {
    SCOPED_TRACE(bRightToLeft ? "right to left" : "left to right");
    auto bar = MakeBar(TKBarType::Normal);
    if (bRightToLeft) bar->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    CTKControl* pControl = bar->Add(TKControlType::Button, 100, u"&Open");
    m_commandBars.ShowKeyboardTips(bar.get());
    ASSERT_EQ(m_commandBars.GetKeyboardTipCount(), 1);
    CPoint ptAnchor(pControl->GetRect().left + 12, pControl->GetRect().bottom - 11);
    bar->ClientToScreen(&ptAnchor);
    CRect rcTip;
    ::GetWindowRect(m_commandBars.GetKeyboardTip(0)->GetSafeHwnd(), &rcTip);
    EXPECT_EQ(rcTip.top, ptAnchor.y);
    EXPECT_EQ(bRightToLeft ? rcTip.right : rcTip.left, ptAnchor.x);
    m_commandBars.HideKeyboardTips();
  }
}

// ---- a menu opened from the keyboard ------------------------------------------------------------

class KeyboardTipsMenuTest : public KeyboardTipsTest {
 protected:
  KeyboardTipsMenuTest() : m_menuBar(MakeBar(TKBarType::MenuBar)) {
    m_pFile = m_menuBar->Add(TKControlType::Popup, 1, u"&File");
    m_pMenu = AttachSubMenu(m_pFile, 200);
    m_pMenu->Add(TKControlType::Button, 201, u"&Save");
    m_pMenu->Add(TKControlType::Button, 202, u"&Send");
    m_pMenu->Add(TKControlType::Button, 203, u"&Print");
    // Print has no handler: the menu's update disables it.
    m_site.m_commands = {200, 201, 202};
  }
  ~KeyboardTipsMenuTest() override { CTKCommandBars::ClosePopups(); }

  // The user is in the menu bar from the keyboard and opens File with Down:
  // the menu shows its tips once its timer comes round.
  void OpenFileFromKeyboard() {
    ASSERT_TRUE(m_commandBars.ActivateBarByKeyboard(m_menuBar.get(), 0));
    pv::test::KeyPress(VK_DOWN);
    pv::test::AdvanceAndPump(USER_TIMER_MINIMUM);
    ASSERT_TRUE(m_pMenu->IsOpen());
  }

  std::unique_ptr<RowBar> m_menuBar;
  CTKControl* m_pFile = nullptr;
  SubMenuBar* m_pMenu = nullptr;
};

TEST_F(KeyboardTipsMenuTest, AMenuOpenedFromTheKeyboardShowsItsTipsPainted) {
  OpenFileFromKeyboard();
  EXPECT_EQ(m_commandBars.GetKeyboardTipsBar(), m_pMenu);
  EXPECT_EQ(m_pMenu->GetKeyboardTipsLevel(), 1);
  // The menu's first item "Item" (the support's), then Save, Send, Print.
  ASSERT_EQ(Tips(), (std::vector<std::string>{"I", "SA", "SE", "P"}));
  EXPECT_FALSE(m_commandBars.GetKeyboardTip(3)->m_bEnabled);

  for (int i = 0; i < m_commandBars.GetKeyboardTipCount(); ++i) {
    CTKCommandBarKeyboardTip* pTip = m_commandBars.GetKeyboardTip(i);
    SCOPED_TRACE(Narrow(pTip->m_strTip));
    const HWND hwnd = pTip->GetSafeHwnd();
    ASSERT_TRUE(hwnd);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(::GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Below and right of the item's left edge, over the item.
    const CTKControl* pItem = m_pMenu->GetControl(i);
    CPoint ptAnchor(pItem->GetRect().left + 12, pItem->GetRect().bottom - 11);
    m_pMenu->ClientToScreen(&ptAnchor);
    CRect rcTip;
    ::GetWindowRect(hwnd, &rcTip);
    EXPECT_EQ(rcTip.TopLeft(), ptAnchor);
    EXPECT_GE(rcTip.Width(), 16);
    EXPECT_GE(rcTip.Height(), 15);

    // The letters are painted inside a tip-coloured box: dark for an item
    // that runs, grey for one that does not.
    EXPECT_EQ(pv::test::WindowPixel(hwnd, 2, 2), kTipBack);
    int nInk = 0, nDarkest = 255;
    for (int y = 1; y < rcTip.Height() - 1; ++y)
      for (int x = 1; x < rcTip.Width() - 1; ++x) {
        const COLORREF clr = pv::test::WindowPixel(hwnd, x, y);
        if (clr == kTipBack) continue;
        ++nInk;
        nDarkest = std::min<int>(nDarkest, GetGValue(clr));
      }
    EXPECT_GT(nInk, 6);
    if (pTip->m_bEnabled) EXPECT_LT(nDarkest, 64);
    else EXPECT_NEAR(nDarkest, GetGValue(kTipGreyInk), 40);
    // A disabled item's tip shows through.
    EXPECT_EQ((::GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, !pTip->m_bEnabled);
  }
}

TEST_F(KeyboardTipsMenuTest, TypingATipsLettersRunsItsItem) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    int nRun;    // the command run, 0 none
    int nBeeps;  // beeps heard
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"first letter narrows", {'S'}, 0, 0, {"SA", "SE"}},
      {"both letters run", {'S', 'E'}, 202, 0, {}},
      {"single letter runs", {'I'}, 200, 0, {}},
      {"disabled target beeps", {'P'}, 0, 1, {"I", "SA", "SE", "P"}},
      {"no such tip beeps", {'Z'}, 0, 1, {"I", "SA", "SE", "P"}},
      {"Shift does not beep", {VK_SHIFT}, 0, 0, {"I", "SA", "SE", "P"}},
      {"wrong second letter beeps", {'S', 'Q'}, 0, 1, {"SA", "SE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_site.m_messages.clear();
    OpenFileFromKeyboard();
    pv::test::TakeBeeps();
    for (UINT vk : c.keys) pv::test::KeyPress(vk);
    pv::test::PumpUntilIdle();
    for (int nId : {200, 201, 202, 203}) EXPECT_EQ(CommandsRun(nId), nId == c.nRun ? 1 : 0) << nId;
    EXPECT_EQ(pv::test::TakeBeeps().size(), static_cast<size_t>(c.nBeeps));
    if (!c.nRun) {
      EXPECT_EQ(Tips(), c.left);
      for (int i = 0; i < m_commandBars.GetKeyboardTipCount(); ++i)
        EXPECT_TRUE(::IsWindowVisible(m_commandBars.GetKeyboardTip(i)->GetSafeHwnd()));
    }
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_commandBars.GetKeyboardTipCount(), 0);
  }
}

TEST_F(KeyboardTipsMenuTest, MovingTheSelectionOrClosingTheMenuTakesTheTipsAway) {
  OpenFileFromKeyboard();
  ASSERT_EQ(m_commandBars.GetKeyboardTipCount(), 4);
  pv::test::KeyPress(VK_DOWN);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_commandBars.GetKeyboardTipCount(), 0);

  // Back in the menu bar, no tips stay behind on the closed menu.
  CTKCommandBars::ClosePopups();
  OpenFileFromKeyboard();
  ASSERT_EQ(m_commandBars.GetKeyboardTipCount(), 4);
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(m_pMenu->IsOpen());
  EXPECT_EQ(m_commandBars.GetKeyboardTipCount(), 0);
}

TEST_F(KeyboardTipsMenuTest, EscapeFromDeeperTipsGoesUpOneLevelBeforeTheMenuCloses) {
  OpenFileFromKeyboard();
  // A deeper level of tips, as a part of the bar that has tips of its own
  // asks for.
  m_commandBars.ShowKeyboardTips(m_pMenu, 2);
  ASSERT_EQ(m_pMenu->GetKeyboardTipsLevel(), 2);
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(m_pMenu->IsOpen());
  EXPECT_EQ(m_pMenu->GetKeyboardTipsLevel(), 1);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"I", "SA", "SE", "P"}));

  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(m_pMenu->IsOpen());
  EXPECT_EQ(m_commandBars.GetKeyboardTipCount(), 0);
}

}  // namespace
