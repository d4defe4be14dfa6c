// A bar's control collection: controls made from menus (separators, breaks,
// states, the site's say over each item, actions), navigation, type changes,
// copies and the original snapshot.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/commandbars/commandbarsres.h"

namespace {

using cbtest::CommandBarsFixture;
using cbtest::SiteWnd;
using cbtest::TestBar;

// A menu the test builds and destroys.
class Menu {
 public:
  // A popup menu, so the same class can serve as the whole menu or be hung below another one.
  Menu() { m_menu.CreatePopupMenu(); }
  // Destroying a menu destroys its sub-menus with it. A menu that was handed to Popup has no
  // handle left, and nothing happens here.
  ~Menu() { m_menu.DestroyMenu(); }
  // Two copies would both destroy the one handle.
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  // Returns the menu itself, so the calls can be chained.
  Menu& Item(UINT nId, const char16_t* text, UINT nFlags = MF_STRING) {
    m_menu.AppendMenu(nFlags, nId, text);
    return *this;
  }
  Menu& Separator() {
    m_menu.AppendMenu(MF_SEPARATOR);
    return *this;
  }
  // The sub-menu belongs to this menu from now on.
  Menu& Popup(Menu& sub, const char16_t* text) {
    // Detach gives the handle away, so the sub-menu must have all its items before this call and
    // cannot take more through its own object afterwards.
    m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_menu.Detach()), text);
    return *this;
  }
  CMenu* Get() { return &m_menu; }

 private:
  CMenu m_menu;
};

class ControlsTest : public CommandBarsFixture {
 protected:
  void SetUp() override {
    CommandBarsFixture::SetUp();
    // The site receives the messages sent while controls are made, which lets a test change or
    // supply them through its handlers.
    m_commandBars.SetSite(&m_site);
    m_bar.SetCommandBars(&m_commandBars);
  }
  CTKControls* Controls() { return m_bar.GetControls(); }
  // Ids of the controls, with the begin-group mark as "|" before an id.
  std::string Describe() {
    // A control that starts a new row or column has "w" after its id: "1 |2w" is control 1, then
    // control 2 with both a group mark and a break.
    std::string text;
    for (int i = 0; i < Controls()->GetCount(); ++i) {
      CTKControl* pControl = Controls()->GetAt(i);
      if (!text.empty()) text += " ";
      if (pControl->GetBeginGroup()) text += "|";
      text += std::to_string(pControl->GetID());
      if (pControl->GetFlags() & kTKControlFlagWrapRow) text += "w";
    }
    return text;
  }

  // The members are destroyed in reverse order, so the bar goes before the command bars it is
  // attached to, and those before their site.
  SiteWnd m_site;
  CTKCommandBars m_commandBars;
  TestBar m_bar;
};

TEST_F(ControlsTest, SeparatorsAndBreaksMarkTheFollowingControl) {
  // A separator makes no control but marks the next one, so two in a row leave one mark and a
  // trailing one leaves none. MF_MENUBREAK sets the wrap flag alone, MF_MENUBARBREAK the group
  // mark as well. The item with id 0xFF00 makes no control.
  struct Case {
    const char* name;
    std::function<void(Menu&)> build;
    const char* expected;
  } cases[] = {
      {"leading separator", [](Menu& m) { m.Separator().Item(1, u"A").Item(2, u"B"); }, "|1 2"},
      {"doubled separator", [](Menu& m) { m.Item(1, u"A").Separator().Separator().Item(2, u"B"); }, "1 |2"},
      {"trailing separator", [](Menu& m) { m.Item(1, u"A").Separator(); }, "1"},
      {"id 0 is a separator", [](Menu& m) { m.Item(1, u"A").Item(0, u"none").Item(2, u"B"); }, "1 |2"},
      {"break", [](Menu& m) { m.Item(1, u"A").Item(2, u"B", MF_MENUBREAK); }, "1 2w"},
      {"break with a bar", [](Menu& m) { m.Item(1, u"A").Item(2, u"B", MF_MENUBARBREAK); }, "1 |2w"},
      {"first MDI child", [](Menu& m) { m.Item(1, u"A").Item(0xFF00, u"1 Doc").Item(2, u"B"); }, "1 2"},
  };
  for (const Case& c : cases) {
    Menu menu;
    c.build(menu);
    // LoadMenu adds to what the bar holds, so the controls of the previous row have to go first.
    Controls()->RemoveAll();
    ASSERT_TRUE(Controls()->LoadMenu(menu.Get()));
    EXPECT_EQ(Describe(), c.expected) << c.name;
    ExpectSane(m_bar);
  }
  // A null menu is refused with FALSE.
  EXPECT_FALSE(Controls()->LoadMenu(nullptr));
}

