// The look's fonts and metrics from the system's non-client metrics (set
// through SystemParametersInfo as a user's settings would be), the colour
// table, and the pixel helpers against their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/framework/afx.h"
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/themes/defaulttheme.h"
#include "toolkit/themes/paintthemeplain.h"

namespace pm_metrics {

// Checks what a look derives from system settings, and what its drawing helpers leave in a bitmap.
// The font tests write changed non-client metrics to the system, build a look, usually refresh it,
// and read fonts and sizes back; their fixture saves the metrics and the version record first and
// restores them at the end. The visual-style tests install a fake style module before the refresh,
// since that is when the look consults it. The remaining tests draw on a memory canvas and probe
// single pixels, or call helpers directly. The small subclass here only opens the vertical fonts
// to the tests.
class Look : public CTKDefaultTheme {
 public:
  CFont* VerticalFont(BOOL bBold) { return bBold ? &m_fontVertBold : &m_fontVert; }
};

// The system's metrics with the menu font changed; put back afterwards.
class SystemFontsTest : public ::testing::Test {
 protected:
  SystemFontsTest() {
    // The system call reads cbSize to learn which layout it is given, so it must be set before the
    // call.
    m_saved.cbSize = sizeof(m_saved);
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(m_saved), &m_saved, 0);
    // GetOSVersionInfo() hands out a pointer to the shared record, which BeforeClearType()
    // overwrites in place; without this copy the change would leak into later tests.
    m_savedVersion = *static_cast<OSVERSIONINFOW*>(GetOSVersionInfo());
  }
  ~SystemFontsTest() override {
    ::SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(m_saved), &m_saved, 0);
    *static_cast<OSVERSIONINFOW*>(GetOSVersionInfo()) = m_savedVersion;
  }
  static void SetFace(LOGFONT* pLogFont, const char16_t* face) {
    std::memset(pLogFont->lfFaceName, 0, sizeof(pLogFont->lfFaceName));
    // Stopping at LF_FACESIZE - 1 leaves the last cleared element as the terminator, however long
    // the name is.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) pLogFont->lfFaceName[i] = face[i];
  }
  void SetMenuFont(LONG nHeight, const char16_t* face = u"Arial", BYTE nQuality = 0) {
    // Starting from the saved metrics, not the current ones, keeps one case's changes out of the
    // next.
    NONCLIENTMETRICS metrics = m_saved;
    metrics.lfMenuFont.lfHeight = nHeight;
    metrics.lfMenuFont.lfQuality = nQuality;
    SetFace(&metrics.lfMenuFont, face);
    // The status font gets a height of its own, so a test can tell that it came from the system's
    // status font and not from the menu font.
    metrics.lfStatusFont.lfHeight = -15;
    ASSERT_TRUE(::SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  }
  static LOGFONT LogFontOf(CFont* pFont) {
    LOGFONT lf{};
    pFont->GetLogFont(&lf);
    return lf;
  }
  // The system as one without ClearType quality.
  static void BeforeClearType() {
    OSVERSIONINFOW version = *static_cast<OSVERSIONINFOW*>(GetOSVersionInfo());
    // Version 5.0 is the last one before ClearType quality, which came with Windows XP, 5.1.
    version.dwMajorVersion = 5;
    version.dwMinorVersion = 0;
    *static_cast<OSVERSIONINFOW*>(GetOSVersionInfo()) = version;
  }

  NONCLIENTMETRICS m_saved{};
  OSVERSIONINFOW m_savedVersion{};
};

