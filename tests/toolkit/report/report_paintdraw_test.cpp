// The paint manager's drawing, checked by the pixels it leaves in a 32-bit
// memory DC: grid patterns, footers, sort arrows, dividers, glyphs and
// column buttons, with the printing branches on a DC flagged as printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "report_paint_test_support.h"
#include "report_test_support.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportpaintmanager.h"

namespace {

// Three colours that differ from one another, so one sampled pixel tells whether the line, its
// background or nothing was drawn there. The marker fills a canvas before drawing: a pixel still
// showing it was not touched.
constexpr COLORREF kGrid = RGB(10, 20, 30);
constexpr COLORREF kBack = RGB(250, 251, 252);
constexpr COLORREF kMarker = RGB(1, 2, 3);

// Each test gets a fresh paint manager, so a style or colour set in one test can't reach the next.
// Tests that need more than the grid and background colours set them before they draw.
class PaintDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm.m_clrGridLine.SetCustomValue(kGrid);
    pm.m_clrControlBack.SetCustomValue(kBack);
  }
  CTKReportPaintManager pm;
};

TEST_F(PaintDrawTest, GridStylesDrawTheirPatterns) {
  // Vertical lines: the right column of the cell, rows of the pattern.
  struct Case {
    TKReportGridStyle style;
    BOOL vertical;
    const char* expected;  // g grid colour, b background, per pixel along the line
  };
  // The strings are 17 pixels long, two 8-pixel periods and one more, so the repeat is checked
  // too. Read with g as 1, the first eight pixels of the horizontal dots, bgbgbgbg, are the bits
  // 01010101, hex 55; bbggbbgg is 00110011, hex 33.
  const Case cases[] = {
      {TKReportGridStyle::SmallDots, TRUE, "gbgbgbgbgbgbgbgbg"},  {TKReportGridStyle::Solid, TRUE, "ggggggggggggggggg"},
      {TKReportGridStyle::SmallDots, FALSE, "bgbgbgbgbgbgbgbgb"},  // pattern row 1 (y = 17): 55
      {TKReportGridStyle::LargeDots, FALSE, "bbggbbggbbggbbggb"},  // 33
      {TKReportGridStyle::Dashes, FALSE, "gggbbbbbgggbbbbbg"},    {TKReportGridStyle::Solid, FALSE, "ggggggggggggggggg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << TKReportGridStyleNumber(c.style) << (c.vertical ? " vertical" : " horizontal"));
    PaintCanvas canvas(20, 20, kMarker);
    // The manager is shared by the whole table, so the style has to be set for this direction
    // before each draw; the canvas is new each time and holds this case's pixels only.
    pm.SetGridStyle(c.vertical, c.style);
    // A 17-pixel cell: a vertical line on x = 16, a horizontal one on y = 17.
    pm.DrawGridLine(canvas.DC(), c.vertical, CRect(0, 0, 17, 17));
    std::string got;
    for (int i = 0; i < 17; i++) {
      const COLORREF px = c.vertical ? canvas.At(16, i) : canvas.At(i, 17);
      // A pixel of neither colour becomes '?', so a gap in the line shows up in the failed string
      // at its position instead of passing as background.
      got += px == kGrid ? 'g' : px == kBack ? 'b' : '?';
    }
    EXPECT_EQ(got, c.expected);
    // Nothing outside the line.
    EXPECT_EQ(canvas.At(c.vertical ? 15 : 3, c.vertical ? 3 : 16), kMarker);
  }
  // Without lines not even the background may be painted: all 20 x 20 = 400 pixels keep the
  // marker.
  pm.SetGridStyle(FALSE, TKReportGridStyle::NoLines);
  PaintCanvas canvas(20, 20, kMarker);
  pm.DrawGridLine(canvas.DC(), FALSE, CRect(0, 0, 17, 17));
  EXPECT_EQ(canvas.CountColor(canvas.Rect(), kMarker), 400);
}

TEST_F(PaintDrawTest, ShadedFooterHasItsFourTopLinesAndBottomLine) {
  pm.m_clrBtnFace.SetCustomValue(RGB(200, 200, 200));
  pm.m_clrControlDark.SetCustomValue(RGB(100, 100, 100));
  PaintCanvas canvas(30, 22, kMarker);
  pm.FillFooter(canvas.DC(), CRect(0, 0, 30, 22));
  const COLORREF face = RGB(200, 200, 200), shadow = RGB(100, 100, 100);
  EXPECT_EQ(canvas.At(5, 0), kBack);
  EXPECT_EQ(canvas.At(5, 1), shadow);
  // The expected shades come from the manager's own blend, so rounding can't make them differ.
  // Going down, the share changes from 0.6 to 0.25 before the plain face begins.
  EXPECT_EQ(canvas.At(5, 2), CTKReportPaintManager::BlendColor(face, shadow, 0.6));
  EXPECT_EQ(canvas.At(5, 3), CTKReportPaintManager::BlendColor(face, shadow, 0.25));
  EXPECT_EQ(canvas.At(5, 10), face);
  // The last column of the last row: the bottom line has to reach the right edge of the rectangle.
  EXPECT_EQ(canvas.At(29, 21), shadow);
}

TEST_F(PaintDrawTest, SortArrowNeedsMoreThanTenPixels) {
  pm.SetColumnStyle(TKReportColumnStyle::Explorer);
  pm.m_clrGradientColumnSeparator.SetCustomValue(RGB(0, 128, 0));
  for (BOOL decreasing : {FALSE, TRUE}) {
    PaintCanvas canvas(40, 20, kMarker);
    // Exactly ten pixels wide is still too narrow, so all 40 x 20 = 800 pixels stay as they were
    // and the same canvas can serve for the wider rectangle below.
    pm.DrawSortArrow(canvas.DC(), CRect(0, 0, 10, 20), decreasing, 0);
    EXPECT_EQ(canvas.CountColor(canvas.Rect(), kMarker), 800);
    pm.DrawSortArrow(canvas.DC(), CRect(20, 0, 36, 20), decreasing, 0);
    // The triangle's wide edge is two pixels above (decreasing) or below
    // the centre (28, 10); its tip on the other side.
    const int wide = decreasing ? 8 : 12, tip = decreasing ? 12 : 8;
    // Two pixels left of the centre is inside the triangle at its wide edge, while three pixels
    // left in the tip's row must be outside it. Together the samples tell an arrow from a filled
    // box and from one pointing the other way.
    EXPECT_EQ(canvas.At(26, wide), RGB(0, 128, 0));
    EXPECT_EQ(canvas.At(28, tip), RGB(0, 128, 0));
    EXPECT_EQ(canvas.At(25, tip), kMarker);
  }
}

TEST_F(PaintDrawTest, FreezeDividerByStyle) {
  pm.m_clrFreezeColsDivider.SetCustomValue(RGB(0, 0, 200));
  using Divider = TKReportFreezeColsDividerStyle;
  struct Case {
    Divider style;
    int position;  // 0: nothing drawn
    int width;
  };
  // The position is the divider's left edge, counted back from the right side of the 40-pixel
  // rectangle: 40 - 1 = 39 for thin, 40 - 2 = 38 for bold. Shade changes neither the position nor
  // the number of pixels in the divider's own colour.
  for (Case c : {Case{Divider::None, 0, 0}, Case{Divider::Thin, 39, 1}, Case{Divider::Bold, 38, 2},
                 Case{Divider::Thin | Divider::Shade, 39, 1}, Case{Divider::Header, 0, 0}}) {
    SCOPED_TRACE(TKReportFreezeColsDividerStyleNumber(c.style));
    PaintCanvas canvas(50, 10, kMarker);
    // A stale value on purpose: drawing must set the position back to 0 when the style draws
    // nothing, not leave the last one standing.
    pm.m_nFreezeColsDividerPosition = 99;
    pm.SetFreezeColsDividerStyle(c.style);
    pm.DrawFreezeColsDivider(canvas.DC(), CRect(0, 0, 40, 10), nullptr, nullptr);
    EXPECT_EQ(pm.GetFreezeColsDividerPosition(), c.position);
    // One row across the full 50-pixel canvas, so the count is the divider's width and would also
    // catch pixels drawn right of the rectangle.
    EXPECT_EQ(canvas.CountColor(CRect(0, 5, 50, 6), RGB(0, 0, 200)), c.width);
  }
}

TEST_F(PaintDrawTest, SectionDividerThicknessAndBands) {
  using Divider = TKReportSectionDividerStyle;
  struct Case {
    Divider style;
    int thickness;
  };
  // Shade adds no thickness of its own: thin with shade stays 1, band with shade stays 8, and
  // shade alone is 0.
  for (Case c : {Case{Divider::Thin, 1}, Case{Divider::Bold, 2}, Case{Divider::Band, 8},
                 Case{Divider::Thin | Divider::Shade, 1}, Case{Divider::Band | Divider::Shade, 8},
                 Case{Divider::Shade, 0}, Case{Divider::None, 0}}) {
    EXPECT_EQ(pm.GetDividerThickness(c.style), c.thickness) << TKReportSectionDividerStyleNumber(c.style);
  }
  PaintCanvas canvas(20, 10, kMarker);
  pm.DrawSectionDivider(canvas.DC(), CRect(0, 2, 20, 4), 1, Divider::Bold, RGB(9, 9, 9));
  // The bold divider fills its rectangle, 20 pixels wide and 2 high: 40 pixels, with none in that
  // colour elsewhere.
  EXPECT_EQ(canvas.CountColor(canvas.Rect(), RGB(9, 9, 9)), 40);
}

// The line looks by their stored numbers: each known number gives its look
// and back, every other number is refused.
TEST(ReportLineLooksFromNumber, KnowTheirNumbersAndRefuseTheRest) {
  struct Family {
    const char* name;
    std::vector<int> known;
    // Number to style and back to number, or nullopt when the number is refused. One comparison
    // thus checks both that a number is accepted and that it survives the trip.
    std::function<std::optional<int>(int)> roundTrip;
  };
  const Family families[] = {
      {"grid", {0, 1, 2, 3, 4},
       [](int n) -> std::optional<int> {
         const auto s = TKReportGridStyleFromNumber(n);
         return s ? std::optional<int>(TKReportGridStyleNumber(*s)) : std::nullopt;
       }},
      {"freeze divider", [] {
         // Every number from 0 to 31 is known here: the five low bits combine freely.
         std::vector<int> all;
         for (int n = 0; n < 32; n++) all.push_back(n);
         return all;
       }(),
       [](int n) -> std::optional<int> {
         const auto s = TKReportFreezeColsDividerStyleFromNumber(n);
         return s ? std::optional<int>(TKReportFreezeColsDividerStyleNumber(*s)) : std::nullopt;
       }},
      {"section divider", {0, 1, 2, 4, 5, 6, 8, 12},
       [](int n) -> std::optional<int> {
         // Not every combination is known here: 4 goes with 1, 2 or 8 (5, 6, 12), but 3 and 9 are
         // refused.
         const auto s = TKReportSectionDividerStyleFromNumber(n);
         return s ? std::optional<int>(TKReportSectionDividerStyleNumber(*s)) : std::nullopt;
       }},
      {"tree structure", {0, 1, 2},
       [](int n) -> std::optional<int> {
         const auto s = TKReportTreeStructureStyleFromNumber(n);
         return s ? std::optional<int>(TKReportTreeStructureStyleNumber(*s)) : std::nullopt;
       }},
  };
  for (const Family& f : families) {
    // The range runs past both ends of the longest list, 0 to 31, so the numbers just outside are
    // tried as well.
    for (int n = -3; n <= 40; n++) {
      const bool known = std::find(f.known.begin(), f.known.end(), n) != f.known.end();
      EXPECT_EQ(f.roundTrip(n), known ? std::optional<int>(n) : std::nullopt) << f.name << " " << n;
    }
    for (int n : {64, 1 << 20, INT_MIN, INT_MAX}) EXPECT_EQ(f.roundTrip(n), std::nullopt) << f.name << " " << n;
  }
}

TEST_F(PaintDrawTest, GlyphsMeasureWithoutADcAndDrawInsideTheRectangle) {
  // With a null DC the call only measures. The checked glyph is 13 x 13; the sort glyph gives an
  // empty size.
  const CSize size = pm.DrawGlyph(nullptr, CRect(0, 0, 20, 20), tkGlyphChecked);
  EXPECT_EQ(size, CSize(13, 13));
  EXPECT_EQ(pm.DrawGlyph(nullptr, CRect(0, 0, 20, 20), tkGlyphSortAscending), CSize(0, 0));
  PaintCanvas canvas(20, 20, kMarker);
  pm.DrawGlyph(canvas.DC(), CRect(0, 0, 20, 20), tkGlyphChecked);
  // Drawn at (1, 4): nothing in column 0 nor above row 4; the frame is there.
  EXPECT_EQ(canvas.CountColor(CRect(0, 0, 1, 20), kMarker), 20);
  EXPECT_EQ(canvas.CountColor(CRect(0, 0, 20, 4), kMarker), 80);
  EXPECT_NE(canvas.At(1 + 1, 4 + 1), kMarker);
  // A rectangle not taller than the glyph gets nothing drawn.
  PaintCanvas low(20, 12, kMarker);
  pm.DrawGlyph(low.DC(), CRect(0, 0, 20, 12), tkGlyphChecked);
  EXPECT_EQ(low.CountColor(low.Rect(), kMarker), 240);
}

// The caption's ink: first and last rows with dark pixels.
std::pair<int, int> InkRows(PaintCanvas& canvas, const CRect& rc) {
  // Both stay -1 when no row has ink, so a caller must check before it subtracts. The columns read
  // leave out 4 pixels on the left and 20 on the right: for a 120-pixel rectangle, x from 4 to 99.
  int first = -1, last = -1;
  for (int y = rc.top; y < rc.bottom; y++)
    if (canvas.Count(CRect(rc.left + 4, y, rc.right - 20, y + 1), IsBlackInk) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

TEST_F(PaintDrawTest, ShadedColumnCaptionSitsAboveItsBottomInset) {
  pm.m_clrCaptionText.SetCustomValue(RGB(0, 0, 0));
  CTKReportColumn column(0, u"Caption", 120);
  const CRect rc(0, 0, 120, 30);
  PaintCanvas shaded(120, 30), raised(120, 30);
  // Same column, rectangle and manager for both drawings; only the style changes, so a shift of
  // the caption comes from the style.
  pm.SetColumnStyle(TKReportColumnStyle::Shaded);
  pm.DrawColumn(shaded.DC(), &column, nullptr, rc, FALSE);
  pm.SetColumnStyle(TKReportColumnStyle::Flat);
  pm.DrawColumn(raised.DC(), &column, nullptr, rc, FALSE);
  const auto a = InkRows(shaded, rc), b = InkRows(raised, rc);
  // Without this check, a caption missing from the shaded drawing would give rows of -1 and a
  // misleading difference.
  ASSERT_GE(a.first, 0);
  EXPECT_EQ(b.first - a.first, 2);  // the caption area is 4 pixels lower; centred: 2
  // The last row moves by the same 2 pixels as the first, so the caption is shifted whole, neither
  // cut nor stretched.
  EXPECT_EQ(b.second - a.second, 2);
}

TEST_F(PaintDrawTest, SortArrowFollowsPrintingSwitch) {
  pm.SetColumnStyle(TKReportColumnStyle::Explorer);
  pm.m_clrGradientColumnSeparator.SetCustomValue(RGB(0, 128, 0));
  pm.m_clrCaptionText.SetCustomValue(RGB(0, 0, 0));
  CTKReportColumns columns(nullptr);
  CTKReportColumn* column = new CTKReportColumn(0, u"Name", 150);
  columns.Add(column);
  columns.GetSortOrder()->Add(column);
  // An unsorted column would make the case that expects no arrow pass for the wrong reason.
  ASSERT_TRUE(column->IsSorted());
  struct Case {
    BOOL printing, printArrows;
    bool arrow;
  };
  // The switch counts only while printing: on an ordinary DC the arrow is drawn even with the
  // switch off.
  for (Case c : {Case{FALSE, FALSE, true}, Case{TRUE, TRUE, true}, Case{TRUE, FALSE, false}}) {
    SCOPED_TRACE(testing::Message() << c.printing << c.printArrows);
    pm.m_bPrintSortTriangle = c.printArrows;
    PaintCanvas canvas(150, 24);
    canvas.SetPrinting(c.printing);
    pm.DrawColumn(canvas.DC(), column, nullptr, CRect(0, 0, 150, 24), FALSE);
    // The caption is black, so its text can't be taken for the green arrow. Up to ten green pixels
    // still count as no arrow.
    EXPECT_EQ(canvas.CountColor(canvas.Rect(), RGB(0, 128, 0)) > 10, c.arrow);
  }
}

TEST_F(PaintDrawTest, GroupByHintBoxIsAtLeast55Wide) {
  pm.m_clrHeaderControl.SetCustomValue(RGB(7, 7, 7));
  FakeReportHost host;
  pm.SetReportControl(host.Control());
  for (const char16_t* hint : {u"x", u"a much longer hint than forty-seven pixels"}) {
    pm.SetNoGroupByText(hint);
    PaintCanvas canvas(400, 20, kMarker);
    pm.DrawNoGroupByText(canvas.DC(), CRect(0, 0, 400, 20));
    int width = 0;
    while (width < 400 && canvas.At(width, 0) == RGB(7, 7, 7)) width++;
    // The hint is measured with the caption font on a screen DC, so the expected width follows the
    // font in use. The old font goes back in before the DC is destroyed.
    CWindowDC screen(nullptr);
    CFont* old = screen.SelectObject(pm.GetCaptionFont());
    const int measured = pm.GetTextWidth(&screen, CString(hint));
    screen.SelectObject(old);
    // The box is the text plus 8 pixels, and the minimum joins on without a jump: a hint of 47
    // pixels gives 47 + 8 = 55, and a narrower one also gets 55.
    EXPECT_EQ(width, measured < 47 ? 55 : measured + 8);
  }
}

}  // namespace
