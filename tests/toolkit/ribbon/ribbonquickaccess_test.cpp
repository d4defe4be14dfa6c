// The quick-access toolbar: its controls on the ribbon, the ribbon's
// context menu (add, remove, above or below), the customise button's
// command list and the more button's pop-up, all through the mouse.
#include <algorithm>
#include <functional>
#include <vector>

#include "tests/toolkit/ribbon/ribbon_state_file.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "tests/toolkit/ribbon/ribbon_system_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"

namespace ribbontest {
namespace {

constexpr COLORREF kIconWhite = RGB(255, 255, 255);
constexpr UINT kUserActs = WM_APP + 71;

class RibbonQuickAccessTest : public RibbonTest {
 protected:
  RibbonQuickAccessTest() {
    BuildTestRibbon();
    // Every pop-up that shows lets the "user" act once it is on the screen;
    // the ribbon's own menus tell the site as they are built (their
    // notifications go to the ribbon).
    ActWhenPopupsShow(m_pFrame, {TK_CBM_POPUPSHOWING, kTKRibbonContextMenu}, kUserActs, m_pShowing, m_userActs);
  }

  CTKRibbonQuickAccessControls* QuickAccess() const { return m_pRibbon->GetQuickAccessControls(); }
  CTKControl* AddToToolbar(UINT nId) {
    CTKControl* pControl = QuickAccess()->AddByType(TKControlType::Button, static_cast<int>(nId));
    pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    return pControl;
  }
  CTKControl* GroupControl(UINT nId) const {
    for (int i = 0; i < m_pRibbon->GetControlCount(); ++i)
      if (m_pRibbon->GetControl(i)->GetID() == static_cast<int>(nId) && m_pRibbon->GetControl(i)->GetRibbonGroup())
        return m_pRibbon->GetControl(i);
    return nullptr;
  }
  // The frame lays the ribbon out again (its height may change).
  void Refresh() {
    Idle();
    m_pRibbon->OnRecalcLayout();
    Layout();
    Idle();
    m_pRibbon->RecalcRibbonLayout();
    ::UpdateWindow(m_pRibbon->GetSafeHwnd());
  }
  // The right button pressed and released over the control's middle.
  void RightClick(const CTKControl* pControl) {
    const CPoint pt = ScreenPoint(m_pRibbon, pControl->GetRect().CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
    pv::test::PumpUntilIdle();
  }
  // The shown pop-up's item of the id, painted as the window manager
  // paints it; null when the pop-up has none.
  CTKControl* ShownItem(UINT nId) const {
    if (!m_pShowing || !m_pShowing->GetSafeHwnd()) return nullptr;
    ::UpdateWindow(m_pShowing->GetSafeHwnd());
    return m_pShowing->GetControls()->FindControl(static_cast<int>(nId));
  }
  // The item shows: visible, and text drawn over its face.
  bool ItemShows(const CTKControl* pItem) const {
    if (!pItem || !pItem->IsVisible()) return false;
    const CRect rc = pItem->GetRect();
    const COLORREF face = Pixel(m_pShowing, CPoint(rc.right - 2, rc.CenterPoint().y));
    return rc.Width() * rc.Height() - cbtest::PixelsOfColour(m_pShowing, rc, face) > 10;
  }
  void ClickItem(const CTKControl* pItem) {
    const CPoint pt = ScreenPoint(m_pShowing, pItem->GetRect().CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
  }
  // The control's icon is drawn where the user looks.
  bool IconShows(const CTKControl* pControl) const {
    return pControl->IsVisible() && cbtest::PixelsOfColour(m_pRibbon, pControl->GetRect(), kIconWhite) >= 16 * 16 / 2;
  }

  CTKPopupBar* m_pShowing = nullptr;
  std::function<void()> m_userActs;
};

TEST_F(RibbonQuickAccessTest, ControlsOfTheToolbarStandInTheBarAndAreDrawnInTheCaptionRow) {
  CTKControl* pCut = AddToToolbar(ID_CUT);
  CTKControl* pCopy = AddToToolbar(ID_COPY);
  Refresh();
  // In the bar's collection, in the toolbar's order, before its customise
  // button.
  EXPECT_EQ(pCut->GetControls(), m_pRibbon->GetControls());
  EXPECT_EQ(pCopy->GetIndex(), pCut->GetIndex() + 1);
  EXPECT_EQ(m_pRibbon->GetControlQuickAccess()->GetIndex(), pCopy->GetIndex() + 1);
  EXPECT_EQ(pCut->GetParent(), m_pRibbon);
  for (CTKControl* pControl : {pCut, pCopy}) {
    EXPECT_TRUE(IconShows(pControl)) << pControl->GetID();
    EXPECT_LE(pControl->GetRect().bottom, m_pRibbon->GetCaptionRect().bottom);
  }
  EXPECT_LT(pCut->GetRect().right, pCopy->GetRect().left + 1);
  ExpectRibbonSane();

  // Taken off either collection, it leaves both.
  const int nCount = m_pRibbon->GetControlCount();
  QuickAccess()->Remove(pCut);
  EXPECT_EQ(m_pRibbon->GetControlCount(), nCount - 1);
  EXPECT_EQ(QuickAccess()->GetCount(), 1);
  m_pRibbon->GetControls()->Remove(pCopy);
  EXPECT_EQ(QuickAccess()->GetCount(), 0);
  EXPECT_EQ(m_pRibbon->GetControlCount(), nCount - 2);
  ExpectRibbonSane();
}

TEST_F(RibbonQuickAccessTest, TheRibbonTakesItsHeightWithTheToolbarAtTheFirstLayout) {
  Refresh();
  const int nEmpty = RibbonHeight();
  // A tall control on the toolbar: the first layout already makes room.
  CTKControl* pTall = AddToToolbar(ID_CUT);
  pTall->SetHeight(40);
  m_pRibbon->OnRecalcLayout();
  Layout();
  const int nFirst = RibbonHeight();
  EXPECT_GT(nFirst, nEmpty);
  Refresh();
  EXPECT_EQ(RibbonHeight(), nFirst) << "a second layout changes nothing";
  EXPECT_TRUE(IconShows(pTall));
}

// The toolbar's row is as high with only its customise button as with a
// control: adding the first control through the context menu moves nothing
// of the ribbon.
TEST_F(RibbonQuickAccessTest, AddingTheFirstControlMovesNothingOfTheRibbon) {
  Refresh();
  ASSERT_EQ(QuickAccess()->GetCount(), 0);
  CTKControl* pPaste = GroupControl(ID_PASTE);
  ASSERT_NE(pPaste, nullptr);
  const int nHeight = RibbonHeight();
  const CRect rcPaste = pPaste->GetRect();
  const CRect rcCaption = m_pRibbon->GetCaptionRect();
  ASSERT_TRUE(IconShows(pPaste));

  m_userActs = [&]() {
    if (CTKControl* pAdd = ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD)) ClickItem(pAdd);
  };
  RightClick(GroupControl(ID_BOLD));
  ASSERT_EQ(QuickAccess()->GetCount(), 1);
  Refresh();
  EXPECT_TRUE(IconShows(QuickAccess()->GetAt(0)));
  EXPECT_EQ(RibbonHeight(), nHeight);
  EXPECT_EQ(m_pRibbon->GetCaptionRect(), rcCaption);
  EXPECT_EQ(pPaste->GetRect(), rcPaste);
  EXPECT_TRUE(IconShows(pPaste)) << "the group's icon is drawn where it was";
}

TEST_F(RibbonQuickAccessTest, AddToTheToolbarFromTheContextMenuOnceAndRemoveItAgain) {
  CTKControl* pBold = GroupControl(ID_BOLD);
  ASSERT_NE(pBold, nullptr);
  // The menu of a group control offers Add, not Remove.
  bool bAddShown = false, bRemoveShown = true;
  m_userActs = [&]() {
    CTKControl* pAdd = ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD);
    bAddShown = ItemShows(pAdd) && pAdd->GetEnabled();
    bRemoveShown = ItemShows(ShownItem(TK_ID_RIBBONCUSTOMIZE_REMOVE));
    if (pAdd) ClickItem(pAdd);
  };
  RightClick(pBold);
  EXPECT_TRUE(bAddShown);
  EXPECT_FALSE(bRemoveShown);
  ASSERT_EQ(QuickAccess()->GetCount(), 1);
  CTKControl* pCopy = QuickAccess()->GetAt(0);
  EXPECT_NE(pCopy, pBold);
  EXPECT_EQ(pCopy->GetID(), static_cast<int>(ID_BOLD));
  EXPECT_EQ(pCopy->GetRibbonGroup(), nullptr);
  Refresh();
  EXPECT_TRUE(IconShows(pCopy));
  ExpectRibbonSane();