TEST_F(SystemFontsTest, TheMenuFontHeightIsRaisedOrKeptAndAFixedHeightReplacesIt) {
  // A negative height is a character height and a positive one a cell height. A fixed height
  // yields a positive result whatever the menu font says: 11 * 120 / 96 = 13.75 becomes 13, and 13
  // * 120 / 96 = 16.25 becomes 16.
  struct Case {
    LONG nMenuHeight;
    int nFixedHeight;
    LONG nExpected;
  } cases[] = {
      {-9, 0, -11},   // raised
      {-14, 0, -14},  // kept
      {12, 0, 12},    // a cell height is kept
      {-14, 11, 13},  // 11 * 120 / 96
      {-14, 12, 13},  // below 13 counts as 11
      {-14, 13, 16},  // 13 * 120 / 96, rounded down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nMenuHeight << " fixed " << c.nFixedHeight);
    SetMenuFont(c.nMenuHeight);
    CTKDefaultTheme look;
    // Zero means no fixed height. There is no RefreshMetrics() call here, so the fonts have to be
    // right after construction and this setter alone.
    look.SetFontHeight(c.nFixedHeight);
    EXPECT_EQ(LogFontOf(look.GetRegularFont()).lfHeight, c.nExpected);
    EXPECT_EQ(LogFontOf(look.GetRegularBoldFont()).lfHeight, c.nExpected);
    EXPECT_EQ(LogFontOf(look.GetRegularBoldFont()).lfWeight, FW_BOLD);
  }
}

TEST_F(SystemFontsTest, ClearTypeQualityOnlyWhenAskedForAndAvailable) {
  struct Case {
    BOOL bClearType;
    bool bAvailable;
    BYTE nExpected;
  } cases[] = {{TRUE, true, 5}, {TRUE, false, 2}, {FALSE, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bClearType << " available " << c.bAvailable);
    *static_cast<OSVERSIONINFOW*>(GetOSVersionInfo()) = m_savedVersion;
    // The version is put back at the start of each round because the second case lowers it and the
    // third needs it restored.
    if (!c.bAvailable) BeforeClearType();
    // Quality 2 in the menu font makes a value passed through unchanged visible: it is what the
    // regular font must show when ClearType is not applied.
    SetMenuFont(-14, u"Arial", 2);
    CTKDefaultTheme look;
    look.m_bClearTypeTextQuality = c.bClearType;
    look.RefreshMetrics();
    EXPECT_EQ(LogFontOf(look.GetRegularFont()).lfQuality, c.nExpected);
    // The status font does not take its quality from the menu font, so without ClearType it stays
    // at 0 while the regular font has 2.
    EXPECT_EQ(LogFontOf(&look.m_fontStatus).lfQuality, c.bClearType && c.bAvailable ? 5 : 0);
  }
}

