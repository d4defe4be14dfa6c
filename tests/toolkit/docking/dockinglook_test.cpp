// The docking looks 0, 4, 1 and 6 by their pixels, painted by the window
// manager: caption depth, caption colours active and inactive, the close
// and pin glyphs, and the splitter bars.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "tests/toolkit/docking/docking_look_support.h"
#include "tests/toolkit/themes/redsquareicon_support.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"

namespace docktest {
namespace {

// What each look promises about its captions.
struct CaptionLook {
  int theme;
  BOOL bold;       // the caption font's weight
  int marginTop;   // the caption's margins: its depth is height + both
  int marginBottom;
  int partTop;     // where the caption part (buttons, title) begins
  int endInset;    // room left after the last button
  int gap;         // between two buttons
};
constexpr CaptionLook kCaptionLooks[] = {
    {0, TRUE, 2, 1, 2, 2, 0},
    {4, TRUE, 2, 1, 2, 0, 2},
    {1, FALSE, 2, 1, 2, 2, 2},
    {6, FALSE, 0, 0, 0, 2, 2},
};

void PrintTo(const CaptionLook& look, std::ostream* os) { *os << "look " << look.theme; }

// The caption font's " " height as the system gives the font, plus the
// looks' spacing; never below 13 + spacing.
int ExpectedCaptionHeight(BOOL bold) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  LOGFONTW lf = ncm.lfSmCaptionFont;
  if (!bold) lf.lfWeight = FW_NORMAL;
  HFONT hFont = ::CreateFontIndirectW(&lf);
  HDC hDC = ::GetDC(nullptr);
  HGDIOBJ hOld = ::SelectObject(hDC, hFont);
  SIZE sz{};
  ::GetTextExtentPoint32W(hDC, u" ", 1, &sz);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(nullptr, hDC);
  ::DeleteObject(hFont);
  return std::max<int>(13, sz.cy) + 5;
}

COLORREF Sys(int index) { return ::GetSysColor(index) & 0xFFFFFF; }

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class CaptionLookTest : public LookTest, public ::testing::WithParamInterface<CaptionLook> {
 protected:
  void SetUp() override {
    StackTwoPanes(GetParam().theme);
    m_hWork = ContainerWindow(4000);
    m_hDate = ContainerWindow(4004);
    ASSERT_TRUE(m_hWork && m_hDate);
    m_nHeight = ExpectedCaptionHeight(GetParam().bold);
  }
  // The middle of the caption part, across.
  int PartMiddle() const { return (GetParam().partTop + m_nHeight + 1) / 2; }
  // The centre of the n-th button slot from the right end (0: close).
  CPoint ButtonCentre(HWND hWnd, int n) const {
    const int right = Client(hWnd).right - GetParam().endInset - n * (14 + GetParam().gap);
    return CPoint(right - 14 + 7, PartMiddle());
  }

  HWND m_hWork = nullptr;
  HWND m_hDate = nullptr;
  int m_nHeight = 0;
};

TEST_P(CaptionLookTest, PaneBeginsBelowTheCaption) {
  const CaptionLook& look = GetParam();
  const int depth = m_nHeight + look.marginTop + look.marginBottom;
  const int x = Client(m_hWork).Width() / 2;
  EXPECT_EQ(FirstPaneRow(m_hWork, x, kWorkFill), depth);
  EXPECT_EQ(FirstPaneRow(m_hDate, x, kDateFill), depth);
}

// Which colours a caption shows, active (focus inside) and not.
struct CaptionColours {
  int theme;
  int scheme;  // the colour manager's scheme (0 classic)
  COLORREF activeStart, activeEnd, inactiveStart, inactiveEnd;
  COLORREF activeGlyph, inactiveGlyph;
};

std::vector<CaptionColours> CaptionColourTable() {
  const COLORREF none = CTKPaintManagerColor::kNone;
  return {
      // Filled in the caption colours, push buttons with black glyphs.
      {0, 0, Sys(COLOR_ACTIVECAPTION), Sys(COLOR_ACTIVECAPTION), Sys(COLOR_INACTIVECAPTION), Sys(COLOR_INACTIVECAPTION),
       Sys(COLOR_BTNTEXT), Sys(COLOR_BTNTEXT)},
      // No fill of its own: the face, active or not.
      {4, 0, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT),
       Sys(COLOR_BTNTEXT)},
      // Active filled solid, inactive only outlined (inside the face).
      {1, 0, Sys(COLOR_ACTIVECAPTION), Sys(COLOR_ACTIVECAPTION), Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE),
       Sys(COLOR_CAPTIONTEXT), Sys(COLOR_BTNTEXT)},
      // Gradients from the caption colour to its gradient colour.
      {6, 0, Sys(COLOR_ACTIVECAPTION), Sys(COLOR_GRADIENTACTIVECAPTION), Sys(COLOR_INACTIVECAPTION),
       Sys(COLOR_GRADIENTINACTIVECAPTION), Sys(COLOR_CAPTIONTEXT), Sys(COLOR_INACTIVECAPTIONTEXT)},
      // The silver scheme's own captions.
      {6, 3, RGB(160, 158, 186), RGB(224, 225, 235), RGB(224, 224, 235), RGB(242, 242, 246), Sys(COLOR_CAPTIONTEXT),
       RGB(0, 0, 0)},
  };
  (void)none;
}