TEST_F(ControlsTest, MenuStatesReachControlsWithoutAnAction) {
  // Without an action the control takes the greyed and checked flags of its menu item. With one it
  // reports the action's states, so the last row is enabled and unchecked although its item is
  // greyed and checked.
  struct Case {
    BOOL bActions;
    UINT nFlags;
    int nEnabled, nChecked;
  } cases[] = {
      {FALSE, MF_STRING, 1, 0},
      {FALSE, MF_CHECKED, 1, 1},
      {FALSE, MF_GRAYED, 0, 0},
      {FALSE, MF_GRAYED | MF_CHECKED, 0, 1},
      {TRUE, MF_GRAYED | MF_CHECKED, 1, 0},  // linked: the action's states
  };
  for (const Case& c : cases) {
    m_commandBars.EnableActions(c.bActions);
    // Actions are found by command id, and one left from an earlier row would be linked again with
    // whatever states it had.
    m_commandBars.GetActions()->RemoveAll();
    Menu menu;
    menu.Item(10, u"&Bold", c.nFlags);
    Controls()->RemoveAll();
    Controls()->LoadMenu(menu.Get());
    CTKControl* pControl = Controls()->GetAt(0);
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(pControl->GetAction() != nullptr, c.bActions != FALSE);
    EXPECT_EQ(pControl->GetEnabled(), c.nEnabled) << c.nFlags << " " << c.bActions;
    EXPECT_EQ(pControl->GetChecked(), c.nChecked) << c.nFlags << " " << c.bActions;
    // The caption comes through in every row, whether or not an action stands between.
    EXPECT_EQ(pControl->GetCaption(), CString(u"&Bold"));
  }
}

TEST_F(ControlsTest, AMenuItemBecomesAControlWithItsTextTypeAndDefault) {
  Menu tools;
  tools.Item(30, u"Options");
  Menu help;
  help.Item(40, u"About");
  Menu odd;
  odd.Item(41, u"x");
  Menu menu;
  // The tab splits each text. For a command the rest is the shortcut text; for a sub-menu a usable
  // number there becomes the control's id, as 200 does for "Tools".
  menu.Item(20, u"&Open\tCtrl+O").Popup(tools, u"Tools\t200").Popup(help, u"&Help").Popup(odd, u"Odd\t99999999999");
  // TRUE means by position, so the default is the first item, "&Open", and not an item with id 0.
  menu.Get()->SetDefaultItem(0, TRUE);
  ASSERT_TRUE(Controls()->LoadMenu(menu.Get()));
  ASSERT_EQ(Controls()->GetCount(), 4);

  CTKControl* pOpen = Controls()->GetAt(0);
  EXPECT_EQ(pOpen->GetType(), TKControlType::Button);
  EXPECT_EQ(pOpen->GetCaption(), CString(u"&Open"));
  EXPECT_EQ(pOpen->GetShortcutText(), CString(u"Ctrl+O"));
  EXPECT_TRUE(pOpen->GetDefaultItem());

  CTKControl* pTools = Controls()->GetAt(1);  // the id after the tab
  EXPECT_EQ(pTools->GetType(), TKControlType::Popup);
  EXPECT_EQ(pTools->GetID(), 200);
  EXPECT_EQ(pTools->GetCaption(), CString(u"Tools"));
  EXPECT_FALSE(pTools->GetDefaultItem());

  CTKControl* pHelp = Controls()->GetAt(2);
  // A sub-menu without a number after a tab has no command id, which is written as -1.
  EXPECT_EQ(pHelp->GetID(), -1);
  EXPECT_EQ(pHelp->GetCaption(), CString(u"&Help"));

  // A number no command can have is no id: the text stays whole.
  CTKControl* pOdd = Controls()->GetAt(3);
  EXPECT_EQ(pOdd->GetID(), -1);
  // The text is still divided at the tab: 99999999999 does not fit a 32-bit id, so the digits end
  // up as shortcut text, the way "Ctrl+O" does for a command.
  EXPECT_EQ(pOdd->GetCaption(), CString(u"Odd"));
  EXPECT_EQ(pOdd->GetShortcutText(), CString(u"99999999999"));
  ExpectSane(m_bar);
}