TEST_F(SystemFontsTest, TheConfiguredFaceIsUsedOnceTheSystemUsesIt) {
  // The configured face by default.
  const char16_t* kOwnFace = u"Tahoma";
  // Without the face the look could not choose it, and the first case would fail for a reason
  // outside the code under test.
  ASSERT_TRUE(CTKDrawHelpers::FontExists(kOwnFace)) << "the test needs the face installed";
  struct Case {
    const char16_t* menuFace;
    BOOL bOwnFaceInUse;
    CString strRegularFace;
  } cases[] = {
      {u"TAHOMA", TRUE, kOwnFace},  // the same face in another case: the configured spelling
      {u"Arial", FALSE, u"Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.menuFace).GetString());
    SetMenuFont(-14, c.menuFace);
    Look look;
    look.RefreshMetrics();
    EXPECT_EQ(look.m_bUseOwnFace, c.bOwnFaceInUse);
    // LOGFONT keeps the name as given, so this comparison tells the configured spelling, Tahoma,
    // from the system's TAHOMA.
    EXPECT_EQ(CString(LogFontOf(look.GetRegularFont()).lfFaceName), c.strRegularFace);
    // The vertical fonts run downwards in the toolkit's face.
    for (CFont* pFont : {look.VerticalFont(FALSE), look.VerticalFont(TRUE)}) {
      const LOGFONT lf = LogFontOf(pFont);
      // Angles are in tenths of a degree, counted counterclockwise, so 2700 makes the line of text
      // run straight down.
      EXPECT_EQ(lf.lfEscapement, 2700);
      EXPECT_EQ(lf.lfOrientation, 900);
      EXPECT_EQ(CString(lf.lfFaceName), CTKDrawHelpers::GetDefaultFontFaceName(c.bOwnFaceInUse));
    }
    EXPECT_EQ(LogFontOf(look.VerticalFont(TRUE)).lfWeight, FW_BOLD);
    EXPECT_EQ(LogFontOf(look.VerticalFont(FALSE)).lfWeight, LogFontOf(look.GetRegularFont()).lfWeight);
  }
}

TEST_F(SystemFontsTest, AFontTheProgramSetIsKeptAcrossRefreshes) {
  SetMenuFont(-14);
  CTKDefaultTheme look;
  look.RefreshMetrics();
  EXPECT_EQ(LogFontOf(&look.m_fontStatus).lfHeight, -15);  // from the system
  LOGFONT lf = LogFontOf(&look.m_fontStatus);
  lf.lfHeight = -20;
  // The first refresh gave -15, so finding -20 after the next one shows that a custom font is left
  // alone and not rebuilt from the system's.
  look.m_fontStatus.SetCustomFont(&lf);
  look.RefreshMetrics();
  EXPECT_EQ(LogFontOf(&look.m_fontStatus).lfHeight, -20);
}

TEST_F(SystemFontsTest, ControlHeightsFollowTheFontAndNeverGoBelow22) {
  // The base height is a blank's height in the font plus 6.
  struct Case {
    LONG nMenuHeight;
    int nBlank;
    int nControlHeight;
    int nLargeTextHeight;
  } cases[] = {
      {5, 5, 22, 27},    // base 11: 22 at least; 2 x 22 - 17
      {16, 16, 22, 33},  // base 22; 2 x 25 - 17
      {20, 21, 27, 43},  // base 27; 2 x 30 - 17
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nMenuHeight);
    SetMenuFont(c.nMenuHeight);
    CTKDefaultTheme look;
    look.RefreshMetrics();
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    CGdiObject* pOld = dc.SelectObject(look.GetRegularFont());
    const int nBlank = dc.GetTextExtent(CString(u" ")).cy;
    // The look's font must be out of the DC before the DC is deleted and the look destroys the
    // font.
    dc.SelectObject(pOld);
    ::DeleteDC(dc.Detach());
    // The expected heights rest on this measurement, so with a font that measures differently the
    // test stops here rather than report misleading heights.
    ASSERT_EQ(nBlank, c.nBlank) << "the font measures as the table says";
    EXPECT_EQ(look.GetControlHeight(), c.nControlHeight);
    EXPECT_EQ(look.GetLargeControlTextHeight(), c.nLargeTextHeight);
    // A fixed control height counts from itself.
    look.m_nFixedControlHeight = 30;
    // 2 x 30 - 17 = 43. The first two rows prove the change, from 27 and 33; the third already had
    // 43 from its font.
    EXPECT_EQ(look.GetLargeControlTextHeight(), 43);
  }
}

TEST_F(SystemFontsTest, IconSizesFollowTheControlHeightWhenScaled) {
  struct Case {
    int nHeight;
    int nSmall, nLarge;
  } cases[] = {{22, 16, 32}, {40, 32, 72}, {10, 16, 32}};
  SetMenuFont(-11);
  CTKDefaultTheme look;
  look.RefreshMetrics();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nHeight);
    // The look is refreshed only once, before the loop, so icon sizes must be worked out from the
    // current height when asked for, not stored at the refresh.
    look.m_nFixedControlHeight = c.nHeight;
    look.m_bAutoResizeIcons = FALSE;
    EXPECT_EQ(look.GetIconSize(FALSE), CSize(16, 16));
    EXPECT_EQ(look.GetIconSize(TRUE), CSize(32, 32));
    look.m_bAutoResizeIcons = TRUE;
    // Height 10 gives the same 16 and 32 as height 22: scaling does not shrink icons below the
    // standard sizes.
    EXPECT_EQ(look.GetIconSize(FALSE), CSize(c.nSmall, c.nSmall));
    EXPECT_EQ(look.GetIconSize(TRUE), CSize(c.nLarge, c.nLarge));
  }
}

