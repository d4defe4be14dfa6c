// The system look's ribbon (theme 1), the parts around the groups: the
// round system button, the quick-access more button and its pop-up, the
// application menu with its foot buttons, and the strips of grouped
// controls. Read from the windows' pixels over a colour scheme of our own,
// so that each colour tells which system colour a part used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/afxapp.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "tests/toolkit/ribbon/ribbon_system_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"
#include "toolkit/ribbon/ribbonsystemtheme.h"

namespace ribbontest {
namespace systemparts {

constexpr COLORREF kFace = RGB(200, 200, 200);        // Control
constexpr COLORREF kDark = RGB(0, 0, 160);            // ControlDark
constexpr COLORREF kLightLight = RGB(255, 255, 255);  // ControlLightLight
constexpr COLORREF kHighlight = RGB(230, 0, 0);       // Highlight
constexpr COLORREF kText = RGB(0, 90, 0);             // the buttons' text
constexpr COLORREF kWindow = RGB(250, 250, 160);      // Window
constexpr COLORREF kCaption = RGB(0, 150, 0);         // ActiveCaption and its gradient
constexpr UINT kUserActs = WM_APP + 72;

int Sum(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }
bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 40 && GetRValue(c) > GetBValue(c) + 40; }
bool Bluish(COLORREF c) { return GetBValue(c) > GetRValue(c) + 40 && GetBValue(c) > GetGValue(c) + 40; }
// Between the dark colour and the highlight: both well present.
bool RedAndBlue(COLORREF c) { return GetRValue(c) > 60 && GetBValue(c) > 60 && GetGValue(c) < 60; }
// The highlight alone, under the gloss.
bool HighlightOnly(COLORREF c) { return Reddish(c) && GetBValue(c) < 60; }
// The light-to-face gradient: grey, lighter than the face.
bool LightGrey(COLORREF c) {
  return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && Sum(c) > Sum(kFace);
}
std::string Hex(COLORREF c) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%06x", static_cast<unsigned>(c));
  return sz;
}

class RibbonSystemPartsTest : public RibbonTest {
 protected:
  RibbonSystemPartsTest() {
    InstallSysColors({{COLOR_BTNFACE, kFace},
                      {COLOR_BTNSHADOW, kDark},
                      {COLOR_BTNHIGHLIGHT, kLightLight},
                      {COLOR_HIGHLIGHT, kHighlight},
                      {COLOR_BTNTEXT, kText},
                      {COLOR_WINDOW, kWindow},
                      {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
                      {COLOR_ACTIVECAPTION, kCaption},
                      {COLOR_GRADIENTACTIVECAPTION, kCaption}});
    // The site answers for the application menu's list and foot buttons.
    m_pFrame->m_handlers[TK_CBM_CREATECONTROL] = [](WPARAM, LPARAM lParam) -> LRESULT {
      return CreateSystemMenuControl(reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam)) ? 1 : 0;
    };
    // Every pop-up that shows lets the "user" act once it is on the screen.
    ActWhenPopupsShow(m_pFrame, {TK_CBM_POPUPSHOWING}, kUserActs, m_pShowing, m_userActs);
    CTKPaintManager::SetTheme(TKPaintTheme::Office);
    BuildTestRibbon();
    EXPECT_TRUE(m_pRibbon->LoadMenuBar(IDR_SYSTEMMENU));
    Layout();
    Idle();
  }
  ~RibbonSystemPartsTest() override {
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
    GdiInstallSysColorScheme(nullptr);
  }

