// Shared command actions: what linking does to a control, the id-sorted
// list and the ids it refuses, and a caption change reaching every bar
// that shows the command.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/commandbars/commandbarsres.h"

namespace {

using cbtest::CommandBarsFixture;
using cbtest::TestBar;

// Fixture whose command bars already have actions enabled when a test begins. As a member,
// m_commandBars outlives the bars and controls that the tests declare locally, so the action list
// is still there when those are destroyed.
class ControlActionTest : public CommandBarsFixture {
 protected:
  void SetUp() override {
    CommandBarsFixture::SetUp();
    m_commandBars.EnableActions();
  }
  CTKCommandBars m_commandBars;
};

// Counts what its action tells it.
class ActionControl : public CTKControl {
 public:
  void OnActionChanging(int nProperty) override { m_changing.push_back(nProperty); }
  // Passes the call on after recording it, so the control still reacts to the change as an
  // ordinary one does. The recording therefore does not disturb what the tests check.
  void OnActionChanged(int nProperty) override {
    m_changed.push_back(nProperty);
    CTKControl::OnActionChanged(nProperty);
  }
  std::vector<int> m_changing;
  std::vector<int> m_changed;
};

TEST_F(ControlActionTest, TwoBarsShareOneActionAndBothRelayOutOnACaptionChange) {
  TestBar first, second;
  first.SetCommandBars(&m_commandBars);
  second.SetCommandBars(&m_commandBars);
  auto* pMenuItem = new ActionControl();
  auto* pButton = new ActionControl();
  // Adding a control with an id to a bar that knows its command bars is what links it; no
  // SetAction is needed. The second control with id 800 finds the action made for the first, so
  // the list holds one.
  first.GetControls()->Add(pMenuItem, 800);
  second.GetControls()->Add(pButton, 800);
  ASSERT_NE(pMenuItem->GetAction(), nullptr);
  EXPECT_EQ(pMenuItem->GetAction(), pButton->GetAction());
  EXPECT_EQ(m_commandBars.GetActions()->GetCount(), 1);
  first.OnIdleUpdate();
  second.OnIdleUpdate();

  CTKControlAction* pAction = pMenuItem->GetAction();
  pAction->SetCaption(u"&Print\tCtrl+P");
  EXPECT_EQ(pAction->GetCaption(), CString(u"&Print"));
  EXPECT_TRUE(first.IsLayoutDirty());
  EXPECT_TRUE(second.IsLayoutDirty());
  EXPECT_EQ(pMenuItem->GetCaption(), CString(u"&Print"));
  EXPECT_EQ(pButton->GetCaption(), CString(u"&Print"));
  // Caption stands alone in the lists checked here: the shortcut text that came in with the tab is
  // not reported as a change of its own.
  const std::vector<int> caption = {static_cast<int>(TKActionProperty::Caption)};
  EXPECT_EQ(pMenuItem->m_changing, caption);
  EXPECT_EQ(pButton->m_changed, caption);

  // The same caption again: nobody hears of it.
  first.OnIdleUpdate();
  pAction->SetCaption(u"&Print");
  EXPECT_FALSE(first.IsLayoutDirty());
  EXPECT_EQ(pButton->m_changed.size(), 1u);
  ExpectSane(first);
  ExpectSane(second);
  ExpectSane(m_commandBars.GetActions());
}

TEST_F(ControlActionTest, LinkingEmptiesTheControlsTextsAndUnlinkingDoesNotBringThemBack) {
  CTKControlAction* pAction = m_commandBars.CreateAction(801);
  CTKControl control;
  control.SetID(5);
  control.SetCaption(u"Mine\tCtrl+M");
  control.SetTooltip(u"My tip");
  control.SetDescription(u"My description");
  control.SetCategory(u"Mine");
  // The control now has two shortcut texts, the automatic "Ctrl+M" from the caption's tab and this
  // one of its own. Linking empties the second, which is why "Ctrl+M" shows through afterwards.
  control.SetShortcutText(u"Ctrl+Q");
  control.SetKeyboardTip(u"M");
  control.SetEnabled(0);
  control.SetChecked(1);

  control.SetAction(pAction);
  EXPECT_EQ(control.GetID(), 801);
  EXPECT_EQ(control.GetEnabled(), 1);  // -1: the action's
  EXPECT_EQ(control.GetChecked(), 0);
  EXPECT_EQ(control.GetCategory(), CString());
  EXPECT_EQ(control.GetKeyboardTip(), CString());
  EXPECT_EQ(control.GetDescription(), CString());
  // The automatic shortcut text is not the control's own text: it stays.
  EXPECT_EQ(control.GetShortcutText(), CString(u"Ctrl+M"));
  // Without its own caption it shows the action's, else the action's tooltip.
  EXPECT_EQ(control.GetCaption(), CString());
  pAction->SetTooltip(u"Action tip");
  EXPECT_EQ(control.GetCaption(), CString(u"Action tip"));
  EXPECT_EQ(control.GetTooltip(), CString(u"Action tip"));
  pAction->SetCaption(u"Action");
  EXPECT_EQ(control.GetCaption(), CString(u"Action"));
  pAction->SetShortcutText(u"F9");
  // The action's shortcut text comes before the automatic one, so "F9" now covers "Ctrl+M".
  EXPECT_EQ(control.GetShortcutText(), CString(u"F9"));

  control.SetAction(pAction);  // linked again: still once
  EXPECT_EQ(pAction->GetControlCount(), 1);

  control.SetAction(nullptr);
  EXPECT_EQ(pAction->GetControlCount(), 0);
  // The 0 and 1 set before linking are lost for good: once unlinked, the control reads as enabled
  // and unchecked.
  EXPECT_EQ(control.GetEnabled(), 1);
  EXPECT_EQ(control.GetChecked(), 0);
  EXPECT_EQ(control.GetCaption(), CString());
  EXPECT_EQ(control.GetTooltip(), CString());
  ExpectSane(m_commandBars.GetActions());
}

TEST_F(ControlActionTest, RemovingAControlOrEmptyingTheListUnlinks) {
  TestBar bar;
  bar.SetCommandBars(&m_commandBars);
  CTKControl* pControl = bar.GetControls()->AddByType(TKControlType::Button, 802);
  // An extra reference keeps the control alive after the bar lets go of it, so that its link can
  // still be looked at. It is given back below.
  pControl->InternalAddRef();
  CTKControlAction* pAction = pControl->GetAction();
  ASSERT_NE(pAction, nullptr);
  bar.GetControls()->Remove(pControl);
  EXPECT_EQ(pControl->GetAction(), nullptr);
  EXPECT_EQ(pAction->GetControlCount(), 0);
  pControl->InternalRelease();

  CTKControl* pOther = bar.GetControls()->AddByType(TKControlType::Button, 803);
  ASSERT_NE(pOther->GetAction(), nullptr);
  // The unlinking also works from the action's side: the control stays in its bar and falls back
  // to being enabled on its own.
  m_commandBars.GetActions()->RemoveAll();
  EXPECT_EQ(pOther->GetAction(), nullptr);
  EXPECT_EQ(pOther->GetEnabled(), 1);
  EXPECT_EQ(m_commandBars.GetActions()->GetCount(), 0);
  ExpectSane(bar);
}

TEST_F(ControlActionTest, OnlyIdsFrom1To0xFFFFFFEHaveActions) {
  CTKControlActions* pActions = m_commandBars.GetActions();
  struct Case {
    int nId;
    bool bAction;
  } cases[] = {{0, false},       {-1, false}, {INT_MIN, false},   {0x0FFFFFFF, false},
               {INT_MAX, false}, {1, true},   {0x0FFFFFFE, true}, {40001, true}};
  for (const Case& c : cases) {
    // The list keeps growing from row to row, so each row compares with the count it found and not
    // with a fixed number.
    const int nCount = pActions->GetCount();
    CTKControlAction* pAction = pActions->CreateAction(c.nId);
    EXPECT_EQ(pAction != nullptr, c.bAction) << c.nId;
    EXPECT_EQ(pActions->FindAction(c.nId), pAction) << c.nId;
    EXPECT_EQ(pActions->GetCount(), nCount + (c.bAction ? 1 : 0)) << c.nId;
    // Even one inserted by hand is never found.
    auto* pInserted = new CTKControlAction(pActions);
    CTKControl probe;
    probe.SetID(c.nId);
    // The new action was given no id, so it can get the row's id only from this probe. The probe
    // is unlinked again before the insertion because it is destroyed at the end of the pass, while
    // the action stays in the list.
    pInserted->AddControl(&probe);
    probe.SetAction(nullptr);
    pActions->Insert(pInserted);
    // For an accepted id the list now holds two actions with the same id, so finding one there is
    // expected and just the refused ids are checked.
    if (!c.bAction) {
      EXPECT_EQ(pActions->FindAction(c.nId), nullptr) << c.nId;
    }
  }
  ExpectSane(pActions);
  // Without actions the command bars make none.
  m_commandBars.EnableActions(FALSE);
  EXPECT_EQ(m_commandBars.CreateAction(900), nullptr);
}

TEST_F(ControlActionTest, TheListStaysSortedAndFindsTheFirstOfEqualIds) {
  CTKControlActions* pActions = m_commandBars.GetActions();
  for (int nId : {50, 10, 30, 20, 40}) pActions->CreateAction(nId);
  EXPECT_EQ(pActions->CreateAction(30), pActions->FindAction(30));  // no second one
  ASSERT_EQ(pActions->GetCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pActions->GetAt(i)->GetID(), (i + 1) * 10);
  bool bThrown = false;
  try {
    // With five actions the last valid index is 4, so 5 is the first one outside.
    pActions->GetAt(5);
  } catch (CInvalidArgException* e) {
    // MFC throws its exceptions as pointers, so the handler has to free this one with Delete.
    e->Delete();
    bThrown = true;
  }
  EXPECT_TRUE(bThrown);
  ExpectSane(pActions);

  // Whatever the order of making, the list is in id order after every new
  // action, and every action made is the one found for its id.
  for (const std::vector<int>& order : std::vector<std::vector<int>>{
           {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}, {4, 1, 7, 2, 9, 6, 3, 8, 5}, {5, 6, 4, 7, 3, 8, 2, 9, 1}}) {
    // Each order starts with an empty list. The list can be used directly here although
    // EnableActions was not called on these command bars.
    CTKCommandBars bars;
    CTKControlActions* pList = bars.GetActions();
    // Indexed by id, so slot 0 stays unused. A slot is null until its id has been made.
    std::vector<CTKControlAction*> made(10, nullptr);
    for (int nId : order) {
      made[nId] = pList->CreateAction(nId);
      for (int i = 1; i < pList->GetCount(); ++i)
        EXPECT_LT(pList->GetAt(i - 1)->GetID(), pList->GetAt(i)->GetID()) << "made " << nId;
      // Ids not made yet are looked up too and have to give null: after 4 and 1, a search for 2
      // falls between them and finds nothing.
      for (int n = 1; n < 10; ++n) EXPECT_EQ(pList->FindAction(n), made[n]) << "made " << nId << ", found " << n;
    }
    EXPECT_EQ(pList->GetCount(), static_cast<int>(order.size()));
    ExpectSane(pList);
  }
}

TEST_F(ControlActionTest, ANewActionTakesItsIdsPromptWithoutCaptionFallback) {
  // The id's string has no third part. A control would show the tooltip "Close" as its caption,
  // but an action leaves its caption empty.
  CTKControlAction* pAction = m_commandBars.CreateAction(TK_ID_TOOLBAR_HIDE);
  EXPECT_EQ(pAction->GetTooltip(), CString(u"Close"));
  EXPECT_EQ(pAction->GetDescription(), CString());
  EXPECT_EQ(pAction->GetCaption(), CString());  // no part 2: the caption stays empty
  pAction->SetPrompt(u"Prints\nPrint\nP&rint it\nR");
  EXPECT_EQ(pAction->GetCaption(), CString(u"P&rint it"));
  EXPECT_EQ(pAction->GetKeyboardTip(), CString(u"R"));
  pAction->SetPrompt(u"Other\nOther\nOther\nO");  // only empty ones are filled
  EXPECT_EQ(pAction->GetCaption(), CString(u"P&rint it"));
  EXPECT_EQ(pAction->GetKeyboardTip(), CString(u"R"));
}

TEST_F(ControlActionTest, APromptFillsTheDescriptionTooltipCaptionAndKeyTip) {
  // An id with no string of its own: the action has only the prompt given.
  struct Case {
    const char16_t* prompt;
    const char16_t* description;
    const char16_t* tooltip;
    const char16_t* caption;
    const char16_t* keyTip;
  };
  const Case cases[] = {
      {u"Saves the task", u"Saves the task", u"Saves the task", u"", u""},
      {u"Saves the task\nSave", u"Saves the task", u"Save", u"", u""},
      {u"Saves the task\nSave\n&Save task", u"Saves the task", u"Save", u"&Save task", u""},
      {u"Saves the task\nSave\n&Save task\nS", u"Saves the task", u"Save", u"&Save task", u"S"},
      {u"\nSave\n\nS", u"", u"Save", u"", u"S"},
      {u"A\nB\nC\nD\nE", u"A", u"B", u"C", u"D\nE"},
  };
  int nId = 30001;
  for (const Case& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(CString(c.prompt)));
    // A new id for each row gives an action with empty texts. This matters because a caption or
    // key tip already filled would not be replaced by the next prompt.
    CTKControlAction* pAction = m_commandBars.CreateAction(nId++);
    ASSERT_NE(pAction, nullptr);
    // Makes sure that the id really brought no string of its own, which would spoil the row.
    ASSERT_EQ(pAction->GetTooltip(), CString());
    pAction->SetPrompt(c.prompt);
    EXPECT_EQ(pAction->GetDescription(), CString(c.description));
    EXPECT_EQ(pAction->GetTooltip(), CString(c.tooltip));
    EXPECT_EQ(pAction->GetCaption(), CString(c.caption));
    EXPECT_EQ(pAction->GetKeyboardTip(), CString(c.keyTip));
  }
}

TEST_F(ControlActionTest, CustomiseModeEnablesEveryLinkedControl) {
  TestBar bar;
  bar.SetCommandBars(&m_commandBars);
  CTKControl* pControl = bar.GetControls()->AddByType(TKControlType::Button, 804);
  pControl->GetAction()->SetEnabled(FALSE);
  EXPECT_EQ(pControl->GetEnabled(), 0);
  m_commandBars.SetCustomizeMode(TRUE);
  EXPECT_EQ(pControl->GetEnabled(), 1);
  // The action itself answers TRUE in this mode although it was set to FALSE, and the control
  // merely passes that on.
  EXPECT_TRUE(pControl->GetAction()->GetEnabled());
  m_commandBars.SetCustomizeMode(FALSE);
}

}  // namespace
