// The image-drawn skinned frame with the program's own blue package: the
// window's shape as rectangle lists, the caption-button glyph sizes, the
// frame as the window manager paints it (borders in the package's colours,
// caption and corners from its images, hot and pressed buttons under the
// mouse), and a package that lacks colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/system/modules.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/common/image_test_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "tests/toolkit/themes/resourcetheme_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/paintthemeplain.h"
#include "toolkit/themes/resourcetheme.h"

namespace {

constexpr COLORREF kSkinKey = RGB(255, 0, 255);

// A look that frames its windows from the theme package.
class SkinPackageLook : public CTKPlainTheme {
 public:
  std::shared_ptr<CTKFramePaintManager> CreateFramePaintManager() override {
    return std::make_shared<CTKFramePaintManager>(this);
  }
};

class SkinFrame : public CFrameWnd {
 public:
  SkinFrame(const char16_t* title, DWORD dwStyle, CDocument* pDocument) : m_pDocument(pDocument) {
    Create(nullptr, title, dwStyle | WS_VISIBLE, CRect(100, 100, 600, 400));
    SetWindowText(title);
  }
  CDocument* GetActiveDocument() override { return m_pDocument ? m_pDocument : CFrameWnd::GetActiveDocument(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // System commands stay unheard: a test clicks buttons, nothing closes.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU) return 0;
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  CDocument* m_pDocument;
};

// A pixel of an image (top-down coordinates) as the window would show it.
COLORREF SkinImagePixel(CTKResourceImage* pImage, int x, int y) {
  const CSize size = pImage->GetExtent();
  const BYTE* p = pImage->GetBits().data() + ((size.cy - 1 - y) * size.cx + x) * 4;
  return RGB(p[2], p[1], p[0]);
}

class SkinnedFrameTest : public ::testing::Test {
 protected:
  SkinnedFrameTest() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
    UsePackage(::GetModuleHandleW(nullptr), u"OFFICE2007BLUE_INI");
  }
  ~SkinnedFrameTest() override {
    Close();
    UsePackage(::GetModuleHandleW(nullptr), nullptr);
    pvtest::ResetDesktop();
  }
  static void UsePackage(HMODULE hModule, const char16_t* pszIni) {
    ASSERT_TRUE(GetResourceImages()->SetModule(hModule, pszIni, FALSE));
  }

  void Open(const char16_t* title = u"Skinned frame", DWORD dwStyle = WS_OVERLAPPEDWINDOW,
            CDocument* pDocument = nullptr, CTKPaintManager* pLook = nullptr) {
    m_pFrame = new SkinFrame(title, dwStyle, pDocument);
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pLook = pLook ? pLook : new SkinPackageLook();
    m_pLook->RefreshMetrics();
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pCommandBars->SetPaintManager(m_pLook);
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    m_pHook->EnableFrameTheme(m_pCommandBars.get());
    ::SetActiveWindow(m_hwndFrame);
    pv::test::PumpUntilIdle();
  }
  void Close() {
    m_pHook.reset();
    m_pCommandBars.reset();
    if (m_pFrame && ::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
  }
  CTKFramePaintManager* Painter() const { return static_cast<CTKFramePaintManager*>(m_pHook->GetFramePaintManager()); }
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
  COLORREF Pixel(int x, int y) const { return pv::test::WindowPixelNc(m_hwndFrame, x, y); }
  POINT ScreenOf(CPoint pt) const { return POINT{WindowRect().left + pt.x, WindowRect().top + pt.y}; }
  // The pixels of an image's bottom-left 3 x 3 corner in a state (below a
  // caption button's glyph), wherever they are not transparent, against the
  // window at the rectangle's corner.
  int CornerMatches(const char16_t* pszImage, int nState, int nStates, const CRect& rc) const {
    CTKResourceImage* pImage = GetResourceImages()->GetImage(pszImage);
    if (!pImage) return -1;
    const CRect rcSrc = pImage->GetStateRect(nState, nStates);
    int n = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const COLORREF clr = SkinImagePixel(pImage, rcSrc.left + x, rcSrc.bottom - 3 + y);
        n += clr != kSkinKey && Pixel(rc.left + x, rc.bottom - 3 + y) == clr;
      }
    return n;
  }

  pv::FakeClockScope m_clock;
  SkinFrame* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  CTKPaintManager* m_pLook = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
};

// Stand-in status bar: a child with the status bar's id and class.
struct SkinStatusBarStandIn {
  SkinStatusBarStandIn() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.lpszClassName = u"TKStatusBar";
    ::RegisterClassW(&wc);
  }
  ~SkinStatusBarStandIn() { ::UnregisterClassW(u"TKStatusBar", nullptr); }
  HWND Create(HWND hwndFrame, int cy) {
    CRect rc;
    ::GetClientRect(hwndFrame, &rc);
    return ::CreateWindowExW(0, u"TKStatusBar", u"", WS_CHILD | WS_VISIBLE, 0, rc.bottom - cy, rc.right, cy, hwndFrame,
                             reinterpret_cast<HMENU>(AFX_IDW_STATUS_BAR), nullptr, nullptr);
  }
};

TEST_F(SkinnedFrameTest, TheFramesShapeIsItsRectangleList) {
  struct Case {
    const char* what;
    DWORD dwStyle;
    BOOL bRoundedBottom;
    bool bStatusBar;
    int nBorder;
    bool bRoundBottom;
  };
  const Case cases[] = {
      {"sizing border, square bottom", WS_OVERLAPPEDWINDOW, FALSE, false, 4, false},
      {"sizing border, rounded bottom asked for", WS_OVERLAPPEDWINDOW, TRUE, false, 4, true},
      {"sizing border with a status bar in the frame", WS_OVERLAPPEDWINDOW, FALSE, true, 4, true},
      {"thin border: rounding asked for but no room", WS_CAPTION | WS_SYSMENU, TRUE, false, 3, false},
      {"thin border with a status bar", WS_CAPTION | WS_SYSMENU, FALSE, true, 3, false},
  };
  SkinStatusBarStandIn statusBars;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(u"Skinned frame", c.dwStyle);
    Painter()->m_bRoundedBottom = c.bRoundedBottom;
    Painter()->SetStatusBarInFrame(c.bStatusBar);
    m_pLook->m_bThemedStatusBar = c.bStatusBar;
    if (c.bStatusBar) statusBars.Create(m_hwndFrame, 22);
    m_pHook->RefreshFrameRegion();
    pv::test::PumpUntilIdle();
    ASSERT_EQ(m_pHook->GetFrameBorder(), c.nBorder);
    const int w = WindowRect().Width(), h = WindowRect().Height();
    std::vector<RECT> expected = {{4, 0, w - 4, 1}, {2, 1, w - 2, 2}, {1, 2, w - 1, 3}, {1, 3, w - 1, 4},
                                  {0, 4, w, h - 4}};
    if (c.bRoundBottom) {
      expected.insert(expected.end(), {{1, h - 4, w - 1, h - 2}, {2, h - 2, w - 2, h - 1}, {4, h - 1, w - 4, h}});
    } else {
      expected.push_back({0, h - 4, w, h});
    }
    EXPECT_EQ(expected.size(), c.bRoundBottom ? 8u : 6u);
    HRGN hExpected = ::CreateRectRgn(0, 0, 0, 0);
    for (const RECT& rc : expected) {
      HRGN hPart = ::CreateRectRgnIndirect(&rc);
      ::CombineRgn(hExpected, hExpected, hPart, RGN_OR);
      ::DeleteObject(hPart);
    }
    HRGN hPainted = Painter()->CalcFrameRegion(m_pHook.get(), w, h);
    ASSERT_NE(hPainted, nullptr);
    EXPECT_TRUE(::EqualRgn(hPainted, hExpected));
    // The window wears that shape.
    HRGN hWindow = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(m_hwndFrame, hWindow), ERROR);
    EXPECT_TRUE(::EqualRgn(hWindow, hExpected));
    for (HRGN hRegion : {hExpected, hPainted, hWindow}) ::DeleteObject(hRegion);
    Close();
  }
}

