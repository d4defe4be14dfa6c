// The control base: its text rules, the chains through which it reads its
// action's and bar's values, its hide flags, copies, execution and what it
// answers to accessibility.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/commandbars/commandbarsres.h"

namespace {

using cbtest::CommandBarsFixture;
using cbtest::SiteWnd;
using cbtest::TestBar;

// Fixture whose helper adds a button through the bar's own collection and runs ExpectSane on the
// bar before handing the control back, so a test starts from a bar that was just checked. The
// pointer is borrowed: the tests use it while the bar holds the control and do not release it.
class ControlTest : public CommandBarsFixture {
 protected:
  // A control of the bar, added the way the bars add them.
  CTKControl* AddButton(TestBar& bar, int nId = 0) {
    CTKControl* pControl = bar.GetControls()->AddByType(TKControlType::Button, nId);
    ExpectSane(bar);
    return pControl;
  }
};

// Counts what a control is told.
class CountingControl : public CTKControl {
 public:
  // Neither override calls the base class, so a click on this control is counted but executes
  // nothing.
  void OnCaptionChanged() override { ++m_nCaptionChanged; }
  // One number tells mouse and keyboard apart: a mouse click adds 1 and a keyboard click 10, so
  // two mouse clicks and one keyboard click make 12.
  void OnClick(BOOL bKeyboard, CPoint) override { m_nClicks += bKeyboard ? 10 : 1; }
  int m_nCaptionChanged = 0;
  int m_nClicks = 0;
};

// The caption and the shortcut text are compared separately. Going from "Save\tCtrl+S" to
// "Save\tCtrl+Shift+S" changes the shortcut alone: the layout becomes dirty, but OnCaptionChanged
// is not called because the part before the tab is still "Save".
TEST_F(ControlTest, ATabInTheCaptionGivesTheShortcutText) {
  struct Case {
    const char16_t* before;  // caption set first (layout marks cleared after it)
    const char16_t* text;
    const char16_t* caption;
    const char16_t* shortcut;
    bool bLayout;
    int nCaptionChanged;
  } cases[] = {
      {u"", u"Save\tCtrl+S", u"Save", u"Ctrl+S", true, 1},
      {u"Save\tCtrl+S", u"Save\tCtrl+S", u"Save", u"Ctrl+S", false, 0},  // the same again: nothing
      {u"Save\tCtrl+S", u"Save\tCtrl+Shift+S", u"Save", u"Ctrl+Shift+S", true, 0},
      {u"Save\tCtrl+S", u"save", u"save", u"Ctrl+S", true, 1},  // compared with case; no tab keeps the shortcut
      {u"Save", u"Save\t", u"Save", u"", false, 0},
      {u"", u"A\tB\tC", u"A", u"B\tC", true, 1},  // cut at the first tab
  };
  TestBar bar;
  for (const Case& c : cases) {
    auto* pControl = new CountingControl();
    bar.GetControls()->Add(pControl, 0);
    pControl->SetCaption(c.before);
    // Adding the control and setting its first caption can leave a layout mark and a count behind.
    // Both are cleared here, so that whatever is seen below comes from the second SetCaption.
    bar.OnIdleUpdate();
    pControl->m_nCaptionChanged = 0;
    ASSERT_FALSE(bar.IsLayoutDirty());
    pControl->SetCaption(c.text);
    EXPECT_EQ(pControl->GetCaption(), CString(c.caption)) << cbtest::Narrow(c.text);
    EXPECT_EQ(pControl->GetShortcutText(), CString(c.shortcut)) << cbtest::Narrow(c.text);
    EXPECT_EQ(bar.IsLayoutDirty() != FALSE, c.bLayout) << cbtest::Narrow(c.text);
    EXPECT_EQ(pControl->m_nCaptionChanged, c.nCaptionChanged) << cbtest::Narrow(c.text);
    // Each row gets a new control, and this one is taken out so that the next row starts with an
    // empty bar. It is not used after this.
    bar.GetControls()->Remove(pControl);
  }
  ExpectSane(bar);
}

// A prompt is split at line feeds into description, tooltip, caption and keyboard tip. A missing
// tooltip falls back to the description, and a missing or empty caption to the tooltip:
// "Saves\nSave\n\nV" gives the caption "Save" and the keyboard tip "V".
TEST_F(ControlTest, APromptFillsTheTextsPartByPart) {
  struct Case {
    // A caption that is already there wins over the prompt: with "Mine" set, the third part
    // "Other" is dropped and OnCaptionChanged stays silent, while description and tooltip are
    // still filled.
    const char16_t* caption;  // the control's caption before
    const char16_t* prompt;
    const char16_t* description;
    const char16_t* tooltip;
    const char16_t* captionAfter;
    const char16_t* keyboardTip;
    int nCaptionChanged;
  } cases[] = {
      {u"", u"Saves the file", u"Saves the file", u"Saves the file", u"Saves the file", u"", 1},
      {u"", u"Saves the file\nSave", u"Saves the file", u"Save", u"Save", u"", 1},
      {u"", u"Saves\nSave\nS&ave it", u"Saves", u"Save", u"S&ave it", u"", 1},
      {u"", u"Saves\nSave\n\nV", u"Saves", u"Save", u"Save", u"V", 1},  // an empty part 2: the tooltip
      {u"", u"\nClose", u"", u"Close", u"Close", u"", 1},
      {u"Mine", u"Saves\nSave\nOther\nK", u"Saves", u"Save", u"Mine", u"K", 0},
      {u"Mine", u"", u"", u"", u"Mine", u"", 0},  // nothing for an empty prompt
  };
  for (const Case& c : cases) {
    CountingControl control;
    control.SetCaption(c.caption);
    // Setting the starting caption can count as a change too, so the count begins again before the
    // prompt is applied.
    control.m_nCaptionChanged = 0;
    control.SetPrompt(c.prompt);
    EXPECT_EQ(control.GetDescription(), CString(c.description)) << cbtest::Narrow(c.prompt);
    EXPECT_EQ(control.GetTooltip(), CString(c.tooltip)) << cbtest::Narrow(c.prompt);
    EXPECT_EQ(control.GetCaption(), CString(c.captionAfter)) << cbtest::Narrow(c.prompt);
    EXPECT_EQ(control.GetKeyboardTip(), CString(c.keyboardTip)) << cbtest::Narrow(c.prompt);
    EXPECT_EQ(control.m_nCaptionChanged, c.nCaptionChanged) << cbtest::Narrow(c.prompt);
  }
  // A keyboard tip of its own stays.
  CTKControl control;
  control.SetKeyboardTip(u"Q");
  control.SetPrompt(u"a\nb\nc\nK");
  EXPECT_EQ(control.GetKeyboardTip(), CString(u"Q"));
}

TEST_F(ControlTest, ANewIdTakesItsStringsPrompt) {
  CTKControl control;
  // The texts expected below are what a prompt of "\nClose" gives: an empty description, the
  // tooltip "Close", and a caption that falls back to the tooltip.
  control.SetID(TK_ID_TOOLBAR_HIDE);
  EXPECT_EQ(control.GetID(), static_cast<int>(TK_ID_TOOLBAR_HIDE));
  EXPECT_EQ(control.GetTooltip(), CString(u"Close"));
  EXPECT_EQ(control.GetCaption(), CString(u"Close"));
  EXPECT_EQ(control.GetDescription(), CString());

  // The same id again changes nothing, even after the texts were edited.
  control.SetTooltip(u"Hide");
  control.SetID(TK_ID_TOOLBAR_HIDE);
  EXPECT_EQ(control.GetTooltip(), CString(u"Hide"));

  // An id without a string leaves the texts as they were.
  control.SetID(23456);
  EXPECT_EQ(control.GetID(), 23456);
  EXPECT_EQ(control.GetTooltip(), CString(u"Hide"));
  EXPECT_EQ(control.GetCaption(), CString(u"Close"));
}

// The icon id is the first value above 0 among the custom icon, the control's own icon and the
// action's icon, and after these the command id. The help id goes the same way without a custom
// step. With action values 11 and 12, own ids of 5 and 6 win; with own ids of 0 the answers are 11
// and 12.
TEST_F(ControlTest, IconAndHelpIdsFallBackThroughTheAction) {
  CTKCommandBars commandBars;
  commandBars.EnableActions();
  struct Case {
    int nId, nIconId, nCustomIconId, nHelpId;
    int nActionId;  // 0: no action
    int nActionIconId, nActionHelpId;
    int nIcon, nHelp;
  } cases[] = {
      {100, 0, 0, 0, 0, 0, 0, 100, 100},    // the command id
      {0, 0, 0, 0, 0, 0, 0, 0, 0},          // no id: no icon
      {100, 7, 0, 8, 0, 0, 0, 7, 8},        // its own
      {100, -3, 0, -1, 0, 0, 0, 100, 100},  // 0 or less: the command id
      {100, 7, 9, 0, 0, 0, 0, 9, 100},      // the user's icon wins
      {200, 0, 0, 0, 200, 0, 0, 200, 200},  // the action's id
      {200, 0, 0, 0, 200, 11, 12, 11, 12},  // the action's own
      {200, 5, 0, 6, 200, 11, 12, 5, 6},    // its own before the action's
  };
  for (const Case& c : cases) {
    CTKControl control;
    if (c.nActionId) {
      // The last three rows use the same action id, so both values are set in every row, 0
      // included, and nothing is left over from the row before.
      CTKControlAction* pAction = commandBars.CreateAction(c.nActionId);
      pAction->SetIconId(c.nActionIconId);
      pAction->SetHelpId(c.nActionHelpId);
      control.SetAction(pAction);
    } else {
      // A linked control takes its id from the action, so a row sets the id itself just when it
      // has no action.
      control.SetID(c.nId);
    }
    control.SetIconId(c.nIconId);
    control.SetCustomIconId(c.nCustomIconId);
    control.SetHelpId(c.nHelpId);
    EXPECT_EQ(control.GetIconId(), c.nIcon) << c.nId << " " << c.nIconId;
    EXPECT_EQ(control.GetHelpId(), c.nHelp) << c.nId << " " << c.nHelpId;
    // The action outlives this local control, so the link is undone before the control is
    // destroyed.
    control.SetAction(nullptr);
  }
  // With no icon id there is no image at all.
  CTKControl control;
  EXPECT_EQ(control.GetImage(16), nullptr);
}

// The order is custom style, own style, reduced style, bar default. In the last three Automatic
// means "ask the next one": own Automatic, reduced Icon and bar default Caption give Icon.
TEST_F(ControlTest, TheEffectiveStyleTakesTheFirstSetting) {
  constexpr std::optional<TKButtonStyle> kNone;
  struct Case {
    // Optional, because a custom style of Automatic is a real setting and not an absent one. The
    // last row ends at Automatic although the three settings behind it all name a style.
    std::optional<TKButtonStyle> custom;
    TKButtonStyle style, reduced, barDefault, expected;
  } cases[] = {
      {kNone, TKButtonStyle::Automatic, TKButtonStyle::Automatic, TKButtonStyle::Automatic, TKButtonStyle::Automatic},
      {kNone, TKButtonStyle::Automatic, TKButtonStyle::Automatic, TKButtonStyle::Caption, TKButtonStyle::Caption},
      {kNone, TKButtonStyle::Automatic, TKButtonStyle::Icon, TKButtonStyle::Caption, TKButtonStyle::Icon},
      {kNone, TKButtonStyle::IconAboveCaption, TKButtonStyle::Icon, TKButtonStyle::Caption,
       TKButtonStyle::IconAboveCaption},
      {TKButtonStyle::IconAndCaption, TKButtonStyle::IconAboveCaption, TKButtonStyle::Icon, TKButtonStyle::Caption, TKButtonStyle::IconAndCaption},
      {TKButtonStyle::Automatic, TKButtonStyle::IconAboveCaption, TKButtonStyle::Icon, TKButtonStyle::Caption, TKButtonStyle::Automatic},
  };
  TestBar bar;
  CTKControl* pControl = AddButton(bar);
  for (const Case& c : cases) {
    bar.SetDefaultButtonStyle(c.barDefault);
    pControl->SetCustomStyle(c.custom);
    pControl->SetStyle(c.style);
    pControl->SetReducedStyle(c.reduced);
    EXPECT_EQ(pControl->GetStyle(), c.expected)
        << (c.custom ? TKButtonStyleNumber(*c.custom) : -1) << " " << static_cast<int>(c.style);
  }
}

// A linked control without values of its own answers with the action's. The checked value is
// passed through as a number, so 2 arrives as 2 and is not reduced to true.
TEST_F(ControlTest, EnabledAndCheckedFollowTheActionAndCustomiseMode) {
  CTKCommandBars commandBars;
  commandBars.EnableActions();
  TestBar bar;
  bar.SetCommandBars(&commandBars);
  CTKControlAction* pAction = commandBars.CreateAction(300);
  CTKControl* pControl = AddButton(bar);
  pControl->SetAction(pAction);
  struct Case {
    BOOL bActionEnabled;
    int nActionChecked;
    BOOL bCustomize;
    int nEnabled, nChecked;
  } cases[] = {
      {TRUE, 0, FALSE, 1, 0},
      {FALSE, 1, FALSE, 0, 1},
      {FALSE, 2, TRUE, 1, 2},  // customising: every linked control reads as enabled
  };
  for (const Case& c : cases) {
    pAction->SetEnabled(c.bActionEnabled);
    pAction->SetChecked(c.nActionChecked);
    commandBars.SetCustomizeMode(c.bCustomize);
    EXPECT_EQ(pControl->GetEnabled(), c.nEnabled);
    EXPECT_EQ(pControl->GetChecked(), c.nChecked);
  }
  // Values of its own are its own.
  pControl->SetEnabled(0);
  pControl->SetChecked(1);
  // Customise mode is still on from the last row and the action is still at checked 2, yet the
  // control answers with its own 0 and 1. The mode therefore enables controls that read the
  // action's value, not those with a value of their own.
  EXPECT_EQ(pControl->GetEnabled(), 0);
  EXPECT_EQ(pControl->GetChecked(), 1);
  commandBars.SetCustomizeMode(FALSE);
  bar.GetControls()->RemoveAll();
  ExpectSane(commandBars.GetActions());
}

// A control is visible when no hide flag is left after the mask is taken away and its action is
// visible. Expand and Wrap against a mask of Expand and Scroll leaves Wrap, so the control is
// hidden. The last row shows that even a mask of 0xFF does not lift the action's invisibility.
TEST_F(ControlTest, HideFlagsOutsideTheMaskHideTheControl) {
  CTKCommandBars commandBars;
  commandBars.EnableActions();
  struct Case {
    DWORD dwHide;
    DWORD dwMask;
    BOOL bActionVisible;
    BOOL bVisible;
  } cases[] = {
      {0, 0, TRUE, TRUE},
      {kTKHideExpand, 0, TRUE, FALSE},
      {kTKHideExpand, kTKHideExpand | kTKHideScroll, TRUE, TRUE},
      {kTKHideExpand | kTKHideWrap, kTKHideExpand | kTKHideScroll, TRUE, FALSE},
      {kTKHideWrap, kTKHideWrap, TRUE, TRUE},
      {0, 0, FALSE, FALSE},  // an invisible action hides every linked control
      {kTKHideGeneric, 0xFF, FALSE, FALSE},
  };
  CTKControlAction* pAction = commandBars.CreateAction(400);
  for (const Case& c : cases) {
    CTKControl control;
    control.SetAction(pAction);
    pAction->SetVisible(c.bActionVisible);
    control.SetHideFlags(c.dwHide);
    EXPECT_EQ(control.IsVisible(c.dwMask), c.bVisible) << c.dwHide << " " << c.dwMask;
  }
  // SetVisible is hide flag 0x01 and re-lays the bar out.
  TestBar bar;
  CTKControl* pControl = AddButton(bar);
  // Clears any layout mark left by adding the button, so that the mark checked below can come from
  // SetVisible alone.
  bar.OnIdleUpdate();
  pControl->SetVisible(FALSE);
  EXPECT_EQ(pControl->GetHideFlags(), kTKHideGeneric);
  EXPECT_TRUE(bar.IsLayoutDirty());
}

TEST_F(ControlTest, ACopyKeepsTheSettingsButNotThePlacement) {
  CTKControl source;
  source.SetID(500);
  // The tab makes this one call fill two fields, the caption "&Find" and the shortcut text
  // "Ctrl+F". The copy is asked for the shortcut separately.
  source.SetCaption(u"&Find\tCtrl+F");
  source.SetTooltip(u"Find text");
  source.SetDescription(u"Finds text");
  source.SetParameter(u"p");
  source.SetKeyboardTip(u"F");
  source.SetCustomCaption(u"Search");
  source.SetCategory(u"Edit");
  source.SetIconId(5);
  source.SetHelpId(6);
  source.SetCustomIconId(7);
  source.SetFlags(kTKControlFlagRightAlign | kTKControlFlagWrapRow);
  source.SetType(TKControlType::Button);
  source.SetStyle(TKButtonStyle::IconAndCaption);
  source.SetCustomStyle(TKButtonStyle::Icon);
  source.SetWidth(80);
  source.SetHeight(30);
  source.SetIconSize(CSize(24, 24));
  source.SetBeginGroup(TRUE);
  source.SetDefaultItem(TRUE);
  source.SetEnabled(0);
  source.SetChecked(1);
  source.SetCloseSubMenuOnClick(FALSE);
  source.SetExecuteOnPressInterval(50);
  source.SetTag(99);
  source.GetDocTemplatesAssigned().SetAt(128, 0);
  source.GetDocTemplatesExcluded().SetAt(129, 0);
  // Sets eight bits at once, so that the copy shows which hide flags it takes over and which it
  // drops.
  source.SetHideFlags(0xFF);

  CTKControl* pCopy = source.Clone();
  EXPECT_EQ(pCopy->GetHideFlags(), kTKHideGeneric | kTKHideCustomize | kTKHideDocTemplate | kTKHideRibbonTab);
  // The source still has all of 0xFF and the copy just the four flags above, yet they compare as
  // equal. The dropped flags do not count in IsEqual, while kTKHideCustomize does, as its removal
  // further down shows.
  EXPECT_TRUE(pCopy->IsEqual(&source));
  // The custom caption hides "&Find" here, and the custom icon 7 hides the control's own icon 5
  // below. Both answers go through the same chains as in the source.
  EXPECT_EQ(pCopy->GetCaption(), CString(u"Search"));
  EXPECT_EQ(pCopy->GetShortcutText(), CString(u"Ctrl+F"));
  EXPECT_EQ(pCopy->GetKeyboardTip(), CString(u"F"));
  EXPECT_EQ(pCopy->GetCategory(), CString(u"Edit"));
  EXPECT_EQ(pCopy->GetHelpId(), 6);
  EXPECT_EQ(pCopy->GetIconId(), 7);
  EXPECT_EQ(pCopy->GetHeight(), 30);
  EXPECT_EQ(pCopy->GetIconSizeField(), CSize(24, 24));
  EXPECT_TRUE(pCopy->GetDefaultItem());
  EXPECT_EQ(pCopy->GetEnabled(), 0);
  EXPECT_EQ(pCopy->GetChecked(), 1);
  EXPECT_FALSE(pCopy->GetCloseSubMenuOnClick());
  EXPECT_EQ(pCopy->GetExecuteOnPressInterval(), 50);
  EXPECT_EQ(pCopy->GetTag(), 99u);
  UINT nValue = 0;
  EXPECT_TRUE(pCopy->GetDocTemplatesAssigned().Lookup(128, nValue));
  EXPECT_TRUE(pCopy->GetDocTemplatesExcluded().Lookup(129, nValue));

  // Equality ignores states but not what the user sees.
  pCopy->SetEnabled(1);
  EXPECT_TRUE(pCopy->IsEqual(&source));
  pCopy->SetHideFlags(pCopy->GetHideFlags() & ~kTKHideCustomize);
  EXPECT_FALSE(pCopy->IsEqual(&source));
  // Clone hands its caller a reference, and the copy belongs to no bar, so the test gives that
  // reference back itself.
  pCopy->InternalRelease();
}

// The site is asked first, and its answer decides: 0 lets WM_COMMAND follow, while 1 means that
// the site has dealt with the click and no command is sent.
TEST_F(ControlTest, ExecutingTellsTheSiteThenSendsTheCommand) {
  SiteWnd site;
  CTKCommandBars commandBars;
  commandBars.SetSite(&site);
  TestBar bar;
  bar.SetCommandBars(&commandBars);
  CTKControl* pControl = AddButton(bar, 700);
  struct Case {
    LRESULT notifyAnswer;
    int nCommands;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    site.m_messages.clear();
    // Installed again for each row because it answers with that row's value. The id comes twice,
    // in wParam and in the header's idFrom, and both have to agree.
    site.m_handlers[TK_CBM_CONTROLNOTIFY] = [&](WPARAM wParam, LPARAM lParam) -> LRESULT {
      auto* pHeader = reinterpret_cast<TK_NMCONTROL*>(lParam);
      EXPECT_EQ(wParam, 700u);
      EXPECT_EQ(pHeader->pControl, pControl);
      EXPECT_EQ(pHeader->hdr.code, static_cast<UINT>(TK_CBN_EXECUTE));
      EXPECT_EQ(pHeader->hdr.idFrom, 700u);
      return c.notifyAnswer;
    };
    pControl->OnExecute();
    EXPECT_EQ(site.Count(TK_CBM_CONTROLNOTIFY), 1);
    EXPECT_EQ(site.Count(WM_COMMAND), c.nCommands) << c.notifyAnswer;
    // The control ends up not pressed on both ways out, whether the command was sent or held back.
    EXPECT_EQ(pControl->GetPressed(), kTKPressedNone);
  }
  // A control without id sends nothing.
  site.m_messages.clear();
  AddButton(bar, 0)->OnExecute();
  EXPECT_EQ(site.Count(TK_CBM_CONTROLNOTIFY), 0);
  EXPECT_EQ(site.Count(WM_COMMAND), 0);
}

TEST_F(ControlTest, InReturnCommandModeTheIdGoesToTheCallerAndNothingIsSent) {
  SiteWnd site;
  CTKCommandBars commandBars;
  commandBars.SetSite(&site);
  TestBar bar(TKBarType::Popup, TKBarPosition::Popup);
  bar.SetCommandBars(&commandBars);
  int nChosen = 0;
  // The bar writes the chosen id through this address, so the variable has to live for as long as
  // the menu is tracked.
  bar.SetReturnCommand(&nChosen);
  ASSERT_TRUE(bar.SetTrackingMode(TKTrackingMode::Tracking));
  CTKControl* pControl = AddButton(bar, 701);
  pControl->OnExecute();
  EXPECT_EQ(nChosen, 701);
  // Even the notification is left out in this mode, so the site cannot hold back the choice as it
  // can in a normal execution.
  EXPECT_EQ(site.Count(TK_CBM_CONTROLNOTIFY), 0);
  EXPECT_EQ(site.Count(WM_COMMAND), 0);
  EXPECT_FALSE(bar.IsTrackingMode());  // the menus closed
}

TEST_F(ControlTest, AHandlerMayReleaseTheBarWhileItsControlExecutes) {
  SiteWnd site;
  CTKCommandBars commandBars;
  commandBars.SetSite(&site);
  // On the heap and held by this one reference, because the command handler ends the bar's life in
  // the middle of the call.
  auto* pBar = new TestBar();
  pBar->SetCommandBars(&commandBars);
  CTKControl* pControl = AddButton(*pBar, 702);
  pControl->SetCloseSubMenuOnClick(FALSE);  // the control touches its bar after the command
  // Captures pBar by reference, so that setting it to null here is seen by the test after
  // OnExecute returns.
  site.m_handlers[WM_COMMAND] = [&](WPARAM, LPARAM) -> LRESULT {
    pBar->InternalRelease();  // the last reference: window and bar go
    pBar = nullptr;
    return 0;
  };
  // OnExecute is still on the stack when the handler drops the last reference, so it has to hold
  // on to whatever it touches afterwards. The test does not use pControl again after this call.
  pControl->OnExecute();
  EXPECT_EQ(pBar, nullptr);
  EXPECT_EQ(site.Count(WM_COMMAND), 1);
}

TEST_F(ControlTest, SelectionTellsTheSiteAndShowsTheDescription) {
  SiteWnd site;
  CTKCommandBars commandBars;
  commandBars.SetSite(&site);
  TestBar bar;
  bar.SetCommandBars(&commandBars);
  CTKControl* pControl = AddButton(bar, 703);
  pControl->SetDescription(u"Opens a file");
  CString strStatus;
  site.m_messages.clear();
  // The text arrives as a pointer in lParam. It is copied inside the handler, while the sender is
  // still waiting and the string is still there.
  site.m_handlers[0x362] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    strStatus = reinterpret_cast<LPCWSTR>(lParam);
    return 0;
  };
  // The bar takes an index, with -1 for no selection, and passes the change on to the control.
  // Without a second argument the selection counts as made by mouse.
  EXPECT_TRUE(bar.SetSelected(0));
  EXPECT_EQ(pControl->GetSelected(), kTKSelectedMouse);
  ASSERT_EQ(site.Count(TK_CBM_CONTROLSELECTED), 1);
  // Looking at the first message also fixes the order: the site hears of the selection before the
  // status text is sent.
  EXPECT_EQ(site.m_messages.front().wParam, reinterpret_cast<WPARAM>(pControl));
  EXPECT_EQ(strStatus, CString(u"Opens a file"));
  // The control has no help id of its own, so its command id 703 is what the command bars report
  // while it is selected. It goes back to 0 with the selection.
  EXPECT_EQ(commandBars.GetHelpId(), 703);
  EXPECT_FALSE(pControl->SetSelected(kTKSelectedMouse));  // unchanged

