// The ribbon's system button and its application menu, as a user meets
// them: the button made from the menu the ribbon loads, its faces, the menu
// with its foot buttons and recent files (numbered, pinnable), and what a
// double click on the button does.
#include <string>
#include <vector>

#include "platform/framework/afxapp.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "tests/toolkit/ribbon/ribbon_system_support.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/pinablerecentfilelist.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"

namespace ribbontest {
namespace {

constexpr int kFirstFile = CTKRibbonControlSystemRecentFileList::kFirstFileId;
constexpr COLORREF kEdgeShadow = RGB(10, 20, 30);
constexpr COLORREF kListBackground = RGB(240, 250, 200);
// The head of the upright pin (ribbonpin.py): only a pinned entry shows it
// at this point of the picture.
constexpr COLORREF kPinHead = RGB(60, 110, 200);

class RibbonSystemTest : public RibbonTest {
 protected:
  RibbonSystemTest() {
    // The site answers for the menu's special items, as a program does.
    m_pFrame->m_handlers[TK_CBM_CREATECONTROL] = [](WPARAM, LPARAM lParam) -> LRESULT {
      auto* pRequest = reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam);
      if (CreateSystemMenuControl(pRequest)) return 1;
      if (pRequest->nID == static_cast<int>(ID_SYS_OPEN)) {
        // "Open" drops down a side page of two commands.
        CTKControlPopup* pOpen = CTKControlPopup::CreateControlPopup(TKControlType::SplitButtonPopup);
        CTKRibbonSystemPopupBarPage* pPage =
            CTKRibbonSystemPopupBarPage::CreateSystemPopupBarPage(pRequest->pCommandBar->GetCommandBars());
        pPage->GetControls()->AddByType(TKControlType::Button, ID_SYS_NEW)->SetCaption(u"Open a copy");
        pPage->GetControls()->AddByType(TKControlType::Button, ID_SYS_EDITCOPY)->SetCaption(u"Open read-only");
        pOpen->SetCommandBar(pPage);
        pPage->InternalRelease();
        pRequest->pControl = pOpen;
        pRequest->controlType = TKControlType::SplitButtonPopup;
        return 1;
      }
      return 0;
    };
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_commands.push_back(LOWORD(wParam));
      return 0;
    };
    m_pFrame->m_handlers[WM_SYSCOMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      m_sysCommands.push_back(static_cast<UINT>(wParam));
      return 0;
    };
    BuildTestRibbon();
    EXPECT_TRUE(m_pRibbon->LoadMenuBar(IDR_SYSTEMMENU));
    Layout();
    Idle();
  }
  ~RibbonSystemTest() override { CTKCommandBars::ClosePopups(); }

  CTKRibbonControlSystemButton* Button() const { return m_pRibbon->GetSystemButton(); }
  CTKPopupBar* Menu() const { return dynamic_cast<CTKPopupBar*>(Button()->GetCommandBar()); }
  void Repaint(CWnd* pWnd) {
    pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  void OpenMenu() {
    Click(m_pRibbon, Button()->GetRect().CenterPoint());
    ASSERT_TRUE(Menu() && Menu()->GetSafeHwnd() && ::IsWindowVisible(Menu()->GetSafeHwnd()));
    Repaint(Menu());
  }
  void MoveTo(const CWnd* pWnd, CPoint pt) {
    const CPoint p = ScreenPoint(pWnd, pt);
    pv::test::MouseMove(p.x, p.y);
    pv::test::PumpUntilIdle();
  }
  // The application's list of the paths, plain or pinnable.
  void SetRecentFiles(const std::vector<const char16_t*>& paths, bool bPinable = false) {
    delete m_app.m_pRecentFileList;
    const int nSize = static_cast<int>(paths.size());
    m_app.m_pRecentFileList =
        bPinable ? new CTKPinableRecentFileList(0, CTKPinableRecentFileList::kSectionName, u"File%d", nSize)
                 : new CRecentFileList(0, u"Recent File List", u"File%d", nSize);
    for (int i = 0; i < nSize; ++i) (*m_app.m_pRecentFileList)[i] = paths[static_cast<size_t>(i)];
  }
  // The menu's entries after the recent files' heading.
  std::vector<std::string> FileCaptions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < Menu()->GetControlCount(); ++i) {
      CTKControl* pControl = Menu()->GetControl(i);
      if (pControl->IsVisible() && pControl->GetID() >= kFirstFile && pControl->GetID() < kFirstFile + 20)
        captions.push_back(cbtest::Narrow(pControl->GetCaption()));
    }
    return captions;
  }
  CTKControl* FileEntry(int n) const {
    for (int i = 0; i < Menu()->GetControlCount(); ++i)
      if (Menu()->GetControl(i)->GetID() == kFirstFile + n) return Menu()->GetControl(i);
    return nullptr;
  }

  CWinApp m_app{u"RibbonSystemTest"};
  std::vector<UINT> m_commands;
  std::vector<UINT> m_sysCommands;
};

