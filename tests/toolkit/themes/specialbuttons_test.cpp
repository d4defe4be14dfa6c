// The bars' own buttons in the base look, as the window manager paints real
// bars: a docked tool bar's chevron (its place at the bar's end, the arrow
// and the ">>" marks while controls are hidden), the expand row of a short
// menu, and a floating bar's close button and chevron in its caption; and
// the gradient look's own docked chevron (a shaded tab with embossed
// glyphs).
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/themes/defaulttheme.h"
#include "toolkit/themes/nativexptheme.h"
#include "toolkit/themes/office2003theme.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/themes/officetheme.h"
#include "toolkit/themes/paintthemeplain.h"

namespace specialbuttons_test {

constexpr COLORREF kFace = RGB(200, 200, 200);
constexpr COLORREF kText = RGB(0, 0, 160);
constexpr COLORREF kHot = RGB(0, 120, 0);
constexpr COLORREF kHotText = RGB(255, 255, 0);
constexpr COLORREF kCaptionText = RGB(250, 250, 180);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct ReleaseBar {
  void operator()(CTKCommandBar* pBar) const { pBar->InternalRelease(); }
};

class SpecialButtonsTest : public cbtest::OwnerTest {
 protected:
  SpecialButtonsTest() {
    m_pLook = new CTKPlainTheme();
    m_pLook->SetColor(COLOR_BTNFACE, kFace);
    m_pLook->SetColor(COLOR_BTNTEXT, kText);
    m_pLook->SetColor(COLOR_HIGHLIGHT, kHot);
    m_pLook->SetColor(COLOR_HIGHLIGHTTEXT, kHotText);
    // A floating bar's caption writes in the 3-D highlight colour.
    m_pLook->SetColor(COLOR_BTNHIGHLIGHT, kCaptionText);
    m_pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(m_pLook);
  }
  ~SpecialButtonsTest() override { pv::test::MouseMove(0, 0); }

