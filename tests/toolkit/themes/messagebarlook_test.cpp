// The message bar in the plain look: the message in the look's tooltip text
// colour on its tooltip background, inside the button-face bar.
#include <gtest/gtest.h>

#include <memory>

#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/themes/paintthemeplain.h"

namespace {

// Two pixel tests put a message bar into a real frame window, paint it with a plain look whose
// system colours are overridden, and read the outcome back from the window. The colours are set
// and the metrics refreshed before the look is handed to the command bars; then the bar is created
// and filled, the frame laid out and the messages pumped until idle, since the pixels are read
// only after that. The desktop is reset at both ends of each test, so neither starts from the
// other's windows.
constexpr COLORREF kInfoText = RGB(200, 0, 0);
constexpr COLORREF kInfo = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(190, 190, 190);

TEST(MessageBarLookTest, TheMessageIsInTheLooksTooltipTextOnItsTooltipBackground) {
  pvtest::ResetDesktop();
  auto* pFrame = new CFrameWnd();
  pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 400));
  auto* pLook = new CTKPlainTheme();
  pLook->SetColor(COLOR_INFOTEXT, kInfoText);
  pLook->SetColor(COLOR_INFOBK, kInfo);
  pLook->SetColor(COLOR_3DFACE, kFace);
  pLook->RefreshMetrics();
  {
    // The inner block ends the bar and the command bars before the frame window they are attached
    // to is destroyed.
    CTKCommandBars commandBars;
    commandBars.SetSite(pFrame);
    commandBars.SetPaintManager(pLook);
    CTKMessageBar bar;
    ASSERT_TRUE(bar.Create(pFrame, &commandBars));
    bar.SetMessage(u"HHHHHHHH");
    pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    const HWND hwnd = bar.GetSafeHwnd();
    const CRect rcText = bar.GetMessageTextRect();
    int nInk = 0;
    for (int y = rcText.top; y < rcText.bottom; ++y)
      for (int x = rcText.left; x < rcText.right; ++x) {
        const COLORREF c = pv::test::WindowPixel(hwnd, x, y);
        // Counts clearly red pixels: the text colour (200, 0, 0) passes, while the white
        // background (255, 255, 255) and the grey face (190, 190, 190) fail on green and blue.
        // Glyph edges blended close to the text colour still count, so the test asks for a minimum
        // and not an exact number.
        nInk += GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100;
      }
    EXPECT_GT(nInk, 20);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, 5, 20), kInfo);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, 1, 1), kFace);
  }
  pFrame->DestroyWindow();
  pvtest::ResetDesktop();
}

TEST(MessageBarLookTest, TheCloseButtonIsADoubledCrossWithoutAFrame) {
  pvtest::ResetDesktop();
  auto* pFrame = new CFrameWnd();
  pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 400));
  auto* pLook = new CTKPlainTheme();
  pLook->SetColor(COLOR_3DFACE, kFace);
  pLook->SetColor(COLOR_BTNSHADOW, RGB(90, 90, 200));
  pLook->RefreshMetrics();
  {
    CTKCommandBars commandBars;
    commandBars.SetSite(pFrame);
    commandBars.SetPaintManager(pLook);
    CTKMessageBar bar;
    ASSERT_TRUE(bar.Create(pFrame, &commandBars));
    bar.SetMessage(u"Message");
    bar.AddCloseButton(u"Close");
    pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    const HWND hwnd = bar.GetSafeHwnd();
    const CRect rc = bar.FindButtonById(kTKMessageBarCloseId)->rcButton;
    ASSERT_FALSE(rc.IsRectEmpty());
    const CPoint c = rc.CenterPoint();
    auto dark = [&](int dx, int dy) {
      const COLORREF clr = pv::test::WindowPixel(hwnd, c.x + dx, c.y + dy);
      // The sum of the channels separates the cross from what surrounds it: the face gives 3 * 190
      // = 570 and the shadow colour 90 + 90 + 200 = 380, so neither counts as dark.
      return GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 200;
    };
    // Both strokes of each diagonal, two pixels wide, ends included.
    struct Ink {
      int dx, dy;
      bool bDark;
    } ink[] = {
        {-4, -3, true}, {-3, -3, true}, {0, 1, true},   {2, 3, true},  {3, 3, true},
        {-4, 3, true},  {-3, 3, true},  {2, -3, true},  {3, -3, true},
        {-4, 0, false}, {0, -4, false}, {4, 0, false},  {-1, 4, false},
    };
    // The offsets are from the button's centre, and the false entries lie between the strokes, so
    // a filled block would fail as surely as an absent cross.
    for (const Ink& i : ink) EXPECT_EQ(dark(i.dx, i.dy), i.bDark) << i.dx << "," << i.dy;
    // An idle close button has no frame of its own.
    EXPECT_NE(pv::test::WindowPixel(hwnd, rc.left, c.y), RGB(90, 90, 200));
  }
  pFrame->DestroyWindow();
  pvtest::ResetDesktop();
}

}  // namespace