  // A second copy is refused while duplicates are not allowed.
  bool bAddEnabled = true;
  m_userActs = [&]() {
    CTKControl* pAdd = ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD);
    bAddEnabled = pAdd && pAdd->GetEnabled();
    ClickItem(pAdd);
  };
  RightClick(pBold);
  EXPECT_FALSE(bAddEnabled);
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(QuickAccess()->GetCount(), 1);

  // The copy's own menu offers Remove.
  m_userActs = [&]() {
    CTKControl* pRemove = ShownItem(TK_ID_RIBBONCUSTOMIZE_REMOVE);
    bRemoveShown = ItemShows(pRemove);
    bAddShown = ItemShows(ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD));
    if (pRemove) ClickItem(pRemove);
  };
  Refresh();
  RightClick(pCopy);
  EXPECT_TRUE(bRemoveShown);
  EXPECT_FALSE(bAddShown);
  EXPECT_EQ(QuickAccess()->GetCount(), 0);
  ExpectRibbonSane();
}

TEST_F(RibbonQuickAccessTest, ACopyWithoutASmallIconTakesTheFallbackIcon) {
  m_pRibbon->SetQuickAccessFallbackIconId(static_cast<int>(ID_PASTE));
  // The option button of a group has no icon of its own: a group with one.
  CTKRibbonGroup* pGroup = m_pRibbon->FindGroup(IDG_STYLES);
  ASSERT_NE(pGroup, nullptr);
  CTKControl* pNoIcon = pGroup->AddByType(TKControlType::Button, static_cast<int>(ID_GRID) + 1000);
  pNoIcon->SetCaption(u"No icon");
  pNoIcon->SetFlags(pNoIcon->GetFlags() | kTKControlFlagManualUpdate);
  Refresh();
  ASSERT_TRUE(pNoIcon->IsVisible());
  m_userActs = [&]() { ClickItem(ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD)); };
  RightClick(pNoIcon);
  ASSERT_EQ(QuickAccess()->GetCount(), 1);
  EXPECT_EQ(QuickAccess()->GetAt(0)->GetIconId(), static_cast<int>(ID_PASTE));
  Refresh();
  EXPECT_TRUE(IconShows(QuickAccess()->GetAt(0)));
}

