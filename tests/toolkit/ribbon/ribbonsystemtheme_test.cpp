// The system look's ribbon (theme 1): drawn from the system colours by
// markup, read from the window's pixels. The colours are a scheme of our
// own so that each part shows a colour only it can give.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/toolkit/ribbon/ribbon_support.h"
#include "tests/toolkit/ribbon/ribbon_system_support.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonsystemtheme.h"

namespace ribbontest {
namespace {

constexpr COLORREF kFace = RGB(200, 200, 200);        // Control
constexpr COLORREF kDark = RGB(0, 0, 160);            // ControlDark
constexpr COLORREF kLightLight = RGB(255, 255, 255);  // ControlLightLight
constexpr COLORREF kHighlight = RGB(230, 0, 0);       // Highlight
constexpr COLORREF kCaption = RGB(0, 150, 0);         // ActiveCaption and its gradient

int Sum(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }
bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 8 && GetRValue(c) > GetBValue(c) + 8; }
bool Bluish(COLORREF c) { return GetBValue(c) > GetRValue(c) + 4 && GetBValue(c) > GetGValue(c) + 4; }
bool LightGrey(COLORREF c) {
  return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && Sum(c) > Sum(kFace);
}

class RibbonSystemThemeTest : public RibbonTest {
 protected:
  RibbonSystemThemeTest() {
    InstallSysColors({{COLOR_BTNFACE, kFace},
                      {COLOR_BTNSHADOW, kDark},
                      {COLOR_BTNHIGHLIGHT, kLightLight},
                      {COLOR_HIGHLIGHT, kHighlight},
                      {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
                      {COLOR_ACTIVECAPTION, kCaption},
                      {COLOR_GRADIENTACTIVECAPTION, kCaption}});
    CTKPaintManager::SetTheme(TKPaintTheme::Office);
    BuildTestRibbon();
  }
  ~RibbonSystemThemeTest() override { GdiInstallSysColorScheme(nullptr); }

  void MoveTo(CPoint ptClient) {
    const CPoint pt = ScreenPoint(m_pRibbon, ptClient);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  void MoveAway() { MoveTo(CPoint(m_pRibbon->GetGroupsRect().right - 2, m_pRibbon->GetGroupsRect().bottom - 1)); }
  void Repaint() {
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  void FocusTheStrip(BOOL bFocus) {
    if (bFocus) {
      m_pRibbon->SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
      m_pRibbon->SetSelected(m_pRibbon->GetControlTab()->GetIndex(), TRUE);
    } else {
      m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
    }
    pv::test::PumpUntilIdle();
    m_pRibbon->UpdateWindow();
  }
  // The pixel at the offset from the tab's left edge, half way down.
  COLORREF TabPixel(int n, int dx) const {
    const CRect rc = m_pRibbon->GetTab(n)->GetRect();
    return Pixel(m_pRibbon, CPoint(rc.left + dx, rc.CenterPoint().y));
  }
  // What a user sees of a tab: its outer band (1), its edge (2), inside (5).
  struct TabShow {
    COLORREF band, edge, inside;
  };
  TabShow Show(int n) const { return {TabPixel(n, 1), TabPixel(n, 2), TabPixel(n, 5)}; }
  static std::string Hex(COLORREF c) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%06x", static_cast<unsigned>(c));
    return sz;
  }
};

TEST_F(RibbonSystemThemeTest, TheSystemLookGivesTheRibbonTheMarkupDrawnPart) {
  EXPECT_NE(dynamic_cast<CTKRibbonSystemTheme*>(m_pRibbon->GetRibbonPaintManager()), nullptr);
  // The image-set look keeps the image-set part.
  CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
  EXPECT_EQ(dynamic_cast<CTKRibbonSystemTheme*>(m_pRibbon->GetRibbonPaintManager()), nullptr);
  EXPECT_NE(m_pRibbon->GetRibbonPaintManager(), nullptr);
}

TEST_F(RibbonSystemThemeTest, EachTabStateShowsItsTemplateAndAnIdleTabLeavesTheFace) {
  struct Case {
    const char* state;
    int nTab;
    std::function<void()> set;
    std::function<bool(const TabShow&)> shows;
  };
  const CPoint ptTab0 = m_pRibbon->GetTab(0)->GetRect().CenterPoint();
  const CPoint ptTab1 = m_pRibbon->GetTab(1)->GetRect().CenterPoint();
  const Case cases[] = {
      {"idle, not selected", 1, [&] { MoveAway(); },
       [](const TabShow& s) { return s.band == kFace && s.edge == kFace && s.inside == kFace; }},
      {"selected", 0, [&] { MoveAway(); },
       [](const TabShow& s) { return s.band == kFace && s.edge == kDark && LightGrey(s.inside); }},
      {"hot", 1, [&] { MoveTo(ptTab1); },
       [](const TabShow& s) { return s.band == kFace && s.edge == kDark && Bluish(s.inside); }},
      {"selected and hot", 0, [&] { MoveTo(ptTab0); },
       [](const TabShow& s) { return Reddish(s.band) && s.edge != kDark && LightGrey(s.inside); }},
      {"idle again, the mouse on the selected tab", 1, [&] { MoveTo(ptTab0); },
       [](const TabShow& s) { return s.band == kFace && s.edge == kFace && s.inside == kFace; }},
      {"focused", 0, [&] { MoveAway(); FocusTheStrip(TRUE); },
       [](const TabShow& s) { return s.band == kFace && s.edge == kHighlight && Reddish(s.inside); }},
  };
  for (const Case& c : cases) {
    c.set();
    const TabShow s = Show(c.nTab);
    EXPECT_TRUE(c.shows(s)) << c.state << ": band " << Hex(s.band) << " edge " << Hex(s.edge) << " inside "
                            << Hex(s.inside);
    FocusTheStrip(FALSE);
  }
}

TEST_F(RibbonSystemThemeTest, AGroupUnderTheMouseIsLighterWithADarkerCaptionBand) {
  CTKRibbonGroup* pGroup = m_pRibbon->FindGroup(IDG_CLIPBOARD);
  const CRect rc = pGroup->GetRect();
  const int nCaption = m_pRibbon->GetRibbonPaintManager()->GetGroupCaptionHeight();
  const CPoint ptClient(rc.left + 3, rc.top + 5);
  const CPoint ptBand(rc.left + 4, rc.bottom - nCaption + 1);
  MoveAway();
  // Its frame: the dark edge, the light line inside it.
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left, rc.top + 5)), kDark);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left + 1, rc.top + 5)), kLightLight);
  const COLORREF clrClient = Pixel(m_pRibbon, ptClient);
  const COLORREF clrBand = Pixel(m_pRibbon, ptBand);
  EXPECT_TRUE(Bluish(clrBand)) << "the band runs from the face to the dark colour: " << Hex(clrBand);
  MoveTo(CPoint(rc.left + 3, rc.bottom - 3));
  ASSERT_TRUE(pGroup->IsHighlighted());
  EXPECT_GT(Sum(Pixel(m_pRibbon, ptClient)), Sum(clrClient)) << "lightened";
  EXPECT_GT(GetBValue(Pixel(m_pRibbon, ptBand)) - GetRValue(Pixel(m_pRibbon, ptBand)),
            GetBValue(clrBand) - GetRValue(clrBand))
      << "the band starts darker";
  MoveAway();
  EXPECT_EQ(Pixel(m_pRibbon, ptClient), clrClient) << "back with the mouse gone";
}

