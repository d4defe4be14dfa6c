// Tabs and groups from their strings, and choosing a tab: by a click, the
// wheel and the arrow keys, with the owner told before (and able to refuse)
// and after.
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/ribbon/ribbonres.h"

namespace ribbontest {
namespace {

// Each id is passed to AddTab and the texts read back from the new tab. An id that yields no text
// at all, the last row, still gives a tab, with its id kept and its three texts empty.
TEST_F(RibbonTest, TabTextsComeFromTheParts0To3OfTheString) {
  struct Case {
    UINT nId;
    const char16_t* caption;
    const char16_t* tooltip;
    const char16_t* tip;
  };
  const Case cases[] = {
      {IDT_HOME, u"Home", u"Home commands", u"H"},
      {IDT_VIEW, u"View", u"View", u""},
      {IDT_PLAIN, u"Plain", u"", u""},
      {IDT_EMPTYPART2, u"Tip only", u"Tip only", u"Q"},
      {IDT_NOSTRING, u"", u"", u""},
  };
  // The five tabs pile up on one ribbon, so the selection check after the loop also shows that
  // tabs added later leave the first one selected.
  for (const Case& c : cases) {
    CTKRibbonTab* pTab = m_pRibbon->AddTab(static_cast<int>(c.nId));
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->GetCaption(), CString(c.caption)) << c.nId;
    EXPECT_EQ(pTab->GetTooltip(), CString(c.tooltip)) << c.nId;
    EXPECT_EQ(pTab->GetKeyboardTip(), CString(c.tip)) << c.nId;
    EXPECT_EQ(pTab->GetID(), static_cast<int>(c.nId));
  }
  // The first tab was selected as it came; the bar holds tabs now.
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
  EXPECT_EQ(m_pRibbon->GetType(), TKBarType::Ribbon);
}

// Groups are added to one tab by id, and the same id must then find the same object from the
// ribbon. A string that is all caption is taken whole, and a group may end up with no controls and
// still be valid.
TEST_F(RibbonTest, GroupCaptionsAreTheTextAfterTheFirstNewLine) {
  CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_HOME);
  struct Case {
    UINT nId;
    const char16_t* caption;
    int nControls;
  };
  const Case cases[] = {
      {IDG_CLIPBOARD, u"Clipboard", 3},
      {IDG_FONT, u"Font", 6},
      {IDG_PLAIN, u"Whole caption", 0},
      {IDG_NOTOOLBAR, u"", 0},
  };
  for (const Case& c : cases) {
    CTKRibbonGroup* pGroup = pTab->AddGroup(static_cast<int>(c.nId));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->GetCaption(), CString(c.caption)) << c.nId;
    EXPECT_EQ(pGroup->GetCount(), c.nControls) << c.nId;
    EXPECT_EQ(m_pRibbon->FindGroup(static_cast<int>(c.nId)), pGroup);
  }
  // The separator of the tool bar starts a group in the group.
  CTKRibbonGroup* pFont = pTab->FindGroup(IDG_FONT);
  EXPECT_TRUE(pFont->GetAt(3)->GetBeginGroup());
  EXPECT_FALSE(pFont->GetAt(2)->GetBeginGroup());
  ExpectRibbonSane();
}

// A group's option button and the button it shrinks to show the parts of
// the group's string: in tooltips, the key tips' help and the reduced
// group's caption.
TEST_F(RibbonTest, AGroupsTwoButtonsTakeThePartsOfTheGroupsString) {
  CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_HOME);
  struct Texts {
    const char16_t* description;
    const char16_t* tooltip;
    const char16_t* caption;
  };
  struct Case {
    UINT nId;
    Texts option;
    Texts popup;
  };
  // The Font row is the one that tells the two buttons apart: the option button takes the caption
  // "ignored", while the popup button shows "Font", which is also the group's own caption. In the
  // other rows both buttons carry equal texts, so a mix-up between them would show only here.
  const Case cases[] = {
      {IDG_CLIPBOARD, {u"Clipboard commands", u"Clipboard", u"Clipboard"}, {u"Clipboard commands", u"Clipboard", u"Clipboard"}},
      {IDG_FONT, {u"", u"Font", u"ignored"}, {u"", u"Font", u"Font"}},
      {IDG_PLAIN, {u"Whole caption", u"Whole caption", u"Whole caption"}, {u"Whole caption", u"Whole caption", u"Whole caption"}},
      {IDG_NOTOOLBAR, {u"", u"", u""}, {u"", u"", u""}},
  };
  for (const Case& c : cases) {
    CTKRibbonGroup* pGroup = pTab->AddGroup(static_cast<int>(c.nId));
    ASSERT_NE(pGroup, nullptr);
    const std::pair<CTKControl*, Texts> buttons[] = {{pGroup->GetControlGroupOption(), c.option},
                                                     {pGroup->GetControlGroupPopup(), c.popup}};
    for (const auto& [pButton, texts] : buttons) {
      SCOPED_TRACE(pButton == pGroup->GetControlGroupOption() ? "option" : "popup");
      EXPECT_EQ(pButton->GetID(), static_cast<int>(c.nId));
      EXPECT_EQ(pButton->GetDescription(), CString(texts.description)) << c.nId;
      EXPECT_EQ(pButton->GetTooltip(), CString(texts.tooltip)) << c.nId;
      EXPECT_EQ(pButton->GetCaption(), CString(texts.caption)) << c.nId;
    }
  }
}