TEST_F(RibbonQuickAccessTest, ShowBelowAndAboveMoveTheToolbar) {
  CTKControl* pCut = AddToToolbar(ID_CUT);
  Refresh();
  const int nHeight = RibbonHeight();
  m_userActs = [&]() { ClickItem(ShownItem(TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW)); };
  RightClick(GroupControl(ID_PASTE));
  Refresh();
  EXPECT_TRUE(m_pRibbon->IsQuickAccessBelow());
  EXPECT_GE(pCut->GetRect().top, m_pRibbon->GetGroupsRect().bottom);
  EXPECT_GT(RibbonHeight(), nHeight - m_pRibbon->GetCaptionHeight());
  EXPECT_TRUE(IconShows(pCut));

  bool bBelowShown = true;
  m_userActs = [&]() {
    bBelowShown = ItemShows(ShownItem(TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW));
    ClickItem(ShownItem(TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE2));
  };
  RightClick(GroupControl(ID_PASTE));
  Refresh();
  EXPECT_FALSE(bBelowShown);
  EXPECT_FALSE(m_pRibbon->IsQuickAccessBelow());
  EXPECT_EQ(RibbonHeight(), nHeight);
  EXPECT_LE(pCut->GetRect().bottom, m_pRibbon->GetCaptionRect().bottom);
}

