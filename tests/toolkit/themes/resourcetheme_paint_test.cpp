// The resource look's own drawing from a package of ours: the status bar
// and its gripper as the window manager paints them, the message bar and
// its buttons, the workspace, and the image-drawn progress bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/toolkit/commandbars/statusbar_support.h"
#include "tests/toolkit/themes/resourcetheme_support.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/common/scrollbase.h"

namespace restheme_test {
namespace paint {

// The colours in this block all differ, so a pixel read back tells which INI key or picture it
// came from; kBack marks canvas that nothing has drawn on.
constexpr COLORREF kShadow = RGB(200, 10, 10);
constexpr COLORREF kTopLight = RGB(250, 250, 10);
constexpr COLORREF kTopDark = RGB(10, 10, 250);
constexpr COLORREF kBottomLight = RGB(10, 200, 10);
constexpr COLORREF kBottomDark = RGB(100, 30, 160);
constexpr COLORREF kSeparator = RGB(90, 40, 20);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kHotFill = RGB(250, 220, 120);
constexpr COLORREF kHotBorder = RGB(200, 120, 0);
constexpr COLORREF kPressedFill = RGB(240, 150, 60);
constexpr COLORREF kPressedBorder = RGB(150, 60, 0);
constexpr COLORREF kBarFace = RGB(230, 235, 245);
constexpr COLORREF kBarFrame = RGB(70, 80, 90);
constexpr COLORREF kBarLight = RGB(255, 250, 200);
constexpr COLORREF kBarDark = RGB(255, 230, 120);
constexpr COLORREF kCloseGlyph = RGB(30, 30, 30);
constexpr COLORREF kWorkLeft = RGB(120, 20, 20);
constexpr COLORREF kWorkEdge = RGB(20, 120, 20);
constexpr COLORREF kWorkTop = RGB(200, 210, 230);
constexpr COLORREF kWorkMiddle = RGB(40, 80, 160);
constexpr COLORREF kWorkBottom = RGB(240, 20, 120);
constexpr COLORREF kTrack = RGB(60, 60, 60);
constexpr COLORREF kChunk = RGB(40, 200, 60);
constexpr COLORREF kChunkEnd = RGB(220, 40, 40);
constexpr COLORREF kBack = RGB(1, 2, 3);
constexpr COLORREF kIconLight = RGB(230, 200, 40);
constexpr COLORREF kIconDark = RGB(20, 60, 110);

// Toolbar keys stand in two places here. IniText sorts the keys stably by the first appearance of
// their section, so they still end up under a single Toolbar header.
std::vector<IniKey> PackageKeys() {
  return {{"StatusBar", "StatusBarShadow", kShadow},
          {"StatusBar", "StatusBarFaceTopLight", kTopLight},
          {"StatusBar", "StatusBarFaceTopDark", kTopDark},
          {"StatusBar", "StatusBarFaceBottomLight", kBottomLight},
          {"StatusBar", "StatusBarFaceBottomDark", kBottomDark},
          {"Toolbar", "ToolbarSeparator", kSeparator},
          {"Window", "HighlightSelected", kHotFill},
          {"Window", "HighlightSelectedBorder", kHotBorder},
          {"Window", "HighlightPressed", kPressedFill},
          {"Window", "HighlightPressedBorder", kPressedBorder},
          {"MessageBar", "MessageBar", kBarFace},
          {"MessageBar", "MessageBarFrame", kBarFrame},
          {"MessageBar", "MessageBarLight", kBarLight},
          {"MessageBar", "MessageBarDark", kBarDark},
          {"Workspace", "WorkspaceClientTop", kWorkTop},
          {"Workspace", "WorkspaceClientMiddle", kWorkMiddle},
          {"Workspace", "WorkspaceClientBottom", kWorkBottom},
          {"Toolbar", "ControlDisabledIconLight", kIconLight},
          {"Toolbar", "ControlDisabledIconDark", kIconDark}};
}

// Within a step or two of rounding.
bool Near(COLORREF a, COLORREF b, int nTolerance = 3) {
  // The tolerance holds for each channel by itself, not for the sum: against (250, 250, 10), a red
  // of 247 passes and a red of 246 fails.
  return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}
// Nearer to the first colour than to the second.
int Distance(COLORREF a, COLORREF b) {
  // Sum of the three channel differences; the tests compare two such sums to see which end of a
  // gradient a pixel is closer to. kTopLight and kTopDark lie 240 apart in each channel, so 720 in
  // all.
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

void AddImages(Package& package) {
  // Close glyph: five states of 9 x 9, a dark square on magenta in state 0.
  package.Image(u"FRAMECAPTIONCLOSE17", Dib24(9, 45, [](int x, int y) {
    // The dark square covers columns and rows 2 to 6. The four lower states are plain magenta, so
    // drawing one of them instead of state 0 leaves no kCloseGlyph pixel to find.
    return y < 9 && x >= 2 && x < 7 && y >= 2 && y < 7 ? kCloseGlyph : kMagenta;
  }));
  // Five columns that stay, one that stretches.
  package.Image(u"WORKSPACETOPLEFT", Dib24(6, 4, [](int x, int) { return x < 5 ? kWorkLeft : kWorkEdge; }));
  package.Image(u"PROGRESSTRACK", Solid(10, 12, kTrack));
  // A body of 8 columns and an end of 4.
  package.Image(u"PROGRESSCHUNK", Dib24(12, 8, [](int x, int) { return x < 8 ? kChunk : kChunkEnd; }));
}

// Puts the look in place as the current paint manager, so the bar is checked through its window's
// own painting rather than by calling the theme directly.
class ResourceThemeStatusBarTest : public cbtest::StatusBarFixture {
 protected:
  // The order matters: the INI text goes in before Register, and Handle() is null until Register
  // has run. The base class has already built the bar, so it is invalidated and laid out again
  // once the new look is current.
  ResourceThemeStatusBarTest() {
    m_package.Ini(u"PAINT_INI", PackageKeys());
    m_package.Register();
    auto* pTheme = new CTKResourceTheme();
    pTheme->SetImageHandle(m_package.Handle(), u"PAINT_INI");
    CTKBarPaintManager::SetCurrent(pTheme);
    m_pBar->Invalidate();
    Layout();
  }
  // The frame goes first, so no bar is left to paint while the look is being taken away. m_package
  // is destroyed after this body, and only then does the image store leave its module.
  ~ResourceThemeStatusBarTest() override {
    DestroyFrame();
    CTKBarPaintManager::SetCurrent(nullptr);
  }
  COLORREF At(int x, int y) const { return pv::test::WindowPixel(BarHwnd(), x, y); }

  Package m_package;
};

TEST_F(ResourceThemeStatusBarTest, AShadowLineThenTheUpperGradientToRowNineThenTheLower) {
  const CRect rc = BarClient();
  // Rows 1 to 8 belong to the upper gradient and the lower one starts at row 9, so the bar needs
  // several rows more for the lower gradient to get anywhere.
  ASSERT_GT(rc.Height(), 12);
  const int x = rc.left + 1;
  EXPECT_EQ(At(x, rc.top), kShadow);
  EXPECT_TRUE(Near(At(x, rc.top + 1), kTopLight)) << std::hex << At(x, rc.top + 1);
  // Row 8 is the last of the upper gradient and need not hit the end colour exactly, so it only
  // has to be nearer to the dark end. The bar's last row is checked the same way.
  EXPECT_LT(Distance(At(x, rc.top + 8), kTopDark), Distance(At(x, rc.top + 8), kTopLight));
  EXPECT_TRUE(Near(At(x, rc.top + 9), kBottomLight)) << std::hex << At(x, rc.top + 9);
  EXPECT_LT(Distance(At(x, rc.bottom - 1), kBottomDark), Distance(At(x, rc.bottom - 1), kBottomLight));
}

TEST_F(ResourceThemeStatusBarTest, SixDotsInATriangleAndNoBorderOnTheGripperPane) {
  const CRect rc = BarClient();
  // Dots per row, counted from the bottom row up. Each row starts at the right edge, so the
  // triangle fills the lower right corner.
  const int nDots[] = {3, 2, 1};
  for (int nRow = 0; nRow < 3; ++nRow) {
    // Dots repeat every 4 pixels up and to the left: row 1, dot 1 starts at right - 7, bottom - 7.
    const int y = rc.bottom - 3 - 4 * nRow;
    for (int nDot = 0; nDot < 3; ++nDot) {
      const int x = rc.right - 3 - 4 * nDot;
      if (nDot < nDots[nRow]) {
        // A dot is a separator-coloured square with white showing one pixel to the right and
        // below. The pixel at (x + 1, y + 1) must still be dark, so the dark square lies over the
        // white one.
        EXPECT_EQ(At(x, y), kSeparator) << nRow << "," << nDot;
        EXPECT_EQ(At(x + 1, y + 1), kSeparator) << nRow << "," << nDot;
        EXPECT_EQ(At(x + 2, y + 2), kWhite) << nRow << "," << nDot;
        EXPECT_EQ(At(x + 2, y + 1), kWhite) << nRow << "," << nDot;
      } else {
        // The places that would complete the 3 by 3 grid must stay free of dots; otherwise a full
        // square would pass too.
        EXPECT_NE(At(x, y), kSeparator) << nRow << "," << nDot;
      }
    }
  }
  // Panes with borders: a separator line, then a white one.
  const CRect rcFirst = PaneRect(1);
  // The right edge of a rectangle is exclusive: the dark line is the pane's own last column, and
  // the white one is the first column after it.
  EXPECT_EQ(At(rcFirst.right - 1, rcFirst.top + 2), kSeparator);
  EXPECT_EQ(At(rcFirst.right, rcFirst.top + 2), kWhite);
  const CRect rcLast = PaneRect(3);
  EXPECT_NE(At(rcLast.right - 1, rcLast.top + 2), kSeparator);
}

// Holds the theme without making it current; the tests call its drawing methods on a canvas or
// hand it to command bars themselves.
class ResourceThemeDrawTest : public cbtest::CommandBarsFixture {
 protected:
  ResourceThemeDrawTest() {
    m_package.Ini(u"PAINT_INI", PackageKeys());
    AddImages(m_package);
    m_package.Register();
    m_pTheme = new CTKResourceTheme();
    m_pTheme->SetImageHandle(m_package.Handle(), u"PAINT_INI");
  }
  // Gives back the reference that came with new. This body runs before m_package is destroyed, so
  // the fixture lets go of the theme while its module is still the store's.
  ~ResourceThemeDrawTest() override { m_pTheme->InternalRelease(); }

  Package m_package;
  CTKResourceTheme* m_pTheme = nullptr;
};

// Fill and frame of a message-bar button in each state; the close button
// then shows the package's glyph.
TEST_F(ResourceThemeDrawTest, MessageBarButtonsFollowTheTable) {
  struct Case {
    int nId;
    BOOL bHot, bPressed;
    COLORREF clrFill, clrFrame;
  };
  constexpr int kOther = 1;
  // On the close button, pressed wins over hot, and when idle it draws neither fill nor frame.
  // Another button uses the hot colours even when only pressed, and is white with the bar's frame
  // colour when idle.
  const Case cases[] = {
      {kTKMessageBarCloseId, TRUE, TRUE, kPressedFill, kPressedBorder},
      {kTKMessageBarCloseId, FALSE, TRUE, kPressedFill, kPressedBorder},
      {kTKMessageBarCloseId, TRUE, FALSE, kHotFill, kHotBorder},
      {kTKMessageBarCloseId, FALSE, FALSE, kBack, kBack},
      {kOther, TRUE, FALSE, kHotFill, kHotBorder},
      {kOther, FALSE, TRUE, kHotFill, kHotBorder},
      {kOther, FALSE, FALSE, kWhite, kBarFrame},
  };
  for (const Case& c : cases) {
    // A fresh canvas for each case, so that kBack inside the button really means nothing was drawn
    // there.
    Canvas canvas(40, 30, kBack);
    CTKMessageBarButton button;
    button.rcButton = CRect(5, 5, 25, 25);
    button.nId = c.nId;
    button.bHot = c.bHot;
    button.bPressed = c.bPressed;
    m_pTheme->DrawMessageBarButton(&canvas.dc, &button);
    const std::string what = std::to_string(c.nId) + (c.bHot ? " hot" : "") + (c.bPressed ? " pressed" : "");
    EXPECT_EQ(canvas.At(5, 5), c.clrFrame) << what;
    EXPECT_EQ(canvas.At(24, 24), c.clrFrame) << what;
    // (7, 7) lies inside the one-pixel frame but outside the glyph, which covers 10 to 18 both
    // ways, so it shows the plain fill.
    EXPECT_EQ(canvas.At(7, 7), c.clrFill) << what;
    EXPECT_EQ(canvas.At(30, 10), kBack) << what;
    // The glyph's state 0 centred (9 x 9 at 10, 10), magenta left out.
    const bool bClose = c.nId == kTKMessageBarCloseId;
    // Checked in both directions: (14, 14) is the glyph's pixel (4, 4), inside the dark square,
    // and must be dark on the close button and on no other.
    EXPECT_EQ(canvas.At(14, 14) == kCloseGlyph, bClose) << what;
    if (bClose) {
      // The glyph's top left pixel is magenta in the picture, so the button's fill has to show
      // through here.
      EXPECT_EQ(canvas.At(10, 10), c.clrFill) << what;
    }
  }
}

TEST_F(ResourceThemeDrawTest, TheMessageBarIsTheFaceWithAFramedGradientMessage) {
  // Made with new because a frame window deletes itself when its window is destroyed; the
  // DestroyWindow at the end is what frees it.
  auto* pFrame = new CFrameWnd();
  pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 400));
  // A reference for the command bars to use up, so that the fixture's own one is still there for
  // its destructor to release.
  m_pTheme->InternalAddRef();
  {
    // The inner scope ends the message bar and the command bars before the frame they sit on is
    // destroyed.
    CTKCommandBars commandBars;
    commandBars.SetSite(pFrame);
    commandBars.SetPaintManager(m_pTheme);
    CTKMessageBar bar;
    ASSERT_TRUE(bar.Create(pFrame, &commandBars));
    // An empty message leaves no text over the gradient pixels read below.
    bar.SetMessage(u"");
    pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    const HWND hwnd = bar.GetSafeHwnd();
    const CRect rc = bar.GetMessageRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    EXPECT_EQ(pv::test::WindowPixel(hwnd, 1, 1), kBarFace);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.left, rc.top + 3), kBarFrame);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.right - 1, rc.bottom - 1), kBarFrame);
    EXPECT_TRUE(Near(pv::test::WindowPixel(hwnd, rc.left + 2, rc.top + 1), kBarLight));
    // The last row inside the frame. The gradient may stop just short of its end colour, so only
    // the nearer end is asked for.
    const COLORREF clrLow = pv::test::WindowPixel(hwnd, rc.left + 2, rc.bottom - 2);
    EXPECT_LT(Distance(clrLow, kBarDark), Distance(clrLow, kBarLight));
  }
  pFrame->DestroyWindow();
}