TEST_F(SkinnedFrameTest, AMaximisedFrameHasNoShapeOfItsOwn) {
  Open(u"Skinned frame", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE);
  ASSERT_TRUE(m_pHook->GetStyle() & WS_MAXIMIZE);
  EXPECT_EQ(Painter()->CalcFrameRegion(m_pHook.get(), WindowRect().Width(), WindowRect().Height()), nullptr);
}

// A caption button drawn into a bitmap of the button's size.
struct SkinButtonBitmap {
  CDC dc;
  HBITMAP hbm = nullptr;
  HGDIOBJ hOld = nullptr;
  CSize size;
  explicit SkinButtonBitmap(CSize sz) : size(sz) {
    HDC screen = ::GetDC(nullptr);
    dc.Attach(::CreateCompatibleDC(screen));
    hbm = ::CreateCompatibleBitmap(screen, sz.cx, sz.cy);
    ::ReleaseDC(nullptr, screen);
    hOld = ::SelectObject(dc.GetSafeHdc(), hbm);
    dc.FillSolidRect(0, 0, sz.cx, sz.cy, RGB(255, 255, 255));
  }
  ~SkinButtonBitmap() {
    ::SelectObject(dc.GetSafeHdc(), hOld);
    ::DeleteObject(hbm);
    ::DeleteDC(dc.Detach());
  }
  bool SameAs(SkinButtonBitmap& other) {
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x)
        if (dc.GetPixel(x, y) != other.dc.GetPixel(x, y)) return false;
    return true;
  }
};

