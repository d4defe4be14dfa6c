// The system-colour skinned frame as the window manager shows it: a frame
// hooked through the command bars' look without a theme package draws its
// borders in the system's caption colours, its caption band as a gradient
// under a rounded outline, line glyphs of two sizes on its caption buttons
// with light and dark faces under the mouse, its title and icon, and takes
// the shape with rounded top corners. The markup behind band and buttons
// always parses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/base/clock.h"
#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/gdi/syscolors.h"
#include "platform/system/modules.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/themes/paintthemeplain.h"
#include "toolkit/themes/ribbonsystemframetheme.h"

namespace {

// The system colours the frame is drawn in.
constexpr COLORREF kCaption = RGB(0, 80, 160);
constexpr COLORREF kCaptionGradient = RGB(100, 150, 200);
constexpr COLORREF kCaptionText = RGB(255, 255, 0);
constexpr COLORREF kInactiveCaption = RGB(120, 120, 120);
constexpr COLORREF kInactiveGradient = RGB(200, 200, 200);
constexpr COLORREF kInactiveText = RGB(230, 120, 160);
constexpr COLORREF kLightLight = RGB(255, 255, 255);

// The classic scheme with the caption colours above.
const COLORREF* FrameScheme() {
  static COLORREF colors[PV_SYSCOLOR_COUNT];
  std::copy_n(GdiClassicSysColors(), PV_SYSCOLOR_COUNT, colors);
  colors[COLOR_ACTIVECAPTION] = kCaption;
  colors[COLOR_GRADIENTACTIVECAPTION] = kCaptionGradient;
  colors[COLOR_CAPTIONTEXT] = kCaptionText;
  colors[COLOR_INACTIVECAPTION] = kInactiveCaption;
  colors[COLOR_GRADIENTINACTIVECAPTION] = kInactiveGradient;
  colors[COLOR_INACTIVECAPTIONTEXT] = kInactiveText;
  colors[COLOR_3DHIGHLIGHT] = kLightLight;
  return colors;
}

class Frame : public CFrameWnd {
 public:
  explicit Frame(const char16_t* title, DWORD dwExtraStyle = 0, CDocument* pDocument = nullptr)
      : m_pDocument(pDocument) {
    Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE | dwExtraStyle, CRect(100, 100, 600, 400));
    // The framework's title update would rewrite the text from the document.
    SetWindowText(title);
  }
  CDocument* GetActiveDocument() override { return m_pDocument ? m_pDocument : CFrameWnd::GetActiveDocument(); }
  CDocument* m_pDocument;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // System commands stay unheard: a test clicks buttons, nothing closes.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU) return 0;
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// The largest difference of one channel.
int Distance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }
COLORREF Mix(COLORREF a, COLORREF b, double f) {
  auto channel = [f](int x, int y) { return static_cast<int>(x + (y - x) * f + 0.5); };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

class SystemFrameTest : public ::testing::Test {
 protected:
  SystemFrameTest() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
    GdiInstallSysColorScheme(FrameScheme());
  }
  ~SystemFrameTest() override {
    Close();
    pvtest::ResetDesktop();
    pvtest::ResetColors();
    GetColorManager()->RefreshColors();
  }

  // A frame under the look without a package: its frame is the system one.
  void Open(const char16_t* title, DWORD dwExtraStyle = 0, CDocument* pDocument = nullptr) {
    m_pFrame = new Frame(title, dwExtraStyle, pDocument);
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    auto* pLook = new CTKPlainTheme();
    pLook->RefreshMetrics();
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pCommandBars->SetPaintManager(pLook);
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    m_pHook->EnableFrameTheme(m_pCommandBars.get());
    ::SetActiveWindow(m_hwndFrame);
    pv::test::PumpUntilIdle();
  }
  void Close() {
    if (m_pOther) m_pOther->DestroyWindow();
    m_pOther = nullptr;
    m_pHook.reset();
    m_pCommandBars.reset();
    if (m_pFrame && ::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
  }
  void Redraw() const {
    ::RedrawWindow(m_hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
  }
  CRect WindowRect() const {
    CRect rc;
    ::GetWindowRect(m_hwndFrame, &rc);
    return rc;
  }
  CRect ButtonRect(int nId) const { return m_pHook->GetCaptionButtons()->FindControl(nId)->GetRect(); }
  // Pixels of the colour in a rectangle of the window (frame coordinates).
  int Count(const CRect& rc, COLORREF clr) const {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) n += pv::test::WindowPixelNc(m_hwndFrame, x, y) == clr;
    return n;
  }
  // Pixels the test tells apart by a rule: text is smoothed into the band.
  template <class Pred>
  int CountIf(const CRect& rc, Pred pred) const {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) n += pred(pv::test::WindowPixelNc(m_hwndFrame, x, y));
    return n;
  }
  // Yellow active text; pink inactive text (the bands are blue and grey).
  static bool IsActiveTitleInk(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) < 100; }
  static bool IsInactiveTitleInk(COLORREF c) { return GetRValue(c) > GetGValue(c) + 50; }
  COLORREF Pixel(int x, int y) const { return pv::test::WindowPixelNc(m_hwndFrame, x, y); }
  // Another window takes the activation.
  void Deactivate() {
    // A frame deletes itself when its window goes.
    m_pOther = new CFrameWnd();
    m_pOther->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(700, 100, 900, 300));
    ::SetActiveWindow(m_pOther->GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }
  // Where the title goes: from the indent to the first button, in the band.
  CRect TitleRect() const {
    const int b = m_pHook->GetFrameBorder();
    return CRect(7, b, ButtonRect(SC_MINIMIZE).left - b, m_pHook->GetCaptionHeight() - 3);
  }
  POINT ScreenOf(CPoint pt) const {
    CRect rc;
    ::GetWindowRect(m_hwndFrame, &rc);
    return POINT{rc.left + pt.x, rc.top + pt.y};
  }

  pv::FakeClockScope m_clock;
  Frame* m_pFrame = nullptr;
  CFrameWnd* m_pOther = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
};