TEST_F(SystemFontsTest, AButtonIsAsLargeAsTheControlHeightOrTheIconAllows) {
  SetMenuFont(16);  // a blank 16 high: base 22
  // The base's size (the classic look has its own).
  CTKPlainTheme look;
  look.RefreshMetrics();
  // Only the height includes the 6 of padding in its comparison. For a 32 x 32 icon: max(22, 32) +
  // 4 = 36 wide and max(22, 32 + 6) = 38 high. For 24 x 16 the icon sets the width, 28, and the
  // control height the other side, 22.
  struct Case {
    CSize szIcon;
    CSize szButton;
  } cases[] = {
      {{16, 16}, {26, 22}},  // max(22, 16) + 4, max(22, 16 + 6)
      {{32, 32}, {36, 38}},
      {{24, 16}, {28, 22}},
  };
  auto* pBar = new CTKToolBar();
  for (const Case& c : cases) {
    pBar->SetIconSize(c.szIcon);
    EXPECT_EQ(look.GetButtonSize(pBar), c.szButton) << c.szIcon.cx << "x" << c.szIcon.cy;
  }
  pBar->InternalRelease();
}

// The visual-styles module as the system offers it; gone afterwards.
class ThemedPartsTest : public ::testing::Test {
 protected:
  // Removal sits in the destructor so that it also runs when a test ends early; a module left
  // installed would change the looks of later tests.
  ~ThemedPartsTest() override { tk_test::FakeUxTheme::Remove(); }
};

TEST_F(ThemedPartsTest, AThemedStatusBarTakesItsTextColourFromTheStyle) {
  constexpr COLORREF kStyleText = RGB(9, 8, 7);
  // The style's colour needs both the module and the look's flag; lacking either, the text falls
  // back to the button text colour. The grey text comes from the colour table in all three cases.
  struct Case {
    bool bModule;
    BOOL bThemedStatusBar;
    bool bStyleColour;
  } cases[] = {{true, TRUE, true}, {true, FALSE, false}, {false, TRUE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << c.bModule << " themed " << c.bThemedStatusBar);
    tk_test::FakeUxThemeState state;
    state.classes.push_back(u"STATUS");
    state.colors[{u"STATUS", 1, 0, 3803}] = kStyleText;  // the pane part's text colour
    // The module has to be in place, or gone, before RefreshMetrics() below, which picks the
    // status text colour.
    if (c.bModule) tk_test::FakeUxTheme::Install(state);
    else tk_test::FakeUxTheme::Remove();
    CTKDefaultTheme look;
    look.m_bThemedStatusBar = c.bThemedStatusBar;
    look.RefreshMetrics();
    EXPECT_EQ(look.m_clrStatusTextColor, c.bStyleColour ? kStyleText : look.GetColor(COLOR_BTNTEXT));
    EXPECT_EQ(look.m_clrStatusTextGrayColor, look.GetColor(COLOR_GRAYTEXT));
  }
}

TEST_F(ThemedPartsTest, TheButtonStyleOpensOnlyForThemedCheckBoxes) {
  for (const BOOL bThemed : {FALSE, TRUE}) {
    tk_test::FakeUxTheme::Install();
    CTKDefaultTheme look;
    // The flag must be set before the refresh, since the style is opened there and not when a
    // check box is first drawn.
    look.m_bThemedCheckBox = bThemed;
    look.RefreshMetrics();
    const auto& opened = tk_test::FakeState().opened;
    EXPECT_EQ(std::count(opened.begin(), opened.end(), u"BUTTON"), bThemed ? 1 : 0) << bThemed;
  }
}

