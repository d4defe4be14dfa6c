// The plain skinned frame as the window manager shows it: a frame hooked
// through the command bars' look draws its caption band, title, caption
// buttons (hot, disabled) and borders in the look's colours, active and
// inactive, and takes the look's shape with rounded top corners.
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/clock.h"
#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/paintthemeplain.h"

namespace {

// Hooks a real frame window to a plain look given eight distinct colours, then reads the window's
// pixels back and counts them by colour. Open builds the frame, the look, the command bars and the
// hook in that order and pumps until the frame has been painted. The fixture's helpers turn
// caption parts into rectangles and rectangles into pixel counts, which the tests compare before
// and after a change of title, icon, activation or pointer. A test that opens several frames in
// turn must drop the hook and destroy the frame before it calls Open again. The colours are
// matched by exact value, so no two of them may be equal.
constexpr COLORREF kCaption = RGB(0, 80, 160);
constexpr COLORREF kCaptionGradient = RGB(100, 150, 200);
constexpr COLORREF kCaptionText = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaption = RGB(120, 120, 120);
constexpr COLORREF kInactiveGradient = RGB(160, 160, 160);
// Yellowish on purpose: its blue lies far below its red, which sets title ink apart from the grey
// inactive band, where the two are equal.
constexpr COLORREF kInactiveText = RGB(210, 210, 90);
constexpr COLORREF kButtonHot = RGB(250, 220, 0);
constexpr COLORREF kButtonPressed = RGB(200, 60, 0);

// A top-level frame that can be given a document without any view. It is created with new and
// deletes itself when its window is destroyed, so it must not be deleted by hand.
class Frame : public CFrameWnd {
 public:
  // The document is stored before Create runs, so a call to GetActiveDocument during creation
  // already finds it. The window is 500 by 300 pixels at (100, 100), which leaves room on the
  // screen for the pointer and for a second window.
  explicit Frame(const char16_t* title, DWORD dwExtraStyle = 0, CDocument* pDocument = nullptr)
      : m_pDocument(pDocument) {
    Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE | dwExtraStyle, CRect(100, 100, 600, 400));
    // The framework's title update would rewrite the text from the document.
    SetWindowText(title);
  }
  // Answers the document handed to the constructor, if there is one; the base class would look for
  // it through the active view, and this frame has none.
  CDocument* GetActiveDocument() override { return m_pDocument ? m_pDocument : CFrameWnd::GetActiveDocument(); }
  // Not owned; the document must outlive the frame.
  CDocument* m_pDocument;
  // The low four bits of wParam are used by the system itself, so they are masked off before the
  // command is compared. SC_KEYMENU still reaches the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // System commands stay unheard: a test clicks buttons, nothing closes.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU) return 0;
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// Holds one hooked frame at a time, together with the helpers that measure its caption. All
// rectangles and points are in window coordinates, with (0, 0) at the frame's outer top left
// corner, unless a helper says otherwise.
class FramePaintManagerTest : public ::testing::Test {
 protected:
  FramePaintManagerTest() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
  }
  // The hook goes first because it was set up on the command bars, and both go before the frame
  // they serve. The window handle is checked as well as the pointer, since the frame object is
  // gone once its window is.
  ~FramePaintManagerTest() override {
    m_pHook.reset();
    m_pCommandBars.reset();
    if (m_pFrame && ::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    pvtest::ResetDesktop();
  }

  // Each colour is set on the look before the hook is enabled, so the first themed painting
  // already uses it. The look's creating reference is not released here; it is left to the command
  // bars.
  void Open(const char16_t* title, DWORD dwExtraStyle = 0, CDocument* pDocument = nullptr) {
    m_pFrame = new Frame(title, dwExtraStyle, pDocument);
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    auto* pLook = new CTKPlainTheme();
    pLook->RefreshMetrics();
    pLook->SetColor(COLOR_ACTIVECAPTION, kCaption);
    pLook->SetColor(COLOR_GRADIENTACTIVECAPTION, kCaptionGradient);
    pLook->SetColor(COLOR_CAPTIONTEXT, kCaptionText);
    pLook->SetColor(COLOR_INACTIVECAPTION, kInactiveCaption);
    pLook->SetColor(COLOR_GRADIENTINACTIVECAPTION, kInactiveGradient);
    pLook->SetColor(COLOR_INACTIVECAPTIONTEXT, kInactiveText);
    // The tests for the hot and the pressed button look for these two colours on the button's
    // face.
    pLook->SetColor(COLOR_3DHIGHLIGHT, kButtonHot);
    pLook->SetColor(COLOR_3DSHADOW, kButtonPressed);
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pCommandBars->SetPaintManager(pLook);
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    m_pHook->EnableFrameTheme(m_pCommandBars.get());
    ::SetActiveWindow(m_hwndFrame);
    pv::test::PumpUntilIdle();
  }
  // The id must be one of the caption buttons, because the control found is used without a check.
  CRect ButtonRect(int nId) const { return m_pHook->GetCaptionButtons()->FindControl(nId)->GetRect(); }
  // Pixels of the colour in a rectangle of the window (frame coordinates).
  int Count(const CRect& rc, COLORREF clr) const {
    // Right and bottom edges are excluded, so a rectangle one pixel wide counts a single column.
    // Only exact matches count; smoothed edge pixels do not.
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
  // The active band has red 0 and its gradient colour red 100, while the text has 255, so red
  // above 150 means mostly text. A pixel half covered by text has red of about 127 and is not
  // counted.
  static bool IsActiveTitleInk(COLORREF c) { return GetRValue(c) > 150; }
  // Red alone would not do here, as the inactive gradient colour has 160. The grey fails the
  // second condition (160 + 40 is not below 160), while the text passes it (90 + 40 is below 210).
  static bool IsInactiveTitleInk(COLORREF c) { return GetRValue(c) > 150 && GetBValue(c) + 40 < GetRValue(c); }
  COLORREF Pixel(int x, int y) const { return pv::test::WindowPixelNc(m_hwndFrame, x, y); }
  // Where the title goes: from the indent to the first button, in the band.
  CRect TitleRect() const {
    const int b = m_pHook->GetFrameBorder();
    // Stops short of the minimize button and of the caption's last three rows, so that neither
    // glyphs nor the lower edge enter the counts.
    return CRect(7, b, ButtonRect(SC_MINIMIZE).left - b, m_pHook->GetCaptionHeight() - 3);
  }
  POINT ScreenOf(CPoint pt) const {
    CRect rc;
    ::GetWindowRect(m_hwndFrame, &rc);
    // With the frame at (100, 100), the window point (450, 10) becomes the screen point (550,
    // 110).
    return POINT{rc.left + pt.x, rc.top + pt.y};
  }

  // Declared first and so destroyed last: the fake clock is in force for the whole life of the
  // bars and the hook.
  pv::FakeClockScope m_clock;
  Frame* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
};

// The untitled case is the control: it shows that the ink count comes from the title and not from
// the band or the buttons.
TEST_F(FramePaintManagerTest, TheCaptionShowsTheTitleAndTheButtonGlyphsInTheLooksColours) {
  struct Case {
    const char16_t* title;
    bool bTitleInk;
  };
  const Case cases[] = {{u"Skinned frame", true}, {u"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bTitleInk);
    Open(c.title);
    // More than 20 ink pixels count as a title; an empty title must stay at or below that.
    EXPECT_EQ(CountIf(TitleRect(), IsActiveTitleInk) > 20, c.bTitleInk);
    // The band is the caption colour around the title.
    EXPECT_GT(Count(TitleRect(), kCaption), TitleRect().Width() * 4);
    for (int nId : {SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE}) {
      SCOPED_TRACE(nId);
      EXPECT_GT(Count(ButtonRect(nId), kCaptionText), 4);
    }
    // The borders below the caption: the outer column, then the next.
    const int y = m_pHook->GetCaptionHeight() + 20;
    // Read 20 rows below the caption, clear of the rounded corners.
    EXPECT_EQ(Pixel(0, y), kCaption);
    EXPECT_EQ(Pixel(1, y), kCaptionGradient);
    CRect rc;
    ::GetWindowRect(m_hwndFrame, &rc);
    EXPECT_EQ(Pixel(rc.Width() - 1, y), kCaption);
    // A new title shows at once.
    ::SetWindowTextW(m_hwndFrame, c.bTitleInk ? u"" : u"Renamed");
    // Nothing is pumped between the change of text and this count, so the repaint has to happen
    // within the call itself.
    EXPECT_EQ(CountIf(TitleRect(), IsActiveTitleInk) > 20, !c.bTitleInk);
    // Each pass opens its own frame. The pointer is cleared because the object has deleted itself,
    // and the destructor must not touch it.
    m_pHook.reset();
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
  }
}

// A small icon of one colour.
HICON MakeSolidIcon(int cx, int cy, DWORD argb) {
  HDC screen = ::GetDC(nullptr);
  LPBYTE bits = nullptr;
  // The negative height makes the bitmap top-down.
  HBITMAP color = CTKImageManager::CreateDIB32(screen, cx, -cy, &bits);
  for (int i = 0; i < cx * cy; ++i) reinterpret_cast<DWORD*>(bits)[i] = argb;
  // Created without bits, the mask has undefined contents, so it is filled with black below; zero
  // bits in an icon's mask let the colour bitmap show.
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
  // The system copies both bitmaps into the icon, so they can be deleted here. The caller owns the
  // icon and must destroy it.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  return icon;
}

// The icon stays the test's own after WM_SETICON, so it is taken off the frame before it is
// destroyed.
TEST_F(FramePaintManagerTest, TheFramesSmallIconStandsBeforeTheTitle) {
  Open(u"Skinned frame");
  HICON hIcon = MakeSolidIcon(16, 16, 0xFF00C000u);
  ::SendMessageW(m_hwndFrame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
  ::RedrawWindow(m_hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  const int cxIcon = ::GetSystemMetrics(SM_CXSMICON);
  const CRect rcIcon(7, 0, 7 + cxIcon, m_pHook->GetCaptionHeight());
  // With an icon 16 pixels wide this asks for more than 128 green pixels, half of its 256.
  EXPECT_GT(Count(rcIcon, RGB(0, 192, 0)), cxIcon * 8);
  // The title starts after the icon and its gap.
  CRect rcTitle = TitleRect();
  int nFirstInk = -1;
  // Scans column by column from the left. The green icon has red 0 and so never passes for ink. If
  // no ink is found the value stays -1 and the next check fails.
  for (int x = rcTitle.left; x < rcTitle.right && nFirstInk < 0; ++x)
    if (CountIf(CRect(x, rcTitle.top, x + 1, rcTitle.bottom), IsActiveTitleInk)) nFirstInk = x;
  EXPECT_GE(nFirstInk, cxIcon + 12);
  // For an icon 16 pixels wide the first ink must fall in columns 28 to 33; the slack allows for
  // the first letter's side bearing.
  EXPECT_LT(nFirstInk, cxIcon + 12 + 6);
  ::SendMessageW(m_hwndFrame, WM_SETICON, ICON_SMALL, 0);
  ::DestroyIcon(hIcon);
}

// The second and third cases each change one thing from the first, the style or the order of the
// names, and either change must leave the whole title in one colour.
TEST_F(FramePaintManagerTest, AFrameNamedAfterItsDocumentDrawsTheDocumentsTitleApart) {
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
  constexpr COLORREF kDocumentTitle = RGB(255, 255, 0);
  // Both rules need strong red and green, so weakly covered edge pixels match neither. Blue
  // decides: white over the band never falls below 160, while yellow pulls it towards 0.
  auto isWhite = [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) > 200; };
  auto isYellow = [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) < 80; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocument document;
    document.SetTitle(u"Report");
    Open(c.text, c.dwStyle, &document);
    // Set after Open has already painted the caption, hence the forced redraw that follows.
    static_cast<CTKFramePaintManager*>(m_pHook->GetFramePaintManager())->m_clrCaptionTextActiveTitle = kDocumentTitle;
    ::RedrawWindow(m_hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    const CRect rcTitle = TitleRect();
    // Minus one means that the colour was not found in any column.
    int nLastWhite = -1, nFirstYellow = -1;
    for (int x = rcTitle.left; x < rcTitle.right; ++x) {
      const CRect rcColumn(x, rcTitle.top, x + 1, rcTitle.bottom);
      if (CountIf(rcColumn, isWhite)) nLastWhite = x;
      if (nFirstYellow < 0 && CountIf(rcColumn, isYellow)) nFirstYellow = x;
    }
    EXPECT_GT(nLastWhite, rcTitle.left);
    EXPECT_EQ(nFirstYellow >= 0, c.bApart);
    // The last white column lies left of the first yellow one, so the two parts do not overlap.
    if (c.bApart) EXPECT_GT(nFirstYellow, nLastWhite);
    // The frame keeps a plain pointer to the document, which is local to this pass, so the frame
    // has to go before the pass ends.
    m_pHook.reset();
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
  }
}

TEST_F(FramePaintManagerTest, ADisabledCloseButtonAndAnInactiveFrameDrawInTheInactiveColours) {
  Open(u"Skinned frame");
  ::EnableMenuItem(::GetSystemMenu(m_hwndFrame, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  ::RedrawWindow(m_hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Count(ButtonRect(SC_CLOSE), kCaptionText), 0);
  EXPECT_GT(Count(ButtonRect(SC_CLOSE), kInactiveText), 4);
  // Greying SC_CLOSE must leave the other buttons in the active colour.
  EXPECT_GT(Count(ButtonRect(SC_MINIMIZE), kCaptionText), 4);

  // Another window takes the activation: the whole caption goes inactive.
  // A frame deletes itself when its window goes.
  auto* pOther = new CFrameWnd();
  // Placed to the right of the hooked frame, which ends at x = 600, so it covers none of the
  // pixels read below.
  pOther->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(700, 100, 900, 300));
  ::SetActiveWindow(pOther->GetSafeHwnd());
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(m_pHook->IsFrameActive());
  EXPECT_EQ(Count(TitleRect(), kCaption), 0);
  EXPECT_GT(Count(TitleRect(), kInactiveCaption), TitleRect().Width() * 4);
  EXPECT_GT(CountIf(TitleRect(), IsInactiveTitleInk), 20);
  EXPECT_EQ(Pixel(0, m_pHook->GetCaptionHeight() + 20), kInactiveCaption);
  pOther->DestroyWindow();
}

TEST_F(FramePaintManagerTest, AButtonUnderThePointerLightsUpUntilThePointerLeaves) {
  Open(u"Skinned frame");
  const CRect rcMin = ButtonRect(SC_MINIMIZE);
  EXPECT_EQ(Count(rcMin, kButtonHot), 0);
  const POINT pt = ScreenOf(rcMin.CenterPoint());
  // The pointer position is in screen coordinates, while the counted rectangles are in window
  // coordinates.
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_GT(Count(rcMin, kButtonHot), 20);
  EXPECT_EQ(Count(ButtonRect(SC_CLOSE), kButtonHot), 0);
  // Off the frame: the hot look goes at the next check (50 ms).
  pv::test::MouseMove(1000, 700);
  // The fake clock is moved 60 ms, past that check, before the pixels are read.
  pv::test::AdvanceAndPump(60);
  EXPECT_EQ(Count(rcMin, kButtonHot), 0);
}

TEST_F(FramePaintManagerTest, APressedButtonLooksPressedWhileThePointerIsOnIt) {
  Open(u"Skinned frame");
  const CRect rcMin = ButtonRect(SC_MINIMIZE);
  const POINT pt = ScreenOf(rcMin.CenterPoint());
  const POINT ptOut{pt.x - 150, pt.y + 150};
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  // A step that never runs leaves its value at -1, which fails the checks at the end.
  int nPressedOn = -1, nPressedOff = -1;
  // Set up before the button goes down. The steps run in order: count while pressed, move off the
  // button, count again, release. The release comes away from the button.
  tktest::ScriptTicker ticker({[&] { nPressedOn = Count(rcMin, kButtonPressed); },
                               [&] { pv::test::MouseMove(ptOut.x, ptOut.y); },
                               [&] { nPressedOff = Count(rcMin, kButtonPressed); },
                               [&] { pv::test::MouseUp(pv::test::Button::Left, ptOut.x, ptOut.y); }});
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_GT(nPressedOn, 20);
  EXPECT_EQ(nPressedOff, 0);
  EXPECT_EQ(Count(rcMin, kButtonPressed), 0);
}

TEST_F(FramePaintManagerTest, TheFramesShapeHasRoundedTopCornersAndASquareBottom) {
  Open(u"Skinned frame");
  CRect rc;
  ::GetWindowRect(m_hwndFrame, &rc);
  // GetWindowRgn copies into an existing region, so an empty one is made first. It returns ERROR
  // when the window has no region.
  HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(m_hwndFrame, hRegion), ERROR);
  struct Case {
    int x;
    int y;
    bool bInside;
  };
  const int w = rc.Width(), h = rc.Height();
  // Top left, row 0 begins at x = 4, row 1 at x = 2, row 3 at x = 1 and row 4 at x = 0. The right
  // side mirrors this: w - 5 is the counterpart of 4. The point at x = w lies just outside.
  const Case cases[] = {{0, 0, false},     {3, 0, false},         {4, 0, true},         {1, 1, false},
                        {2, 1, true},      {0, 3, false},         {1, 3, true},         {0, 4, true},
                        {w - 1, 0, false}, {w - 5, 0, true},      {w - 1, 4, true},     {0, h - 1, true},
                        {w - 1, h - 1, true}, {w / 2, h / 2, true}, {w, h / 2, false}};
  for (const Case& c : cases) EXPECT_EQ(::PtInRegion(hRegion, c.x, c.y) != FALSE, c.bInside) << c.x << "," << c.y;
  ::DeleteObject(hRegion);
}

}  // namespace