  EXPECT_TRUE(bar.SetSelected(-1));
  EXPECT_EQ(pControl->GetSelected(), kTKSelectedNone);
  EXPECT_EQ(site.m_messages.back().message, 0x375u);  // the idle text is back
  EXPECT_EQ(commandBars.GetHelpId(), 0);
  // One notice for selecting and one for deselecting. The repeated SetSelected in between changed
  // nothing and so added none.
  EXPECT_EQ(site.Count(TK_CBM_CONTROLSELECTED), 2);

  // With the option off the status bar is left alone.
  commandBars.GetCommandBarsOptions()->bShowStatusBarDescriptions = FALSE;
  site.m_messages.clear();
  bar.SetSelected(0, kTKSelectedKeyboard);
  EXPECT_EQ(pControl->GetSelected(), kTKSelectedKeyboard);
  EXPECT_EQ(site.Count(0x362), 0);
}

TEST_F(ControlTest, RedrawsWaitForTheIdleUpdateWhileLocked) {
  TestBar bar;
  CTKControl* pControl = AddButton(bar);
  // The rectangle is set by hand, and the checks below rely on the test bar's layouts leaving it
  // where it is.
  pControl->SetRect(CRect(10, 10, 30, 30));
  bar.OnIdleUpdate();
  // Validate empties the window's update region, so that the next UpdateRect shows just what the
  // following change invalidated.
  bar.Validate();
  pControl->SetChecked(1);
  EXPECT_EQ(bar.UpdateRect(), CRect(10, 10, 30, 30));
  bar.Validate();

  bar.LockRedraw();
  // Three changes of different kinds, each of which would need a redraw or a layout. While the bar
  // is locked they leave the update region empty and merely set the pending mark.
  pControl->SetChecked(0);
  pControl->SetEnabled(0);
  pControl->SetBeginGroup(TRUE);
  EXPECT_TRUE(bar.UpdateRect().IsRectEmpty());
  EXPECT_TRUE(bar.IsRedrawPending());
  bar.UnlockRedraw();
  EXPECT_TRUE(bar.UpdateRect().IsRectEmpty());  // nothing until the idle update
  // Remembered so that the idle update can be shown to lay out once for all three changes, not
  // once for each.
  const int nLayouts = bar.m_nLayouts;
  bar.OnIdleUpdate();
  CRect rcClient;
  bar.GetClientRect(&rcClient);
  EXPECT_EQ(bar.UpdateRect(), rcClient);  // one redraw of the whole bar
  EXPECT_FALSE(bar.IsRedrawPending());
  EXPECT_EQ(bar.m_nLayouts, nLayouts + 1);
  EXPECT_FALSE(bar.IsLayoutDirty());

  // The command-target pair (1, -2) redraws the control at once.
  bar.Validate();
  EXPECT_TRUE(pControl->OnCmdMsg(1, -2, nullptr, nullptr));
  EXPECT_EQ(bar.UpdateRect(), CRect(10, 10, 30, 30));
}

