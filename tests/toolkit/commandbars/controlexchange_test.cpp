// The stored form of a bar's controls: what a round trip through an archive
// keeps (actions, the sub-menus' own titles, every setting), and stores that
// are damaged, which change nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "tests/toolkit/commandbars/cbtest_support.h"
#include "tests/support/temp_home.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using cbtest::CommandBarsFixture;
using cbtest::LoadControls;
using cbtest::SiteWnd;
using cbtest::StoreControls;
using cbtest::TestBar;
using pvtest::TempFolder;

// One command bars object, with its actions on, serves the bars of a test, so a control loaded
// into a bar can be tied to an action that is already there. The member order matters: m_bar is
// destroyed first, then the command bars it points at, and the site last.
class ControlExchangeTest : public CommandBarsFixture {
 protected:
  ControlExchangeTest() {
    m_commandBars.SetSite(&m_site);
    m_commandBars.EnableActions();
    m_bar.SetCommandBars(&m_commandBars);
  }
  // The controls' stored bytes.
  static std::vector<BYTE> Store(CTKControls* pControls) { return StoreControls(pControls); }
  // Loads the bytes into the controls; FALSE when the load was refused.
  static bool Load(CTKControls* pControls, const std::vector<BYTE>& bytes) { return LoadControls(pControls, bytes); }

  SiteWnd m_site;
  CTKCommandBars m_commandBars;
  TestBar m_bar;
};

// The same menu is loaded, stored, dropped and read back, and the actions are compared by identity
// as well as by number. Ids 100 and 110 sit in the sub-menus' own bars and 120 on the bar itself,
// which makes three actions but also three controls on m_bar: two popups and a button.
TEST_F(ControlExchangeTest, AReloadedMenuKeepsItsActionsAndTheSubMenusTitles) {
  CMenu file, edit, menu;
  file.CreatePopupMenu();
  file.AppendMenu(MF_STRING, 100, u"&New");
  edit.CreatePopupMenu();
  edit.AppendMenu(MF_STRING, 110, u"&Undo");
  menu.CreatePopupMenu();
  // Detach hands the sub-menu's handle to the parent menu. Without it the CMenu objects would
  // destroy the sub-menus a second time when they go out of scope, since menu.DestroyMenu below
  // takes its sub-menus with it.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), u"&File");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.Detach()), u"&Edit");
  menu.AppendMenu(MF_STRING, 120, u"&Window");
  CTKControls* pControls = m_bar.GetControls();
  // A hundred loads of one menu must not pile up actions. The count of 3 expected after the round
  // trip holds only if each load finds the actions of ids 100, 110 and 120 again instead of adding
  // new ones.
  for (int i = 0; i < 100; ++i) {
    pControls->RemoveAll();
    ASSERT_TRUE(pControls->LoadMenu(&menu));
  }
  menu.DestroyMenu();
  // Taken before the store so that the loaded Window button can be compared with this very object.
  // An equal but newly made action would fail the check on the third control.
  CTKControlAction* pWindowAction = m_commandBars.FindAction(120);
  ASSERT_NE(pWindowAction, nullptr);

  const std::vector<BYTE> bytes = Store(pControls);
  pControls->RemoveAll();
  ASSERT_TRUE(Load(pControls, bytes));

  // New, Undo (in the sub-menus' bars) and Window.
  EXPECT_EQ(m_commandBars.GetActions()->GetCount(), 3);
  ASSERT_EQ(pControls->GetCount(), 3);
  const char16_t* titles[] = {u"&File", u"&Edit", u"&Window"};
  // A sub-menu has no command id, hence -1, and no action to take a caption from. Its title
  // therefore has to travel in the store with the control itself.
  const int ids[] = {-1, -1, 120};
  for (int i = 0; i < 3; ++i) {
    CTKControl* pControl = pControls->GetAt(i);
    EXPECT_EQ(pControl->GetCaption(), CString(titles[i])) << i;
    EXPECT_EQ(pControl->GetID(), ids[i]) << i;
    EXPECT_EQ(pControl->GetType(), i < 2 ? TKControlType::Popup : TKControlType::Button) << i;
  }
  EXPECT_EQ(pControls->GetAt(0)->GetAction(), nullptr);
  EXPECT_EQ(pControls->GetAt(2)->GetAction(), pWindowAction);
  ExpectSane(m_bar);
  ExpectSane(m_commandBars.GetActions());
}