TEST_F(RibbonQuickAccessTest, TheCustomiseButtonListsTheDefaultsCheckedForThoseOnTheToolbar) {
  AddToToolbar(ID_CUT);
  AddToToolbar(ID_COPY);
  AddToToolbar(ID_PASTE);
  QuickAccess()->CreateOriginalControls();
  QuickAccess()->Remove(QuickAccess()->GetAt(1));
  Refresh();
  std::vector<std::pair<int, int>> entries;  // id, checked
  m_userActs = [&]() {
    ::UpdateWindow(m_pShowing->GetSafeHwnd());
    CTKControl* pCopyEntry = nullptr;
    for (int i = 0; i < m_pShowing->GetControlCount(); ++i)
      if (auto* pEntry = dynamic_cast<CTKRibbonBar::CControlQuickAccessCommand*>(m_pShowing->GetControl(i))) {
        EXPECT_TRUE(ItemShows(pEntry));
        entries.emplace_back(pEntry->GetSource()->GetID(), pEntry->GetChecked());
        if (pEntry->GetSource()->GetID() == static_cast<int>(ID_COPY)) pCopyEntry = pEntry;
      }
    if (pCopyEntry) ClickItem(pCopyEntry);
  };
  Click(m_pRibbon, m_pRibbon->GetControlQuickAccess()->GetRect().CenterPoint());
  const std::vector<std::pair<int, int>> expected = {
      {static_cast<int>(ID_CUT), 1}, {static_cast<int>(ID_COPY), 0}, {static_cast<int>(ID_PASTE), 1}};
  EXPECT_EQ(entries, expected);
  // The unchecked entry appended a copy at the end.
  ASSERT_EQ(QuickAccess()->GetCount(), 3);
  EXPECT_EQ(QuickAccess()->GetAt(2)->GetID(), static_cast<int>(ID_COPY));
  ExpectRibbonSane();
}

TEST_F(RibbonQuickAccessTest, TheMoreButtonHoldsTheControlsThatDidNotFit) {
  const UINT ids[] = {ID_CUT,    ID_COPY,  ID_PASTE, ID_BOLD,    ID_ITALIC, ID_UNDERLINE, ID_GROW,
                      ID_SHRINK, ID_CLEAR, ID_FIND,  ID_REPLACE, ID_SELECT, ID_RULER,     ID_GRID};
  for (UINT nId : ids) AddToToolbar(nId);
  SetClientWidth(300);
  Refresh();
  int nHidden = 0;
  for (int i = 0; i < QuickAccess()->GetCount(); ++i)
    nHidden += (QuickAccess()->GetAt(i)->GetHideFlags() & kTKHideWrap) != 0;
  ASSERT_GT(nHidden, 0);
  CTKControl* pMore = m_pRibbon->GetControlQuickAccessMore();
  ASSERT_TRUE(pMore->IsVisible());
  int nCopies = 0;
  bool bCustomiseCopy = false;
  bool bAllShow = true;
  m_userActs = [&]() {
    ::UpdateWindow(m_pShowing->GetSafeHwnd());
    for (int i = 0; i < m_pShowing->GetControlCount(); ++i) {
      CTKControl* pItem = m_pShowing->GetControl(i);
      bAllShow = bAllShow && pItem->IsVisible() && !pItem->GetRect().IsRectEmpty();
      if (pItem->GetID() == static_cast<int>(TK_ID_RIBBONCUSTOMIZE)) bCustomiseCopy = true;
      else ++nCopies;
    }
    pv::test::KeyPress(VK_ESCAPE);
  };
  Click(m_pRibbon, pMore->GetRect().CenterPoint());
  EXPECT_TRUE(dynamic_cast<CTKRibbonBarMorePopupToolBar*>(m_pShowing) != nullptr);
  EXPECT_EQ(nCopies, nHidden);
  EXPECT_TRUE(bCustomiseCopy);
  EXPECT_TRUE(bAllShow);
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
  // A command behind the more button is on the toolbar still: no second
  // copy of it.
  CTKControl* pLast = QuickAccess()->GetAt(QuickAccess()->GetCount() - 1);
  ASSERT_TRUE(pLast->GetHideFlags() & kTKHideWrap);
  EXPECT_FALSE(m_pRibbon->IsAllowQuickAccessControl(GroupControl(static_cast<UINT>(pLast->GetID()))));
}