// The picture's last column stretches across; below it two thirds of the
// rest go from the top colour to the middle one, the last third on to the
// bottom; the excluded rectangle and the outside stay.
TEST_F(ResourceThemeDrawTest, TheWorkspaceIsThePictureThenATwoThirdsSplitGradient) {
  // Larger than the 100 by 64 area being filled, so that pixels to the right of it and below it
  // can be checked as untouched.
  Canvas canvas(120, 80, kBack);
  m_pTheme->FillWorkspace(&canvas.dc, CRect(0, 0, 100, 64), CRect(60, 20, 80, 30));
  EXPECT_EQ(canvas.At(0, 0), kWorkLeft);
  EXPECT_EQ(canvas.At(4, 3), kWorkLeft);
  // Column 5 is the picture's last one; its colour runs on from there to column 99.
  EXPECT_EQ(canvas.At(5, 0), kWorkEdge);
  EXPECT_EQ(canvas.At(99, 3), kWorkEdge);
  // y0 = 4, the split at 4 + 60 * 2 / 3 = 44.
  EXPECT_TRUE(Near(canvas.At(10, 4), kWorkTop)) << std::hex << canvas.At(10, 4);
  EXPECT_TRUE(Near(canvas.At(10, 44), kWorkMiddle)) << std::hex << canvas.At(10, 44);
  // Row 43 is one of 40 steps short of the middle colour. Red falls from 200 to 40, which is 4 a
  // row, so the usual tolerance of 3 would be too tight.
  EXPECT_TRUE(Near(canvas.At(10, 43), kWorkMiddle, 8)) << std::hex << canvas.At(10, 43);
  EXPECT_LT(Distance(canvas.At(10, 63), kWorkBottom), Distance(canvas.At(10, 63), kWorkMiddle));
  EXPECT_EQ(canvas.At(70, 25), kBack);
  EXPECT_EQ(canvas.At(110, 10), kBack);
  EXPECT_EQ(canvas.At(10, 70), kBack);
}

