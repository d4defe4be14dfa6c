// The flat and gradient looks' smaller parts as the bars paint them: the
// status bar's pane frames, separators, fill and gripper, the message bar's
// frame, a menu's label rows and split items, popup borders and the rooms
// popups leave their opening control; the tear-off and resize grippers on a
// bitmap.
#include <gtest/gtest.h>

#include <memory>

#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/statusbar_support.h"
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/office2003theme.h"
#include "toolkit/themes/visualstudio2008theme.h"
#include "toolkit/themes/visualstudio2010theme.h"
#include "tests/toolkit/themes/lookcanvas_support.h"

namespace officeparts_test {

// The test colours differ from one another, so a pixel's colour tells which of the look's settings
// painted it.
constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kPaneFrame = RGB(90, 40, 40);
constexpr COLORREF kSeparator = RGB(30, 110, 60);

// ---- the status bar ----

class OfficeStatusBarTest : public cbtest::StatusBarFixture {
 protected:
  // The colour scheme belongs to the shared colour manager, not to the look, so the None chosen in
  // Use has to be undone here or later tests would run with it.
  ~OfficeStatusBarTest() override { GetColorManager()->SetCurrentTheme(TKColorScheme::Auto); }
  // Installs the look and paints the bar again.
  template <class Look>
  Look* Use(void (*configure)(Look*) = nullptr) {
    // Without a colour scheme the gradient looks keep their system mixes.
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
    auto* pLook = new Look();
    pLook->SetColor(COLOR_BTNFACE, kFace);
    pLook->SetColor(COLOR_WINDOW, kWindow);
    // The caller's colours go in before RefreshMetrics because some colours are worked out from
    // others: the gradient look's pane frame is expected to be a mix of the kFace and kWindow set
    // above.
    if (configure) configure(pLook);
    pLook->RefreshMetrics();
    CTKBarPaintManager::SetCurrent(pLook);
    Layout();
    m_pBar->Invalidate();
    // The pixels are read straight from the window, so the invalidated bar has to be painted
    // before Use returns.
    pv::test::PumpUntilIdle();
    return pLook;
  }
  COLORREF At(int x, int y) const { return pv::test::WindowPixel(BarHwnd(), x, y); }
  // Every pixel of the rectangle's outline has the colour.
  void ExpectFramed(const CRect& rc, COLORREF clr) {
    // The right and bottom edges of a CRect lie outside it. For (10, 2)-(50, 20) the loops check
    // columns 10 to 49 on rows 2 and 19, then rows 2 to 19 on columns 10 and 49.
    for (int x = rc.left; x < rc.right; ++x) {
      EXPECT_EQ(At(x, rc.top), clr) << "top " << x;
      EXPECT_EQ(At(x, rc.bottom - 1), clr) << "bottom " << x;
    }
    for (int y = rc.top; y < rc.bottom; ++y) {
      EXPECT_EQ(At(rc.left, y), clr) << "left " << y;
      EXPECT_EQ(At(rc.right - 1, y), clr) << "right " << y;
    }
  }
};

TEST_F(OfficeStatusBarTest, TheFlatLookFramesPanesAndSeparatesABorderlessGroup) {
  // The num-lock pane without borders, starting a group: a separator line
  // two pixels before it.
  m_pBar->GetPane(2)->SetStyle(kTKStatusPaneNoBorders);
  // The pane's style is changed before Use, so the layout and paint inside Use already see it. The
  // lambda must stay without captures, as only then does it convert to the function pointer Use
  // takes.
  Use<CTKOfficeTheme>([](CTKOfficeTheme* pLook) {
    pLook->SetColor(COLOR_BTNSHADOW, kPaneFrame);
    pLook->SetColor(39, kSeparator);
  });
  ExpectFramed(PaneRect(1), kPaneFrame);
  const CRect rcPlain = PaneRect(2);
  // The line runs the pane's full height. The checks after it bound it: nothing in its colour one
  // pixel to the right, nor on the first row below the pane.
  for (int y = rcPlain.top; y < rcPlain.bottom; ++y) EXPECT_EQ(At(rcPlain.left - 2, y), kSeparator) << y;
  EXPECT_NE(At(rcPlain.left - 1, rcPlain.CenterPoint().y), kSeparator);
  EXPECT_NE(At(rcPlain.left - 2, rcPlain.bottom), kSeparator);
  EXPECT_NE(At(rcPlain.left, rcPlain.top), kPaneFrame) << "no frame round a borderless pane";
}

TEST_F(OfficeStatusBarTest, TheGradientLookFramesPanesInItsMixUnlessTheStatusStyleIsOpen) {
  // No status style: the pane frame is the mix of face and window, 70 to
  // 30, not the flat look's shadow colour.
  Use<CTKOffice2003Theme>([](CTKOffice2003Theme* pLook) { pLook->SetColor(COLOR_BTNSHADOW, kPaneFrame); });
  // The expected value comes from the colour manager's own mixing, so rounding can't differ. It
  // lies near RGB(225, 222, 216), well away from kPaneFrame, which would show here if the shadow
  // colour were used.
  const COLORREF clrMix = CTKColorManager::MixColors(kFace, kWindow, 70);
  ExpectFramed(PaneRect(1), clrMix);
  ExpectFramed(PaneRect(3), clrMix);
}

TEST_F(OfficeStatusBarTest, VisualStudio2010FillsTheBarDarkAndDotsTheThemedGripper) {
  tk_test::FakeUxThemeState state;
  state.classes = {u"STATUS"};
  // The fake theme goes in before Use, whose paint is the one that has to find the STATUS class.
  // It stays installed until Remove at the end; the checks between are EXPECTs, which don't leave
  // the test early, so Remove is reached.
  tk_test::FakeUxTheme::Install(state);
  Use<CTKVisualStudio2010Theme>();
  const CRect rc = BarClient();
  // Between the panes and past the last one the bar's own colour shows.
  const CRect rcFirst = PaneRect(0);
  EXPECT_EQ(At(rcFirst.right + 1, rcFirst.CenterPoint().y), RGB(41, 57, 85));
  // The dots: four on the bottom row, one on the top, 3 pixels apart,
  // each of four shades, starting 4 pixels from the corner.
  const COLORREF shades[4] = {RGB(248, 249, 250), RGB(198, 206, 221), RGB(227, 231, 238), RGB(170, 183, 205)};
  // A dot is a block of 2 by 2 pixels, and x, y is its top left one.
  auto expectDot = [&](int x, int y) {
    EXPECT_EQ(At(x, y), shades[0]) << x << "," << y;
    EXPECT_EQ(At(x + 1, y), shades[1]) << x << "," << y;
    EXPECT_EQ(At(x, y + 1), shades[2]) << x << "," << y;
    EXPECT_EQ(At(x + 1, y + 1), shades[3]) << x << "," << y;
  };
  // Row 0 is the bottom one, with dots at right - 6, - 9, - 12 and - 15; row 3 has only the one at
  // right - 6, bottom - 15. A dot at right - 6 covers that column and the next, which leaves right
  // - 4 to right - 1 free.
  for (int nRow = 0; nRow < 4; ++nRow)
    for (int nDot = 0; nDot < 4 - nRow; ++nDot) expectDot(rc.right - 6 - 3 * nDot, rc.bottom - 6 - 3 * nRow);
  // No dot left of a row's last one.
  for (int nRow = 1; nRow < 4; ++nRow) {
    // This is where a further dot would start. Row 1 has three dots, the last at right - 12, so
    // the place checked is right - 15.
    const int x = rc.right - 6 - 3 * (4 - nRow);
    EXPECT_NE(At(x, rc.bottom - 6 - 3 * nRow), shades[0]) << nRow;
  }
  // The corner dot's lower right pixel is at (right - 5, bottom - 5); one row further down its
  // shade must be gone.
  EXPECT_NE(At(rc.right - 5, rc.bottom - 4), shades[3]) << "4 pixels free at the corner";
  tk_test::FakeUxTheme::Remove();
}

// ---- the message bar ----

TEST(OfficeMessageBarTest, TheGradientLookFramesTheMessageInTheToolBarShadow) {
  // This test has no fixture, so it resets the desktop itself, before it starts and again at the
  // end.
  pvtest::ResetDesktop();
  GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  constexpr COLORREF kInfo = RGB(255, 255, 225);
  constexpr COLORREF kShadowLine = RGB(70, 90, 140);
  constexpr COLORREF kDock = RGB(180, 200, 230);
  // The frame is made with new and not deleted here, since an MFC frame window deletes itself when
  // DestroyWindow has finished with it.
  auto* pFrame = new CFrameWnd();
  pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 400));
  auto* pLook = new CTKOffice2003Theme();
  pLook->SetColor(COLOR_INFOBK, kInfo);
  pLook->RefreshMetrics();
  pLook->m_clrToolBarShadow.SetCustomValue(kShadowLine);
  // With both ends of the gradient the same colour the dock area is flat, and its pixel can be
  // compared exactly wherever it is taken.
  pLook->m_grcDockBar.clrLight.SetCustomValue(kDock);
  pLook->m_grcDockBar.clrDark.SetCustomValue(kDock);
  {
    // The block ends the message bar first and then the command bars, in reverse order of
    // declaration, while the frame they were attached to still exists.
    CTKCommandBars commandBars;
    commandBars.SetSite(pFrame);
    commandBars.SetPaintManager(pLook);
    CTKMessageBar bar;
    ASSERT_TRUE(bar.Create(pFrame, &commandBars));
    bar.SetMessage(u"H");
    // The layout gives the message bar its place in the frame; the message rectangle and the
    // pixels are read only after it and the paint that follows.
    pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    const HWND hwnd = bar.GetSafeHwnd();
    const CRect rc = bar.GetMessageRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    // Pixel (1, 1) lies outside the message's frame, so the dock colour shows there.
    EXPECT_EQ(pv::test::WindowPixel(hwnd, 1, 1), kDock);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.left, rc.CenterPoint().y), kShadowLine);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.right - 1, rc.CenterPoint().y), kShadowLine);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.CenterPoint().x, rc.top), kShadowLine);
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.CenterPoint().x, rc.bottom - 1), kShadowLine);
    // Two pixels in from the top right corner is inside the one-pixel frame and at the far end
    // from where a one-letter message starts.
    EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.right - 3, rc.top + 2), kInfo);
  }
  pFrame->DestroyWindow();
  GetColorManager()->SetCurrentTheme(TKColorScheme::Auto);
  pvtest::ResetDesktop();
}