TEST_F(RibbonQuickAccessTest, MinimiseAndCustomiseFromTheMenu) {
  Refresh();
  // Minimise: the ribbon folds, and the menu shows the item checked.
  m_userActs = [&]() { ClickItem(ShownItem(TK_ID_RIBBONCUSTOMIZE_MINIMIZE)); };
  RightClick(GroupControl(ID_PASTE));
  EXPECT_TRUE(m_pRibbon->IsMinimized());
  Refresh();
  int nChecked = -1;
  m_userActs = [&]() {
    CTKControl* pItem = ShownItem(TK_ID_RIBBONCUSTOMIZE_MINIMIZE);
    nChecked = pItem ? pItem->GetChecked() : -1;
    ClickItem(pItem);
  };
  RightClick(m_pRibbon->GetControlTab());
  EXPECT_EQ(nChecked, 1);
  EXPECT_FALSE(m_pRibbon->IsMinimized());
  // Customise: the site is told, then gets the command.
  std::vector<UINT> commands;
  m_pFrame->m_handlers[WM_COMMAND] = [&](WPARAM wParam, LPARAM) -> LRESULT {
    commands.push_back(LOWORD(wParam));
    return 0;
  };
  m_userActs = [&]() { ClickItem(ShownItem(TK_ID_RIBBONCUSTOMIZE_MORE)); };
  Refresh();
  RightClick(GroupControl(ID_PASTE));
  EXPECT_EQ(commands, std::vector<UINT>{TK_ID_RIBBONCUSTOMIZE_MORE});
}

// A right click on a group's caption offers Add; the group's copy on the
// toolbar shows on the group's own small picture and opens the group's
// controls in a pop-up, and the copy's own menu offers Remove.
TEST_F(RibbonQuickAccessTest, AGroupGoesOnTheToolbarFromItsCaptionAndOpensItsPopupThere) {
  Refresh();
  CTKRibbonGroup* pFont = m_pRibbon->FindGroup(IDG_FONT);
  ASSERT_NE(pFont, nullptr);
  ASSERT_FALSE(pFont->IsReduced());
  bool bAddShown = false;
  m_userActs = [&]() {
    CTKControl* pAdd = ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD);
    bAddShown = ItemShows(pAdd) && pAdd->GetEnabled();
    if (bAddShown) ClickItem(pAdd);
    else CTKCommandBars::ClosePopups();
  };
  const CPoint ptCaption = ScreenPoint(m_pRibbon, pFont->GetCaptionRect().CenterPoint());
  pv::test::MouseMove(ptCaption.x, ptCaption.y);
  pv::test::Click(ptCaption.x, ptCaption.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(bAddShown) << "Add on the group's caption";
  ASSERT_EQ(QuickAccess()->GetCount(), 1);
  CTKControl* pCopy = QuickAccess()->GetAt(0);
  EXPECT_TRUE(pCopy->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupControlPopup)));
  EXPECT_EQ(pCopy->GetID(), static_cast<int>(IDG_FONT));
  Refresh();
  ASSERT_TRUE(pCopy->IsVisible());
  EXPECT_LE(pCopy->GetRect().bottom, m_pRibbon->GetCaptionRect().bottom) << "in the caption row";
  EXPECT_GT(cbtest::PixelsOfColour(m_pRibbon, pCopy->GetRect(), CellColour(kGroupQuickAccess, 0)), 0)
      << "the group's picture behind the copy";
  EXPECT_FALSE(Shows(m_pRibbon, pCopy->GetRect(), CellColour(kGroupButton, 0))) << "not the reduced group's button";
  ExpectRibbonSane();

  // A click on the copy opens the group's controls.
  std::vector<int> ids;
  m_userActs = [&]() {
    for (int i = 0; m_pShowing && i < m_pShowing->GetControlCount(); ++i)
      ids.push_back(m_pShowing->GetControl(i)->GetID());
    CTKCommandBars::ClosePopups();
  };
  Click(m_pRibbon, pCopy->GetRect().CenterPoint());
  EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<int>(ID_BOLD)), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<int>(ID_GROW)), ids.end());

  // The copy's own menu takes it off again.
  m_userActs = [&]() {
    if (CTKControl* pRemove = ShownItem(TK_ID_RIBBONCUSTOMIZE_REMOVE); ItemShows(pRemove)) ClickItem(pRemove);
    else CTKCommandBars::ClosePopups();
  };
  Refresh();
  RightClick(pCopy);
  EXPECT_EQ(QuickAccess()->GetCount(), 0);
  ExpectRibbonSane();
}

