// The flat border of static and edit controls: the system's edges go, the
// client area sits one pixel inside the window on every side, and the
// border as painted by the window manager takes the colours of the look
// now in use, again after each change of look.
#include <gtest/gtest.h>

#include "platform/controls/afxcmn.h"
#include "platform/controls/commctrl.h"
#include "platform/framework/afxwnd.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/commandbars/testpaintmanager.h"
#include "toolkit/commandbars/officeborder.h"
#include "toolkit/common/painttheme.h"

namespace {

// The fixed-size look, telling its factory number.
class NumberedLook : public cbtest::TestPaintManager, public CTKPaintThemeSource {
 public:
  explicit NumberedLook(TKPaintTheme theme) : m_theme(theme) {}
  TKPaintTheme GetBaseTheme() override { return m_theme; }

 private:
  TKPaintTheme m_theme;
};

class OfficeBorderFixture : public ::testing::Test {
 protected:
  OfficeBorderFixture() {
    pvtest::ResetDesktop();
    m_parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr);
  }
  ~OfficeBorderFixture() override {
    CTKBarPaintManager::SetCurrent(nullptr);
    m_parent.DestroyWindow();
    pvtest::ResetDesktop();
  }
  CWnd m_parent;
};

// The colour-manager indexes of the top-left and bottom-right edges by look.
struct ThemeCase {
  TKPaintTheme theme;
  int nTopLeft;
  int nBottomRight;
};
const ThemeCase kThemeCases[] = {
    {TKPaintTheme::Default, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
    {TKPaintTheme::Office, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
    {TKPaintTheme::Office2003, kTKBorderColorOffice2003, kTKBorderColorOffice2003},
    {TKPaintTheme::NativeXP, kTKBorderColorNativeXP, kTKBorderColorNativeXP},
    {TKPaintTheme::Whidbey, kTKBorderColorOther, kTKBorderColorOther},
    {TKPaintTheme::Ribbon, kTKBorderColorOther, kTKBorderColorOther},
};

// Distinct colours for the indexes the border may take, so that a wrong
// index shows.
class DistinctBorderColors {
 public:
  DistinctBorderColors() {
    for (int i = 0; i < 5; ++i) GetColorManager()->SetColor(kIndexes[i], RGB(40 * i + 10, 200 - 30 * i, 17 * i + 3));
  }
  ~DistinctBorderColors() {
    for (int nIndex : kIndexes) GetColorManager()->SetColor(nIndex, static_cast<COLORREF>(-1));
  }

 private:
  static constexpr int kIndexes[5] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, kTKBorderColorOffice2003,
                                      kTKBorderColorNativeXP, kTKBorderColorOther};
};

template <class TControl>
void ExpectFlatBorder(CWnd& parent, LPCTSTR pszClass) {
  pv::controls::RegisterStandardControls();
  DistinctBorderColors colors;
  CTKBarPaintManager::SetCurrent(new NumberedLook(TKPaintTheme::Default));
  CTKOfficeBorder<TControl, 1> control;
  ASSERT_TRUE(control.CreateEx(WS_EX_CLIENTEDGE, pszClass, u"", WS_CHILD | WS_VISIBLE | WS_BORDER,
                               CRect(20, 30, 140, 60), &parent, 1001));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(control.GetStyle() & WS_BORDER, 0u);
  EXPECT_EQ(control.GetExStyle() & WS_EX_CLIENTEDGE, 0u);
  CRect rcWindow, rcClient;
  control.GetWindowRect(&rcWindow);
  control.GetClientRect(&rcClient);
  control.ClientToScreen(&rcClient);
  EXPECT_EQ(rcClient, CRect(rcWindow.left + 1, rcWindow.top + 1, rcWindow.right - 1, rcWindow.bottom - 1));

  const int w = rcWindow.Width(), h = rcWindow.Height();
  for (const ThemeCase& c : kThemeCases) {
    SCOPED_TRACE(TKPaintThemeNumber(c.theme));
    CTKBarPaintManager::SetCurrent(new NumberedLook(c.theme));
    control.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    const COLORREF topLeft = GetColorManager()->GetColor(c.nTopLeft);
    const COLORREF bottomRight = GetColorManager()->GetColor(c.nBottomRight);
    EXPECT_EQ(pv::test::WindowPixelNc(control.m_hWnd, 0, h / 2), topLeft);
    EXPECT_EQ(pv::test::WindowPixelNc(control.m_hWnd, w / 2, 0), topLeft);
    EXPECT_EQ(pv::test::WindowPixelNc(control.m_hWnd, w - 1, h / 2), bottomRight);
    EXPECT_EQ(pv::test::WindowPixelNc(control.m_hWnd, w / 2, h - 1), bottomRight);
    // Inside the border the control's own client area begins.
    EXPECT_NE(pv::test::WindowPixelNc(control.m_hWnd, 1, h / 2), topLeft);
  }
  control.DestroyWindow();
}

TEST_F(OfficeBorderFixture, AnEditShowsOnlyTheFlatBorderInTheColoursOfEachLook) {
  ExpectFlatBorder<CEdit>(m_parent, WC_EDIT);
}

TEST_F(OfficeBorderFixture, AStaticShowsOnlyTheFlatBorderInTheColoursOfEachLook) {
  ExpectFlatBorder<CStatic>(m_parent, WC_STATIC);
}

// A control whose non-client area above the client is taller than the
// border (here a caption) gets a second ring in the window colour.
TEST_F(OfficeBorderFixture, ATallerTopGetsASecondRingInTheWindowColour) {
  pv::controls::RegisterStandardControls();
  DistinctBorderColors colors;
  GetColorManager()->SetColor(COLOR_WINDOW, RGB(250, 240, 1));
  CTKBarPaintManager::SetCurrent(new NumberedLook(TKPaintTheme::Office2003));
  struct Case {
    DWORD dwStyle;
    bool ring;
  };
  const Case cases[] = {{WS_CAPTION, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ring ? "with a caption" : "without");
    CTKOfficeBorder<CStatic, 1> control;
    ASSERT_TRUE(control.CreateEx(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE | c.dwStyle, CRect(20, 30, 140, 90),
                                 &m_parent, 1001));
    control.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    CRect rcWindow;
    control.GetWindowRect(&rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    EXPECT_EQ(pv::test::WindowPixelNc(control.m_hWnd, 0, h / 2), GetColorManager()->GetColor(kTKBorderColorOffice2003));
    for (POINT pt : {POINT{1, h / 2}, POINT{w - 2, h / 2}, POINT{w / 2, h - 2}})
      EXPECT_EQ(pv::test::WindowPixelNc(control.m_hWnd, pt.x, pt.y) == RGB(250, 240, 1), c.ring) << pt.x << "," << pt.y;
    control.DestroyWindow();
  }
  GetColorManager()->SetColor(COLOR_WINDOW, static_cast<COLORREF>(-1));
}

}  // namespace