TEST_F(SkinnedFrameTest, ACaptionButtonsGlyphImageFollowsItsWidth) {
  struct Case {
    int nWidth;
    int nGlyph;
  };
  const Case cases[] = {{14, 13}, {15, 17}, {26, 17}, {27, 23}};
  CTKFramePaintManager painter(nullptr);
  painter.RefreshMetrics();
  for (int nId : {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
    const char16_t* name = nId == SC_CLOSE      ? u"CLOSE"
                           : nId == SC_MINIMIZE ? u"MINIMIZE"
                           : nId == SC_MAXIMIZE ? u"MAXIMIZE"
                                                : u"RESTORE";
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.nWidth << " " << nId);
      const CSize size(c.nWidth, 30);
      SkinButtonBitmap drawn(size);
      painter.DrawFrameCaptionButton(&drawn.dc, CRect(CPoint(0, 0), size), nId, FALSE, FALSE, TRUE);
      // Only the image of the expected size, centred, gives those pixels.
      for (int nGlyph : {13, 17, 23}) {
        CString strName;
        strName.Format(u"FRAMECAPTION%s%i", name, nGlyph);
        CTKResourceImage* pGlyph = GetResourceImages()->GetImage(strName);
        ASSERT_NE(pGlyph, nullptr);
        const CRect rcSrc = pGlyph->GetStateRect(0, 5);
        SkinButtonBitmap reference(size);
        const CPoint pt((size.cx - rcSrc.Width()) / 2, (size.cy - rcSrc.Height()) / 2);
        pGlyph->DrawImageTransparent(&reference.dc, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kSkinKey);
        EXPECT_EQ(drawn.SameAs(reference), nGlyph == c.nGlyph) << nGlyph;
      }
    }
  }
}

