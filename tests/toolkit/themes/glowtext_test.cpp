// Text on glass: with the glow flag and the "GLOBALS" visual style themed
// the text goes through a buffer holding the pixels it is drawn on and the
// style's composited text call; otherwise it is plain DrawText.
#include <gtest/gtest.h>

#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/paintthemeplain.h"

namespace glowtext_test {

// Draws one word through the look's DrawTextWithGlow onto a bitmap, with a fake visual style
// recording the buffers and themed text calls that result. InstallStyle decides which style
// classes exist, Draw makes the call, and the tests then check both the recorded calls and the
// pixels left on the canvas. The fake's records are shared state outside the fixture, so a test
// that draws several times has to clear them before each drawing.
constexpr int kWidth = 120;
constexpr int kHeight = 40;
constexpr COLORREF kBack = RGB(30, 120, 60);
constexpr COLORREF kText = RGB(250, 240, 10);
const CRect kTextRect(10, 8, 110, 32);

// A 32-bit memory DC filled with the background, the text colour and a
// font of its own selected.
struct Canvas {
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  CFont font;
  HGDIOBJ oldFont = nullptr;
  Canvas() {
    CWindowDC screen(nullptr);
    BYTE* pBits = nullptr;
    // The negative height makes the bitmap top-down, so row 0 is the top row.
    bitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), kWidth, -kHeight, &pBits);
    dc.Attach(::CreateCompatibleDC(screen.GetSafeHdc()));
    oldBitmap = ::SelectObject(dc.m_hDC, bitmap);
    dc.FillSolidRect(0, 0, kWidth, kHeight, kBack);
    // The size is in tenths of a point: 140 is 14 points. A font of its own lets a test tell
    // whether the DC's font reached the themed text call.
    font.CreatePointFont(140, u"Tahoma", &dc);
    oldFont = ::SelectObject(dc.m_hDC, font.GetSafeHandle());
    dc.SetTextColor(kText);
    dc.SetBkMode(TRANSPARENT);
  }
  // A bitmap or font cannot be deleted properly while selected, so the old objects go back in
  // first. Detach takes the handle from the CDC, which would otherwise delete it a second time;
  // the font member is destroyed after this body.
  ~Canvas() {
    ::SelectObject(dc.m_hDC, oldFont);
    ::SelectObject(dc.m_hDC, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
  }
  // The mask keeps the three colour bytes and drops the top one before the comparison.
  int Count(CRect rc, COLORREF clr) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) n += (dc.GetPixel(x, y) & 0xFFFFFF) == clr;
    return n;
  }
};

class GlowTextTest : public ::testing::Test {
 protected:
  GlowTextTest() {
    m_pLook = new CTKPlainTheme();
    m_pLook->RefreshMetrics();
  }
  ~GlowTextTest() override {
    // Gives up the only reference, the one the look was created with, while the fake style is
    // still installed.
    m_pLook->InternalRelease();
    tk_test::FakeUxTheme::Remove();
  }
  void Draw(BOOL bGlow) {
    m_pLook->DrawTextWithGlow(&m_canvas.dc, u"Glow", kTextRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, bGlow);
  }
  void InstallStyle(bool bGlobals) {
    tk_test::FakeUxThemeState state;
    // BUTTON is listed in both variants, so without GLOBALS there is still a style present, just
    // not the class the glow needs.
    state.classes = {u"BUTTON"};
    if (bGlobals) state.classes.push_back(u"GLOBALS");
    tk_test::FakeUxTheme::Install(state);
    tk_test::FakeGlassText::Install();
  }
  // Text ink where it belongs, the background between and around it.
  void ExpectTextOnItsBackground() {
    EXPECT_GT(m_canvas.Count(kTextRect, kText), 10);
    // The rectangle is 100 by 24, so more than 1200 of its 2400 pixels must still be background. A
    // buffer that began blank and was copied back would fail here.
    EXPECT_GT(m_canvas.Count(kTextRect, kBack), kTextRect.Width() * kTextRect.Height() / 2);
    const CRect rcAll(0, 0, kWidth, kHeight);
    EXPECT_EQ(m_canvas.Count(rcAll, kText), m_canvas.Count(kTextRect, kText)) << "no ink outside the rectangle";
    // The strip above the text, 120 by 8 pixels, must be untouched in all 960 of them.
    EXPECT_EQ(m_canvas.Count(CRect(0, 0, kWidth, kTextRect.top), kBack), kWidth * kTextRect.top);
  }