TEST_P(CaptionLookTest, GlyphsOfCloseAndPin) {
  FocusPane(4000);
  for (HWND hWnd : {m_hWork, m_hDate}) {
    const bool active = hWnd == m_hWork;
    SCOPED_TRACE(active ? "active" : "inactive");
    COLORREF glyph = 0;
    for (const CaptionColours& c : CaptionColourTable())
      if (c.theme == GetParam().theme && c.scheme == 0) glyph = active ? c.activeGlyph : c.inactiveGlyph;
    const CPoint close = ButtonCentre(hWnd, 0);
    // The cross runs through the centre; above the centre lies its gap.
    EXPECT_EQ(Pixel(hWnd, close.x, close.y), glyph);
    EXPECT_EQ(Pixel(hWnd, close.x - 4, close.y - 4), glyph);
    EXPECT_NE(Pixel(hWnd, close.x, close.y - 4), glyph);
    // The standing pin: its base line through the centre row, its head
    // above it hollow in the middle column.
    const CPoint pin = ButtonCentre(hWnd, 1);
    EXPECT_EQ(Pixel(hWnd, pin.x + 3, pin.y), glyph);
    EXPECT_EQ(Pixel(hWnd, pin.x - 2, pin.y - 3), glyph);
    EXPECT_NE(Pixel(hWnd, pin.x, pin.y - 3), glyph);
    EXPECT_EQ(Pixel(hWnd, pin.x, pin.y + 3), glyph);  // the needle
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, CaptionLookTest, ::testing::ValuesIn(kCaptionLooks),
                         [](const auto& info) { return "Look" + std::to_string(info.param.theme); });

class CaptionColourTest : public LookTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CaptionColourTest, ActiveAndInactive) {
  const CaptionColours c = CaptionColourTable()[GetParam()];
  GetColorManager()->SetCurrentTheme(TKColorSchemeFromNumber(c.scheme).value());
  StackTwoPanes(c.theme);
  FocusPane(4000);
  HWND hWork = ContainerWindow(4000), hDate = ContainerWindow(4004);
  const int row = 4;  // inside the caption part of every look
  // Inside the caption's ends: the left edge and the end room after the
  // buttons (the outline of look 1 runs along the edges themselves).
  const int right = Client(hWork).right - 1;
  EXPECT_TRUE(Near(Pixel(hWork, 1, row), c.activeStart, 2)) << std::hex << Pixel(hWork, 1, row);
  EXPECT_TRUE(Near(Pixel(hWork, right - 1, row), c.activeEnd, 4)) << std::hex << Pixel(hWork, right - 1, row);
  EXPECT_TRUE(Near(Pixel(hDate, 1, row), c.inactiveStart, 2)) << std::hex << Pixel(hDate, 1, row);
  EXPECT_TRUE(Near(Pixel(hDate, right - 1, row), c.inactiveEnd, 4)) << std::hex << Pixel(hDate, right - 1, row);

  // The focus leaves: the first caption goes inactive too.
  FocusPane(0);
  EXPECT_TRUE(Near(Pixel(hWork, 1, row), c.inactiveStart, 2)) << std::hex << Pixel(hWork, 1, row);
}

INSTANTIATE_TEST_SUITE_P(Looks, CaptionColourTest, ::testing::Range<size_t>(0, 5));

// The inactive caption of the Visual Studio 2003 look is an outline with
// its corners left out.
TEST_F(LookTest, InactiveOutlineWithCutCorners) {
  StackTwoPanes(1);
  HWND hDate = ContainerWindow(4004);
  const COLORREF outline = GetColorManager()->GetColor(52);
  const int top = 2;  // the caption part starts at the top margin
  EXPECT_EQ(Pixel(hDate, 0, top), Sys(COLOR_BTNFACE));  // a cut corner
  EXPECT_EQ(Pixel(hDate, 1, top), outline);
  EXPECT_EQ(Pixel(hDate, 0, top + 1), outline);
  EXPECT_EQ(Pixel(hDate, 2, top + 2), Sys(COLOR_BTNFACE));
  // The outline is that entry of the look's table (which the classic
  // colours make the button shadow): given its own colour, it shows it.
  const int index = 52;
  const COLORREF own = RGB(200, 0, 200);
  m_pManager->GetPaintManager()->SetColors(1, &index, &own);
  ::InvalidateRect(hDate, nullptr, FALSE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Pixel(hDate, 1, top), own);
  EXPECT_EQ(Pixel(hDate, 0, top + 1), own);
  EXPECT_EQ(Pixel(hDate, 0, top), Sys(COLOR_BTNFACE));
}

// The bars between the panes: the face in looks 0, 4 and 1; in look 6 the
// part of a gradient laid across the frame that the bar covers.
class SplitterLookTest : public LookTest, public ::testing::WithParamInterface<int> {};