TEST_F(SkinnedFrameTest, TheWindowManagerPaintsTheFrameFromThePackage) {
  Open();
  CTKResourceImages* pImages = GetResourceImages();
  const int c = m_pHook->GetCaptionHeight();
  const int w = WindowRect().Width(), h = WindowRect().Height();
  struct State {
    const char* what;
    bool bActive;
    const char16_t* keys[2];
    int nState;
  };
  const State states[] = {{"active", true, {u"BorderActive0", u"BorderActive1"}, 0},
                          {"inactive", false, {u"BorderInactive0", u"BorderInactive1"}, 1}};
  for (const State& s : states) {
    SCOPED_TRACE(s.what);
    if (!s.bActive) {
      auto* pOther = new CFrameWnd();
      pOther->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(700, 100, 900, 300));
      ::SetActiveWindow(pOther->GetSafeHwnd());
      pv::test::PumpUntilIdle();
    }
    ASSERT_EQ(m_pHook->IsFrameActive() != FALSE, s.bActive);
    // The side borders: the outer column, then the next, on both sides.
    for (int y : {c + 5, h / 2, h - 10}) {
      EXPECT_EQ(Pixel(0, y), pImages->GetIniColor(u"Window", s.keys[0], CLR_NONE));
      EXPECT_EQ(Pixel(1, y), pImages->GetIniColor(u"Window", s.keys[1], CLR_NONE));
      EXPECT_EQ(Pixel(w - 1, y), pImages->GetIniColor(u"Window", s.keys[0], CLR_NONE));
      EXPECT_EQ(Pixel(w - 2, y), pImages->GetIniColor(u"Window", s.keys[1], CLR_NONE));
    }
    // The caption's left and right pieces in the activation's state; the
    // window's rounded corner cuts the outermost pixels.
    CTKResourceImage* pLeft = pImages->GetImage(u"FRAMETOPLEFT");
    CTKResourceImage* pRight = pImages->GetImage(u"FRAMETOPRIGHT");
    ASSERT_TRUE(pLeft && pRight);
    const int nRow = pLeft->GetStateRect(s.nState, 2).top;
    for (auto [x, y] : {std::pair{2, 2}, {4, 1}, {1, 3}, {5, 4}})
      EXPECT_EQ(Pixel(x, y), SkinImagePixel(pLeft, x, nRow + y)) << x << "," << y;
    const int cxRight = pRight->GetExtent().cx;
    for (auto [x, y] : {std::pair{cxRight - 3, 2}, {1, 2}})
      EXPECT_EQ(Pixel(w - cxRight + x, y), SkinImagePixel(pRight, x, nRow + y)) << x << "," << y;
    // Between them the centre piece, stretched across; its top rows keep
    // their size.
    CTKResourceImage* pCenter = pImages->GetImage(u"FRAMETOPCENTER");
    ASSERT_TRUE(pCenter);
    for (int y : {0, 2, 4})
      EXPECT_EQ(Pixel(w / 2, y), SkinImagePixel(pCenter, pCenter->GetExtent().cx / 2, nRow + y)) << y;
    // The caption buttons' glyphs stand in the band.
    for (int nId : s.bActive ? std::vector<int>{SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE} : std::vector<int>{}) {
      const CRect rc = ButtonRect(nId);
      int nInk = 0;
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) nInk += GetRValue(Pixel(x, y)) < 120;
      EXPECT_GT(nInk, 4) << nId;
    }
  }
}

// The resource look frames its windows from the package too, not in the
// system's caption colours.
TEST_F(SkinnedFrameTest, TheResourceLookFramesTheWindowFromThePackage) {
  Open(u"Skinned frame", WS_OVERLAPPEDWINDOW, nullptr, new CTKResourceTheme());
  CTKResourceImage* pCenter = GetResourceImages()->GetImage(u"FRAMETOPCENTER");
  ASSERT_TRUE(pCenter);
  const int w = WindowRect().Width();
  for (int y : {0, 2, 4})
    EXPECT_EQ(Pixel(w / 2, y), SkinImagePixel(pCenter, pCenter->GetExtent().cx / 2, y)) << y;
  EXPECT_EQ(Pixel(0, WindowRect().Height() / 2), GetResourceImages()->GetIniColor(u"Window", u"BorderActive0", CLR_NONE));
}

