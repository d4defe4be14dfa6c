// Resting the mouse in a menu: after the hover delay a sub-menu opens and
// another closes, unless hovering is off or the bars are locked; resting on
// an open sub-menu's item expands it after the re-expand delay.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/barwindow_support.h"
#include "toolkit/commandbars/popupbar.h"

namespace {

using cbtest::AttachSubMenu;
using cbtest::RowBar;
using cbtest::SubMenuBar;

// Moves the mouse over a tracked popup menu and checks which sub-menus open, close or expand as
// time advances. The fixture gives every test two sub-menu items and one plain item in a menu that
// is already tracking. A delay is split at its last millisecond to pin the exact moment of the
// change. Table-driven tests reuse that one menu, so each pass must end with the sub-menu closed
// and its setting undone or set again.
class BarHoverTest : public cbtest::BarWindowFixture {
 protected:
  BarHoverTest() : m_menu(TKBarType::Popup, TKBarPosition::Popup, &m_site) {
    m_pOpen = m_menu.Add(TKControlType::Popup, 0, u"&Open");
    m_pRecent = m_menu.Add(TKControlType::Popup, 0, u"&Recent");
    m_pExit = m_menu.Add(TKControlType::Button, 101, u"E&xit");
    m_pOpenMenu = AttachSubMenu(m_pOpen, 501);
    m_pRecentMenu = AttachSubMenu(m_pRecent, 502);
    // The menu is up, as a popup menu is once shown.
    m_menu.SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
  }
  void Rest(const CTKControl* pControl, unsigned ms) { RestOn(m_menu, pControl, ms); }