TEST(SystemFrameMarkup, EveryTemplateParses) {
  CTKMarkupContext* pContext = MarkupCreateContext(nullptr);
  std::vector<LPCWSTR> templates = {CTKRibbonSystemFrameTheme::GetCaptionTemplate(TRUE),
                                    CTKRibbonSystemFrameTheme::GetCaptionTemplate(FALSE),
                                    CTKRibbonSystemFrameTheme::GetButtonFaceTemplate(TRUE, TRUE),
                                    CTKRibbonSystemFrameTheme::GetButtonFaceTemplate(TRUE, FALSE),
                                    CTKRibbonSystemFrameTheme::GetButtonFaceTemplate(FALSE, TRUE)};
  for (int nId : {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
    for (int nSize : {11, 9}) templates.push_back(CTKRibbonSystemFrameTheme::GetButtonGlyphTemplate(nId, nSize));
  for (LPCWSTR lpszTemplate : templates) {
    ASSERT_NE(lpszTemplate, nullptr);
    CTKMarkupInputElement* pElement = MarkupParseText(pContext, lpszTemplate);
    EXPECT_NE(pElement, nullptr) << CStringA(lpszTemplate).GetString() << ": "
                                 << CStringA(pContext->GetLastParseError()).GetString();
    EXPECT_TRUE(pContext->GetLastParseError().IsEmpty());
    MarkupReleaseElement(pElement);
  }
  // No face for an idle button, no glyph for other commands or sizes.
  EXPECT_EQ(CTKRibbonSystemFrameTheme::GetButtonFaceTemplate(FALSE, FALSE), nullptr);
  EXPECT_EQ(CTKRibbonSystemFrameTheme::GetButtonGlyphTemplate(SC_KEYMENU, 11), nullptr);
  EXPECT_EQ(CTKRibbonSystemFrameTheme::GetButtonGlyphTemplate(SC_CLOSE, 13), nullptr);
  MarkupReleaseContext(pContext);
}

TEST_F(SystemFrameTest, BordersAndTitleTakeTheSystemsCaptionColoursActiveAndInactive) {
  struct Case {
    const char* what;
    bool bActive;
    COLORREF border[4];
  };
  const Case cases[] = {
      {"active", true, {kCaption, kCaptionGradient, kCaptionGradient, kCaptionGradient}},
      {"inactive", false, {kInactiveCaption, kInactiveGradient, kInactiveGradient, kInactiveGradient}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(u"Skinned frame");
    if (!c.bActive) Deactivate();
    ASSERT_EQ(m_pHook->IsFrameActive() != FALSE, c.bActive);
    const bool bActiveInk = CountIf(TitleRect(), IsActiveTitleInk) > 20;
    const bool bInactiveInk = CountIf(TitleRect(), IsInactiveTitleInk) > 20;
    EXPECT_EQ(bActiveInk && !bInactiveInk, c.bActive);
    EXPECT_EQ(bInactiveInk, !c.bActive);
    // The glyphs are drawn in the active caption's text colour.
    for (int nId : {SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE}) EXPECT_GT(Count(ButtonRect(nId), kCaptionText), 4) << nId;
    // The four border columns below the caption, on both sides.
    const int w = WindowRect().Width();
    ASSERT_EQ(m_pHook->GetFrameBorder(), 4);
    for (int y : {m_pHook->GetCaptionHeight() + 20, WindowRect().Height() / 2})
      for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(Pixel(col, y), c.border[col]) << col << "," << y;
        EXPECT_EQ(Pixel(w - 1 - col, y), c.border[col]) << col << "," << y;
      }
    Close();
  }
  // A title given and taken shows at once.
  Open(u"");
  EXPECT_EQ(CountIf(TitleRect(), IsActiveTitleInk), 0);
  ::SetWindowTextW(m_hwndFrame, u"Renamed");
  EXPECT_GT(CountIf(TitleRect(), IsActiveTitleInk), 20);
}

TEST_F(SystemFrameTest, TheCaptionBandIsAGradientUnderAnOutlineRoundedAtTheTop) {
  struct Case {
    const char* what;
    bool bActive;
    COLORREF gradient;
    COLORREF caption;
  };
  const Case cases[] = {{"active", true, kCaptionGradient, kCaption},
                        {"inactive", false, kInactiveGradient, kInactiveCaption}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(u"T");
    if (!c.bActive) Deactivate();
    const int h = m_pHook->GetCaptionHeight();
    const int w = WindowRect().Width();
    // Down the band's middle: the gradient colour at the top, the caption
    // colour a fifth of the way down, then back towards the gradient
    // colour, which it would reach at one and a half times the height.
    for (int y = 1; y < h - 1; ++y) {
      const double t = (y + 0.5) / h;
      const COLORREF expected =
          t < 0.2 ? Mix(c.gradient, c.caption, t / 0.2) : Mix(c.caption, c.gradient, (t - 0.2) / 1.3);
      EXPECT_LE(Distance(Pixel(w / 2, y), expected), 6) << "row " << y;
    }
    EXPECT_LT(Distance(Pixel(w / 2, 1), c.gradient), Distance(Pixel(w / 2, 1), c.caption));
    EXPECT_LE(Distance(Pixel(w / 2, h / 5), c.caption), 4);
    // The outline: one pixel along the top, both sides and the bottom.
    for (auto [x, y] : {std::pair{w / 2, 0}, {6, 0}, {w - 7, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}})
      EXPECT_LE(Distance(Pixel(x, y), c.caption), 1) << x << "," << y;
    EXPECT_GT(Distance(Pixel(w / 2, 1), c.caption), 20);
    EXPECT_LE(Distance(Pixel(1, h / 2), Pixel(w / 2, h / 2)), 2);
    // Its top corners are rounded: the arc passes inside the window's
    // corner, where the band still shows at the top row.
    for (auto [x, y] : {std::pair{2, 1}, {1, 2}, {w - 3, 1}, {w - 2, 2}})
      EXPECT_LE(Distance(Pixel(x, y), c.caption), 12) << x << "," << y;
    for (int x : {4, w - 5}) EXPECT_GT(Distance(Pixel(x, 0), c.caption), 5) << x;
    Close();
  }
}

// Glyphs as drawn: their square and one pixel around it; '#' in the caption
// text colour, '.' the band, '?' either (smoothed edges).
struct GlyphCase {
  const char* what;
  int nCaption;  // the system's caption height: buttons of width - 3
  int nId;
  int nSize;
  std::vector<const char*> rows;
};
// clang-format off
const GlyphCase kGlyphCases[] = {
    {"close 9", 23, SC_CLOSE, 9, {
        ".??.....??.",
        "?#??...??#?",
        "??#??.??#??",
        ".??#???#??.",
        "..??###??..",
        "...?###?...",
        "..??###??..",
        ".??#???#??.",
        "??#??.??#??",
        "?#??...??#?",
        ".??.....??.",
    }},
    {"close 11", 24, SC_CLOSE, 11, {
        ".??.......??.",
        "?#??.....??#?",
        "??#??...??#??",
        ".??#??.??#??.",
        "..??#???#??..",
        "...??###??...",
        "....?###?....",
        "...??###??...",
        "..??#???#??..",
        ".??#??.??#??.",
        "??#??...??#??",
        "?#??.....??#?",
        ".??.......??.",
    }},
    {"minimise 9", 23, SC_MINIMIZE, 9, {
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        ".#######...",
        ".#######...",
        "...........",
    }},
    {"minimise 11", 24, SC_MINIMIZE, 11, {
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".########....",
        ".########....",
        ".########....",
        ".............",
    }},
    {"maximise 9", 23, SC_MAXIMIZE, 9, {
        "...........",
        ".#########.",
        ".#########.",
        ".#.......#.",
        ".#.......#.",
        ".#.......#.",
        ".#.......#.",
        ".#.......#.",
        ".#.......#.",
        ".#########.",
        "...........",
    }},
    {"maximise 11", 24, SC_MAXIMIZE, 11, {
        ".............",
        ".###########.",
        ".###########.",
        ".###########.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".###########.",
        ".............",
    }},
    {"restore 9", 23, SC_RESTORE, 9, {
        "...........",
        "...........",
        "...#######.",
        "...#######.",
        ".........#.",
        ".#######.#.",
        ".#######.#.",
        ".#.....##..",
        ".#.....#...",
        ".#.....#...",
        ".#######...",
    }},
    {"restore 11", 24, SC_RESTORE, 11, {
        ".............",
        ".............",
        "....#######..",
        "....#######..",
        "..........#..",
        ".#######..#..",
        ".#######..#..",
        ".#.....#..#..",
        ".#.....#.#...",
        ".#.....#.....",
        ".#.....#.....",
        ".#######.....",
        ".............",
    }},
};
// clang-format on

TEST_F(SystemFrameTest, EachGlyphIsDrawnAtElevenOrNinePixelsByTheButtonsWidth) {
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.what);
    pv::test::SetMetric(SM_CYCAPTION, c.nCaption);
    // Only a maximised frame shows the restore button.
    Open(u"T", c.nId == SC_RESTORE ? WS_MAXIMIZE : 0);
    CTKControl* pButton = m_pHook->GetCaptionButtons()->FindControl(c.nId);
    ASSERT_TRUE(pButton && pButton->IsVisible());
    const CRect rc = pButton->GetRect();
    ASSERT_EQ(rc.Width(), c.nSize == 11 ? 21 : 20);
    const int x0 = rc.left + (rc.Width() - c.nSize) / 2 - 1;
    const int y0 = rc.top + (rc.Height() - c.nSize) / 2 - 1;
    const int w = WindowRect().Width();
    for (int y = 0; y < c.nSize + 2; ++y)
      for (int x = 0; x < c.nSize + 2; ++x) {
        const char cell = c.rows[y][x];
        const COLORREF clr = Pixel(x0 + x, y0 + y);
        if (cell == '#') {
          EXPECT_LE(Distance(clr, kCaptionText), 24) << x << "," << y;
        }
        if (cell == '.') {
          EXPECT_LE(Distance(clr, Pixel(w / 2, y0 + y)), 8) << x << "," << y;
        }
      }
    Close();
  }
}