  CTKRibbonControlSystemButton* Button() const { return m_pRibbon->GetSystemButton(); }
  CTKPopupBar* Menu() const { return dynamic_cast<CTKPopupBar*>(Button()->GetCommandBar()); }
  void MoveTo(const CWnd* pWnd, CPoint pt) {
    const CPoint p = ScreenPoint(pWnd, pt);
    pv::test::MouseMove(p.x, p.y);
    pv::test::PumpUntilIdle();
  }
  void MoveAway() { MoveTo(m_pRibbon, CPoint(m_pRibbon->GetGroupsRect().right - 2, m_pRibbon->GetGroupsRect().bottom - 1)); }
  static void Repaint(CWnd* pWnd) {
    pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  // With PRAVENOR_RIBBON_SHOTS naming a folder the window is saved there.
  static void Shot(const CWnd* pWnd, const char* name) {
    if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
      EXPECT_TRUE(pv::test::SaveWindowPng(pWnd->GetSafeHwnd(), (std::string(folder) + "/" + name + ".png").c_str()));
    }
  }
  // The plate's middle column, 60% of the way down its disc: below the
  // gloss, beside no icon (the test frame has none).
  COLORREF PlatePixel(const CWnd* pWnd, CRect rcButton) const {
    CRect rc = rcButton;
    if (rc.top < 0) rc.OffsetRect(0, -rc.top);
    const CPoint c = rc.CenterPoint();
    return Pixel(pWnd, CPoint(c.x, c.y + 8));
  }
  // The quick-access toolbar gets more commands than it has room for.
  void CrowdTheQuickAccessToolbar() {
    for (UINT nId : {ID_CUT, ID_COPY, ID_PASTE, ID_BOLD, ID_ITALIC, ID_UNDERLINE, ID_GROW, ID_SHRINK, ID_CLEAR, ID_FIND,
                     ID_REPLACE, ID_SELECT, ID_RULER, ID_GRID}) {
      CTKControl* pControl = m_pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, static_cast<int>(nId));
      pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    }
    SetClientWidth(330);
    m_pRibbon->RecalcRibbonLayout();
    Idle();
    Repaint(m_pRibbon);
  }

  CWinApp m_app{u"RibbonSystemPartsTest"};
  CTKPopupBar* m_pShowing = nullptr;
  std::function<void()> m_userActs;
};

TEST_F(RibbonSystemPartsTest, TheRoundSystemButtonIsTheDarkDiscTheHighlightWhenHotAndOpen) {
  ASSERT_NE(Button(), nullptr);
  ASSERT_FALSE(Button()->IsCaptionStyle());
  const CRect rc = Button()->GetRect();
  MoveAway();
  Repaint(m_pRibbon);
  Shot(m_pRibbon, "system_parts_button");
  const COLORREF clrRest = PlatePixel(m_pRibbon, rc);
  EXPECT_TRUE(Bluish(clrRest)) << "resting: the dark colour " << Hex(clrRest);
  MoveTo(m_pRibbon, rc.CenterPoint());
  ASSERT_TRUE(Button()->GetSelected());
  const COLORREF clrHot = PlatePixel(m_pRibbon, rc);
  EXPECT_TRUE(RedAndBlue(clrHot)) << "hot: from the dark colour down to the highlight " << Hex(clrHot);
  Click(m_pRibbon, rc.CenterPoint());
  ASSERT_TRUE(Menu() && ::IsWindowVisible(Menu()->GetSafeHwnd()));
  Repaint(m_pRibbon);
  const COLORREF clrOpen = PlatePixel(m_pRibbon, rc);
  EXPECT_TRUE(HighlightOnly(clrOpen)) << "open: the highlight " << Hex(clrOpen);
}

TEST_F(RibbonSystemPartsTest, TheApplicationMenuIsFramedInTheSystemColoursAndKeepsTheButtonOnTop) {
  CTKRibbonControlSystemButton* pButton = Button();
  Click(m_pRibbon, pButton->GetRect().CenterPoint());
  CTKPopupBar* pMenu = Menu();
  ASSERT_TRUE(pMenu && ::IsWindowVisible(pMenu->GetSafeHwnd()));
  Repaint(pMenu);
  Shot(pMenu, "system_parts_menu");
  CRect rc;
  pMenu->GetClientRect(&rc);
  const int y = rc.top + 40;
  // From the outside in: the dark edge, the face band, the light and dark
  // lines around the window-coloured middle.
  EXPECT_EQ(Pixel(pMenu, CPoint(0, y)), kDark);
  EXPECT_EQ(Pixel(pMenu, CPoint(2, y)), kFace);
  EXPECT_EQ(Pixel(pMenu, CPoint(4, y)), kLightLight);
  EXPECT_EQ(Pixel(pMenu, CPoint(5, y)), kDark);
  EXPECT_EQ(Pixel(pMenu, CPoint(rc.right - 1, y)), kDark);
  // The top band runs light to the face; the foot band face to dark.
  EXPECT_TRUE(LightGrey(Pixel(pMenu, CPoint(rc.CenterPoint().x, 2)))) << Hex(Pixel(pMenu, CPoint(rc.CenterPoint().x, 2)));
  const COLORREF clrFoot = Pixel(pMenu, CPoint(rc.left + 2, rc.bottom - 3));
  EXPECT_GT(GetBValue(clrFoot), GetRValue(clrFoot)) << "near the dark colour at the foot " << Hex(clrFoot);
  // The part of the round button the menu covers is drawn again on it,
  // continuing the open disc where the ribbon drew it.
  const COLORREF clrOnRibbon = PlatePixel(m_pRibbon, pButton->GetRect());
  CRect rcButton = pButton->GetRect();
  m_pRibbon->ClientToScreen(&rcButton);
  pMenu->ScreenToClient(&rcButton);
  const CPoint ptPlate(rcButton.CenterPoint().x, rcButton.CenterPoint().y + 8);
  ASSERT_TRUE(rc.PtInRect(ptPlate)) << rcButton.top << "," << rcButton.bottom;
  EXPECT_TRUE(HighlightOnly(clrOnRibbon)) << Hex(clrOnRibbon);
  EXPECT_EQ(Pixel(pMenu, ptPlate), clrOnRibbon) << Hex(Pixel(pMenu, ptPlate));
}