  CTKPlainTheme* m_pLook = nullptr;
  Canvas m_canvas;
};

TEST_F(GlowTextTest, GlassTextGoesThroughABufferAndTheStylesCompositedText) {
  InstallStyle(true);
  Draw(TRUE);
  const auto& glass = tk_test::FakeGlassState();
  // The counts are asserted before the first entry is used, since indexing an empty list would be
  // undefined.
  ASSERT_EQ(glass.buffers.size(), 1u);
  const tk_test::FakeBufferedPaint& buffer = glass.buffers[0];
  EXPECT_EQ(buffer.target, m_canvas.dc.GetSafeHdc());
  EXPECT_EQ(CRect(buffer.rect), kTextRect);
  EXPECT_EQ(buffer.format, BPBF_TOPDOWNDIB);
  EXPECT_FALSE(buffer.bParams);
  EXPECT_TRUE(buffer.bEnded);
  // The buffer must be ended with its contents copied to the target, or the text would never reach
  // the canvas.
  EXPECT_TRUE(buffer.bUpdated);

  ASSERT_EQ(glass.texts.size(), 1u);
  const tk_test::FakeThemeText& text = glass.texts[0];
  EXPECT_EQ(text.cls, u"GLOBALS");
  EXPECT_EQ(text.text, u"Glow");
  EXPECT_EQ(text.format, static_cast<DWORD>(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
  EXPECT_EQ(CRect(text.rect), kTextRect);
  EXPECT_EQ(text.hdc, buffer.paintDC) << "drawn into the buffer";
  EXPECT_EQ(text.font, m_canvas.font.GetSafeHandle()) << "in the DC's font";
  ASSERT_TRUE(text.bHasOptions);
  EXPECT_EQ(text.options.dwSize, sizeof(DTTOPTS));
  EXPECT_EQ(text.options.dwFlags, 0x2001u);
  // The colour travels in the options, taken from the text colour that the canvas set on its DC.
  EXPECT_EQ(text.options.crText, kText);
  EXPECT_EQ(text.options.iGlowSize, 64);
  // The buffer took the pixels the text lies on: the background survives
  // the copy back.
  ExpectTextOnItsBackground();
}

// Each case lacks exactly one thing the glow needs, and each must end in plain text with nothing
// recorded.
TEST_F(GlowTextTest, WithoutGlowOrWithoutTheThemedStyleTheTextIsPlain) {
  struct Case {
    const char* name;
    bool bModule;
    bool bGlobals;
    BOOL bGlow;
  } cases[] = {
      {"no glow asked", true, true, FALSE},
      {"GLOBALS not themed", true, false, TRUE},
      {"no visual styles", false, false, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas is shared by the cases, so it is refilled; ink left by the case before would
    // otherwise satisfy the checks.
    m_canvas.dc.FillSolidRect(0, 0, kWidth, kHeight, kBack);
    if (c.bModule) InstallStyle(c.bGlobals);
    else tk_test::FakeUxTheme::Remove();
    // Cleared after the style is set up, so that what is recorded comes from this drawing alone.
    tk_test::FakeGlassState() = tk_test::FakeGlassTextState();
    Draw(c.bGlow);
    EXPECT_TRUE(tk_test::FakeGlassState().texts.empty());
    EXPECT_TRUE(tk_test::FakeGlassState().buffers.empty());
    ExpectTextOnItsBackground();
  }
}

}  // namespace glowtext_test
