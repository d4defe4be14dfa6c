// The program's own skin: with the ribbon look chosen and no skin selected,
// the main frame's status bar is painted from the package the program
// carries, not left to the fallback drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "platform/base/clock.h"
#include "platform/shell/shellapi.h"
#include "platform/window/test_input.h"
#include "frame_fixture.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace {

using namespace remindtest;

// The colour of the image's pixel (x, y), y counted from the top.
COLORREF ImagePixel(CTKResourceImage* pImage, int x, int y) {
  const CSize sz = pImage->GetExtent();
  const auto& bits = pImage->GetBits();
  const size_t i = (static_cast<size_t>(sz.cy - 1 - y) * sz.cx + x) * 4;  // rows bottom-up
  return RGB(bits[i + 2], bits[i + 1], bits[i]);
}

// The ribbon look's number, chosen for the frame's bars while it lives.
class BarThemeScope {
 public:
  explicit BarThemeScope(const char* pszTheme) { ::setenv("PRAVENOR_BAR_THEME", pszTheme, 1); }
  ~BarThemeScope() { ::unsetenv("PRAVENOR_BAR_THEME"); }
  BarThemeScope(const BarThemeScope&) = delete;
  BarThemeScope& operator=(const BarThemeScope&) = delete;
};

TEST(ProgramSkin, TheRibbonLookPaintsTheStatusBarFromTheProgramsPackage) {
  frametest::ResetDesktopAndShell();
  Home home;
  BarThemeScope theme("6");
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  ASSERT_TRUE(app.InitInstance());
  pv::test::PumpUntilIdle();

  CTKResourceImage* pLight = GetResourceImages()->GetImage(u"STATUSBARLIGHT");
  ASSERT_NE(pLight, nullptr) << "the program carries its skin";
  HWND hwndStatus = ::GetDlgItem(app.m_pMainWnd->GetSafeHwnd(), AFX_IDW_STATUS_BAR);
  ASSERT_NE(hwndStatus, nullptr);
  ::RedrawWindow(hwndStatus, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  // The light face's top row, stretched over the bar's left part.
  EXPECT_EQ(pv::test::WindowPixel(hwndStatus, 2, 0), ImagePixel(pLight, 0, 0));

  app.m_pMainWnd->DestroyWindow();
  pv::test::PumpUntilIdle();
  pv::test::TakeQuit();
  AfxDeleteTempMaps();
  pvtest::ResetShell();
  pvtest::ResetDesktop();
}

// The main window started in the ribbon look: its frame is hooked and drawn
// from the package's pictures, with its corners cut off by the window region.
class SkinnedFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    frametest::ResetDesktopAndShell();
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(m_app.InitApplication());
    ASSERT_TRUE(m_app.InitInstance());
    pv::test::PumpUntilIdle();
    m_hwnd = m_app.m_pMainWnd->GetSafeHwnd();
  }
  void TearDown() override {
    if (m_app.m_pMainWnd) m_app.m_pMainWnd->DestroyWindow();
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    AfxDeleteTempMaps();
    pvtest::ResetShell();
    pvtest::ResetDesktop();
  }

  Home m_home;
  BarThemeScope m_theme{"6"};
  CPravenorApp m_app;
  HWND m_hwnd = nullptr;
};

TEST_F(SkinnedFrame, TheCaptionIsDrawnFromThePackagesCaptionPicture) {
  ASSERT_NE(m_hwnd, nullptr);
  ::ShowWindow(m_hwnd, SW_RESTORE);
  pv::test::PumpUntilIdle();
  CTKResourceImage* pCaption = GetResourceImages()->GetImage(u"FRAMETOPCENTER");
  ASSERT_NE(pCaption, nullptr) << "the program carries its skin";
  RECT rc{};
  ::GetWindowRect(m_hwnd, &rc);
  const int cx = rc.right - rc.left;
  // Force the frame through the window manager's non-client paint.
  ::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  // The frame's top row, away from the icon, title and buttons: the
  // picture's top row of its active half.
  EXPECT_EQ(pv::test::WindowPixelNc(m_hwnd, cx / 2, 0), ImagePixel(pCaption, pCaption->GetExtent().cx / 2, 0));
  // Below it the ribbon draws the caption row from the same picture: a
  // point between the quick-access toolbar and the title shows one of the
  // colours of the picture's active half.
  auto* pFrame = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_hwnd));
  ASSERT_NE(pFrame, nullptr);
  ASSERT_NE(pFrame->GetRibbonBar(), nullptr);
  const HWND hwndRibbon = pFrame->GetRibbonBar()->GetSafeHwnd();
  const CRect rcCaption = pFrame->GetRibbonBar()->GetCaptionRect();
  ASSERT_GT(rcCaption.Height(), 10) << "the ribbon draws the caption";
  const CSize szPicture = pCaption->GetExtent();
  std::set<COLORREF> colours;
  for (int y = 0; y < szPicture.cy / 2; ++y) colours.insert(ImagePixel(pCaption, szPicture.cx / 2, y));
  const COLORREF clrShown = pv::test::WindowPixel(hwndRibbon, rcCaption.Width() / 4, rcCaption.CenterPoint().y);
  EXPECT_TRUE(colours.count(clrShown)) << std::hex << clrShown;
}