TEST_F(RibbonSystemPartsTest, TheRecentFilesColumnTakesTheMenusColumnColourUnderAnEdgedHeading) {
  m_app.m_pRecentFileList = new CRecentFileList(0, u"Recent File List", u"File%d", 2);
  (*m_app.m_pRecentFileList)[0] = u"/w/one.txt";
  (*m_app.m_pRecentFileList)[1] = u"/w/two.txt";
  Click(m_pRibbon, Button()->GetRect().CenterPoint());
  CTKPopupBar* pMenu = Menu();
  ASSERT_TRUE(pMenu && ::IsWindowVisible(pMenu->GetSafeHwnd()));
  Repaint(pMenu);
  Shot(pMenu, "system_parts_menu_files");
  CTKControl* pHeading = nullptr;
  for (int i = 0; i < pMenu->GetControlCount(); ++i)
    if (dynamic_cast<CTKRibbonControlSystemRecentFileList*>(pMenu->GetControl(i))) pHeading = pMenu->GetControl(i);
  ASSERT_NE(pHeading, nullptr);
  ASSERT_TRUE(pHeading->GetWrap()) << "the files start the second column";
  CRect rc;
  pMenu->GetClientRect(&rc);
  const COLORREF clrColumn = GetColorManager()->GetColor(30);
  ASSERT_NE(clrColumn, kWindow);
  // Below the last file, in the column and left of it.
  const int y = rc.bottom - pMenu->GetBorders().bottom - 3;
  EXPECT_EQ(Pixel(pMenu, CPoint(pHeading->GetRect().left + 3, y)), clrColumn);
  EXPECT_EQ(Pixel(pMenu, CPoint(pHeading->GetRect().left - 3, y)), kWindow);
  // The heading's underline: the shadow over the light line.
  const CRect rcHeading = pHeading->GetRect();
  EXPECT_EQ(Pixel(pMenu, CPoint(rcHeading.left + 100, rcHeading.bottom - 6)), kDark);
  EXPECT_EQ(Pixel(pMenu, CPoint(rcHeading.left + 100, rcHeading.bottom - 5)), kLightLight);
}

TEST_F(RibbonSystemPartsTest, AFootButtonIsALightPlateFramedDark) {
  Click(m_pRibbon, Button()->GetRect().CenterPoint());
  CTKPopupBar* pMenu = Menu();
  ASSERT_TRUE(pMenu && ::IsWindowVisible(pMenu->GetSafeHwnd()));
  CTKControl* pExit = pMenu->GetControls()->FindControl(static_cast<int>(ID_SYS_EXIT));
  ASSERT_NE(dynamic_cast<CTKRibbonControlSystemPopupBarButton*>(pExit), nullptr);
  Repaint(pMenu);
  const CRect rc = pExit->GetRect();
  const int y = rc.CenterPoint().y;
  EXPECT_EQ(Pixel(pMenu, CPoint(rc.left, y)), kDark);
  EXPECT_EQ(Pixel(pMenu, CPoint(rc.right - 1, y)), kDark);
  const COLORREF clrTop = Pixel(pMenu, CPoint(rc.left + 2, rc.top + 2));
  EXPECT_TRUE(LightGrey(clrTop)) << "light at the top " << Hex(clrTop);
  MoveTo(pMenu, rc.CenterPoint());
  ASSERT_TRUE(pExit->GetSelected());
  Repaint(pMenu);
  EXPECT_NE(Pixel(pMenu, CPoint(rc.left + 2, rc.top + 2)), clrTop) << "hot, it changes";
}

