// The auto-hide button's pin, standing and lying, in the classic size most
// looks draw and in the longer one of the 2010 look, read pixel by pixel.
#include <string>
#include <vector>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"

namespace docktest {
namespace {

constexpr COLORREF kPinPaper = RGB(255, 255, 255);
constexpr COLORREF kPinInk = RGB(0, 0, 0);
// The centre passed to the look is half of this, (8, 8), so an expected row is 16 characters long
// and its index 8 is the column through the centre.
constexpr int kPinCanvas = 16;

// The glyph drawn round the canvas centre, one string a row ('#' ink).
std::vector<std::string> DrawPin(TKDockingPaneTheme theme, bool bLying) {
  CTKDockingPanePaintManager* pLook = CTKDockingPanePaintManager::CreateTheme(theme);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // A new memory DC holds only a 1x1 monochrome bitmap, so a colour bitmap must be selected before
  // anything is filled or drawn.
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(dc.GetSafeHdc(), kPinCanvas, -kPinCanvas, nullptr);
  HGDIOBJ hOld = dc.SelectObject(hBitmap);
  dc.FillSolidRect(0, 0, kPinCanvas, kPinCanvas, kPinPaper);
  CTKDockingPaneCaptionButton button(tkcaption::kAutoHide, nullptr);
  button.SetState(bLying ? CTKDockingPaneCaptionButton::kStatePinLying : 0);
  pLook->DrawCaptionButtonGlyph(&dc, &button, CPoint(kPinCanvas / 2, kPinCanvas / 2), kPinInk);
  std::vector<std::string> rows;
  for (int y = 0; y < kPinCanvas; ++y) {
    std::string row;
    // The mask drops the top byte, and the match is exact: a pixel blended between ink and paper
    // reads as '.'.
    for (int x = 0; x < kPinCanvas; ++x) row += (dc.GetPixel(x, y) & 0xFFFFFF) == kPinInk ? '#' : '.';
    // Rows without ink are dropped but columns keep their full width, so a sideways shift fails
    // the comparison while a shift up or down within the canvas does not.
    if (row.find('#') != std::string::npos) rows.push_back(row);
  }
  // GDI does not delete a bitmap that is still selected, so the old one goes back first.
  dc.SelectObject(hOld);
  ::DeleteObject(hBitmap);
  pLook->InternalRelease();
  return rows;
}

class PinGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override { pvtest::ResetDesktop(); }
  void TearDown() override { pvtest::ResetDesktop(); }
};

TEST_F(PinGlyphTest, StandingAndLyingInBothSizes) {
  struct Case {
    TKDockingPaneTheme theme;
    bool bLying;
    std::vector<std::string> picture;  // the rows that hold ink
  };
  // The 2010 pin standing has one more body row and one more needle row, 11 rows against 9. Lying,
  // both take 7 rows, but the classic pin covers columns 4 to 11 and the 2010 one 3 to 13.
  const Case cases[] = {
      {TKDockingPaneTheme::Default,
       false,
       {"......#####.....",
        "......#..##.....",
        "......#..##.....",
        "......#..##.....",
        "......#..##.....",
        ".....#######....",
        "........#.......",
        "........#.......",
        "........#......."}},
      {TKDockingPaneTheme::Default,
       true,
       {".......#........",
        ".......#####....",
        ".......#...#....",
        "....####...#....",
        ".......#####....",
        ".......#####....",
        ".......#........"}},
      {TKDockingPaneTheme::VisualStudio2010,
       false,
       {"......#####.....",
        "......#..##.....",
        "......#..##.....",
        "......#..##.....",
        "......#..##.....",
        "......#..##.....",
        ".....#######....",
        "........#.......",
        "........#.......",
        "........#.......",
        "........#......."}},
      {TKDockingPaneTheme::VisualStudio2010,
       true,
       {".......#........",
        ".......#######..",
        ".......#.....#..",
        "...#####.....#..",
        ".......#######..",
        ".......#######..",
        ".......#........"}},
  };
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, so the trace tells which theme number and pose failed.
    SCOPED_TRACE(std::to_string(TKDockingPaneThemeNumber(c.theme)) + (c.bLying ? " lying" : " standing"));
    EXPECT_EQ(DrawPin(c.theme, c.bLying), c.picture);
  }
}

}  // namespace
}  // namespace docktest
