// The window list of the Window menu and the list of tool bars: what they
// insert each time their menu opens, and what clicking an item does.
#include <string>
#include <vector>

#include "platform/framework/afxframe.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controllists.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

TEST(NumberedMenuText, Table) {
  struct NumberCase {
    const char16_t* text;
    int nNumber;
    const char* expected;
  } cases[] = {
      {u"Report", 0, "Report"},     {u"R&D", 0, "R&&D"},
      {u"Report", 1, "&1 Report"},  {u"R&D", 3, "&3 R&&D"},
      {u"Report", 9, "&9 Report"},  {u"Report", 10, "1&0 Report"},
      {u"Report", 11, "11 Report"}, {u"Report", 120, "120 Report"},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(Narrow(FormatNumberedMenuText(c.text, c.nNumber)), c.expected) << c.nNumber;
  // Each of the first nine takes its own digit as mnemonic.
  for (int n = 1; n <= 9; ++n)
    EXPECT_EQ(Narrow(FormatNumberedMenuText(u"A&B", n)), "&" + std::to_string(n) + " A&&B") << n;
}

// The captions of a bar's controls that show.
std::vector<std::string> ShownCaptions(const CTKCommandBar* pBar) {
  std::vector<std::string> captions;
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (pBar->GetControl(i)->IsVisible()) captions.push_back(Narrow(pBar->GetControl(i)->GetCaption()));
  return captions;
}

CTKControl* ControlCaptioned(const CTKCommandBar* pBar, const char* caption) {
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (Narrow(pBar->GetControl(i)->GetCaption()) == caption) return pBar->GetControl(i);
  return nullptr;
}

// Clicks the control where the user sees it.
void ClickControl(const CTKCommandBar* pBar, const CTKControl* pControl) {
  CPoint pt = pControl->GetRect().CenterPoint();
  pBar->ClientToScreen(&pt);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
}

// ---- the window list ----

class WindowListTest : public CommandBarsFixture {
 protected:
  WindowListTest() : m_nFirstChildId(CTKControlWindowList::GetFirstMDIChildId()) {
    pv::test::SetScreen(1280, 800, 40);
    GetMouseManager()->SetHook(FALSE);
    GetMouseManager()->SetHook(TRUE);
    m_pFrame = new CMDIFrameWnd();
    m_pFrame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
    m_commandBars.SetSite(m_pFrame);
  }
  ~WindowListTest() override {
    CTKCommandBars::ClosePopups();
    if (::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    CTKControlWindowList::SetFirstMDIChildId(m_nFirstChildId);
  }
  HWND AddChild(const char16_t* title) {
    auto* pChild = new CMDIChildWnd();
    pChild->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, m_pFrame);
    return pChild->GetSafeHwnd();
  }
  // A Window menu: a command, then the list.
  CTKPopupBar* NewWindowMenu() {
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(&m_commandBars);
    pMenu->GetControls()->AddByType(TKControlType::Button, 7700)->SetCaption(u"&Cascade");
    pMenu->GetControls()->AddByType(TKControlType::Button, static_cast<int>(TK_ID_WINDOWLIST))->SetCaption(u"Windows");
    return pMenu;
  }
  HWND ActiveChild() const {
    return reinterpret_cast<HWND>(::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  }

  UINT m_nFirstChildId;
  pv::FakeClockScope m_clock;
  CMDIFrameWnd* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  CTKCommandBars m_commandBars;
};

TEST_F(WindowListTest, TwelveChildrenGiveNineNumberedItemsTheActiveChecked) {
  m_hwndFrame = m_pFrame->GetSafeHwnd();
  std::vector<HWND> children;
  const char16_t* titles[] = {u"Alpha", u"R&D",   u"Hidden", u"Delta",  u"Echo", u"Foxtrot",
                              u"Golf",  u"Hotel", u"India",  u"Juliet", u"Kilo", u"Lima"};
  for (const char16_t* title : titles) children.push_back(AddChild(title));
  ::ShowWindow(children[2], SW_HIDE);
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(children[1]), 0);
  ASSERT_EQ(ActiveChild(), children[1]);

  CTKPopupBar* pMenu = NewWindowMenu();
  ASSERT_TRUE(pMenu->PopupAt(100, 100));
  EXPECT_EQ(ShownCaptions(pMenu),
            (std::vector<std::string>{"&Cascade", "&1 Alpha", "&2 R&&D", "&3 Delta", "&4 Echo", "&5 Foxtrot", "&6 Golf",
                                      "&7 Hotel", "&8 India", "&9 Juliet"}));
  std::vector<int> checked;
  for (int i = 0; i < pMenu->GetControlCount(); ++i)
    if (pMenu->GetControl(i)->IsVisible() && pMenu->GetControl(i)->GetChecked() == 1) checked.push_back(i);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(Narrow(pMenu->GetControl(checked[0])->GetCaption()), "&2 R&&D");
  // A line starts the list, and each item tells what it does.
  CTKControl* pFirst = ControlCaptioned(pMenu, "&1 Alpha");
  ASSERT_NE(pFirst, nullptr);
  EXPECT_TRUE(pFirst->GetBeginGroup());
  EXPECT_EQ(Narrow(pFirst->GetDescription()), "Bring this window to the front");

  // Clicking an item brings that child to the front.
  ClickControl(pMenu, ControlCaptioned(pMenu, "&4 Echo"));
  EXPECT_EQ(ActiveChild(), children[4]);

  // Opened again, the list is made afresh: a closed child is gone.
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(children[0]), 0);
  ASSERT_TRUE(pMenu->PopupAt(100, 100));
  const std::vector<std::string> again = ShownCaptions(pMenu);
  ASSERT_EQ(again.size(), 10u);
  EXPECT_EQ(again[1], "&1 R&&D");
  EXPECT_EQ(again[9], "&9 Kilo");
  pMenu->SetTrackingMode(TKTrackingMode::Off);
  pMenu->InternalRelease();
}

