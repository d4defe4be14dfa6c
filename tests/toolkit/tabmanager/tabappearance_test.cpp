// The shapes of the appearance sets' tabs, held by their pixels on a top
// header in the classic colours.
#include <gtest/gtest.h>

#include "platform/gdi/syscolors.h"
#include "tab_test_support.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

using tabtest::Canvas;

// A colour that none of the expected values uses, so a pixel still equal to it is one the drawing
// left alone. The tests fill the canvas with it, draw one tab from a fixed rectangle, then probe
// single pixels: equality with the marker proves a cut corner, an open edge or an unfilled inside,
// and inequality proves that the tab reached that point.
constexpr COLORREF kMarker = RGB(1, 2, 3);

// Holds one paint manager per test. It is constructed before SetUp runs, so each test picks its
// appearance afterwards, once the colours and the scheme are reset.
class TabAppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pvtest::ResetColors();
    GetColorManager()->DisableLunaColors(FALSE);
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  }
  // The item drawn by the set on a marker-filled canvas.
  void Draw(Canvas& canvas, CRect rcItem, const TKTabItemLook& look) {
    // Goes straight to the appearance set in force, without tab items or layout, so the rectangle
    // and the look flags alone decide which pixels change. SetAppearance has to come first.
    manager.GetAppearanceSet()->DrawItemShape(canvas.DC(), rcItem, look);
  }
  // The defaults describe an unhovered tab in the first row; fields not named here keep the values
  // TKTabItemLook gives them.
  static TKTabItemLook Look(bool selected, bool firstRow = true, bool hot = false) {
    TKTabItemLook look;
    look.bSelected = selected;
    look.bFirstRow = firstRow;
    look.bHot = hot;
    return look;
  }
  CTKTabPaintManager manager;
};

TEST_F(TabAppearanceTest, PropertyPageFramesAndJoinsTheSelectedTabToTheClient) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
  struct Case {
    bool selected, firstRow;
    int left, top, right;  // the drawn frame's edges
    COLORREF join;         // at the middle of the bottom row
  };
  // All three are drawn from the item (10, 10, 60, 30). The selected tab's frame grows by 2 pixels
  // at the left, top and right, giving 8, 8 and 62. Only the selected tab of the first row fills
  // row 29 with the face colour, which joins it to the client; the others leave that row
  // untouched.
  const Case cases[] = {
      {false, true, 10, 10, 60, kMarker},
      {true, true, 8, 8, 62, face},
      {true, false, 8, 8, 62, kMarker},
  };
  manager.SetAppearance(TKTabAppearance::PropertyPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << " first row " << c.firstRow);
    Canvas canvas(manager, 80, 40, kMarker);
    Draw(canvas, CRect(10, 10, 60, 30), Look(c.selected, c.firstRow));
    canvas.Save(c.selected ? (c.firstRow ? "pp_selected" : "pp_selected_row1") : "pp_normal");
    EXPECT_EQ(canvas.At(c.left, 20), light);
    EXPECT_EQ(canvas.At(30, c.top), light);
    // The cut corner is bridged diagonally: the highlight sits one pixel in and one down from it,
    // at (11, 11) for the normal tab.
    EXPECT_EQ(canvas.At(c.left + 1, c.top + 1), light);
    EXPECT_EQ(canvas.At(c.left, c.top), kMarker) << "the corner is cut";
    // The right edge is exclusive and two pixels thick, dark outside and shadow inside: columns 59
    // and 58 for the normal tab, with column 60 left as it was.
    EXPECT_EQ(canvas.At(c.right - 1, 20), dark);
    EXPECT_EQ(canvas.At(c.right - 2, 20), shadow);
    EXPECT_EQ(canvas.At(c.right - 2, c.top + 1), dark);
    EXPECT_EQ(canvas.At(30, 20), face);
    EXPECT_EQ(canvas.At(30, 29), c.join);
    EXPECT_EQ(canvas.At(c.right, 20), kMarker);
  }
}

TEST_F(TabAppearanceTest, PropertyPageSelectedFramesOnlyTheSelectedAndHotTabs) {
  manager.SetAppearance(TKTabAppearance::PropertyPageSelected);
  struct Case {
    bool selected, hot, framed;
  };
  for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.selected << c.hot);
    Canvas canvas(manager, 80, 40, kMarker);
    Draw(canvas, CRect(10, 10, 60, 30), Look(c.selected, true, c.hot));
    // One pixel in the middle is enough here: an unframed tab must leave it as the marker, a
    // framed one must paint over it.
    EXPECT_EQ(canvas.At(30, 20) != kMarker, c.framed);
  }
}