// The button is the loaded menu's first sub-menu; its menu holds that
// sub-menu's items, the site's answers among them.
TEST_F(RibbonSystemTest, ButtonIsMadeFromTheMenusFirstSubMenu) {
  ASSERT_NE(Button(), nullptr);
  EXPECT_EQ(cbtest::Narrow(Button()->GetCaption()), "&File");
  ASSERT_NE(dynamic_cast<CTKRibbonSystemPopupBar*>(Menu()), nullptr);
  std::vector<std::string> kinds;
  for (int i = 0; i < Menu()->GetControlCount(); ++i) {
    CTKControl* pControl = Menu()->GetControl(i);
    const char* kind = dynamic_cast<CTKRibbonControlSystemRecentFileList*>(pControl)           ? "recent"
                       : dynamic_cast<CTKRibbonControlSystemPopupBarButton*>(pControl)         ? "foot"
                       : dynamic_cast<CTKRibbonSystemPopupBarPage*>(pControl->GetCommandBar()) ? "page"
                                                                                               : "item";
    kinds.push_back(cbtest::Narrow(pControl->GetCaption()) + ":" + kind);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"&New:item", "&Open:page", "Recent Documents:recent", "Opt&ions:foot",
                                             "E&xit:foot"}));
  // The second sub-menu becomes nothing on the ribbon.
  for (int i = 0; i < m_pRibbon->GetControlCount(); ++i)
    EXPECT_NE(cbtest::Narrow(m_pRibbon->GetControl(i)->GetCaption()), "&Edit");
  // A menu without a sub-menu to make the button of is refused.
  EXPECT_FALSE(m_pRibbon->LoadMenuBar(IDR_FLATMENU));
  EXPECT_EQ(cbtest::Narrow(Button()->GetCaption()), "&File");
  ExpectRibbonSane();
}

// The button's face where the user looks, resting, hot and open, round or
// as a "File" button in the tab row.
TEST_F(RibbonSystemTest, ButtonFaces) {
  enum class Act { Rest, Hover, Open };
  struct Case {
    const char* name;
    bool bCaptionStyle;
    Act act;
    int nImage;
    int nState;
  };
  const Case cases[] = {
      {"round, resting", false, Act::Rest, kFrameSystemButton, 0},
      {"round, hot", false, Act::Hover, kFrameSystemButton, 1},
      {"round, open", false, Act::Open, kFrameSystemButton, 2},
      {"file button, resting", true, Act::Rest, kFileButton, 0},
      {"file button, hot", true, Act::Hover, kFileButton, 1},
      {"file button, open", true, Act::Open, kFileButton, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKCommandBars::ClosePopups();
    MoveTo(m_pRibbon, CPoint(300, 150));
    Button()->SetStyle(c.bCaptionStyle ? TKButtonStyle::Caption : TKButtonStyle::Automatic);
    m_pRibbon->RecalcRibbonLayout();
    Idle();
    const CRect rc = Button()->GetRect();
    if (c.act == Act::Hover) MoveTo(m_pRibbon, rc.CenterPoint());
    if (c.act == Act::Open) OpenMenu();
    Repaint(m_pRibbon);
    // Beside the frame's icon on the round plate (drawn centred, at its own
    // size); the corner of the file button.
    const CPoint pt =
        c.bCaptionStyle ? CPoint(rc.left + 2, rc.top + 2) : CPoint(rc.CenterPoint().x - 17, rc.CenterPoint().y);
    EXPECT_EQ(Pixel(m_pRibbon, pt), CellColour(c.nImage, c.nState));
    ExpectRibbonSane();
  }
}

// A round button takes the corner above the tab row and puts the
// quick-access toolbar on its plate; a "File" button opens the tab row and
// the tabs follow it.
TEST_F(RibbonSystemTest, TabsAndQuickAccessMakeRoomForTheButton) {
  const COLORREF clrSelectedTab = CellColour(kTab, 3);
  auto firstTabColumn = [&]() {
    const CRect rcTabs = m_pRibbon->GetTabControlRect();
    for (int x = 0; x < rcTabs.right; ++x)
      if (Pixel(m_pRibbon, CPoint(x, rcTabs.top + rcTabs.Height() / 2)) == clrSelectedTab) return x;
    return -1;
  };
  Repaint(m_pRibbon);
  CRect rcButton = Button()->GetRect();
  EXPECT_GE(firstTabColumn(), rcButton.right);
  const CRect rcQuickAccess = m_pRibbon->GetQuickAccessRect();
  // Left of the toolbar, beyond the button's own plate.
  const CPoint ptPlate(rcQuickAccess.left - 3, rcQuickAccess.top + 2 + rcQuickAccess.Height() / 2);
  EXPECT_EQ(Pixel(m_pRibbon, ptPlate), CellColour(kQuickAccessArea, 0));

  Button()->SetStyle(TKButtonStyle::Caption);
  m_pRibbon->RecalcRibbonLayout();
  Idle();
  Repaint(m_pRibbon);
  rcButton = Button()->GetRect();
  EXPECT_GE(rcButton.Width(), CTKRibbonControlSystemButton::kCaptionMinWidth);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcButton.left + 2, rcButton.top + 2)), CellColour(kFileButton, 0));
  EXPECT_GE(firstTabColumn(), rcButton.right);
  EXPECT_NE(Pixel(m_pRibbon, ptPlate), CellColour(kQuickAccessArea, 0));
  ExpectRibbonSane();
}

