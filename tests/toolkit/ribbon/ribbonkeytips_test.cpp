// Keyboard access of the ribbon through the keys: Alt's tips over the
// quick-access controls and the tabs, a tab's letter and its groups' tips,
// Escape stepping back, and the arrows moving by where controls stand.
#include <map>
#include <set>

#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"

namespace ribbontest {
namespace {

// Drives the ribbon from the keyboard and reads back its selection, its tips and the commands it
// sent. The fixture turns tips on and collects the id of each WM_COMMAND the frame gets in
// m_commands. A test sends a key through Press, which pumps before it returns, so the state can be
// checked on the next line. Tips work in levels: Alt shows level 1 with the quick-access controls
// and tabs, a tab's letter shows level 2 with its groups' controls, and Escape goes back one level
// before it leaves tracking mode.
class RibbonKeyTipsTest : public RibbonTest {
 protected:
  RibbonKeyTipsTest() {
    m_pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_commands.push_back(LOWORD(wParam));
      return 0;
    };
  }
  // A failed ASSERT returns from the test body with tips still up and the ribbon still tracking,
  // so both are ended here and not left to the tests.
  ~RibbonKeyTipsTest() override {
    m_pCommandBars->HideKeyboardTips();
    m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
  }

  void Pump() {
    cbtest::PumpWithPreTranslation();
    pv::test::PumpUntilIdle();
  }
  void Press(UINT vk) {
    pv::test::KeyPress(vk);
    Pump();
  }
  // Appends to what the quick-access bar already holds, so a caller that wants an exact count
  // empties it first. Ids run from 9100 in order of position: the second button added is 9101.
  void AddQuickAccessButtons(int nCount) {
    for (int i = 0; i < nCount; ++i) {
      CTKControl* pControl = m_pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, 9100 + i);
      pControl->SetCaption(u"Command");
      pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    }
    m_pRibbon->OnRecalcLayout();
    Idle();
    m_pRibbon->RecalcRibbonLayout();
  }

  // The tips shown now, by what they name.
  std::map<const CCmdTarget*, CString> Tips() const {
    std::map<const CCmdTarget*, CString> tips;
    for (int i = 0; i < m_pCommandBars->GetKeyboardTipCount(); ++i) {
      CTKCommandBarKeyboardTip* pTip = m_pCommandBars->GetKeyboardTip(i);
      // Tips that exist but are hidden are left out, so this map can be smaller than
      // GetKeyboardTipCount. With the owner as the key, a test can look a tip up by control or tab
      // without knowing its index.
      if (pTip->m_bVisible) tips[pTip->m_pOwner] = pTip->m_strTip;
    }
    return tips;
  }
  // Every tip shows on the screen: a box with its letters painted in it.
  void ExpectTipsPainted() const {
    for (int i = 0; i < m_pCommandBars->GetKeyboardTipCount(); ++i) {
      CTKCommandBarKeyboardTip* pTip = m_pCommandBars->GetKeyboardTip(i);
      const HWND hwnd = pTip->GetSafeHwnd();
      // Hidden tips fail here too, so call this when the whole list should be on the screen. The
      // ASSERT leaves this helper only; the calling test goes on.
      ASSERT_TRUE(hwnd && ::IsWindowVisible(hwnd)) << pTip->m_strTip;
      ::UpdateWindow(hwnd);
      CRect rc;
      ::GetClientRect(hwnd, &rc);
      // The box's face is the colour of its middle row's first inner
      // pixel; the letters are drawn in another.
      const COLORREF face = pv::test::WindowPixel(hwnd, 2, rc.Height() / 2);
      int nInk = 0;
      // The outermost pixel on all four sides is skipped, so that a border is not counted as ink.
      for (int y = 1; y < rc.bottom - 1; ++y)
        for (int x = 1; x < rc.right - 1; ++x) nInk += pv::test::WindowPixel(hwnd, x, y) != face;
      EXPECT_GT(nInk, 3) << "letters of " << pTip->m_strTip;
    }
  }
  CTKControl* Selected() const { return m_pRibbon->GetControl(m_pRibbon->GetSelected()); }

  std::vector<UINT> m_commands;
};