// Another look going leaves the store's pictures to those still drawing.
TEST_F(ResourceThemeDrawTest, ALookGoingKeepsTheStoresPictures) {
  CTKResourceImage* pTrack = GetResourceImages()->GetImage(u"PROGRESSTRACK");
  ASSERT_NE(pTrack, nullptr);
  pTrack->InternalAddRef();  // so that a dropped cache would show as a new picture
  (new CTKResourceTheme())->InternalRelease();
  // Comparing addresses is sound because the reference taken above keeps the old picture alive, so
  // a newly loaded one could not get the same address.
  EXPECT_EQ(GetResourceImages()->GetImage(u"PROGRESSTRACK"), pTrack);
  pTrack->InternalRelease();
}

// A greyed icon is its drawing mapped between the package's two greyed-icon
// colours: its white parts take the light one, its black parts the dark one.
TEST_F(ResourceThemeDrawTest, AGreyedIconTakesThePackagesTwoColours) {
  // 16 pixels: a clear border round a square, white above and black below.
  CWindowDC screen(nullptr);
  BYTE* pBits = nullptr;
  // The negative height makes the rows run from the top down, so y * 16 + x below counts from the
  // upper left pixel.
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 16, -16, &pBits);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      BYTE* p = pBits + (y * 16 + x) * 4;
      const bool bInside = x >= 2 && x < 14 && y >= 2 && y < 14;
      const BYTE v = y < 8 ? 255 : 0;
      // Clear pixels get zero in the colour bytes as well as in alpha, as premultiplied 32-bit
      // pixels need; the opaque ones keep their full value.
      p[0] = p[1] = p[2] = bInside ? v : 0;
      p[3] = bInside ? 255 : 0;
    }
  CTKImageManager images;
  const UINT ids[1] = {4711};
  ASSERT_TRUE(images.SetIconsFromBitmap(hBitmap, ids, 1, 16, 16, 0, TRUE));
  ::DeleteObject(hBitmap);
  CTKImageManagerIcon* pIcon = images.LookupIcon(4711, 16);
  ASSERT_NE(pIcon, nullptr);
  Canvas canvas(20, 20, kBack);
  TKControlStates greyed;
  greyed.nEnabled = 0;
  m_pTheme->DrawImage(&canvas.dc, CPoint(0, 0), CSize(16, 16), pIcon, greyed, TRUE);
  // White fills rows 2 to 7 and black rows 8 to 13. Rows 4 and 11 keep clear of the square's edge
  // and of the line where the two meet.
  EXPECT_TRUE(Near(canvas.At(7, 4), kIconLight)) << std::hex << canvas.At(7, 4);
  EXPECT_TRUE(Near(canvas.At(7, 11), kIconDark)) << std::hex << canvas.At(7, 11);
  EXPECT_EQ(canvas.At(0, 0), kBack);
}