TEST_F(ControlsTest, TheSiteMayChangeOrSupplyTheControl) {
  CTKControl* pSupplied = nullptr;
  int nCreated = 0;
  // Called before each control is made. The handler answers 1 where it changed the request or
  // supplied a control, and 0 where it left the item as it was.
  m_site.m_handlers[TK_CBM_CREATECONTROL] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    auto* pRequest = reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam);
    EXPECT_EQ(pRequest->pCommandBar, &m_bar);
    // The field is empty on arrival; filling it is how the site supplies a control of its own.
    EXPECT_EQ(pRequest->pControl, nullptr);
    if (pRequest->nID == 50) {
      // Each field changed here must show in the finished control: the id, the caption, the type
      // and the style.
      pRequest->nID = 51;
      pRequest->strCaption = u"Changed";
      pRequest->controlType = TKControlType::RadioButton;
      pRequest->buttonStyle = TKButtonStyle::Caption;
      return 1;
    }
    if (pRequest->nID == 52) {
      // The collection takes the supplied control over, so the test does not release it.
      pSupplied = new CTKControl();
      pSupplied->SetType(TKControlType::Gallery);
      pRequest->pControl = pSupplied;
      return 1;
    }
    return 0;
  };
  m_site.m_handlers[TK_CBM_CONTROLCREATED] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    auto* pRequest = reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam);
    EXPECT_NE(pRequest->pControl, nullptr);
    // By the time of this second message the control is already in the collection.
    EXPECT_EQ(pRequest->pControl->GetControls(), Controls());
    ++nCreated;
    return 0;
  };
  Menu menu;
  menu.Item(50, u"Plain").Item(52, u"Gallery").Item(53, u"Left alone");
  ASSERT_TRUE(Controls()->LoadMenu(menu.Get()));
  ASSERT_EQ(Controls()->GetCount(), 3);
  // The second message comes for all three items: the changed one, the supplied one and the one
  // left alone.
  EXPECT_EQ(nCreated, 3);
  CTKControl* pChanged = Controls()->GetAt(0);
  EXPECT_EQ(pChanged->GetID(), 51);
  EXPECT_EQ(pChanged->GetCaption(), CString(u"Changed"));
  EXPECT_EQ(pChanged->GetType(), TKControlType::RadioButton);
  EXPECT_EQ(pChanged->GetStyle(), TKButtonStyle::Caption);
  EXPECT_EQ(Controls()->GetAt(1), pSupplied);
  // The supplied control keeps its own type, while its id and caption, which the handler never
  // set, are filled in from the menu item.
  EXPECT_EQ(pSupplied->GetType(), TKControlType::Gallery);
  EXPECT_EQ(pSupplied->GetID(), 52);
  EXPECT_EQ(pSupplied->GetCaption(), CString(u"Gallery"));
  EXPECT_EQ(Controls()->GetAt(2)->GetType(), TKControlType::Button);

  // A custom control (type 7) is never made from a menu.
  m_site.m_handlers[TK_CBM_CREATECONTROL] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    // Replaces the handler above and asks for the custom type for every item, so not one of the
    // three becomes a control.
    reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam)->controlType = TKControlType::Custom;
    return 1;
  };
  Controls()->RemoveAll();
  Controls()->LoadMenu(menu.Get());
  EXPECT_EQ(Controls()->GetCount(), 0);
}