TEST_F(ControlExchangeTest, EverySettingSurvivesARoundTrip) {
  // Both bars of this test hang on the same command bars. With actions off, the loaded control
  // cannot get its settings from an action it shares with the first one, so what it has came
  // through the bytes.
  m_commandBars.EnableActions(FALSE);
  CTKControls* pControls = m_bar.GetControls();
  CTKControl* pControl = pControls->AddByType(TKControlType::CheckBox, 300);
  pControl->SetCaption(u"&Bold\tCtrl+B");
  pControl->SetTooltip(u"Bold");
  pControl->SetDescription(u"Makes the text bold");
  pControl->SetParameter(u"param");
  pControl->SetCategory(u"Format");
  pControl->SetCustomCaption(u"B&old");
  pControl->SetKeyboardTip(u"1");
  pControl->SetShortcutTextAuto(u"Ctrl+Shift+B");
  pControl->SetIconId(301);
  pControl->SetHelpId(302);
  pControl->SetTag(303);
  pControl->SetFlags(kTKControlFlagRightAlign | kTKControlFlagWrapRow);
  pControl->SetHideFlags(kTKHideCustomize);
  pControl->SetBeginGroup(TRUE);
  pControl->SetStyle(TKButtonStyle::IconAndCaption);
  pControl->SetCustomStyle(TKButtonStyle::Caption);
  pControl->SetWidth(80);
  pControl->SetHeight(30);
  pControl->SetExecuteOnPressInterval(250);
  pControl->SetIconSize(CSize(24, 24));
  pControl->SetDefaultItem(TRUE);
  pControl->SetCloseSubMenuOnClick(FALSE);
  // The template ids are the map's keys and the value 0 carries nothing. After the load the checks
  // look at the number of entries, one in each map.
  pControl->GetDocTemplatesAssigned().SetAt(128, 0);
  pControl->GetDocTemplatesExcluded().SetAt(129, 0);
  pControls->AddByType(TKControlType::Button, 304, CString(), -1, TRUE);  // temporary: not stored
  // The originals are copied after the settings are made and while the temporary button is on the
  // bar. The loaded bar must come back with one control and with one original control.
  pControls->CreateOriginalControls();

  TestBar other;
  other.SetCommandBars(&m_commandBars);
  ASSERT_TRUE(Load(other.GetControls(), Store(pControls)));
  ASSERT_EQ(other.GetControlCount(), 1);
  CTKControl* pLoaded = other.GetControl(0);
  EXPECT_TRUE(pLoaded->IsEqual(pControl));
  // The comparisons are worked out while the table is built, and the loop then reports them by
  // name. One lost setting therefore shows which one it was, and the settings after it are still
  // checked.
  struct Check {
    const char* name;
    bool equal;
  } checks[] = {
      {"shortcut", pLoaded->GetShortcutText() == pControl->GetShortcutText()},
      {"shortcut auto", pLoaded->GetShortcutTextAuto() == CString(u"Ctrl+Shift+B")},
      {"category", pLoaded->GetCategory() == CString(u"Format")},
      {"keyboard tip", pLoaded->GetKeyboardTip() == CString(u"1")},
      {"help id", pLoaded->GetHelpId() == 302},
      {"tag", pLoaded->GetTag() == 303u},
      {"height", pLoaded->GetHeight() == 30},
      {"interval", pLoaded->GetExecuteOnPressInterval() == 250},
      {"icon size", pLoaded->GetIconSizeField() == CSize(24, 24)},
      {"default item", pLoaded->GetDefaultItem() == TRUE},
      {"close on click", pLoaded->GetCloseSubMenuOnClick() == FALSE},
      {"assigned", pLoaded->GetDocTemplatesAssigned().GetCount() == 1},
      {"excluded", pLoaded->GetDocTemplatesExcluded().GetCount() == 1},
      {"original controls",
       other.GetControls()->GetOriginalControls() && other.GetControls()->GetOriginalControls()->GetCount() == 1},
  };
  for (const Check& c : checks) EXPECT_TRUE(c.equal) << c.name;
  ExpectSane(other);
}