// The menu shows its own picture, and its foot buttons stand in the bottom
// border from the right edge, 6 pixels apart.
TEST_F(RibbonSystemTest, FootButtonsLineUpFromTheRight) {
  OpenMenu();
  CRect rcMenu;
  Menu()->GetClientRect(&rcMenu);
  EXPECT_EQ(Pixel(Menu(), CPoint(2, 2)), CellColour(kSystemMenu, 0));
  // The runs of the foot buttons' face along a row near their top.
  const COLORREF clrFoot = CellColour(kSystemMenuButton, 0);
  const int y = rcMenu.bottom - 29 + 4 + 1;
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < rcMenu.right; ++x) {
    if (Pixel(Menu(), CPoint(x, y)) != clrFoot) continue;
    if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
    else runs.push_back({x, x});
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].second, rcMenu.right - 6);
  EXPECT_EQ(runs[1].first - runs[0].second - 1, CTKRibbonSystemPopupBar::kFootButtonGap);
  // Nothing of them shows above the bottom border.
  EXPECT_NE(Pixel(Menu(), CPoint(runs[1].first + 2, rcMenu.bottom - 29 - 2)), clrFoot);
  // A foot button runs its command.
  const CPoint pt(runs[1].first + 3, y);
  Click(Menu(), pt);
  EXPECT_EQ(m_commands, std::vector<UINT>{ID_SYS_EXIT});
}

// A round button's menu comes up over the tab row, level with the bottom
// of the caption; a side page opens beside the commands from the menu's
// inner top and is at least as tall as the menu's inner part.
TEST_F(RibbonSystemTest, MenuCoversTheTabRowAndPagesReachItsFoot) {
  for (UINT nId : {ID_SYS_OPEN, ID_SYS_NEW, ID_SYS_EDITCOPY}) m_pFrame->m_commands.insert(nId);
  OpenMenu();
  CRect rcButton = Button()->GetRect();
  m_pRibbon->ClientToScreen(&rcButton);
  CRect rcMenu;
  ::GetWindowRect(Menu()->GetSafeHwnd(), &rcMenu);
  EXPECT_EQ(rcMenu.top, rcButton.bottom - CTKRibbonControlSystemButton::kMenuOverlap);
  CRect rcTabs = m_pRibbon->GetTabControlRect();
  m_pRibbon->ClientToScreen(&rcTabs);
  EXPECT_LT(rcMenu.top, rcTabs.bottom);

  CTKControl* pOpen = Menu()->GetControl(1);
  const CRect rcOpen = pOpen->GetRect();
  // Resting on it opens its page.
  MoveTo(Menu(), CPoint(rcOpen.right - 4, rcOpen.CenterPoint().y));
  MoveTo(Menu(), CPoint(rcOpen.right - 3, rcOpen.CenterPoint().y));
  pv::test::AdvanceAndPump(CTKCommandBar::kHoverDelay + 100);
  auto* pPage = dynamic_cast<CTKPopupBar*>(pOpen->GetCommandBar());
  ASSERT_TRUE(pPage && pPage->GetSafeHwnd() && ::IsWindowVisible(pPage->GetSafeHwnd()));
  CRect rcPage, rcMenuClient;
  ::GetWindowRect(pPage->GetSafeHwnd(), &rcPage);
  Menu()->GetClientRect(&rcMenuClient);
  CPoint ptMenu(0, 0);
  Menu()->ClientToScreen(&ptMenu);
  const CRect rcBorders = Menu()->GetBorders();
  EXPECT_EQ(rcPage.top, ptMenu.y + rcBorders.top + 1);
  EXPECT_GE(rcPage.Height(), rcMenuClient.Height() - rcBorders.top - rcBorders.bottom - 2);
  EXPECT_GE(rcPage.left, ptMenu.x + rcOpen.right);
}