TEST_F(SkinnedFrame, TheWindowHasRoundedCorners) {
  ASSERT_NE(m_hwnd, nullptr);
  ::ShowWindow(m_hwnd, SW_RESTORE);
  pv::test::PumpUntilIdle();
  RECT rc{};
  ::GetWindowRect(m_hwnd, &rc);
  const int cx = rc.right - rc.left;
  const int cy = rc.bottom - rc.top;
  HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(m_hwnd, hRgn), ERROR) << "the frame has a shape";
  struct Case {
    int x, y;
    bool bInside;
  };
  // The top corners are cut; the status bar in the frame rounds the bottom too.
  const Case cases[] = {{0, 0, false},          {3, 0, false},          {4, 0, true},
                        {cx - 1, 0, false},     {cx - 5, 0, true},      {0, 4, true},
                        {0, cy - 1, false},     {cx - 1, cy - 1, false}, {4, cy - 1, true},
                        {cx / 2, cy / 2, true}};
  for (const Case& c : cases)
    EXPECT_EQ(::PtInRegion(hRgn, c.x, c.y) != FALSE, c.bInside) << c.x << "," << c.y;
  ::DeleteObject(hRgn);
}

TEST_F(SkinnedFrame, TheCaptionFollowsTheFrameToItsMaximisedSize) {
  ASSERT_NE(m_hwnd, nullptr);
  ::ShowWindow(m_hwnd, SW_RESTORE);
  pv::test::PumpUntilIdle();
  CTKResourceImage* pCaption = GetResourceImages()->GetImage(u"FRAMETOPCENTER");
  ASSERT_NE(pCaption, nullptr);
  RECT rcBefore{};
  ::GetWindowRect(m_hwnd, &rcBefore);
  // The maximise button sits left of the close button at the caption's right.
  const int cxBefore = rcBefore.right - rcBefore.left;
  ::SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  pv::test::PumpUntilIdle();
  RECT rc{};
  ::GetWindowRect(m_hwnd, &rc);
  ASSERT_GT(rc.right - rc.left, cxBefore) << "the frame grew";
  // Where the old caption ended, the grown caption shows its picture; the
  // maximised frame hides its border, so look below it.
  const int nBorder = ::GetSystemMetrics(SM_CXFRAME);
  const int x = cxBefore + 8;
  EXPECT_EQ(pv::test::WindowPixelNc(m_hwnd, x, nBorder + 1), ImagePixel(pCaption, pCaption->GetExtent().cx / 2, nBorder + 1));
}

// The main window's caption buttons under a scripted mouse: the one under
// the pointer shows its hot picture, held down its pressed picture, and
// dragged off it goes back to hot. The script lets go away from the button,
// so nothing is minimised, maximised or closed.
class SkinnedFrameButtons : public SkinnedFrame {
 protected:
  // The button's picture: its state's bottom corners (3 x 3 each, below the
  // glyph, kept unstretched by the sizing margins) wherever the picture is
  // not transparent, against the window's pixels at the button's corners.
  // The share, in percent, of those opaque pixels the window shows.
  int CornersShowing(const char16_t* pszImage, int nState, CRect rc) const {
    rc.OffsetRect(m_ptButtons);
    CTKResourceImage* pImage = GetResourceImages()->GetImage(pszImage);
    if (!pImage) return -1;
    const CRect rcSrc = pImage->GetStateRect(nState, 2);
    int nOpaque = 0, nShown = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const COLORREF clrLeft = ImagePixel(pImage, rcSrc.left + x, rcSrc.bottom - 3 + y);
        const COLORREF clrRight = ImagePixel(pImage, rcSrc.right - 3 + x, rcSrc.bottom - 3 + y);
        nOpaque += (clrLeft != kKey) + (clrRight != kKey);
        nShown += clrLeft != kKey && pv::test::WindowPixelNc(m_hwnd, rc.left + x, rc.bottom - 3 + y) == clrLeft;
        nShown += clrRight != kKey && pv::test::WindowPixelNc(m_hwnd, rc.right - 3 + x, rc.bottom - 3 + y) == clrRight;
      }
    return nOpaque ? nShown * 100 / nOpaque : -1;
  }

  static constexpr COLORREF kKey = RGB(255, 0, 255);
  pv::FakeClockScope m_clock;
  // Where the buttons' bar lies in the window.
  CPoint m_ptButtons;
};