TEST(PaintManagerColorsTest, TheTablePrefersCustomValuesAndNoColourStaysNone) {
  CTKDefaultTheme look;
  look.RefreshMetrics();
  // 62 is still looked up as an index, while 63 is past the table and comes back as a plain colour
  // value. Negative numbers, not just kTKColorNone, give no colour.
  EXPECT_EQ(look.GetColor(62), GetColorManager()->GetColor(62));
  EXPECT_EQ(look.GetColor(63), 63u);
  EXPECT_EQ(look.GetColor(RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(look.GetColor(kTKColorNone), static_cast<COLORREF>(-1));
  EXPECT_EQ(look.GetColor(-5), static_cast<COLORREF>(-1));
  look.SetColor(62, RGB(1, 2, 3));
  look.RefreshMetrics();  // the standard value is refreshed; the custom one wins
  EXPECT_EQ(look.GetColor(62), RGB(1, 2, 3));
  const int indexes[] = {15};
  const COLORREF colors[] = {RGB(7, 8, 9)};
  // The first argument is the number of pairs; indexes and colors are read side by side, so here
  // entry 15 gets RGB(7, 8, 9).
  look.SetColorTableEntries(1, indexes, colors);
  EXPECT_EQ(look.GetColor(15), RGB(7, 8, 9));
}

// A 32-bit memory DC filled with one colour.
struct Canvas {
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Canvas(int cx, int cy, COLORREF background) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the bitmap top-down, with the first row in memory at the top.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    dc.Attach(::CreateCompatibleDC(nullptr));
    bitmap = ::CreateDIBSection(dc.m_hDC, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    old = ::SelectObject(dc.m_hDC, bitmap);
    dc.FillSolidRect(0, 0, cx, cy, background);
  }
  ~Canvas() {
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
  }
};

TEST(PaintManagerColorsTest, IndexedFillsSkipNoColour) {
  CTKDefaultTheme look;
  look.RefreshMetrics();
  const COLORREF clrBack = RGB(1, 1, 1);
  // Without a border colour the fill reaches the edge, so the third case expects the window colour
  // there as well. With neither colour, nothing is touched.
  struct Case {
    int nBorder, nFill;
    COLORREF clrEdge, clrInside;
  } cases[] = {
      {kTKColorNone, kTKColorNone, clrBack, clrBack},
      {COLOR_BTNSHADOW, kTKColorNone, look.GetColor(COLOR_BTNSHADOW), clrBack},
      {kTKColorNone, COLOR_WINDOW, look.GetColor(COLOR_WINDOW), look.GetColor(COLOR_WINDOW)},
      {COLOR_BTNSHADOW, COLOR_WINDOW, look.GetColor(COLOR_BTNSHADOW), look.GetColor(COLOR_WINDOW)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nBorder << " " << c.nFill);
    Canvas canvas(10, 10, clrBack);
    look.FillRectIndexed(&canvas.dc, CRect(2, 2, 8, 8), c.nBorder, c.nFill);
    EXPECT_EQ(canvas.dc.GetPixel(2, 5), c.clrEdge);
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), c.clrInside);
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), clrBack);
  }
}

TEST(PaintManagerColorsTest, IndexedBevelsSkipNoColour) {
  CTKDefaultTheme look;
  look.RefreshMetrics();
  const COLORREF clrBack = RGB(1, 1, 1);
  const COLORREF clrLight = look.GetColor(COLOR_BTNHIGHLIGHT), clrDark = look.GetColor(COLOR_BTNSHADOW);
  struct Case {
    int nTopLeft, nBottomRight;
    COLORREF clrTop, clrBottom;
  } cases[] = {
      {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, clrLight, clrDark},
      {kTKColorNone, COLOR_BTNSHADOW, clrBack, clrDark},
      {COLOR_BTNHIGHLIGHT, kTKColorNone, clrLight, clrBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nTopLeft << " " << c.nBottomRight);
    Canvas canvas(10, 10, clrBack);
    look.Draw3dRectIndexed(&canvas.dc, CRect(2, 2, 8, 8), c.nTopLeft, c.nBottomRight);
    EXPECT_EQ(canvas.dc.GetPixel(4, 2), c.clrTop);
    EXPECT_EQ(canvas.dc.GetPixel(2, 4), c.clrTop);
    // The rectangle's right and bottom are exclusive, so (2, 2, 8, 8) has its last row and column
    // at 7. Probing at 4 keeps clear of the corners, where the two colours meet.
    EXPECT_EQ(canvas.dc.GetPixel(4, 7), c.clrBottom);
    EXPECT_EQ(canvas.dc.GetPixel(7, 4), c.clrBottom);
    EXPECT_EQ(canvas.dc.GetPixel(4, 4), clrBack);
  }
}