TEST_F(SkinnedFrameTest, CaptionButtonsLightUpUnderThePointerAndDarkenWhilePressed) {
  Open();
  const CRect rcMin = ButtonRect(SC_MINIMIZE);
  const CRect rcClose = ButtonRect(SC_CLOSE);
  EXPECT_EQ(CornerMatches(u"FRAMECAPTIONMINIMIZEBUTTON", 0, 2, rcMin), 0);
  const POINT pt = ScreenOf(rcMin.CenterPoint());
  const POINT ptOut{pt.x - 150, pt.y + 150};
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  // Hot: the background's first state under the glyph.
  EXPECT_GE(CornerMatches(u"FRAMECAPTIONMINIMIZEBUTTON", 0, 2, rcMin), 4);
  EXPECT_EQ(CornerMatches(u"FRAMECAPTIONCLOSEBUTTON", 0, 2, rcClose), 0);
  int nPressedOn = -1, nPressedOff = -1, nHotOff = -1;
  tktest::ScriptTicker ticker({[&] { nPressedOn = CornerMatches(u"FRAMECAPTIONMINIMIZEBUTTON", 1, 2, rcMin); },
                               [&] { pv::test::MouseMove(ptOut.x, ptOut.y); },
                               [&] {
                                 nPressedOff = CornerMatches(u"FRAMECAPTIONMINIMIZEBUTTON", 1, 2, rcMin);
                                 nHotOff = CornerMatches(u"FRAMECAPTIONMINIMIZEBUTTON", 0, 2, rcMin);
                               },
                               [&] { pv::test::MouseUp(pv::test::Button::Left, ptOut.x, ptOut.y); }});
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_GE(nPressedOn, 4);
  // Dragged off, the button is hot but no longer pressed.
  EXPECT_EQ(nPressedOff, 0);
  EXPECT_GE(nHotOff, 4);
  EXPECT_EQ(CornerMatches(u"FRAMECAPTIONMINIMIZEBUTTON", 1, 2, rcMin), 0);
}

// A hot caption button shows its own background picture when the package
// has one, else the one all caption buttons share.
TEST_F(SkinnedFrameTest, AHotButtonShowsItsOwnBackgroundElseTheSharedOne) {
  constexpr COLORREF kShared = RGB(10, 200, 10);
  constexpr COLORREF kOwn = RGB(200, 10, 10);
  struct Case {
    const char* what;
    const char16_t* module;
    bool bOwn;
    COLORREF clr;
  };
  const Case cases[] = {{"its own picture", u"skinbuttonown", true, kOwn},
                        {"the shared picture only", u"skinbuttonshared", false, kShared}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    imagetest::ResourceModule package(c.module);
    const std::string ini = "[Window]\r\nBorderActive0=10 20 30\r\n";
    package.Add(u"TEXTFILE", u"BUTTONS_INI", imagetest::Bytes(ini.begin(), ini.end()));
    package.AddNamed(2, u"FRAMECAPTIONBUTTON", restheme_test::Solid(21, 42, kShared));
    if (c.bOwn) package.AddNamed(2, u"FRAMECAPTIONMINIMIZEBUTTON", restheme_test::Solid(21, 42, kOwn));
    UsePackage(package.Register(), u"BUTTONS_INI");
    Open();
    const CRect rcMin = ButtonRect(SC_MINIMIZE);
    const POINT pt = ScreenOf(rcMin.CenterPoint());
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(rcMin.left + 1, rcMin.bottom - 2), c.clr);
    EXPECT_EQ(Pixel(rcMin.CenterPoint().x, rcMin.CenterPoint().y), c.clr);
    pv::test::MouseMove(pt.x - 200, pt.y + 200);
    pv::test::PumpUntilIdle();
    Close();
    UsePackage(::GetModuleHandleW(nullptr), u"OFFICE2007BLUE_INI");
  }
}

TEST_F(SkinnedFrameTest, APackageWithoutAColourKeepsTheColourHeldSoFarAndNeverDrawsAnUnsetOne) {
  imagetest::ResourceModule package(u"skinframemissing");
  const std::string ini = "[Window]\r\nBorderActive0=10 20 30\r\nCaptionTextActive=250 250 250\r\n";
  package.Add(u"TEXTFILE", u"MISSING_INI", imagetest::Bytes(ini.begin(), ini.end()));
  const HMODULE hPackage = package.Register();
  Open();
  const int y = m_pHook->GetCaptionHeight() + 20;
  const COLORREF clrBlue1 = GetResourceImages()->GetIniColor(u"Window", u"BorderActive1", CLR_NONE);
  ASSERT_NE(clrBlue1, CLR_NONE);
  EXPECT_EQ(Pixel(1, y), clrBlue1);

  // The package changes under the open frame: what it names is new, what it
  // lacks stays as it was.
  // Printed, so that nothing left on the window from before can answer.
  UsePackage(hPackage, u"MISSING_INI");
  {
    SkinButtonBitmap after(WindowRect().Size());
    ::SendMessageW(m_hwndFrame, WM_PRINT, reinterpret_cast<WPARAM>(after.dc.GetSafeHdc()), PRF_NONCLIENT);
    EXPECT_EQ(after.dc.GetPixel(0, y), RGB(10, 20, 30));
    EXPECT_EQ(after.dc.GetPixel(1, y), clrBlue1);
  }

  // A frame painter that never had those colours draws nothing with them:
  // the frame printed with the skin shows, in those columns, what the
  // window's own frame printed there.
  Close();
  Open();
  const CSize size = WindowRect().Size();
  SkinButtonBitmap skinned(size), system(size);
  ::SendMessageW(m_hwndFrame, WM_PRINT, reinterpret_cast<WPARAM>(skinned.dc.GetSafeHdc()), PRF_NONCLIENT);
  ::DefWindowProcW(m_hwndFrame, WM_PRINT, reinterpret_cast<WPARAM>(system.dc.GetSafeHdc()), PRF_NONCLIENT);
  EXPECT_EQ(skinned.dc.GetPixel(0, y), RGB(10, 20, 30));
  for (int x : {1, 2, 3, size.cx - 2, size.cx - 3, size.cx - 4})
    EXPECT_EQ(skinned.dc.GetPixel(x, y), system.dc.GetPixel(x, y)) << x;
}