TEST_F(SystemFrameTest, AButtonLightsUpUnderThePointerAndDarkensWhilePressed) {
  Open(u"Skinned frame");
  const CRect rcMin = ButtonRect(SC_MINIMIZE);
  const int w = WindowRect().Width();
  // The face's outline halfway down its left side, a point inside its
  // top-left corner and one inside its bottom-right corner (clear of the
  // outline's rounded corners and of the glyph), each with the band behind
  // it.
  const CPoint ptEdge(rcMin.left + 1, rcMin.CenterPoint().y);
  const CPoint ptLight(rcMin.left + 3, rcMin.top + 3);
  const CPoint ptDark(rcMin.right - 4, rcMin.bottom - 4);
  auto band = [&](CPoint pt) { return Pixel(w / 2, pt.y); };
  enum class Face { None, Hot, HotPressed };
  auto faceOf = [&]() {
    const COLORREF edge = Pixel(ptEdge.x, ptEdge.y);
    const COLORREF light = Pixel(ptLight.x, ptLight.y);
    const COLORREF dark = Pixel(ptDark.x, ptDark.y);
    if (Distance(edge, band(ptEdge)) <= 8 && Distance(light, band(ptLight)) <= 8 && Distance(dark, band(ptDark)) <= 8)
      return Face::None;
    EXPECT_LE(Distance(edge, kCaptionText), 2);
    // A light sheen fading out before the far corner.
    if (Brightness(light) > Brightness(band(ptLight)) + 60 && Distance(dark, band(ptDark)) <= 8) return Face::Hot;
    // The caption colour darkening towards black.
    if (Brightness(light) < Brightness(kCaption) && Brightness(dark) + 30 < Brightness(light)) return Face::HotPressed;
    ADD_FAILURE() << "no face of a state";
    return Face::None;
  };
  EXPECT_EQ(faceOf(), Face::None);
  const POINT pt = ScreenOf(rcMin.CenterPoint());
  const POINT ptOut{pt.x - 150, pt.y + 150};
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(faceOf(), Face::Hot);
  EXPECT_EQ(Pixel(ButtonRect(SC_CLOSE).left + 1, ButtonRect(SC_CLOSE).CenterPoint().y),
            band(CPoint(0, ButtonRect(SC_CLOSE).CenterPoint().y)));
  Face pressedOn = Face::None, draggedOff = Face::None;
  tktest::ScriptTicker ticker({[&] { pressedOn = faceOf(); }, [&] { pv::test::MouseMove(ptOut.x, ptOut.y); },
                               [&] { draggedOff = faceOf(); },
                               [&] { pv::test::MouseUp(pv::test::Button::Left, ptOut.x, ptOut.y); }});
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pressedOn, Face::HotPressed);
  // Dragged off, the button is hot but no longer pressed.
  EXPECT_EQ(draggedOff, Face::Hot);
  // Off the frame: the hot face goes at the next check (50 ms).
  pv::test::AdvanceAndPump(60);
  EXPECT_EQ(faceOf(), Face::None);
}