  RowBar m_menu;
  CTKControl* m_pOpen;
  CTKControl* m_pRecent;
  CTKControl* m_pExit;
  SubMenuBar* m_pOpenMenu;
  SubMenuBar* m_pRecentMenu;
};

TEST_F(BarHoverTest, ThreeHundredMillisecondsOpenASubMenuAndCloseAnother) {
  // 299 ms must leave the sub-menu closed; the single millisecond added next makes 300 and opens
  // it.
  Rest(m_pOpen, 299);
  EXPECT_FALSE(m_pOpenMenu->IsOpen());
  pv::test::AdvanceAndPump(1);
  // The menu already tracked: opening its sub-menu only changes its mode.
  ASSERT_TRUE(m_pOpenMenu->IsOpen());
  EXPECT_TRUE(m_pOpen->GetPopuped());
  EXPECT_EQ(m_menu.GetPopupedIndex(), m_pOpen->GetIndex());
  EXPECT_EQ(m_menu.GetTrackingMode(), TKTrackingMode::PopupOpen);
  ExpectSane(m_menu);

  Rest(m_pRecent, 300);  // another sub-menu takes its place
  EXPECT_FALSE(m_pOpenMenu->IsOpen());
  EXPECT_FALSE(m_pOpen->GetPopuped());
  EXPECT_TRUE(m_pRecentMenu->IsOpen());

  Rest(m_pExit, 300);  // a plain item closes it; the menu stays
  EXPECT_FALSE(m_pRecentMenu->IsOpen());
  // -1 means that no item has its sub-menu open, while tracking and the selection carry on.
  EXPECT_EQ(m_menu.GetPopupedIndex(), -1);
  EXPECT_TRUE(m_menu.IsTrackingMode());
  EXPECT_EQ(m_menu.GetSelected(), m_pExit->GetIndex());
  ExpectSane(m_menu);
}

TEST_F(BarHoverTest, NothingOpensWithHoverOffOrTheBarsLocked) {
  struct Case {
    const char* name;
    std::function<void(CTKCommandBar&)> set;
    std::function<void(CTKCommandBar&)> undo;
    bool bSelected;  // the item still becomes hot
  };
  // Declared outside the table so that a suspension begun by a case's set lasts through the rest,
  // until its undo calls End.
  CTKMouseManager::CSuspendScope suspend;
  const Case cases[] = {
      {"hover off", [](CTKCommandBar& bar) { bar.SetPopupOnHover(FALSE); },
       [](CTKCommandBar& bar) { bar.SetPopupOnHover(TRUE); }, true},
      {"a modal loop runs", [&suspend](CTKCommandBar&) { suspend = GetMouseManager()->Suspend(); },
       [&suspend](CTKCommandBar&) { suspend.End(); }, true},
      {"the tracked bars locked", [](CTKCommandBar&) { GetMouseManager()->LockTrackedBars(TRUE); },
       [](CTKCommandBar&) { GetMouseManager()->LockTrackedBars(FALSE); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(m_menu);
    // 1000 ms is far beyond the 300 ms delay, so a closed menu here is not merely a late one.
    Rest(m_pOpen, 1000);
    EXPECT_FALSE(m_pOpenMenu->IsOpen());
    // IsOpen alone would miss a sub-menu that opened and closed again during the wait.
    EXPECT_EQ(m_pOpenMenu->m_nPopups, 0);
    EXPECT_EQ(m_menu.GetSelected() == m_pOpen->GetIndex(), c.bSelected);
    // Undo comes before the move to Exit, so that the move runs under normal hovering; clearing
    // the selection then keeps this case's hot item out of the next check.
    c.undo(m_menu);
    Rest(m_pExit, 300);
    m_menu.SetSelected(-1);
  }
}

TEST_F(BarHoverTest, FiveSecondsOnAnOpenShortMenusItemExpandIt) {
  CTKCommandBars commandBars;
  commandBars.SetSite(&m_site);
  commandBars.EnableActions(FALSE);
  CTKCommandBarsOptions* pOptions = commandBars.GetCommandBarsOptions();
  // Together with 702 marked hidden, this makes Tools open as a short menu that has something left
  // to expand.
  pOptions->bAlwaysShowFullMenus = FALSE;
  pOptions->m_mapHiddenCommands.SetAt(702, TRUE);
  m_menu.SetCommandBars(&commandBars);
  // A real popup menu with one rarely used command.
  CTKControl* pTools = m_menu.Add(TKControlType::Popup, 0, u"&Tools");
  CTKPopupBar* pToolsMenu = CTKPopupBar::CreatePopupBar(&commandBars);
  pToolsMenu->GetControls()->AddByType(TKControlType::Button, 701)->SetCaption(u"&Options");
  pToolsMenu->GetControls()->AddByType(TKControlType::Button, 702)->SetCaption(u"&Macros");
  static_cast<CTKControlPopup*>(pTools)->SetCommandBar(pToolsMenu);
  // Gives up the creator's reference: from here pTools keeps the menu alive, and pToolsMenu is
  // only borrowed until pTools is removed.
  pToolsMenu->InternalRelease();

  struct Case {
    const char* name;
    BOOL bOption;
    bool bLeaveForSubMenu;
    bool bExpanded;
  } cases[] = {
      {"resting on the item", TRUE, false, true},
      {"moved into the sub-menu", TRUE, true, false},
      {"option off", FALSE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pOptions->bShowFullAfterDelay = c.bOption;
    // The first case expands the menu; without this reset the later cases could start expanded.
    GetMouseManager()->SetExpandedMenus(FALSE);
    Rest(pTools, 300);
    ASSERT_TRUE(pToolsMenu->IsVisible());
    ASSERT_TRUE(pToolsMenu->HasHiddenCommands());
    if (c.bLeaveForSubMenu) {
      // The control's rectangle is in the menu's client coordinates, but the mouse moves in screen
      // coordinates.
      CRect rc = pToolsMenu->GetControl(0)->GetRect();
      pToolsMenu->ClientToScreen(&rc);
      pv::test::MouseMove(rc.CenterPoint().x, rc.CenterPoint().y);
      pv::test::PumpUntilIdle();
    }
    // The count starts once the menu is open: 300 ms to open it, then 4999 + 1 = 5000 ms to expand
    // it.
    pv::test::AdvanceAndPump(4999);
    EXPECT_FALSE(pToolsMenu->IsExpanded());
    pv::test::AdvanceAndPump(1);
    EXPECT_EQ(pToolsMenu->IsExpanded() != FALSE, c.bExpanded);
    Rest(m_pExit, 300);
    ASSERT_FALSE(pToolsMenu->IsVisible());
  }
  // commandBars is local while m_menu belongs to the fixture, so the item and the pointer to
  // commandBars must both go before this scope ends.
  m_menu.GetControls()->Remove(pTools);
  m_menu.SetCommandBars(nullptr);
}

}  // namespace