// Idle enabled controls on the menu bar take the package's menu-bar text.
TEST_F(ResourceThemeDrawTest, IdleMenuBarControlsTakeTheMenuBarText) {
  // A colour that the package does not set, so finding it in a result shows that the menu-bar text
  // was chosen. Each later check changes one condition from the idle menu-bar case: the bar type,
  // the selection or the enabled state.
  m_pTheme->m_clrMenuBarText.SetCustomValue(RGB(12, 34, 56));
  TKControlStates idle;
  EXPECT_EQ(m_pTheme->GetRectangleTextColor(idle, TKBarType::MenuBar, TKBarPosition::Top), RGB(12, 34, 56));
  EXPECT_NE(m_pTheme->GetRectangleTextColor(idle, TKBarType::Normal, TKBarPosition::Top), RGB(12, 34, 56));
  TKControlStates hot;
  hot.nSelected = 1;
  EXPECT_NE(m_pTheme->GetRectangleTextColor(hot, TKBarType::MenuBar, TKBarPosition::Top), RGB(12, 34, 56));
  TKControlStates disabled;
  disabled.nEnabled = 0;
  EXPECT_NE(m_pTheme->GetRectangleTextColor(disabled, TKBarType::MenuBar, TKBarPosition::Top), RGB(12, 34, 56));
}