TEST_F(SkinnedFrameTest, AFrameNamedAfterItsDocumentDrawsTheDocumentsTitleApart) {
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
  // The package's caption text is dark; the document's title is told apart
  // by a colour of its own.
  constexpr COLORREF kDocumentTitle = RGB(255, 255, 0);
  auto isDark = [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 120; };
  auto isYellow = [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) < 80; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocument document;
    document.SetTitle(u"Report");
    Open(c.text, WS_OVERLAPPEDWINDOW | c.dwStyle, &document);
    Painter()->m_clrCaptionTextActiveTitle = kDocumentTitle;
    Redraw();
    const int b = m_pHook->GetFrameBorder();
    const CRect rcTitle(7, b, ButtonRect(SC_MINIMIZE).left - b, m_pHook->GetCaptionHeight() - 3);
    int nLastDark = -1, nFirstYellow = -1;
    for (int x = rcTitle.left; x < rcTitle.right; ++x)
      for (int y = rcTitle.top; y < rcTitle.bottom; ++y) {
        if (isDark(Pixel(x, y))) nLastDark = x;
        if (nFirstYellow < 0 && isYellow(Pixel(x, y))) nFirstYellow = x;
      }
    EXPECT_GT(nLastDark, rcTitle.left);
    EXPECT_EQ(nFirstYellow >= 0, c.bApart);
    if (c.bApart) {
      EXPECT_GT(nFirstYellow, nLastDark);
    }
    Close();
  }
}

// The document's title starts 2 pixels after the rest of the text would
// have gone on: its last column lies 2 pixels right of where the whole text,
// drawn in one piece, ends.
TEST_F(SkinnedFrameTest, TheDocumentsTitleStandsTwoPixelsApart) {
  constexpr COLORREF kDocumentTitle = RGB(255, 255, 0);
  auto isInk = [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 120; };
  auto isYellow = [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) < 80; };
  int nLast[2] = {-1, -1};
  for (int pass = 0; pass < 2; ++pass) {
    const bool bApart = pass == 1;
    CDocument document;
    document.SetTitle(u"Report");
    Open(u"Organiser - Report", WS_OVERLAPPEDWINDOW | (bApart ? FWS_PREFIXTITLE : 0), &document);
    Painter()->m_clrCaptionTextActiveTitle = kDocumentTitle;
    Redraw();
    const int b = m_pHook->GetFrameBorder();
    const CRect rcTitle(7, b, ButtonRect(SC_MINIMIZE).left - b, m_pHook->GetCaptionHeight() - 3);
    for (int x = rcTitle.left; x < rcTitle.right; ++x)
      for (int y = rcTitle.top; y < rcTitle.bottom; ++y)
        if (bApart ? isYellow(Pixel(x, y)) : isInk(Pixel(x, y))) nLast[pass] = x;
    Close();
  }
  ASSERT_GT(nLast[0], 0);
  EXPECT_EQ(nLast[1] - nLast[0], 2);
}