TEST_F(TabAppearanceTest, FlatTabsBlendTheirOuterCorners) {
  manager.SetAppearance(TKTabAppearance::PropertyPageFlat);
  // Fetched after SetAppearance, so the expected colours come from the set in force when the tab
  // is drawn.
  CTKTabPaintManagerColorSet* pColors = manager.GetColorSet();
  const COLORREF border = pColors->m_clrFrameBorder;
  const COLORREF header = pColors->m_clrHeaderFace.clrDark;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Weights are out of 255, so 120 becomes a factor of about 0.47 and 180 about 0.71. The outer
  // pixels mix the border with the header colour rather than with what lies on the canvas, which
  // is why the marker does not show in them.
  auto blend = [](COLORREF a, COLORREF b, int weight) { return CTKDrawHelpers::BlendColors(a, b, weight / 255.0); };
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    Canvas canvas(manager, 80, 40, kMarker);
    Draw(canvas, CRect(10, 10, 60, 30), Look(selected));
    canvas.Save(selected ? "flat_selected" : "flat_normal");
    // The frame runs one pixel past the item's end.
    EXPECT_EQ(canvas.At(60, 20), border);
    EXPECT_EQ(canvas.At(10, 20), border);
    EXPECT_EQ(canvas.At(30, 10), border);
    EXPECT_EQ(canvas.At(30, 20), face);
    // Outer corners: the corner pixel stays, its neighbours are softened.
    EXPECT_EQ(canvas.At(10, 10), kMarker);
    EXPECT_EQ(canvas.At(60, 10), kMarker);
    EXPECT_EQ(canvas.At(10, 11), blend(header, border, 120));
    EXPECT_EQ(canvas.At(11, 10), blend(header, border, 120));
    EXPECT_EQ(canvas.At(11, 11), blend(border, face, 180));
    EXPECT_EQ(canvas.At(12, 11), blend(border, face, 60));
    // Mirrors (11, 11): the left frame is at column 10 and the right one at column 60, so one
    // pixel inside is 59.
    EXPECT_EQ(canvas.At(59, 11), blend(border, face, 180));
    EXPECT_EQ(canvas.At(60, 11), blend(header, border, 120));
    // The selected tab reaches a pixel further toward the client.
    EXPECT_EQ(canvas.At(30, 30), selected ? border : kMarker);
    // The bottom border is in row 29 for a normal tab. The selected tab has it in row 30, so row
    // 29 is still its face.
    EXPECT_EQ(canvas.At(30, 29), selected ? face : border);
  }
}

TEST_F(TabAppearanceTest, SlantedTabsLeanOverTheirPredecessor) {
  manager.SetAppearance(TKTabAppearance::PropertyPage2003);
  CTKTabPaintManagerColorSet* pColors = manager.GetColorSet();
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    Canvas canvas(manager, 100, 40, kMarker);
    // L 30, T 10, R 80, B 30: the slant runs from (32, 12) to (16, 28).
    Draw(canvas, CRect(30, 10, 80, 30), Look(selected));
    canvas.Save(selected ? "slanted_selected" : "slanted_normal");
    EXPECT_EQ(canvas.At(50, 10), selected ? pColors->m_clrTabSelectedBorder : pColors->m_clrTabBorder);
    EXPECT_EQ(canvas.At(80, 20), selected ? pColors->m_clrTabSelectedBorder : pColors->m_clrTabBorder);
    EXPECT_EQ(canvas.At(50, 11), selected ? RGB(255, 255, 255) : pColors->m_clrTabInnerHighlight);
    // Points on the slant satisfy x + y = 44. (22, 27) adds up to 49 and lies inside the tab,
    // though 8 pixels left of the item; (22, 14) adds up to 36 and lies outside.
    EXPECT_NE(canvas.At(22, 27), kMarker) << "the tab reaches back over its predecessor";
    EXPECT_EQ(canvas.At(22, 14), kMarker) << "above the slant";
    EXPECT_EQ(canvas.At(81, 20), kMarker);
    EXPECT_EQ(canvas.At(40, 29), selected ? pColors->m_clrButtonSelected : kMarker) << "the join line";
  }
}