TEST_F(SystemFrameTest, WithAThemePackageLoadedTheFrameStaysInTheSystemColoursWithoutImages) {
  ASSERT_TRUE(GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), u"OFFICE2007BLUE_INI", FALSE));
  struct PackageScope {
    ~PackageScope() { GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE); }
  } package;
  Open(u"T");
  // Rounded bottom corners would take the package's corner images.
  static_cast<CTKFramePaintManager*>(m_pHook->GetFramePaintManager())->m_bRoundedBottom = TRUE;
  Redraw();
  const int w = WindowRect().Width(), h = WindowRect().Height();
  EXPECT_LE(Distance(Pixel(w / 2, m_pHook->GetCaptionHeight() / 5), kCaption), 4);
  for (int y : {m_pHook->GetCaptionHeight() + 5, h - 2}) {
    EXPECT_EQ(Pixel(0, y), kCaption) << y;
    EXPECT_EQ(Pixel(w - 1, y), kCaption) << y;
  }
  // The bottom corners are the borders' colours: the last row in the outer
  // colour, the rows above it in the inner one.
  for (int x : {0, 1, 2, 3, 4, 5, 6, w - 7, w - 6, w - 5, w - 4, w - 3, w - 2, w - 1}) {
    EXPECT_EQ(Pixel(x, h - 1), kCaption) << x;
    if (x > 0 && x < w - 1) {
      for (int y = h - 4; y < h - 1; ++y) EXPECT_EQ(Pixel(x, y), kCaptionGradient) << x << "," << y;
    }
  }
}