// The VARIANT says who is meant: an empty one stands for the control itself, and a child number
// such as 2 is refused with E_INVALIDARG because a control has no children to describe.
TEST_F(ControlTest, TheAccessibleAnswersDescribeTheControl) {
  TestBar bar;
  CTKControl* pControl = AddButton(bar, 704);
  pControl->SetCaption(u"&Open\tCtrl+O");
  VARIANT self{};
  self.vt = VT_EMPTY;
  BSTR name = nullptr;
  // By the COM rule the callee allocates the BSTR and the caller frees it, so each successful
  // answer is followed by SysFreeString.
  ASSERT_EQ(pControl->GetAccessibleName(self, &name), S_OK);
  // SetCaption cut the text at the tab, so the name is put together again from caption and
  // shortcut, without the ampersand.
  EXPECT_EQ(CString(name), CString(u"Open\tCtrl+O"));
  ::SysFreeString(name);
  BSTR shortcut = nullptr;
  ASSERT_EQ(pControl->GetAccessibleKeyboardShortcut(self, &shortcut), S_OK);
  // The answer is the single letter O and not the shortcut text "Ctrl+O", which is already part of
  // the name.
  EXPECT_EQ(CString(shortcut), CString(u"O"));
  ::SysFreeString(shortcut);
  VARIANT other{};
  other.vt = VT_I4;
  other.lVal = 2;
  EXPECT_EQ(pControl->GetAccessibleName(other, &name), E_INVALIDARG);

  struct Case {
    TKBarType type;
    LONG role;
  } roles[] = {{TKBarType::Normal, ROLE_SYSTEM_PUSHBUTTON},
               {TKBarType::Ribbon, ROLE_SYSTEM_PUSHBUTTON},
               {TKBarType::MenuBar, ROLE_SYSTEM_MENUITEM},
               {TKBarType::Popup, ROLE_SYSTEM_MENUITEM}};
  for (const Case& c : roles) {
    // The role follows the type of the bar that holds the control. The control itself is the same
    // in all four rows.
    bar.SetType(c.type);
    VARIANT role{};
    ASSERT_EQ(pControl->GetAccessibleRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, c.role) << static_cast<int>(c.type);
  }
  bar.SetType(TKBarType::Normal);

  // Every state adds its bits to STATE_SYSTEM_FOCUSABLE, which stays even on a disabled control:
  // disabled and checked together give focusable, unavailable and checked.
  struct StateCase {
    int nSelected, nEnabled, nChecked, nPressed;
    DWORD dwHide;
    LONG state;
  } states[] = {
      {0, 1, 0, 0, 0, STATE_SYSTEM_FOCUSABLE},
      {1, 1, 0, 0, 0, STATE_SYSTEM_FOCUSABLE | 0x86},
      {0, 0, 1, 0, 0, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_CHECKED},
      {0, 1, 0, 2, kTKHideGeneric, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_PRESSED | STATE_SYSTEM_INVISIBLE},
  };
  for (const StateCase& c : states) {
    // All five values are set in every row, so no state carries over from the row before.
    pControl->SetSelected(c.nSelected);
    pControl->SetEnabled(c.nEnabled);
    pControl->SetChecked(c.nChecked);
    pControl->SetPressed(c.nPressed);
    pControl->SetHideFlags(c.dwHide);
    VARIANT state{};
    ASSERT_EQ(pControl->GetAccessibleState(self, &state), S_OK);
    EXPECT_EQ(state.lVal, c.state) << c.nSelected << c.nEnabled << c.nChecked << c.nPressed;
  }
  // Without a caption the tooltip names it.
  CTKControl* pIcon = AddButton(bar, 0);
  pIcon->SetTooltip(u"Print");
  ASSERT_EQ(pIcon->GetAccessibleName(self, &name), S_OK);
  EXPECT_EQ(CString(name), CString(u"Print"));
  ::SysFreeString(name);
}