TEST_F(RibbonSystemPartsTest, TheMoreButtonShowsTwoArrowsAndOpensAFramedPopup) {
  CrowdTheQuickAccessToolbar();
  CTKControl* pMore = m_pRibbon->GetControlQuickAccessMore();
  ASSERT_TRUE(pMore->IsVisible());
  MoveAway();
  Repaint(m_pRibbon);
  Shot(m_pRibbon, "system_parts_more");
  const CRect rc = pMore->GetRect();
  const CPoint c = rc.CenterPoint();
  // Each arrow in the text colour over its light shadow one pixel lower.
  for (int x : {c.x - 3, c.x + 1}) {
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(x, c.y)), kText) << x - c.x;
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(x, c.y + 3)), kLightLight) << x - c.x;
  }
  EXPECT_NE(Pixel(m_pRibbon, CPoint(c.x, c.y)), kText) << "two arrows, apart";
  const COLORREF clrRest = Pixel(m_pRibbon, CPoint(rc.left + 1, rc.top + 2));
  MoveTo(m_pRibbon, c);
  ASSERT_TRUE(pMore->GetSelected());
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rc.left + 1, rc.top + 2)), clrRest) << "hot: the look's hot background";
  // The pop-up: the ribbon's face framed in the dark colour.
  COLORREF clrFrame = 0, clrInside = 0;
  bool bSeen = false;
  m_userActs = [&] {
    CTKPopupBar* pPopup = m_pShowing;
    if (!dynamic_cast<CTKRibbonBarMorePopupToolBar*>(pPopup)) return;
    Repaint(pPopup);
    Shot(pPopup, "system_parts_more_popup");
    CRect rcPopup;
    pPopup->GetClientRect(&rcPopup);
    clrFrame = Pixel(pPopup, CPoint(0, rcPopup.CenterPoint().y));
    clrInside = Pixel(pPopup, CPoint(1, rcPopup.CenterPoint().y));
    bSeen = true;
    pv::test::KeyPress(VK_ESCAPE);
  };
  Click(m_pRibbon, c);
  ASSERT_TRUE(bSeen);
  EXPECT_EQ(clrFrame, kDark);
  EXPECT_EQ(clrInside, kFace);
}