// Adds the test ribbon, at a width that gives the arrow test its full-size groups. Tests that need
// a ribbon without tabs use the base fixture, and the reduced-group test narrows the client area
// itself.
class RibbonKeyTipsBuiltTest : public RibbonKeyTipsTest {
 protected:
  RibbonKeyTipsBuiltTest() {
    BuildTestRibbon();
    SetClientWidth(1400);
  }
};

TEST_F(RibbonKeyTipsBuiltTest, AltLabelsQuickAccessControlsWithDigitsAndTabsWithTheirLetters) {
  struct Case {
    int nControls;
    std::vector<const char16_t*> expected;
  };
  // The first nine controls get 1 to 9, the next nine 01 to 09, and the nineteenth none, marked by
  // nullptr. A lone 0 is no tip, so typing 0 can wait for a second digit without clashing with a
  // one-digit tip.
  const Case cases[] = {
      {10, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"01"}},
      {19,
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"01", u"02", u"03", u"04", u"05", u"06", u"07", u"08",
        u"09", nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nControls);
    // Without this the second case would add its 19 buttons to the 10 of the first.
    m_pRibbon->GetQuickAccessControls()->RemoveAll();
    AddQuickAccessButtons(c.nControls);
    Press(VK_MENU);
    EXPECT_TRUE(m_pRibbon->IsTrackingMode());
    const auto tips = Tips();
    for (int i = 0; i < c.nControls; ++i) {
      CTKControl* pControl = m_pRibbon->GetQuickAccessControls()->GetAt(i);
      // A control that did not fit on the bar could lack a tip for that reason alone, so
      // visibility is settled before a missing tip counts as the numbering's limit.
      ASSERT_TRUE(pControl->IsVisible()) << i;
      const auto it = tips.find(pControl);
      if (!c.expected[i]) {
        EXPECT_EQ(it, tips.end()) << "control " << i << " gets no tip";
        continue;
      }
      ASSERT_NE(it, tips.end()) << i;
      EXPECT_EQ(it->second, CString(c.expected[i]));
    }
    // The tabs: Home's own tip, View's first letter.
    EXPECT_EQ(tips.at(m_pRibbon->GetTab(0)), CString(u"H"));
    EXPECT_EQ(tips.at(m_pRibbon->GetTab(1)), CString(u"V"));
    ExpectTipsPainted();
    Press(VK_ESCAPE);
    EXPECT_FALSE(m_pRibbon->IsTrackingMode());
    // The tips must be gone from the list, not merely hidden.
    EXPECT_EQ(m_pCommandBars->GetKeyboardTipCount(), 0);
  }
}

TEST_F(RibbonKeyTipsTest, AltOnARibbonWithoutTabsDoesNothing) {
  // Gives Alt something it could label, so the test shows that the missing tabs are what keep
  // tracking mode off.
  AddQuickAccessButtons(2);
  Press(VK_MENU);
  EXPECT_FALSE(m_pRibbon->IsTrackingMode());
  EXPECT_EQ(m_pCommandBars->GetKeyboardTipCount(), 0);
}

TEST_F(RibbonKeyTipsBuiltTest, ATabsTipSelectsItAndLabelsItsGroupsAndEscapeStepsBack) {
  Press(VK_MENU);
  Press('V');
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1);
  EXPECT_EQ(m_pCommandBars->GetKeyboardTipsLevel(), 2);
  CTKRibbonGroup* pShow = m_pRibbon->FindGroup(IDG_SHOW);
  ASSERT_NE(pShow, nullptr);
  auto tips = Tips();
  // Exactly two also proves that the tips of the tabs and quick-access controls are no longer
  // shown at level 2.
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips.at(pShow->GetAt(0)), CString(u"R"));
  EXPECT_EQ(tips.at(pShow->GetAt(1)), CString(u"G"));
  ExpectTipsPainted();
  // Each tip stands over its own control.
  for (int i = 0; i < 2; ++i) {
    CRect rcTip, rcControl = pShow->GetAt(i)->GetRect();
    ::GetWindowRect(m_pCommandBars->GetKeyboardTip(i)->GetSafeHwnd(), &rcTip);
    m_pRibbon->ClientToScreen(&rcControl);
    CRect rcGroup = pShow->GetRect();
    // GetWindowRect gives screen coordinates, so the group's rectangle has to be converted before
    // the two can be compared.
    m_pRibbon->ClientToScreen(&rcGroup);
    EXPECT_TRUE(rcGroup.PtInRect(rcTip.CenterPoint())) << i;
  }

  Press(VK_ESCAPE);
  EXPECT_EQ(m_pCommandBars->GetKeyboardTipsLevel(), 1);
  tips = Tips();
  EXPECT_TRUE(tips.count(m_pRibbon->GetTab(0)));
  EXPECT_EQ(tips.count(pShow->GetAt(0)), 0u);
  Press(VK_ESCAPE);
  EXPECT_FALSE(m_pRibbon->IsTrackingMode());
}

