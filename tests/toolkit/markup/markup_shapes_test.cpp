// Shapes: sizes from coordinates and Stretch, point text, drawing with fill
// and stroke (pixels sampled), and hit testing of ellipses and lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/wingdi.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupelements.h"
#include "tests/toolkit/markup/markup_test_support.h"

namespace {

using markup_test::Bitmap;
using markup_test::Narrow;

// Builds small shapes from markup and checks what they measure, which pixels they draw and where
// they are hit. Each test builds a root through the base fixture and then measures, arranges or
// renders it directly, with no window involved. Turning GDI+ off in SetUp is what lets single
// pixels be compared exactly. Hit tests need a measure and an arrange first, but no drawing.
class MarkupShapes : public markup_test::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ctx->EnableGdiPlus(FALSE);  // exact pixels; the anti-aliased back end is tested with the drawing context
  }
};

TEST_F(MarkupShapes, SizesComeFromCoordinatesOrStretch) {
  // The sizes are those before the cap to 50 by 40. A line adds half its stroke, rounded up,
  // across its direction: 10 + 2 = 12 for thickness 3, and 5 + 1 = 6 for 1. A polyline adds
  // nothing for its stroke. Extents start at 0 unless a point is negative: 30 to 40 gives 40,
  // while -10 to 10 gives 20.
  struct Case {
    const char16_t* markup;
    int cx, cy;
  } cases[] = {
      {u"<Rectangle Fill='Red'/>", 0, 0},
      {u"<Rectangle Fill='Red' Stretch='Fill'/>", 50, 40},
      {u"<Line X1='0' X2='100' Y1='10' Y2='10' Stroke='Black' StrokeThickness='3'/>", 100, 12},
      {u"<Line X1='0' X2='100' Y1='10' Y2='10'/>", 100, 10},
      {u"<Line X1='5' X2='5' Y1='0' Y2='30' Stroke='Black'/>", 6, 30},
      {u"<Polyline Points='0,0 10,10 20,0'/>", 20, 10},
      {u"<Polyline Points='5,0 5,10' Stroke='Black' StrokeThickness='4'/>", 5, 10},
      {u"<Polyline Points='30,0 40,10' Stroke='Black' StrokeThickness='4'/>", 40, 10},
      {u"<Polygon Points='-10,-10 10,10'/>", 20, 20},
      {u"<Path Data='M 2,3 L 12,8'/>", 12, 8},
      {u"<Path Data='M 2,3 L 12,8' Stretch='Uniform'/>", 50, 40},
  };
  for (const Case& c : cases) {
    Build(c.markup);
    const SIZE d = MarkupMeasureElement(root, 50, 40);
    EXPECT_EQ(d.cx, std::min(c.cx, 50)) << Narrow(CString(c.markup));
    EXPECT_EQ(d.cy, std::min(c.cy, 40)) << Narrow(CString(c.markup));
  }
  // A stretched shape in unbounded space keeps its own size.
  Build(u"<Line X1='0' X2='7' Y1='0' Y2='9' Stretch='Fill'/>");
  EXPECT_EQ(MarkupMeasureElement(root, INT_MAX, INT_MAX).cx, 7);
}

TEST_F(MarkupShapes, PointText) {
  // Numbers are whole and come in pairs, parted by a comma or a blank. A decimal point, a plus
  // sign, a blank before the comma or an odd count refuses the whole text, and the result is null.
  struct Case {
    const char16_t* text;
    bool ok;
    int count;
  } cases[] = {{u"0,0 10,10 20,0", true, 3}, {u"0 0 10 10 20 0", true, 3}, {u"", true, 0},      {u"1,2 ", true, 1},
               {u"1.5,2", false, 0},         {u"0 ,0", false, 0},          {u"+1,2", false, 0}, {u"1,2,3", false, 0}};
  CTKMarkupPointCollection parser;
  for (const Case& c : cases) {
    CTKMarkupString* text = CTKMarkupString::CreateString(c.text);
    CTKMarkupObject* result = parser.ConvertFrom(nullptr, text);
    // Released before the points are read, so the result has to stand without its source text.
    text->Release();
    auto* points = MarkupDynamicCast<CTKMarkupPointCollection>(result);
    EXPECT_EQ(points != nullptr, c.ok) << Narrow(CString(c.text));
    if (points) {
      EXPECT_EQ(static_cast<int>(points->GetPoints().size()), c.count) << Narrow(CString(c.text));
    }
    // The caller owns the result; points is the same object under another type and needs no
    // release of its own.
    if (result) result->Release();
  }
  // Join names ignore case, but an unknown one fails the build.
  EXPECT_NE(BuildError(u"<Polyline StrokeLineJoin='Roundish'/>"), "");
  EXPECT_EQ(BuildError(u"<Polyline StrokeLineJoin='rOUND'/>"), "");
}