// A group's button or option button put on the toolbar by a right click is
// the toolbar's own: it is stored at every exit, not only at the first
// after it was added, and comes back drawn at every start.
TEST_F(RibbonQuickAccessTest, AGroupsCopyOnTheToolbarIsStoredAtEveryExit) {
  struct Case {
    const char* what;
    bool option;  // the option button, else the group's caption
  };
  const Case cases[] = {{"the group's caption", false}, {"the group's option button", true}};
  CTKRibbonGroup* pFont = m_pRibbon->FindGroup(IDG_FONT);
  ASSERT_NE(pFont, nullptr);
  pFont->ShowOptionButton(TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuickAccess()->RemoveAll();
    Refresh();
    ASSERT_TRUE(pFont->IsOptionButtonVisible());
    m_userActs = [&]() {
      if (CTKControl* pAdd = ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD); ItemShows(pAdd) && pAdd->GetEnabled())
        ClickItem(pAdd);
      else CTKCommandBars::ClosePopups();
    };
    const CRect rcClicked =
        c.option ? pFont->GetControlGroupOption()->GetRect() : pFont->GetCaptionRect();
    const CPoint pt = ScreenPoint(m_pRibbon, rcClicked.CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(QuickAccess()->GetCount(), 1) << "added";
    CRuntimeClass* pClass = QuickAccess()->GetAt(0)->GetRuntimeClass();

    // Three exits and starts in a row, nothing touched in between.
    RibbonStateFile file(u"tkquickaccessgroup.ini");
    for (int nStart = 1; nStart <= 3; ++nStart) {
      file.Store(m_pRibbon, m_pCommandBars.get());
      ASSERT_TRUE(file.Load(m_pRibbon, m_pCommandBars.get()));
      ASSERT_EQ(QuickAccess()->GetCount(), 1) << "start " << nStart;
      CTKControl* pCopy = QuickAccess()->GetAt(0);
      EXPECT_EQ(pCopy->GetRuntimeClass(), pClass);
      EXPECT_EQ(pCopy->GetID(), static_cast<int>(IDG_FONT));
      Refresh();
      ASSERT_TRUE(pCopy->IsVisible()) << "start " << nStart;
      EXPECT_LE(pCopy->GetRect().bottom, m_pRibbon->GetCaptionRect().bottom);
      const COLORREF face = Pixel(m_pRibbon, CPoint(pCopy->GetRect().right + 2, pCopy->GetRect().CenterPoint().y));
      const CRect rc = pCopy->GetRect();
      EXPECT_GT(rc.Width() * rc.Height() - cbtest::PixelsOfColour(m_pRibbon, rc, face), 16) << "drawn, start " << nStart;
    }
    ExpectRibbonSane();
  }
}