// FromCmdUI takes m_pOther as the bar and m_nIndex as the position in it. With two buttons, index
// 2 is one past the end and gives null.
TEST_F(ControlTest, ACommandUIObjectOfABarFindsItsControl) {
  TestBar bar;
  CTKControl* pFirst = AddButton(bar, 1);
  CTKControl* pSecond = AddButton(bar, 2);
  CCmdUI cmdUI;
  cmdUI.m_pOther = &bar;
  cmdUI.m_nIndex = 1;
  EXPECT_EQ(CTKControl::FromCmdUI(&cmdUI), pSecond);
  cmdUI.m_nIndex = 0;
  EXPECT_EQ(CTKControl::FromCmdUI(&cmdUI), pFirst);
  cmdUI.m_nIndex = 2;
  EXPECT_EQ(CTKControl::FromCmdUI(&cmdUI), nullptr);
  SiteWnd other;
  cmdUI.m_pOther = &other;
  // Index 0 was valid for the bar, so the null answer below can come only from the window not
  // being a bar.
  cmdUI.m_nIndex = 0;
  EXPECT_EQ(CTKControl::FromCmdUI(&cmdUI), nullptr);
}

TEST_F(ControlTest, ClicksGoToOnClickUnlessCustomisingAFixedControl) {
  CTKCommandBars commandBars;
  TestBar bar;
  bar.SetCommandBars(&commandBars);
  auto* pControl = new CountingControl();
  bar.GetControls()->Add(pControl, 0);
  pControl->OnLButtonDown(CPoint(1, 1));
  EXPECT_TRUE(pControl->OnLButtonDblClk(CPoint(1, 1)));
  // The press and the double click each count as one mouse click, 1 + 1.
  EXPECT_EQ(pControl->m_nClicks, 2);
  commandBars.SetCustomizeMode(TRUE);
  // In customise mode a control that cannot be moved ignores the press altogether, so the count
  // stays at 2.
  pControl->SetFlags(kTKControlFlagNoMovable);
  pControl->OnLButtonDown(CPoint(1, 1));
  EXPECT_EQ(pControl->m_nClicks, 2);
  VARIANT self{};
  // The accessible default action is not held back by customise mode. It arrives as a keyboard
  // click, which takes the count from 2 to 12.
  EXPECT_EQ(pControl->AccessibleDoDefaultAction(self), S_OK);
  EXPECT_EQ(pControl->m_nClicks, 12);  // by keyboard
  commandBars.SetCustomizeMode(FALSE);
}

}  // namespace