  CTKToolBar* Bar(TKBarPosition position, int nButtons) {
    CTKToolBar* pBar = m_pCommandBars->Add(u"Tools", position);
    for (int i = 0; i < nButtons; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  static CTKControl* Find(const CTKCommandBar* pBar, UINT nId) {
    return pBar->GetControls()->FindControl(static_cast<int>(nId));
  }
  static COLORREF At(const CWnd* pBar, int x, int y) { return pv::test::WindowPixel(pBar->GetSafeHwnd(), x, y); }
  void Hover(CWnd* pBar, CPoint ptClient) {
    pBar->ClientToScreen(&ptClient);
    pv::test::MouseMove(ptClient.x, ptClient.y);
    pv::test::PumpUntilIdle();
  }

  CTKPaintManager* m_pLook = nullptr;
};

// A pixel relative to a corner of the button and whether it holds the
// glyph's colour.
struct GlyphPixel {
  int dx, dy;
  bool bInk;
};

TEST_F(SpecialButtonsTest, ADockedChevronTakesTheBarsEndAndShowsItsArrowAndMarks) {
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
  // Along the top: the arrow below the middle (from the centre column), the
  // ">>" marks near the top left while controls are hidden.
  const GlyphPixel horizontalArrow[] = {
      {-1, -6, true}, {1, -6, true}, {-2, -7, true}, {2, -7, true}, {0, -5, true}, {0, -4, false}, {-3, -7, false}, {0, -9, false},
  };
  const GlyphPixel horizontalMarks[] = {
      {2, 4, true}, {3, 5, true}, {4, 6, true}, {3, 7, true}, {2, 8, true}, {6, 4, true}, {8, 6, true},
      {7, 7, true}, {5, 6, true}, {5, 4, false}, {5, 5, false}, {1, 6, false},
  };
  // Along a side: the arrow near the top left, the marks pointing down at
  // the right.
  const GlyphPixel verticalArrow[] = {
      {6, 3, true}, {6, 7, true}, {5, 5, true}, {4, 5, true}, {3, 5, false}, {7, 5, false}, {6, 8, false},
  };
  const GlyphPixel verticalMarks[] = {
      {-8, 2, true}, {-7, 3, true}, {-6, 4, true}, {-5, 3, true}, {-4, 2, true}, {-8, 6, true}, {-6, 8, true},
      {-9, 4, false}, {-6, 2, false},
  };
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    const bool bVertical = position == TKBarPosition::Left;
    SCOPED_TRACE(bVertical ? "left" : "top");
    CTKToolBar* pBar = Bar(position, 30);
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    ASSERT_TRUE(pChevron && pChevron->IsVisible());
    const CRect rcClient = ClientRectOf(pBar);
    const CRect rc = pChevron->GetRect();
    // 13 pixels from the bar's end, the 2-pixel border kept around it.
    EXPECT_EQ(rc, bVertical ? CRect(2, rcClient.bottom - 13, rcClient.right - 2, rcClient.bottom - 2)
                            : CRect(rcClient.right - 13, 2, rcClient.right - 2, rcClient.bottom - 2));
    const CPoint ptArrow = bVertical ? rc.TopLeft() : CPoint(rc.CenterPoint().x, rc.bottom);
    const CPoint ptMarks = bVertical ? CPoint(rc.right, rc.top) : rc.TopLeft();
    for (const GlyphPixel& p : bVertical ? std::vector<GlyphPixel>(std::begin(verticalArrow), std::end(verticalArrow))
                                         : std::vector<GlyphPixel>(std::begin(horizontalArrow),
                                                                   std::end(horizontalArrow)))
      EXPECT_EQ(At(pBar, ptArrow.x + p.dx, ptArrow.y + p.dy), p.bInk ? kText : kFace) << "arrow " << p.dx << "," << p.dy;
    for (const GlyphPixel& p : bVertical ? std::vector<GlyphPixel>(std::begin(verticalMarks), std::end(verticalMarks))
                                         : std::vector<GlyphPixel>(std::begin(horizontalMarks),
                                                                   std::end(horizontalMarks)))
      EXPECT_EQ(At(pBar, ptMarks.x + p.dx, ptMarks.y + p.dy), p.bInk ? kText : kFace) << "marks " << p.dx << "," << p.dy;

    // Under the pointer: the hot fill, the glyphs in the hot text colour.
    Hover(pBar, rc.CenterPoint());
    EXPECT_EQ(At(pBar, rc.left, rc.top), kHot);
    EXPECT_EQ(At(pBar, ptArrow.x + (bVertical ? 5 : 1), ptArrow.y + (bVertical ? 5 : -6)), kHotText);
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(SpecialButtonsTest, AChevronWithNothingHiddenShowsTheArrowAlone) {
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = TRUE;
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 2);
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  const CRect rc = pChevron->GetRect();
  EXPECT_EQ(At(pBar, rc.CenterPoint().x + 1, rc.bottom - 6), kText);
  EXPECT_EQ(cbtest::PixelsOfColour(pBar, CRect(rc.left, rc.top, rc.right, rc.top + 10), kText), 0);
}

TEST_F(SpecialButtonsTest, AShortMenusExpandRowIsTwelveHighWithABlackDoubleChevron) {
  CTKCommandBarsOptions* pOptions = m_pCommandBars->GetCommandBarsOptions();
  pOptions->bAlwaysShowFullMenus = FALSE;
  pOptions->m_mapHiddenCommands.SetAt(201, TRUE);
  std::unique_ptr<CTKPopupBar, ReleaseBar> menu(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
  for (int i = 0; i < 3; ++i) menu->GetControls()->AddByType(TKControlType::Button, 200 + i)->SetCaption(u"Command");
  ASSERT_TRUE(menu->PopupAt(200, 200));
  pv::test::PumpUntilIdle();
  CTKControl* pExpand = menu->GetControls()->FindControl(CTKPopupBar::kExpandButtonId);
  ASSERT_TRUE(pExpand && pExpand->IsVisible());
  const CRect rc = pExpand->GetRect();
  EXPECT_EQ(rc.Height(), 12);
  // Two marks pointing down, each of two strokes, about the centre column.
  const int cx = rc.CenterPoint().x;
  const GlyphPixel pixels[] = {
      {-2, 2, true}, {-1, 3, true}, {0, 4, true}, {1, 3, true}, {2, 2, true}, {-2, 3, true}, {0, 5, true},
      {-2, 6, true}, {0, 8, true},  {0, 9, true}, {2, 7, true}, {0, 2, false}, {-3, 4, false}, {0, 10, false},
  };
  for (const GlyphPixel& p : pixels)
    EXPECT_EQ(At(menu.get(), cx + p.dx, rc.top + p.dy) == kBlack, p.bInk) << p.dx << "," << p.dy;
  // Measured or drawn, the row is 12 high.
  CClientDC dc(menu.get());
  for (const BOOL bDraw : {FALSE, TRUE})
    EXPECT_EQ(m_pLook->DrawSpecialControl(&dc, kTKSpecialPopupExpand, pExpand, menu.get(), bDraw, nullptr),
              CSize(0, 12));
  menu->SetTrackingMode(TKTrackingMode::Off);
}

TEST_F(SpecialButtonsTest, AFloatingCaptionsButtonsTakeTheCaptionTextUntilHot) {
  CTKToolBar* pBar = Bar(TKBarPosition::Floating, 3);
  CTKControl* pClose = Find(pBar, TK_ID_TOOLBAR_HIDE);
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  ASSERT_TRUE(pClose && pClose->IsVisible());
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  // The close button's cross of the symbol font: ink in every quarter.
  const CRect rcClose = pClose->GetRect();
  const CPoint c = rcClose.CenterPoint();
  const CRect quarters[] = {CRect(rcClose.left, rcClose.top, c.x, c.y), CRect(c.x, rcClose.top, rcClose.right, c.y),
                            CRect(rcClose.left, c.y, c.x, rcClose.bottom), CRect(c.x, c.y, rcClose.right, rcClose.bottom)};
  for (const CRect& rcQuarter : quarters) EXPECT_GT(cbtest::PixelsOfColour(pBar, rcQuarter, kCaptionText), 0);
  // The chevron's triangle, 7 wide at two rows above the centre.
  const CRect rcChevron = pChevron->GetRect();
  const CPoint cc = rcChevron.CenterPoint();
  const GlyphPixel triangle[] = {{-3, -2, true}, {3, -2, true}, {-1, 0, true}, {1, 0, true}, {0, 1, true}, {-4, -2, false},
                                 {0, -3, false}, {0, 2, false}, {-3, 0, false}};
  for (const GlyphPixel& p : triangle)
    EXPECT_EQ(At(pBar, cc.x + p.dx, cc.y + p.dy) == kCaptionText, p.bInk) << p.dx << "," << p.dy;

  // Hot: the control's own fill and text colour.
  Hover(pBar, c);
  EXPECT_EQ(At(pBar, rcClose.left, rcClose.top), kHot);
  EXPECT_GT(cbtest::PixelsOfColour(pBar, rcClose, kHotText), 0);
  EXPECT_EQ(cbtest::PixelsOfColour(pBar, rcClose, kCaptionText), 0);
  Hover(pBar, cc);
  EXPECT_EQ(At(pBar, cc.x + 1, cc.y), kHotText);
  EXPECT_EQ(cbtest::PixelsOfColour(pBar, rcChevron, kCaptionText), 0);
}

// The looks that add to the base's drawing (the classic look fills a hot
// caption button first; the system look without visual styles is the
// classic one) or leave it alone (the flat look) still place a docked
// chevron at the bar's end and draw the base's glyphs.
TEST_F(SpecialButtonsTest, TheClassicSystemAndFlatLooksDrawTheBasesButtons) {
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
  struct Case {
    const char* name;
    CTKPaintManager* (*make)();
  } cases[] = {
      {"classic", [] { return static_cast<CTKPaintManager*>(new CTKDefaultTheme()); }},
      {"system without styles", [] { return static_cast<CTKPaintManager*>(new CTKNativeXPTheme()); }},
      {"flat", [] { return static_cast<CTKPaintManager*>(new CTKOfficeTheme()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKPaintManager* pLook = c.make();
    pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(pLook);
    CTKToolBar* pBar = Bar(TKBarPosition::Top, 30);
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    ASSERT_TRUE(pChevron && pChevron->IsVisible());
    const CRect rcClient = ClientRectOf(pBar);
    const CRect rc = pChevron->GetRect();
    EXPECT_EQ(rc, CRect(rcClient.right - 13, 2, rcClient.right - 2, rcClient.bottom - 2));
    const COLORREF clrText = pLook->GetControlTextColor(pChevron);
    EXPECT_EQ(At(pBar, rc.CenterPoint().x + 1, rc.bottom - 6), clrText) << "the arrow";
    EXPECT_EQ(At(pBar, rc.left + 4, rc.top + 6), clrText) << "the marks";
    m_pCommandBars->Remove(pBar);

    CTKToolBar* pFloating = Bar(TKBarPosition::Floating, 3);
    CTKControl* pClose = Find(pFloating, TK_ID_TOOLBAR_HIDE);
    ASSERT_TRUE(pClose && pClose->IsVisible());
    EXPECT_GT(cbtest::PixelsOfColour(pFloating, pClose->GetRect(), pLook->m_clrFloatingGripperText.GetColor()), 0);
    m_pCommandBars->Remove(pFloating);
  }
}

// The gradient look's chevron: a shaded button in the bar's last 12 pixels
// with rounded outer corners, an embossed arrow and embossed ">>" marks.
class GradientChevronTest : public SpecialButtonsTest {
 protected:
  static constexpr COLORREF kExpand = RGB(90, 140, 220);
  static constexpr COLORREF kLight = RGB(250, 250, 250);
  static constexpr COLORREF kIdleText = RGB(120, 0, 0);
  static constexpr COLORREF kSelectedText = RGB(0, 100, 160);
  static constexpr COLORREF kSelectedFill = RGB(255, 238, 194);
  static constexpr COLORREF kPopupedFill = RGB(255, 192, 111);

  GradientChevronTest() {
    // Without a colour scheme hot and open buttons are plain colours.
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
    auto* pLook = new CTKOffice2003Theme();
    pLook->SetColor(20, kLight);
    pLook->SetColor(46, kIdleText);
    pLook->SetColor(45, kSelectedText);
    pLook->SetColor(31, kSelectedFill);
    pLook->SetColor(36, kPopupedFill);
    pLook->RefreshMetrics();
    // One colour at both ends, so that the shading reads as one value.
    pLook->m_grcExpandButton.clrLight.SetCustomValue(kExpand);
    pLook->m_grcExpandButton.clrDark.SetCustomValue(kExpand);
    m_pCommandBars->SetPaintManager(pLook);
  }
  ~GradientChevronTest() override { GetColorManager()->SetCurrentTheme(TKColorScheme::Auto); }
};

// A pixel relative to a point of the button and the colour it must hold.
struct ChevronPixel {
  int dx, dy;
  COLORREF clr;
};

TEST_F(GradientChevronTest, TheChevronIsAShadedTabWithEmbossedArrowAndMarks) {
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
  constexpr COLORREF E = kExpand, T = kIdleText, L = kLight;
  // Along the top: from the centre column and the bottom, the bar and
  // arrow with their light copies a pixel right and below.
  const ChevronPixel horizontalArrow[] = {
      {-2, -10, T}, {2, -10, T}, {0, -9, L},  {3, -9, L},  {-2, -7, T}, {2, -7, T}, {0, -6, T}, {0, -5, T},
      {3, -6, L},   {1, -4, L},  {0, -4, E},  {0, -8, E},  {-3, -7, E}, {-3, -10, E},
  };
  // From the top left: two small triangles pointing right.
  const ChevronPixel horizontalMarks[] = {
      {3, 5, T}, {3, 7, T}, {4, 6, T}, {7, 5, T}, {8, 6, T}, {5, 7, L}, {4, 8, L},
      {9, 7, L}, {8, 8, L}, {5, 5, E}, {6, 6, E}, {2, 6, E}, {3, 4, E},
  };
  // Along a side: from the right edge and the middle row, turned.
  const ChevronPixel verticalArrow[] = {
      {-10, -2, T}, {-10, 2, T}, {-9, 0, L}, {-7, -2, T}, {-7, 2, T}, {-6, 0, T}, {-5, 0, T},
      {-6, 3, L},   {-4, 1, L},  {-4, 0, E}, {-8, 0, E},  {-11, 0, E},
  };
  // From the top left: two small triangles pointing down.
  const ChevronPixel verticalMarks[] = {
      {5, 3, T}, {7, 3, T}, {6, 4, T}, {5, 7, T}, {6, 8, T}, {8, 4, L}, {7, 5, L},
      {7, 9, L}, {6, 5, E}, {5, 5, E}, {4, 3, E}, {6, 2, E},
  };
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    const bool bVertical = position == TKBarPosition::Left;
    SCOPED_TRACE(bVertical ? "left" : "top");
    CTKToolBar* pBar = Bar(position, 30);
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    ASSERT_TRUE(pChevron && pChevron->IsVisible());
    const CRect rcClient = ClientRectOf(pBar);
    const CRect rc = pChevron->GetRect();
    // The bar's last 12 pixels, across its whole thickness.
    EXPECT_EQ(rc, bVertical ? CRect(0, rcClient.bottom - 12, rcClient.right, rcClient.bottom)
                            : CRect(rcClient.right - 12, 0, rcClient.right, rcClient.bottom));
    // The outer corners are cut; the inner edge leaves the bar's own
    // pixels but for its two ends.
    if (bVertical) {
      EXPECT_NE(At(pBar, rc.left, rc.bottom - 1), E);
      EXPECT_NE(At(pBar, rc.right - 1, rc.bottom - 1), E);
      EXPECT_EQ(At(pBar, rc.left, rc.top), E);
      EXPECT_EQ(At(pBar, rc.right - 1, rc.top), E);
      for (int x = rc.left + 1; x < rc.right - 1; ++x) EXPECT_NE(At(pBar, x, rc.top), E) << x;
      EXPECT_EQ(At(pBar, rc.left + 1, rc.top + 1), E);
      EXPECT_EQ(At(pBar, rc.right - 2, rc.bottom - 1), E);
    } else {
      EXPECT_NE(At(pBar, rc.right - 1, rc.top), E);
      EXPECT_NE(At(pBar, rc.right - 1, rc.bottom - 1), E);
      EXPECT_EQ(At(pBar, rc.left, rc.top), E);
      EXPECT_EQ(At(pBar, rc.left, rc.bottom - 1), E);
      for (int y = rc.top + 1; y < rc.bottom - 1; ++y) EXPECT_NE(At(pBar, rc.left, y), E) << y;
      EXPECT_EQ(At(pBar, rc.left + 1, rc.top + 1), E);
      EXPECT_EQ(At(pBar, rc.right - 1, rc.bottom - 2), E);
    }
    const CPoint ptArrow = bVertical ? CPoint(rc.right, (rc.top + rc.bottom) / 2)
                                     : CPoint(rc.left + rc.Width() / 2, rc.bottom);
    for (const ChevronPixel& p : bVertical ? std::vector<ChevronPixel>(std::begin(verticalArrow), std::end(verticalArrow))
                                           : std::vector<ChevronPixel>(std::begin(horizontalArrow),
                                                                       std::end(horizontalArrow)))
      EXPECT_EQ(At(pBar, ptArrow.x + p.dx, ptArrow.y + p.dy), p.clr) << "arrow " << p.dx << "," << p.dy;
    for (const ChevronPixel& p : bVertical ? std::vector<ChevronPixel>(std::begin(verticalMarks), std::end(verticalMarks))
                                           : std::vector<ChevronPixel>(std::begin(horizontalMarks),
                                                                       std::end(horizontalMarks)))
      EXPECT_EQ(At(pBar, rc.left + p.dx, rc.top + p.dy), p.clr) << "marks " << p.dx << "," << p.dy;

    // Under the pointer: the hot fill, the glyphs in the hot text colour
    // over their light copies.
    const CPoint ptInside(rc.left + 2, rc.top + 2);
    Hover(pBar, rc.CenterPoint());
    ASSERT_TRUE(pChevron->GetSelected());
    EXPECT_EQ(At(pBar, ptInside.x, ptInside.y), kSelectedFill);
    const ChevronPixel& ink = bVertical ? verticalArrow[0] : horizontalArrow[0];
    const ChevronPixel& light = bVertical ? verticalArrow[2] : horizontalArrow[2];
    EXPECT_EQ(At(pBar, ptArrow.x + ink.dx, ptArrow.y + ink.dy), kSelectedText);
    EXPECT_EQ(At(pBar, ptArrow.x + light.dx, ptArrow.y + light.dy), kLight);
    EXPECT_EQ(cbtest::PixelsOfColour(pBar, rc, kIdleText), 0);

    // Open: the open fill, the glyphs in the idle text colour.
    CPoint ptScreen = rc.CenterPoint();
    pBar->ClientToScreen(&ptScreen);
    pv::test::AdvanceAndPump(1000);
    pv::test::Click(ptScreen.x, ptScreen.y);
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(pChevron->GetPopuped());
    EXPECT_EQ(At(pBar, ptInside.x, ptInside.y), kPopupedFill);
    EXPECT_EQ(At(pBar, ptArrow.x + ink.dx, ptArrow.y + ink.dy), kIdleText);
    EXPECT_EQ(cbtest::PixelsOfColour(pBar, rc, kSelectedText), 0);
    pv::test::KeyPress(VK_ESCAPE);
    pv::test::PumpUntilIdle();
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(GradientChevronTest, WithNothingHiddenTheChevronShowsTheArrowAlone) {
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = TRUE;
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 2);
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  const CRect rc = pChevron->GetRect();
  EXPECT_EQ(At(pBar, rc.left + rc.Width() / 2, rc.bottom - 6), kIdleText);
  const CRect rcMarks(rc.left, rc.top, rc.right, rc.top + 10);
  EXPECT_EQ(cbtest::PixelsOfColour(pBar, rcMarks, kIdleText), 0);
  EXPECT_EQ(cbtest::PixelsOfColour(pBar, rcMarks, kLight), 0);
}

}  // namespace specialbuttons_test