TEST_F(SkinnedFrameTest, AStatusBarInTheFrameGetsItsSideImagesAndRoundedCorners) {
  SkinStatusBarStandIn statusBars;
  Open();
  CTKResourceImages* pImages = GetResourceImages();
  // Without a status bar the bottom corners stay square and unpainted by
  // the corner image; the borders run to the bottom.
  const int w0 = WindowRect().Width(), h0 = WindowRect().Height();
  EXPECT_EQ(Pixel(1, h0 - 10), pImages->GetIniColor(u"Window", u"BorderActive1", CLR_NONE));

  constexpr int kStatusHeight = 22;
  statusBars.Create(m_hwndFrame, kStatusHeight);
  Painter()->SetStatusBarInFrame(TRUE);
  m_pLook->m_bThemedStatusBar = TRUE;
  ::SetWindowPos(m_hwndFrame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Redraw();
  ASSERT_TRUE(m_pHook->HasStatusBar());
  const int w = WindowRect().Width(), h = WindowRect().Height();
  ASSERT_EQ(w, w0);
  const int b = m_pHook->GetFrameBorder();
  CRect rcClient;
  ::GetClientRect(m_hwndFrame, &rcClient);
  ::ClientToScreen(m_hwndFrame, reinterpret_cast<POINT*>(&rcClient.right));
  const int bb = WindowRect().bottom - rcClient.bottom;
  EXPECT_EQ(bb, std::max(b - 3, 1));
  // Beside the status bar: the light image on the left, the dark one on the
  // right, instead of the border colours above.
  CTKResourceImage* pLight = pImages->GetImage(u"STATUSBARLIGHT");
  CTKResourceImage* pDark = pImages->GetImage(u"STATUSBARDARK");
  ASSERT_TRUE(pLight && pDark);
  const int nTop = h - bb - kStatusHeight;
  // The side images carry alpha and are squeezed to the bar's height: near
  // their own colour, far from the border's.
  auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 24;
  };
  EXPECT_TRUE(near(Pixel(1, nTop), SkinImagePixel(pLight, 0, 0))) << std::hex << Pixel(1, nTop) << " " << SkinImagePixel(pLight, 0, 0);
  EXPECT_TRUE(near(Pixel(w - b, nTop), SkinImagePixel(pDark, 0, 0)))
      << std::hex << Pixel(w - b, nTop) << " " << SkinImagePixel(pDark, 0, 0);
  EXPECT_FALSE(near(Pixel(1, nTop), pImages->GetIniColor(u"Window", u"BorderActive1", CLR_NONE)));
  EXPECT_EQ(Pixel(1, nTop - 1), pImages->GetIniColor(u"Window", u"BorderActive1", CLR_NONE));
  // The bottom corners: the corner images where they are not transparent,
  // as far as the window's rounded shape shows them.
  HRGN hShape = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(m_hwndFrame, hShape), ERROR);
  EXPECT_FALSE(::PtInRegion(hShape, 1, h - 2));
  for (auto [pszName, xLeft] : {std::pair{u"FRAMEBOTTOMLEFT", 0}, {u"FRAMEBOTTOMRIGHT", -1}}) {
    CTKResourceImage* pCorner = pImages->GetImage(pszName);
    ASSERT_TRUE(pCorner);
    const CRect rcSrc = pCorner->GetStateRect(0, 2);
    const int x0 = xLeft == 0 ? 0 : w - rcSrc.Width();
    const int y0 = h - rcSrc.Height();
    int nOpaque = 0, nMatch = 0;
    for (int yy = 0; yy < rcSrc.Height(); ++yy)
      for (int xx = 0; xx < rcSrc.Width(); ++xx) {
        const COLORREF clr = SkinImagePixel(pCorner, rcSrc.left + xx, rcSrc.top + yy);
        if (clr == kSkinKey || !::PtInRegion(hShape, x0 + xx, y0 + yy)) continue;
        ++nOpaque;
        nMatch += Pixel(x0 + xx, y0 + yy) == clr;
      }
    EXPECT_GT(nOpaque, 4);
    EXPECT_EQ(nMatch, nOpaque) << static_cast<const void*>(pszName);
  }
  ::DeleteObject(hShape);
}