TEST_F(RibbonSystemThemeTest, AReducedGroupShowsOnlyItsButtonsFrameWithoutACaptionBand) {
  SetClientWidth(330);
  CTKRibbonGroup* pEdit = m_pRibbon->FindGroup(IDG_EDIT);
  ASSERT_TRUE(pEdit->IsReduced()) << Describe();
  const CRect rc = pEdit->GetControlGroupPopup()->GetRect();
  const int y = rc.CenterPoint().y;
  MoveAway();
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left, y)), kDark);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left + 1, y)), kLightLight);
  const COLORREF clrInside = Pixel(m_pRibbon, CPoint(rc.left + 4, y));
  // No group caption band at the bottom: the group itself draws nothing.
  for (int dy = 4; dy < 14; ++dy)
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left + 4, rc.bottom - dy)), clrInside) << dy;
  // Under the mouse the button lightens.
  MoveTo(CPoint(rc.left + 4, y));
  EXPECT_GT(Sum(Pixel(m_pRibbon, CPoint(rc.left + 4, y))), Sum(clrInside));
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left, y)), kDark);
}

TEST_F(RibbonSystemThemeTest, AQuickAccessToolbarWithoutAVisibleControlHasNoShapeBehindIt) {
  ASSERT_TRUE(m_pRibbon->IsCaptionBarVisible());
  ASSERT_TRUE(m_pRibbon->IsQuickAccessVisible());
  const CRect rcCaption = m_pRibbon->GetCaptionRect();
  auto marked = [&] {
    // The caption's gradient runs down only: along a row, anything else is
    // the shape.
    const int y = rcCaption.CenterPoint().y;
    const int nRight = m_pRibbon->GetQuickAccessRect().right + 20;
    int n = 0;
    for (int x = 0; x < nRight; ++x)
      if (Pixel(m_pRibbon, CPoint(x, y)) != kCaption) ++n;
    return n;
  };
  Repaint();
  EXPECT_EQ(marked(), 0) << "an empty toolbar";
  CTKControl* pCut = m_pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, ID_CUT);
  pCut->SetFlags(pCut->GetFlags() | kTKControlFlagManualUpdate);
  pCut->SetVisible(FALSE);
  m_pRibbon->DelayLayout();
  Idle();
  Repaint();
  EXPECT_EQ(marked(), 0) << "a hidden control";
  pCut->SetVisible(TRUE);
  m_pRibbon->DelayLayout();
  Idle();
  Repaint();
  EXPECT_GT(marked(), 4) << "with one shown, the shape lies behind it";
  // A light shape, starting left of the toolbar.
  const CRect rcShown = m_pRibbon->GetQuickAccessRect();
  EXPECT_GT(Sum(Pixel(m_pRibbon, CPoint(rcShown.left - 4, rcShown.CenterPoint().y))), Sum(kCaption) + 20);
}