TEST_F(RibbonKeyTipsBuiltTest, TypingAControlsTipRunsIt) {
  Press(VK_MENU);
  Press('V');
  Press('G');
  // Comparing the whole list also catches a command that is sent twice.
  EXPECT_EQ(m_commands, std::vector<UINT>{ID_GRID});
  m_commands.clear();
  AddQuickAccessButtons(2);
  Press(VK_MENU);
  Press('2');
  EXPECT_EQ(m_commands, std::vector<UINT>{9101});
  // Ends any tracking left from the typed digit, so the chord below has to start from a ribbon at
  // rest.
  m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
  m_pCommandBars->HideKeyboardTips();
  // Alt with the digit at once.
  m_commands.clear();
  pv::test::Chord(FALT, '1');
  Pump();
  EXPECT_EQ(m_commands, std::vector<UINT>{9100});
}

// A tab's tip typed right after Alt, as a user who knows it types: the
// letter may be queued before Alt's release is handled. Either way it
// reaches the tips, and the field that has the focus gets no letter.
TEST_F(RibbonKeyTipsBuiltTest, ATipTypedRightAfterAltLeavesTheFocusedFieldAlone) {
  CEdit field;
  ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 300, 200, 324), m_pFrame, 1001));
  struct Case {
    const char* what;
    bool bPumpedBetween;
  };
  const Case cases[] = {{"pumped between the keys", true}, {"queued together", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    field.SetWindowText(u"");
    field.SetFocus();
    Pump();
    pv::test::KeyPress(VK_MENU);
    // In the second case nothing is pumped here, so Alt's messages and the letter wait in the
    // queue together.
    if (c.bPumpedBetween) Pump();
    pv::test::KeyPress('V');
    Pump();
    CString strText;
    field.GetWindowText(strText);
    EXPECT_EQ(strText, CString(u"")) << "the tip's letter was typed into the field";
    EXPECT_EQ(m_pRibbon->GetCurSel(), 1);
    EXPECT_EQ(m_pCommandBars->GetKeyboardTipsLevel(), 2);
    // Two Escapes are needed: the first goes from level 2 to level 1, the second leaves tracking
    // mode.
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    EXPECT_FALSE(m_pRibbon->IsTrackingMode());
    // Back to the first tab, or the next case would find tab 1 selected even if its letter did
    // nothing.
    m_pRibbon->SetCurSel(0);
  }
  field.DestroyWindow();
}