TEST_F(TabAppearanceTest, VisualStudio2005TabsSlantAtBothEnds) {
  manager.SetAppearance(TKTabAppearance::VisualStudio2005);
  CTKTabPaintManagerColorSet* pColors = manager.GetColorSet();
  Canvas canvas(manager, 110, 40, kMarker);
  // L 30, T 10, R 80, B 30, g 10: the outline reaches (24, 30) and (86, 29).
  Draw(canvas, CRect(30, 10, 80, 30), Look(false));
  canvas.Save("vs2005");
  EXPECT_EQ(canvas.At(50, 10), pColors->m_clrTabBorder.GetColor());
  // This point and the next lie outside the item's columns 30 to 79, so paint there shows that
  // both ends spread toward the bottom.
  EXPECT_NE(canvas.At(27, 28), kMarker);
  EXPECT_NE(canvas.At(83, 28), kMarker);
  EXPECT_EQ(canvas.At(31, 11), kMarker) << "the leading corner is cut";
  EXPECT_EQ(canvas.At(80, 11), kMarker) << "the trailing corner is cut";
  EXPECT_EQ(canvas.At(90, 28), kMarker);
}

TEST_F(TabAppearanceTest, ExcelSheetTabsAreTrapezoids) {
  manager.SetAppearance(TKTabAppearance::Excel);
  // The expected colours below are plain system colours, so the colour set is chosen explicitly
  // instead of being left to the appearance.
  manager.SetColor(TKTabColorSet::Default);
  const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  struct Case {
    bool selected;
    COLORREF inner, fill, join;
  };
  for (Case c : {Case{false, window, window, kMarker}, Case{true, window, face, face}}) {
    SCOPED_TRACE(c.selected);
    Canvas canvas(manager, 110, 40, kMarker);
    // B 30, K 20, shifted 5 left: (25, 30), (35, 10), (75, 10), (85, 30).
    Draw(canvas, CRect(30, 10, 80, 31), Look(c.selected));
    canvas.Save(c.selected ? "excel_selected" : "excel_normal");
    EXPECT_EQ(canvas.At(50, 10), text);
    // The selected tab has a window-coloured line just under its top edge and the face colour
    // below that; the normal tab is window-coloured throughout.
    EXPECT_EQ(canvas.At(50, 11), c.selected ? window : c.fill);
    EXPECT_EQ(canvas.At(50, 20), c.fill);
    // The sides move one column for every two rows. At row 28 the right side is at 75 + 18 / 2 =
    // 84, so 82 is inside; at row 12 it is at 76, so 80 is outside.
    EXPECT_NE(canvas.At(82, 28), kMarker) << "the end slants outward";
    EXPECT_EQ(canvas.At(80, 12), kMarker) << "beside the top edge";
    EXPECT_EQ(canvas.At(28, 12), kMarker);
    EXPECT_EQ(canvas.At(50, 30), c.join);
  }
}

TEST_F(TabAppearanceTest, StateButtonsPressTheSelectedTabAndEtchTheOthers) {
  manager.SetAppearance(TKTabAppearance::StateButtons);
  manager.SetColor(TKTabColorSet::Default);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  {
    Canvas canvas(manager, 80, 40, kMarker);
    Draw(canvas, CRect(10, 10, 60, 30), Look(true));
    canvas.Save("state_selected");
    // Sunken: shadow at the top and left, highlight at the bottom and right.
    EXPECT_EQ(canvas.At(30, 10), shadow);
    EXPECT_EQ(canvas.At(10, 20), shadow);
    EXPECT_EQ(canvas.At(30, 29), light);
    EXPECT_EQ(canvas.At(59, 20), light);
    // Inside, the dither alternates face and highlight pixel by pixel.
    const COLORREF a = canvas.At(30, 20), b = canvas.At(31, 20);
    EXPECT_TRUE((a == face && b == light) || (a == light && b == face));
    // The row below starts with the other colour, which makes the pattern a checkerboard and not
    // vertical stripes. Which colour comes first is left open.
    EXPECT_EQ(canvas.At(30, 21), b);
  }
  {
    Canvas canvas(manager, 80, 40, kMarker);
    Draw(canvas, CRect(10, 10, 60, 30), Look(false));
    // The normal tab draws only a separator at its right end, a shadow column beside a highlight
    // column. With the inset, the shadow covers rows 12 to 27 of the item's 10 to 29.
    EXPECT_EQ(canvas.At(58, 20), shadow);
    EXPECT_EQ(canvas.At(59, 20), light);
    EXPECT_EQ(canvas.At(58, 11), kMarker) << "inset 2 pixels from the ends";
    EXPECT_EQ(canvas.At(58, 12), shadow);
    EXPECT_EQ(canvas.At(58, 28), kMarker);
    EXPECT_EQ(canvas.At(30, 20), kMarker) << "no fill";
  }
}

}  // namespace