TEST_F(ControlsTest, ReservedIdsNeverGetActions) {
  m_commandBars.EnableActions();
  // The rows probe the edges of the reserved ids: 9100 and 9299 get no action but 9099 does, and
  // 35000 and 35003 get none but 35004 does.
  struct Case {
    int nId;
    bool bAction;
  } cases[] = {{TK_ID_POPUPBAR_EXPAND, false},
               {TK_ID_CUSTOMIZE, false},
               {9100, false},
               {9299, false},
               {35000, false},
               {35003, false},
               {9099, true},
               {35004, true}};
  for (const Case& c : cases) {
    CTKControl* pControl = Controls()->AddByType(TKControlType::Button, c.nId);
    EXPECT_EQ(pControl->GetAction() != nullptr, c.bAction) << c.nId;
    // Having no action does not cost the control its id.
    EXPECT_EQ(pControl->GetID(), c.nId);
  }
  // Not an action, but its prompt: the caption comes from the string.
  EXPECT_EQ(Controls()->GetAt(0)->GetCaption(), CString(u"Expand"));
  ExpectSane(m_bar);
}

TEST_F(ControlsTest, ReloadingAMenuWithSubMenusKeepsTheActionsAndTheTitles) {
  m_commandBars.EnableActions();
  Menu file;
  file.Item(100, u"&New");
  Menu edit;
  edit.Item(110, u"&Undo");
  Menu menu;
  menu.Popup(file, u"&File").Popup(edit, u"&Edit").Item(120, u"&Window");
  // The same menu is loaded a hundred times, so LoadMenu must leave it and its sub-menus intact,
  // and an id met again must reuse its action: the count ends at 3, not 300.
  for (int i = 0; i < 100; ++i) {
    Controls()->RemoveAll();
    ASSERT_TRUE(Controls()->LoadMenu(menu.Get()));
  }
  // One action per command (New and Undo in the sub-menus' bars, Window);
  // the sub-menus themselves get none and keep their own titles.
  EXPECT_EQ(m_commandBars.GetActions()->GetCount(), 3);
  ASSERT_EQ(Controls()->GetCount(), 3);
  const int nSubMenuIds[] = {100, 110};
  for (int i = 0; i < 2; ++i) {
    CTKControl* pPopup = Controls()->GetAt(i);
    EXPECT_EQ(pPopup->GetAction(), nullptr);
    // Both sub-menus have the id -1. An action looked up by that id would be shared by the two,
    // and both would show one title.
    EXPECT_EQ(pPopup->GetID(), -1);
    CTKCommandBar* pSubMenu = pPopup->GetCommandBar();
    ASSERT_NE(pSubMenu, nullptr);
    ASSERT_EQ(pSubMenu->GetControlCount(), 1);
    EXPECT_EQ(pSubMenu->GetControl(0)->GetID(), nSubMenuIds[i]);
  }
  EXPECT_EQ(Controls()->GetAt(0)->GetCaption(), CString(u"&File"));
  EXPECT_EQ(Controls()->GetAt(1)->GetCaption(), CString(u"&Edit"));
  CTKControl* pWindow = Controls()->GetAt(2);
  ASSERT_NE(pWindow->GetAction(), nullptr);
  // The new action takes its caption from the menu item, and the linked control shows the same
  // text.
  EXPECT_EQ(pWindow->GetAction()->GetCaption(), CString(u"&Window"));
  EXPECT_EQ(pWindow->GetCaption(), CString(u"&Window"));
  ExpectSane(m_bar);
  ExpectSane(m_commandBars.GetActions());
}