// With actions on, a group's action, which its two buttons share, carries
// the same parts of the group's string; a caption of its own is kept.
TEST_F(RibbonTest, AGroupsActionTakesThePartsOfTheGroupsString) {
  // Actions are switched on before any group is added, so this covers groups that are created with
  // actions already enabled.
  m_pCommandBars->EnableActions();
  CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_HOME);
  struct Case {
    UINT nId;
    const char16_t* description;
    const char16_t* tooltip;
    const char16_t* caption;
  };
  // Since both buttons share one action, it can hold only one caption. For Font that is "ignored",
  // the option button's text, not the "Font" that the popup button shows when actions are off.
  const Case cases[] = {
      {IDG_CLIPBOARD, u"Clipboard commands", u"Clipboard", u"Clipboard"},
      {IDG_FONT, u"", u"Font", u"ignored"},
      {IDG_PLAIN, u"Whole caption", u"Whole caption", u"Whole caption"},
      {IDG_NOTOOLBAR, u"", u"", u""},
  };
  for (const Case& c : cases) {
    CTKRibbonGroup* pGroup = pTab->AddGroup(static_cast<int>(c.nId));
    ASSERT_NE(pGroup, nullptr);
    CTKControlAction* pAction = m_pCommandBars->FindAction(static_cast<int>(c.nId));
    ASSERT_NE(pAction, nullptr) << c.nId;
    EXPECT_EQ(pGroup->GetControlGroupOption()->GetAction(), pAction);
    EXPECT_EQ(pGroup->GetControlGroupPopup()->GetAction(), pAction);
    EXPECT_EQ(pAction->GetDescription(), CString(c.description)) << c.nId;
    EXPECT_EQ(pAction->GetTooltip(), CString(c.tooltip)) << c.nId;
    EXPECT_EQ(pAction->GetCaption(), CString(c.caption)) << c.nId;
  }
}

// Fixture for choosing tabs: it builds the test ribbon, then records in m_codes, in order of
// arrival, each control notification the frame receives. The handler goes in after the ribbon is
// built, so notices sent during the building are not in the list.
class RibbonTabChoiceTest : public RibbonTest {
 protected:
  RibbonTabChoiceTest() {
    BuildTestRibbon();
    // The owner sees the strip's notifications; -552 is answered as told.
    m_pFrame->m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      // NMHDR holds the code as an unsigned value, so a negative code arrives as a large number:
      // -552 comes as 4294966744. The cast turns it back so that it compares equal to the signed
      // constants.
      const int nCode = static_cast<int>(pHeader->code);
      m_codes.push_back(nCode);
      // Only the changing notice gets the test's answer. Every other code is answered 0, so
      // setting m_nChangingAnswer cannot disturb the later notices.
      return nCode == kTKRibbonNotifyTabChanging ? m_nChangingAnswer : 0;
    };
  }
  // In the ribbon's client coordinates, read from the current layout at each call. Input that
  // needs screen coordinates has to go through ScreenPoint first.
  CPoint TabCentre(int nIndex) const { return m_pRibbon->GetTab(nIndex)->GetRect().CenterPoint(); }
  // Whether the controls of the tab's first group show.
  bool GroupsOfTabShow(int nIndex) const {
    // The first control of the first group stands for the whole tab, so the tab must have a group
    // with at least one control. Only the ribbon-tab flag is tested: a control hidden for another
    // reason still counts as showing.
    CTKRibbonGroup* pGroup = m_pRibbon->GetTab(nIndex)->GetGroups()->GetAt(0);
    return (pGroup->GetAt(0)->GetHideFlags() & kTKHideRibbonTab) == 0;
  }

  std::vector<int> m_codes;
  // Zero lets the change go ahead; a test sets it to non-zero to refuse. The handler reads it when
  // the notice arrives, so it can be set at any time before the click.
  LRESULT m_nChangingAnswer = 0;
};