// A progress bar of our own data: the painter draws what range and
// position say.
class Progress : public CTKProgressBase {
 public:
  // The painter is only borrowed; it comes from the theme, which has to outlive this object.
  Progress(CTKProgressPaintManager* pPainter, CRect rc) : m_pPainter(pPainter), m_rc(rc) {}
  CRect GetProgressRect() override { return m_rc; }
  // There is no window to repaint: the test calls DrawProgress itself once the values are set.
  void RedrawProgress() override {}
  CTKProgressPaintManager* GetProgressPaintManager() override { return m_pPainter; }

 private:
  CTKProgressPaintManager* m_pPainter;
  CRect m_rc;
};

TEST_F(ResourceThemeDrawTest, ProgressFillsToThePositionWithAnEndPieceInsideTheRange) {
  CTKProgressPaintManager* pPainter = m_pTheme->GetProgressPaintManager();
  // The cast shows that the theme supplies its own image-drawing painter and not the common one.
  ASSERT_NE(dynamic_cast<CTKProgressResourceTheme*>(pPainter), nullptr);
  // The same as the height of the PROGRESSTRACK picture, which is 10 by 12.
  EXPECT_EQ(pPainter->m_nDefaultHeight, 12);
  struct Case {
    const char* what;
    // Setting the range a second time can leave the position outside it, as with 80 against 0 to
    // 40.
    int nLower, nUpper, nPos, nRangeLower, nRangeUpper;  // the range set after the position
    // The bar is 104 wide with 2 columns of track at either end, leaving 100 to fill, so over a
    // range of 0 to 100 one step is one column.
    int nFilled;                                          // columns of chunk from the inner left (2)
    bool bEnd;
  };
  // The end piece appears only with the position strictly between the bounds. Outside them the bar
  // is empty or full, and equal bounds count as empty.
  const Case cases[] = {
      {"at lower", 0, 100, 0, 0, 100, 0, false},
      {"half", 0, 100, 50, 0, 100, 50, true},
      {"at upper", 0, 100, 100, 0, 100, 100, false},
      {"upper = lower", 50, 50, 50, 50, 50, 0, false},
      {"above the range", 0, 100, 80, 0, 40, 100, false},
      {"below the range", 0, 100, 5, 10, 20, 0, false},
  };
  for (const Case& c : cases) {
    Canvas canvas(130, 20, kBack);
    Progress progress(pPainter, CRect(0, 0, 104, 12));
    progress.SetRange(c.nLower, c.nUpper);
    progress.SetPos(c.nPos);
    progress.SetRange(c.nRangeLower, c.nRangeUpper);
    pPainter->DrawProgress(&canvas.dc, &progress);
    const int y = 6;
    for (int x = 0; x < 130; ++x) {
      // Later layers override earlier ones: background, track, chunk, end piece. For "half" that
      // means chunk at 2 to 51, the end at 52 to 55 and track from 56 to 103.
      COLORREF clrWant = kBack;
      if (x < 104) clrWant = kTrack;
      if (x >= 2 && x < 2 + c.nFilled) clrWant = kChunk;
      if (c.bEnd && x >= 2 + c.nFilled && x < 2 + c.nFilled + 4) clrWant = kChunkEnd;
      if (canvas.At(x, y) != clrWant) {
        ADD_FAILURE() << c.what << ": x " << x << " is " << std::hex << canvas.At(x, y) << ", not " << clrWant;
        // One wrong column is enough for a case; going on would report the same shift many times
        // over.
        break;
      }
    }
  }
}

}  // namespace paint
}  // namespace restheme_test