TEST_F(ControlsTest, GetNextWrapsOnceAndSkipsWhatCannotBeNavigated) {
  // Ids 1 to 5 stand at indexes 0 to 4; the table below speaks of indexes. Index 1 is passed over
  // for focus, 2 is rarely used and 3 is temporary.
  for (int i = 0; i < 5; ++i) Controls()->AddByType(TKControlType::Button, i + 1);
  Controls()->GetAt(1)->SetFlags(kTKControlFlagSkipFocus);
  Controls()->GetAt(2)->SetHideFlags(kTKHideExpand);  // rarely used
  Controls()->GetAt(3)->SetTemporary(TRUE);
  struct Case {
    // A start of -1 means from outside: forwards the search begins at the first control, backwards
    // at the last. From 3 backwards, 2 is hidden and 1 skips focus, so the answer is 0.
    int nStart, nDirection;
    BOOL bSkipFocus, bSkipTemporary, bStrict;
    int nNext;
  } cases[] = {
      {-1, +1, TRUE, FALSE, TRUE, 0}, {0, +1, TRUE, FALSE, TRUE, 3},   // 1 skips focus, 2 is hidden
      {0, +1, FALSE, FALSE, TRUE, 1}, {0, +1, TRUE, FALSE, FALSE, 2},  // rarely used counts when not strict
      {0, +1, TRUE, TRUE, TRUE, 4},   {4, +1, TRUE, FALSE, TRUE, 0},   // wraps to the first
      {-1, -1, TRUE, FALSE, TRUE, 4}, {0, -1, TRUE, FALSE, TRUE, 4},   // wraps to the last
      {3, -1, TRUE, FALSE, TRUE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Controls()->GetNext(c.nStart, c.nDirection, c.bSkipFocus, c.bSkipTemporary, c.bStrict), c.nNext)
        << c.nStart << " " << c.nDirection;

  // Only the start itself can be navigated: coming back to it is no answer.
  for (int i = 1; i < 5; ++i) Controls()->GetAt(i)->SetHideFlags(kTKHideGeneric);
  EXPECT_EQ(Controls()->GetNext(0, +1), -1);
  // From outside, index 0 is not the start and so is a proper answer.
  EXPECT_EQ(Controls()->GetNext(-1, +1), 0);
  Controls()->GetAt(0)->SetHideFlags(kTKHideGeneric);
  // With nothing left to find, the search must end after one round instead of circling, in both
  // directions.
  EXPECT_EQ(Controls()->GetNext(-1, +1), -1);
  EXPECT_EQ(Controls()->GetNext(-1, -1), -1);
  Controls()->RemoveAll();
  // An empty collection gives the same -1.
  EXPECT_EQ(Controls()->GetNext(-1, +1), -1);
}

TEST_F(ControlsTest, ChangingTheTypeKeepsPopupsAndReplacesOthersInPlace) {
  CTKControl* pFirst = Controls()->AddByType(TKControlType::Button, 1);
  CTKControl* pSplit = Controls()->AddByType(TKControlType::SplitButtonPopup, 2);
  CTKControl* pButton = Controls()->AddByType(TKControlType::Button, 3);
  pButton->SetCaption(u"Zoom");
  pButton->SetBeginGroup(TRUE);
  Controls()->AddByType(TKControlType::Button, 4);

  // Between the two popup types the object itself is kept, so pointers to it stay good.
  EXPECT_EQ(Controls()->ChangeControlType(pSplit, TKControlType::Popup), pSplit);
  EXPECT_EQ(pSplit->GetType(), TKControlType::Popup);

  // A button cannot turn into a combo box, so a new control takes its place at index 2. From here
  // on pCombo must be used instead of pButton.
  CTKControl* pCombo = Controls()->ChangeControlTypeAt(2, TKControlType::ComboBox);
  ASSERT_NE(pCombo, nullptr);
  EXPECT_NE(pCombo, pButton);
  EXPECT_EQ(Controls()->GetCount(), 4);
  EXPECT_EQ(Controls()->GetAt(2), pCombo);
  EXPECT_EQ(pCombo->GetType(), TKControlType::ComboBox);
  // The id, the caption and the group mark are carried over from the button.
  EXPECT_EQ(pCombo->GetID(), 3);
  EXPECT_EQ(pCombo->GetCaption(), CString(u"Zoom"));
  EXPECT_TRUE(pCombo->GetBeginGroup());
  EXPECT_EQ(Controls()->GetAt(0), pFirst);
  // The plain type cannot be made, and the refusal is reported as null.
  EXPECT_EQ(Controls()->ChangeControlType(pCombo, TKControlType::Plain), nullptr);
  ExpectSane(m_bar);
}

TEST_F(ControlsTest, InsertingOutOfRangeAppendsAndRemovingKeepsIndexes) {
  CTKControl* pA = Controls()->AddByType(TKControlType::Button, 1);
  // An index of -1 and one past the end, such as 99, both append; 0 puts the control in front.
  CTKControl* pB = Controls()->AddByType(TKControlType::Button, 2, CString(), -1);
  CTKControl* pC = Controls()->AddByType(TKControlType::Button, 3, CString(), 99);
  CTKControl* pD = Controls()->AddByType(TKControlType::Button, 4, CString(), 0);
  EXPECT_EQ(Describe(), "4 1 2 3");
  // Null means that no control was made, so the bar's order is unaffected.
  EXPECT_EQ(Controls()->AddByType(TKControlType::Plain, 5), nullptr);
  EXPECT_EQ(pA->GetParent(), &m_bar);
  ExpectSane(m_bar);

  // The selected control leaves the bar's selection with it.
  m_bar.SetSelected(pB->GetIndex());
  Controls()->Remove(pB);
  EXPECT_EQ(m_bar.GetSelected(), -1);
  EXPECT_EQ(Describe(), "4 1 3");
  EXPECT_EQ(pC->GetIndex(), 2);
  ExpectSane(m_bar);

  // Another collection's control is left alone.
  CTKControls other;
  // The empty collection is asked to remove a control that belongs to the bar, and must do
  // nothing.
  other.Remove(pD);
  EXPECT_EQ(Controls()->GetCount(), 3);
  EXPECT_EQ(Controls()->FindControl(3), pC);
  // With -1 any id will do, so the first button in bar order is found. Once that one is hidden,
  // the same call moves on to pA.
  EXPECT_EQ(Controls()->FindControl(TKControlType::Button, -1, TRUE, FALSE), pD);
  pD->SetVisible(FALSE);
  EXPECT_EQ(Controls()->FindControl(TKControlType::Button, -1, TRUE, FALSE), pA);
  EXPECT_EQ(Controls()->GetVisibleCount(), 2);
  // Counts visible controls only: pC is at index 2 of the bar but at 1 among those that show.
  EXPECT_EQ(Controls()->GetVisibleAt(1), pC);
}

TEST_F(ControlsTest, EveryInsertNumbersTheControlsAfterItAndGivesThemTheBar) {
  // Each row inserts one button where it says, into the bar as the rows
  // before left it; the whole bar must then be in order, every control
  // knowing its place, its collection and its bar.
  struct Case {
    // An insert position as AddByType takes it. A position equal to the count appends, as in the
    // row {5, 4}, and {8, 6} puts 8 in front of the control at index 6.
    int nId;
    int nBefore;
    const char* order;
  };
  const Case cases[] = {
      {1, -1, "1"},       {2, -1, "1 2"},         {3, 0, "3 1 2"},         {4, 1, "3 4 1 2"},
      {5, 4, "3 4 1 2 5"}, {6, 99, "3 4 1 2 5 6"}, {7, 0, "7 3 4 1 2 5 6"}, {8, 6, "7 3 4 1 2 5 8 6"},
  };
  // The rows build on each other and must run in this order, since the bar is not emptied between
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    CTKControl* pAdded = Controls()->AddByType(TKControlType::Button, c.nId, CString(), c.nBefore);
    ASSERT_NE(pAdded, nullptr);
    EXPECT_EQ(Describe(), c.order);
    // Every control is checked, not only the new one, because an insert shifts the index of all
    // those after it.
    for (int i = 0; i < Controls()->GetCount(); ++i) {
      CTKControl* pControl = Controls()->GetAt(i);
      EXPECT_EQ(pControl->GetIndex(), i) << "id " << pControl->GetID();
      EXPECT_EQ(pControl->GetControls(), Controls());
      EXPECT_EQ(pControl->GetParent(), &m_bar);
      EXPECT_EQ(Controls()->FindControl(pControl->GetID()), pControl);
    }
    ExpectSane(m_bar);
  }
  // A control taken out and put back elsewhere is numbered there, and so
  // are the ones it passed.
  CTKControl* pMoved = Controls()->FindControl(2);
  // Remove gives up the collection's reference, which could be the last. The one added here keeps
  // the control alive in between and passes to the collection with InsertAt, so no release
  // follows.
  pMoved->InternalAddRef();
  Controls()->Remove(pMoved);
  EXPECT_EQ(pMoved->GetControls(), nullptr);
  Controls()->InsertAt(pMoved, 1);
  // Without 2 the bar is "7 3 4 1 5 8 6". Put back at index 1, it moves 3, 4 and 1 one place up
  // again, while 5, 8 and 6 return to their old places.
  EXPECT_EQ(Describe(), "7 2 3 4 1 5 8 6");
  for (int i = 0; i < Controls()->GetCount(); ++i) EXPECT_EQ(Controls()->GetAt(i)->GetIndex(), i);
  EXPECT_EQ(pMoved->GetParent(), &m_bar);
  ExpectSane(m_bar);
}