// A reduced group whose icon has only its small size shows it on the look's
// plate for small icons.
TEST_F(RibbonQuickAccessTest, AReducedGroupWithOnlyASmallIconShowsItOnItsPlate) {
  for (int g = 0; g < m_pRibbon->GetSelectedTab()->GetGroups()->GetCount(); ++g)
    m_pRibbon->GetSelectedTab()->GetGroups()->GetAt(g)->SetIconId(ID_CLEAR);
  SetClientWidth(300);
  Refresh();
  CTKRibbonGroups* pGroups = m_pRibbon->GetSelectedTab()->GetGroups();
  CTKControl* pButton = nullptr;
  for (int g = 0; g < pGroups->GetCount() && !pButton; ++g)
    if (pGroups->GetAt(g)->IsReduced() && pGroups->GetAt(g)->GetControlGroupPopup()->IsVisible())
      pButton = pGroups->GetAt(g)->GetControlGroupPopup();
  ASSERT_NE(pButton, nullptr) << Describe();
  ::UpdateWindow(m_pRibbon->GetSafeHwnd());
  const CRect rc = pButton->GetRect();
  const CRect rcPlate(rc.CenterPoint().x - 16, rc.top + 4, rc.CenterPoint().x + 16, rc.top + 36);
  // The plate around the icon, the icon (white) in its middle.
  EXPECT_GT(cbtest::PixelsOfColour(m_pRibbon, rcPlate, CellColour(kGroupButtonIcon, 0)), 32 * 32 / 2);
  EXPECT_EQ(cbtest::PixelsOfColour(m_pRibbon, rcPlate, kIconWhite), 16 * 16);
}

TEST_F(RibbonQuickAccessTest, ARightClickInAReducedGroupsPopupAddsTheControlItStandsFor) {
  SetClientWidth(300);
  Refresh();
  CTKRibbonGroup* pReduced = nullptr;
  CTKRibbonGroups* pGroups = m_pRibbon->GetSelectedTab()->GetGroups();
  for (int g = 0; g < pGroups->GetCount() && !pReduced; ++g)
    if (pGroups->GetAt(g)->IsReduced() && pGroups->GetAt(g)->GetControlGroupPopup()->IsVisible())
      pReduced = pGroups->GetAt(g);
  ASSERT_NE(pReduced, nullptr) << Describe();
  const int nFirstId = pReduced->GetAt(0)->GetID();
  CTKPopupBar* pGroupPopup = nullptr;
  bool bAddShown = false;
  m_userActs = [&]() {
    // The group's pop-up is open: a right click on its first control.
    pGroupPopup = m_pShowing;
    ::UpdateWindow(pGroupPopup->GetSafeHwnd());
    CTKControl* pFirst = pGroupPopup->GetControls()->FindControl(nFirstId);
    ASSERT_NE(pFirst, nullptr);
    m_userActs = [&]() {
      CTKControl* pAdd = ShownItem(TK_ID_RIBBONCUSTOMIZE_ADD);
      bAddShown = ItemShows(pAdd) && pAdd->GetEnabled();
      if (pAdd) ClickItem(pAdd);
    };
    const CPoint pt = ScreenPoint(pGroupPopup, pFirst->GetRect().CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  };
  Click(m_pRibbon, pReduced->GetControlGroupPopup()->GetRect().CenterPoint());
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(bAddShown);
  ASSERT_EQ(QuickAccess()->GetCount(), 1);
  EXPECT_EQ(QuickAccess()->GetAt(0)->GetID(), nFirstId);
  ExpectRibbonSane();
}

TEST_F(RibbonQuickAccessTest, WithTheToolbarHiddenTheRightButtonShowsTheToolBarsMenu) {
  m_pRibbon->ShowQuickAccess(FALSE);
  Refresh();
  int nMenus = 0;
  m_pFrame->m_handlers[kTKRibbonContextMenu] = [&](WPARAM, LPARAM) -> LRESULT {
    ++nMenus;
    return 0;
  };
  CTKPopupBar* pMenu = m_pRibbon->CreateContextMenu(GroupControl(ID_BOLD));
  ASSERT_NE(pMenu, nullptr);
  EXPECT_EQ(nMenus, 1) << "the site hears of it still";
  EXPECT_EQ(pMenu->GetControls()->FindControl(static_cast<int>(TK_ID_RIBBONCUSTOMIZE_ADD)), nullptr);
  pMenu->InternalRelease();
}

}  // namespace
}  // namespace ribbontest