// ---- menus ----

struct ReleaseBar {
  // As the deleter of a unique_ptr this also runs when a failed ASSERT leaves the test early.
  // Tracking is switched off before the reference is given up, while the bar is certain to exist.
  void operator()(CTKCommandBar* pBar) const {
    pBar->SetTrackingMode(TKTrackingMode::Off);
    pBar->InternalRelease();
  }
};

class OfficeMenuPartsTest : public cbtest::OwnerTest {
 protected:
  // Hover leaves the mouse over the menu; moving it to the screen's corner keeps a later test's
  // popup at (200, 200) from opening under it.
  ~OfficeMenuPartsTest() override { pv::test::MouseMove(0, 0); }
  template <class Look>
  Look* Use() {
    auto* pLook = new Look();
    pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(pLook);
    return pLook;
  }
  // Builds the menu the tests share, a label (700), a button (701) and a split item (702), and
  // shows it with the paint manager then installed. The look therefore has to be chosen before the
  // call, and the menu closes when the returned pointer goes.
  std::unique_ptr<CTKPopupBar, ReleaseBar> Open() {
    // Nobody handles the test's commands: keep them enabled.
    m_pCommandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;
    std::unique_ptr<CTKPopupBar, ReleaseBar> menu(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    menu->GetControls()->AddByType(TKControlType::Label, 700)->SetCaption(u"Recent");
    menu->GetControls()->AddByType(TKControlType::Button, 701)->SetCaption(u"Open");
    CTKControl* pSplit = menu->GetControls()->AddByType(TKControlType::SplitButtonPopup, 702);
    pSplit->SetCaption(u"Send to");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one.
    EXPECT_TRUE(menu->PopupAt(200, 200));
    pv::test::PumpUntilIdle();
    return menu;
  }
  static COLORREF At(const CWnd* pWnd, int x, int y) { return pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y); }
  // The point comes in the window's client coordinates and is turned into screen coordinates for
  // the mouse. It is passed by value, so the caller's point stays as it was.
  void Hover(CWnd* pWnd, CPoint pt) {
    pWnd->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
};

TEST_F(OfficeMenuPartsTest, ALabelRowTakesTheLabelColourAndASplitItemItsDividingLine) {
  constexpr COLORREF kLabel = RGB(200, 220, 160);
  constexpr COLORREF kDivider = RGB(100, 60, 20);
  constexpr COLORREF kHotDivider = RGB(10, 20, 150);
  auto* pLook = Use<CTKOfficeTheme>();
  // These colours can still be set after the look is installed, since the menu is not painted
  // until Open.
  pLook->SetColor(56, kLabel);
  pLook->SetColor(COLOR_BTNSHADOW, kDivider);
  pLook->SetColor(32, kHotDivider);
  auto menu = Open();
  const CRect rcLabel = menu->GetControls()->FindControl(700)->GetRect();
  const CRect rcOpen = menu->GetControls()->FindControl(701)->GetRect();
  // The probe sits two pixels from the row's right end, away from the caption, so it meets the
  // row's fill and not a letter. The same place in the button's row must not have the label
  // colour.
  EXPECT_EQ(At(menu.get(), rcLabel.right - 2, rcLabel.CenterPoint().y), kLabel);
  EXPECT_NE(At(menu.get(), rcOpen.right - 2, rcOpen.CenterPoint().y), kLabel);

  // The split item's drop-down part, 20 pixels at its right, is divided
  // off by a line in the shadow colour, in the hot frame colour when hot.
  CTKControl* pSplit = menu->GetControls()->FindControl(702);
  const CRect rc = pSplit->GetRect();
  const int x = rc.right - 20;
  for (int y = rc.top; y < rc.bottom; ++y) EXPECT_EQ(At(menu.get(), x, y), kDivider) << y;
  // The neighbours on both sides show that the line is a single pixel wide.
  EXPECT_NE(At(menu.get(), x - 1, rc.CenterPoint().y), kDivider);
  EXPECT_NE(At(menu.get(), x + 1, rc.CenterPoint().y), kDivider);
  // The mouse goes to the command part near the left, not to the drop-down part, and the dividing
  // line must change all the same.
  Hover(menu.get(), CPoint(rc.left + 30, rc.CenterPoint().y));
  // Checked first, so that a hover that never reached the item fails here and not as a wrong line
  // colour below.
  ASSERT_TRUE(pSplit->GetSelected());
  EXPECT_EQ(At(menu.get(), x, rc.CenterPoint().y), kHotDivider);
  EXPECT_EQ(At(menu.get(), x, rc.top + 1), kHotDivider);
}

TEST_F(OfficeMenuPartsTest, PopupBordersFollowTheLook) {
  struct Case {
    const char* name;
    // A function pointer lets the loop make each look only when its turn comes. The casts in the
    // table are needed: a lambda returning the derived pointer would not convert to this type.
    CTKPaintManager* (*make)();
    // Four border widths held in a CRect, not a place on the screen.
    CRect borders;
  } cases[] = {
      {"flat", [] { return static_cast<CTKPaintManager*>(new CTKOfficeTheme()); }, CRect(2, 2, 2, 2)},
      {"gradient", [] { return static_cast<CTKPaintManager*>(new CTKOffice2003Theme()); }, CRect(2, 2, 2, 2)},
      {"2008", [] { return static_cast<CTKPaintManager*>(new CTKVisualStudio2008Theme()); }, CRect(4, 3, 4, 3)},
      {"2010", [] { return static_cast<CTKPaintManager*>(new CTKVisualStudio2010Theme()); }, CRect(3, 3, 3, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The menu of the previous pass has already been released at the end of the loop body, so no
    // open menu sees its look replaced.
    CTKPaintManager* pLook = c.make();
    pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(pLook);
    auto menu = Open();
    // The first row starts inside the borders, and the client area holds
    // the rows and the borders.
    const CRect rcFirst = menu->GetControls()->FindControl(700)->GetRect();
    // For the 2008 look the first row starts at (4, 3) and the last one ends 4 pixels before the
    // client's right edge and 3 before its bottom.
    EXPECT_EQ(rcFirst.left, c.borders.left);
    EXPECT_EQ(rcFirst.top, c.borders.top);
    CRect rcClient;
    menu->GetClientRect(&rcClient);
    const CRect rcLast = menu->GetControls()->FindControl(702)->GetRect();
    EXPECT_EQ(rcClient.bottom - rcLast.bottom, c.borders.bottom);
    EXPECT_EQ(rcClient.right - rcLast.right, c.borders.right);
  }
}

TEST_F(OfficeMenuPartsTest, TheRoomLeftToTheOpeningControlFollowsTheLook) {
  // The menu and the tool bar only supply controls with different parents, one on a popup and one
  // on a docked bar. They keep the fixture's own look while the looks under test are asked
  // directly.
  auto menu = Open();
  CTKControl* pOnMenu = menu->GetControls()->FindControl(702);
  CTKToolBar* pBar = AddBar(u"Tools", TKBarPosition::Top);
  Layout();
  CTKControl* pOnBar = pBar->GetControl(0);
  const CRect rc(10, 20, 40, 42);
  struct Case {
    const char* name;
    CTKPaintManager* (*make)();
    // The two bar results belong to the last argument of AdjustExcludeRect: FALSE gives
    // onBarAcross, TRUE gives onBarAlong. In the flat look FALSE trims top and bottom, 20-42 to
    // 21-41, and TRUE trims left and right, 10-40 to 11-39.
    CRect onMenu, onBarAcross, onBarAlong;
  } cases[] = {
      // Flat: a menu item's room widened by one; a bar button's shrunk by
      // one across the direction the popup opens.
      {"flat", [] { return static_cast<CTKPaintManager*>(new CTKOfficeTheme()); }, CRect(9, 20, 41, 42),
       CRect(10, 21, 40, 41), CRect(11, 20, 39, 42)},
      // 2008: only the menu item's room changes.
      {"2008", [] { return static_cast<CTKPaintManager*>(new CTKVisualStudio2008Theme()); }, CRect(9, 20, 41, 42), rc,
       rc},
      // 2010 keeps the flat look's rule.
      {"2010", [] { return static_cast<CTKPaintManager*>(new CTKVisualStudio2010Theme()); }, CRect(9, 20, 41, 42),
       CRect(10, 21, 40, 41), CRect(11, 20, 39, 42)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKPaintManager* pLook = c.make();
    pLook->RefreshMetrics();
    // The call changes the rectangle in place, so it starts from a fresh copy of rc for each
    // question.
    CRect r = rc;
    pLook->AdjustExcludeRect(r, pOnMenu, TRUE);
    EXPECT_EQ(r, c.onMenu);
    r = rc;
    pLook->AdjustExcludeRect(r, pOnBar, FALSE);
    EXPECT_EQ(r, c.onBarAcross);
    r = rc;
    pLook->AdjustExcludeRect(r, pOnBar, TRUE);
    EXPECT_EQ(r, c.onBarAlong);
    // This look was never given to the command bars, so the test drops its own reference.
    pLook->InternalRelease();
  }
}

// ---- grippers on a bitmap ----

using themetest::Canvas;

// A colour that none of the looks' settings use, so a pixel still showing it was not painted.
constexpr COLORREF kBackground = RGB(1, 2, 3);

class OfficeGripperTest : public cbtest::CommandBarsFixture {
 protected:
  ~OfficeGripperTest() override {
    // The looks from Make are used directly and not installed anywhere, so the fixture keeps them
    // in a list and releases them. A test may make more than one.
    for (CTKPaintManager* pLook : m_looks) pLook->InternalRelease();
    GetColorManager()->SetCurrentTheme(TKColorScheme::Auto);
  }
  template <class Look>
  Look* Make() {
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
    auto* pLook = new Look();
    // The entries get distinct colours before RefreshMetrics. The tests mostly read them back with
    // GetColor, so a change here needs no change there, except where a test repeats a value as its
    // own constant.
    pLook->SetColor(COLOR_WINDOW, RGB(250, 250, 250));
    pLook->SetColor(COLOR_BTNHIGHLIGHT, RGB(240, 240, 200));
    pLook->SetColor(30, RGB(200, 210, 230));
    pLook->SetColor(38, RGB(20, 40, 90));
    pLook->SetColor(41, RGB(245, 245, 245));
    pLook->SetColor(31, RGB(255, 230, 180));
    pLook->SetColor(32, RGB(0, 0, 128));
    pLook->SetColor(45, RGB(128, 0, 0));
    pLook->RefreshMetrics();
    m_looks.push_back(pLook);
    return pLook;
  }
  std::vector<CTKPaintManager*> m_looks;
};

TEST_F(OfficeGripperTest, TheGradientTearOffStripIsARowOfDotsOnItsColour) {
  auto* pLook = Make<CTKOffice2003Theme>();
  constexpr COLORREF kStrip = RGB(170, 200, 240);
  pLook->m_clrTearOffGripper.SetCustomValue(kStrip);
  // Dark is the dot itself and light the edge that shows at its lower right.
  const COLORREF dark = pLook->GetColor(38), light = pLook->GetColor(COLOR_BTNHIGHLIGHT);
  // A 100-pixel strip: its inner part (2, 2)-(99, 8), centre 50, dots from
  // 50 - 32 while below 50 + 32.
  for (const BOOL bSelected : {FALSE, TRUE}) {
    SCOPED_TRACE(bSelected ? "hot" : "idle");
    Canvas canvas(100, 9, kBackground);
    EXPECT_EQ(pLook->DrawTearOffGripper(&canvas.dc, CRect(0, 0, 100, 9), bSelected, TRUE).cy, 9);
    EXPECT_EQ(canvas.At(0, 0), kBackground);
    // The outermost pixel is left alone and the next one in has the colour of entry 41; the strip
    // proper starts at (2, 2).
    EXPECT_EQ(canvas.At(1, 1), pLook->GetColor(41));
    if (bSelected) {
      // When hot, the strip's edge is in entry 32 and its inside in entry 31. The second probe is
      // well left of the first dot at 18.
      EXPECT_EQ(canvas.At(2, 2), pLook->GetColor(32));
      EXPECT_EQ(canvas.At(4, 3), pLook->GetColor(31));
    } else {
      EXPECT_EQ(canvas.At(2, 2), kStrip);
    }
    // The centre is (2 + 99) / 2 = 50 in whole numbers, so sixteen dots start at 18, 22 and so on
    // up to 78. The checked pixels fit a dark 2 by 2 square over a light one shifted by a pixel
    // right and down.
    for (int x = 50 - 32; x < 50 + 32; x += 4) {
      EXPECT_EQ(canvas.At(x, 4), dark) << x;
      EXPECT_EQ(canvas.At(x + 1, 5), dark) << x;
      EXPECT_EQ(canvas.At(x + 2, 6), light) << x;
      EXPECT_EQ(canvas.At(x + 2, 5), light) << x;
    }
    // Column 17 is just before the first dot and column 82 is where a seventeenth would start.
    EXPECT_NE(canvas.At(50 - 33, 4), dark);
    EXPECT_NE(canvas.At(50 + 32, 4), dark);
  }
}

TEST_F(OfficeGripperTest, TheResizeGripperIsDotsAlongTheBottomOrInTheCorner) {
  auto* pLook = Make<CTKOfficeTheme>();
  const COLORREF face = pLook->GetColor(30), dark = pLook->GetColor(38), light = pLook->GetColor(COLOR_WINDOW);
  struct Dot {
    int x, y;
  };
  // Along the bottom of a strip (0, 0)-(60, 9): dots from the centre less
  // 8 every 4 pixels, three rows down.
  {
    Canvas canvas(60, 9, kBackground);
    // The last argument picks the shape: 2 gives the centred row of dots, 0 in the block below
    // gives the corner triangle.
    pLook->DrawPopupResizeGripper(&canvas.dc, CRect(0, 0, 60, 9), 2);
    for (const Dot d : {Dot{22, 3}, Dot{26, 3}, Dot{30, 3}, Dot{34, 3}}) {
      EXPECT_EQ(canvas.At(d.x, d.y), dark) << d.x;
      EXPECT_EQ(canvas.At(d.x + 1, d.y + 1), dark) << d.x;
      EXPECT_EQ(canvas.At(d.x + 2, d.y + 2), light) << d.x;
    }
    // The centre is 30, so the dots start at 22, 26, 30 and 34. Columns 18 and 38 are the next
    // places on either side and must show the plain face.
    EXPECT_EQ(canvas.At(18, 3), face);
    EXPECT_EQ(canvas.At(38, 3), face);
    EXPECT_EQ(canvas.At(1, 1), face);
  }
  // In the corner of (0, 0)-(20, 20): three dots, the corner one and one
  // 4 pixels left of it and one 4 pixels above.
  {
    Canvas canvas(20, 20, kBackground);
    pLook->DrawPopupResizeGripper(&canvas.dc, CRect(0, 0, 20, 20), 0);
    for (const Dot d : {Dot{16, 16}, Dot{12, 16}, Dot{16, 12}}) {
      EXPECT_EQ(canvas.At(d.x, d.y), dark) << d.x << "," << d.y;
      EXPECT_EQ(canvas.At(d.x + 2, d.y + 2), light) << d.x << "," << d.y;
    }
    // A full square of dots would also have one at (12, 12), and a longer row one at (8, 16); both
    // must be plain face.
    EXPECT_EQ(canvas.At(12, 12), face);
    EXPECT_EQ(canvas.At(8, 16), face);
  }
}

// ---- a tool bar's face ----

class GradientBarFaceTest : public cbtest::OwnerTest {
 protected:
  static constexpr COLORREF kLight = RGB(250, 250, 255);
  static constexpr COLORREF kDark = RGB(60, 90, 160);
  // The look is installed before a test adds its bar, so the bar is laid out and painted with
  // these two colours from the start.
  GradientBarFaceTest() {
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
    auto* pLook = new CTKOffice2003Theme();
    pLook->RefreshMetrics();
    pLook->m_grcToolBarFace.clrLight.SetCustomValue(kLight);
    pLook->m_grcToolBarFace.clrDark.SetCustomValue(kDark);
    m_pCommandBars->SetPaintManager(pLook);
  }
  ~GradientBarFaceTest() override { GetColorManager()->SetCurrentTheme(TKColorScheme::Auto); }
};

TEST_F(GradientBarFaceTest, AStretchedBarsEmptyEndIsTheFacesDarkColour) {
  CTKToolBar* pBar = m_pCommandBars->Add(u"Tools", TKBarPosition::Top);
  pBar->SetShowExpandButton(FALSE);
  for (int i = 0; i < 2; ++i) pBar->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
  pBar->ModifyFlags(kTKBarFlagStretched, 0);
  pBar->OnRecalcLayout();
  Layout();
  const CRect rcClient = ClientRectOf(pBar);
  const CRect rcLast = pBar->GetControls()->FindControl(701)->GetRect();
  // The 40 pixels make room for both probes below. With the last button ending at 120 the client
  // must reach past 160, so the probe 20 pixels from its end is still beyond the button.
  ASSERT_GT(rcClient.right, rcLast.right + 40) << "the bar spans the frame";
  const HWND hwnd = pBar->GetSafeHwnd();
  // Beyond the controls: the dark colour from top to bottom.
  for (int y = 1; y < rcClient.bottom - 2; ++y) EXPECT_EQ(pv::test::WindowPixel(hwnd, rcLast.right + 2, y), kDark) << y;
  EXPECT_EQ(pv::test::WindowPixel(hwnd, rcClient.right - 20, 2), kDark);
  // Up to the last control's edge and a pixel on: the shading, light at
  // the top.
  for (const int x : {rcLast.left + 1, static_cast<int>(rcLast.right)}) {
    const COLORREF clr = pv::test::WindowPixel(hwnd, x, 2);
    // The limits lie above the dark colour's blue of 160 and red of 60, so a pixel of the bar's
    // dark end can't pass for the light top of the shading.
    EXPECT_GT(GetBValue(clr), 200) << x;
    EXPECT_GT(GetRValue(clr), 150) << x;
  }
}

TEST_F(GradientBarFaceTest, AFloatingBarShadesEachRowOnItsOwn) {
  constexpr COLORREF kFrame = RGB(40, 60, 120);
  // Entry 61 colours the bar's inner frame, which the last three checks look for.
  static_cast<CTKPaintManager*>(m_pCommandBars->GetPaintManager())->SetColor(61, kFrame);
  CTKToolBar* pBar = m_pCommandBars->Add(u"Tools", TKBarPosition::Floating);
  for (int i = 0; i < 12; ++i) pBar->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
  // A preferred width that wraps the buttons into rows.
  pBar->SetMRUWidth(150);
  pBar->OnRecalcLayout();
  Layout();
  const CTKControl* pSecondRow = nullptr;
  const CRect rcFirst = pBar->GetControl(0)->GetRect();
  for (int i = 0; i < pBar->GetControlCount() && !pSecondRow; ++i) {
    const CTKControl* pControl = pBar->GetControl(i);
    // A control with the wrap flag starts a new row. The comparison of tops skips one that has the
    // flag but still lies in the first row.
    if (pControl->IsVisible() && pControl->GetWrap() && pControl->GetRect().top > rcFirst.top) pSecondRow = pControl;
  }
  // The pointer is used right after this, so the test must stop if the buttons did not wrap.
  ASSERT_NE(pSecondRow, nullptr);
  const HWND hwnd = pBar->GetSafeHwnd();
  const CRect rc = pSecondRow->GetRect();
  // The second row's band starts light where the first row's ended dark.
  const COLORREF clrTop = pv::test::WindowPixel(hwnd, rc.left + 1, rc.top);
  // The two pixels are direct neighbours. One shading over the whole bar would make them nearly
  // equal, while a band for each row makes red jump from near 60 to near 250.
  const COLORREF clrAbove = pv::test::WindowPixel(hwnd, rc.left + 1, rc.top - 1);
  EXPECT_GT(GetRValue(clrTop), 200);
  EXPECT_LT(GetRValue(clrAbove), 110);
  // The inner frame's corners.
  const CRect rcClient = ClientRectOf(pBar);
  EXPECT_EQ(pv::test::WindowPixel(hwnd, 2, 2), kFrame);
  // The right and bottom edges are exclusive, so right - 3 and bottom - 3 mirror the pixel (2, 2)
  // in the opposite corner.
  EXPECT_EQ(pv::test::WindowPixel(hwnd, rcClient.right - 3, rcClient.bottom - 3), kFrame);
  EXPECT_EQ(pv::test::WindowPixel(hwnd, 1, 1), kFrame);
}

// ---- popup separators on a bitmap ----

using PopupSeparatorTest = OfficeGripperTest;

TEST_F(PopupSeparatorTest, TheVisualStudioLooksSeparateAMenusColumnsAndRows) {
  constexpr COLORREF kDark = RGB(110, 109, 143);
  // Must stay equal to the COLOR_BTNHIGHLIGHT that Make sets; the 2008 look draws its second line
  // in it.
  constexpr COLORREF kLight = RGB(240, 240, 200);
  auto* p2008 = Make<CTKVisualStudio2008Theme>();
  p2008->SetColor(39, kDark);
  auto* p2010 = Make<CTKVisualStudio2010Theme>();
  // Read from the look after its metrics are refreshed, so the test checks where the line is drawn
  // and not which colour the look chose.
  const COLORREF clr2010 = p2010->m_clrSeparator.GetColor();
  cbtest::TestBar bar(TKBarType::Popup, TKBarPosition::Popup);
  CTKControl* pControl = bar.GetControls()->AddByType(TKControlType::Button, 700);
  // The rectangles are set by hand, with no layout. The row rectangle is much taller than the
  // control, so the two kinds of line can be told apart by their length and place.
  pControl->SetRect(CRect(100, 20, 180, 40));
  pControl->SetRowRect(CRect(100, 4, 180, 80));
  struct Case {
    const char* name;
    CTKPaintManager* pLook;
    COLORREF dark;
    bool bLight;
  } cases[] = {{"2008", p2008, kDark, true}, {"2010", p2010, clr2010, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A control starting a new column: a line down the column's left,
    // from a pixel above the row to a pixel below it.
    pControl->SetWrap(TRUE);
    {
      Canvas canvas(200, 100, kBackground);
      EXPECT_EQ(c.pLook->DrawCommandBarSeparator(&canvas.dc, &bar, pControl, TRUE), CSize(0, 0));
      // The row spans 4 to 80, so the line covers 3 to 80 inclusive. It stands two pixels left of
      // the control's 100, with the light line, where there is one, at 99.
      for (int y = 3; y < 81; ++y) {
        EXPECT_EQ(canvas.At(98, y), c.dark) << y;
        EXPECT_EQ(canvas.At(99, y), c.bLight ? kLight : kBackground) << y;
      }
      EXPECT_EQ(canvas.At(98, 2), kBackground);
      EXPECT_EQ(canvas.At(98, 81), kBackground);
      EXPECT_EQ(canvas.At(97, 40), kBackground);
    }
    // Within a column: the line above the control, after the icon column
    // and the text indent.
    pControl->SetWrap(FALSE);
    {
      Canvas canvas(200, 100, kBackground);
      c.pLook->DrawCommandBarSeparator(&canvas.dc, &bar, pControl, TRUE);
      // The control's top is 20, so the line is at 18 and the light one at 19. Column 170 is near
      // the control's right end, past the part the line leaves out.
      EXPECT_EQ(canvas.At(170, 18), c.dark);
      EXPECT_EQ(canvas.At(170, 19), c.bLight ? kLight : kBackground);
      // Without the wrap flag there must be no line in the column to the left.
      EXPECT_EQ(canvas.At(98, 40), kBackground);
    }
  }
}

// ---- dock bars ----

// A desktop that composes the frame.
class Composition : public CTKCommandBarsFrameHook::CCompositionApi {
 public:
  BOOL IsCompositionEnabled() override { return TRUE; }
  // FALSE says the message was not handled, as with DwmDefWindowProc, and the result is left
  // unset.
  BOOL DefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT*) override { return FALSE; }
  void ExtendFrameIntoClientArea(HWND, int, int, int, int) override {}
};

class GradientDockTest : public cbtest::OwnerTest {
 protected:
  static constexpr COLORREF kDock = RGB(160, 190, 240);
  GradientDockTest() {
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
    auto* pLook = new CTKOffice2003Theme();
    pLook->RefreshMetrics();
    pLook->m_grcDockBar.clrLight.SetCustomValue(kDock);
    pLook->m_grcDockBar.clrDark.SetCustomValue(kDock);
    m_pCommandBars->SetPaintManager(pLook);
  }
  ~GradientDockTest() override {
    // The hook goes first, while the composition object still exists: members are destroyed in
    // reverse order, so m_composition would otherwise go before the hook. The static pointer is
    // then cleared, or it would outlive the object it points to.
    m_pHook.reset();
    CTKCommandBarsFrameHook::SetCompositionApi(nullptr);
    GetColorManager()->SetCurrentTheme(TKColorScheme::Auto);
  }
  // A pixel of the dock bar beyond its tool bar's end.
  COLORREF DockEnd(TKBarPosition position) {
    CTKDockBar* pDock = m_pCommandBars->GetDockBar(position);
    const CRect rc = ClientRectOf(pDock);
    // A top dock bar runs across and has its free end at the right; the left one runs down and has
    // it at the bottom. The probe is 3 pixels from that end, halfway across the bar.
    const CPoint pt = position == TKBarPosition::Top ? CPoint(rc.right - 3, rc.CenterPoint().y)
                                                     : CPoint(rc.CenterPoint().x, rc.bottom - 3);
    return pv::test::WindowPixel(pDock->GetSafeHwnd(), pt.x, pt.y);
  }
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
  Composition m_composition;
};

TEST_F(GradientDockTest, TheTopDockBarIsBlackOnlyUnderComposition) {
  AddBar(u"Top", TKBarPosition::Top);
  AddBar(u"Left", TKBarPosition::Left);
  Layout();
  // The colours before composition are the baseline: they show that the black found later comes
  // from the hook and not from the look.
  EXPECT_EQ(DockEnd(TKBarPosition::Top), kDock);
  EXPECT_EQ(DockEnd(TKBarPosition::Left), kDock);

  // The fake desktop is in place before the hook is created and enabled, so the hook meets
  // composition switched on.
  CTKCommandBarsFrameHook::SetCompositionApi(&m_composition);
  m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
  m_pHook->EnableFrameTheme(m_pCommandBars.get());
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(m_pHook->IsDwmEnabled());
  // Both dock bars are painted afresh, so the pixels read next can't be left over from before
  // composition.
  m_pCommandBars->GetDockBar(TKBarPosition::Top)->RedrawWindow();
  m_pCommandBars->GetDockBar(TKBarPosition::Left)->RedrawWindow();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(DockEnd(TKBarPosition::Top), RGB(0, 0, 0));
  // The left dock bar keeps its colour under the same hook, which shows that the black is limited
  // to the top one and not applied to docks in general.
  EXPECT_EQ(DockEnd(TKBarPosition::Left), kDock);
}

}  // namespace officeparts_test