// A store that does not load whole (cut short, or holding a value no
// control can take) is refused, and the bar keeps the controls it had.
TEST_F(ControlExchangeTest, ADamagedStoreChangesNothing) {
  CTKControls* pControls = m_bar.GetControls();
  pControls->AddByType(TKControlType::Button, 400)->SetCaption(u"Keep");
  pControls->AddByType(TKControlType::Button, 401)->SetCaption(u"Me");

  TestBar source;
  source.SetCommandBars(&m_commandBars);
  source.GetControls()->AddByType(TKControlType::Button, 500)->SetCaption(u"New");
  source.GetControls()->AddByType(TKControlType::Button, 501)->SetCaption(u"Newer");
  const std::vector<BYTE> good = Store(source.GetControls());
  // Each bad store has one fault, put into the second control and taken out before the next: type
  // 99 goes back to Button and width -5 to 0 before the custom style is spoilt. As the first
  // control stays readable, a load that added controls while reading would leave it behind on the
  // bar.
  source.GetControls()->GetAt(1)->SetType(static_cast<TKControlType>(99));
  const std::vector<BYTE> badType = Store(source.GetControls());
  source.GetControls()->GetAt(1)->SetType(TKControlType::Button);
  source.GetControls()->GetAt(1)->SetWidth(-5);
  const std::vector<BYTE> badWidth = Store(source.GetControls());
  source.GetControls()->GetAt(1)->SetWidth(0);
  source.GetControls()->GetAt(1)->SetCustomStyle(static_cast<TKButtonStyle>(9));
  const std::vector<BYTE> badCustomStyle = Store(source.GetControls());

  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"cut short", std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"type 99", badType},
      {"negative width", badWidth},
      {"custom style 9", badCustomStyle},
  };
  // The cases run against the same bar without resetting it, so a control that one refused load
  // left behind would also upset the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(pControls, c.bytes));
    ASSERT_EQ(pControls->GetCount(), 2);
    EXPECT_EQ(pControls->GetAt(0)->GetCaption(), CString(u"Keep"));
    EXPECT_EQ(pControls->GetAt(1)->GetCaption(), CString(u"Me"));
  }
  // Ids 400 and 401 from the bar and 500 and 501 from the source make four. The refused loads must
  // not have added an action or taken one away.
  EXPECT_EQ(m_commandBars.GetActions()->GetCount(), 4);
  ExpectSane(m_bar);
  ExpectSane(m_commandBars.GetActions());
}

// A keyed store keeps each control in a section of its own: an entry of a
// class the program does not make, or one the count names and the store
// lacks, is dropped and its neighbours load. The collection counts the
// entries of a class it could not make, for its owner to keep the store.
TEST_F(ControlExchangeTest, AKeyedStoreDropsTheEntriesItCannotReadAndKeepsTheOthers) {
  TempFolder folder("controls");
  const std::string path = folder.path() + "/controls.ini";
  const CString strPath(pv::Utf8ToUtf16(path).c_str());
  // One function serves both directions, chosen by bLoading. The exchange object is made anew for
  // each call and is gone when the call returns, before the test opens the file itself.
  auto exchange = [&](CTKControls* pControls, BOOL bLoading) {
    CTKPropExchangeIniFile px(bLoading, nullptr, u"Controls");
    px.AssignFile(strPath);
    pControls->DoPropExchange(&px);
  };
  TestBar source;
  source.SetCommandBars(&m_commandBars);
  for (int nId : {500, 501, 502}) source.GetControls()->AddByType(TKControlType::Button, nId)->SetCaption(u"B");
  exchange(source.GetControls(), FALSE);
  std::string stored;
  {
    std::ifstream in(path);
    stored.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Works on a copy of the stored text and changes the first match, so the cases do not build on
  // one another. It uses EXPECT because a fatal assertion cannot stand in a function that returns
  // a value; text that is not found gives back the store unchanged and a failure.
  auto replaced = [&stored](const std::string& from, const std::string& to) {
    std::string text = stored;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Sections are numbered from 0, so Control1 is the control with id 501 and its loss leaves 500
  // and 502. An entry that is simply absent, as with a count of 10000 or a renamed section, adds
  // nothing to nUnknown; an entry naming a class that cannot be made adds 1.
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> ids;
    int nUnknown;
  } cases[] = {
      {"as stored", stored, {500, 501, 502}, 0},
      {"a count of 10000", replaced("Count=3", "Count=10000"), {500, 501, 502}, 0},
      {"an entry of an unknown class", replaced("[Controls\\Control1]\n", "[Controls\\Control1]\nClass=CTKNoSuchControl\n"),
       {500, 502}, 1},
      {"an entry missing in the middle", replaced("[Controls\\Control1]", "[Controls\\Elsewhere]"), {500, 502}, 0},
  };
  // The file is written over for each case, in a block that closes the stream before the load
  // opens it. A fresh bar takes the result, so the ids listed come from this store alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(path, std::ios::trunc);
      out << c.text;
    }
    TestBar target;
    target.SetCommandBars(&m_commandBars);
    exchange(target.GetControls(), TRUE);
    std::vector<int> ids;
    for (int i = 0; i < target.GetControls()->GetCount(); ++i) ids.push_back(target.GetControls()->GetAt(i)->GetID());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(target.GetControls()->GetUnknownOnLoad(), c.nUnknown);
    ExpectSane(target);
  }
}

}  // namespace