namespace restheme_test {
namespace slider {

// Some names repeat those in the paint namespace with other values; the separate namespace keeps
// the two sets apart.
constexpr COLORREF kBack = RGB(1, 2, 3);
constexpr COLORREF kTrack = RGB(90, 90, 200);
constexpr COLORREF kButton = RGB(200, 90, 90);
constexpr COLORREF kThumb = RGB(90, 200, 90);
constexpr COLORREF kTick = RGB(20, 20, 20);

// A horizontal bar of our own range; the scroll base lays it out.
class Slider : public CTKScrollBase {
 public:
  Slider(CTKScrollBarPaintManager* pPainter, int nMin, int nMax, int nPos) : m_pPainter(pPainter) {
    m_bVertical = FALSE;
    m_min = nMin;
    m_max = nMax;
    m_pos = nPos;
    // Comes last so that the direction, range and position are set before the layout can ask for
    // them. Virtual calls made from here already reach this class's overrides.
    UpdateLayout();
  }
  BOOL IsScrollBarEnabled() const override { return TRUE; }
  CWnd* GetParentWindow() const override { return nullptr; }
  CRect GetScrollBarRect() override { return CRect(0, 0, 120, 20); }
  // Fills only the range, page and position and leaves the other fields as the caller set them.
  // The page is 0, so the thumb stands for a single position.
  void GetScrollInfo(SCROLLINFO* psi) override {
    psi->nMin = m_min;
    psi->nMax = m_max;
    psi->nPage = 0;
    psi->nPos = m_pos;
  }
  void DoScroll(int, int) override {}
  void RedrawScrollBar() override {}
  CTKScrollBarPaintManager* GetScrollBarPaintManager() const override { return m_pPainter; }