TEST_F(SkinnedFrameButtons, TheButtonUnderThePointerLightsUpAndDarkensWhilePressed) {
  ASSERT_NE(m_hwnd, nullptr);
  ::ShowWindow(m_hwnd, SW_RESTORE);
  ::SetActiveWindow(m_hwnd);
  pv::test::PumpUntilIdle();
  // The ribbon draws the caption and its buttons.
  auto* pFrame = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_hwnd));
  ASSERT_NE(pFrame, nullptr);
  CTKRibbonBar* pRibbon = pFrame->GetRibbonBar();
  ASSERT_NE(pRibbon, nullptr);
  ASSERT_TRUE(pRibbon->IsFrameThemeEnabled()) << "the ribbon look draws the frame";
  struct Button {
    int nId;
    const char16_t* pszImage;
  };
  const Button buttons[] = {{SC_MINIMIZE, u"FRAMECAPTIONMINIMIZEBUTTON"},
                            {SC_MAXIMIZE, u"FRAMECAPTIONMAXIMIZEBUTTON"},
                            {SC_CLOSE, u"FRAMECAPTIONCLOSEBUTTON"}};
  constexpr int kAllCorners = 100;
  RECT rcWindow{};
  ::GetWindowRect(m_hwnd, &rcWindow);
  RECT rcRibbon{};
  ::GetWindowRect(pRibbon->GetSafeHwnd(), &rcRibbon);
  m_ptButtons = CPoint(rcRibbon.left - rcWindow.left, rcRibbon.top - rcWindow.top);
  rcWindow = rcRibbon;
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.nId);
    CTKControl* pButton = pRibbon->GetControls()->FindControl(b.nId);
    ASSERT_NE(pButton, nullptr);
    const CRect rc = pButton->GetRect();
    ASSERT_GT(rc.Width(), 10);
    // Idle: the caption shows through.
    EXPECT_LT(CornersShowing(b.pszImage, 0, rc), kAllCorners / 2);
    const POINT pt{rcWindow.left + rc.CenterPoint().x, rcWindow.top + rc.CenterPoint().y};
    const POINT ptAway{pt.x - 200, pt.y + 200};
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(CornersShowing(b.pszImage, 0, rc), kAllCorners) << "hot";
    EXPECT_LT(CornersShowing(b.pszImage, 1, rc), kAllCorners / 2);
    // Held down: the press loop shows the pressed picture; dragged off, the
    // hot one; let go away from it.
    int nPressed = -1, nPressedHot = -1, nOffPressed = -1, nOffHot = -1;
    tktest::ScriptTicker ticker({[&] {
                                   nPressed = CornersShowing(b.pszImage, 1, rc);
                                   nPressedHot = CornersShowing(b.pszImage, 0, rc);
                                 },
                                 [&] { pv::test::MouseMove(ptAway.x, ptAway.y); },
                                 [&] {
                                   nOffPressed = CornersShowing(b.pszImage, 1, rc);
                                   nOffHot = CornersShowing(b.pszImage, 0, rc);
                                 },
                                 [&] { pv::test::MouseUp(pv::test::Button::Left, ptAway.x, ptAway.y); }});
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(nPressed, kAllCorners) << "pressed";
    EXPECT_LT(nPressedHot, kAllCorners / 2);
    EXPECT_EQ(nOffHot, kAllCorners) << "dragged off";
    EXPECT_LT(nOffPressed, kAllCorners / 2);
    ASSERT_TRUE(::IsWindow(m_hwnd)) << "letting go away from the button does nothing";
    EXPECT_FALSE(::IsIconic(m_hwnd));
    EXPECT_FALSE(::IsZoomed(m_hwnd));
    // Away, the button is idle again.
    pv::test::MouseMove(ptAway.x + 50, ptAway.y + 50);
    pv::test::PumpUntilIdle();
    EXPECT_LT(CornersShowing(b.pszImage, 0, rc), kAllCorners / 2);
  }
}

}  // namespace