TEST_F(RibbonKeyTipsBuiltTest, AReducedGroupsControlsGetNoTipsItsPopupButtonOneWithZ) {
  SetClientWidth(300);
  // Stops early if this width reduces nothing, since the rest of the test would then have nothing
  // to check.
  ASSERT_NE(Describe().find('P'), std::string::npos) << Describe();
  Press(VK_MENU);
  Press('H');
  ASSERT_EQ(m_pCommandBars->GetKeyboardTipsLevel(), 2);
  const auto tips = Tips();
  CTKRibbonGroups* pGroups = m_pRibbon->GetTab(0)->GetGroups();
  int nReduced = 0;
  for (int g = 0; g < pGroups->GetCount(); ++g) {
    CTKRibbonGroup* pGroup = pGroups->GetAt(g);
    if (!pGroup->IsReduced() || !pGroup->GetControlGroupPopup()->IsVisible()) continue;
    CRect rcInside;
    rcInside.IntersectRect(pGroup->GetRect(), m_pRibbon->GetGroupsRect());
    // A group cut off by the edge of the groups area is passed over; the tip is demanded of groups
    // that are wholly in view.
    if (rcInside != pGroup->GetRect()) continue;
    ++nReduced;
    for (int i = 0; i < pGroup->GetCount(); ++i) EXPECT_EQ(tips.count(pGroup->GetAt(i)), 0u);
    ASSERT_TRUE(tips.count(pGroup->GetControlGroupPopup()));
    // Only the first letter is fixed, because several reduced groups can be shown at once and
    // their tips may need more letters to differ.
    EXPECT_EQ(tips.at(pGroup->GetControlGroupPopup()).Left(1), CString(u"Z"));
  }
  // Keeps the test from passing when the loop skipped every group.
  EXPECT_GT(nReduced, 0);
  ExpectTipsPainted();
}

TEST_F(RibbonKeyTipsBuiltTest, CtrlWithALetterPreviewsNothingAndOnlyAMnemonicReachesATab) {
  // View has no mnemonic yet: Alt+V leaves the selection.
  pv::test::Chord(FALT, 'V');
  Pump();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
  // The chord's Alt may have started tracking, so the ribbon is put to rest before the caption
  // changes.
  m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
  m_pCommandBars->HideKeyboardTips();
  // The ampersand makes V the tab's mnemonic, the one thing that differs between the Alt+V above
  // and the one below.
  m_pRibbon->GetTab(1)->SetCaption(u"&View");
  // With Ctrl held the letter is no access key.
  pv::test::KeyDown(VK_CONTROL);
  Pump();
  EXPECT_FALSE(m_pRibbon->PreviewAccelKey('V'));
  pv::test::KeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
  pv::test::Chord(FALT, 'V');
  Pump();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1);
  EXPECT_TRUE(m_pRibbon->IsKeyboardEntered());
  // A mnemonic goes straight to the groups' tips, with no stop at level 1.
  EXPECT_EQ(m_pCommandBars->GetKeyboardTipsLevel(), 2);
}

TEST_F(RibbonKeyTipsBuiltTest, ArrowsMoveToTheNearestControlWhereItStands) {
  struct Step {
    UINT vk;
    UINT expected;  // the selected control's id afterwards
  };
  // Clipboard: three large; Font: three large, then a column of three small.
  const Step steps[] = {
      {VK_DOWN, ID_PASTE},   {VK_RIGHT, ID_CUT},      {VK_RIGHT, ID_COPY},   {VK_RIGHT, ID_BOLD},
      {VK_LEFT, ID_COPY},    {VK_RIGHT, ID_BOLD},     {VK_RIGHT, ID_ITALIC}, {VK_RIGHT, ID_UNDERLINE},
      {VK_RIGHT, ID_SHRINK}, {VK_UP, ID_GROW},        {VK_DOWN, ID_SHRINK},  {VK_DOWN, ID_CLEAR},
      {VK_DOWN, ID_CLEAR},   {VK_LEFT, ID_UNDERLINE},
  };
  // The steps below hold for this arrangement alone, so a changed layout fails here and not as a
  // puzzling wrong id.
  ASSERT_EQ(Describe().substr(0, 11), "LLL|LLLSSS|");
  Press(VK_MENU);
  // Each step starts where the last one ended. Right from the large ID_UNDERLINE lands on
  // ID_SHRINK, the middle of the three stacked small buttons, and not on ID_GROW at the top. Up
  // and down then walk that column, and a further down at ID_CLEAR stays there, as nothing stands
  // below it.
  for (const Step& s : steps) {
    Press(s.vk);
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->GetID(), static_cast<int>(s.expected)) << "after key " << s.vk;
  }
  // Left and right go round the row; up from the row's top reaches the tabs.
  Press(VK_UP);
  EXPECT_EQ(Selected(), m_pRibbon->GetControlTab());
  // Coming down from the tabs starts at the first control again, not at ID_UNDERLINE where the
  // arrows left the groups.
  Press(VK_DOWN);
  ASSERT_EQ(Selected()->GetID(), static_cast<int>(ID_PASTE));
  Press(VK_LEFT);
  auto* pEdit = static_cast<CTKRibbonGroup*>(Selected()->GetRibbonGroup());
  ASSERT_NE(pEdit, nullptr);
  EXPECT_EQ(pEdit->GetID(), static_cast<int>(IDG_EDIT)) << "round to the row's far end";
  Press(VK_RIGHT);
  EXPECT_EQ(Selected()->GetID(), static_cast<int>(ID_PASTE));
  ExpectRibbonSane();
}