TEST_F(RibbonSystemThemeTest, AChangedSystemColourReachesTheRibbonAndItsTemplates) {
  MoveAway();
  EXPECT_EQ(TabPixel(1, 5), kFace);
  const COLORREF clrSelected = TabPixel(0, 5);
  // As the user changes the scheme: every top-level window is told, the
  // frame passes it on, the ribbon refreshes its colours and repaints.
  const INT index = COLOR_BTNFACE;
  const COLORREF clrNew = RGB(120, 180, 90);
  ASSERT_TRUE(::SetSysColors(1, &index, &clrNew));
  pv::test::PumpUntilIdle();
  m_pRibbon->UpdateWindow();
  EXPECT_EQ(TabPixel(1, 5), clrNew) << "the face";
  EXPECT_NE(TabPixel(0, 5), clrSelected) << "the selected tab's template reads the new colour";
  EXPECT_EQ(m_pRibbon->GetRibbonPaintManager()->GetRibbonFace(), clrNew);
}

// A template that does not parse draws nothing; the others still draw.
class RibbonSystemThemeBrokenTest : public RibbonSystemThemeTest {
 protected:
  RibbonSystemThemeBrokenTest() {
    CTKRibbonSystemTheme::OverrideTemplateText(TKRibbonSystemTemplate::TabSelected,
                                               u"<Grid><Border Margin='2' BorderThickness='1'</Grid>");
    // The part parses again at its next refresh.
    CTKPaintManager::GetCurrent()->RefreshMetrics();
    m_pRibbon->DelayLayout();
    Idle();
  }
  ~RibbonSystemThemeBrokenTest() override {
    CTKRibbonSystemTheme::OverrideTemplateText(TKRibbonSystemTemplate::TabSelected, nullptr);
  }
};

