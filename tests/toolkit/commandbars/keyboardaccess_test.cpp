// Keyboard access to a frame's bars as a user types it: Alt shows the
// access-key underlines when the system hides them, Alt+letter reaches the
// menu bar's items (opening a unique one, selecting the first of two), the
// options turn access off, let it reach the tool bars and keep it to "&"
// letters, Ctrl+Tab walks the visible tool bars, and a tool bar's tip
// activates that bar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/testpaintmanager.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/keyboardtip.h"

namespace cbtest {
namespace {

class AccessMenuBar : public CTKMenuBar {
  DECLARE_DYNCREATE(AccessMenuBar)
};
IMPLEMENT_DYNCREATE(AccessMenuBar, CTKMenuBar)

class KeyboardAccessTest : public OwnerTest {
 protected:
  KeyboardAccessTest() {
    m_pFrame->SetActiveWindow();
    m_pFrame->SetFocus();
    m_pFrame->m_commands = {11, 12, 13, 21, 22, 31, 200};
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_commands.push_back(LOWORD(wParam));
      return 0;
    };
    m_pMenuBar = m_pCommandBars->Add(u"Menu Bar", TKBarPosition::Top, RUNTIME_CLASS(AccessMenuBar));
    m_pMenuBar->SetBarID(1);
    m_pFile = AddControl(m_pMenuBar, TKControlType::Popup, 10, u"&File");
    m_pSubMenu = AttachSubMenu(m_pFile, 200);
    m_pFind = AddControl(m_pMenuBar, TKControlType::Button, 11, u"&Find");
    m_pEdit = AddControl(m_pMenuBar, TKControlType::Popup, 12, u"&Edit");
    AttachSubMenu(m_pEdit, 200);
    AddControl(m_pMenuBar, TKControlType::Button, 13, u"Tools");
    m_pStandard = m_pCommandBars->Add(u"Standard", TKBarPosition::Top);
    AddControl(m_pStandard, TKControlType::Button, 21, u"&Save");
    AddControl(m_pStandard, TKControlType::Button, 22, u"Print");
    m_pFormat = m_pCommandBars->Add(u"Format", TKBarPosition::Top);
    AddControl(m_pFormat, TKControlType::Button, 31, u"&Bold");
    Layout();
  }
  ~KeyboardAccessTest() override { m_pCommandBars->HideKeyboardTips(); }

  static CTKControl* AddControl(CTKToolBar* pBar, TKControlType type, int nId, const char16_t* caption) {
    CTKControl* pControl = pBar->GetControls()->AddByType(type, nId);
    pControl->SetCaption(caption);
    pBar->OnRecalcLayout();
    return pControl;
  }