// Where the menu lies over its button the button still takes the click:
// the menu closes, as a second click on an open menu's button does.
TEST_F(RibbonSystemTest, TheButtonUnderItsMenuStillTakesClicks) {
  OpenMenu();
  CRect rcButton = Button()->GetRect();
  CRect rcMenu;
  ::GetWindowRect(Menu()->GetSafeHwnd(), &rcMenu);
  const CPoint ptCovered(rcButton.CenterPoint().x, rcButton.bottom - 4);
  ASSERT_TRUE(rcMenu.PtInRect(ScreenPoint(m_pRibbon, ptCovered)));
  Click(m_pRibbon, ptCovered);
  EXPECT_FALSE(Menu()->IsTrackingMode());
  EXPECT_FALSE(Button()->GetPopuped());
}

// Recent files follow their heading: 1-9 numbered as mnemonics, the tenth
// on plain, an ampersand in a name shown as itself.
TEST_F(RibbonSystemTest, RecentFilesAreNumberedToNine) {
  SetRecentFiles({u"/w/one.txt", u"/w/Tom & Jerry.txt", u"/w/c.txt", u"/w/d.txt", u"/w/e.txt", u"/w/f.txt", u"/w/g.txt",
                  u"/w/h.txt", u"/w/i.txt", u"/w/ten.txt", u"/w/eleven.txt"});
  OpenMenu();
  EXPECT_EQ(FileCaptions(),
            (std::vector<std::string>{"&1 one.txt", "&2 Tom && Jerry.txt", "&3 c.txt", "&4 d.txt", "&5 e.txt",
                                      "&6 f.txt", "&7 g.txt", "&8 h.txt", "&9 i.txt", "ten.txt", "eleven.txt"}));
  EXPECT_EQ(cbtest::Narrow(FileEntry(0)->GetParameter()), "/w/one.txt");
  // The heading's underline and the files' column in their colours.
  CTKControl* pHeading = Menu()->GetControl(2);
  const CRect rcHeading = pHeading->GetRect();
  EXPECT_EQ(Pixel(Menu(), CPoint(rcHeading.left + 100, rcHeading.bottom - 6)), kEdgeShadow);
  EXPECT_EQ(Pixel(Menu(), CPoint(rcHeading.right - 3, FileEntry(0)->GetRect().top + 1)), kListBackground);
  // Choosing a file opens it: its command reaches the site.
  Click(Menu(), FileEntry(2)->GetRect().CenterPoint());
  EXPECT_EQ(m_commands, std::vector<UINT>{static_cast<UINT>(kFirstFile + 2)});
}

// Each layout replaces the entries it made before and nothing else: a
// command of the menu with the id after the last file stays.
TEST_F(RibbonSystemTest, RelayoutKeepsTheCommandAfterTheFiles) {
  SetRecentFiles({u"/w/a.txt", u"/w/b.txt", u"/w/c.txt"});
  CTKControl* pAfter = Menu()->GetControls()->AddByType(TKControlType::Button, kFirstFile + 3, CString(), 3);
  pAfter->SetCaption(u"Clear the list");
  for (int nPass = 0; nPass < 2; ++nPass) {
    SCOPED_TRACE(nPass);
    OpenMenu();
    EXPECT_EQ(FileCaptions(), (std::vector<std::string>{"&1 a.txt", "&2 b.txt", "&3 c.txt", "Clear the list"}));
    CTKCommandBars::ClosePopups();
    // Long enough that the next click is no double click.
    pv::test::AdvanceAndPump(1000);
  }
}