TEST_F(WindowListTest, ChildrenWithIdsOfTheirOwnMoveTheFirstId) {
  m_hwndFrame = m_pFrame->GetSafeHwnd();
  // Two children given dialog ids from 1 on by hand.
  const HWND hwndOne = AddChild(u"One");
  const HWND hwndTwo = AddChild(u"Two");
  ::SetWindowLongPtr(hwndOne, GWLP_ID, 1);
  ::SetWindowLongPtr(hwndTwo, GWLP_ID, 2);
  CTKPopupBar* pMenu = NewWindowMenu();
  pMenu->GetControls()->AddByType(TKControlType::Button, 7701)->SetCaption(u"&Arrange");
  ASSERT_TRUE(pMenu->PopupAt(100, 100));
  EXPECT_EQ(CTKControlWindowList::GetFirstMDIChildId(), 1u);
  EXPECT_EQ(ShownCaptions(pMenu), (std::vector<std::string>{"&Cascade", "&1 One", "&2 Two", "&Arrange"}));
  // Laid out again, the list makes its items afresh and the command after
  // it stays, though its id lies above the first child id now.
  pMenu->SetTrackingMode(TKTrackingMode::Off);
  ASSERT_TRUE(pMenu->PopupAt(100, 100));
  EXPECT_EQ(ShownCaptions(pMenu), (std::vector<std::string>{"&Cascade", "&1 One", "&2 Two", "&Arrange"}));
  pMenu->SetTrackingMode(TKTrackingMode::Off);
  pMenu->InternalRelease();
}

// ---- the tool-bar list ----

class ToolbarListTest : public OwnerTest {
 protected:
  CTKPopupBar* NewListMenu() {
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    pMenu->GetControls()->AddByType(TKControlType::Button, 0xE800)->SetCaption(u"Toolbars");
    return pMenu;
  }
};

TEST_F(ToolbarListTest, ContextMenuListsTheBarsTheUserMayCloseThenCustomize) {
  m_pFrame->m_commands.insert(TK_ID_CUSTOMIZE);
  AddBar(u"Standard", TKBarPosition::Top, 100);
  CTKToolBar* pFixed = AddBar(u"Fixed", TKBarPosition::Top, 101);
  pFixed->SetCloseable(FALSE);
  CTKToolBar* pPrivate = AddBar(u"Private", TKBarPosition::Top, 102);
  pPrivate->SetContextMenuPresent(FALSE);
  CTKToolBar* pFormat = AddBar(u"F&ormat", TKBarPosition::Bottom, 103);
  pFormat->SetVisible(FALSE);

  CTKPopupBar* pMenu = m_pCommandBars->CreateToolBarsContextMenu();
  ASSERT_EQ(pMenu->GetControlCount(), 3);
  EXPECT_EQ(Narrow(pMenu->GetControl(0)->GetCaption()), "Standard");
  EXPECT_EQ(pMenu->GetControl(0)->GetChecked(), 1);
  EXPECT_EQ(Narrow(pMenu->GetControl(1)->GetCaption()), "F&&ormat");
  EXPECT_EQ(pMenu->GetControl(1)->GetChecked(), 0);
  EXPECT_EQ(pMenu->GetControl(2)->GetID(), static_cast<int>(TK_ID_CUSTOMIZE));
  EXPECT_TRUE(pMenu->GetControl(2)->GetBeginGroup());
  pMenu->InternalRelease();

  // Without a Customize handler the menu ends with the bars.
  m_pFrame->m_commands.clear();
  pMenu = m_pCommandBars->CreateToolBarsContextMenu();
  EXPECT_EQ(pMenu->GetControlCount(), 2);
  pMenu->InternalRelease();
}