TEST_F(RibbonSystemThemeBrokenTest, ATemplateThatDoesNotParseDrawsNothing) {
  auto* pPart = dynamic_cast<CTKRibbonSystemTheme*>(m_pRibbon->GetRibbonPaintManager());
  ASSERT_NE(pPart, nullptr);
  MoveAway();
  Repaint();
  const TabShow s = Show(0);
  EXPECT_EQ(s.edge, kFace) << "the selected tab draws nothing";
  EXPECT_EQ(s.inside, kFace);
  EXPECT_GE(pPart->GetParseFailures(), 1);
  // Tried once, not at every drawing.
  const int nFailures = pPart->GetParseFailures();
  Repaint();
  EXPECT_EQ(pPart->GetParseFailures(), nFailures);
  // The hot template still parses and draws.
  MoveTo(m_pRibbon->GetTab(1)->GetRect().CenterPoint());
  EXPECT_EQ(TabPixel(1, 2), kDark);
}

}  // namespace
}  // namespace ribbontest

namespace ribbontest {
namespace {

// The system look over the classic colours with the ribbon drawing the
// frame's caption; with PRAVENOR_RIBBON_SHOTS naming a folder the frame is
// saved there as PNGs to look at.
class RibbonSystemThemeShotTest : public RibbonTest {
 protected:
  RibbonSystemThemeShotTest() {
    CTKPaintManager::SetTheme(TKPaintTheme::Office);
    ::SetWindowText(FrameHwnd(), u"Ribbon - system colours");
    BuildTestRibbon();
    m_pRibbon->EnableFrameTheme(TRUE);
    pv::test::PumpUntilIdle();
    Idle();
  }
  ~RibbonSystemThemeShotTest() override { m_pRibbon->EnableFrameTheme(FALSE); }
  void Shot(const char* name) {
    ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
      EXPECT_TRUE(pv::test::SaveWindowPng(FrameHwnd(), (std::string(folder) + "/" + name + ".png").c_str()));
    }
  }
};

TEST_F(RibbonSystemThemeShotTest, TheFramesCaptionRowTakesTheActiveCaptionColours) {
  SetClientWidth(900);
  ASSERT_TRUE(m_pRibbon->IsFrameThemeEnabled());
  ASSERT_FALSE(m_pRibbon->IsDwmEnabled());
  Shot("system_ribbon_900");
  // The caption's gradient runs from the gradient colour to the caption's
  // own: a quarter of the way down it lies between them.
  const CRect rc = m_pRibbon->GetCaptionRect();
  const CPoint pt(rc.right - 60, std::max(0, static_cast<int>(rc.top)) + rc.Height() / 5);
  const COLORREF clr = Pixel(m_pRibbon, pt);
  const COLORREF clrActive = ::GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF clrGradient = ::GetSysColor(COLOR_GRADIENTACTIVECAPTION);
  for (int nShift : {0, 8, 16}) {
    auto channel = [nShift](COLORREF c) { return static_cast<int>((c >> nShift) & 0xFF); };
    const int lo = std::min(channel(clrActive), channel(clrGradient));
    const int hi = std::max(channel(clrActive), channel(clrGradient));
    EXPECT_GE(channel(clr), lo - 1) << nShift;
    EXPECT_LE(channel(clr), hi + 1) << nShift;
  }
  EXPECT_NE(clr, m_pRibbon->GetRibbonPaintManager()->GetRibbonFace());
  SetClientWidth(330);
  Shot("system_ribbon_330");
}

}  // namespace
}  // namespace ribbontest