 private:
  CTKScrollBarPaintManager* m_pPainter;
  int m_min = 0, m_max = 0, m_pos = 0;
};

class ResourceThemeSliderTest : public cbtest::CommandBarsFixture {
 protected:
  ResourceThemeSliderTest() {
    m_package.Ini(u"PAINT_INI", {{"Toolbar", "ToolbarSeparator", RGB(5, 5, 5)}});
    m_package.Image(u"SLIDERTRACK", Solid(8, 4, kTrack));
    m_package.Image(u"SLIDERTICK", Solid(1, 8, kTick));
    // Up and down share one colour, and each state within a picture looks the same, so the count
    // does not depend on which button or state was drawn.
    m_package.Image(u"SLIDERUP", Solid(10, 30, kButton));
    m_package.Image(u"SLIDERDOWN", Solid(10, 30, kButton));
    m_package.Image(u"SLIDERTHUMB", Solid(6, 36, kThumb));
    m_package.Register();
    m_pTheme = new CTKResourceTheme();
    m_pTheme->SetImageHandle(m_package.Handle(), u"PAINT_INI");
  }
  ~ResourceThemeSliderTest() override { m_pTheme->InternalRelease(); }
  // Goes over the whole 120 by 20 canvas; each comparison adds 0 or 1.
  int Count(Canvas& canvas, COLORREF clr) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 120; ++x) n += canvas.At(x, y) == clr;
    return n;
  }

  Package m_package;
  CTKResourceTheme* m_pTheme = nullptr;
};

TEST_F(ResourceThemeSliderTest, ASliderWithoutARangeDrawsNothing) {
  CTKSliderPaintManager* pPainter = m_pTheme->GetSliderPaintManager();
  ASSERT_NE(dynamic_cast<CTKSliderResourceTheme*>(pPainter), nullptr);
  // The buttons take the size of the first of the up picture's three states.
  EXPECT_EQ(pPainter->m_cxHScroll, 10);
  EXPECT_EQ(pPainter->m_cyHScroll, 10);
  {
    Canvas canvas(120, 20, kBack);
    // The same slider with a real range comes first: it shows that the painter does draw track,
    // buttons and thumb, so the blank canvas in the second half means something.
    Slider slider(pPainter, 0, 100, 50);
    pPainter->DrawScrollBar(&canvas.dc, &slider);
    EXPECT_GT(Count(canvas, kTrack), 0);
    EXPECT_GT(Count(canvas, kButton), 0);
    EXPECT_GT(Count(canvas, kThumb), 0);
  }
  {
    Canvas canvas(120, 20, kBack);
    // Minimum, maximum and position are all 50, so there is nowhere to move, and all 2400 pixels
    // must keep the background.
    Slider slider(pPainter, 50, 50, 50);
    pPainter->DrawScrollBar(&canvas.dc, &slider);
    EXPECT_EQ(Count(canvas, kBack), 120 * 20);
  }
}

}  // namespace slider
}  // namespace restheme_test