TEST_F(ControlsTest, CopiesLeaveTemporaryControlsOutAndCompareWithTheSnapshot) {
  Controls()->AddByType(TKControlType::Button, 1);
  Controls()->AddByType(TKControlType::Button, 2, CString(), -1, TRUE);
  Controls()->AddByType(TKControlType::Button, 3);
  EXPECT_TRUE(Controls()->IsChanged());  // never had a snapshot
  // The snapshot holds copies of the controls with ids 1 and 3; the temporary one is left out.
  Controls()->CreateOriginalControls();
  ASSERT_NE(Controls()->GetOriginalControls(), nullptr);
  EXPECT_TRUE(Controls()->GetOriginalControls()->IsOriginalControls());
  EXPECT_EQ(Controls()->GetOriginalControls()->GetCount(), 2);
  // The bar has three controls and the snapshot two, yet they count as equal, so the comparison
  // passes over temporary controls too.
  EXPECT_FALSE(Controls()->IsChanged());

  // The duplicate comes with a reference that the test holds and gives back at the end, and with a
  // snapshot of its own.
  CTKControls* pDuplicate = Controls()->Duplicate();
  EXPECT_EQ(pDuplicate->GetCount(), 2);
  EXPECT_TRUE(pDuplicate->IsEqual(Controls()));
  ASSERT_NE(pDuplicate->GetOriginalControls(), nullptr);

  // Index 2 is the control with id 3, since the temporary one still stands at index 1.
  Controls()->GetAt(2)->SetCaption(u"Changed");
  EXPECT_TRUE(Controls()->IsChanged());
  // The duplicate has controls of its own, so the new caption does not reach it.
  EXPECT_FALSE(pDuplicate->IsEqual(Controls()));

  TestBar other;
  // Copy fills a collection that already belongs to a bar, so the new controls must have that bar
  // as their parent, not the source's.
  other.GetControls()->Copy(pDuplicate);
  EXPECT_TRUE(other.GetControls()->IsEqual(pDuplicate));
  EXPECT_NE(other.GetControls()->GetOriginalControls(), nullptr);
  EXPECT_EQ(other.GetControls()->GetAt(0)->GetParent(), &other);
  ExpectSane(other);
  pDuplicate->InternalRelease();
}

}  // namespace