TEST_F(MarkupShapes, RectanglesFillInsideTheirStroke) {
  Bitmap bmp(40, 20);
  Build(u"<Rectangle Fill='#FF0000' Stroke='#0000FF' StrokeThickness='3'/>");
  RECT rc{0, 0, 40, 20};
  MarkupRenderElement(root, bmp.dc, &rc);
  // Pixel gives red in the high byte, as the markup colours do, unlike a COLORREF.
  EXPECT_EQ(bmp.Pixel(0, 0), 0x0000FFu);
  // Columns 0 to 2 are stroke and column 3 is the first of the fill. The far corner at (39, 19) is
  // stroke too, so the border lies wholly inside the rectangle.
  EXPECT_EQ(bmp.Pixel(2, 10), 0x0000FFu) << "three pixels of stroke";
  EXPECT_EQ(bmp.Pixel(3, 10), 0xFF0000u);
  EXPECT_EQ(bmp.Pixel(39, 19), 0x0000FFu);
  // StrokeThickness 0 draws no border but still fills; no Fill and no Stroke draws nothing.
  Bitmap fillOnly(10, 10);
  Build(u"<Rectangle Fill='#FF0000' Stroke='#0000FF' StrokeThickness='0'/>");
  rc = RECT{0, 0, 10, 10};
  MarkupRenderElement(root, fillOnly.dc, &rc);
  EXPECT_EQ(fillOnly.Pixel(0, 0), 0xFF0000u);
  // A rounded rectangle leaves its corners.
  Bitmap rounded(40, 20);
  Build(u"<Rectangle Fill='#FF0000' RadiusX='8' RadiusY='8'/>");
  rc = RECT{0, 0, 40, 20};
  MarkupRenderElement(root, rounded.dc, &rc);
  // The bitmap starts out white, so an untouched corner reads as white.
  EXPECT_EQ(rounded.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(rounded.Pixel(20, 10), 0xFF0000u);
}

TEST_F(MarkupShapes, LinesPolylinesAndPathsDraw) {
  Bitmap bmp(40, 40);
  Build(u"<Polyline Points='0,0 10,10 20,0' Stroke='#0000FF' Stretch='Fill'/>");
  RECT rc{0, 0, 40, 40};
  MarkupRenderElement(root, bmp.dc, &rc);
  // The points span 20 by 10, so x is doubled and y multiplied by 4. (10, 20) is the middle of the
  // first edge, and (20, 20) lies between the edges, white because there is no fill.
  EXPECT_EQ(bmp.Pixel(10, 20), 0x0000FFu) << "stretched onto the box: (0,0) (20,40) (40,0)";
  EXPECT_EQ(bmp.Pixel(20, 20), 0xFFFFFFu);

  Bitmap line(20, 20);
  Build(u"<Line X1='7' X2='7' Y1='0' Y2='20' Stroke='#00FF00' Stretch='Fill'/>");
  rc = RECT{0, 0, 20, 20};
  MarkupRenderElement(root, line.dc, &rc);
  // X1 and X2 are equal, so there is no width to scale; the line lands at 20 / 2 = 10 and not at
  // 7.
  EXPECT_EQ(line.Pixel(10, 5), 0x00FF00u) << "a stretched vertical line is drawn at half the width";
  Bitmap nothing(20, 20);
  Build(u"<Line Stroke='#00FF00'/>");
  MarkupRenderElement(root, nothing.dc, &rc);
  EXPECT_EQ(nothing.Pixel(0, 0), 0xFFFFFFu) << "all coordinates 0 draw nothing";

  Bitmap path(20, 20);
  Build(u"<Path Data='M 2,2 L 18,2 18,18 2,18 Z' Fill='#FF0000'/>");
  MarkupRenderElement(root, path.dc, &rc);
  EXPECT_EQ(path.Pixel(10, 10), 0xFF0000u);
  // Without Stretch the path keeps its own coordinates, so x = 0 is left of its edge at 2.
  EXPECT_EQ(path.Pixel(0, 10), 0xFFFFFFu);
}

TEST_F(MarkupShapes, EllipsesAndLinesAreHitOnTheirShape) {
  Build(u"<Ellipse Fill='Red' Width='40' Height='20'/>");
  MarkupMeasureElement(root, 100, 100);
  static_cast<CTKMarkupUIElement*>(root)->Arrange(RECT{0, 0, 40, 20});
  EXPECT_EQ(root->InputHitTest(20, 10), root);
  // Measured from the centre (20, 10), the point gives (19/20)² + (9/10)² = 1.71, and anything
  // above 1 is outside.
  EXPECT_EQ(root->InputHitTest(1, 1), nullptr) << "the corner lies outside the ellipse";
  Build(u"<Ellipse Fill='Red' Width='1' Height='20'/>");
  MarkupMeasureElement(root, 100, 100);
  static_cast<CTKMarkupUIElement*>(root)->Arrange(RECT{0, 0, 1, 20});
  // The point is inside the arranged rectangle, so the miss comes from the shape's width alone.
  EXPECT_EQ(root->InputHitTest(0, 10), nullptr) << "a one-pixel ellipse is never hit";

  Build(u"<Line X1='0' Y1='0' X2='40' Y2='40' Stroke='Black' StrokeThickness='4'/>");
  MarkupMeasureElement(root, 100, 100);
  static_cast<CTKMarkupUIElement*>(root)->Arrange(RECT{0, 0, 40, 40});
  // (20, 21) is about 0.7 from the diagonal, within half the stroke of 4; (20, 30) is about 7
  // away.
  EXPECT_EQ(root->InputHitTest(20, 21), root);
  EXPECT_EQ(root->InputHitTest(20, 30), nullptr);
  Build(u"<Line X1='0' Y1='0' X2='40' Y2='40'/>");
  MarkupMeasureElement(root, 100, 100);
  static_cast<CTKMarkupUIElement*>(root)->Arrange(RECT{0, 0, 40, 40});
  EXPECT_EQ(root->InputHitTest(20, 20), nullptr) << "without a stroke a line is not hit";
}

}  // namespace