// A pin toggles the entry's pinned state without opening it; the pin the
// user sees changes with it.
TEST_F(RibbonSystemTest, PinTogglesWithoutOpening) {
  SetRecentFiles({u"/w/a.txt", u"/w/b.txt"}, true);
  auto* pList = static_cast<CTKPinableRecentFileList*>(m_app.m_pRecentFileList);
  OpenMenu();
  CTKControl* pEntry = FileEntry(1);
  ASSERT_NE(dynamic_cast<CTKRibbonControlSystemPopupBarPinableListItem*>(pEntry), nullptr);
  const CRect rc = pEntry->GetRect();
  const CPoint ptPin(rc.right - 14, rc.CenterPoint().y);
  const CPoint ptHead(rc.right - 22 + 5, rc.CenterPoint().y - 8 + 2);
  EXPECT_NE(Pixel(Menu(), ptHead), kPinHead);

  MoveTo(Menu(), ptPin);
  MoveTo(Menu(), ptPin + CPoint(1, 0));
  EXPECT_EQ(pEntry->GetSelected(), CTKRibbonControlSystemPopupBarPinableListItem::kSelectedPin);
  Click(Menu(), ptPin);
  Repaint(Menu());
  EXPECT_TRUE(pList->IsPinned(1));
  EXPECT_FALSE(pList->IsPinned(0));
  EXPECT_TRUE(m_commands.empty());
  ASSERT_TRUE(::IsWindowVisible(Menu()->GetSafeHwnd()));
  EXPECT_EQ(Pixel(Menu(), ptHead), kPinHead);

  Click(Menu(), ptPin);
  Repaint(Menu());
  EXPECT_FALSE(pList->IsPinned(1));
  EXPECT_NE(Pixel(Menu(), ptHead), kPinHead);
  // Elsewhere on the entry the file opens.
  Click(Menu(), CPoint(rc.left + 40, rc.CenterPoint().y));
  EXPECT_EQ(m_commands, std::vector<UINT>{static_cast<UINT>(kFirstFile + 1)});
}

// An entry with an icon shows it at its left, the name after it; one
// without shows the list's background there.
TEST_F(RibbonSystemTest, AnEntrysIconStandsBeforeItsName) {
  SetRecentFiles({u"/w/a.txt", u"/w/b.txt"}, true);
  static_cast<CTKPinableRecentFileList*>(m_app.m_pRecentFileList)->GetItem(1)->nIconId = ID_PASTE;
  OpenMenu();
  const CRect rcPlain = FileEntry(0)->GetRect();
  const CRect rcIcon = FileEntry(1)->GetRect();
  // The test's icons are white squares.
  EXPECT_EQ(Pixel(Menu(), CPoint(rcIcon.left + 7 + 8, rcIcon.CenterPoint().y)), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(Menu(), CPoint(rcPlain.left + 2, rcPlain.CenterPoint().y)), kListBackground);
  EXPECT_NE(Pixel(Menu(), CPoint(rcPlain.left + 7 + 8, rcPlain.top + 1)), RGB(255, 255, 255));
}

// A pinned file keeps its pin when it moves up the list; the pins are
// stored with the names and come back.
TEST_F(RibbonSystemTest, PinsTravelWithTheirFiles) {
  pvtest::SettingsHome home("pv-ribbon-pins");
  m_app.InitApplication();
  m_app.SetRegistryKey(u"TestCo");
  SetRecentFiles({u"/w/a.txt", u"/w/b.txt", u"/w/c.txt"}, true);
  auto* pList = static_cast<CTKPinableRecentFileList*>(m_app.m_pRecentFileList);
  pList->SetPinned(2, TRUE);
  pList->Add(u"/w/c.txt");
  EXPECT_TRUE(pList->IsPinned(0));
  EXPECT_FALSE(pList->IsPinned(2));
  pList->WriteList();
  pList->SetPinned(0, FALSE);
  pList->ReadList();
  EXPECT_TRUE(pList->IsPinned(0));
  EXPECT_EQ(cbtest::Narrow((*pList)[0]), "/w/c.txt");
}

// A double click on a round button closes the frame as on its icon; on a
// "File" button, or one told not to close, the button's command runs.
TEST_F(RibbonSystemTest, DoubleClickOnTheButton) {
  struct Case {
    const char* name;
    bool bCaptionStyle;
    bool bCloseOnDblClick;
    bool bCloses;
  };
  const Case cases[] = {
      {"round", false, true, true},
      {"round, told not to close", false, false, false},
      {"file button", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_sysCommands.clear();
    Button()->SetStyle(c.bCaptionStyle ? TKButtonStyle::Caption : TKButtonStyle::Automatic);
    Button()->SetCloseOnDblClick(c.bCloseOnDblClick);
    m_pRibbon->RecalcRibbonLayout();
    Idle();
    const CPoint p = ScreenPoint(m_pRibbon, Button()->GetRect().CenterPoint());
    pv::test::DoubleClick(p.x, p.y);
    pv::test::PumpUntilIdle();
    const bool bClosed =
        std::count(m_sysCommands.begin(), m_sysCommands.end(), CTKRibbonControlSystemButton::kCloseFromIcon) > 0;
    EXPECT_EQ(bClosed, c.bCloses);
    EXPECT_FALSE(Menu()->IsTrackingMode());
  }
}

}  // namespace
}  // namespace ribbontest