TEST_P(SplitterLookTest, BarsInTheFace) {
  StackTwoPanes(GetParam());
  const std::vector<HWND> bars = SplitterBars();
  ASSERT_EQ(bars.size(), 2u);
  for (HWND hBar : bars) {
    const CRect rc = Client(hBar);
    EXPECT_EQ(Pixel(hBar, 0, 0), Sys(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(hBar, rc.right - 1, rc.bottom - 1), Sys(COLOR_BTNFACE));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SplitterLookTest, ::testing::Values(0, 4, 1));

TEST_F(LookTest, SplitterContinuesTheGradientAcrossTheFrame) {
  for (int scheme : {0, 3}) {
    SCOPED_TRACE(scheme);
    GetColorManager()->SetCurrentTheme(TKColorSchemeFromNumber(scheme).value());
    const COLORREF face = Sys(COLOR_BTNFACE);
    const COLORREF light = scheme == 3 ? RGB(215, 215, 229) : face;
    const COLORREF dark =
        scheme == 3 ? RGB(243, 243, 247) : CTKColorManager::MixColors(face, Sys(COLOR_WINDOW), 205);
    if (scheme == 0) StackTwoPanes(6);
    else m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2005Beta1);
    pv::test::PumpUntilIdle();
    CRect rcFrame;
    ::GetClientRect(m_hwndFrame, &rcFrame);
    const int extent = std::max<int>(rcFrame.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
    for (HWND hBar : SplitterBars()) {
      CRect rc;
      ::GetWindowRect(hBar, &rc);
      ::MapWindowPoints(nullptr, m_hwndFrame, reinterpret_cast<POINT*>(&rc), 2);
      for (int x : {0, rc.Width() - 1}) {
        const double f = static_cast<double>(rc.left + x) / extent;
        const COLORREF expected = CTKDrawHelpers::BlendColors(dark, light, f);
        EXPECT_TRUE(Near(Pixel(hBar, x, 0), expected, 3))
            << "bar at " << rc.left << " x " << x << ": " << std::hex << Pixel(hBar, x, 0) << " not " << expected;
      }
    }
  }
}

// A vertical caption (the manager's mode 1) runs down the left side: the
// pane begins right of it, the buttons sit at its bottom end.
TEST_F(LookTest, VerticalCaptionAtTheLeft) {
  m_pManager->m_nCaptionVerticalMode = 1;
  StackTwoPanes(6);
  Shot("vertical6");
  HWND hWork = ContainerWindow(4000);
  const CRect rc = Client(hWork);
  const int depth = ExpectedCaptionHeight(FALSE);
  int first = -1;
  for (int x = 0; x < rc.right && first < 0; ++x)
    if (Pixel(hWork, x, rc.Height() / 2) == kWorkFill) first = x;
  EXPECT_EQ(first, depth);
  // The inactive gradient runs down the caption.
  EXPECT_TRUE(Near(Pixel(hWork, 1, 1), Sys(COLOR_INACTIVECAPTION), 2));
  EXPECT_TRUE(Near(Pixel(hWork, 1, rc.bottom - 1), Sys(COLOR_GRADIENTINACTIVECAPTION), 4));
  // The close glyph's centre: the slot at the bottom, 2 pixels up.
  const CPoint close((depth + 1) / 2, rc.bottom - 2 - 7);
  EXPECT_EQ(Pixel(hWork, close.x, close.y), Sys(COLOR_INACTIVECAPTIONTEXT));
}

// The pane's icon at the caption's start when the look shows it, the title
// after it; a caption too short for the icon shows none and the title
// keeps its place.
TEST_F(LookTest, CaptionIconWhenItFits) {
  m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2005Beta1);
  themetest::AddRedSquareIcon(m_pManager->GetImageManager(), 4000);
  MakePane(4000, u"Work View", kWorkFill, TKDockingDirection::Left);
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  pLook->m_bDrawCaptionIcon = TRUE;
  const COLORREF text = Sys(COLOR_INACTIVECAPTIONTEXT);
  struct Case {
    int spacing;  // added to the caption font's height
    bool icon;
  };
  std::vector<int> starts;
  for (const Case& c : {Case{5, true}, Case{0, false}}) {
    SCOPED_TRACE(c.spacing);
    pLook->m_nCaptionFontSpacing = c.spacing;
    pLook->RefreshMetrics();
    m_pManager->RedrawPanes();
    RunLayout();
    HWND hWork = ContainerWindow(4000);
    const int height = pLook->GetCaptionHeight();
    const int middle = (height + 1) / 2;
    EXPECT_EQ(Pixel(hWork, 4 + 8, middle) == themetest::kIconRed, c.icon);
    int firstText = -1;
    for (int x = 0; x < 120 && firstText < 0; ++x)
      for (int y = 0; y < height && firstText < 0; ++y)
        if (Pixel(hWork, x, y) == text) firstText = x;
    ASSERT_GE(firstText, 4);
    starts.push_back(firstText);
  }
  // The title moves by the icon and 3 pixels when the icon shows.
  EXPECT_EQ(starts[0] - starts[1], 16 + 3);
}

}  // namespace
}  // namespace docktest