// A small icon of one colour.
HICON MakeSolidIcon(int cx, int cy, DWORD argb) {
  HDC screen = ::GetDC(nullptr);
  LPBYTE bits = nullptr;
  HBITMAP color = CTKImageManager::CreateDIB32(screen, cx, -cy, &bits);
  for (int i = 0; i < cx * cy; ++i) reinterpret_cast<DWORD*>(bits)[i] = argb;
  HBITMAP mask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, mask);
  RECT all{0, 0, cx, cy};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  return icon;
}

TEST_F(SystemFrameTest, TheFramesSmallIconStandsBeforeTheTitle) {
  Open(u"Skinned frame");
  HICON hIcon = MakeSolidIcon(16, 16, 0xFF00C000u);
  ::SendMessageW(m_hwndFrame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
  ::RedrawWindow(m_hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  const int cxIcon = ::GetSystemMetrics(SM_CXSMICON);
  const CRect rcIcon(7, 0, 7 + cxIcon, m_pHook->GetCaptionHeight());
  EXPECT_GT(Count(rcIcon, RGB(0, 192, 0)), cxIcon * 8);
  // The title starts after the icon and its gap.
  CRect rcTitle = TitleRect();
  int nFirstInk = -1;
  for (int x = rcTitle.left; x < rcTitle.right && nFirstInk < 0; ++x)
    if (CountIf(CRect(x, rcTitle.top, x + 1, rcTitle.bottom), IsActiveTitleInk)) nFirstInk = x;
  EXPECT_GE(nFirstInk, cxIcon + 12);
  EXPECT_LT(nFirstInk, cxIcon + 12 + 6);
  ::SendMessageW(m_hwndFrame, WM_SETICON, ICON_SMALL, 0);
  ::DestroyIcon(hIcon);
}

TEST_F(SystemFrameTest, AFrameNamedAfterItsDocumentDrawsTheDocumentsTitleApart) {
  struct Case {
    const char* what;
    DWORD dwStyle;
    const char16_t* text;
    bool bApart;
  };
  const Case cases[] = {
      {"the document's title last", FWS_PREFIXTITLE, u"Organiser - Report", true},
      {"not a frame that names its document last", 0, u"Organiser - Report", false},
      {"the document's title elsewhere", FWS_PREFIXTITLE, u"Report - Organiser", false},
  };
  constexpr COLORREF kDocumentTitle = RGB(0, 255, 255);
  auto isLead = [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) < 80; };
  auto isDocument = [](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) > 180 && GetBValue(c) > 180; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocument document;
    document.SetTitle(u"Report");
    Open(c.text, c.dwStyle, &document);
    static_cast<CTKFramePaintManager*>(m_pHook->GetFramePaintManager())->m_clrCaptionTextActiveTitle = kDocumentTitle;
    ::RedrawWindow(m_hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    const CRect rcTitle = TitleRect();
    int nLastLead = -1, nFirstDocument = -1;
    for (int x = rcTitle.left; x < rcTitle.right; ++x) {
      const CRect rcColumn(x, rcTitle.top, x + 1, rcTitle.bottom);
      if (CountIf(rcColumn, isLead)) nLastLead = x;
      if (nFirstDocument < 0 && CountIf(rcColumn, isDocument)) nFirstDocument = x;
    }
    EXPECT_GT(nLastLead, rcTitle.left);
    EXPECT_EQ(nFirstDocument >= 0, c.bApart);
    if (c.bApart) {
      EXPECT_GT(nFirstDocument, nLastLead);
    }
    Close();
  }
}

TEST_F(SystemFrameTest, TheFramesShapeHasRoundedTopCornersAndASquareBottom) {
  Open(u"Skinned frame");
  CRect rc;
  ::GetWindowRect(m_hwndFrame, &rc);
  HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(m_hwndFrame, hRegion), ERROR);
  struct Case {
    int x;
    int y;
    bool bInside;
  };
  const int w = rc.Width(), h = rc.Height();
  const Case cases[] = {{0, 0, false},        {3, 0, false},        {4, 0, true},     {1, 1, false},
                        {2, 1, true},         {0, 3, false},        {1, 3, true},     {0, 4, true},
                        {w - 1, 0, false},    {w - 5, 0, true},     {w - 1, 4, true}, {0, h - 1, true},
                        {w - 1, h - 1, true}, {w / 2, h / 2, true}, {w, h / 2, false}};
  for (const Case& c : cases) EXPECT_EQ(::PtInRegion(hRegion, c.x, c.y) != FALSE, c.bInside) << c.x << "," << c.y;
  ::DeleteObject(hRegion);
}

}  // namespace