// A group whose controls are grouped: each run is one strip, framed dark
// and light at its top, with a dark line between its pieces. Runs here:
// three and two side by side, then one alone on the second row.
TEST_F(RibbonSystemPartsTest, GroupedControlsShowStripsWithTheirPiecesApart) {
  CTKRibbonGroup* pGroup = m_pRibbon->FindGroup(IDG_PARAGRAPH);
  ASSERT_EQ(pGroup->GetCount(), 6);
  pGroup->SetControlsGrouping(TRUE);
  pGroup->GetAt(3)->SetBeginGroup(TRUE);
  pGroup->GetAt(5)->SetBeginGroup(TRUE);
  pGroup->GetAt(5)->SetFlags(pGroup->GetAt(5)->GetFlags() | kTKRibbonControlFlagBreak);
  m_pRibbon->RecalcRibbonLayout();
  Idle();
  MoveAway();
  Repaint(m_pRibbon);
  Shot(m_pRibbon, "system_parts_grouping");
  ASSERT_EQ(pGroup->GetAt(3)->GetRect().top, pGroup->GetAt(0)->GetRect().top) << "two runs share the first row";
  ASSERT_GT(pGroup->GetAt(5)->GetRect().top, pGroup->GetAt(0)->GetRect().top);
  struct Piece {
    int nControl;
    bool bLeftEdge;  // the strip's own edge on its left: it starts a run
  };
  const Piece pieces[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true}};
  for (const Piece& p : pieces) {
    const CRect rc = pGroup->GetAt(p.nControl)->GetRect();
    const int y = rc.CenterPoint().y;
    const CTKControl* pPiece = pGroup->GetAt(p.nControl);
    SCOPED_TRACE(testing::Message() << p.nControl << ": wrap " << pPiece->GetWrap() << ", begins a group "
                                    << pPiece->GetBeginGroup() << ", selected " << pPiece->GetSelected());
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.right - 1, y)), kDark) << "its right end: the dark line or edge";
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left, y)) == kDark, p.bLeftEdge) << Hex(Pixel(m_pRibbon, CPoint(rc.left, y)));
    EXPECT_TRUE(LightGrey(Pixel(m_pRibbon, CPoint(rc.left + 2, rc.top + 1))))
        << "light at the top " << Hex(Pixel(m_pRibbon, CPoint(rc.left + 2, rc.top + 1)));
  }
  // A run's last piece ends in the strip's rounded edge, the others in a
  // straight line: the corner pixel tells them apart.
  for (int n : {0, 1, 2, 3, 4, 5}) {
    const CRect rc = pGroup->GetAt(n)->GetRect();
    const bool bLast = n == 2 || n == 4 || n == 5;
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.right - 1, rc.top)) == kDark, !bLast) << n;
  }
  // A hot piece leaves the strip to the look's hot background.
  const CRect rc = pGroup->GetAt(1)->GetRect();
  const COLORREF clrRest = Pixel(m_pRibbon, CPoint(rc.left + 2, rc.top + 1));
  MoveTo(m_pRibbon, rc.CenterPoint());
  ASSERT_TRUE(pGroup->GetAt(1)->GetSelected());
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rc.left + 2, rc.top + 1)), clrRest);
  // Without grouping, no strip.
  pGroup->SetControlsGrouping(FALSE);
  m_pRibbon->RecalcRibbonLayout();
  Idle();
  MoveAway();
  Repaint(m_pRibbon);
  const CRect rcPlain = pGroup->GetAt(1)->GetRect();
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rcPlain.right - 1, rcPlain.CenterPoint().y)), kDark);
}

// A template that does not parse draws nothing where it would have.
class RibbonSystemPartsBrokenTest : public RibbonSystemPartsTest {
 protected:
  void Break(TKRibbonSystemTemplate id) {
    m_broken.push_back(id);
    CTKRibbonSystemTheme::OverrideTemplateText(id, u"<Grid><Ellipse Width='38' </Grid>");
    CTKPaintManager::GetCurrent()->RefreshMetrics();
    m_pRibbon->DelayLayout();
    Idle();
  }
  ~RibbonSystemPartsBrokenTest() override {
    for (TKRibbonSystemTemplate id : m_broken) CTKRibbonSystemTheme::OverrideTemplateText(id, nullptr);
  }
  std::vector<TKRibbonSystemTemplate> m_broken;
};

TEST_F(RibbonSystemPartsBrokenTest, ABrokenSystemButtonOrStripTemplateDrawsNothing) {
  Break(TKRibbonSystemTemplate::SystemButtonNormal);
  Break(TKRibbonSystemTemplate::GroupingFirst);
  CTKRibbonGroup* pGroup = m_pRibbon->FindGroup(IDG_PARAGRAPH);
  pGroup->SetControlsGrouping(TRUE);
  m_pRibbon->RecalcRibbonLayout();
  Idle();
  MoveAway();
  Repaint(m_pRibbon);
  const COLORREF clrPlate = PlatePixel(m_pRibbon, Button()->GetRect());
  EXPECT_FALSE(Bluish(clrPlate)) << "no disc " << Hex(clrPlate);
  const CRect rcFirst = pGroup->GetAt(0)->GetRect();
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rcFirst.left, rcFirst.CenterPoint().y)), kDark) << "no strip piece";
  const CRect rcMiddle = pGroup->GetAt(1)->GetRect();
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcMiddle.right - 1, rcMiddle.CenterPoint().y)), kDark) << "the others draw";
  // The hot face still parses.
  MoveTo(m_pRibbon, Button()->GetRect().CenterPoint());
  EXPECT_TRUE(RedAndBlue(PlatePixel(m_pRibbon, Button()->GetRect())));
}

}  // namespace systemparts
}  // namespace ribbontest