TEST(PaintManagerPixelsTest, BlendPixelsWeighsForegroundOverBackgroundPerChannel) {
  const int kWidth = 2, kHeight = 1;
  const unsigned char back[] = {0, 100, 255, 255, 10, 20, 30, 40};
  const unsigned char fore[] = {255, 0, 255, 0, 250, 200, 100, 0};
  for (const int nAlpha : {0, 1, 128, 255}) {
    SCOPED_TRACE(nAlpha);
    unsigned char dest[8] = {};
    CTKPaintManager::BlendPixels(dest, back, kWidth, kHeight, fore, nAlpha);
    // The weights add up to 255 but the divisor is 256, so even full alpha loses a little: 255 *
    // 255 / 256 = 254. At alpha 128 the second byte is 100 * 127 / 256 = 49. The fourth byte of a
    // pixel is blended like the others.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dest[i], (fore[i] * nAlpha + back[i] * (255 - nAlpha)) / 256) << i;
  }
}

TEST(PaintManagerPixelsTest, TheOpaqueHelpersSetFullAlpha) {
  Canvas canvas(6, 6, RGB(10, 20, 30));
  CTKPaintManager::FillRectOpaque(&canvas.dc, CRect(0, 0, 3, 6), RGB(200, 100, 50));
  CTKPaintManager::MakeRectOpaque(&canvas.dc, CRect(3, 0, 6, 6));
  DWORD pixels[36] = {};
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 6;
  bmi.bmiHeader.biHeight = -6;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  ASSERT_EQ(::GetDIBits(canvas.dc.m_hDC, canvas.bitmap, 0, 6, pixels, &bmi, DIB_RGB_COLORS), 6);
  // Pixel 0 lies in the filled left half: 200, 100, 50 is C8, 64, 32 in hex. Pixel 5 is the end of
  // the same row, in the half that keeps its 10, 20, 30 and gains only the alpha.
  EXPECT_EQ(pixels[0], 0xFFC86432u);  // alpha, red, green, blue
  EXPECT_EQ(pixels[5], 0xFF0A141Eu);  // kept, made opaque
}

TEST(PaintManagerHelpersTest, CheckMarkStrokesTurnForRightToLeft) {
  // A 20 x 20 rectangle: the strokes start at its corner (centre - 10).
  const COLORREF clrBack = RGB(255, 255, 255), clrMark = RGB(0, 0, 0);
  struct Case {
    BOOL bRightToLeft;
    // A GDI line leaves out its end point, which is why (13, 6) and (13, 8) are expected clear
    // while their neighbours at x 12 are marked.
    std::vector<CPoint> marked, clear;
  } cases[] = {
      // (6, 9) -> (8, 11) -> (13, 6), and a pixel lower.
      {FALSE, {{6, 9}, {8, 11}, {12, 7}, {6, 10}, {8, 12}, {12, 8}}, {{10, 11}, {13, 6}, {5, 9}}},
      // (6, 7) -> (10, 11) -> (13, 8), and a pixel lower.
      {TRUE, {{6, 7}, {10, 11}, {12, 9}, {6, 8}, {10, 12}, {12, 10}}, {{8, 12}, {13, 8}, {5, 7}}},
  };
  CTKDefaultTheme look;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bRightToLeft ? "right to left" : "left to right");
    Canvas canvas(20, 20, clrBack);
    look.DrawCheckMarkLines(&canvas.dc, CRect(0, 0, 20, 20), clrMark, c.bRightToLeft);
    for (const CPoint& pt : c.marked) EXPECT_EQ(canvas.dc.GetPixel(pt.x, pt.y), clrMark) << pt.x << "," << pt.y;
    for (const CPoint& pt : c.clear) EXPECT_EQ(canvas.dc.GetPixel(pt.x, pt.y), clrBack) << pt.x << "," << pt.y;
  }
}

TEST(PaintManagerHelpersTest, TheDropDownGlyphIsATriangleBelowTheCentre) {
  const COLORREF clrBack = RGB(255, 255, 255), clrGlyph = RGB(0, 0, 0);
  CTKDefaultTheme look;
  Canvas canvas(20, 12, clrBack);
  // Width 20: half 10, less 4: e = 6; centre (10, 6): the top row at 3,
  // from x 4 to 16, the apex at (10, 9).
  look.DrawDropDownGlyph(&canvas.dc, CRect(0, 0, 20, 12), clrGlyph);
  for (const CPoint pt : {CPoint(5, 3), CPoint(10, 3), CPoint(15, 3), CPoint(10, 7)})
    EXPECT_EQ(canvas.dc.GetPixel(pt.x, pt.y), clrGlyph) << pt.x << "," << pt.y;
  // These points lie just outside: left of the top row, above it, and below the apex. At row 6 the
  // triangle has narrowed to about x 7 to 13, so x 5 is clear.
  for (const CPoint pt : {CPoint(3, 3), CPoint(10, 2), CPoint(10, 10), CPoint(5, 6)})
    EXPECT_EQ(canvas.dc.GetPixel(pt.x, pt.y), clrBack) << pt.x << "," << pt.y;
}