TEST_F(RibbonKeyTipsBuiltTest, TheContextMenuKeyOpensTheSelectedControlsMenuAndF10Leaves) {
  CTKControl* pMenuFor = nullptr;
  // Runs while the menu is being opened and notes which control is selected at that moment. Escape
  // is posted, not sent, so that it is handled after this handler returns and the menu can take it
  // and close.
  m_pFrame->m_handlers[kTKRibbonContextMenu] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    pMenuFor = m_pRibbon->GetControl(m_pRibbon->GetSelected());
    auto* pMenu = reinterpret_cast<CTKPopupBar*>(lParam);
    EXPECT_NE(pMenu->GetControls()->FindControl(static_cast<int>(TK_ID_RIBBONCUSTOMIZE_ADD)), nullptr);
    ::PostMessage(FrameHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    return 0;
  };
  Press(VK_MENU);
  Press(VK_DOWN);
  ASSERT_EQ(Selected()->GetID(), static_cast<int>(ID_PASTE));
  // Shift stays down while Press pumps, so F10 is handled as Shift+F10, the keyboard's way to ask
  // for a context menu. F10 without it leaves the ribbon, as the end of the test shows.
  pv::test::KeyDown(VK_SHIFT);
  Press(VK_F10);
  pv::test::KeyUp(VK_SHIFT);
  Pump();
  ASSERT_NE(pMenuFor, nullptr);
  EXPECT_EQ(pMenuFor->GetID(), static_cast<int>(ID_PASTE));
  CTKCommandBars::ClosePopups();
  Pump();
  // F10 alone leaves the ribbon.
  Press(VK_MENU);
  ASSERT_TRUE(m_pRibbon->IsTrackingMode());
  Press(VK_F10);
  EXPECT_FALSE(m_pRibbon->IsTrackingMode());
}

TEST_F(RibbonKeyTipsBuiltTest, OnAMinimisedRibbonATabsTipOpensItsGroupsWithTheirOwnTips) {
  m_pRibbon->SetMinimized(TRUE);
  Idle();
  Press(VK_MENU);
  Press('V');
  CTKRibbonControlTab* pStrip = m_pRibbon->GetControlTab();
  // Unless the strip is popped up its command bar is not the pop-up, so the pointer stays null and
  // the ASSERT stops the test.
  auto* pPopup = pStrip->GetPopuped() ? dynamic_cast<CTKPopupBar*>(pStrip->GetCommandBar()) : nullptr;
  ASSERT_NE(pPopup, nullptr);
  // The pop-up shows its own tips once it tracks.
  pv::test::AdvanceAndPump(50);
  const auto tips = Tips();
  ASSERT_EQ(tips.size(), 2u);
  // The map is ordered by address, which says nothing about position, so the letters are compared
  // as a set.
  std::set<CString> letters;
  for (const auto& [pOwner, strTip] : tips) {
    const auto* pControl = dynamic_cast<const CTKControl*>(pOwner);
    ASSERT_NE(pControl, nullptr);
    // The pop-up holds copies of the group's controls, so looking tips up by the group's own
    // controls, as the level 2 test does, would find nothing here.
    EXPECT_EQ(pControl->GetParent(), pPopup) << "a tip of the pop-up's copy";
    letters.insert(strTip);
  }
  EXPECT_EQ(letters, (std::set<CString>{u"R", u"G"}));
  ExpectTipsPainted();
  // A tip runs the copy's command.
  Press('G');
  EXPECT_EQ(m_commands, std::vector<UINT>{ID_GRID});
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
}

}  // namespace
}  // namespace ribbontest