TEST_F(RibbonTabChoiceTest, AClickSelectsTheTabAndTellsTheOwnerBeforeAndAfter) {
  ASSERT_EQ(m_pRibbon->GetCurSel(), 0);
  Click(m_pRibbon, TabCentre(1));
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1);
  EXPECT_TRUE(GroupsOfTabShow(1));
  EXPECT_FALSE(GroupsOfTabShow(0));
  // The whole list is compared, so an extra, missing or reordered notice fails the test, not just
  // a wrong selection.
  const std::vector<int> expected = {kTKRibbonNotifyTabChanging, kTKRibbonNotifyTabChanged,
                                     static_cast<int>(kTKRibbonStripSelectionChanged)};
  EXPECT_EQ(m_codes, expected);
  ExpectRibbonSane();

  // Emptied so that the second click is judged only by what it sends itself.
  m_codes.clear();
  Click(m_pRibbon, TabCentre(1));
  EXPECT_TRUE(m_codes.empty()) << "the selected tab again changes nothing";
}

TEST_F(RibbonTabChoiceTest, AnOwnerThatAnswersTheChangingNoticeKeepsTheTab) {
  m_nChangingAnswer = 1;
  Click(m_pRibbon, TabCentre(1));
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
  EXPECT_TRUE(GroupsOfTabShow(0));
  EXPECT_FALSE(GroupsOfTabShow(1));
  EXPECT_EQ(m_codes, std::vector<int>{kTKRibbonNotifyTabChanging}) << "neither -551 nor 100 follows";
  ExpectRibbonSane();
}

// The pointer stays over the first tab throughout, so the moves depend on the wheel's sign and not
// on which tab lies under the mouse. With two tabs the selection goes 0, 1, stays at 1, then
// returns to 0.
TEST_F(RibbonTabChoiceTest, TheWheelOverTheRibbonMovesTheSelectionByItsSign) {
  const CPoint pt = ScreenPoint(m_pRibbon, TabCentre(0));
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Wheel(-120, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1) << "towards the user: the next tab";
  pv::test::Wheel(-120, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1) << "no tab after the last";
  pv::test::Wheel(120, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0) << "away: the previous tab";
  // Elsewhere the wheel leaves the tabs alone.
  CRect rcFrame;
  ::GetWindowRect(FrameHwnd(), &rcFrame);
  // A point 20 pixels above the frame's bottom edge, away from the ribbon. It is already in screen
  // coordinates because it comes from GetWindowRect. The turn is towards the user with tab 0
  // selected, so a ribbon that reacted would move to tab 1.
  pv::test::Wheel(-120, rcFrame.CenterPoint().x, rcFrame.bottom - 20);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
}

TEST_F(RibbonTabChoiceTest, ArrowKeysInTheStripSkipHiddenTabs) {
  // Inserting at 1 pushes the old second tab to index 2. The hidden tab keeps its index and still
  // counts, so one press of Right must go from 0 straight to 2, and Left from 2 back to 0.
  CTKRibbonTab* pHidden = m_pRibbon->InsertTab(1, IDT_PLAIN);
  pHidden->SetVisible(FALSE);
  Idle();
  ASSERT_EQ(m_pRibbon->GetTabCount(), 3);
  CTKRibbonControlTab* pStrip = m_pRibbon->GetControlTab();
  // The strip has to be the bar's selected control in tracking mode before the arrow keys are
  // sent; the assertion below confirms it, so a later failure points at the key handling.
  m_pRibbon->SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
  m_pRibbon->SetSelected(pStrip->GetIndex(), TRUE);
  ASSERT_TRUE(pStrip->IsKeyboardSelected());
  pv::test::KeyPress(VK_RIGHT);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 2);
  pv::test::KeyPress(VK_UP);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 2) << "up is not the strip's";
  pv::test::KeyPress(VK_LEFT);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
  // Leaves keyboard tracking before the final check, so the ribbon is examined in its ordinary
  // state.
  m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
  ExpectRibbonSane();
}

TEST_F(RibbonTabChoiceTest, HidingTheSelectedTabSelectsTheFirstFocusableOne) {
  Click(m_pRibbon, TabCentre(1));
  ASSERT_EQ(m_pRibbon->GetCurSel(), 1);
  m_pRibbon->GetTab(1)->SetVisible(FALSE);
  // Checked with no message pumping or idle pass in between: the selection must move within
  // SetVisible itself.
  EXPECT_EQ(m_pRibbon->GetCurSel(), 0);
  EXPECT_TRUE(GroupsOfTabShow(0));
  ExpectRibbonSane();
}

}  // namespace
}  // namespace ribbontest