TEST(PaintManagerHelpersTest, MeasuringASwitchPaneGivesEverySwitchTheSameWidth) {
  CTKDefaultTheme look;
  auto* pPane = new CTKStatusBarSwitchPane();
  pPane->AddSwitch(1, 30);
  pPane->AddSwitch(2, 40);
  pPane->AddSwitch(3, 5);
  // With no DC the call can only measure. It returns the total, 3 * 18 = 54, and also stores the
  // width in each switch, which the loop below reads back.
  EXPECT_EQ(look.DrawStatusBarSwitchPane(nullptr, CRect(0, 0, 100, 20), pPane), 3 * 18);
  for (int i = 0; i < pPane->GetSwitchCount(); ++i) EXPECT_EQ(pPane->GetSwitch(i)->nWidth, 18) << i;
  pPane->InternalRelease();
}

TEST(PaintManagerHelpersTest, SplitCaptionBreaksAtTheBlankNearestTheMiddle) {
  // The blank at the split goes to neither half. "ab cd ef" has 8 characters and blanks at 2 and
  // 5; 5 is nearer to 4, giving "ab cd" and "ef". In "abc de f" the blanks are at 3 and 6, and 3
  // wins. With no usable blank the caption stays whole and the second part is empty.
  struct Case {
    const char16_t* caption;
    const char16_t* first;
    const char16_t* second;
  } cases[] = {
      {u"New Mail", u"New", u"Mail"},
      {u"Send and Receive", u"Send and", u"Receive"},
      {u"Options", u"Options", u""},
      {u" Options", u" Options", u""},
      {u"", u"", u""},
      // Short captions: the blank sits at the second or third character.
      {u"a bc", u"a", u"bc"},
      {u"A big", u"A", u"big"},
      {u"a b", u"a", u"b"},
      {u"ab c", u"ab", u"c"},
      // A blank at either end is no place to split.
      {u" a", u" a", u""},
      {u"abc ", u"abc ", u""},
      // Nearest the middle wins; of two equally near, the left one.
      {u"ab cd ef", u"ab cd", u"ef"},
      {u"abc de f", u"abc", u"de f"},
  };
  for (const Case& c : cases) {
    CString strFirst, strSecond;
    CTKPaintManager::SplitCaption(c.caption, strFirst, strSecond);
    EXPECT_EQ(strFirst, CString(c.first)) << CStringA(c.caption).GetString();
    EXPECT_EQ(strSecond, CString(c.second)) << CStringA(c.caption).GetString();
  }
}

TEST(PaintManagerHelpersTest, FixedControlSizesSwapOnVerticalBars) {
  auto* pControl = new CTKControl();
  pControl->SetWidth(50);
  pControl->SetHeight(30);
  EXPECT_EQ(CTKPaintManager::ApplyFixedControlSize(pControl, 10, 20, FALSE), CSize(50, 30));
  // On a vertical bar the control's width runs along y, so 50 x 30 comes back as 30 x 50.
  EXPECT_EQ(CTKPaintManager::ApplyFixedControlSize(pControl, 10, 20, TRUE), CSize(30, 50));
  // Width 0 means no fixed width, so the passed size shows through in that direction only: x stays
  // 10 on a horizontal bar, and y stays 20 on a vertical one, where the fixed height 30 takes x.
  pControl->SetWidth(0);
  EXPECT_EQ(CTKPaintManager::ApplyFixedControlSize(pControl, 10, 20, FALSE), CSize(10, 30));
  EXPECT_EQ(CTKPaintManager::ApplyFixedControlSize(pControl, 10, 20, TRUE), CSize(30, 20));
  pControl->InternalRelease();
}

}  // namespace pm_metrics