TEST_F(SkinnedFrameTest, AFlatFrameDrawsOneInnerLineInsteadOfTheThreeToneBorder) {
  struct Case {
    const char* what;
    const char* flat;
    bool bFlat;
  };
  const Case cases[] = {{"three-tone", "", false}, {"flat", "FlatFrame=1\r\n", true}};
  constexpr COLORREF kColumn[4] = {RGB(10, 10, 10), RGB(60, 60, 60), RGB(120, 120, 120), RGB(200, 200, 200)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    imagetest::ResourceModule package(u"skinframeflat");
    std::string ini = "[Window]\r\n";
    for (int i = 0; i < 4; ++i) {
      char line[64];
      std::snprintf(line, sizeof(line), "BorderActive%d=%d %d %d\r\n", i, GetRValue(kColumn[i]),
                    GetGValue(kColumn[i]), GetBValue(kColumn[i]));
      ini += line;
    }
    ini += c.flat;
    package.Add(u"TEXTFILE", u"FLAT_INI", imagetest::Bytes(ini.begin(), ini.end()));
    UsePackage(package.Register(), u"FLAT_INI");
    Open();
    const CSize size = WindowRect().Size();
    SkinButtonBitmap printed(size);
    printed.dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 200, 0));
    ::SendMessageW(m_hwndFrame, WM_PRINT, reinterpret_cast<WPARAM>(printed.dc.GetSafeHdc()), PRF_NONCLIENT);
    CRect rcClient;
    ::GetClientRect(m_hwndFrame, &rcClient);
    ::ClientToScreen(m_hwndFrame, reinterpret_cast<POINT*>(&rcClient.right));
    const int bb = WindowRect().bottom - rcClient.bottom;
    ASSERT_GT(bb, 2);
    const int x = size.cx / 2;
    // The bottom band: a line at its top, the rest in the third colour when
    // flat; all in the fourth otherwise. The last row is the outer colour.
    EXPECT_EQ(printed.dc.GetPixel(x, size.cy - bb), kColumn[3]);
    EXPECT_EQ(printed.dc.GetPixel(x, size.cy - 2), c.bFlat ? kColumn[2] : kColumn[3]);
    EXPECT_EQ(printed.dc.GetPixel(x, size.cy - 1), kColumn[0]);
    // A flat frame closes its caption with a line in the fourth colour.
    const int nCaption = m_pHook->GetCaptionHeight();
    EXPECT_EQ(printed.dc.GetPixel(x, nCaption - 1) == kColumn[3], c.bFlat);
    Close();
    UsePackage(::GetModuleHandleW(nullptr), nullptr);
  }
}

}  // namespace

// A window with a system menu but no icon of its own shows the system's
// logo; dialog frames and tool windows show none.
TEST(FrameSmallIcon, AWindowWithoutAnIconOfItsOwnShowsTheSystemLogo) {
  pvtest::ResetDesktop();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.lpszClassName = u"IconlessFrame";
  ASSERT_TRUE(::RegisterClassW(&wc));
  struct Case {
    const char* what;
    DWORD dwStyle;
    DWORD dwExStyle;
    HICON hExpected;
  };
  const Case cases[] = {
      {"plain frame", WS_OVERLAPPEDWINDOW, 0, ::LoadIconW(nullptr, IDI_WINLOGO)},
      {"dialog frame", WS_POPUP | WS_SYSMENU | WS_DLGFRAME, 0, nullptr},
      {"modal dialog frame", WS_OVERLAPPEDWINDOW, WS_EX_DLGMODALFRAME, nullptr},
      {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, nullptr},
      {"no system menu", WS_OVERLAPPED | WS_CAPTION, 0, nullptr},
  };
  ASSERT_NE(cases[0].hExpected, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND hwnd = ::CreateWindowExW(c.dwExStyle, u"IconlessFrame", u"", c.dwStyle, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(CTKFramePaintManager::GetFrameSmallIcon(hwnd), c.hExpected);
    ::DestroyWindow(hwnd);
  }
  ::UnregisterClassW(u"IconlessFrame", nullptr);
  pvtest::ResetDesktop();
}