TEST_F(ToolbarListTest, ClickingAnItemTogglesItsBarAndABarThatWentIsIgnored) {
  // Bars with ids and bars without: each item still names its own bar.
  for (int nFirstId : {0, 300}) {
    SCOPED_TRACE(nFirstId);
    const auto id = [nFirstId](int n) { return nFirstId ? nFirstId + n : 0; };
    CTKToolBar* pFirst = AddBar(u"First", TKBarPosition::Top, id(1));
    CTKToolBar* pSecond = AddBar(u"Second", TKBarPosition::Top, id(2));
    CTKToolBar* pThird = AddBar(u"Third", TKBarPosition::Top, id(3));
    CTKPopupBar* pMenu = NewListMenu();

    // The menu lists all three; then the first bar goes while it is open.
    ASSERT_TRUE(pMenu->PopupAt(300, 300));
    EXPECT_EQ(ShownCaptions(pMenu), (std::vector<std::string>{"First", "Second", "Third"}));
    m_pCommandBars->Remove(pFirst);
    ClickControl(pMenu, ControlCaptioned(pMenu, "Third"));
    EXPECT_FALSE(pThird->IsVisible()) << "the item names its own bar, wherever it moved in the list";
    EXPECT_TRUE(pSecond->IsVisible());

    // Open again; now the second bar goes, and its item does nothing.
    ASSERT_TRUE(pMenu->PopupAt(300, 300));
    EXPECT_EQ(ShownCaptions(pMenu), (std::vector<std::string>{"Second", "Third"}));
    CTKControl* pThirdItem = ControlCaptioned(pMenu, "Third");
    EXPECT_EQ(pThirdItem->GetChecked(), 0) << "the check mark follows the bar";
    m_pCommandBars->Remove(pSecond);
    ClickControl(pMenu, ControlCaptioned(pMenu, "Second"));
    EXPECT_FALSE(pThird->IsVisible());
    EXPECT_EQ(m_pCommandBars->GetCount(), 1);
    EXPECT_FALSE(pMenu->IsTrackingMode()) << "the click closed the menu";
    pMenu->InternalRelease();
    m_pCommandBars->RemoveAll();
  }
}

// ---- the placeholders themselves ----

TEST_F(ToolbarListTest, MenusMakePlaceholdersThatShowAsThemselvesWhileCustomising) {
  AddBar(u"Standard", TKBarPosition::Top);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, TK_ID_WINDOWLIST, u"Windows");
  menu.AppendMenu(MF_STRING, 0xE800, u"Toolbars");
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  pMenu->GetControls()->LoadMenu(&menu);
  ASSERT_EQ(pMenu->GetControlCount(), 2);
  EXPECT_NE(dynamic_cast<CTKControlWindowList*>(pMenu->GetControl(0)), nullptr);
  EXPECT_NE(dynamic_cast<CTKControlToolbars*>(pMenu->GetControl(1)), nullptr);

  struct ModeCase {
    BOOL bCustomize;
    std::vector<std::string> shown;
  } cases[] = {
      // The frame is no MDI frame: the window list shows as itself too.
      {FALSE, {"Windows", "Standard"}},
      {TRUE, {"Windows", "Toolbars"}},
      {FALSE, {"Windows", "Standard"}},
  };
  for (const ModeCase& c : cases) {
    m_pCommandBars->SetCustomizeMode(c.bCustomize);
    pMenu->CalcDynamicLayout(0, 0);
    EXPECT_EQ(ShownCaptions(pMenu), c.shown) << c.bCustomize;
    EXPECT_EQ(pMenu->GetControlCount(), c.bCustomize ? 2 : 3);
  }
  m_pCommandBars->SetCustomizeMode(FALSE);
  pMenu->InternalRelease();
}

}  // namespace
}  // namespace cbtest
