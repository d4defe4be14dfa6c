// The plain look's parts of a tool bar, as the window manager paints them: a
// docked bar's gripper (and the cursor over it), the chevron of a docked
// bar, and the chevron and close button in a floating bar's caption.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/themes/paintthemeplain.h"

namespace {

using cbtest::PixelsOfColour;

class ToolBarLookTest : public cbtest::OwnerTest {
 protected:
  ToolBarLookTest() {
    auto* pLook = new CTKPlainTheme();
    pLook->RefreshMetrics();
    m_pLook = pLook;
    m_pCommandBars->SetPaintManager(pLook);
  }

  CTKToolBar* Bar(TKBarPosition position, int nButtons, const char16_t* title = u"T") {
    CTKToolBar* pBar = m_pCommandBars->Add(title, position);
    for (int i = 0; i < nButtons; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  static CTKControl* Find(const CTKCommandBar* pBar, UINT nId) {
    return pBar->GetControls()->FindControl(static_cast<int>(nId));
  }
  COLORREF Color(int nIndex) const { return m_pLook->GetColor(nIndex); }

  CTKPaintManager* m_pLook = nullptr;
};

TEST_F(ToolBarLookTest, ADockedBarShowsItsGripperAlongItsStart) {
  constexpr int kBorder = 2;
  constexpr int kGripper = CTKPaintManager::kDockedGripperSize;
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    const bool bVertical = position == TKBarPosition::Left;
    SCOPED_TRACE(bVertical ? "left" : "top");
    CTKToolBar* pBar = Bar(position, 3);
    const CRect rcClient = ClientRectOf(pBar);
    const CRect rcGrip = bVertical ? CRect(0, kBorder, rcClient.right, kBorder + kGripper)
                                   : CRect(kBorder, 0, kBorder + kGripper, rcClient.bottom);
    EXPECT_GT(PixelsOfColour(pBar, rcGrip, Color(COLOR_BTNSHADOW)), 4) << "a strip of dots";
    // The buttons start after it.
    CTKControl* pFirst = Find(pBar, 700);
    EXPECT_GE(bVertical ? pFirst->GetRect().top : pFirst->GetRect().left, kBorder + kGripper);
    // The borders keep its room.
    EXPECT_EQ(pBar->GetBorders(), bVertical ? CRect(kBorder, kBorder + kGripper, kBorder, kBorder)
                                            : CRect(kBorder + kGripper, kBorder, kBorder, kBorder));
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(ToolBarLookTest, TheCursorOverTheGripperMovesTheBar) {
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 3);
  const HCURSOR hSizeAll = ::LoadCursor(nullptr, IDC_SIZEALL);
  struct Case {
    const char* where;
    CPoint ptClient;
    bool bSizeAll;
  };
  const CRect rcButton = Find(pBar, 700)->GetRect();
  const Case cases[] = {
      {"on the gripper", CPoint(4, ClientRectOf(pBar).CenterPoint().y), true},
      {"on a button", rcButton.CenterPoint(), false},
  };
  for (const Case& c : cases) {
    CPoint pt(c.ptClient);
    pBar->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(::GetCursor() == hSizeAll, c.bSizeAll) << c.where;
  }
}

TEST_F(ToolBarLookTest, ADockedChevronShowsItsMarksAndLightsUpUnderThePointer) {
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    const bool bVertical = position == TKBarPosition::Left;
    SCOPED_TRACE(bVertical ? "left" : "top");
    CTKToolBar* pBar = Bar(position, 30);
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    ASSERT_TRUE(pChevron && pChevron->IsVisible());
    const CRect rc = pChevron->GetRect();
    const CPoint c = rc.CenterPoint();
    // ">>" in the first half (controls are hidden), the arrow in the second:
    // top and bottom on a bar along the top, left and right on a side.
    const CRect rcFirst = bVertical ? CRect(rc.left, rc.top, c.x, rc.bottom) : CRect(rc.left, rc.top, rc.right, c.y);
    const CRect rcSecond =
        bVertical ? CRect(c.x, rc.top, rc.right, rc.bottom) : CRect(rc.left, c.y, rc.right, rc.bottom);
    EXPECT_GT(PixelsOfColour(pBar, rcFirst, Color(COLOR_BTNTEXT)), 5);
    EXPECT_GT(PixelsOfColour(pBar, rcSecond, Color(COLOR_BTNTEXT)), 5);
    EXPECT_EQ(pv::test::WindowPixel(pBar->GetSafeHwnd(), rc.left, rc.top), Color(COLOR_BTNFACE));

    CPoint pt = c;
    pBar->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pv::test::WindowPixel(pBar->GetSafeHwnd(), rc.left, rc.top), Color(COLOR_HIGHLIGHT)) << "hot";
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(ToolBarLookTest, AFloatingCaptionShowsTheChevronAndTheCloseButton) {
  CTKToolBar* pBar = Bar(TKBarPosition::Floating, 3, u"Tools");
  CTKControl* pClose = Find(pBar, TK_ID_TOOLBAR_HIDE);
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  ASSERT_TRUE(pClose && pClose->IsVisible());
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  // Both glyphs in the caption's text colour on the caption: the cross
  // reaches into each corner of its button, the arrow lies below the middle.
  const COLORREF clrGlyph = Color(COLOR_BTNHIGHLIGHT);
  const CRect rcClose = pClose->GetRect();
  const CPoint c = rcClose.CenterPoint();
  for (const CRect& rcQuarter :
       {CRect(rcClose.left, rcClose.top, c.x, c.y), CRect(c.x, rcClose.top, rcClose.right, c.y),
        CRect(rcClose.left, c.y + 1, c.x, rcClose.bottom), CRect(c.x + 1, c.y + 1, rcClose.right, rcClose.bottom)})
    EXPECT_GT(PixelsOfColour(pBar, rcQuarter, clrGlyph), 0);
  const CRect rcChevron = pChevron->GetRect();
  EXPECT_GT(PixelsOfColour(pBar, CRect(rcChevron.left, rcChevron.CenterPoint().y, rcChevron.right, rcChevron.bottom),
                           clrGlyph),
            0);
  for (const CTKControl* pControl : {pClose, pChevron})
    EXPECT_GT(PixelsOfColour(pBar, pControl->GetRect(), Color(COLOR_BTNSHADOW)), pControl->GetRect().Width())
        << "on the caption";
  // The title is written on the caption: its letters, and the caption's
  // colour between them.
  const CRect rcTitle(0, 0, rcChevron.left, rcClose.bottom);
  CRect rcLetters;
  for (int y = rcTitle.top; y < rcTitle.bottom; ++y)
    for (int x = rcTitle.left; x < rcTitle.right; ++x)
      if (pv::test::WindowPixel(pBar->GetSafeHwnd(), x, y) == clrGlyph) {
        const CRect rcPixel(x, y, x + 1, y + 1);
        rcLetters.UnionRect(&rcLetters, &rcPixel);
      }
  ASSERT_FALSE(rcLetters.IsRectEmpty()) << "the title shows";
  EXPECT_LT(PixelsOfColour(pBar, rcLetters, clrGlyph), rcLetters.Width() * rcLetters.Height() * 2 / 3);
  EXPECT_GT(PixelsOfColour(pBar, rcLetters, Color(COLOR_BTNSHADOW)), 0);
}

// A title longer than its caption ends before the caption's buttons.
TEST_F(ToolBarLookTest, ALongTitleStopsBeforeTheCaptionsButtons) {
  CTKToolBar* pBar = Bar(TKBarPosition::Floating, 1, u"A title far longer than the bar it names");
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  const CRect rc = pChevron->GetRect();
  // Above the chevron's arrow lies the caption's colour alone.
  const CRect rcAbove(rc.left, rc.top, rc.right, rc.CenterPoint().y - 2);
  EXPECT_EQ(PixelsOfColour(pBar, rcAbove, Color(COLOR_BTNSHADOW)), rcAbove.Width() * rcAbove.Height());
  // The title still shows, cut short.
  EXPECT_GT(PixelsOfColour(pBar, CRect(0, 0, rc.left, rc.bottom), Color(COLOR_BTNHIGHLIGHT)), 0);
}

}  // namespace