  // Takes the queue through the command bars' pre-translation of the
  // frame's messages, as the site's message loop does.
  void Pump() {
    MSG msg{};
    for (int guard = 0; guard < 10000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
      if (m_pCommandBars->PreTranslateFrameMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    pv::test::PumpUntilIdle();
  }
  void AltChord(UINT vk) {
    pv::test::Chord(FALT, vk);
    Pump();
  }
  void UseCues(BOOL bSystemCues, int nShow) {
    ::SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, bSystemCues ? reinterpret_cast<PVOID>(1) : nullptr, 0);
    m_pCommandBars->SetKeyboardCuesShow(nShow);
  }
  CTKToolBar* TrackingBar() const {
    for (int i = 0; i < m_pCommandBars->GetCount(); ++i)
      if (m_pCommandBars->GetAt(i)->IsTrackingMode()) return m_pCommandBars->GetAt(i);
    return nullptr;
  }
  void EndTracking() {
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
    m_commands.clear();
  }

  CTKToolBar* m_pMenuBar = nullptr;
  CTKToolBar* m_pStandard = nullptr;
  CTKToolBar* m_pFormat = nullptr;
  CTKControl* m_pFile = nullptr;
  CTKControl* m_pFind = nullptr;
  CTKControl* m_pEdit = nullptr;
  SubMenuBar* m_pSubMenu = nullptr;
  std::vector<int> m_commands;
};

TEST_F(KeyboardAccessTest, AltShowsTheUnderlinesOnlyWhileTheSystemHidesThem) {
  struct Case {
    BOOL bSystemCues;
    int nShow;
    BOOL bBefore, bWithAlt, bAfter;
  };
  const Case cases[] = {
      {FALSE, 2, FALSE, TRUE, FALSE}, {TRUE, 2, TRUE, TRUE, TRUE},     {FALSE, 0, TRUE, TRUE, TRUE},
      {TRUE, 0, TRUE, TRUE, TRUE},    {FALSE, 1, FALSE, FALSE, FALSE}, {TRUE, 1, FALSE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "system " << c.bSystemCues << " show " << c.nShow);
    UseCues(c.bSystemCues, c.nShow);
    EXPECT_EQ(m_pMenuBar->IsKeyboardCuesVisible(), c.bBefore);
    pv::test::KeyDown(VK_MENU);
    Pump();
    EXPECT_EQ(m_pMenuBar->IsKeyboardCuesVisible(), c.bWithAlt);
    EXPECT_EQ(m_pStandard->IsKeyboardCuesVisible(), c.bWithAlt);
    pv::test::KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(m_pMenuBar->IsKeyboardCuesVisible(), c.bAfter);
  }
}

// In customise mode the underlines show whatever the system says, and the
// release of Alt, which hides them otherwise, leaves them.
// A look of fixed sizes on a white bar that draws a control's mnemonic
// underline (a black line under its row) while its bar shows the cues.
class CueInkLook : public cbtest::SolidBackgroundLook {
 public:
  CueInkLook() : SolidBackgroundLook(RGB(255, 255, 255)) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (!bDraw) return SolidBackgroundLook::DrawControl(pDC, pControl, FALSE);
    const CRect rc = pControl->GetRect();
    if (pControl->GetParent()->IsKeyboardCuesVisible() && pControl->GetCaption().Find(u'&') >= 0)
      pDC->FillSolidRect(rc.left + 4, rc.bottom - 4, kCharWidth, 1, RGB(0, 0, 0));
    return CSize(0, 0);
  }
};

TEST_F(KeyboardAccessTest, CustomiseModeShowsTheUnderlinesUntilItEnds) {
  m_pCommandBars->SetPaintManager(new CueInkLook());
  Layout();
  UseCues(FALSE, 2);
  auto ink = [&]() {
    pv::test::PumpUntilIdle();
    const CRect rc = m_pFile->GetRect();
    const COLORREF face = pv::test::WindowPixel(m_pMenuBar->GetSafeHwnd(), rc.left + 1, rc.top + 1);
    return rc.Width() * rc.Height() - cbtest::PixelsOfColour(m_pMenuBar, rc, face);
  };
  ASSERT_FALSE(m_pMenuBar->IsKeyboardCuesVisible());
  const int nPlain = ink();
  m_pCommandBars->SetCustomizeMode(TRUE);
  EXPECT_TRUE(m_pMenuBar->IsKeyboardCuesVisible());
  const int nUnderlined = ink();
  EXPECT_GT(nUnderlined, nPlain) << "the underline shows";
  pv::test::KeyDown(VK_MENU);
  Pump();
  pv::test::KeyUp(VK_MENU);
  Pump();
  EXPECT_TRUE(m_pMenuBar->IsKeyboardCuesVisible()) << "Alt released in customise mode";
  EXPECT_EQ(ink(), nUnderlined);
  m_pCommandBars->SetCustomizeMode(FALSE);
  EXPECT_FALSE(m_pMenuBar->IsKeyboardCuesVisible());
  EXPECT_EQ(ink(), nPlain);
}

TEST_F(KeyboardAccessTest, AltLetterOpensAUniqueItemAndSelectsTheFirstOfTwo) {
  UseCues(FALSE, 2);
  // Alt+E: Edit is the only "&E": it opens.
  AltChord('E');
  EXPECT_EQ(TrackingBar(), m_pMenuBar);
  EXPECT_EQ(m_pMenuBar->GetSelected(), m_pEdit->GetIndex());
  EXPECT_EQ(m_pMenuBar->GetPopupedIndex(), m_pEdit->GetIndex());
  // The underlines stay while the menu is open.
  EXPECT_TRUE(m_pMenuBar->IsKeyboardCuesVisible());
  EndTracking();

  // Alt+F: File and Find share it: File is selected, nothing opens or runs.
  AltChord('F');
  EXPECT_EQ(TrackingBar(), m_pMenuBar);
  EXPECT_EQ(m_pMenuBar->GetSelected(), m_pFile->GetIndex());
  EXPECT_EQ(m_pMenuBar->GetPopupedIndex(), -1);
  EXPECT_FALSE(m_pSubMenu->IsOpen());
  EXPECT_TRUE(m_commands.empty());
}

TEST_F(KeyboardAccessTest, TheCuesOptionsDecideWhatAltLetterReaches) {
  struct Case {
    const char* name;
    int nUse;
    BOOL bMenuBarVisible;
    UINT vk;
    int nRun;  // the command run; 0 none: nothing tracks either
  };
  const Case cases[] = {
      {"a menu-bar item by its first letter", 1, TRUE, 'T', 13},
      {"mnemonics only: no first letters", 1 | 4, TRUE, 'T', 0},
      {"access off", 2, TRUE, 'T', 0},
      {"access off even for a mnemonic", 2, TRUE, 'S', 0},
      {"the search goes on into the tool bars", 1, TRUE, 'S', 21},
      {"and on to the last one", 1, TRUE, 'B', 31},
      {"without bit 1 it stays on the menu bar", 0, TRUE, 'S', 0},
      {"first letters count only on menu bars", 1, TRUE, 'P', 0},
      {"hidden menu bar: the first tool bar", 1, FALSE, 'S', 21},
      {"hidden menu bar without bit 1: nothing", 0, FALSE, 'S', 0},
  };
  UseCues(TRUE, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pCommandBars->GetCommandBarsOptions()->nKeyboardCuesUse = c.nUse;
    m_pMenuBar->SetVisible(c.bMenuBarVisible);
    Layout();
    AltChord(c.vk);
    EXPECT_EQ(m_commands, c.nRun ? std::vector<int>{c.nRun} : std::vector<int>{});
    if (!c.nRun) {
      EXPECT_EQ(TrackingBar(), nullptr);
    }
    EndTracking();
  }
}

TEST_F(KeyboardAccessTest, AltLetterSearchPassesOverABarWithNothingToReach) {
  UseCues(TRUE, 0);
  for (int i = 0; i < m_pStandard->GetControlCount(); ++i)
    m_pStandard->GetControl(i)->SetFlags(kTKControlFlagSkipFocus);
  AltChord('B');
  EXPECT_EQ(m_commands, std::vector<int>{31});
}

TEST_F(KeyboardAccessTest, ALetterTypedInATrackingToolBarReachesTheBarsAfterIt) {
  UseCues(TRUE, 0);
  AltChord('F');
  // Standard tracks; B is Bold's letter on the next bar.
  pv::test::Chord(FCONTROL, VK_TAB);
  Pump();
  ASSERT_EQ(TrackingBar(), m_pStandard);
  pv::test::TakeBeeps();
  pv::test::KeyPress('B');
  Pump();
  EXPECT_EQ(m_commands, std::vector<int>{31});
  EXPECT_TRUE(pv::test::TakeBeeps().empty());
}

TEST_F(KeyboardAccessTest, CtrlTabMovesToTheNextVisibleToolBar) {
  struct Case {
    const char* name;
    BOOL bStandardVisible;
    std::vector<BYTE> chords;  // Ctrl, or Ctrl+Shift, with Tab
    int nExpected;             // in the bar list: menu bar, Standard, Format
  };
  const Case cases[] = {
      {"next", TRUE, {FCONTROL}, 1},
      {"next twice", TRUE, {FCONTROL, FCONTROL}, 2},
      {"round to the first", TRUE, {FCONTROL, FCONTROL, FCONTROL}, 0},
      {"previous", TRUE, {FCONTROL | FSHIFT}, 2},
      {"a hidden bar is passed over", FALSE, {FCONTROL}, 2},
  };
  UseCues(TRUE, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pStandard->SetVisible(c.bStandardVisible);
    Layout();
    AltChord('F');
    ASSERT_EQ(TrackingBar(), m_pMenuBar);
    for (BYTE modifiers : c.chords) {
      pv::test::Chord(modifiers, VK_TAB);
      Pump();
    }
    CTKToolBar* pExpected = m_pCommandBars->GetAt(c.nExpected);
    EXPECT_EQ(TrackingBar(), pExpected);
    // The bar tracks from the keyboard with its first control selected.
    EXPECT_EQ(pExpected->GetSelected(), pExpected->GetControls()->GetNext(-1, +1));
    for (int i = 0; i < m_pCommandBars->GetCount(); ++i)
      if (m_pCommandBars->GetAt(i) != pExpected) {
        EXPECT_FALSE(m_pCommandBars->GetAt(i)->IsTrackingMode());
      }
    EndTracking();
  }
}

TEST_F(KeyboardAccessTest, TheMenuBarsTipsLeadToTheOtherToolBars) {
  UseCues(TRUE, 0);
  m_pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
  AltChord('F');
  m_pCommandBars->ShowKeyboardTips(m_pMenuBar);
  std::vector<std::string> tips;
  for (int i = 0; i < m_pCommandBars->GetKeyboardTipCount(); ++i)
    tips.push_back(Narrow(m_pCommandBars->GetKeyboardTip(i)->m_strTip));
  EXPECT_EQ(tips, (std::vector<std::string>{"FI", "FN", "E", "T", "S", "FO"}));

  // A bar's tip stands on the bar's top-left corner.
  CTKCommandBarKeyboardTip* pFormatTip = m_pCommandBars->GetKeyboardTip(5);
  CRect rcTip, rcBar;
  ::GetWindowRect(pFormatTip->GetSafeHwnd(), &rcTip);
  ::GetWindowRect(m_pFormat->GetSafeHwnd(), &rcBar);
  EXPECT_EQ(rcTip.TopLeft(), rcBar.TopLeft());

  // F, O: the Format bar tracks from the keyboard.
  pv::test::KeyPress('F');
  pv::test::KeyPress('O');
  Pump();
  EXPECT_EQ(TrackingBar(), m_pFormat);
  EXPECT_EQ(m_pFormat->GetSelected(), 0);
  EXPECT_TRUE(m_commands.empty());
}

TEST_F(KeyboardAccessTest, TipsGoWithTheBarOrControlsTheyReach) {
  UseCues(TRUE, 0);
  m_pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a tool bar the tips lead to goes", [this] { m_pCommandBars->Remove(m_pFormat); }},
      {"a control with a tip goes", [this] { m_pMenuBar->GetControls()->Remove(m_pFind); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AltChord('F');
    m_pCommandBars->ShowKeyboardTips(m_pMenuBar);
    ASSERT_GT(m_pCommandBars->GetKeyboardTipCount(), 0);
    c.change();
    EXPECT_EQ(m_pCommandBars->GetKeyboardTipCount(), 0);
    // The letters that reached it reach nothing now.
    pv::test::KeyPress('F');
    pv::test::KeyPress('O');
    pv::test::KeyPress('N');
    Pump();
    EXPECT_TRUE(m_commands.empty());
    EndTracking();
  }
}

}  // namespace
}  // namespace cbtest
